#pragma once

#include "render/lensblur/HighlightBoost.h"

class AbortTester;
class ProgressUpdateSink;

// Adds fractal grain to the first colourCount planes, growing with the
// pixel's defocus, in gamma-encoded values; evaluated in image coordinates
// so tiles and blocks continue one texture.
void applyBokehGrain(const PlaneList& outputs, int colourCount, const SingleChannelImage<float>& depthMap,
                     float strength, float size, float radius, float diagonal, float gamma, int seed,
                     ProgressUpdateSink* progress, AbortTester* abortTester);
