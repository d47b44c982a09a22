#include "ui/controls/SliderEditBox.h"

#include "ui/controls/DoubleMaxValidator.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The narrowest text a box makes room for, whatever its range.
const char* const kNarrowestValue = "999.99";
// QLineEdit keeps two pixels free on either side of its text and one for
// the cursor after it.
constexpr int kTextSideMargin = 2;
constexpr int kCursorWidth = 1;

int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

// A whole number box takes any whole number while it is typed and brings it
// into the range when committed, so that no keystroke is refused for the
// number it makes on the way ("-150" in a -100..100 box is -100, not -15;
// "-50" in a 0..100 box is 0, not 50). It still takes a decimal point or
// comma, so that "1.5" is read as the number typed (and rounded when it is
// committed) instead of losing its point and becoming 15.
class WholeNumberValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;

    State validate(QString& input, int& pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        if (state == Acceptable)
            return Acceptable;
        QString typed = input;
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        return DoubleMaxValidator::isTypedNumber(typed, INT_MAX) ? Intermediate : Invalid;
    }

    static int decimalSeparatorAt(const QString& text)
    {
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('.') || text.at(i) == QLatin1Char(','))
                return i;
        return -1;
    }
};

// The whole number a committed text stands for: a decimal one rounded half
// away from zero, the same on both sides of 0 ("-1.5" is -2 as "1.5" is 2),
// and one beyond an int held at the int's end for the range to take.
bool readWholeNumber(QString text, int& n)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (WholeNumberValidator::decimalSeparatorAt(text) < 0) {
        bool ok = false;
        n = text.toInt(&ok, 10);
        if (ok)
            return true;
    }
    bool ok = false;
    const double x = text.toDouble(&ok);
    if (!ok || std::isnan(x))
        return false;
    n = int(std::clamp(std::round(x), double(INT_MIN), double(INT_MAX)));
    return true;
}

// Full-width forms (U+FF01..U+FF5E: "５０", "－", "．") as the ASCII
// characters they are wide forms of, so that the box and its validator read
// a number typed with a Japanese input method's defaults as that number.
QString narrowed(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.decompositionTag() == QChar::Wide) {
            const QString plain = c.decomposition();
            if (plain.size() == 1)
                c = plain.at(0);
        }
    return out;
}

// One edit of the text: the characters from..to replaced by `inserted` new
// ones.
struct TextEdit
{
    int from;
    int to;
    int inserted;
};

// The edit that made `after` of `before`. Typing or pasting over the
// selection from..to replaces it whole, also where the new text begins as
// the old did ("1" typed over the selected "1"); any other edit leaves the
// text behind the cursor as it stood, since the cursor ends behind what was
// typed or where text went.
TextEdit editBetween(const QString& before, int selectionFrom, int selectionTo, const QString& after, int cursor)
{
    const int kept = before.size() - (selectionTo - selectionFrom);
    if (selectionFrom < selectionTo && cursor == selectionFrom + after.size() - kept && after.size() >= kept &&
        after.startsWith(before.left(selectionFrom)) && after.endsWith(before.mid(selectionTo)))
        return {selectionFrom, selectionTo, after.size() - kept};
    int beforeEnd = before.size();
    int afterEnd = after.size();
    if (after.size() - cursor <= before.size() && before.endsWith(after.mid(cursor))) {
        beforeEnd -= after.size() - cursor;
        afterEnd = cursor;
    } else {
        while (beforeEnd > 0 && afterEnd > 0 && before.at(beforeEnd - 1) == after.at(afterEnd - 1)) {
            --beforeEnd;
            --afterEnd;
        }
    }
    int from = 0;
    while (from < beforeEnd && from < afterEnd && before.at(from) == after.at(from))
        ++from;
    return {from, beforeEnd, afterEnd - from};
}

// The places of refused keys after an edit: one before it stays, one behind
// it moves with the text, and one among or beside the characters the edit
// removes goes with them. Text typed at a place goes behind it, and so does
// the key typed `afterRefusal` over the selection Qt gave back.
QVector<int> placesAfter(const QVector<int>& places, const TextEdit& edit, bool afterRefusal)
{
    QVector<int> kept;
    for (int at : places) {
        if (at < edit.from)
            kept << at;
        else if (at > edit.to)
            kept << at - (edit.to - edit.from) + edit.inserted;
        else if (edit.from == edit.to || afterRefusal)
            kept << edit.from;
    }
    return kept;
}

// Whether the user chooses afresh what the next edit replaces (a key that
// moves, selects, deletes or pastes, the mouse, a drop, the focus) rather
// than typing on after a refused key. A modifier pressed alone, as for a
// shifted character, chooses nothing.
bool choosesAnew(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta: return false;
        default: break;
        }
        return key->text().isEmpty() || !key->text().at(0).isPrint() ||
               (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::FocusIn: return true;
    default: return false;
    }
}

} // namespace

