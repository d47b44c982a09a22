/*
 * Drives a ColorControl through its value setter, menu, swatch, dialog and eyedropper, and counts
 * the signals that come out. Signal spies are attached once a control is in its starting state, so
 * a count covers just the action under test. The controls share one colour history, which lives in
 * the preferences, so tests that look at it clear it before they build a control. The dialog runs
 * modally inside the click on the swatch, so its answer must be queued before that click.
 */
#include "ui/color/ColorControl.h"

#include "ui/color/ColorHistory.h"
#include "ui/color/VxColorDialog.h"
#include "ui/color/VxColorShower.h"
#include "ui/color/ColorFieldWidgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int kKey = 1128352817; // 'CFd1'

// Spies on the two signals a user's change must produce together: the parameter's new value,
// carrying key and text, and the undo step. Counting starts at construction, so whatever a control
// emitted earlier is left out.
struct Emissions
{
    explicit Emissions(ColorControl& c)
        : values(&c, &ParameterControl::ValueChanged)
        , undo(&c, &ColorControl::AddUndoStep)
    {
    }
    QSignalSpy values;
    QSignalSpy undo;
};

// Drops the stored history, after which entry 0 compares equal to a default VxColor.
void freshHistory()
{
    QSettings().remove(QStringLiteral("ColorHistory"));
}

// Ends the colour dialog the swatch opens, from inside its modal loop.
void answerNextColourDialog(bool accept, const VxColor& colour = {})
{
    // The zero timer can fire only once an event loop runs, which is the dialog's own, so this
    // must be called before clickSwatch. The colour is captured by value because the calling
    // function has returned by then.
    QTimer::singleShot(0, [accept, colour] {
        auto* dialog = qobject_cast<VxColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The colour is edited even when the dialog is then rejected, so a cancel has a change to
        // discard.
        dialog->panel()->setColorAndEmitColorChanged(colour);
        if (accept)
            dialog->okButton()->click();
        else
            dialog->reject();
    });
}

// Returns only after the dialog has ended, so the checks that follow it need no waiting.
void clickSwatch(ColorControl& control)
{
    QTest::mouseClick(control.swatch(), Qt::LeftButton);
}

