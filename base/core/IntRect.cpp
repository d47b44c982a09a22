/*
 * Does the arithmetic on half-open integer rectangles (clipping, uniting, scaling, tiling,
 * rotation) together with a few small numeric helpers. Results depend on the arguments and the
 * rectangle alone, with no state kept between calls. Clipping is the base that square tiling,
 * subtraction and the source-region calculation build on, and they rely on it returning an
 * all-zero rectangle when nothing overlaps. The scaling and fitting functions share one rounding
 * rule. Tile splitting calls itself on whatever strip its regular grid leaves over.
 */
#include "base/core/IntRect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/core/ResampleFilter.h"

bool IntRect::isInside(const IntRect& outer) const
{
    // An empty rectangle counts as inside any other, even when its coordinates lie far outside.
    if (isEmpty())
        return true;
    return top >= outer.top && left >= outer.left && outer.bottom >= bottom && outer.right >= right;
}

void IntRect::inflate(int d)
{
    // A negative d shrinks. Edges may then cross, as 0..4 with d = -3 becomes 3..1, which
    // isEmpty() reports as empty.
    left -= d;
    top -= d;
    right += d;
    bottom += d;
}

IntRect IntRect::inflated(int d) const
{
    IntRect r(*this);
    r.inflate(d);
    return r;
}

void IntRect::intersect(const IntRect& other)
{
    *this = intersected(other);
}

// Rectangles that merely touch do not overlap. The empty result is always (0, 0, 0, 0), so its
// position says nothing about where the inputs were.
IntRect IntRect::intersected(const IntRect& other) const
{
    const int32_t newTop = std::max(top, other.top);
    const int32_t newBottom = std::min(bottom, other.bottom);
    if (newTop >= newBottom)
        return IntRect();
    const int32_t newLeft = std::max(left, other.left);
    const int32_t newRight = std::min(right, other.right);
    if (newLeft >= newRight)
        return IntRect();
    return IntRect(newLeft, newTop, newRight, newBottom);
}

IntRect IntRect::united(const IntRect& other) const
{
    // Empty operands are skipped so that their coordinates, often 0, do not stretch the result
    // towards them.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    return IntRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                   std::max(bottom, other.bottom));
}

void IntRect::offset(const IntPoint& d)
{
    left += d.x;
    right += d.x;
    top += d.y;
    bottom += d.y;
}

IntRect IntRect::offsetted(const IntPoint& d) const
{
    IntRect r(*this);
    r.offset(d);
    return r;
}

void IntRect::scale(int f)
{
    left *= f;
    top *= f;
    right *= f;
    bottom *= f;
}

namespace {
// Halves round towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
// Since an edge's result depends only on its own coordinate, rectangles sharing an edge still
// share it after scaling.
int32_t roundScaled(int32_t c, double f)
{
    return static_cast<int32_t>(std::floor(double(c) * f + 0.5));
}
} // namespace

IntRect IntRect::scaled(double f) const
{
    return scaled(f, f);
}

IntRect IntRect::scaled(double fx, double fy) const
{
    return IntRect(roundScaled(left, fx), roundScaled(top, fy), roundScaled(right, fx), roundScaled(bottom, fy));
}

void IntRect::scaledToFit(const int size[2], IntRect& out, double& scale) const
{
    if (isEmpty()) {
        out = IntRect(0, 0, size[0], size[1]);
        return;
    }
    scale = std::min(double(size[0]) / double(width()), double(size[1]) / double(height()));
    // The position is scaled along with the size, so out does not start at the origin unless this
    // rectangle does.
    out = scaled(scale);
    // Rounding can flatten a thin rectangle: 1000 x 1 at the origin fitted into 100 x 100 has
    // scale 0.1, and its bottom edge becomes floor(0.6) = 0. It is widened to one pixel here.
    if (out.width() < 1)
        out.right = out.left + 1;
    if (out.height() < 1)
        out.bottom = out.top + 1;
}

std::pair<IntRect, double> IntRect::scaledToFit(int targetWidth, int targetHeight) const
{
    const int size[2] = {targetWidth, targetHeight};
    // The factor needs its 1.0 beforehand, because the overload does not write scale for an empty
    // rectangle.
    std::pair<IntRect, double> result(IntRect(), 1.0);
    scaledToFit(size, result.first, result.second);
    return result;
}

