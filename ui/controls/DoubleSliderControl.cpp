/*
 * Builds a slider control for real values by packing the constructor arguments into a descriptor
 * for the base class, which does the rest.
 */
#include "ui/controls/DoubleSliderControl.h"

namespace {

SliderDescriptor realDescriptor(const QString& label, const QString& toolTip, double min, double max, double center,
                                double defaultValue, double step, int labelWidth)
{
    SliderDescriptor d;
    d.label = label;
    d.toolTip = toolTip;
    d.min = min;
    d.max = max;
    d.centerPosition = center;
    d.defaultValue = defaultValue;
    d.step = step;
    // Marks the parameter as real; the integer variant differs by setting this to true and fixing
    // the step at 1.
    d.isInt = false;
    d.labelWidth = labelWidth;
    return d;
}

} // namespace

// The short form puts both the centre position and the default at 0, even if 0 lies outside min to
// max; use the longer form for such a range.
DoubleSliderControl::DoubleSliderControl(int key, const QString& label, const QString& toolTip, double min, double max,
                                         double step, int labelWidth)
    : SliderControl(key, realDescriptor(label, toolTip, min, max, 0, 0, step, labelWidth))
{
}

DoubleSliderControl::DoubleSliderControl(int key, const QString& label, const QString& toolTip, double min, double max,
                                         double centerPosition, double defaultValue, double step, int labelWidth)
    : SliderControl(key, realDescriptor(label, toolTip, min, max, centerPosition, defaultValue, step, labelWidth))
{
}
