/*
 * Blurs, sharpens and adds grain to float images in place, one sample at a time.
 * applyFocusAndSharpening premultiplies alpha, adds halation, blends in a blurred copy, sharpens,
 * then unpremultiplies; its blurs go through gaussianBlur, which picks a recursive filter or a 5x5
 * kernel by sigma. applyGrainGray and applyGrainColor build a GrainNoise from the seed and read it
 * per pixel. Noise, random hue and lens weight depend on absolute pixel coordinates, not on the
 * position within the buffer. Casts between float and double and the grouping of sums are part of
 * the result, so regrouping an expression can change the output.
 */
#pragma once

// The focus, sharpening and grain kernels as they were before they were
// rewritten for speed, in their plain scalar form: the blur one line at a
// time, the noise one pixel and one octave at a time, every pass one pixel
// after another. The rewritten kernels must give these results to the byte,
// so the old code is kept here (renamed) as the tests' reference.

#include "base/core/AbortTester.h"
#include "base/core/ColorConversion.h"
#include "base/core/IntRect.h"
#include "base/core/ParkMillerRandom.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/RenderException.h"
#include "base/core/VxImageBuffer.h"
#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/film/ScalarMaths.h"
#include "render/film/WorkImage.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace kernelref {

// Discards progress values, for callers that must pass a sink but do not look at what it receives.
struct NullSink : ProgressUpdateSink
{
    void update(double) override { }
};

// ---- Recursive and direct Gaussian blur, unsharp mask --------------------

struct RecursiveCoefficients
{
    // Feedback terms: b1, b2 and b3 weight the one, two and three samples handled just before, and
    // each is divided by b0 when applied.
    double b0;
    double b1;
    double b2;
    double b3;
    // Gain on the input sample. It equals 1 - (b1 + b2 + b3) / b0, so all the weights add up to 1
    // and a constant line passes through with its value unchanged.
    double B;
};

