#pragma once

#include "base/core/IntRect.h"

#include <memory>

class VxImageBuffer;

// Per-pixel work of overlay compositing. Layer images hold 8-bit (s / 255)
// or 16-bit (s / 32768) samples, colour first and alpha (if any) last; work
// images hold floats.

struct BlendKernelParams
{
    int channels = 3; // colour channels to blend
    float opacity = 1.0f;
};

// Multiplies the alpha of every pixel by a radial weight around the image
// point `centre` (fractions of the placement). No alpha: nothing happens.
void applyProtectFalloff(VxImageBuffer& layer, const IntRect& placement, float amount, float centreX, float centreY,
                         float zoom);

// A copy with a fully opaque alpha channel after the colour samples.
std::shared_ptr<VxImageBuffer> addOpaqueAlpha(const VxImageBuffer& layer);

// Fill `target` (same size) position by position; Rec. 709 weights for grey.
void convertGrayToRgb(const VxImageBuffer& source, VxImageBuffer& target);
void convertRgbToGray(const VxImageBuffer& source, VxImageBuffer& target);

// Blends the whole layer image into the work image with a mode 0..8; the
// variant (sample size, alpha, turn) is chosen once, not per pixel. Returns
// false when no kernel fits (mode outside 0..8, samples not 1 or 2 bytes).
// A turned layer's rows run from the work image's rightmost column leftwards
// and its columns down the work image.
bool blendLayerKernel(const VxImageBuffer& layer, VxImageBuffer& work, const BlendKernelParams& params, int mode,
                      bool turned);
