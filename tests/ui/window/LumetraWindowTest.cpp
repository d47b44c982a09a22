// The product window: its pane's sections and controls, the film-mode
// switch, the dependent controls, the grain switch, the pane width and the
// save copy of the current set.

#include "WindowFixture.h"

#include "base/core/PreferenceKeys.h"
#include "imageio/ImageIO2Factory.h"
#include "imageio/PhotoshopImageIO2.h"
#include "params/GeneralFilter.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/film/ToneCurveSet.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/ToolButtonControl.h"
#include "ui/curves/ToneCurveControl.h"
#include "ui/panels/PresetGroupbox.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/regions/InPreviewRegionsControl.h"
#include "ui/window/ControlLayoutWidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLayout>
#include <QSet>
#include <QSlider>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace {

// Both names are full settings paths. The tests hand them to open() with the value the window
// should start with, and the grain one is also read and written directly through QSettings, so the
// spelling must match what the window uses.
const QString kShowStripTab = QStringLiteral("FilterDialog/Lumetra/Show Strip Tab");
const QString kDisableGrain = QStringLiteral("FilterDialog/Lumetra/Disable Grain");

// The keys the pane gives a control, section by section.
const char* const kBasicToToneCurveKeys[] = {
    // Basic
    "BScn", "FiMO", "CFex", "CFbc", "CFch", "CFcs", "CFcl", "CFvb", "BAsa",
    // Color
    "CFen", "PRcf", "CFfd", "CFfc", "CFwa", "CFpb", "PRcc", "BWcc", "PRsa", "CSsh", "CSmi", "CShi", "CSbr", "CSby",
    "CSbg", "CSbc", "CSbb", "CSbm",
    // Tone Curve
    "TCen", "PRto", "CErg", "CEre", "CEgr", "CEbl", "PRcz", "BW1s", "BW1c", "BW1p", "BW2s", "BW2c", "BW2p"};
// These keys are expected on the pane just when the strip setting is on. They stay apart from the
// other lists so that the coverage test can add them for one of its two rounds.
const char* const kStripsKeys[] = {"CGcs", "CFs1", "CFd1", "CCf1", "CCf2", "CCf3", "CCf4", "CCf5",
                                   "CCf6", "CFr1", "CFy1", "CFg1", "CFc1", "CFb1", "CFm1", "CFs2",
                                   "CFd2", "CFr2", "CFy2", "CFg2", "CFc2", "CFb2", "CFm2", "CFs3",
                                   "CFd3", "CFr3", "CFy3", "CFg3", "CFc3", "CFb3", "CFm3"};
// The pane test adds this list as a whole when kLaterSectionsBuilt is true. A key moved between
// sections needs no change in the tests, but a key listed twice, here or in another list, fails
// the parameter check.
const char* const kLaterSectionKeys[] = {
    // Vignette
    "VGen", "PRvi", "Lxva", "Lxvs", "Lxrn", "Lxvf", "Lxda", "Lxds", "Lxce", "RndS",
    // Overlays
    "TXen", "TBLy", "TDLy", "TLLy", "TLop", "TLpr", "TLcp",
    // Focus
    "FOen", "PRfo", "CFsa", "CFsr", "CFst", "CFsl", "CFbo", "CFbr", "CFlb",
    // Grain
    "CGeg", "PRgr", "CGst", "CGsh", "CGmi", "CGhi", "CGgo", "CGgc", "BWpu", "CGau", "CGff", "CGsr", "CGsa",
    // IR
    "IRen", "PRir", "IRco", "IRho", "IRhg",
    // Bokeh
    "BKen", "BKse", "BKre", "PRln", "BKmb", "BKsf", "BKtw", "BKcr", "BKbc", "BKro", "BKas", "BKht", "BKea", "BKgr",
    "BKgs",
    // Overall Intensity
    "OvIn"};
// Parameters set only through looks, presets and the program itself.
const char* const kKeysWithoutControl[] = {"FUsC", "RndB", "RnrS", "CFwc", "CFco", "CFpr", "CFbw", "CFbb", "CFsb",
                                           "PRtx", "TxMO", "BKpm", "BKco", "BKaa", "BKqb",
                                           // The setting's own description and state, the host's new-layer choice,
                                           // the smart-filter flag and the input orientation.
                                           "SEna", "SEca", "SEde", "SEls", "SElc", "SEld", "SEmo", "SEus", "NLnl",
                                           "Vxsf", "InOr"};
// The order counts, because the titles are compared as a list with the sections found in the
// column. Overall Intensity has its key in the list above but no title here, so a roll-up section
// with that title would fail the comparison.
const QStringList kLaterSectionTitles = {QStringLiteral("Vignette"), QStringLiteral("Overlays"),
                                         QStringLiteral("Focus"),    QStringLiteral("Grain"),
                                         QStringLiteral("IR"),       QStringLiteral("Bokeh")};
// True once the sections from Vignette to Bokeh and Overall Intensity are
// built; the window is then expected to have their controls too.
constexpr bool kLaterSectionsBuilt = true;

// Returns the keys as four-letter texts. A key held by two controls, such as the curve keys of the
// two tone curve editors, appears once. The sorted set also suits std::set_difference, which needs
// both of its inputs in the same order.
std::set<QString> keyTexts(const FilterWindow* w)
{
    std::set<QString> keys;
    for (int key : peer(w).controlsByKey().uniqueKeys())
        keys.insert(fourCharCodeText(key));
    return keys;
}

// Walks the column from top to bottom, so the result shows the order on screen. Layout items
// without a widget, and widgets of another type, fail the cast and are passed over.
QStringList sectionTitles(const FilterWindow* w)
{
    QStringList titles;
    QVBoxLayout* column = peer(w).controlLayout()->sectionLayout();
    for (int i = 0; i < column->count(); ++i)
        if (auto* section = qobject_cast<VxRollUpControl*>(column->itemAt(i)->widget()))
            titles << section->TitleButton()->text();
    return titles;
}

// Finds a section by the exact text of its title button and returns null when there is none, for
// example for "Strips" while the strip setting is off. The first match wins.
VxRollUpControl* section(const FilterWindow* w, const QString& title)
{
    QVBoxLayout* column = peer(w).controlLayout()->sectionLayout();
    for (int i = 0; i < column->count(); ++i)
        if (auto* s = qobject_cast<VxRollUpControl*>(column->itemAt(i)->widget()))
            if (s->TitleButton()->text() == title)
                return s;
    return nullptr;
}

