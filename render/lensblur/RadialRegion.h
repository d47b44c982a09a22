#pragma once

#include "render/lensblur/SingleRegion.h"

// An ellipse with a soft edge: sharp inside (1 - feather) x radii, fully
// blurred beyond (1 + feather) x radii.
class RadialRegion : public SingleRegion
{
public:
    RadialRegion();

    std::shared_ptr<SingleRegion> clone() const override;
    void setDefaults() override;
    void validate() override;
    void appendText(QStringList& items) const override;
    void takeText(QStringList& items) override;
    int kind() const override { return 1; }
    bool beginDrag(const QPointF& point, int zone, const IntRect& image) override;
    void endDrag(const QPointF& point, const IntRect& image) override;
    void drag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
              const SingleRegion& snapshot, const IntRect& image) override;
    void outline(bool active, const IntRect& image, QPainterPath& path) const override;
    int hitZone(const QPointF& point, bool active, const IntRect& image, float scale) const override;
    float area() const override;
    float angleTo(const QPointF& point, const IntRect& image) const override;
    QPointF centerInPixels(const IntRect& image) const override;
    std::pair<double, double> center() const override { return {cx, cy}; }
    void setCenterFromPixel(const QPointF& point, const IntRect& image) override;
    void setCenter(double x, double y) override
    {
        cx = x;
        cy = y;
    }
    void buildShapes(QPainterPath& inner, QPainterPath& outer, QPolygonF& points, QPointF& centre, float scale,
                     const IntRect& image) const override;

    double cx = 0.0;
    double cy = 0.0;
    float rx = 0.2f;
    float ry = 0.2f;
    float angle = 0.0f;
    float feather = 0.4f;

protected:
    // Local frame of a point: relative to the centre, turned by -angle.
    QPointF toLocal(const QPointF& point, const IntRect& image) const;
    // Position relative to the centre in diagonals (drag arithmetic).
    QPointF relative(const QPointF& point, const IntRect& image) const;
    void moveDrag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
                  const RadialRegion& snapshot, const IntRect& image);
};

// Hit tolerance in image pixels for a view scale.
float regionHitTolerance(float scale);
// How far the editor fades a radial region's handles (1 shown, 0 hidden).
float regionSizeFade(const SingleRegion& region, const IntRect& image, float scale);
