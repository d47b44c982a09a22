#pragma once

#include "base/core/IntRect.h"
#include "render/passes/GlobalStatsRenderStageTask.h"
#include "render/passes/StatsTileRecords.h"
#include "render/pipeline/RenderStage.h"

#include <memory>
#include <vector>

// Measures the whole working image in horizontal bands, one task per band,
// one ClarityStats record per band. The records are the same for every block
// of a render, so they are gathered at the first block and kept for the
// others.
class GlobalStatsRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    // Requires the whole working image, whatever the later stages asked for.
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
    double cost(RenderContext* ctx) override;

private:
    // What the kept records were gathered for.
    const RenderContext* m_gatheredFor = nullptr;
    int m_gatheredTileCount = 0;
    IntRect m_gatheredRect;
    const void* m_gatheredPixels = nullptr;
};
