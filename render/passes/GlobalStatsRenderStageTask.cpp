#include "render/passes/GlobalStatsRenderStageTask.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "render/passes/Clarity.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Samples of a band as the float RGB work image has them: v / M for 8 bits,
// v * (1 / M) for 16.
template <typename T>
inline float unitSample(T v, float M, float inverse)
{
    return sizeof(T) == 1 ? static_cast<float>(v) / M : static_cast<float>(v) * inverse;
}

// Grey rows of a band, the way luminanceImage forms them from the float copy:
// 0.299 R + 0.587 G + 0.114 B, summed left to right.
template <typename T>
class BandLuma
{
public:
    BandLuma(const VxImageBuffer& band, int c0, int c1, int c2, float M)
        : m_band(band)
        , m_c0(c0)
        , m_c1(c1)
        , m_c2(c2)
        , m_M(M)
        , m_inverse(1.0f / M)
    {
        if (sizeof(T) == 1) {
            // Each product of a weight and an 8-bit sample, as rounded in the
            // sum: the sum of three looked-up terms is the same to the bit.
            m_terms.resize(3 * 256);
            for (int v = 0; v < 256; ++v) {
                const float u = unitSample(static_cast<T>(v), M, m_inverse);
                m_terms[size_t(v)] = 0.299f * u;
                m_terms[size_t(256 + v)] = 0.587f * u;
                m_terms[size_t(512 + v)] = 0.114f * u;
            }
        }
    }

    void row(int y, float* out) const
    {
        const IntRect r = m_band.rect;
        const T* p = m_band.samplesAt<T>(r.left, y);
        const int step = m_band.pixelStep;
        const int n = r.width();
        if (sizeof(T) == 1) {
            const float* tr = m_terms.data();
            const float* tg = tr + 256;
            const float* tb = tg + 256;
            for (int i = 0; i < n; ++i, p += step)
                out[i] = tr[p[m_c0]] + tg[p[m_c1]] + tb[p[m_c2]];
            return;
        }
        int i = 0;
#if defined(__SSE2__)
        // Four pixels at a time, the same products and sums in the same order.
        const __m128 kr = _mm_set1_ps(0.299f);
        const __m128 kg = _mm_set1_ps(0.587f);
        const __m128 kb = _mm_set1_ps(0.114f);
        const __m128 inverse = _mm_set1_ps(m_inverse);
        const int s2 = 2 * step;
        const int s3 = 3 * step;
        auto unit = [&](int c) {
            return _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(p[c], p[step + c], p[s2 + c], p[s3 + c])), inverse);
        };
        for (; i + 4 <= n; i += 4, p += 4 * step) {
            const __m128 R = unit(m_c0);
            const __m128 G = unit(m_c1);
            const __m128 B = unit(m_c2);
            _mm_storeu_ps(out + i, _mm_add_ps(_mm_add_ps(_mm_mul_ps(kr, R), _mm_mul_ps(kg, G)), _mm_mul_ps(kb, B)));
        }
#endif
        for (; i < n; ++i, p += step)
            out[i] = 0.299f * unitSample(p[m_c0], m_M, m_inverse) + 0.587f * unitSample(p[m_c1], m_M, m_inverse) +
                     0.114f * unitSample(p[m_c2], m_M, m_inverse);
    }

private:
    const VxImageBuffer& m_band;
    int m_c0;
    int m_c1;
    int m_c2;
    float m_M;
    float m_inverse;
    std::vector<float> m_terms;
};

// Feedback weight of the step between two grey values: the table entry at
// floor((q |a - b| + 1) scale), or 0 outside the table. For the non-negative
// products here floor(f) >= 0 and floor(f) < size hold exactly when f does,
// so truncation gives the floored index.
struct StepWeights
{
    // One zero past the table: four() reads entry 0 for a step outside the
    // table before masking it, which must be there even for an empty table.
    StepWeights(float q, float scale, const std::vector<float>& table)
        : q(q)
        , scale(scale)
        , size(static_cast<float>(table.size()))
        , table(table.size() + 1, 0.0f)
    {
        std::copy(table.begin(), table.end(), this->table.begin());
    }

