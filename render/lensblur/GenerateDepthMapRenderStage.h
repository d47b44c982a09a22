#pragma once

#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"

#include <array>
#include <memory>

template <class T>
class SingleChannelImage;

// Turns the host selection and the blur regions into the depth map (1 keep
// sharp, 0 blur fully) over the whole image, one band per task, and sums
// where the selection's mass lies (the zoom centre). Runs before the blur
// stage; later blocks of a render reuse the first block's map.
class GenerateDepthMapRenderStage : public RenderStage
{
public:
    using RenderStage::RenderStage;

    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override;
    void growRequiredRect(IntRect& rect, const IntRect& scaledRegion, RenderContext* ctx, WorkSize& workSize,
                          IntRect& out) override;
    double cost(RenderContext* ctx) override;
};

class GenerateDepthMapRenderStageTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;
    ~GenerateDepthMapRenderStageTask() override;
    void run() override;

    std::shared_ptr<SingleChannelImage<float>> band;
    std::array<float, 3>* centroid = nullptr;
};
