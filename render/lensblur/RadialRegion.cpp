/*
 * Implements a feathered ellipse stored as fractions of the image diagonal, measured from the
 * image centre. The radii describe a middle line: the inner ellipse is scaled by 1 - feather and
 * the outer by 1 + feather. A gesture takes its zone from hitZone(), stores it in beginDrag(),
 * lets drag() recompute the geometry from a snapshot, and ends with endDrag(). Text input and
 * drags finish in validate(), which restores the ranges that the divisions rely on.
 */
#include "render/lensblur/RadialRegion.h"

#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

float diagonalOf(const IntRect& image)
{
    const float w = float(image.width());
    const float h = float(image.height());
    return std::sqrt(w * w + h * h);
}

// Lengths of 0 (or below) would divide by zero in the hit tests and masks;
// the limit is far below a pixel on any image.
float sanitiseRadius(float r, float fallback)
{
    // NaN needs its own test because std::clamp would return it unchanged; infinities end up at
    // the limits.
    if (std::isnan(r))
        return fallback;
    return std::clamp(r, 1e-4f, 1e4f);
}

double sanitiseCoordinate(double c)
{
    return std::isfinite(c) ? std::clamp(c, -1e4, 1e4) : 0.0;
}

float snapAngle(float a)
{
    // Rounds to the nearest multiple of 45 degrees: 0.6 rad goes to about 0.785.
    const float q = float(kPi / 4.0);
    return std::floor(a / q + 0.5f) * q + 1e-4f;
}

} // namespace

float regionHitTolerance(float scale)
{
    // Written as a negation so that a NaN scale also falls back to 1.
    if (!(scale >= 1e-7f))
        scale = 1.0f;
    // The tolerance stays at 20 screen units: at scale 0.5 it spans 40 image pixels.
    return 20.0f / scale;
}

// Gives 1 for a small region and 0 for a large one, judged by the mean inner radius g. With m =
// 20, g = 35 lies halfway between the limits 30 and 40, so the result is 0.5. Regions that are not
// radial give 0.
float regionSizeFade(const SingleRegion& region, const IntRect& image, float scale)
{
    const auto* r = dynamic_cast<const RadialRegion*>(&region);
    if (!r)
        return 0.0f;
    const float m = regionHitTolerance(scale);
    const float g = (r->rx + r->ry) / 2.0f * (1.0f - r->feather) * diagonalOf(image);
    float fade;
    if (g < 1.5f * m)
        fade = 0.0f;
    else if (g >= 2.0f * m)
        fade = 1.0f;
    else
        fade = (g - 1.5f * m) / (2.0f * m - 1.5f * m);
    return 1.0f - fade;
}

RadialRegion::RadialRegion()
{
    setDefaults();
}

std::shared_ptr<SingleRegion> RadialRegion::clone() const
{
    return std::make_shared<RadialRegion>(*this);
}

void RadialRegion::setDefaults()
{
    SingleRegion::setDefaults();
    cx = 0.0;
    cy = 0.0;
    rx = 0.2f;
    ry = 0.2f;
    angle = 0.0f;
    feather = 0.4f;
}

void RadialRegion::validate()
{
    SingleRegion::validate();
    // One NaN coordinate resets both, whereas an infinite one is zeroed on its own below.
    if (std::isnan(cx) || std::isnan(cy)) {
        cx = 0.0;
        cy = 0.0;
    }
    cx = sanitiseCoordinate(cx);
    cy = sanitiseCoordinate(cy);
    rx = sanitiseRadius(rx, 0.2f);
    ry = sanitiseRadius(ry, 0.2f);
    if (!std::isfinite(angle))
        angle = 0.0f;
    if (std::isnan(feather))
        feather = 0.4f;
    feather = std::clamp(feather, 0.0f, 1.0f);
}

