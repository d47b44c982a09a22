#pragma once

#include <vector>

struct DoublePoint
{
    double x = 0.0;
    double y = 0.0;
    DoublePoint() = default;
    DoublePoint(double px, double py)
        : x(px)
        , y(py)
    {
    }
};

// B(t) = (1 - t)^2 P0 + 2t(1 - t) P1 + t^2 P2 for t in 0..1.
struct QuadraticBezierCurve
{
    DoublePoint points[3]; // start, control, end

    QuadraticBezierCurve() = default;
    QuadraticBezierCurve(const DoublePoint& p0, const DoublePoint& p1, const DoublePoint& p2)
        : points{p0, p1, p2}
    {
    }
    DoublePoint& operator[](int i) { return points[i]; }
    const DoublePoint& operator[](int i) const { return points[i]; }
    DoublePoint at(double t) const;
};

// A chain of quadratic curves, each starting where the previous one ends,
// describing one closed outline.
class QuadraticBezierConnectedCurveList
{
public:
    // What signedDistance computes: the inside flag only (0), the distance
    // inside only (1), outside only (2), or always (3).
    enum DistanceMode { InsideOnly = 0, DistanceInside = 1, DistanceOutside = 2, DistanceAlways = 3 };

    std::vector<QuadraticBezierCurve> curves;

    QuadraticBezierConnectedCurveList() = default;
    QuadraticBezierConnectedCurveList(const QuadraticBezierConnectedCurveList&) = default;
    QuadraticBezierConnectedCurveList& operator=(const QuadraticBezierConnectedCurveList&) = default;
    virtual ~QuadraticBezierConnectedCurveList() = default;

    void clear() { curves.clear(); }
    bool isEmpty() const { return curves.empty(); }
    // Closes the outline exactly when the new curve ends within 1e-8 of the
    // first curve's start.
    void append(const QuadraticBezierCurve& curve);
    // Scales by sx along the direction angle (radians), by sy across it.
    void scaleAlongAngle(double sx, double sy, double angle);
    // Positive inside, negative outside; an empty list gives -1e11, outside.
    double signedDistance(const DoublePoint& q, bool& inside) const;
    double signedDistance(const DoublePoint& q, int mode, bool& inside) const;

    // Aperture outlines, replacing the curves. Defined with the aperture
    // shapes of the lens blur.
    void makeHeart(float rotation);
    void makeCurvedBlades(int count, float rotation, float curvature);
};
