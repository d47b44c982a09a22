/*
 * Turns a blend mode number known at run time into a BlendOp formula, or into the number an
 * inverted layer uses.
 */
#include "render/overlay/BlendModes.h"

float blendValue(int mode, float t, float h)
{
    switch (mode) {
    case BlendOpacity: return BlendOp<BlendOpacity>::apply(t, h);
    case BlendMultiply: return BlendOp<BlendMultiply>::apply(t, h);
    case BlendScreen: return BlendOp<BlendScreen>::apply(t, h);
    case BlendOverlay: return BlendOp<BlendOverlay>::apply(t, h);
    case BlendLighten: return BlendOp<BlendLighten>::apply(t, h);
    case BlendSoftLight: return BlendOp<BlendSoftLight>::apply(t, h);
    case BlendInverseMultiply: return BlendOp<BlendInverseMultiply>::apply(t, h);
    case BlendMultiplyInverse: return BlendOp<BlendMultiplyInverse>::apply(t, h);
    case BlendInverse: return BlendOp<BlendInverse>::apply(t, h);
    default: return h;
    }
}

int invertedBlendMode(int mode)
{
    // Modes 0 and 8, 1 and 6, 2 and 7 swap: the counterpart equals 1 - B(t, 1 - h), so t * h
    // becomes 1 - t * (1 - h). Modes 3 and 5 stay as they are, and 4 becomes 7.
    static const int counterpart[BlendModeCount] = {8, 6, 7, 3, 7, 5, 1, 2, 0};
    if (mode < 0 || mode >= BlendModeCount)
        return BlendInverse;
    return counterpart[mode];
}
