/*
 * Edits an angle with a round dial and a number box that follow each other. The canvas turns
 * pointer positions into degrees and signals them; the control reduces them, updates the box and
 * announces the value. Typing in the box takes the opposite path and writes the dial's angle
 * directly, so no signal comes back. Values from the window update both without announcing
 * anything. While a turn lasts, the canvas filters the events of the whole application.
 */
#include "ui/controls/RotationControl.h"

#include "ui/controls/SliderEditBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The dial works with this rounded pi in both places, so that a pointer
// straight to the right reads 359 and straight below 269.
constexpr double kPi = 3.141592654;

} // namespace

RotationCanvas::RotationCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(55, 55);
    setContentsMargins(0, 0, 0, 0);
}

QPoint RotationCanvas::PivotGlobal() const
{
    // Global coordinates are used because during a turn the events may belong to any widget. For
    // the 55 pixel dial the pivot is pixel 27, 27.
    return mapToGlobal(QPoint((width() - 1) / 2, (height() - 1) / 2));
}

int RotationCanvas::AngleForPointer(const QPoint& global) const
{
    const QPoint pivot = PivotGlobal();
    const double dx = double(global.x() - pivot.x());
    const double dy = double(global.y() - pivot.y());
    // On the pivot itself there is no direction; -1 tells the caller to keep the angle it has.
    if (std::fabs(dx) <= 1e-12 && std::fabs(dy) <= 1e-12)
        return -1;
    // Degrees run counter-clockwise from the right and are cut to whole numbers. Screen y grows
    // downwards, so a pointer 10 up has dy -10: atan2 gives minus a quarter turn, and adding the
    // half turn makes 90. A pointer equally far right and up gives 45.
    return int((std::atan2(dy, -dx) + kPi) * 180.0 / kPi);
}

void RotationCanvas::updateAngleFromCursor(const QPoint& global)
{
    const int a = AngleForPointer(global);
    if (a < 0)
        return;
    // The angle is stored before the signal, because the receiver may overwrite it with a reduced
    // one.
    angle = a;
    update();
    emit newRotation(angle);
}

void RotationCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!turning) {
        // Filtering at the application keeps the dial turning when the pointer leaves this small
        // widget.
        qApp->installEventFilter(this);
        turning = true;
    }
    updateAngleFromCursor(event->globalPos());
}

bool RotationCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (!turning)
        return QWidget::eventFilter(watched, event);
    // The application and every widget on the way see the same event; the
    // first sight consumes it, so each move counts once.
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        qApp->removeEventFilter(this);
        turning = false;
        // The final angle is announced before the undo step, so the step follows the last value
        // change.
        updateAngleFromCursor(static_cast<QMouseEvent*>(event)->globalPos());
        emit sendUndoStep();
        return true;
    }
    case QEvent::MouseMove: updateAngleFromCursor(static_cast<QMouseEvent*>(event)->globalPos()); return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

void RotationCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = parentWidget() ? parentWidget()->isEnabled() : isEnabled();
    QPen pen(QColor(enabled ? "#e0e0e0" : "#999999"), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The radius is 17 for the 55 pixel dial, which leaves room for the knob of radius 4 at the
    // rim.
    const int r = width() / 2 - 10;
    painter.drawEllipse(centre, r, r);
    // The factor is radians per degree. The sign is turned because y grows downwards: at 90 the
    // sine is -1 and the hand points up.
    const double theta = -angle * 0.017453292;
    const QPointF end(centre.x() + r * std::cos(theta), centre.y() + r * std::sin(theta));
    painter.drawLine(centre, end);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawEllipse(end, 4.0, 4.0);
    painter.drawEllipse(end, 3.5, 3.5);
}

RotationControl::RotationControl(int key, const QString& label, const QString& toolTip, bool inclination)
    : key(key)
    , inclination(inclination)
{
    setToolTip(toolTip);
    setMinimumSize(100, 60);

    editBox = new SliderEditBox;
    editBox->SetIntRange(0, inclination ? 90 : 360);
    editBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* text = new QLabel(label);
    auto* grid = new QGridLayout;
    grid->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setContentsMargins(0, 0, 0, 0);

    canvas = new RotationCanvas(this);
    // The canvas holds a copy of the flag; the limiting to 90 happens in Reduce.
    canvas->inclination = inclination;

    grid->addWidget(canvas, 0, 0, 2, 1);
    grid->addWidget(text, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(editBox, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    setLayout(grid);

    connect(editBox, &QLineEdit::editingFinished, this, &RotationControl::EmitUndoStep);
    connect(editBox, QOverload<int>::of(&SliderEditBox::valueChanged), this, &RotationControl::onSpinBoxChanged);
    connect(canvas, &RotationCanvas::sendUndoStep, this, &RotationControl::EmitUndoStep);
    connect(canvas, &RotationCanvas::newRotation, this, &RotationControl::updateSpinBox);
}

// Maps an angle to what the dial can show. The full dial only takes the remainder: 360 becomes 0,
// 450 becomes 90, and -90 stays -90. The inclination dial ends up within 0 to 90.
int RotationControl::Reduce(int a) const
{
    int r = a % 360;
    if (!inclination)
        return r;
    // The sign is removed first so that the limits below see 0 to 359: -30 becomes 330 and then 0.
    // The split at 225 is halfway between 90 and 360, so 225 holds at 90 and 226 drops to 0.
    if (r < 0)
        r += 360;
    // Past the upright the dial holds at 90 until it is nearer the start.
    if (r > 90)
        r = r <= 225 ? 90 : 0;
    return r;
}

void RotationControl::showInBox(int a)
{
    // Without the blocker the box would report the new number to onSpinBoxChanged and the value
    // would be announced twice.
    const QSignalBlocker block(editBox);
    editBox->SetIntValue(a);
}

void RotationControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    const int a = Reduce(val.toInt());
    // Setting the field directly emits no newRotation, so showing a value is not taken for an
    // edit.
    canvas->angle = a;
    canvas->update();
    showInBox(a);
}

void RotationControl::onSpinBoxChanged(int val)
{
    const int a = Reduce(val);
    emit ValueChanged(key, a);
    // The box keeps what was typed: 360 stays 360 while the dial shows 0.
    canvas->angle = a;
    canvas->update();
}

void RotationControl::updateSpinBox(int val)
{
    const int a = Reduce(val);
    showInBox(a);
    // Needed when the reduction changed the angle: an inclination dial dragged to 120 has already
    // stored 120 and must be put back to 90 and repainted.
    if (a != val) {
        canvas->angle = a;
        canvas->update();
    }
    emit ValueChanged(key, a);
}

// Shared end of both kinds of edit: a finished entry in the box and a released dial.
void RotationControl::EmitUndoStep()
{
    emit AddUndoStep();
}