// The last valid coordinate is right - 1, as the right edge is outside. The rectangle must not be
// empty, or there is no pixel inside to return.
IntPoint IntRect::clampPoint(const IntPoint& p) const
{
    IntPoint r;
    r.x = p.x < left ? left : std::min(p.x, right - 1);
    r.y = p.y < top ? top : std::min(p.y, bottom - 1);
    return r;
}

IntPoint IntRect::mirrorPoint(const IntPoint& p) const
{
    IntPoint r = p;
    // Reflection about the edge pixel, which is not repeated.
    if (p.x < left)
        r.x = 2 * left - p.x;
    else if (p.x > right - 1)
        r.x = 2 * (right - 1) - p.x;
    if (p.y < top)
        r.y = 2 * top - p.y;
    else if (p.y > bottom - 1)
        r.y = 2 * (bottom - 1) - p.y;
    // Only one reflection is made. With left 0 and right 10, x = -2 becomes 2 and x = 11 becomes
    // 7, but x = -15 becomes 15, still outside, and is clamped to 9.
    if (contains(r))
        return r;
    return clampPoint(r);
}

namespace {
float squareness(uint32_t p, uint32_t q)
{
    const float a = float(p);
    const float b = float(q);
    const float larger = std::max(a, b);
    // A zero-sized rectangle has no shape to keep; 0 avoids 0 / 0.
    if (larger == 0.0f)
        return 0.0f;
    return std::min(a, b) / larger;
}
} // namespace

// Returns exactly count rectangles: a grid of cols x rows, then the remainder cut from a strip
// beside it. For 100 x 100 and count 5 the grid is 2 x 2 with tiles of 50 x 40, and the fifth tile
// is the 100 x 20 strip below, so each has 2000 pixels.
RectList IntRect::splitIntoTiles(unsigned count) const
{
    if (count == 0)
        return RectList();
    if (count == 1)
        return RectList{*this};

    const uint32_t W = uint32_t(right - left);
    const uint32_t H = uint32_t(bottom - top);

    uint32_t cols = 1;
    uint32_t rows = 1;
    for (;;) {
        // Compares the cell shape after adding a row with that after adding a column and grows the
        // squarer way, or the other way if that would exceed count. The loop ends when neither
        // fits, which leaves a remainder smaller than both cols and rows.
        const float rowSquareness = squareness(W / cols, H / (rows + 1));
        const float colSquareness = squareness(W / (cols + 1), H / rows);
        const bool preferRows = colSquareness <= rowSquareness;
        if (preferRows) {
            if ((rows + 1) * cols <= count)
                ++rows;
            else if (rows * (cols + 1) <= count)
                ++cols;
            else
                break;
        } else {
            if ((cols + 1) * rows <= count)
                ++cols;
            else if (cols * (rows + 1) <= count)
                ++rows;
            else
                break;
        }
    }

    const uint32_t remainder = count - cols * rows;
    const bool rowsNext = squareness(W / (cols + 1), H / rows) <= squareness(W / cols, H / (rows + 1));

    const uint32_t area = W * H; // 32-bit, as the callers' limit promises
    // The share of one tile. Grid tiles get about this area instead of filling the rectangle,
    // which leaves the strip room for tiles of similar size.
    const uint32_t target = area / count;
    uint32_t tileW = 0;
    uint32_t tileH = 0;
    if (rowsNext) {
        tileW = W / cols;
        tileH = tileW == 0 ? 0 : std::min(H, target / tileW);
    } else {
        tileH = H / rows;
        tileW = tileH == 0 ? 0 : std::min(W, target / tileH);
    }

    RectList tiles;
    tiles.reserve(count);
    IntRect covered;
    bool anyCovered = false;
    int32_t maxRight = left;
    int32_t maxBottom = top;
    for (uint32_t j = 0; j < rows; ++j) {
        for (uint32_t i = 0; i < cols; ++i) {
            IntRect t;
            // The sums are made in 64 bits and clamped to the rectangle, so no tile reaches beyond
            // it.
            t.left = int32_t(std::min<int64_t>(int64_t(left) + int64_t(i) * tileW, right));
            t.right = int32_t(std::min<int64_t>(int64_t(t.left) + tileW, right));
            t.top = int32_t(std::min<int64_t>(int64_t(top) + int64_t(j) * tileH, bottom));
            t.bottom = int32_t(std::min<int64_t>(int64_t(t.top) + tileH, bottom));
            if (i == 0 && j == 0) {
                maxRight = t.right;
                maxBottom = t.bottom;
            } else {
                maxRight = std::max(maxRight, t.right);
                maxBottom = std::max(maxBottom, t.bottom);
            }
            // Empty tiles, which occur when count exceeds the pixels available, stay in the list
            // to keep its length but do not count as covered.
            if (!t.isEmpty()) {
                covered = anyCovered ? covered.united(t) : t;
                anyCovered = true;
            }
            tiles.push_back(t);
        }
    }

    // Integer division leaves a few pixels at the far edges, and the outermost tiles are stretched
    // over them. The side facing the remainder strip is left alone, since stretching there would
    // overlap the strip.
    const bool extendBottom = remainder == 0 || !rowsNext;
    const bool extendRight = remainder == 0 || rowsNext;
    for (IntRect& t : tiles) {
        if (extendBottom && t.bottom == maxBottom)
            t.bottom = bottom;
        if (extendRight && t.right == maxRight)
            t.right = right;
    }

    if (remainder > 0) {
        // Without any non-empty grid tile the strip is the whole rectangle.
        IntRect strip;
        if (rowsNext)
            strip = IntRect(left, anyCovered ? covered.bottom : top, right, bottom);
        else
            strip = IntRect(anyCovered ? covered.right : left, top, right, bottom);
        // The recursion ends because the remainder is smaller than count, and a count of 1 returns
        // the strip itself.
        const RectList rest = strip.splitIntoTiles(remainder);
        tiles.insert(tiles.end(), rest.begin(), rest.end());
    }
    return tiles;
}

