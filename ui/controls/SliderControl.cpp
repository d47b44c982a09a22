/*
 * Turns slider positions into parameter values and back, and keeps a slider, an edit box and
 * currentValue in step. A drag enters through OnSliderValueChanged and a box edit through
 * onSpinBoxChanged; both pass the value to SendValue, which stores it, counts it and emits
 * ValueChanged. The other widget is then updated with its signals blocked, since an echo would
 * announce the value again. Mouse press and release compare emitCount to decide whether a drag
 * earns an undo step. While the pointer is over the control it also filters the application's key
 * presses, so Left and Right step the box without focus.
 */
#include "ui/controls/SliderControl.h"

#include "params/ParameterRegistry.h"
#include "ui/controls/ControlWindow.h"
#include "ui/controls/CustomSlider.h"
#include "ui/controls/SliderEditBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Halves go up on both sides of zero: 2.5 gives 3, but -2.5 gives -2.
int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

// A scale of zero width divides 0 by 0; the NaN must become a number before it is clamped or
// converted to int.
double zeroIfNan(double x)
{
    return std::isnan(x) ? 0.0 : x;
}

// The arrows of a hovered slider must not take the caret keys of a field
// the user is typing in.
bool typingInAField()
{
    QWidget* focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

} // namespace

SliderControl::SliderControl(int key, const SliderDescriptor& d)
    : key(key)
{
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum, QSizePolicy::DefaultType));

    label = new QLabel(d.label);
    label->setObjectName(QStringLiteral("SliderLabel"));
    slider = new CustomSlider(Qt::Horizontal);
    slider->setMinimumWidth(shortestSliderLength());
    setToolTip(d.toolTip);

    layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    if (d.labelWidth != 0) {
        label->setMinimumWidth(d.labelWidth);
        label->setMaximumWidth(d.labelWidth);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setContentsMargins(0, 0, scaledForDpi(6), 0);
        row->addWidget(label);
        row->addSpacing(4);
    } else {
        label->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
    }

    editBox = new SliderEditBox;
    editBox->setToolTip(d.toolTip);
    row->addWidget(slider);
    row->addSpacing(4);
    row->addWidget(editBox);
    layout->addLayout(row);
    setLayout(layout);

    {
        const QSignalBlocker blockSlider(slider);
        const QSignalBlocker blockBox(editBox);
        isInt = d.isInt;
        // An integer slider's positions are the values themselves. A real one maps its range onto
        // 0..1000, so in 0..10 position 500 is 5.0 and one position is 0.01.
        if (isInt) {
            valueMin = roundHalfUp(d.min);
            valueMax = roundHalfUp(d.max);
            editBox->SetIntRange(int(valueMin), int(valueMax));
            sliderMin = d.min;
            sliderMax = d.max;
            slider->setRange(roundHalfUp(d.min), roundHalfUp(d.max));
            editBox->SetIntStep(roundHalfUp(d.step));
        } else {
            valueMin = d.min;
            valueMax = d.max;
            editBox->SetDoubleRange(d.min, d.max);
            sliderMin = 0;
            sliderMax = 1000;
            slider->setRange(0, 1000);
            editBox->SetDoubleStep(d.step);
        }
        // A centre outside 0..1 falls back to the linear scale, and a default outside the range to
        // the minimum, so both conversions start from a split that lies within the range.
        centerPosition = (d.centerPosition >= 0.0 && d.centerPosition <= 1.0) ? d.centerPosition : 0.0;
        defaultValue = (d.defaultValue >= valueMin && d.defaultValue <= valueMax) ? d.defaultValue : valueMin;
        currentValue = valueMin;
    }

    // Connected after the ranges are set, so none of the setup above reaches a slot.
    connect(slider, &CustomSlider::doubleClicked, this, &SliderControl::ResetToDefaults);
    connect(slider, &QSlider::valueChanged, this, &SliderControl::OnSliderValueChanged);
    connect(slider, &CustomSlider::mouseWasReleased, this, &SliderControl::SliderMouseUp);
    connect(slider, &CustomSlider::mouseWentDown, this, &SliderControl::SliderMouseDown);
    connect(editBox, &QLineEdit::textChanged, this, &SliderControl::partialChange);
    connect(editBox, QOverload<int>::of(&SliderEditBox::valueChanged), this,
            QOverload<int>::of(&SliderControl::onSpinBoxChanged));
    connect(editBox, QOverload<double>::of(&SliderEditBox::valueChanged), this,
            QOverload<double>::of(&SliderControl::onSpinBoxChanged));
}

int SliderControl::shortestSliderLength()
{
    return scaledForDpi(48);
}

SliderControl::~SliderControl()
{
    if (filterInstalled)
        qApp->removeEventFilter(this);
}

