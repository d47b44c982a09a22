#include "render/passes/Clarity.h"

#include "base/core/VxImageBuffer.h"
#include "render/passes/WorkImageRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One-channel float plane of an image: pointer to (left, top) and row step.
struct Plane
{
    explicit Plane(const VxImageBuffer& image)
        : base(static_cast<float*>(image.data))
        , rowStep(image.rowStep)
        , pixelStep(image.pixelStep)
        , rect(image.rect)
    {
    }
    float& at(int x, int y) const { return base[int64_t(y - rect.top) * rowStep + int64_t(x - rect.left) * pixelStep]; }
    float* base;
    int64_t rowStep;
    int64_t pixelStep;
    IntRect rect;
};

// A weight table lookup; NaN or huge steps give 0 (no feedback).
inline float weightOf(float d, float scale, const std::vector<float>& table)
{
    const float index = std::floor(d * scale);
    if (!(index >= 0.0f) || !(index < static_cast<float>(table.size())))
        return 0.0f;
    return table[static_cast<size_t>(index)];
}

// Decay per pixel of the smoothing over a flat area is exp(-sqrt(2) / sigma);
// ln(1000) / sqrt(2) sigma pixels bring a tile edge's influence on the
// smoothed luma below 1e-3, a quarter of an 8-bit level after the clarity gain.
constexpr float kMarginPerSigma = 4.9f;

} // namespace

void luminanceImage(const VxImageBuffer& source, VxImageBuffer& luma)
{
    const WorkImageRows src(source);
    const Plane l(luma);
    const IntRect r = source.rect.intersected(luma.rect);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* p = src.at(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += src.step)
            l.at(x, y) = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
}

void edgePreservingSmooth(GlobalStatsSettings& s, const VxImageBuffer& source, VxImageBuffer& luma,
                          VxImageBuffer& smoothed)
{
    s.rangeSigma = std::clamp(s.rangeSigma, 0.01f, 1.0f);
    s.spatialSigma = std::clamp(s.spatialSigma, 0.1f, 200.0f);
    s.iterations = std::clamp(s.iterations, 1, 10);
    // A NaN from a damaged document would survive the clamps.
    if (!std::isfinite(s.rangeSigma))
        s.rangeSigma = 0.2f;
    if (!std::isfinite(s.spatialSigma))
        s.spatialSigma = 2.0f;

    const IntRect r = source.rect;
    // The luma and the step planes are written over the whole source
    // rectangle; a smaller luma image would be written past its end.
    if (r.isEmpty() || !r.isInside(luma.rect))
        return;
    luminanceImage(source, luma);

    const int w = r.width();
    const int h = r.height();
    const Plane L(luma);
    const float q = s.spatialSigma / s.rangeSigma;

    // Step values, indexed from the rectangle's top-left corner.
    std::vector<float> dH(w > 1 ? size_t(w) * size_t(h) : 0);
    std::vector<float> dV(h > 1 ? size_t(w) * size_t(h) : 0);
    if (w > 1) {
        for (int y = 0; y < h; ++y) {
            float* d = &dH[size_t(y) * w];
            for (int x = 0; x < w - 1; ++x)
                d[x] = q * std::fabs(L.at(r.left + x + 1, r.top + y) - L.at(r.left + x, r.top + y)) + 1.0f;
            d[w - 1] = d[w - 2];
        }
    }
    if (h > 1) {
        for (int y = 0; y < h - 1; ++y) {
            float* d = &dV[size_t(y) * w];
            for (int x = 0; x < w; ++x)
                d[x] = q * std::fabs(L.at(r.left + x, r.top + y + 1) - L.at(r.left + x, r.top + y)) + 1.0f;
        }
        float* d = &dV[size_t(h - 1) * w];
        for (int x = 0; x < w; ++x)
            d[x] = q * std::fabs(L.at(r.left + x, r.top + h - 2) - L.at(r.left + x, r.top + h - 1)) + 1.0f;
    }

    const Plane S(smoothed);
    const IntRect copyRect = r.intersected(smoothed.rect);
    for (int y = copyRect.top; y < copyRect.bottom; ++y)
        for (int x = copyRect.left; x < copyRect.right; ++x)
            S.at(x, y) = L.at(x, y);
    if (copyRect != r)
        return; // the sweeps need the whole rectangle

    const int n = s.iterations;
    // With one iteration the step values are needed only once: turn them
    // into weights in place rather than holding two more planes.
    std::vector<float> wHStore(n > 1 ? dH.size() : 0);
    std::vector<float> wVStore(n > 1 ? dV.size() : 0);
    std::vector<float>& wH = n > 1 ? wHStore : dH;
    std::vector<float>& wV = n > 1 ? wVStore : dV;
    for (int i = 0; i < n; ++i) {
        float power = 1.0f;
        for (int k = 0; k < n - 1 - i; ++k)
            power *= 2.0f;
        const float sigma = s.spatialSigma * 1.7320508f * power / std::sqrt(4.0f * n - 1.0f);
        const float scale = 1.4142135f / sigma * static_cast<float>(s.tableSize) / s.tableRange;
        for (size_t k = 0; k < dH.size(); ++k)
            wH[k] = weightOf(dH[k], scale, s.expTable);
        for (size_t k = 0; k < dV.size(); ++k)
            wV[k] = weightOf(dV[k], scale, s.expTable);

        // Each feedback weight is that of the step between the two pixels it
        // mixes; weighting by the next step instead would carry one side of
        // an edge across it, the halo the smoothing exists to avoid.
        if (w > 1) {
            // Each row's recursion is serial; eight rows advance side by
            // side so their chains overlap (same arithmetic per row).
            constexpr int kRows = 8;
            const int64_t ps = S.pixelStep;
            for (int y0 = 0; y0 < h; y0 += kRows) {
                const int rows = std::min(kRows, h - y0);
                float* rp[kRows];
                const float* wp[kRows];
                for (int i = 0; i < rows; ++i) {
                    rp[i] = &S.at(r.left, r.top + y0 + i);
                    wp[i] = &wH[size_t(y0 + i) * w];
                }
                for (int x = 1; x < w; ++x)
                    for (int i = 0; i < rows; ++i)
                        rp[i][x * ps] += wp[i][x - 1] * (rp[i][(x - 1) * ps] - rp[i][x * ps]);
                for (int x = w - 2; x >= 0; --x)
                    for (int i = 0; i < rows; ++i)
                        rp[i][x * ps] += wp[i][x] * (rp[i][(x + 1) * ps] - rp[i][x * ps]);
            }
        }
        if (h > 1) {
            for (int y = 1; y < h; ++y) {
                float* cur = &S.at(r.left, r.top + y);
                const float* prev = &S.at(r.left, r.top + y - 1);
                const float* wr = &wV[size_t(y - 1) * w];
                for (int x = 0; x < w; ++x)
                    cur[x * S.pixelStep] += wr[x] * (prev[x * S.pixelStep] - cur[x * S.pixelStep]);
            }
            for (int y = h - 2; y >= 0; --y) {
                float* cur = &S.at(r.left, r.top + y);
                const float* next = &S.at(r.left, r.top + y + 1);
                const float* wr = &wV[size_t(y) * w];
                for (int x = 0; x < w; ++x)
                    cur[x * S.pixelStep] += wr[x] * (next[x * S.pixelStep] - cur[x * S.pixelStep]);
            }
        }
    }
}

