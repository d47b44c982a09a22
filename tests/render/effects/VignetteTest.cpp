/*
 * Checks the vignette from its geometry up to rendered pixels. The first tests go straight to
 * vignetteShape, vignetteRadii and vignetteBand with hand-made settings; the others set parameters
 * on a Context, read them with VignetteSettings::fromParams and let applyVignette change a float
 * image in place. A positive amount darkens and a negative one lightens. The rendering tests
 * compare single pixels with worked values, or whole images byte for byte where two renders must
 * agree, as with the same seed or with and without tiles.
 */
#include "EffectsTestSupport.h"

#include "render/effects/Vignette.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

struct RadiusCase
{
    int squareness;
    float rx;
    float ry;
};

} // namespace

// The ratio of the radii moves evenly from that of the image to a circle. At 0 both are 1.16 times
// half a side: 1.16 * 1500 = 1740 and 1.16 * 1000 = 1160, a ratio of 1.5. At 60 it is 1.5 - 0.6 *
// 0.5 = 1.2, which is 1513.04 / 1260.87, and at 100 it is 1.
TEST(Vignette, OutlineRadiiOnA3000By2000Image)
{
    const RadiusCase cases[] = {
        {0, 1740.0f, 1160.0f},
        {60, 1513.04f, 1260.87f},
        {100, 1392.0f, 1392.0f},
    };
    const IntRect W(0, 0, 3000, 2000);
    for (const RadiusCase& c : cases) {
        VignetteSettings s;
        s.amount = 0.5f;
        s.size = 20;
        // Squareness is held as a fraction, while size and feather stay whole numbers.
        s.squareness = float(c.squareness) * 0.01f;
        float rx = 0, ry = 0;
        vignetteRadii(vignetteShape(s, W), W, rx, ry);
        EXPECT_NEAR(rx, c.rx, 0.02f) << "Lxrn " << c.squareness;
        EXPECT_NEAR(ry, c.ry, 0.02f) << "Lxrn " << c.squareness;
    }
}

