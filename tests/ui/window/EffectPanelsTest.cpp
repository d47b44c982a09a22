/*
 * Feeds parameter edits into an open window and checks that its effect sections follow: which
 * controls are enabled, which rows and sections show, what the resets reach and which ranges the
 * sliders span. An edit is stored in the parameter set first and the dependent controls are
 * updated from it, so where a row depends on two values the order of edits is part of the test.
 * Grain has a second switch outside that set, in QSettings, which the window takes up on a grain
 * edit, through applyPreferences or while it is built. Widgets are reached by parameter key or
 * through the window's members.
 */
#include "WindowFixture.h"

#include "app/shell/Preferences.h"
#include "params/FourCharCode.h"
#include "params/GeneralFilter.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/SliderControl.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/regions/InPreviewRegionsControl.h"
#include "ui/textures/TextureBrowser.h"
#include "ui/window/ControlLayoutWidget.h"
#include "ui/window/VignetteCenterControl.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QSet>
#include <QSettings>

namespace {

// The key contains the current filter's name. The fallback serves calls made while no filter is
// current; one test needs the key as an argument of open, before its window exists.
QString grainSwitchKey()
{
    const QString filter = GeneralFilter::current ? GeneralFilter::current->filterName() : QStringLiteral("Lumetra");
    return Preferences::filterKey(filter, "Disable Grain");
}

// Writes the setting and tells the window nothing. A test must follow it with applyPreferences, or
// with an edit whose handling reads the switch.
void setDisableGrain(bool disable)
{
    QSettings().setValue(grainSwitchKey(), disable);
}

// Enabled by its own state, whatever its box or section says: the row of a
// dependent control sets exactly this.
bool ownEnabled(const QWidget* w)
{
    // Qt sets this attribute on a widget that was itself disabled, not on one that is disabled
    // through its parent. The grain strength inside a disabled preset group thus reports
    // isEnabled() false while this can still return true.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// Cast to the graphics item base, so isVisible() on the result is the item's visibility in the
// scene.
QGraphicsItem* regionsItem(LumetraWindow* w)
{
    return static_cast<QGraphicsItem*>(w->m_regionsControl);
}

} // namespace

// Helpers that work on the fixture's current window, so each of them needs an earlier call of
// open.
class EffectPanelsTest : public WindowTest
{
protected:
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A missing key
    // is recorded as a failure and yields null, which expectEnabled passes over to go on with the
    // other keys.
    ParameterControl* control(int key) const
    {
        ParameterControl* c = peer(window).controlsByKey().value(key);
        EXPECT_TRUE(c) << "no control for " << key;
        return c;
    }
    // An edit as a control reports it: stored in the set, then the
    // dependent controls follow.
    void edit(int key, const QVariant& value) { window->OnUIParameterChanged(key, value); }
    // Checks just the keys given; a control left out of the map may be in either state.
    void expectEnabled(const QMap<int, bool>& expected, const std::string& where)
    {
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (ParameterControl* c = control(it.key())) {
                EXPECT_EQ(ownEnabled(c), it.value()) << where << ", key " << it.key();
            }
        }
    }
};

