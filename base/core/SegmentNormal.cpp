/*
 * Computes the midpoint of a segment and its direction turned a quarter turn and scaled to length
 * one; the two free functions only forward to the struct.
 */
#include "base/core/SegmentNormal.h"

#include <cmath>

SegmentNormal::SegmentNormal(const DoublePoint& a, const DoublePoint& b)
{
    midX = (a.x + b.x) / 2.0;
    midY = (a.y + b.y) / 2.0;
    // For a = (0, 0) and b = (4, 0) this gives (0, 4), which is normalised to (0, 1).
    const double nx = -(b.y - a.y);
    const double ny = b.x - a.x;
    const double length = std::sqrt(nx * nx + ny * ny);
    // Nearly coincident points have no usable direction; the fixed normal (1, 0) avoids dividing
    // by zero.
    if (length < 1e-10) {
        normalX = 1.0;
        normalY = 0.0;
    } else {
        normalX = nx / length;
        normalY = ny / length;
    }
}

SegmentNormal segmentMidNormal(const DoublePoint& a, const DoublePoint& b)
{
    return SegmentNormal(a, b);
}

DoublePoint pointAlongNormal(const SegmentNormal& record, double t)
{
    return record.pointAt(t);
}
