/*
 * Tests the colour passes that work on one pixel at a time: the dye model, the colour filter with
 * band saturation, and split toning. Most tests read settings from a fixture's parameters, apply
 * the pass in place and compare with hand-computed values or with an untouched copy. Neutral
 * settings must leave a grid of colours almost or exactly unchanged, while smaller tests call the
 * per-pixel functions directly. The last test chains the three passes and checks that tiles join
 * without any margin.
 */
#include "PassTestSupport.h"

#include "render/passes/ColorFilterAndSaturation.h"
#include "render/passes/DyeModel.h"
#include "render/passes/SplitToning.h"

#include <gtest/gtest.h>

using namespace passtest;

namespace {

// Every 8-bit-ish colour on a coarse grid, one per pixel.
std::shared_ptr<VxImageBuffer> colourGrid()
{
    // Red runs fastest along x, green moves on every 11 columns and blue with the row. That gives
    // 11 * 11 * 11 = 1331 colours in steps of 0.1, with pure black, white and the primaries
    // included.
    auto img = makeImage(IntRect(0, 0, 11 * 11, 11));
    fill(*img, [](int x, int y, float* p) {
        p[0] = (x % 11) / 10.0f;
        p[1] = (x / 11) / 10.0f;
        p[2] = y / 10.0f;
    });
    return img;
}

} // namespace

TEST(DyeModel, NoStripLeavesTheImage)
{
    ContextFixture f(IntRect(0, 0, 121, 11));
    auto img = colourGrid();
    auto before = copyOf(*img);
    RecordingSink sink;
    // No strip is switched on by default, so the pass has to leave the pixels alone, bit for bit.
    applyDyeModel(DyeModelSettings::fromParams(*f.context.params), f.context.abortTester, sink, *img);
    EXPECT_TRUE(bitIdentical(*img, *before));
}

TEST(DyeModel, DefaultsAreTheIdentity)
{
    ContextFixture f(IntRect(0, 0, 121, 11));
    f.set("CFs1", true);
    f.set("CFs2", true);
    f.set("CFs3", true);
    auto img = colourGrid();
    auto before = copyOf(*img);
    RecordingSink sink;
    applyDyeModel(DyeModelSettings::fromParams(*f.context.params), f.context.abortTester, sink, *img);
    // With all strips on the arithmetic does run, so a rounding difference is allowed, unlike in
    // the test above.
    EXPECT_LT(maxDifference(*img, *before, img->rect), 1e-6f);
    EXPECT_EQ(sink.values.back(), 1.0);
    EXPECT_EQ(sink.values.size(), 11u);
}

TEST(DyeModel, SubtractiveAndGreys)
{
    ContextFixture f(IntRect(0, 0, 1, 1));
    // Selects the subtractive model; the second fixture below leaves this key alone and gets the
    // additive one.
    f.set("CGcs", fourCharCode("CGsu"));
    f.set("CFs1", true);
    const DyeModelSettings s = DyeModelSettings::fromParams(f.params);
    EXPECT_FALSE(s.additive);
    // Strips 2 and 3 are off (response 0), so their whole dyes cover the
    // print: the green dye absorbs red and blue, the blue dye red and green.
    // Strip 1 records the grey (0.4), so its red dye absorbs only 0.6 of
    // green and blue; nothing is left in any channel.
    float grey[3] = {0.4f, 0.4f, 0.4f};
    dyeModelPixel(s, grey);
    EXPECT_NEAR(grey[0], 0.0f, 1e-6f);
    EXPECT_NEAR(grey[1], 0.0f, 1e-6f);
    EXPECT_NEAR(grey[2], 0.0f, 1e-6f);

    // Additive, all strips on, a grey: every strip responds with the grey.
    ContextFixture g(IntRect(0, 0, 1, 1));
    g.set("CFs1", true);
    g.set("CFs2", true);
    g.set("CFs3", true);
    // Strip 1 prints white and the others black, so the sum is 0.3 * 1 + 0.3 * 0 + 0.3 * 0 = 0.3
    // in each channel.
    g.set("CFd1", "RGB: 255 255 255 ");
    g.set("CFd2", "RGB: 0 0 0 ");
    g.set("CFd3", "RGB: 0 0 0 ");
    float p[3] = {0.3f, 0.3f, 0.3f};
    dyeModelPixel(DyeModelSettings::fromParams(g.params), p);
    EXPECT_NEAR(p[0], 0.3f, 1e-6f);
    EXPECT_NEAR(p[2], 0.3f, 1e-6f);
    // Filter percentages out of range are held at 0..100.
    g.set("CFr1", 5000);
    EXPECT_EQ(DyeModelSettings::fromParams(g.params).filters[0][0], 100.0f);
}

