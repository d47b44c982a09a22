/*
 * Applies the basic adjustments to one tile's work image in place, in a fixed order, since each
 * step works on the result of the one before. Settings are clamped once when read from the
 * parameters, and the steps rely on those ranges. Clarity is the only step that looks at
 * neighbouring pixels, so it alone may borrow a ring from the block input and can be run
 * separately through a piece runner. Abort tests between the steps leave by exception, with the
 * image as far as it had got.
 */
#include "render/passes/BasicAdjustments.h"

#include "render/film/WorkImage.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/passes/Clarity.h"
#include "render/passes/ScaleSaturation.h"
#include "render/passes/ShadowsHighlights.h"
#include "render/passes/StopCurves.h"
#include "render/passes/ToneAndContrast.h"
#include "render/passes/VibranceModel.h"
#include "render/passes/WorkImageRows.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/PieceRunner.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

float clampedInt(const MediaParams& p, int32_t key, int lo, int hi)
{
    return static_cast<float>(std::clamp(p.intValue(key), lo, hi));
}

float clampedDouble(const MediaParams& p, int32_t key, double lo, double hi)
{
    const double v = p.doubleValue(key);
    // std::clamp would pass NaN through, because its comparisons are all false. Infinities also
    // become 0 here, not the nearer limit.
    if (!std::isfinite(v))
        return 0.0f;
    return static_cast<float>(std::clamp(v, lo, hi));
}

void check(const RenderContext& context)
{
    if (context.abortTester)
        context.abortTester->throwIfAborted();
}

// Whether the block's input holds the same pixels as the work image before
// its first pass (no lens blur in between, same sample layout), so clarity
// may read a wider neighbourhood from it.
bool inputMatchesWorkImage(const RenderContext& context, bool inputReplaced, const VxImageBuffer& image)
{
    const VxImageBuffer* in = context.input.get();
    if (!in || inputReplaced)
        return false;
    // Equal sample counts are not enough: the position of the first colour is compared too, so
    // that a different channel order does not count as a match.
    return (in->bytesPerSample == 1 || in->bytesPerSample == 2) &&
           in->format.samplesPerPixel == image.format.samplesPerPixel &&
           in->format.colorIndex(0) == image.format.colorIndex(0);
}

// The recursive smoothing reaches far beyond a tile's effect margin at large
// radii. Where the work image is narrower than that reach and the input can
// supply the missing ring, clarity runs on the tile widened by it and only
// the tile's own pixels are kept, so neighbouring tiles join.
void clarityOverReach(GlobalStatsSettings& settings, const RenderContext& context, bool inputUsable,
                      VxImageBuffer& image, float strength, int reach, PieceRunner& pieces)
{
    // The ring can only come from pixels that exist, so the widened rectangle is cut to the input
    // and, if one is set, to the work rectangle. At an image border it therefore grows on the
    // inner sides only.
    IntRect wide = image.rect.inflated(reach);
    if (inputUsable)
        wide.intersect(context.input->rect);
    if (!context.workRect.isEmpty())
        wide.intersect(context.workRect);
    // Clarity runs on the tile alone when the input is unusable, when cutting left no ring to
    // gain, or when the input does not cover the whole tile.
    if (!inputUsable || wide == image.rect || !image.rect.isInside(wide)) {
        applyClarity(settings, image, image, strength, pieces);
        return;
    }
    VxImageBuffer widened(image.format, wide, 4);
    convertToWorkImage(*context.input, widened);
    // The converted input fills the ring and the tile's own pixels then go over the middle. After
    // clarity only that middle is copied back, so the ring is never written to the image.
    copyFloatPixels(widened, image, image.rect);
    applyClarity(settings, widened, widened, strength, pieces);
    copyFloatPixels(image, widened, image.rect);
}

} // namespace

BasicAdjustmentSettings BasicAdjustmentSettings::fromParams(const MediaParams& p)
{
    BasicAdjustmentSettings s;
    s.enabled = p.boolValue(kKeyBasicEnable);
    s.clarity = clampedInt(p, kKeyClarity, -100, 100);
    s.shadows = clampedInt(p, kKeyShadows, -100, 100);
    s.highlights = clampedInt(p, kKeyHighlights, -100, 100);
    s.contrast = clampedInt(p, kKeyContrast, -100, 100);
    s.exposure = clampedDouble(p, kKeyExposure, -3.0, 3.0);
    s.vibrance = clampedInt(p, kKeyVibrance, -100, 100);
    s.saturation = clampedInt(p, kKeyBasicSaturation, -100, 100);
    s.clarityFormula[0] = clampedInt(p, kKeyClarityFormula1, 0, 200);
    s.clarityFormula[1] = clampedInt(p, kKeyClarityFormula2, 0, 200);
    s.clarityFormula[2] = clampedDouble(p, kKeyClarityFormula3, 0.0, 1.0);
    s.clarityFormula[3] = clampedDouble(p, kKeyClarityFormula4, 0.0, 1.0);
    s.clarityFormula[4] = clampedInt(p, kKeyClarityFormula5, 0, 200);
    s.clarityFormula[5] = clampedInt(p, kKeyClarityFormula6, 0, 200);
    return s;
}

