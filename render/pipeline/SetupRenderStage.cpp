/*
 * Prepares what the later stages read from the pipeline, in a single task whatever the tile count.
 * The task sets switches and curve tables first, then lens-blur images, then the look settings
 * derived from them, and finally runs the registered builders. That order matters, because each
 * step reads fields filled by the ones before. Builders live in a process-wide list guarded by a
 * mutex.
 */
#include "render/pipeline/SetupRenderStage.h"

#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterValues.h"
#include "params/SettingKeys.h"
#include "render/film/CurveLut.h"
#include "render/film/LookSettings.h"
#include "render/film/WorkImage.h"
#include "render/lensblur/LensBlurSettings.h"
#include "render/lensblur/LensBlurState.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/EffectMargin.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <cmath>
#include <mutex>

namespace {

std::mutex g_builderLock;
// Takes no lock itself, so callers hold g_builderLock. The function-local static exists from its
// first use, even when a builder registers during static initialisation.
std::vector<SetupBuilder>& builders()
{
    static std::vector<SetupBuilder> list;
    return list;
}

} // namespace

void registerSetupBuilder(SetupBuilder builder)
{
    std::lock_guard<std::mutex> guard(g_builderLock);
    builders().push_back(std::move(builder));
}

void clearSetupBuilders()
{
    // A setup task already past its copy of the list still runs the old builders.
    std::lock_guard<std::mutex> guard(g_builderLock);
    builders().clear();
}

// Makes a one-row identity ramp of n entries, the same value in each channel: with n = 10000,
// entry 0 is 0 and entry 9999 is 1. For n = 1 the divisor is 1, which avoids 0 / 0.
std::shared_ptr<VxImageBuffer> makeCurveLutImage(const PixelFormat& format, int n)
{
    PixelFormat f = format;
    f.hasAlpha = false;
    // Must follow the alpha change, since the fill loop below strides by this count.
    f.recomputeSamplesPerPixel();
    auto lut = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, n, 1), 4);
    float* s = reinterpret_cast<float*>(lut->data);
    const int spp = f.samplesPerPixel;
    const float denom = n > 1 ? float(n - 1) : 1.0f;
    for (int i = 0; i < n; ++i) {
        const float v = float(i) / denom;
        for (int c = 0; c < spp; ++c)
            s[i * spp + c] = v;
    }
    return lut;
}

std::vector<std::shared_ptr<RenderStageTask>> SetupRenderStage::createTasks(int, RenderContext* ctx)
{
    return {std::make_shared<SetupRenderStageTask>(this, ctx)};
}

void SetupRenderStage::growRequiredRect(IntRect& rect, const IntRect&, RenderContext* ctx, WorkSize&, IntRect& out)
{
    // `out` may be `rect` itself; the inflated rectangle is computed in full before it is
    // assigned.
    out = rect.inflated(effectMargin(*ctx->params, ctx->requestRect));
}

double SetupRenderStage::cost(RenderContext*)
{
    // Setup claims no share of the block's progress.
    return 0.0;
}

