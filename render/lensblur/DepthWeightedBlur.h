#pragma once

#include "render/lensblur/HighlightBoost.h"

class AbortTester;
class ApertureKernel;
class ProgressUpdateSink;

// Normalised convolution for documents with a selection: the channels are
// weighted by the focus weight (0 in focus), the weighted channels and the
// weight are blurred alike, and the blurred channels divided by the blurred
// weight, so sharp subjects leave no halo in the background. The channels
// are weighted in place and must be reloaded before focusBlend.
void depthWeightedBlur(const PlaneList& channels, const PlaneList& outputs, ApertureKernel& kernel,
                       const SingleChannelImage<float>& depthMap, SingleChannelImage<float>& weight,
                       const float centre[2], float twist, ProgressUpdateSink* progress, AbortTester* abortTester);

// outputs = channels + (outputs - channels) x weight over the first output.
void focusBlend(const PlaneList& channels, const PlaneList& outputs, const SingleChannelImage<float>& weight);

// The focus weight of a depth: 1 up to 0.9, a smooth fall to 0 at 1.
float focusWeight(float depth);
