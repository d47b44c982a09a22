/*
 * Paints a vertical strip for the dominant component and turns mouse positions on it into values.
 * The dominant value is kept on a 0..255 scale, hue included, and the two other components are
 * stored beside it so that a complete colour can be built. Mouse picks and new non-dominant values
 * emit newColor, whereas setDominantValue() and setCurrentColor() update silently. Changed values
 * discard the cached image, which the next paint rebuilds.
 */
#include "ui/color/VxColorLuminancePicker.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStripWidth = 30;
// Rows 0-5 and the last 6 rows hold the arrow's overhang, not values.
constexpr int kTopRow = 6;

int degreesOf(int scaledHue)
{
    // 128 gives 181 degrees; 255 gives 360, which QColor wraps to 0, so both ends of the hue strip
    // are red.
    return int(std::floor(scaledHue * 360.0 / 255.0 + 0.5));
}

} // namespace

VxColorLuminancePicker::VxColorLuminancePicker(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(kStripWidth);
}

VxColorLuminancePicker::~VxColorLuminancePicker() = default;

int VxColorLuminancePicker::valueOfRow(int y, int h)
{
    // Row 6 stands for 255 and row h - 7 for 0. At h = 268 the span is 255, one value per row; at
    // h = 140 it is 127 and row 70 gives 127.
    const int d = h - 13;
    if (d <= 0)
        return 0;
    return std::clamp(255 - (y - kTopRow) * 255 / d, 0, 255);
}

QColor VxColorLuminancePicker::rowColour(DominantComponentId component, int v, int first, int second)
{
    QColor c;
    switch (component) {
    // Hue rows are drawn at full saturation and brightness whatever the other two values are, so
    // currentColour() handles hue itself.
    case DominantHue: c.setHsv(degreesOf(v), 255, 255); break;
    case DominantSaturation: c.setHsv(first, v, second); break;
    case DominantBrightness: c.setHsv(first, second, v); break;
    case DominantRed: c.setRgb(v, first, second); break;
    case DominantGreen: c.setRgb(first, v, second); break;
    case DominantBlue: c.setRgb(first, second, v); break;
    }
    return c;
}

QColor VxColorLuminancePicker::currentColour() const
{
    const int first = int(m_first.value);
    const int second = int(m_second.value);
    if (m_component == DominantHue) {
        QColor c;
        c.setHsv(degreesOf(m_dominantValue), first, second);
        return c;
    }
    return rowColour(m_component, m_dominantValue, first, second);
}

void VxColorLuminancePicker::dropImage()
{
    m_imageValid = false;
    update();
}

void VxColorLuminancePicker::setDominantColorComponent(DominantComponentId new_component)
{
    m_component = dominant::sanitized(new_component);
    m_first.component = dominant::firstComponent(m_component);
    m_second.component = dominant::secondComponent(m_component);
    // Emitted after the component fields are set, so that an answer coming back through
    // setCurrentColor() is split by the new component.
    emit needCurrentColor();
    dropImage();
}

void VxColorLuminancePicker::setDominantValue(int v)
{
    if (v == m_dominantValue)
        return;
    m_dominantValue = std::clamp(v, 0, 255);
    dropImage();
}

void VxColorLuminancePicker::setNonDominantComponentValues(VxColorComponentValue first, VxColorComponentValue second)
{
    m_first = first;
    m_second = second;
    dropImage();
    // The sender supplies two components; the third is held here, so the strip reports the full
    // colour.
    emit newColor(currentColour());
}

void VxColorLuminancePicker::setCurrentColor(const QColor& color)
{
    const dominant::Values v = dominant::valuesOf(m_component, color, true);
    m_dominantValue = v.dominant;
    m_first.value = float(v.first);
    m_second.value = float(v.second);
    dropImage();
}

void VxColorLuminancePicker::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    const int d = H - 13;
    if (W <= 11 || H <= 13)
        return;
    const QSize size(W - 11, H - 10);
    if (!m_imageValid || m_image.size() != size) {
        QImage image(size, QImage::Format_RGB32);
        for (int r = 0; r < size.height(); ++r) {
            const QRgb colour =
                rowColour(m_component, valueOfRow(r + kTopRow, H), int(m_first.value), int(m_second.value)).rgb();
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(r)), size.width(), colour);
        }
        m_image = QPixmap::fromImage(image);
        m_imageValid = true;
    }
    QPainter painter(this);
    painter.drawPixmap(1, kTopRow, m_image);
    qDrawShadePanel(&painter, QRect(0, 4, W - 9, H - 8), palette(), true, 1, nullptr);

    // Inverse of valueOfRow() without the 6 rows above: value 255 gives y0 = 0 and an arrow tip on
    // row 6.
    const int y0 = (255 - m_dominantValue) * d / 255;
    const QPoint arrow[3] = {QPoint(W - 9, y0 + 6), QPoint(W - 2, y0 + 13), QPoint(W - 2, y0 - 1)};
    painter.setPen(palette().color(QPalette::Current, QPalette::WindowText));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, 3);
}

void VxColorLuminancePicker::mousePressEvent(QMouseEvent* event)
{
    pick(event->pos().y());
}

void VxColorLuminancePicker::mouseMoveEvent(QMouseEvent* event)
{
    pick(event->pos().y());
}

void VxColorLuminancePicker::pick(int y)
{
    const int d = height() - 13;
    if (d <= 0)
        return;
    // Above the strip the value is capped here; below it v turns negative and the clamp stores 0.
    const int v = std::min(255, 255 - (y - kTopRow) * 255 / d);
    if (v != m_dominantValue) {
        m_dominantValue = std::clamp(v, 0, 255);
        dropImage();
    }
    // The dominant value goes out first, in degrees for hue (170 is sent as 240), and the full
    // colour follows. Both are sent even when the value has not changed.
    emit newDominantValue(m_component == DominantHue ? degreesOf(m_dominantValue) : m_dominantValue);
    emit newColor(currentColour());
}
