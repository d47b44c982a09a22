/*
 * Applies contrast, darkening and highlight brightening to RGB float pixels in place, keeping hue
 * through preserveHue. ToneAndContrastSettings turns the slider values and the image statistics
 * into curve coefficients once per image, and each row copies them into a ToneLocals. A row runs
 * through toneRowWide in blocks of eight where AVX2 is available, and ToneLocals::pixel finishes
 * the rest. Both paths must do the same arithmetic in the same order, or pixels would differ
 * depending on their place in the row.
 */
#include "render/passes/ToneAndContrast.h"

#include "render/passes/PreserveHue.h"
#include "render/effects/VectorLanes.h"
#include "render/passes/WorkImageRows.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Three pieces that meet in value: 0.5 gives 0.6 from both sides, and 0.7 gives 0.9 from both
// sides. The last piece passes slightly above 1 near white, about 1.008 at x = 0.88, which the
// final clamp of the pixel takes off.
float highlightCurve(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    const double xd = x;
    if (xd <= 0.5)
        return 1.2f * x;
    if (xd <= 0.7)
        return 1.5f * x - 0.15f;
    const float y = 1.0f - x;
    return 1.0f - y * y * y * 250.0f / 27.0f + y * y * 5.0f / 3.0f;
}

// Leaves 0 and p where they are: at v = p the root is 1 + p, the bracket becomes p, and the terms
// in a cancel. A negative a lifts the values between: v = 0.25 with p = 0.5 and a = -0.8 gives
// about 0.344.
float pivotHalf(float v, float p, float a)
{
    return v * (1.0f + a) - a * (std::sqrt(4.0f * v + (1.0f - p) * (1.0f - p)) - (1.0f - p + v));
}

} // namespace

float pivotContrastCurve(float v, float p, float a)
{
    if (v <= p)
        return pivotHalf(v, p, a);
    // The upper half is the lower one mirrored about the pivot.
    return 1.0f - pivotHalf(1.0f - v, 1.0f - p, a);
}

// Out-of-range sliders are clamped first. If the channel means do not add up to more than 0,
// colorfulness and pivot keep their initial values.
ToneAndContrastSettings::ToneAndContrastSettings(float co, float hb, float sd, const ImageStatistics& st)
{
    co = std::clamp(co, -100.0f, 100.0f);
    hb = std::clamp(hb, 0.0f, 100.0f);
    sd = std::clamp(sd, -100.0f, 0.0f);
    if (st.meanRed + st.meanGreen + st.meanBlue > 0.0f) {
        const float mr = clamp01(st.meanRed), mg = clamp01(st.meanGreen), mb = clamp01(st.meanBlue);
        const float lum = 0.3f * mr + 0.6f * mg + 0.1f * mb;
        // Weighted distance of the mean colour from its own grey: 0 for a neutral mean, 0.42 for a
        // mean of pure red.
        colorfulness = 0.3f * std::fabs(mr - lum) + 0.6f * std::fabs(mg - lum) + 0.1f * std::fabs(mb - lum);
        // The pivot follows the mean brightness at a quarter of its distance from 0.52: a mean of
        // 0.2 gives 0.44.
        pivot = std::clamp((lum - 0.52f) * 0.25f + 0.52f, 0.4f, 0.6f);
    }
    slope = co / 33.3f;
    // Above this limit c1 would turn negative and the cubic would dip below 0 just above black. At
    // pivot 0.5 the limit is 3, slightly under the 3.003 that a contrast of 100 asks for.
    if (co >= 0.0f)
        slope = std::min(slope, (1.0f + pivot) / pivot);
    // With these coefficients the cubic passes through 0, the pivot and 1 unchanged. Pivot 0.5 and
    // slope 3 give c3 = -2, c2 = 3, c1 = 0, so 0.25 maps to about 0.156 and 0.75 to about 0.844.
    // They are used only for positive contrast.
    c3 = -static_cast<double>(slope) / (static_cast<double>(pivot) + 1.0);
    c2 = slope;
    c1 = 1.0 - c3 - static_cast<double>(slope);
    // Used only for negative contrast, where it runs down to -0.8 as the a of pivotContrastCurve.
    reduction = co / 125.0f;
    darkening = sd / 400.0f;
    brightening = hb;
    // Colourful images are brightened less: a neutral mean keeps the full weight, while a
    // colorfulness of 0.42 leaves about 1.5 % of it.
    brighteningWeight = hb / 100.0f * std::exp(-colorfulness * 10.0f);
}