    float one(float a, float b) const
    {
        const float f = (q * std::fabs(a - b) + 1.0f) * scale;
        if (!(f >= 0.0f) || !(f < size))
            return 0.0f;
        return table[size_t(int(f))];
    }

#if defined(__SSE2__)
    // one() of four pairs with the same single precision operations, each
    // rounded as the scalar ones are.
    __m128 four(const float* a, const float* b) const
    {
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 diff = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)), absMask);
        const __m128 f =
            _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(q), diff), _mm_set1_ps(1.0f)), _mm_set1_ps(scale));
        // Ordered compares: a NaN fails both, as in one().
        const __m128 inside = _mm_and_ps(_mm_cmpge_ps(f, _mm_setzero_ps()), _mm_cmplt_ps(f, _mm_set1_ps(size)));
        alignas(16) int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index),
                        _mm_and_si128(_mm_cvttps_epi32(f), _mm_castps_si128(inside)));
        const float* t = table.data();
        return _mm_and_ps(_mm_setr_ps(t[index[0]], t[index[1]], t[index[2]], t[index[3]]), inside);
    }
#endif

    // out[x] = one(a[x], b[x]) for x < n.
    void row(const float* a, const float* b, int n, float* out) const
    {
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= n; x += 4)
            _mm_storeu_ps(out + x, four(a + x, b + x));
#endif
        for (; x < n; ++x)
            out[x] = one(a[x], b[x]);
    }

    float q;
    float scale;
    float size;
    std::vector<float> table;
};

// One step of the vertical recursion: cur[x] += w (other[x] - cur[x]) with
// w the weight of the step between the grey values a[x] and b[x].
inline void verticalStep(const StepWeights& weight, float* cur, const float* other, const float* a, const float* b,
                         int n)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128 c = _mm_loadu_ps(cur + x);
        const __m128 d = _mm_sub_ps(_mm_loadu_ps(other + x), c);
        _mm_storeu_ps(cur + x, _mm_add_ps(c, _mm_mul_ps(weight.four(a + x, b + x), d)));
    }
#endif
    for (; x < n; ++x)
        cur[x] += weight.one(a[x], b[x]) * (other[x] - cur[x]);
}

// The backward step into cur from next, whose smoothing is final; next[x]
// then becomes (grey[x] - next[x])^2, grey being next's grey row and upper
// cur's.
inline void backwardStep(const StepWeights& weight, float* cur, float* next, const float* grey, const float* upper,
                         int n)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128 c = _mm_loadu_ps(cur + x);
        const __m128 s = _mm_loadu_ps(next + x);
        _mm_storeu_ps(cur + x, _mm_add_ps(c, _mm_mul_ps(weight.four(grey + x, upper + x), _mm_sub_ps(s, c))));
        const __m128 d = _mm_sub_ps(_mm_loadu_ps(grey + x), s);
        _mm_storeu_ps(next + x, _mm_mul_ps(d, d));
    }
#endif
    for (; x < n; ++x) {
        cur[x] += weight.one(grey[x], upper[x]) * (next[x] - cur[x]);
        const float d = grey[x] - next[x];
        next[x] = d * d;
    }
}

// s[x] = (g[x] - s[x])^2 for x < n.
inline void squaredDetail(float* s, const float* g, int n)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128 d = _mm_sub_ps(_mm_loadu_ps(g + x), _mm_loadu_ps(s + x));
        _mm_storeu_ps(s + x, _mm_mul_ps(d, d));
    }
#endif
    for (; x < n; ++x) {
        const float d = g[x] - s[x];
        s[x] = d * d;
    }
}

// The horizontal recursion, forward then backward, of R rows of n grey
// values side by side, so that their serial chains overlap; the smoothed
// rows go to out. Each row's last value is carried in a register rather
// than read back; it is the value just stored, so the arithmetic is that of
// the plain loop over one row.
template <int R>
void smoothRows(const float* const* grey, float* const* out, const float* const* weights, int n)
{
    float carry[R];
#pragma GCC unroll 16
    for (int i = 0; i < R; ++i) {
        carry[i] = grey[i][0];
        out[i][0] = carry[i];
    }
    for (int x = 1; x < n; ++x) {
#pragma GCC unroll 16
        for (int i = 0; i < R; ++i) {
            const float c = grey[i][x];
            carry[i] = c + weights[i][x - 1] * (carry[i] - c);
            out[i][x] = carry[i];
        }
    }
    for (int x = n - 2; x >= 0; --x) {
#pragma GCC unroll 16
        for (int i = 0; i < R; ++i) {
            const float c = out[i][x];
            carry[i] = c + weights[i][x] * (carry[i] - c);
            out[i][x] = carry[i];
        }
    }
}