void RadialRegion::appendText(QStringList& items) const
{
    // Writes a single item of six numbers, while takeText() consumes six items, so the text has to
    // be split at the spaces in between. The order must match in both.
    items.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(cx, 0, 'g', -1)
                     .arg(cy, 0, 'g', -1)
                     .arg(double(rx), 0, 'g', -1)
                     .arg(double(ry), 0, 'g', -1)
                     .arg(double(angle), 0, 'g', -1)
                     .arg(double(feather), 0, 'g', -1));
}

void RadialRegion::takeText(QStringList& items)
{
    setDefaults();
    // With fewer than six items nothing is consumed and the defaults stand. Text that is no number
    // reads as 0, which validate() raises to 1e-4 for a radius.
    if (items.size() >= 6) {
        float v[6];
        for (float& f : v)
            f = items.takeFirst().toFloat();
        cx = v[0];
        cy = v[1];
        rx = v[2];
        ry = v[3];
        angle = v[4];
        feather = v[5];
    }
    validate();
}

bool RadialRegion::beginDrag(const QPointF&, int zone, const IntRect&)
{
    dragZone = zone;
    return zone != 0;
}

void RadialRegion::endDrag(const QPointF&, const IntRect&)
{
    dragZone = 0;
}

QPointF RadialRegion::centerInPixels(const IntRect& image) const
{
    const float d = diagonalOf(image);
    // On a 4000 x 3000 image the diagonal is 5000, so cx = 0.1 puts the centre at x = 2500.
    return QPointF(cx * d + image.width() / 2.0, cy * d + image.height() / 2.0);
}

void RadialRegion::setCenterFromPixel(const QPointF& point, const IntRect& image)
{
    const double d = double(diagonalOf(image));
    if (!(d > 0.0))
        return;
    cx = (point.x() - image.width() / 2.0) / d;
    cy = (point.y() - image.height() / 2.0) / d;
}

float RadialRegion::area() const
{
    return rx * ry * 3.1415927f;
}

// Undoes the translation and rotation that buildShapes() applies; the result is still in pixels.
QPointF RadialRegion::toLocal(const QPointF& point, const IntRect& image) const
{
    const float d = diagonalOf(image);
    const double x = point.x() - image.width() / 2.0 - cx * d;
    const double y = point.y() - image.height() / 2.0 - cy * d;
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    return QPointF(c * x + s * y, -s * x + c * y);
}

// Unlike toLocal(), this leaves the rotation in and returns fractions of the diagonal, which is
// what the drag arithmetic uses.
QPointF RadialRegion::relative(const QPointF& point, const IntRect& image) const
{
    const double d = std::sqrt(double(image.width()) * image.width() + double(image.height()) * image.height());
    if (!(d > 0.0))
        return QPointF();
    return QPointF((point.x() - image.width() / 2.0) / d - cx, (point.y() - image.height() / 2.0) / d - cy);
}

float RadialRegion::angleTo(const QPointF& point, const IntRect& image) const
{
    return float(-QLineF(QPointF(0, 0), relative(point, image)).angle() * kPi / 180.0);
}