// Derives the feedback weights of a third-order recursive Gaussian in the manner of Young and van
// Vliet. The cost per sample is then the same for any sigma.
inline RecursiveCoefficients coefficientsFor(double sigma)
{
    // q is fitted in two pieces. The square root needs sigma below about 3.72, which the 2.5 limit
    // ensures; sigma = 5 takes the linear piece and gives q = 3.97225.
    double q;
    if (sigma >= 2.5)
        q = 0.98711 * sigma - 0.96330;
    else
        q = 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    RecursiveCoefficients c;
    const double q2 = q * q;
    const double q3 = q2 * q;
    c.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    c.b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    c.b2 = -(1.4281 * q2 + 1.26661 * q3);
    c.b3 = 0.422205 * q3;
    c.B = 1.0 - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

// Filters L samples in place, spaced by stride, with a forward pass into A and a backward pass
// over A into C. The two passes cancel each other's shift, so the blur stays centred. A and C must
// each hold at least L + 2 * P doubles.
inline void blurLine(float* samples, ptrdiff_t stride, int L, int P, const RecursiveCoefficients& k, double* A,
                     double* C)
{
    const double first = samples[0];
    const double last = samples[ptrdiff_t(L - 1) * stride];
    // The edge values are repeated P times on both sides. Because the filter keeps a constant
    // unchanged, the left padding is already its settled state, so the forward pass can start at P
    // and read A[P - 3] to A[P - 1] directly.
    for (int i = 0; i < P; ++i)
        A[i] = first;
    for (int i = 0; i < L; ++i)
        A[P + i] = samples[ptrdiff_t(i) * stride];
    const int n = L + 2 * P;
    for (int i = P + L; i < n; ++i)
        A[i] = last;

    const double B = k.B;
    for (int i = P; i < n; ++i)
        A[i] = B * A[i] + (k.b1 * A[i - 1] + k.b2 * A[i - 2] + k.b3 * A[i - 3]) / k.b0;
    // The backward pass starts at n - 4 and needs C[n - 3] to C[n - 1] as its history, taken here
    // from the forward result. The other values copied here are overwritten by that pass.
    for (int i = P + L; i < n; ++i)
        C[i] = A[i];
    for (int i = n - 4; i >= P; --i)
        C[i] = B * A[i] + (k.b1 * C[i + 1] + k.b2 * C[i + 2] + k.b3 * C[i + 3]) / k.b0;
    for (int i = 0; i < L; ++i)
        samples[ptrdiff_t(i) * stride] = float(C[P + i]);
}

// Blurs rows first, then columns on the row result, for each sample of the pixel, alpha included.
// Images of three pixels or fewer in either direction are left as they are, and 0 is still
// returned.
inline int recursiveGaussian(VxImageBuffer& image, double sigma)
{
    const IntRect r = image.rect;
    const int width = r.width();
    const int height = r.height();
    if (width <= 3 || height <= 3)
        return 0;
    const RecursiveCoefficients k = coefficientsFor(sigma);
    // The padding grows with sigma so that the filter settles before it reaches real samples:
    // sigma = 5 gives 30, sigma = 0.5 gives 3, raised to 10. The upper limit of 65536 bounds the
    // buffers, and the lower one leaves room for the three history samples.
    const int P = std::min(1 << 16, std::max(10, int(std::floor(6.0 * sigma + 0.5))));
    // One pair of buffers serves both directions, so it is sized for the longer side.
    const size_t bufferLength = size_t(std::max(width, height)) + 2 * size_t(P);
    std::vector<double> A(bufferLength, 0.0);
    std::vector<double> C(bufferLength, 0.0);
    const int n = image.format.samplesPerPixel;
    float* origin = image.samplesAt<float>(r.left, r.top);
    for (int c = 0; c < n; ++c) {
        for (int y = 0; y < height; ++y)
            blurLine(origin + ptrdiff_t(y) * image.rowStep + c, image.pixelStep, width, P, k, A.data(), C.data());
        for (int x = 0; x < width; ++x)
            blurLine(origin + ptrdiff_t(x) * image.pixelStep + c, image.rowStep, height, P, k, A.data(), C.data());
    }
    return 0;
}

// Folds a coordinate outside [lo, hi) back inside; coordinates within the range come back
// unchanged. With lo = 0 and hi = 4 the period is 7: x = -1 becomes t = 6 and gives 0, x = -2
// gives 1, x = 4 gives 2. The range must not be empty; a range of one pixel has period 1 and gives
// lo.
inline int mirrorAxis(int x, int lo, int hi)
{
    const int n = hi - lo;
    const int period = 2 * n - 1;
    int t = (x - lo) % period;
    // The C++ remainder takes the sign of the dividend, so coordinates left of lo need one period
    // added.
    if (t < 0)
        t += period;
    int m = lo + t;
    if (m >= hi)
        m = 2 * hi - m - 2;
    return m;
}

// Convolves directly with a 5x5 kernel, for sigmas too small for the recursive filter. It reads
// from a padded copy and writes to the image, so pixels already written do not feed into later
// ones.
inline int smallGaussianBlur(double sigma, VxImageBuffer& image)
{
    const IntRect r = image.rect;
    if (r.isEmpty())
        return 0;
    // Sigma must not be zero here; gaussianBlur lets nothing below 0.01 through.
    const double exponentFactor = 1.0 / (2.0 * sigma * sigma);
    double w[5][5];
    double sum = 0.0;
    for (int v = 0; v < 5; ++v) {
        for (int j = 0; j < 5; ++j) {
            w[v][j] = std::exp(-double((2 - j) * (2 - j) + (2 - v) * (2 - v)) * exponentFactor);
            sum += w[v][j];
        }
    }
    // Normalising makes the weights add up to 1, so flat areas keep their level. The centre weight
    // is exp(0) = 1 before this step, so the sum cannot be zero.
    for (auto& row : w)
        for (double& x : row)
            x /= sum;

    // Two extra pixels on each side match the kernel's reach, so the loop below needs no edge
    // tests.
    const IntRect er = r.inflated(2);
    VxImageBuffer extended(image.format, er, 4);
    const int n = image.format.samplesPerPixel;
    for (int y = er.top; y < er.bottom; ++y) {
        float* d = extended.samplesAt<float>(er.left, y);
        const int sy = mirrorAxis(y, r.top, r.bottom);
        for (int x = er.left; x < er.right; ++x, d += extended.pixelStep) {
            const float* s = image.samplesAt<float>(mirrorAxis(x, r.left, r.right), sy);
            std::copy(s, s + n, d);
        }
    }

    const bool alpha = image.format.hasAlpha;
    const int alphaIndex = image.format.alphaIndex();
    const ptrdiff_t eRow = extended.rowStep;
    const ptrdiff_t ePix = extended.pixelStep;
    for (int x = r.left; x < r.right; ++x) {
        for (int y = r.top; y < r.bottom; ++y) {
            const float* centre = extended.samplesAt<float>(x, y);
            // Fully transparent pixels keep their samples. For the others the loop blurs alpha
            // along with the rest, and the original alpha is put back afterwards.
            if (alpha && centre[alphaIndex] == 0.0f)
                continue;
            float* out = image.samplesAt<float>(x, y);
            const float* topLeft = centre - 2 * eRow - 2 * ePix;
            for (int s = 0; s < n; ++s) {
                double acc = 0.0;
                for (int i = 0; i < 5; ++i) {
                    const float* row = topLeft + i * eRow + s;
                    for (int j = 0; j < 5; ++j)
                        acc += double(row[j * ePix]) * w[i][j];
                }
                out[s] = float(acc);
            }
            if (alpha)
                out[alphaIndex] = centre[alphaIndex];
        }
    }
    return 0;
}

inline int gaussianBlur(VxImageBuffer& image, double sigma)
{
    if (!(sigma >= 0.01) || image.bytesPerSample != 4)
        return 0;
    if (sigma < 0.5)
        return smallGaussianBlur(sigma, image);
    return recursiveGaussian(image, sigma);
}

// Reduces a pixel to one brightness value according to its colour model. Samples are found through
// colorIndex, so the storage order does not matter; a model not listed gives 0, which unsharpMask
// treats as "leave the original value".
inline float luminanceOf(const float* p, const PixelFormat& f)
{
    switch (f.colorModel) {
    case PixelFormat::ModelRGB:
        return 0.299f * p[f.colorIndex(0)] + 0.587f * p[f.colorIndex(1)] + 0.114f * p[f.colorIndex(2)];
    case 1: return p[f.colorIndex(2)];
    case 2:
        return (0.299f * p[f.colorIndex(0)] + 0.587f * p[f.colorIndex(1)] + 0.114f * p[f.colorIndex(2)]) *
               p[f.colorIndex(3)];
    case 3: return p[f.colorIndex(0)];
    case PixelFormat::ModelGray:
    case 500: return p[f.colorIndex(0)];
    default: return 0.0f;
    }
}

// Tells unsharpMask which colour channels to scale in luminance mode: a run of the returned length
// starting at first. A model not listed gives 0, so no sample is written there. Keep its cases in
// step with luminanceOf.
inline int luminanceSampleCount(const PixelFormat& f, int& first)
{
    first = 0;
    switch (f.colorModel) {
    case PixelFormat::ModelRGB: return 3;
    case 1: first = 2; return 1;
    case 2: return 4;
    case 3: return 1;
    case PixelFormat::ModelGray:
    case 500: return 1;
    default: return 0;
    }
}

// Gives a weight from 0 to 1 that rises smoothly as |d| goes from 50/255 below the threshold to
// 50/255 above it. At |d| = threshold it is 0.5, so with a threshold of 0 even tiny differences
// get about half weight, and full weight needs |d| of about 0.196.
inline double softThreshold(double d, double threshold)
{
    const double s = std::fabs(d) - threshold;
    if (s < -50.0 / 255.0)
        return 0.0;
    if (s > 50.0 / 255.0)
        return 1.0;
    const double u = (s + 50.0 / 255.0) / (100.0 / 255.0);
    return u * u * (3.0 - 2.0 * u);
}

// Takes the unblurred picture in input and the same picture in image. It first blurs image in
// place, then overwrites the blurred samples with the sharpened ones, so the two must be separate
// buffers.
inline int unsharpMask(const VxImageBuffer& input, VxImageBuffer& image, const IntRect& rect, double sigma,
                       float amount, float threshold, bool luminanceOnly)
{
    const int result = gaussianBlur(image, sigma);
    if (result != 0)
        return result;
    const IntRect r = rect.intersected(image.rect).intersected(input.rect);
    if (r.isEmpty())
        return 0;
    const PixelFormat& f = image.format;
    const int channels = f.channels;
    int lumFirst = 0;
    const int lumCount = luminanceSampleCount(f, lumFirst);
    int colour[8];
    for (int c = 0; c < std::min(channels, 8); ++c)
        colour[c] = f.colorIndex(c);
    const double threshold_d = threshold;
    for (int y = r.top; y < r.bottom; ++y) {
        const float* o = input.samplesAt<float>(r.left, y);
        float* b = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, o += input.pixelStep, b += image.pixelStep) {
            if (luminanceOnly) {
                // Brightness alone is sharpened, and the original samples are scaled by the ratio,
                // which keeps their proportions. With N = 0.5, O = 0.4, amount 1 and threshold 0,
                // S is 0.6, the soft weight about 0.849, Np about 0.585 and the ratio about 1.17.
                const float N = luminanceOf(o, input.format);
                const float O = luminanceOf(b, f);
                const float S = float(N + amount * (N - O));
                const float Np = N + float((S - N) * softThreshold(N - O, threshold_d));
                // A brightness of zero or less cannot be divided by; ratio 1 then writes the
                // original samples back over the blurred ones.
                const float ratio = N > 0.0f ? Np / N : 1.0f;
                for (int i = 0; i < lumCount; ++i) {
                    const int idx = f.colorIndex(lumFirst + i);
                    b[idx] = float(o[idx] * ratio);
                }
            } else {
                for (int c = 0; c < std::min(channels, 8); ++c) {
                    const int idx = colour[c];
                    const float oi = o[idx];
                    const float d = oi - b[idx];
                    // The boosted value is rounded to float before the original is subtracted
                    // again, and the weighting runs in double. Simplifying this to amount * d *
                    // weight would alter the low bits.
                    b[idx] = oi + float((float(oi + amount * d) - oi) * softThreshold(d, threshold_d));
                }
            }
        }
    }
    return 0;
}

