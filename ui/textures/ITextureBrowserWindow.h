#pragma once

#include <QString>
#include <QStringList>

class ParameterControl;
class QWidget;

// What the overlay panel needs of the effect window that hosts it. The
// product window implements it; tests hand in a small fake.
class ITextureBrowserWindow
{
public:
    virtual ~ITextureBrowserWindow();

    // Width of the label column of the panel's sliders for these texts.
    virtual int labelColumnWidth(const QStringList& texts) const;
    // The control that picks the protected point in the preview, reporting
    // "x y" under key; it declares AddUndoStep() like every parameter control.
    virtual ParameterControl* makeProtectLocationControl(int key, const QString& label, const QString& toolTip) = 0;
};

// The window's label-column rule: the widest text in the panel font, scaled
// for the screen's dots per inch, times 1.15.
int textureLabelColumnWidth(const QStringList& texts);
