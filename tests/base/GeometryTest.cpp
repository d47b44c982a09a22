/*
 * Checks the signed distance from a point to two kinds of outline, one of straight edges and one
 * of quadratic curves, and the midpoint and normal of a segment. Both outlines share a sign
 * convention: positive inside, negative outside, with the side also written to a bool passed by
 * reference. Points or curves are appended first, then queried or transformed in place, so later
 * checks see earlier transforms. Expected values are worked out by hand, except for the lens,
 * which is compared with brute-force sampling.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/core/PolygonOutline.h"
#include "base/core/QuadraticBezierConnectedCurveList.h"
#include "base/core/SegmentNormal.h"

namespace {
// Five points give four edges: the outline is closed by repeating the first point. Edge 1 is the
// right side, from (1, 0) to (1, 1), and point 2 is the corner (1, 1).
PolygonOutline unitSquare()
{
    PolygonOutline square;
    square.addPoint(0, 0);
    square.addPoint(1, 0);
    square.addPoint(1, 1);
    square.addPoint(0, 1);
    square.addPoint(0, 0);
    return square;
}
} // namespace

TEST(PolygonOutline, SignedDistance)
{
    // Starts as true so that the false below proves the call writes it even with no edge to
    // measure. A single point still makes no edge.
    bool inside = true;
    PolygonOutline empty;
    EXPECT_EQ(empty.signedDistance(PolygonPoint(0, 0), inside), -1000.0f);
    EXPECT_FALSE(inside);
    empty.addPoint(3, 3);
    EXPECT_EQ(empty.signedDistance(PolygonPoint(0, 0), inside), -1000.0f);

    const PolygonOutline square = unitSquare();
    ASSERT_EQ(square.edges.size(), 4u);
    EXPECT_FLOAT_EQ(square.edges[1].length, 1.0f);
    EXPECT_EQ(square.edges[0].inverseSlope, 0.0f); // horizontal
    EXPECT_FLOAT_EQ(square.signedDistance(PolygonPoint(0.5f, 0.5f), inside), 0.5f);
    EXPECT_TRUE(inside);
    EXPECT_FLOAT_EQ(square.signedDistance(PolygonPoint(2.0f, 0.5f), inside), -1.0f);
    EXPECT_FALSE(inside);
    EXPECT_FLOAT_EQ(square.signedDistance(PolygonPoint(0.75f, 0.9f), inside), 0.1f);
    // The nearest spot is the corner (1, 1), not a side, so the distance is sqrt(1 + 1).
    EXPECT_FLOAT_EQ(square.signedDistance(PolygonPoint(2.0f, 2.0f), inside), -std::sqrt(2.0f));
    EXPECT_EQ(square.signedDistance(PolygonPoint(5000.0f, 0.5f), inside), -1000.0f); // capped

    // Level with a corner where the outline goes on upward: counted once.
    PolygonOutline diamond;
    diamond.addPoint(0, -1);
    diamond.addPoint(1, 0);
    diamond.addPoint(0, 1);
    diamond.addPoint(-1, 0);
    diamond.addPoint(0, -1);
    // From the centre one corner lies level on either side. Counting it for both of its edges
    // would give an even number and report outside.
    diamond.signedDistance(PolygonPoint(0.0f, 0.0f), inside);
    EXPECT_TRUE(inside);
    diamond.signedDistance(PolygonPoint(-2.0f, 0.0f), inside);
    EXPECT_FALSE(inside);
    diamond.signedDistance(PolygonPoint(2.0f, 0.0f), inside);
    EXPECT_FALSE(inside);
}

TEST(PolygonOutline, Transform)
{
    PolygonOutline s = unitSquare();
    // With both factors 1 the angle must have no effect beyond rounding.
    s.transform(1.0f, 1.0f, 0.7f);
    const PolygonOutline original = unitSquare();
    for (size_t i = 0; i < s.points.size(); ++i) {
        EXPECT_NEAR(s.points[i].x, original.points[i].x, 1e-6f);
        EXPECT_NEAR(s.points[i].y, original.points[i].y, 1e-6f);
    }
    s.transform(2.0f, 3.0f, 0.0f);
    EXPECT_NEAR(s.points[2].x, 2.0f, 1e-6f);
    EXPECT_NEAR(s.points[2].y, 3.0f, 1e-6f);
    // Edge data must follow the points: the right side now runs from (2, 0) to (2, 3), and a stale
    // length would still read 1.
    EXPECT_NEAR(s.edges[1].length, 3.0f, 1e-6f);
    // Stretched along 45 degrees: (1, 1) doubles, (1, -1) stays.
    PolygonOutline d;
    d.addPoint(1, 1);
    d.addPoint(1, -1);
    d.transform(2.0f, 1.0f, float(M_PI / 4));
    EXPECT_NEAR(d.points[0].x, 2.0f, 1e-5f);
    EXPECT_NEAR(d.points[0].y, 2.0f, 1e-5f);
    EXPECT_NEAR(d.points[1].x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.points[1].y, -1.0f, 1e-5f);
}

TEST(QuadraticBezierConnectedCurveList, AppendClosesExactly)
{
    QuadraticBezierConnectedCurveList list;
    bool inside = true;
    EXPECT_EQ(list.signedDistance(DoublePoint(0, 0), inside), -1e11);
    EXPECT_FALSE(inside);

    const QuadraticBezierCurve first(DoublePoint(0, 0), DoublePoint(1, -1), DoublePoint(2, 0));
    list.append(first);
    EXPECT_EQ(list.curves[0][0].x, 0.0);
    list.append(QuadraticBezierCurve(DoublePoint(2, 0), DoublePoint(1, 1), DoublePoint(2e-8, 0)));
    EXPECT_EQ(list.curves[0][0].x, 0.0); // 2e-8 away: nothing moves
    // This end is 5e-9 from the start of the list, near enough to close it, while 2e-8 was not.
    // The exact comparison shows that the start takes over the end's value, leaving no gap.
    list.append(QuadraticBezierCurve(DoublePoint(2e-8, 0), DoublePoint(0, 0.5), DoublePoint(5e-9, 0)));
    EXPECT_EQ(list.curves[0][0].x, 5e-9); // moved onto the new end
}

TEST(QuadraticBezierConnectedCurveList, SignedDistance)
{
    QuadraticBezierConnectedCurveList arch;
    // This arch is y = 1 - x * x, with its apex at (0, 1), not at the control point. The radius of
    // curvature there is 0.5, so (0, 0.5) is where solutions for the nearest point merge, hence
    // the looser tolerance for it.
    arch.append(QuadraticBezierCurve(DoublePoint(-1, 0), DoublePoint(0, 2), DoublePoint(1, 0)));
    bool inside = false;
    EXPECT_NEAR(arch.signedDistance(DoublePoint(0, 2), inside), -1.0, 1e-12);
    EXPECT_FALSE(inside);
    EXPECT_NEAR(arch.signedDistance(DoublePoint(0, 0.5), inside), 0.5, 1e-9); // triple root at the apex
    EXPECT_TRUE(inside);
    // This mode still decides the side but returns 0 in place of the distance, so that 0 does not
    // mean the point is on the curve.
    EXPECT_EQ(arch.signedDistance(DoublePoint(0, 0.5), QuadraticBezierConnectedCurveList::InsideOnly, inside), 0.0);
    EXPECT_TRUE(inside);

    // A closed lens of two arches compared with a dense sampling of the curves.
    QuadraticBezierConnectedCurveList lens;
    lens.append(QuadraticBezierCurve(DoublePoint(-1, 0), DoublePoint(0, 1.5), DoublePoint(1, 0)));
    lens.append(QuadraticBezierCurve(DoublePoint(1, 0), DoublePoint(0, -1.5), DoublePoint(-1, 0)));
    const DoublePoint probes[] = {{0, 0.01}, {0.3, 0.2}, {-0.9, 0.05}, {1.5, 0.3}, {0, 2}, {-0.2, -0.6}, {0.95, -0.01}};
    for (const DoublePoint& q : probes) {
        double best = 1e300;
        for (const QuadraticBezierCurve& c : lens.curves)
            for (int i = 0; i <= 200000; ++i) {
                // Neighbouring samples are less than 2e-5 apart, and the probes lie well off the
                // curves, so the sampled minimum exceeds the true distance by far less than the
                // 1e-6 allowed.
                const DoublePoint b = c.at(i / 200000.0);
                best = std::min(best, std::hypot(b.x - q.x, b.y - q.y));
            }
        const double d = lens.signedDistance(q, inside);
        EXPECT_NEAR(std::fabs(d), best, 1e-6) << q.x << "," << q.y;
        EXPECT_EQ(d > 0, inside);
    }
    // Off the height of the shared corners (a ray through one meets it twice).
    lens.signedDistance(DoublePoint(0, 0.1), inside);
    EXPECT_TRUE(inside);
    lens.signedDistance(DoublePoint(0, 0), inside);
    EXPECT_FALSE(inside);
    lens.signedDistance(DoublePoint(1.5, 0.3), inside);
    EXPECT_FALSE(inside);

    // A straight horizontal piece never crosses the ray.
    QuadraticBezierConnectedCurveList flat;
    flat.append(QuadraticBezierCurve(DoublePoint(0, 1), DoublePoint(1, 1), DoublePoint(2, 1)));
    flat.signedDistance(DoublePoint(-1, 1), inside);
    EXPECT_FALSE(inside);
    EXPECT_NEAR(flat.signedDistance(DoublePoint(1, 3), inside), -2.0, 1e-12);

    lens.scaleAlongAngle(2.0, 1.0, 0.0);
    EXPECT_EQ(lens.curves[0][2].x, 2.0);
}

TEST(SegmentNormal, MidpointAndNormal)
{
    const SegmentNormal n = segmentMidNormal(DoublePoint(0, 0), DoublePoint(2, 0));
    EXPECT_EQ(n.midX, 1.0);
    EXPECT_EQ(n.midY, 0.0);
    EXPECT_EQ(n.normalX, 0.0);
    EXPECT_EQ(n.normalY, 1.0);
    const DoublePoint p = pointAlongNormal(n, 0.5);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 0.5);
    // A segment of no length has no direction, so a fixed unit normal is expected instead of a
    // division by zero.
    const SegmentNormal same = segmentMidNormal(DoublePoint(3, 3), DoublePoint(3, 3));
    EXPECT_EQ(same.normalX, 1.0);
    EXPECT_EQ(same.normalY, 0.0);
}
