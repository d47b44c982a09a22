/*
 * Exercises tone curves from their editable form to the pixels. The first tests change a curve set
 * and read back points, spline segments and mapped values; the next take it through the packed
 * form and its text. The lookup table tests go the whole way: parameters are put in a context, a
 * table is built from them and then applied in place to a tiny image. The order matters there,
 * since the table must be filled before it is applied. A last test covers the text form of
 * colours.
 */
#include "EngineTestSupport.h"

#include "base/core/ProgressUpdateSink.h"
#include "params/FourCharCode.h"
#include "render/film/CurveLut.h"
#include "render/film/ToneCurveSet.h"
#include "render/film/VxColor.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/SetupRenderStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Resets the channels together, leaving each with the points (0, 0) and (1, 1) that the expected
// counts below start from.
ToneCurveSet identity()
{
    ToneCurveSet set;
    set.reset(-1);
    return set;
}

// The apply functions take their sink by reference, so one that drops the values is passed where
// progress is not under test.
struct NullSink : ProgressUpdateSink
{
    void update(double) override { }
};

} // namespace

TEST(ToneCurveSetTest, SplineThroughThreePoints)
{
    ToneCurveSet set = identity();
    set.setPoint(0, 0.5f, 0.75f);
    const auto& seg = set.segments(0);
    // The curve is a natural cubic through (0, 0), (0.5, 0.75) and (1, 1), one segment between
    // each pair of points. The coefficients apply to the input itself, not to its distance from
    // the segment's start: the second gives -0.25 + 1.625 - 0.75 + 0.125 = 0.75 at 0.5, where the
    // two meet.
    ASSERT_EQ(seg.size(), 2u);
    EXPECT_NEAR(seg[0].c0, 0.0f, 1e-5);
    EXPECT_NEAR(seg[0].c1, 1.75f, 1e-5);
    EXPECT_NEAR(seg[0].c2, 0.0f, 1e-5);
    EXPECT_NEAR(seg[0].c3, -1.0f, 1e-5);
    EXPECT_NEAR(seg[1].c0, -0.25f, 1e-5);
    EXPECT_NEAR(seg[1].c1, 3.25f, 1e-5);
    EXPECT_NEAR(seg[1].c2, -3.0f, 1e-5);
    EXPECT_NEAR(seg[1].c3, 1.0f, 1e-5);
    // 1.75 * 0.25 - 0.25 cubed = 0.421875.
    EXPECT_NEAR(set.map(0, 0.25f), 0.421875f, 1e-5);
    // The second segment's own value at 0.75.
    EXPECT_NEAR(set.map(0, 0.75f), 0.921875f, 1e-5);
    // Inputs outside 0..1 take the value of the nearer end, as a cubic carried on past its points
    // would run away.
    EXPECT_EQ(set.map(0, -1.0f), 0.0f);
    EXPECT_EQ(set.map(0, 2.0f), 1.0f);
}

TEST(ToneCurveSetTest, AdjustmentsTable)
{
    // Contrast 1 is 2x² below the middle and its mirror image above, so 0.25 gives 0.125 and 0.9
    // gives 1 - 2 * 0.01 = 0.98. Contrast -1 is the inverse, sqrt(x / 2), which takes 0.25 to
    // 0.353553. Shadows leave the sample at 0.6 alone and highlights the one at 0.4. The last case
    // is a midtone value too small to move the output beyond the tolerance.
    const struct
    {
        ToneAdjustment kind;
        float value;
        float in;
        float out;
    } cases[] = {
        {ToneAdjustment::Contrast, 1, 0.1f, 0.02f},         {ToneAdjustment::Contrast, 1, 0.25f, 0.125f},
        {ToneAdjustment::Contrast, 1, 0.9f, 0.98f},         {ToneAdjustment::Contrast, -1, 0.25f, 0.353553f},
        {ToneAdjustment::Contrast, -1, 0.75f, 0.646447f},   {ToneAdjustment::Contrast, -1, 0.5f, 0.5f},
        {ToneAdjustment::Midtones, 1, 0.5f, 0.941176f},     {ToneAdjustment::Midtones, -1, 0.5f, 0.058824f},
        {ToneAdjustment::Midtones, 0.5f, 0.5f, 0.775229f},  {ToneAdjustment::Shadows, 1, 0.1f, 0.208138f},
        {ToneAdjustment::Shadows, 1, 0.25f, 0.314911f},     {ToneAdjustment::Shadows, -1, 0.1f, 0.017292f},
        {ToneAdjustment::Shadows, -1, 0.25f, 0.139706f},    {ToneAdjustment::Shadows, 1, 0.6f, 0.6f},
        {ToneAdjustment::Highlights, 1, 0.75f, 0.860294f},  {ToneAdjustment::Highlights, 1, 0.9f, 0.982708f},
        {ToneAdjustment::Highlights, -1, 0.75f, 0.685089f}, {ToneAdjustment::Highlights, -1, 0.9f, 0.791862f},
        {ToneAdjustment::Highlights, 1, 0.4f, 0.4f},        {ToneAdjustment::Midtones, 0.00001f, 0.3f, 0.3f},
    };
    for (const auto& c : cases) {
        // A new set for each case, so that no adjustment carries over into the next.
        ToneCurveSet set = identity();
        set.setAdjustment(0, c.kind, c.value);
        EXPECT_NEAR(set.map(0, c.in), c.out, 2e-5) << int(c.kind) << " " << c.value << " " << c.in;
    }
}

