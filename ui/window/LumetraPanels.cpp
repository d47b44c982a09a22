// The control pane of the product window: the placing operations shared by
// every section, the order of the sections, and the sections Basic, Color,
// Tone Curve and Strips.

#include "ui/window/LumetraWindow.h"
#include "ui/window/SliderLabelColumn.h"

#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/Preferences.h"
#include "params/GeneralFilter.h"
#include "params/ParameterKeys.h"
#include "params/ParameterValues.h"
#include "ui/color/ColorControl.h"
#include "ui/color/DynamicColorControl.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/ColorConverterControl.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/ToolButtonControl.h"
#include "ui/curves/ToneCurveControl.h"
#include "ui/panels/DisclosureLayout.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/SectionRules.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/toning/SplitToning.h"
#include "ui/window/ControlLayoutWidget.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Reads a stored flag that is kept separately for each filter, since the key is built from the
// current filter's name. When the setting has never been written, the result is false.
bool showStripSection()
{
    return QSettings()
        .value(Preferences::filterKey(FilterWindow::currentFilterName(), "Show Strip Tab"), false)
        .toBool();
}

} // namespace

// ---------------------------------------------------------------- placing

ParameterControl* LumetraWindow::addToPresetGroup(ParameterControl* control, PresetGroupbox* group, bool alwaysVisible,
                                                  bool setMinimumWidth, bool replace)
{
    // The control asks for 95 percent of the group's inner width, and the cast drops the fraction:
    // 310 gives 294.5 and so 294. Pass false for setMinimumWidth to leave the control's own
    // minimum alone.
    if (setMinimumWidth)
        control->setMinimumWidth(int(0.95 * groupControlWidth()));
    // Two separate steps: registration puts the control in the window's lookup, and AddControl
    // puts it in the group. The replace flag only matters to the first, when another control is
    // already registered for the same parameter.
    registerControl(control, replace);
    group->AddControl(control, alwaysVisible, true);
    return control;
}

// For controls that sit in a frame of their own inside a preset group. The box must already have a
// layout, because it is used without a check. The last argument to AddControl is false here and
// true in addToPresetGroup; here the box's layout already holds the widget.
ParameterControl* LumetraWindow::addToGroupBox(ParameterControl* control, QWidget* box, PresetGroupbox* group)
{
    control->setMinimumWidth(int(0.95 * groupControlWidth()));
    registerControl(control, true);
    box->layout()->setSpacing(2);
    box->layout()->addWidget(control);
    group->AddControl(control, false, false);
    return control;
}

// Places a group in a section, with a line above it when another group box comes directly before.
// Call it once for each group, in the order in which they should appear.
void LumetraWindow::addPresetGroupToRollUp(PresetGroupbox* group, VxRollUpControl* rollUp)
{
    // This test has to run before the new group is added, otherwise the roll-up would end with the
    // group itself. The group is also handed its line, so the two can be handled together.
    if (endsWithGroupBox(rollUp)) {
        QWidget* separator = makeSeparatorLine();
        rollUp->AddWidget(separator);
        group->SetSeparator(separator);
    }
    // Equal minimum and maximum pin the group to the pane's control width, so neither long texts
    // nor a wide window can change it.
    group->setMinimumWidth(controlWidth());
    group->setMaximumWidth(controlWidth());
    registerControl(group, true);
    m_partialPresetGroups.append(group);
    rollUp->AddWidget(group);
}

// Only creates the group, with the window as its parent. It is neither registered nor visible in a
// section until the caller passes it to addPresetGroupToRollUp.
PresetGroupbox* LumetraWindow::makePresetGroup(int presetKey, const QString& title, const QString& comboToolTip,
                                               const QString& folder)
{
    return new PresetGroupbox(presetKey, kPresetGroupDisclosureId, this, title, comboToolTip, folder, true);
}

// ---------------------------------------------------------------- the pane

