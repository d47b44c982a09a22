/*
 * Checks the transform pair, the size helper and the padding helpers behind FFT convolution of
 * image blocks. The plan is created first, and its buffers come from makeBuffer. A buffer is
 * loaded or cleared and filled, taken forward, optionally multiplied with another spectrum of the
 * same plan, then taken backward and read in place. Expected values come from the input, a direct
 * sum or small hand-worked cases.
 */
#include "render/lensblur/FftPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

void fillRandom(SingleChannelImage<float>& img, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int y = img.rect.top; y < img.rect.bottom; ++y)
        for (int x = img.rect.left; x < img.rect.right; ++x)
            *img.pixelPtr(x, y) = dist(gen);
}

// Takes image coordinates; buffer rows and columns count from zero at the block's top left corner,
// hence the subtraction.
float at(const FftBuffer& b, int x, int y)
{
    return b.row(y - b.block().top)[x - b.block().left];
}

} // namespace

TEST(FftPlan, RoundTripReturnsInputForOddAndEvenSizes)
{
    const int sizes[][2] = {{16, 16}, {17, 9}, {33, 48}, {67, 31}, {1, 5}};
    for (const auto& s : sizes) {
        // The origin is off zero, with a negative top, so load and read-back must both honour the
        // block's offset.
        const IntRect block(3, -2, 3 + s[0], -2 + s[1]);
        SingleChannelImage<float> img(block);
        fillRandom(img, unsigned(s[0] * 100 + s[1]));
        FftPlan plan;
        plan.create(block, block, 0, 0);
        EXPECT_GE(plan.fftWidth(), s[0]);
        EXPECT_GE(plan.fftHeight(), s[1]);
        auto buf = plan.makeBuffer();
        buf->load(img);
        plan.forward(*buf);
        // The pair must restore the amplitude by itself, since no scale factor is applied here.
        plan.backward(*buf);
        for (int y = block.top; y < block.bottom; ++y)
            for (int x = block.left; x < block.right; ++x)
                ASSERT_NEAR(at(*buf, x, y), *img.pixelPtr(x, y), 1e-5f) << s[0] << "x" << s[1];
    }
}

TEST(FftPlan, GoodSizesHaveOnlySmallPrimeFactors)
{
    // 14 = 2 x 7 is accepted while 11 moves on to 12, so 7 is an allowed factor and 11 is not.
    // 1215 = 3^5 x 5 shows that odd sizes are allowed, and 0 gives 1.
    const int cases[][2] = {{0, 1}, {1, 1}, {11, 12}, {13, 14}, {16, 16}, {1072, 1080}, {1201, 1215}};
    for (const auto& c : cases)
        EXPECT_EQ(fftGoodSize(c[0]), c[1]) << c[0];
}

// The product in the spectrum must equal the cyclic convolution, and in the
// valid rectangle the linear one; a wrong layout or product breaks both.
TEST(FftPlan, ConvolutionEqualsDirectConvolutionInValidRect)
{
    const IntRect valid(10, 20, 10 + 37, 20 + 23);
    const int ex = 5, ey = 4;
    // 37 + 2 x 5 = 47 rounds to 48 and 23 + 2 x 4 = 31 to 32, so the block is (5, 16, 53, 48) and
    // holds every pixel the direct sum reads.
    const IntRect block = fftBlockRect(valid, ex, ey);
    SingleChannelImage<float> img(block);
    fillRandom(img, 7);
    // Asymmetric kernel so that a mirrored or transposed layout shows.
    float kernel[2 * 4 + 1][2 * 5 + 1];
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (auto& row : kernel)
        for (float& v : row)
            v = dist(gen);

    FftPlan plan;
    plan.create(block, valid, ex, ey);
    auto k = plan.makeBuffer();
    k->clear();
    for (int dy = -ey; dy <= ey; ++dy)
        for (int dx = -ex; dx <= ex; ++dx) {
            // Offset 0 sits in column 0 and negative offsets wrap to the far end: dx = -1 goes to
            // column fftWidth - 1. Without this the result would come out shifted.
            const int c = dx >= 0 ? dx : plan.fftWidth() + dx;
            const int r = dy >= 0 ? dy : plan.fftHeight() + dy;
            k->row(r)[c] = kernel[dy + ey][dx + ex];
        }
    auto b = plan.makeBuffer();
    b->load(img);
    plan.forward(*k);
    plan.forward(*b);
    multiplySpectra(*b, *k, *b);
    plan.backward(*b);
    for (int y = valid.top; y < valid.bottom; ++y)
        for (int x = valid.left; x < valid.right; ++x) {
            double direct = 0.0;
            for (int dy = -ey; dy <= ey; ++dy)
                for (int dx = -ex; dx <= ex; ++dx)
                    direct += double(kernel[dy + ey][dx + ex]) * double(*img.pixelPtr(x - dx, y - dy));
            ASSERT_NEAR(at(*b, x, y), direct, 1e-4) << x << "," << y;
        }
}

