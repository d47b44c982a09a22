// The colour converter and the rotation control.
#include "tests/ui/controls/ControlSpy.h"

#include "ui/controls/ColorConverterControl.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/RotationControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/panels/VxRollUpControl.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Six whole numbers with one blank between them; the position of a number is its channel.
const QString kDefaultBands = QStringLiteral("0 40 -10 0 -40 10");

// Joins what the edit boxes show, which differs from Value() when a number lies outside the
// slider's range.
QString shownBands(const ColorConverterControl& c)
{
    QStringList parts;
    for (int i = 0; i < ColorConverterControl::kChannels; ++i)
        parts << c.Slider(i)->EditBox()->text();
    return parts.join(' ');
}

TEST(ColorConverterTest, ShowsTheSixBandsOfTheText)
{
    ColorConverterControl converter(kConverterKey);
    ControlSpy spy(&converter);
    converter.SetValueWithKey(kConverterKey, kDefaultBands);
    // Reds, Yellows, Greens, Cyans, Blues, Magentas from top to bottom.
    EXPECT_EQ(shownBands(converter), kDefaultBands);
    EXPECT_EQ(converter.Slider(1)->Label()->text(), QStringLiteral("Yellows"));
    EXPECT_EQ(converter.Slider(4)->Label()->text(), QStringLiteral("Blues"));
    EXPECT_TRUE(spy.events.isEmpty());

    // The order of the rows matters. An ignored text leaves the previous bands on show, so the
    // first four rows expect the defaults only because no accepted text comes before them.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"0 40 -10 0 -40 10 ", "0 40 -10 0 -40 10"},    // trailing blank: ignored
        {"0 40  -10 0 -40 10", "0 40 -10 0 -40 10"},    // two blanks: ignored
        {"1 2 3 4 5", "0 40 -10 0 -40 10"},             // five numbers: ignored
        {"1 2 3 4 5 6 7", "0 40 -10 0 -40 10"},         // seven numbers: ignored
        {"5 six 7 8 9 10", "5 0 7 8 9 10"},             // a word reads as 0
        {"150 40 -10 0 -40 10", "100 40 -10 0 -40 10"}, // kept unclamped, shown within range
    };
    for (const auto& c : cases) {
        converter.SetValueWithKey(kConverterKey, QString(c.text));
        EXPECT_EQ(shownBands(converter), QString(c.shown)) << c.text;
    }
    // The box shows 100, but the number from the text is kept as it came.
    EXPECT_EQ(converter.Value(0), 150);
    EXPECT_TRUE(spy.events.isEmpty());
}

TEST(ColorConverterTest, MovingOneBandAnnouncesTheWholeTextAndOneUndoStep)
{
    ColorConverterControl converter(kConverterKey);
    converter.resize(400, 300);
    converter.show();
    // The click position comes from PointForValue, which needs a slider that has been laid out and
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&converter));
    converter.SetValueWithKey(kConverterKey, kDefaultBands);
    ControlSpy spy(&converter);
    CustomSlider* blues = converter.Slider(4)->Slider();
    QTest::mouseClick(blues, Qt::LeftButton, {}, blues->PointForValue(-35));
    // Channel 4 is the fifth number, so only -40 becomes -35 and the other five go out unchanged.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kConverterKey, QString("0 40 -10 0 -35 10")), "U"}));

    // A value kept out of range goes out again with the next edit.
    converter.SetValueWithKey(kConverterKey, QString("150 40 -10 0 -40 10"));
    // Forgets the events of the first click, so that the comparison below sees only the second.
    spy.clear();
    CustomSlider* greens = converter.Slider(2)->Slider();
    QTest::mouseClick(greens, Qt::LeftButton, {}, greens->PointForValue(20));
    // The text is put together from the kept values; taken from the sliders, the first number
    // would have become 100.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kConverterKey, QString("150 40 20 0 -40 10")), "U"}));

    // A double click returns one band to its own default.
    spy.clear();
    QTest::mouseDClick(greens, Qt::LeftButton, {}, greens->PointForValue(20));
    // A double click may announce more on its way, so only the last two events are compared.
    // Greens returns to -10, while the 150 in the first band stays.
    EXPECT_EQ(spy.events.mid(spy.events.size() - 2),
              QStringList({valueEvent(kConverterKey, QString("150 40 -10 0 -40 10")), "U"}));
}

