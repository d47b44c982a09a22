/*
 * Turns a lift amount and a recovery amount into a 256-entry table of tone offsets, then applies
 * those offsets to each channel of the image. The table starts from equalised curves of a fixed
 * two-hump histogram, mixes them with target curves, and scales the shadow and highlight parts by
 * the photograph's statistics. Pixels look up their offsets by interpolation, pass a limiter that
 * bends results near black and white, and have their middle channel repositioned before clamping.
 */
#include "render/passes/ShadowsHighlights.h"

#include "render/passes/PreserveHue.h"
#include "render/passes/WorkImageRows.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLow = 25;
constexpr int kMid = 132;
constexpr int kHigh = 229;
// Integer division gives 78 and 180; between them the lift offsets fade out while the recovery
// offsets fade in.
constexpr int kLowMid = (kLow + kMid) / 2;
constexpr int kMidHigh = (kMid + kHigh) / 2;
// Weight of the equalised curve against the target curves.
constexpr float kBlend = 0.1f;

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// Two Gaussian humps: a fixed reference the equalisation works against, so
// the shape does not depend on the photograph.
struct ReferenceHistogram
{
    ReferenceHistogram()
    {
        // The humps are wide enough that no bin ends up empty, so the total that equalizedCurve
        // divides by cannot be zero.
        for (int i = 0; i < 256; ++i) {
            const float a = (static_cast<float>(i) - 64.0f) / 51.2f;
            const float b = (static_cast<float>(i) - 179.2f) / 51.2f;
            counts[i] = static_cast<int>(
                std::floor((std::exp(-a * a * 0.5f) / 51.2f + std::exp(-b * b * 0.5f) / 51.2f) * 230400.0f));
        }
    }
    int counts[256];
};

const ReferenceHistogram& referenceHistogram()
{
    static const ReferenceHistogram h;
    return h;
}

float liftTarget(float e)
{
    // The pieces meet at 0.07, 0.42, 0.62 and 0.64, so changing one constant means adjusting its
    // neighbour to avoid a tone step.
    if (e <= 0.0f)
        return 0.0f;
    if (e >= 1.0f)
        return 1.0f;
    if (e <= 0.02f)
        return 2.5f * e + 0.02f;
    if (e <= 0.1f)
        return std::sqrt((e - 0.02f) / 0.08f) * 0.35f + 0.07f;
    if (e <= 0.4f)
        return std::pow((e - 0.1f) / 0.3f, 0.6f) * 0.2f + 0.42f;
    if (e <= 0.52f)
        return std::sqrt((e - 0.4f) / 0.12f) * 0.02f + 0.62f;
    return (e - 0.52f) * 0.36f / 0.48f + 0.64f;
}

float recoveryTarget(float e)
{
    // Needs e of at least 0.52, since a negative base with a fractional exponent gives NaN; index
    // 133 gives 0.5216, while 132 would fall short.
    return std::pow(e - 0.52f, 2.7f) * 3.4f + 0.43f;
}

float softApply(float v, float o)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v >= 1.0f)
        return 1.0f;
    // The bent ends meet the straight middle at outputs 0.1 and 0.9. With o = 0.2 the bend starts
    // at 0.7, so v = 0.85 becomes 0.95 instead of 1.05.
    const float lowT = o < 0.0f ? 0.1f - o : 0.0f;
    const float highT = o > 0.0f ? 0.9f - o : 1.0f;
    if (v < lowT) {
        const float t = v / lowT;
        return 0.1f * t * t;
    }
    if (v > highT)
        return ((v - highT) + (1.0f - v) * 0.9f) / (1.0f - highT);
    return v + o;
}

float offsetAt(const float* t, float v)
{
    if (!(v > 0.0f) || !(v < 1.0f))
        return 0.0f; // the limiter pins these ends anyway
    const float x = v * 255.0f;
    const int lo = std::clamp(static_cast<int>(std::floor(x)), 0, 255);
    const int hi = std::clamp(static_cast<int>(std::ceil(x)), 0, 255);
    // On a whole index both weights below would be zero, losing the offset.
    if (lo == hi)
        return t[lo];
    return t[lo] * (static_cast<float>(hi) - x) + (x - static_cast<float>(lo)) * t[hi];
}

} // namespace

