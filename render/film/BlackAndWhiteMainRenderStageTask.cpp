#include "render/film/BlackAndWhiteMainRenderStageTask.h"

#include "base/core/VxImageBuffer.h"
#include "render/film/CurveLut.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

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
    (void)r5, (void)r7, (void)r11;
    const PixelFormat greyFormat = greyWorkFormat(destination.format.hasAlpha);

    const LookSettings& s = *look;
    auto grey = makeWorkImage(greyFormat, area);
    auto colour = makeWorkImage(destination.format, area);
    fillWorkImage(frame, ctx, *colour);
    abort.throwIfAborted();

    if (s.finalRender) {
        applyBasicAdjustments(s.basic, s.basicInputs, ctx, r1, *colour);
        applyColorFilterAndSaturation(s.colourFilter, &abort, r2, *colour);
        convertToBlackAndWhite(s.blackAndWhite, abort, r3, *colour, *grey);
        std::shared_ptr<VxImageBuffer> intensityCopy;
        if (s.intensity < 1.0f) {
            intensityCopy = makeWorkImage(greyFormat, area);
            copyFloatPixels(*intensityCopy, *grey, grey->rect);
            abort.throwIfAborted();
        }
        applyVignette(s.vignette, ctx, r4, *grey);
        if (s.toneCurve && pipeline.grayCurveLut && !pipeline.curveLutIsIdentity) {
            applyBlackAndWhiteCurveLut(*pipeline.grayCurveLut, *grey, r6);
            abort.throwIfAborted();
        }
        r6.complete();
        applyFocusAndSharpening(s.focus, ctx, r8, *grey, false);
        if (greyFormat.hasAlpha)
            clampColourSamples(*grey, 1);
        abort.throwIfAborted();

        overlays.compositeEffects(ctx, &r9, *grey, abort);
        r9.complete();
        if (s.grainOn)
            applyGrainGray(s.grain, ctx, r10, *grey);
        r10.complete();
        if (intensityCopy) {
            blendTowardsCopy(*grey, *intensityCopy, s.intensity, 1);
            abort.throwIfAborted();
        }
        overlays.compositeBorder(ctx, &r12, *grey, abort);
        r12.complete();
        applyToningBlackAndWhite(s.toning, s.intensity, *grey, *colour);
        abort.throwIfAborted();
    }

    convertFromWorkImage(*colour, destination);
    abort.throwIfAborted();
}
