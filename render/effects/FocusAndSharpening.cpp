/*
 * Softens, sharpens and adds halation to a float work image, and works out how far those blurs
 * reach so that tiles can be rendered with enough margin. FocusSettings::fromParams gathers the
 * values, and applyFocusAndSharpening runs the steps in a fixed order on premultiplied samples:
 * halation, focus blur with a uniform or lens-shaped blend, then sharpening. Radii are derived
 * from the full-size request rectangle and divided by the context's scale only when a blur runs.
 * The row loops are shared out in bands through a PieceRunner, and the SSE loops repeat the scalar
 * formulas, which also finish what does not fill four lanes.
 */
#include "render/effects/FocusAndSharpening.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/effects/FilmGrain.h"
#include "render/effects/SeparableBlur.h"
#include "render/film/ScalarMaths.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/PieceRunner.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A zero, negative, infinite or NaN scale counts as 1, so the radii can be divided by the result.
double safeScale(const RenderContext& context)
{
    return context.scale > 0.0 && std::isfinite(context.scale) ? context.scale : 1.0;
}

// A context without a tester cannot be aborted, and the call then does nothing.
void throwIfAborted(const RenderContext& context)
{
    if (context.abortTester)
        context.abortTester->throwIfAborted();
}

// The samples halation brightens: the three colours of an RGB image, else the
// first colour sample.
int highlightSamples(const PixelFormat& f, int index[3])
{
    if (f.colorModel == PixelFormat::ModelRGB && f.channels >= 3) {
        for (int i = 0; i < 3; ++i)
            index[i] = f.colorIndex(i);
        return 3;
    }
    index[0] = f.colorIndex(0);
    return 1;
}

// The sharpening radius as the margin and the pass both use it, within the
// Radius slider's range, so a document's 1e308 cannot make an infinite blur.
// The margin and the pass must agree or tiles would show seams.
double sharpenRadiusOf(const MediaParams& params)
{
    return valueInRange(params, kKeySharpenRadius);
}

// The halation spread as the margin and the pass both use it, within the
// Spread slider's range.
double halationSpreadOf(const MediaParams& params)
{
    return valueInRange(params, kKeyInfraredHalationSpread);
}

double pushOf(const MediaParams& params)
{
    return valueInRange(params, kKeyPushProcessing);
}

} // namespace

// Blur radius in full-size pixels, 0 when focus is off or has no effect. It runs from a radius
// tied to the grain size up to the one set by the slider, as the opacity goes from 0 to 100.
float focusBlurRadius(const MediaParams& params, const IntRect& rect)
{
    if (!params.boolValue(kKeyFocusEnable))
        return 0.0f;
    const int w = rect.width();
    const int h = rect.height();
    const int o = int(valueInRange(params, kKeyBlurOpacity));
    const double p = pushOf(params);
    // Push processing alone can switch the softening on: opacity 0 with push 3 gives 0.6.
    const float amount = std::clamp(float(o) * 0.01f + float(p / 3.0) * 0.6f, 0.0f, 1.0f);
    if (!(amount > 0.0f))
        return 0.0f;
    const double r = valueInRange(params, kKeyBlurRadius);
    // Maps the slider to 0..1 with a slow start: 0 gives 0, 50 gives 0.4444 / 0.8333 - 0.3333 =
    // 0.2, and 100 gives 1.
    double q = 0.44444444444444453 / (1.0 - r * 0.01 + 0.33333333333333337) - 0.33333333333333337;
    q = std::clamp(q, 0.0, 1.0);
    // At most 5 percent of the mean side: q = 0.2 on a mean side of 4000 pixels gives 40.
    const float B = float(q * 0.05 * (double(w + h) * 0.5));
    const double base = grainBaseCellSize(params, rect);
    // Same growth with push as in grainCellSize, but without its division by the scale, because
    // this radius is still in full-size pixels.
    const float G = 0.4f * std::max(1.0f, float(base * ((p / 3.0) * 0.39999998 + 1.0)));
    // Weighted by the opacity without the push. At opacity 0 the radius is G, so a blur caused by
    // push alone stays near the size of the grain.
    const float result = G + (B - G) * (float(o) * 0.01f);
    return std::isfinite(result) ? result : 0.0f;
}

