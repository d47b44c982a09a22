#pragma once

#include "base/core/IntRect.h"
#include "base/core/VxImageBuffer.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStageTask.h"

#include <memory>
#include <vector>

class RenderStage;

// One task per non-empty tile of the context's output; each task's tile is a
// view of the output over its tile.
template <class Task>
std::vector<std::shared_ptr<RenderStageTask>> createTileTasks(RenderStage* stage, int tileCount, RenderContext* ctx)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (!ctx || !ctx->output)
        return tasks;
    const std::vector<IntRect> tiles = ctx->output->rect.splitIntoTiles(tileCount);
    for (const IntRect& r : tiles) {
        if (r.isEmpty())
            continue;
        auto task = std::make_shared<Task>(stage, ctx);
        task->tile = std::make_shared<VxImageBuffer>(*ctx->output, r);
        tasks.push_back(std::move(task));
    }
    return tasks;
}
