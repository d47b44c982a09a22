#include "render/pipeline/MainRenderStages.h"

#include "render/film/BlackAndWhiteMainRenderStageTask.h"
#include "render/film/ColorFilmMainRenderStageTask.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskPhasePool.h"
#include "render/film/MainTaskStripPool.h"
#include "render/passes/StatsTileRecords.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/EffectMargin.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/TileTasks.h"

#include <QThreadPool>

#include <algorithm>

namespace {

// The tasks of one stage run share a strip pool (used by looks that render
// in strips).
template <class Task>
std::vector<std::shared_ptr<RenderStageTask>> createMainTasks(RenderStage* stage, int tileCount, RenderContext* ctx)
{
    auto& pipeline = *static_cast<LumetraRenderPipeline*>(stage->owner);
    LookSettings* look = pipeline.look.get();
    if (!look)
        return {};
    // The statistics stage measured the whole image at the first block; the
    // tone steps read the same figures in every tile of every block.
    if (ctx && ctx->blockIndex == 0 && look->readsStatistics) {
        const std::vector<ClarityStats>* records = findStatsTileRecords(pipeline);
        look->basicInputs.statistics = aggregateImageStatistics(records ? *records : std::vector<ClarityStats>());
    }
    // A look that reads neighbours renders each tile grown by its margin: on
    // a few hundred pixels of tile that margin would double the work. The
    // block is then one tile, its steps shared piece by piece with tasks
    // that only help, as many as can run at once.
    const bool shared = !look->pointwise && look->finalRender && tileCount > 1;
    std::vector<std::shared_ptr<RenderStageTask>> tasks = createTileTasks<Task>(stage, shared ? 1 : tileCount, ctx);
    const size_t tiles = tasks.size();
    if (shared && !tasks.empty()) {
        const int threads = std::min(tileCount, std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
        for (int i = 1; i < threads; ++i) {
            auto helper = std::make_shared<Task>(stage, ctx);
            helper->helperOnly = true;
            tasks.push_back(std::move(helper));
        }
    }
    auto pool = std::make_shared<MainTaskStripPool>(tasks.size());
    // The helpers come after the tile in the list, so they are handed out
    // after it.
    auto phases = tasks.size() > 1 ? std::make_shared<MainTaskPhasePool>(tiles, tasks.size() - tiles) : nullptr;
    for (size_t i = 0; i < tasks.size(); ++i) {
        auto* task = static_cast<MainRenderStageTask*>(tasks[i].get());
        task->look = look;
        task->stripPool = pool;
        task->phasePool = phases;
        task->tileIndex = i;
    }
    return tasks;
}

} // namespace

std::vector<std::shared_ptr<RenderStageTask>> ColorFilmMainRenderStage::createTasks(int tileCount, RenderContext* ctx)
{
    return createMainTasks<ColorFilmMainRenderStageTask>(this, tileCount, ctx);
}

void ColorFilmMainRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&,
                                                IntRect& out)
{
    out = rect.inflated(effectMargin(*ctx->params, ctx->requestRect));
}

double ColorFilmMainRenderStage::cost(RenderContext*)
{
    return 1.0;
}

std::vector<std::shared_ptr<RenderStageTask>> BlackAndWhiteMainRenderStage::createTasks(int tileCount,
                                                                                        RenderContext* ctx)
{
    return createMainTasks<BlackAndWhiteMainRenderStageTask>(this, tileCount, ctx);
}

void BlackAndWhiteMainRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&,
                                                    IntRect& out)
{
    out = rect.inflated(effectMargin(*ctx->params, ctx->requestRect));
}

double BlackAndWhiteMainRenderStage::cost(RenderContext*)
{
    return 1.0;
}
