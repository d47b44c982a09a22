#pragma once

#include "ui/controls/SliderControl.h"

// A slider control for a real parameter: 1000 slider positions, two
// decimals in the box.
class DoubleSliderControl : public SliderControl
{
    Q_OBJECT
public:
    DoubleSliderControl(int key, const QString& label, const QString& toolTip, double min, double max, double step,
                        int labelWidth);
    DoubleSliderControl(int key, const QString& label, const QString& toolTip, double min, double max,
                        double centerPosition, double defaultValue, double step, int labelWidth);
};