// The widget placed right before `widget` in its section's content.
QWidget* widgetBefore(VxRollUpControl* rollUp, QWidget* widget)
{
    QVBoxLayout* content = rollUp->ContentLayout();
    // indexOf gives -1 for a widget that is not in this layout and 0 for the first one. Neither
    // has a predecessor, so both end in null, as does a neighbour that is a spacer and not a
    // widget.
    const int at = content->indexOf(widget);
    return at > 0 ? content->itemAt(at - 1)->widget() : nullptr;
}

// Takes the editor's curves through their packed form and writes channel 0 as text. Two editors
// can then be compared by string, and curves read this way share one notation whatever text they
// were set from.
QString rgbCurve(ToneCurveControl* editor)
{
    PackedToneCurves packed;
    editor->curveSet().toPacked(packed);
    return curveChannelToString(packed, 0);
}

// Clicks the real button instead of setting the value, so the change takes the same path as a
// user's click. Pending events are handled before returning, so callers can check visibility at
// once. A failed assertion here leaves just this helper; the calling test goes on.
void chooseFilmMode(FilterWindow* w, int mode)
{
    auto* buttons = qobject_cast<ToolButtonControl*>(peer(w).controlsByKey().value(kKeyFilterMode));
    ASSERT_NE(buttons, nullptr);
    buttons->button(mode)->click();
    QCoreApplication::processEvents();
}

} // namespace

using LumetraWindowTest = WindowTest;

// Checks the lists against the parameter table in both directions: each listed key occurs once and
// is registered, and each registered parameter is in some list. A new parameter therefore fails
// here until it is entered under a section or under the keys without a control.
TEST(LumetraPaneKeys, EveryParameterHasAControlOrIsListedWithoutOne)
{
    std::map<QString, int> listed;
    // The first use of a key creates its counter at 0 and raises it to 1. A key that is in two
    // lists, or twice in one, ends at 2 and is reported below.
    for (const char* key : kBasicToToneCurveKeys)
        ++listed[QLatin1String(key)];
    for (const char* key : kStripsKeys)
        ++listed[QLatin1String(key)];
    for (const char* key : kLaterSectionKeys)
        ++listed[QLatin1String(key)];
    for (const char* key : kKeysWithoutControl)
        ++listed[QLatin1String(key)];
    std::set<QString> table;
    for (const auto& entry : ParameterRegistry::instance().parameters())
        table.insert(fourCharCodeText(entry.first));
    for (const auto& [key, times] : listed) {
        EXPECT_EQ(times, 1) << key.toStdString() << " listed more than once";
        EXPECT_EQ(table.count(key), 1u) << key.toStdString() << " is no parameter";
    }
    for (const QString& key : table)
        EXPECT_EQ(listed.count(key), 1u) << key.toStdString() << " is in no list";
}

// Opens one window without and one with the strip section and compares the keys of its controls
// with the lists. The comparison runs both ways, so a forgotten control and a surplus one are both
// found.
TEST_F(LumetraWindowTest, TheWindowsControlsCoverExactlyTheKeysOfItsSections)
{
    for (bool strips : {false, true}) {
        LumetraWindow* w = open(1, {}, {{kShowStripTab, strips}});
        std::set<QString> expected(std::begin(kBasicToToneCurveKeys), std::end(kBasicToToneCurveKeys));
        if (strips)
            expected.insert(std::begin(kStripsKeys), std::end(kStripsKeys));
        if (kLaterSectionsBuilt)
            expected.insert(std::begin(kLaterSectionKeys), std::end(kLaterSectionKeys));
        // A mistyped key in the lists would otherwise show up below as a missing control. This
        // check names the real cause first.
        for (const QString& key : expected)
            EXPECT_TRUE(ParameterRegistry::instance().isRegistered(fourCharCodeFrom(key.toLatin1().constData())))
                << "no parameter " << key.toStdString();

        const std::set<QString> actual = keyTexts(w);
        std::vector<QString> missing, extra;
        // The two differences answer different questions: expected without actual gives the
        // missing controls, actual without expected gives the surplus ones. With expected {A, B}
        // and actual {B, C}, A is missing and C is extra.
        std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                            std::back_inserter(missing));
        std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        // Joining the keys to one text and comparing it with the empty string makes a failure
        // print the keys themselves, not just their number.
        EXPECT_EQ(QStringList(missing.begin(), missing.end()).join(' ').toStdString(), "")
            << "missing controls, strips " << strips;
        EXPECT_EQ(QStringList(extra.begin(), extra.end()).join(' ').toStdString(), "")
            << "controls the pane should not have, strips " << strips;
    }
}

// The black-and-white and the colour editor are registered under the same four curve keys, so a
// lookup by key must return both. If one registration replaced the other, a loaded curve would
// reach a single editor and the other would show an old one.
TEST_F(LumetraWindowTest, BothToneCurveEditorsKeepTheSharedCurveKeysAndShowALoadedCurve)
{
    LumetraWindow* w = open(1);
    for (int key : {kKeyCurveRgb, kKeyCurveRed, kKeyCurveGreen, kKeyCurveBlue}) {
        const QList<ParameterControl*> controls = peer(w).controlsByKey().values(key);
        EXPECT_EQ(controls.size(), 2) << fourCharCodeText(key).toStdString();
        EXPECT_TRUE(controls.contains(w->m_grayToneCurve));
        EXPECT_TRUE(controls.contains(w->m_colorToneCurve));
    }
    EXPECT_EQ(peer(w).controlListsByKey().value(kKeyCurveRgb).size(), 2);

    // A loaded document's curve reaches both, whichever film mode is on.
    const QString lifted = QStringLiteral("RGBCurve: 3 0 0.1 0.5 0.6 1 1 0 0 0");
    for (int mode : {kModeBlackAndWhite, kModeColorFilm}) {
        // Works on a copy of the current set, so the changes below do not touch the window's own
        // set before onNewParameters is called.
        auto loaded = std::make_shared<MediaParams>(*peer(w).currentParams());
        loaded->setValue(kKeyFilterMode, mode);
        loaded->setValue(kKeyCurveRgb, lifted);
        w->onNewParameters(loaded);
        // Equal editors alone would also pass if neither had taken the curve, so the next check
        // compares the result with the default as well.
        EXPECT_EQ(rgbCurve(w->m_grayToneCurve), rgbCurve(w->m_colorToneCurve));
        EXPECT_NE(rgbCurve(w->m_colorToneCurve), ParameterRegistry::instance().defaultValue(kKeyCurveRgb));
        // The same set object is changed and handed over a second time. This also covers the way
        // back from an edited curve to the default, before the next film mode is tried.
        loaded->setValue(kKeyCurveRgb, ParameterRegistry::instance().defaultValue(kKeyCurveRgb));
        w->onNewParameters(loaded);
        EXPECT_EQ(rgbCurve(w->m_grayToneCurve), rgbCurve(w->m_colorToneCurve));
    }
}

