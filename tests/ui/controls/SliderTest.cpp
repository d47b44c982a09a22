#include "tests/ui/controls/ControlSpy.h"

#include "ui/controls/CustomSlider.h"
#include "ui/controls/DoubleSliderControl.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/controls/SliderEditBox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<SliderControl> shownSlider(SliderControl* control)
{
    std::unique_ptr<SliderControl> owned(control);
    owned->resize(360, 40);
    owned->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(owned.get()));
    return owned;
}

// Value and slider position, both ways, through the control's real paths:
// SetValueWithKey moves the handle, a handle position announces a value.
struct MappingCase
{
    const char* name;
    std::function<SliderControl*()> make;
    bool forward; // check that `value` is shown at `position`
    double value;
    int position;
    double valueBack; // the value announced for `position`
};

TEST(SliderTest, MapsValuesAndPositions)
{
    auto real = [](double min, double max, double c, double d) {
        return [=] { return new DoubleSliderControl(kTestUnregisteredKey, "", "", min, max, c, d, 0.1, 0); };
    };
    auto integer = [](int min, int max, double c, double d) {
        return [=] { return new IntSliderControl(kTestUnregisteredKey, "", "", min, max, c, d, 0); };
    };
    const MappingCase cases[] = {
        {"real -100..100 centre .75: min", real(-100, 100, 0.75, 0), true, -100, 0, -100},
        {"real -100..100 centre .75: default", real(-100, 100, 0.75, 0), true, 0, 750, 0},
        {"real -100..100 centre .75: half way up", real(-100, 100, 0.75, 0), true, 50, 875, 50},
        {"real -100..100 centre .75: max", real(-100, 100, 0.75, 0), true, 100, 1000, 100},
        {"real -1..1 centre .5: 0.5", real(-1, 1, 0.5, 0), true, 0.5, 750, 0.5},
        {"real -1..1 centre .5: -0.5", real(-1, 1, 0.5, 0), true, -0.5, 250, -0.5},
        {"real linear 0..2", real(0, 2, 0, 0), true, 0.5, 250, 0.5},
        {"int 10..20, default outside: anchor 10", integer(10, 20, 0.5, 0), true, 10, 10, 10},
        {"int 10..20: above the anchor", integer(10, 20, 0.5, 0), true, 12, 16, 12},
        {"int 10..20: top", integer(10, 20, 0.5, 0), true, 20, 20, 20},
        {"int 10..20: positions up to 15 give 10", integer(10, 20, 0.5, 0), false, 0, 15, 10},
        {"int 10..20: position 13 gives 10", integer(10, 20, 0.5, 0), false, 0, 13, 10},
        {"int 0..100 above range clamps", integer(0, 100, 0, 0), true, 150, 100, 100},
        {"int NaN counts as 0", integer(-10, 10, 0, 0), true, std::nan(""), 0, 0},
        // A centre so near the end that the lower half has no width: its one
        // position is the end value, not 0/0.
        {"int 0..100 zero-width lower half", integer(0, 100, 0.001, 50), true, 0, 0, 0},
        {"int 0..100 zero-width lower half, above", integer(0, 100, 0.001, 50), false, 0, 100, 100},
        {"real zero-width lower half", real(2, 4, 0.0005, 3), true, 2, 0, 2},
        {"real centre at the top end", real(2, 4, 1.0, 3), true, 3, 1000, 3},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliderControl> control(c.make());
        ControlSpy spy(control.get());
        if (c.forward) {
            control->SetValueWithKey(kTestUnregisteredKey, c.value);
            EXPECT_EQ(control->Slider()->value(), c.position);
            EXPECT_TRUE(spy.events.isEmpty());
        }
        // Start from the far end so that the position is a new value.
        const bool lowHalf = c.valueBack - control->ValueMin() < control->ValueMax() - c.valueBack;
        control->SetValueWithKey(kTestUnregisteredKey, lowHalf ? control->ValueMax() : control->ValueMin());
        control->Slider()->setValue(c.position);
        ASSERT_EQ(spy.values().size(), 1);
        const double announced = spy.values().last().toDouble();
        EXPECT_FALSE(std::isnan(announced));
        EXPECT_NEAR(announced, c.valueBack, 1e-9);
    }
}

