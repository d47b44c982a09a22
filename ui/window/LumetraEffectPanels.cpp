// The sections Vignette, Overlays, Focus, Grain, IR and Bokeh, the pinned
// Overall Intensity and the decoration.
#include "ui/window/LumetraWindow.h"
#include "ui/window/SliderLabelColumn.h"

#include "ipc/host/IHostAdapter.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "params/ParameterValues.h"
#include "ui/aperture/KernelControl.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RandomSeedControl.h"
#include "ui/controls/RotationControl.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/regions/InPreviewRegionsControl.h"
#include "ui/textures/TextureBrowser.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/LumetraTextureHost.h"
#include "ui/window/VignetteCenterControl.h"

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A slider's ends are its parameter's range in the registry, the range the
// render reads the value within: a value beyond the slider renders as its end.
int rangeMin(int key)
{
    // The conversion to int drops a fraction, so a parameter with fractional limits needs
    // doubleSlider, which passes them unchanged.
    return int(ParameterRegistry::instance().minimum(key));
}

int rangeMax(int key)
{
    return int(ParameterRegistry::instance().maximum(key));
}

// The caller passes one label width to all sliders of a box, so that their tracks start at the
// same place.
IntSliderControl* intSlider(int key, const QString& label, const QString& toolTip, int labelWidth)
{
    return new IntSliderControl(key, label, toolTip, rangeMin(key), rangeMax(key), labelWidth);
}

// Unlike the range, the step is not in the registry; each caller chooses it, 1 for most sliders
// here and 0.1 where finer setting is wanted.
DoubleSliderControl* doubleSlider(int key, const QString& label, const QString& toolTip, double step, int labelWidth)
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    return new DoubleSliderControl(key, label, toolTip, registry.minimum(key), registry.maximum(key), step, labelWidth);
}

} // namespace

// Shows the pattern the other sections follow: a roll-up with its enable key, a preset group, a
// label column measured once, then the controls. A control handed over together with the preset
// group belongs to what the section's presets cover.
void LumetraWindow::buildVignetteSection()
{
    VxRollUpControl* section = addRollUp(tr("Vignette"), QStringLiteral("Vignette"),
                                         RollUpOptions(false, kKeyVignetteEnable, tr("Enable Vignette processing")));
    PresetGroupbox* group = makePresetGroup(kKeyVignettePreset, QString(), tr("Select the preset for vignette"),
                                            QStringLiteral("Vignette"));
    // The translated labels are kept in variables because they are needed twice, for measuring the
    // column and for the sliders. A new slider's label must join the measured list too, or a
    // longer text may not fit the column.
    const QString amount = tr("Amount"), size = tr("Size"), roundness = tr("Roundness"), softness = tr("Softness"),
                  distortion = tr("Distortion"), lumpSize = tr("Lump Size");
    // The column is as wide as the labels need in the current language, then fitted to the control
    // width so that long translations leave room for the track.
    const int v = labelColumnThatFits(labelColumnWidth({amount, size, roundness, softness, distortion, lumpSize}),
                                      controlWidth());
    addPresetGroupToRollUp(group, section);

    addToPresetGroup(intSlider(kKeyVignetteAmount, amount,
                               tr("Intensity of vignette. If you set the value to 0, the vignette will "
                                  "disappear. Negative values create a white vignette, positive values "
                                  "create a black vignette."),
                               v),
                     group);
    addToPresetGroup(intSlider(kKeyVignetteSize, size,
                               tr("The radius of the vignette. Negative values shrink the vignette, "
                                  "positive values enlarge it."),
                               v),
                     group);
    // The key speaks of squareness, but the scale runs the other way: negative values are square
    // and positive ones circular, as the label Roundness says. Code that reads this key must not
    // take a larger value for a squarer shape.
    addToPresetGroup(intSlider(kKeyVignetteSquareness, roundness,
                               tr("Controls the shape of the vignette. Negative values make it square, "
                                  "positive values make it circular."),
                               v),
                     group);
    addToPresetGroup(intSlider(kKeyVignetteFeather, softness, tr("Controls how abruptly the image fades out."), v),
                     group);
    addToPresetGroup(intSlider(kKeyVignetteDistortionAmount, distortion,
                               tr("Amount to randomly displace the edge of the vignette for a more "
                                  "handmade look."),
                               v),
                     group);
    // Works together with the Distortion slider above: that one sets how far the edge is
    // displaced, this one how large the lumps are.
    addToPresetGroup(
        intSlider(kKeyVignetteDistortionSize, lumpSize, tr("Size of the lumps in the distorted vignette"), v), group);
    // Gets the window itself because the center is picked by a click in the display area, outside
    // this section.
    addToPresetGroup(new VignetteCenterControl(kKeyVignetteCenter, this, tr("Vignette Location:"),
                                               tr("Position the vignette by clicking this button and then select "
                                                  "the center point in the display area"),
                                               0),
                     group);

    // Outside the group, so vignette presets and the group's reset keep the
    // seed; the section's reset still reaches it.
    addToRollUp(new RandomSeedControl(kKeyRandomSeed), section);
    section->AddSpacing(14);
}

