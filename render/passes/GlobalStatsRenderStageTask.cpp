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
#include <utility>
#include <vector>

namespace {

// Samples of a band as the float RGB work image has them: v / M for 8 bits,
// v * (1 / M) for 16.
template <typename T>
inline float unitSample(T v, float M, float inverse)
{
    return sizeof(T) == 1 ? static_cast<float>(v) / M : static_cast<float>(v) * inverse;
}

// Grey rows of a band, the way luminanceImage forms them from the float copy.
template <typename T>
class BandLuma
{
public:
    BandLuma(const VxImageBuffer& band, int c0, int c1, int c2, float M)
        : m_band(band), m_c0(c0), m_c1(c1), m_c2(c2), m_M(M), m_inverse(1.0f / M)
    {
        if (sizeof(T) == 1) {
            m_unit.resize(256);
            for (int v = 0; v < 256; ++v)
                m_unit[size_t(v)] = unitSample(static_cast<T>(v), M, m_inverse);
        }
    }

    void row(int y, float* out) const
    {
        const IntRect r = m_band.rect;
        const T* p = m_band.samplesAt<T>(r.left, y);
        const int step = m_band.pixelStep;
        if (sizeof(T) == 1) {
            const float* u = m_unit.data();
            for (int i = 0; i < r.width(); ++i, p += step)
                out[i] = 0.299f * u[p[m_c0]] + 0.587f * u[p[m_c1]] + 0.114f * u[p[m_c2]];
        } else {
            for (int i = 0; i < r.width(); ++i, p += step)
                out[i] = 0.299f * unitSample(p[m_c0], m_M, m_inverse) + 0.587f * unitSample(p[m_c1], m_M, m_inverse)
                         + 0.114f * unitSample(p[m_c2], m_M, m_inverse);
        }
    }

private:
    const VxImageBuffer& m_band;
    int m_c0;
    int m_c1;
    int m_c2;
    float m_M;
    float m_inverse;
    std::vector<float> m_unit;
};

// The detail level of measureDetailRms over a float RGB copy of the band,
// without the copy: the copy, the grey plane and the two step planes held
// 28 bytes a pixel of the whole image at once while every band was measured.
// Here the smoothed plane and the vertical weights (as 16-bit table indices)
// are kept; grey rows are formed again from the band where needed, with the
// same arithmetic, so the result is the same to the bit. Several iterations
// need the step planes kept and take the copying route, as does a table too
// long for 16-bit indices.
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
    const std::vector<float>& table = s.expTable;
    // Table index of the weight of a step, or the table size for no feedback.
    // For the non-negative products here floor(f) >= 0 and floor(f) < size
    // hold exactly when f does, so truncation gives the floored index.
    const float tableLimit = static_cast<float>(table.size());
    const uint16_t none = uint16_t(table.size());
    auto stepIndex = [&](float a, float b) -> uint16_t {
        const float f = (q * std::fabs(a - b) + 1.0f) * scale;
        if (!(f >= 0.0f) || !(f < tableLimit))
            return none;
        return uint16_t(int(f));
    };
    std::vector<float> weights(table.size() + 1, 0.0f);
    std::copy(table.begin(), table.end(), weights.begin());
    const float* weightOf = weights.data();

    const BandLuma<T> luma(band, c0, c1, c2, M);
    std::vector<float> S(W * size_t(h));
    std::vector<uint16_t> rowIndex(W);
    for (int y = 0; y < h; ++y) {
        float* row = &S[size_t(y) * W];
        luma.row(r.top + y, row);
        if (w < 2)
            continue;
        // The row still holds its grey: its steps give the weights.
        for (int x = 0; x < w - 1; ++x)
            rowIndex[size_t(x)] = stepIndex(row[x + 1], row[x]);
        for (int x = 1; x < w; ++x)
            row[x] += weightOf[rowIndex[size_t(x - 1)]] * (row[x - 1] - row[x]);
        for (int x = w - 2; x >= 0; --x)
            row[x] += weightOf[rowIndex[size_t(x)]] * (row[x + 1] - row[x]);
    }
    if (h > 1) {
        // Index of the weight between rows y and y + 1.
        std::vector<uint16_t> vertical(W * size_t(h - 1));
        std::vector<float> upper(W);
        std::vector<float> lower(W);
        luma.row(r.top, upper.data());
        for (int y = 1; y < h; ++y) {
            luma.row(r.top + y, lower.data());
            uint16_t* index = &vertical[size_t(y - 1) * W];
            for (int x = 0; x < w; ++x)
                index[x] = stepIndex(lower[size_t(x)], upper[size_t(x)]);
            float* cur = &S[size_t(y) * W];
            const float* prev = cur - W;
            for (int x = 0; x < w; ++x)
                cur[x] += weightOf[index[x]] * (prev[x] - cur[x]);
            std::swap(upper, lower);
        }
        for (int y = h - 2; y >= 0; --y) {
            const uint16_t* index = &vertical[size_t(y) * W];
            float* cur = &S[size_t(y) * W];
            const float* next = cur + W;
            for (int x = 0; x < w; ++x)
                cur[x] += weightOf[index[x]] * (next[x] - cur[x]);
        }
    }

    float sum = 0.0f;
    std::vector<float> grey(W);
    for (int y = 0; y < h; ++y) {
        luma.row(r.top + y, grey.data());
        const float* sm = &S[size_t(y) * W];
        for (int x = 0; x < w; ++x) {
            const float d = grey[size_t(x)] - sm[x];
            sum += d * d;
        }
    }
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
    default:
        record = ClarityStats();
        return;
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
    : RenderStageTask(stage, context), band(std::move(bandView)), record(rec)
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