RectList IntRect::splitIntoRows(unsigned count) const
{
    RectList bands;
    if (count == 0)
        return bands;
    bands.reserve(count);
    // The last band takes what the division leaves: 10 rows in 3 bands give 3, 3 and 4. With more
    // bands than rows, h is 0 and the bands before the last are empty.
    const int32_t h = (bottom - top) / int32_t(count);
    for (unsigned i = 0; i + 1 < count; ++i)
        bands.emplace_back(left, top + int32_t(i) * h, right, top + int32_t(i) * h + h);
    bands.emplace_back(left, top + int32_t(count - 1) * h, right, bottom);
    return bands;
}

RectList IntRect::splitIntoSquares(int size) const
{
    RectList squares;
    if (size < 1 || isEmpty())
        return squares;
    const int64_t across = (int64_t(width()) + size - 1) / size;
    const int64_t down = (int64_t(height()) + size - 1) / size;
    const int64_t n = across * down;
    squares.reserve(size_t(n));
    // Starts at the bottom left, runs rightwards, then moves up a row, so cut squares fall at the
    // right and top. A 5 x 5 rectangle with size 2 gives 9 pieces, the last being 1 x 1.
    IntRect square(left, bottom - size, left + size, bottom);
    for (int64_t k = 0; k < n; ++k) {
        const IntRect clipped = square.intersected(*this);
        squares.push_back(clipped);
        if (clipped.right < right)
            square = IntRect(clipped.right, clipped.top, clipped.right + size, clipped.bottom);
        else
            square = IntRect(left, clipped.top - size, left + size, clipped.top);
    }
    return squares;
}

void IntRect::rotatedBoundingRect(double angle, const IntPoint& centre)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double xs[4] = {double(left), double(right), double(left), double(right)};
    const double ys[4] = {double(top), double(top), double(bottom), double(bottom)};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < 4; ++k) {
        const double dx = xs[k] - centre.x;
        const double dy = ys[k] - centre.y;
        const double rx = centre.x + dx * c - dy * s;
        const double ry = centre.y + dx * s + dy * c;
        // The first corner seeds the bounds; starting from 0 would pull the origin into the box.
        if (k == 0) {
            minX = maxX = rx;
            minY = maxY = ry;
        } else {
            minX = std::min(minX, rx);
            maxX = std::max(maxX, rx);
            minY = std::min(minY, ry);
            maxY = std::max(maxY, ry);
        }
    }
    // Rounding outwards keeps the rotated corners inside the box.
    left = int32_t(std::floor(minX));
    right = int32_t(std::ceil(maxX));
    top = int32_t(std::floor(minY));
    bottom = int32_t(std::ceil(maxY));
}

