#pragma once

#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"

#include <functional>

class LumetraRenderPipeline;
class ProgressRange;

// A builder that a later pass plugs into the setup stage: it runs once per
// block, on the driver's thread, before any other stage of the block, and
// fills that pass's state in the pipeline (LumetraRenderPipeline::state).
using SetupBuilder = std::function<void(LumetraRenderPipeline& pipeline, RenderContext& ctx, ProgressRange& progress)>;

// Adds a builder for every later render; call at start-up, before renders
// run. Builders run in the order they were added, after the stage's own
// steps.
void registerSetupBuilder(SetupBuilder builder);
void clearSetupBuilders();

// First stage of every product render: one task per block, cost 0.
class SetupRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
    double cost(RenderContext* ctx) override;
};

class SetupRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;
};

// A one-row float image of n entries whose every sample of entry i is
// i / (n - 1), in `format` without alpha.
class PixelFormat;
std::shared_ptr<VxImageBuffer> makeCurveLutImage(const PixelFormat& format, int n);