// Each row: the values edited, in order, and the enabled state each
// dependent control must then have.
TEST_F(EffectPanelsTest, DependentControlsFollowTheValuesTheyDependOn)
{
    struct Case
    {
        const char* name;
        // A list and not a map, because order and repetition matter: one row sets the distortion
        // amount to 25 and then to 0 to see the size control go off again.
        QList<QPair<int, QVariant>> edits;
        QMap<int, bool> enabled;
    };
    // The distortion size needs both a vignette amount and a distortion amount. The first row sets
    // distortion 40 under amount 0, and the size must be disabled all the same.
    const QMap<int, bool> vignetteOff{{kKeyVignetteSize, false},           {kKeyVignetteSquareness, false},
                                      {kKeyVignetteFeather, false},        {kKeyVignetteDistortionAmount, false},
                                      {kKeyVignetteDistortionSize, false}, {kKeyVignetteCenter, false}};
    const Case cases[] = {
        {"vignette amount 0", {{kKeyVignetteDistortionAmount, 40}, {kKeyVignetteAmount, 0}}, vignetteOff},
        {"vignette amount without distortion",
         {{kKeyVignetteDistortionAmount, 0}, {kKeyVignetteAmount, 30}},
         {{kKeyVignetteSize, true},
          {kKeyVignetteSquareness, true},
          {kKeyVignetteFeather, true},
          {kKeyVignetteDistortionAmount, true},
          {kKeyVignetteDistortionSize, false},
          {kKeyVignetteCenter, true}}},
        {"negative vignette amount with distortion",
         {{kKeyVignetteDistortionAmount, 25}, {kKeyVignetteAmount, -30}},
         {{kKeyVignetteDistortionSize, true}, {kKeyVignetteCenter, true}}},
        {"distortion dropped to 0 under an amount",
         {{kKeyVignetteAmount, 30}, {kKeyVignetteDistortionAmount, 25}, {kKeyVignetteDistortionAmount, 0}},
         {{kKeyVignetteDistortionSize, false}, {kKeyVignetteSize, true}}},
        {"distortion under amount 0",
         {{kKeyVignetteAmount, 0}, {kKeyVignetteDistortionAmount, 60}},
         {{kKeyVignetteDistortionSize, false}}},
        {"sharpen 0",
         {{kKeySharpenAmount, 0.0}},
         {{kKeySharpenRadius, false}, {kKeySharpenThreshold, false}, {kKeySharpenBrightnessOnly, false}}},
        {"sharpen on",
         {{kKeySharpenAmount, 0.5}},
         {{kKeySharpenRadius, true}, {kKeySharpenThreshold, true}, {kKeySharpenBrightnessOnly, true}}},
        {"blur 0", {{kKeyBlurOpacity, 0}}, {{kKeyBlurRadius, false}, {kKeyBlurLens, false}}},
        {"blur on", {{kKeyBlurOpacity, 1}}, {{kKeyBlurRadius, true}, {kKeyBlurLens, true}}},
        {"halation 0", {{kKeyInfraredHalationOpacity, 0}}, {{kKeyInfraredHalationSpread, false}}},
        {"halation on", {{kKeyInfraredHalationOpacity, 20}}, {{kKeyInfraredHalationSpread, true}}},
        {"bokeh amount 0", {{kKeyBokehAmount, 0}}, {{kKeyBokehGrainStrength, false}, {kKeyBokehGrainSize, false}}},
        {"bokeh amount on", {{kKeyBokehAmount, 12}}, {{kKeyBokehGrainStrength, true}, {kKeyBokehGrainSize, true}}},
        {"zoom 0", {{kKeyBokehZoom, 0}}, {{kKeyBokehTwist, false}}},
        {"zoom on", {{kKeyBokehZoom, 3}}, {{kKeyBokehTwist, true}}},
        {"grain strength 0",
         {{kKeyGrainSizeAutomatic, true}, {kKeyGrainStrength, 0.0}},
         {{kKeyGrainShadow, false},
          {kKeyGrainMidtone, false},
          {kKeyGrainHighlight, false},
          {kKeyGrainRoughness, false},
          {kKeyGrainColorVariation, false},
          {kKeyGrainSizeAutomatic, false},
          {kKeyGrainFilmFormat, false},
          {kKeyGrainSizeRelative, false},
          {kKeyGrainSizeAbsolute, false},
          {kKeyPushProcessing, true}}},
        {"grain on, automatic size",
         {{kKeyGrainSizeAutomatic, true}, {kKeyGrainStrength, 40.0}},
         {{kKeyGrainShadow, true},
          {kKeyGrainMidtone, true},
          {kKeyGrainHighlight, true},
          {kKeyGrainRoughness, true},
          {kKeyGrainColorVariation, true},
          {kKeyGrainSizeAutomatic, true},
          {kKeyGrainFilmFormat, true},
          {kKeyGrainSizeRelative, true},
          {kKeyGrainSizeAbsolute, true}}},
        // The strength row reads the automatic switch from the set.
        {"grain on, pixel size",
         {{kKeyGrainSizeAutomatic, false}, {kKeyGrainStrength, 40.0}},
         {{kKeyGrainFilmFormat, false}, {kKeyGrainSizeAutomatic, true}, {kKeyGrainSizeAbsolute, true}}},
        // The automatic switch reads the strength from the set.
        {"automatic size under strength 0",
         {{kKeyGrainStrength, 0.0}, {kKeyGrainSizeAutomatic, true}},
         {{kKeyGrainFilmFormat, false}}},
        {"automatic size switched on under a strength",
         {{kKeyGrainStrength, 10.0}, {kKeyGrainSizeAutomatic, true}},
         {{kKeyGrainFilmFormat, true}}},
    };
    // One window serves all the rows and keeps its values from one to the next, so a row that
    // rests on two values has to set both of them itself.
    open(IHostAdapter::Standalone);
    for (const Case& c : cases) {
        for (const auto& e : c.edits)
            edit(e.first, e.second);
        // Checked after a row's last edit; the states in between are not looked at.
        expectEnabled(c.enabled, c.name);
    }
}

