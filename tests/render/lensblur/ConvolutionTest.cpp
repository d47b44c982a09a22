/*
 * Checks the blur filters and their helpers against slow or exact references. For the convolutions
 * the reference is a direct sum over the kernel, read from a block larger than the output tile so
 * that pixels beyond its border are there. The fixtures share one pattern: build planes with a
 * chosen depth, set the kernel's layers, run the filter and compare pixel by pixel. The remaining
 * tests cover the parts around the blur, namely sector weights, highlights, the recursive
 * Gaussian, selection edges and grain.
 */
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "render/lensblur/BokehGrain.h"
#include "render/lensblur/DepthWeightedBlur.h"
#include "render/lensblur/FBMField.h"
#include "render/lensblur/FftPlan.h"
#include "render/lensblur/HighlightBoost.h"
#include "render/lensblur/LayeredDepthConvolution.h"
#include "render/lensblur/RecursiveGaussian.h"
#include "render/lensblur/SelectionEdgeSmoothing.h"
#include "render/lensblur/ZoomTwistConvolution.h"
#include "base/core/AbortTester.h"
#include "base/core/RenderException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Plane = std::shared_ptr<SingleChannelImage<float>>;

// Pixels are addressed by the rectangle's own coordinates, not from zero, so a plane may start at
// any position, including a negative one.
Plane plane(const IntRect& r, float v = 0.0f)
{
    auto p = std::make_shared<SingleChannelImage<float>>(r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            *p->pixelPtr(x, y) = v;
    return p;
}

// The same rectangle and seed give the same picture, which a test below uses to get two equal
// planes.
Plane randomPlane(const IntRect& r, unsigned seed)
{
    auto p = plane(r);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            *p->pixelPtr(x, y) = d(gen);
    return p;
}

// The disc kernel of the shape, applied directly (the reference).
double directDisc(const SingleChannelImage<float>& in, ApertureKernel& kernel, float depth, int x, int y)
{
    int ex, ey;
    kernel.kernelExtent(depth, 0.0f, 0.0f, ex, ey);
    // The kernel image is one pixel larger each way than the 2e + 1 the kernel needs. With ex = 6
    // it is 14 wide: offsets 0..6 use columns 0..6, offset -1 is column 13 and -6 is column 8, and
    // column 7 stays unused. The input must reach ex and ey pixels beyond (x, y) on each side.
    const int w = 2 * ex + 1, h = 2 * ey + 1;
    SingleChannelImage<float> k(IntRect(0, 0, w + 1, h + 1));
    kernel.renderKernel(depth, 0.0f, 0.0f, k);
    double acc = 0.0;
    for (int dy = -ey; dy <= ey; ++dy)
        for (int dx = -ex; dx <= ex; ++dx) {
            const int c = dx >= 0 ? dx : (w + 1) + dx;
            const int r = dy >= 0 ? dy : (h + 1) + dy;
            // Kernel rows grow downwards for negative y offsets (y up).
            acc += double(*k.pixelPtr(c, r)) * double(*in.pixelPtr(x - dx, y - dy));
        }
    return acc;
}

// Answers false for the first abortAfter calls and true from then on. With 0 it aborts at the
// first question; the default is too high for a test to reach.
struct CountingAbort : AbortTester
{
    int calls = 0;
    int abortAfter = 1 << 30;
    bool isAborted() override { return ++calls > abortAfter; }
};

} // namespace

TEST(ZoomTwistConvolution, ZoomZeroOneLayerEqualsDirectDiscConvolution)
{
    // The tile lies away from the origin, so mixing up tile and image coordinates would show.
    const IntRect tile(40, 30, 40 + 24, 30 + 20);
    ApertureKernel kernel;
    createApertureKernel(QStringLiteral("Internal&Circle"), 6.0f, 0, 0, 0, 0, false, kernel);
    // The single layer is set by hand instead of being chosen from the depth map, so the result
    // can be compared with one plain disc.
    kernel.depthLayers = {{6.0f, 0.0f}};
    // The margin of 8 is more than the kernel's radius of 6. A Fourier convolution wraps around at
    // the block's edges, and with less margin that would reach the tile.
    const IntRect padded = fftBlockRect(tile, 8);
    Plane in = randomPlane(padded, 5);
    for (int y = padded.top; y < padded.bottom; ++y)
        for (int x = padded.left; x < padded.right; ++x)
            *in->pixelPtr(x, y) *= 0.5f; // keep below the clamp
    Plane out = plane(tile);
    Plane depth = plane(padded, 0.0f);
    const float centre[2] = {0.0f, 0.0f};
    zoomTwistConvolution({in}, {out}, kernel, *depth, centre, 0.0f, nullptr, nullptr);
    for (int y = tile.top; y < tile.bottom; ++y)
        for (int x = tile.left; x < tile.right; ++x)
            ASSERT_NEAR(*out->pixelPtr(x, y), directDisc(*in, kernel, 0.0f, x, y), 2e-5) << x << "," << y;
}

