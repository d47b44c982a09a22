#pragma once

#include "base/core/IntRect.h"
#include "render/passes/GlobalStatsSettings.h"
#include "render/pipeline/PieceRunner.h"

class VxImageBuffer;

// luma = 0.299 R + 0.587 G + 0.114 B over the source's rectangle (luma is a
// one-channel float image covering it).
void luminanceImage(const VxImageBuffer& source, VxImageBuffer& luma);

// Fills luma with the luma of the RGB float source and smoothed with its
// edge-aware recursive smoothing (left, right, down, up). Clamps the
// settings in place. luma and smoothed are one-channel float images over the
// source's rectangle. The steps are shared through `pieces`.
void edgePreservingSmooth(GlobalStatsSettings& settings, const VxImageBuffer& source, VxImageBuffer& luma,
                          VxImageBuffer& smoothed, PieceRunner& pieces = serialPieces());

// Adds the weighted difference between luma and its smoothing to R, G and B:
// local contrast without halos at strong edges. strength is signed (-60..100
// with the default formula). Source and destination share one rectangle and
// may be the same image.
void applyClarity(GlobalStatsSettings& settings, const VxImageBuffer& source, VxImageBuffer& destination,
                  float strength, PieceRunner& pieces = serialPieces());

// Spatial sigma of the clarity smoothing in working pixels. Measured on the
// whole image (request rectangle over the scale), never on the tile, so that
// tiles of one render share one radius.
float claritySpatialSigma(float sigmaMin, float sigmaMax, float clarity, const IntRect& requestRect, double scale);

// The margin, in working pixels, that clarity needs around a tile so that the
// recursive smoothing of a grown tile matches that of the whole image to well
// below one 8-bit level. 0 when clarity is off.
int clarityMargin(float sigmaMin, float sigmaMax, float clarity, const IntRect& requestRect, double scale);
