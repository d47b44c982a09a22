/*
 * Checks clarity from its smoothing filter up to the tiled pass. The amounts come first: the
 * slider and the size of the whole request give a strength and two sigmas, which go into a
 * GlobalStatsSettings object; the filter then smooths lightness without crossing edges, and the
 * result drives the change in contrast. Flat images isolate the constant part of the formula, a
 * hard step shows the edge behaviour, and thin or extreme inputs test the limits. The tile tests
 * need sigmas taken from the whole request, since sigmas taken from a tile would make neighbours
 * differ.
 */
#include "PassTestSupport.h"

#include "render/passes/BasicAdjustments.h"
#include "render/passes/Clarity.h"

#include <gtest/gtest.h>

using namespace passtest;

namespace {

// Source and target are the same image, so this also covers running in place. On a flat image
// smoothing changes nothing, and the pixel read back shows the lift alone.
float clarityOnFlat(float grey, float strength)
{
    auto img = makeImage(IntRect(0, 0, 20, 12));
    fillConstant(*img, grey, grey, grey);
    GlobalStatsSettings s(10.0f, 0.2f);
    applyClarity(s, *img, *img, strength);
    return px(*img, 7, 5)[0];
}

} // namespace

TEST(Clarity, FlatImageGetsTheConstantLift)
{
    // The lift is strength / 2000 * (1.2 - 0.3 * grey). Strength 100 on 0.5 gives 0.05 * 1.05 =
    // 0.0525, and -60 gives a factor of -0.03. For 0.99 the sum would be about 1.035, so it is cut
    // at 1.
    struct Case
    {
        float grey;
        float strength;
        float expected;
    } cases[] = {
        {0.5f, 100.0f, 0.5f + 0.05f * (1.2f - 0.3f * 0.5f)}, // + 0.0525
        {0.2f, 100.0f, 0.2f + 0.05f * (1.2f - 0.3f * 0.2f)},
        {0.5f, -60.0f, 0.5f - 0.03f * (1.2f - 0.3f * 0.5f)},
        {0.99f, 100.0f, 1.0f}, // clamped
        {0.5f, 0.0f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(clarityOnFlat(c.grey, c.strength), c.expected, 1e-5f) << c.grey << " " << c.strength;
}

TEST(Clarity, EdgeCarriesNoHalo)
{
    auto img = makeImage(IntRect(0, 0, 64, 16));
    fill(*img, [](int x, int, float* p) { p[0] = p[1] = p[2] = x < 32 ? 0.2f : 0.8f; });
    // The step of 0.6 is three times the range sigma of 0.2, so pixels across the edge weigh
    // little, although the spatial sigma of 20 reaches well past it.
    GlobalStatsSettings s(20.0f, 0.2f);
    PixelFormat one(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer L(one, img->rect, 4), S(one, img->rect, 4);
    edgePreservingSmooth(s, *img, L, S);
    // Right beside the edge the smoothing stays with its own side.
    // Right beside the edge only the edge's tiny weight leaks across, and a
    // few pixels in nothing of the other side is left.
    for (int x : {31, 30, 26})
        EXPECT_NEAR(S.samplesAt<float>(x, 8)[0], 0.2f, 0.01f) << x;
    for (int x : {32, 33, 38})
        EXPECT_NEAR(S.samplesAt<float>(x, 8)[0], 0.8f, 0.01f) << x;
}

TEST(Clarity, ClampsSettingsAndHandlesThinRectangles)
{
    // The first argument is the spatial sigma and the second the range sigma; both start below
    // their minimum.
    GlobalStatsSettings s(0.01f, 0.0f);
    s.iterations = 40;
    // The rectangle does not start at the origin, so indexing that assumed zero would be caught as
    // well.
    auto img = makeImage(IntRect(3, 4, 4, 20)); // one pixel wide
    fill(*img, [](int, int y, float* p) { p[0] = p[1] = p[2] = 0.05f * (y - 4); });
    PixelFormat one(PixelFormat::ModelUnspecified, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    VxImageBuffer L(one, img->rect, 4), S(one, img->rect, 4);
    edgePreservingSmooth(s, *img, L, S);
    // The limits are applied during smoothing and written back into the settings, which is why
    // they are read after the call. The iteration count is cut from 40 to 10.
    EXPECT_EQ(s.rangeSigma, 0.01f);
    EXPECT_EQ(s.spatialSigma, 0.1f);
    EXPECT_EQ(s.iterations, 10);
    auto row = makeImage(IntRect(0, 0, 30, 1)); // one pixel high
    fill(*row, [](int x, int, float* p) { p[0] = p[1] = p[2] = 0.03f * x; });
    GlobalStatsSettings big(500.0f, 0.5f);
    applyClarity(big, *row, *row, 100.0f);
    EXPECT_EQ(big.spatialSigma, 200.0f);
    EXPECT_TRUE(allFinite(*row));
}

TEST(Clarity, ExpTableAndSigmaFromTheWholeImage)
{
    GlobalStatsSettings s(2.0f, 0.2f);
    ASSERT_EQ(s.expTable.size(), 1000u);
    EXPECT_EQ(s.expTable[0], 1.0f);
    // Entries 0 and 500 both fit exp(-0.007 * index).
    EXPECT_NEAR(s.expTable[500], std::exp(-3.5f), 1e-7f);
    // 6000 x 4000 photograph rendered at a quarter: sigma from 1500 x 1000
    // working pixels, whatever the tile.
    const IntRect request(0, 0, 6000, 4000);
    // The working size averages (1500 + 1000) / 2 = 1250, so the sigma is 50 * 1250 / 1500, about
    // 41.7.
    EXPECT_NEAR(claritySpatialSigma(0, 100, 50, request, 4.0), 50.0f * 1250.0f / 1500.0f, 1e-3f);
    // A negative slider counts by its size. The result of about 333 lies above the 200 limit
    // because the limit is applied later, by the smoothing.
    EXPECT_NEAR(claritySpatialSigma(0, 100, -100, request, 1.0), 100.0f * 5000.0f / 1500.0f, 1e-2f);
    EXPECT_EQ(clarityMargin(0, 100, 0, request, 1.0), 0);
    // The sigma here is 100 * 1250 / 1500, about 83 working pixels. At scale 4 the margin must
    // exceed four times that.
    EXPECT_GT(clarityMargin(0, 100, 100, request, 4.0), 4 * 83);
}

TEST(Clarity, StrengthFormula)
{
    BasicAdjustmentSettings s;
    const IntRect request(0, 0, 1500, 1500);
    s.clarity = -1;
    // Negative values follow -20 - 0.4 * |clarity|: -1 gives -20.4 and -100 gives -60. A slight
    // move to the left is therefore already clearly visible.
    EXPECT_NEAR(clarityAmounts(s, request, 1.0).strength, -20.4f, 1e-5f);
    s.clarity = -100;
    EXPECT_NEAR(clarityAmounts(s, request, 1.0).strength, -60.0f, 1e-5f);
    s.clarity = 100;
    const ClarityAmounts a = clarityAmounts(s, request, 1.0);
    EXPECT_NEAR(a.strength, 100.0f, 1e-5f);
    EXPECT_NEAR(a.rangeSigma, 1.0f, 1e-6f);
    // A request of 1500 x 1500 makes the size factor exactly 1, so the slider value comes through
    // as the sigma.
    EXPECT_NEAR(a.spatialSigma, 100.0f, 1e-4f);
}

// Tiles grown by the clarity margin join the whole-image result.
TEST(Clarity, SixteenTilesMatchOneTile)
{
    const IntRect rect(0, 0, 240, 180);
    for (float clarity : {100.0f, -100.0f, 30.0f}) {
        BasicAdjustmentSettings s;
        s.clarity = clarity;
        const IntRect request(0, 0, 960, 720); // scale 4
        const ClarityAmounts a = clarityAmounts(s, request, 4.0);
        const int margin = clarityMargin(0, 100, clarity, request, 4.0);
        auto pass = [&](VxImageBuffer& img) {
            // Built anew for each call, because smoothing may alter the settings. The sigmas come
            // from the request and not from img, which is just one tile here.
            GlobalStatsSettings g(a.spatialSigma, a.rangeSigma);
            applyClarity(g, img, img, a.strength);
        };
        auto fillFn = [&](VxImageBuffer& img) { fillPicture(img, rect.width(), rect.height()); };
        auto whole = renderTiled(rect, 1, 0, fillFn, pass);
        auto tiled = renderTiled(rect, 16, margin, fillFn, pass);
        EXPECT_LT(maxDifference(*whole, *tiled, rect), 1.0f / 1024.0f) << clarity;
        EXPECT_GT(maxDifference(*whole, *untouched(rect, fillFn), rect), 0.02f) << clarity << " changed nothing";
    }
}

// A main task's tile grown only by the small fixed margin still joins its
// neighbours: clarity reads the rest of its reach from the block's input.
TEST(Clarity, TilesWithASmallMarginJoinThroughTheInput)
{
    registerParameters();
    const IntRect rect(0, 0, 240, 180);
    PixelFormat rgb8(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceSRGB, 1, 1);
    auto source = std::make_shared<VxImageBuffer>(rgb8, rect, 1);
    for (int y = 0; y < rect.bottom; ++y)
        for (int x = 0; x < rect.right; ++x) {
            uint8_t* p = source->samplesAt<uint8_t>(x, y);
            p[0] = uint8_t((x * 7 + y * 3) % 256);
            // The jump at x = 120 gives clarity a strong edge, and 40 + y reaches 219 at most, so
            // it fits a byte.
            p[1] = uint8_t(x > 120 ? 220 : 40 + y);
            p[2] = uint8_t((x * y) % 200);
        }
    ContextFixture f(rect, 4.0);
    f.context.input = source;
    f.set("CFcl", 100);
    const BasicAdjustmentSettings s = BasicAdjustmentSettings::fromParams(f.params);
    // Fills tiles with the same values as the block's input scaled to 0..1, so pixels read from
    // the input beyond a tile continue it exactly.
    auto fillFn = [&](VxImageBuffer& img) {
        fill(img, [&](int x, int y, float* p) {
            const uint8_t* q = source->samplesAt<uint8_t>(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = q[c] / 255.0f;
        });
    };
    auto pass = [&](VxImageBuffer& img) {
        RecordingSink sink;
        applyBasicAdjustments(s, ImageStatistics(), f.context, sink, img);
    };
    auto whole = renderTiled(rect, 1, 0, fillFn, pass);
    auto tiled = renderTiled(rect, 16, 6, fillFn, pass);
    EXPECT_LT(maxDifference(*whole, *tiled, rect), 1.0f / 1024.0f);
    EXPECT_GT(maxDifference(*whole, *untouched(rect, fillFn), rect), 0.02f) << "clarity changed nothing";
    // Without the input the same small margin shows the seams.
    f.context.input.reset();
    auto seams = renderTiled(rect, 16, 6, fillFn, pass);
    EXPECT_GT(maxDifference(*whole, *seams, rect), 1.0f / 256.0f);
}
