#pragma once

#include "base/core/IntRect.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/RegionSet.h"
#include "render/pipeline/PipelineState.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class LumetraRenderPipeline;
class VxImageBuffer;
struct RenderContext;

// What the depth-map and lens-blur stages share within a render. The depth
// map covers the whole image and does not depend on the block, so it is
// computed for the first block and reused by the others; the depth layers
// likewise come from one histogram per render. Written on the driver's
// thread in createTasks, only read by tasks.
class LensBlurState : public PipelineState
{
public:
    static constexpr const char* kKey = "lensblur";
    static LensBlurState& of(LumetraRenderPipeline& pipeline);
    static const LensBlurState* find(const LumetraRenderPipeline& pipeline);

    RegionSet regions;
    // (sum x w, sum y w, sum w) per depth-map task.
    std::vector<std::array<float, 3>> centroidSums;

    // The depth map of the render and what it was made from.
    std::shared_ptr<SingleChannelImage<float>> depthMap;
    struct Source
    {
        IntRect rect;
        const void* mask = nullptr;
        IntRect maskRect;
        QString regionText;
        bool hasMask = false;
        bool invert = false;
        int zoom = 0;
        float contrast = 0.0f;
        bool operator==(const Source& o) const
        {
            return rect == o.rect && mask == o.mask && maskRect == o.maskRect && regionText == o.regionText &&
                   hasMask == o.hasMask && invert == o.invert && zoom == o.zoom && contrast == o.contrast;
        }
    } source;
    bool depthReady = false;

    // Depth layers chosen for the render's kernel radius and level factor.
    std::vector<DepthLayer> layers;
    const void* layersMap = nullptr;
    float layersRadius = -1.0f;
    float layersFactor = -1.0f;
};