// The texture browser is the section's single control and no preset group is made here, so the
// section has no preset list of the kind Vignette and Focus have.
void LumetraWindow::buildOverlaysSection()
{
    VxRollUpControl* section = addRollUp(tr("Overlays"), QStringLiteral("Overlays"),
                                         RollUpOptions(false, kKeyTextureEnable, tr("Enable Overlays processing")));
    // The browser needs its host at construction, so the host can become its child only
    // afterwards. From then on Qt deletes the host together with the browser, and it must not be
    // deleted separately.
    auto* host = new LumetraTextureHost(this);
    m_textureBrowser = new TextureBrowser(host);
    host->setParent(m_textureBrowser);
    addToRollUp(m_textureBrowser, section);
    section->AddSpacing(14);
}

// The preset group stands at the top with the preset list, while the sliders sit in the Sharpen
// and Blur boxes below it. Each is still handed the group, so one focus preset covers both boxes.
void LumetraWindow::buildFocusSection()
{
    VxRollUpControl* section = addRollUp(tr("Focus"), QStringLiteral("Focus"),
                                         RollUpOptions(false, kKeyFocusEnable, tr("Enable Focus processing")));
    PresetGroupbox* group =
        makePresetGroup(kKeyFocusPreset, QString(), tr("Select the preset for the focus tab"), QStringLiteral("Focus"));
    addPresetGroupToRollUp(group, section);

    QGroupBox* sharpen = addGroupBox(tr("Sharpen"), section);
    const QString amount = tr("Amount"), radius = tr("Radius"), threshold = tr("Threshold");
    // Measured for this box alone. Blur has its own column below, so a long label in one box does
    // not narrow the tracks in the other.
    const int f1 = labelColumnThatFits(labelColumnWidth({amount, radius, threshold}), controlWidth());
    addToGroupBox(doubleSlider(kKeySharpenAmount, amount, tr("Amount to apply unsharp masking"), 1, f1), sharpen,
                  group);
    addToGroupBox(doubleSlider(kKeySharpenRadius, radius,
                               tr("Radius for unsharp masking (relative to image size, rather than in "
                                  "pixels)"),
                               1, f1),
                  sharpen, group);
    addToGroupBox(doubleSlider(kKeySharpenThreshold, threshold, tr("Threshold for unsharp masking"), 1, f1), sharpen,
                  group);
    // Belongs to the focus presets like the sliders, although it is a checkbox and takes no part
    // in the label column.
    m_sharpenBrightnessOnly = new CheckboxControl(kKeySharpenBrightnessOnly, tr("Sharpen Brightness Only"),
                                                  tr("Preserve color by sharpening only the brightness channel"));
    addToGroupBox(m_sharpenBrightnessOnly, sharpen, group);

    QGroupBox* blur = addGroupBox(tr("Blur"), section);
    const QString opacity = tr("Opacity"), blurRadius = tr("Radius"), lensWarp = tr("Lens Warp");
    // Radius appears in both boxes, but for a different key, so it has its own variable and is
    // measured with the blur labels.
    const int f2 = labelColumnThatFits(labelColumnWidth({opacity, blurRadius, lensWarp}), controlWidth());
    // Opacity moves in whole numbers. The radius below uses the slider for fractional values, so
    // its limits reach the control as the registry gives them.
    addToGroupBox(intSlider(kKeyBlurOpacity, opacity, tr("Visibility of the blurring effect"), f2), blur, group);
    addToGroupBox(doubleSlider(kKeyBlurRadius, blurRadius,
                               tr("Distance that features are smeared (relative to image size, rather "
                                  "than in pixels)"),
                               1, f2),
                  blur, group);
    addToGroupBox(intSlider(kKeyBlurLens, lensWarp,
                            tr("Amount the lens blurs the edges of the image relative to the center"), f2),
                  blur, group);
}