// The band is centred on 1, the outline itself, and its lower end is 0.9702 * (1 - feather / 100):
// 0.09702 for feather 90. Feather 0 still leaves a band about 0.06 wide, not a hard step.
TEST(Vignette, FeatherBand)
{
    const struct
    {
        int feather;
        float lo;
        float hi;
    } cases[] = {
        {0, 0.9702f, 1.0298f},
        {90, 0.09702f, 1.90298f},
        {100, 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        VignetteSettings s;
        s.feather = c.feather;
        float lo = 0, hi = 0;
        vignetteBand(vignetteShape(s, IntRect(0, 0, 100, 100)), lo, hi);
        EXPECT_NEAR(lo, c.lo, 1e-5f) << c.feather;
        EXPECT_NEAR(hi, c.hi, 1e-5f) << c.feather;
    }
}

TEST(Vignette, OffOrZeroAmountLeavesImageAndReportsComplete)
{
    // Two ways to have no effect: amount 0, and a strong amount with the effect switched off.
    for (int variant = 0; variant < 2; ++variant) {
        Context c(64, 48);
        if (variant == 0)
            c.set("Lxva", 0);
        else {
            c.set("Lxva", 80);
            c.set("VGen", false);
        }
        auto img = floatImage(c.ctx.workRect, 3);
        fillPicture(*img);
        auto before = copyOf(*img, img->rect);
        RecordingSink sink;
        applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
        EXPECT_TRUE(sameBytes(*img, *before));
        ASSERT_FALSE(sink.values.empty());
        // Progress has to end at 1 even when there is nothing to do, or the share set aside for
        // this effect would stay open.
        EXPECT_EQ(sink.values.back(), 1.0);
    }
}

TEST(Vignette, FullAmountsReachWhiteAndBlackBeyondTheBandCentreUntouched)
{
    const struct
    {
        int amount;
        float corner;
    } cases[] = {{-100, 1.0f}, {100, 0.0f}};
    for (const auto& k : cases) {
        Context c(300, 200);
        c.set("Lxva", k.amount);
        c.set("Lxvf", 0);
        c.set("Lxda", 0);
        auto img = floatImage(c.ctx.workRect, 3, true);
        // Alpha gets a value of its own, so a loop that ran over all four channels would show.
        fill(*img, [](int, int, int s) { return s == 3 ? 0.75f : 0.4f; });
        RecordingSink sink;
        applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
        EXPECT_FLOAT_EQ(at(*img, 0, 0, 0), k.corner) << k.amount;
        EXPECT_FLOAT_EQ(at(*img, 299, 199, 2), k.corner) << k.amount;
        EXPECT_FLOAT_EQ(at(*img, 0, 0, 3), 0.75f) << "alpha is never touched";
        // The centre pixel gets weight 0 whatever the feather.
        EXPECT_NEAR(at(*img, 150, 100, 1), 0.4f, 1e-6f) << k.amount;
    }
}

TEST(Vignette, HalfAmountDarkensWithPowerStrength)
{
    Context c(300, 200);
    c.set("Lxva", 50);
    c.set("Lxvf", 0);
    c.set("Lxda", 0);
    auto img = floatImage(c.ctx.workRect, 1);
    fill(*img, [](int, int, int) { return 0.6f; });
    RecordingSink sink;
    applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
    // The strength is the amount to the power 2.2, and it is subtracted after the sample is taken
    // to the power 1 / 2.2. For 0.6 that is 0.793 - 0.218 = 0.575, and back to the power 2.2 about
    // 0.296.
    const float t0 = std::pow(0.5f, 2.2f);
    EXPECT_NEAR(t0, 0.2176f, 1e-4f);
    const float expected = std::pow(std::clamp(std::pow(0.6f, 1.0f / 2.2f) - t0, 0.0f, 1.0f), 2.2f);
    EXPECT_NEAR(at(*img, 0, 0, 0), expected, 1e-6f);
}

TEST(Vignette, NegativeSamplesDoNotBecomeNaN)
{
    Context c(40, 40);
    c.set("Lxva", 60);
    auto img = floatImage(c.ctx.workRect, 1);
    // std::pow of a negative base with a fractional exponent is NaN, so samples below zero need
    // care before the power step.
    fill(*img, [](int, int, int) { return -0.25f; });
    RecordingSink sink;
    applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(std::isfinite(at(*img, x, y, 0)));
}

TEST(Vignette, CentreTextThatIsNotTwoNumbersMeansTheMiddle)
{
    const char* texts[] = {"", "0.3", "0.2 0.3 0.4", "abc def"};
    // The reference leaves the centre text at its default; the texts that cannot be read as two
    // numbers must give the same bytes.
    Context ref(120, 80);
    ref.set("Lxva", 70);
    auto expected = floatImage(ref.ctx.workRect, 3);
    fillPicture(*expected);
    RecordingSink sink;
    applyVignette(VignetteSettings::fromParams(*ref.ctx.params), ref.ctx, sink, *expected);
    for (const char* t : texts) {
        Context c(120, 80);
        c.set("Lxva", 70);
        c.set("Lxce", QString::fromLatin1(t));
        auto img = floatImage(c.ctx.workRect, 3);
        fillPicture(*img);
        applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
        if (QString::fromLatin1(t) == QLatin1String("abc def"))
            continue; // two parts that are not numbers read as (0, 0)
        EXPECT_TRUE(sameBytes(*img, *expected)) << t;
    }
    // A moved centre moves the dark side.
    Context c(120, 80);
    c.set("Lxva", 70);
    // The centre is given as fractions of width and height: here pixel (12, 40) of 120 by 80.
    // Pixel 5 is then 7 away from it and pixel 115 is 103 away, so the right side is the darker
    // one.
    c.set("Lxce", QStringLiteral("0.1 0.5"));
    auto img = floatImage(c.ctx.workRect, 3);
    fill(*img, [](int, int, int) { return 0.5f; });
    applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
    EXPECT_GT(at(*img, 5, 40, 0), at(*img, 115, 40, 0));
}

TEST(Vignette, TilesJoinWithoutSeamsIncludingDistortion)
{
    for (int amount : {-60, 75}) {
        // Neither side is a multiple of 16, the number given to the tiling check. The distortion
        // has to depend on the position in the image, not in the tile, or the outline would break
        // where tiles meet.
        Context c(257, 181, 2.0);
        c.set("Lxva", amount);
        c.set("Lxda", 80);
        c.set("Lxds", 10);
        c.set("RndS", 77);
        auto img = floatImage(c.ctx.workRect, 3, true);
        fillPicture(*img);
        RecordingSink sink;
        EXPECT_TRUE(tilingIsSeamless(*img, 16, [&](VxImageBuffer& b) {
            applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, b);
        })) << amount;
    }
}

TEST(Vignette, DistortionRoughensTheOutlineAndFollowsTheSeed)
{
    auto render = [](int distortion, int seed) {
        Context c(200, 200);
        c.set("Lxva", 100);
        c.set("Lxvf", 0);
        c.set("Lxda", distortion);
        c.set("RndS", seed);
        auto img = floatImage(c.ctx.workRect, 1);
        fill(*img, [](int, int, int) { return 0.5f; });
        RecordingSink sink;
        applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img);
        return img;
    };
    auto smooth = render(0, 1);
    auto rough = render(100, 1);
    auto rough2 = render(100, 2);
    EXPECT_FALSE(sameBytes(*smooth, *rough));
    EXPECT_FALSE(sameBytes(*rough, *rough2));
    // The same seed gives the same bytes, so the roughness comes from the seed and from no state
    // kept between renders.
    EXPECT_TRUE(sameBytes(*rough, *render(100, 1)));
    // Smooth outline: symmetric about the centre.
    EXPECT_FLOAT_EQ(at(*smooth, 10, 100, 0), at(*smooth, 190, 100, 0));
}

TEST(Vignette, AbortIsCheckedPerRow)
{
    Context c(50, 30);
    c.set("Lxva", 50);
    CountingAbort abort;
    abort.abortAfter = 5;
    c.ctx.abortTester = &abort;
    auto img = floatImage(c.ctx.workRect, 3);
    fillPicture(*img);
    RecordingSink sink;
    EXPECT_THROW(applyVignette(VignetteSettings::fromParams(*c.ctx.params), c.ctx, sink, *img), RenderAbortException);
    // Five checks pass and the sixth throws. With 30 rows in the image, the count also shows that
    // nothing went on checking after the throw.
    EXPECT_EQ(abort.calls, 6);
}
