/*
 * Turns a pixel's hue and saturation into grey responses and infrared contrast factors. The
 * functions keep no state, and the bias curve shapes both the saturation and the hue windows of
 * the infrared factors.
 */
#include "render/film/HueBands.h"

#include <algorithm>
#include <cmath>

namespace {

inline float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

float stripResponse(const HueBands& bands, const float filterPercent[6])
{
    float v = bands.mx;
    for (int k = 0; k < 6; ++k)
        v -= bands.band(k) * (1.0f - filterPercent[k] / 100.0f);
    return clampf(v, 0.0f, 1.0f);
}

// The curve keeps 0 and 1 and sends 0.5 to A: with A = 0.6, k is 3 and 0.5 becomes 3 - 6 / 2.5 =
// 0.6. Near 0.5 the divisor of k vanishes, hence the early return.
float schlickBias(float A, float x)
{
    if (std::fabs(A - 0.5f) < 0.00001f)
        return x;
    const float k = 0.5f * A / (A - 0.5f);
    return clampf(k * (k - 1.0f) / (1.0f - x - k) + k, 0.0f, 1.0f);
}

InfraredFactors infraredContrastFactors(float r, float g, float b, float strength)
{
    InfraredFactors f;
    if (strength == 0.0f)
        return f;
    const float A = 0.5f + 0.1f * strength;
    const double rr = std::clamp(double(r), 0.0, 1.0);
    const double gg = std::clamp(double(g), 0.0, 1.0);
    const double bb = std::clamp(double(b), 0.0, 1.0);
    const double mx = std::max(rr, std::max(gg, bb));
    const double mn = std::min(rr, std::min(gg, bb));
    const double chroma = mx - mn;
    const double s = mx > 0.0000001 ? chroma / mx : 0.0;
    double h = 0.0;
    if (chroma >= 0.0000001) {
        if (rr == mx)
            h = (gg - bb) / chroma;
        else if (gg == mx)
            h = (bb - rr) / chroma + 2.0;
        else
            h = (rr - gg) / chroma + 4.0;
        h /= 6.0;
        if (h < 0.0)
            h += 1.0;
    }
    const float bs = schlickBias(A, float(s));
    // The parabola is 1 mid-window and 0 at both ends, so the factor fades in without a step. The
    // two windows overlap from 0.4583 to 0.5, where both factors can differ from 1.
    if (h >= 0.4583 && h <= 0.75) {
        const double t = (h - 0.4583) / 0.2917 - 0.5;
        const float beta = float(std::clamp(1.0 - 4.0 * t * t, 0.0, 1.0));
        f.D = 1.0f - schlickBias(A, beta) * strength * bs;
    }
    if (h >= 0.15 && h <= 0.5) {
        const double t = (h - 0.15) / 0.35 - 0.5;
        const float gamma = float(std::clamp(1.0 - 4.0 * t * t, 0.0, 1.0));
        f.G = 1.0f + 2.0f * strength * schlickBias(A, gamma) * bs;
    }
    return f;
}
