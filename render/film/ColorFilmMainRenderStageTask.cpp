#include "render/film/ColorFilmMainRenderStageTask.h"

#include "base/core/VxImageBuffer.h"
#include "render/film/CurveLut.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

size_t ColorFilmMainRenderStageTask::workPixelBytes(const PixelFormat& tileFormat) const
{
    return size_t(tileFormat.samplesPerPixel) * 4;
}

void ColorFilmMainRenderStageTask::renderArea(const MainTaskFrame& frame, const IntRect& area,
                                              const MainTaskOverlays& overlays, VxImageBuffer& destination,
                                              ProgressUpdateSink& root)
{
    RenderContext& ctx = *context;
    AbortTester& abort = *ctx.abortTester;
    LumetraRenderPipeline& pipeline = *frame.pipeline;
    static const double bounds[12] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 1.0};
    ProgressRange r1(root, bounds[0], bounds[1]), r2(root, bounds[1], bounds[2]), r3(root, bounds[2], bounds[3]),
        r4(root, bounds[3], bounds[4]), r5(root, bounds[4], bounds[5]), r6(root, bounds[5], bounds[6]),
        r7(root, bounds[6], bounds[7]), r8(root, bounds[7], bounds[8]), r9(root, bounds[8], bounds[9]),
        r10(root, bounds[9], bounds[10]), r11(root, bounds[10], bounds[11]);

    const LookSettings& s = *look;
    PixelFormat workFormat = destination.format;
    auto work = makeWorkImage(workFormat, area);
    fillWorkImage(frame, ctx, *work);
    abort.throwIfAborted();

    if (s.finalRender) {
        std::shared_ptr<VxImageBuffer> intensityCopy;
        if (s.intensity < 1.0f) {
            intensityCopy = makeWorkImage(workFormat, area);
            copyFloatPixels(*intensityCopy, *work, work->rect);
            abort.throwIfAborted();
        }
        // The unaltered copy only feeds the infrared pass.
        std::shared_ptr<VxImageBuffer> infraredSource;
        if (s.infrared.isActive()) {
            infraredSource = makeWorkImage(workFormat, area);
            copyFloatPixels(*infraredSource, *work, work->rect);
            abort.throwIfAborted();
        }

        applyBasicAdjustments(s.basic, s.basicInputs, ctx, r1, *work);
        applyVignette(s.vignette, ctx, r2, *work);
        applyDyeModel(s.dyes, &abort, r3, *work);
        if (s.toneCurve && pipeline.colorCurveLut && !pipeline.curveLutIsIdentity) {
            applyColorCurveLut(*pipeline.colorCurveLut, *work, r4);
            abort.throwIfAborted();
        }
        r4.complete();
        applyColorFilterAndSaturation(s.colourFilter, &abort, r5, *work);
        if (s.toning.tintsColour())
            applySplitToningColor(*work, s.toning.inks, s.toning.strength1, s.toning.strength2, s.toning.position1,
                                  s.toning.position2);
        abort.throwIfAborted();
        r6.complete();
        applyInfrared(s.infrared, s.focus, ctx, r7, infraredSource.get(), *work);
        applyFocusAndSharpening(s.focus, ctx, r8, *work, true);
        clampColourSamples(*work, 3);
        abort.throwIfAborted();

        overlays.compositeEffects(ctx, &r9, *work, abort);
        r9.complete();
        if (s.grainOn)
            applyGrainColor(s.grain, ctx, r10, *work);
        r10.complete();
        if (intensityCopy) {
            blendTowardsCopy(*work, *intensityCopy, s.intensity, 3);
            abort.throwIfAborted();
        }
        overlays.compositeBorder(ctx, &r11, *work, abort);
        r11.complete();
    }

    convertFromWorkImage(*work, destination);
    abort.throwIfAborted();
}
