/*
 * Plans the lens blur of a block: it chooses the depth layers once, cuts the output into tiles and
 * makes one task per tile. The layers go into the pipeline's shared LensBlurState before a task
 * exists, so tasks only need to read them. The stage also reports how much input surrounds a
 * wanted rectangle and what the blur costs relative to other stages.
 */
#include "render/lensblur/BlurRenderStage.h"

#include "base/core/SingleChannelImage.h"
#include "params/MediaParams.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "render/lensblur/BlurRenderStageTask.h"
#include "render/lensblur/FftPlan.h"
#include "render/lensblur/GenerateDepthMapRenderStage.h"
#include "render/lensblur/LensBlurPlanes.h"
#include "render/lensblur/LensBlurSettings.h"
#include "render/lensblur/LensBlurState.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"

namespace {

// An empty workRect means that none was set, and the whole image counts instead.
IntRect imageRectOf(const RenderContext& ctx)
{
    return ctx.workRect.isEmpty() ? ctx.imageRect : ctx.workRect;
}

} // namespace

std::vector<std::shared_ptr<RenderStage>> makeLensBlurStages(LumetraRenderPipeline* pipeline)
{
    return {std::make_shared<GenerateDepthMapRenderStage>(pipeline), std::make_shared<BlurRenderStage>(pipeline)};
}

std::vector<std::shared_ptr<RenderStageTask>> BlurRenderStage::createTasks(int tileCount, RenderContext* ctx)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    auto* pipeline = static_cast<LumetraRenderPipeline*>(owner);
    if (!pipeline || !ctx || !ctx->params || pipeline->channelImages.empty() || !pipeline->channelImages[0])
        return tasks;

    // The layer histogram depends only on the render's depth map and radius:
    // made once here instead of once per task.
    LensBlurState& state = LensBlurState::of(*pipeline);
    if (pipeline->depthMap) {
        const LensBlurSettings s = readLensBlurSettings(*ctx->params);
        const float radius = s.radius(rectDiagonal(pipeline->depthMap->rect));
        const float factor = s.depthLayerFactor();
        // The cached layers stay valid only while the depth map's address, the radius and the
        // layer factor all match. The radius comes from the depth map's diagonal, exactly as each
        // task derives it, so the task's exact float comparison succeeds.
        if (state.layersMap != pipeline->depthMap.get() || state.layersRadius != radius ||
            state.layersFactor != factor) {
            state.layers = chooseDepthLayers(*pipeline->depthMap, radius, factor);
            state.layersMap = pipeline->depthMap.get();
            state.layersRadius = radius;
            state.layersFactor = factor;
        }
    }

    // The tile count is raised to at least 1 before the cast, since a negative int would turn into
    // a huge unsigned value.
    const std::vector<IntRect> tiles =
        pipeline->channelImages[0]->rect.splitIntoTiles(unsigned(std::max(1, tileCount)));
    for (const IntRect& tile : tiles) {
        auto task = std::make_shared<BlurRenderStageTask>(this, ctx);
        for (const auto& plane : pipeline->channelImages)
            task->outputPlanes.push_back(planeView(*plane, tile));
        tasks.push_back(std::move(task));
    }
    return tasks;
}

void BlurRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&, IntRect& out)
{
    if (!ctx || !ctx->params) {
        out = rect;
        return;
    }
    const LensBlurSettings s = readLensBlurSettings(*ctx->params);
    // The diagonal is that of the whole image, not of rect, so the margin is the same for every
    // block of one render.
    const int m = s.margin(rectDiagonal(imageRectOf(*ctx)));
    out = fftBlockRect(rect, m);
    out.inflate(16);
}

double BlurRenderStage::cost(RenderContext* ctx)
{
    if (!ctx || !ctx->params)
        return 0.05;
    // The cost jumps as soon as the blur is on: amount 0 costs 0.05, amount 1 about 0.65, amount
    // 50 about 0.8 and amount 100 about 0.95.
    const float x = float(readLensBlurSettings(*ctx->params).amount) * 0.01f;
    if (x >= 0.01f)
        return 0.05 + double(x * 0.29999995f + 0.6f);
    return 0.05;
}
