#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct IntPoint
{
    int32_t x = 0;
    int32_t y = 0;

    IntPoint() = default;
    IntPoint(int32_t px, int32_t py)
        : x(px)
        , y(py)
    {
    }

    bool operator==(const IntPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IntPoint& o) const { return !(*this == o); }
};

struct IntRect;
using RectList = std::vector<IntRect>;

// Integer rectangle in image coordinates. The left and top edges are inside,
// the right and bottom edges outside; no ordering is enforced, and a rectangle
// is empty unless left < right and top < bottom.
struct IntRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    IntRect() = default;
    IntRect(int32_t l, int32_t t, int32_t r, int32_t b)
        : left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }
    IntRect(const IntPoint& topLeft, const IntPoint& bottomRight)
        : left(topLeft.x)
        , top(topLeft.y)
        , right(bottomRight.x)
        , bottom(bottomRight.y)
    {
    }

    bool operator==(const IntRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const IntRect& o) const { return !(*this == o); }

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    IntPoint topLeft() const { return IntPoint(left, top); }
    IntPoint bottomRight() const { return IntPoint(right, bottom); }
    // Pixel count in 64 bits, 0 for an empty rectangle.
    int64_t area() const { return isEmpty() ? 0 : int64_t(width()) * int64_t(height()); }

    void clear() { left = top = right = bottom = 0; }
    void setBottomRight(const IntPoint& p)
    {
        right = p.x;
        bottom = p.y;
    }
    bool isEmpty() const { return !(left < right && top < bottom); }
    bool isInside(const IntRect& outer) const;
    bool contains(const IntPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void inflate(int d);
    IntRect inflated(int d) const;
    void intersect(const IntRect& other);
    IntRect intersected(const IntRect& other) const;
    IntRect united(const IntRect& other) const;
    void offset(const IntPoint& d);
    IntRect offsetted(const IntPoint& d) const;

    // Exact multiplication of every coordinate.
    void scale(int f);
    // Each coordinate becomes floor(c * f + 0.5).
    IntRect scaled(double f) const;
    IntRect scaled(double fx, double fy) const;

    // Fits this rectangle into a box of size[0] x size[1]: out is the
    // rectangle scaled by min(w / width, h / height), at least 1 x 1.
    // An empty rectangle gives (0, 0, w, h) and leaves scale untouched.
    void scaledToFit(const int size[2], IntRect& out, double& scale) const;
    // The same, returning the fitted rectangle and the factor (1 when this
    // rectangle is empty).
    std::pair<IntRect, double> scaledToFit(int targetWidth, int targetHeight) const;

    IntPoint clampPoint(const IntPoint& p) const;
    IntPoint mirrorPoint(const IntPoint& p) const;

    RectList splitIntoTiles(unsigned count) const;
    RectList splitIntoRows(unsigned count) const;
    RectList splitIntoSquares(int size) const;

    // Replaces this rectangle by the bounding rectangle of itself rotated by
    // angle (radians) about centre.
    void rotatedBoundingRect(double angle, const IntPoint& centre);

    // Called on a destination region: the part of the source, clipped to
    // sourceBounds, that resampling this region from sourceBounds onto
    // destBounds with the filter code reads.
    IntRect requiredSourceRect(const IntRect& sourceBounds, const IntRect& destBounds, int filter) const;
};

// a minus b, in up to four pieces: top, right, bottom, left of the hole.
RectList subtractRect(const IntRect& a, const IntRect& b);

// a mod b in 0 .. b - 1, for b > 0.
int positiveModulo(int a, int b);
// Floating remainder in [0, b): a sum that lands exactly on b gives 0.
float positiveModuloF(float a, float b);

// Number of real roots of a x^2 + b x + c = 0 (-1 when degenerate), stored
// in root1 and root2.
int solveQuadratic(double a, double b, double c, double& root1, double& root2);
