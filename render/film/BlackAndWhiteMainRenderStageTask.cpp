#include "render/film/BlackAndWhiteMainRenderStageTask.h"

#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "render/film/BlackAndWhiteConversion.h"
#include "render/film/CurveLut.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"
#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/effects/Vignette.h"
#include "render/passes/BasicAdjustments.h"
#include "render/passes/ColorFilterAndSaturation.h"
#include "render/passes/SplitToning.h"

#include <algorithm>

size_t BlackAndWhiteMainRenderStageTask::workPixelBytes(const PixelFormat& tileFormat) const
{
    // The colour and the grey work image.
    return size_t(tileFormat.samplesPerPixel + (tileFormat.hasAlpha ? 2 : 1)) * 4;
}

void BlackAndWhiteMainRenderStageTask::renderArea(const MainTaskFrame& frame, const IntRect& area,
                                                  const MainTaskOverlays& overlays, VxImageBuffer& destination,
                                                  ProgressUpdateSink& root)
{
    RenderContext& ctx = *context;
    AbortTester& abort = *ctx.abortTester;
    LumetraRenderPipeline& pipeline = *frame.pipeline;
    ProgressRange r1(root, 0.0, 0.05), r2(root, 0.05, 0.075), r3(root, 0.075, 0.1), r4(root, 0.1, 0.15),
        r5(root, 0.15, 0.2), r6(root, 0.2, 0.3), r7(root, 0.3, 0.35), r8(root, 0.35, 0.5), r9(root, 0.5, 0.6),
        r10(root, 0.6, 0.8), r11(root, 0.8, 0.9), r12(root, 0.9, 1.0);
    (void)r5, (void)r7;
    const PixelFormat greyFormat(PixelFormat::ModelGray, 1, destination.format.hasAlpha, 2.2f, 0,
                                 PixelFormat::SpaceUnset, 1, 1);

    auto grey = makeWorkImage(greyFormat, area);
    auto colour = makeWorkImage(destination.format, area);
    fillWorkImage(frame, ctx, *colour);
    abort.throwIfAborted();

    const MediaParams& params = *ctx.params;
    if (pipeline.displayMode == fourCharCode("BKpp")) {
        applyBasicAdjustments(ctx, pipeline, r1, *colour);
        applyColorFilterAndSaturation(ctx, r2, *colour);
        convertToBlackAndWhite(ctx, r3, *colour, *grey);
        const float w = std::clamp(float(params.intValue(fourCharCode("OvIn"))) * 0.01f, 0.0f, 1.0f);
        std::shared_ptr<VxImageBuffer> intensityCopy;
        if (w < 1.0f) {
            intensityCopy = makeWorkImage(greyFormat, area);
            copyFloatPixels(*intensityCopy, *grey, grey->rect);
            abort.throwIfAborted();
        }
        applyVignette(ctx, r4, *grey);
        if (params.boolValue(fourCharCode("TCen")) && pipeline.grayCurveLut && !pipeline.curveLutIsIdentity) {
            applyBlackAndWhiteCurveLut(*pipeline.grayCurveLut, *grey, r6);
            abort.throwIfAborted();
        }
        r6.complete();
        applyFocusAndSharpening(ctx, r8, *grey, false);
        if (greyFormat.hasAlpha)
            clampColourSamples(*grey, 1);
        abort.throwIfAborted();

        overlays.compositeEffects(ctx, &r9, *grey, abort);
        r9.complete();
        if (!pipeline.grainDisabled)
            applyGrainGray(this, ctx, r10, *grey);
        r10.complete();
        if (intensityCopy) {
            blendTowardsCopy(*grey, *intensityCopy, w, 1);
            abort.throwIfAborted();
        }
        overlays.compositeBorder(ctx, &r12, *grey, abort);
        r12.complete();
        applyToningBlackAndWhite(ctx, float(params.intValue(fourCharCode("BW1s"))) * 0.01f * w,
                                 float(params.intValue(fourCharCode("BW2s"))) * 0.01f * w, r11, *grey, *colour);
    }

    convertFromWorkImage(*colour, destination);
    abort.throwIfAborted();
}