// In full-size pixels, by the same expression as the sigma in applyFocusAndSharpening. The
// rectangle has to be that pass's request rectangle: radius 100 on a mean side of 4000 gives 10
// pixels.
float sharpenMargin(const MediaParams& params, const IntRect& rect)
{
    if (!(params.doubleValue(kKeySharpenAmount) > 0.0))
        return 0.0f;
    const float half = float(rect.width() + rect.height()) * 0.5f;
    return float(sharpenRadiusOf(params) * 0.01 * 0.0025 * double(half));
}

// Has to follow the sigma of applyHalation, including its floor of 1 before scaling. Spread 100 on
// a mean side of 4000 gives 80 full-size pixels.
float halationMargin(const MediaParams& params, const IntRect& rect)
{
    if (params.intValue(kKeyInfraredHalationOpacity) <= 0)
        return 0.0f;
    const float half = float(rect.width() + rect.height()) * 0.5f;
    return std::max(1.0f, float(halationSpreadOf(params) * 0.01 * 0.02 * double(half)));
}

FocusSettings FocusSettings::fromParams(const MediaParams& params, const IntRect& requestRect)
{
    FocusSettings s;
    s.focusEnabled = params.boolValue(kKeyFocusEnable);
    const float opacity = float(valueInRange(params, kKeyBlurOpacity) * 0.01) + float(pushOf(params) / 3.0) * 0.6f;
    s.focusOpacity = std::clamp(opacity, 0.0f, 1.0f);
    s.lensAmount = float(valueInRange(params, kKeyBlurLens)) * 0.01f;
    // Stays in full-size pixels; applyFocusAndSharpening divides it by the scale.
    s.focusRadius = s.focusEnabled && s.focusOpacity > 0.0f ? focusBlurRadius(params, requestRect) : 0.0f;
    s.sharpenAmount = valueInRange(params, kKeySharpenAmount);
    s.sharpenRadius = sharpenRadiusOf(params);
    s.sharpenThreshold = valueInRange(params, kKeySharpenThreshold);
    s.sharpenLuminanceOnly = params.boolValue(kKeySharpenBrightnessOnly);
    s.infraredEnabled = params.boolValue(kKeyInfraredEnable);
    s.halationOpacity = int(valueInRange(params, kKeyInfraredHalationOpacity));
    s.halationSpread = halationSpreadOf(params);
    return s;
}

// Sharpening counts only while focus is enabled, whereas halation does not depend on that switch.
bool FocusSettings::hasWork() const
{
    return (focusEnabled && (focusOpacity > 0.0f || sharpenAmount > 0.0)) || halationOpacity >= 1;
}

// Prepares a weight that depends on the distance from the centre of W, followed by a curve that
// keeps 0 and 1 and moves 0.5 to 1 - u. W has to be the whole work rectangle and not a tile's, or
// each tile would get a lens centre of its own.
LensMask::LensMask(int samples, float lensAmount, const IntRect& W)
    : samplesPerPixel(samples)
    , amount(lensAmount)
{
    // The weight at the centre before clamping. Amount 1 gives -0.4, which clamps to 0 and leaves
    // the centre unblurred.
    offset = 0.1f - 0.5f * amount;
    // Half the mean side: 4000 x 2000 gives 1500. An empty rectangle would give 0, and weight()
    // divides by it.
    radius = float((W.right - W.left) + (W.bottom - W.top)) * 0.25f;
    if (!(radius > 0.0f))
        radius = 1.0f;
    centerX = float(W.left + W.right) * 0.5f;
    centerY = float(W.top + W.bottom) * 0.5f;
    // For amounts from 0 to 1, u runs from 0.05 to 0.6. Keeping it above 0 matters: at u = 0, k
    // would be 1 and a clamped distance of 0 would divide zero by zero in weight().
    const float u = 0.55f * amount + 0.05f;
    // Near u = 0.5, at an amount of about 0.82, the curve is a straight line and the formula for k
    // would divide by almost nothing.
    if (std::fabs(0.5f - u) < 0.00001f) {
        identity = true;
        a = k = 1.0f;
    } else {
        identity = false;
        // Amount 1 gives u = 0.6, k = 0.4 * 0.5 / -0.1 = -2 and a = 6, so a distance value of 0.5
        // becomes 6 / 2.5 - 2 = 0.4.
        k = (1.0f - u) * 0.5f / (0.5f - u);
        a = k * (k - 1.0f);
    }
}

