#pragma once

#include "render/pipeline/RenderStageTask.h"

#include <memory>
#include <vector>

class ApertureKernel;
template <class T>
class SingleChannelImage;

// The whole lens blur of one tile: load, highlight boost, kernel,
// convolution, selection-edge smoothing and grain.
class BlurRenderStageTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;
    ~BlurRenderStageTask() override;
    void run() override;

    // Views of the pipeline's lens-blur planes over this tile.
    std::vector<std::shared_ptr<SingleChannelImage<float>>> outputPlanes;
};