TEST(LayeredDepthConvolution, LayersSelectAndBlendByDepth)
{
    const IntRect tile(0, 0, 32, 16);
    ApertureKernel kernel;
    createApertureKernel(QStringLiteral("Internal&Circle"), 5.0f, 0, 0, 0, 0, false, kernel);
    kernel.depthLayers = {{5.0f, 0.0f}, {0.0f, 1.0f}};
    const IntRect padded = fftBlockRect(tile, 6);
    Plane in = randomPlane(padded, 9);
    Plane out = plane(tile);
    // Left half blurred fully, right half sharp, one column half way.
    Plane depth = plane(padded, 0.0f);
    // Column 16 lies midway between the depths of the two layers, so it must come out as the mean
    // of the blurred and the sharp value.
    for (int y = padded.top; y < padded.bottom; ++y)
        for (int x = 16; x < padded.right; ++x)
            *depth->pixelPtr(x, y) = x == 16 ? 0.5f : 1.0f;
    layeredDepthConvolution({in}, {out}, kernel, *depth, nullptr, nullptr);
    for (int y = 0; y < 16; ++y) {
        // The reference sums over the input whatever its depth. Layers are blurred whole and mixed
        // afterwards by the depth of the output pixel, so sharp neighbours do add to a blurred
        // one.
        EXPECT_NEAR(*out->pixelPtr(8, y), directDisc(*in, kernel, 0.0f, 8, y), 2e-5);
        EXPECT_NEAR(*out->pixelPtr(24, y), *in->pixelPtr(24, y), 2e-5);
        const double half = 0.5 * directDisc(*in, kernel, 0.0f, 16, y) + 0.5 * *in->pixelPtr(16, y);
        EXPECT_NEAR(*out->pixelPtr(16, y), half, 2e-5);
    }
}

TEST(LayeredDepthConvolution, EqualDepthsDoNotDivideByZero)
{
    const IntRect r(0, 0, 16, 16);
    Plane out = plane(r, 0.25f);
    Plane depth = plane(r, 0.5f);
    *depth->pixelPtr(3, 3) = 0.7f;
    FftPlan planObj;
    planObj.create(r, r, 0, 0);
    auto b = planObj.makeBuffer();
    for (int y = 0; y < b->fftHeight(); ++y)
        for (int x = 0; x < b->fftWidth(); ++x)
            b->row(y)[x] = 1.0f;
    // Both depth limits are 0.5, so the ramp between them has no width and must act as a step. A
    // pixel at 0.5 keeps its 0.25, and the one at 0.7 takes the layer's 1.0 in full.
    blendByDepth(*out, *b, 1.0f, 0.5f, 0.5f, *depth);
    EXPECT_EQ(*out->pixelPtr(0, 0), 0.25f);
    EXPECT_EQ(*out->pixelPtr(3, 3), 1.0f);
}

TEST(DepthWeightedBlur, AllSharpKeepsChannelsAllBlurredEqualsPlainBlur)
{
    const IntRect tile(0, 0, 24, 24);
    const IntRect padded = fftBlockRect(tile, 8);
    for (float d : {1.0f, 0.0f}) {
        ApertureKernel kernel;
        createApertureKernel(QStringLiteral("Internal&Circle"), 6.0f, 0, 0, 0, 0, false, kernel);
        Plane depth = plane(padded, d);
        kernel.computeDepthLayers(*depth, 1.0f);
        // Two equal planes from one seed: the blur is given its own, so the reference and the
        // final blend read the original picture.
        Plane sharp = randomPlane(padded, 21);
        Plane work = randomPlane(padded, 21);
        Plane out = plane(tile);
        SingleChannelImage<float> weight(padded);
        const float centre[2] = {12, 12};
        // This also fills the weight plane that the blend after it reads, so the two calls cannot
        // be swapped.
        depthWeightedBlur({work}, {out}, kernel, *depth, weight, centre, 0.0f, nullptr, nullptr);
        focusBlend({sharp}, {out}, weight);
        for (int y = 4; y < 20; y += 5)
            for (int x = 4; x < 20; x += 5) {
                const double expected = d == 1.0f ? *sharp->pixelPtr(x, y) : directDisc(*sharp, kernel, 0.0f, x, y);
                EXPECT_NEAR(*out->pixelPtr(x, y), expected, 1e-4) << d << " " << x << "," << y;
            }
    }
    // The weight is the share of the blurred picture: 1 at depth 0.5, half at 0.95 and 0 in full
    // focus.
    EXPECT_NEAR(focusWeight(0.95f), 0.5f, 1e-3f);
    EXPECT_EQ(focusWeight(1.0f), 0.0f);
    EXPECT_EQ(focusWeight(0.5f), 1.0f);
}

