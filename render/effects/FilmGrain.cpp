/*
 * Turns the grain parameters into tone strengths, a gain and a shaping curve, then adds noise to a
 * float work image, on the grey sample alone or through HSV on RGB. GrainSettings::fromParams
 * converts once; both apply functions then take noise row by row from tables kept per thread,
 * weight it by the pixel's tone and clamp the result. The grey path runs vector lanes first and
 * finishes each row in scalar code, so the lane arithmetic and the GrainSettings methods have to
 * match operation for operation. Noise is asked for by absolute position, so a tile's place in the
 * image decides its grain.
 */
#include "render/effects/FilmGrain.h"

#include "base/core/ColorConversion.h"
#include "base/core/IntRect.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "params/ParameterValues.h"
#include "render/effects/GrainNoise.h"
#include "base/core/AbortTester.h"
#include "render/film/ScalarMaths.h"
#include "render/pipeline/RenderContext.h"

#include "render/effects/SeparableBlur.h"
#include "render/effects/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Smooth ramp from 0 at lo to 1 at lo + 0.5. GreyGrainLanes::step must give the same floats.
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
    // Going through uint32_t makes a negative coordinate wrap in a defined way before it is
    // widened.
    uint64_t z = (uint64_t(seed) << 32) ^ (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^
                 (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, and the largest, 16777215 / 2^24, stays below 1; more
    // bits could round up to 1.
    return float(z >> 40) * (1.0f / 16777216.0f);
}

// The grey grain in SSE2 or AVX2 lanes, written once over GCC's vector types:
// the helpers that take or give vectors are always inlined, so no vector
// crosses a call and GCC's note about the AVX calling convention is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
using namespace lanes;

// K + weight(K) G shape(n), clamped to 0..1, each lane with the scalar code's
// operations in its order.
template <typename V>
struct GreyGrainLanes
{
    typedef typename MaskOf<V>::type M;
    static constexpr int kLanes = int(sizeof(V) / sizeof(float));

    V shadow, midtone, highlight, gain, shapeI, shapeJ;
    bool identityShape;

    __attribute__((always_inline)) explicit GreyGrainLanes(const GrainSettings& s)
        : shadow(splat(s.shadow))
        , midtone(splat(s.midtone))
        , highlight(splat(s.highlight))
        , gain(splat(s.gain))
        , shapeI(splat(s.shapeI))
        , shapeJ(splat(s.shapeJ))
        , identityShape(s.identityShape)
    {
    }

    __attribute__((always_inline)) static V splat(float f) { return V{} + f; }

    // std::clamp(v, lo, hi), NaN passing through.
    __attribute__((always_inline)) static V clamp(V v, V lo, V hi) { return v < lo ? lo : (hi < v ? hi : v); }

    // (K - lo) / 0.5 as K - lo times 2: halving is exact, so both give the
    // same float, and the multiplication is far cheaper.
    __attribute__((always_inline)) static V step(V K, float lo)
    {
        const V t = (K - lo) * 2.0f;
        // Computed in each lane, also where K lies off the ramp; the selection below drops those
        // values.
        const V ramp = t * t * (3.0f - 2.0f * t);
        return K < lo ? V{} : (K > lo + 0.5f ? splat(1.0f) : ramp);
    }

    // Lane twin of GrainSettings::toneWeight. Changing one alone makes the scalar tail of a row
    // differ from the rest.
    __attribute__((always_inline)) V toneWeight(V K) const
    {
        const V T1 = step(K, -0.5f);
        const V T2 = step(K, 0.0f);
        const V T3 = step(K, 0.5f);
        const V T4 = step(K, 1.0f);
        return (T1 - T2) * shadow + (T2 - T3) * midtone + (T3 - T4) * highlight;
    }

    __attribute__((always_inline)) V shape(V x) const
    {
        if (identityShape)
            return x;
        // The vector cast keeps the bits, so clearing the sign bit gives the magnitude, as
        // std::fabs does.
        const V ax = V(M(x) & 0x7fffffff);
        const V v = clamp(shapeJ / (1.0f - ax - shapeI) + shapeI, V{}, splat(1.0f));
        return x < 0.0f ? -v : v;
    }

    __attribute__((always_inline)) V apply(V K, V noise) const
    {
        // Multiplied from left to right as in the tail loop of applyGrainGray; another grouping
        // would round differently.
        return clamp(K + toneWeight(K) * gain * shape(noise), V{}, splat(1.0f));
    }
};

// Adds the grain to as many whole groups of lanes of the row as fit; returns
// how many pixels that was.
template <typename V>
__attribute__((always_inline)) inline int addGreyGrain(const GrainSettings& settings, float* K, const float* noise,
                                                       int count)
{
    const GreyGrainLanes<V> lanes(settings);
    constexpr int n = GreyGrainLanes<V>::kLanes;
    int i = 0;
    for (; i + n <= count; i += n) {
        V k, g;
        // memcpy because K and noise need not be aligned to the vector size.
        std::memcpy(&k, K + i, sizeof k);
        std::memcpy(&g, noise + i, sizeof g);
        const V r = lanes.apply(k, g);
        std::memcpy(K + i, &r, sizeof r);
    }
    // A multiple of kLanes: 10 pixels in lanes of 4 give 8 and leave 2 to the caller.
    return i;
}

int addGreyGrainNarrow(const GrainSettings& settings, float* K, const float* noise, int count)
{
    return addGreyGrain<Float4>(settings, K, noise, count);
}

// AVX2 without FMA: the target adds wider registers only, so no multiply and
// add can be fused into one rounding.
__attribute__((target("avx2"))) int addGreyGrainWide(const GrainSettings& settings, float* K, const float* noise,
                                                     int count)
{
    // The template is inlined here and so built for AVX2; call this only where runsAvx2 has
    // agreed.
    return addGreyGrain<Float8>(settings, K, noise, count);
}

// The fallback is returned when the context has no tester, so it must outlive the reference.
AbortTester& abortTesterOf(const RenderContext& context, DummyAbortTester& fallback)
{
    return context.abortTester ? *context.abortTester : static_cast<AbortTester&>(fallback);
}

// The noise and its column tables depend only on the seed, the cell size and
// the span of columns. A tile renders its grain strip by strip over one span,
// so each thread keeps the last tables instead of building them per strip.
const GrainNoise::Rows& grainRows(int seed, float cellSize, int x0, int count)
{
    struct Cache
    {
        int seed = 0;
        float cellSize = 0.0f;
        int x0 = 0;
        int count = -1;
        std::unique_ptr<GrainNoise> noise;
        std::unique_ptr<GrainNoise::Rows> rows;
    };
    // The returned reference holds until this thread asks for another seed, cell size or span,
    // which replaces the tables.
    thread_local Cache cache;
    if (!cache.noise || cache.seed != seed || !(cache.cellSize == cellSize)) {
        // The tables were built from the old noise. Left in place they would still match x0 and
        // count below and be returned for the wrong seed or cell size.
        cache.rows.reset();
        cache.noise = std::make_unique<GrainNoise>(seed, cellSize);
        // Keys are stored after the construction, so if that throws they still describe what is
        // cached.
        cache.seed = seed;
        cache.cellSize = cellSize;
    }
    if (!cache.rows || cache.x0 != x0 || cache.count != count) {
        cache.rows = std::make_unique<GrainNoise::Rows>(*cache.noise, x0, count);
        cache.x0 = x0;
        cache.count = count;
    }
    return *cache.rows;
}

} // namespace

