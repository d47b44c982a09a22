#pragma once

#include "render/lensblur/KernelShapeDescriptor.h"

// A disc (stretched into an ellipse by zoom) with a soft edge and an
// optional bright ring.
class KernelShapeDescriptorUsingEllipse final : public KernelShapeDescriptor
{
public:
    KernelShapeDescriptorUsingEllipse()
        : KernelShapeDescriptor(Ellipse)
    {
    }
    ~KernelShapeDescriptorUsingEllipse() = default;

    void prepare(float a, float b, float c, float z, float e, float f, float g) override;
    float value(float x, float y) const override;

    float inverseStretchAlong = 1.0f;
    float inverseStretchAcross = 1.0f;
    float sinAngle = 0.0f;
    float cosAngle = 1.0f;
    float edgeInner = 0.0f;
    float edgeOuter = 0.0f;
    float ringInner = 0.0f;
    float ringOuter = 0.0f;
    float ringDepth = 0.0f;
};