TEST(SplitToning, GreyWeights)
{
    // The weight is 1 at the lightness given second and falls smoothly to 0 at a distance of 0.5.
    // For 0.0 against 0.15, t = 0.15 / 0.5 = 0.3 and 1 - t * t * (3 - 2 * t) = 0.784. For 0.75
    // against 1.0, t = 0.5 and the weight is one half.
    EXPECT_NEAR(splitToningGrayWeight(0.15f, 0.15f), 1.0f, 1e-6f);
    EXPECT_NEAR(splitToningGrayWeight(0.0f, 0.15f), 0.784f, 1e-5f);
    EXPECT_NEAR(splitToningGrayWeight(1.0f, 0.15f), 0.0f, 1e-6f);
    EXPECT_NEAR(splitToningGrayWeight(0.5f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(splitToningGrayWeight(1.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(splitToningGrayWeight(0.75f, 1.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(splitToningInkWeight(0.5f, 0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(splitToningInkWeight(0.0f, 1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(splitToningInkWeight(1.0f, 1.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(splitToningInkWeight(0.2f, 0.2f), 1.0f, 1e-6f);
}

// The gradient preview's use: a one-row ramp of greys through the grey kernel.
TEST(SplitToning, GreyKernelOnARamp)
{
    const int n = 5;
    PixelFormat greyFormat(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer ramp(greyFormat, IntRect(0, 0, n, 1), 4);
    // The ramp holds 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i < n; ++i)
        ramp.samplesAt<float>(i, 0)[0] = float(i) / float(n - 1);
    auto out = makeImage(IntRect(0, 0, n, 1));
    applySplitToningGray(ramp, *out, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 0.0f, 0.0f, 1.0f, 0.15f);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(px(*out, i, 0)[c], float(i) / float(n - 1));
    // Full strength of ink 2 on black: the ink colour itself.
    applySplitToningGray(ramp, *out, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(px(*out, 0, 0)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(px(*out, 0, 0)[2], 60 / 255.0f, 1e-6f);
    // An unreadable ink text leaves RGB 192, 192, 192.
    const SplitToningInks inks = SplitToningInks::fromTexts("nonsense", "");
    EXPECT_NEAR(inks.ink1[0], 192 / 255.0f, 1e-6f);
    EXPECT_NEAR(inks.ink2[2], 192 / 255.0f, 1e-6f);
}

TEST(SplitToning, ColourKernel)
{
    auto img = colourGrid();
    auto before = copyOf(*img);
    applySplitToningColor(*img, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 0.0f, 0.0f, 1.0f, 0.15f);
    // Zero strengths should change nothing, but the colour kernel may still round, hence a
    // tolerance where the grey kernel needs none.
    EXPECT_LT(maxDifference(*img, *before, img->rect), 2e-6f);
    // A grey takes the ink's hue at its own lightness.
    auto grey = makeImage(IntRect(0, 0, 1, 1));
    fillConstant(*grey, 0.7f, 0.7f, 0.7f);
    applySplitToningColor(*grey, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 1.0f, 0.0f, 1.0f, 0.15f);
    const float* p = px(*grey, 0, 0);
    // Ink 1 has much red and no blue, so a toned grey must lean the same way.
    EXPECT_GT(p[0], p[2]);
    // Lightness here is the mean of the largest and smallest channel, as in HSL. It has to stay
    // 0.7 although the channels moved apart.
    EXPECT_NEAR((std::max(p[0], std::max(p[1], p[2])) + std::min(p[0], std::min(p[1], p[2]))) / 2, 0.7f, 1e-5f);
}

TEST(SplitToning, BlackAndWhiteStepHonoursTheSwitch)
{
    ContextFixture f(IntRect(0, 0, 3, 1));
    f.set("TCen", false);
    PixelFormat greyFormat(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer grey(greyFormat, IntRect(0, 0, 3, 1), 4);
    for (int i = 0; i < 3; ++i)
        grey.samplesAt<float>(i, 0)[0] = 0.25f * i;
    auto out = makeImage(IntRect(0, 0, 3, 1));
    RecordingSink sink;
    SplitToningSettings toning = SplitToningSettings::fromParams(f.params);
    // Full strengths: only the switch keeps the inks off.
    toning.strength1 = toning.strength2 = 1.0f;
    applyToningBlackAndWhite(toning, 1.0f, grey, *out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(px(*out, i, 0)[1], 0.25f * i);
}

TEST(ColorFilter, NeutralSettingsLeaveInRangePixels)
{
    // Both the colour and the black-and-white mode have to be neutral by default.
    for (int mode : {fourCharCode("l4cf"), fourCharCode("l4bw")}) {
        ContextFixture f(IntRect(0, 0, 121, 11));
        f.set("FiMO", mode);
        auto img = colourGrid();
        auto before = copyOf(*img);
        RecordingSink sink;
        applyColorFilterAndSaturation(ColorFilterSettings::fromParams(*f.context.params), f.context.abortTester, sink,
                                      *img);
        EXPECT_LT(maxDifference(*img, *before, img->rect), 1e-6f) << mode;
        EXPECT_EQ(sink.values.back(), 1.0);
    }
    ContextFixture off(IntRect(0, 0, 121, 11));
    off.set("CFen", false);
    // A density that would tint the picture if the switch above were on.
    off.set("CFfd", 80);
    auto img = colourGrid();
    auto before = copyOf(*img);
    RecordingSink sink;
    applyColorFilterAndSaturation(ColorFilterSettings::fromParams(*off.context.params), off.context.abortTester, sink,
                                  *img);
    // Switched off, the pass must skip its arithmetic altogether: the pixels match bit for bit and
    // the one progress value is 1.0.
    EXPECT_TRUE(bitIdentical(*img, *before));
    EXPECT_EQ(sink.values, std::vector<double>{1.0});
}

TEST(ColorFilter, Multipliers)
{
    struct Case
    {
        int density;
        int warming;
        bool preserve;
        int mode;
        // Expected multiplier for red, green and blue; 1 leaves a channel as it is.
        float J[3];
    } cases[] = {
        {0, 100, true, fourCharCode("l4cf"), {1.0f, 228 / 255.0f, 191 / 255.0f}},
        {0, -100, true, fourCharCode("l4cf"), {191 / 255.0f, 243 / 255.0f, 1.0f}},
        {0, 0, true, fourCharCode("l4cf"), {1.0f, 1.0f, 1.0f}},
        {100, 0, false, fourCharCode("l4cf"), {1.0f, 132 / 255.0f, 0.0f}},
        {10, 0, true, fourCharCode("l4bw"), {1.0f, 132 / 255.0f, 0.0f}}, // full colour whatever the density
    };
    for (const Case& c : cases) {
        ContextFixture f(IntRect(0, 0, 1, 1));
        f.set("CFfd", c.density);
        f.set("CFwa", c.warming);
        f.set("CFpb", c.preserve);
        f.set("FiMO", c.mode);
        const ColorFilterSettings s = ColorFilterSettings::fromParams(f.params);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(s.multiplier[k], c.J[k], 1e-6f) << c.density << " " << c.warming << " " << k;
    }
}

TEST(ColorFilter, BandFactors)
{
    ContextFixture f(IntRect(0, 0, 1, 1));
    f.set("CSbr", 50);
    f.set("CSby", -20);
    f.set("CSbb", 30);
    const ColorFilterSettings s = ColorFilterSettings::fromParams(f.params);
    // Pure red, yellow and blue each sit on a single band, so the factor is 1 + percent / 100 for
    // that band: 50 gives 1.5 and -20 gives 0.8. Grey has no hue, so the bands leave its factor at
    // 1.
    const float red[3] = {1, 0, 0}, yellow[3] = {1, 1, 0}, blue[3] = {0, 0, 1}, grey[3] = {0.5f, 0.5f, 0.5f};
    EXPECT_NEAR(saturationFactor(s, red), 1.5f, 1e-6f);
    EXPECT_NEAR(saturationFactor(s, yellow), 0.8f, 1e-6f);
    EXPECT_NEAR(saturationFactor(s, blue), 1.3f, 1e-6f);
    EXPECT_NEAR(saturationFactor(s, grey), 1.0f, 1e-6f);
    // Out-of-range percentages stay within the sliders.
    f.set("CSbr", -100000);
    // Bands are stored as factors, not percentages: -100000 is held at -100, which becomes 0.
    EXPECT_EQ(ColorFilterSettings::fromParams(f.params).bands[0], 0.0f);
}

// Multiplying alone would take the pixel to 0.3, 0.3, 0.12 and its luma from about 0.429 to 0.280.
// With preservation the luma has to come back to the first value.
TEST(ColorFilter, PreserveBrightnessKeepsLuma)
{
    const float J[3] = {1.0f, 0.6f, 0.3f};
    float p[3] = {0.3f, 0.5f, 0.4f};
    const float before = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    filterPixelColorMode(J, true, p);
    EXPECT_NEAR(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2], before, 1e-5f);
    float q[3] = {0.3f, 0.5f, 0.4f};
    filterPixelColorMode(J, false, q);
    // Without preservation it is a plain product: 0.5 * 0.6 = 0.3.
    EXPECT_NEAR(q[1], 0.3f, 1e-6f);
}

// Colour passes are per pixel: tiles join exactly, each pass alone and all
// together, and each of them changes the picture.
TEST(ColorPasses, SixteenTilesMatchOneTile)
{
    const IntRect r(0, 0, 120, 90);
    // One fixture serves the dye and filter passes, which read their settings from it at each
    // call, so it must stay unchanged while the loop runs.
    ContextFixture f(r);
    f.set("CFs1", true);
    f.set("CFs3", true);
    f.set("CGcs", fourCharCode("CGsu"));
    f.set("CFfd", 40);
    f.set("CFwa", 30);
    f.set("CSbg", 40);
    f.set("CSsh", -30);
    f.set("CShi", 20);
    f.set("CSmi", 10);
    f.set("CFsb", 15);
    auto fillFn = [&](VxImageBuffer& img) { fillPicture(img, r.width(), r.height()); };
    RecordingSink sink;
    auto dye = [&](VxImageBuffer& img) {
        applyDyeModel(DyeModelSettings::fromParams(*f.context.params), f.context.abortTester, sink, img);
    };
    auto filter = [&](VxImageBuffer& img) {
        applyColorFilterAndSaturation(ColorFilterSettings::fromParams(*f.context.params), f.context.abortTester, sink,
                                      img);
    };
    auto toning = [&](VxImageBuffer& img) {
        applySplitToningColor(img, "RGB: 252 202 0 ", "RGB: 0 0 60 ", 0.6f, 0.4f, 1.0f, 0.15f);
    };
    // Order matters here: each pass works on the pixels left by the one before it.
    auto all = [&](VxImageBuffer& img) {
        dye(img);
        filter(img);
        toning(img);
    };
    // Made once and shared by the loop, because the starting picture is the same for each pass.
    const auto original = untouched(r, fillFn);
    const std::pair<const char*, std::function<void(VxImageBuffer&)>> passes[] = {
        {"dye model", dye}, {"colour filter and saturation", filter}, {"split toning", toning}, {"all three", all}};
    for (const auto& p : passes) {
        auto whole = renderTiled(r, 1, 0, fillFn, p.second);
        // The margin is 0 because these passes read no neighbouring pixels; a pass that did would
        // show differences at the tile borders.
        auto tiled = renderTiled(r, 16, 0, fillFn, p.second);
        EXPECT_EQ(maxDifference(*whole, *tiled, r), 0.0f) << p.first;
        // Ensures that the exact match above is not just two untouched pictures being compared.
        EXPECT_GT(maxDifference(*whole, *original, r), 0.02f) << p.first << " changed nothing";
    }
}
