/*
 * Turns a preview item's bounds and scale into integer image edges and a usable zoom, with fixed
 * answers for a null item.
 */
#include "ui/regions/PreviewItemGeometry.h"

#include <QGraphicsItem>

#include <algorithm>
#include <cmath>

IntRect previewImageRect(const QGraphicsItem* preview)
{
    if (!preview)
        return IntRect(0, 0, 0, 0);
    const QRectF r = preview->boundingRect();
    // Halves round upwards, also below zero: -2.5 becomes -2.
    auto round = [](qreal v) { return int(std::floor(v + 0.5)); };
    return IntRect(round(r.x()), round(r.y()), round(r.x() + r.width()), round(r.y() + r.height()));
}

float previewZoom(const QGraphicsItem* preview)
{
    if (!preview)
        return 1.0f;
    return std::max(float(preview->scale()), 0.001f);
}