RectList subtractRect(const IntRect& a, const IntRect& b)
{
    RectList pieces;
    const IntRect hole = a.intersected(b);
    if (hole.isEmpty()) {
        if (!a.isEmpty())
            pieces.push_back(a);
        return pieces;
    }
    // The pieces circle the hole without overlapping. Taking (3, 3, 6, 6) from (0, 0, 10, 10)
    // gives areas 18, 24, 28 and 21, together 91 = 100 - 9. Pieces are empty where the hole
    // touches an edge, and are dropped.
    const IntRect candidates[4] = {
        IntRect(a.left, a.top, hole.right, hole.top),       // top
        IntRect(hole.right, a.top, a.right, hole.bottom),   // right
        IntRect(hole.left, hole.bottom, a.right, a.bottom), // bottom
        IntRect(a.left, hole.top, hole.left, a.bottom),     // left
    };
    for (const IntRect& piece : candidates)
        if (!piece.isEmpty())
            pieces.push_back(piece);
    return pieces;
}

int positiveModulo(int a, int b)
{
    // The remainder takes the sign of a, so -1 % 4 is -1 and becomes 3.
    int r = a % b;
    if (r < 0)
        r += b;
    return r;
}

float positiveModuloF(float a, float b)
{
    float r = std::fmod(a, b);
    if (r < 0.0f)
        r += b;
    // A tiny negative remainder plus b can round to b itself, as -1e-9f + 1.0f gives 1.0f; the
    // second fmod turns that into 0.
    return std::fmod(r, b);
}

int solveQuadratic(double a, double b, double c, double& root1, double& root2)
{
    root2 = 0.0;
    // With a near zero the equation is treated as linear, and root2 stays 0. If b is near zero
    // too, the result is -1.
    if (std::fabs(a) < 1e-16) {
        if (std::fabs(b) > 1e-16) {
            root1 = -c / b;
            return 1;
        }
        root1 = 0.0;
        return -1;
    }
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0) {
        root1 = 0.0;
        return 0;
    }
    const double s = std::sqrt(d);
    // For x^2 - 3x + 2 this gives root1 = 2 and root2 = 1. A negative a reverses that order, and a
    // double root is stored in both.
    root1 = (s - b) / (2.0 * a);
    root2 = -(b + s) / (2.0 * a);
    return s == 0.0 ? 1 : 2;
}

IntRect IntRect::requiredSourceRect(const IntRect& sourceBounds, const IntRect& destBounds, int filter) const
{
    const ResampleMapping map(sourceBounds, destBounds);
    IntRect r(int32_t(map.sourceX(left)), int32_t(map.sourceY(top)), int32_t(std::ceil(map.sourceX(right))),
              int32_t(std::ceil(map.sourceY(bottom))));
    // A mirroring (inverted) destination maps the edges the other way round.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    // The margin in source pixels per side. Lanczos3 depends on the scale, so the larger half tap
    // count of the two axes serves both.
    int support = 0;
    switch (filter) {
    case NearestClamped:
    case NearestFast: support = 1; break;
    case Triangle:
    case Cubic: support = 4; break;
    case Lanczos2LobeWide:
    case Lanczos2Lobe: support = 8; break;
    case Lanczos3:
        support = std::max(lanczosTapCount(kLanczosOrder, map.sx, sourceBounds.width()),
                           lanczosTapCount(kLanczosOrder, map.sy, sourceBounds.height())) /
                  2;
        break;
    default: support = 0; break;
    }
    // The extra pixel covers the conversions above, which can round an edge inwards by less than
    // one pixel when coordinates are negative or the mapping is mirrored.
    r.inflate(support + 1);
    r.intersect(sourceBounds);
    return r;
}
