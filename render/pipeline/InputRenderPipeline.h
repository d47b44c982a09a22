#pragma once

#include "base/core/IntRect.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"

#include <memory>

class ProgressAbortDelegate;
class VxImageBuffer;

// Brings a source image upright (every EXIF orientation), resampled from
// its source frame onto a destination frame, cut to a target rectangle and
// with the standard maximum of its sample size (255 or 32768). The source
// itself comes back when nothing has to change; an empty pointer on failure
// or cancellation.
std::shared_ptr<VxImageBuffer> renderInputImage(std::shared_ptr<VxImageBuffer> source, const IntRect& sourceFrame,
                                                const IntRect& destinationFrame, const IntRect& target, int tileCount,
                                                std::shared_ptr<ProgressAbortDelegate> delegate);

// Makes the image readers (which may not depend on the renderer) orient and
// scale through renderInputImage; the application calls it at start-up.
void installInputRendererIntoImageReaders();

bool needsInputConversion(const VxImageBuffer& source, const IntRect& sourceFrame, const IntRect& destinationFrame,
                          const IntRect& target);

// Maps rectangle r of a frame stored with orientation `code` to its upright
// place (frame size swapped for 5..8). Codes 5 and 7 are their own inverse;
// 6 and 8 invert each other.
IntRect orientRect(int code, const IntRect& frame, const IntRect& r);
// The inverse mapping: an upright rectangle back into stored coordinates.
IntRect unorientRect(int code, const IntRect& uprightFrame, const IntRect& r);
// True for the orientation codes that swap width and height (5, 6, 7, 8).
bool orientationSwapsAxes(int code);

// Copies the upright rectangle `upright` of an oriented source into a new
// upright buffer (or a view when nothing changes), rescaling the samples to
// newMaximum when it is positive and differs from the source's.
std::shared_ptr<VxImageBuffer> copyOriented(const VxImageBuffer& source, const IntRect& upright, int newMaximum);

class InputRenderPipeline : public RenderPipeline
{
public:
    void buildStages(const MediaParams& params) override;
    void sourceRect(const IntRect& scaledRegion, const IntRect& requestRect, double scale, const MediaParams& params,
                    IntRect& out) override;
};

class InputRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
};

class InputRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;
};
