#pragma once

#include "base/core/IntRect.h"

#include <memory>
#include <vector>

class MediaParams;
class RenderStage;
struct RenderRequest;

// An ordered list of stages that the block driver runs block by block.
class RenderPipeline
{
public:
    RenderPipeline();
    virtual ~RenderPipeline();

    // (Re)builds the stage list for a parameter set. Pipelines with a fixed
    // list fill it here on the first call.
    virtual void buildStages(const MediaParams& params);
    // Called once per render before buildStages; the pipeline takes what it
    // needs of the request (seed, memory, speed, grain switch).
    virtual void reset(const RenderRequest& request);
    // Cuts the render rectangle into blocks rendered one after another.
    virtual std::vector<IntRect> splitIntoBlocks(const IntRect& rect, const MediaParams& params);
    // The rectangle, in working coordinates, that the render covers.
    virtual void sourceRect(const IntRect& scaledRegion, const IntRect& requestRect, double scale,
                            const MediaParams& params, IntRect& out);

    std::vector<std::shared_ptr<RenderStage>> stages;
};
