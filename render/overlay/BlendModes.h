#pragma once

// The nine blend modes of the overlay layers: B(t, h) with t the layer value
// and h the work value. Nothing is clamped; the caller mixes the result in
// with the layer's weight.
enum : int {
    BlendOpacity = 0,
    BlendMultiply = 1,
    BlendScreen = 2,
    BlendOverlay = 3,
    BlendLighten = 4,
    BlendSoftLight = 5,
    BlendInverseMultiply = 6,
    BlendMultiplyInverse = 7,
    BlendInverse = 8,
    BlendModeCount = 9
};

template <int Mode>
struct BlendOp;

template <>
struct BlendOp<BlendOpacity>
{
    static float apply(float t, float) { return t; }
};
template <>
struct BlendOp<BlendMultiply>
{
    static float apply(float t, float h) { return t * h; }
};
template <>
struct BlendOp<BlendScreen>
{
    static float apply(float t, float h) { return 1.0f - (1.0f - t) * (1.0f - h); }
};
template <>
struct BlendOp<BlendOverlay>
{
    static float apply(float t, float h) { return h <= 0.5f ? 2.0f * t * h : 1.0f - 2.0f * (1.0f - t) * (1.0f - h); }
};
template <>
struct BlendOp<BlendLighten>
{
    static float apply(float t, float h) { return t > h ? t : h; }
};
template <>
struct BlendOp<BlendSoftLight>
{
    static float apply(float t, float h) { return (1.0f - h) * h * t + h * (1.0f - (1.0f - t) * (1.0f - h)); }
};
template <>
struct BlendOp<BlendInverseMultiply>
{
    static float apply(float t, float h) { return 1.0f - t * (1.0f - h); }
};
template <>
struct BlendOp<BlendMultiplyInverse>
{
    static float apply(float t, float h) { return (1.0f - t) * h; }
};
template <>
struct BlendOp<BlendInverse>
{
    static float apply(float t, float) { return 1.0f - t; }
};

// B(t, h) for a mode chosen at run time (tests and single values; the
// kernels fix the mode at compile time).
float blendValue(int mode, float t, float h);

// The counterpart a layer's invert flag selects.
int invertedBlendMode(int mode);