// ---- Focus blend, halation, the whole focus pass ----------------------------

inline float lensWeight(const LensMask& m, int x, int y)
{
    const float dx = (float(x) - m.centerX) / m.radius;
    const float dy = (float(y) - m.centerY) / m.radius;
    const float d = std::sqrt(dx * dx + dy * dy) * m.slope + m.offset;
    float C = std::clamp(d, 0.0f, 1.0f);
    if (!m.identity)
        C = std::clamp(m.a / (1.0f - C - m.k) + m.k, 0.0f, 1.0f);
    return C;
}

// Moves each sample towards its blurred value by the fraction opacity: 0.2 with a blurred 0.6 and
// opacity 0.5 becomes 0.4. Only the area common to both images is touched.
inline void blendFocusUniform(float opacity, const VxImageBuffer& blurred, VxImageBuffer& image, int samplesPerPixel)
{
    const IntRect r = blurred.rect.intersected(image.rect);
    const int n = std::min(samplesPerPixel, image.format.samplesPerPixel);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* b = blurred.samplesAt<float>(r.left, y);
        float* p = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, b += blurred.pixelStep, p += image.pixelStep)
            for (int c = 0; c < n; ++c)
                p[c] = p[c] + (b[c] - p[c]) * opacity;
    }
}

// Works like blendFocusUniform, except that the opacity is multiplied by lensWeight at each pixel.
// The weight takes image coordinates, so x and y must remain absolute and not restart at zero for
// each buffer.
inline void blendFocusLens(float opacity, const VxImageBuffer& blurred, VxImageBuffer& image, const LensMask& mask)
{
    const IntRect r = blurred.rect.intersected(image.rect);
    const int n = std::min(mask.samplesPerPixel, image.format.samplesPerPixel);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* b = blurred.samplesAt<float>(r.left, y);
        float* p = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, b += blurred.pixelStep, p += image.pixelStep) {
            const float w = lensWeight(mask, x, y) * opacity;
            for (int c = 0; c < n; ++c)
                p[c] = p[c] + (b[c] - p[c]) * w;
        }
    }
}

