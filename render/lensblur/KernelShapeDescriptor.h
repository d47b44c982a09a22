#pragma once

#include "render/film/ScalarMaths.h"

#include <cstdint>

// The outline of an aperture, prepared for one drawing: prepare() scales and
// stretches it to pixels and derives the numbers that value() reads. Owned
// through shared pointers made for the concrete class.
class KernelShapeDescriptor
{
public:
    enum Type : int32_t { Ellipse = 1, CurveList = 2, Polygon = 3 };

    explicit KernelShapeDescriptor(int32_t type)
        : type(type)
    {
    }

    // a: radius in pixels, b: stretch weight, c: stretch angle (radians),
    // z: zoom factor, e: edge softness, f: ring size, g: ring depth.
    virtual void prepare(float a, float b, float c, float z, float e, float f, float g) = 0;
    // Kernel weight at the point (x, y) in pixels, y up, from the last
    // preparation.
    virtual float value(float x, float y) const = 0;

    int32_t type;

protected:
    ~KernelShapeDescriptor() = default;
};

// Stretch factors along (sx) and across (sy) the stretch direction.
void kernelStretch(float b, float z, float& sx, float& sy);

// ss(lo, hi, x): 0 below lo, 1 above hi, smooth in between; a zero-width
// ramp is a step at lo.
inline float kernelSmoothStep(float lo, float hi, float x)
{
    if (x < lo)
        return 0.0f;
    if (x > hi)
        return 1.0f;
    const float d = hi - lo;
    if (!(d != 0.0f))
        return 1.0f;
    const float t = (x - lo) / d;
    return smoothstep(t);
}
