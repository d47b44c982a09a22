/*
 * Supplies the number boxes, the hex check and the old/new swatch with their arithmetic and mouse
 * handling. The percentage box converts through two static functions that its inline setter and
 * getter share. In the swatch, press, move and release share m_pressed, so one press ends either
 * in a drag or in a click, not both. A dropped colour is taken over and reported, while a click on
 * the lower half is reported without changing the swatch itself.
 */
#include "ui/color/ColorFieldWidgets.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegExpValidator>

#include <cmath>

VxColSpinBox::VxColSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(0, 255);
}

VxPercentSpinBox::VxPercentSpinBox(float fullScale, QWidget* parent)
    : QSpinBox(parent)
    , m_fullScale(fullScale)
{
    setRange(0, 100);
}

// Rounds to the nearest percent, whereas componentOf() cuts off, so a round trip can land lower:
// with a full scale of 255, 128 gives 50.2 and shows 50, and 50 gives 127.5 and returns 127.
int VxPercentSpinBox::percentOf(int component, float fullScale)
{
    return int(std::floor(component * 100.0 / double(fullScale) + 0.5));
}

int VxPercentSpinBox::componentOf(int percent, float fullScale)
{
    return int(percent * double(fullScale) / 100.0);
}

HexStringValidator::HexStringValidator(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State HexStringValidator::validate(QString& input, int& pos) const
{
    // Returned early because the one-digit pattern would rate empty text as merely Intermediate.
    if (input.isEmpty())
        return Acceptable;
    QRegExpValidator digit(QRegExp(QStringLiteral("[0-9A-Fa-f]"), Qt::CaseSensitive));
    return digit.validate(input, pos);
}

VxColorShowLabel::VxColorShowLabel(QWidget* parent, const VxColor& initial)
    : QFrame(parent)
    , m_current(initial)
    , m_initial(initial)
{
}

void VxColorShowLabel::setCurrentColor(const VxColor& colour)
{
    m_current = colour;
    update();
}

QRect VxColorShowLabel::upperRect() const
{
    const QRect r = contentsRect();
    return QRect(r.left(), r.top(), r.width(), r.height() / 2);
}

QRect VxColorShowLabel::lowerRect() const
{
    const QRect r = contentsRect();
    // Both halves use the same rounded-down height, so with 41 rows each gets 20 and the last row
    // is not filled.
    const int h = r.height() / 2;
    return QRect(r.left(), r.top() + h, r.width(), h);
}

void VxColorShowLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.fillRect(upperRect(), m_current.toQColor());
    painter.fillRect(lowerRect(), m_initial.toQColor());
}

void VxColorShowLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_pressPosition = event->pos();
}

void VxColorShowLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    if ((event->pos() - m_pressPosition).manhattanLength() <= QApplication::startDragDistance())
        return;
    const QColor colour = m_current.toQColor();
    auto* mime = new QMimeData;
    mime->setColorData(colour);
    QPixmap image(30, 20);
    image.fill(colour);
    {
        // Scoped so that the painter has finished with the pixmap before the drag takes it.
        QPainter painter(&image);
        painter.drawRect(0, 0, 29, 19);
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(image);
    // Cleared before exec(), which blocks until the drag ends, so that a release arriving
    // afterwards is not taken for a click on the lower half.
    m_pressed = false;
    drag->exec(Qt::CopyAction);
}

void VxColorShowLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (lowerRect().contains(event->pos()))
        emit colorReverted(m_initial);
}

void VxColorShowLabel::dragEnterEvent(QDragEnterEvent* event)
{
    if (qvariant_cast<QColor>(event->mimeData()->colorData()).isValid())
        event->accept();
    else
        event->ignore();
}

void VxColorShowLabel::dropEvent(QDropEvent* event)
{
    const QColor colour = qvariant_cast<QColor>(event->mimeData()->colorData());
    if (!colour.isValid()) {
        event->ignore();
        return;
    }
    setCurrentColor(VxColor(colour));
    emit colorDropped(colour.rgb());
    event->accept();
}
