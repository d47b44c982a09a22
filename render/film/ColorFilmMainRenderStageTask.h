#pragma once

#include "render/pipeline/RenderStageTask.h"

// Renders the colour-film look for one tile.
class ColorFilmMainRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;
};
