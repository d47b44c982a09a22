#pragma once

#include "base/core/SingleChannelImage.h"
#include "render/pipeline/VxResult.h"

class AbortTester;
class ProgressUpdateSink;

// Blurs a one-channel float image in place with a Gaussian of the given
// sigma: nothing below 0.01, a direct 5 x 5 kernel below 0.5, else the
// third-order recursive filter along rows then columns (cost independent of
// sigma). edgeMode extends the image with its edge values (mirrored pixels
// for the 5 x 5 kernel) instead of zeros. Progress (optional) covers
// [from, to]. The recursive path throws RenderAbortException when aborted;
// the direct path returns 1 instead. Separate from the effects' blur, which
// works on interleaved buffers.
VxResult gaussianBlur(SingleChannelImage<float>& image, float sigma, bool edgeMode, AbortTester* abortTester,
                      ProgressUpdateSink* progress, double from, double to);
