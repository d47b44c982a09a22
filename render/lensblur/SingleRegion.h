#pragma once

#include "base/core/IntRect.h"

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QStringList>

#include <memory>
#include <utility>

// One blur region drawn on the preview. Centres are in image diagonals from
// the image centre, lengths in diagonals, so a region fits any image size.
class SingleRegion
{
public:
    virtual ~SingleRegion();

    virtual std::shared_ptr<SingleRegion> clone() const = 0;
    virtual void setDefaults();
    virtual void validate();
    virtual void appendText(QStringList& items) const;
    virtual void takeText(QStringList& items);
    virtual int kind() const = 0;
    virtual bool beginDrag(const QPointF& point, int zone, const IntRect& image);
    virtual void endDrag(const QPointF& point, const IntRect& image);
    virtual void drag(const QPointF& current, Qt::KeyboardModifiers modifiers, const QPointF& start,
                      const SingleRegion& snapshot, const IntRect& image);
    virtual void outline(bool active, const IntRect& image, QPainterPath& path) const = 0;
    virtual int hitZone(const QPointF& point, bool active, const IntRect& image, float scale) const;
    virtual float area() const = 0;
    virtual float angleTo(const QPointF& point, const IntRect& image) const;
    virtual QPointF centerInPixels(const IntRect& image) const = 0;
    virtual std::pair<double, double> center() const = 0;
    virtual void setCenterFromPixel(const QPointF& point, const IntRect& image) = 0;
    virtual void setCenter(double x, double y) = 0;
    virtual void buildShapes(QPainterPath& inner, QPainterPath& outer, QPolygonF& points, QPointF& centre, float scale,
                             const IntRect& image) const = 0;

    // While the window shows the unfiltered source for comparison, no
    // region answers a hit test. Set by the filter window (GUI thread).
    static void setShowingSource(bool showing);
    static bool showingSource();

    int hoverZone = 0;
    int dragZone = 0;
};

using SingleRegionPtr = std::shared_ptr<SingleRegion>;