TEST_F(EffectPanelsTest, AutomaticGrainSizeShowsRelativeSizeAndHidesPixelSize)
{
    open(IHostAdapter::Standalone);
    edit(kKeyGrainStrength, 30.0);
    edit(kKeyGrainSizeAutomatic, true);
    // isHidden() tells whether the row itself was hidden. isVisible() would also be false for a
    // shown row inside a collapsed section and could not tell the two rows apart.
    EXPECT_FALSE(window->m_grainRelativeSize->isHidden());
    EXPECT_TRUE(window->m_grainPixelSize->isHidden());
    edit(kKeyGrainSizeAutomatic, false);
    EXPECT_TRUE(window->m_grainRelativeSize->isHidden());
    EXPECT_FALSE(window->m_grainPixelSize->isHidden());
    // The strength decides only whether they are enabled, never which shows.
    edit(kKeyGrainStrength, 0.0);
    EXPECT_FALSE(window->m_grainPixelSize->isHidden());
    // With the automatic size off and strength 0, the pixel size row is shown but disabled: the
    // switch picks the row, the strength enables it.
    EXPECT_FALSE(ownEnabled(window->m_grainPixelSize));
}

TEST_F(EffectPanelsTest, ApertureShapesEnableRotationCreaminessAndCurvature)
{
    struct Case
    {
        const char* shape;
        bool rotation, creamy, curvature;
    };
    // The built-in blade shape enables all three. The circle leaves rotation off, as turning a
    // circle changes nothing, and a file such as star.png gets rotation alone.
    const Case cases[] = {
        {"Internal&Circle", false, true, false},
        {"Internal&Heart", true, true, false},
        {"Internal&5 Blades", true, true, true},
        {"star.png", true, false, false},
        // Built-in means the exact prefix: another case is a file of the user's.
        {"internal&5 Blades", true, false, false},
    };
    open(IHostAdapter::Standalone);
    for (const Case& c : cases) {
        edit(kKeyApertureShape, QString::fromUtf8(c.shape));
        expectEnabled(
            {{kKeyApertureRotation, c.rotation}, {kKeyBokehCreaminess, c.creamy}, {kKeyApertureCurvature, c.curvature}},
            c.shape);
    }
}

TEST_F(EffectPanelsTest, GrainStrengthWithGrainSwitchedOffKeepsTheDetailsDisabled)
{
    open(IHostAdapter::Standalone);
    // The setting is written without applyPreferences, so the strength edit below has to consult
    // the switch by itself. A strength of 80 would otherwise enable the details.
    setDisableGrain(true);
    edit(kKeyGrainSizeAutomatic, true);
    edit(kKeyGrainStrength, 80.0);
    expectEnabled({{kKeyGrainShadow, false},
                   {kKeyGrainRoughness, false},
                   {kKeyGrainFilmFormat, false},
                   {kKeyGrainSizeRelative, false},
                   {kKeyGrainSizeAbsolute, false}},
                  "Disable Grain set");
}