// Replaces a zero, negative, infinite or NaN scale by 1, as the callers divide by the result.
inline double safeScale(const RenderContext& context)
{
    return context.scale > 0.0 && std::isfinite(context.scale) ? context.scale : 1.0;
}

// Lists the samples that take part in halation. Outside RGB only index[0] is filled, so callers
// must loop up to the returned count and not to 3.
inline int highlightSamples(const PixelFormat& f, int index[3])
{
    if (f.colorModel == PixelFormat::ModelRGB && f.channels >= 3) {
        for (int i = 0; i < 3; ++i)
            index[i] = f.colorIndex(i);
        return 3;
    }
    index[0] = f.colorIndex(0);
    return 1;
}

// Makes highlights glow: the bright parts are extracted into a mask, the mask is blurred, and the
// image is lightened by it. The image is read again when blending, so the extraction must work on
// a copy.
inline void applyHalation(const FocusSettings& s, const RenderContext& context, VxImageBuffer& image)
{
    if (!s.infraredEnabled || s.halationOpacity <= 0 || image.bytesPerSample != 4 || image.rect.isEmpty())
        return;
    VxImageBuffer mask(image.format, image.rect, 4);
    copyFloatPixels(mask, image, image.rect);
    // The spread lowers the threshold where highlights begin: 0 gives 0.7, 50 about 0.45 and 100
    // about 0.2. F is the distance from there to 1, over which the mask rises smoothly.
    const float t = float(s.halationSpread * 0.01 * (-0.49999999999999994) + 0.7);
    const float F = 1.0f - t;
    int hi[3];
    const int count = highlightSamples(image.format, hi);
    const IntRect r = image.rect;
    for (int y = r.top; y < r.bottom; ++y) {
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
                    const float q = (v - t) / F;
                    m = q * q * (3.0f - 2.0f * q);
                }
                p[hi[c]] = m;
            }
        }
    }
    const IntRect& rr = context.requestRect;
    const float half = float(rr.width() + rr.height()) * 0.5f;
    // The blur follows the mean side of the requested area. For 1920 x 1080 that mean is 1500, so
    // a spread of 50 gives 0.5 * 0.02 * 1500 = 15 before the scale. The minimum of 1 is applied
    // before dividing by the scale, so at scale 2 the smallest sigma is 0.5.
    const double sigma =
        std::max(1.0, double(float(s.halationSpread * 0.01 * 0.02 * double(half)))) / safeScale(context);
    gaussianBlur(mask, sigma);
    const float g = float(s.halationOpacity * 0.01);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* m = mask.samplesAt<float>(r.left, y);
        float* p = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, m += mask.pixelStep, p += image.pixelStep) {
            for (int c = 0; c < count; ++c) {
                const float w = std::clamp(m[hi[c]] * g, 0.0f, 1.0f);
                // A screen-like blend: the sample moves towards 1 by the fraction w, so 0.5 with w
                // = 0.2 becomes 0.6, and a value up to 1 is not pushed past 1.
                p[hi[c]] = (1.0f - p[hi[c]]) * w + p[hi[c]];
            }
        }
    }
}

