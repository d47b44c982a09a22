#pragma once

#include "render/lensblur/SingleRegion.h"

#include <QPainterPath>
#include <QString>

#include <memory>
#include <vector>

class VxImageBuffer;

// The blur regions of one parameter set with the index of the one being
// edited, and their one-line text form (the value of BKre).
class RegionSet
{
public:
    QString toString() const;
    // Replaces the content; bad text gives an empty set with active -1.
    void fromString(const QString& text);
    std::shared_ptr<SingleRegion> addRegion(int kind);
    void removeActive();
    void setActive(int index) { active = index; }
    std::shared_ptr<SingleRegion> at(int i) const { return regions[size_t(i)]; }
    int count() const { return int(regions.size()); }
    bool isEmpty() const { return regions.empty(); }
    void clear();
    void clearHover();
    int hitTest(const QPointF& point, const IntRect& image, float scale, int& zone) const;
    QPainterPath outlinePath(const IntRect& image) const;
    void weightedCenter(float& x, float& y, const IntRect& image) const;
    // Merges the regions' sharpness into a one-float-sample mask (which may
    // cover a band of the image) as a union: p + c - p c.
    void rasterize(VxImageBuffer& mask, const IntRect& image) const;
    void validate();

    int active = -1;
    std::vector<std::shared_ptr<SingleRegion>> regions;
};