TEST_F(EffectPanelsTest, DisableGrainRemovesTheSectionAndClearingItBringsItBackEnabled)
{
    open(IHostAdapter::Standalone);
    ASSERT_TRUE(window->m_grainRollUp);
    EXPECT_FALSE(window->m_grainRollUp->isHidden());

    setDisableGrain(true);
    window->applyPreferences();
    // applyPreferences hides the whole section, where ClickedDisableGrainBool only dims it; the
    // two paths are tested apart for that reason.
    EXPECT_TRUE(window->m_grainRollUp->isHidden());
    EXPECT_FALSE(window->m_grainRollUp->isVisible());
    // The other sections keep their places.
    EXPECT_TRUE(window->m_bokehRollUp->isVisible());

    setDisableGrain(false);
    window->applyPreferences();
    EXPECT_TRUE(window->m_grainRollUp->isVisible());
    // isEnabled() takes the parents into account, so this fails if either the part or something
    // around it is still disabled. The casts give the list one common pointer type.
    for (QWidget* part :
         {static_cast<QWidget*>(window->m_grainPresets), static_cast<QWidget*>(window->m_grainAmountBox),
          static_cast<QWidget*>(window->m_grainTypeBox), static_cast<QWidget*>(window->m_grainSizeBox)})
        EXPECT_TRUE(part->isEnabled()) << part->metaObject()->className();
    EXPECT_TRUE(window->m_grainRollUp->ResetButton()->isEnabled()) << "the section is not dimmed";
}

TEST_F(EffectPanelsTest, ClickedDisableGrainBoolStoresTheSwitchAndDimsTheSectionWhichStays)
{
    open(IHostAdapter::Standalone);
    // The argument says whether grain is enabled, the opposite of the stored switch: false here
    // writes Disable Grain as true, and true below writes it as false.
    window->ClickedDisableGrainBool(false);
    EXPECT_TRUE(QSettings().value(grainSwitchKey()).toBool());
    EXPECT_FALSE(window->m_grainRollUp->isHidden());
    EXPECT_FALSE(window->m_grainPresets->isEnabled());
    EXPECT_FALSE(window->m_grainAmountBox->isEnabled());
    EXPECT_FALSE(window->m_grainTypeBox->isEnabled());
    EXPECT_FALSE(window->m_grainSizeBox->isEnabled());
    EXPECT_FALSE(control(kKeyGrainStrength)->isEnabled()) << "the strength sits in the preset group";
    EXPECT_FALSE(window->m_grainRollUp->ResetButton()->isEnabled());
    // The toggle is reported once for the one click made so far.
    EXPECT_EQ(count("EnableGrainToggled"), 1);

    window->ClickedDisableGrainBool(true);
    EXPECT_FALSE(QSettings().value(grainSwitchKey()).toBool());
    EXPECT_TRUE(window->m_grainSizeBox->isEnabled());
    EXPECT_TRUE(window->m_grainRollUp->ResetButton()->isEnabled());
}

