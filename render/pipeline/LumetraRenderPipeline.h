#pragma once

#include "render/pipeline/PipelineState.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/RenderRequest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class T>
class SingleChannelImage;
class VxImageBuffer;
struct LookSettings;

// The pipeline that renders the film look: its stage list follows the
// filter mode and lens blur, its blocks follow physical memory and the
// speed preference, and it holds what the setup stage prepares for the
// later stages of a block.
class LumetraRenderPipeline : public RenderPipeline
{
public:
    LumetraRenderPipeline();
    ~LumetraRenderPipeline() override;

    void buildStages(const MediaParams& params) override;
    void reset(const RenderRequest& request) override;
    std::vector<IntRect> splitIntoBlocks(const IntRect& rect, const MediaParams& params) override;
    // The product render covers the whole request rectangle.
    void sourceRect(const IntRect& scaledRegion, const IntRect& requestRect, double scale, const MediaParams& params,
                    IntRect& out) override;

    // Per-render state of a later pass, made on first use under its key.
    // Call on the driver's thread (setup builder, createTasks) before tasks
    // read it.
    template <class T>
    T& state(const std::string& key)
    {
        std::shared_ptr<PipelineState>& slot = m_states[key];
        if (!slot)
            slot = std::make_shared<T>();
        return static_cast<T&>(*slot);
    }
    // The state under a key, or null; safe from tasks.
    template <class T>
    const T* findState(const std::string& key) const
    {
        auto it = m_states.find(key);
        return it == m_states.end() ? nullptr : static_cast<const T*>(it->second.get());
    }

    // kPreviewDisplayModeFinal for final renders, else the value of
    // kKeyBokehPreviewDisplayMode.
    int32_t displayMode;
    bool lensBlurActive = false;
    bool sourceHasAlpha = false;
    bool hasMask = false;
    // One float plane per output channel over the block grown by the
    // margin (lens blur).
    std::vector<std::shared_ptr<SingleChannelImage<float>>> channelImages;
    // Depth or selection map over the whole working image.
    std::shared_ptr<SingleChannelImage<float>> depthMap;
    int32_t maskBlendSize[2] = {0, 0};
    float sourceGamma = 2.2f;
    float maskSmoothing = 0.0f;
    float edgeSharpen = 0.0f;
    // Tone-curve lookup images (one row of 10000 float entries).
    std::shared_ptr<VxImageBuffer> colorCurveLut;
    std::shared_ptr<VxImageBuffer> grayCurveLut;
    // True when the lookup images are plain ramps (no curve modified).
    bool curveLutIsIdentity = true;
    bool grainDisabled = false;
    // What the render's request asked for (reset): grain off whatever the
    // look says, the strip budget, the memory and speed the blocks follow.
    bool grainSwitchedOff = false;
    size_t stripBytes = kDefaultStripBytes;
    uint64_t physicalMemory = 0;
    int favorSpeed = 50;
    // The look's settings for the current render: made by the setup stage at
    // the first block, completed with the statistics before the main tasks
    // of that block are made, read-only for the tasks.
    std::shared_ptr<LookSettings> look;
    // The request's seed, or the clock's millisecond (0..999) when it has
    // none; the grain adds it to RndS.
    int32_t seed;
    // Filter mode the stage list was built for; 0 = none.
    int32_t cachedFilterMode = 0;

    // Whether this build has the depth-map and lens-blur stages; without them
    // the main stages read the block input even when lens blur is asked for.
    static bool lensBlurStagesAvailable();

private:
    std::map<std::string, std::shared_ptr<PipelineState>> m_states;
};

// 100 makes a new LumetraRenderPipeline; any other id gives an empty pointer.
std::shared_ptr<RenderPipeline> createRenderPipeline(int id);

// Block side in pixels from physical memory (bytes) and the speed
// preference (0 favours memory, 1 speed); at least 512 and a multiple of 16.
int renderBlockSide(uint64_t physicalBytes, float speed, int referenceSide, int referenceMiB, float minFraction,
                    float maxFraction);

// Total physical memory in bytes (the cgroup limit when lower).
uint64_t physicalMemoryBytes();
