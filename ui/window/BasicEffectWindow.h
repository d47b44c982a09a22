#pragma once

#include "ui/window/FilterWindow.h"

// The effect window of this version: the generic window with one "Basic"
// section of everyday controls, so a photograph can be edited, compared,
// undone and saved end to end. The product window with every effect panel
// takes its place later.
class BasicEffectWindow : public FilterWindow
{
    Q_OBJECT
public:
    using FilterWindow::FilterWindow;

    void buildControlPanel() override;
    bool hasFlickrButton() const override { return false; }
};
