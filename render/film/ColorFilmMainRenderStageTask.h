/*
 * Ties the colour chain to the inherited run(), which calls renderArea with either a strip and the
 * output block, or the grown tile and the tile itself.
 */
#pragma once

#include "render/film/MainRenderStageTask.h"

// Renders the colour-film look for one tile.
class ColorFilmMainRenderStageTask : public MainRenderStageTask
{
public:
    using MainRenderStageTask::MainRenderStageTask;

protected:
    void renderArea(const MainTaskFrame& frame, const IntRect& area, const MainTaskOverlays& overlays,
                    VxImageBuffer& destination, ProgressUpdateSink& progress) override;
    size_t workPixelBytes(const PixelFormat& tileFormat) const override;
};
