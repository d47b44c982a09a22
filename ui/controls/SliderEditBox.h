#pragma once

#include <QLineEdit>
#include <QVector>

class QStyleOptionFrame;

// The small numeric box beside a slider (also used alone by the rotation
// control and the preferences dialog). It keeps the last committed value:
// committing text that is empty, not a number or refused brings that value
// back and emits it again; committing the same value emits nothing. An
// entry in which a keystroke was refused ("1e9", "150" in a real box that
// ends at 100) is refused whole on commit, not committed as the digits that
// stood ("19", "15"), while the refused key's place is still in the text:
// typing or pasting over it (all of the text, or the character beside it),
// deleting beside it or a step makes a fresh entry. The keys typed after a
// refused first key follow it rather than replace the old text that Qt
// selects again ("7.5" in a -3..3 box is no 0.50). Full-width digits, signs
// and points (an East Asian input method's default) are typed as the ASCII
// ones they stand for.
//
// Up/Down step by one step (ten with Shift), PageUp/PageDown by ten; every
// step emits valueChanged at once. Return and the loss of focus commit;
// Return commits only, even where a window has a Return shortcut.
//
// The box is as wide as the widest value of its range needs in its own font
// (and never narrower than "999.99"), and a layout may not squeeze it: a cut
// off leading digit would show a different number.
class SliderEditBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit SliderEditBox(QWidget* parent = nullptr);

    void SetIntRange(int min, int max);
    // Real mode with two decimals; values above max cannot be typed.
    void SetDoubleRange(double min, double max);
    void SetIntValue(int n);
    void SetDoubleValue(double x);
    int IntValue() const;
    double DoubleValue() const { return lastDouble; }
    void CommitText();
    void StepIntValue(int delta);
    void StepDoubleValue(double delta);

    bool IsIntMode() const { return isInt; }
    void SetIntStep(int step) { intStep = step; }
    void SetDoubleStep(double step) { doubleStep = step; }
    int IntStep() const { return intStep; }
    double DoubleStep() const { return doubleStep; }

    // The window's one-key shortcuts, which the box passes on instead of
    // typing them.
    static bool isShortcutKey(const class QKeyEvent* event);

    // The text of the range's widest value as the box writes it.
    QString WidestValueText() const;
    // The widest of these texts in the font, never narrower than "999.99".
    static QString widestText(const QStringList& values, const QFontMetrics& metrics);
    // The width sizeHint() gives a new box of the range min .. max (whole
    // numbers, or two decimals) in this font and style, without a style
    // sheet: what a pane measures before it builds its boxes, without
    // building one.
    static int widthForRange(double min, double max, bool integers, const QFont& font, const QStyle* style);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int val);
    void valueChanged(double val);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The box's width for its widest text: the text, the margins QLineEdit
    // keeps and extraMargins, through the style's frame.
    static int hintWidth(const QString& widest, const QFontMetrics& metrics, int extraMargins, const QStyle* style,
                         const QStyleOptionFrame& option, const QWidget* widget);
    void step(int count);
    void intBounds(int& bottom, int& top) const;
    void doubleBounds(double& bottom, double& top) const;
    // The text is the box's own (a value shown or stepped): nothing in it
    // was refused.
    void startEntry();
    // After an event in which the validator refused an edit: marks the place
    // the refused text would have taken.
    void noteRefusal();
    // Follows the refused places through the user's edit that made `now`.
    void followEdit(const QString& now);

    bool isInt = true;
    int lastInt = 65535;
    double lastDouble = 0.0;
    double doubleStep = 0.1;
    int intStep = 1;
    // Where refused keystrokes would stand in the text, as places between
    // its characters; while one is left the entry is not the number typed.
    QVector<int> refusedAt;
    // The validator refused an edit of the event being handled.
    bool refusalPending = false;
    // A refused key replaced the selection, which Qt selected again: the
    // next typed key follows the refused one instead of replacing it.
    bool refusedOverSelection = false;
    // The text and selection before the next edit, to tell what it replaced.
    QString textBeforeEdit;
    int selectionBeforeEdit = 0;
    int selectionEndBeforeEdit = 0;
};