const int* shadowsHighlightsReferenceHistogram()
{
    return referenceHistogram().counts;
}

void equalizedCurve(const int* histogram, int start, int end, float* curve, int count, float a)
{
    float sum = 0.0f;
    // At 0.5 the exponent 2a is 1, so pow is skipped; a smaller a flattens the histogram's peaks
    // and pulls the curve towards a straight line.
    const bool plain = (a == 0.5f);
    for (int i = start; i <= end; ++i) {
        const float h = static_cast<float>(histogram[i]);
        sum += plain ? h : std::pow(h, 2.0f * a);
        curve[i] = sum;
    }
    const float total = curve[end];
    const float n = static_cast<float>(count - 1);
    for (int i = start; i <= end; ++i)
        curve[i] = curve[i] / total * static_cast<float>(end - start) / n + static_cast<float>(start) / n;
    for (int i = 0; i < start; ++i)
        curve[i] = static_cast<float>(start) / n;
    for (int i = end + 1; i < count; ++i)
        curve[i] = static_cast<float>(end) / n;
}

void shadowsHighlightsTable(float S, float H, const ImageStatistics& st, float T[256])
{
    const int* hist = referenceHistogram().counts;
    float k = 0.3f;

    float midLevel = 0.5f;
    if (st.meanRed + st.meanGreen + st.meanBlue > 0.0f) {
        const float lum = 0.3f * clamp01(st.meanRed) + 0.6f * clamp01(st.meanGreen) + 0.1f * clamp01(st.meanBlue);
        midLevel = std::clamp((lum - 0.52f) * 0.3f + 0.52f, 0.35f, 0.65f);
    }
    float brightLevel = 0.75f;
    if (st.brightMeanRed + st.brightMeanGreen + st.brightMeanBlue > 0.0f)
        brightLevel =
            0.3f * clamp01(st.brightMeanRed) + 0.6f * clamp01(st.brightMeanGreen) + 0.1f * clamp01(st.brightMeanBlue);
    float darkLevel = 0.25f;
    if (st.darkMeanRed + st.darkMeanGreen + st.darkMeanBlue >= 0.0f)
        darkLevel = 0.3f * clamp01(st.darkMeanRed) + 0.6f * clamp01(st.darkMeanGreen) + 0.1f * clamp01(st.darkMeanBlue);
    const float detail = std::max(st.detailRms, 0.0f);
    const float highlightFraction = std::max(st.highlightFraction, 0.0f);
    const float shadowFraction = std::max(st.shadowFraction, 0.0f);

    float A[256];
    float Bs[256];
    float C[256];
    equalizedCurve(hist, 0, kMid, A, 256, 0.5f);

    for (int i = 0; i <= kMid; ++i) {
        const float e = static_cast<float>(i) / 255.0f;
        // Works out as S / 100 * (liftTarget(e) - e): an offset from identity, not an output
        // level.
        Bs[i] = liftTarget(e) * S / 100.0f + static_cast<float>(i) * (1.0f - S / 100.0f) / 255.0f - e;
    }
    for (int i = kMid + 1; i < 256; ++i) {
        const float e = static_cast<float>(i) / 255.0f;
        Bs[i] = recoveryTarget(e) * (-H / 100.0f) + static_cast<float>(i) * (H / 100.0f + 1.0f) / 255.0f - e;
    }

    for (int i = 0; i <= kLow; ++i) {
        const float w = static_cast<float>(i) * kBlend / static_cast<float>(kLow);
        A[i] = (A[i] - static_cast<float>(i) / 255.0f) * S / 100.0f * w + (1.0f - w) * Bs[i];
    }
    for (int i = kLow + 1; i <= kLowMid; ++i)
        A[i] = (A[i] - static_cast<float>(i) / 255.0f) * static_cast<float>(kMid - i) /
                   static_cast<float>(kMid - kLow) * S / 100.0f * kBlend +
               Bs[i] * (1.0f - kBlend);
    // Reads A[78] after the loop above has turned it into an offset, then fades it linearly to
    // zero at 180.
    for (int i = kLowMid + 1; i <= kMidHigh; ++i)
        A[i] = static_cast<float>(kMidHigh - i) * A[kLowMid] / static_cast<float>(kMidHigh - kLowMid);
    for (int i = kMidHigh + 1; i < 256; ++i)
        A[i] = 0.0f;

    // With both amounts active each side is damped: S = 50 and H = -50 give 0.8 / 1.3, about 0.62.
    // With either at zero the factor stays 1.
    float f = 1.0f;
    if (S > 0.0f && H < 0.0f)
        f = std::max(1.0f - S / 100.0f + 0.3f, 1.0f + H / 100.0f + 0.3f) / 1.3f;

    // With both fractions at 0.1 and levels of 0.75 and 0.25, E is 0.605 and replaces the floor of
    // 0.3; the cap of 2.2 keeps sqrt(k / 2.2) at most 1.
    const float E = (highlightFraction + 0.01f) * 100.0f * (shadowFraction + 0.01f) * (brightLevel - darkLevel);
    if (E >= k)
        k = std::min(E, 2.2f);

    const float m = midLevel > 0.5f ? 1.5f - midLevel : 1.0f;
    const float shadowScale = m * f * std::sqrt(k / 2.2f) * std::sqrt(std::exp(-std::fabs(detail - 0.0025f) * 35.0f));
    for (int i = 0; i < 256; ++i)
        A[i] *= shadowScale;

    equalizedCurve(hist, kMid, 255, C, 256, 0.32f);
    // Runs downwards because the fading branch reads C[180], which must already be an offset;
    // going upwards it would still hold the raw equalised curve.
    for (int i = 255; i >= 0; --i) {
        const float fi = static_cast<float>(i);
        if (i >= kHigh) {
            const float w = static_cast<float>(255 - i) * kBlend / static_cast<float>(255 - kHigh);
            C[i] = (C[i] - fi / 255.0f) * (-H / 100.0f) * w + (1.0f - w) * Bs[i];
        } else if (i >= kMidHigh) {
            C[i] = (C[i] - fi / 255.0f) * (fi - kMid) / static_cast<float>(kHigh - kMid) * (-H / 100.0f) * kBlend +
                   Bs[i] * (1.0f - kBlend);
        } else if (i >= kLowMid) {
            C[i] = (fi - kLowMid) * C[kMidHigh] / static_cast<float>(kMidHigh - kLowMid);
        } else {
            C[i] = 0.0f;
        }
    }

    const float n = midLevel < 0.5f ? (midLevel + 0.6f) * f : 1.1f;
    const float g = std::clamp(E, 0.5f, 1.5f);
    const float highlightScale =
        f * n * std::sqrt(g / 1.5f) * std::sqrt(std::exp(-std::fabs(detail - 0.0025f) * 15.0f));
    for (int i = 0; i < 256; ++i)
        C[i] *= highlightScale;

    for (int i = 0; i < 256; ++i) {
        // With no lift only C applies, and with no recovery only A. In the sum they overlap just
        // between 78 and 180, as each is zero beyond its side.
        float v = S <= 0.0f ? C[i] : (H >= 0.0f ? A[i] : A[i] + C[i]);
        // Statistics from a damaged source must not turn into NaN offsets.
        T[i] = std::isfinite(v) ? v : 0.0f;
    }
}

void applyShadowsHighlights(VxImageBuffer& image, float lift, float recovery, const ImageStatistics& statistics)
{
    const WorkImageRows rows(image);
    if (rows.isEmpty())
        return;
    float T[256];
    shadowsHighlightsTable(std::clamp(lift, 0.0f, 100.0f), std::clamp(recovery, -100.0f, 0.0f), statistics, T);
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        float* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += rows.step) {
            const float r = p[0], g = p[1], b = p[2];
            float R = softApply(r, offsetAt(T, r));
            float G = softApply(g, offsetAt(T, g));
            float B = softApply(b, offsetAt(T, b));
            // Needs the untouched r, g, b as well as the results, and runs before the clamp so the
            // middle channel is placed between the limiter's own outputs.
            preserveHue(r, g, b, R, G, B);
            p[0] = clamp01(R);
            p[1] = clamp01(G);
            p[2] = clamp01(B);
        }
    }
}