// The roll-up, the preset group, the three boxes and some of the controls are kept in members,
// because the section has to react to grain being switched in the preferences after it is built.
void LumetraWindow::buildGrainSection()
{
    m_grainRollUp = addRollUp(tr("Grain"), QStringLiteral("Grain"),
                              RollUpOptions(false, kKeyGrainEnable, tr("Enable Grain processing")));
    // Built also while grain is switched off, so switching it on again in
    // the preferences only has to show it.
    if (!globalGrainEnabled())
        m_grainRollUp->hide();

    // One preset group serves the whole section: the overall strength lies in the group itself,
    // while the controls of the Amount, Type and Size boxes are tied to it by the last argument.
    m_grainPresets =
        makePresetGroup(kKeyGrainPreset, QString(), tr("Select the preset for the grain tab"), QStringLiteral("Grain"));
    // Stands alone above the boxes and shares no column with other sliders, so no measured label
    // width is passed.
    addToPresetGroup(doubleSlider(kKeyGrainStrength, tr("Overall Grain Strength"),
                                  tr("Affects grain visibility in all areas"), 1, 0),
                     m_grainPresets);
    addPresetGroupToRollUp(m_grainPresets, m_grainRollUp);

    // The overall strength acts on all areas, and these three sliders set the grain separately for
    // shadows, midtones and highlights.
    m_grainAmountBox = addGroupBox(tr("Amount"), m_grainRollUp);
    const QString shadow = tr("Shadow"), midtone = tr("Midtone"), highlight = tr("Highlight");
    const int g1 = labelColumnThatFits(labelColumnWidth({shadow, midtone, highlight}), controlWidth());
    addToGroupBox(doubleSlider(kKeyGrainShadow, shadow, tr("Visibility of density variations in shadows"), 1, g1),
                  m_grainAmountBox, m_grainPresets);
    addToGroupBox(doubleSlider(kKeyGrainMidtone, midtone, tr("Visibility of density variations in midtones"), 1, g1),
                  m_grainAmountBox, m_grainPresets);
    addToGroupBox(
        doubleSlider(kKeyGrainHighlight, highlight, tr("Visibility of density variations in highlights"), 1, g1),
        m_grainAmountBox, m_grainPresets);

    // Roughness and color variation are whole numbers. Push processing moves in steps of 0.1, so
    // it needs the slider for fractional values, but it shares the label column with the other
    // two.
    m_grainTypeBox = addGroupBox(tr("Type"), m_grainRollUp);
    const QString roughness = tr("Roughness"), colorVariation = tr("Color Variation"), push = tr("Push Processing");
    const int g2 = labelColumnThatFits(labelColumnWidth({roughness, colorVariation, push}), controlWidth());
    addToGroupBox(intSlider(kKeyGrainRoughness, roughness, tr("Controls the sharpness of grain edges"), g2),
                  m_grainTypeBox, m_grainPresets);
    m_grainColorVariation =
        intSlider(kKeyGrainColorVariation, colorVariation, tr("Controls how much hue and saturation change"), g2);
    addToGroupBox(m_grainColorVariation, m_grainTypeBox, m_grainPresets);
    addToGroupBox(
        doubleSlider(kKeyPushProcessing, push, tr("Increases contrast and grain.  Slightly loses detail."), 0.1, g2),
        m_grainTypeBox, m_grainPresets);

    // Holds both ways to set the size: from film format and image size, adjusted by Relative Size,
    // or directly in pixels by Pixel Size. The controls for both are built whatever the Automatic
    // checkbox says, so a change of mode needs no rebuilding.
    m_grainSizeBox = addGroupBox(tr("Size"), m_grainRollUp);
    addToGroupBox(new CheckboxControl(kKeyGrainSizeAutomatic, tr("Automatic"),
                                      tr("When on, grain size is determined from the film format and image size")),
                  m_grainSizeBox, m_grainPresets);
    const QString relative = tr("Relative Size"), pixel = tr("Pixel Size");
    // Only the two sliders are measured; the checkbox and the film format list do not use this
    // column.
    const int g3 = labelColumnThatFits(labelColumnWidth({relative, pixel}), controlWidth());
    auto* format = new ListBoxControl(kKeyGrainFilmFormat, tr("Film Format:"),
                                      tr("Size of the film being simulated (larger format results in smaller grain)"));
    // Each entry joins a format constant with its translated text, so the wording can change
    // without changing the parameter's value.
    format->AddItem(kGrainFilmFormat135, tr("135 (24x36mm)"));
    format->AddItem(kGrainFilmFormat120, tr("120 (56mm tall)"));
    format->AddItem(kGrainFilmFormat4x5, tr("4x5 inches"));
    addToGroupBox(format, m_grainSizeBox, m_grainPresets);
    // Both size sliders step by 0.1, finer than the step of 1 used for the amounts above.
    m_grainRelativeSize = doubleSlider(kKeyGrainSizeRelative, relative,
                                       tr("Nudges the grain size that is determined from film format and "
                                          "image size"),
                                       0.1, g3);
    m_grainPixelSize = doubleSlider(kKeyGrainSizeAbsolute, pixel,
                                    tr("Diameter of the density variations (in pixels), independent of "
                                       "film format or image size"),
                                    0.1, g3);
    addToGroupBox(m_grainRelativeSize, m_grainSizeBox, m_grainPresets);
    addToGroupBox(m_grainPixelSize, m_grainSizeBox, m_grainPresets);

    // Has to stay last: by now the boxes, sliders and presets of the section exist. It is given
    // the same setting that decided above whether the section is hidden, so the two agree from the
    // start.
    applyGrainEnabled(globalGrainEnabled());
}