TEST(SectorWeights, TentsSumToOneOverLayersAndSectors)
{
    const IntRect r(0, 0, 20, 20);
    Plane depth = plane(r);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            *depth->pixelPtr(x, y) = float(x) / 19.0f;
    Plane angles = plane(r);
    // The centre falls between pixels, so none lies on it, where the angle would have no meaning.
    fillAngleMap(*angles, 9.5f, 9.5f);
    const float d[3] = {0.0f, 0.5f, 1.0f};
    const int sectors = 4;
    // Four sectors share half a turn, so m is 45 degrees and opposite directions belong to the
    // same sector.
    const float m = float(3.141592654 / sectors);
    Plane total = plane(r, 0.0f);
    for (int i = 0; i < 3; ++i) {
        // The four numbers are where the weight starts to rise, where it is full, where it starts
        // to fall and where it is zero again. The middle layer is {0, 0.5, 0.5, 1}; at depth 0.25
        // it gives one half and the first layer the other. The outer layers are extended past 0
        // and 1 so that the ends keep full weight.
        const float range[4] = {i == 0 ? -1.0f : d[i - 1], i == 0 ? 0.0f : d[i], i < 2 ? d[i] : 100.0f,
                                i < 2 ? d[i + 1] : 101.0f};
        for (int k = 0; k < sectors; ++k) {
            // Each tent reaches to its neighbours' peaks. The first begins at -m / 2 and the last
            // ends at π + m / 2, so their sum is 1 only if angles half a turn apart count as
            // equal.
            const float o = float(k) * m + 0.5f * m;
            const float sector[4] = {o - m, o, o, o + m};
            Plane w = plane(r);
            sectorWeights(range, sector, *depth, *angles, *w);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    *total->pixelPtr(x, y) += *w->pixelPtr(x, y);
        }
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_NEAR(*total->pixelPtr(x, y), 1.0f, 1e-4f) << x << "," << y;
}

TEST(HighlightBoost, KneeAndDepth)
{
    const IntRect r(0, 0, 4, 1);
    Plane c = plane(r);
    *c->pixelPtr(0, 0) = 0.9f;  // below the knee
    *c->pixelPtr(1, 0) = 0.96f; // middle of the knee
    *c->pixelPtr(2, 0) = 1.0f;  // above
    *c->pixelPtr(3, 0) = 1.0f;  // above but in focus
    Plane depth = plane(r, 0.0f);
    *depth->pixelPtr(3, 0) = 1.0f;
    // The full factor is 21, reached at 1.0. At 0.96 the extra 20 counts with 0.5625, so the value
    // is 0.96 * 12.25 = 11.76. A sharp pixel keeps its value however bright it is.
    boostHighlights({c}, *depth, 0.96f, 0.05f, 21.0f);
    EXPECT_FLOAT_EQ(*c->pixelPtr(0, 0), 0.9f);
    EXPECT_NEAR(*c->pixelPtr(1, 0), 0.96f * (1.0f + 20.0f * 0.5625f), 1e-4f);
    EXPECT_FLOAT_EQ(*c->pixelPtr(2, 0), 21.0f);
    EXPECT_FLOAT_EQ(*c->pixelPtr(3, 0), 1.0f);
}

TEST(RecursiveGaussian, TableOfSigmas)
{
    const IntRect r(0, 0, 20, 12);
    // The list spans both ways of filtering: 0.3 is done directly and 1.0 recursively. A flat
    // image must stay flat in either, up to its borders.
    for (float sigma : {0.005f, 0.3f, 0.5f, 1.0f, 3.0f, 10.0f}) {
        SingleChannelImage<float> img(r);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                *img.pixelPtr(x, y) = 0.7f;
        EXPECT_EQ(gaussianBlur(img, sigma, true, nullptr, nullptr, 0.0, 1.0).code(), 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_NEAR(*img.pixelPtr(x, y), 0.7f, 1e-4f) << sigma;
    }
    // Zero edges darken a constant image towards its borders.
    SingleChannelImage<float> img(r);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            *img.pixelPtr(x, y) = 1.0f;
    gaussianBlur(img, 2.0f, false, nullptr, nullptr, 0.0, 1.0);
    EXPECT_LT(*img.pixelPtr(0, 0), *img.pixelPtr(10, 6));
    // A 3-pixel-wide image is left alone by the recursive filter.
    SingleChannelImage<float> narrow(IntRect(0, 0, 3, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x)
            *narrow.pixelPtr(x, y) = float(x);
    gaussianBlur(narrow, 1.0f, true, nullptr, nullptr, 0.0, 1.0);
    // Columns holding 0, 1 and 2 would be drawn together by any real blur, so exact equality shows
    // that nothing was filtered.
    EXPECT_EQ(*narrow.pixelPtr(0, 5), 0.0f);
    EXPECT_EQ(*narrow.pixelPtr(2, 5), 2.0f);
    // An impulse spreads with unit gain.
    SingleChannelImage<float> imp(IntRect(0, 0, 41, 41));
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            *imp.pixelPtr(x, y) = (x == 20 && y == 20) ? 1.0f : 0.0f;
    // The impulse is 20 pixels, or 10 sigma, from the borders, so no weight is lost there and the
    // sum must stay 1.
    gaussianBlur(imp, 2.0f, true, nullptr, nullptr, 0.0, 1.0);
    double sum = 0.0;
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            sum += *imp.pixelPtr(x, y);
    EXPECT_NEAR(sum, 1.0, 1e-3);
    // The peak of a two-dimensional Gaussian is 1 / (2π * sigma²), here about 0.0398. The
    // recursive filter only approximates it, hence a tolerance of a tenth.
    EXPECT_NEAR(*imp.pixelPtr(20, 20), 1.0 / (2 * 3.14159265 * 4), 4e-3);
}

TEST(RecursiveGaussian, AbortThrowsOnRecursivePathReturnsOneOnDirectPath)
{
    SingleChannelImage<float> img(IntRect(0, 0, 16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            *img.pixelPtr(x, y) = 0.0f;
    CountingAbort abort;
    abort.abortAfter = 0;
    // The two paths report an abort differently: the recursive one throws, the direct one returns
    // 1. A caller has to deal with both.
    EXPECT_THROW(gaussianBlur(img, 1.0f, true, &abort, nullptr, 0.0, 1.0), RenderAbortException);
    EXPECT_EQ(gaussianBlur(img, 0.3f, true, &abort, nullptr, 0.0, 1.0).code(), 1);
}

TEST(SelectionEdgeSmoothing, FlatSelectionOnlyRoundTripsGamma)
{
    const IntRect r(0, 0, 16, 16);
    // A selection that is 1 everywhere has no edge to smooth, so only the way to gamma 2.2 and
    // back is left. It turns the negative pixel into 0.
    Plane out = randomPlane(r, 4);
    *out->pixelPtr(2, 2) = -0.5f;
    // The filter works in place, so the old values are copied first.
    Plane before = plane(r);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            *before->pixelPtr(x, y) = *out->pixelPtr(x, y);
    Plane sel = plane(r, 1.0f);
    smoothSelectionEdge({out}, *sel, 1.0f, 2.2f, nullptr, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_NEAR(*out->pixelPtr(x, y), std::max(0.0f, *before->pixelPtr(x, y)), 1e-5f);
}

TEST(BokehGrain, SharpPixelsUntouchedFieldBoundedAndDeterministic)
{
    // Two fields with equal arguments must agree at every point, and no value may exceed the
    // amplitude of 0.05.
    FBMField<float> a(123, 0.05f, 3.0f), b(123, 0.05f, 3.0f);
    EXPECT_EQ(a.octaveCount, 5);
    EXPECT_NEAR(a.octaveAmplitudes[0], 0.52660f, 1e-4f);
    for (int i = 0; i < 2000; ++i) {
        const float v = a.value(i * 7, i * 3);
        ASSERT_EQ(v, b.value(i * 7, i * 3));
        ASSERT_LE(std::fabs(v), 0.05f);
    }
    const IntRect r(0, 0, 40, 1); // one row: progress must reach 1, not 0/0
    Plane p = plane(r, 0.25f);
    Plane depth = plane(r, 0.0f);
    // The left half is in focus and must not get any grain.
    for (int x = 0; x < 20; ++x)
        *depth->pixelPtr(x, 0) = 1.0f;
    struct Last : ProgressUpdateSink
    {
        // Starts at -1, so a run that never reports progress fails the check as well.
        double last = -1;
        void update(double v) override { last = v; }
    } sink;
    applyBokehGrain({p}, 1, *depth, 1.0f, 0.5f, 20.0f, 1000.0f, 2.2f, 7, &sink, nullptr);
    EXPECT_EQ(sink.last, 1.0);
    bool changed = false;
    for (int x = 0; x < 20; ++x)
        EXPECT_NEAR(*p->pixelPtr(x, 0), 0.25f, 1e-6f);
    // One changed pixel is enough, because the noise may be close to zero at some of them.
    for (int x = 20; x < 40; ++x)
        changed |= std::fabs(*p->pixelPtr(x, 0) - 0.25f) > 1e-4f;
    EXPECT_TRUE(changed);
}
