/*
 * Keeps a const copy of the polygon given at construction and a second outline to work on, plus
 * the edge and ring numbers, behind the prepare/value interface of the base class.
 */
#pragma once

#include "base/core/PolygonOutline.h"
#include "render/lensblur/KernelShapeDescriptor.h"

// A straight-sided blade polygon drawn by signed distance.
class KernelShapeDescriptorUsingPolygon final : public KernelShapeDescriptor
{
public:
    explicit KernelShapeDescriptorUsingPolygon(const PolygonOutline& outline)
        : KernelShapeDescriptor(Polygon)
        , storedOutline(outline)
    {
    }
    ~KernelShapeDescriptorUsingPolygon() = default;

    void prepare(float a, float b, float c, float z, float e, float f, float g) override;
    float value(float x, float y) const override;

    // Being const, it also rules out assigning one descriptor to another.
    const PolygonOutline storedOutline;
    PolygonOutline workingOutline;
    float edgeHalfWidth = 0.0f;
    float ringThreshold = 1.0f;
    float ringDepth = 0.0f;
};