// Compares the whole list of titles, so a section in the wrong place fails just as a missing one
// does. With the setting on, "Strips" must be fourth, between "Tone Curve" and "Vignette".
TEST_F(LumetraWindowTest, StripsAppearOnlyWithTheSettingAndRightAfterToneCurve)
{
    const QStringList first = {QStringLiteral("Basic"), QStringLiteral("Color"), QStringLiteral("Tone Curve")};
    for (bool strips : {false, true}) {
        LumetraWindow* w = open(1, {}, {{kShowStripTab, strips}});
        QStringList expected = first;
        if (strips)
            expected << QStringLiteral("Strips");
        if (kLaterSectionsBuilt)
            expected << kLaterSectionTitles;
        EXPECT_EQ(sectionTitles(w), expected) << "strips " << strips;
        // Without the strip section, the members for the range slider and its label are null. Code
        // that uses them has to allow for that.
        EXPECT_EQ(w->m_parameterRangeSlider != nullptr, strips);
        EXPECT_EQ(w->m_parameterRangeLabel != nullptr, strips);
        EXPECT_EQ(peer(w).controlsByKey().contains(kKeyDyeColor3), strips);
    }
}

TEST_F(LumetraWindowTest, SectionsHaveTheirSwitchesAndOpenState)
{
    struct Case
    {
        const char* title;
        int switchKey; // 0: no switch
        bool expanded;
    };
    const Case cases[] = {
        {"Basic", kKeyBasicEnable, true},
        {"Color", kKeyColorFilterEnable, true},
        {"Tone Curve", kKeyToneCurveEnable, false},
        {"Strips", 0, false},
    };
    // The strip setting is switched on because the table has a case for "Strips"; without it, the
    // lookup of that section would return null and stop the test.
    LumetraWindow* w = open(1, {}, {{kShowStripTab, true}});
    for (const Case& c : cases) {
        VxRollUpControl* s = section(w, QLatin1String(c.title));
        ASSERT_NE(s, nullptr) << c.title;
        EXPECT_EQ(s->IsExpanded(), c.expanded) << c.title;
        // A switch key of 0 stands for a section without a switch. Such a section must have no
        // switch widget and must report an empty key list, not a list holding 0.
        EXPECT_EQ(s->OnOffSwitch() != nullptr, c.switchKey != 0) << c.title;
        EXPECT_EQ(s->GetKeys(), c.switchKey ? QVector<int>{c.switchKey} : QVector<int>{}) << c.title;
        EXPECT_NE(s->ResetButton(), nullptr) << c.title;
        EXPECT_EQ(s->width(), w->rightPaneWidth()) << c.title;
    }
}

TEST_F(LumetraWindowTest, BlackAndWhiteShowsOnlyItsMembersAndTheirSeparators)
{
    LumetraWindow* w = open(1);
    VxRollUpControl* color = section(w, QStringLiteral("Color"));
    ASSERT_NE(color, nullptr);
    // The separators are found by their position just before each preset group, so they are looked
    // up once, before any mode is chosen. Inserting another widget between a line and its group
    // would make these lookups return the wrong widget.
    QWidget* sensitivityLine = widgetBefore(color, w->m_colorSensitivityPresets);
    QWidget* saturationLine = widgetBefore(color, w->m_colorSaturationPresets);
    ASSERT_NE(sensitivityLine, nullptr);
    ASSERT_NE(saturationLine, nullptr);
    // Confirms that the widget before the group really is a separator, by the frame named "hrLine"
    // inside it, and not a neighbouring control.
    ASSERT_NE(sensitivityLine->findChild<QFrame*>(QStringLiteral("hrLine")), nullptr);

    struct Case
    {
        int mode;
        bool blackAndWhite;
    };
    // Black and white comes twice, so the switch is tested in both directions and must show again
    // what colour film hid in between.
    const Case cases[] = {{kModeBlackAndWhite, true}, {kModeColorFilm, false}, {kModeBlackAndWhite, true}};
    for (const Case& c : cases) {
        chooseFilmMode(w, c.mode);
        EXPECT_EQ(peer(w).currentParams()->intValue(kKeyFilterMode), c.mode);
        // The groups are checked with isHidden, which reports a widget's own state. The separators
        // use isVisible, which is also false when a parent is hidden, so those checks need the
        // Color section to be open, as it is in a new window.
        EXPECT_EQ(w->m_colorSensitivityPresets->isHidden(), !c.blackAndWhite);
        EXPECT_EQ(w->m_grayToneCurve->isHidden(), !c.blackAndWhite);
        EXPECT_EQ(w->m_colorSaturationPresets->isHidden(), c.blackAndWhite);
        EXPECT_EQ(w->m_colorToneCurve->isHidden(), c.blackAndWhite);
        // No stray line above a hidden group.
        EXPECT_EQ(sensitivityLine->isVisible(), c.blackAndWhite) << "mode " << c.blackAndWhite;
        EXPECT_EQ(saturationLine->isVisible(), !c.blackAndWhite) << "mode " << c.blackAndWhite;
    }
    // The button reads "Black & White": the text escapes the ampersand once.
    auto* buttons = qobject_cast<ToolButtonControl*>(peer(w).controlsByKey().value(kKeyFilterMode));
    EXPECT_EQ(buttons->button(kModeBlackAndWhite)->defaultAction()->iconText(), QStringLiteral("Black & White"));
    EXPECT_EQ(buttons->button(kModeColorFilm)->defaultAction()->iconText(), QStringLiteral("Color"));

    // A film mode the window does not know counts as colour film.
    w->setControlValue(kKeyFilterMode, fourCharCode("l4xx"));
    EXPECT_FALSE(w->m_colorSaturationPresets->isHidden());
    EXPECT_TRUE(w->m_colorSensitivityPresets->isHidden());
}