double grainBaseCellSize(const MediaParams& params, const IntRect& rect)
{
    if (params.boolValue(kKeyGrainSizeAutomatic)) {
        // Film widths in millimetres: 35 mm, 120 and 4 x 5 inch sheets.
        const int format = params.intValue(kKeyGrainFilmFormat);
        const double film = format == kGrainFilmFormat120 ? 56.0 : (format == kGrainFilmFormat4x5 ? 101.6 : 24.0);
        const double relative = valueInRange(params, kKeyGrainSizeRelative);
        // The shorter side over the film width gives pixels per millimetre. With 3000 pixels on 35
        // mm film and relative 1: 3000 / 24 / 125 * 2.5 = 2.5 pixels.
        const double s = double(std::min(rect.width(), rect.height())) / film / 125.0 * (relative * 2.5);
        // On 4 x 5 inch sheets the same 3000 pixels give about 0.59, which is raised to 1.5. The
        // absolute size has no such floor.
        return std::max(1.5, s);
    }
    return valueInRange(params, kKeyGrainSizeAbsolute);
}

float grainCellSize(const MediaParams& params, double scale, const IntRect& rect, float& strength)
{
    const double base = grainBaseCellSize(params, rect);
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    const float push = float(valueInRange(params, kKeyPushProcessing) / 3.0);
    // Push processing of 3 enlarges the cell by 40 percent: base 2.5 becomes 3.5, and at scale 2
    // that is 1.75 working pixels.
    float c = float(base) * (push * 0.39999998f + 1.0f) / float(scale);
    if (!std::isfinite(c))
        c = 1.0f;
    // A cell of 0.5 cannot be drawn below pixel size, so it is drawn at 1 with strength 0.5; a
    // cell of 1.75 keeps strength 1.
    strength = std::min(1.0f, c);
    return std::max(1.0f, c);
}

