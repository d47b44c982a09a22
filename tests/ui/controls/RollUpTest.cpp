/*
 * Checks the collapsible section on its own: its saved expanded state, its switch, its reset
 * button, its dimming and its styling. Most tests build a section on the stack, drive it by a
 * click, by SetValueWithKey() or by showBlocked(), then read the child widgets and the emitted
 * signals. Expanded states go through QSettings and the usage counters outlive a section, so the
 * tests use separate titles or compare a counter with its earlier value. Keys and defaults come
 * from the shared registry, where kSwitchKey and kTestBoolKey both default to true.
 */
#include "tests/ui/controls/ControlSpy.h"

#include "app/shell/UsageCounters.h"
#include "ui/controls/CheckboxControl.h"
#include "ui/panels/VxRollUpControl.h"

#include <QFrame>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Options for a section that can be greyed. Tests that depend on the switch position set it with
// showBlocked() first instead of relying on how a new section starts.
RollUpOptions withSwitch()
{
    RollUpOptions options;
    options.hasSwitch = true;
    options.switchKey = kSwitchKey;
    options.expandedByDefault = true;
    return options;
}

bool titleIsGrey(const VxRollUpControl& section)
{
    // Searches the style text, so it depends on the exact spelling "color: gray"; the same grey
    // written another way would count as not grey.
    return section.TitleButton()->styleSheet().contains(QLatin1String("color: gray"));
}

TEST(RollUpTest, ExpandedStateStartsFromTheDefaultAndIsKeptPerTitle)
{
    for (bool byDefault : {false, true}) {
        // Each round has its own title, so the state saved by the first cannot decide how the
        // second one opens. Neither title may have a saved state when the test begins.
        const QString title = byDefault ? QStringLiteral("Grain") : QStringLiteral("Vignette");
        RollUpOptions options;
        options.expandedByDefault = byDefault;
        {
            VxRollUpControl section(title, title, nullptr, options);
            EXPECT_EQ(section.IsExpanded(), byDefault) << title.toStdString();
            // The section is never shown, so isVisible() would be false throughout; isHidden()
            // tells whether the frame itself was hidden.
            EXPECT_EQ(section.ContentFrame()->isHidden(), !byDefault);
            EXPECT_EQ(section.SeparatorLine()->isHidden(), byDefault);
            EXPECT_EQ(uiStateValues().value(title + " RollUp state"), byDefault ? "On" : "Off");

            QSignalSpy toggled(&section, &VxRollUpControl::VisibilityToggled);
            QTest::mouseClick(section.TitleButton(), Qt::LeftButton);
            ASSERT_EQ(toggled.count(), 1);
            EXPECT_EQ(toggled.at(0).at(0).toBool(), !byDefault);
            EXPECT_EQ(toggled.at(0).at(1).value<VxRollUpControl*>(), &section);
            // With byDefault true, "Grain" opens expanded, the click collapses it and "Grain
            // RollUp hidden" counts 1. The exact 1 requires that no earlier test has toggled this
            // title.
            EXPECT_EQ(uiUsageCounts().value(title + (byDefault ? " RollUp hidden" : " RollUp shown")), 1);
        }
        // QSettings objects of one process share their data, so a new one sees the section's write
        // without a sync.
        QSettings settings;
        EXPECT_EQ(settings.value("FilterDialog/Lumetra::" + title + "::visible").toBool(), !byDefault);
        // The next start opens in the toggled state.
        VxRollUpControl again(title, title, nullptr, options);
        EXPECT_EQ(again.IsExpanded(), !byDefault);
        EXPECT_EQ(uiStateValues().value(title + " RollUp state"), byDefault ? "Off" : "On");
        // A title in another language has a state of its own.
        VxRollUpControl translated(title + "-ja", title, nullptr, options);
        // Only the first constructor argument differs, and the saved state does not carry over, so
        // that argument is what names the state.
        EXPECT_EQ(translated.IsExpanded(), byDefault);
    }
}

TEST(RollUpTest, SectionWithoutArrowAlwaysShowsItsContent)
{
    // Plants a saved collapsed state, which a section that cannot collapse must ignore; otherwise
    // its content would be hidden with no arrow to bring it back.
    QSettings().setValue("FilterDialog/Lumetra::Fixed::visible", false);
    RollUpOptions options;
    options.collapsible = false;
    VxRollUpControl section("Fixed", "Fixed", nullptr, options);
    EXPECT_EQ(section.ArrowButton(), nullptr);
    QSignalSpy toggled(&section, &VxRollUpControl::VisibilityToggled);
    QTest::mouseClick(section.TitleButton(), Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 0);
    section.AddWidget(new QWidget);
    EXPECT_FALSE(section.ContentFrame()->isHidden());
    EXPECT_TRUE(section.SeparatorLine()->isHidden());
}