TEST_F(LumetraWindowTest, TheBasicResetLeavesTheFilmModeAlone)
{
    LumetraWindow* w = open(1);
    chooseFilmMode(w, kModeBlackAndWhite);
    w->m_contrastSlider->SetValueAndNotify(40);
    w->m_exposureSlider->SetValueAndNotify(1.5);
    // Proves that the slider's change reached the current set. If it had not, the contrast check
    // for 0 after the reset would pass without testing anything.
    ASSERT_EQ(peer(w).currentParams()->intValue(kKeyContrast), 40);
    // The film mode button is one of the Basic section's controls, so a reset of all its keys
    // would also throw the user back to the default mode. Contrast and exposure must return to 0
    // while the mode stays black and white.
    section(w, QStringLiteral("Basic"))->Reset();
    EXPECT_EQ(peer(w).currentParams()->intValue(kKeyContrast), 0);
    EXPECT_DOUBLE_EQ(peer(w).currentParams()->doubleValue(kKeyExposure), 0.0);
    EXPECT_EQ(peer(w).currentParams()->intValue(kKeyFilterMode), kModeBlackAndWhite);
}

TEST_F(LumetraWindowTest, ParameterRangeRescalesSixBasicSlidersAndResetsThem)
{
    LumetraWindow* w = open(1, {}, {{kShowStripTab, true}});
    ASSERT_NE(w->m_parameterRangeSlider, nullptr);
    EXPECT_EQ(w->m_parameterRangeSlider->value(), 100);
    EXPECT_DOUBLE_EQ(w->m_exposureSlider->ValueMax(), 3.0);
    // These values are set before the range changes, so that there is something to reset. Contrast
    // 60 and exposure 2.0 lie outside the new ranges of 20 and 1.0, while saturation is the
    // control that must not be touched.
    w->m_contrastSlider->SetValueAndNotify(60);
    w->m_exposureSlider->SetValueAndNotify(2.0);
    w->m_saturationSlider->SetValueAndNotify(30);

    w->m_parameterRangeSlider->setValue(20);

    // The exposure range does not shrink in proportion: it is 3.0 at a setting of 100, and 20
    // gives 1.0, not 0.6. The five sliders below take the setting itself as their limit, here 20.
    EXPECT_DOUBLE_EQ(w->m_exposureSlider->ValueMin(), -1.0);
    EXPECT_DOUBLE_EQ(w->m_exposureSlider->ValueMax(), 1.0);
    for (SliderControl* s : std::initializer_list<SliderControl*>{
             w->m_contrastSlider, w->m_highlightsSlider, w->m_shadowsSlider, w->m_claritySlider, w->m_vibranceSlider}) {
        EXPECT_DOUBLE_EQ(s->ValueMin(), -20.0) << s->Label()->text().toStdString();
        EXPECT_DOUBLE_EQ(s->ValueMax(), 20.0) << s->Label()->text().toStdString();
    }
    // Zero shows that the sliders are reset and not just limited: limiting would leave contrast at
    // 20 and exposure at 1.0. Saturation keeps both its range of 100 and its value of 30.
    EXPECT_EQ(peer(w).currentParams()->intValue(kKeyContrast), 0);
    EXPECT_DOUBLE_EQ(peer(w).currentParams()->doubleValue(kKeyExposure), 0.0);
    EXPECT_DOUBLE_EQ(w->m_saturationSlider->ValueMax(), 100.0);
    EXPECT_EQ(peer(w).currentParams()->intValue(kKeyBasicSaturation), 30);
}

TEST_F(LumetraWindowTest, TheSaveCopyKeepsOnlyWhatTheFilmModeSaves)
{
    LumetraWindow* w = open(1);
    const ParameterRegistry& registry = ParameterRegistry::instance();
    const auto& members = registry.memberGroups();
    // Keys that belong to colour film and to no other group.
    std::vector<int> colourOnly;
    // A key shared with another group may still be saved in black and white, so it proves nothing
    // here. What remains are the keys whose presence in the saved set must depend on the film mode
    // alone.
    for (int key : members.at(kModeColorFilm)) {
        bool elsewhere = false;
        for (const auto& group : members)
            if (group.first != kModeColorFilm && group.second.count(key))
                elsewhere = true;
        if (!elsewhere)
            colourOnly.push_back(key);
    }
    // Makes sure that the list is not empty and holds the saturation set below. With an empty
    // list, the loop over it would pass without a single check.
    ASSERT_NE(std::find(colourOnly.begin(), colourOnly.end(), kKeyBasicSaturation), colourOnly.end());

    peer(w).currentParams()->setValue(kKeyBasicSaturation, 25);
    peer(w).currentParams()->setValue(kKeyUnsavedChanges, true);
    peer(w).currentParams()->setSetName(QStringLiteral("Film"));
    for (int mode : {kModeBlackAndWhite, kModeColorFilm}) {
        peer(w).currentParams()->setValue(kKeyFilterMode, mode);
        MediaParams saved;
        // The saved copy keeps the name, the film mode and shared keys such as contrast, and drops
        // the mark for unsaved changes. In black and white it must also lack the colour-only keys,
        // although saturation is 25 in the current set.
        w->currentParametersForSave(saved);
        EXPECT_EQ(saved.setName(), QStringLiteral("Film"));
        EXPECT_FALSE(saved.contains(kKeyUnsavedChanges));
        EXPECT_TRUE(saved.contains(kKeyContrast));
        EXPECT_EQ(saved.intValue(kKeyFilterMode), mode);
        for (int key : colourOnly)
            EXPECT_EQ(saved.contains(key), mode == kModeColorFilm) << fourCharCodeText(key).toStdString();
    }
}

// Replaces the screen's resolution by a number the test can change between calls. While the base
// constructor runs, the override is not yet in force, so the number counts just for calls made
// after construction.
class DpiWindow : public LumetraWindow
{
public:
    int dpi = 96;

protected:
    int screenDpi() const override { return dpi; }
};