void applyClarity(GlobalStatsSettings& settings, const VxImageBuffer& source, VxImageBuffer& destination,
                  float strength)
{
    const IntRect r = destination.rect;
    // Every destination pixel needs its source pixel.
    if (r.isEmpty() || !r.isInside(source.rect))
        return;
    PixelFormat one(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer L(one, r, 4);
    VxImageBuffer S(one, r, 4);
    const VxImageBuffer sourceView(source, r);
    edgePreservingSmooth(settings, sourceView, L, S);

    const float k = strength / 100.0f;
    const Plane lp(L);
    const Plane sp(S);
    const WorkImageRows src(source);
    const WorkImageRows dst(destination);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* in = src.at(r.left, y);
        float* out = dst.row(y);
        for (int x = r.left; x < r.right; ++x, in += src.step, out += dst.step) {
            const float l = lp.at(x, y);
            const float d = ((l - sp.at(x, y) + 1.0f) * 0.95f - 0.9f) * (k * -0.3f * l + 1.2f * k);
            out[0] = std::clamp(in[0] + d, 0.0f, 1.0f);
            out[1] = std::clamp(in[1] + d, 0.0f, 1.0f);
            out[2] = std::clamp(in[2] + d, 0.0f, 1.0f);
        }
    }
}

float claritySpatialSigma(float sigmaMin, float sigmaMax, float clarity, const IntRect& requestRect, double scale)
{
    const double s = (scale > 0.0 && std::isfinite(scale)) ? scale : 1.0;
    const float w = requestRect.isEmpty() ? 0.0f : static_cast<float>(requestRect.width() / s);
    const float h = requestRect.isEmpty() ? 0.0f : static_cast<float>(requestRect.height() / s);
    return (sigmaMin + (sigmaMax - sigmaMin) * std::fabs(clarity) / 100.0f) * ((w + h) * 0.5f) / 1500.0f;
}

int clarityMargin(float sigmaMin, float sigmaMax, float clarity, const IntRect& requestRect, double scale)
{
    if (clarity == 0.0f)
        return 0;
    const float sigma = std::clamp(claritySpatialSigma(sigmaMin, sigmaMax, clarity, requestRect, scale), 0.1f, 200.0f);
    if (!std::isfinite(sigma))
        return 0;
    return static_cast<int>(std::ceil(sigma * kMarginPerSigma)) + 2;
}
