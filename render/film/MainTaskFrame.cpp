/*
 * Holds the steps the main tasks share around their own pass chains: finding the source and grown
 * rectangles, filling the work image, clamping and blending it, laying on the overlay layers, and
 * cutting areas into strips. A task prepares its frame first, and the later steps take their
 * source from it. Strips are then rendered either as phases over one tile's work image or through
 * a pool in which a finished task takes strips of other tiles.
 */
#include "render/film/MainTaskFrame.h"

#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskPhasePool.h"
#include "render/film/MainTaskStripPool.h"
#include "render/film/WorkImage.h"
#include "render/overlay/OverlayLayerState.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"

// The pixel loops here are plain flat loops; let the compiler vectorise them
// at any build type.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize")
#endif

#include <algorithm>
#include <cstring>

// Needs a task that has a tile and a stage owned by the Lumetra pipeline. With a margin of 16,
// tile columns 100 to 200 grow to 84 to 216, cut off at the source's edge, so passes near that
// edge get a narrower margin.
MainTaskFrame prepareMainTaskFrame(TileRenderStageTask& task, const LookSettings& look)
{
    MainTaskFrame frame;
    RenderContext& ctx = *task.context;
    frame.pipeline = static_cast<LumetraRenderPipeline*>(task.stage->owner);
    // With lens blur the pixels come from the channel images, so their rectangle bounds the source
    // instead of the input's.
    if (frame.pipeline->lensBlurActive && !frame.pipeline->channelImages.empty() && frame.pipeline->channelImages[0])
        frame.sourceRect = frame.pipeline->channelImages[0]->rect;
    else if (ctx.input)
        frame.sourceRect = ctx.input->rect;
    frame.margin = look.margin;
    frame.grown = task.tile->rect.inflated(frame.margin).intersected(frame.sourceRect);
    return frame;
}

void copyInputIntoTile(const RenderContext& ctx, VxImageBuffer& tile)
{
    if (!ctx.input)
        return;
    const IntRect overlap = ctx.input->rect.intersected(tile.rect);
    // The rows are copied as raw bytes without conversion, so a tile with another sample size is
    // left untouched.
    if (overlap.isEmpty() || ctx.input->bytesPerSample != tile.bytesPerSample)
        return;
    const size_t length = size_t(overlap.width()) * size_t(tile.pixelBytes);
    for (int y = overlap.top; y < overlap.bottom; ++y)
        std::memcpy(tile.pixelAddress(overlap.left, y), ctx.input->pixelAddress(overlap.left, y), length);
}

// Must choose the same source as prepareMainTaskFrame, whose rectangle the work area was cut to.
// With neither source the work image keeps what it held.
void fillWorkImage(const MainTaskFrame& frame, const RenderContext& ctx, VxImageBuffer& work)
{
    if (frame.pipeline->lensBlurActive && !frame.pipeline->channelImages.empty())
        channelImagesToWorkImage(frame.pipeline->channelImages, frame.pipeline->sourceHasAlpha, work);
    else if (ctx.input)
        convertToWorkImage(*ctx.input, work);
}

void clampColourSamples(VxImageBuffer& image, int channels)
{
    const int c0 = image.format.colorIndex(0);
    if (!image.format.hasAlpha && image.pixelStep == channels) {
        // No alpha: every sample of the row is a colour sample.
        const int count = image.width() * channels;
        for (int y = image.rect.top; y < image.rect.bottom; ++y) {
            float* p = image.samplesAt<float>(image.rect.left, y);
            for (int i = 0; i < count; ++i) {
                // The comparison with 0 comes first and is false for NaN, so a NaN sample becomes
                // 0 instead of passing through. The slower loop below gives the same result.
                float v = p[i] > 0.0f ? p[i] : 0.0f;
                p[i] = v < 1.0f ? v : 1.0f;
            }
        }
        return;
    }
    // Here each pixel has samples that must not be clamped, such as alpha, so the loop steps pixel
    // by pixel and touches only the colour samples.
    for (int y = image.rect.top; y < image.rect.bottom; ++y) {
        float* p = image.samplesAt<float>(image.rect.left, y) + c0;
        for (int x = image.rect.left; x < image.rect.right; ++x) {
            for (int c = 0; c < channels; ++c) {
                const float v = p[c];
                p[c] = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
            }
            p += image.pixelStep;
        }
    }
}

void blendTowardsCopy(VxImageBuffer& work, const VxImageBuffer& copy, float w, int channels)
{
    const IntRect r = work.rect.intersected(copy.rect);
    const int c0 = work.format.colorIndex(0);
    const int k0 = copy.format.colorIndex(0);
    for (int y = r.top; y < r.bottom; ++y) {
        float* p = work.samplesAt<float>(r.left, y) + c0;
        const float* q = copy.samplesAt<float>(r.left, y) + k0;
        for (int x = r.left; x < r.right; ++x) {
            for (int c = 0; c < channels; ++c)
                p[c] = q[c] + (p[c] - q[c]) * w;
            p += work.pixelStep;
            q += copy.pixelStep;
        }
    }
}

MainTaskOverlays::MainTaskOverlays(const OverlayLayerState* layers, const OverlaySettings& settings)
    : m_layers(layers)
    , m_settings(settings)
{
}

