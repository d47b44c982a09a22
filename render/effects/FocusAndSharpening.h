#pragma once

#include "base/core/IntRect.h"
#include "render/pipeline/PieceRunner.h"

class MediaParams;
class ProgressUpdateSink;
class VxImageBuffer;
struct RenderContext;

// Focus blur, sharpening and halation parameters for one render.
struct FocusSettings
{
    bool focusEnabled = true;         // FOen
    float focusOpacity = 0.0f;        // o
    float lensAmount = 0.0f;          // CFlb x 0.01
    float focusRadius = 0.0f;         // full-size pixels (focusBlurRadius)
    double sharpenAmount = 0.0;       // CFsa
    double sharpenRadius = 25.0;      // CFsr
    double sharpenThreshold = 0.0;    // CFst
    bool sharpenLuminanceOnly = true; // CFsl
    bool infraredEnabled = true;      // IRen
    int halationOpacity = 0;          // IRho
    double halationSpread = 20.0;     // IRhg

    static FocusSettings fromParams(const MediaParams& params, const IntRect& requestRect);
    bool hasWork() const;
};

// What the pass reads around a tile, in full-size pixels (the tiling adds
// them up in effectMargin): the focus blur's radius, which follows the
// grain's size, the sharpening's radius and the halation's spread.
float focusBlurRadius(const MediaParams& params, const IntRect& requestRect);
float sharpenMargin(const MediaParams& params, const IntRect& requestRect);
float halationMargin(const MediaParams& params, const IntRect& requestRect);

// The radial blend of the lens-like focus.
struct LensMask
{
    int samplesPerPixel = 0;
    float amount = 0.0f;
    float offset = 0.0f;
    float slope = 1.4142135f;
    float radius = 1.0f;
    float centerX = 0.0f;
    float centerY = 0.0f;
    bool identity = true;
    float a = 1.0f;
    float k = 1.0f;

    LensMask(int samples, float lensAmount, const IntRect& workRect);
    float weight(int x, int y) const;
    // weight(x0 + i, y) for i < count, to the bit.
    void weightRow(int x0, int y, int count, float* out) const;
};

// Each pass's steps are shared through `pieces`; the result is the same
// however they are shared.
void applyFocusAndSharpening(const FocusSettings& settings, const RenderContext& context, ProgressUpdateSink& sink,
                             VxImageBuffer& image, bool colourMode, PieceRunner& pieces = serialPieces());

void applyHalation(const FocusSettings& settings, const RenderContext& context, ProgressUpdateSink& sink,
                   VxImageBuffer& image, PieceRunner& pieces = serialPieces());

void blendFocusUniform(const RenderContext& context, float opacity, const VxImageBuffer& blurred, VxImageBuffer& image,
                       int samplesPerPixel, PieceRunner& pieces = serialPieces());
void blendFocusLens(const RenderContext& context, float opacity, const VxImageBuffer& blurred, VxImageBuffer& image,
                    const LensMask& mask, PieceRunner& pieces = serialPieces());