void LumetraWindow::buildControlPanel()
{
    // The grain handlers look at it while the pane is half built.
    m_grainRollUp = nullptr;
    // The calls run in the order in which the sections follow each other in the pane, so moving a
    // line moves a section. Overall intensity and the decoration come after all the sections.
    buildBasicSection();
    buildColorSection();
    buildToneCurveSection();
    buildStripsSection();
    buildVignetteSection();
    buildOverlaysSection();
    buildFocusSection();
    buildGrainSection();
    buildIRSection();
    buildBokehSection();
    buildOverallIntensity();
    addDecoration();
}

void LumetraWindow::buildBasicSection()
{
    VxRollUpControl* basic = addRollUp(tr("Basic"), QStringLiteral("Basic"),
                                       RollUpOptions(true, kKeyBasicEnable, tr("Enable Basic processing")));

    // The film mode is a parameter like the sliders and goes through addToRollUp as well, but it
    // is kept out of the section's reset below.
    auto* filmMode = new ToolButtonControl(kKeyFilterMode);
    filmMode->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    filmMode->addButton(kModeColorFilm, tr("Color"), QString());
    // Qt reads a single ampersand in button text as the mark for a keyboard mnemonic, so it is
    // doubled to show one.
    filmMode->addButton(kModeBlackAndWhite, tr("Black && White"), QString());
    addToRollUp(filmMode, basic);
    // Resetting the section's sliders must not switch the film.
    basic->ExcludeFromReset(filmMode);

    // One label width is shared by all seven sliders so that their tracks start at the same place.
    // For any interface language other than en-us it is then enlarged: 100 becomes 145.
    int b = labelColumnWidth({tr("Exposure"), tr("Clarity"), tr("Shadows"), tr("Highlights"), tr("Saturation")});
    // Translations run longer than the English labels.
    if (BaseGraphicsApplication::uiLanguage() != QLatin1String("en-us"))
        b = int(b * 1.45);
    // The limit is applied after the enlargement, because the enlarged width is the one that may
    // take too much of the pane from the sliders.
    b = labelColumnThatFits(b, controlWidth());

    // Exposure is the one fractional value here, from -3 to 3 in steps of 0.01, which makes 600
    // steps. The other six sliders take whole numbers from -100 to 100.
    m_exposureSlider = new DoubleSliderControl(kKeyExposure, tr("Exposure"), tr("Higher values make image brighter"),
                                               -3.0, 3.0, 0.01, b);
    m_contrastSlider =
        new IntSliderControl(kKeyContrast, tr("Contrast"), tr("Higher values increase contrast"), -100, 100, b);
    m_highlightsSlider = new IntSliderControl(kKeyHighlights, tr("Highlights"),
                                              tr("Higher values increase image highlights"), -100, 100, b);
    m_shadowsSlider =
        new IntSliderControl(kKeyShadows, tr("Shadows"), tr("Higher values increase image shadows"), -100, 100, b);
    m_claritySlider = new IntSliderControl(kKeyClarity, tr("Clarity"),
                                           tr("Higher values make image sharper and increase contrast"), -100, 100, b);
    m_vibranceSlider =
        new IntSliderControl(kKeyVibrance, tr("Vibrance"), tr("Higher values increase Vibrance"), -100, 100, b);
    m_saturationSlider = new IntSliderControl(kKeyBasicSaturation, tr("Saturation"),
                                              tr("Amount to increase/decrease overall saturation"), -100, 100, b);
    // The casts give the braced list a single element type; pointers to different slider classes
    // would not compile in this loop. The order of the list is the order on screen.
    for (ParameterControl* slider :
         {static_cast<ParameterControl*>(m_exposureSlider), static_cast<ParameterControl*>(m_contrastSlider),
          static_cast<ParameterControl*>(m_highlightsSlider), static_cast<ParameterControl*>(m_shadowsSlider),
          static_cast<ParameterControl*>(m_claritySlider), static_cast<ParameterControl*>(m_vibranceSlider),
          static_cast<ParameterControl*>(m_saturationSlider)})
        addToRollUp(slider, basic);
    basic->AddSpacing(14);
}