// The three sliders lie directly in the preset group, without boxes, so an infrared preset covers
// the whole section apart from its enable switch.
void LumetraWindow::buildIRSection()
{
    VxRollUpControl* section =
        addRollUp(tr("IR"), QStringLiteral("IR"), RollUpOptions(false, kKeyInfraredEnable, tr("Enable IR processing")));
    PresetGroupbox* group = makePresetGroup(kKeyInfraredPreset, QString(),
                                            tr("Select the preset for infrared conversion"), QStringLiteral("IR"));
    const QString contrast = tr("Color Contrast"), opacity = tr("Halation Opacity"), spread = tr("Halation Spread");
    // Color contrast and the two halation sliders share one column, although they belong to
    // different effects, because they stand below each other in the same group.
    const int ir = labelColumnThatFits(labelColumnWidth({contrast, opacity, spread}), controlWidth());
    addPresetGroupToRollUp(group, section);
    addToPresetGroup(intSlider(kKeyInfraredColorContrast, contrast,
                               tr("Darken blues (like skies) and brighten greens (like plants)"), ir),
                     group);
    addToPresetGroup(
        intSlider(kKeyInfraredHalationOpacity, opacity, tr("Visibility of the glow around bright areas"), ir), group);
    // The spread is a size and keeps its fractional range; contrast and opacity above are whole
    // numbers.
    addToPresetGroup(
        doubleSlider(kKeyInfraredHalationSpread, spread, tr("Size of the glow around bright areas"), 1, ir), group);
    section->AddSpacing(7);
}