SliderEditBox::SliderEditBox(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("SliderLineEdit"));
    setAlignment(Qt::AlignRight);
    setFocusPolicy(Qt::StrongFocus);
    // Its width comes from its range and font (sizeHint); it neither grows
    // nor shrinks with the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt reports a refusal before it puts the text back: the place is taken
    // once the event is over (event()).
    connect(this, &QLineEdit::inputRejected, this, [this] { refusalPending = true; });
    connect(this, &QLineEdit::textEdited, this, &SliderEditBox::followEdit);
}

void SliderEditBox::startEntry()
{
    refusedAt.clear();
    refusedOverSelection = false;
}

void SliderEditBox::noteRefusal()
{
    refusalPending = false;
    // The text, cursor and selection are back as they were before the
    // refused edit.
    refusedOverSelection = hasSelectedText();
    refusedAt << (refusedOverSelection ? selectionStart() : cursorPosition());
}

void SliderEditBox::followEdit(const QString& now)
{
    const TextEdit edit =
        editBetween(textBeforeEdit, selectionBeforeEdit, selectionEndBeforeEdit, now, cursorPosition());
    refusedAt = placesAfter(refusedAt, edit, refusedOverSelection);
    refusedOverSelection = false;
    textBeforeEdit = now;
    selectionBeforeEdit = selectionEndBeforeEdit = cursorPosition();
}

QString SliderEditBox::WidestValueText() const
{
    QStringList ends;
    if (auto* v = qobject_cast<const QIntValidator*>(validator()))
        ends << QString::number(v->bottom()) << QString::number(v->top());
    else if (auto* d = qobject_cast<const QDoubleValidator*>(validator()))
        ends << QString::number(d->bottom(), 'f', 2) << QString::number(d->top(), 'f', 2);
    return widestText(ends, fontMetrics());
}

QString SliderEditBox::widestText(const QStringList& values, const QFontMetrics& metrics)
{
    QString widest = QLatin1String(kNarrowestValue);
    for (const QString& value : values)
        if (metrics.horizontalAdvance(value) > metrics.horizontalAdvance(widest))
            widest = value;
    return widest;
}

int SliderEditBox::hintWidth(const QString& widest, const QFontMetrics& metrics, int extraMargins, const QStyle* style,
                             const QStyleOptionFrame& option, const QWidget* widget)
{
    // As QLineEdit measures its hint, for this text instead of 17 x's.
    const int w = metrics.horizontalAdvance(widest) + 2 * kTextSideMargin + kCursorWidth + extraMargins;
    return style->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, 0), widget).width();
}

int SliderEditBox::widthForRange(double min, double max, bool integers, const QFont& font, const QStyle* style)
{
    const QFontMetrics metrics(font);
    const QStringList ends = integers ? QStringList{QString::number(int(min)), QString::number(int(max))}
                                      : QStringList{QString::number(min, 'f', 2), QString::number(max, 'f', 2)};
    // The frame option of a new, enabled box, as QLineEdit fills it in.
    QStyleOptionFrame option;
    option.state = QStyle::State_Enabled | QStyle::State_Sunken;
    option.fontMetrics = metrics;
    option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, nullptr);
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;
    return hintWidth(widestText(ends, metrics), metrics, 0, style, option, nullptr);
}

QSize SliderEditBox::sizeHint() const
{
    ensurePolished();
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int w = hintWidth(WidestValueText(), fontMetrics(),
                            text.left() + text.right() + contents.left() + contents.right(), style(), option, this);
    return QSize(w, QLineEdit::sizeHint().height());
}

QSize SliderEditBox::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}

void SliderEditBox::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

bool SliderEditBox::isShortcutKey(const QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Z:
    case Qt::Key_BracketLeft:
    case Qt::Key_Backslash:
    case Qt::Key_BracketRight: return true;
    case Qt::Key_Y: return event->modifiers() & Qt::ControlModifier;
    default: return false;
    }
}

void SliderEditBox::SetIntRange(int min, int max)
{
    isInt = true;
    delete validator();
    setValidator(new WholeNumberValidator(min, max, this));
    updateGeometry();
}

void SliderEditBox::SetDoubleRange(double min, double max)
{
    isInt = false;
    delete validator();
    setValidator(new DoubleMaxValidator(min, max, 2, this));
    updateGeometry();
}

void SliderEditBox::intBounds(int& bottom, int& top) const
{
    bottom = INT_MIN;
    top = INT_MAX;
    if (auto* v = qobject_cast<const QIntValidator*>(validator())) {
        bottom = v->bottom();
        top = v->top();
    } else if (auto* d = qobject_cast<const QDoubleValidator*>(validator())) {
        bottom = roundHalfUp(d->bottom());
        top = roundHalfUp(d->top());
    }
}

void SliderEditBox::doubleBounds(double& bottom, double& top) const
{
    bottom = -1e300;
    top = 1e300;
    if (auto* d = qobject_cast<const QDoubleValidator*>(validator())) {
        bottom = d->bottom();
        top = d->top();
    } else if (auto* v = qobject_cast<const QIntValidator*>(validator())) {
        bottom = v->bottom();
        top = v->top();
    }
}

