// Looks whose passes all work pixel by pixel render each tile a few rows at a
// time; the strips must give the picture the whole tile gives, and looks that
// read neighbours must keep rendering whole tiles.

#include "EngineTestSupport.h"

#include "params/FourCharCode.h"
#include "render/film/LookSettings.h"
#include "render/film/MainTaskFrame.h"
#include "render/film/MainTaskStripPool.h"
#include "render/overlay/TextureSource.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/SetupRenderStage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Textures : TextureSource
{
    std::map<QString, std::shared_ptr<VxImageBuffer>> images;
    bool GetTexture(const QString& name, const int[2], std::shared_ptr<VxImageBuffer>& image) override
    {
        auto it = images.find(name);
        if (it == images.end())
            return false;
        image = it->second;
        return true;
    }
};

class MainTaskStripsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerProductParameters();
        // Texture layers are placed by image position: a strip takes its
        // part of the texture like a tile does.
        auto textures = std::make_shared<Textures>();
        textures->images[QStringLiteral("LightLeak_CornerBlob_rgb.jpg")] = makeRandomImage(120, 80, 1, false, 3);
        textures->images[QStringLiteral("GrungeFrame1_rgb.jpg")] = makeRandomImage(90, 130, 1, true, 4);
        setTextureSource(textures);
    }
    void TearDown() override { setTextureSource(nullptr); }

    // Every pass that works pixel by pixel moved off its neutral value.
    static MediaParams pointwiseLook(int32_t mode)
    {
        MediaParams p;
        p.setValue(fourCharCode("FiMO"), mode);
        p.setValue(fourCharCode("CFex"), 0.4);
        p.setValue(fourCharCode("CFbc"), 25);
        p.setValue(fourCharCode("CFcs"), 30);
        p.setValue(fourCharCode("CFch"), -20);
        p.setValue(fourCharCode("CFvb"), 35);
        p.setValue(fourCharCode("BAsa"), -15);
        p.setValue(fourCharCode("Lxva"), 50);
        p.setValue(fourCharCode("Lxda"), 40);
        p.setValue(fourCharCode("CFwa"), 30);
        p.setValue(fourCharCode("CErg"), QStringLiteral("RGBCurve: 3 0 0.1 0 0 0 0 0.5 0.62 1 0.95"));
        p.setValue(fourCharCode("BW1s"), 40);
        p.setValue(fourCharCode("BW2s"), 30);
        p.setValue(fourCharCode("CGst"), 60.0);
        p.setValue(fourCharCode("CGgc"), 50);
        p.setValue(fourCharCode("OvIn"), 70);
        p.setValue(fourCharCode("TXen"), true);
        p.setValue(fourCharCode("TLLy"),
                   QStringLiteral("LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*0.8*^*1*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*1.2"));
        p.setValue(fourCharCode("TBLy"),
                   QStringLiteral("GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"));
        return p;
    }

    // A render with the grain's seed fixed and a strip budget.
    static std::shared_ptr<VxImageBuffer> render(const MediaParams& params, std::shared_ptr<VxImageBuffer> source,
                                                 size_t stripBytes)
    {
        return renderWhole(params, std::move(source), 4, 0, nullptr, [stripBytes](RenderRequest& r) {
            r.seed = 11;
            r.stripBytes = stripBytes;
        });
    }
};

} // namespace

