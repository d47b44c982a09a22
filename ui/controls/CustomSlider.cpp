/*
 * Turns presses, drags and releases on a slider into values and edit signals, and paints the
 * slider itself. spanOf supplies the travel of the handle's centre to both the press mapping and
 * its inverse, so the two agree. During a press mouseWentDown comes before any value change, and
 * at the end mouseWasReleased comes before AddUndoStep.
 */
#include "ui/controls/CustomSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setTickPosition(QSlider::TicksAbove);
    setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum, QSizePolicy::DefaultType));
}

void CustomSlider::spanOf(int& spanStart, int& spanEnd) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal) {
        const int half = handle.width() / 2;
        // The handle's centre cannot reach the groove's ends, so half a handle is cut off each: a
        // groove from 0 to 99 with a handle 10 wide gives 5 to 94.
        spanStart = groove.left() + half;
        spanEnd = groove.right() - half;
    } else {
        const int half = handle.height() / 2;
        spanStart = groove.top() + half;
        spanEnd = groove.bottom() - half;
    }
}

QPoint CustomSlider::PointForValue(int value) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    int spanStart, spanEnd;
    spanOf(spanStart, spanEnd);
    const int along = spanStart + QStyle::sliderPositionFromValue(minimum(), maximum(), value, spanEnd - spanStart,
                                                                  option.upsideDown);
    return orientation() == Qt::Horizontal ? QPoint(along, height() / 2) : QPoint(width() / 2, along);
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit mouseWentDown();
        QStyleOptionSlider option;
        initStyleOption(&option);
        int spanStart, spanEnd;
        spanOf(spanStart, spanEnd);
        const int pos = qRound(orientation() == Qt::Horizontal ? event->localPos().x() : event->localPos().y());
        // Positions beyond either end of the span yield the minimum or maximum, so a press at the
        // rim is still valid.
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), pos - spanStart, spanEnd - spanStart,
                                                 option.upsideDown));
        event->accept();
    }
    // The handle now lies under the pointer, so the base starts a drag.
    QSlider::mousePressEvent(event);
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release, buttons() holds what is still down, without the button just let go. Letting go
    // of another button while the left one is held therefore ends nothing.
    if (!(event->buttons() & Qt::LeftButton)) {
        emit mouseWasReleased();
        emit AddUndoStep();
    }
    QSlider::mouseReleaseEvent(event);
}

void CustomSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base is not called, because its default treats a double click as another press and would
    // move the handle again. The first click of the pair has already done so.
    emit doubleClicked();
    event->accept();
}

void CustomSlider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    // Ticks are switched off for this painting only; the widget's own tick position stays set.
    option.tickPosition = QSlider::NoTicks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (ShowsCentreLine()) {
        painter.save();
        painter.setPen(Qt::black);
        const int x = width() / 2 - 1;
        painter.drawLine(x, 3, x, height() / 2 - 5);
        painter.restore();
    }
    // The handle is painted last so that it covers the groove and the centre mark.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