// The detail level of measureDetailRms over a float RGB copy of the band,
// without the copy: the copy, the grey plane and the two step planes held
// 28 bytes a pixel of the whole image at once while every band was measured.
// Only the smoothed plane is kept; grey rows are formed again from the band
// where needed, with the same arithmetic, so the result is the same to the
// bit. A band's plane is far larger than a core's cache and bands are
// measured side by side, so the plane is streamed only three times: top
// down (grey, horizontal smoothing, vertical forward step, row by row while
// the rows are in cache), bottom up (backward step and squares) and the sum
// in row order. Several iterations need the step planes kept and take the
// copying route; so does a table of 65535 entries or more.
template <typename T>
float bandDetailRms(GlobalStatsSettings& s, const VxImageBuffer& band, int c0, int c1, int c2, float M)
{
    const IntRect r = band.rect;
    if (r.isEmpty())
        return 0.0f;
    if (std::clamp(s.iterations, 1, 10) != 1 || s.expTable.size() >= 65535) {
        PixelFormat rgb(PixelFormat::ModelRGB, 3, false, band.format.gamma, 0, band.format.workingSpace, 1, 1);
        VxImageBuffer copy(rgb, r, 4);
        const float inverse = 1.0f / M;
        for (int y = r.top; y < r.bottom; ++y) {
            const T* p = band.samplesAt<T>(r.left, y);
            float* q = copy.samplesAt<float>(r.left, y);
            for (int x = r.left; x < r.right; ++x, p += band.pixelStep, q += 3) {
                q[0] = unitSample(p[c0], M, inverse);
                q[1] = unitSample(p[c1], M, inverse);
                q[2] = unitSample(p[c2], M, inverse);
            }
        }
        return measureDetailRms(s, copy);
    }

    // The clamps of edgePreservingSmooth, written back as it does.
    s.rangeSigma = std::clamp(s.rangeSigma, 0.01f, 1.0f);
    s.spatialSigma = std::clamp(s.spatialSigma, 0.1f, 200.0f);
    s.iterations = 1;
    if (!std::isfinite(s.rangeSigma))
        s.rangeSigma = 0.2f;
    if (!std::isfinite(s.spatialSigma))
        s.spatialSigma = 2.0f;

    const int w = r.width();
    const int h = r.height();
    const size_t W = size_t(w);
    const float q = s.spatialSigma / s.rangeSigma;
    const float sigma = s.spatialSigma * 1.7320508f * 1.0f / std::sqrt(4.0f * 1 - 1.0f);
    const float scale = 1.4142135f / sigma * static_cast<float>(s.tableSize) / s.tableRange;
    const StepWeights weight(q, scale, s.expTable);

    const BandLuma<T> luma(band, c0, c1, c2, M);
    // Not value-initialised: every sample is written by the first pass.
    const std::unique_ptr<float[]> plane(new float[W * size_t(h)]);
    float* const S = plane.get();

    // Top down: each row's grey, its horizontal smoothing, then the vertical
    // forward step from the row above while both rows are still in cache.
    // A row's horizontal recursion is serial; kRows rows advance side by
    // side so their chains overlap (the same arithmetic per row).
    constexpr int kRows = 8;
    // Grey of the group's rows, after that of the row above the group.
    std::vector<float> greyStore(W * size_t(kRows + 1));
    std::vector<float> rowWeightStore(W * size_t(kRows));
    for (int y0 = 0; y0 < h; y0 += kRows) {
        const int rows = std::min(kRows, h - y0);
        float* grey[kRows + 1];
        float* sp[kRows];
        const float* wp[kRows];
        for (int i = 0; i <= kRows; ++i)
            grey[i] = &greyStore[size_t(i) * W];
        if (y0 > 0)
            std::copy(grey[kRows], grey[kRows] + w, grey[0]);
        for (int i = 0; i < rows; ++i) {
            sp[i] = &S[size_t(y0 + i) * W];
            float* g = grey[i + 1];
            float* rw = &rowWeightStore[size_t(i) * W];
            wp[i] = rw;
            luma.row(r.top + y0 + i, g);
            weight.row(g + 1, g, w - 1, rw);
        }
        // Eight rows at a time; the last group's remainder in fours, twos
        // and ones.
        for (int i = 0; i < rows;) {
            const float* const* gi = &grey[i + 1];
            if (rows - i >= 8) {
                smoothRows<8>(gi, &sp[i], &wp[i], w);
                i += 8;
            } else if (rows - i >= 4) {
                smoothRows<4>(gi, &sp[i], &wp[i], w);
                i += 4;
            } else if (rows - i >= 2) {
                smoothRows<2>(gi, &sp[i], &wp[i], w);
                i += 2;
            } else {
                smoothRows<1>(gi, &sp[i], &wp[i], w);
                i += 1;
            }
        }
        // Row y takes from row y - 1 once y - 1 has had its own forward step:
        // the order of a whole-plane forward pass.
        for (int i = 0; i < rows; ++i) {
            if (y0 + i == 0)
                continue;
            verticalStep(weight, sp[i], sp[i] - W, grey[i + 1], grey[i], w);
        }
    }

    // Bottom up: the vertical backward step into row y from row y + 1, whose
    // smoothing is then final, so its squared detail replaces it in S. Grey
    // rows are formed again from the band; no plane of weights is kept.
    {
        std::vector<float> upperStore(W);
        std::vector<float> lowerStore(W);
        float* lower = lowerStore.data();
        float* upper = upperStore.data();
        luma.row(r.top + h - 1, lower);
        for (int y = h - 2; y >= 0; --y) {
            luma.row(r.top + y, upper);
            float* cur = &S[size_t(y) * W];
            backwardStep(weight, cur, cur + W, lower, upper, w);
            std::swap(upper, lower);
        }
        squaredDetail(S, lower, w);
    }

    // The squares summed in row order, as the float copy's measurement sums them.
    float sum = 0.0f;
    for (size_t i = 0, n = W * size_t(h); i < n; ++i)
        sum += S[i];
    return std::sqrt(sum / static_cast<float>(r.area()));
}