bool BasicAdjustmentSettings::isActive() const
{
    // Absolute values keep opposite settings from cancelling: shadows 50 with highlights -50 sums
    // to 100, not 0.
    const float sum = std::fabs(clarity) + std::fabs(shadows) + std::fabs(highlights) + std::fabs(exposure) +
                      std::fabs(contrast) + std::fabs(vibrance) + std::fabs(saturation);
    return enabled && sum != 0.0f;
}

// Interpolates between the minimum and maximum of each formula pair by the size of the clarity
// setting. With the default formula, clarity 50 gives range sigma 0.2 + 0.8 * 0.5 = 0.6 and
// strength 20 + 80 * 0.5 = 60. Negative clarity climbs at half the slope, so -50 gives -20 - 20 =
// -40. Clarity 0 would still give -20, which is why clarityStep returns before calling this.
ClarityAmounts clarityAmounts(const BasicAdjustmentSettings& s, const IntRect& requestRect, double scale)
{
    const float* f = s.clarityFormula;
    const float cl = s.clarity;
    ClarityAmounts a;
    a.spatialSigma = claritySpatialSigma(f[0], f[1], cl, requestRect, scale);
    a.rangeSigma = f[2] + (f[3] - f[2]) * std::fabs(cl) / 100.0f;
    if (cl > 0.0f)
        a.strength = f[4] + (f[5] - f[4]) * cl / 100.0f;
    else
        a.strength = -f[4] + (f[5] - f[4]) * cl / 200.0f;
    return a;
}

float clarityTileMargin(const MediaParams& params, const IntRect& requestRect)
{
    const float half = float(requestRect.width() + requestRect.height()) * 0.5f;
    // The same ranges as the pass's own settings: a document may hold any
    // int here, and the margin must not overflow where the pass clamps.
    const float c1 = clampedInt(params, kKeyClarityFormula1, 0, 200);
    const float c2 = clampedInt(params, kKeyClarityFormula2, 0, 200);
    const float a = std::fabs(clampedInt(params, kKeyClarity, -100, 100));
    // The interpolated factor is held between 2 and 10, so the margin is never zero for a
    // non-empty request. With the default formula, clarity 50 gives 50, cut to 10; a 6000 x 4000
    // request then needs 10 * 5000 / 1500, about 33 pixels.
    float k = c1 + (c2 - c1) * a / 100.0f;
    if (2.0f > k)
        k = 2.0f;
    else
        k = std::min(10.0f, k);
    return k * half / 1500.0f;
}

void applyBasicAdjustments(const BasicAdjustmentSettings& settings, const ImageStatistics& statistics,
                           const RenderContext& context, ProgressUpdateSink& progress, VxImageBuffer& image)
{
    // The other inputs keep their defaults: the exposure tables are built on the call, and the
    // context's input is taken to still hold the work image's pixels.
    BasicAdjustmentInputs inputs;
    inputs.statistics = statistics;
    applyBasicAdjustments(settings, inputs, context, progress, image);
}