TEST(ToneCurveSetTest, SelectionAndRemoval)
{
    ToneCurveSet set = identity();
    // An input of -1 stands for no selection and is accepted, while 0.3, where no point lies, is
    // an error. After the channel is emptied below, the selected input reads -1 again.
    EXPECT_EQ(set.selectPoint(0, -1.0f).code(), 0);
    EXPECT_EQ(set.selectPoint(0, 0.3f).code(), -1);
    EXPECT_EQ(set.selectPoint(0, 1.0f).code(), 0);
    // With true the point survives and its input is returned; the same call with false, further
    // down, takes it out.
    EXPECT_EQ(set.removePoint(0, 1.0f, true), 1.0f);
    EXPECT_EQ(set.points(0).size(), 2u);
    set.removePoint(0, 1.0f, false);
    set.removePoint(0, 0.0f, false);
    EXPECT_TRUE(set.points(0).empty());
    EXPECT_EQ(set.selectedInput(0), -1.0f);
    // An empty channel maps as the identity.
    EXPECT_FLOAT_EQ(set.map(0, 0.3f), 0.3f);
}

TEST(ToneCurveSetTest, Eyedroppers)
{
    ToneCurveSet black = identity();
    // White would put the black point at input 1.0, on top of the last point. That one has no room
    // to move up, so the black point stops 0.05 short of it.
    black.applyBlackPick(VxColor(255, 255, 255), true);
    EXPECT_EQ(black.points(0), (std::map<float, float>{{0.95f, 0.0f}, {1.0f, 1.0f}}));

    ToneCurveSet black2 = identity();
    black2.setPoint(0, 0.4f, 0.9f);
    // With the point at 1.0 gone, the last one is at 0.4 and does have room. The pick lands at 128
    // / 255 = 0.501961, beyond it, so the last point is pushed to 0.05 above the pick and keeps
    // its output of 0.9.
    black2.removePoint(0, 1.0f, false);
    black2.applyBlackPick(VxColor(128, 128, 128), true);
    ASSERT_EQ(black2.points(0).size(), 2u);
    EXPECT_NEAR(black2.points(0).begin()->first, 0.501961f, 1e-5);
    EXPECT_NEAR(black2.points(0).rbegin()->first, 0.551961f, 1e-5);
    EXPECT_EQ(black2.points(0).rbegin()->second, 0.9f);

    ToneCurveSet white = identity();
    // The mirrored case: a black pick would put the white point at 0, so it is kept 0.05 above the
    // black point.
    white.applyWhitePick(VxColor(0, 0, 0), true);
    EXPECT_EQ(white.points(0), (std::map<float, float>{{0.0f, 0.0f}, {0.05f, 1.0f}}));

    ToneCurveSet gray = identity();
    gray.applyGrayPick(VxColor(200, 100, 50));
    // The mean of 200, 100 and 50 over 255. Each colour channel gets a point from its own input to
    // this common output, which makes the picked colour neutral; channel 0 must stay as it was.
    const float avg = 0.457516f;
    const float inputs[3] = {0.784314f, 0.392157f, 0.196078f};
    for (int ch = 1; ch <= 3; ++ch) {
        bool found = false;
        for (const auto& p : gray.points(ch))
            if (std::fabs(p.first - inputs[ch - 1]) < 1e-5 && std::fabs(p.second - avg) < 1e-5)
                found = true;
        EXPECT_TRUE(found) << ch;
    }
    EXPECT_FALSE(gray.isModified(0));
}

