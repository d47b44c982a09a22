#pragma once

#include "render/lensblur/HighlightBoost.h"

class AbortTester;
class ApertureKernel;
class ProgressUpdateSink;

// Blurs the inputs into the outputs (which all cover the first output's
// rectangle) with kernels that follow each pixel's depth and, with zoom,
// its direction from the centre turned by twist. The tile is cut into soft
// pieces per depth layer and angular sector whose weights sum to 1; each
// piece is convolved by FFT over the bounding rectangle of its weights.
void zoomTwistConvolution(const PlaneList& inputs, const PlaneList& outputs, ApertureKernel& kernel,
                          const SingleChannelImage<float>& depthMap, const float centre[2], float twist,
                          ProgressUpdateSink* progress, AbortTester* abortTester);

// Weight of one (layer, sector) pair at every pixel of the overlap of the
// three maps; returns the bounding rectangle of the weights above 0.
IntRect sectorWeights(const float depthRange[4], const float sector[4], const SingleChannelImage<float>& depthMap,
                      const SingleChannelImage<float>& angleMap, SingleChannelImage<float>& weights);

// Angle of each pixel from the centre, counter-clockwise with y up, in
// [0, pi].
void fillAngleMap(SingleChannelImage<float>& angleMap, float cx, float cy);