TEST(RollUpTest, SectionWithoutSwitchHasNoKeys)
{
    VxRollUpControl section("Strips", "Strips", nullptr);
    ControlSpy spy(&section);
    EXPECT_TRUE(section.GetKeys().isEmpty());
    section.SetValueWithKey(kSwitchKey, false);
    section.ResetToDefaults();
    EXPECT_TRUE(spy.events.isEmpty());
    EXPECT_TRUE(section.ContentFrame()->isEnabled());
}

TEST(RollUpTest, SwitchShownByTheWindowGreysTheSectionLikeAClick)
{
    VxRollUpControl section("Basic", "Basic", nullptr, withSwitch());
    ControlSpy spy(&section);
    showBlocked(&section, kSwitchKey, true);
    ASSERT_TRUE(section.OnOffSwitch()->isChecked());
    ASSERT_TRUE(section.ContentFrame()->isEnabled());

    // Blocked as the window does it: nothing escapes, the look still follows.
    showBlocked(&section, kSwitchKey, false);
    // blockSignals() silences the section but not its children, so the greying has to work without
    // any signal from the section itself.
    EXPECT_FALSE(section.ContentFrame()->isEnabled());
    EXPECT_FALSE(section.ResetButton()->isEnabled());
    EXPECT_TRUE(titleIsGrey(section));
    EXPECT_TRUE(spy.events.isEmpty());

    // Signals free: one value and one undo step.
    section.SetValueWithKey(kSwitchKey, true);
    // The whole list is compared, so an extra entry or an undo step ahead of the value fails too.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kSwitchKey, true), "U"}));
    EXPECT_TRUE(section.ContentFrame()->isEnabled());
    EXPECT_FALSE(titleIsGrey(section));
}

// Counts the calls that reach the virtual ResetToDefaults() and still performs the real reset, so
// a test can check both the call and the resulting state.
class ResetCounter : public CheckboxControl
{
public:
    using CheckboxControl::CheckboxControl;
    void ResetToDefaults() override
    {
        ++resets;
        CheckboxControl::ResetToDefaults();
    }
    int resets = 0;
};

TEST(RollUpTest, ResetReachesNestedControlsSkipsExcludedOnesAndEndsWithOneUndoStep)
{
    VxRollUpControl section("Reset", "Reset", nullptr, withSwitch());
    auto* direct = new ResetCounter(kTestBoolKey, "direct", "");
    auto* excluded = new ResetCounter(kTestBoolKey, "film type", "");
    auto* holder = new QWidget;
    // Sits in a plain QWidget instead of directly in the section, so the reset has to search below
    // the first level.
    auto* nested = new ResetCounter(kTestBoolKey, "nested", "");
    (new QVBoxLayout(holder))->addWidget(nested);
    section.AddWidget(direct);
    section.AddWidget(excluded);
    section.AddWidget(holder);
    section.ExcludeFromReset(excluded);
    // The second call is deliberate: excluding the same control twice must have the same effect as
    // once.
    section.ExcludeFromReset(excluded);
    showBlocked(&section, kSwitchKey, false);
    for (auto* c : {direct, excluded, nested})
        showBlocked(c, kTestBoolKey, false);

    QStringList order;
    // Appends " late" if a control was already reset when the signal arrives, so the expected
    // "pressed" proves that ResetWasPressed comes before the resets.
    QObject::connect(&section, &VxRollUpControl::ResetWasPressed,
                     [&] { order << QStringLiteral("pressed") + (direct->resets ? " late" : ""); });
    QObject::connect(&section, &VxRollUpControl::AddUndoStep, [&] { order << "undo"; });
    const int before = uiUsageCounts().value("Reset reset");
    // The switch is off, which disables the reset button, and a disabled button would swallow the
    // click.
    section.ResetButton()->setEnabled(true);
    QTest::mouseClick(section.ResetButton(), Qt::LeftButton);

    EXPECT_EQ(order, QStringList({"pressed", "undo"}));
    EXPECT_EQ(direct->resets, 1);
    EXPECT_EQ(nested->resets, 1);
    EXPECT_EQ(excluded->resets, 0);
    EXPECT_TRUE(direct->isChecked());
    EXPECT_TRUE(nested->isChecked());
    EXPECT_FALSE(excluded->isChecked());
    EXPECT_FALSE(section.OnOffSwitch()->isChecked()) << "the switch is not part of the panel reset";
    EXPECT_EQ(uiUsageCounts().value("Reset reset"), before + 1);
}

