#pragma once

#include "ui/textures/ITextureBrowserWindow.h"

#include <QObject>

class FilterWindow;

// The product window as the overlay panel's host: the panel's sliders line
// up by the window's label rule, and the protected point is picked on the
// window's preview like the vignette centre. The panel keeps it as a child,
// so it lives exactly as long as the panel.
class LumetraTextureHost : public QObject, public ITextureBrowserWindow
{
    Q_OBJECT
public:
    explicit LumetraTextureHost(FilterWindow* window);
    ~LumetraTextureHost() override;

    int labelColumnWidth(const QStringList& texts) const override;
    ParameterControl* makeProtectLocationControl(int key, const QString& label, const QString& toolTip) override;

private:
    FilterWindow* m_window;
};
