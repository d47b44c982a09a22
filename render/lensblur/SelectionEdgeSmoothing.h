#pragma once

#include "render/lensblur/HighlightBoost.h"

class AbortTester;
class ProgressUpdateSink;

// Softens the finished blur along the selection's edge: within a band
// around the half-way line of the slightly blurred selection each plane is
// replaced by a Gaussian-blurred copy, mixed in gamma-encoded values.
void smoothSelectionEdge(const PlaneList& outputs, const SingleChannelImage<float>& selection, float amount,
                         float gamma, ProgressUpdateSink* progress, AbortTester* abortTester);