TEST_F(EffectPanelsTest, TheBlurRegionsShowOnlyWhileBokehIsOnAndItsSectionExpanded)
{
    open(IHostAdapter::Standalone);
    VxRollUpControl* bokeh = window->m_bokehRollUp;
    ASSERT_TRUE(bokeh);
    ASSERT_FALSE(bokeh->IsExpanded()) << "the section starts collapsed";
    edit(kKeyBokehEnable, true);
    EXPECT_FALSE(regionsItem(window)->isVisible()) << "collapsed: hidden although bokeh is on";

    // Clicks the arrow as a user would instead of calling ShowHideChildren, so the test covers the
    // link from the click to the regions as well.
    QTest::mouseClick(bokeh->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(bokeh->IsExpanded());
    EXPECT_TRUE(regionsItem(window)->isVisible());

    QTest::mouseClick(bokeh->ArrowButton(), Qt::LeftButton);
    ASSERT_FALSE(bokeh->IsExpanded());
    EXPECT_FALSE(regionsItem(window)->isVisible()) << "collapsing hides them with bokeh on";

    // Bokeh goes off while the section is collapsed. Expanding it must then not bring the regions
    // back, which shows that the expanding reads the current switch and does not simply show them.
    edit(kKeyBokehEnable, false);
    QTest::mouseClick(bokeh->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(bokeh->IsExpanded());
    EXPECT_FALSE(regionsItem(window)->isVisible()) << "expanded with bokeh off";
    edit(kKeyBokehEnable, true);
    // The other order: with the section already expanded, switching bokeh on is enough to show the
    // regions.
    EXPECT_TRUE(regionsItem(window)->isVisible());
}

TEST_F(EffectPanelsTest, InvertSelectionShowsOnlyWhileServingTheImageEditor)
{
    for (int kind :
         {int(IHostAdapter::Standalone), int(IHostAdapter::ExternalEditor), int(IHostAdapter::PluginSession)}) {
        open(kind);
        ASSERT_TRUE(window->m_invertSelection);
        EXPECT_EQ(!window->m_invertSelection->isHidden(), kind == IHostAdapter::PluginSession) << kind;
        // The control is registered under its key for all three host kinds; outside the plug-in it
        // is merely hidden.
        EXPECT_EQ(peer(window).controlsByKey().value(kKeyBokehSelectionInverted), window->m_invertSelection);
    }
}

TEST_F(EffectPanelsTest, WithGrainSwitchedOffTheGrainSectionIsBuiltHiddenAndDimmed)
{
    // The switch goes in through open and is not set afterwards, so this covers a window built
    // with grain off and not one changed later.
    open(IHostAdapter::Standalone, {}, {{grainSwitchKey(), true}});
    ASSERT_TRUE(window->m_grainRollUp);
    EXPECT_TRUE(window->m_grainRollUp->isHidden());
    EXPECT_TRUE(peer(window).controlsByKey().contains(kKeyGrainStrength)) << "its controls exist all the same";
    EXPECT_FALSE(window->m_grainPresets->isEnabled());
    EXPECT_TRUE(window->m_bokehRollUp->isVisible());

    setDisableGrain(false);
    // The controls were built although the section was hidden, so clearing the switch can show and
    // enable it within the same window.
    window->applyPreferences();
    EXPECT_TRUE(window->m_grainRollUp->isVisible());
    EXPECT_TRUE(window->m_grainPresets->isEnabled());
}

// The overlay panel's protected point is picked like the vignette centre and
// reaches the window through the panel.
TEST_F(EffectPanelsTest, TheOverlayPanelsProtectedPointIsACentreControlOfTheWindow)
{
    open(IHostAdapter::Standalone);
    ASSERT_TRUE(window->m_textureBrowser);
    auto* place = qobject_cast<VignetteCenterControl*>(window->m_textureBrowser->protectLocationControl());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->GetKeys(), QVector<int>{kKeyTextureCenter});
    edit(kKeyTextureCenter, QStringLiteral("0.2 0.3"));
    // Remembers "0.2 0.3" as the value to go back to; restoreLastValue below depends on this
    // having been called before the point moves.
    place->saveLastValue();
    EXPECT_EQ(place->lastValue(), QLatin1String("0.2 0.3"));
    // Counted after the edit above, so the difference of one belongs to setDefaultPosition alone.
    const int undoBefore = peer(window).undoList().size();
    place->setDefaultPosition(true);
    EXPECT_EQ(window->currentParameters()->getString(kKeyTextureCenter), QLatin1String("0.5 0.5"));
    EXPECT_EQ(peer(window).undoList().size(), undoBefore + 1);
    place->restoreLastValue();
    EXPECT_EQ(window->currentParameters()->getString(kKeyTextureCenter), QLatin1String("0.2 0.3"));
}

// The random seed and grain matching belong to the photograph, not to a
// preset: the vignette and lens groups' resets leave them, the sections'
// resets reach them.
TEST_F(EffectPanelsTest, GroupResetsLeaveTheSeedAndGrainMatchingAndSectionResetsReachThem)
{
    open(IHostAdapter::Standalone);
    const ParameterRegistry& registry = ParameterRegistry::instance();
    auto value = [&](int key) { return window->currentParameters()->value(key).toDouble(); };
    // Refuses a value equal to the default, for then a reset that did nothing would pass the
    // checks below. The assertion leaves the lambda only, but the failure still counts against the
    // test.
    auto set = [&](const QMap<int, double>& values) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            ASSERT_NE(it.value(), registry.defaultValue(it.key()).toDouble()) << it.key();
            edit(it.key(), it.value());
        }
    };
    set({{kKeyVignetteAmount, 40},
         {kKeyRandomSeed, 1234},
         {kKeyBokehAmount, 30},
         {kKeyBokehGrainStrength, 40},
         {kKeyBokehGrainSize, 45},
         {kKeyBokehHighlightThreshold, 70}});

    // The group resets come first, while the seed and grain matching still hold edited values;
    // after a section reset they would be at their defaults and show nothing.
    qobject_cast<PresetGroupbox*>(control(kKeyVignettePreset))->ResetToDefaults();
    EXPECT_EQ(value(kKeyVignetteAmount), registry.defaultValue(kKeyVignetteAmount).toDouble());
    EXPECT_EQ(value(kKeyRandomSeed), 1234);
    window->m_bokehLensPresets->ResetToDefaults();
    EXPECT_EQ(value(kKeyBokehAmount), registry.defaultValue(kKeyBokehAmount).toDouble());
    EXPECT_EQ(value(kKeyBokehHighlightThreshold), registry.defaultValue(kKeyBokehHighlightThreshold).toDouble())
        << "the Highlights box belongs to the lens group";
    // Grain matching sits in the same section as the lens group but outside the group, so 40 and
    // 45 must survive its reset.
    EXPECT_EQ(value(kKeyBokehGrainStrength), 40);
    EXPECT_EQ(value(kKeyBokehGrainSize), 45);

    // The control registered under a section's enable key is the section itself, so its Reset
    // covers more than the preset group does.
    qobject_cast<VxRollUpControl*>(control(kKeyVignetteEnable))->Reset();
    EXPECT_EQ(value(kKeyRandomSeed), registry.defaultValue(kKeyRandomSeed).toDouble());
    window->m_bokehRollUp->Reset();
    EXPECT_EQ(value(kKeyBokehGrainStrength), registry.defaultValue(kKeyBokehGrainStrength).toDouble());
    EXPECT_EQ(value(kKeyBokehGrainSize), registry.defaultValue(kKeyBokehGrainSize).toDouble());
}