template <typename T>
int gatherImageStatistics(const VxImageBuffer& band, ClarityStats& record, int step, GlobalStatsSettings& settings,
                          AbortTester* abortTester, ProgressUpdateSink* range, float M)
{
    record = ClarityStats();
    const IntRect r = band.rect;
    if (r.isEmpty())
        return 0;
    const int s = std::max(1, step);
    const double brightThreshold = M / 2.0;
    const double highlightThreshold = 0.8 * static_cast<double>(M);
    const double shadowThreshold = 0.2 * static_cast<double>(M);

    // Pixels that do not begin with red, green and blue: alpha first skips
    // the alpha; one grey channel stands for all three (reading three samples
    // there would run past the last pixel).
    const PixelFormat& f = band.format;
    const bool grey = f.channels < 3;
    const int c0 = f.colorIndex(0);
    const int c1 = grey ? c0 : f.colorIndex(1);
    const int c2 = grey ? c0 : f.colorIndex(2);

    float highlights = 0.0f;
    float shadows = 0.0f;
    int samples = 0;
    for (int y = r.top; y < r.bottom; y += s) {
        if (abortTester)
            abortTester->throwIfAborted();
        if (range)
            range->update(static_cast<float>(y - r.top) / static_cast<float>(r.bottom - r.top));
        for (int x = r.left; x < r.right; x += s) {
            const T* p = band.samplesAt<T>(x, y);
            const float R = static_cast<float>(p[c0]);
            const float G = static_cast<float>(p[c1]);
            const float B = static_cast<float>(p[c2]);
            const float L = 0.3f * R + 0.6f * G + 0.1f * B;
            if (static_cast<double>(L) >= brightThreshold) {
                record.brightSumRed += R;
                record.brightSumGreen += G;
                record.brightSumBlue += B;
                record.brightCount += 1.0f;
            } else {
                record.darkSumRed += R;
                record.darkSumGreen += G;
                record.darkSumBlue += B;
                record.darkCount += 1.0f;
            }
            record.sumRed += R;
            record.sumGreen += G;
            record.sumBlue += B;
            record.sumRedSquared += R * R;
            record.sumGreenSquared += G * G;
            record.sumBlueSquared += B * B;
            if (static_cast<double>(L) >= highlightThreshold)
                highlights += 1.0f;
            if (static_cast<double>(L) <= shadowThreshold)
                shadows += 1.0f;
            ++samples;
        }
    }
    record.highlightFraction = highlights / static_cast<float>(samples);
    record.shadowFraction = shadows / static_cast<float>(samples);

    record.detailRms = bandDetailRms<T>(settings, band, c0, c1, c2, M);
    if (range)
        range->update(1.0);
    return samples;
}

} // namespace

