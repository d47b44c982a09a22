#pragma once

#include <algorithm>
#include <cmath>

// The smooth ramp t^2 (3 - 2t), 0 at t = 0 and 1 at t = 1 with flat ends.
inline float smoothstep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// 0 below lo, 1 above hi and the smooth ramp between.
inline float smoothstep(float lo, float hi, float v)
{
    if (v < lo)
        return 0.0f;
    if (v > hi)
        return 1.0f;
    return smoothstep((v - lo) / (hi - lo));
}

// A value read from a document or a record, or the fallback where it is NaN
// or infinite.
inline double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

inline float finiteOr(float v, float fallback)
{
    return std::isfinite(v) ? v : fallback;
}