namespace {

// The step's settings as locals: the pixel stores (floats) could otherwise
// alias them, and every pixel would read them again from memory.
struct ToneLocals
{
    explicit ToneLocals(const ToneAndContrastSettings& s)
        : w(s.darkening)
        , hw(s.brighteningWeight)
        , slope(s.slope)
        , c1(s.c1)
        , c2(s.c2)
        , c3(s.c3)
        , pivot(s.pivot)
        , reduction(s.reduction)
        , contrastOn(s.slope != 0.0f)
        , cubic(s.slope > 0.0f)
        , darkenOn(s.darkening < 0.0f)
        , brightenOn(s.brightening > 0.0f)
    {
    }

    float contrastCurve(float v) const
    {
        if (v <= 0.0f)
            return 0.0f;
        if (v >= 1.0f)
            return 1.0f;
        if (cubic) {
            const double vd = v;
            return static_cast<float>(((c3 * vd + c2) * vd + c1) * vd);
        }
        return pivotContrastCurve(v, pivot, reduction);
    }

    float darken(float x) const
    {
        if (x <= 0.0f)
            return 0.0f;
        if (x >= 1.0f)
            return 1.0f;
        // A line through white with w at its foot. At w = -0.25 an input of 0.6 gives 0.5, and
        // inputs below 0.2 go negative and stay so until the final clamp.
        return x * (1.0f - w) + w;
    }

    // Contrast comes first, and its result, not the incoming pixel, is the hue reference for the
    // darkening and brightening that follow.
    void pixel(float* p) const
    {
        float r1 = p[0], g1 = p[1], b1 = p[2];
        if (contrastOn) {
            float R = contrastCurve(r1), G = contrastCurve(g1), B = contrastCurve(b1);
            preserveHue(r1, g1, b1, R, G, B);
            r1 = R;
            g1 = G;
            b1 = B;
        }
        float xr = r1, xg = g1, xb = b1;
        if (darkenOn) {
            xr = darken(xr);
            xg = darken(xg);
            xb = darken(xb);
        }
        if (brightenOn) {
            // One weighted lift is added to all three channels. For a grey of 0.6 at full weight
            // the curve gives 0.75, so each channel gains 0.15. lift() repeats this expression
            // term by term, so simplifying only one of them could change the rounding between the
            // two paths.
            const float delta = (highlightCurve(xr) * hw + xr * (1.0f - hw) - xr) * 0.3f +
                                (highlightCurve(xg) * hw + xg * (1.0f - hw) - xg) * 0.6f +
                                (highlightCurve(xb) * hw + xb * (1.0f - hw) - xb) * 0.1f;
            xr += delta;
            xg += delta;
            xb += delta;
        }
        if (darkenOn || brightenOn)
            preserveHue(r1, g1, b1, xr, xg, xb);
        p[0] = clamp01(xr);
        p[1] = clamp01(xg);
        p[2] = clamp01(xb);
    }