TEST(SliderTest, ShowingAValueClampsItAndEmitsNothing)
{
    auto control = shownSlider(new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0));
    ControlSpy spy(control.get());
    control->SetValueWithKey(kTestIntKey, 150);
    EXPECT_EQ(control->Slider()->value(), control->Slider()->maximum());
    EXPECT_EQ(control->EditBox()->text(), QStringLiteral("100"));
    EXPECT_TRUE(spy.events.isEmpty());
}

// One gesture on the slider: press, the positions it passes, release.
struct GestureCase
{
    const char* name;
    bool isInt;
    int start;
    std::vector<int> moves;
    int values;
    int undoSteps;
};

TEST(SliderTest, AGestureThatAnnouncedValuesEndsWithOneUndoStep)
{
    const GestureCase cases[] = {
        // Every movement that announced a value is an edit, also a fiftieth
        // of the range or less.
        {"real: press 400, release 420", false, 400, {420}, 1, 1},
        {"real: press 400, release 421", false, 400, {421}, 1, 1},
        {"real: out and back", false, 400, {410, 400}, 2, 1},
        {"real: press without movement", false, 400, {}, 0, 0},
        {"int 0..10: one position", true, 5, {6}, 1, 1},
        {"int 0..10: no movement", true, 5, {}, 0, 0},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliderControl> control(
            c.isInt ? static_cast<SliderControl*>(new IntSliderControl(kTestIntKey, "", "", 0, 10, 0))
                    : new DoubleSliderControl(kTestDoubleKey, "", "", 0, 1, 0.1, 0));
        const int key = c.isInt ? kTestIntKey : kTestDoubleKey;
        control->SetValueWithKey(key, control->ValueForPosition(c.start));
        ControlSpy spy(control.get());
        CustomSlider* slider = control->Slider();
        emit slider->mouseWentDown();
        for (int p : c.moves)
            slider->setValue(p);
        emit slider->mouseWasReleased();
        EXPECT_EQ(spy.valueCount(), c.values) << spy.events.join(", ").toStdString();
        EXPECT_EQ(spy.undoCount(), c.undoSteps) << spy.events.join(", ").toStdString();
        if (c.undoSteps)
            EXPECT_EQ(spy.events.last(), QStringLiteral("U"));
    }
}

TEST(SliderTest, ClickBesideTheHandleJumpsAndIsOneEdit)
{
    auto control = shownSlider(new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0));
    control->SetValueWithKey(kTestIntKey, 10);
    CustomSlider* slider = control->Slider();
    ControlSpy spy(control.get());
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->PointForValue(12));
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestIntKey, 12), "U"}));

    // A click on the handle that moves nothing is no edit.
    spy.clear();
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->PointForValue(12));
    EXPECT_TRUE(spy.events.isEmpty()) << spy.events.join(", ").toStdString();
}