TEST(LumetraPaneWidth, FollowsTheScreenResolution)
{
    // The pairs 96/97 and 120/121 sit on both sides of a step. The width does not rise steadily:
    // 120 dpi gives 308, 121 gives 253 and 144 gives 368. Low values and the invalid -1 fall back
    // to 288.
    const struct
    {
        int dpi;
        int width;
    } cases[] = {{96, 288}, {72, 288}, {97, 308}, {120, 308}, {121, 253}, {144, 368}, {192, 608}, {-1, 288}};
    DpiWindow w;
    // One window serves all cases, so the width must be worked out from the resolution on each
    // call. A value stored at the first call would fail from the third case on, since the first
    // two expect the same width.
    for (const auto& c : cases) {
        w.dpi = c.dpi;
        EXPECT_EQ(w.rightPaneWidth(), c.width) << c.dpi << " dpi";
        EXPECT_EQ(w.controlWidth(), c.width - w.paneMargin()) << c.dpi << " dpi";
    }
}

// The rules that enable and show controls by the values of others, on
// stand-in controls registered for the dependent keys.
class DependentControls : public WindowTest
{
protected:
    // Opens a window and registers a plain checkbox for each dependent key, so the rules can be
    // tested without the real control types. Each checkbox is a child of the window, which deletes
    // it. Registration must come before the first setControlValue of a test.
    void SetUp() override
    {
        w = open(1);
        for (int key : {kKeyApertureRotation,
                        kKeyBokehCreaminess,
                        kKeyApertureCurvature,
                        kKeyVignetteSize,
                        kKeyVignetteSquareness,
                        kKeyVignetteFeather,
                        kKeyVignetteDistortionAmount,
                        kKeyVignetteDistortionSize,
                        kKeyVignetteCenter,
                        kKeyGrainShadow,
                        kKeyGrainMidtone,
                        kKeyGrainHighlight,
                        kKeyGrainRoughness,
                        kKeyGrainColorVariation,
                        kKeyGrainSizeAutomatic,
                        kKeyGrainFilmFormat,
                        kKeyGrainSizeRelative,
                        kKeyGrainSizeAbsolute,
                        kKeySharpenRadius,
                        kKeySharpenThreshold,
                        kKeySharpenBrightnessOnly,
                        kKeyBlurRadius,
                        kKeyBlurLens,
                        kKeyInfraredHalationSpread,
                        kKeyBokehGrainStrength,
                        kKeyBokehGrainSize,
                        kKeyBokehTwist}) {
            auto* control = new CheckboxControl(key, fourCharCodeText(key), QString());
            control->setParent(w);
            w->registerControl(control);
        }
    }
    // When several controls share a key, value() of a Qt multi-map returns the one inserted last.
    // The result is used without a null check, so the key needs a control: the filter colour, for
    // one, is not registered in SetUp and relies on the pane's own control.
    bool enabled(int key) const { return peer(w).controlsByKey().value(key)->isEnabled(); }

    LumetraWindow* w = nullptr;
};

TEST_F(DependentControls, ApertureShapes)
{
    // Built-in shapes are told from files by the prefix "Internal&". A circle looks the same at
    // any angle, so it has no rotation, and just the blades have a curvature. A file allows
    // rotation alone, and so does the lower-case prefix, which is treated like a file name.
    const struct
    {
        const char* shape;
        bool rotation, creamy, curvature;
    } cases[] = {
        {"Internal&Circle", false, true, false}, {"Internal&Heart", true, true, false},
        {"Internal&5 Blades", true, true, true}, {"/home/me/shapes/star.png", true, false, false},
        {"internal&Circle", true, false, false}, // the prefix is case-sensitive
    };
    for (const auto& c : cases) {
        w->setControlValue(kKeyApertureShape, QString::fromUtf8(c.shape));
        EXPECT_EQ(enabled(kKeyApertureRotation), c.rotation) << c.shape;
        EXPECT_EQ(enabled(kKeyBokehCreaminess), c.creamy) << c.shape;
        EXPECT_EQ(enabled(kKeyApertureCurvature), c.curvature) << c.shape;
    }
}

TEST_F(DependentControls, VignetteAmountAndDistortion)
{
    const int others[] = {kKeyVignetteSize, kKeyVignetteSquareness, kKeyVignetteFeather, kKeyVignetteDistortionAmount,
                          kKeyVignetteCenter};
    // The size of the distortion needs both values: amount 0 with distortion 40 leaves it off, and
    // so does amount -30 with distortion 0. A negative amount counts as set, so -30 enables the
    // other details.
    const struct
    {
        int amount, distortion;
        bool others, lumpSize;
    } cases[] = {{0, 0, false, false}, {0, 40, false, false}, {-30, 0, true, false}, {50, 40, true, true}};
    for (const auto& c : cases) {
        // Both values go into the current set before either control change, because the rule for
        // one value looks up the other there. With the old case's value still in the set, the
        // result would mix two cases.
        peer(w).currentParams()->setValue(kKeyVignetteDistortionAmount, c.distortion);
        peer(w).currentParams()->setValue(kKeyVignetteAmount, c.amount);
        w->setControlValue(kKeyVignetteAmount, c.amount);
        for (int key : others)
            EXPECT_EQ(enabled(key), c.others) << c.amount << " " << fourCharCodeText(key).toStdString();
        EXPECT_EQ(enabled(kKeyVignetteDistortionSize), c.lumpSize) << c.amount << "/" << c.distortion;
        // The distortion's own change reads the amount from the current set.
        w->setControlValue(kKeyVignetteDistortionAmount, c.distortion);
        EXPECT_EQ(enabled(kKeyVignetteDistortionSize), c.lumpSize) << c.amount << "/" << c.distortion;
    }
}