// Reference for one pixel in absolute coordinates. weightRow repeats these operations four at a
// time and calls this for its last pixels, so both have to change together.
float LensMask::weight(int x, int y) const
{
    const float dx = (float(x) - centerX) / radius;
    const float dy = (float(y) - centerY) / radius;
    const float d = std::sqrt(dx * dx + dy * dy) * slope + offset;
    float C = std::clamp(d, 0.0f, 1.0f);
    // The first clamp keeps 1 - C within 0..1. As k lies above 1 or below 0 for amounts from 0 to
    // 1, the divisor cannot reach zero.
    if (!identity)
        C = std::clamp(a / (1.0f - C - k) + k, 0.0f, 1.0f);
    return C;
}

namespace {

// std::clamp(v, 0, 1) lane by lane, NaN passing through as it does there.
inline __m128 clampUnit(__m128 v)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    // Both comparisons are false for NaN, so the masks leave such a lane as it is; _mm_min_ps and
    // _mm_max_ps would replace it, depending on operand order.
    const __m128 above = _mm_cmplt_ps(one, v);
    const __m128 below = _mm_cmplt_ps(v, zero);
    const __m128 upper = _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, v));
    return _mm_andnot_ps(below, upper);
}

// p + (b - p) w over count samples, four at a time; w per sample, or one
// weight for all when weights is null.
void blendSamples(float* p, const float* b, const float* weights, float weight, int count)
{
    int i = 0;
    const __m128 one = _mm_set1_ps(weight);
    for (; i + 4 <= count; i += 4) {
        const __m128 w = weights ? _mm_loadu_ps(weights + i) : one;
        const __m128 pv = _mm_loadu_ps(p + i);
        _mm_storeu_ps(p + i, _mm_add_ps(pv, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(b + i), pv), w)));
    }
    for (; i < count; ++i)
        p[i] = p[i] + (b[i] - p[i]) * (weights ? weights[i] : weight);
}

// p + (b - p) (w opacity) over count packed RGB pixels, w per pixel: four
// pixels' weights spread over their twelve samples in registers.
void blendRgbRow(float* p, const float* b, const float* weights, float opacity, int count)
{
    const __m128 o = _mm_set1_ps(opacity);
    auto blend = [](float* pv, const float* bv, __m128 w) {
        const __m128 v = _mm_loadu_ps(pv);
        _mm_storeu_ps(pv, _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(bv), v), w)));
    };
    int x = 0;
    for (; x + 4 <= count; x += 4, p += 12, b += 12) {
        const __m128 w = _mm_mul_ps(_mm_loadu_ps(weights + x), o);
        // Lanes are listed from high to low, so the three registers hold weights 0 0 0 1, 1 1 2 2
        // and 2 3 3 3, in step with the samples r g b r, g b r g and b r g b.
        blend(p, b, _mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 0, 0, 0)));
        blend(p + 4, b + 4, _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 1, 1)));
        blend(p + 8, b + 8, _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 2)));
    }
    for (; x < count; ++x, p += 3, b += 3) {
        // Weight times opacity is formed first, as in the vector part, so the rounding does not
        // depend on a pixel's position in the row.
        const float w = weights[x] * opacity;
        for (int c = 0; c < 3; ++c)
            p[c] = p[c] + (b[c] - p[c]) * w;
    }
}

// Whether a row's blended samples lie side by side in both images, so a row
// can be blended as one run of samples.
bool packedSamples(const VxImageBuffer& blurred, const VxImageBuffer& image, int n)
{
    return n == image.format.samplesPerPixel && image.pixelStep == n && blurred.pixelStep == n;
}

