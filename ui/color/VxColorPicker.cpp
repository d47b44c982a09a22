/*
 * Shows the two non-dominant components of a colour as a square field and turns mouse positions
 * into new values for them. Colours come in through setCurrentColor, which splits them by the
 * dominant component; picks go out through newNonDominantValues. colourAt and pick scale pixels to
 * values with the same formulas, so a change to one has to be made in the other.
 */
#include "ui/color/VxColorPicker.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kFieldSide = 260;

} // namespace

VxColorPicker::VxColorPicker(QWidget* parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_NoSystemBackground);
}

VxColorPicker::~VxColorPicker() = default;

QSize VxColorPicker::sizeHint() const
{
    // The fixed size policy makes this hint the widget's size, so the frame is added outside the
    // field: a frame width of 2 gives 264.
    const int side = kFieldSide + 2 * frameWidth();
    return QSize(side, side);
}

QColor VxColorPicker::colourAt(DominantComponentId component, int dominantValue, int x, int y, int w, int h)
{
    // A hue spans 0 to 360 degrees, the other components 0 to 255. The last column reaches 360,
    // which QColor wraps to the hue of the first.
    const bool firstIsHue = dominant::firstComponent(component) == DominantHue;
    // A one-pixel field would divide by zero; it shows its first column.
    const int X = w > 1 ? x * (firstIsHue ? 360 : 255) / (w - 1) : 0;
    // Rows count downwards but values grow upwards: of 256 rows, row 0 gives 255 and row 255 gives
    // 0.
    const int Y = h > 1 ? 255 - y * 255 / (h - 1) : 255;
    QColor c;
    switch (component) {
    case DominantHue: c.setHsv(dominantValue, X, Y); break;
    case DominantSaturation: c.setHsv(X, dominantValue, Y); break;
    case DominantBrightness: c.setHsv(X, Y, dominantValue); break;
    case DominantRed: c.setRgb(dominantValue, X, Y); break;
    case DominantGreen: c.setRgb(X, dominantValue, Y); break;
    case DominantBlue: c.setRgb(X, Y, dominantValue); break;
    }
    return c;
}

void VxColorPicker::setDominantColorComponent(DominantComponentId new_component)
{
    // The ids must be in place before the signal, since a listener may call setCurrentColor at
    // once and that splits by m_component. Until then the stored numbers still belong to the
    // previous component.
    m_component = dominant::sanitized(new_component);
    m_first.component = dominant::firstComponent(m_component);
    m_second.component = dominant::secondComponent(m_component);
    dropImage();
    emit needCurrentColor();
}

void VxColorPicker::setDominantValue(int value)
{
    m_dominantValue = value;
    dropImage();
}

void VxColorPicker::setCurrentColor(const QColor& color)
{
    const dominant::Values v = dominant::valuesOf(m_component, color, false);
    m_dominantValue = v.dominant;
    m_first.value = float(v.first);
    m_second.value = float(v.second);
    dropImage();
}

void VxColorPicker::dropImage()
{
    // update() only schedules a paint, so several changes in a row cost one rebuild.
    m_imageValid = false;
    update();
}

void VxColorPicker::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    dropImage();
}

void VxColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect r = contentsRect();
    const int w = r.width();
    const int h = r.height();
    if (w <= 0 || h <= 0)
        return;
    if (!m_imageValid || m_image.size() != QSize(w, h)) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = colourAt(m_component, m_dominantValue, x, y, w, h).rgb();
        }
        m_image = QPixmap::fromImage(image);
        m_imageValid = true;
    }
    painter.drawPixmap(r.topLeft(), m_image);

    const double across = firstIsHue() ? 360.0 : 255.0;
    const int px = int((w - 1) * double(m_first.value) / across);
    const int py = int((255.0 - double(m_second.value)) * (h - 1) / 255.0);
    painter.translate(r.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Black around white keeps the marker visible on light and dark colours.
    painter.setPen(Qt::black);
    painter.drawEllipse(QRect(px - 7, py - 7, 14, 14));
    painter.setPen(Qt::white);
    painter.drawEllipse(QRect(px - 6, py - 6, 12, 12));
}

void VxColorPicker::mousePressEvent(QMouseEvent* event)
{
    pick(event->pos());
}

void VxColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    pick(event->pos());
}

void VxColorPicker::pick(const QPoint& position)
{
    const QRect r = contentsRect();
    const int w = r.width();
    const int h = r.height();
    // The divisions by w - 1 and h - 1 need two pixels each way.
    if (w <= 1 || h <= 1)
        return;
    const QPoint p = position - r.topLeft();
    // A drag can leave the field; clamping holds the marker at the nearest edge.
    const int x = std::clamp(p.x(), 0, w - 1);
    const int y = std::clamp(p.y(), 0, h - 1);
    const int X = x * (firstIsHue() ? 360 : 255) / (w - 1);
    const int Y = 255 - y * 255 / (h - 1);
    if (float(X) != m_first.value || float(Y) != m_second.value) {
        m_first.value = float(X);
        m_second.value = float(Y);
        update(); // only the marker moves: the cached image stays
    }
    emit newNonDominantValues(m_first, m_second);
}