    const float w;
    const float hw;
    const float slope;
    const double c1, c2, c3;
    const float pivot;
    const float reduction;
    const bool contrastOn;
    const bool cubic;
    const bool darkenOn;
    const bool brightenOn;
};

// Lets single functions use AVX2 without raising the target of the whole file. Forced inlining
// means that their callers must be AVX2 functions too.
#define LUMETRA_AVX2 __attribute__((target("avx2"), always_inline)) inline

// a where mask, else b.
LUMETRA_AVX2 __m256 pick(__m256 mask, __m256 a, __m256 b)
{
    // The blend takes its second operand where the mask's top bit is set, hence b before a.
    return _mm256_blendv_ps(b, a, mask);
}

// std::clamp(v, 0, 1), NaN passing through as it does there.
LUMETRA_AVX2 __m256 clampUnit(__m256 v)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    return pick(_mm256_cmp_ps(v, zero, _CMP_LT_OQ), zero, pick(_mm256_cmp_ps(one, v, _CMP_LT_OQ), one, v));
}

// x <= 0 gives 0, x >= 1 gives 1, else inside.
LUMETRA_AVX2 __m256 withEnds(__m256 x, __m256 inside)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    return pick(_mm256_cmp_ps(x, zero, _CMP_LE_OQ), zero, pick(_mm256_cmp_ps(x, one, _CMP_GE_OQ), one, inside));
}

LUMETRA_AVX2 __m256 pivotHalfLanes(__m256 v, __m256 p, __m256 a)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 q = _mm256_sub_ps(one, p);
    const __m256 root = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(4.0f), v), _mm256_mul_ps(q, q)));
    return _mm256_sub_ps(_mm256_mul_ps(v, _mm256_add_ps(one, a)),
                         _mm256_mul_ps(a, _mm256_sub_ps(root, _mm256_add_ps(q, v))));
}

// ((c3 v + c2) v + c1) v in double, four lanes.
LUMETRA_AVX2 __m256d cubicOf(__m256d vd, __m256d c1, __m256d c2, __m256d c3)
{
    return _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(c3, vd), c2), vd), c1), vd);
}

LUMETRA_AVX2 __m256 contrastLanes(const ToneLocals& t, __m256 v)
{
    __m256 inside;
    if (t.cubic) {
        // The scalar cubic runs in double, so each half of the eight floats is widened to four
        // doubles and rounded back once at the end.
        const __m256d c1 = _mm256_set1_pd(t.c1), c2 = _mm256_set1_pd(t.c2), c3 = _mm256_set1_pd(t.c3);
        const __m128 low = _mm256_cvtpd_ps(cubicOf(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), c1, c2, c3));
        const __m128 high = _mm256_cvtpd_ps(cubicOf(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)), c1, c2, c3));
        inside = _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    } else {
        const __m256 one = _mm256_set1_ps(1.0f);
        const __m256 p = _mm256_set1_ps(t.pivot);
        const __m256 a = _mm256_set1_ps(t.reduction);
        const __m256 lower = pivotHalfLanes(v, p, a);
        // Both halves are computed for every lane and the choice is made afterwards; this is the
        // mirror step of pivotContrastCurve.
        const __m256 upper = _mm256_sub_ps(one, pivotHalfLanes(_mm256_sub_ps(one, v), _mm256_sub_ps(one, p), a));
        inside = pick(_mm256_cmp_ps(v, p, _CMP_LE_OQ), lower, upper);
    }
    // Must come last: outside 0..1 the root in pivotHalfLanes can be taken of a negative number,
    // and this replaces the resulting NaN.
    return withEnds(v, inside);
}