TEST_F(MainTaskStripsTest, StripsGiveTheWholeTilePicture)
{
    const struct
    {
        int32_t mode;
        int bytesPerSample;
        bool alpha;
        bool lensBlur; // the work image then comes from the blurred planes
    } cases[] = {{kModeColorFilm, 1, false, false},    {kModeColorFilm, 2, true, false},
                 {kModeBlackAndWhite, 1, true, false}, {kModeBlackAndWhite, 2, false, false},
                 {kModeColorFilm, 1, false, true},     {kModeBlackAndWhite, 2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.bytesPerSample << " bytes, alpha " << c.alpha
                                        << ", lens blur " << c.lensBlur);
        auto source = makeRandomImage(157, 93, c.bytesPerSample, c.alpha, 31);
        MediaParams params = pointwiseLook(c.mode);
        if (c.lensBlur) {
            params.setValue(fourCharCode("BKen"), true);
            params.setValue(fourCharCode("BKmb"), 60);
            params.setValue(fourCharCode("BKsf"), 30);
            params.setValue(fourCharCode("BKre"), QStringLiteral("1 0 1 0.1 0 0.15 0.1 0.3 0.4"));
        }
        auto whole = render(params, source, 0);
        // A budget below one row: a strip per row. Then a few rows a strip,
        // with a last strip shorter than the others.
        for (size_t budget : {size_t(1), size_t(157 * 16 * 4)}) {
            auto strips = render(params, source, budget);
            ASSERT_TRUE(whole && strips);
            EXPECT_TRUE(samePixels(*whole, *strips)) << "budget " << budget;
        }
        EXPECT_FALSE(samePixels(*whole, *source));
        // The layers take part in the comparison.
        params.setValue(fourCharCode("TXen"), false);
        auto bare = render(params, source, kDefaultStripBytes);
        ASSERT_TRUE(bare);
        EXPECT_FALSE(samePixels(*whole, *bare));
    }
}

TEST_F(MainTaskStripsTest, StripsCoverEveryRowOnce)
{
    const IntRect area(3, 5, 13, 42); // 10 pixels of 4 bytes: 25 rows a strip
    const std::vector<IntRect> strips = mainTaskStrips(area, 4, 1000);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0], IntRect(3, 5, 13, 30));
    EXPECT_EQ(strips[1], IntRect(3, 30, 13, 42));
    EXPECT_TRUE(mainTaskStrips(IntRect(), 4, 1000).empty());
    EXPECT_EQ(mainTaskStrips(area, 4, 1).size(), 37u);
}

TEST(MainTaskStripPoolTest, OwnStripsFromTheTopHelpFromTheBottomOfTheFullestTile)
{
    MainTaskStripPool pool(3);
    const auto rows = [](int from, int count) {
        std::vector<IntRect> strips;
        for (int i = 0; i < count; ++i)
            strips.emplace_back(0, from + i, 10, from + i + 1);
        return strips;
    };
    IntRect strip;
    EXPECT_FALSE(pool.takeAny(strip)); // nothing published yet
    pool.publish(0, rows(0, 2));
    pool.publish(1, rows(10, 4));
    ASSERT_TRUE(pool.takeOwn(1, strip));
    EXPECT_EQ(strip.top, 10);
    ASSERT_TRUE(pool.takeAny(strip)); // tile 1 has three left, tile 0 two
    EXPECT_EQ(strip.top, 13);
    ASSERT_TRUE(pool.takeAny(strip)); // two each: either tile, from its end
    EXPECT_TRUE(strip.top == 1 || strip.top == 12);
    std::vector<int> rest;
    while (pool.takeAny(strip))
        rest.push_back(strip.top);
    EXPECT_EQ(rest.size(), 3u);
    EXPECT_FALSE(pool.takeOwn(0, strip));
    EXPECT_FALSE(pool.takeOwn(1, strip));
    EXPECT_FALSE(pool.takeOwn(7, strip)); // no such tile
}

TEST_F(MainTaskStripsTest, LooksThatReadNeighboursRenderWholeTiles)
{
    const struct
    {
        const char* what;
        const char* key;
        double value;
        bool colourMode;
        bool pointwise;
    } cases[] = {
        {"the default look", "FiMO", 0, true, true},
        {"clarity", "CFcl", 30, true, false},
        {"clarity with the adjustments off", "CFcl", 30, true, true},
        {"sharpening", "CFsa", 50, false, false},
        {"infrared in colour", "IRco", 40, true, false},
        {"infrared contrast in black and white", "IRco", 40, false, true},
    };
    for (const auto& c : cases) {
        MediaParams params;
        params.setValue(fourCharCode("FiMO"), c.colourMode ? kModeColorFilm : kModeBlackAndWhite);
        if (std::string(c.key) != "FiMO")
            params.setValue(key(c.key), std::string(c.key) == "CFsa" ? QVariant(c.value) : QVariant(int(c.value)));
        if (std::string(c.what).find("adjustments off") != std::string::npos)
            params.setValue(fourCharCode("BScn"), false);
        RenderContext ctx;
        ctx.params = &params;
        ctx.requestRect = ctx.workRect = IntRect(0, 0, 400, 300);
        LookSettings::Inputs inputs;
        inputs.displayMode = fourCharCode("BKpp");
        EXPECT_EQ(mainTaskIsPointwise(LookSettings::fromParams(params, ctx, inputs)), c.pointwise) << c.what;
    }
}