void SetupRenderStageTask::run()
{
    RenderContext& ctx = *context;
    ctx.abortTester->throwIfAborted();
    // Unchecked cast: this stage may only belong to a LumetraRenderPipeline.
    auto& pipeline = *static_cast<LumetraRenderPipeline*>(stage->owner);
    const MediaParams& params = *ctx.params;

    pipeline.grainDisabled = pipeline.grainSwitchedOff || !params.boolValue(kKeyGrainEnable);

    std::shared_ptr<ProgressUpdateSink> sink = progress();
    // Stands in when no sink was set, so builders can report without testing for one. It must
    // outlive `range`, which keeps a pointer to it.
    struct NullSink : ProgressUpdateSink
    {
        void update(double) override { }
    } nullSink;
    ProgressRange range(sink ? *sink : static_cast<ProgressUpdateSink&>(nullSink), 0.0, 1.0);

    // Effect and border layers (default layers on first use, their texts and
    // textures) come from the overlay builder, which registers itself with
    // registerSetupBuilder and runs with the other builders below.

    const int32_t mode = params.intValue(kKeyFilterMode);
    pipeline.curveLutIsIdentity = !toneCurvesModified(params);
    if (mode == kModeColorFilm) {
        PixelFormat format = ctx.input ? ctx.input->format : PixelFormat(PixelFormat::ModelRGB, 3);
        pipeline.colorCurveLut = makeCurveLutImage(format, 10000);
        buildColorCurveLut(ctx, &range, *pipeline.colorCurveLut);
    } else if (mode == kModeBlackAndWhite) {
        pipeline.grayCurveLut = makeCurveLutImage(greyWorkFormat(false), 10000);
        buildBlackAndWhiteCurveLut(ctx, &range, *pipeline.grayCurveLut);
    }

    // Without the lens-blur stages nobody would fill the channel images, so
    // the main stages keep reading the block input.
    pipeline.lensBlurActive = lensBlurWanted(params) && LumetraRenderPipeline::lensBlurStagesAvailable();
    // Job kind 0 ignores the preview setting and shows the final image.
    pipeline.displayMode = ctx.jobKind == 0 ? kPreviewDisplayModeFinal : params.intValue(kKeyBokehPreviewDisplayMode);

    if (pipeline.lensBlurActive && ctx.input && ctx.output) {
        pipeline.sourceHasAlpha = ctx.input->format.hasAlpha;
        pipeline.hasMask = bool(ctx.mask);
        pipeline.maskSmoothing =
            pipeline.hasMask ? float(params.intValue(kKeyBokehSmoothBlending)) * 0.01f * 5.0f : 0.0f;
        // Rounds to the nearest whole size: a setting of 56 gives 2.8 and so 3, while 44 gives 2.2
        // and so 2.
        const int r = int(std::floor(pipeline.maskSmoothing + 0.5f));
        pipeline.maskBlendSize[0] = r;
        pipeline.maskBlendSize[1] = r;
        pipeline.edgeSharpen = float(params.intValue(kKeyBokehSelectionEdgeSharpen)) * 0.01f;
        // The depth-map stage reuses one map for every block of a render.
        if (!pipeline.depthMap || pipeline.depthMap->rect != ctx.workRect)
            pipeline.depthMap = std::make_shared<SingleChannelImage<float>>(ctx.workRect);
        pipeline.sourceGamma = ctx.input->format.gamma;
        LensBlurState::of(pipeline).regions.fromString(params.getString(kKeyBokehRegions));
        const int m = effectMargin(params, ctx.requestRect);
        // The channel images cover the block plus its margin, but no pixel the input lacks: output
        // columns 0 to 100 with margin 20 and input 0 to 500 give 0 to 120. They are remade on
        // each run because the rectangle follows the block.
        const IntRect rect = ctx.output->rect.inflated(m).intersected(ctx.input->rect);
        pipeline.channelImages.clear();
        for (int c = 0; c < ctx.output->format.samplesPerPixel; ++c)
            pipeline.channelImages.push_back(std::make_shared<SingleChannelImage<float>>(rect));
    }

    // The look's settings hold for every block of the render.
    if (ctx.blockIndex == 0 || !pipeline.look) {
        // Block 0 makes new settings even if an earlier render left some behind. The inputs copy
        // fields assigned above, so this has to stay after them.
        LookSettings::Inputs inputs;
        inputs.seed = pipeline.seed;
        inputs.grainDisabled = pipeline.grainDisabled;
        inputs.lensBlurActive = pipeline.lensBlurActive;
        inputs.displayMode = pipeline.displayMode;
        inputs.stripBytes = pipeline.stripBytes;
        pipeline.look = std::make_shared<LookSettings>(LookSettings::fromParams(params, ctx, inputs));
    }

    // The list is copied under the lock and run without it, so a builder may itself register
    // another without deadlocking; the newcomer first runs with the next setup task. Builders run
    // in order of registration and find the fields above already filled.
    std::vector<SetupBuilder> extra;
    {
        std::lock_guard<std::mutex> guard(g_builderLock);
        extra = builders();
    }
    for (const SetupBuilder& builder : extra)
        builder(pipeline, ctx, range);
}
