/*
 * Measures the signed distance from a point to an outline of quadratic Bezier curves. Crossings of
 * a horizontal ray, summed over the curves, tell inside from outside by even-odd parity; the
 * distance is the smallest over the curves, each found by solving a cubic for the nearest
 * parameter. Nearly straight curves take a separate path as segments in both steps. Growing and
 * scaling the outline change the control points alone, and nothing is cached, so queries follow at
 * once.
 */
#include "base/core/QuadraticBezierConnectedCurveList.h"

#include <algorithm>
#include <cmath>

#include "base/core/IntRect.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

double dot(double ax, double ay, double bx, double by)
{
    return ax * bx + ay * by;
}

// The cross product is twice the area of the control triangle. The limit is absolute, so a very
// small curve counts as straight even when it bends.
bool isStraight(const QuadraticBezierCurve& c)
{
    const DoublePoint& p0 = c[0];
    const DoublePoint& p1 = c[1];
    const DoublePoint& p2 = c[2];
    const double cross = (p2.x - p1.x) * (p0.y - p1.y) - (p0.x - p1.x) * (p2.y - p1.y);
    return std::fabs(cross) < 1e-5;
}

double polish(double t, double c3, double c2, double c1, double c0)
{
    // Two Newton steps bring the closed-form root to full double precision,
    // also near the boundary between one and three real roots.
    for (int i = 0; i < 2; ++i) {
        const double f = ((c3 * t + c2) * t + c1) * t + c0;
        const double d = (3.0 * c3 * t + 2.0 * c2) * t + c1;
        // At a double root the slope can vanish; the closed-form value is then kept instead of
        // dividing by zero.
        if (d == 0.0 || !std::isfinite(d))
            break;
        const double next = t - f / d;
        if (!std::isfinite(next))
            break;
        t = next;
    }
    return t;
}

// Real roots of c3 t^3 + c2 t^2 + c1 t + c0 = 0; returns their count.
int solveCubic(double c3, double c2, double c1, double c0, double roots[3])
{
    // Without a cubic term the divisions below would blow up, so the equation is solved as a
    // quadratic.
    if (std::fabs(c3) < 1e-16) {
        double r1 = 0.0, r2 = 0.0;
        const int n = solveQuadratic(c2, c1, c0, r1, r2);
        if (n <= 0)
            return 0;
        roots[0] = r1;
        roots[1] = r2;
        return n;
    }
    const double a = c2 / c3;
    const double b = c1 / c3;
    const double c = c0 / c3;
    // Substituting t = x - a/3 removes the square term and leaves x^3 + p x + r = 0; each root
    // found below has the shift taken off again.
    const double shift = a / 3.0;
    double p = b - a * a / 3.0;
    double r = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
    if (std::fabs(p * c3) < 1e-16)
        p = 0.0;
    if (std::fabs(r * c3) < 1e-16)
        r = 0.0;
    int n = 0;
    // This case also keeps the division by p cubed out of the w formula.
    if (p == 0.0) {
        roots[n++] = std::cbrt(-r) - shift;
    } else {
        // w = -cos 2phi of the trigonometric form: any p < 0 with w at or
        // above -1 has three real roots (r = 0 gives w = 1: 0 and +-sqrt(-p));
        // near -1 two of them meet, which the clamped angle covers.
        const double w = 1.0 + 27.0 * r * r / (2.0 * p * p * p);
        if (p < 0.0 && w >= -1.0000000000002) {
            const double m = 2.0 * std::sqrt(-p / 3.0);
            // For t^3 - t = 0, p = -1 and r = 0 give m = 1.1547, arg = 0 and theta = 30 degrees,
            // so the roots come out as 1, 0 and -1. Rounding can push the argument just past 1,
            // where acos would return NaN.
            const double arg = std::max(-1.0, std::min(1.0, 3.0 * r / (p * m)));
            const double theta = std::acos(arg) / 3.0;
            for (int k = 0; k < 3; ++k)
                roots[n++] = m * std::cos(theta - 2.0 * kPi * k / 3.0) - shift;
        } else {
            // One real root is left, given by Cardano's formula; a discriminant slightly below
            // zero from rounding is raised to 0 before the root.
            const double half = r / 2.0;
            const double disc = half * half + p * p * p / 27.0;
            const double sq = std::sqrt(std::max(0.0, disc));
            roots[n++] = std::cbrt(-half + sq) + std::cbrt(-half - sq) - shift;
        }
    }
    for (int i = 0; i < n; ++i)
        roots[i] = polish(roots[i], c3, c2, c1, c0);
    return n;
}