// Gain and shaping constants follow from the roughness, so set it through here and not by writing
// the field.
void GrainSettings::setRoughness(float r)
{
    roughness = r;
    // Gain falls as roughness rises: about 0.43 at 0, 0.3 at 0.5 and 0.23 at 1.
    gain = 0.3f / ((r * 0.29999998f + 0.35f) * 2.0f);
    const float H = r * 0.6f + 0.2f;
    // At H = 0.5 the curve is a straight line and the division below would be by zero.
    identityShape = std::fabs(H - 0.5f) < 1e-5f;
    if (!identityShape) {
        shapeI = H * 0.5f / (H - 0.5f);
        shapeJ = (shapeI - 1.0f) * shapeI;
    }
}

GrainSettings GrainSettings::fromParams(const MediaParams& params, double scale, const IntRect& rect, int pipelineSeed)
{
    GrainSettings s;
    float k = 1.0f;
    s.cellSize = grainCellSize(params, scale, rect, k);
    s.strengthFactor = k;
    const float p = float(valueInRange(params, kKeyPushProcessing) / 3.0);
    const float overall = float(valueInRange(params, kKeyGrainStrength) * 0.01);
    // Push is added to the part before the clamp, the overall strength multiplied in after it.
    // Part 0.5 with push processing 3 gives 0.7, and an overall 0.5 makes it 0.35 times k. An
    // overall strength of 0 therefore switches all three tones off.
    auto strength = [&](int32_t key) {
        const float part = float(valueInRange(params, key) * 0.01);
        return overall * std::clamp(part + p * 0.2f, 0.0f, 1.0f) * k;
    };
    s.shadow = strength(kKeyGrainShadow);
    s.midtone = strength(kKeyGrainMidtone);
    s.highlight = strength(kKeyGrainHighlight);
    s.setRoughness(std::clamp(float(valueInRange(params, kKeyGrainRoughness)) * 0.01f + p * 0.3f, 0.0f, 1.0f));
    s.colorVariation = float(valueInRange(params, kKeyGrainColorVariation)) * 0.01f;
    // Integer addition as the seed always had; wrap-around rather than overflow.
    s.seed = int(uint32_t(params.intValue(kKeyRandomSeed)) + uint32_t(pipelineSeed));
    return s;
}

// For K in 0..1, T1 is 1 and T4 is 0, so the three weights add up to 1. K = 0 takes shadow alone,
// 0.5 midtone and 1 highlight; at 0.25, T2 is 0.5 and shadow and midtone count half each.
float GrainSettings::toneWeight(float K) const
{
    const float T1 = step(K, -0.5f);
    const float T2 = step(K, 0.0f);
    const float T3 = step(K, 0.5f);
    const float T4 = step(K, 1.0f);
    return (T1 - T2) * shadow + (T2 - T3) * midtone + (T3 - T4) * highlight;
}

// Bends the magnitude and puts the sign back; 0 stays 0, 1 stays 1 and 0.5 becomes H of
// setRoughness. At roughness 1, shapeI is 1.333 and shapeJ 0.444, so 0.5 gives 0.444 / -0.833 +
// 1.333 = 0.8.
float GrainSettings::shape(float x) const
{
    if (identityShape)
        return x;
    const float ax = std::fabs(x);
    const float v = std::clamp(shapeJ / (1.0f - ax - shapeI) + shapeI, 0.0f, 1.0f);
    return x < 0.0f ? -v : v;
}

void applyGrainGray(const GrainSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                    VxImageBuffer& image)
{
    applyGrainGray(settings, separable::widestVectorWidth(), context, range, image);
}