// On a real slider with range 0..100, default 20 and centre 0.5, the split m is 500. Value 10 is
// halfway up the lower part and gives 250; value 60 is halfway from 20 to 100 and gives 750. The
// return drops any fraction.
int SliderControl::PositionForValue(double value) const
{
    const double x = qBound(valueMin, zeroIfNan(value), valueMax);
    double p;
    if (centerPosition > 0.0) {
        const double m = sliderMin + (sliderMax - sliderMin) * centerPosition;
        if (x <= defaultValue) {
            // With the default at the minimum this is 0/0, which becomes 0 and puts the handle at
            // the start.
            const double t = zeroIfNan((x - valueMin) / (defaultValue - valueMin));
            p = sliderMin + (m - sliderMin) * t;
        } else {
            const double t = zeroIfNan((x - defaultValue) / (valueMax - defaultValue));
            p = m + (sliderMax - m) * t;
        }
    } else {
        const double t = qBound(0.0, zeroIfNan((x - valueMin) / (valueMax - valueMin)), 1.0);
        p = sliderMin + (sliderMax - sliderMin) * t;
    }
    // A default left outside a range narrowed later can throw p beyond the
    // slider; never convert a value outside int.
    return int(qBound(sliderMin, zeroIfNan(p), sliderMax));
}

double SliderControl::ValueForPosition(int p) const
{
    double x;
    if (centerPosition > 0.0) {
        // The split is cut to a whole position so that one position gives exactly the default: on
        // 0..5 with centre 0.5 it is 2, not 2.5.
        const int mi = int(sliderMin + (sliderMax - sliderMin) * centerPosition);
        // A half of zero width maps to its end value.
        if (p > mi)
            x = sliderMax == mi ? valueMax : defaultValue + (valueMax - defaultValue) * (p - mi) / (sliderMax - mi);
        else
            x = mi == sliderMin ? valueMin : valueMin + (defaultValue - valueMin) * (p - sliderMin) / (mi - sliderMin);
    } else {
        x = sliderMax == sliderMin ? valueMin
                                   : valueMin + (valueMax - valueMin) * (p - sliderMin) / (sliderMax - sliderMin);
    }
    return qBound(valueMin, zeroIfNan(x), valueMax);
}

bool SliderControl::sameValue(double a, double b) const
{
    return isInt ? roundHalfUp(a) == roundHalfUp(b) : a == b;
}

void SliderControl::moveSliderTo(double value)
{
    // Unblocked, the move would come back through OnSliderValueChanged and replace the value by
    // that of its position: 3.337 in 0..10 sits at 333, which reads back as 3.33.
    const QSignalBlocker block(slider);
    slider->setValue(PositionForValue(value));
}

void SliderControl::showInBox(double value)
{
    const QSignalBlocker block(editBox);
    if (isInt)
        editBox->SetIntValue(roundHalfUp(zeroIfNan(value)));
    else
        editBox->SetDoubleValue(value);
}

// The value and the count are updated before the signal, so a slot that calls back sees the new
// state. The value is not clamped here.
void SliderControl::SendValue(double value)
{
    currentValue = value;
    ++emitCount;
    if (isInt)
        emit ValueChanged(key, roundHalfUp(value));
    else
        emit ValueChanged(key, value);
}

void SliderControl::EmitUndoStep()
{
    emit AddUndoStep();
}

void SliderControl::SetValueWithKey(int in_key, QVariant value)
{
    // Values for other keys are ignored. A matching one is shown and stored without ValueChanged
    // or an undo step.
    if (in_key != key)
        return;
    const double x = value.toDouble();
    moveSliderTo(x);
    showInBox(x);
    currentValue = qBound(valueMin, zeroIfNan(x), valueMax);
}

void SliderControl::ResetToDefaults()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    if (registry.isRegistered(key)) {
        const QVariant v = registry.defaultValue(key);
        const double x = isInt ? v.toInt() : v.toDouble();
        showInBox(x);
        SendValue(x);
        EmitUndoStep();
        moveSliderTo(x);
        return;
    }
    // Unregistered (an inner slider of a composite control): move to the
    // fallback, announcing only a real change, and end that change with an
    // undo step like any other edit.
    const int position = PositionForValue(fallbackDefault);
    if (position == slider->value())
        return;
    // The slider's signal is not blocked here, so setValue runs OnSliderValueChanged before it
    // returns. The count then tells whether a value was sent; a new position with the same value
    // adds no undo step.
    const int before = emitCount;
    slider->setValue(position);
    if (emitCount != before)
        EmitUndoStep();
}

