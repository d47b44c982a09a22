#pragma once

#include "render/lensblur/HighlightBoost.h"

class AbortTester;
class ApertureKernel;
class ProgressUpdateSink;

// Blurs each input with one kernel per depth layer of the kernel (one
// full-block FFT per input, one kernel spectrum per layer) and gives each
// output pixel the result of the layer at its depth, interpolated between
// neighbouring layers. Inputs share one block rectangle; the inputs are
// left as they were.
void layeredDepthConvolution(const PlaneList& inputs, const PlaneList& outputs, ApertureKernel& kernel,
                             const SingleChannelImage<float>& depthMap, ProgressUpdateSink* progress,
                             AbortTester* abortTester);

// out += (layer - out) m with m = (v - dPrev) / (d - dPrev) for the depth v of
// each pixel: m >= 1 takes the layer, m < 0 (or NaN) keeps out. The layer is
// an FFT buffer over its block, its values multiplied by layerScale.
class FftBuffer;
void blendByDepth(SingleChannelImage<float>& out, const FftBuffer& layerResult, float layerScale, float dPrev, float d,
                  const SingleChannelImage<float>& depthMap);