TEST(ToneCurveTextTest, PackedForm)
{
    ToneCurveSet set = identity();
    set.reset(1);
    // Channel 1 is left with a single point at 0.3, and packing adds a second one at input 1.0.
    set.removePoint(1, 0.0f, false);
    set.removePoint(1, 1.0f, false);
    set.setPoint(1, 0.3f, 0.7f);
    // This point is kept beside (1, 1) and is only brought into range by packing, as (1, 0). Were
    // the input clamped on entry, it would replace the point at 1.0 and the count would be 2, not
    // 3.
    set.setPoint(2, 1.2f, -0.1f);
    // The first pass replaces the point at 0, so there are 31 points with the one at 1.0. Packing
    // keeps the first 25, and the last of these is at 0.24.
    for (int i = 0; i < 30; ++i)
        set.setPoint(3, 0.01f * float(i), 0.5f);
    PackedToneCurves packed;
    set.toPacked(packed);
    EXPECT_EQ(packed.count(1), 2);
    EXPECT_EQ(packed.input(1, 1), 1.0f);
    EXPECT_EQ(packed.count(2), 3);
    EXPECT_EQ(packed.input(2, 2), 1.0f);
    EXPECT_EQ(packed.output(2, 2), 0.0f);
    EXPECT_EQ(packed.count(3), 25);
    EXPECT_FLOAT_EQ(packed.input(3, 24), 0.24f);
}

TEST(ToneCurveTextTest, ReadingTable)
{
    // The text holds a name, the number of pairs, four adjustments and then the pairs. In the
    // first case 0.5 is the second adjustment, the contrast, and the pairs are (0, 0), (0.5, 0.6)
    // and (1, 1). Extra blanks do not matter, but the name must fit the channel, and a text that
    // ends within the adjustments is refused whole.
    const struct
    {
        int channel;
        const char* text;
        int count; // -1: channel untouched
        float contrast;
    } cases[] = {
        {0, "RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.6 1 1", 3, 0.5f},
        {0, "RGBCurve:   3  0 0.5 0  0 0 0 0.5 0.6   1 1", 3, 0.5f},
        {1, "RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.6 1 1", -1, 0.0f},
        {0, "RGBCurve: 3 0 0", -1, 0.0f},
        {0, "", -1, 0.0f},
        // Two pairs announced, one and a half present: one complete pair.
        {0, "RGBCurve: 2 0 0 0 0 0 0 1", 1, 0.0f},
        // Non-finite tokens are refused.
        {0, "RGBCurve: 2 0 0 0 0 0 0 nan 1 1", 1, 0.0f},
        {0, "RGBCurve: 2 0 inf 0 0 0 0 1 1", 2, 0.0f},
    };
    for (const auto& c : cases) {
        PackedToneCurves packed;
        // A count that reading cannot produce, since it stops at 25; finding it again proves that
        // the channel was not written.
        packed.count(c.channel) = 99;
        curveChannelFromString(packed, c.channel, QString::fromLatin1(c.text));
        if (c.count < 0) {
            EXPECT_EQ(packed.count(c.channel), 99) << c.text;
            continue;
        }
        EXPECT_EQ(packed.count(c.channel), c.count) << c.text;
        // A non-finite adjustment reads as 0 and reading goes on, so the case with inf still gets
        // its two pairs. A nan within a pair costs that pair.
        EXPECT_EQ(packed.adjustment(c.channel, 1), c.contrast) << c.text;
        for (int i = 0; i < packed.count(c.channel); ++i) {
            EXPECT_TRUE(std::isfinite(packed.input(c.channel, i)));
            EXPECT_TRUE(std::isfinite(packed.output(c.channel, i)));
        }
    }
    // The announced 40 must not be believed, as a packed channel takes no more than 25 points.
    PackedToneCurves many;
    QString text = QStringLiteral("RGBCurve: 40 0 0 0 0");
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(" %1 %1").arg(i / 40.0);
    curveChannelFromString(many, 0, text);
    EXPECT_EQ(many.count(0), 25);
}

