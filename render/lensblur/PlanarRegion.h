#pragma once

#include "render/lensblur/RadialRegion.h"

// A straight band (kind 2) or a half plane (kind 3): (cx, cy) lies on the
// centre line, angle turns it, ry is the half width; the half length is
// fixed far beyond the image.
class PlanarRegion : public RadialRegion
{
public:
    explicit PlanarRegion(int kind = 2);

    std::shared_ptr<SingleRegion> clone() const override;
    void setDefaults() override;
    void validate() override;
    int kind() const override { return planeKind; }
    void drag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
              const SingleRegion& snapshot, const IntRect& image) override;
    void outline(bool active, const IntRect& image, QPainterPath& path) const override;
    int hitZone(const QPointF& point, bool active, const IntRect& image, float scale) const override;
    void buildShapes(QPainterPath& inner, QPainterPath& outer, QPolygonF& points, QPointF& centre, float scale,
                     const IntRect& image) const override;

    int planeKind = 2;
};
