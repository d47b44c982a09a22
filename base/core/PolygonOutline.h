#pragma once

#include <vector>

struct PolygonPoint
{
    float x = 0.0f;
    float y = 0.0f;
    PolygonPoint() = default;
    PolygonPoint(float px, float py)
        : x(px)
        , y(py)
    {
    }
};

// Edge from one point to the next, precomputed for distance queries.
struct PolygonEdge
{
    float startX = 0.0f;
    float startY = 0.0f;
    float directionX = 0.0f;
    float directionY = 0.0f;
    float length = 0.0f;
    float inverseSlope = 0.0f; // directionX / directionY, 0 for horizontal edges
};

// Closed polygon outline; it is closed by adding its first point again.
// Consecutive points must differ.
class PolygonOutline
{
public:
    using Point = PolygonPoint;

    std::vector<PolygonPoint> points;
    std::vector<PolygonEdge> edges;

    void clear();
    void addPoint(const PolygonPoint& p);
    void addPoint(float x, float y) { addPoint(PolygonPoint(x, y)); }
    // Scales by sx along the direction angle (radians) and by sy across it,
    // about the origin.
    void transform(float sx, float sy, float angle);
    // Positive inside, negative outside; the magnitude is capped at 1000.
    float signedDistance(const PolygonPoint& q, bool& inside) const;
    float signedDistance(const PolygonPoint& q) const
    {
        bool inside = false;
        return signedDistance(q, inside);
    }

    // Aperture blade polygon of count blades turned by rotation (radians)
    // with the given curvature, built into this cleared outline. Defined with
    // the aperture shapes of the lens blur.
    void makeBladePolygon(int count, float rotation, float curvature);

private:
    static PolygonEdge makeEdge(const PolygonPoint& from, const PolygonPoint& to);
};
