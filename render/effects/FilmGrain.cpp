#include "render/effects/FilmGrain.h"

#include "base/core/ColorConversion.h"
#include "base/core/IntRect.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/effects/GrainNoise.h"
#include "base/core/AbortTester.h"
#include "render/film/ScalarMaths.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kFilm120 = fourCharCode("fiF2");
constexpr int32_t kFilm4x5 = fourCharCode("fiF3");

inline float step(float K, float lo)
{
    if (K < lo)
        return 0.0f;
    if (K > lo + 0.5f)
        return 1.0f;
    return smoothstep((K - lo) / 0.5f);
}

// A uniform value in [0, 1) that depends only on the seed and the absolute
// pixel, so a grey pixel gets the same random hue whatever the tiling.
inline float hueNoise(uint32_t seed, int x, int y)
{
    uint64_t z = (uint64_t(seed) << 32) ^ (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull)
                 ^ (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return float(z >> 40) * (1.0f / 16777216.0f);
}

AbortTester& abortTesterOf(const RenderContext& context, DummyAbortTester& fallback)
{
    return context.abortTester ? *context.abortTester : static_cast<AbortTester&>(fallback);
}

} // namespace

double grainBaseCellSize(const MediaParams& params, const IntRect& rect)
{
    if (params.boolValue(kKeyGrainSizeAutomatic)) {
        // Film widths in millimetres: 35 mm, 120 and 4 x 5 inch sheets.
        const int format = params.intValue(kKeyGrainFilmFormat);
        const double film = format == kFilm120 ? 56.0 : (format == kFilm4x5 ? 101.6 : 24.0);
        const double relative = finiteOr(params.doubleValue(kKeyGrainSizeRelative), 1.0);
        const double s = double(std::min(rect.width(), rect.height())) / film / 125.0 * (relative * 2.5);
        return std::max(1.5, s);
    }
    return finiteOr(params.doubleValue(kKeyGrainSizeAbsolute), 1.5);
}

float grainCellSize(const MediaParams& params, double scale, const IntRect& rect, float& strength)
{
    const double base = grainBaseCellSize(params, rect);
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    const float push = float(finiteOr(params.doubleValue(kKeyPushProcessing), 0.0) / 3.0);
    float c = float(base) * (push * 0.39999998f + 1.0f) / float(scale);
    if (!std::isfinite(c))
        c = 1.0f;
    strength = std::min(1.0f, c);
    return std::max(1.0f, c);
}

void GrainSettings::setRoughness(float r)
{
    roughness = r;
    gain = 0.3f / ((r * 0.29999998f + 0.35f) * 2.0f);
    const float H = r * 0.6f + 0.2f;
    identityShape = std::fabs(H - 0.5f) < 1e-5f;
    if (!identityShape) {
        shapeI = H * 0.5f / (H - 0.5f);
        shapeJ = (shapeI - 1.0f) * shapeI;
    }
}

GrainSettings GrainSettings::fromParams(const MediaParams& params, double scale, const IntRect& rect,
                                        int pipelineSeed)
{
    GrainSettings s;
    float k = 1.0f;
    s.cellSize = grainCellSize(params, scale, rect, k);
    s.strengthFactor = k;
    const float p = float(finiteOr(params.doubleValue(kKeyPushProcessing), 0.0) / 3.0);
    const float overall = float(finiteOr(params.doubleValue(kKeyGrainStrength), 0.0) * 0.01);
    auto strength = [&](int32_t key) {
        const float part = float(finiteOr(params.doubleValue(key), 0.0) * 0.01);
        return overall * std::clamp(part + p * 0.2f, 0.0f, 1.0f) * k;
    };
    s.shadow = strength(kKeyGrainShadow);
    s.midtone = strength(kKeyGrainMidtone);
    s.highlight = strength(kKeyGrainHighlight);
    s.setRoughness(std::clamp(float(params.intValue(kKeyGrainRoughness)) * 0.01f + p * 0.3f, 0.0f, 1.0f));
    s.colorVariation = float(params.intValue(kKeyGrainColorVariation)) * 0.01f;
    // Integer addition as the seed always had; wrap-around rather than overflow.
    s.seed = int(uint32_t(params.intValue(kKeyRandomSeed)) + uint32_t(pipelineSeed));
    return s;
}

