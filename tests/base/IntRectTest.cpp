/*
 * Checks integer rectangles, whose right and bottom edges are exclusive, along with a few numeric
 * helpers. Set operations, scaling, point mapping and rotation are compared with results worked
 * out by hand. The splitting functions are checked twice: small cases against exact lists, since
 * the order of tiles matters, and larger ones by counting how often each pixel is covered. Empty
 * rectangles run through all of this, because several operations treat them specially.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/core/IntRect.h"

namespace {
// The call's parentheses keep the commas of the braced list from splitting the macro arguments of
// EXPECT_EQ.
std::vector<IntRect> rects(std::initializer_list<IntRect> list)
{
    return std::vector<IntRect>(list);
}

// Non-empty tiles cover the rectangle exactly once.
void expectExactCover(const IntRect& area, const RectList& tiles)
{
    // An inverted rectangle has a negative size, which would turn into a huge count in the
    // allocation below.
    if (area.isEmpty())
        return;
    std::vector<int> hits(size_t(area.width()) * size_t(area.height()), 0);
    for (const IntRect& t : tiles) {
        if (t.isEmpty())
            continue;
        // Has to come before the counting: a pixel outside the area would index outside the
        // vector. A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(t.isInside(area)) << t.left << "," << t.top << "," << t.right << "," << t.bottom;
        for (int y = t.top; y < t.bottom; ++y)
            for (int x = t.left; x < t.right; ++x)
                ++hits[size_t(y - area.top) * size_t(area.width()) + size_t(x - area.left)];
    }
    // A count of 0 is a gap, and 2 or more is an overlap.
    for (int h : hits)
        ASSERT_EQ(h, 1);
}
} // namespace

TEST(IntRect, IntersectionAndUnion)
{
    // No overlap gives the all-zero rectangle, not an inverted one such as (20, 20, 10, 10).
    EXPECT_EQ(IntRect(0, 0, 10, 10).intersected(IntRect(20, 20, 30, 30)), IntRect(0, 0, 0, 0));
    EXPECT_EQ(IntRect(0, 0, 10, 10).intersected(IntRect(10, 0, 20, 10)), IntRect(0, 0, 0, 0)); // shared edge
    EXPECT_EQ(IntRect(0, 0, 10, 10).intersected(IntRect(5, -5, 15, 5)), IntRect(5, 0, 10, 5));
    IntRect r(0, 0, 10, 10);
    r.intersect(IntRect(3, 4, 30, 5));
    EXPECT_EQ(r, IntRect(3, 4, 10, 5));

    // An empty rectangle adds nothing to a union, wherever it lies. Without that rule the result
    // would stretch to (3, 3, 10, 10).
    EXPECT_EQ(IntRect(3, 3, 3, 3).united(IntRect(5, 5, 10, 10)), IntRect(5, 5, 10, 10));
    EXPECT_EQ(IntRect(1, 1, 1, 1).united(IntRect(7, 7, 2, 2)), IntRect(7, 7, 2, 2)); // both empty: the second
    EXPECT_EQ(IntRect(5, 5, 10, 10).united(IntRect(9, 9, 9, 9)), IntRect(5, 5, 10, 10));
    EXPECT_EQ(IntRect(0, 0, 2, 2).united(IntRect(5, -1, 6, 1)), IntRect(0, -1, 6, 2));
    // Equality compares coordinates, so two empty rectangles can differ.
    EXPECT_NE(IntRect(1, 1, 1, 1), IntRect(2, 2, 2, 2));
}

TEST(IntRect, ConstructionInsideAndModifiers)
{
    EXPECT_EQ(IntRect(IntPoint(1, 2), IntPoint(3, 4)), IntRect(1, 2, 3, 4));
    IntRect r(1, 2, 3, 4);
    r.setBottomRight(IntPoint(9, 8));
    EXPECT_EQ(r, IntRect(1, 2, 9, 8));
    r.clear();
    EXPECT_EQ(r, IntRect());
    EXPECT_TRUE(IntRect(5, 5, 5, 9).isEmpty());
    EXPECT_TRUE(IntRect(6, 5, 5, 9).isEmpty());
    EXPECT_FALSE(IntRect(4, 5, 5, 9).isEmpty());

    // An empty rectangle has no pixel that could be outside, so its position does not matter.
    EXPECT_TRUE(IntRect(100, 100, 100, 200).isInside(IntRect(0, 0, 1, 1))); // empty
    EXPECT_TRUE(IntRect(1, 1, 9, 9).isInside(IntRect(0, 0, 10, 10)));
    EXPECT_TRUE(IntRect(0, 0, 10, 10).isInside(IntRect(0, 0, 10, 10)));
    EXPECT_FALSE(IntRect(1, 1, 11, 9).isInside(IntRect(0, 0, 10, 10)));

    EXPECT_EQ(IntRect(2, 2, 4, 4).inflated(2), IntRect(0, 0, 6, 6));
    EXPECT_EQ(IntRect(2, 2, 6, 6).inflated(-1), IntRect(3, 3, 5, 5));
    IntRect o(0, 0, 2, 2);
    o.offset(IntPoint(3, -1));
    EXPECT_EQ(o, IntRect(3, -1, 5, 1));
    // Scaling multiplies the coordinates, so it also moves a rectangle that does not start at the
    // origin: the corner (1, -2) goes to (3, -6).
    IntRect s(1, -2, 3, 4);
    s.scale(3);
    EXPECT_EQ(s, IntRect(3, -6, 9, 12));
    // Each edge is rounded by floor(v + 0.5): 1 gives floor(1.0) = 1 and 3 gives floor(2.0) = 2.
    EXPECT_EQ(IntRect(1, 1, 3, 3).scaled(0.5), IntRect(1, 1, 2, 2));
    EXPECT_EQ(IntRect(10, 10, 20, 20).scaled(0.5, 2.0), IntRect(5, 20, 10, 40));
    EXPECT_EQ(IntRect(-3, -3, 3, 3).scaled(0.5), IntRect(-1, -1, 2, 2)); // floor(-1.5 + 0.5) = -1
}

TEST(IntRect, ScaledToFit)
{
    IntRect out;
    // An arbitrary value, there to show that fitting an empty rectangle leaves the scale alone
    // while the output still becomes the whole box.
    double scale = 7.0;
    const int box[2] = {50, 40};
    IntRect().scaledToFit(box, out, scale);
    EXPECT_EQ(out, IntRect(0, 0, 50, 40));
    EXPECT_EQ(scale, 7.0); // untouched for an empty rectangle

    IntRect(0, 0, 200, 100).scaledToFit(box, out, scale);
    // The smaller ratio wins: 50 / 200 = 0.25 against 40 / 100 = 0.4. The height is then 100 *
    // 0.25 = 25.
    EXPECT_DOUBLE_EQ(scale, 0.25);
    EXPECT_EQ(out, IntRect(0, 0, 50, 25));

    // A sliver keeps at least one pixel each way.
    const auto fit = IntRect(0, 0, 10000, 1).scaledToFit(50, 40);
    // The scale is 50 / 10000 = 0.005, which would leave the height at 0 without the minimum of
    // one pixel.
    EXPECT_EQ(fit.first, IntRect(0, 0, 50, 1));
    EXPECT_DOUBLE_EQ(fit.second, 0.005);
    EXPECT_EQ(IntRect(0, 0, 1, 10000).scaledToFit(50, 40).first, IntRect(0, 0, 1, 40));
}

TEST(IntRect, ClampAndMirrorPoints)
{
    const IntRect r(0, 0, 10, 10);
    struct Case
    {
        IntPoint in;
        IntPoint clamped;
        IntPoint mirrored;
    };
    // Clamping stops at 9, the last pixel inside. Mirroring turns about the edge pixel without
    // repeating it: -1 gives 1, and 10 gives 2 * 9 - 10 = 8. It reflects once and then clamps, so
    // -25 becomes 25 and ends at 9.
    const Case cases[] = {
        {IntPoint(-5, 100), IntPoint(0, 9), IntPoint(5, 0)}, // 100 reflects to -82, clamped to 0
        {IntPoint(-1, 3), IntPoint(0, 3), IntPoint(1, 3)},   {IntPoint(10, 3), IntPoint(9, 3), IntPoint(8, 3)},
        {IntPoint(-25, 3), IntPoint(0, 3), IntPoint(9, 3)},  {IntPoint(4, 5), IntPoint(4, 5), IntPoint(4, 5)},
        {IntPoint(3, -2), IntPoint(3, 0), IntPoint(3, 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.clampPoint(c.in), c.clamped) << c.in.x << "," << c.in.y;
        EXPECT_EQ(r.mirrorPoint(c.in), c.mirrored) << c.in.x << "," << c.in.y;
    }
}

TEST(IntRect, TilesFromTheWorkedExamples)
{
    EXPECT_EQ(IntRect(0, 0, 100, 100).splitIntoTiles(4),
              rects({{0, 0, 50, 50}, {50, 0, 100, 50}, {0, 50, 50, 100}, {50, 50, 100, 100}}));
    // Five tiles are a 2 x 2 grid plus a strip for the odd one. The strip is 20 high, so its 100 *
    // 20 pixels equal the 50 * 40 of the others.
    EXPECT_EQ(IntRect(0, 0, 100, 100).splitIntoTiles(5),
              rects({{0, 0, 50, 40}, {50, 0, 100, 40}, {0, 40, 50, 80}, {50, 40, 100, 80}, {0, 80, 100, 100}}));
    // Seven tiles are a 2 x 3 grid plus a strip, here on the right and last in the list. The
    // heights 3, 3 and 4 show the last row taking up the remainder.
    EXPECT_EQ(
        IntRect(0, 0, 10, 10).splitIntoTiles(7),
        rects({{0, 0, 4, 3}, {4, 0, 8, 3}, {0, 3, 4, 6}, {4, 3, 8, 6}, {0, 6, 4, 10}, {4, 6, 8, 10}, {8, 0, 10, 10}}));
    EXPECT_EQ(IntRect(0, 0, 90, 90).splitIntoTiles(3), rects({{0, 0, 90, 30}, {0, 30, 90, 60}, {0, 60, 90, 90}}));

    // 58 tiles of 341 x 69: a 19 x 3 grid of 17 x 23 tiles with the last
    // column stretched, and one empty tile left over.
    const IntRect wide(0, 0, 341, 69);
    const RectList tiles = wide.splitIntoTiles(58);
    ASSERT_EQ(tiles.size(), 58u);
    EXPECT_EQ(tiles[0], IntRect(0, 0, 17, 23));
    // Tiles run row by row, so index 18 ends the first row of 19. It starts at 18 * 17 = 306 and
    // reaches to 341, 35 wide instead of 17.
    EXPECT_EQ(tiles[18], IntRect(306, 0, 341, 23));
    EXPECT_EQ(tiles[56], IntRect(306, 46, 341, 69));
    // The grid makes 19 * 3 = 57 tiles and its rows use up the height, 3 * 23 = 69, so the 58th is
    // a strip of no height.
    EXPECT_EQ(tiles[57], IntRect(0, 69, 341, 69));
    EXPECT_TRUE(tiles[57].isEmpty());
    expectExactCover(wide, tiles);
}

TEST(IntRect, TileEdgeCases)
{
    EXPECT_EQ(IntRect(5, 5, 5, 5).splitIntoTiles(1), rects({{5, 5, 5, 5}}));
    const RectList flat = IntRect(0, 0, 100, 0).splitIntoTiles(6);
    ASSERT_EQ(flat.size(), 6u);
    for (const IntRect& t : flat)
        EXPECT_TRUE(t.isEmpty());
    // More tiles than pixels: still the count asked for, covering once.
    const RectList many = IntRect(3, 4, 5, 6).splitIntoTiles(9);
    // Four pixels can fill at most four tiles, so at least five of the nine are empty. Callers
    // that want a fixed number of tiles must expect that.
    EXPECT_EQ(many.size(), 9u);
    expectExactCover(IntRect(3, 4, 5, 6), many);
}

TEST(IntRect, TilesAlwaysCoverOnce)
{
    const IntRect areas[] = {{0, 0, 1000, 700}, {-40, 13, 37, 300}, {0, 0, 1, 1000}, {7, 7, 600, 9}, {0, 0, 64, 64}};
    for (const IntRect& area : areas) {
        for (unsigned count : {1u, 2u, 3u, 5u, 7u, 8u, 12u, 13u, 16u, 31u, 64u, 97u}) {
            const RectList tiles = area.splitIntoTiles(count);
            // The count has to be exact even when some tiles are empty, which the cover check
            // alone would not notice because it skips them.
            ASSERT_EQ(tiles.size(), count);
            expectExactCover(area, tiles);
        }
    }
}

TEST(IntRect, RowsAndSquares)
{
    // Rows are 10 / 3 = 3 high and the last one takes the remainder, 4.
    EXPECT_EQ(IntRect(0, 0, 5, 10).splitIntoRows(3), rects({{0, 0, 5, 3}, {0, 3, 5, 6}, {0, 6, 5, 10}}));
    // Here 2 / 4 is 0, so the first three rows are empty and the last holds everything.
    const RectList thin = IntRect(0, 0, 5, 2).splitIntoRows(4);
    ASSERT_EQ(thin.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(thin[size_t(i)].isEmpty());
    EXPECT_EQ(thin[3], IntRect(0, 0, 5, 2));

    // Squares start at the bottom left: the row from 200 to 700 comes first and the 200 left over
    // ends up at the top. Across, the remainder is on the right.
    EXPECT_EQ(IntRect(0, 0, 1200, 700).splitIntoSquares(500), rects({{0, 200, 500, 700},
                                                                     {500, 200, 1000, 700},
                                                                     {1000, 200, 1200, 700},
                                                                     {0, 0, 500, 200},
                                                                     {500, 0, 1000, 200},
                                                                     {1000, 0, 1200, 200}}));
    // Unlike splitIntoTiles, an empty area gives an empty list here, not empty pieces.
    EXPECT_TRUE(IntRect(0, 0, 0, 700).splitIntoSquares(500).empty());
    EXPECT_EQ(IntRect(10, 10, 20, 20).splitIntoSquares(10), rects({{10, 10, 20, 20}}));
    expectExactCover(IntRect(-3, 5, 1001, 777), IntRect(-3, 5, 1001, 777).splitIntoSquares(128));
}

TEST(IntRect, Difference)
{
    const IntRect a(0, 0, 10, 10);
    EXPECT_TRUE(subtractRect(a, a).empty());
    EXPECT_EQ(subtractRect(a, IntRect(20, 20, 30, 30)), rects({a}));
    // Nothing is cut away here, yet the result is not the rectangle itself: an empty one leaves no
    // pieces.
    EXPECT_TRUE(subtractRect(IntRect(5, 5, 5, 5), IntRect(20, 20, 30, 30)).empty());
    // The four pieces go round the hole like a pinwheel, each covering one corner of the area, so
    // no pixel is listed twice.
    EXPECT_EQ(subtractRect(a, IntRect(3, 3, 6, 6)),
              rects({{0, 0, 6, 3}, {6, 0, 10, 6}, {3, 6, 10, 10}, {0, 3, 3, 10}})); // top, right, bottom, left
    EXPECT_EQ(subtractRect(a, IntRect(-5, -5, 5, 15)), rects({{5, 0, 10, 10}}));
    RectList pieces = subtractRect(a, IntRect(2, 7, 8, 12));
    // With the part cut away put back, the pieces must cover the area exactly once. The cutter
    // reaches beyond the bottom, so its intersection is used, not the cutter itself.
    pieces.push_back(a.intersected(IntRect(2, 7, 8, 12)));
    expectExactCover(a, pieces);
}

TEST(IntRect, RotatedBoundingRect)
{
    IntRect r(1, 2, 5, 7);
    r.rotatedBoundingRect(0.0, IntPoint(3, 3));
    EXPECT_EQ(r, IntRect(1, 2, 5, 7));
    IntRect q(0, 0, 4, 2);
    q.rotatedBoundingRect(M_PI / 2, IntPoint(0, 0));
    EXPECT_EQ(q, IntRect(-2, 0, 1, 4)); // floor(-2), ceil(tiny) = 1 from rounding of cos
    IntRect d(-1, -1, 1, 1);
    d.rotatedBoundingRect(M_PI / 4, IntPoint(0, 0));
    // The turned corners lie sqrt(2), about 1.41, from the centre, and the box is rounded outward
    // to 2.
    EXPECT_EQ(d, IntRect(-2, -2, 2, 2));
}

TEST(IntRect, NumericHelpers)
{
    // The % operator would give -1 here, while this helper stays in 0 to 6.
    EXPECT_EQ(positiveModulo(-1, 7), 6);
    EXPECT_EQ(positiveModulo(7, 7), 0);
    EXPECT_EQ(positiveModulo(-14, 7), 0);
    EXPECT_EQ(positiveModulo(23, 7), 2);
    EXPECT_FLOAT_EQ(positiveModuloF(-0.25f, 1.0f), 0.75f);
    EXPECT_FLOAT_EQ(positiveModuloF(2.5f, 1.0f), 0.5f);
    const float almost = positiveModuloF(-1e-9f, 1.0f); // the sum lands on 1: 0, never 1
    EXPECT_GE(almost, 0.0f);
    EXPECT_LT(almost, 1.0f);

    struct Case
    {
        double a, b, c;
        int n;
        double r1, r2;
    };
    // The count is -1 when neither a nor b contains the unknown and 0 when there is no real root.
    // A double root counts once but fills both outputs, two roots come with the larger first, and
    // a = 0 is solved as a linear equation.
    const Case cases[] = {
        {0, 0, 1, -1, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, -2, 1, 1, 1, 1}, {1, 0, -4, 2, 2, -2}, {0, 2, -4, 1, 2, 0},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that both outputs are written in all these cases, with 0 where
        // there is no root.
        double r1 = 99, r2 = 99;
        EXPECT_EQ(solveQuadratic(c.a, c.b, c.c, r1, r2), c.n);
        EXPECT_DOUBLE_EQ(r1, c.r1);
        EXPECT_DOUBLE_EQ(r2, c.r2);
    }
}