TEST_F(EffectPanelsTest, LinesDivideConsecutiveGroupsAndIntensityIsPinnedAboveTheColumn)
{
    open(IHostAdapter::Standalone);
    // Counts the widgets in the section's layout that have a line as a direct child. The search is
    // kept to direct children so that a line deeper inside a group is not mistaken for a divider
    // between groups.
    auto separators = [](VxRollUpControl* section) {
        int lines = 0;
        QVBoxLayout* content = section->ContentLayout();
        for (int i = 0; i < content->count(); ++i)
            if (QWidget* w = content->itemAt(i)->widget())
                lines += w->findChild<QFrame*>(QStringLiteral("hrLine"), Qt::FindDirectChildrenOnly) ? 1 : 0;
        return lines;
    };
    // The line count is one less than the number of groups: four groups in Bokeh give 3, three in
    // Focus give 2. The seed under Vignette is no group and adds none.
    struct Case
    {
        int switchKey;
        int lines;
    };
    // Vignette: one group, then the seed; Focus: group, Sharpen, Blur;
    // Grain: group, Amount, Type, Size; IR: one group; Bokeh: Focus Region,
    // Lens, Highlights, Grain Matching.
    for (const Case& c : {Case{kKeyVignetteEnable, 0}, Case{kKeyFocusEnable, 2}, Case{kKeyGrainEnable, 3},
                          Case{kKeyInfraredEnable, 0}, Case{kKeyBokehEnable, 3}})
        EXPECT_EQ(separators(qobject_cast<VxRollUpControl*>(control(c.switchKey))), c.lines) << c.switchKey;

    auto* intensity = qobject_cast<SliderControl*>(control(kKeyOutputIntensity));
    ASSERT_TRUE(intensity);
    EXPECT_EQ(intensity->ValueMin(), 20);
    EXPECT_EQ(intensity->ValueMax(), 100);
    // Walks up to the top-level widget, so a section at any depth above the slider would be found.
    for (QWidget* up = intensity->parentWidget(); up; up = up->parentWidget())
        EXPECT_FALSE(qobject_cast<VxRollUpControl*>(up)) << "Overall Intensity sits in no section";
    EXPECT_FALSE(peer(window).controlLayout()->sectionLayout()->parentWidget()->isAncestorOf(intensity))
        << "it does not scroll with the column";
    QWidget* frame = intensity->parentWidget();
    // Climbs to the nearest frame of that name. If there is none the loop ends at null, and the
    // assertion stops the test before the width is read.
    while (frame && frame->objectName() != QLatin1String("RollUpFrame"))
        frame = frame->parentWidget();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width(), window->rightPaneWidth() + window->paneMargin());

    // The decoration closes the column and takes its spare height.
    QVBoxLayout* column = peer(window).controlLayout()->sectionLayout();
    // Takes the last item of the column, so a section added after the decoration would make the
    // cast null and fail here.
    auto* decoration = qobject_cast<QLabel*>(column->itemAt(column->count() - 1)->widget());
    ASSERT_TRUE(decoration);
    // The stretch factor lets the decoration grow when the sections leave height over.
    EXPECT_EQ(column->stretch(column->count() - 1), 10);
    EXPECT_FALSE(decoration->pixmap()->isNull());
}