// Builds three preset groups by the same pattern: make the group, place it in the roll-up, then
// fill it. Controls added to a group here also enter the window's lookup through addToPresetGroup.
void LumetraWindow::buildColorSection()
{
    VxRollUpControl* color = addRollUp(tr("Color"), QStringLiteral("Color"),
                                       RollUpOptions(true, kKeyColorFilterEnable, tr("Enable Color processing")));

    PresetGroupbox* filter =
        makePresetGroup(kKeyColorFilterPreset, tr("Color Filter"), tr("Select the preset for the color filter"),
                        QStringLiteral("ColorFilter"));
    addPresetGroupToRollUp(filter, color);
    // The measured texts are the labels of the three controls below that take a label column. The
    // checkbox has no such column and is left out.
    const int c = labelColumnThatFits(labelColumnWidth({tr("Density"), tr("Cool/Warm"), tr("Color")}), controlWidth());
    addToPresetGroup(new IntSliderControl(kKeyFilterDensity, tr("Density"),
                                          tr("Higher values make the filter color the light more intensely"), 0, 100,
                                          c),
                     filter);
    addToPresetGroup(new DynamicColorControl(kKeyFilterColor, tr("Color"),
                                             tr("Color of a simulated filter in front of the lens"), c),
                     filter);
    addToPresetGroup(new IntSliderControl(kKeyCoolingWarming, tr("Cool/Warm"),
                                          tr("Positive values warm the image, negative values cool it (independent "
                                             "of color filtering above)"),
                                          -100, 100, c),
                     filter);
    addToPresetGroup(new CheckboxControl(kKeyPreserveBrightness, tr("Preserve Luminosity"),
                                         tr("Prevents luminosity changes due to color filtering or cooling/warming")),
                     filter);

    m_colorSensitivityPresets =
        makePresetGroup(kKeyColorConversionPreset, tr("Color Sensitivity"),
                        tr("Select the preset for color conversion"), QStringLiteral("ColorConversion"));
    addPresetGroupToRollUp(m_colorSensitivityPresets, color);
    addToPresetGroup(new ColorConverterControl(kKeyColorConverter), m_colorSensitivityPresets);

    m_colorSaturationPresets =
        makePresetGroup(kKeyColorSaturationPreset, tr("Color Saturation"), tr("Select the preset for color saturation"),
                        QStringLiteral("ColorSaturation"));
    addPresetGroupToRollUp(m_colorSaturationPresets, color);
    const int s1 =
        labelColumnThatFits(labelColumnWidth({tr("Shadows"), tr("Midtones"), tr("Highlights")}), controlWidth());
    // A table row holds untranslated text. QT_TR_NOOP marks it for the translation tools and tr()
    // looks it up in the loop, so a new row needs the macro or its text stays out of the
    // translation files.
    struct Row
    {
        int key;
        const char* label;
        const char* toolTip;
    };
    const Row tonal[] = {
        {kKeyShadowSaturation, QT_TR_NOOP("Shadows"),
         QT_TR_NOOP("Amount to increase/decrease overall saturation in shadows (dark areas)")},
        {kKeyMidtoneSaturation, QT_TR_NOOP("Midtones"),
         QT_TR_NOOP("Amount to increase/decrease overall saturation in midtones")},
        {kKeyHighlightSaturation, QT_TR_NOOP("Highlights"),
         QT_TR_NOOP("Amount to increase/decrease overall saturation in highlights (bright areas)")},
    };
    for (const Row& row : tonal)
        addToPresetGroup(new IntSliderControl(row.key, tr(row.label), tr(row.toolTip), -100, 100, s1),
                         m_colorSaturationPresets);

    // Divides the tonal sliders from the color bands. It carries no parameter, so it goes straight
    // into the group's disclosure and is not registered. The line is drawn in the middle of the 12
    // pixels, which leaves space above and below.
    auto* rule = new QFrame;
    rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    rule->setFixedHeight(12);
    rule->setMinimumWidth(groupControlWidth());
    m_colorSaturationPresets->Disclosure()->AddWidget(rule, true);

    // The bands get a label column of their own, separate from s1. The measured list also includes
    // Highlights from the tonal block, so the column allows for more than the six band names.
    const int s2 = labelColumnThatFits(labelColumnWidth({tr("Master"), tr("Reds"), tr("Greens"), tr("Blues"),
                                                         tr("Yellows"), tr("Cyans"), tr("Magentas"), tr("Highlights")}),
                                       controlWidth());
    // The rows follow the color circle from red to magenta, and the dye filters in the Strips
    // section use the same order.
    const Row bands[] = {
        {kKeyRedSaturation, QT_TR_NOOP("Reds"), QT_TR_NOOP("Amount to saturate red areas")},
        {kKeyYellowSaturation, QT_TR_NOOP("Yellows"), QT_TR_NOOP("Amount to saturate yellow areas")},
        {kKeyGreenSaturation, QT_TR_NOOP("Greens"), QT_TR_NOOP("Amount to saturate green areas")},
        {kKeyCyanSaturation, QT_TR_NOOP("Cyans"), QT_TR_NOOP("Amount to saturate cyan areas")},
        {kKeyBlueSaturation, QT_TR_NOOP("Blues"), QT_TR_NOOP("Amount to saturate blue areas")},
        {kKeyMagentaSaturation, QT_TR_NOOP("Magentas"), QT_TR_NOOP("Amount to saturate magenta areas")},
    };
    for (const Row& row : bands)
        addToPresetGroup(new IntSliderControl(row.key, tr(row.label), tr(row.toolTip), -100, 100, s2),
                         m_colorSaturationPresets);
}