double distanceToCurve(const QuadraticBezierCurve& curve, const DoublePoint& q)
{
    const DoublePoint& p0 = curve[0];
    const DoublePoint& p1 = curve[1];
    const DoublePoint& p2 = curve[2];
    if (isStraight(curve)) {
        const double ex = p2.x - p0.x;
        const double ey = p2.y - p0.y;
        if (dot(q.x - p0.x, q.y - p0.y, ex, ey) < 0.0)
            return std::hypot(q.x - p0.x, q.y - p0.y);
        if (dot(ex, ey, q.x - p2.x, q.y - p2.y) > 0.0)
            return std::hypot(q.x - p2.x, q.y - p2.y);
        const double len = std::hypot(ex, ey);
        double ux = 1.0, uy = 0.0;
        if (len >= 1e-10) {
            ux = ex / len;
            uy = ey / len;
        }
        return std::fabs(uy * (q.x - p0.x) - ux * (q.y - p0.y));
    }
    // With a = p0 - 2 p1 + p2, d = p1 - p0 and e = p0 - q, the vector from q to the curve is a t^2
    // + 2 d t + e. The cubic is half the derivative of its squared length, so its roots are the
    // parameters where the distance can be smallest.
    const double ax = p0.x - 2.0 * p1.x + p2.x;
    const double ay = p0.y - 2.0 * p1.y + p2.y;
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double ex = p0.x - q.x;
    const double ey = p0.y - q.y;
    const double c3 = 2.0 * dot(ax, ay, ax, ay);
    const double c2 = 6.0 * dot(ax, ay, dx, dy);
    const double c1 = 4.0 * dot(dx, dy, dx, dy) + 2.0 * dot(ax, ay, ex, ey);
    const double c0 = 2.0 * dot(dx, dy, ex, ey);
    double roots[3];
    const int n = solveCubic(c3, c2, c1, c0, roots);
    // The ends are measured first because the nearest point may be an end where the derivative is
    // not zero.
    double best = std::min(std::hypot(q.x - p0.x, q.y - p0.y), std::hypot(q.x - p2.x, q.y - p2.y));
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(roots[i]))
            continue;
        // Roots outside 0 to 1 are clamped, which yields a point of the curve and so never a
        // distance that is too small.
        const DoublePoint b = curve.at(std::max(0.0, std::min(1.0, roots[i])));
        best = std::min(best, std::hypot(q.x - b.x, q.y - b.y));
    }
    return best;
}

// Counts where the curve meets the ray from q towards larger x, by solving for the parameters at
// height q.y and keeping those within 0 to 1 whose point is not left of q.
int crossings(const QuadraticBezierCurve& curve, const DoublePoint& q)
{
    const DoublePoint& p0 = curve[0];
    const DoublePoint& p1 = curve[1];
    const DoublePoint& p2 = curve[2];
    if (isStraight(curve)) {
        const double dy = p2.y - p0.y;
        // A level segment has no single crossing height, and dividing by dy would fail, so it adds
        // nothing.
        if (std::fabs(dy) <= 1e-16)
            return 0;
        const double t = (q.y - p0.y) / dy;
        return (t >= 0.0 && t <= 1.0 && p0.x + (p2.x - p0.x) * t > q.x) ? 1 : 0;
    }
    double r1 = 0.0, r2 = 0.0;
    const int n = solveQuadratic(p0.y - 2.0 * p1.y + p2.y, -2.0 * p0.y + 2.0 * p1.y, p0.y - q.y, r1, r2);
    if (n < 1)
        return 0;
    int count = 0;
    const double roots[2] = {r1, r2};
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        if (t >= 0.0 && t <= 1.0 && curve.at(t).x >= q.x)
            ++count;
    }
    return count;
}
} // namespace

DoublePoint QuadraticBezierCurve::at(double t) const
{
    const double u = 1.0 - t;
    return DoublePoint(u * u * points[0].x + 2.0 * t * u * points[1].x + t * t * points[2].x,
                       u * u * points[0].y + 2.0 * t * u * points[1].y + t * t * points[2].y);
}

// When the new curve ends within 1e-8 of the first curve's start, that start is moved onto the
// end, closing the outline exactly. The comparison runs before the push, so a single curve that
// closes on itself is left as it is.
void QuadraticBezierConnectedCurveList::append(const QuadraticBezierCurve& curve)
{
    if (!curves.empty()) {
        DoublePoint& start = curves.front()[0];
        if (std::hypot(start.x - curve[2].x, start.y - curve[2].y) < 1e-8)
            start = curve[2];
    }
    curves.push_back(curve);
}

// Moving the control points is enough: a Bezier curve under a linear map is the curve of the
// mapped points.
void QuadraticBezierConnectedCurveList::scaleAlongAngle(double sx, double sy, double angle)
{
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    for (QuadraticBezierCurve& curve : curves) {
        for (DoublePoint& p : curve.points) {
            const double u = (p.x * c + p.y * s) * sx;
            const double v = (-p.x * s + p.y * c) * sy;
            p.x = u * c - v * s;
            p.y = u * s + v * c;
        }
    }
}

double QuadraticBezierConnectedCurveList::signedDistance(const DoublePoint& q, bool& inside) const
{
    return signedDistance(q, DistanceAlways, inside);
}

// The side is found first and is set in every mode; the costlier distance is skipped, with 0
// returned, when the mode does not want it for that side. An empty list counts as far outside.
double QuadraticBezierConnectedCurveList::signedDistance(const DoublePoint& q, int mode, bool& inside) const
{
    if (curves.empty()) {
        inside = false;
        return -1e11;
    }
    int count = 0;
    for (const QuadraticBezierCurve& curve : curves)
        count += crossings(curve, q);
    // Parity makes the order and direction of the curves irrelevant: two crossings mean outside,
    // three inside.
    inside = (count % 2) != 0;
    if (mode == InsideOnly || (mode == DistanceInside && !inside) || (mode == DistanceOutside && inside))
        return 0.0;
    double distance = 1e11;
    for (const QuadraticBezierCurve& curve : curves)
        distance = std::min(distance, distanceToCurve(curve, q));
    return inside ? distance : -distance;
}