TEST(SliderTest, ScriptedDragAnnouncesEachValueOnceAndEndsWithOneUndoStep)
{
    auto control = shownSlider(new IntSliderControl(kTestIntKey, "Drag", "", 0, 100, 0));
    control->SetValueWithKey(kTestIntKey, 0);
    CustomSlider* slider = control->Slider();
    ControlSpy spy(control.get());

    const QPoint from = slider->PointForValue(0);
    const QPoint to = slider->PointForValue(50);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    for (int x = from.x(); x <= to.x(); ++x) {
        // QTest::mouseMove carries no button state to widgets; a drag needs it.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, from.y()), slider->mapToGlobal(QPoint(x, from.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);

    QStringList expected;
    for (int v = 1; v <= 50; ++v)
        expected << valueEvent(kTestIntKey, v);
    expected << "U";
    EXPECT_EQ(spy.events, expected);
    EXPECT_EQ(control->EditBox()->text(), QStringLiteral("50"));
}

TEST(SliderTest, CentreLineOnlyForRangesSymmetricAboutZero)
{
    IntSliderControl symmetric(kTestIntKey, "", "", -100, 100, 0);
    IntSliderControl positive(kTestIntKey, "", "", 0, 100, 0);
    DoubleSliderControl real(kTestDoubleKey, "", "", -1, 1, 0.1, 0);
    EXPECT_TRUE(symmetric.Slider()->ShowsCentreLine());
    EXPECT_FALSE(positive.Slider()->ShowsCentreLine());
    EXPECT_FALSE(real.Slider()->ShowsCentreLine());

    // And the line is really painted: black pixels above the groove's middle
    // (with the handle away from the middle, where it would hide the line).
    for (auto* s : {symmetric.Slider(), positive.Slider()}) {
        s->setValue(s->maximum());
        const QImage image = s->grab().toImage();
        int black = 0;
        for (int y = 3; y <= image.height() / 2 - 5; ++y)
            black += image.pixelColor(image.width() / 2 - 1, y) == Qt::black;
        EXPECT_EQ(black > 0, s->ShowsCentreLine());
    }
}

TEST(SliderTest, ResetAnnouncesTheDefaultWithOneUndoStep)
{
    auto control = shownSlider(new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0));
    control->SetValueWithKey(kTestIntKey, 80);
    ControlSpy spy(control.get());
    QTest::mouseDClick(control->Slider(), Qt::LeftButton, {}, control->Slider()->PointForValue(80));
    ASSERT_FALSE(spy.events.isEmpty());
    EXPECT_EQ(spy.events.mid(spy.events.lastIndexOf(valueEvent(kTestIntKey, 25))),
              QStringList({valueEvent(kTestIntKey, 25), "U"}));
    EXPECT_EQ(control->Slider()->value(), 25);
    EXPECT_EQ(control->EditBox()->text(), QStringLiteral("25"));

    // Without a registry entry: the fallback, announced only when it moves.
    IntSliderControl inner(kTestUnregisteredKey, "", "", -100, 100, 0);
    inner.SetFallbackDefault(0);
    inner.SetValueWithKey(kTestUnregisteredKey, 0);
    ControlSpy innerSpy(&inner);
    inner.ResetToDefaults();
    EXPECT_TRUE(innerSpy.events.isEmpty());
    inner.SetValueWithKey(kTestUnregisteredKey, 30);
    inner.ResetToDefaults();
    EXPECT_EQ(innerSpy.events, QStringList({valueEvent(kTestUnregisteredKey, 0), "U"}));
}

void typeAndLeave(SliderControl* control, const QString& keys)
{
    SliderEditBox* box = control->EditBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, keys);
    box->CommitText();
}

TEST(SliderTest, EditBoxCommitsTypedValues)
{
    auto intSlider = shownSlider(new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0));
    intSlider->SetValueWithKey(kTestIntKey, 40);
    ControlSpy spy(intSlider.get());

    // Letters cannot be typed, so the box is left empty.
    typeAndLeave(intSlider.get(), "abc");
    EXPECT_EQ(intSlider->EditBox()->text(), QStringLiteral("40"));
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestIntKey, 40), "U"})) << "letters restore and re-emit";

    spy.clear();
    typeAndLeave(intSlider.get(), "40");
    EXPECT_TRUE(spy.events.isEmpty()) << "the same value commits nothing";

    spy.clear();
    typeAndLeave(intSlider.get(), "64");
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestIntKey, 64), "U"}));
    EXPECT_EQ(intSlider->Slider()->value(), 64);

    auto real = shownSlider(new DoubleSliderControl(kTestDoubleKey, "Real", "", -50, 100, 1, 0));
    real->SetValueWithKey(kTestDoubleKey, 10);
    ControlSpy realSpy(real.get());
    real->EditBox()->setFocus();
    real->EditBox()->selectAll();
    QTest::keyClicks(real->EditBox(), "150");
    EXPECT_EQ(real->EditBox()->text(), QStringLiteral("15")) << "a value above the top cannot be typed";
    real->EditBox()->selectAll();
    QTest::keyClicks(real->EditBox(), "-60");
    EXPECT_EQ(real->EditBox()->text(), QStringLiteral("-60")) << "below the bottom is typed";
    real->EditBox()->CommitText();
    EXPECT_EQ(real->EditBox()->text(), QStringLiteral("-50.00"));
    EXPECT_EQ(realSpy.events.mid(realSpy.events.size() - 2), QStringList({valueEvent(kTestDoubleKey, -50.0), "U"}));
}

// Gives the box a range (whole numbers, or two decimals) and a last value,
// shows it and gives it the focus with its text selected, as a click does.
void focusBox(SliderEditBox& box, bool isInt, double min, double max, double last)
{
    if (isInt) {
        box.SetIntRange(int(min), int(max));
        box.SetIntValue(int(last));
    } else {
        box.SetDoubleRange(min, max);
        box.SetDoubleValue(last);
    }
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    box.selectAll();
}