// Runs the stages in a fixed order, each on the result of the one before: halation, focus blend,
// sharpening. All of them work on premultiplied samples, so the two alpha calls must stay paired
// around them; the early return comes before the first.
inline void applyFocusAndSharpening(const FocusSettings& s, const RenderContext& context, VxImageBuffer& image,
                                    bool colourMode)
{
    if (!(s.hasWork() && image.bytesPerSample == 4 && !image.rect.isEmpty()))
        return;
    premultiplyAlpha(image);
    // One buffer is reused with opposite roles: in the focus stage it holds the blurred copy, in
    // the sharpening stage the unblurred one, while the image itself is blurred.
    VxImageBuffer scratch(image.format, image.rect, 4);
    const double scale = safeScale(context);
    applyHalation(s, context, image);
    if (s.focusEnabled && s.focusOpacity > 0.0f) {
        copyFloatPixels(scratch, image, image.rect);
        // The minimum of 0.35 lies below the 0.5 limit in gaussianBlur, so small radii use the 5x5
        // kernel.
        gaussianBlur(scratch, std::max(0.35, double(s.focusRadius) / scale));
        if (s.lensAmount != 0.0f)
            blendFocusLens(s.focusOpacity, scratch, image,
                           LensMask(image.format.samplesPerPixel, s.lensAmount, context.workRect));
        else
            blendFocusUniform(s.focusOpacity, scratch, image, image.format.samplesPerPixel);
    }
    if (s.focusEnabled && s.sharpenAmount > 0.001) {
        copyFloatPixels(scratch, image, image.rect);
        const IntRect& rr = context.requestRect;
        const float half = float(rr.width() + rr.height()) * 0.5f;
        // For a requested area of 1920 x 1080, a radius of 25 gives 0.25 * 0.0025 * 1500 = 0.9375
        // at scale 1. Here, unlike in halation, the minimum is applied after the division by the
        // scale.
        const double sigma = std::max(0.4, double(float(s.sharpenRadius * 0.01 * 0.0025 * double(half))) / scale);
        // The amount is a percentage stretched fivefold: 20 gives a factor of 1.0 and 100 gives
        // 5.0.
        const float amount = float(s.sharpenAmount) * 0.01f * 5.0f;
        const float threshold = float(s.sharpenThreshold) * 0.01f;
        unsharpMask(scratch, image, image.rect, sigma, amount, threshold, s.sharpenLuminanceOnly && colourMode);
    }
    unpremultiplyAlpha(image);
}

// ---- Grain noise and the grain passes ---------------------------------------

class GrainNoise
{
public:
    // Must stay a power of two: evaluate wraps lattice coordinates with kTableSize - 1 as a bit
    // mask, and the XOR of two values below 8192 is again below 8192.
    static constexpr int kTableSize = 8192;
    static constexpr int kBaseGradientCount = 512;
    // Larger than the base count because evaluate reads entries g to g + 2 for three outputs. The
    // highest index, 511, then reaches 513.
    static constexpr int kGradientCount = 516;
    static constexpr int kMaxOctaves = 5;