void MainTaskOverlays::compositeEffects(const RenderContext& ctx, ProgressUpdateSink* progress, VxImageBuffer& work,
                                        AbortTester& abort) const
{
    // The layers pointer may be null, and then there is nothing to lay on.
    if (!m_settings.enabled || !m_layers || m_layers->effectLayers.isEmpty())
        return;
    m_layers->effectLayers.compositeLayers(ctx.workRect, progress, work, m_settings.opacity, m_settings.protect,
                                           m_settings.centre.x, m_settings.centre.y);
    abort.throwIfAborted();
}

void MainTaskOverlays::compositeBorder(const RenderContext& ctx, ProgressUpdateSink* progress, VxImageBuffer& work,
                                       AbortTester& abort) const
{
    if (!m_settings.enabled || !m_layers || m_layers->borderLayers.isEmpty())
        return;
    // The border takes a fixed opacity of 1 and no centre protection, so the look's overlay
    // opacity fades the effect layers only.
    m_layers->borderLayers.compositeLayers(ctx.workRect, progress, work, 1.0f, 0.0f, m_settings.centre.x,
                                           m_settings.centre.y);
    abort.throwIfAborted();
}

bool mainTaskRendersInStrips(const LookSettings& look)
{
    return look.stripBytes > 0 && look.pointwise;
}

// Gives full-width strips, top to bottom, without gaps or overlap. At 1000 pixels of 16 bytes a
// row takes 16000 bytes, so a budget of 262144 allows 16 rows and a height of 40 splits into 16,
// 16 and 8. A budget below one row still gives one row.
std::vector<IntRect> mainTaskStrips(const IntRect& area, size_t workPixelBytes, size_t budget)
{
    std::vector<IntRect> strips;
    // Must come before the division: an empty width would make the row size zero.
    if (area.isEmpty())
        return strips;
    const size_t rowBytes = size_t(area.width()) * std::max<size_t>(1, workPixelBytes);
    const int rows = int(std::clamp<size_t>(budget / rowBytes, 1, size_t(area.height())));
    for (int top = area.top; top < area.bottom; top += rows)
        strips.emplace_back(area.left, top, area.right, std::min(area.bottom, top + rows));
    return strips;
}

// A budget of 0 means one whole strip here, whereas mainTaskStrips would cut it into single rows.
// The list is never empty, since an empty area comes back as one empty strip.
std::vector<IntRect> mainTaskPhaseStrips(const IntRect& area, size_t workPixelBytes, size_t budget, bool whole)
{
    if (whole || budget == 0 || area.isEmpty())
        return {area};
    return mainTaskStrips(area, workPixelBytes, budget);
}

// Callers start the next group of passes as soon as this returns, so every strip has to be
// finished by then. With a pool, other tasks may render strips of the same phase, so the callback
// must write only inside its own strip.
void renderMainTaskPhase(MainTaskPhasePool* pool, const std::vector<IntRect>& strips, ProgressUpdateSink& progress,
                         const std::function<void(const IntRect&, ProgressUpdateSink&)>& render)
{
    NullProgressSink quiet;
    if (pool) {
        pool->runPhase(strips, progress, [&](const IntRect& strip) { render(strip, quiet); });
        return;
    }
    const double n = double(strips.size());
    for (size_t i = 0; i < strips.size(); ++i) {
        render(strips[i], quiet);
        progress.update(std::min(1.0, double(i + 1) / n));
    }
}

// A strip of an existing image is a view on it, so passes write into the whole; otherwise the
// strip gets an image of its own.
std::shared_ptr<VxImageBuffer> workImageForStrip(const std::shared_ptr<VxImageBuffer>& whole, const PixelFormat& format,
                                                 const IntRect& strip)
{
    if (whole)
        return std::make_shared<VxImageBuffer>(*whole, strip);
    return makeWorkImage(format, strip);
}

// The callback may receive strips of other tiles, so it has to write to a destination that covers
// them all; run() passes the output block for that reason.
void renderMainTaskStrips(MainTaskStripPool* pool, size_t tile, const std::vector<IntRect>& strips,
                          ProgressUpdateSink& progress,
                          const std::function<void(const IntRect&, ProgressUpdateSink&)>& render)
{
    // One report a strip: the passes' reports for every row of a few rows
    // would have all tasks queue at the render's progress lock.
    NullProgressSink quiet;
    const double n = double(strips.size());
    // A task run on its own has a pool of its tile alone.
    MainTaskStripPool own(1);
    // The local pool has a single slot, so the tile index must be 0 whatever the caller gave.
    if (!pool) {
        pool = &own;
        tile = 0;
    }
    // Strips must be published before any can be taken. The task works through its own tile first
    // and turns to the others after that.
    pool->publish(tile, strips);
    IntRect strip;
    for (size_t done = 0; pool->takeOwn(tile, strip); ++done) {
        render(strip, quiet);
        // Counts only the strips this task took itself. Other tasks may have taken some of them,
        // so the value can end below 1, and run() reports the final 1.
        progress.update(std::min(1.0, double(done + 1) / n));
    }
    // Strips of other tiles are not reported, as this progress range stands for the task's own
    // tile.
    while (pool->takeAny(strip))
        render(strip, quiet);
}