// Every value the box emits from now on, of either kind.
void recordValues(SliderEditBox& box, QList<double>& values)
{
    QObject::connect(&box, qOverload<int>(&SliderEditBox::valueChanged), [&values](int n) { values << n; });
    QObject::connect(&box, qOverload<double>(&SliderEditBox::valueChanged), [&values](double x) { values << x; });
}

// A number typed past either end of a box is committed as that end: no key
// on the way is refused for the number it makes, so the digits after it do
// not make another number ("-150" in a -100..100 box is not -15, nor in a
// 0..100 box 150 and so 100). A real box still refuses digits above its top,
// and an entry that lost a refused key is refused whole: the box goes back
// to its last value (the min + 7 or min + 0.5 each case starts from) rather
// than commit the digits that stood ("15" for "150", "-5" for "-x5").
// A decimal in a whole number box rounds away from 0 on both sides.
TEST(SliderTest, ANumberTypedPastAnEndIsCommittedAsThatEnd)
{
    const struct
    {
        const char* box;
        bool isInt;
        double min, max;
        const char* typed;
        const char* shown; // after the keys
        const char* committed;
    } cases[] = {
        {"whole -100..100", true, -100, 100, "-150", "-150", "-100"},
        {"whole -100..100", true, -100, 100, "-50", "-50", "-50"},
        {"whole -100..100", true, -100, 100, "150", "150", "100"},
        {"whole -100..100", true, -100, 100, "-1000", "-1000", "-100"},
        {"whole -100..100", true, -100, 100, "-1.5", "-1.5", "-2"},
        {"whole -100..100", true, -100, 100, "1.5", "1.5", "2"},
        {"whole -100..100", true, -100, 100, "-2,5", "-2,5", "-3"},
        {"whole -100..100", true, -100, 100, "-0.4", "-0.4", "0"},
        {"whole 0..100", true, 0, 100, "-150", "-150", "0"},
        {"whole 0..100", true, 0, 100, "-50", "-50", "0"},
        {"whole 0..100", true, 0, 100, "150", "150", "100"},
        {"whole 0..100", true, 0, 100, "-5.5", "-5.5", "0"},
        {"whole 1..100", true, 1, 100, "-150", "-150", "1"},
        {"whole 1..100", true, 1, 100, "-50", "-50", "1"},
        {"whole 1..100", true, 1, 100, "150", "150", "100"},
        {"whole 1..100", true, 1, 100, "0", "0", "1"},
        {"whole 1..100", true, 1, 100, "99999999999", "99999999999", "100"},
        {"whole 1..100", true, 1, 100, "-x5", "-5", "8"},
        {"real 0..100", false, 0, 100, "-150", "-150", "0.00"},
        {"real 0..100", false, 0, 100, "-50", "-50", "0.00"},
        {"real 0..100", false, 0, 100, "150", "15", "0.50"},
        {"real 0..100", false, 0, 100, "-1.255", "-1.25", "0.50"},
        {"real 1..100", false, 1, 100, "-150", "-150", "1.00"},
        {"real 1..100", false, 1, 100, "0.5", "0.5", "1.00"},
        {"real -3..3", false, -3, 3, "-150", "-150", "-3.00"},
        {"real -3..3", false, -3, 3, "150", "1", "-2.50"},
        {"real -3..3", false, -3, 3, "-1.5", "-1.5", "-1.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " typed " + c.typed);
        SliderEditBox box(nullptr);
        ASSERT_NO_FATAL_FAILURE(focusBox(box, c.isInt, c.min, c.max, c.min + (c.isInt ? 7 : 0.5)));
        QTest::keyClicks(&box, c.typed);
        EXPECT_EQ(box.text().toStdString(), c.shown);
        QList<double> emitted;
        recordValues(box, emitted);
        box.CommitText();
        EXPECT_EQ(box.text().toStdString(), c.committed);
        ASSERT_EQ(emitted.size(), 1);
        EXPECT_EQ(emitted.first(), QString::fromLatin1(c.committed).toDouble());
    }
}

// Keys as a keyboard layout or an input method sends them: QTest's keyClicks
// drops every character outside Latin-1.
void typeKeys(QWidget* box, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void typeThroughInputMethod(QWidget* box, const QString& text)
{
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QCoreApplication::sendEvent(box, &committed);
}

// An exponent is refused by both kinds of box, and the entry with it: the
// digits around the refused "e" are no number the user typed. Full-width
// digits and signs are the number they write, from the keyboard and from an
// input method alike. Return commits, as the user does.
TEST(SliderTest, RefusedExponentsAndFullWidthDigits)
{
    const struct
    {
        const char* box;
        bool isInt;
        const char* typed; // UTF-8
        bool inputMethod;
        const char* shown; // after the keys
        const char* committed;
    } cases[] = {
        {"whole", true, "1e9", false, "19", "7"},
        {"whole", true, "-1e9", false, "-19", "7"},
        {"whole", true, "1e9", true, "", "7"},
        {"whole", true, "\uFF15\uFF10", false, "50", "50"},
        {"whole", true, "\uFF0D\uFF15\uFF10", false, "-50", "-50"},
        {"whole", true, "\uFF15\uFF10", true, "50", "50"},
        {"real", false, "1e9", false, "19", "7.50"},
        {"real", false, "-1e9", false, "-19", "7.50"},
        {"real", false, "\uFF15\uFF10", false, "50", "50.00"},
        {"real", false, "\uFF12\uFF0E\uFF15", true, "2.5", "2.50"},
        // After a refusal, deleting what stood and typing again commits.
        {"whole", true, "1e9\b\b42", false, "42", "42"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.box) + (c.inputMethod ? " input method " : " typed ") + c.typed);
        SliderEditBox box(nullptr);
        ASSERT_NO_FATAL_FAILURE(focusBox(box, c.isInt, -100, 100, c.isInt ? 7 : 7.5));
        QTest::keyClick(&box, Qt::Key_Backspace);
        if (c.inputMethod) {
            typeThroughInputMethod(&box, typed);
        } else {
            for (QChar k : typed) {
                if (k == QLatin1Char('\b'))
                    QTest::keyClick(&box, Qt::Key_Backspace);
                else
                    typeKeys(&box, QString(k));
            }
        }
        EXPECT_EQ(box.text().toStdString(), c.shown);
        QList<double> emitted;
        recordValues(box, emitted);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.text().toStdString(), c.committed);
        ASSERT_FALSE(emitted.isEmpty());
        EXPECT_EQ(emitted.last(), QString::fromLatin1(c.committed).toDouble());
    }
}

