/*
 * Splits the statistics of the working image into one task per horizontal band and keeps the
 * records in pipeline state shared with other stages. createTasks returns no tasks when the look
 * needs no figures or when the kept records still fit the context, band count, rectangle and pixel
 * pointer.
 */
#include "render/passes/GlobalStatsRenderStage.h"

#include "base/core/VxImageBuffer.h"
#include "render/film/LookSettings.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>

std::vector<std::shared_ptr<RenderStageTask>> GlobalStatsRenderStage::createTasks(int tileCount, RenderContext* ctx)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    auto* pipeline = dynamic_cast<LumetraRenderPipeline*>(owner);
    if (!pipeline || !ctx)
        return tasks;
    // Nothing the look turns on reads the figures: measure nothing.
    if (pipeline->look && !pipeline->look->readsStatistics)
        return tasks;
    const int n = std::max(1, tileCount);
    std::vector<ClarityStats>& records = pipeline->state<StatsTileRecords>(kStatsTileRecordsKey).statsTileRecords;
    const IntRect inputRect = ctx->input ? ctx->input->rect : IntRect();
    const void* pixels = ctx->input ? ctx->input->data : nullptr;

    // Every block sees the whole working image and cuts it into the same
    // bands, so the records of the first block hold for the whole render.
    if (ctx->blockIndex > 0 && m_gatheredFor == ctx && m_gatheredTileCount == n && m_gatheredRect == inputRect &&
        m_gatheredPixels == pixels && records.size() == size_t(n))
        return tasks;

    // Sized before any task is made, because tasks hold pointers into this vector; resizing it
    // while they are alive would leave those dangling.
    records.assign(size_t(n), ClarityStats());
    // These describe the records for later blocks. Block 0 gathers again even if they match.
    m_gatheredFor = ctx;
    m_gatheredTileCount = n;
    m_gatheredRect = inputRect;
    m_gatheredPixels = pixels;
    if (!ctx->input)
        return tasks;

    const RectList bands = inputRect.splitIntoRows(unsigned(n));
    // If there are fewer bands than records, the rest stay all zeros.
    for (size_t i = 0; i < bands.size() && i < records.size(); ++i) {
        auto view = std::make_shared<VxImageBuffer>(*ctx->input, bands[i]);
        tasks.push_back(std::make_shared<GlobalStatsRenderStageTask>(this, ctx, std::move(view), &records[i]));
    }
    return tasks;
}

void GlobalStatsRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&,
                                              IntRect& out)
{
    if (!ctx)
        return;
    // Both rectangles are replaced, not merged with what was asked for.
    rect = ctx->workRect;
    out = ctx->workRect;
}

double GlobalStatsRenderStage::cost(RenderContext*)
{
    return 0.02;
}
