#include "WindowFixture.h"
#include "MessageBoxAnswerer.h"

#include <QPushButton>

#include "params/FourCharCode.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/curves/CurveCanvas.h"
#include "ui/curves/ToneCurveControl.h"
#include "ui/panels/VxRollUpControl.h"
#include "ui/presets/SettingsWidget.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QWheelEvent>

namespace {

SliderControl* contrastSlider(FilterWindow* w)
{
    return qobject_cast<SliderControl*>(peer(w).controlListsByKey().value(fourCharCode("CFbc")).value(0));
}

bool focusOn(QWidget* widget)
{
    QApplication::setActiveWindow(widget->window());
    widget->setFocus();
    return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, 1000);
}

SliderControl* exposureSlider(FilterWindow* w)
{
    return qobject_cast<SliderControl*>(peer(w).controlListsByKey().value(fourCharCode("CFex")).value(0));
}

class KeyRecorder : public QWidget
{
public:
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

} // namespace

TEST_F(WindowTest, TheEventFilterTurnsKeysIntoViewCommandsOutsideTextFields)
{
    TestWindow* w = open(1, {"/photos/a.jpg", "/photos/b.jpg"});
    auto* app = WindowTestApplication::instance();
    auto* text = new QLineEdit(peer(w).settingsWidget());
    auto* edit = new QTextEdit(peer(w).settingsWidget());
    text->show();
    edit->show();
    SliderEditBox* box = contrastSlider(w)->EditBox();
    QWidget* plain = peer(w).revertButton();

    struct Case
    {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* counter; // a usage counter that must go up by one, or null
        int settingSteps;    // change of the preset browser's position
        bool zoomToggled;
        int undoIndexChange;
    };
    const Case cases[] = {
        {"space shows the original", plain, Qt::Key_Space, Qt::NoModifier, "OriginalPressed", 0, false, 0},
        {"backslash shows the original", plain, Qt::Key_Backslash, Qt::NoModifier, "OriginalPressed", 0, false, 0},
        {"space in a slider's box shows the original", box, Qt::Key_Space, Qt::NoModifier, "OriginalPressed", 0, false,
         0},
        {"space in a text field is text", text, Qt::Key_Space, Qt::NoModifier, nullptr, 0, false, 0},
        {"space in a text edit is text", edit, Qt::Key_Space, Qt::NoModifier, nullptr, 0, false, 0},
        {"period steps to the next preset", plain, Qt::Key_Period, Qt::NoModifier, nullptr, 1, false, 0},
        {"comma steps back", plain, Qt::Key_Comma, Qt::NoModifier, nullptr, -1, false, 0},
        {"period in a slider's box is typed", box, Qt::Key_Period, Qt::NoModifier, nullptr, 0, false, 0},
        {"z toggles the zoom", plain, Qt::Key_Z, Qt::NoModifier, nullptr, 0, true, 0},
        {"z in a text field is text", text, Qt::Key_Z, Qt::NoModifier, nullptr, 0, false, 0},
        {"ctrl+z undoes", plain, Qt::Key_Z, Qt::ControlModifier, "UnDo", 0, false, 1},
    };
    for (const Case& c : cases) {
        // One step to undo for the Ctrl+Z row.
        contrastSlider(w)->SetValueAndNotify(peer(w).currentParams()->intValue(fourCharCode("CFbc")) + 1);
        ASSERT_TRUE(focusOn(c.focus)) << c.name;
        const int before = c.counter ? count(c.counter) : 0;
        const int steps = w->settingSteps;
        const bool zoomed = peer(w).zoomedToFit();
        const int index = peer(w).undoIndex();
        QTest::keyPress(c.focus, c.key, c.modifiers);
        if (c.key == Qt::Key_Space || c.key == Qt::Key_Backslash)
            EXPECT_EQ(app->originalShown, c.counter != nullptr) << c.name;
        QTest::keyRelease(c.focus, c.key, c.modifiers);
        EXPECT_FALSE(app->originalShown) << c.name << ": the release shows the processed image";
        if (c.counter)
            EXPECT_EQ(count(c.counter), before + 1) << c.name;
        EXPECT_EQ(w->settingSteps - steps, c.settingSteps) << c.name;
        EXPECT_EQ(peer(w).zoomedToFit() != zoomed, c.zoomToggled) << c.name;
        EXPECT_EQ(peer(w).undoIndex() - index, c.undoIndexChange) << c.name;
    }
    EXPECT_EQ(text->text(), QStringLiteral(" z"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral(" "));
}

TEST_F(WindowTest, AutoRepeatsKeypadEnterAndWheelsAreSwallowed)
{
    TestWindow* w = open(1);
    QWidget* plain = peer(w).revertButton();
    ASSERT_TRUE(focusOn(plain));
    // Holding space shows the original once.
    QTest::keyPress(plain, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(plain, &repeat);
    }
    QTest::keyRelease(plain, Qt::Key_Space);
    EXPECT_EQ(count("OriginalPressed"), 1);
    // Holding period moves one setting only.
    QTest::keyPress(plain, Qt::Key_Period);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."), true);
    QApplication::sendEvent(plain, &repeat);
    EXPECT_EQ(w->settingSteps, 1);

    // The keypad Enter key never reaches a widget outside text fields
    // (here one in a window of its own, away from the Enter shortcut).
    KeyRecorder recorder;
    recorder.show();
    ASSERT_TRUE(focusOn(&recorder));
    QTest::keyClick(&recorder, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&recorder, Qt::Key_Return);
    EXPECT_EQ(recorder.keys, QList<int>({Qt::Key_Return}));

    // The wheel over a combo box does not change it.
    auto* combo = new QComboBox(peer(w).settingsWidget());
    combo->addItems({"a", "b", "c"});
    combo->show();
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentIndex(), 0);

    // Tool tips stay away while they are switched off.
    peer(w).tooltipsEnabled() = false;
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), peer(w).okButton()->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(w->eventFilter(peer(w).okButton(), &tip));
    peer(w).tooltipsEnabled() = true;
    EXPECT_FALSE(w->eventFilter(peer(w).okButton(), &tip));
}

