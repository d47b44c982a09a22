// The film-mode buttons: one checkable button per value, exactly the one of
// the current value on.

#include "params/ParameterKeys.h"
#include "ui/controls/ToolButtonControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The control under test with both of its signals recorded. Members are built in declaration
// order, so the control exists before the spies that take its address, and the spies already
// listen when the constructor body adds the buttons. A signal sent while adding would therefore be
// counted too.
struct Buttons
{
    Buttons()
    {
        control.addButton(kModeColorFilm, QStringLiteral("Color"), QString());
        // Qt reads a single ampersand in button text as a shortcut marker; doubled, it shows as
        // one ampersand.
        control.addButton(kModeBlackAndWhite, QStringLiteral("Black && White"), QStringLiteral("Monochrome film"));
    }
    // The lookup result is dereferenced unchecked, so ask only for the two values added above.
    bool on(int value) const { return control.button(value)->isChecked(); }

    ToolButtonControl control{kKeyFilterMode};
    QSignalSpy changes{&control, &ToolButtonControl::ValueChanged};
    QSignalSpy steps{&control, &ToolButtonControl::AddUndoStep};
};

} // namespace

TEST(ToolButtonControl, ShowingAValueSwitchesOnItsButtonOnlyAndSaysNothing)
{
    Buttons b;
    EXPECT_EQ(b.control.GetKeys(), QVector<int>{kKeyFilterMode});
    const struct
    {
        int key;
        int value;
        bool color, blackAndWhite;
    } cases[] = {
        {kKeyFilterMode, kModeBlackAndWhite, false, true},
        {kKeyFilterMode, kModeColorFilm, true, false},
        {kKeyExposure, kModeBlackAndWhite, true, false}, // a foreign key changes nothing
        {kKeyFilterMode, 12345, false, false},           // no button for it: all off
    };
    // The rows share one control and each starts from the state the previous one left. The foreign
    // key row expects Color on only because the row before it switched Color on, so the order
    // matters.
    for (const auto& c : cases) {
        b.control.SetValueWithKey(c.key, c.value);
        EXPECT_EQ(b.on(kModeColorFilm), c.color) << c.value;
        EXPECT_EQ(b.on(kModeBlackAndWhite), c.blackAndWhite) << c.value;
        // The action agrees, so a later redraw from it keeps the state.
        EXPECT_EQ(b.control.button(kModeColorFilm)->defaultAction()->isChecked(), c.color) << c.value;
    }
    EXPECT_EQ(b.changes.count(), 0);
    EXPECT_EQ(b.steps.count(), 0);
}

TEST(ToolButtonControl, AClickSelectsItsValueAndEndsTheEdit)
{
    Buttons b;
    b.control.SetValueWithKey(kKeyFilterMode, kModeColorFilm);
    b.control.button(kModeBlackAndWhite)->click();
    EXPECT_TRUE(b.on(kModeBlackAndWhite));
    EXPECT_FALSE(b.on(kModeColorFilm));
    ASSERT_EQ(b.changes.count(), 1);
    EXPECT_EQ(b.changes.at(0).at(0).toInt(), kKeyFilterMode);
    EXPECT_EQ(b.changes.at(0).at(1).toInt(), kModeBlackAndWhite);
    EXPECT_EQ(b.steps.count(), 1);

    // A second click on the button that is on keeps it on.
    b.control.button(kModeBlackAndWhite)->click();
    EXPECT_TRUE(b.on(kModeBlackAndWhite));
    // Index 1 is the second recorded signal: clicking the selected button reports its value again
    // instead of staying silent.
    EXPECT_EQ(b.changes.at(1).at(1).toInt(), kModeBlackAndWhite);
}

TEST(ToolButtonControl, AnActionOfNoButtonSelectsNothing)
{
    Buttons b;
    b.control.SetValueWithKey(kKeyFilterMode, kModeColorFilm);
    QAction stranger(QStringLiteral("elsewhere"));
    // Wires an action the control never made to its selection slot, so the slot runs with no
    // button to match.
    QObject::connect(&stranger, &QAction::triggered, &b.control, &ToolButtonControl::selectionChanged);
    stranger.trigger();
    EXPECT_FALSE(b.on(kModeColorFilm));
    EXPECT_FALSE(b.on(kModeBlackAndWhite));
    ASSERT_EQ(b.changes.count(), 1);
    // With no match the reported value falls back to 0, and the edit still ends with one undo
    // step.
    EXPECT_EQ(b.changes.at(0).at(1).toInt(), 0);
    EXPECT_EQ(b.steps.count(), 1);
}

TEST(ToolButtonControl, ButtonsStandBetweenTheStretchesInTheOrderAdded)
{
    ToolButtonControl control(kKeyFilterMode);
    control.addButton(30, QStringLiteral("c"), QString());
    control.addButton(10, QStringLiteral("a"), QString());
    auto* layout = static_cast<QHBoxLayout*>(control.layout());
    // Two stretches plus two buttons; 30 comes before 10, so position follows insertion, not
    // value.
    ASSERT_EQ(layout->count(), 4);
    EXPECT_NE(layout->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAt(1)->widget(), control.button(30));
    EXPECT_EQ(layout->itemAt(2)->widget(), control.button(10));
    EXPECT_NE(layout->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(control.button(10)->objectName(), QStringLiteral("NavigatorZoomButton"));

    // A second button for a value takes its place in the lookup only.
    QToolButton* first = control.button(10);
    control.addButton(10, QStringLiteral("again"), QString());
    EXPECT_NE(control.button(10), first);
    EXPECT_EQ(layout->count(), 5);
    // The replaced button stays in the layout, hence five items; indexOf would give -1 if it had
    // been removed.
    EXPECT_GE(layout->indexOf(first), 0);
}
