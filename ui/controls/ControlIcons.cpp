/*
 * Supplies a pixmap for a glyph, preferring the stored resource and painting a 16 by 16 substitute
 * otherwise. The look picks the colour of the painted substitute only; a stored picture is
 * returned as it is. Each drawing helper works in fixed coordinates of that 16 pixel square, so a
 * new size would need new coordinates too.
 */
#include "ui/controls/ControlIcons.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace ControlIcons {

namespace {

constexpr int kSize = 16;

QColor lookColor(Look look)
{
    switch (look) {
    case Look::Hover: return QColor(0xe8, 0xe8, 0xe8);
    case Look::Disabled: return QColor(0x55, 0x55, 0x55);
    case Look::Passive: break;
    }
    return QColor(0xa8, 0xa8, 0xa8);
}

void drawArrow(QPainter& p, Glyph glyph)
{
    QPolygonF triangle;
    switch (glyph) {
    case Glyph::ArrowDown: triangle << QPointF(3, 5) << QPointF(13, 5) << QPointF(8, 11); break;
    case Glyph::ArrowLeft: triangle << QPointF(11, 3) << QPointF(11, 13) << QPointF(5, 8); break;
    default: triangle << QPointF(5, 3) << QPointF(5, 13) << QPointF(11, 8); break;
    }
    p.drawPolygon(triangle);
}

void drawSwitch(QPainter& p, bool on, const QColor& color)
{
    // A rounded track with the knob at the right when on.
    QPainterPath track;
    // The track runs from 1.5 to 14.5 across. A knob of radius 2.5 centred at 5 or 11 therefore
    // keeps a gap of 1 to the near end.
    track.addRoundedRect(QRectF(1.5, 4.5, 13, 7), 3.5, 3.5);
    p.setBrush(on ? QColor(0x4c, 0xa6, 0x4c) : QColor(0x3a, 0x3a, 0x3a));
    p.setPen(QPen(color, 1));
    p.drawPath(track);
    p.setBrush(color);
    p.drawEllipse(QPointF(on ? 11 : 5, 8), 2.5, 2.5);
}

void drawReset(QPainter& p, const QColor& color)
{
    // An open circle with an arrow head: "back to the start".
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 1.6));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts
    // at 100 and sweeps 280 to end at 20, leaving an 80 degree gap at the upper right.
    p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 280 * 16);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    QPolygonF head;
    head << QPointF(5.5, 1.5) << QPointF(9.5, 3.5) << QPointF(6, 6.5);
    p.drawPolygon(head);
}

} // namespace

QPixmap pixmap(const QString& resource, Glyph glyph, Look look)
{
    if (QFile::exists(resource)) {
        QPixmap stored(resource);
        // A resource that exists but cannot be decoded gives a null pixmap, which falls through to
        // the painted glyph.
        if (!stored.isNull())
            return stored;
    }
    QPixmap drawn(kSize, kSize);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = lookColor(look);
    switch (glyph) {
    case Glyph::ArrowDown:
    case Glyph::ArrowLeft:
    case Glyph::ArrowRight:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        drawArrow(p, glyph);
        break;
    case Glyph::SwitchOn:
    case Glyph::SwitchOff: drawSwitch(p, glyph == Glyph::SwitchOn, color); break;
    case Glyph::Reset: drawReset(p, color); break;
    }
    return drawn;
}

} // namespace ControlIcons
