/*
 * Turns a request and an image size into target, scale and extent. Target and scale come from
 * fitting or from the caller's rectangles; extent is settled last because it may depend on scale.
 */
#include "library/cache/MediaCacheRequest.h"

#include <algorithm>

MediaCacheRequest::MediaCacheRequest(int width, int height, const IntRect& targetRect, bool applySetting, int kind,
                                     bool fit)
    : width(width)
    , height(height)
    , targetRect(targetRect)
    , applySetting(applySetting)
    , kind(kind)
    , fit(fit)
{
}

RequestGeometry resolveRequestGeometry(const MediaCacheRequest& request, int imageWidth, int imageHeight)
{
    RequestGeometry g;
    const IntRect image(0, 0, imageWidth, imageHeight);
    if (request.fit) {
        const int size[2] = {request.width, request.height};
        // An empty image skips the fitting: the target is the full requested box and scale is 0.
        if (image.isEmpty()) {
            g.target = IntRect(0, 0, request.width, request.height);
            g.scale = 0.0;
        } else {
            image.scaledToFit(size, g.target, g.scale);
        }
    } else {
        // Only widths set the scale: bounds 500 wide on a 2000 pixel image give 0.25.
        g.target = request.targetRect;
        // Callers that clear fit always set scaledBounds; a zero-sized image
        // gives scale 0 rather than a division by zero.
        g.scale = imageWidth > 0 ? double(request.scaledBounds.right - request.scaledBounds.left) / imageWidth : 0.0;
    }

    // Given bounds win even when fit is set.
    if (!request.scaledBounds.isEmpty()) {
        g.extent = request.scaledBounds;
    } else {
        g.extent = image.scaled(g.scale);
        // Keeps at least one pixel each way, even at scale 0.
        g.extent.right = std::max(g.extent.right, g.extent.left + 1);
        g.extent.bottom = std::max(g.extent.bottom, g.extent.top + 1);
    }
    return g;
}
