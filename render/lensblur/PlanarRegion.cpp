/*
 * Implements a region with straight edges, either a band or a half plane. Points are turned into a
 * local frame whose x axis is the centre line, and lengths are fractions of the image diagonal.
 * hitZone() yields the numbers that drag() switches on through dragZone, and drag() computes from
 * a snapshot, so repeated calls in one gesture do not accumulate.
 */
#include "render/lensblur/PlanarRegion.h"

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

} // namespace

// Kinds other than 3 become 2, the same fallback validate() applies.
PlanarRegion::PlanarRegion(int kind)
    : planeKind(kind == 3 ? 3 : 2)
{
    setDefaults();
}

std::shared_ptr<SingleRegion> PlanarRegion::clone() const
{
    return std::make_shared<PlanarRegion>(*this);
}

void PlanarRegion::setDefaults()
{
    SingleRegion::setDefaults();
    cx = 0.0;
    cy = 0.0;
    rx = 50.0f;
    ry = 0.1f;
    angle = 0.0f;
    // With feather 1 the outer edge lies at twice ry, here 0.2 diagonals from the centre line.
    feather = 1.0f;
}

void PlanarRegion::validate()
{
    RadialRegion::validate();
    if (planeKind != 2 && planeKind != 3)
        planeKind = 2;
    // The base class only clamps rx, so a length read from text or set elsewhere is put back to
    // the fixed one here.
    rx = 50.0f;
}

int PlanarRegion::hitZone(const QPointF& point, bool active, const IntRect& image, float scale) const
{
    if (showingSource())
        return 0;
    const QPointF local = toLocal(point, image);
    const float m = regionHitTolerance(scale);
    const float len = float(std::hypot(local.x(), local.y()));
    if (!active)
        return len < m ? 1 : 0;
    const float y = float(local.y());
    // With ry = 0.1, feather 1 and a diagonal of 5000, the edge is 1000 pixels from the centre
    // line.
    const float h = (1.0f + feather) * ry * diagonalOf(image);
    // Edges are tested first, then the centre, then the line. The centre lies on the line, so
    // testing the line earlier would hide zone 5.
    if (std::fabs(y + h) < m || (planeKind == 2 && std::fabs(y - h) < m))
        return 4;
    if (len < m)
        return 5;
    if (std::fabs(y) < m)
        return 3;
    // A half plane has its body on the negative side only, so points beyond the line miss it.
    if (planeKind == 2 || y < 0.0f)
        return std::fabs(y) < h ? 2 : 0;
    return 0;
}

void PlanarRegion::drag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
                        const SingleRegion& snapshot, const IntRect& image)
{
    const auto* snapPtr = dynamic_cast<const RadialRegion*>(&snapshot);
    if (!snapPtr)
        return;
    const RadialRegion& snap = *snapPtr;
    const double diag = std::sqrt(double(image.width()) * image.width() + double(image.height()) * image.height());
    if (!(diag > 0.0))
        return;
    auto rel = [&](const QPointF& p) {
        return QPointF((p.x() - image.width() / 2.0) / diag - snap.cx, (p.y() - image.height() / 2.0) / diag - snap.cy);
    };
    const QPointF c = rel(current);
    const QPointF s = rel(start);
    switch (dragZone) {
    case 2:
    case 5: moveDrag(current, modifiers, start, snap, image); break;
    case 3: {
        // QLineF angles run counter-clockwise, while the region's angle grows clockwise on screen,
        // hence the signs. The region turns by the pointer's sweep: from 10 to 40 degrees adds 30
        // to the snapshot's angle.
        float a =
            float((-QLineF(QPointF(0, 0), c).angle() + QLineF(QPointF(0, 0), s).angle()) * kPi / 180.0) + snap.angle;
        if (modifiers & Qt::ShiftModifier) {
            const float q = float(kPi / 4.0);
            a = std::floor(a / q + 0.5f) * q + 1e-4f;
        }
        angle = a;
        break;
    }
    case 4: {
        // Only the distance from the centre line matters, so both points are projected onto its
        // normal. A press at 0.2 dragged to 0.3 turns ry 0.1 into 0.15, and the absolute value
        // lets the pointer cross the line.
        const double nx = -std::sin(double(angle));
        const double ny = std::cos(double(angle));
        const double num = c.x() * nx + c.y() * ny;
        const double den = s.x() * nx + s.y() * ny;
        // A press exactly on the centre line gives no width ratio.
        if (std::fabs(den) < 1e-12)
            break;
        ry = std::max(0.001f, float(std::fabs(num / den * double(snap.ry))));
        break;
    }
    default: return;
    }
    validate();
}

void PlanarRegion::buildShapes(QPainterPath& inner, QPainterPath& outer, QPolygonF& points, QPointF& centre,
                               float scale, const IntRect& image) const
{
    centre = centerInPixels(image);
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotateRadians(angle);
    const float dg = diagonalOf(image);
    const double a = double(rx) * dg * scale;
    const double d = double(ry) * dg * scale * (1.0 + double(feather));
    if (1.0 - double(feather) >= 0.0) {
        QPainterPath line;
        line.moveTo(a, 0);
        line.lineTo(-a, 0);
        inner.addPath(t.map(line));
    }
    QPainterPath out;
    // Only the band has the edge on the positive side.
    if (planeKind == 2) {
        out.moveTo(a, d);
        out.lineTo(-a, d);
    }
    out.moveTo(a, -d);
    out.lineTo(-a, -d);
    outer.addPath(t.map(out));
    QPolygonF p;
    p << QPointF(0, 0);
    points = t.map(p);
}

void PlanarRegion::outline(bool active, const IntRect& image, QPainterPath& path) const
{
    const QPointF centre = centerInPixels(image);
    if (!active) {
        path.addRect(centre.x() - 50.0, centre.y() - 50.0, 100.0, 100.0);
        return;
    }
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotateRadians(angle);
    const float dg = diagonalOf(image);
    const double a = double(rx) * dg;
    const double h = double(ry) * dg * (1.0 + double(feather));
    // The first corner is repeated at the end because addPolygon() does not close the path.
    QPolygonF poly;
    poly << QPointF(-a, -h) << QPointF(a, -h);
    if (planeKind == 2)
        poly << QPointF(a, h) << QPointF(-a, h) << QPointF(-a, -h);
    else
        poly << QPointF(a, 50) << QPointF(-a, 50) << QPointF(-a, -h);
    path.addPolygon(t.map(poly));
}
