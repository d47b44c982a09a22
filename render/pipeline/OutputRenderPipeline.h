#pragma once

#include "base/core/IntRect.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"
#include "imageio/ColorManager.h"

#include <memory>

class AbortTester;
class PixelFormat;
class VxImageBuffer;

// Turns an 8- or 16-bit image into the sample size and range its consumer
// wants (maximum below 1: 255 for previews, the full range for exports),
// optionally through a colour transform to a destination profile.
std::shared_ptr<VxImageBuffer> renderOutputImage(std::shared_ptr<VxImageBuffer> source, const IntRect& rect, int kind,
                                                 int maximum, const PixelFormat& outputFormat,
                                                 std::shared_ptr<ColorManager::ColorProfileWrapper> destinationProfile,
                                                 int tileCount);

// Whether renderOutputImage would give back `source`'s pixels unchanged (no
// colour transform, the same depth, range and layout, the whole image), so a
// caller that owns the source alone may take it as the result.
bool outputWouldCopySource(const VxImageBuffer& source, const IntRect& rect, int kind, int maximum,
                           const PixelFormat& outputFormat,
                           const std::shared_ptr<ColorManager::ColorProfileWrapper>& destinationProfile);

class OutputRenderPipeline : public RenderPipeline
{
public:
    ~OutputRenderPipeline() override;
    void buildStages(const MediaParams& params) override;

    // Empty when no destination profile was given (or none could be made).
    std::shared_ptr<ColorManager::ColorTransformWrapper> colorTransform;
    // The transform's own handle; null when there is none.
    void* transformHandle() const;
};

class OutputRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
};

class OutputRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void run() override;
};

// Per-tile conversion: input view -> destination tile view, rescaled from
// the input's maximum to destinationMaximum, then through `transform` (a
// Little CMS handle, or null) row by row.
void convertForOutput(const VxImageBuffer& input, VxImageBuffer& tile, void* transform, int destinationMaximum,
                      AbortTester& abortTester);