// Separators become "-", so one list comparison covers their places as well as the order of the
// entries.
QStringList menuTexts(const ColorControl& control)
{
    QStringList texts;
    for (QAction* a : control.menu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

TEST(ColorControlTest, ShowingAValueEmitsNothingAndBadTextShowsTheDefault)
{
    ColorControl control(kKey, "Dye Color 1:", "Dye Color Help", true);
    Emissions e(control);
    control.SetValueWithKey(kKey, "RGB: 1 2 3 ");
    EXPECT_EQ(control.GetColor(), VxColor(1, 2, 3));
    control.SetValueWithKey(kKey + 1, "RGB: 9 9 9 "); // not its key
    EXPECT_EQ(control.GetColor(), VxColor(1, 2, 3));
    control.SetValueWithKey(kKey, "");
    EXPECT_EQ(control.GetColor(), VxColor(192, 192, 192));
    EXPECT_EQ(e.values.count(), 0);
    EXPECT_EQ(e.undo.count(), 0);
}

TEST(ColorControlTest, MenuEntriesInOrderWithAndWithoutTheEyedropper)
{
    ColorControl with(kKey, "", "", true);
    ColorControl without(kKey, "", "", false);
    // The list begins with a separator because that line stays even when there is no Eyedropper
    // entry above it.
    const QStringList tail = {"-",        "Foreground Color", "Background Color", "-",         "Black",     "White",
                              "-",        "History 0",        "History 1",        "History 2", "History 3", "History 4",
                              "History 5"};
    EXPECT_EQ(menuTexts(with), QStringList{"Eyedropper"} + tail);
    EXPECT_EQ(menuTexts(without), tail);
}

TEST(ColorControlTest, FixedColoursEmitTheirTextAndOneUndoStepWithoutTouchingTheHistory)
{
    freshHistory();
    const struct
    {
        const char* entry;
        const char* text;
    } cases[] = {{"Black", "RGB: 0 0 0 "},
                 {"White", "RGB: 255 255 255 "},
                 // Without a host the default stands for its colours.
                 {"Foreground Color", "RGB: 192 192 192 "},
                 {"History 0", "RGB: 192 192 192 "}};
    for (const auto& c : cases) {
        // A new control for each entry keeps the expected counts at one, whatever the entry before
        // it did.
        ColorControl control(kKey, "", "", false);
        Emissions e(control);
        QSignalSpy typed(&control, &ColorControl::valueChanged);
        for (QAction* a : control.menu()->actions())
            if (a->text() == c.entry)
                a->trigger();
        ASSERT_EQ(e.values.count(), 1) << c.entry;
        EXPECT_EQ(e.values.at(0).at(0).toInt(), kKey);
        EXPECT_EQ(e.values.at(0).at(1).toString(), c.text) << c.entry;
        EXPECT_EQ(e.undo.count(), 1);
        EXPECT_EQ(typed.count(), 1);
        // A colour wrongly added to the history would show up at entry 0, where the accepted
        // dialog's colour lands in the next test.
        EXPECT_EQ(ColorHistory::acquire()->entry(0), VxColor()) << "history changed by " << c.entry;
    }
}

TEST(ColorControlTest, AcceptedDialogJoinsTheHistoryOfEveryColourControl)
{
    freshHistory();
    ColorControl a(kKey, "", "", true);
    ColorControl b(kKey + 1, "", "", true);
    Emissions e(a);
    answerNextColourDialog(true, VxColor(10, 200, 30));
    clickSwatch(a);
    ASSERT_EQ(e.values.count(), 1);
    EXPECT_EQ(e.values.at(0).at(1).toString(), "RGB: 10 200 30 ");
    EXPECT_EQ(e.undo.count(), 1);
    EXPECT_EQ(a.GetColor(), VxColor(10, 200, 30));
    // The other control's menu shows it first the next time it opens: the
    // press on its button passes the control's filter before the button
    // pops the menu up (which would block here).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // False means the filter lets the press through to the button.
    EXPECT_FALSE(b.eventFilter(b.menuButton(), &press));
    const QAction* first = nullptr;
    for (QAction* action : b.menu()->actions())
        if (action->text() == "History 0")
            first = action;
    ASSERT_NE(first, nullptr);
    const QImage icon = first->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixel(8, 8), qRgb(10, 200, 30));
    EXPECT_EQ(ColorHistory::acquire()->entry(0), VxColor(10, 200, 30));
}

TEST(ColorControlTest, CancelledDialogChangesNothing)
{
    freshHistory();
    ColorControl control(kKey, "", "", true);
    // Set before the spies are attached, and different from the default, so falling back to the
    // default would be noticed too.
    control.SetValueWithKey(kKey, "RGB: 5 6 7 ");
    Emissions e(control);
    answerNextColourDialog(false, VxColor(99, 99, 99));
    clickSwatch(control);
    EXPECT_EQ(e.values.count(), 0);
    EXPECT_EQ(e.undo.count(), 0);
    EXPECT_EQ(control.GetColor(), VxColor(5, 6, 7));
    EXPECT_EQ(ColorHistory::acquire()->entry(0), VxColor());
}

TEST(ColorControlTest, EyedropperChangesTheParameterOnceAtTheRelease)
{
    freshHistory();
    QWidget window;
    window.resize(200, 100);
    // The window owns the control through setParent and deletes it at the end of the test.
    auto* control = new ColorControl(kKey, "", "", true);
    control->setParent(&window);
    window.show();
    Emissions e(*control);
    control->EyedropperSelected();
    ASSERT_TRUE(control->isPicking());
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(50, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    EXPECT_EQ(e.values.count(), 0); // a move shows, but does not set
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    EXPECT_FALSE(control->isPicking());
    ASSERT_EQ(e.values.count(), 1);
    EXPECT_EQ(e.undo.count(), 1);
    // The colour under the pointer depends on the screen, so the emitted text is compared with the
    // control's own colour instead of a fixed one.
    EXPECT_EQ(e.values.at(0).at(1).toString(), control->GetColor().toString());
    EXPECT_EQ(ColorHistory::acquire()->entry(0), control->GetColor());
    // The override cursor belongs to the whole application, so one left behind would outlive this
    // test.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