TEST(RollUpTest, DimmingAndTheSwitchShareTheTitleWithoutLosingItsLook)
{
    VxRollUpControl section("Dim", "Dim", nullptr, withSwitch());
    showBlocked(&section, kSwitchKey, true);
    // Kept as the reference: undoing a dim or a switch-off must give back this exact text, font
    // size included.
    const QString normal = section.TitleButton()->styleSheet();
    ASSERT_FALSE(titleIsGrey(section));

    section.SetDimmed(true);
    EXPECT_TRUE(titleIsGrey(section));
    EXPECT_FALSE(section.ResetButton()->isEnabled());
    // Dimming greys the title and disables the reset button but leaves content and switch usable,
    // unlike switching off, which disables the content as well.
    EXPECT_TRUE(section.ContentFrame()->isEnabled());
    EXPECT_TRUE(section.OnOffSwitch()->isEnabled());
    section.SetDimmed(false);
    EXPECT_EQ(section.TitleButton()->styleSheet(), normal);
    EXPECT_TRUE(section.ResetButton()->isEnabled());

    // Undimmed while the switch is off: the reset button comes back (the last
    // call wins) and the title stays grey for the switch.
    showBlocked(&section, kSwitchKey, false);
    section.SetDimmed(true);
    section.SetDimmed(false);
    EXPECT_TRUE(section.ResetButton()->isEnabled());
    EXPECT_TRUE(titleIsGrey(section));
    // Switching on again gives the normal title back, not the grey one.
    showBlocked(&section, kSwitchKey, true);
    EXPECT_EQ(section.TitleButton()->styleSheet(), normal);
}

TEST(RollUpTest, TitleStyleUsesTheSizeClassOfTheOptions)
{
    VxRollUpControl section("Sized", "Sized", nullptr);
    // The complete sheet is compared, so a normal title has no colour rule, which is what
    // titleIsGrey() relies on.
    EXPECT_EQ(section.TitleButton()->styleSheet(),
              QStringLiteral("* { font-size:12.75pt; border:none; background:transparent;}"));
    EXPECT_EQ(section.StateKey(), QStringLiteral("Lumetra::Sized::visible"));

    // An ampersand in a title is shown, not taken as a mnemonic marker.
    VxRollUpControl bw("B&W Conversion", "BW", nullptr);
    EXPECT_EQ(bw.StateKey(), QStringLiteral("Lumetra::B&W Conversion::visible"));
    // Taken as a mnemonic marker, the ampersand would not be drawn and both titles would be
    // equally wide. The wider image shows that it takes up room.
    const QImage withAmpersand = bw.TitleButton()->grab().toImage();
    VxRollUpControl plain("BW Conversion", "BW", nullptr);
    EXPECT_GT(withAmpersand.width(), plain.TitleButton()->grab().toImage().width());
}

} // namespace

namespace {

TEST(RollUpTest, FramesCarryTheNamesTheStyleSheetDrawsBy)
{
    RollUpOptions options;
    options.frameObjectName = QStringLiteral("RollUpFrameStyleDarker");
    options.hasResetButton = false;
    VxRollUpControl navigator("Navigator", "Navigator", nullptr, options);
    EXPECT_EQ(navigator.ResetButton(), nullptr);
    EXPECT_EQ(navigator.ContentFrame()->objectName(), QStringLiteral("RollUpFrameStyleDarker"));
    EXPECT_EQ(navigator.SeparatorLine()->objectName(), QStringLiteral("RollUpFrameStyleDarker"));
    // The inner widget takes the frame's name plus "Widget", so a changed frame name also changes
    // what a style sheet must select.
    EXPECT_NE(navigator.ContentFrame()->findChild<QWidget*>("RollUpFrameStyleDarkerWidget"), nullptr);
    auto* zoom = new QToolButton;
    EXPECT_NE(navigator.AddToolBarWidget(zoom), nullptr);
    // The button was created without a parent; being a descendant now, it is deleted together with
    // the section.
    EXPECT_TRUE(navigator.isAncestorOf(zoom));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(5, 5, 5, 5);
    // The returned frame has no parent, so the caller owns it. The layout ends up on the inner
    // widget and its margins drop from 5 to 0.
    std::unique_ptr<QFrame> frame(wrapLayoutInFrame("RollUpFrame", layout));
    EXPECT_EQ(frame->objectName(), QStringLiteral("RollUpFrame"));
    QWidget* inner = frame->findChild<QWidget*>("RollUpFrameWidget");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->layout(), layout);
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
}

} // namespace