// Blends one band of rows by one of three routes: packed RGB, other packed layouts with each
// pixel's weight repeated per sample, or pixel by pixel for strided images. The weight buffers are
// local, so bands running at the same time do not share them.
void blendLensRows(float opacity, const VxImageBuffer& blurred, VxImageBuffer& image, const LensMask& mask,
                   const IntRect& r, int n, bool packed)
{
    // A negative width would turn into a huge vector size.
    const int w = std::max(0, r.width());
    std::vector<float> weights(static_cast<size_t>(w));
    std::vector<float> sampleWeights(packed && n != 3 ? static_cast<size_t>(w) * static_cast<size_t>(n) : 0);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* b = blurred.samplesAt<float>(r.left, y);
        float* p = image.samplesAt<float>(r.left, y);
        mask.weightRow(r.left, y, r.width(), weights.data());
        if (packed && n == 3) {
            blendRgbRow(p, b, weights.data(), opacity, w);
            continue;
        }
        if (packed) {
            float* sw = sampleWeights.data();
            for (int i = 0; i < w; ++i) {
                const float wi = weights[size_t(i)] * opacity;
                for (int c = 0; c < n; ++c)
                    *sw++ = wi;
            }
            // The weights already contain the opacity, and the 0 passed as the single weight is
            // not used.
            blendSamples(p, b, sampleWeights.data(), 0.0f, w * n);
            continue;
        }
        const float* weight = weights.data();
        for (int x = r.left; x < r.right; ++x, b += blurred.pixelStep, p += image.pixelStep, ++weight) {
            const float w = *weight * opacity;
            for (int c = 0; c < n; ++c)
                p[c] = p[c] + (b[c] - p[c]) * w;
        }
    }
}

// premultiplyAlpha or unpremultiplyAlpha over the image, its rows shared
// through `pieces`; the image's format then says how its alpha stands.
void alphaStep(PieceRunner& pieces, VxImageBuffer& image, void (*step)(VxImageBuffer&), int straightAlpha)
{
    if (!image.format.hasAlpha)
        return;
    forEachRowBand(pieces, image.rect, 1, [&](const IntRect& band) {
        VxImageBuffer part(image, band);
        step(part);
    });
    // Set once the bands are done, so that each band is built from an image whose format still
    // describes the state before the step.
    image.format.straightAlpha = straightAlpha;
}

} // namespace

// Fills out with count weights for the pixels from x0 on; out needs room for count floats.
void LensMask::weightRow(int x0, int y, int count, float* out) const
{
    // Four pixels at a time with the operations of weight(), in its order;
    // SSE has no fused multiply-add, and its square root and division round
    // as the scalar ones do.
    const float dy = (float(y) - centerY) / radius;
    // The vertical part is the same along the whole row and is computed once.
    const __m128 dy2 = _mm_set1_ps(dy * dy);
    const __m128 cx = _mm_set1_ps(centerX);
    const __m128 r = _mm_set1_ps(radius);
    const __m128 sl = _mm_set1_ps(slope);
    const __m128 off = _mm_set1_ps(offset);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 va = _mm_set1_ps(a);
    const __m128 vk = _mm_set1_ps(k);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Columns are added as integers and then converted, so each lane holds the float that
        // weight() gets from its int x.
        const __m128 x = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x0 + i), lane));
        const __m128 dx = _mm_div_ps(_mm_sub_ps(x, cx), r);
        const __m128 d = _mm_add_ps(_mm_mul_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2)), sl), off);
        __m128 C = clampUnit(d);
        if (!identity)
            C = clampUnit(_mm_add_ps(_mm_div_ps(va, _mm_sub_ps(_mm_sub_ps(one, C), vk)), vk));
        _mm_storeu_ps(out + i, C);
    }
    for (; i < count; ++i)
        out[i] = weight(x0 + i, y);
}

