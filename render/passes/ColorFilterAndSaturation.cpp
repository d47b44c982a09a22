/*
 * Recolours a float RGB image in place with a tinted filter, then scales saturation by hue and
 * tone. fromParams reads the settings once and folds filter colour, density and warming into one
 * multiplier, which the per-pixel functions only read. applyColorFilterAndSaturation walks the
 * rows: in colour-film mode a pixel is filtered first and its saturation factor is taken from the
 * filtered value, while otherwise only the black-and-white filter runs. Cancellation is tested
 * between rows, so rows already done stay changed.
 */
#include "render/passes/ColorFilterAndSaturation.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/SettingKeys.h"
#include "render/film/ScalarMaths.h"
#include "render/film/VxColor.h"
#include "render/passes/ScaleSaturation.h"
#include "render/passes/WorkImageRows.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace {

float percent(const MediaParams& p, int32_t key, int lo, int hi)
{
    return static_cast<float>(std::clamp(p.intValue(key), lo, hi));
}

// divisor stands for b - a, given by the caller as a rounded float literal; the two tests catch
// values outside a..b before smoothstep is called.
inline float ramp(float x, float a, float b, float divisor)
{
    if (x < a)
        return 0.0f;
    if (x > b)
        return 1.0f;
    return smoothstep((x - a) / divisor);
}

inline float luma(const float* p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Each colour has one channel at 1, so warming leaves red and cooling leaves blue untouched while
// the other channels drop.
const float kWarmingColour[3] = {255 / 255.0f, 228 / 255.0f, 191 / 255.0f};
const float kCoolingColour[3] = {191 / 255.0f, 243 / 255.0f, 255 / 255.0f};

} // namespace

// x is the share of light that bypasses the colour: 1 leaves the multiplier alone, 0 applies the
// colour in full. Colour 0.5 with x = 0.6 gives the factor 0.5 + 0.5 * 0.6 = 0.8.
void mixFilterColor(float* multiplier, const float* colour, float x)
{
    for (int i = 0; i < 3; ++i)
        multiplier[i] = multiplier[i] * (colour[i] + (1.0f - colour[i]) * x);
}

ColorFilterSettings ColorFilterSettings::fromParams(const MediaParams& p)
{
    ColorFilterSettings s;
    s.enabled = p.boolValue(kKeyColorFilterEnable);
    const int mode = p.intValue(kKeyFilterMode);
    s.colorFilm = mode == kModeColorFilm;
    s.blackAndWhite = mode == kModeBlackAndWhite;
    s.density = percent(p, kKeyFilterDensity, 0, 100);
    s.warming = percent(p, kKeyCoolingWarming, -100, 100);
    s.preserveBrightness = p.boolValue(kKeyPreserveBrightness);
    if (s.colorFilm) {
        // Master and band sliders become factors of 0..2, the tone sliders offsets of -1..1 that
        // saturationFactor adds to master. Outside colour-film mode the neutral defaults stay.
        s.master = 1.0f + percent(p, kKeyMasterSaturation, -100, 100) / 100.0f;
        s.bands[0] = 1.0f + percent(p, kKeyRedSaturation, -100, 100) / 100.0f;
        s.bands[1] = 1.0f + percent(p, kKeyYellowSaturation, -100, 100) / 100.0f;
        s.bands[2] = 1.0f + percent(p, kKeyGreenSaturation, -100, 100) / 100.0f;
        s.bands[3] = 1.0f + percent(p, kKeyCyanSaturation, -100, 100) / 100.0f;
        s.bands[4] = 1.0f + percent(p, kKeyBlueSaturation, -100, 100) / 100.0f;
        s.bands[5] = 1.0f + percent(p, kKeyMagentaSaturation, -100, 100) / 100.0f;
        s.highlight = percent(p, kKeyHighlightSaturation, -100, 100) / 100.0f;
        s.midtone = percent(p, kKeyMidtoneSaturation, -100, 100) / 100.0f;
        s.shadow = percent(p, kKeyShadowSaturation, -100, 100) / 100.0f;
    }
    float filterColour[3];
    colourFromText(p.getString(kKeyFilterColor), filterColour);
    // Must follow the reads above: it uses the mode, density, warming and brightness flag.
    s.buildMultiplier(filterColour);
    return s;
}

void ColorFilterSettings::buildMultiplier(const float filterColor[3])
{
    multiplier[0] = multiplier[1] = multiplier[2] = 1.0f;
    float u = 1.0f - density / 100.0f;
    // filterPixelBlackAndWhiteMode blends by density itself when it preserves brightness, so the
    // colour goes in at full strength here; otherwise density would count twice.
    if (preserveBrightness && blackAndWhite)
        u = 0.0f;
    mixFilterColor(multiplier, filterColor, std::clamp(u, 0.0f, 1.0f));
    // The sign of warming picks the colour and its size the amount: -30 mixes in the cooling
    // colour with L = 0.7. At 0, L is 1 and the mix changes nothing.
    const float L = std::clamp(1.0f - std::fabs(warming) / 100.0f, 0.0f, 1.0f);
    mixFilterColor(multiplier, warming > 0.0f ? kWarmingColour : kCoolingColour, L);
}