void LumetraWindow::buildToneCurveSection()
{
    VxRollUpControl* toneCurve =
        addRollUp(tr("Tone Curve"), QStringLiteral("Tone Curve"),
                  RollUpOptions(false, kKeyToneCurveEnable, tr("Enable Tone Curve processing")));

    PresetGroupbox* tone =
        makePresetGroup(kKeyTonePreset, tr("Tone"), tr("Select the preset for the tone"), QStringLiteral("Tone"));
    addPresetGroupToRollUp(tone, toneCurve);
    // Both editors edit the same four curves; without replace both stay in
    // the lookup, so a loaded document reaches whichever is on screen.
    m_grayToneCurve = new ToneCurveControl(this, true);
    addToPresetGroup(m_grayToneCurve, tone, true, true, false);
    m_colorToneCurve = new ToneCurveControl(this, false);
    addToPresetGroup(m_colorToneCurve, tone, true, true, false);
    // Pairs each key with a member function of the curve editor, so another channel shortcut needs
    // only another row. The keys run from Ctrl+2 for RGB to Ctrl+5 for blue.
    const struct
    {
        Qt::Key key;
        void (ToneCurveControl::*channel)();
    } channels[] = {
        {Qt::Key_2, &ToneCurveControl::setRGBChannel},
        {Qt::Key_3, &ToneCurveControl::setRedChannel},
        {Qt::Key_4, &ToneCurveControl::setGreenChannel},
        {Qt::Key_5, &ToneCurveControl::setBlueChannel},
    };
    for (const auto& channel : channels) {
        // A Qt key code and a modifier occupy different bits, so adding them combines the two:
        // 0x04000000 for Ctrl plus 0x32 for the 2 key gives 0x04000032.
        auto* shortcut = new QShortcut(QKeySequence(int(Qt::CTRL) + channel.key), this);
        // With the window as parent and this context, the keys work whichever control in the
        // window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        // The shortcuts reach the color editor only; the gray editor is not connected.
        connect(shortcut, &QShortcut::activated, m_colorToneCurve, channel.channel);
    }

    PresetGroupbox* splitToning =
        makePresetGroup(kKeySplitToningPreset, tr("Split Toning"), tr("Select the preset for split toning"),
                        QStringLiteral("SplitToning"));
    addPresetGroupToRollUp(splitToning, toneCurve);
    m_splitToning = new SplitToning;
    addToPresetGroup(m_splitToning, splitToning);
}