    GrainNoise(int seed, float cellSize)
    {
        for (int i = 0; i < kTableSize; ++i) {
            m_permutation[i] = i;
            m_gradientIndex[i] = i % kBaseGradientCount;
        }
        ParkMillerRandom r(seed);
        // Both tables get the same swaps, so m_gradientIndex[i] stays equal to m_permutation[i] %
        // 512 after the shuffle.
        for (int i = 0; i < kTableSize; ++i) {
            const int j = r.nextInt(kTableSize);
            std::swap(m_permutation[i], m_permutation[j]);
            std::swap(m_gradientIndex[i], m_gradientIndex[j]);
        }
        initialise(cellSize, cellSize, 1.0f, seed, 0.5f, 1.0f, 0);
    }

    // Fills the gradients and sets cell size, octave weights and offsets. It restarts the
    // generator from the seed, so its values do not depend on how many numbers the table shuffle
    // drew.
    void initialise(float cellX, float cellY, float amplitude, int seed, float persistence, float divisor,
                    int octaveOverride)
    {
        ParkMillerRandom r(seed);
        m_amplitude = amplitude;
        auto angle = [&r]() {
            const float unit = float(r.nextDouble(1.0));
            return float(double(unit) * 6.283185308);
        };
        for (int i = 0; i < kGradientCount / 2; ++i) {
            // The three draws must stay separate statements in this order, since each one advances
            // the generator and fixes the values that follow.
            const float t1 = angle();
            const float t2 = angle();
            const float t3 = angle();
            m_gx[2 * i] = std::cos(t1) * amplitude;
            m_gx[2 * i + 1] = std::sin(t1) * amplitude;
            m_gy[2 * i] = std::cos(t2) * amplitude;
            m_gy[2 * i + 1] = std::sin(t2) * amplitude;
            m_gc[2 * i] = std::cos(t3) * 0.5f * amplitude;
            m_gc[2 * i + 1] = std::sin(t3) * 0.5f * amplitude;
        }
        // Each component array is shuffled on its own, which breaks up the cosine and sine pairs.
        // The draws alternate between the arrays, so splitting this into three loops would give
        // other tables.
        for (int i = 0; i < kGradientCount; ++i) {
            int j = r.nextInt(kGradientCount - 1);
            std::swap(m_gx[i], m_gx[j]);
            j = r.nextInt(kGradientCount - 1);
            std::swap(m_gy[i], m_gy[j]);
            j = r.nextInt(kGradientCount - 1);
            std::swap(m_gc[i], m_gc[j]);
        }
        // Catches zero, negative and NaN divisors. The minimum cell size below likewise keeps the
        // inverses finite, at about 1000 or less.
        if (!(divisor > 0.0f))
            divisor = 1.0f;
        m_cellWidth = std::max(1e-3f, cellX / divisor);
        m_cellHeight = std::max(1e-3f, cellY / divisor);
        m_inverseCellWidth = 1.0f / m_cellWidth;
        m_inverseCellHeight = 1.0f / m_cellHeight;
        float sum = 0.0f;
        for (int k = 0; k < kMaxOctaves; ++k) {
            m_weights[k] = std::pow(persistence, float(k));
            sum += m_weights[k];
        }
        m_octaveCount = kMaxOctaves;
        for (int k = 0; k < kMaxOctaves; ++k) {
            m_weights[k] /= sum;
            // Octaves too weak to matter are dropped from the first one below 3 percent. A
            // persistence of 0.5 gives a last weight of 0.0625 / 1.9375, about 0.032, so all five
            // stay; 0.4 gives about 0.0155, so four stay.
            if (m_weights[k] < 0.03f) {
                m_octaveCount = k;
                break;
            }
        }
        if (octaveOverride > 0)
            m_octaveCount = std::min(octaveOverride, int(kMaxOctaves));
        // After the cut the remaining weights are brought back to a sum of 1, so dropping octaves
        // does not weaken the noise.
        float used = 0.0f;
        for (int k = 0; k < m_octaveCount; ++k)
            used += m_weights[k];
        if (used > 0.0f) {
            for (int k = 0; k < m_octaveCount; ++k)
                m_weights[k] /= used;
        }
        // Each octave is shifted by its own amount, so their lattices do not all line up at pixel
        // (0, 0).
        static const float offsets[kMaxOctaves][2] = {
            {0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}, {202.2f, 277.7f}};
        for (int k = 0; k < kMaxOctaves; ++k) {
            m_offsets[k][0] = offsets[k][0];
            m_offsets[k][1] = offsets[k][1];
        }
        // Raises the contrast of the sum; evaluate clamps to the amplitude, so this cannot push a
        // result beyond it.
        for (int k = 0; k < m_octaveCount; ++k)
            m_weights[k] *= 1.33f;
    }