TEST(FftPlan, ImpulseSpectraKeepOrShiftTheImage)
{
    const IntRect block(0, 0, 15, 10); // odd width
    SingleChannelImage<float> img(block);
    fillRandom(img, 11);
    FftPlan plan;
    plan.create(block, block, 0, 0);
    // Make the transform extent equal to the block so the shift is cyclic
    // over the image itself.
    ASSERT_EQ(plan.fftWidth(), 15);
    ASSERT_EQ(plan.fftHeight(), 10);
    for (int shift : {0, 1}) {
        auto k = plan.makeBuffer();
        k->clear();
        // A single 1 in column s moves the image s pixels right, so shift 0 must return it
        // unchanged.
        k->row(0)[shift] = 1.0f;
        auto b = plan.makeBuffer();
        b->load(img);
        plan.forward(*k);
        plan.forward(*b);
        multiplySpectra(*b, *k, *b);
        plan.backward(*b);
        // With shift 1, x = 0 expects pixel 14. Adding 15 keeps the left operand of % from going
        // negative.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 15; ++x)
                ASSERT_NEAR(at(*b, x, y), *img.pixelPtr((x - shift + 15) % 15, y), 1e-5f);
    }
}

TEST(FftPlan, WrappedKernelSurvivesSizeRounding)
{
    // A block whose size is rounded up: a kernel drawn in wrap-around layout
    // over the block lands at the ends of the larger transform.
    const IntRect block(0, 0, 22, 13);
    SingleChannelImage<float> kernel(block);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 22; ++x)
            *kernel.pixelPtr(x, y) = 0.0f;
    *kernel.pixelPtr(21, 12) = 1.0f; // offset (-1, -1)
    FftPlan plan;
    plan.create(block, block, 1, 1);
    auto k = plan.makeBuffer();
    // A plain copy would leave the 1 in column 21, which a transform 24 wide, say, would read as
    // offset -3 instead of -1.
    k->loadWrapped(kernel);
    EXPECT_EQ(k->row(plan.fftHeight() - 1)[plan.fftWidth() - 1], 1.0f);
}

TEST(FftBlockRect, RoundsWidthAndHeightUpToSixteen)
{
    // 100 + 14 = 114 grows to 128 and 50 + 14 is already 64. Left and top keep the exact margin of
    // 7; the extra width goes to the right.
    EXPECT_EQ(fftBlockRect(IntRect(0, 0, 100, 50), 7, 7), IntRect(-7, -7, 121, 57));
    EXPECT_EQ(fftBlockRect(IntRect(5, 5, 5, 5), 0, 0), IntRect(5, 5, 5, 5));
}

TEST(MirrorPadOutside, ReflectsWithEdgeRepeatedUpToInnerExtent)
{
    SingleChannelImage<float> img(IntRect(0, 0, 7, 1));
    for (int x = 0; x < 7; ++x)
        *img.pixelPtr(x, 0) = -1.0f;
    *img.pixelPtr(2, 0) = 1;
    *img.pixelPtr(3, 0) = 2;
    *img.pixelPtr(4, 0) = 3;
    // Columns 2 to 4 hold 1, 2, 3. Column 1 repeats the edge value 1 and column 0 takes 2; on the
    // right, 3 then 2. A -1 left over would mark an unfilled pixel.
    mirrorPadOutside(img, IntRect(2, 0, 5, 1));
    const float expected[] = {2, 1, 1, 2, 3, 3, 2};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(*img.pixelPtr(x, 0), expected[x]) << x;

    // Margin wider than the inner extent: only IW pixels are filled.
    SingleChannelImage<float> wide(IntRect(0, 0, 1, 6));
    for (int y = 0; y < 6; ++y)
        *wide.pixelPtr(0, y) = -1.0f;
    *wide.pixelPtr(0, 4) = 5.0f;
    // The inner part is one row high, so just rows 3 and 5 take its 5 and rows 0 to 2 keep -1.
    mirrorPadOutside(wide, IntRect(0, 4, 1, 5));
    const float col[] = {-1, -1, -1, 5, 5, 5};
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(*wide.pixelPtr(0, y), col[y]) << y;
}
