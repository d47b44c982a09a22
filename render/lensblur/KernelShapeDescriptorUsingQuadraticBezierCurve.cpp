/*
 * Turns a closed curve outline into kernel weights: prepare() shapes the outline and sets the
 * thresholds, and value() then only reads them, so prepare() has to run first.
 */
#include "render/lensblur/KernelShapeDescriptorUsingQuadraticBezierCurve.h"

#include <algorithm>
#include <cmath>

void KernelShapeDescriptorUsingQuadraticBezierCurve::prepare(float a, float b, float c, float z, float e, float f,
                                                             float g)
{
    float sx, sy;
    kernelStretch(b, z, sx, sy);
    // Restarting from the stored outline keeps the scaling of repeated calls from piling up.
    workingOutline = storedOutline;
    workingOutline.scaleAlongAngle(double(sx * a), double(sy * a), double(c));
    bool inside = false;
    const float d0 = float(workingOutline.signedDistance(DoublePoint(0.0, 0.0), 3, inside));
    edgeHalfWidth = std::max(1e-7f, e) * a;
    // With e = 0.1, f = 0.25 and d0 = 40, the ring starts at distance 30.
    ringThreshold = std::max(1.0f, std::max(e, 1.0f - f) * std::fabs(d0));
    ringDepth = g;
}

float KernelShapeDescriptorUsingQuadraticBezierCurve::value(float x, float y) const
{
    bool inside = false;
    const float d = float(workingOutline.signedDistance(DoublePoint(double(x), double(y)), 3, inside));
    const float w = edgeHalfWidth;
    return kernelSmoothStep(-w, w, d) - kernelSmoothStep(ringThreshold, ringThreshold + 2.0f * w, d) * ringDepth;
}