// Builds four blocks from top to bottom: focus region, lens, highlights and grain matching. Only
// lens and highlights are tied to the lens presets, so choosing a lens keeps the regions and the
// grain matching of the photograph.
void LumetraWindow::buildBokehSection()
{
    m_bokehRollUp = addRollUp(tr("Bokeh"), QStringLiteral("Bokeh"),
                              RollUpOptions(false, kKeyBokehEnable, tr("Enable Bokeh processing")));
    // Connected before the section is filled, so a slot run by an early toggle must allow for
    // controls that are not built yet.
    connect(m_bokehRollUp, &VxRollUpControl::VisibilityToggled, this, &LumetraWindow::OnBokehRollUpToggled);

    QGroupBox* region = addGroupBox(tr("Focus Region"), m_bokehRollUp);
    // Created before the regions control, which takes it as an argument. It is not added to the
    // box here, only registered, since the regions control receives it.
    m_invertSelection = new CheckboxControl(kKeyBokehSelectionInverted, tr("Invert Selection"),
                                            tr("Invert the selection mask. This does not affect the built-in shapes."));
    registerControl(m_invertSelection, true);
    // Besides the regions, this control is given the key of the preview display mode and two of
    // its values, final and depth.
    m_regionsControl =
        new InPreviewRegionsControl(kKeyBokehRegions, QColor(255, 255, 255, 255), m_invertSelection,
                                    kKeyBokehPreviewDisplayMode, kPreviewDisplayModeFinal, kPreviewDisplayModeDepth);
    // Only the image editor's host image can carry a selection mask.
    m_invertSelection->setVisible(hostKind() == IHostAdapter::PluginSession);
    // The same object fills both of the first two arguments, and the Focus Region box is where it
    // is placed.
    addInPreviewControl(m_regionsControl, m_regionsControl, region);

    // This group has a title of its own, because the section also has blocks that are not part of
    // the lens.
    m_bokehLensPresets =
        makePresetGroup(kKeyLensPreset, tr("Lens"), tr("Select a lens preset"), QStringLiteral("BokehLens"));
    const QString amount = tr("Amount"), zoom = tr("Zoom"), twist = tr("Twist"), creamy = tr("Creamy"),
                  curvature = tr("Curvature");
    // Amount is built below without the helper, as it needs an uneven track. On a track 200 pixels
    // long, the first 140 would cover the values up to 50 and the last 60 the rest up to the
    // maximum.
    const int lens = labelColumnThatFits(labelColumnWidth({amount, zoom, twist, creamy, curvature}), controlWidth());
    // The left 70 % of the track covers 0 .. 50, where the fine steps matter.
    addToPresetGroup(new IntSliderControl(kKeyBokehAmount, amount, tr("Amount of blur"), rangeMin(kKeyBokehAmount),
                                          rangeMax(kKeyBokehAmount), 0.7, 50, lens),
                     m_bokehLensPresets);
    addToPresetGroup(intSlider(kKeyBokehZoom, zoom,
                               tr("Create a zooming motion seen in high-end tilt-shift lenses. This "
                                  "effect can be turned into a spin by adjusting the Twist slider."),
                               lens),
                     m_bokehLensPresets);
    // Acts on the zoom motion set by the slider above: Twist turns it into a spiral or a spin.
    addToPresetGroup(intSlider(kKeyBokehTwist, twist,
                               tr("Twist the zooming effect to create spiral and spinning motion "
                                  "effects."),
                               lens),
                     m_bokehLensPresets);
    // Zero is the neutral middle between smooth bokeh at positive values and hollow shapes at
    // negative ones.
    addToPresetGroup(intSlider(kKeyBokehCreaminess, creamy,
                               tr("Positive values create smooth and creamy bokeh. Negative values "
                                  "create hollow-shaped bokeh."),
                               lens),
                     m_bokehLensPresets);
    addToPresetGroup(intSlider(kKeyApertureCurvature, curvature,
                               tr("Positive values make the shape more round. Negative values make the "
                                  "shape more star-like."),
                               lens),
                     m_bokehLensPresets);

    // Must exist before the shape selector, which takes it as an argument.
    auto* rotation =
        new RotationControl(kKeyApertureRotation, tr("Rotation"), tr("Rotation of the aperture opening"), false);
    // Registration and joining the preset group are separate calls here instead of one
    // addToPresetGroup, because the rotation gets its place from the shape selector. Both are
    // needed: lens presets have to cover the rotation like the other aperture values.
    registerControl(rotation, true);
    m_bokehLensPresets->AddControl(rotation, false, true);
    // The selector moves the rotation into its own layout, beside the shapes.
    addToPresetGroup(new KernelControl(kKeyApertureShape, QString(),
                                       tr("Shape of the aperture opening. This shape will be most noticeable in "
                                          "the highlights."),
                                       QSize(60, 60), rotation),
                     m_bokehLensPresets);
    // Added only now, after the Focus Region box, so the lens block comes second in the section.
    // Moving this call changes the order on screen.
    addPresetGroupToRollUp(m_bokehLensPresets, m_bokehRollUp);

    // A box of its own outside the lens group's frame, yet its sliders are handed the lens
    // presets, so a lens preset sets the highlights as well.
    QGroupBox* highlights = addGroupBox(tr("Highlights"), m_bokehRollUp);
    const QString threshold = tr("Threshold"), boost = tr("Boost");
    const int h = labelColumnThatFits(labelColumnWidth({threshold, boost}), controlWidth());
    addToGroupBox(intSlider(kKeyBokehHighlightThreshold, threshold,
                            tr("Higher thresholds cause more pixels to be brightened."), h),
                  highlights, m_bokehLensPresets);
    addToGroupBox(intSlider(kKeyBokehHighlightBoost, boost, tr("Brighten highlights by this amount."), h), highlights,
                  m_bokehLensPresets);

    // Grain matching belongs to the photograph, not to the lens: no preset
    // group, so lens presets leave it alone.
    QGroupBox* matching = addGroupBox(tr("Grain Matching"), m_bokehRollUp);
    const QString strength = tr("Strength"), size = tr("Size");
    // The extra 5 is added before fitting, so the widened column is still held to the control
    // width. Labels that need 60 ask for a column of 65.
    const int m = labelColumnThatFits(labelColumnWidth({strength, size}) + 5, controlWidth());
    addToBox(intSlider(kKeyBokehGrainStrength, strength,
                       tr("Adjust grain intensity in the blurred areas until it matches the grain in the "
                          "original image."),
                       m),
             matching, true);
    addToBox(intSlider(kKeyBokehGrainSize, size,
                       tr("Adjust grain size in the blurred areas until it matches the grain in the "
                          "original image."),
                       m),
             matching, true);
}

