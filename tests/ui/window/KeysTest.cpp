#include "WindowFixture.h"

#include <QPushButton>

#include "params/FourCharCode.h"
#include "ui/controls/SliderControl.h"
#include "ui/controls/SliderEditBox.h"
#include "ui/presets/SettingsWidget.h"

#include <QComboBox>
#include <QLineEdit>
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