int RadialRegion::hitZone(const QPointF& point, bool active, const IntRect& image, float scale) const
{
    if (showingSource())
        return 0;
    const QPointF local = toLocal(point, image);
    const float m = regionHitTolerance(scale);
    const float len = float(std::hypot(local.x(), local.y()));
    if (!active)
        return len < m ? 1 : 0;
    const float d = diagonalOf(image);
    const float inner = (1.0f - feather) * d;
    const float outer = (1.0f + feather) * d;
    // Right, top, left and bottom on the inner ellipse, in the order that gives zones 5 to 8.
    const QPointF handles[4] = {QPointF(rx * inner, 0), QPointF(0, -ry * inner), QPointF(-rx * inner, 0),
                                QPointF(0, ry * inner)};
    int handle = 0;
    float best = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float dist = float(std::hypot(local.x() - handles[i].x(), local.y() - handles[i].y()));
        if (dist <= m && (handle == 0 || dist < best)) {
            handle = 5 + i;
            best = dist;
        }
    }
    if (handle != 0) {
        const float g = (rx + ry) / 2.0f * inner;
        float fade;
        if (g < 1.5f * m)
            fade = 0.0f;
        else if (g >= 2.0f * m)
            fade = 1.0f;
        else
            fade = (g - 1.5f * m) / (2.0f * m - 1.5f * m);
        // On a small region the handles crowd the middle, so they do not win at once and the edges
        // and body are tried first. The handle is then returned only if nothing else is hit.
        if (1.0f - fade < 0.99f)
            return handle;
    }
    // Regions built in code may not be validated; never divide by zero.
    const float srx = std::max(rx, 1e-4f);
    const float sry = std::max(ry, 1e-4f);
    // Dividing by the radii turns both ellipses into circles of radius inner and outer. With rx =
    // 0.2, feather 0.4 and a diagonal of 5000, the point (1400, 0) gives 7000, which is exactly
    // outer.
    const float v = float(std::hypot(local.x() / srx, local.y() / sry));
    // Tolerance in the stretched units of v: 2.6 m for radii of 0.2, falling to m once their mean
    // reaches 1.
    const float o = (3.0f - 2.0f * std::min(1.0f, (srx + sry) / 2.0f)) * m;
    if (std::fabs(v - outer) <= o)
        return 4;
    if (std::fabs(v - inner) <= o)
        return 3;
    if (v <= outer)
        return 2;
    return handle;
}

// Moves the centre only and does not validate; the drag() methods that call it do so afterwards.
void RadialRegion::moveDrag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
                            const RadialRegion& snap, const IntRect& image)
{
    const double diag = std::sqrt(double(image.width()) * image.width() + double(image.height()) * image.height());
    if (!(diag > 0.0))
        return;
    QPointF d = (current - start) / diag;
    if (modifiers & Qt::ShiftModifier) {
        const double a = QLineF(QPointF(0, 0), d).angle();
        if (a <= 22.5 || a >= 337.5 || (a >= 157.5 && a <= 202.5)) {
            d.setY(0);
        } else if ((a >= 67.5 && a <= 112.5) || (a >= 247.5 && a <= 292.5)) {
            d.setX(0);
        } else if ((a >= 22.5 && a <= 67.5) || (a >= 202.5 && a <= 247.5)) {
            // The offsets have opposite signs in these sectors, so each keeps its own: (3, -5)
            // becomes (3, -3).
            const double t = std::min(std::fabs(d.x()), std::fabs(d.y()));
            d = QPointF(std::copysign(t, d.x()), std::copysign(t, d.y()));
        } else {
            // In the remaining sectors both offsets share a sign, so one value serves for both:
            // (3, 5) becomes (3, 3).
            const double t = std::min(d.x(), d.y());
            d = QPointF(t, t);
        }
    }
    cx = snap.cx + d.x();
    cy = snap.cy + d.y();
}

