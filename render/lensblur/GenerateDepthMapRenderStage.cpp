/*
 * Builds a depth map from the mask and the blur regions, one band of rows per task. createTasks
 * gathers the inputs into a Source, and either reuses the map in LensBlurState or sets up a new
 * one with a centroid slot for each task. Each run() then fills its band, draws the regions,
 * clamps the depths and stores its sums. The tasks share the state without a lock, because each
 * writes only its own band and slot and the regions are parsed before any task exists.
 */
#include "render/lensblur/GenerateDepthMapRenderStage.h"

#include "base/core/SingleChannelImage.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/lensblur/LensBlurPlanes.h"
#include "render/lensblur/LensBlurState.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStage.h"

#include <algorithm>

namespace {

// Stands in when a task has no progress sink, so run() can report without testing for null.
struct NullSink : ProgressUpdateSink
{
    void update(double) override { }
};

IntRect imageRectOf(const RenderContext& ctx)
{
    return ctx.workRect.isEmpty() ? ctx.imageRect : ctx.workRect;
}

} // namespace

std::vector<std::shared_ptr<RenderStageTask>> GenerateDepthMapRenderStage::createTasks(int tileCount,
                                                                                       RenderContext* ctx)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    auto* pipeline = static_cast<LumetraRenderPipeline*>(owner);
    if (!pipeline || !ctx || !ctx->params)
        return tasks;
    LensBlurState& state = LensBlurState::of(*pipeline);
    const MediaParams& params = *ctx->params;

    // Everything the map is made from is gathered here, because comparing this record decides
    // whether a later block may reuse the map. An input added to run() must be added here too, or
    // a stale map would pass as current.
    LensBlurState::Source source;
    source.rect = pipeline->depthMap ? pipeline->depthMap->rect : imageRectOf(*ctx);
    source.mask = ctx->mask ? ctx->mask->data : nullptr;
    source.maskRect = ctx->mask ? ctx->mask->rect : IntRect();
    source.regionText = params.getString(kKeyBokehRegions);
    source.hasMask = bool(ctx->mask);
    source.invert = params.boolValue(kKeyBokehSelectionInverted);
    source.zoom = int(valueInRange(params, kKeyBokehZoom));
    source.contrast = float(params.intValue(kKeyBokehSelectionEdgeSharpen)) * 0.01f;

    // The map covers the whole image and depends on nothing of the block:
    // blocks after the first take the map made for it.
    if (ctx->blockIndex > 0 && state.depthReady && state.depthMap && state.source == source) {
        pipeline->depthMap = state.depthMap;
        return tasks;
    }

    // Cleared before the setup, so that an exception on the way leaves no half-made map marked as
    // ready. The layers map goes too, since it belongs to the previous depth map.
    state.depthReady = false;
    state.layersMap = nullptr;
    state.regions.fromString(source.regionText);
    if (!pipeline->depthMap || pipeline->depthMap->rect != source.rect)
        pipeline->depthMap = std::make_shared<SingleChannelImage<float>>(source.rect);
    state.depthMap = pipeline->depthMap;
    state.source = source;

    const int n = std::max(1, tileCount);
    // Sized once, before the tasks take pointers into it; resizing it later would leave them
    // dangling. Slots without a band stay zero and add nothing to a total.
    state.centroidSums.assign(size_t(n), std::array<float, 3>{0.0f, 0.0f, 0.0f});
    const std::vector<IntRect> bands = state.depthMap->rect.splitIntoRows(unsigned(n));
    for (size_t k = 0; k < bands.size() && k < size_t(n); ++k) {
        auto task = std::make_shared<GenerateDepthMapRenderStageTask>(this, ctx);
        task->band = planeView(*state.depthMap, bands[k]);
        task->centroid = &state.centroidSums[k];
        tasks.push_back(std::move(task));
    }
    // Marked before the tasks run: a cancelled render starts again at block 0.
    state.depthReady = true;
    return tasks;
}

void GenerateDepthMapRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext*, WorkSize&,
                                                   IntRect& out)
{
    // Each depth is computed for its own pixel, so the stage asks for no margin around the
    // rectangle.
    out = rect;
}

double GenerateDepthMapRenderStage::cost(RenderContext*)
{
    return 0.02;
}

GenerateDepthMapRenderStageTask::~GenerateDepthMapRenderStageTask()
{
    band.reset();
}

void GenerateDepthMapRenderStageTask::run()
{
    RenderContext& ctx = *context;
    NullSink nullSink;
    // Held as a shared pointer for the whole run, because root refers to the object behind it.
    std::shared_ptr<ProgressUpdateSink> sink = progress();
    ProgressUpdateSink& root = sink ? *sink : static_cast<ProgressUpdateSink&>(nullSink);
    root.update(0.0);
    ProgressRange pa(root, 0.0, 0.8);
    ProgressRange pb(root, 0.8, 1.0);
    ctx.abortTester->throwIfAborted();

    auto* pipeline = static_cast<LumetraRenderPipeline*>(stage->owner);
    const LensBlurState* state = LensBlurState::find(*pipeline);
    const MediaParams& params = *ctx.params;
    const bool invert = params.boolValue(kKeyBokehSelectionInverted);
    pa.update(0.0);
    SingleChannelImage<float>& b = *band;
    // An empty band leaves its centroid slot at the zeros set by createTasks.
    if (b.rect.isEmpty())
        return;

    const float contrast = float(params.intValue(kKeyBokehSelectionEdgeSharpen)) * 0.01f;
    const bool maskUsable =
        ctx.mask && (ctx.mask->bytesPerSample == 1 || ctx.mask->bytesPerSample == 2 || ctx.mask->bytesPerSample == 4);
    if (maskUsable)
        selectionPlaneFromMask(b, *ctx.mask, contrast, invert);
    else
        // No mask, or one of a width nothing reads: no selection, rather
        // than the new map's uninitialised values.
        fillPlane(b, 0.0f);
    ctx.abortTester->throwIfAborted();
    pa.update(0.5);

    // The regions are given the whole map's rectangle rather than the band's, so that all bands
    // place them in the same frame and shapes continue across band borders. They are drawn after
    // the selection has been written to the band.
    const IntRect image = state && state->depthMap ? state->depthMap->rect : ctx.workRect;
    if (state)
        state->regions.rasterize(b, image);
    ctx.abortTester->throwIfAborted();
    pa.update(1.0);
    ctx.abortTester->throwIfAborted();

    // Depths outside 0..1 (or NaN) would index outside the layer tables.
    for (int y = b.rect.top; y < b.rect.bottom; ++y) {
        float* p = b.pixelPtr(b.rect.left, y);
        for (int x = 0; x < b.width(); ++x)
            p[x] = p[x] >= 0.0f ? std::min(p[x], 1.0f) : 0.0f;
    }

    std::array<float, 3> sums{0.0f, 0.0f, 0.0f};
    if (valueInRange(params, kKeyBokehZoom) > 0 && ctx.mask) {
        // Sums x, y and 1, each weighted by depth; adding up the bands and dividing by the third
        // gives the centre. Depth 1 at x = 10 and 0.5 at x = 20 give 20 / 1.5, about 13.3. The
        // third sum can be zero, so it needs a test before dividing. Doubles keep small
        // contributions from being lost in a large running sum.
        double sx = 0.0, sy = 0.0, sw = 0.0;
        for (int y = b.rect.top; y < b.rect.bottom; ++y) {
            const float* p = b.pixelPtr(b.rect.left, y);
            for (int x = 0; x < b.width(); ++x) {
                sx += double(b.rect.left + x) * p[x];
                sy += double(y) * p[x];
                sw += p[x];
            }
        }
        sums = {float(sx), float(sy), float(sw)};
    }
    if (centroid)
        *centroid = sums;
    ctx.abortTester->throwIfAborted();
    pb.update(1.0);
}
