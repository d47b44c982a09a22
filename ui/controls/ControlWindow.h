#pragma once

#include "params/MediaParams.h"

#include <QStringList>

// What the parameter controls need of the effect window that holds them.
// The filter window implements it and registers itself with
// setControlWindow() while it exists; the controls reach it through
// controlWindow(), which is null while no window exists (tests, the
// preferences dialog).
class IControlWindow
{
public:
    virtual ~IControlWindow();

    // The window's current parameter set; the controls only read it.
    virtual MediaParamsPtr currentParameters() const = 0;
    // Width in pixels of a label column that fits every text in the panels'
    // label font.
    virtual int labelColumnWidth(const QStringList& texts) const = 0;
};

IControlWindow* controlWindow();
void setControlWindow(IControlWindow* window);

// The label column width measured without a window: the widest text in the
// slider label font, scaled for the screen and given 15 % room. A window
// may answer labelColumnWidth with it.
int measuredLabelColumnWidth(const QStringList& texts);
// labelColumnWidth of the registered window, else the measured width.
int labelColumnWidth(const QStringList& texts);
// A pixel size scaled for the screen through the application object; as
// given when the application is not the program's own (tests).
int scaledForDpi(int pixels);