TEST_F(DependentControls, GrainStrengthAutomaticSizeAndTheGlobalSwitch)
{
    const int details[] = {kKeyGrainShadow,       kKeyGrainMidtone,        kKeyGrainHighlight,
                           kKeyGrainRoughness,    kKeyGrainColorVariation, kKeyGrainSizeAutomatic,
                           kKeyGrainSizeRelative, kKeyGrainSizeAbsolute};
    // The details need a strength above 0 and the global switch not set. The film format also
    // needs automatic size: strength 20 enables it with automatic size and leaves it off with
    // manual size. The last case shows that the global switch overrides a strength of 20.
    const struct
    {
        double strength;
        bool automatic, disabledGlobally;
        bool on, filmFormat;
    } cases[] = {
        {0, true, false, false, false},
        {20, true, false, true, true},
        {20, false, false, true, false},
        {20, true, true, false, false},
    };
    for (const auto& c : cases) {
        // The switch is stored before the strength changes, since the change of strength is what
        // applies the rules again in each case.
        QSettings().setValue(kDisableGrain, c.disabledGlobally);
        peer(w).currentParams()->setValue(kKeyGrainSizeAutomatic, c.automatic);
        w->setControlValue(kKeyGrainStrength, c.strength);
        for (int key : details)
            EXPECT_EQ(enabled(key), c.on) << c.strength << " " << fourCharCodeText(key).toStdString();
        EXPECT_EQ(enabled(kKeyGrainFilmFormat), c.filmFormat) << c.strength << " auto " << c.automatic;
    }
    // Puts grain back on in the stored settings. The checks that follow need it, because the last
    // case left grain disabled globally.
    QSettings().setValue(kDisableGrain, false);

    // Automatic size shows the relative size, manual size the pixel size.
    peer(w).currentParams()->setValue(kKeyGrainStrength, 10.0);
    // With the strength at 10 the details are on, so the film format now follows the automatic
    // size alone. The two size controls take turns: one is hidden whenever the other is shown.
    for (bool automatic : {false, true}) {
        w->setControlValue(kKeyGrainSizeAutomatic, automatic);
        EXPECT_EQ(peer(w).controlsByKey().value(kKeyGrainSizeRelative)->isHidden(), !automatic);
        EXPECT_EQ(peer(w).controlsByKey().value(kKeyGrainSizeAbsolute)->isHidden(), automatic);
        EXPECT_EQ(enabled(kKeyGrainFilmFormat), automatic);
    }
}

TEST_F(DependentControls, AmountsThatEnableTheirDetails)
{
    const struct
    {
        int key;
        QVariant off, on;
        std::vector<int> dependents;
    } cases[] = {
        {kKeyFilterDensity, 0, 30, {kKeyFilterColor}},
        {kKeySharpenAmount, 0.0, 0.5, {kKeySharpenRadius, kKeySharpenThreshold, kKeySharpenBrightnessOnly}},
        {kKeyBlurOpacity, 0, 10, {kKeyBlurRadius, kKeyBlurLens}},
        {kKeyInfraredHalationOpacity, 0, 10, {kKeyInfraredHalationSpread}},
        {kKeyBokehAmount, 0, 10, {kKeyBokehGrainStrength, kKeyBokehGrainSize}},
        {kKeyBokehZoom, 0, -10, {kKeyBokehTwist}},
    };
    // Each amount goes on, off and on again, so the details must be enabled a second time and not
    // just keep their first state. The zoom uses -10 as its on value, which shows that a negative
    // amount counts too.
    for (const auto& c : cases)
        for (const QVariant& value : {c.on, c.off, c.on}) {
            w->setControlValue(c.key, value);
            for (int dependent : c.dependents)
                EXPECT_EQ(enabled(dependent), value == c.on)
                    << fourCharCodeText(c.key).toStdString() << "=" << value.toString().toStdString() << " "
                    << fourCharCodeText(dependent).toStdString();
        }
    // The filter colour follows its density also through a loaded set.
    peer(w).currentParams()->setValue(kKeyFilterDensity, 0);
    // The loop left the density at 30 and the colour enabled, so the disabled state checked next
    // can come just from copying the set to the controls.
    w->CopyCurrentParametersToControls();
    EXPECT_FALSE(enabled(kKeyFilterColor));
}

// The global grain switch on a Grain section standing in for the real one.
class GrainSwitch : public WindowTest
{
protected:
    void SetUp() override
    {
        w = open(1);
        grain = w->addRollUp(QStringLiteral("Grain"), QStringLiteral("Grain"),
                             RollUpOptions(false, kKeyGrainEnable, QStringLiteral("Enable Grain processing")));
        // Points the window's own members at the section built here, because the switch reaches
        // its widgets through them. All five members must be set before a slot runs, or the checks
        // would look at other widgets than the ones being dimmed.
        w->m_grainRollUp = grain;
        w->m_grainPresets = w->makePresetGroup(kKeyGrainPreset, QString(), QString(), QStringLiteral("Grain"));
        w->addPresetGroupToRollUp(w->m_grainPresets, grain);
        w->m_grainAmountBox = w->addGroupBox(QStringLiteral("Amount"), grain);
        w->m_grainTypeBox = w->addGroupBox(QStringLiteral("Type"), grain);
        w->m_grainSizeBox = w->addGroupBox(QStringLiteral("Size"), grain);
        grain->setVisible(true);
    }
    // Checks the reset button and the four parts of the section, but not the section itself, so
    // dimming and hiding can be tested apart from each other.
    void expectLook(bool on, const char* what)
    {
        EXPECT_EQ(grain->ResetButton()->isEnabled(), on) << what;
        for (QWidget* part : std::initializer_list<QWidget*>{w->m_grainPresets, w->m_grainAmountBox, w->m_grainTypeBox,
                                                             w->m_grainSizeBox})
            EXPECT_EQ(part->isEnabled(), on) << what;
    }
    // A missing entry counts as false, which means that grain is on.
    static bool stored() { return QSettings().value(kDisableGrain, false).toBool(); }

    LumetraWindow* w = nullptr;
    VxRollUpControl* grain = nullptr;
};

TEST_F(GrainSwitch, TheSlotsStoreTheSwitchAndDimTheSectionWithoutHidingIt)
{
    // The two slots read their argument in opposite ways: false given to the bool slot disables
    // grain, while 0 given to the int slot enables it. Connecting a signal to the wrong one would
    // turn the switch around.
    w->ClickedDisableGrainBool(false);
    EXPECT_TRUE(stored());
    expectLook(false, "disabled by the bool slot");
    EXPECT_FALSE(grain->isHidden());
    EXPECT_EQ(count("EnableGrainToggled"), 1);

    w->ClickedDisableGrain(0);
    EXPECT_FALSE(stored());
    expectLook(true, "enabled by the int slot");

    w->ClickedDisableGrain(1);
    EXPECT_TRUE(stored());
    expectLook(false, "disabled by the int slot");
    // Asking for grain while it is switched off globally keeps it dimmed.
    w->applyGrainEnabled(true);
    expectLook(false, "globally off");
    // Three slot calls give three records. The direct call of applyGrainEnabled adds none, so
    // applying the state can be repeated without being counted as a user's choice.
    EXPECT_EQ(count("EnableGrainToggled"), 3);
}