void applyGrainGray(const GrainSettings& settings, separable::VectorWidth width, const RenderContext& context,
                    ProgressUpdateSink&, VxImageBuffer& image)
{
    // The samples are accessed as float below, hence the test for four bytes.
    if (!settings.isActive() || image.rect.isEmpty() || image.bytesPerSample != 4)
        return;
    DummyAbortTester never;
    AbortTester& abortTester = abortTesterOf(context, never);
    const IntRect r = image.rect;
    const int w = r.width();
    std::vector<float> row(static_cast<size_t>(w));
    std::vector<float> tones(static_cast<size_t>(w));
    const GrainNoise::Rows& rows = grainRows(settings.seed, settings.cellSize, r.left, w);
    const int grey = image.format.colorIndex(0);
    const float G = settings.gain;
    const bool wide = separable::runsAvx2(width);
    const ptrdiff_t step = image.pixelStep;
    for (int y = r.top; y < r.bottom; ++y) {
        abortTester.throwIfAborted();
        rows.evaluate(y, row.data(), width);
        float* p = image.samplesAt<float>(r.left, y) + grey;
        // The lanes need neighbouring floats. Adjacent grey samples are changed in place; others
        // are gathered into tones and written back after the row.
        float* K = step == 1 ? p : tones.data();
        if (step != 1)
            for (int i = 0; i < w; ++i)
                K[i] = p[ptrdiff_t(i) * step];
        int i = wide ? addGreyGrainWide(settings, K, row.data(), w) : addGreyGrainNarrow(settings, K, row.data(), w);
        // Handles the pixels that did not fill a group of lanes.
        for (; i < w; ++i)
            K[i] = std::clamp(K[i] + settings.toneWeight(K[i]) * G * settings.shape(row[size_t(i)]), 0.0f, 1.0f);
        if (step != 1)
            for (int i = 0; i < w; ++i)
                p[ptrdiff_t(i) * step] = K[i];
    }
}

void applyGrainColor(const GrainSettings& settings, const RenderContext& context, ProgressUpdateSink& range,
                     VxImageBuffer& image)
{
    applyGrainColor(settings, separable::widestVectorWidth(), context, range, image);
}

void applyGrainColor(const GrainSettings& settings, separable::VectorWidth width, const RenderContext& context,
                     ProgressUpdateSink& range, VxImageBuffer& image)
{
    if (!settings.isActive() || image.rect.isEmpty() || image.bytesPerSample != 4 || image.format.channels < 3)
        return;
    const uint32_t hueSeed = uint32_t(settings.seed) + 101u;
    DummyAbortTester never;
    AbortTester& abortTester = abortTesterOf(context, never);
    const IntRect r = image.rect;
    const size_t w = size_t(r.width());
    std::vector<float> m1(w), m2(w), m3(w);
    // Offset seeds keep this noise and the hue noise apart from the grey grain's; unsigned
    // addition makes a large seed wrap.
    const GrainNoise::Rows& rows = grainRows(int(uint32_t(settings.seed) + 31u), settings.cellSize, r.left, r.width());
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
        rows.evaluate3(y, m1.data(), m2.data(), m3.data(), width);
        float* p = image.samplesAt<float>(r.left, y);
        for (size_t i = 0; i < w; ++i, p += image.pixelStep) {
            const float rgb[3] = {p[ir], p[ig], p[ib]};
            float hsv[3];
            rgbToHsv(rgb, hsv);
            float H = hsv[0], S = hsv[1], V = hsv[2];
            // Taken from V before the grain changes it, and shared by all three shifts.
            const float wt = settings.toneWeight(V);
            // A grey pixel has no hue of its own. With one fixed hue, the saturation added below
            // would tint all greys alike.
            if (S == 0.0f)
                H = hueNoise(hueSeed, r.left + int(i), y);
            // Hue is a circle, so 0.98 shifted by 0.05 comes out as 0.03 instead of being clamped.
            H = positiveModuloF(H + m1[i] * wt * hueFactor, 1.0f);
            // For a grey pixel a negative shift clamps to 0, so it stays grey.
            S = std::clamp(S + m2[i] * wt * satFactor, 0.0f, 1.0f);
            // Only the brightness noise goes through the roughness curve and the gain.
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