namespace {

void clarityStep(const BasicAdjustmentSettings& s, const BasicAdjustmentInputs& inputs, const RenderContext& context,
                 PieceRunner& pieces, VxImageBuffer& image)
{
    if (s.clarity == 0.0f || image.rect.isEmpty())
        return;
    // Sized from the whole request, not from this tile, so that all tiles of a render smooth with
    // the same sigma.
    const ClarityAmounts a = clarityAmounts(s, context.requestRect, context.scale);
    // A fresh object for each call, because the smoothing clamps the sigmas inside it.
    GlobalStatsSettings clarity(2.0f, 0.2f, s.clarityFormula);
    clarity.spatialSigma = a.spatialSigma;
    clarity.rangeSigma = a.rangeSigma;
    // About 4.9 sigma plus 2 pixels: a sigma of 10 gives a reach of 51.
    const int reach =
        clarityMargin(s.clarityFormula[0], s.clarityFormula[1], s.clarity, context.requestRect, context.scale);
    clarityOverReach(clarity, context, inputMatchesWorkImage(context, inputs.inputReplaced, image), image, a.strength,
                     reach, pieces);
}

// Every step after clarity, reporting `at` after each of the three groups.
void stepsAfterClarity(const BasicAdjustmentSettings& s, const BasicAdjustmentInputs& inputs,
                       const RenderContext& context, ProgressUpdateSink& progress, VxImageBuffer& image,
                       const double (&at)[3])
{
    const ImageStatistics& statistics = inputs.statistics;
    // Each slider is split by sign between two passes. Raised shadows and lowered highlights are
    // handled here, lowered shadows and raised highlights in the tone pass below. With shadows 40
    // and highlights 30, this call gets 40 and 0, and the tone pass gets brightening 30 and
    // darkening 0.
    if (std::fabs(s.shadows) + std::fabs(s.highlights) != 0.0f)
        applyShadowsHighlights(image, std::max(s.shadows, 0.0f), std::min(s.highlights, 0.0f), statistics);
    progress.update(at[0]);
    check(context);

    const float brightening = std::max(s.highlights, 0.0f);
    const float darkening = std::min(s.shadows, 0.0f);
    // Darkening is zero or negative, so it needs fabs; otherwise brightening 30 and darkening -30
    // would cancel and the group would be skipped.
    if (std::fabs(s.exposure) + std::fabs(s.contrast) + brightening + std::fabs(darkening) != 0.0f) {
        applyToneAndContrast(image, s.contrast, brightening, darkening, statistics);
        // Prepared tables are used as they stand and s.exposure is not consulted again, so they
        // must have been built for the same exposure.
        if (inputs.exposure)
            applyStops(*inputs.exposure, image);
        else
            applyStops(image, s.exposure);
    }
    progress.update(at[1]);
    check(context);

    if (s.vibrance != 0.0f) {
        const VibranceModel vibrance;
        vibrance.apply(image, image, s.vibrance);
    }
    if (s.saturation != 0.0f)
        applyBasicSaturation(s.saturation, context.abortTester, progress, image);
    progress.update(at[2]);
}

// Reports the start, or the end when no adjustment is on (false).
bool begin(const BasicAdjustmentSettings& s, const RenderContext& context, ProgressUpdateSink& progress)
{
    if (!s.isActive()) {
        progress.update(1.0);
        return false;
    }
    progress.update(0.0);
    check(context);
    return true;
}

} // namespace

void applyBasicAdjustments(const BasicAdjustmentSettings& s, const BasicAdjustmentInputs& inputs,
                           const RenderContext& context, ProgressUpdateSink& progress, VxImageBuffer& image)
{
    if (!begin(s, context, progress))
        return;
    clarityStep(s, inputs, context, serialPieces(), image);
    progress.update(0.2);
    check(context);
    stepsAfterClarity(s, inputs, context, progress, image, {0.4, 0.8, 1.0});
}

// Tests neither enabled nor isActive(), so the caller asks hasClarity() first. It reports no
// progress.
void applyBasicClarity(const BasicAdjustmentSettings& s, const BasicAdjustmentInputs& inputs,
                       const RenderContext& context, PieceRunner& pieces, VxImageBuffer& image)
{
    check(context);
    clarityStep(s, inputs, context, pieces, image);
    check(context);
}

void applyBasicAdjustmentsAfterClarity(const BasicAdjustmentSettings& s, const BasicAdjustmentInputs& inputs,
                                       const RenderContext& context, ProgressUpdateSink& progress, VxImageBuffer& image)
{
    // The marks are those of the full pass with clarity's first 0.2 taken out: (0.4 - 0.2) / 0.8 =
    // 0.25 and (0.8 - 0.2) / 0.8 = 0.75.
    if (begin(s, context, progress))
        stepsAfterClarity(s, inputs, context, progress, image, {0.25, 0.75, 1.0});
}

void applyBasicSaturation(float saturation, AbortTester* abortTester, ProgressUpdateSink& progress,
                          VxImageBuffer& image)
{
    const WorkImageRows rows(image);
    if (rows.isEmpty())
        return;
    // Saturation -100 gives factor 0, 0 gives 1 and 50 gives 1.5. With 0 as its first argument,
    // std::max also turns a NaN into 0.
    const float f = std::max(0.0f, std::clamp(saturation, -100.0f, 100.0f) * 0.01f + 1.0f);
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        // Tested before each row, so an abort leaves the rows above already scaled.
        if (abortTester)
            abortTester->throwIfAborted();
        float* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += rows.step)
            scaleSaturation(f, p);
        progress.update(static_cast<double>(y - rows.top + 1) / static_cast<double>(rows.height));
    }
}