// Here the section disappears, whereas the slots merely dim it. Coming back, it must be enabled as
// well as shown, or the user would get a visible section that does not react.
TEST_F(GrainSwitch, PreferencesRemoveTheSectionAndBringItBackEnabled)
{
    QSettings().setValue(kDisableGrain, true);
    w->applyPreferences();
    EXPECT_TRUE(grain->isHidden());
    QSettings().setValue(kDisableGrain, false);
    w->applyPreferences();
    EXPECT_FALSE(grain->isHidden());
    expectLook(true, "back on");
}

TEST_F(LumetraWindowTest, TheGrainStateIsRecordedOnceWhenTheWindowIsMade)
{
    for (bool disabled : {true, false}) {
        // Removes the entry first, so the value read below must have been written while this
        // window was made and cannot be left over from the round before.
        uiStateValues().remove(QStringLiteral("GlobalGrain"));
        open(1, {}, {{kDisableGrain, disabled}});
        EXPECT_EQ(uiStateValues().value(QStringLiteral("GlobalGrain")),
                  disabled ? QStringLiteral("Off") : QStringLiteral("On"));
    }
}

// A host document with no image and no mask data. Just the answer to whether a selection exists
// can be changed, by setting the mask field between two calls.
class HostDocument : public HostDocumentAccess
{
public:
    std::shared_ptr<VxImageBuffer> getHostImage() override { return nullptr; }
    bool hostImageReadFailed() override { return false; }
    std::shared_ptr<VxImageBuffer> getHostMask() override { return nullptr; }
    bool hasHostMask() override { return mask; }
    IntRect getHostImageRect() override { return IntRect(); }
    int writeOutputPixels(std::shared_ptr<VxImageBuffer>) override { return 0; }
    bool mask = false;
};

TEST_F(LumetraWindowTest, InvertSelectionNeedsAnImageWithASelectionMask)
{
    LumetraWindow* w = open(1);
    auto* invert = new CheckboxControl(kKeyBokehSelectionInverted, QStringLiteral("Invert Selection"), QString());
    invert->setParent(w);
    w->m_invertSelection = invert;
    auto photo = std::make_shared<MediaItem>(MediaItem::ImageKind);
    photo->path = QStringLiteral("/tmp/photo.jpg");
    auto unknown = std::make_shared<MediaItem>(MediaItem::ImageKind);
    unknown->path = QStringLiteral("/tmp/notes.xyz");
    for (const MediaItemPtr& item : {photo, unknown, MediaItemPtr()}) {
        // The control is enabled by hand before each call, so a disabled state afterwards is the
        // work of currentImageChanged and not left over from the item before. The last item is
        // null and stands for no image at all.
        invert->setEnabled(true);
        w->currentImageChanged(item);
        EXPECT_FALSE(invert->isEnabled()) << (item ? item->path.toStdString() : "no image");
    }

    // The host document of a plug-in run, with and without a selection.
    HostDocument host;
    // The host is registered by address and lives on this function's stack, so it must stay
    // registered no longer than the test runs.
    PhotoshopImageIO2::setHost(&host);
    setHostImageIO2Maker(&PhotoshopImageIO2::make);
    auto document = std::make_shared<MediaItem>(MediaItem::ImageKind);
    document->path = QLatin1String(kHostImagePath);
    // Going from true to false and back to true checks that the mask is asked for again at each
    // call, although the item itself is the same one each time.
    for (bool mask : {true, false, true}) {
        host.mask = mask;
        w->currentImageChanged(document);
        EXPECT_EQ(invert->isEnabled(), mask);
    }
    // Takes both registrations back before the host goes out of scope. Otherwise a later test
    // could reach a host document that no longer exists.
    setHostImageIO2Maker(nullptr);
    PhotoshopImageIO2::setHost(nullptr);
}

TEST_F(LumetraWindowTest, PresetGroupsAreListedInTheOrderTheyArePlaced)
{
    LumetraWindow* w = open(1);
    QStringList folders;
    for (PresetGroupbox* group : w->m_partialPresetGroups)
        folders << group->Folder();
    const QStringList expected = {QStringLiteral("ColorFilter"), QStringLiteral("ColorConversion"),
                                  QStringLiteral("ColorSaturation"), QStringLiteral("Tone"),
                                  QStringLiteral("SplitToning")};
    // Compares just the first five folders, so groups placed further down the pane can be added
    // without changing this list.
    EXPECT_EQ(folders.mid(0, expected.size()), expected);
    // Controls in a group are at least 95 % of the group's width.
    const int least = int(0.95 * w->groupControlWidth());
    // The expected minimum is cut to a whole number: a group width of 270 would give 256, not
    // 256.5. The window has to round the same way for the two to be equal.
    for (ParameterControl* c :
         peer(w).controlsByKey().values(kKeyFilterDensity) + peer(w).controlsByKey().values(kKeyColorConverter))
        EXPECT_EQ(c->minimumWidth(), least);
}

TEST_F(LumetraWindowTest, BlurRegionsShowOnlyWhileTheBokehSectionIsOpenAndOn)
{
    LumetraWindow* w = open(1);
    VxRollUpControl* bokeh = w->addRollUp(QStringLiteral("Bokeh"), QStringLiteral("Bokeh"),
                                          RollUpOptions(false, kKeyBokehEnable, QStringLiteral("Enable Bokeh")));
    w->m_bokehRollUp = bokeh;
    auto* regions = new InPreviewRegionsControl(kKeyBokehRegions, Qt::white, nullptr, kKeyBokehPreviewDisplayMode,
                                                fourCharCode("BKpp"), fourCharCode("BKpd"));
    regions->setParent(w);
    w->m_regionsControl = regions;
    // The section is built by the test, so the test also has to connect it. Without this
    // connection, opening or closing the section would not update the regions.
    QObject::connect(bokeh, &VxRollUpControl::VisibilityToggled, w, &LumetraWindow::OnBokehRollUpToggled);
    ASSERT_FALSE(bokeh->IsExpanded());

    // The steps build on each other, since each one starts with the section as the step before
    // left it. The regions are shown exactly when the switch is on and the section is open; all
    // four combinations occur.
    const struct
    {
        bool on, toggle;
        bool expanded, shown;
    } steps[] = {
        {true, false, false, false}, // bokeh on, section closed
        {true, true, true, true},    // opened
        {false, false, true, false}, // switched off while open
        {false, true, false, false}, // closed while off
        {false, true, true, false},  // opened while off
        {true, false, true, true},   // switched on while open
        {true, true, false, false},  // closed while on
    };
    for (const auto& s : steps) {
        // The value goes into the current set first, because a toggle step sends no change of the
        // switch. The section's handler then has just the current set to learn from whether bokeh
        // is on.
        peer(w).currentParams()->setValue(kKeyBokehEnable, s.on);
        if (s.toggle)
            bokeh->ShowHideChildren();
        else
            w->setControlValue(kKeyBokehEnable, s.on);
        ASSERT_EQ(bokeh->IsExpanded(), s.expanded);
        EXPECT_EQ(regions->QGraphicsItem::isVisible(), s.shown) << "on " << s.on << " expanded " << s.expanded;
    }
}

