/*
 * Renders one area of a black and white picture in phases, with the grey conversion in the middle
 * of the pass order. Colour adjustments run first, strip by strip, and end in a grey image of the
 * whole area; focus and sharpening then work on that image at once. A last set of strips adds
 * effects, grain, the intensity blend and the border, tones the grey back to colour and writes the
 * destination. The strips share the whole-area images, so each phase relies on the one before it
 * having finished.
 */
#include "render/film/BlackAndWhiteMainRenderStageTask.h"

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

// Sizes the strips in renderArea: a tile of three samples without alpha needs (3 + 1) x 4 = 16
// bytes a pixel, one of four samples with alpha (4 + 2) x 4 = 24.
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
    const LookSettings& s = *look;
    const PixelFormat& colourFormat = destination.format;
    const PixelFormat greyFormat = greyWorkFormat(colourFormat.hasAlpha);

    // Outside a final render the source goes straight to the destination, without adjustments and
    // still in colour.
    if (!s.finalRender) {
        auto colour = makeWorkImage(colourFormat, area);
        fillWorkImage(frame, ctx, *colour);
        abort.throwIfAborted();
        convertFromWorkImage(*colour, destination);
        abort.throwIfAborted();
        return;
    }

    // Focus and sharpening read the grey image around each pixel, so it
    // covers the whole area; the passes before and after them go strip by
    // strip. Clarity reads neighbours too: with it the colour image of the
    // whole area is filled first, and the rest of the colour passes follow.
    const bool clarity = s.basic.hasClarity();
    const IntRect written = area.intersected(destination.rect);
    // The toning sets every colour sample again, so without alpha a strip
    // needs no colour image of the whole area; alpha comes from the source
    // and so must be kept from the first passes to the write-out.
    std::shared_ptr<VxImageBuffer> colourWhole;
    // Clarity must stay part of this condition: the clarity phase below dereferences colourWhole
    // without a test.
    if (clarity || colourFormat.hasAlpha)
        colourWhole = makeWorkImage(colourFormat, area);
    auto grey = makeWorkImage(greyFormat, area);
    std::shared_ptr<VxImageBuffer> intensityCopy;
    // Covers only the written part, as the blend that reads it runs in the last phase, which goes
    // over no other pixels.
    if (s.intensity < 1.0f)
        intensityCopy = makeWorkImage(greyFormat, written);
    const size_t pixelBytes = workPixelBytes(colourFormat);
    // With clarity, filling takes the first 0.1 and the colour passes start at 0.15; the gap
    // stands for the clarity pass, which gets no range of its own. Without clarity the filling
    // range is empty and the colour passes start at 0.
    ProgressRange filling(root, 0.0, clarity ? 0.1 : 0.0), before(root, clarity ? 0.15 : 0.0, 0.35);
    ProgressRange spatial(root, 0.35, 0.5), after(root, 0.5, 1.0);
    const std::vector<IntRect> strips = mainTaskPhaseStrips(area, pixelBytes, s.stripBytes, false);

    if (clarity) {
        renderMainTaskPhase(phases, strips, filling, [&](const IntRect& strip, ProgressUpdateSink&) {
            VxImageBuffer part(*colourWhole, strip);
            fillWorkImage(frame, ctx, part);
            abort.throwIfAborted();
        });
        applyBasicClarity(s.basic, s.basicInputs, ctx, pieces(), *colourWhole);
    }
    renderMainTaskPhase(phases, strips, before, [&](const IntRect& strip, ProgressUpdateSink& quiet) {
        auto colour = workImageForStrip(colourWhole, colourFormat, strip);
        VxImageBuffer greyStrip(*grey, strip);
        // With clarity the strip already holds filled and processed pixels; filling again would
        // throw that work away.
        if (!clarity) {
            fillWorkImage(frame, ctx, *colour);
            abort.throwIfAborted();
        }
        applyBasicAdjustmentsAfterClarity(s.basic, s.basicInputs, ctx, quiet, *colour);
        applyColorFilterAndSaturation(s.colourFilter, &abort, quiet, *colour);
        convertToBlackAndWhite(s.blackAndWhite, abort, quiet, *colour, greyStrip);
        // Taken right after the conversion, so the later blend weakens the vignette, tone curve,
        // sharpening, effects and grain, while the colour passes before this point keep their full
        // strength.
        if (intensityCopy) {
            copyFloatPixels(*intensityCopy, greyStrip, strip);
            abort.throwIfAborted();
        }
        applyVignette(s.vignette, ctx, quiet, greyStrip);
        if (s.toneCurve && pipeline.grayCurveLut && !pipeline.curveLutIsIdentity) {
            applyBlackAndWhiteCurveLut(*pipeline.grayCurveLut, greyStrip, quiet);
            abort.throwIfAborted();
        }
    });

    applyFocusAndSharpening(s.focus, ctx, spatial, *grey, false, pieces());
    if (greyFormat.hasAlpha)
        forEachRowBand(pieces(), grey->rect, 1, [&](const IntRect& band) {
            VxImageBuffer part(*grey, band);
            clampColourSamples(part, 1);
        });
    abort.throwIfAborted();

    // The strips now cover only what lies inside the destination. Pixels of the area beyond it
    // served as neighbours for focus and sharpening and are dropped here.
    renderMainTaskPhase(phases, mainTaskPhaseStrips(written, pixelBytes, s.stripBytes, false), after,
                        [&](const IntRect& strip, ProgressUpdateSink& quiet) {
                            VxImageBuffer greyStrip(*grey, strip);
                            overlays.compositeEffects(ctx, &quiet, greyStrip, abort);
                            if (s.grainOn)
                                applyGrainGray(s.grain, ctx, quiet, greyStrip);
                            if (intensityCopy) {
                                blendTowardsCopy(greyStrip, *intensityCopy, s.intensity, 1);
                                abort.throwIfAborted();
                            }
                            // Comes after the blend, so a lowered intensity does not fade the
                            // border.
                            overlays.compositeBorder(ctx, &quiet, greyStrip, abort);
                            auto colour = workImageForStrip(colourWhole, colourFormat, strip);
                            // Toning receives the intensity itself, because the blend above took
                            // place in grey, before any tone was added.
                            applyToningBlackAndWhite(s.toning, s.intensity, greyStrip, *colour);
                            abort.throwIfAborted();
                            convertFromWorkImage(*colour, destination);
                            abort.throwIfAborted();
                        });
}
