/*
 * Stretches along the direction for z of 1 or more, otherwise across it.
 */
#include "render/lensblur/KernelShapeDescriptor.h"

void kernelStretch(float b, float z, float& sx, float& sy)
{
    if (z >= 1.0f) {
        sx = 1.0f + b * (z - 1.0f);
        sy = 1.0f;
    } else {
        // Needs z above 0; z = 0.5 with b = 1 gives sy = 2.
        sx = 1.0f;
        sy = 1.0f + b * (1.0f / z - 1.0f);
    }
}
