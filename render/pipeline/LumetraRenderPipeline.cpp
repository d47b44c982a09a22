#include "render/pipeline/LumetraRenderPipeline.h"

#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "params/MediaParams.h"
#include "params/ParameterValues.h"
#include "params/SettingKeys.h"
#include "render/lensblur/BlurRenderStage.h"
#include "render/lensblur/LensBlurSettings.h"
#include "render/film/LookSettings.h"
#include "render/passes/GlobalStatsRenderStage.h"
#include "render/pipeline/MainRenderStages.h"
#include "render/pipeline/SetupRenderStage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <unistd.h>

namespace {

uint64_t readCgroupLimit()
{
    // cgroup v2, then v1; "max" or an absurd figure means no limit.
    for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
        std::ifstream in(path);
        std::string text;
        if (in >> text) {
            if (text == "max")
                continue;
            try {
                const unsigned long long v = std::stoull(text);
                if (v > 0 && v < (1ull << 60))
                    return uint64_t(v);
            } catch (...) {
            }
        }
    }
    return 0;
}

uint64_t machinePhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    uint64_t total = (pages > 0 && pageSize > 0) ? uint64_t(pages) * uint64_t(pageSize) : 0;
    const uint64_t limit = readCgroupLimit();
    if (limit > 0 && (total == 0 || limit < total))
        total = limit;
    // Without any figure assume a small machine rather than none.
    return total > 0 ? total : (uint64_t(1) << 30);
}

// The millisecond of the clock's second (0..999), as the seed of a render
// that brings none. The local time's millisecond is the same, and reading
// it through the time zone costs a file check at every render.
int32_t clockMillisecond()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

} // namespace

LumetraRenderPipeline::LumetraRenderPipeline()
    : displayMode(kPreviewDisplayModeFinal)
    , seed(clockMillisecond())
{
}

LumetraRenderPipeline::~LumetraRenderPipeline()
{
    m_states.clear();
    look.reset();
    grayCurveLut.reset();
    colorCurveLut.reset();
    depthMap.reset();
    channelImages.clear();
}

void LumetraRenderPipeline::buildStages(const MediaParams& params)
{
    const int32_t mode = params.intValue(kKeyFilterMode);
    if (mode == cachedFilterMode)
        return;
    stages.clear();
    stages.push_back(std::make_shared<SetupRenderStage>(this));
    stages.push_back(std::make_shared<GlobalStatsRenderStage>(this));
    if (lensBlurWanted(params)) {
        for (auto& stage : makeLensBlurStages(this))
            stages.push_back(stage);
    }
    if (mode == kModeColorFilm)
        stages.push_back(std::make_shared<ColorFilmMainRenderStage>(this));
    else if (mode == kModeBlackAndWhite)
        stages.push_back(std::make_shared<BlackAndWhiteMainRenderStage>(this));
    cachedFilterMode = mode;
}

void LumetraRenderPipeline::reset(const RenderRequest& request)
{
    cachedFilterMode = 0;
    seed = request.seed >= 0 ? request.seed : clockMillisecond();
    grainSwitchedOff = request.grainDisabled;
    stripBytes = request.stripBytes;
    physicalMemory = request.physicalMemory;
    // The preference is a percentage; anything else would size blocks from
    // a negative or oversized share of memory.
    favorSpeed = std::clamp(request.favorSpeed, 0, 100);
}

std::vector<IntRect> LumetraRenderPipeline::splitIntoBlocks(const IntRect& rect, const MediaParams&)
{
    const float speed = float(std::clamp(favorSpeed, 0, 100)) * 0.01f;
    const uint64_t memory = physicalMemory > 0 ? physicalMemory : physicalMemoryBytes();
    const int side = renderBlockSide(memory, speed, 2000, 395, 0.1f, 0.75f);
    if (rect.isEmpty())
        return {};
    return rect.splitIntoSquares(side);
}

void LumetraRenderPipeline::sourceRect(const IntRect&, const IntRect& requestRect, double, const MediaParams&,
                                       IntRect& out)
{
    out = requestRect;
}

bool LumetraRenderPipeline::lensBlurStagesAvailable()
{
    return true;
}

std::shared_ptr<RenderPipeline> createRenderPipeline(int id)
{
    if (id == 100)
        return std::make_shared<LumetraRenderPipeline>();
    return std::shared_ptr<RenderPipeline>();
}

int renderBlockSide(uint64_t physicalBytes, float speed, int referenceSide, int referenceMiB, float minFraction,
                    float maxFraction)
{
    const float g = float(int64_t(referenceSide) * referenceSide) / float(int64_t(referenceMiB) * 1024 * 1024);
    const float physical = float(physicalBytes);
    const float clampedSpeed = std::clamp(speed, 0.0f, 1.0f);
    const float fraction = minFraction + clampedSpeed * (maxFraction - minFraction);
    const float s = std::sqrt(fraction * physical * g);
    int64_t side = (std::isfinite(s) && s > 0.0f) ? int64_t(s) : 0;
    side = (side + 15) / 16 * 16;
    if (side <= 512)
        return 512;
    // Keep the block area within 32-bit pixel counts.
    return int(std::min<int64_t>(side, 32768));
}

uint64_t physicalMemoryBytes()
{
    // Read once: the cgroup files took a tenth of a millisecond, a share
    // of every small render, and the figure does not change while we run.
    static const uint64_t bytes = machinePhysicalMemory();
    return bytes;
}
