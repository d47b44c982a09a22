/*
 * Fills the control panel with one section, open by default, whose sliders and checkbox are each
 * tied to a parameter by a four-character key. The section is created first because every control
 * is added to it, and the shared label width is measured before the first slider is built.
 */
#include "ui/window/BasicEffectWindow.h"

#include "params/FourCharCode.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/window/ControlLayoutWidget.h"

#include <QVBoxLayout>

void BasicEffectWindow::buildControlPanel()
{
    RollUpOptions options;
    options.expandedByDefault = true;
    VxRollUpControl* basic = addRollUp(tr("Basic"), QStringLiteral("Basic"), options);
    const QString exposure = tr("Exposure"), contrast = tr("Contrast"), vibrance = tr("Vibrance"),
                  warmth = tr("Cooling/Warming"), vignette = tr("Vignette"), grain = tr("Grain"),
                  intensity = tr("Intensity");
    // All seven slider labels are measured together so that the sliders line up. The label of a
    // new slider belongs in this list too, or it may not fit the column.
    const int labels = labelColumnWidth({exposure, contrast, vibrance, warmth, vignette, grain, intensity});
    addToRollUp(new DoubleSliderControl(fourCharCode("CFex"), exposure, tr("Brightens or darkens the photograph"),
                                        -2.0, 2.0, 0.01, labels),
                basic);
    addToRollUp(new IntSliderControl(fourCharCode("CFbc"), contrast, tr("Spreads or gathers the tones"), -100, 100,
                                     labels),
                basic);
    addToRollUp(new IntSliderControl(fourCharCode("CFvb"), vibrance, tr("Strengthens the quieter colours"), -100,
                                     100, labels),
                basic);
    addToRollUp(new IntSliderControl(fourCharCode("CFwa"), warmth, tr("Cools or warms the colours"), -100, 100,
                                     labels),
                basic);
    addToRollUp(new IntSliderControl(fourCharCode("Lxva"), vignette, tr("Darkens or lightens the edges"), -100, 100,
                                     labels),
                basic);
    addToRollUp(new CheckboxControl(fourCharCode("CGeg"), tr("Film grain"), tr("Adds the grain of the film")), basic);
    // Strength has its own key, so the checkbox above can change without touching this value.
    addToRollUp(new DoubleSliderControl(fourCharCode("CGst"), grain, tr("How strong the grain is"), 0.0, 100.0, 1.0,
                                        labels),
                basic);
    addToRollUp(new IntSliderControl(fourCharCode("OvIn"), intensity, tr("How much of the look is applied"), 0, 100,
                                     labels),
                basic);
    // The stretch takes the spare height and keeps the section at the top. It comes last, as
    // anything added to this layout afterwards would land below the gap.
    m_controlLayout->sectionLayout()->addStretch(1);
}
