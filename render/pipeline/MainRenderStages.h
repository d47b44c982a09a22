/*
 * Declares the two final stages of the film render, of which the pipeline lists at most one, by
 * filter mode; both build tasks through one shared template and differ only in the task class.
 */
#pragma once

#include "render/pipeline/RenderStage.h"

// The last stage of a product pipeline: applies the film look tile by tile.
class ColorFilmMainRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    // Sets out to rect grown by the effect margin; the work size stays untouched.
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
    double cost(RenderContext* ctx) override;
};

class BlackAndWhiteMainRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
    double cost(RenderContext* ctx) override;
};