void SliderEditBox::SetIntValue(int n)
{
    int bottom, top;
    intBounds(bottom, top);
    n = qBound(bottom, n, top);
    QString text = QString::number(n);
    int pos = 0;
    if (validator() && validator()->validate(text, pos) != QValidator::Acceptable)
        return;
    setText(text);
    lastInt = n;
    startEntry();
}

void SliderEditBox::SetDoubleValue(double x)
{
    double bottom, top;
    doubleBounds(bottom, top);
    if (std::isnan(x))
        x = 0.0;
    x = qBound(bottom, x, top);
    QString text = QString::number(x, 'f', 2);
    int pos = 0;
    if (validator() && validator()->validate(text, pos) != QValidator::Acceptable)
        return;
    setText(text);
    lastDouble = x;
    startEntry();
}

int SliderEditBox::IntValue() const
{
    return isInt ? lastInt : int(lastDouble);
}

void SliderEditBox::CommitText()
{
    QString current = text();
    int pos = 0;
    const QValidator::State state = validator() ? validator()->validate(current, pos) : QValidator::Acceptable;
    // An entry that lost a refused keystroke is not the number typed.
    const bool judged = (state == QValidator::Acceptable || state == QValidator::Intermediate) && refusedAt.isEmpty();
    if (isInt) {
        int n = 0;
        const bool ok = readWholeNumber(current, n);
        int bottom, top;
        intBounds(bottom, top);
        n = qBound(bottom, n, top);
        if (current.isEmpty() || !ok || !judged) {
            SetIntValue(lastInt);
            emit valueChanged(lastInt);
        } else {
            if (n != lastInt)
                emit valueChanged(n);
            lastInt = n;
            SetIntValue(n);
        }
    } else {
        bool ok = false;
        double x = current.toDouble(&ok);
        double bottom, top;
        doubleBounds(bottom, top);
        if (ok)
            x = qBound(bottom, x, top);
        if (current.isEmpty() || !ok || !judged) {
            SetDoubleValue(lastDouble);
            emit valueChanged(lastDouble);
        } else {
            if (std::fabs(lastDouble - x) >= 0.01)
                emit valueChanged(x);
            lastDouble = x;
            SetDoubleValue(x);
        }
    }
    deselect();
}

void SliderEditBox::StepIntValue(int delta)
{
    int bottom, top;
    intBounds(bottom, top);
    const int n = qBound(bottom, text().toInt() + delta, top);
    QString stepped = QString::number(n);
    int pos = 0;
    if (validator() && validator()->validate(stepped, pos) != QValidator::Acceptable)
        return;
    setText(stepped);
    startEntry();
    emit valueChanged(n);
}

void SliderEditBox::StepDoubleValue(double delta)
{
    double bottom, top;
    doubleBounds(bottom, top);
    const double x = qBound(bottom, text().toDouble() + delta, top);
    QString stepped = QString::number(x, 'f', 2);
    int pos = 0;
    if (validator() && validator()->validate(stepped, pos) != QValidator::Acceptable)
        return;
    setText(stepped);
    startEntry();
    emit valueChanged(x);
}

void SliderEditBox::step(int count)
{
    if (isInt)
        StepIntValue(count * intStep);
    else
        StepDoubleValue(count * doubleStep);
}

bool SliderEditBox::event(QEvent* event)
{
    // Claim Return and Enter before any shortcut of the window sees them,
    // so they reach keyPressEvent and commit the text.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    if (choosesAnew(event))
        refusedOverSelection = false;
    textBeforeEdit = text();
    selectionBeforeEdit = hasSelectedText() ? selectionStart() : cursorPosition();
    selectionEndBeforeEdit = hasSelectedText() ? selectionEnd() : cursorPosition();
    const bool handled = QLineEdit::event(event);
    if (refusalPending)
        noteRefusal();
    return handled;
}

void SliderEditBox::keyPressEvent(QKeyEvent* event)
{
    if (isShortcutKey(event)) {
        QWidget* parent = parentWidget();
        if (parent && parent->parentWidget())
            QCoreApplication::sendEvent(parent->parentWidget(), event);
        event->accept();
        return;
    }
    const int tens = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Up: step(tens); return;
    case Qt::Key_Down: step(-tens); return;
    case Qt::Key_PageUp: step(10); return;
    case Qt::Key_PageDown: step(-10); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return commits as leaving the box does; the base then reports
        // editingFinished.
        CommitText();
        break;
    default: break;
    }
    const QString typed = narrowed(event->text());
    if (typed != event->text()) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                        event->nativeVirtualKey(), event->nativeModifiers(), typed, event->isAutoRepeat(),
                        ushort(event->count()));
        QLineEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SliderEditBox::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = narrowed(event->commitString());
    if (committed == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent plain(event->preeditString(), event->attributes());
    plain.setCommitString(committed, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void SliderEditBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: emit editingFinished(); break;
    default: break;
    }
}

void SliderEditBox::focusInEvent(QFocusEvent* event)
{
    startEntry();
    selectAll();
    update();
    QLineEdit::focusInEvent(event);
}

void SliderEditBox::focusOutEvent(QFocusEvent* event)
{
    CommitText();
    QLineEdit::focusOutEvent(event);
}
