/*
 * Holds the curve outline given at construction and the state that prepare() derives from it for
 * value() to read.
 */
#pragma once

#include "base/core/QuadraticBezierConnectedCurveList.h"
#include "render/lensblur/KernelShapeDescriptor.h"

// An outline of quadratic curves (heart, curved blades) drawn by signed
// distance.
class KernelShapeDescriptorUsingQuadraticBezierCurve final : public KernelShapeDescriptor
{
public:
    explicit KernelShapeDescriptorUsingQuadraticBezierCurve(const QuadraticBezierConnectedCurveList& outline)
        : KernelShapeDescriptor(CurveList)
        , storedOutline(outline)
    {
    }
    ~KernelShapeDescriptorUsingQuadraticBezierCurve() = default;

    void prepare(float a, float b, float c, float z, float e, float f, float g) override;
    float value(float x, float y) const override;

    const QuadraticBezierConnectedCurveList storedOutline;
    // Overwritten by each prepare() call; value() measures against it, so one object serves one
    // set of kernel parameters at a time.
    QuadraticBezierConnectedCurveList workingOutline;
    float edgeHalfWidth = 0.0f;
    float ringThreshold = 1.0f;
    float ringDepth = 0.0f;
};
