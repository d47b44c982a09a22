/*
 * Builds a slider control for whole numbers by packing the constructor arguments into a descriptor
 * for the base class, which does the rest.
 */
#include "ui/controls/IntSliderControl.h"

namespace {

SliderDescriptor intDescriptor(const QString& label, const QString& toolTip, int min, int max, double center,
                               double defaultValue, int labelWidth)
{
    SliderDescriptor d;
    d.label = label;
    d.toolTip = toolTip;
    d.min = min;
    d.max = max;
    d.centerPosition = center;
    d.defaultValue = defaultValue;
    // The step is fixed here, so neither constructor takes one, unlike the real-valued control.
    d.step = 1;
    d.isInt = true;
    d.labelWidth = labelWidth;
    return d;
}

} // namespace

IntSliderControl::IntSliderControl(int key, const QString& label, const QString& toolTip, int min, int max,
                                   int labelWidth)
    : SliderControl(key, intDescriptor(label, toolTip, min, max, 0, 0, labelWidth))
{
}

// Centre and default are doubles because the descriptor is shared with real sliders; the short
// form passes 0 for both.
IntSliderControl::IntSliderControl(int key, const QString& label, const QString& toolTip, int min, int max,
                                   double centerPosition, double defaultValue, int labelWidth)
    : SliderControl(key, intDescriptor(label, toolTip, min, max, centerPosition, defaultValue, labelWidth))
{
}
