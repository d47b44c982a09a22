/*
 * Checks resampleTo against stored reference results, small examples worked by hand and general
 * properties, such as constants staying constant and output staying in range. Images are built
 * from flat sample lists and read back in the same order, so whole results compare as vectors. The
 * later tests go below resampleTo, to the Lanczos weights and to requiredSourceRect, which tells a
 * tile how much source it must see to match the whole image.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/core/Image.h"
#include "base/core/RegionCopy.h"
#include "base/core/ResampleFilter.h"
#include "base/core/VxImageBuffer.h"

namespace {
#include "data/Reference.inc"

// Fills the image row by row, pixel by pixel, sample by sample; once the list runs out the rest is
// 0, so an empty list gives a cleared image. With alpha a pixel takes one value more than
// channels: a 2 by 2 image of 3 channels then needs 16.
template <typename T>
std::unique_ptr<Image<T>> makeImage(const IntRect& rect, int channels, const std::vector<int>& values,
                                    bool alpha = false, int alphaLast = 1)
{
    auto image = std::make_unique<Image<T>>(PixelFormat(0, channels, alpha, 2.2f, 0, 9999, 1, alphaLast), rect);
    std::memset(image->data, 0, size_t(image->byteCount()));
    size_t k = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int s = 0; s < image->pixelStep; ++s)
                image->pixelPtr(x, y)[s] = static_cast<T>(k < values.size() ? values[k++] : 0);
    return image;
}

template <typename T>
std::vector<int> samplesOf(const Image<T>& image)
{
    std::vector<int> out;
    for (int y = image.rect.top; y < image.rect.bottom; ++y)
        for (int x = image.rect.left; x < image.rect.right; ++x)
            for (int s = 0; s < image.pixelStep; ++s)
                out.push_back(image.pixelPtr(x, y)[s]);
    return out;
}

template <typename T>
std::vector<int> resampleCase(const ResampleCase& c)
{
    auto src = makeImage<T>(IntRect(0, 0, c.sw, c.sh), 3, c.source);
    auto dst = makeImage<T>(IntRect(0, 0, c.dw, c.dh), 3, {});
    dst->resampleTo(*src, src->rect, dst->rect, c.code);
    return samplesOf(*dst);
}

std::vector<int> constant(size_t n, int v)
{
    return std::vector<int>(n, v);
}
} // namespace

TEST(Resample, MatchesTheIndependentReference)
{
    // Without this an empty table would let the loop below pass with nothing compared.
    ASSERT_FALSE(kResampleCases.empty());
    for (const ResampleCase& c : kResampleCases) {
        const std::vector<int> got = c.bytes == 1 ? resampleCase<unsigned char>(c) : resampleCase<unsigned short>(c);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Exact, but on a rounding tie either neighbour is right.
            ASSERT_LE(std::abs(got[i] - c.expected[i]), c.tolerance[i])
                << "code " << c.code << ", " << c.bytes << " bytes, " << c.sw << "x" << c.sh << " to " << c.dw << "x"
                << c.dh << ", sample " << i;
        }
    }
}

TEST(Resample, NearestNeighbourWorkedExamples)
{
    const std::vector<int> two = {1, 2, 3, 4};
    auto src = makeImage<unsigned char>(IntRect(0, 0, 2, 2), 1, two);
    auto dst = makeImage<unsigned char>(IntRect(0, 0, 4, 4), 1, {});
    dst->resampleTo(*src, src->rect, dst->rect, NearestClamped);
    EXPECT_EQ(samplesOf(*dst), (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    std::vector<int> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(i);
    auto big = makeImage<unsigned char>(IntRect(0, 0, 4, 4), 1, sixteen);
    auto small = makeImage<unsigned char>(IntRect(0, 0, 2, 2), 1, {});
    // Destination pixel 0 is centred at 0.5 * 2 = 1.0, on the border between source columns 0 and
    // 1. Taking column 1, and likewise row 1, gives 1 * 4 + 1 = 5.
    small->resampleTo(*big, big->rect, small->rect, NearestClamped);
    EXPECT_EQ(samplesOf(*small), (std::vector<int>{5, 7, 13, 15})); // ties go to the higher column
}

TEST(Resample, NearestClampsIntoTheSourceRectangle)
{
    // The buffer has pixels left of the source rectangle; code 0 must not use
    // them, code 5 may.
    std::vector<int> values;
    // Columns 0 and 1 hold 200, the rest 10: a single 200 in the result would show a read left of
    // column 2.
    for (int i = 0; i < 8 * 2; ++i)
        values.push_back(i % 8 < 2 ? 200 : 10);
    auto src = makeImage<unsigned char>(IntRect(0, 0, 8, 2), 1, values);
    auto dst = makeImage<unsigned char>(IntRect(0, 0, 12, 2), 1, {});
    dst->resampleTo(*src, IntRect(2, 0, 8, 2), IntRect(0, 0, 12, 2), NearestClamped);
    EXPECT_EQ(samplesOf(*dst), constant(24, 10));

    // Code 5 with equal buffer rectangles copies, whatever the call's rectangles say.
    auto same = makeImage<unsigned char>(IntRect(0, 0, 8, 2), 1, {});
    // Both buffers are (0, 0)-(8, 2), which is all that counts here; the 3 by 3 and 7 by 7
    // rectangles would otherwise ask for scaling.
    same->resampleTo(*src, IntRect(0, 0, 3, 3), IntRect(0, 0, 7, 7), NearestFast);
    EXPECT_EQ(samplesOf(*same), values);
}

TEST(Resample, InvertedDestinationMirrors)
{
    // The overlay layers flip a texture by passing an inverted rectangle with code 0.
    auto src = makeImage<unsigned char>(IntRect(0, 0, 4, 2), 3,
                                        {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8});
    auto flipX = makeImage<unsigned char>(IntRect(0, 0, 4, 2), 3, {});
    // Left 4 and right 0 are swapped, so destination column 0 reads source column 3.
    flipX->resampleTo(*src, src->rect, IntRect(4, 0, 0, 2), NearestClamped);
    EXPECT_EQ(samplesOf(*flipX),
              (std::vector<int>{4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 8, 8, 8, 7, 7, 7, 6, 6, 6, 5, 5, 5}));
    auto flipY = makeImage<unsigned char>(IntRect(0, 0, 4, 2), 3, {});
    flipY->resampleTo(*src, src->rect, IntRect(0, 2, 4, 0), NearestClamped);
    EXPECT_EQ(samplesOf(*flipY),
              (std::vector<int>{5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
    // Mirrored and scaled at once.
    auto wide = makeImage<unsigned char>(IntRect(0, 0, 8, 2), 3, {});
    wide->resampleTo(*src, src->rect, IntRect(8, 0, 0, 2), NearestClamped);
    EXPECT_EQ(samplesOf(*wide)[0], 4);
    EXPECT_EQ(samplesOf(*wide)[21], 1);
}

// A bad code must be noticed before the first write, as the destination has to keep its 7s.
// NoFilter is different: it is accepted, returns normally and also writes nothing.
TEST(Resample, UnknownCodesThrowAndLeaveTheDestination)
{
    auto src = makeImage<unsigned char>(IntRect(0, 0, 4, 4), 3, constant(48, 90));
    for (int code : {8, -1, 100}) {
        auto dst = makeImage<unsigned char>(IntRect(0, 0, 2, 2), 3, constant(12, 7));
        EXPECT_THROW(dst->resampleTo(*src, src->rect, dst->rect, code), std::invalid_argument) << code;
        EXPECT_EQ(samplesOf(*dst), constant(12, 7));
    }
    auto dst = makeImage<unsigned char>(IntRect(0, 0, 2, 2), 3, constant(12, 7));
    EXPECT_NO_THROW(dst->resampleTo(*src, src->rect, dst->rect, NoFilter));
    EXPECT_EQ(samplesOf(*dst), constant(12, 7));
}

// Tries one ground for refusal at a time: float samples, mixed sample sizes, alpha on one side
// only, and an empty source rectangle. Where the destination is read back, it must be unchanged.
TEST(Resample, RefusesWhatItCannotDo)
{
    Image<float> f(PixelFormat(0, 3, false), IntRect(0, 0, 4, 4));
    std::memset(f.data, 0, size_t(f.byteCount()));
    Image<float> g(PixelFormat(0, 3, false), IntRect(0, 0, 2, 2));
    g.samples()[0] = 5.0f;
    EXPECT_THROW(g.resampleTo(f, f.rect, g.rect, Lanczos3), std::exception);
    EXPECT_EQ(g.samples()[0], 5.0f);

    auto src8 = makeImage<unsigned char>(IntRect(0, 0, 4, 4), 3, constant(48, 1));
    auto dst16 = makeImage<unsigned short>(IntRect(0, 0, 2, 2), 3, constant(12, 3));
    EXPECT_THROW(dst16->resampleTo(*src8, src8->rect, dst16->rect, NearestClamped), std::invalid_argument);
    auto rgba = makeImage<unsigned char>(IntRect(0, 0, 2, 2), 3, constant(16, 3), true);
    EXPECT_THROW(rgba->resampleTo(*src8, src8->rect, rgba->rect, Cubic), std::invalid_argument);
    EXPECT_EQ(samplesOf(*rgba), constant(16, 3));
    auto dst = makeImage<unsigned char>(IntRect(0, 0, 2, 2), 3, constant(12, 3));
    EXPECT_THROW(dst->resampleTo(*src8, IntRect(0, 0, 0, 4), dst->rect, Lanczos3), std::invalid_argument);
}

// Holds only if the weights used for a pixel add up to 1, at the borders too; one step of rounding
// is allowed. The sizes cover reducing, enlarging and, with 9 by 8, a change in height alone.
TEST(Resample, ConstantStaysConstantForEveryCode)
{
    for (int code : {0, 1, 2, 3, 4, 5, 7}) {
        auto src = makeImage<unsigned short>(IntRect(0, 0, 9, 7), 3, constant(9 * 7 * 3, 12345));
        for (const IntRect& d : {IntRect(0, 0, 4, 3), IntRect(0, 0, 20, 15), IntRect(0, 0, 9, 8)}) {
            auto dst = makeImage<unsigned short>(d, 3, {});
            dst->resampleTo(*src, src->rect, dst->rect, code);
            for (int v : samplesOf(*dst))
                ASSERT_NEAR(v, 12345, 1) << "code " << code;
        }
    }
}

TEST(Resample, TinySourcesAreReadInBoundsWithoutNaN)
{
    // Sources smaller than a kernel's window: 1, 2 and 3 pixels, both ways.
    for (int code : {0, 1, 2, 3, 4, 5, 7}) {
        for (int w : {1, 2, 3, 5}) {
            for (int h : {1, 2, 3}) {
                auto src = makeImage<unsigned char>(IntRect(0, 0, w, h), 3, constant(size_t(w * h * 3), 77));
                for (const IntRect& d : {IntRect(0, 0, 1, 1), IntRect(0, 0, 7, 6), IntRect(0, 0, 2, 1)}) {
                    // Equal sizes need no filter, so they would test nothing here.
                    if (d.width() == w && d.height() == h)
                        continue;
                    auto dst = makeImage<unsigned char>(d, 3, {});
                    dst->resampleTo(*src, src->rect, dst->rect, code);
                    // The match is exact because rounding to whole samples absorbs small float
                    // errors.
                    for (int v : samplesOf(*dst))
                        ASSERT_EQ(v, 77) << "code " << code << " from " << w << "x" << h;
                }
            }
        }
    }
    // Code 1 on a source 3 pixels wide is code 0.
    std::vector<int> ramp;
    for (int i = 0; i < 3 * 5; ++i)
        ramp.push_back(i * 10);
    auto src = makeImage<unsigned char>(IntRect(0, 0, 3, 5), 1, ramp);
    auto a = makeImage<unsigned char>(IntRect(0, 0, 7, 9), 1, {});
    auto b = makeImage<unsigned char>(IntRect(0, 0, 7, 9), 1, {});
    a->resampleTo(*src, src->rect, a->rect, Triangle);
    b->resampleTo(*src, src->rect, b->rect, NearestClamped);
    EXPECT_EQ(samplesOf(*a), samplesOf(*b));
}

TEST(Resample, OutputIsClampedToTheSampleRange)
{
    // A hard edge overshoots with Lanczos: 16-bit clamps at 32768, not 65535.
    std::vector<int> edge;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            edge.push_back(x < 4 ? 0 : 32768);
    auto src = makeImage<unsigned short>(IntRect(0, 0, 8, 4), 1, edge);
    auto dst = makeImage<unsigned short>(IntRect(0, 0, 19, 4), 1, {});
    dst->resampleTo(*src, src->rect, dst->rect, Lanczos3);
    int highest = 0, lowest = 70000;
    for (int v : samplesOf(*dst)) {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    EXPECT_EQ(highest, 32768);
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(clampSample<unsigned short>(40000.0f), 32768);
    EXPECT_EQ(clampSample<unsigned char>(254.5f), 255);
    EXPECT_EQ(clampSample<unsigned char>(254.49f), 254);
    // Converting a NaN or a negative float like this one straight to an unsigned type is undefined
    // in C++, so both must become 0 first.
    EXPECT_EQ(clampSample<unsigned char>(-3.0f), 0);
    EXPECT_EQ(clampSample<unsigned char>(std::nanf("")), 0);
}

TEST(Resample, LanczosTapsAndWeights)
{
    struct Case
    {
        float ratio;
        int size;
        int taps;
    };
    // The ratio is source size over destination size. Reducing by 2 takes 4 * 2 = 8 taps, 1.3
    // takes 6, and enlarging by 2 still takes 4. When reducing, the count also has to fit the
    // source: with 5 pixels 8 taps become 4, with 1 pixel 0.
    const Case cases[] = {{0.5f, 100, 4},  {1.0f, 100, 4}, {1.3f, 100, 6}, {2.0f, 100, 8},
                          {3.0f, 100, 12}, {2.0f, 5, 4},   {2.0f, 1, 0},   {0.25f, 1, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(lanczosTapCount(3, c.ratio, c.size), c.taps) << c.ratio << " " << c.size;

    const std::shared_ptr<float> table = makeLanczosTable(3);
    EXPECT_EQ(table.get()[0], 1.0f);
    EXPECT_EQ(table.get()[8191], 0.0f);

    // Enlarging, a position right on source pixel 5: taps at 1, 0, 1 weigh
    // about -0.135, 1, -0.135 before and -0.185, 1.370, -0.185 after
    // normalisation.
    const IntRect source(0, 0, 11, 1);
    const IntRect dest(0, 0, 21, 1); // maps column 10 to 5.0
    const ResampleMapping map(IntRect(0, 0, 11, 1), IntRect(0, 0, 22, 1));
    (void)dest;
    SingleChannelImage<float> h(IntRect(0, 0, 4, 1));
    SingleChannelImage<float> v(IntRect(0, 0, 4, 1));
    std::vector<int> firstColumn, firstRow;
    // A destination column whose source position is exactly 5.
    ResampleMapping exact = map;
    exact.sx = 0.5f;
    exact.dstCX = 10.0f;
    exact.srcCX = 5.0f;
    computeLanczosWeights(IntRect(10, 0, 11, 1), source, 4, 4, table.get(), exact, h, v, firstColumn, firstRow);
    // The four taps are columns 3 to 6. Column 3 lies at distance 2, where the kernel has faded to
    // zero, and column 5 is the centre.
    EXPECT_EQ(firstColumn[0], 3);
    const float* w = h.samples();
    EXPECT_NEAR(w[0], 0.0f, 1e-6f);
    EXPECT_NEAR(w[1], -0.1853f, 1e-3f);
    EXPECT_NEAR(w[2], 1.3706f, 1e-3f);
    EXPECT_NEAR(w[3], -0.1853f, 1e-3f);

    // Near the left edge a tap outside lands on the mirrored column inside.
    exact.srcCX = 0.25f;
    // Around 0.25 the taps would be columns -1 to 2, but the window must not start outside the
    // source, so it begins at 0 and covers 0 to 3.
    computeLanczosWeights(IntRect(10, 0, 11, 1), source, 4, 4, table.get(), exact, h, v, firstColumn, firstRow);
    EXPECT_EQ(firstColumn[0], 0);
    float sum = 0;
    for (int k = 0; k < 4; ++k)
        sum += w[k];
    // Folding must keep the total at 1, or pixels at the edge would turn darker or brighter.
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_LT(w[1], 0.0f); // column 1 took the weight of column -1 as well
    EXPECT_LT(w[1], w[3]);

    // The second argument is the last valid index, not the count: 10 reflects about 9 to 2 * 9 -
    // 10 = 8. For -3 with last index 1 the reflection is 3, still outside, hence the clamp to 1.
    EXPECT_EQ(mirrorIndex(-1, 9), 1);
    EXPECT_EQ(mirrorIndex(10, 9), 8);
    EXPECT_EQ(mirrorIndex(4, 9), 4);
    EXPECT_EQ(mirrorIndex(-3, 1), 1); // beyond one reflection: clamped
    EXPECT_EQ(mirrorIndex(5, 0), 0);
}

// Tiles are computed on separate threads, each reading a view of just the source part that
// requiredSourceRect names. The results must be identical, not merely close, or seams could show
// between tiles.
TEST(Resample, TilesThroughViewsMatchTheWholeImage)
{
    const IntRect srcRect(0, 0, 61, 47);
    const IntRect dstRect(0, 0, 23, 17);
    std::vector<int> values;
    for (int i = 0; i < 61 * 47 * 3; ++i)
        values.push_back((i * 7919) % 32769);
    auto src = makeImage<unsigned short>(srcRect, 3, values);
    for (int code : {0, 2, 3, 7}) {
        auto whole = makeImage<unsigned short>(dstRect, 3, {});
        whole->resampleTo(*src, srcRect, dstRect, code);
        auto tiled = makeImage<unsigned short>(dstRect, 3, {});
        std::vector<std::thread> workers;
        for (const IntRect& tile : dstRect.splitIntoTiles(6)) {
            // tile is captured by value since the loop variable may be gone before the thread
            // runs. The threads share the images without a lock because each writes only its own
            // tile.
            workers.emplace_back([&, tile] {
                const IntRect need = tile.requiredSourceRect(srcRect, dstRect, code);
                const VxImageBuffer sourceView(*src, need);
                VxImageBuffer destView(*tiled, tile);
                // The full rectangles, not the tile's, are passed on: they fix the mapping, so
                // each tile samples at the same positions as the whole image.
                destView.resampleTo(sourceView, srcRect, dstRect, code);
            });
        }
        for (std::thread& t : workers)
            t.join();
        EXPECT_EQ(samplesOf(*tiled), samplesOf(*whole)) << "code " << code;
    }
}

TEST(Resample, RequiredSourceRect)
{
    const IntRect s(0, 0, 100, 80);
    EXPECT_EQ(s.requiredSourceRect(s, s, NearestClamped), s);
    EXPECT_EQ(IntRect(10, 10, 20, 20).requiredSourceRect(IntRect(0, 0, 100, 100), IntRect(0, 0, 100, 100), NoFilter),
              IntRect(9, 9, 21, 21));
    // Unlike resampleTo, an unknown code is no error here; it gets the same margin of 1 as
    // NoFilter.
    EXPECT_EQ(IntRect(10, 10, 20, 20).requiredSourceRect(IntRect(0, 0, 100, 100), IntRect(0, 0, 100, 100), 42),
              IntRect(9, 9, 21, 21));
    // Reducing by 2 with Lanczos: 8 taps, support 4, grown by 5.
    const IntRect need =
        IntRect(10, 10, 20, 20).requiredSourceRect(IntRect(0, 0, 200, 200), IntRect(0, 0, 100, 100), Lanczos3);
    // Columns 10 to 20 map to 20 to 40. The left edge is 20 - 5 = 15; the right edge is 46, one
    // past 40 + 5.
    EXPECT_EQ(need, IntRect(15, 15, 46, 46));
    // A mirroring destination needs the same columns as the plain one.
    EXPECT_EQ(IntRect(0, 0, 50, 10).requiredSourceRect(IntRect(0, 0, 100, 10), IntRect(100, 0, 0, 10), NearestClamped),
              IntRect(47, 0, 100, 10)); // columns 50..99 and the margin
}
