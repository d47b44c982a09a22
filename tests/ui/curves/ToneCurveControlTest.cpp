#include "ui/curves/ToneCurveControl.h"

#include "params/FourCharCode.h"
#include "render/film/VxColor.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/IntSliderControl.h"
#include "ui/curves/CurveCanvas.h"
#include "ui/curves/CurveFieldWidgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

const int kKeys[4] = {fourCharCode("CErg"), fourCharCode("CEre"), fourCharCode("CEgr"), fourCharCode("CEbl")};

struct Emitted
{
    int key;
    QString text;
};

// Records values and undo steps in order.
struct Recorder : QObject
{
    std::vector<Emitted> values;
    QStringList order;
    explicit Recorder(ToneCurveControl& c)
    {
        connect(&c, &ParameterControl::ValueChanged, this, [this](int key, QVariant v) {
            values.push_back({key, v.toString()});
            order << fourCharCodeText(key);
        });
        connect(&c, &ToneCurveControl::AddUndoStep, this, [this] { order << "undo"; });
    }
};

// A channel text parsed back the way the render reads it.
ToneCurveSet parsed(int channel, const QString& text)
{
    PackedToneCurves packed;
    curveChannelFromString(packed, channel, text);
    ToneCurveSet set;
    set.reset(channel);
    set.setFromPacked(packed, channel);
    return set;
}

void expectSameChannel(ToneCurveSet& expected, ToneCurveSet& actual, int channel)
{
    EXPECT_EQ(expected.points(channel), actual.points(channel)) << "channel " << channel;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(expected.adjustment(channel, ToneAdjustment(k)), actual.adjustment(channel, ToneAdjustment(k)));
    for (float x : {0.0f, 0.1f, 0.37f, 0.5f, 0.81f, 1.0f})
        EXPECT_EQ(expected.map(channel, x), actual.map(channel, x)) << x;
}

// Every emitted text reads back to the curve the control holds.
void expectTextsParseBack(ToneCurveControl& control, const std::vector<Emitted>& values)
{
    ASSERT_FALSE(values.empty());
    // The last text of each key is the one a document would keep.
    std::map<int, QString> last;
    for (const Emitted& e : values)
        last[e.key] = e.text;
    for (const auto& entry : last) {
        int channel = 0;
        while (kKeys[channel] != entry.first)
            ++channel;
        ToneCurveSet back = parsed(channel, entry.second);
        expectSameChannel(control.curveSet(), back, channel);
    }
}

void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The canvas pixel of a curve point (184 pixels for 0..1).
QPoint at(float x, float y)
{
    return QPoint(int(x * 184 + 0.5f), int(184 - y * 184 + 0.5f));
}

struct Shown
{
    ToneCurveControl control{nullptr, false};
    CurveCanvas* canvas;
    Shown()
    {
        control.show();
        canvas = control.curveCanvas();
    }
};

TEST(ToneCurveControlTest, IconsAreResources)
{
    for (int level : {-1, 0, 1})
        EXPECT_TRUE(QFile::exists(ColorPickButton::iconPath(level))) << level;
}

// The white point: Red, Green and Blue get the pick, all four keys go out
// in channel order, then one undo step; every text reads back.
TEST(ToneCurveControlTest, WhitePickEmitsFourKeysInOrderAndOneUndoStep)
{
    Shown s;
    Recorder rec(s.control);
    s.control.setColor(1, qRgb(200, 150, 100));
    EXPECT_EQ(rec.order, QStringList({"CErg", "CEre", "CEgr", "CEbl", "undo"}));
    ToneCurveSet& curves = s.control.curveSet();
    EXPECT_FALSE(curves.isModified(0));
    const float whites[4] = {0, 200 / 255.0f, 150 / 255.0f, 100 / 255.0f};
    for (int c = 1; c <= 3; ++c) {
        ASSERT_EQ(curves.points(c).size(), 2u) << c;
        EXPECT_NEAR(curves.points(c).rbegin()->first, whites[c], 1e-6f); // as the text keeps it
        EXPECT_EQ(curves.points(c).rbegin()->second, 1.0f);
    }
    expectTextsParseBack(s.control, rec.values);

    // The grey-only control puts the white point on its one channel and
    // cannot pick grey.
    ToneCurveControl gray(nullptr, true);
    EXPECT_FALSE(gray.eyedropper(0)->isEnabled());
    EXPECT_EQ(gray.channelList()->count(), 1);
    Recorder grayRec(gray);
    gray.setColor(1, qRgb(128, 20, 20));
    EXPECT_EQ(grayRec.order, QStringList({"CErg", "CEre", "CEgr", "CEbl", "undo"}));
    EXPECT_NEAR(gray.curveSet().points(0).rbegin()->first, 128 / 255.0f, 1e-6f);
    EXPECT_FALSE(gray.curveSet().isModified(1));
    // An unknown level changes and emits nothing.
    grayRec.order.clear();
    gray.setColor(7, qRgb(1, 2, 3));
    EXPECT_TRUE(grayRec.order.isEmpty());
}