TEST_F(LumetraWindowTest, ControlKeysChooseTheColourCurveChannelsAlsoWhileItIsHidden)
{
    LumetraWindow* w = open(1);
    // Keyboard shortcuts work just in the active window, so the test waits for activation before
    // it sends a key.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    chooseFilmMode(w, kModeBlackAndWhite);
    ASSERT_TRUE(w->m_colorToneCurve->isHidden());
    // The channel is the digit less 2, so Ctrl+4 gives channel 2. The order makes each press
    // change the channel: it ends with channel 0 after 3, so a shortcut that does nothing cannot
    // pass that case.
    const struct
    {
        Qt::Key key;
        int channel;
    } cases[] = {{Qt::Key_4, 2}, {Qt::Key_3, 1}, {Qt::Key_5, 3}, {Qt::Key_2, 0}};
    for (const auto& c : cases) {
        // The key goes to the revert button, not to an editor, so the shortcut has to work for the
        // whole window. The grey editor is the visible one here and must still stay on channel 0.
        QTest::keyClick(peer(w).revertButton(), c.key, Qt::ControlModifier);
        EXPECT_EQ(w->m_colorToneCurve->channel(), c.channel) << "Ctrl+" << (c.key - Qt::Key_0);
        EXPECT_EQ(w->m_grayToneCurve->channel(), 0);
    }
}

TEST_F(LumetraWindowTest, TheCurveEditedInOneFilmModeIsTheOneTheOtherModeShows)
{
    LumetraWindow* w = open(1);
    const QString lifted = QStringLiteral("RGBCurve: 3 0 0.1 0.5 0.6 1 1 0 0 0");
    // A separate editor turns the curve text into the form rgbCurve returns. Comparing with the
    // raw text could fail on notation alone, even if the curve were the same.
    ToneCurveControl probe(nullptr, true);
    probe.SetValueWithKey(kKeyCurveRgb, lifted);
    const QString shown = rgbCurve(&probe);
    ASSERT_NE(shown, rgbCurve(w->m_grayToneCurve));

    // An edit in the colour editor, then black and white: the grey editor
    // shows the edited curve, so editing it goes on from there.
    chooseFilmMode(w, kModeColorFilm);
    // Sends the signal an edit would send, which tests the window's handling without any mouse
    // movement over the curve.
    emit w->m_colorToneCurve->ValueChanged(kKeyCurveRgb, lifted);
    chooseFilmMode(w, kModeBlackAndWhite);
    EXPECT_EQ(rgbCurve(w->m_grayToneCurve).toStdString(), shown.toStdString());

    // And the other way round.
    const QString bent = QStringLiteral("RGBCurve: 3 0 0 0.5 0.3 1 1 0 0 0");
    // A second, different curve is used for the way back. With the first one again, the colour
    // editor could pass just by still showing the earlier edit.
    probe.SetValueWithKey(kKeyCurveRgb, bent);
    emit w->m_grayToneCurve->ValueChanged(kKeyCurveRgb, bent);
    chooseFilmMode(w, kModeColorFilm);
    EXPECT_EQ(rgbCurve(w->m_colorToneCurve).toStdString(), rgbCurve(&probe).toStdString());
}

TEST_F(LumetraWindowTest, ImportedPartialPresetsReachEveryGroupsMenu)
{
    LumetraWindow* w = open(1);
    ASSERT_GE(w->m_partialPresetGroups.size(), 5);
    // One partial preset of each group copied into the user folder, as the
    // import of an earlier version's presets does.
    auto imported = [](PresetGroupbox* group) {
        // Counts the menu's actions, submenus included, whose stored data contains "Imported";
        // each match adds 1. A count instead of a yes or no also catches a preset that was entered
        // twice.
        int found = 0;
        for (QAction* action : group->PresetMenu()->findChildren<QAction*>())
            found += action->data().toString().contains(QLatin1String("Imported"));
        return found;
    };
    for (PresetGroupbox* group : w->m_partialPresetGroups) {
        ASSERT_EQ(imported(group), 0);
        const QDir factory(GeneralFilter::current->factorySettingsFolder() + QLatin1Char('/') + group->Folder());
        const QStringList presets = factory.entryList({QStringLiteral("*.f1s")}, QDir::Files);
        ASSERT_FALSE(presets.isEmpty()) << group->Folder().toStdString();
        const QString user = GeneralFilter::current->userSettingsFolder() + QLatin1Char('/') + group->Folder();
        QDir().mkpath(user);
        // QFile::copy does not overwrite and fails if the target exists, so a copy left by an
        // earlier run has to go first.
        QFile::remove(user + QStringLiteral("/Imported.f1s"));
        ASSERT_TRUE(QFile::copy(factory.filePath(presets.first()), user + QStringLiteral("/Imported.f1s")));
    }
    // Through the generic window's slot, as the preferences dialog calls it.
    QMetaObject::invokeMethod(static_cast<FilterWindow*>(w), "scanForImportedPartialPresets");
    // A single scan must have updated every group, so the menus are checked in a second loop after
    // all the copies were made. Each copy is then deleted, so that it does not turn up in the
    // menus of later tests.
    for (PresetGroupbox* group : w->m_partialPresetGroups) {
        EXPECT_EQ(imported(group), 1) << group->Folder().toStdString();
        QFile::remove(GeneralFilter::current->userSettingsFolder() + QLatin1Char('/') + group->Folder() +
                      QStringLiteral("/Imported.f1s"));
    }
}
