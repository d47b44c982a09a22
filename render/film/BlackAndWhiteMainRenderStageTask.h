#pragma once

#include "render/pipeline/RenderStageTask.h"

// Renders the black-and-white look for one tile.
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;
};
