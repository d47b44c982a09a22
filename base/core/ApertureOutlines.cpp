// Outlines of the lens-blur apertures, in unit coordinates (centre (0, 0),
// y up, blade vertices on the unit circle).
#include "base/core/PolygonOutline.h"
#include "base/core/QuadraticBezierConnectedCurveList.h"
#include "base/core/SegmentNormal.h"

#include <algorithm>
#include <cmath>

// Writes 2 x count + 1 points: each vertex followed by one point for its side, then the first
// vertex again to close the outline. Five blades give 11 points; a count below 1 leaves the
// outline empty.
void PolygonOutline::makeBladePolygon(int count, float rotation, float curvature)
{
    clear();
    if (count < 1)
        return;
    const float step = 6.2831855f / float(count);
    std::vector<PolygonPoint> vertex(static_cast<size_t>(count));
    std::vector<PolygonPoint> arc(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float angle = float(i) * step + rotation;
        vertex[size_t(i)] = PolygonPoint(std::cos(angle), std::sin(angle));
        arc[size_t(i)] = PolygonPoint(std::cos(angle + 0.5f * step), std::sin(angle + 0.5f * step));
    }
    const float m = curvature;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const PolygonPoint& a = vertex[size_t(i)];
        const PolygonPoint& b = vertex[size_t(j)];
        const PolygonPoint mid((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        PolygonPoint side;
        if (m >= 0.0f) {
            // Slides the side point from the middle of the chord towards the arc. Curvature 0
            // keeps the side straight; 1 puts the point on the unit circle, which makes a regular
            // polygon with twice as many corners.
            side = PolygonPoint(mid.x + (arc[size_t(i)].x - mid.x) * m, mid.y + (arc[size_t(i)].y - mid.y) * m);
        } else {
            // Negative curvature draws the side point towards the centre: at -1 the factor is 0.1,
            // so the sides fold in to a star without reaching the centre.
            const float f = m * 0.9f + 1.0f;
            side = PolygonPoint(mid.x * f, mid.y * f);
        }
        addPoint(a);
        addPoint(side);
    }
    addPoint(vertex[0]);
}

// Makes one curve per side. The modulo ends the last curve on vertex 0, so the outline closes
// without an extra element.
void QuadraticBezierConnectedCurveList::makeCurvedBlades(int count, float rotation, float curvature)
{
    clear();
    if (count < 1)
        return;
    const double step = 6.283185308 / double(float(count));
    const double rot = double(rotation);
    const double m = double(curvature);
    std::vector<DoublePoint> vertex(static_cast<size_t>(count));
    std::vector<DoublePoint> arc(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double angle = double(i) * step + rot;
        vertex[size_t(i)] = DoublePoint(std::cos(angle), std::sin(angle));
        arc[size_t(i)] = DoublePoint(std::cos(angle + 0.5 * step), std::sin(angle + 0.5 * step));
    }
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const DoublePoint& a = vertex[size_t(i)];
        const DoublePoint& b = vertex[size_t(j)];
        const DoublePoint mid((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
        DoublePoint control;
        if (m >= 0.0) {
            // At its middle a quadratic curve lies at (a + b) / 4 + control / 2, only half-way to
            // its control point. The doubled offset makes up for that: at curvature 1 the control
            // is 2 x arc - mid, and the curve's middle falls exactly on the arc point.
            control = DoublePoint(mid.x + (2.0 * arc[size_t(i)].x - 2.0 * mid.x) * m,
                                  mid.y + (2.0 * arc[size_t(i)].y - 2.0 * mid.y) * m);
        } else {
            // At -1 the control sits at 0.2 of the chord's middle, which puts the middle of the
            // curve at 0.6 of it.
            const double f = m * 0.8 + 1.0;
            control = DoublePoint(mid.x * f, mid.y * f);
        }
        append(QuadraticBezierCurve(a, control, b));
    }
}

void QuadraticBezierConnectedCurveList::makeHeart(float rotation)
{
    clear();
    // Each row holds x, y and the bulge of the side from this point to the next. Mirrored sides
    // therefore share a bulge across different rows: 0 and 7, 1 and 6, 2 and 5, 3 and 4.
    static const double table[8][3] = {
        {0.0, 0.7, 0.15}, {-0.5, 1.0, 0.2}, {-1.0, 0.5, 0.05}, {-1.0, 0.0, 0.3},
        {0.0, -1.0, 0.3}, {1.0, 0.0, 0.05}, {1.0, 0.5, 0.2},   {0.5, 1.0, 0.15},
    };
    double maxR = 0.0;
    for (const auto& row : table)
        maxR = std::max(maxR, std::sqrt(row[0] * row[0] + row[1] * row[1]));
    // The tiny extra turn means that at rotation 0 the side from (-1, 0.5) to (-1, 0) is not
    // exactly vertical.
    const double theta = double(rotation) + 1e-7;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Brings the farthest table point to radius 0.9: maxR is about 1.118, so k is about 0.805. The
    // bulges are not scaled.
    const double k = 0.9 / maxR;
    DoublePoint p[8];
    for (int i = 0; i < 8; ++i) {
        const double x = table[i][0];
        const double y = table[i][1];
        p[i] = DoublePoint((c * x - s * y) * k, (s * x + c * y) * k);
    }
    for (int i = 0; i < 8; ++i) {
        const int j = (i + 1) % 8;
        const SegmentNormal n(p[i], p[j]);
        // The points run counter-clockwise, so minus the left normal lies
        // outside the side.
        append(QuadraticBezierCurve(p[i], n.pointAt(-table[i][2]), p[j]));
    }
}
