/*
 * Scales three samples about their mean after limiting the shared factor.
 */
#include "render/passes/ScaleSaturation.h"

#include <algorithm>

void scaleSaturation(float x, float* pixel)
{
    const float m = (pixel[0] + pixel[1] + pixel[2]) / 3.0f;
    // For (0.9, 0.5, 0.1) the mean is 0.5 and x stops at 1.25.
    for (int i = 0; i < 3; ++i) {
        const float c = pixel[i];
        if (m < c)
            x = std::min(x, (1.0f - m) / (c - m));
        else if (m > c)
            x = std::min(x, (0.0f - m) / (c - m));
    }
    for (int i = 0; i < 3; ++i)
        pixel[i] = std::clamp(m + (pixel[i] - m) * x, 0.0f, 1.0f);
}