// Runs the enabled steps over the image and reports completion even when there was nothing to do.
// An abort leaves by exception, with the alpha converted back but the image possibly half
// processed.
void applyFocusAndSharpening(const FocusSettings& s, const RenderContext& context, ProgressUpdateSink& sink,
                             VxImageBuffer& image, bool colourMode, PieceRunner& pieces)
{
    ProgressRange first(sink, 0.0, 0.5);
    ProgressRange second(sink, 0.5, 1.0);
    if (s.hasWork() && image.bytesPerSample == 4 && !image.rect.isEmpty()) {
        // Blurring straight colours would let the hidden colour of transparent pixels bleed into
        // their neighbours; premultiplied, it counts by its alpha.
        alphaStep(pieces, image, premultiplyAlpha, 0);
        // Declared straight after the premultiplication so that its destructor covers whatever
        // throws in the steps below.
        struct Restore
        {
            PieceRunner& pieces;
            VxImageBuffer& image;
            ~Restore()
            {
                // Also on the way out of an abort, where a throw would end the
                // process: sharing the rows can fail only before any is done
                // (no memory for the step), and then one thread does them.
                try {
                    alphaStep(pieces, image, unpremultiplyAlpha, 1);
                } catch (...) {
                    unpremultiplyAlpha(image);
                }
            }
        } restore{pieces, image};
        // Created after the alpha step, so its format says premultiplied too. The focus blur and
        // the sharpening share it as working space.
        VxImageBuffer scratch(image.format, image.rect, 4);
        const double scale = safeScale(context);

        // Runs before the focus blur, so the glow is softened together with the picture.
        applyHalation(s, context, first, image, pieces);

        if (s.focusEnabled && s.focusOpacity > 0.0f) {
            // A radius of 40 full-size pixels at scale 4 is a sigma of 10 here; small previews do
            // not go below 0.35.
            separable::gaussianBlur(image, scratch, std::max(0.35, double(s.focusRadius) / scale), context.abortTester,
                                    &first, 0.0, 1.0, pieces);
            if (s.lensAmount != 0.0f)
                blendFocusLens(context, s.focusOpacity, scratch, image,
                               LensMask(image.format.samplesPerPixel, s.lensAmount, context.workRect), pieces);
            else
                blendFocusUniform(context, s.focusOpacity, scratch, image, image.format.samplesPerPixel, pieces);
        }

        if (s.focusEnabled && s.sharpenAmount > 0.001) {
            const IntRect& rr = context.requestRect;
            const float half = float(rr.width() + rr.height()) * 0.5f;
            // Rounded through float like sharpenMargin, so both start from the same full-size
            // radius; scale and floor come after.
            const double sigma = std::max(0.4, double(float(s.sharpenRadius * 0.01 * 0.0025 * double(half))) / scale);
            // An amount of 100 becomes 5 and an amount of 20 becomes 1.
            const float amount = float(s.sharpenAmount) * 0.01f * 5.0f;
            const float threshold = float(s.sharpenThreshold) * 0.01f;
            separable::unsharpMaskOver(image, scratch, sigma, amount, threshold, s.sharpenLuminanceOnly && colourMode,
                                       context.abortTester, &second, 0.0, 1.0, pieces);
        }
    }
    // Reached after the block has ended, so the alpha is already straight again if this throws.
    throwIfAborted(context);
    sink.update(1.0);
}

