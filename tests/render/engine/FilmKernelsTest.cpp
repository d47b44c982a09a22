/*
 * Checks the film look's arithmetic on images of one or two pixels, calling the kernels directly
 * instead of rendering through the pipeline. The tests go from hue bands and infrared factors to
 * the grey conversion built on such weights, then to the float work image with its clamping, alpha
 * and channel order, and last to the blur radius and the centre point text. Inputs are chosen so
 * that the expected values can be worked out by hand. Exact comparisons stand where the result
 * must be reproduced to the bit, tolerances where powers or divisions round.
 */
#include "EngineTestSupport.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/SingleChannelImage.h"
#include "params/FourCharCode.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/film/BlackAndWhiteConversion.h"
#include "render/film/CenterPoint.h"
#include "render/film/HueBands.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct NullSink : ProgressUpdateSink
{
    void update(double) override { }
};

// Runs the real conversion on a one-pixel float image and returns the grey, so a test can state a
// colour and its expected value in one line. The weights are read from the parameters on each
// call, which lets a test change a switch and ask again.
float greyOf(const MediaParams& params, float r, float g, float b)
{
    PixelFormat rgb(PixelFormat::ModelRGB, 3, false);
    PixelFormat grey(PixelFormat::ModelGray, 1, false);
    VxImageBuffer colour(rgb, IntRect(0, 0, 1, 1), 4);
    VxImageBuffer out(grey, IntRect(0, 0, 1, 1), 4);
    float* c = colour.samplesAt<float>(0, 0);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    MediaParams copy = params;
    DummyAbortTester tester;
    RenderContext ctx;
    ctx.params = &copy;
    ctx.abortTester = &tester;
    NullSink sink;
    ProgressRange range(sink, 0, 1);
    convertToBlackAndWhite(BlackAndWhiteWeights::fromParams(copy), tester, range, colour, out);
    return *out.samplesAt<float>(0, 0);
}

} // namespace

TEST(HueBandsTest, BandsAndSectors)
{
    HueBands red = decomposeHueBands(1, 0, 0);
    EXPECT_EQ(red.red, 1.0f);
    EXPECT_EQ(red.yellow, 0.0f);
    // Equal red and green maxima take the red branch: hue 1/6, sector 1.
    HueBands yellow = decomposeHueBands(1, 1, 0);
    EXPECT_EQ(yellow.yellow, 1.0f);
    EXPECT_EQ(yellow.red, 0.0f);
    // A colour without chroma belongs to no band, so band weights cannot alter a neutral.
    HueBands greyish = decomposeHueBands(0.4f, 0.4f, 0.4f);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(greyish.band(k), 0.0f);
    // Pure red has its whole response in the first weight: with that at 0, the five weights of 100
    // add nothing.
    const float blockRed[6] = {0, 100, 100, 100, 100, 100};
    EXPECT_EQ(stripResponse(red, blockRed), 0.0f);
}

