/*
 * Weighs a point by its distance from the centre, after value() has undone the rotation and
 * stretch that prepare() stored as inverses.
 */
#include "render/lensblur/KernelShapeDescriptorUsingEllipse.h"

#include <cmath>

void KernelShapeDescriptorUsingEllipse::prepare(float a, float b, float c, float z, float e, float f, float g)
{
    float sx, sy;
    kernelStretch(b, z, sx, sy);
    inverseStretchAlong = 1.0f / sx;
    inverseStretchAcross = 1.0f / sy;
    sinAngle = std::sin(c);
    cosAngle = std::cos(c);
    // The 1e-7 keeps the ramp from having zero width when e is 0.
    edgeInner = (1.0f - e - 1e-7f) * a;
    edgeOuter = (1.0f + e + 1e-7f) * a;
    ringInner = (f - 2.0f * e - 1e-7f) * (a - 1.0f);
    ringOuter = f * (a - 1.0f);
    ringDepth = g;
}

float KernelShapeDescriptorUsingEllipse::value(float x, float y) const
{
    const float u = (x * cosAngle + y * sinAngle) * inverseStretchAlong;
    const float v = (-x * sinAngle + y * cosAngle) * inverseStretchAcross;
    const float d = std::sqrt(u * u + v * v);
    // The second term lowers the inside by ringDepth. With a = 10, e = 0, f = 0.8 and g = 0.5 the
    // step lies at 7.2, so d = 5 gives 0.5, d = 9 gives 1 and d = 11 gives 0.
    return (1.0f - kernelSmoothStep(edgeInner, edgeOuter, d)) -
           (1.0f - kernelSmoothStep(ringInner, ringOuter, d)) * ringDepth;
}
