#include "render/film/ColorFilmMainRenderStageTask.h"

#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "render/film/CurveLut.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"
#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/effects/Infrared.h"
#include "render/effects/Vignette.h"
#include "render/passes/BasicAdjustments.h"
#include "render/passes/ColorFilterAndSaturation.h"
#include "render/passes/DyeModel.h"
#include "render/passes/SplitToning.h"

#include <algorithm>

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

    PixelFormat workFormat = destination.format;
    auto work = makeWorkImage(workFormat, area);
    fillWorkImage(frame, ctx, *work);
    abort.throwIfAborted();

    const MediaParams& params = *ctx.params;
    if (pipeline.displayMode == fourCharCode("BKpp")) {
        const float w = std::clamp(float(params.intValue(fourCharCode("OvIn"))) * 0.01f, 0.0f, 1.0f);
        std::shared_ptr<VxImageBuffer> intensityCopy;
        if (w < 1.0f) {
            intensityCopy = makeWorkImage(workFormat, area);
            copyFloatPixels(*intensityCopy, *work, work->rect);
            abort.throwIfAborted();
        }
        // The unaltered copy only feeds the infrared pass.
        std::shared_ptr<VxImageBuffer> infraredSource;
        if (InfraredSettings::fromParams(params).isActive()) {
            infraredSource = makeWorkImage(workFormat, area);
            copyFloatPixels(*infraredSource, *work, work->rect);
            abort.throwIfAborted();
        }
        const bool toneCurve = params.boolValue(fourCharCode("TCen"));

        applyBasicAdjustments(ctx, pipeline, r1, *work);
        applyVignette(ctx, r2, *work);
        applyDyeModel(ctx, r3, *work);
        if (toneCurve && pipeline.colorCurveLut && !pipeline.curveLutIsIdentity) {
            applyColorCurveLut(*pipeline.colorCurveLut, *work, r4);
            abort.throwIfAborted();
        }
        r4.complete();
        applyColorFilterAndSaturation(ctx, r5, *work);
        if (toneCurve) {
            const float s1 = float(params.intValue(fourCharCode("BW1s"))) * 0.01f;
            const float s2 = float(params.intValue(fourCharCode("BW2s"))) * 0.01f;
            if (s1 != 0.0f || s2 != 0.0f) {
                const float p1 = float(params.intValue(fourCharCode("BW1p"))) * 0.01f;
                const float p2 = float(params.intValue(fourCharCode("BW2p"))) * 0.01f;
                applySplitToningColor(*work, params.getString(fourCharCode("BW1c")),
                                      params.getString(fourCharCode("BW2c")), s1, s2, p1, p2);
            }
        }
        abort.throwIfAborted();
        r6.complete();
        applyInfrared(this, ctx, r7, infraredSource.get(), *work);
        applyFocusAndSharpening(ctx, r8, *work, true);
        clampColourSamples(*work, 3);
        abort.throwIfAborted();

        overlays.compositeEffects(ctx, &r9, *work, abort);
        r9.complete();
        if (!pipeline.grainDisabled)
            applyGrainColor(this, ctx, r10, *work);
        r10.complete();
        if (intensityCopy) {
            blendTowardsCopy(*work, *intensityCopy, w, 3);
            abort.throwIfAborted();
        }
        overlays.compositeBorder(ctx, &r11, *work, abort);
        r11.complete();
    }

    convertFromWorkImage(*work, destination);
    abort.throwIfAborted();
}