// When the flag is off, the method returns before it creates anything, so m_parameterRangeLabel
// and m_parameterRangeSlider are not set here. Code that uses them must allow for that.
void LumetraWindow::buildStripsSection()
{
    // A section for developers of new film stocks; nothing in the program
    // switches it on.
    if (!showStripSection())
        return;
    // Unlike the other sections built here, this one has no key that enables it as a whole; each
    // dye has its own checkbox instead.
    VxRollUpControl* strips = addRollUp(tr("Strips"), QStringLiteral("Strips"), RollUpOptions(false));

    auto* colorSystem = new ListBoxControl(kKeyGrainColorSystem, tr("Color System:"), tr("Color System Help"));
    colorSystem->AddItem(kGrainColorSystemAdditive, tr("Additive"));
    colorSystem->AddItem(kGrainColorSystemSubtractive, tr("Subtractive"));
    addToRollUp(colorSystem, strips);

    const int t =
        labelColumnThatFits(labelColumnWidth({QStringLiteral("Magentas"), QStringLiteral("Yellows")}), controlWidth());
    // Gathers the keys and texts of one dye. Each entry in filters belongs to the label at the
    // same index in filterLabels: index 1 is the yellow filter and takes the label Yellows. Change
    // the order in both places or the sliders will edit the wrong color.
    struct Dye
    {
        int enableKey;
        int colorKey;
        const char* enableLabel;
        const char* colorLabel;
        int filters[6];
    };
    const Dye dyes[] = {
        {kKeyDyeStrip1Enable,
         kKeyDyeColor1,
         QT_TR_NOOP("Enable Dye 1"),
         QT_TR_NOOP("Dye Color 1:"),
         {kKeyRedFilter1, kKeyYellowFilter1, kKeyGreenFilter1, kKeyCyanFilter1, kKeyBlueFilter1, kKeyMagentaFilter1}},
        {kKeyDyeStrip2Enable,
         kKeyDyeColor2,
         QT_TR_NOOP("Enable Dye 2"),
         QT_TR_NOOP("Dye Color 2:"),
         {kKeyRedFilter2, kKeyYellowFilter2, kKeyGreenFilter2, kKeyCyanFilter2, kKeyBlueFilter2, kKeyMagentaFilter2}},
        {kKeyDyeStrip3Enable,
         kKeyDyeColor3,
         QT_TR_NOOP("Enable Dye 3"),
         QT_TR_NOOP("Dye Color 3:"),
         {kKeyRedFilter3, kKeyYellowFilter3, kKeyGreenFilter3, kKeyCyanFilter3, kKeyBlueFilter3, kKeyMagentaFilter3}},
    };
    const char* const filterLabels[6] = {QT_TR_NOOP("Reds"),  QT_TR_NOOP("Yellows"), QT_TR_NOOP("Greens"),
                                         QT_TR_NOOP("Cyans"), QT_TR_NOOP("Blues"),   QT_TR_NOOP("Magentas")};

    // Two controls share one line, so they are registered by hand and put in a horizontal layout
    // instead of going through addToRollUp one by one.
    auto addDyeRow = [&](const Dye& dye) {
        auto* row = new QHBoxLayout;
        auto* enable = new CheckboxControl(dye.enableKey, tr(dye.enableLabel), tr("Dye Color Help Help"));
        auto* colour = new ColorControl(dye.colorKey, tr(dye.colorLabel), tr("Dye Color Help"), true);
        registerControl(enable, true);
        registerControl(colour, true);
        row->addWidget(enable);
        row->addWidget(colour);
        // Adding the row makes it a child of the section's layout, which then owns it and gives
        // its widgets their parent.
        strips->ContentLayout()->addLayout(row);
    };
    // Adds six sliders from -200 to 200, twice the span of the saturation sliders in the Color
    // section.
    auto addFilterSliders = [&](const Dye& dye) {
        for (int i = 0; i < 6; ++i)
            addToRollUp(new IntSliderControl(dye.filters[i], tr(filterLabels[i]),
                                             i == 0 ? tr("Reds Help") : tr("Colors Help"), -200, 200, t),
                        strips);
    };

    addDyeRow(dyes[0]);
    m_parameterRangeLabel = new QLabel(tr("Parameter Range"));
    strips->AddWidget(m_parameterRangeLabel);
    // A plain Qt slider that stands for no parameter: it is not registered, and its value goes
    // only to ParaRangeControls.
    m_parameterRangeSlider = new QSlider(Qt::Horizontal, this);
    m_parameterRangeSlider->setTickInterval(20);
    m_parameterRangeSlider->setTickPosition(QSlider::TicksBothSides);
    // The range must come before the value. A new QSlider runs from 0 to 99, so setting 100 first
    // would store 99, and widening the range afterwards would not bring the 100 back.
    m_parameterRangeSlider->setRange(20, 100);
    m_parameterRangeSlider->setValue(100);
    strips->AddWidget(m_parameterRangeSlider);
    // Connected last, so that the changes made by setRange and setValue above do not call
    // ParaRangeControls while the section is still being built.
    connect(m_parameterRangeSlider, &QSlider::valueChanged, this, &LumetraWindow::ParaRangeControls);

    // The decimal flag chooses the kind of slider. Rows with true run from 0 to 1 in steps of
    // 0.01; the others run from 0 to 200 in whole numbers, with max converted to int.
    const struct
    {
        int key;
        const char* label;
        const char* toolTip;
        bool decimal;
        double max;
    } clarity[] = {
        {kKeyClarityFormula1, QT_TR_NOOP("Clarity Sigma Min"), QT_TR_NOOP("Min spatial sigma for Clarity"), false, 200},
        {kKeyClarityFormula2, QT_TR_NOOP("Clarity Sigma Max"), QT_TR_NOOP("Max spatial sigma for Clarity"), false, 200},
        {kKeyClarityFormula3, QT_TR_NOOP("Clarity Color Min"), QT_TR_NOOP("Min color sigma for Clarity"), true, 1},
        {kKeyClarityFormula4, QT_TR_NOOP("Clarity Color Max"), QT_TR_NOOP("Max color sigma for Clarity"), true, 1},
        {kKeyClarityFormula5, QT_TR_NOOP("Clarity Gain Min"), QT_TR_NOOP("Min sharpening gain for Clarity"), false,
         200},
        {kKeyClarityFormula6, QT_TR_NOOP("Clarity Gain Max"), QT_TR_NOOP("Max sharpening gain for Clarity"), false,
         200},
    };
    // Both branches of the conditional need a common type, and the cast on the first lets the
    // second convert to the base class.
    for (const auto& row : clarity) {
        ParameterControl* slider =
            row.decimal ? static_cast<ParameterControl*>(
                              new DoubleSliderControl(row.key, tr(row.label), tr(row.toolTip), 0.0, row.max, 0.01, t))
                        : new IntSliderControl(row.key, tr(row.label), tr(row.toolTip), 0, int(row.max), t);
        addToRollUp(slider, strips);
    }
    // The first dye is split: its row stands at the top of the section, and its filter sliders
    // follow here, below the clarity sliders.
    addFilterSliders(dyes[0]);
    // Starts at 1 because the first dye is already done. Dyes 2 and 3 have their sliders directly
    // below their row.
    for (int i = 1; i < 3; ++i) {
        addDyeRow(dyes[i]);
        addFilterSliders(dyes[i]);
    }
}
