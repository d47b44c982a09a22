/*
 * Keeps a list of points and, in step with it, one precomputed edge per consecutive pair, from
 * which the signed distance of a query point is found in a single pass. Code that changes points
 * directly must rebuild edges as well, since signedDistance reads the edges alone.
 */
#include "base/core/PolygonOutline.h"

#include <algorithm>
#include <cmath>

// Equal points give length 0 and turn the direction into NaN.
PolygonEdge PolygonOutline::makeEdge(const PolygonPoint& from, const PolygonPoint& to)
{
    PolygonEdge e;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    e.startX = from.x;
    e.startY = from.y;
    e.length = std::sqrt(dx * dx + dy * dy);
    e.directionX = dx / e.length;
    e.directionY = dy / e.length;
    e.inverseSlope = std::fabs(e.directionY) >= 1e-7f ? e.directionX / e.directionY : 0.0f;
    return e;
}

void PolygonOutline::clear()
{
    points.clear();
    edges.clear();
}

void PolygonOutline::addPoint(const PolygonPoint& p)
{
    if (!points.empty())
        edges.push_back(makeEdge(points.back(), p));
    points.push_back(p);
}

// Turns by -angle, scales, and turns back. With angle 90 degrees and sx = 2, point (0, 1) gives u
// = 2, v = 0 and ends at (0, 2).
void PolygonOutline::transform(float sx, float sy, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    for (PolygonPoint& p : points) {
        const float u = (p.x * c + p.y * s) * sx;
        const float v = (-p.x * s + p.y * c) * sy;
        p.x = u * c - v * s;
        p.y = u * s + v * c;
    }
    edges.clear();
    for (size_t k = 1; k < points.size(); ++k)
        edges.push_back(makeEdge(points[k - 1], points[k]));
}

float PolygonOutline::signedDistance(const PolygonPoint& q, bool& inside) const
{
    float perpendicular = 1e6f;
    float cornerSquared = 1e6f;
    bool odd = false;
    const size_t n = edges.size();
    for (size_t k = 0; k < n; ++k) {
        const PolygonEdge& e = edges[k];
        const float wx = q.x - e.startX;
        const float wy = q.y - e.startY;
        const float along = e.directionX * wx + e.directionY * wy;
        // The perpendicular distance counts only where its foot lies on the edge; elsewhere the
        // nearest corner decides. Start corners suffice, as a closed outline ends on its first.
        if (along >= 0.0f && along <= e.length)
            perpendicular = std::min(perpendicular, std::fabs(e.directionX * wy - e.directionY * wx));
        cornerSquared = std::min(cornerSquared, wx * wx + wy * wy);

        const float y0 = e.startY;
        const float y1 = edges[k + 1 < n ? k + 1 : 0].startY;
        // One end of the height range is open, so a corner level with q that joins two rising
        // edges is counted once, and horizontal edges drop out.
        const bool spans = (q.y > y0 && q.y <= y1) || (y1 < q.y && q.y <= y0);
        if (spans && q.x > e.startX + (q.y - y0) * e.inverseSlope)
            odd = !odd;
    }
    // The starting value 1e6 is a squared distance here, so its root gives the cap; without edges
    // the result is -1000.
    const float distance = std::min(perpendicular, std::sqrt(cornerSquared));
    inside = odd;
    return inside ? distance : -distance;
}