// Looks that read neighbours still run their pointwise passes strip by strip
// around the passes that need the whole tile: the picture must be the one
// whole tiles give, whatever the strip height, the depth and the alpha.
TEST_F(MainTaskStripsTest, SpatialLooksGiveTheWholeTilePictureInStrips)
{
    const struct
    {
        int32_t mode;
        int bytesPerSample;
        bool alpha;
        bool clarity; // the colour passes then need the whole tile too
        bool lensBlur;
    } cases[] = {{kModeColorFilm, 1, false, false, false},    {kModeColorFilm, 2, true, false, false},
                 {kModeColorFilm, 1, true, true, false},      {kModeBlackAndWhite, 1, false, false, false},
                 {kModeBlackAndWhite, 2, true, false, false}, {kModeBlackAndWhite, 2, false, true, false},
                 {kModeBlackAndWhite, 1, true, false, true},  {kModeColorFilm, 2, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.bytesPerSample << " bytes, alpha " << c.alpha
                                        << ", clarity " << c.clarity << ", lens blur " << c.lensBlur);
        auto source = makeRandomImage(151, 97, c.bytesPerSample, c.alpha, 17);
        // Every pointwise pass of the look, and every pass that reads
        // neighbours: focus blur through the lens mask, sharpening,
        // halation, the colour infrared and, in some cases, clarity.
        MediaParams params = pointwiseLook(c.mode);
        params.setValue(fourCharCode("FOen"), true);
        params.setValue(fourCharCode("CFbo"), 40);
        params.setValue(fourCharCode("CFbr"), 30.0);
        params.setValue(fourCharCode("CFlb"), 50);
        params.setValue(fourCharCode("CFsa"), 60.0);
        params.setValue(fourCharCode("CFsr"), 40.0);
        params.setValue(fourCharCode("IRen"), true);
        params.setValue(fourCharCode("IRco"), 40);
        params.setValue(fourCharCode("IRho"), 50);
        params.setValue(fourCharCode("IRhg"), 30.0);
        if (c.clarity)
            params.setValue(fourCharCode("CFcl"), 35);
        if (c.lensBlur) {
            params.setValue(fourCharCode("BKen"), true);
            params.setValue(fourCharCode("BKmb"), 60);
            params.setValue(fourCharCode("BKsf"), 30);
            params.setValue(fourCharCode("BKre"), QStringLiteral("1 0 1 0.1 0 0.15 0.1 0.3 0.4"));
        }
        auto whole = render(params, source, 0);
        ASSERT_TRUE(whole);
        // A row a strip; a few rows with a short last strip; the default.
        for (size_t budget : {size_t(1), size_t(151 * 7 * 4), kDefaultStripBytes}) {
            auto strips = render(params, source, budget);
            ASSERT_TRUE(strips);
            EXPECT_TRUE(samePixels(*whole, *strips))
                << "budget " << budget << ", largest difference " << maxDifference(*whole, *strips);
        }
        // The spatial passes take part: without sharpening the picture differs.
        params.setValue(fourCharCode("CFsa"), 0.0);
        auto unsharpened = render(params, source, kDefaultStripBytes);
        ASSERT_TRUE(unsharpened);
        EXPECT_FALSE(samePixels(*whole, *unsharpened));
    }
}