TEST_F(WindowTest, ReturnInAnEditFieldCommitsTheFieldOnlyAndElsewhereSaves)
{
    TestWindow* w = open(1, {"/photos/a.jpg"});
    ASSERT_TRUE(QTest::qWaitFor([w] { return peer(w).okButton()->isEnabled(); }, 2000)) << "nothing selected to save";
    SliderControl* contrast = contrastSlider(w);
    SliderEditBox* box = contrast->EditBox();
    auto* text = new QLineEdit(peer(w).settingsWidget());
    auto* spin = new QSpinBox(peer(w).settingsWidget());
    text->show();
    spin->show();
    QSignalSpy textReturns(text, &QLineEdit::returnPressed);

    struct Case
    {
        const char* name;
        QWidget* focus;
        const char* typed;
        Qt::Key key;
        int contrast; // the window's contrast afterwards
        int exports;  // saves started by the key
    };
    const Case cases[] = {
        {"Return in a slider's box takes the number", box, "10", Qt::Key_Return, 10, 0},
        {"keypad Enter in a slider's box takes the number", box, "-7", Qt::Key_Enter, -7, 0},
        {"Return in a text field", text, "x", Qt::Key_Return, -7, 0},
        {"Return in a spin box", spin, "3", Qt::Key_Return, -7, 0},
        {"Return on a button saves", peer(w).revertButton(), "", Qt::Key_Return, -7, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(focusOn(c.focus)) << c.name;
        const int exports = w->exports;
        const int steps = peer(w).undoList().size();
        // The typing replaces what the field showed.
        if (auto* line = qobject_cast<QLineEdit*>(c.focus))
            line->selectAll();
        if (auto* numbers = qobject_cast<QAbstractSpinBox*>(c.focus))
            numbers->selectAll();
        QTest::keyClicks(c.focus, QLatin1String(c.typed));
        QTest::keyClick(c.focus, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(w->exports - exports, c.exports) << c.name;
        EXPECT_EQ(peer(w).currentParams()->intValue(fourCharCode("CFbc")), c.contrast) << c.name;
        if (c.focus == box) {
            EXPECT_EQ(box->text(), QString::number(c.contrast)) << c.name;
            EXPECT_EQ(peer(w).undoList().size(), steps + 1) << c.name << ": one undo step for the commit";
        }
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.name << ": the field keeps the keys";
    }
    EXPECT_EQ(textReturns.count(), 1) << "the text field hears its Return";
    EXPECT_EQ(spin->value(), 3);
}

TEST_F(WindowTest, EscapeCancelsOnlyForThePlugin)
{
    for (int kind : {1, 2, 3}) {
        TestWindow* w = open(kind);
        ASSERT_TRUE(focusOn(peer(w).revertButton()));
        QTest::keyClick(peer(w).revertButton(), Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), kind != 3) << kind;
        // Return is OK in every kind (standalone: Save needs a selection).
        if (kind == 2) {
            QTest::keyClick(peer(w).revertButton(), Qt::Key_Return);
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(w->cancelResult(), 0);
        }
    }
}

TEST_F(WindowTest, TheZToggleAlternatesActualPixelsAndFit)
{
    TestWindow* w = open(3);
    EXPECT_TRUE(peer(w).zoomedToFit());
    w->toggleZoom();
    EXPECT_TRUE(peer(w).zoomOneToOneAction()->isChecked());
    peer(w).zoomFitAction()->trigger(); // the Fit button leaves the toggle alone
    w->toggleZoom();
    EXPECT_TRUE(peer(w).zoomFitAction()->isChecked());
    EXPECT_TRUE(peer(w).zoomedToFit());
    // A step landing on 1.0 checks 1:1, any other step none.
    w->ZoomStepped(1.0);
    EXPECT_TRUE(peer(w).zoomOneToOneAction()->isChecked());
    w->ZoomStepped(1.7);
    EXPECT_FALSE(peer(w).zoomOneToOneAction()->isChecked());
    EXPECT_FALSE(peer(w).zoomFitAction()->isChecked());
}

// Period and comma are the decimal separator in a number box (a comma is
// entered as the box's point) and step the looks only where no field has
// the focus.
TEST_F(WindowTest, NumberBoxesTakeDecimalsAndPeriodStepsLooksOutsideThem)
{
    TestWindow* w = open(1, {"/photos/a.jpg"});
    SliderEditBox* box = exposureSlider(w)->EditBox();
    auto* spin = new QDoubleSpinBox(peer(w).settingsWidget());
    spin->setLocale(QLocale::c());
    spin->show();
    struct Case
    {
        QWidget* focus;
        const char* typed;
        double value; // the window's exposure, or the spin box's value
        const char* shown;
    };
    const Case cases[] = {
        {box, "1.5", 1.5, "1.50"},      {box, "0.5", 0.5, "0.50"},  {box, "0,25", 0.25, "0.25"},
        {box, "-2.75", -2.75, "-2.75"}, {spin, "2.5", 2.5, "2.50"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(focusOn(c.focus)) << c.typed;
        const int steps = w->settingSteps;
        if (c.focus == box)
            box->selectAll();
        else
            spin->selectAll();
        QTest::keyClicks(c.focus, QLatin1String(c.typed));
        QTest::keyClick(c.focus, Qt::Key_Return);
        if (c.focus == box) {
            EXPECT_EQ(box->text(), QLatin1String(c.shown)) << c.typed;
            EXPECT_DOUBLE_EQ(peer(w).currentParams()->doubleValue(fourCharCode("CFex")), c.value) << c.typed;
        } else {
            EXPECT_DOUBLE_EQ(spin->value(), c.value) << c.typed;
        }
        EXPECT_EQ(w->settingSteps, steps) << c.typed << ": typed, not a step of the looks";
    }

    // On the preview (the image browser's view) the keys step the looks.
    MainView* view = w->mainWidget()->view();
    ASSERT_TRUE(focusOn(view));
    const int steps = w->settingSteps;
    QTest::keyClick(view, Qt::Key_Period);
    EXPECT_EQ(w->settingSteps, steps + 1);
    QTest::keyClick(view, Qt::Key_Comma);
    EXPECT_EQ(w->settingSteps, steps);
}

// A whole-number box takes a decimal typed with a point or a comma and
// rounds it away from 0 on both sides (-1.5 as -2, 1.5 as 2); it never
// joins the digits (1.5 as 15). An entry whose second point was refused
// ("1.2.3") is refused whole, as is a lone comma: the box keeps 12.
TEST_F(WindowTest, WholeNumberBoxesRoundADecimalTyped)
{
    TestWindow* w = open(1, {"/photos/a.jpg"});
    SliderEditBox* box = contrastSlider(w)->EditBox();
    struct Case
    {
        const char* typed;
        int contrast; // the window's contrast afterwards
    };
    const Case cases[] = {
        {"7", 7}, {"1.5", 2}, {"2,5", 3}, {"-1.5", -2}, {"4.", 4}, {"12,49", 12}, {"1.2.3", 12}, {",", 12},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(focusOn(box)) << c.typed;
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(peer(w).currentParams()->intValue(fourCharCode("CFbc")), c.contrast) << c.typed;
        EXPECT_EQ(box->text(), QString::number(c.contrast)) << c.typed;
    }
}

// A greyed number box takes no focus, but what the user types after
// pressing on it is meant for it: its point or comma steps no look, until
// the pointer leaves the box or the focus moves.
TEST_F(WindowTest, TypingAtAGreyedBoxStepsNoLook)
{
    TestWindow* w = open(1, {"/photos/a.jpg"});
    SliderEditBox* box = exposureSlider(w)->EditBox();
    MainView* view = w->mainWidget()->view();
    ASSERT_TRUE(focusOn(view));
    box->setEnabled(false);
    const int steps = w->settingSteps;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    ASSERT_NE(QApplication::focusWidget(), box) << "a greyed box takes no focus";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma);
    EXPECT_EQ(w->settingSteps, steps) << "typed at the greyed box, not a step of the looks";

    // The pointer leaves the box: the keys step the looks again.
    QMouseEvent away(QEvent::MouseMove, QPointF(-5, -5), box->mapToGlobal(QPoint(-5, -5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box->parentWidget(), &away);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    EXPECT_EQ(w->settingSteps, steps + 1);

    // Pressed again, then the focus moves on.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    EXPECT_EQ(w->settingSteps, steps + 1);
    ASSERT_TRUE(focusOn(peer(w).revertButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period);
    EXPECT_EQ(w->settingSteps, steps + 2);

    // An enabled box's own point is typed, as before.
    box->setEnabled(true);
    ASSERT_TRUE(focusOn(box));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("1.5"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->settingSteps, steps + 2);
    EXPECT_DOUBLE_EQ(peer(w).currentParams()->doubleValue(fourCharCode("CFex")), 1.5);
}

// Delete and Backspace remove the selected photographs only while the image
// browser has the focus; elsewhere they belong to the focused control (a
// curve point here). The question keeps the photographs on Return.
TEST_F(WindowTest, DeleteRemovesPhotographsOnlyFromTheBrowser)
{
    TestWindow* w = open(1, {"/photos/a.jpg", "/photos/b.jpg"});
    ASSERT_EQ(images()->size(), 2);
    MainView* view = w->mainWidget()->view();
    // The File menu names the shortcut in the program's own words.
    QStringList removeItems;
    for (QAction* action : w->findChildren<QAction*>())
        if (action->text().startsWith(QLatin1String("&Remove")))
            removeItems << action->text();
    EXPECT_EQ(removeItems, QStringList{QStringLiteral("&Remove\tBackspace")});
    for (VxRollUpControl* section : peer(w).controlLayout()->findChildren<VxRollUpControl*>())
        if (section->TitleButton() && section->TitleButton()->text() == QLatin1String("Tone Curve") &&
            !section->IsExpanded())
            section->ShowHideChildren();
    QCoreApplication::processEvents();
    ToneCurveControl* curve = nullptr;
    for (ParameterControl* control : peer(w).controlListsByKey().value(fourCharCode("CErg")))
        if (auto* c = qobject_cast<ToneCurveControl*>(control); c && c->curveCanvas()->isVisible())
            curve = c;
    struct Case
    {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        bool asks;
    };
    const Case cases[] = {
        {"Delete on a button", peer(w).revertButton(), Qt::Key_Delete, false},
        {"Backspace in a slider's box", exposureSlider(w)->EditBox(), Qt::Key_Backspace, false},
        {"Delete on the browser", view, Qt::Key_Delete, true},
        {"Backspace on the browser", view, Qt::Key_Backspace, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(focusOn(c.focus)) << c.name;
        MessageBoxAnswerer answerer(Qt::Key_Return);
        QTest::keyClick(c.focus, c.key);
        if (c.asks)
            ASSERT_TRUE(QTest::qWaitFor([&answerer] { return !answerer.texts.isEmpty(); }, 2000)) << c.name;
        QTest::qWait(50);
        EXPECT_EQ(answerer.texts.size(), c.asks ? 1 : 0) << c.name;
        if (c.asks) {
            EXPECT_EQ(answerer.texts.value(0), QStringLiteral("Are you sure you want to remove the selected images?"));
            EXPECT_EQ(answerer.defaults.value(0), QStringLiteral("&No")) << c.name << ": Return keeps the photographs";
        }
        EXPECT_EQ(images()->size(), 2) << c.name;
    }

    if (curve) {
        // A point of the tone curve, selected with a click, goes with Delete.
        curve->SetValueWithKey(fourCharCode("CErg"), "RGBCurve: 3 0 0 0 0 0 0 0.5 0.3 1 1");
        CurveCanvas* canvas = curve->curveCanvas();
        const QPoint point(92, int(184 - 0.3 * 184 + 0.5));
        // The pane may have the canvas scrolled away: the click goes to it
        // directly, and the focus follows as a click would give it.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, point, canvas->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &e);
        }
        ASSERT_NE(curve->curveSet().selectedInput(0), -1.0f);
        ASSERT_TRUE(focusOn(canvas));
        MessageBoxAnswerer answerer(Qt::Key_Return);
        QTest::keyClick(canvas, Qt::Key_Delete);
        QTest::qWait(50);
        EXPECT_TRUE(answerer.texts.isEmpty()) << "a question about the photographs";
        EXPECT_EQ(curve->curveSet().points(0).size(), 2u);
        EXPECT_EQ(images()->size(), 2);
    } else {
        ADD_FAILURE() << "no tone curve on the screen";
    }

    // The question's Yes removes the selected photograph.
    ASSERT_TRUE(focusOn(view));
    MessageBoxAnswerer yes(Qt::Key_Return, QStringLiteral("Yes"));
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([] { return images()->size() == 1; }, 2000));
}
