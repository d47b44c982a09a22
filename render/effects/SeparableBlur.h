#pragma once

#include "base/core/IntRect.h"
#include "render/pipeline/PieceRunner.h"

class AbortTester;
class ProgressUpdateSink;
class VxImageBuffer;

// Gaussian blur and unsharp mask of float images (the lens blur has its own
// blur; these live in their own namespace to keep the two apart).
namespace separable {

// Parameters of the direct 5 x 5 kernel used below sigma 0.5.
struct SmallKernel
{
    double sigma = 0.0;
    int radius = 2;
    int side = 5;
    int weightCount = 25;
    double exponentFactor = 0.0; // 1 / (2 sigma^2)

    explicit SmallKernel(double s);
};

// The vector widths the recursive blur has kernels for. Each gives the same
// bytes; the widest the processor runs is the one to use.
enum class VectorWidth { Sse2, Avx2, Avx512 };
VectorWidth widestVectorWidth();
// Whether a kernel with AVX2 lanes may run for this width: the width is AVX2
// or wider and the processor has AVX2.
bool runsAvx2(VectorWidth width);

// In place over the image's rectangle; cost per sample independent of sigma.
// 0 when done; 1 when the 5 x 5 path stopped on an abort. The recursive path
// throws RenderAbortException instead. sink may be null. Without a width the
// widest one runs; a width the processor lacks falls back to SSE2.
// The steps of the recursive path are shared through `pieces`; progress
// reaches the sink only when the calling thread does them all.
int gaussianBlur(VxImageBuffer& image, double sigma, AbortTester* abortTester, ProgressUpdateSink* sink, double from,
                 double to, PieceRunner& pieces = serialPieces());
int gaussianBlur(VxImageBuffer& image, double sigma, VectorWidth width, AbortTester* abortTester,
                 ProgressUpdateSink* sink, double from, double to, PieceRunner& pieces = serialPieces());
// source blurred into destination, which has its rectangle and pixel format:
// the same values as copying source over destination and blurring that.
int gaussianBlur(const VxImageBuffer& source, VxImageBuffer& destination, double sigma, AbortTester* abortTester,
                 ProgressUpdateSink* sink, double from, double to, PieceRunner& pieces = serialPieces());
int smallGaussianBlur(const SmallKernel& kernel, VxImageBuffer& image, AbortTester* abortTester,
                      ProgressUpdateSink* sink, double from, double to);

// image holds a copy of input on entry; rect's pixels hold the sharpened
// result on return. 0, or the non-zero result of the blur step.
int unsharpMask(const VxImageBuffer& input, VxImageBuffer& image, const IntRect& rect, double sigma, float amount,
                float threshold, bool luminanceOnly, AbortTester* abortTester, ProgressUpdateSink* sink, double from,
                double to, PieceRunner& pieces = serialPieces());

// The same sharpening of image over its whole rectangle without a copy of
// the original: scratch (same rectangle and format) receives the blur.
int unsharpMaskOver(VxImageBuffer& image, VxImageBuffer& scratch, double sigma, float amount, float threshold,
                    bool luminanceOnly, AbortTester* abortTester, ProgressUpdateSink* sink, double from, double to,
                    PieceRunner& pieces = serialPieces());

// The edge rule of the 5 x 5 path's extended copy, per axis.
IntPoint mirrorIntoRect(const IntPoint& point, const IntRect& rect);

// Soft threshold of the unsharp mask: 0 below threshold - 50/255, 1 above
// threshold + 50/255, smooth between.
double softThreshold(double d, double threshold);

} // namespace separable