// Belongs to no section and no preset group, so no section's presets or reset cover it. It is
// built by hand from the slider, a layout and a frame.
void LumetraWindow::buildOverallIntensity()
{
    const QString label = tr("Overall Intensity");
    const int o = labelColumnThatFits(labelColumnWidth({label}), controlWidth());
    auto* slider = intSlider(kKeyOutputIntensity, label, tr("Amount the filter will affect the image."), o);
    // Held to the width of the controls in the sections, since the frame around it is wider.
    slider->setMaximumWidth(controlWidth());
    slider->setContentsMargins(10, 0, 0, 0);
    // None of the helpers that add a control to a group or box is used here, so the slider is
    // registered explicitly.
    registerControl(slider, true);
    auto* layout = new QVBoxLayout;
    layout->addWidget(slider);
    QFrame* frame = wrapLayoutInFrame(QStringLiteral("RollUpFrame"), layout);
    // The frame takes the full pane and its margin: a pane of 300 with a margin of 20 gives 320.
    frame->setFixedWidth(rightPaneWidth() + paneMargin());
    // Pinned to the control layout instead of lying in a roll-up, so collapsing a section does not
    // hide it.
    controlLayout()->addPinnedWidget(frame);
}

// Must be called after the sections are added: the label is appended to the section layout, and a
// section added later would end up below it.
void LumetraWindow::addDecoration()
{
    // In the other layout modes nothing is created, so the section layout is left without this
    // stretching item.
    if (controlLayoutMode() != ControlLayoutWidget::NavigatorColumn)
        return;
    // Created without a parent; the layout gives it one when it is added, and with that its owner.
    auto* decoration = new QLabel;
    // The stretch keeps it below the last section and gives it the column's
    // spare height.
    controlLayout()->sectionLayout()->addWidget(decoration, 10, Qt::AlignHCenter | Qt::AlignVCenter);
    decoration->setPixmap(QPixmap(QStringLiteral(":/decoration")));
    decoration->setContentsMargins(0, 3, 0, 7);
}
