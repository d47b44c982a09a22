#pragma once

#include "render/pipeline/RenderStageTask.h"

#include <cstddef>
#include <memory>

class IntRect;
class MainTaskOverlays;
class MainTaskPhasePool;
class PieceRunner;
class MainTaskStripPool;
class PixelFormat;
class ProgressUpdateSink;
class VxImageBuffer;
struct LookSettings;
struct MainTaskFrame;

// The frame the two main tasks share: a tile off the source gets its raw
// bytes; otherwise the look runs over the grown tile (its pointwise passes
// strip by strip around the passes that read neighbours) or, when every
// pass it runs is pointwise, strip by strip with the other tiles of the
// stage.
class MainRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;

    // The look's settings for this render, kept by the pipeline.
    const LookSettings* look = nullptr;
    // Shared by the tasks of one stage run, with this task's tile index.
    std::shared_ptr<MainTaskStripPool> stripPool;
    size_t tileIndex = 0;
    // Shared by the tasks of one stage run: the strips of the pointwise
    // passes of looks that read neighbours, and the pieces of the passes
    // that read neighbours.
    std::shared_ptr<MainTaskPhasePool> phasePool;
    // A task without a tile of its own: it only helps the stage's tiles.
    bool helperOnly = false;

protected:
    // The pool renderArea's phases share their strips through: the stage's
    // when the tile renders whole, none for a strip of a pointwise look.
    MainTaskPhasePool* phases = nullptr;
    // Where the passes that read neighbours share their steps: the phases'
    // pool, or the calling thread alone.
    PieceRunner& pieces() const;

    // The look's own chain: every pass over `area` (within the frame's
    // grown rectangle), then the part inside `destination` (the tile, or the
    // block for a strip of any tile) written out.
    virtual void renderArea(const MainTaskFrame& frame, const IntRect& area, const MainTaskOverlays& overlays,
                            VxImageBuffer& destination, ProgressUpdateSink& progress) = 0;
    // Bytes a pixel of the float images the chain keeps for an area.
    virtual size_t workPixelBytes(const PixelFormat& tileFormat) const = 0;
};