void filterPixelColorMode(const float* J, bool preserve, float* p)
{
    if (!preserve) {
        for (int k = 0; k < 3; ++k)
            p[k] *= J[k];
        return;
    }
    const float f[3] = {J[0] * p[0], J[1] * p[1], J[2] * p[2]};
    const float mxf = std::max(f[0], std::max(f[1], f[2]));
    // w is the largest gain allowed: it keeps the brightest filtered channel at or below 1, and is
    // capped at 1.5 for dimmer pixels.
    const float w = mxf > 2.0f / 3.0f ? 1.0f / mxf : 1.5f;
    const float F = luma(p);
    const float M = luma(f);
    // N is the gain that would restore the luma lost to the filter. The floor of 0.001 avoids
    // dividing by zero on black.
    const float N = F / std::max(0.001f, M);
    if (w >= N) {
        for (int k = 0; k < 3; ++k)
            p[k] = std::clamp(f[k] * N, 0.0f, 1.0f);
    } else if (F - M > 0.001f) {
        // Gain w alone falls short, so O mixes unfiltered light back in until w times the mixed
        // luma equals F. Grey 0.6 with J = (1, 0.5, 0) has M = 0.356, N = 1.69 and w = 1.5; O =
        // 0.18 lifts the luma to 0.4, and 1.5 * 0.4 = 0.6 again.
        const float O = static_cast<float>(
            std::clamp(1.0 - (1.0 - 1.0 / static_cast<double>(w)) * F / static_cast<double>(F - M), 0.0, 1.0));
        for (int k = 0; k < 3; ++k) {
            const float v = J[k] * p[k] + (p[k] - J[k] * p[k]) * O;
            p[k] = std::clamp(w * v, 0.0f, 1.0f);
        }
    } else {
        for (int k = 0; k < 3; ++k)
            p[k] *= J[k];
    }
}

void filterPixelBlackAndWhiteMode(const float* J, bool preserve, float d, float* p)
{
    if (!preserve) {
        for (int k = 0; k < 3; ++k)
            p[k] *= J[k];
        return;
    }
    const float S = std::max(J[0] * p[0], std::max(J[1] * p[1], J[2] * p[2]));
    // A is the most light the filter takes from any one channel; a neutral multiplier gives 0.
    double A = 0.0;
    for (int k = 0; k < 3; ++k)
        A = std::max(A, (1.0 - static_cast<double>(J[k])) * static_cast<double>(p[k]));
    const float before[3] = {p[0], p[1], p[2]};
    for (int k = 0; k < 3; ++k) {
        // Each channel is drawn towards the filtered peak S, lowered most for mid values, where (1
        // - v) * v peaks at 0.25. Grey 0.5 with J = (1, 0.5, 0.5) has S = 0.5 and A = 0.25, so t =
        // 0.9375 * 0.5 = 0.469; density 50 stops halfway, at 0.484.
        const float t = std::clamp(static_cast<float>(1.0 - (1.0 - before[k]) * before[k] * A), 0.0f, 1.0f) * S;
        p[k] = before[k] + (t - before[k]) * d / 100.0f;
    }
}

// Tone offsets are added to master first, then the sum is multiplied by the hue factor. The result
// can be negative, so the caller clamps it at 0.
float saturationFactor(const ColorFilterSettings& s, const float* p)
{
    const float r = p[0], g = p[1], b = p[2];
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float chroma = mx - mn;
    float V = s.master;
    if (s.highlight != 0.0f)
        V += s.highlight * ramp(mx, 0.6f, 1.0f, 0.39999998f);
    // The difference of two ramps is a bump over the largest channel: 0 up to 0.2, full at 0.6 and
    // back to 0 at 1.
    if (s.midtone != 0.0f)
        V += s.midtone * (ramp(mx, 0.2f, 0.6f, 0.40000004f) - ramp(mx, 0.6f, 1.0f, 0.39999998f));
    if (s.shadow != 0.0f)
        V += s.shadow * ramp(1.0f - mx, 0.4f, 0.8f, 0.4f);
    // Grey has no hue, and the test also keeps chroma from dividing by zero.
    if (chroma > 0.0f) {
        const float red = s.bands[0], yellow = s.bands[1], green = s.bands[2];
        const float cyan = s.bands[3], blue = s.bands[4], magenta = s.bands[5];
        float factor;
        // The largest channel picks the primary and the middle one the neighbour to blend towards.
        // (0.8, 0.5, 0.2) is red leaning to yellow by 0.3 / 0.6 = 0.5.
        if (r == mx) {
            factor = g > b ? red + smoothstep((g - b) / chroma) * (yellow - red)
                           : red + smoothstep((b - g) / chroma) * (magenta - red);
        } else if (g == mx) {
            factor = b > r ? green + smoothstep((b - r) / chroma) * (cyan - green)
                           : green + smoothstep((r - b) / chroma) * (yellow - green);
        } else {
            factor = g < r ? blue + smoothstep((r - g) / chroma) * (magenta - blue)
                           : blue + smoothstep((g - r) / chroma) * (cyan - blue);
        }
        V *= factor;
    }
    return V;
}

void applyColorFilterAndSaturation(const ColorFilterSettings& s, AbortTester* abortTester, ProgressUpdateSink& range,
                                   VxImageBuffer& image)
{
    const WorkImageRows rows(image);
    if (!s.enabled || rows.isEmpty()) {
        range.update(1.0);
        return;
    }
    const bool filter = s.filterApplies();
    // Colour film goes on even with a neutral filter, since saturation may still change the
    // pixels.
    if (!s.colorFilm && !filter) {
        range.update(1.0);
        return;
    }
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        if (abortTester)
            abortTester->throwIfAborted();
        float* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += rows.step) {
            if (!s.colorFilm) {
                filterPixelBlackAndWhiteMode(s.multiplier, s.preserveBrightness, s.density, p);
                continue;
            }
            if (filter)
                filterPixelColorMode(s.multiplier, s.preserveBrightness, p);
            scaleSaturation(std::max(saturationFactor(s, p), 0.0f), p);
        }
        range.update(static_cast<double>(y - rows.top + 1) / static_cast<double>(rows.height));
    }
}