TEST(HueBandsTest, InfraredFactors)
{
    // Strength 0 must leave both factors at exactly 1, even for a clearly coloured pixel.
    InfraredFactors none = infraredContrastFactors(0.2f, 0.8f, 0.1f, 0.0f);
    EXPECT_EQ(none.D, 1.0f);
    EXPECT_EQ(none.G, 1.0f);
    // Saturated blue of hue 0.60415 and green of hue 0.325 at strength 1.
    float r, g, b;
    const double hb = 0.60415 * 6.0; // blue maximum: hue = (r - g) + 4 with r = 0
    r = 0.0f;
    // Gives g = 4 - 3.6249 = 0.3751, so the hue is (0 - 0.3751 + 4) / 6 = 0.60415, where D falls
    // to 0.
    g = float(4.0 - hb);
    b = 1.0f;
    EXPECT_NEAR(infraredContrastFactors(r, g, b, 1.0f).D, 0.0f, 1e-3);
    const double hg = 0.325 * 6.0; // sector 1: g = 1, b = 0, r = 2 - hg
    // Here hg is 1.95 and r is 0.05; at this hue G reaches 3.
    EXPECT_NEAR(infraredContrastFactors(float(2.0 - hg), 1.0f, 0.0f, 1.0f).G, 3.0f, 1e-3);
    InfraredFactors neutral = infraredContrastFactors(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(neutral.D, 1.0f);
    EXPECT_EQ(neutral.G, 1.0f);
}

TEST(BlackAndWhiteConversionTest, DefaultWeights)
{
    // Untouched parameters supply the default weights. The six saturated colours each show one
    // band, and the neutral 0.3 must come through unchanged.
    MediaParams params;
    const struct
    {
        float r, g, b, grey;
    } cases[] = {{1, 0, 0, 0.5f}, {1, 1, 0, 0.9f}, {0, 1, 0, 0.4f},         {0, 1, 1, 0.5f},
                 {0, 0, 1, 0.1f}, {1, 0, 1, 0.6f}, {0.3f, 0.3f, 0.3f, 0.3f}};
    for (const auto& c : cases)
        EXPECT_NEAR(greyOf(params, c.r, c.g, c.b), c.grey, 1e-6) << c.r << c.g << c.b;
}

TEST(BlackAndWhiteConversionTest, WeightsSwitchesAndInfrared)
{
    MediaParams zero;
    zero.setValue(fourCharCode("BWcc"), QStringLiteral("0 0 0 0 0 0"));
    // With zero weights the grey is halfway between the largest and smallest channel: (0.8 + 0.2)
    // / 2 = 0.5.
    EXPECT_NEAR(greyOf(zero, 0.8f, 0.2f, 0.4f), 0.5f, 1e-6); // HSL lightness
    MediaParams off = zero;
    off.setValue(fourCharCode("CFen"), false);
    // Switching CFen off brings back the default greys although the zero weights are still stored.
    // Red gives 0.5 either way; yellow tells the two apart, with 0.9 against a lightness of 0.5.
    EXPECT_NEAR(greyOf(off, 1, 0, 0), 0.5f, 1e-6);
    EXPECT_NEAR(greyOf(off, 1, 1, 0), 0.9f, 1e-6);
    MediaParams bad;
    // Two numbers instead of six give the same grey as six zeros, not the default weights.
    bad.setValue(fourCharCode("BWcc"), QStringLiteral("10 20"));
    EXPECT_NEAR(greyOf(bad, 0.8f, 0.2f, 0.4f), 0.5f, 1e-6);
    MediaParams ir;
    ir.setValue(fourCharCode("IRco"), 100);
    EXPECT_LT(greyOf(ir, 0.2f, 0.45f, 1.0f), greyOf(MediaParams(), 0.2f, 0.45f, 1.0f));
    ir.setValue(fourCharCode("IRen"), false);
    // With the switch off, the strength of 100 must have no effect at all, hence the exact
    // comparison.
    EXPECT_EQ(greyOf(ir, 0.2f, 0.45f, 1.0f), greyOf(MediaParams(), 0.2f, 0.45f, 1.0f));
    // Each single space separates, so the double space encloses an empty field that counts as 0:
    // five written numbers fill six places.
    EXPECT_EQ(parseColorConverterText(QStringLiteral("1  2 3 4 5")), (std::array<double, 6>{1, 0, 2, 3, 4, 5}));
}

TEST(WorkImageTest, ConversionsAndClamping)
{
    PixelFormat rgb(PixelFormat::ModelRGB, 3, false);
    VxImageBuffer work(rgb, IntRect(0, 0, 2, 1), 4);
    float* w = work.samplesAt<float>(0, 0);
    // One value just below full scale, full scale itself, one above, one below zero, a NaN and a
    // middle value.
    const float in[6] = {0.999f, 1.0f, 1.5f, -0.2f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
    std::copy(in, in + 6, w);
    VxImageBuffer eight(rgb, IntRect(0, 0, 2, 1), 1);
    convertFromWorkImage(work, eight);
    const uint8_t* e = eight.samplesAt<uint8_t>(0, 0);
    // Conversion truncates: 0.999 * 255 = 254.745 gives 254, and 0.5 * 255 = 127.5 gives 127
    // below.
    EXPECT_EQ(e[0], 254);
    EXPECT_EQ(e[1], 255);
    EXPECT_EQ(e[2], 255);
    EXPECT_EQ(e[3], 0);
    // NaN ends up as black instead of an undefined integer conversion.
    EXPECT_EQ(e[4], 0);
    EXPECT_EQ(e[5], 127);
    // The conversion also clamps the work image in place, so the caller's floats have changed
    // afterwards.
    EXPECT_EQ(w[2], 1.0f);
    EXPECT_EQ(w[3], 0.0f);

    VxImageBuffer sixteen(rgb, IntRect(0, 0, 2, 1), 2);
    uint16_t* s = sixteen.samplesAt<uint16_t>(0, 0);
    const uint16_t levels[6] = {32768, 16384, 0, 1, 32767, 100};
    std::copy(levels, levels + 6, s);
    convertToWorkImage(sixteen, work);
    EXPECT_EQ(w[0], 1.0f);
    EXPECT_EQ(w[1], 0.5f);
    VxImageBuffer back(rgb, IntRect(0, 0, 2, 1), 2);
    convertFromWorkImage(work, back);
    // Full scale is 32768, a power of two, so these levels are exact as floats and truncation on
    // the way back loses none, not even 1 or 32767.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.samplesAt<uint16_t>(0, 0)[i], levels[i]);
}

TEST(WorkImageTest, ChannelPlanesAndAlpha)
{
    PixelFormat rgba(PixelFormat::ModelRGB, 3, true);
    std::vector<std::shared_ptr<SingleChannelImage<float>>> planes;
    for (int k = 0; k < 4; ++k)
        planes.push_back(std::make_shared<SingleChannelImage<float>>(IntRect(0, 0, 2, 1)));
    // The planes are red, green, blue and alpha, each with two pixels; the second pixel has colour
    // but alpha 0.
    const float values[4][2] = {{0.25f, 0.3f}, {0.25f, 0.3f}, {0.25f, 0.3f}, {0.5f, 0.0f}};
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < 2; ++x)
            *planes[size_t(k)]->samplesAt<float>(x, 0) = values[k][x];
    VxImageBuffer work(rgba, IntRect(0, 0, 2, 1), 4);
    channelImagesToWorkImage(planes, true, work);
    const float* p = work.samplesAt<float>(0, 0);
    // The colour is divided by alpha, 0.25 / 0.5 = 0.5, and then encoded with gamma 2.2. Alpha
    // itself goes through the same encoding.
    EXPECT_NEAR(p[0], std::pow(0.5f, 1 / 2.2f), 1e-5);
    EXPECT_NEAR(p[3], std::pow(0.5f, 1 / 2.2f), 1e-5);
    EXPECT_EQ(p[4], 0.0f); // alpha 0 gives colour 0

    VxImageBuffer img(rgba, IntRect(0, 0, 2, 1), 4);
    float* q = img.samplesAt<float>(0, 0);
    // The second pixel is fully transparent, so the way back must cope with an alpha of 0 without
    // producing NaN.
    const float px[8] = {0.2f, 0.4f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::copy(px, px + 8, q);
    premultiplyAlpha(img);
    EXPECT_EQ(img.format.straightAlpha, 0);
    unpremultiplyAlpha(img);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(q[i], px[i], 1e-6);

    PixelFormat greyA(PixelFormat::ModelGray, 1, true, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    // Differs from greyA in the last argument alone, which puts alpha before the grey sample.
    PixelFormat greyAFirst(PixelFormat::ModelGray, 1, true, 2.2f, 0, PixelFormat::SpaceUnset, 1, 0);
    PixelFormat grey(PixelFormat::ModelGray, 1, false);
    VxImageBuffer a(greyA, IntRect(0, 0, 1, 1), 4), b(greyAFirst, IntRect(0, 0, 1, 1), 4),
        c(grey, IntRect(0, 0, 1, 1), 4);
    a.samplesAt<float>(0, 0)[0] = 0.3f;
    a.samplesAt<float>(0, 0)[1] = 0.7f;
    // The copy follows each format's alpha position: 0.3 and 0.7 arrive as 0.7 and 0.3. A target
    // without alpha, as in the copy to c, receives just the grey.
    copyFloatPixels(b, a, a.rect);
    EXPECT_EQ(b.samplesAt<float>(0, 0)[0], 0.7f);
    EXPECT_EQ(b.samplesAt<float>(0, 0)[1], 0.3f);
    copyFloatPixels(c, a, a.rect);
    EXPECT_EQ(c.samplesAt<float>(0, 0)[0], 0.3f);
}

TEST(WorkImageTest, FocusAndGrainMargin)
{
    const IntRect rect(0, 0, 3000, 2000);
    MediaParams plain;
    EXPECT_EQ(focusBlurRadius(plain, rect), 0.0f);
    MediaParams blur;
    blur.setValue(fourCharCode("CFbo"), 100);
    blur.setValue(fourCharCode("CFbr"), 100.0);
    EXPECT_NEAR(focusBlurRadius(blur, rect), 125.0f, 1e-3);
    MediaParams push;
    push.setValue(fourCharCode("BWpu"), 3.0);
    // Worked out: 2000 / 24 / 125 * 2.5 is 1.667, times 0.4 is 0.667, times 1.4 is about 0.933
    // pixels. Push thus blurs without any blur setting.
    EXPECT_NEAR(focusBlurRadius(push, rect), 0.4f * (2000.0f / 24 / 125 * 2.5f) * 1.4f, 1e-3);
    push.setValue(fourCharCode("FOen"), false);
    EXPECT_EQ(focusBlurRadius(push, rect), 0.0f);
}

// Runs of spaces are skipped here, unlike in the weights text. Empty text or a wrong count of
// numbers gives the middle for both coordinates, while a NaN resets its own coordinate and leaves
// the other at 0.1.
TEST(CenterPointTest, Table)
{
    const struct
    {
        const char* text;
        float x, y;
    } cases[] = {{"0.2 0.7", 0.2f, 0.7f},
                 {"  0.2   0.7 ", 0.2f, 0.7f},
                 {"", 0.5f, 0.5f},
                 {"1 2 3", 0.5f, 0.5f},
                 {"nan 0.1", 0.5f, 0.1f}};
    for (const auto& c : cases) {
        const CenterPoint p = parseCenterPoint(QString::fromLatin1(c.text));
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
    }
}
