#pragma once

#include "base/core/QuadraticBezierConnectedCurveList.h"

// Midpoint and unit left-hand normal of a segment, for placing the control
// points of curved outlines.
struct SegmentNormal
{
    double midX = 0.0;
    double midY = 0.0;
    double normalX = 1.0;
    double normalY = 0.0;

    SegmentNormal() = default;
    SegmentNormal(const DoublePoint& a, const DoublePoint& b);
    DoublePoint pointAt(double t) const { return DoublePoint(midX + t * normalX, midY + t * normalY); }
};

SegmentNormal segmentMidNormal(const DoublePoint& a, const DoublePoint& b);
DoublePoint pointAlongNormal(const SegmentNormal& record, double t);