void RadialRegion::drag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
                        const SingleRegion& snapshot, const IntRect& image)
{
    const auto* snapPtr = dynamic_cast<const RadialRegion*>(&snapshot);
    if (!snapPtr)
        return;
    const RadialRegion& snap = *snapPtr;
    const QPointF cur = snap.relative(current, image);
    const QPointF st = snap.relative(start, image);
    const float f0 = snap.feather;
    const float u = float(std::hypot(cur.x(), cur.y()));
    // Handles sit at radius times 1 - feather, so dividing recovers the radius: 0.12 at feather
    // 0.4 gives 0.2. At feather 1 the inner ellipse has no size, and a small constant stands in.
    const float w = std::fabs(1.0f - f0) >= 1e-7f ? u / (1.0f - f0) : 0.001f;
    float a = float(-QLineF(QPointF(0, 0), cur).angle() * kPi / 180.0);
    if (modifiers & Qt::ShiftModifier)
        a = snapAngle(a);
    const float s = float(std::hypot(st.x(), st.y()));
    switch (dragZone) {
    case 2: moveDrag(current, modifiers, start, snap, image); break;
    case 3: {
        const float den = std::max(1.0f - f0, 1e-7f);
        // Dragging the inner edge keeps the outer one in place. For radius 0.2 and feather 0.4, a
        // press at 0.12 puts the outer edge at 0.28. Moving to 0.14 gives feather 1/3 and c =
        // 1.05, so the radius is 0.21 and the outer edge is still 0.28.
        const float dOuter = s * (1.0f + f0) / den;
        const float sum = u + dOuter;
        const float e = sum > 0.0f ? (dOuter - u) / sum : 0.0f;
        const float b = std::max(0.0f, e);
        // Once the pointer passes the outer edge, e is negative: feather stays 0 and the last
        // factor grows the whole ellipse to follow the pointer.
        const float c = (std::fabs(1.0f + b) >= 1e-7f ? (1.0f + f0) / (1.0f + b) : 0.001f) *
                        (e >= 0.0f ? 1.0f : (dOuter > 0.0f ? u / dOuter : 1.0f));
        feather = b;
        rx = snap.rx * c;
        ry = snap.ry * c;
        break;
    }
    case 4: {
        // The mirror case, with the inner edge fixed. From 0.28 to 0.36 the feather becomes 0.5
        // and the radius 0.24, which leaves the inner edge at 0.12.
        const float dInner = s * (1.0f - f0) / (1.0f + f0);
        const float sum = u + dInner;
        const float e = sum > 0.0f ? (u - dInner) / sum : 0.0f;
        const float b = std::max(0.0f, e);
        const float c = (std::fabs(1.0f - b) >= 1e-7f ? (1.0f - f0) / (1.0f - b) : 0.001f) *
                        (e >= 0.0f ? 1.0f : (dInner > 0.0f ? u / dInner : 1.0f));
        feather = b;
        rx = snap.rx * c;
        ry = snap.ry * c;
        break;
    }
    case 5:
        rx = w;
        angle = a;
        break;
    case 6:
        ry = w;
        // This handle lies on the y axis, a quarter turn from the axis that angle describes. Any
        // half turn left over does not show on an ellipse.
        angle = float(double(a) - kPi / 2.0);
        break;
    case 7:
        rx = w;
        angle = float(double(a) - kPi);
        break;
    case 8:
        ry = w;
        angle = float(double(a) + kPi / 2.0);
        break;
    // An unknown or cleared zone leaves the region untouched, without validation.
    default: return;
    }
    validate();
}

void RadialRegion::buildShapes(QPainterPath& inner, QPainterPath& outer, QPolygonF& points, QPointF& centre,
                               float scale, const IntRect& image) const
{
    centre = centerInPixels(image);
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotateRadians(angle);
    const float d = diagonalOf(image);
    const double a = double(rx) * d * scale;
    const double b = double(ry) * d * scale;
    const double f = feather;
    if (1.0 - f >= 0.0) {
        QPainterPath in;
        in.addEllipse(QPointF(0, 0), a * (1.0 - f), b * (1.0 - f));
        inner.addPath(t.map(in));
    }
    QPainterPath out;
    out.addEllipse(QPointF(0, 0), a * (1.0 + f), b * (1.0 + f));
    outer.addPath(t.map(out));
    QPolygonF handles;
    // Same order as the handles in hitZone(), so point i belongs to zone 5 + i.
    handles << QPointF(a * (1 - f), 0) << QPointF(0, -b * (1 - f)) << QPointF(-a * (1 - f), 0)
            << QPointF(0, b * (1 - f));
    points = t.map(handles);
}

void RadialRegion::outline(bool active, const IntRect& image, QPainterPath& path) const
{
    QPainterPath inner, outer;
    QPolygonF points;
    QPointF centre;
    // An inactive region needs only the centre, which does not depend on the scale, so 0 is enough
    // there.
    buildShapes(inner, outer, points, centre, active ? 1.0f : 0.0f, image);
    if (active)
        path.addPath(outer);
    else
        path.addRect(centre.x() - 50.0, centre.y() - 50.0, 100.0, 100.0);
}