float GrainSettings::toneWeight(float K) const
{
    const float T1 = step(K, -0.5f);
    const float T2 = step(K, 0.0f);
    const float T3 = step(K, 0.5f);
    const float T4 = step(K, 1.0f);
    return (T1 - T2) * shadow + (T2 - T3) * midtone + (T3 - T4) * highlight;
}

float GrainSettings::shape(float x) const
{
    if (identityShape)
        return x;
    const float ax = std::fabs(x);
    const float v = std::clamp(shapeJ / (1.0f - ax - shapeI) + shapeI, 0.0f, 1.0f);
    return x < 0.0f ? -v : v;
}

void applyGrainGray(const GrainSettings& settings, const RenderContext& context, ProgressUpdateSink&,
                    VxImageBuffer& image)
{
    if (!settings.isActive() || image.rect.isEmpty() || image.bytesPerSample != 4)
        return;
    const GrainNoise noise(settings.seed, settings.cellSize);
    DummyAbortTester never;
    AbortTester& abortTester = abortTesterOf(context, never);
    const IntRect r = image.rect;
    std::vector<float> row(size_t(r.width()));
    const GrainNoise::Rows rows(noise, r.left, r.width());
    const int grey = image.format.colorIndex(0);
    const float G = settings.gain;
    for (int y = r.top; y < r.bottom; ++y) {
        abortTester.throwIfAborted();
        rows.evaluate(y, row.data());
        float* p = image.samplesAt<float>(r.left, y) + grey;
        for (int i = 0; i < r.width(); ++i, p += image.pixelStep) {
            const float K = *p;
            *p = std::clamp(K + settings.toneWeight(K) * G * settings.shape(row[size_t(i)]), 0.0f, 1.0f);
        }
    }
}

void applyGrainColor(const GrainSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                     VxImageBuffer& image)
{
    if (!settings.isActive() || image.rect.isEmpty() || image.bytesPerSample != 4 || image.format.channels < 3)
        return;
    const GrainNoise noise(int(uint32_t(settings.seed) + 31u), settings.cellSize);
    const uint32_t hueSeed = uint32_t(settings.seed) + 101u;
    DummyAbortTester never;
    AbortTester& abortTester = abortTesterOf(context, never);
    const IntRect r = image.rect;
    const size_t w = size_t(r.width());
    std::vector<float> m1(w), m2(w), m3(w);
    const GrainNoise::Rows rows(noise, r.left, r.width());
    const PixelFormat& f = image.format;
    const int ir = f.colorIndex(0);
    const int ig = f.colorIndex(1);
    const int ib = f.colorIndex(2);
    const float hueFactor = 0.4f * settings.colorVariation;
    const float satFactor = 0.8f * settings.colorVariation;
    const float G = settings.gain;
    for (int y = r.top; y < r.bottom; ++y) {
        abortTester.throwIfAborted();
        range.update(double(y - r.top) / double(r.bottom - r.top));
        rows.evaluate3(y, m1.data(), m2.data(), m3.data());
        float* p = image.samplesAt<float>(r.left, y);
        for (size_t i = 0; i < w; ++i, p += image.pixelStep) {
            const float rgb[3] = {p[ir], p[ig], p[ib]};
            float hsv[3];
            rgbToHsv(rgb, hsv);
            float H = hsv[0], S = hsv[1], V = hsv[2];
            const float wt = settings.toneWeight(V);
            if (S == 0.0f)
                H = hueNoise(hueSeed, r.left + int(i), y);
            H = positiveModuloF(H + m1[i] * wt * hueFactor, 1.0f);
            S = std::clamp(S + m2[i] * wt * satFactor, 0.0f, 1.0f);
            V = std::clamp(V + wt * G * settings.shape(m3[i]), 0.0f, 1.0f);
            const float shifted[3] = {H, S, V};
            float out[3];
            hsvToRgb(shifted, out);
            p[ir] = out[0];
            p[ig] = out[1];
            p[ib] = out[2];
        }
    }
}