LUMETRA_AVX2 __m256 highlightLanes(__m256 x)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 y = _mm256_sub_ps(one, x);
    const __m256 yy = _mm256_mul_ps(y, y);
    const __m256 top =
        _mm256_add_ps(_mm256_sub_ps(one, _mm256_div_ps(_mm256_mul_ps(_mm256_mul_ps(yy, y), _mm256_set1_ps(250.0f)),
                                                       _mm256_set1_ps(27.0f))),
                      _mm256_div_ps(_mm256_mul_ps(yy, _mm256_set1_ps(5.0f)), _mm256_set1_ps(3.0f)));
    const __m256 middle = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(1.5f), x), _mm256_set1_ps(0.15f));
    const __m256 bottom = _mm256_mul_ps(_mm256_set1_ps(1.2f), x);
    // double(x) <= 0.7 holds exactly for the floats up to float(0.7), which
    // lies below 0.7; 0.5 is a float.
    const __m256 inside = pick(_mm256_cmp_ps(x, _mm256_set1_ps(0.5f), _CMP_LE_OQ), bottom,
                               pick(_mm256_cmp_ps(x, _mm256_set1_ps(0.7f), _CMP_LE_OQ), middle, top));
    return withEnds(x, inside);
}

// What the brightening adds to one channel before weighting.
LUMETRA_AVX2 __m256 lift(__m256 x, __m256 hw, __m256 rest)
{
    return _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(highlightLanes(x), hw), _mm256_mul_ps(x, rest)), x);
}

// preserveHue() lane by lane: the middle channel of the pixel before moves
// to the same place between the new minimum and maximum.
LUMETRA_AVX2 void preserveHueLanes(__m256 r, __m256 g, __m256 b, __m256& R, __m256& G, __m256& B)
{
    const __m256 mx = _mm256_max_ps(_mm256_max_ps(b, g), r);
    const __m256 mn = _mm256_min_ps(_mm256_min_ps(b, g), r);
    const __m256 active = _mm256_cmp_ps(mx, mn, _CMP_GT_OQ);
    // Ties go to red, then green, then blue, so in a lane that is not grey exactly one channel is
    // the maximum, one the minimum and one the middle.
    const __m256 max0 = _mm256_cmp_ps(r, mx, _CMP_EQ_OQ);
    const __m256 max1 = _mm256_andnot_ps(max0, _mm256_cmp_ps(g, mx, _CMP_EQ_OQ));
    const __m256 min0 = _mm256_andnot_ps(max0, _mm256_cmp_ps(r, mn, _CMP_EQ_OQ));
    const __m256 min1 = _mm256_andnot_ps(_mm256_or_ps(min0, max1), _mm256_cmp_ps(g, mn, _CMP_EQ_OQ));
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    const __m256 mid0 = _mm256_andnot_ps(_mm256_or_ps(max0, min0), all);
    const __m256 mid1 = _mm256_andnot_ps(_mm256_or_ps(max1, min1), all);
    const __m256 aMin = pick(min0, R, pick(min1, G, B));
    const __m256 aMax = pick(max0, R, pick(max1, G, B));
    const __m256 bMid = pick(mid0, r, pick(mid1, g, b));
    // For (0.2, 0.4, 0.6) turned into (0.1, 0.3, 0.7), green sat halfway, so it becomes 0.1 + 0.5
    // * 0.6 = 0.4. Grey lanes divide 0 by 0 here, and the active mask discards the result.
    const __m256 v = _mm256_add_ps(
        aMin, _mm256_mul_ps(_mm256_div_ps(_mm256_sub_ps(bMid, mn), _mm256_sub_ps(mx, mn)), _mm256_sub_ps(aMax, aMin)));
    R = pick(_mm256_and_ps(active, mid0), v, R);
    G = pick(_mm256_and_ps(active, mid1), v, G);
    B = pick(_mm256_andnot_ps(_mm256_or_ps(mid0, mid1), active), v, B);
}