    // The value of one pixel, octave by octave.
    void evaluate(int x, int y, float out[3], int outputs) const
    {
        const int mask = kTableSize - 1;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        float factor = 1.0f;
        for (int k = 0; k < m_octaveCount; ++k) {
            // Each octave doubles the frequency through factor. The coordinates stay in float, and
            // their rounding is part of the result.
            const float X = m_offsets[k][0] + float(x) * m_inverseCellWidth * factor;
            const float Y = m_offsets[k][1] + float(y) * m_inverseCellHeight * factor;
            factor *= 2.0f;
            const int ix = int(X);
            const int iy = int(Y);
            const float fx = X - float(ix);
            const float gx1 = X - float(ix + 1);
            const float u = fx * fx * (3.0f - 2.0f * fx);
            const float fy = Y - float(iy);
            const float gy1 = Y - float(iy + 1);
            const float v = fy * fy * (3.0f - 2.0f * fy);
            const int px0 = m_permutation[ix & mask];
            const int px1 = m_permutation[(ix + 1) & mask];
            const int y0 = iy & mask;
            const int y1 = (iy + 1) & mask;
            // The four corners of the lattice cell pick their gradients by hashing column and row.
            // Neighbouring cells compute the same index for a shared corner.
            const int g00 = m_gradientIndex[px0 ^ y0];
            const int g10 = m_gradientIndex[px1 ^ y0];
            const int g01 = m_gradientIndex[px0 ^ y1];
            const int g11 = m_gradientIndex[px1 ^ y1];
            const float w = m_weights[k];
            if (outputs == 1) {
                // Each corner adds a plane: a slope in x, a slope in y and a constant, taken
                // relative to that corner. At fx = fy = 0, u and v are 0 and only the constant of
                // corner 00 remains.
                const float t00 = m_gx[g00] * fx + m_gc[g00] + m_gy[g00] * fy;
                const float t10 = m_gx[g10] * gx1 + m_gc[g10] + m_gy[g10] * fy;
                const float t01 = m_gx[g01] * fx + m_gc[g01] + m_gy[g01] * gy1;
                const float t11 = m_gx[g11] * gx1 + m_gc[g11] + m_gy[g11] * gy1;
                sum[0] +=
                    w * ((1.0f - u) * (1.0f - v) * t00 + u * (1.0f - v) * t10 + (1.0f - u) * v * t01 + u * v * t11);
            } else {
                const float w00 = (1.0f - u) * (1.0f - v);
                const float w10 = u * (1.0f - v);
                const float w01 = (1.0f - u) * v;
                const float w11 = u * v;
                for (int o = 0; o < 3; ++o) {
                    // The three outputs use neighbouring gradient entries at the same corners, so
                    // the lattice lookup and blend weights are computed once.
                    const float t00 = m_gx[g00 + o] * fx + m_gc[g00 + o] + m_gy[g00 + o] * fy;
                    const float t10 = m_gx[g10 + o] * gx1 + m_gc[g10 + o] + m_gy[g10 + o] * fy;
                    const float t01 = m_gx[g01 + o] * fx + m_gc[g01 + o] + m_gy[g01 + o] * gy1;
                    const float t11 = m_gx[g11 + o] * gx1 + m_gc[g11 + o] + m_gy[g11 + o] * gy1;
                    sum[o] += w * (w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11);
                }
            }
        }
        // Writes just the requested number of values, so a caller asking for one may pass the
        // address of a single float.
        for (int o = 0; o < outputs; ++o)
            out[o] = std::clamp(sum[o], -m_amplitude, m_amplitude);
    }

private:
    int m_octaveCount = 0;
    float m_weights[kMaxOctaves] = {};
    float m_offsets[kMaxOctaves][2] = {};
    float m_amplitude = 1.0f;
    float m_cellWidth = 1.0f;
    float m_cellHeight = 1.0f;
    float m_inverseCellWidth = 1.0f;
    float m_inverseCellHeight = 1.0f;
    int m_permutation[kTableSize];
    int m_gradientIndex[kTableSize];
    float m_gx[kGradientCount];
    float m_gy[kGradientCount];
    float m_gc[kGradientCount];
};

// Rises from 0 at lo to 1 at lo + 0.5; toneWeight overlaps four of these steps.
inline float grainStep(float K, float lo)
{
    if (K < lo)
        return 0.0f;
    if (K > lo + 0.5f)
        return 1.0f;
    return smoothstep((K - lo) / 0.5f);
}

