#pragma once

#include "render/pipeline/RenderStage.h"

#include <memory>

class LumetraRenderPipeline;

// Lens blur of a block: one task per tile writes the pipeline's lens-blur
// planes (linear, premultiplied; the depth map instead in the depth display
// mode). Follows GenerateDepthMapRenderStage in the stage list.
class BlurRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
    double cost(RenderContext* ctx) override;
};

// The two lens-blur stages in stage-list order, for the product pipeline to
// append between the statistics and the main stage when lensBlurWanted.
std::vector<std::shared_ptr<RenderStage>> makeLensBlurStages(LumetraRenderPipeline* pipeline);