// Builds a mask of the bright samples, blurs it and uses it to lift the image towards white. The
// mask is a separate buffer, so the image keeps its original samples until the last step.
void applyHalation(const FocusSettings& s, const RenderContext& context, ProgressUpdateSink& sink, VxImageBuffer& image,
                   PieceRunner& pieces)
{
    if (!s.infraredEnabled || s.halationOpacity <= 0 || image.bytesPerSample != 4 || image.rect.isEmpty()) {
        sink.update(1.0);
        return;
    }
    VxImageBuffer mask(image.format, image.rect, 4);

    // A wider spread also lowers the threshold: 0.7 at spread 0, 0.5 at 40 and 0.2 at 100.
    const float t = float(s.halationSpread * 0.01 * (-0.49999999999999994) + 0.7);
    const float F = 1.0f - t;
    throwIfAborted(context);
    int hi[3];
    const int count = highlightSamples(image.format, hi);
    const IntRect r = image.rect;
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        // Copies all samples, but only those listed in hi are turned into mask values and read
        // back later.
        copyFloatPixels(mask, image, band);
        for (int y = band.top; y < band.bottom; ++y) {
            float* p = mask.samplesAt<float>(r.left, y);
            for (int x = r.left; x < r.right; ++x, p += mask.pixelStep) {
                for (int c = 0; c < count; ++c) {
                    const float v = p[hi[c]];
                    float m;
                    if (v < t)
                        m = 0.0f;
                    else if (v > 1.0f || !(F > 0.0f))
                        m = 1.0f;
                    else {
                        // Smooth ramp from the threshold to 1. At spread 40, a sample of 0.75
                        // gives q = 0.5 and a mask of 0.5.
                        const float q = (v - t) / F;
                        m = q * q * (3.0f - 2.0f * q);
                    }
                    p[hi[c]] = m;
                }
            }
        }
    });

    const IntRect& rr = context.requestRect;
    const float half = float(rr.width() + rr.height()) * 0.5f;
    // The floor of 1 applies in full-size pixels, before the scale. Spread 40 on a mean side of
    // 4000 gives 32, or 8 at scale 4.
    const double sigma =
        std::max(1.0, double(float(s.halationSpread * 0.01 * 0.02 * double(half)))) / safeScale(context);
    separable::gaussianBlur(mask, sigma, context.abortTester, &sink, 0.0, 1.0, pieces);

    const float g = float(s.halationOpacity * 0.01);
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        for (int y = band.top; y < band.bottom; ++y) {
            const float* m = mask.samplesAt<float>(r.left, y);
            float* p = image.samplesAt<float>(r.left, y);
            for (int x = r.left; x < r.right; ++x, m += mask.pixelStep, p += image.pixelStep) {
                for (int c = 0; c < count; ++c) {
                    const float w = std::clamp(m[hi[c]] * g, 0.0f, 1.0f);
                    // Moves the sample the fraction w of its way to 1, so a value within 0..1
                    // stays there. Mask 0.8 at opacity 50 gives w = 0.4 and lifts 0.5 to 0.7.
                    p[hi[c]] = (1.0f - p[hi[c]]) * w + p[hi[c]];
                }
            }
        }
    });
    throwIfAborted(context);
    sink.update(1.0);
}

// Mixes the blurred copy in with one weight for the whole picture, over the area both images
// cover. Abort is tested before and after the bands, not between rows.
void blendFocusUniform(const RenderContext& context, float opacity, const VxImageBuffer& blurred, VxImageBuffer& image,
                       int samplesPerPixel, PieceRunner& pieces)
{
    throwIfAborted(context);
    const IntRect r = blurred.rect.intersected(image.rect);
    // Alpha is among these samples when the caller passes the full count, so premultiplied colour
    // and alpha change together.
    const int n = std::min(samplesPerPixel, image.format.samplesPerPixel);
    const bool packed = packedSamples(blurred, image, n);
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        for (int y = band.top; y < band.bottom; ++y) {
            const float* b = blurred.samplesAt<float>(r.left, y);
            float* p = image.samplesAt<float>(r.left, y);
            if (packed) {
                // In a packed image a row is one run of width times n samples, since the weight is
                // the same for all.
                blendSamples(p, b, nullptr, opacity, r.width() * n);
                continue;
            }
            for (int x = r.left; x < r.right; ++x, b += blurred.pixelStep, p += image.pixelStep)
                for (int c = 0; c < n; ++c)
                    p[c] = p[c] + (b[c] - p[c]) * opacity;
        }
    });
    throwIfAborted(context);
}

// As blendFocusUniform, but with the opacity multiplied by the mask's weight at each pixel. The
// bands share the mask and only read it.
void blendFocusLens(const RenderContext& context, float opacity, const VxImageBuffer& blurred, VxImageBuffer& image,
                    const LensMask& mask, PieceRunner& pieces)
{
    throwIfAborted(context);
    const IntRect r = blurred.rect.intersected(image.rect);
    const int n = std::min(mask.samplesPerPixel, image.format.samplesPerPixel);
    const bool packed = packedSamples(blurred, image, n);
    forEachRowBand(pieces, r, 1,
                   [&](const IntRect& band) { blendLensRows(opacity, blurred, image, mask, band, n, packed); });
    throwIfAborted(context);
}
