#pragma once

#include "render/pipeline/RenderStageTask.h"

#include <cstddef>
#include <memory>

class IntRect;
class MainTaskOverlays;
class MainTaskStripPool;
class VxImageBuffer;
class ProgressUpdateSink;
struct MainTaskFrame;

// Renders the black-and-white look for one tile.
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;

    // Shared by the tasks of one stage run, with this task's tile index.
    std::shared_ptr<MainTaskStripPool> stripPool;
    size_t tileIndex = 0;

private:
    // Every pass over `area` (within the frame's grown rectangle), then the
    // part inside `destination` (the tile, or the block for a strip of any
    // tile) written out.
    void renderArea(const MainTaskFrame& frame, const IntRect& area, const MainTaskOverlays& overlays,
                    VxImageBuffer& destination, ProgressUpdateSink& progress);
};