// Plays keys into a box, space-separated: "^A" selects all, "S<" is
// Shift+Left, "<" Left, "^H" Backspace, "Up" a step, "^V=text" pastes text
// from the clipboard, anything else is typed as it is.
void playKeys(QWidget* box, const QString& script)
{
    for (const QString& token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("^A"))
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        else if (token == QLatin1String("S<"))
            QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
        else if (token == QLatin1String("<"))
            QTest::keyClick(box, Qt::Key_Left);
        else if (token == QLatin1String("^H"))
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (token == QLatin1String("Up"))
            QTest::keyClick(box, Qt::Key_Up);
        else if (token.startsWith(QLatin1String("^V="))) {
            QApplication::clipboard()->setText(token.mid(3));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else
            typeKeys(box, token);
    }
}

// A refused keystroke holds the entry back only while its place is still in
// the text: typing over it (all of the text, or the character beside it),
// pasting over it or deleting beside it gives a fresh entry, and a step
// writes the box's own. A refused first key, which Qt answers by selecting
// the old text again, is followed by the next keys, not replaced by them:
// "7.5" in a -3..3 box is no 0.50. A minus before 0 is a number on its way
// where 0 is the bottom. Each box starts at a last value of 42 or 1.25.
TEST(SliderTest, ARefusedKeyHoldsOnlyWhileItsPlaceIsInTheEntry)
{
    const struct
    {
        const char* box;
        bool isInt;
        double min, max;
        const char* keys;  // UTF-8, as playKeys reads them
        const char* shown; // after the keys
        const char* committed;
    } cases[] = {
        {"whole -100..100", true, -100, 100, "1e ^A 5", "5", "5"},
        {"whole -100..100", true, -100, 100, "12e S< 3", "13", "13"},
        {"whole -100..100", true, -100, 100, "1e ^A ^V=5", "5", "5"},
        {"whole -100..100", true, -100, 100, "1e ^A 1", "1", "1"},
        {"whole -100..100", true, -100, 100, "12e ^H 3", "13", "13"},
        {"whole -100..100", true, -100, 100, "1e Up", "2", "2"},
        {"whole -100..100", true, -100, 100, "12e < 3", "132", "42"},
        {"whole -100..100", true, -100, 100, "x50", "50", "42"},
        {"whole -100..100", true, -100, 100, "1e2e ^A 7", "7", "7"},
        {"real -3..3", false, -3, 3, "7.5", ".5", "1.25"},
        {"real -3..3", false, -3, 3, "50", "0", "1.25"},
        {"real -3..3", false, -3, 3, "\uFF15\uFF10", "0", "1.25"},
        {"real -3..3", false, -3, 3, "8.25", ".25", "1.25"},
        {"real -3..3", false, -3, 3, "1e ^A 2", "2", "2.00"},
        {"real -3..3", false, -3, 3, "1.2e S< 3", "1.3", "1.30"},
        {"real -3..3", false, -3, 3, "1e ^A ^V=2.5", "2.5", "2.50"},
        {"real -3..3", false, -3, 3, "7 ^H 2", "2", "2.00"},
        {"real -3..3", false, -3, 3, "7 ^A 2", "2", "2.00"},
        {"real -3..3", false, -3, 3, "7 ^V=2", "2", "2.00"},
        {"real 0..3", false, 0, 3, "7.5", ".5", "1.25"},
        {"real 0..3", false, 0, 3, "50", "0", "1.25"},
        {"real 0..100", false, 0, 100, "-0", "-0", "0.00"},
        {"real 0..100", false, 0, 100, "-0.5", "-0.5", "0.00"},
        {"real 0..100", false, 0, 100, "-.5", "-.5", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " keys " + c.keys);
        SliderEditBox box(nullptr);
        ASSERT_NO_FATAL_FAILURE(focusBox(box, c.isInt, c.min, c.max, c.isInt ? 42 : 1.25));
        playKeys(&box, QString::fromUtf8(c.keys));
        EXPECT_EQ(box.text().toStdString(), c.shown);
        QList<double> emitted;
        recordValues(box, emitted);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.text().toStdString(), c.committed);
        // A new value is emitted once, and so is the last one given back.
        ASSERT_EQ(emitted.size(), 1);
        EXPECT_EQ(emitted.first(), QString::fromLatin1(c.committed).toDouble());
    }
}