// Eight pixels at a time in AVX2 lanes, each lane doing pixel()'s operations
// in its order (no fused multiply-add: the target has none). Returns how
// many pixels it did.
__attribute__((target("avx2"))) int toneRowWide(const ToneLocals& t, float* p, int count, int step)
{
    // Offsets count floats, not bytes: a step of 4 gives 0, 4, 8 up to 28, and the gather's scale
    // of 4 turns them into bytes.
    const __m256i offsets = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(step));
    const __m256 w = _mm256_set1_ps(t.w);
    const __m256 keep = _mm256_set1_ps(1.0f - t.w);
    const __m256 hw = _mm256_set1_ps(t.hw);
    const __m256 rest = _mm256_set1_ps(1.0f - t.hw);
    // The aligned stores below require 32-byte alignment.
    alignas(32) float out[3][8];
    int i = 0;
    // Stops before a partial block: a count of 20 handles 16 pixels and leaves 4 to the caller.
    for (; i + 8 <= count; i += 8) {
        float* q = p + ptrdiff_t(i) * step;
        __m256 r1 = _mm256_i32gather_ps(q, offsets, 4);
        __m256 g1 = _mm256_i32gather_ps(q + 1, offsets, 4);
        __m256 b1 = _mm256_i32gather_ps(q + 2, offsets, 4);
        if (t.contrastOn) {
            __m256 R = contrastLanes(t, r1), G = contrastLanes(t, g1), B = contrastLanes(t, b1);
            preserveHueLanes(r1, g1, b1, R, G, B);
            r1 = R;
            g1 = G;
            b1 = B;
        }
        __m256 xr = r1, xg = g1, xb = b1;
        if (t.darkenOn) {
            xr = withEnds(xr, _mm256_add_ps(_mm256_mul_ps(xr, keep), w));
            xg = withEnds(xg, _mm256_add_ps(_mm256_mul_ps(xg, keep), w));
            xb = withEnds(xb, _mm256_add_ps(_mm256_mul_ps(xb, keep), w));
        }
        if (t.brightenOn) {
            const __m256 delta = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(lift(xr, hw, rest), _mm256_set1_ps(0.3f)),
                                                             _mm256_mul_ps(lift(xg, hw, rest), _mm256_set1_ps(0.6f))),
                                               _mm256_mul_ps(lift(xb, hw, rest), _mm256_set1_ps(0.1f)));
            xr = _mm256_add_ps(xr, delta);
            xg = _mm256_add_ps(xg, delta);
            xb = _mm256_add_ps(xb, delta);
        }
        if (t.darkenOn || t.brightenOn)
            preserveHueLanes(r1, g1, b1, xr, xg, xb);
        _mm256_store_ps(out[0], clampUnit(xr));
        _mm256_store_ps(out[1], clampUnit(xg));
        _mm256_store_ps(out[2], clampUnit(xb));
        // AVX2 has no scatter store, so the lanes are written back one pixel at a time; only three
        // samples are touched, and a fourth keeps its value.
        for (int k = 0; k < 8; ++k) {
            float* d = q + ptrdiff_t(k) * step;
            d[0] = out[0][k];
            d[1] = out[1][k];
            d[2] = out[2][k];
        }
    }
    return i;
}

#undef LUMETRA_AVX2

} // namespace

void applyToneAndContrastRow(const ToneAndContrastSettings& settings, float* p, int count, int step, bool wide)
{
    const ToneLocals t(settings);
    int i = 0;
    // With a step below 3 neighbouring pixels would share samples, and reading eight before
    // writing any would give other results than the scalar loop.
    if (wide && step >= 3 && lanes::processorHasAvx2())
        i = toneRowWide(t, p, count, step);
    // Picks up after the wide blocks, or does the whole row when i is still 0.
    for (p += ptrdiff_t(i) * step; i < count; ++i, p += step)
        t.pixel(p);
}

void applyToneAndContrast(VxImageBuffer& image, float contrast, float brightening, float darkening,
                          const ImageStatistics& statistics)
{
    const WorkImageRows rows(image);
    if (rows.isEmpty())
        return;
    // Built once from the statistics passed in, so every row gets the same curves.
    const ToneAndContrastSettings s(contrast, brightening, darkening, statistics);
    for (int y = rows.top; y < rows.top + rows.height; ++y)
        applyToneAndContrastRow(s, rows.row(y), rows.width, rows.step, true);
}
