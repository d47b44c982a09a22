#include "render/film/MainRenderStageTask.h"

#include "base/core/AbortTester.h"
#include "base/core/VxImageBuffer.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/MainTaskPhasePool.h"
#include "render/overlay/OverlayLayerState.h"
#include "render/pipeline/PieceRunner.h"
#include "render/pipeline/RenderContext.h"

#include <vector>

PieceRunner& MainRenderStageTask::pieces() const
{
    if (phases)
        return *phases;
    return serialPieces();
}

void MainRenderStageTask::run()
{
    if (helperOnly) {
        if (phasePool)
            phasePool->helpOthers();
        return;
    }
    // The other tasks learn of this one's end also when it fails.
    struct Finish
    {
        MainTaskPhasePool* pool;
        ~Finish()
        {
            if (pool)
                pool->taskFinished();
        }
    } finish{phasePool.get()};
    if (phasePool)
        phasePool->taskStarted();
    RenderContext& ctx = *context;
    AbortTester& abort = *ctx.abortTester;
    abort.throwIfAborted();
    std::shared_ptr<VxImageBuffer> tileRef = tile;
    if (!tileRef || !look)
        return;
    MainTaskFrame frame = prepareMainTaskFrame(*this, *look);
    abort.throwIfAborted();

    NullProgressSink nullSink;
    std::shared_ptr<ProgressUpdateSink> sink = progress();
    ProgressUpdateSink& root = sink ? *sink : static_cast<ProgressUpdateSink&>(nullSink);

    if (frame.grown.isEmpty()) {
        copyInputIntoTile(ctx, *tileRef);
        abort.throwIfAborted();
        root.update(1.0);
        return;
    }

    const MainTaskOverlays overlays(overlayLayersOf(*frame.pipeline), look->overlays);
    if (mainTaskRendersInStrips(*look)) {
        // No pass reads a neighbour, so the margin is not needed either.
        const IntRect area = tileRef->rect.intersected(frame.sourceRect);
        const std::vector<IntRect> strips = mainTaskStrips(area, workPixelBytes(tileRef->format), look->stripBytes);
        // A strip of another tile is written into the block around it.
        VxImageBuffer& block = *ctx.output;
        renderMainTaskStrips(
            stripPool.get(), tileIndex, strips, root,
            [&](const IntRect& strip, ProgressUpdateSink& part) { renderArea(frame, strip, overlays, block, part); });
        root.update(1.0);
        return;
    }
    phases = phasePool.get();
    renderArea(frame, frame.grown, overlays, *tileRef, root);
    root.update(1.0);
    // Its own tile done, the task renders strips of the tiles still busy.
    finish.pool = nullptr;
    if (phasePool) {
        phasePool->taskFinished();
        phasePool->helpOthers();
    }
}
