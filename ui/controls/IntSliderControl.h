#pragma once

#include "ui/controls/SliderControl.h"

// A slider control for an integer parameter: one slider position per
// integer, arrow step 1.
class IntSliderControl : public SliderControl
{
    Q_OBJECT
public:
    IntSliderControl(int key, const QString& label, const QString& toolTip, int min, int max, int labelWidth);
    IntSliderControl(int key, const QString& label, const QString& toolTip, int min, int max, double centerPosition,
                     double defaultValue, int labelWidth);
};
