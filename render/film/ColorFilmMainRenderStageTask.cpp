/*
 * Runs the colour look over one area in float samples and writes the result into the destination's
 * format. The work image is filled, altered in place by three groups of passes, then converted
 * back: pointwise passes in strips, neighbour-reading passes over the whole area, and pointwise
 * passes again. Strip views write through to the one work image, so each group must be complete
 * before the next starts. The abort tester is polled between steps, and an abort leaves by
 * exception.
 */
#include "render/film/ColorFilmMainRenderStageTask.h"

#include "base/core/VxImageBuffer.h"
#include "render/film/CurveLut.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/PieceRunner.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

// One 4-byte float per sample, so four samples make 16 bytes. Strip heights are derived from this
// figure.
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
    const LookSettings& s = *look;
    const PixelFormat workFormat = destination.format;
    auto work = makeWorkImage(workFormat, area);

    // A preview runs no pass at all: the source goes through the work image and straight back out.
    if (!s.finalRender) {
        fillWorkImage(frame, ctx, *work);
        abort.throwIfAborted();
        convertFromWorkImage(*work, destination);
        abort.throwIfAborted();
        return;
    }

    // The infrared, focus and sharpening passes read the work image around
    // each pixel, so it covers the whole area; the passes before and after
    // them go strip by strip. Clarity reads neighbours too: with it the work
    // image is filled first, and the rest of the passes before follow it.
    const bool clarity = s.basic.hasClarity();
    // The margin around the destination is only there to be read by the spatial passes. Nothing in
    // it is written out, so the intensity copy and the last phase cover this smaller rectangle.
    const IntRect written = area.intersected(destination.rect);
    std::shared_ptr<VxImageBuffer> intensityCopy;
    if (s.intensity < 1.0f)
        intensityCopy = makeWorkImage(workFormat, written);
    // The unaltered copy only feeds the infrared pass.
    std::shared_ptr<VxImageBuffer> infraredSource;
    if (s.infrared.isActive())
        infraredSource = makeWorkImage(workFormat, area);
    const size_t pixelBytes = workPixelBytes(workFormat);
    // With clarity, filling reports 0 to 0.2, the gap up to 0.3 stands for clarity itself, and the
    // other early passes take 0.3 to 0.6. Without it, filling has no share and they start at 0.
    ProgressRange filling(root, 0.0, clarity ? 0.2 : 0.0), before(root, clarity ? 0.3 : 0.0, 0.6);
    ProgressRange spatial(root, 0.6, 0.8), after(root, 0.8, 1.0);
    const std::vector<IntRect> strips = mainTaskPhaseStrips(area, pixelBytes, s.stripBytes, false);

    // Both copies are taken here, straight after the fill, because every later pass overwrites the
    // work image in place. With clarity on they therefore hold the pixels from before clarity too.
    auto fill = [&](VxImageBuffer& part) {
        fillWorkImage(frame, ctx, part);
        abort.throwIfAborted();
        if (intensityCopy)
            copyFloatPixels(*intensityCopy, part, part.rect);
        if (infraredSource)
            copyFloatPixels(*infraredSource, part, part.rect);
        abort.throwIfAborted();
    };
    if (clarity) {
        renderMainTaskPhase(phases, strips, filling, [&](const IntRect& strip, ProgressUpdateSink&) {
            VxImageBuffer part(*work, strip);
            fill(part);
        });
        // Reads across strip edges, so all strips must have been filled by now.
        applyBasicClarity(s.basic, s.basicInputs, ctx, pieces(), *work);
    }
    renderMainTaskPhase(phases, strips, before, [&](const IntRect& strip, ProgressUpdateSink& quiet) {
        VxImageBuffer part(*work, strip);
        if (!clarity)
            fill(part);
        applyBasicAdjustmentsAfterClarity(s.basic, s.basicInputs, ctx, quiet, part);
        applyVignette(s.vignette, ctx, quiet, part);
        applyDyeModel(s.dyes, &abort, quiet, part);
        // An identity table is skipped, which also leaves samples above 1 as they are; the lookup
        // would hold them at the table's last entry.
        if (s.toneCurve && pipeline.colorCurveLut && !pipeline.curveLutIsIdentity) {
            applyColorCurveLut(*pipeline.colorCurveLut, part, quiet);
            abort.throwIfAborted();
        }
        applyColorFilterAndSaturation(s.colourFilter, &abort, quiet, part);
        if (s.toning.tintsColour())
            applySplitToningColor(part, s.toning.inks, s.toning.strength1, s.toning.strength2, s.toning.position1,
                                  s.toning.position2);
        abort.throwIfAborted();
    });

    ProgressRange infrared(spatial, 0.0, 0.5), focus(spatial, 0.5, 1.0);
    applyInfrared(s.infrared, s.focus, ctx, infrared, infraredSource.get(), *work, pieces());
    applyFocusAndSharpening(s.focus, ctx, focus, *work, true, pieces());
    abort.throwIfAborted();

    renderMainTaskPhase(phases, mainTaskPhaseStrips(written, pixelBytes, s.stripBytes, false), after,
                        [&](const IntRect& strip, ProgressUpdateSink& quiet) {
                            VxImageBuffer part(*work, strip);
                            // The earlier passes may leave samples outside 0..1, so they are
                            // brought back into range before the layers and grain are added.
                            clampColourSamples(part, 3);
                            overlays.compositeEffects(ctx, &quiet, part, abort);
                            if (s.grainOn)
                                applyGrainColor(s.grain, ctx, quiet, part);
                            // The blend comes after the effect layers and grain but before the
                            // border, so a lower intensity fades those two while the border keeps
                            // its full strength.
                            if (intensityCopy) {
                                blendTowardsCopy(part, *intensityCopy, s.intensity, 3);
                                abort.throwIfAborted();
                            }
                            overlays.compositeBorder(ctx, &quiet, part, abort);
                            convertFromWorkImage(part, destination);
                            abort.throwIfAborted();
                        });
}
