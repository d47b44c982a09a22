#pragma once

#include "base/core/IntRect.h"
#include "render/passes/ClarityStats.h"
#include "render/passes/ImageStatistics.h"
#include "render/passes/StopCurves.h"

#include <memory>
#include <vector>

class AbortTester;
class MediaParams;
class PieceRunner;
class ProgressUpdateSink;
class VxImageBuffer;
struct RenderContext;

// The "Basic" panel, read once per render; every amount is clamped to the
// range its slider offers (and NaN read as 0), so no document value can turn
// into NaN pixels.
struct BasicAdjustmentSettings
{
    bool enabled = true;     // BScn
    float clarity = 0.0f;    // CFcl, -100..100
    float shadows = 0.0f;    // CFcs, -100..100
    float highlights = 0.0f; // CFch, -100..100
    float contrast = 0.0f;   // CFbc, -100..100
    float exposure = 0.0f;   // CFex, -3..3
    float vibrance = 0.0f;   // CFvb, -100..100
    float saturation = 0.0f; // BAsa, -100..100
    // CCf1..CCf6: clarity sigma min/max (0..200), edge sensitivity min/max
    // (0..1), gain min/max (0..200).
    float clarityFormula[6] = {0.0f, 100.0f, 0.2f, 1.0f, 20.0f, 100.0f};

    static BasicAdjustmentSettings fromParams(const MediaParams& params);
    // False when the pass leaves every pixel as it is.
    bool isActive() const;
    // Whether the settings turn on clarity, the one basic adjustment that
    // reads the pixels around each pixel.
    bool hasClarity() const { return isActive() && clarity != 0.0f; }
};

// The clarity step's settings for a render: spatial sigma from the whole
// request rectangle over the scale, range sigma and signed strength.
struct ClarityAmounts
{
    float spatialSigma = 0.0f;
    float rangeSigma = 0.0f;
    float strength = 0.0f;
};
ClarityAmounts clarityAmounts(const BasicAdjustmentSettings& settings, const IntRect& requestRect, double scale);

// What clarity reads around a tile, in full-size pixels, for the tiling's
// effectMargin (wider reaches come from the block input, see
// applyBasicAdjustments).
float clarityTileMargin(const MediaParams& params, const IntRect& requestRect);

// What the pass reads beyond its settings, prepared once per render.
struct BasicAdjustmentInputs
{
    ImageStatistics statistics;
    // The exposure tables; null builds them on the call.
    std::shared_ptr<const ExposureMap> exposure;
    // The block input no longer holds the work image's pixels (lens blur ran
    // in between), so clarity cannot widen its reach from it.
    bool inputReplaced = false;
};

// First pass of both main tasks, on the colour work image of one tile, in
// place: clarity, shadows and highlights, contrast and tone, exposure,
// vibrance, basic saturation. Clarity reads the ring its smoothing needs
// beyond the work image from the context's input when that holds the same
// pixels.
void applyBasicAdjustments(const BasicAdjustmentSettings& settings, const BasicAdjustmentInputs& inputs,
                           const RenderContext& context, ProgressUpdateSink& progress, VxImageBuffer& image);
// The first of them alone, clarity, its steps shared through `pieces`; and
// all the others, in the same order: the two together are
// applyBasicAdjustments.
void applyBasicClarity(const BasicAdjustmentSettings& settings, const BasicAdjustmentInputs& inputs,
                       const RenderContext& context, PieceRunner& pieces, VxImageBuffer& image);
void applyBasicAdjustmentsAfterClarity(const BasicAdjustmentSettings& settings, const BasicAdjustmentInputs& inputs,
                                       const RenderContext& context, ProgressUpdateSink& progress,
                                       VxImageBuffer& image);
// The same with only the statistics at hand.
void applyBasicAdjustments(const BasicAdjustmentSettings& settings, const ImageStatistics& statistics,
                           const RenderContext& context, ProgressUpdateSink& progress, VxImageBuffer& image);

// Basic saturation (BAsa): every pixel's colour moved from or towards its
// mean by max(0, 1 + BAsa / 100), limited so no sample clips.
void applyBasicSaturation(float saturation, AbortTester* abortTester, ProgressUpdateSink& progress,
                          VxImageBuffer& image);