// The sliders of the effect sections and Overall Intensity are made with
// their parameters' ranges in the registry, the ranges the render reads the
// values within: a slider can neither reach a value the render would cut
// short nor stop short of one the render gives.
TEST_F(EffectPanelsTest, EveryEffectSliderSpansItsParametersRangeInTheRegistry)
{
    open(IHostAdapter::Standalone);
    const ParameterRegistry& registry = ParameterRegistry::instance();
    QList<SliderControl*> sliders;
    // Searches each section to any depth, so sliders within nested groups are included. Overall
    // Intensity lies outside the sections and is added by hand.
    for (int section : {kKeyVignetteEnable, kKeyFocusEnable, kKeyGrainEnable, kKeyInfraredEnable, kKeyBokehEnable})
        sliders += control(section)->findChildren<SliderControl*>();
    sliders << qobject_cast<SliderControl*>(control(kKeyOutputIntensity));
    // Vignette 6, Focus 6, Grain 9, IR 3, Bokeh 9 and Overall Intensity.
    EXPECT_EQ(sliders.size(), 34);
    QSet<int> keys;
    for (SliderControl* slider : sliders) {
        ASSERT_TRUE(slider);
        // The slider's first key stands for its parameter; a slider without keys would give 0 and
        // fail the range check below.
        const int key = slider->GetKeys().value(0);
        keys.insert(key);
        const std::string name = fourCharCodeText(key).toStdString();
        ASSERT_TRUE(registry.hasRange(key)) << name << " has a slider but no range";
        EXPECT_EQ(slider->ValueMin(), registry.minimum(key)) << name;
        EXPECT_EQ(slider->ValueMax(), registry.maximum(key)) << name;
    }
    // The set drops repeated keys, so the sizes differ if two sliders share a parameter. The loop
    // after it checks the other direction: a ranged parameter in the registry without a slider
    // here fails, so a new range needs its slider too.
    EXPECT_EQ(keys.size(), sliders.size()) << "one slider a parameter";
    // Every ranged parameter has its slider here.
    for (const auto& entry : registry.parameters())
        if (entry.second.ranged)
            EXPECT_TRUE(keys.contains(entry.first)) << fourCharCodeText(entry.first).toStdString();
}
