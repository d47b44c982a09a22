#include "render/passes/GlobalStatsRenderStageTask.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "render/passes/Clarity.h"
#include "render/pipeline/AbortTester.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace {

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

    // Float RGB copy of the band for the detail level (alpha is not read by
    // the measurement, so the copy leaves it out).
    PixelFormat rgb(PixelFormat::ModelRGB, 3, false, f.gamma, 0, f.workingSpace, 1, 1);
    VxImageBuffer copy(rgb, r, 4);
    const float inv = 1.0f / M;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* p = band.samplesAt<T>(r.left, y);
        float* q = copy.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += band.pixelStep, q += 3) {
            if (sizeof(T) == 1) {
                q[0] = static_cast<float>(p[c0]) / M;
                q[1] = static_cast<float>(p[c1]) / M;
                q[2] = static_cast<float>(p[c2]) / M;
            } else {
                q[0] = static_cast<float>(p[c0]) * inv;
                q[1] = static_cast<float>(p[c1]) * inv;
                q[2] = static_cast<float>(p[c2]) * inv;
            }
        }
    }
    record.detailRms = measureDetailRms(settings, copy);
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