TEST(SliderTest, ArrowStepsAreEditsAndLeavingCommitsOnceMore)
{
    auto control = shownSlider(new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0));
    control->SetValueWithKey(kTestIntKey, 10);
    ControlSpy spy(control.get());
    SliderEditBox* box = control->EditBox();
    box->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestIntKey, 11), "U", valueEvent(kTestIntKey, 12), "U",
                                       valueEvent(kTestIntKey, 13), "U"}));
    QTest::keyClick(box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(spy.events.at(6), valueEvent(kTestIntKey, 23));
    spy.clear();
    // Steps leave the committed value behind, so leaving commits the text.
    box->CommitText();
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestIntKey, 23), "U"}));
    EXPECT_EQ(control->Slider()->value(), 23);
}

TEST(SliderTest, RangeOfARealSliderCanChange)
{
    auto control = shownSlider(new DoubleSliderControl(kTestDoubleKey, "Real", "", 0, 1, 0.1, 0));
    control->SetValueWithKey(kTestDoubleKey, 0.8);
    ControlSpy spy(control.get());
    control->SetRange(0, 2, true);
    EXPECT_TRUE(spy.events.isEmpty());
    control->SetRange(0, 2, false);
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestDoubleKey, 0.5), "U"}));
    control->SetValueAndNotify(1.5);
    EXPECT_EQ(spy.events.mid(2), QStringList({valueEvent(kTestDoubleKey, 1.5), "U"}));
    EXPECT_EQ(control->EditBox()->text(), QStringLiteral("1.50"));
}

} // namespace

