#include "render/pipeline/LumetraRenderPipeline.h"

#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "render/lensblur/BlurRenderStage.h"
#include "render/lensblur/LensBlurSettings.h"
#include "render/film/LookSettings.h"
#include "render/passes/GlobalStatsRenderStage.h"
#include "render/pipeline/MainRenderStages.h"
#include "render/pipeline/SetupRenderStage.h"

#include <QSettings>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<int32_t> g_seedOverride{-1};

std::mutex g_memoryLock;
std::function<uint64_t()> g_memorySource;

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

int favorSpeedFactor()
{
    QSettings settings(QStringLiteral("Quarrow"), QStringLiteral("Lumetra 6"));
    bool ok = false;
    int value = settings.value(QStringLiteral("Favor Speed Factor"), 50).toInt(&ok);
    if (!ok)
        value = 50;
    // The preference is a percentage; anything else would size blocks from
    // a negative or oversized share of memory.
    return std::clamp(value, 0, 100);
}

} // namespace

LumetraRenderPipeline::LumetraRenderPipeline() : displayMode(fourCharCode("BKpp"))
{
    const int32_t forced = g_seedOverride.load();
    seed = forced >= 0 ? forced : QTime::currentTime().msec();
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
    const int32_t mode = params.intValue(fourCharCode("FiMO"));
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

void LumetraRenderPipeline::reset(bool)
{
    cachedFilterMode = 0;
}

std::vector<IntRect> LumetraRenderPipeline::splitIntoBlocks(const IntRect& rect, const MediaParams&)
{
    const float speed = float(favorSpeedFactor()) * 0.01f;
    const int side = renderBlockSide(speed, 2000, 395, 0.1f, 0.75f);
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

int renderBlockSide(float speed, int referenceSide, int referenceMiB, float minFraction, float maxFraction)
{
    const float g = float(int64_t(referenceSide) * referenceSide) / float(int64_t(referenceMiB) * 1024 * 1024);
    const float physical = float(physicalMemoryBytes());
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
    std::lock_guard<std::mutex> guard(g_memoryLock);
    if (g_memorySource)
        return g_memorySource();
    return machinePhysicalMemory();
}

void setPhysicalMemorySource(std::function<uint64_t()> source)
{
    std::lock_guard<std::mutex> guard(g_memoryLock);
    g_memorySource = std::move(source);
}

void setPipelineSeedOverride(int32_t seed)
{
    g_seedOverride.store(seed);
}