// Moves the handle along while the user types, announcing nothing until the commit. Text that is
// no number counts as 0, then is clamped: an empty box in 10..50 puts the handle at 10.
void SliderControl::partialChange(const QString& val)
{
    moveSliderTo(val.toDouble());
}

void SliderControl::OnSliderValueChanged(int val)
{
    const double x = ValueForPosition(val);
    // Both stay silent during SendValue too, so a listener that sets either widget in reply starts
    // no second announcement.
    const QSignalBlocker blockBox(editBox);
    const QSignalBlocker blockSlider(slider);
    // Several positions of a centred scale can give one value: announce it once.
    if (!sameValue(x, currentValue))
        SendValue(x);
    showInBox(x);
}

void SliderControl::SliderMouseDown()
{
    pressPosition = slider->value();
    pressEmitCount = emitCount;
}

void SliderControl::SliderMouseUp()
{
    const QSignalBlocker blockBox(editBox);
    const QSignalBlocker blockSlider(slider);
    // Every gesture that announced a value is an edit, however short.
    if (emitCount != pressEmitCount)
        EmitUndoStep();
    // Moving the mark up keeps a second release without a press from recording the same edit
    // again.
    pressEmitCount = emitCount;
}

void SliderControl::onSpinBoxChanged(int val)
{
    SendValue(val);
    EmitUndoStep();
    moveSliderTo(val);
}

void SliderControl::onSpinBoxChanged(double val)
{
    SendValue(val);
    EmitUndoStep();
    moveSliderTo(val);
}

// With keepValue the handle, text and currentValue stay put. On a linear scale a handle at 500
// that meant 5 in 0..10 then means 10 in 0..20, until a value is set.
void SliderControl::SetRange(double min, double max, bool keepValue)
{
    {
        const QSignalBlocker block(editBox);
        valueMin = min;
        valueMax = max;
        editBox->SetDoubleRange(min, max);
    }
    if (!keepValue)
        ResetToDefaults();
}

// The box clamps what it shows but SendValue does not, so the caller must pass a value within the
// range.
void SliderControl::SetValueAndNotify(double value)
{
    showInBox(value);
    SendValue(value);
    EmitUndoStep();
    moveSliderTo(value);
}

// The box emits valueChanged for the step, and onSpinBoxChanged sends it and records the undo
// step. A step at the end of the range emits the end value again.
void SliderControl::stepBox(int direction)
{
    if (editBox->IsIntMode())
        editBox->StepIntValue(direction * editBox->IntStep());
    else
        editBox->StepDoubleValue(direction * editBox->DoubleStep());
}

bool SliderControl::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter sees the key before the focused widget does; returning true keeps it
    // from that widget.
    if (filterInstalled && event->type() == QEvent::KeyPress && !typingInAField()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Left) {
            stepBox(-1);
            return true;
        }
        if (key->key() == Qt::Key_Right) {
            stepBox(1);
            return true;
        }
    }
    return ParameterControl::eventFilter(watched, event);
}

void SliderControl::mouseDoubleClickEvent(QMouseEvent*)
{
    ResetToDefaults();
}

void SliderControl::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event goes on to the parent, so scrolling over the control can scroll what
    // surrounds it.
    event->ignore();
}

void SliderControl::keyPressEvent(QKeyEvent* event)
{
    if (SliderEditBox::isShortcutKey(event)) {
        // Shortcut keys are handed to the grandparent widget, then accepted so that Qt does not
        // also pass them up the parent chain.
        QWidget* parent = parentWidget();
        if (parent && parent->parentWidget())
            QCoreApplication::sendEvent(parent->parentWidget(), event);
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        if (editBox->hasFocus())
            QCoreApplication::sendEvent(editBox, event);
        else
            stepBox(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up: stepBox(1); break;
    case Qt::Key_Down: stepBox(-1); break;
    default: break;
    }
    event->accept();
}

void SliderControl::focusInEvent(QFocusEvent*)
{
}

void SliderControl::focusOutEvent(QFocusEvent*)
{
}

void SliderControl::enterEvent(QEvent* event)
{
    // The flag keeps installation and removal paired. A focused value box prevents installation on
    // entry; focus gained later is caught by typingInAField.
    if (!qobject_cast<SliderEditBox*>(QApplication::focusWidget()) && !filterInstalled) {
        qApp->installEventFilter(this);
        filterInstalled = true;
    }
    ParameterControl::enterEvent(event);
}

void SliderControl::leaveEvent(QEvent* event)
{
    if (filterInstalled) {
        qApp->removeEventFilter(this);
        filterInstalled = false;
    }
    // Only the control's own focus is dropped, so later arrow keys no longer step it; an edit box
    // being typed in keeps its focus.
    if (hasFocus())
        clearFocus();
    ParameterControl::leaveEvent(event);
}