GlobalStatsSettings detailFilterSettings()
{
    return GlobalStatsSettings(21.0f, 0.2f);
}

int globalStatsStep(const IntRect& workRect)
{
    const int w = workRect.isEmpty() ? 0 : workRect.width();
    const int h = workRect.isEmpty() ? 0 : workRect.height();
    return std::max(10, (w + h) / 100);
}

float measureDetailRms(GlobalStatsSettings& settings, const VxImageBuffer& image)
{
    const IntRect r = image.rect;
    if (r.isEmpty())
        return 0.0f;
    PixelFormat one(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer grey(one, r, 4);
    VxImageBuffer smoothed(one, r, 4);
    edgePreservingSmooth(settings, image, grey, smoothed);
    float sum = 0.0f;
    for (int y = r.top; y < r.bottom; ++y) {
        const float* g = grey.samplesAt<float>(r.left, y);
        const float* s = smoothed.samplesAt<float>(r.left, y);
        for (int x = 0; x < r.width(); ++x) {
            const float d = g[x] - s[x];
            sum += d * d;
        }
    }
    return std::sqrt(sum / static_cast<float>(r.area()));
}

int gatherImageStatistics8(const VxImageBuffer& band, ClarityStats& record, int step, GlobalStatsSettings& settings,
                           AbortTester* abortTester, ProgressUpdateSink* range)
{
    return gatherImageStatistics<uint8_t>(band, record, step, settings, abortTester, range, 255.0f);
}

int gatherImageStatistics16(const VxImageBuffer& band, ClarityStats& record, int step, GlobalStatsSettings& settings,
                            AbortTester* abortTester, ProgressUpdateSink* range)
{
    return gatherImageStatistics<uint16_t>(band, record, step, settings, abortTester, range, 32768.0f);
}

void gatherGlobalStatistics(GlobalStatsRenderStageTask*, RenderContext* context, ProgressUpdateSink* range,
                            const VxImageBuffer& band, ClarityStats& record, int step)
{
    GlobalStatsSettings settings = detailFilterSettings();
    AbortTester* abortTester = context ? context->abortTester : nullptr;
    float M;
    int samples;
    switch (band.bytesPerSample) {
    case 1:
        M = 255.0f;
        samples = gatherImageStatistics8(band, record, step, settings, abortTester, range);
        break;
    case 2:
        M = 32768.0f;
        samples = gatherImageStatistics16(band, record, step, settings, abortTester, range);
        break;
    default: record = ClarityStats(); return;
    }
    const float M2 = M * M;
    record.sumRed /= M;
    record.sumGreen /= M;
    record.sumBlue /= M;
    record.sumRedSquared /= M2;
    record.sumGreenSquared /= M2;
    record.sumBlueSquared /= M2;
    record.brightSumRed /= M;
    record.brightSumGreen /= M;
    record.brightSumBlue /= M;
    record.darkSumRed /= M;
    record.darkSumGreen /= M;
    record.darkSumBlue /= M;
    record.sampleCount = samples;
}

GlobalStatsRenderStageTask::GlobalStatsRenderStageTask(RenderStage* stage, RenderContext* context,
                                                       std::shared_ptr<VxImageBuffer> bandView, ClarityStats* rec)
    : RenderStageTask(stage, context)
    , band(std::move(bandView))
    , record(rec)
{
}

GlobalStatsRenderStageTask::~GlobalStatsRenderStageTask() = default;

void GlobalStatsRenderStageTask::run()
{
    ProgressUpdateSink* sink = m_progress.get();
    if (sink)
        sink->update(0.0);
    if (context && context->abortTester)
        context->abortTester->throwIfAborted();
    const int step = globalStatsStep(context ? context->workRect : IntRect());
    if (sink) {
        ProgressRange range(*sink, 0.0, 1.0);
        gatherGlobalStatistics(this, context, &range, *band, *record, step);
    } else {
        gatherGlobalStatistics(this, context, nullptr, *band, *record, step);
    }
    if (context && context->abortTester)
        context->abortTester->throwIfAborted();
    if (sink)
        sink->update(1.0);
}