TEST(ToneCurveTextTest, WritingAndRoundTrip)
{
    ToneCurveSet set = identity();
    PackedToneCurves packed;
    set.toPacked(packed);
    EXPECT_EQ(curveChannelToString(packed, 0), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(curveChannelToString(packed, 3), QStringLiteral("BlueCurve: 2 0 0 0 0 0 0 1 1"));
    // Numbers are written with six significant digits, and small ones with an exponent.
    packed.adjustment(0, 0) = 0.1f;
    packed.adjustment(0, 1) = 1.0f / 3.0f;
    packed.adjustment(0, 2) = 0.00001f;
    EXPECT_EQ(curveChannelToString(packed, 0), QStringLiteral("RGBCurve: 2 0.1 0.333333 1e-05 0 0 0 1 1"));
    PackedToneCurves back;
    curveChannelFromString(back, 0, curveChannelToString(packed, 0));
    // Exact equality holds because the text 0.1 reads back to the nearest float, which is the
    // value that was written.
    EXPECT_EQ(back.adjustment(0, 0), 0.1f);
    EXPECT_EQ(back.count(0), 2);
}

TEST(CurveLutTest, PushProcessingAndLookupEdges)
{
    MediaParams params;
    // A push of 3 is a contrast of 1, so 0.25 becomes 0.125 and 0.75 becomes 0.875.
    params.setValue(fourCharCode("BWpu"), 3.0);
    DummyAbortTester tester;
    RenderContext ctx;
    ctx.params = &params;
    ctx.abortTester = &tester;
    PixelFormat grey(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto lut = makeCurveLutImage(grey, 10000);
    buildBlackAndWhiteCurveLut(ctx, nullptr, *lut);
    EXPECT_TRUE(toneCurvesModified(params));

    auto image = std::make_shared<VxImageBuffer>(grey, IntRect(0, 0, 6, 1), 4);
    float* s = image->samplesAt<float>(0, 0);
    // Besides two ordinary values there are the upper end, one above it, one below zero and a NaN.
    // The table has 10000 entries, so 1.0 and 2.0 read entry 9999, while -0.5 and NaN read entry
    // 0. NaN needs its own handling, because converting it to an integer index is undefined.
    const float in[6] = {0.25f, 1.0f, 2.0f, -0.5f, 0.75f, std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 6; ++i)
        s[i] = in[i];
    NullSink sink;
    applyBlackAndWhiteCurveLut(*lut, *image, sink);
    const float* L = lut->samplesAt<float>(0, 0);
    EXPECT_NEAR(s[0], 0.125f, 1e-4);
    EXPECT_EQ(s[1], L[9999]);
    EXPECT_EQ(s[2], L[9999]);
    EXPECT_EQ(s[3], L[0]);
    EXPECT_NEAR(s[4], 0.875f, 1e-4);
    EXPECT_EQ(s[5], L[0]);

    // Parameters with nothing set must count as unmodified.
    MediaParams plain;
    EXPECT_FALSE(toneCurvesModified(plain));
}

// Push adds push / 3 to the RGB curve's contrast and the sum is held to
// -1..1; push is not first brought into its slider's 0..3, so a lowering
// push or a curve's own contrast beyond what 0..3 reaches renders as the sum
// says. Expected outputs are the contrast formula's at 0.25 and 0.75.
TEST(CurveLutTest, PushAddsToTheCurvesContrastAndTheSumIsHeld)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double push;
        float contrast; // the RGB curve's own
        float at25, at75;
    } cases[] = {
        {3.0, 0.0f, 0.125f, 0.875f},         // contrast 1
        {-3.0, 0.0f, 0.353553f, 0.646447f},  // contrast -1
        {-30.0, 0.0f, 0.353553f, 0.646447f}, // -10 held to -1
        {-1.5, 0.0f, 0.301777f, 0.698223f},  // contrast -0.5
        {3.0, 0.8f, 0.125f, 0.875f},         // 1.8 held to 1
        {-3.0, 0.5f, 0.301777f, 0.698223f},  // 0.5 - 1
        {6.0, -1.0f, 0.125f, 0.875f},        // -1 + 2
        {nan, 0.5f, 0.1875f, 0.8125f},       // no push: the curve's 0.5
        {inf, 0.5f, 0.1875f, 0.8125f},       {-inf, 0.5f, 0.1875f, 0.8125f},
    };
    DummyAbortTester tester;
    PixelFormat grey(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    for (const auto& c : cases) {
        MediaParams params;
        params.setValue(fourCharCode("BWpu"), c.push);
        // The contrast goes into the second of the four adjustments, and the points are those of
        // the identity.
        params.setValue(fourCharCode("CErg"), QStringLiteral("RGBCurve: 2 0 %1 0 0 0 0 1 1").arg(double(c.contrast)));
        RenderContext ctx;
        ctx.params = &params;
        ctx.abortTester = &tester;
        auto lut = makeCurveLutImage(grey, 10000);
        buildBlackAndWhiteCurveLut(ctx, nullptr, *lut);
        auto image = std::make_shared<VxImageBuffer>(grey, IntRect(0, 0, 3, 1), 4);
        float* s = image->samplesAt<float>(0, 0);
        s[0] = 0.25f;
        s[1] = 0.5f;
        s[2] = 0.75f;
        NullSink sink;
        applyBlackAndWhiteCurveLut(*lut, *image, sink);
        EXPECT_NEAR(s[0], c.at25, 1e-4) << "push " << c.push << " contrast " << c.contrast;
        // The middle is a fixed point at any contrast: 2 * 0.5² and sqrt(0.5 / 2) are both 0.5.
        EXPECT_NEAR(s[1], 0.5f, 1e-4) << "push " << c.push << " contrast " << c.contrast;
        EXPECT_NEAR(s[2], c.at75, 1e-4) << "push " << c.push << " contrast " << c.contrast;
    }
}

TEST(CurveLutTest, ColourChannelCurves)
{
    MediaParams params;
    // The spline passes through its points, so an input of 0.5 must give red 0.6 whatever its
    // shape in between; green and blue have no curve and stay.
    params.setValue(fourCharCode("CEre"), QStringLiteral("RedCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1"));
    DummyAbortTester tester;
    RenderContext ctx;
    ctx.params = &params;
    ctx.abortTester = &tester;
    PixelFormat rgb(PixelFormat::ModelRGB, 3, false);
    auto lut = makeCurveLutImage(rgb, 10000);
    buildColorCurveLut(ctx, nullptr, *lut);
    auto image = std::make_shared<VxImageBuffer>(rgb, IntRect(0, 0, 1, 1), 4);
    float* s = image->samplesAt<float>(0, 0);
    s[0] = s[1] = s[2] = 0.5f;
    NullSink sink;
    applyColorCurveLut(*lut, *image, sink);
    EXPECT_NEAR(s[0], 0.6f, 1e-4);
    EXPECT_NEAR(s[1], 0.5f, 1e-4);
    EXPECT_NEAR(s[2], 0.5f, 1e-4);
}

TEST(VxColorTest, TextForm)
{
    VxColor c;
    EXPECT_EQ(c.toString(), QStringLiteral("RGB: 192 192 192 "));
    c.fromString(QStringLiteral("RGB: 252 202 0 "));
    EXPECT_EQ(c, VxColor(252, 202, 0));
    // An unknown model name leaves the colour as it was.
    c.fromString(QStringLiteral("Bogus: 1 2 3"));
    EXPECT_EQ(c, VxColor(252, 202, 0));
    // Components may be hexadecimal, so 0x10 is 16. The x is no number and reads as 0, and the 4
    // after it is not taken either.
    c.fromString(QStringLiteral("CMYK: 1 0x10 x 4"));
    EXPECT_EQ(c.model(), VxColor::CMYK);
    EXPECT_EQ(c.component(1), 16);
    EXPECT_EQ(c.component(2), 0);
    EXPECT_EQ(c.component(3), 0);
    EXPECT_EQ(c.toString(), QStringLiteral("CMYK: 1 16 0 0 "));
    float px[3];
    // Components are divided by 255, so 51 becomes 0.2.
    VxColor(255, 0, 51).toPixelColor(PixelFormat(PixelFormat::ModelRGB, 3), px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    EXPECT_FLOAT_EQ(px[2], 0.2f);
}
