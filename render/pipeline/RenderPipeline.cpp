/*
 * Supplies the defaults of a pipeline: no stages are built, the request is ignored, the whole
 * rectangle is one block and the covered region is the requested one.
 */
#include "render/pipeline/RenderPipeline.h"

#include "render/pipeline/RenderStage.h"

RenderPipeline::RenderPipeline() = default;
RenderPipeline::~RenderPipeline() = default;

void RenderPipeline::buildStages(const MediaParams&)
{
}

void RenderPipeline::reset(const RenderRequest&)
{
}

std::vector<IntRect> RenderPipeline::splitIntoBlocks(const IntRect& rect, const MediaParams&)
{
    return {rect};
}

void RenderPipeline::sourceRect(const IntRect& scaledRegion, const IntRect&, double, const MediaParams&, IntRect& out)
{
    out = scaledRegion;
}
