/*
 * Supplies the pass chain and the bytes-per-pixel figure that the inherited run() needs; run()
 * picks the area and decides between strips and the whole tile.
 */
#pragma once

#include "render/film/MainRenderStageTask.h"

// Renders the black-and-white look for one tile.
class BlackAndWhiteMainRenderStageTask : public MainRenderStageTask
{
public:
    using MainRenderStageTask::MainRenderStageTask;

protected:
    void renderArea(const MainTaskFrame& frame, const IntRect& area, const MainTaskOverlays& overlays,
                    VxImageBuffer& destination, ProgressUpdateSink& progress) override;
    size_t workPixelBytes(const PixelFormat& tileFormat) const override;
};