TEST(ColorConverterTest, APanelResetSetsTheDefaultTextAndNotSingleBands)
{
    RollUpOptions options;
    options.expandedByDefault = true;
    VxRollUpControl section("Conversion", "Conversion", nullptr, options);
    auto* converter = new ColorConverterControl(kConverterKey);
    section.AddWidget(converter);
    converter->SetValueWithKey(kConverterKey, QString("10 20 30 40 50 60"));
    ControlSpy spy(converter);
    // The whole text is announced once, not band by band, and without an undo step.
    section.Reset();
    EXPECT_EQ(spy.events, QStringList({valueEvent(kConverterKey, kDefaultBands)}));
    EXPECT_EQ(shownBands(*converter), kDefaultBands);
}

// Pointer offsets from the pivot and the angle the dial reads.
TEST(RotationTest, AngleOfThePointerAroundThePivot)
{
    RotationControl control(kRotationKey, "Rotation", "tip");
    const RotationCanvas* canvas = control.Canvas();
    // Angles grow anticlockwise from the right. Screen y grows downwards, so the point above the
    // pivot has a negative offset. Right and below read 359 and 269, one less than the exact 360
    // and 270. On the pivot there is no direction, and the result is -1.
    const struct
    {
        const char* where;
        QPoint offset;
        int angle;
    } cases[] = {
        {"right", {10, 0}, 359},
        {"below", {0, 10}, 269},
        {"above", {0, -10}, 90},
        {"left", {-10, 0}, 180},
        {"up right", {10, -10}, 45},
        // The rounded pi makes exact diagonals below the pivot read one less.
        {"down left", {-7, 7}, 224},
        {"pivot", {0, 0}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canvas->AngleForPointer(canvas->PivotGlobal() + c.offset), c.angle) << c.where;
}

// Positions are given on the screen and converted for the target, so the same offsets from the
// pivot work for the dial and for the whole control. button is the one that caused the event, held
// are those still down. The event is handled before the call returns.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(RotationTest, ATurnAnnouncesEveryMoveAndEndsWithOneUndoStep)
{
    RotationControl control(kRotationKey, "Rotation", "tip");
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    RotationCanvas* canvas = control.Canvas();
    ControlSpy spy(&control);
    // Read after the window is shown, because a screen position depends on where the window
    // stands.
    const QPoint pivot = canvas->PivotGlobal();

    // Only the left button starts a turn.
    sendMouse(canvas, QEvent::MouseButtonPress, pivot + QPoint(10, 0), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(canvas->IsTurning());
    EXPECT_TRUE(spy.events.isEmpty());

    sendMouse(canvas, QEvent::MouseButtonPress, pivot + QPoint(-10, 0), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(canvas->IsTurning());
    // The turn follows the pointer beyond the dial, on any widget.
    sendMouse(&control, QEvent::MouseMove, pivot + QPoint(0, -40), Qt::NoButton, Qt::LeftButton);
    // Only the direction counts, not the distance: equal steps right and up give 45.
    sendMouse(&control, QEvent::MouseMove, pivot + QPoint(200, -200), Qt::NoButton, Qt::LeftButton);
    // A release of any button ends it.
    sendMouse(&control, QEvent::MouseButtonRelease, pivot + QPoint(0, 30), Qt::RightButton, Qt::LeftButton);
    EXPECT_FALSE(canvas->IsTurning());
    // The press to the left gives 180, the move above 90, the diagonal 45 and the release below
    // 269. Press and release thus set an angle as well, and the undo step follows the last value.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kRotationKey, 180), valueEvent(kRotationKey, 90),
                                       valueEvent(kRotationKey, 45), valueEvent(kRotationKey, 269), "U"}));
    EXPECT_EQ(canvas->angle, 269);
    EXPECT_EQ(control.EditBox()->text(), QStringLiteral("269"));

    // After the turn moves reach nobody's dial.
    spy.clear();
    sendMouse(&control, QEvent::MouseMove, pivot + QPoint(10, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(spy.events.isEmpty());

    // A press on the pivot starts a turn without changing the angle.
    sendMouse(canvas, QEvent::MouseButtonPress, pivot, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(canvas->IsTurning());
    sendMouse(canvas, QEvent::MouseButtonRelease, pivot, Qt::LeftButton, Qt::NoButton);
    // The angle -1 is not taken over, so 269 stays, yet the finished turn still ends with its undo
    // step.
    EXPECT_EQ(spy.events, QStringList({"U"}));
    EXPECT_EQ(canvas->angle, 269);
}

TEST(RotationTest, ValuesAreReducedModulo360)
{
    RotationControl control(kRotationKey, "Rotation", "tip");
    ControlSpy spy(&control);
    const struct
    {
        int value;
        int dial;
        const char* box;
    } cases[] = {{370, 10, "10"}, {-10, -10, "0"}, {360, 0, "0"}, {725, 5, "5"}, {200, 200, "200"}};
    // The remainder keeps the sign of the value: 725 gives 5, while -10 stays -10 on the dial and
    // the box shows 0, the start of its range.
    for (const auto& c : cases) {
        control.SetValueWithKey(kRotationKey, c.value);
        EXPECT_EQ(control.Canvas()->angle, c.dial) << c.value;
        EXPECT_EQ(control.EditBox()->text(), QString(c.box)) << c.value;
    }
    EXPECT_TRUE(spy.events.isEmpty());
}

TEST(RotationTest, TypingAFullTurnReportsZeroAndKeepsTheTypedText)
{
    RotationControl control(kRotationKey, "Rotation", "tip");
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    // Starts away from 0, so that the typed full turn is a change to announce.
    control.SetValueWithKey(kRotationKey, 45);
    ControlSpy spy(&control);
    SliderEditBox* box = control.EditBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "360");
    QTest::keyClick(box, Qt::Key_Return);
    // 360 leaves the remainder 0, which is reported and put on the dial; the box is not rewritten.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kRotationKey, 0), "U"}));
    EXPECT_EQ(control.Canvas()->angle, 0);
    EXPECT_EQ(box->text(), QStringLiteral("360"));
}

TEST(RotationTest, AnInclinationStaysWithinAQuarterTurn)
{
    // The last argument turns the control into an inclination, which keeps its angle between 0 and
    // 90.
    RotationControl control(kRotationKey, "Inclination", "tip", true);
    const struct
    {
        int value;
        // Values outside the quarter go to one of its ends: 100 and 225 to the upright 90, 300 and
        // -10 to 0. 450 less a full turn is 90.
        int angle;
    } cases[] = {{45, 45}, {90, 90}, {100, 90}, {225, 90}, {300, 0}, {-10, 0}, {450, 90}};
    for (const auto& c : cases) {
        control.SetValueWithKey(kRotationKey, c.value);
        EXPECT_EQ(control.Canvas()->angle, c.angle) << c.value;
        EXPECT_EQ(control.EditBox()->text(), QString::number(c.angle)) << c.value;
    }
    // The dial turned below the start reads 0, past the upright 90.
    ControlSpy spy(&control);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    RotationCanvas* canvas = control.Canvas();
    const QPoint pivot = canvas->PivotGlobal();
    sendMouse(canvas, QEvent::MouseButtonPress, pivot + QPoint(-10, 0), Qt::LeftButton, Qt::LeftButton);
    // One pixel below the horizontal is an angle a little under 360, which counts as below the
    // start and not as past 90.
    sendMouse(canvas, QEvent::MouseButtonRelease, pivot + QPoint(10, 1), Qt::LeftButton, Qt::NoButton);
    // The press at 180 is cut to 90 and announced although the dial already stood at 90 from the
    // last row of the table.
    EXPECT_EQ(spy.events, QStringList({valueEvent(kRotationKey, 90), valueEvent(kRotationKey, 0), "U"}));
    EXPECT_EQ(canvas->angle, 0);
}

} // namespace
