#pragma once

#include "base/core/IntRect.h"

#include <memory>
#include <vector>

class RenderPipeline;
class RenderStageTask;
struct RenderContext;

// Width and height of the source frame a stage's required rectangle is
// clipped against.
struct WorkSize
{
    int width = 0;
    int height = 0;
};

// One step of a pipeline; makes the tasks of a block, says how much input
// around the block it needs and how much of the block's progress it takes.
class RenderStage
{
public:
    explicit RenderStage(RenderPipeline* owner = nullptr)
        : owner(owner)
    {
    }
    virtual ~RenderStage();

    virtual std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) = 0;
    // Grows `rect` in place (`out` is the same rectangle) so that it also
    // covers what this stage needs; may replace workSize.
    virtual void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                                  IntRect& out);
    virtual double cost(RenderContext* ctx);

    RenderPipeline* owner;
};