// Blends the three tone strengths by brightness. K = 0 gives the shadow value, 0.5 the midtone and
// 1 the highlight, with smooth changes between. Below -0.5 the steps are all 0 and above 1.5 all
// 1, so the differences vanish and no grain is added.
inline float toneWeight(const GrainSettings& s, float K)
{
    const float T1 = grainStep(K, -0.5f);
    const float T2 = grainStep(K, 0.0f);
    const float T3 = grainStep(K, 0.5f);
    const float T4 = grainStep(K, 1.0f);
    return (T1 - T2) * s.shadow + (T2 - T3) * s.midtone + (T3 - T4) * s.highlight;
}

// Bends the noise by a curve on its absolute value and then restores the sign, so light and dark
// grain are shaped alike.
inline float shape(const GrainSettings& s, float x)
{
    if (s.identityShape)
        return x;
    const float ax = std::fabs(x);
    const float v = std::clamp(s.shapeJ / (1.0f - ax - s.shapeI) + s.shapeI, 0.0f, 1.0f);
    return x < 0.0f ? -v : v;
}

// Hashes seed and position to a repeatable value in [0, 1), with the bit mixing known from
// SplitMix64. The top 24 bits are kept because a float holds them exactly; dividing by 2^24 then
// stays below 1.
inline float hueNoise(uint32_t seed, int x, int y)
{
    uint64_t z = (uint64_t(seed) << 32) ^ (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^
                 (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 31;
    return float(z >> 40) * (1.0f / 16777216.0f);
}

// Adds noise to the first colour channel, weighted by the brightness the pixel had before, and
// clamps to 0..1. Inactive settings, an empty image or samples that are not 4 bytes wide leave the
// image untouched.
inline void applyGrainGray(const GrainSettings& settings, VxImageBuffer& image)
{
    if (!settings.isActive() || image.rect.isEmpty() || image.bytesPerSample != 4)
        return;
    const GrainNoise noise(settings.seed, settings.cellSize);
    const IntRect r = image.rect;
    const int grey = image.format.colorIndex(0);
    const float G = settings.gain;
    for (int y = r.top; y < r.bottom; ++y) {
        float* p = image.samplesAt<float>(r.left, y) + grey;
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep) {
            float n;
            noise.evaluate(x, y, &n, 1);
            const float K = *p;
            *p = std::clamp(K + toneWeight(settings, K) * G * shape(settings, n), 0.0f, 1.0f);
        }
    }
}

// Adds grain in HSV: the three noise values shift hue, saturation and value. A colorVariation of 0
// makes the first two shifts vanish and leaves grain in the value alone. Besides the checks of the
// gray pass it needs at least three colour channels.
inline void applyGrainColor(const GrainSettings& settings, VxImageBuffer& image)
{
    if (!settings.isActive() || image.rect.isEmpty() || image.bytesPerSample != 4 || image.format.channels < 3)
        return;
    // The offsets give the noise table and the hue hash seeds of their own. Adding in unsigned
    // arithmetic makes a very large seed wrap instead of overflowing a signed int.
    const GrainNoise noise(int(uint32_t(settings.seed) + 31u), settings.cellSize);
    const uint32_t hueSeed = uint32_t(settings.seed) + 101u;
    const IntRect r = image.rect;
    const PixelFormat& f = image.format;
    const int ir = f.colorIndex(0);
    const int ig = f.colorIndex(1);
    const int ib = f.colorIndex(2);
    const float hueFactor = 0.4f * settings.colorVariation;
    const float satFactor = 0.8f * settings.colorVariation;
    const float G = settings.gain;
    for (int y = r.top; y < r.bottom; ++y) {
        float* p = image.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep) {
            float m[3];
            noise.evaluate(x, y, m, 3);
            const float rgb[3] = {p[ir], p[ig], p[ib]};
            float hsv[3];
            rgbToHsv(rgb, hsv);
            float H = hsv[0], S = hsv[1], V = hsv[2];
            // The weight comes from the value before any change and applies to all three shifts.
            const float wt = toneWeight(settings, V);
            // A gray pixel has no hue of its own. Without a random one, any saturation added below
            // would tint all gray areas around the same hue.
            if (S == 0.0f)
                H = hueNoise(hueSeed, x, y);
            // Hue is circular, so it wraps round where saturation and value are clamped: 0.95
            // shifted by 0.1 becomes about 0.05.
            H = positiveModuloF(H + m[0] * wt * hueFactor, 1.0f);
            S = std::clamp(S + m[1] * wt * satFactor, 0.0f, 1.0f);
            V = std::clamp(V + wt * G * shape(settings, m[2]), 0.0f, 1.0f);
            const float shifted[3] = {H, S, V};
            float out[3];
            hsvToRgb(shifted, out);
            p[ir] = out[0];
            p[ig] = out[1];
            p[ib] = out[2];
        }
    }
}

} // namespace kernelref