namespace {

class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

TEST(SliderKeysTest, HoveredSliderStepsWithTheArrowsUnlessAFieldHasTheFocus)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* control = new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0);
    auto* field = new QLineEdit("text");
    column->addWidget(control);
    column->addWidget(field);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Keys go to the window, as when the pointer rests on a slider.
    window.setFocusPolicy(Qt::StrongFocus);
    window.setFocus();
    control->SetValueWithKey(kTestIntKey, 10);
    ControlSpy spy(control);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(control, &enter);
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Left);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(spy.events, QStringList({valueEvent(kTestIntKey, 11), "U", valueEvent(kTestIntKey, 10), "U",
                                       valueEvent(kTestIntKey, 9), "U"}));

    // Typing in another field keeps its caret keys.
    spy.clear();
    field->setFocus();
    field->setCursorPosition(4);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(spy.events.isEmpty());

    // After leaving, the arrows are nobody's.
    window.setFocus();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(control, &leave);
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_TRUE(spy.events.isEmpty());
}

TEST(SliderKeysTest, ShortcutKeysPassFromTheEditBoxToThePanel)
{
    KeyRecorder panel;
    auto* control = new IntSliderControl(kTestIntKey, "Int", "", 0, 100, 0);
    (new QVBoxLayout(&panel))->addWidget(control);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    control->SetValueWithKey(kTestIntKey, 10);
    SliderEditBox* box = control->EditBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Z);
    QTest::keyClick(box, Qt::Key_BracketLeft);
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_5);
    EXPECT_EQ(panel.keys, QList<int>({Qt::Key_Z, Qt::Key_BracketLeft, Qt::Key_Y}));
    EXPECT_EQ(box->text(), QStringLiteral("105")) << "digits are typed";
}

} // namespace

namespace {

// What the box leaves for its text: its width less the style's frame, its
// text margins and the two pixels QLineEdit keeps free either side.
int roomForText(SliderEditBox* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return contents.marginsRemoved(box->textMargins()).width() - 4;
}

} // namespace

// The value box holds the widest value of its range, however narrow the row
// the control is given: the slider gives way, down to its shortest length,
// and the box grows when a real slider's range widens.
TEST(SliderTest, TheValueBoxHoldsItsWidestValueInANarrowRow)
{
    const struct
    {
        const char* name;
        std::function<SliderControl*()> make;
        const char* widest;
    } cases[] = {
        {"int 0..100", [] { return new IntSliderControl(1, "Amount", "", 0, 100, 90); }, "999.99"},
        {"int -200..200", [] { return new IntSliderControl(1, "Reds", "", -200, 200, 90); }, "999.99"},
        {"real 1..100", [] { return new DoubleSliderControl(1, "Halation Spread", "", 1, 100, 1, 90); }, "999.99"},
        {"real -100..100", [] { return new DoubleSliderControl(1, "Exposure", "", -100, 100, 1, 90); }, "-100.00"},
        {"real 0..10000", [] { return new DoubleSliderControl(1, "Size", "", 0, 10000, 1, 0); }, "10000.00"},
        {"int -100000..0, label above", [] { return new IntSliderControl(1, "Far", "", -100000, 0, 0); }, "-100000"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SliderControl> control(c.make());
        // A row just wide enough for the label, the shortest slider and the box.
        auto* box = control->findChild<SliderEditBox*>();
        ASSERT_TRUE(box) << c.name;
        const int labelColumn = control->findChild<QLabel*>()->maximumWidth() < QWIDGETSIZE_MAX ? 90 : 0;
        control->setFixedWidth(labelColumn + 4 + SliderControl::shortestSliderLength() + 4 +
                               box->minimumSizeHint().width() + 2);
        control->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get())) << c.name;
        const QString widest = QLatin1String(c.widest);
        EXPECT_EQ(box->WidestValueText(), widest) << c.name;
        EXPECT_GE(roomForText(box), box->fontMetrics().horizontalAdvance(widest)) << c.name;
        auto* slider = control->findChild<CustomSlider*>();
        EXPECT_GE(slider->width(), SliderControl::shortestSliderLength()) << c.name;
        EXPECT_LE(box->geometry().right(), control->width() - 1) << c.name;
    }

    DoubleSliderControl exposure(1, "Exposure", "", -1, 1, 0.01, 90);
    auto* box = exposure.findChild<SliderEditBox*>();
    const int narrow = box->sizeHint().width();
    exposure.SetRange(-10000, 10000, true);
    EXPECT_GT(box->sizeHint().width(), narrow);
    EXPECT_EQ(box->WidestValueText(), QStringLiteral("-10000.00"));
}