// Clicking adds a point and drags it; every move sends the channel's text
// and the release one undo step; texts read back to the same curve.
TEST(ToneCurveControlTest, CanvasEditsSendTextsThatParseBack)
{
    Shown s;
    Recorder rec(s.control);
    send(s.canvas, QEvent::MouseButtonPress, at(0.5f, 0.5f), Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(s.canvas, QEvent::MouseMove, at(0.5f, 0.5f + 0.05f * i), Qt::LeftButton);
    send(s.canvas, QEvent::MouseButtonRelease, at(0.5f, 0.75f), Qt::NoButton);
    EXPECT_EQ(rec.order.count("CErg"), int(rec.values.size()));
    EXPECT_GE(rec.values.size(), 5u);
    EXPECT_EQ(rec.order.last(), "undo");
    EXPECT_EQ(rec.order.count("undo"), 1);
    EXPECT_EQ(s.control.curveSet().points(0).size(), 3u);
    expectTextsParseBack(s.control, rec.values);
    // The fields follow the selected point at their two decimals.
    EXPECT_TRUE(s.control.inputField()->isEnabled());
    EXPECT_NEAR(s.control.outputField()->value(), 75.0, 0.6);

    // A tone slider sends the current channel once per change.
    rec.values.clear();
    rec.order.clear();
    s.control.setRedChannel();
    EXPECT_EQ(s.control.channel(), 1);
    emit s.control.toneSlider(1)->ValueChanged(1, 30);
    EXPECT_EQ(rec.order, QStringList({"CEre"}));
    EXPECT_FLOAT_EQ(s.control.curveSet().adjustment(1, ToneAdjustment::Shadows), 0.3f);
    EXPECT_TRUE(s.control.curveSet().hasToneAdjustments(1));
    expectTextsParseBack(s.control, rec.values);
    emit s.control.toneSlider(1)->ValueChanged(1, 0);
    EXPECT_FALSE(s.control.curveSet().hasToneAdjustments(1));
}

TEST(ToneCurveControlTest, PointLimitAndDraggingOff)
{
    Shown s;
    ToneCurveSet& curves = s.control.curveSet();
    // 23 inner points make 25 in all; one more click adds nothing. Every
    // other point high, so no click lands within reach of the last one.
    for (int i = 1; i <= 23; ++i) {
        const QPoint p = at(i / 24.0f, i % 2 ? 0.2f : 0.8f);
        send(s.canvas, QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(s.canvas, QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    ASSERT_EQ(curves.points(0).size(), 25u);
    send(s.canvas, QEvent::MouseButtonPress, at(0.5f, 0.5f), Qt::LeftButton);
    send(s.canvas, QEvent::MouseButtonRelease, at(0.5f, 0.5f), Qt::NoButton);
    EXPECT_EQ(curves.points(0).size(), 25u);

    // A middle point dragged off the canvas goes at once and stays gone
    // after a release outside, with one undo step.
    s.control.SetValueWithKey(kKeys[0], "RGBCurve: 3 0 0 0 0 0 0 0.5 0.5 1 1");
    Recorder rec(s.control);
    send(s.canvas, QEvent::MouseButtonPress, at(0.5f, 0.5f), Qt::LeftButton);
    send(s.canvas, QEvent::MouseMove, QPoint(300, 90), Qt::LeftButton);
    EXPECT_EQ(curves.points(0).size(), 2u);
    send(s.canvas, QEvent::MouseButtonRelease, QPoint(300, 90), Qt::NoButton);
    EXPECT_EQ(curves.points(0).size(), 2u);
    // The press only shows the point; leaving the canvas removes it (one
    // text), the release ends the edit.
    EXPECT_EQ(rec.order, QStringList({"CErg", "undo"}));
    expectTextsParseBack(s.control, rec.values);

    // An end point dragged off stays on the border; with two points nothing
    // is ever removed.
    send(s.canvas, QEvent::MouseButtonPress, at(1.0f, 1.0f), Qt::LeftButton);
    send(s.canvas, QEvent::MouseMove, QPoint(400, -50), Qt::LeftButton);
    send(s.canvas, QEvent::MouseButtonRelease, QPoint(400, -50), Qt::NoButton);
    ASSERT_EQ(curves.points(0).size(), 2u);
    EXPECT_EQ(curves.points(0).rbegin()->first, 1.0f);
    EXPECT_EQ(curves.points(0).rbegin()->second, 1.0f);
}

// A click on a point that does not move it leaves the curve as it was and
// sends nothing, even when the point lies between the fields' two decimals
// and the mouse reports moves on the pixel of the press.
TEST(ToneCurveControlTest, AClickThatMovesNothingSendsNothing)
{
    struct Case
    {
        const char* curve;
        float x, y;
        int channel;
    };
    const Case cases[] = {
        {"RGBCurve: 3 0 0 0 0 0 0 0.5 0.5 1 1", 0.5f, 0.5f, 0},
        {"RGBCurve: 4 0 0 0 0 0 0 0.2537 0.21349 0.7 0.81 1 1", 0.2537f, 0.21349f, 0},
        {"RGBCurve: 4 0 0 0 0 0 0 0.2537 0.21349 0.7 0.81 1 1", 0.7f, 0.81f, 0},
        {"RGBCurve: 3 0 0 0 0 0 0 0.5 0.5 1 1", 1.0f, 1.0f, 0}, // an end point
        {"BlueCurve: 3 0 0 0 0 0 0 0.333 0.6667 1 1", 0.333f, 0.6667f, 3},
    };
    for (const Case& c : cases) {
        Shown s;
        if (c.channel == 3)
            s.control.setBlueChannel();
        s.control.SetValueWithKey(kKeys[c.channel], c.curve);
        ToneCurveSet& curves = s.control.curveSet();
        const auto before = curves.points(c.channel);
        Recorder rec(s.control);
        const QPoint p = at(c.x, c.y);
        send(s.canvas, QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(s.canvas, QEvent::MouseMove, p, Qt::LeftButton);
        send(s.canvas, QEvent::MouseMove, p, Qt::LeftButton);
        send(s.canvas, QEvent::MouseButtonRelease, p, Qt::NoButton);
        EXPECT_TRUE(rec.values.empty()) << c.curve << " at " << c.x << ": sent " << rec.order.join(' ').toStdString();
        EXPECT_EQ(curves.points(c.channel), before) << c.curve << " at " << c.x;
        EXPECT_EQ(curves.selectedInput(c.channel), c.x) << c.curve;
        // The fields show the point at their two decimals.
        EXPECT_NEAR(s.control.inputField()->value(), 100.0 * c.x, 0.006) << c.curve;
        EXPECT_NEAR(s.control.outputField()->value(), 100.0 * c.y, 0.006) << c.curve;
        // Once the mouse moves, the point follows and the curve is sent.
        send(s.canvas, QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(s.canvas, QEvent::MouseMove, p + QPoint(-6, 6), Qt::LeftButton);
        send(s.canvas, QEvent::MouseButtonRelease, p + QPoint(-6, 6), Qt::NoButton);
        EXPECT_FALSE(rec.values.empty()) << c.curve << " at " << c.x << ": a drag sends the curve";
    }
}

// A click on empty space adds a point and sends the curve once, also when
// the mouse hovered there first (the fields then already show the values
// the press gives them).
TEST(ToneCurveControlTest, AClickOnEmptySpaceSendsTheNewPointOnce)
{
    for (bool hovered : {false, true}) {
        Shown s;
        Recorder rec(s.control);
        const QPoint p = at(0.5f, 0.5f);
        if (hovered)
            send(s.canvas, QEvent::MouseMove, p, Qt::NoButton);
        send(s.canvas, QEvent::MouseButtonPress, p, Qt::LeftButton);
        send(s.canvas, QEvent::MouseButtonRelease, p, Qt::NoButton);
        EXPECT_EQ(rec.order, QStringList({"CErg", "undo"})) << "hovered " << hovered;
        EXPECT_EQ(s.control.curveSet().points(0).size(), 3u) << "hovered " << hovered;
        expectTextsParseBack(s.control, rec.values);
    }
}

// Delete and Backspace on the canvas remove the selected point as dragging
// it off does (end points and the last two stay), one text and one undo
// step each, and never reach a Delete shortcut of the window around it.
TEST(ToneCurveControlTest, DeleteRemovesTheSelectedPointAndKeepsTheKeyFromTheWindow)
{
    QWidget window;
    int removes = 0;
    auto* remove = new QAction(&window);
    remove->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(QKeySequence::Delete)});
    window.addAction(remove);
    QObject::connect(remove, &QAction::triggered, &window, [&removes] { ++removes; });
    auto* control = new ToneCurveControl(nullptr, false);
    control->setParent(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    CurveCanvas* canvas = control->curveCanvas();
    ToneCurveSet& curves = control->curveSet();
    control->SetValueWithKey(kKeys[0], "RGBCurve: 4 0 0 0 0 0 0 0.25 0.2 0.7 0.8 1 1");
    Recorder rec(*control);

    struct Case
    {
        const char* name;
        QPoint click;
        Qt::Key key;
        size_t points;     // afterwards
        QStringList order; // what the key sends
    };
    const Case cases[] = {
        // Four points: only the end-point rule keeps it.
        {"Delete on an end point", at(1.0f, 1.0f), Qt::Key_Delete, 4, {}},
        {"Delete on a middle point", at(0.25f, 0.2f), Qt::Key_Delete, 3, {"CErg", "undo"}},
        {"Backspace on a middle point", at(0.7f, 0.8f), Qt::Key_Backspace, 2, {"CErg", "undo"}},
        {"Delete on an end point when two remain", at(1.0f, 1.0f), Qt::Key_Delete, 2, {}},
    };
    for (const Case& c : cases) {
        send(canvas, QEvent::MouseButtonPress, c.click, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, c.click, Qt::NoButton);
        canvas->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([canvas] { return canvas->hasFocus(); }, 1000)) << c.name;
        ASSERT_NE(curves.selectedInput(0), -1.0f) << c.name;
        rec.order.clear();
        QTest::keyClick(canvas, c.key);
        EXPECT_EQ(removes, 0) << c.name << ": the window's shortcut fired";
        EXPECT_EQ(curves.points(0).size(), c.points) << c.name;
        EXPECT_EQ(rec.order, c.order) << c.name;
    }
    EXPECT_EQ(curves.selectedInput(0), 1.0f);
    expectTextsParseBack(*control, rec.values);
    // A click gives the canvas the keys.
    EXPECT_EQ(canvas->focusPolicy(), Qt::ClickFocus);
}

// Typing an input: clamped to the plot, moved one percent off an occupied
// input, or kept when both neighbours are taken.
TEST(ToneCurveControlTest, TypedInputsAvoidOccupiedPoints)
{
    struct Case
    {
        const char* curve;
        float selected;
        double typed;
        float input;
        double field;
    };
    const Case cases[] = {
        {"RGBCurve: 3 0 0 0 0 0 0 0.5 0.4 0.9 1", 0.5f, 150, 1.0f, 100},      // no last point at 1
        {"RGBCurve: 3 0 0 0 0 0 0 0.5 0.4 1 1", 0.5f, 150, 0.99f, 99},        // 1 taken: 99
        {"RGBCurve: 3 0 0 0 0 0.1 0 0.5 0.4 1 1", 0.5f, -5, 0.0f, 0},         // no first point at 0
        {"RGBCurve: 3 0 0 0 0 0 0 0.5 0.4 1 1", 0.5f, -5, 0.01f, 1},          // 0 taken: 1
        {"RGBCurve: 4 0 0 0 0 0 0 0.3 0.3 0.5 0.4 1 1", 0.5f, 30, 0.31f, 31}, // right of a neighbour
    };
    for (const Case& c : cases) {
        Shown s;
        s.control.SetValueWithKey(kKeys[0], c.curve);
        ToneCurveSet& curves = s.control.curveSet();
        ASSERT_EQ(curves.selectPoint(0, c.selected), VxResult::Done) << c.curve;
        s.control.OnmouseMoved(c.selected, curves.points(0).at(c.selected), true, false);
        s.control.inputField()->setValue(c.typed);
        EXPECT_NE(curves.points(0).count(c.input), 0u) << c.curve << " typed " << c.typed;
        EXPECT_EQ(curves.points(0).count(c.selected), 0u) << c.curve;
        EXPECT_NEAR(s.control.inputField()->value(), c.field, 1e-6) << c.curve << " typed " << c.typed;
    }
}

TEST(ToneCurveControlTest, ForeignAndUnreadableTextsGiveTheIdentity)
{
    Shown s;
    Recorder rec(s.control);
    s.control.SetValueWithKey(kKeys[2], "GreenCurve: 3 0.1 0 0 0 0 0 0.5 0.7 1 1");
    EXPECT_TRUE(s.control.curveSet().isModified(2));
    for (const char* text : {"RedCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1", "", "GreenCurve: 0 0 0 0 0"}) {
        s.control.SetValueWithKey(kKeys[2], text);
        EXPECT_FALSE(s.control.curveSet().isModified(2)) << text;
        EXPECT_EQ(s.control.curveSet().points(2).size(), 2u) << text;
    }
    s.control.SetValueWithKey(fourCharCode("BW1c"), "RedCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1");
    EXPECT_FALSE(s.control.curveSet().isModified(1));
    EXPECT_TRUE(rec.order.isEmpty());
}

TEST(ToneCurveControlTest, FlippedPlot)
{
    Shown s;
    canvasFlipped = false;
    EXPECT_EQ(s.canvas->plotPoint(0.2f, 0.8f), QPoint(38, 38));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s.control.brightnessBar(true), &release);
    EXPECT_TRUE(canvasFlipped);
    EXPECT_EQ(s.canvas->plotPoint(0.2f, 0.8f), QPoint(146, 146));
    // A click where the turned plot draws (0.5, 0.25) adds that point.
    const QPoint drawn = s.canvas->plotPoint(0.5f, 0.25f);
    send(s.canvas, QEvent::MouseButtonPress, drawn, Qt::LeftButton);
    send(s.canvas, QEvent::MouseButtonRelease, drawn, Qt::NoButton);
    const auto& pts = s.control.curveSet().points(0);
    ASSERT_EQ(pts.size(), 3u);
    auto mid = std::next(pts.begin());
    // Drawing scales by the 180-pixel plot, picking by the 184-pixel
    // widget, so the two meet within a few pixels.
    EXPECT_NEAR(mid->first, 0.5f, 0.02f);
    EXPECT_NEAR(mid->second, 0.25f, 0.02f);
    canvasFlipped = false;
}

// Ctrl+Z in a field is the window's undo, not the field's own.
TEST(ToneCurveControlTest, UndoKeyInAFieldGoesToTheWindow)
{
    struct KeyCatcher : QWidget
    {
        int undoKeys = 0;
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() == Qt::Key_Z && (e->modifiers() & Qt::ControlModifier))
                ++undoKeys;
        }
    };
    KeyCatcher window;
    ToneCurveControl* control = new ToneCurveControl(&window, false);
    control->setParent(&window);
    DoubleSpinBox* field = control->inputField();
    field->setEnabled(true);
    field->setValue(42);
    QLineEdit* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const QString before = edit->text();
    edit->setText("4");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "4");
    EXPECT_EQ(window.undoKeys, 1);
    QKeyEvent shiftUp(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
    field->setValue(42);
    QApplication::sendEvent(field, &shiftUp);
    EXPECT_DOUBLE_EQ(field->value(), 52);
}

// A pick swallows the mouse until the next release anywhere; released
// outside the preview it ends without a colour, restoring the cursor.
TEST(ToneCurveControlTest, EyedropperOutsideThePreviewPicksNothing)
{
    Shown s;
    ColorPickButton* white = s.control.eyedropper(1);
    QStringList shows;
    QObject::connect(&s.control, &ToneCurveControl::ChangeShowOriginal, &s.control,
                     [&shows](bool v) { shows << (v ? "on" : "off"); });
    int picked = 0;
    QObject::connect(white, &ColorPickButton::colorSelected, &s.control, [&picked] { ++picked; });
    white->click();
    EXPECT_TRUE(white->isPicking());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s.canvas, &press);
    EXPECT_EQ(s.control.curveSet().points(0).size(), 2u); // the canvas never saw it
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s.canvas, &release);
    EXPECT_FALSE(white->isPicking());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(shows, QStringList({"on", "off"}));
    EXPECT_EQ(picked, 0);
    // Afterwards the canvas gets its clicks again.
    QApplication::sendEvent(s.canvas, &press);
    QApplication::sendEvent(s.canvas, &release);
    EXPECT_EQ(s.control.curveSet().points(0).size(), 3u);
}

} // namespace
