#include "render/passes/Clarity.h"

#include "base/core/VxImageBuffer.h"
#include "render/passes/WorkImageRows.h"
#include "render/pipeline/PieceRunner.h"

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

// w x h float values, row after row, all written before they are read: an
// image's pixel block, which large planes get in huge pages.
class Plane32
{
public:
    Plane32(int w, int h, bool used)
        : m_image(PixelFormat(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1),
                  used ? IntRect(0, 0, w, h) : IntRect(), 4)
        , m_count(used ? size_t(w) * size_t(h) : 0)
    {
    }
    size_t size() const { return m_count; }
    float& operator[](size_t i) { return static_cast<float*>(m_image.data)[i]; }
    const float& operator[](size_t i) const { return static_cast<const float*>(m_image.data)[i]; }

private:
    VxImageBuffer m_image;
    size_t m_count;
};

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
                          VxImageBuffer& smoothed, PieceRunner& pieces)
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
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        VxImageBuffer lumaBand(luma, band);
        luminanceImage(VxImageBuffer(source, band), lumaBand);
    });

    const int w = r.width();
    const int h = r.height();
    const Plane L(luma);
    const float q = s.spatialSigma / s.rangeSigma;

    // Step values, indexed from the rectangle's top-left corner. Every
    // value is written before it is read, so the planes are left unfilled:
    // their pages are first touched row by row on the threads that write
    // them, not all on this one.
    Plane32 dH(w, h, w > 1);
    Plane32 dV(w, h, h > 1);
    forEachRun(pieces, h, 1, [&](long first, long end) {
        for (int y = int(first); y < int(end) && w > 1; ++y) {
            float* d = &dH[size_t(y) * w];
            for (int x = 0; x < w - 1; ++x)
                d[x] = q * std::fabs(L.at(r.left + x + 1, r.top + y) - L.at(r.left + x, r.top + y)) + 1.0f;
            d[w - 1] = d[w - 2];
        }
        for (int y = int(first); y < int(end) && h > 1; ++y) {
            // The last row has no row below: it takes the step above.
            const int below = y < h - 1 ? y + 1 : h - 2;
            const int above = y < h - 1 ? y : h - 1;
            float* d = &dV[size_t(y) * w];
            for (int x = 0; x < w; ++x)
                d[x] = q * std::fabs(L.at(r.left + x, r.top + below) - L.at(r.left + x, r.top + above)) + 1.0f;
        }
    });

    const Plane S(smoothed);
    const IntRect copyRect = r.intersected(smoothed.rect);
    forEachRowBand(pieces, copyRect, 1, [&](const IntRect& band) {
        for (int y = band.top; y < band.bottom; ++y)
            for (int x = band.left; x < band.right; ++x)
                S.at(x, y) = L.at(x, y);
    });
    if (copyRect != r)
        return; // the sweeps need the whole rectangle

    const int n = s.iterations;
    // With one iteration the step values are needed only once: turn them
    // into weights in place rather than holding two more planes.
    Plane32 wHStore(w, h, n > 1 && dH.size() > 0);
    Plane32 wVStore(w, h, n > 1 && dV.size() > 0);
    Plane32& wH = n > 1 ? wHStore : dH;
    Plane32& wV = n > 1 ? wVStore : dV;
    for (int i = 0; i < n; ++i) {
        float power = 1.0f;
        for (int k = 0; k < n - 1 - i; ++k)
            power *= 2.0f;
        const float sigma = s.spatialSigma * 1.7320508f * power / std::sqrt(4.0f * n - 1.0f);
        const float scale = 1.4142135f / sigma * static_cast<float>(s.tableSize) / s.tableRange;
        forEachRun(pieces, long(std::max(dH.size(), dV.size())), 1024, [&](long first, long end) {
            for (size_t k = size_t(first); k < std::min(size_t(end), dH.size()); ++k)
                wH[k] = weightOf(dH[k], scale, s.expTable);
            for (size_t k = size_t(first); k < std::min(size_t(end), dV.size()); ++k)
                wV[k] = weightOf(dV[k], scale, s.expTable);
        });

        // Each feedback weight is that of the step between the two pixels it
        // mixes; weighting by the next step instead would carry one side of
        // an edge across it, the halo the smoothing exists to avoid.
        if (w > 1) {
            // Each row's recursion is serial; eight rows advance side by
            // side so their chains overlap (same arithmetic per row).
            constexpr int kRows = 8;
            const int64_t ps = S.pixelStep;
            forEachRun(pieces, h, kRows, [&](long first, long end) {
                for (int y0 = int(first); y0 < int(end); y0 += kRows) {
                    const int rows = std::min(kRows, int(end) - y0);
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
            });
        }
        if (h > 1) {
            // Columns are independent: each run of them goes down and back
            // up on its own, wide enough to use whole cache lines.
            forEachRun(pieces, w, 64, [&](long first, long end) {
                const int x0 = int(first), x1 = int(end);
                for (int y = 1; y < h; ++y) {
                    float* cur = &S.at(r.left, r.top + y);
                    const float* prev = &S.at(r.left, r.top + y - 1);
                    const float* wr = &wV[size_t(y - 1) * w];
                    for (int x = x0; x < x1; ++x)
                        cur[x * S.pixelStep] += wr[x] * (prev[x * S.pixelStep] - cur[x * S.pixelStep]);
                }
                for (int y = h - 2; y >= 0; --y) {
                    float* cur = &S.at(r.left, r.top + y);
                    const float* next = &S.at(r.left, r.top + y + 1);
                    const float* wr = &wV[size_t(y) * w];
                    for (int x = x0; x < x1; ++x)
                        cur[x * S.pixelStep] += wr[x] * (next[x * S.pixelStep] - cur[x * S.pixelStep]);
                }
            });
        }
    }
}

void applyClarity(GlobalStatsSettings& settings, const VxImageBuffer& source, VxImageBuffer& destination,
                  float strength, PieceRunner& pieces)
{
    const IntRect r = destination.rect;
    // Every destination pixel needs its source pixel.
    if (r.isEmpty() || !r.isInside(source.rect))
        return;
    PixelFormat one(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer L(one, r, 4);
    VxImageBuffer S(one, r, 4);
    const VxImageBuffer sourceView(source, r);
    edgePreservingSmooth(settings, sourceView, L, S, pieces);

    const float k = strength / 100.0f;
    const Plane lp(L);
    const Plane sp(S);
    const WorkImageRows src(source);
    const WorkImageRows dst(destination);
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        for (int y = band.top; y < band.bottom; ++y) {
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
    });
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
