/*
 * Weighs a point by its signed distance to a polygon, positive inside, which prepare() has scaled,
 * stretched and turned.
 */
#include "render/lensblur/KernelShapeDescriptorUsingPolygon.h"

#include <algorithm>
#include <cmath>

void KernelShapeDescriptorUsingPolygon::prepare(float a, float b, float c, float z, float e, float f, float g)
{
    float sx, sy;
    kernelStretch(b, z, sx, sy);
    // Starting from the stored outline each time keeps repeated preparations from adding up.
    workingOutline = storedOutline;
    workingOutline.transform(sx * a, sy * a, c);
    const float d0 = workingOutline.signedDistance(PolygonPoint(0.0f, 0.0f));
    edgeHalfWidth = std::max(1e-7f, e) * a;
    // Measured after the transform, so in pixels: d0 = 10, f = 0.8 and e = 0 give 2, and points
    // deeper than that begin to lose ringDepth.
    ringThreshold = std::max(1.0f, std::max(e, 1.0f - f) * std::fabs(d0));
    ringDepth = g;
}

float KernelShapeDescriptorUsingPolygon::value(float x, float y) const
{
    const float d = workingOutline.signedDistance(PolygonPoint(x, y));
    const float w = edgeHalfWidth;
    return kernelSmoothStep(-w, w, d) - kernelSmoothStep(ringThreshold, ringThreshold + 2.0f * w, d) * ringDepth;
}
