// The spatial passes inside the real product render: a 1-tile and a 16-tile
// render of the same request must agree byte for byte.

#include "EffectsTestSupport.h"

#include "params/LumetraFilter.h"
#include "render/overlay/TextureSource.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/SetupRenderStage.h"
#include "tests/support/ScopedRestore.h"

#include <gtest/gtest.h>

#include <map>

using namespace fxtest;

namespace {

// Serves textures from memory by exact name. The requested size is ignored, the stored buffer
// itself is shared out, and an unknown name returns false with image left as it was.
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

// Builds an 8-bit texture from a fixed formula, so each run gets the same bytes; salt keeps
// textures of equal size apart. With salt 1, sample 1 of pixel (1, 1) is 37 + 11 + 71 + 1 = 120,
// and sums from 256 on wrap around.
std::shared_ptr<VxImageBuffer> texture(int w, int h, int channels, bool alpha, int salt)
{
    PixelFormat f(channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB, channels, alpha, 2.2f, 0,
                  PixelFormat::SpaceUnset, 1, 1);
    auto t = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    const int n = f.samplesPerPixel;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < n; ++s)
                t->samplesAt<uint8_t>(x, y)[s] = uint8_t((x * 37 + y * 11 + s * 71 + salt) % 256);
    return t;
}

std::shared_ptr<VxImageBuffer> source8(int w, int h)
{
    PixelFormat f(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto img = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < 3; ++s)
                img->samplesAt<uint8_t>(x, y)[s] = uint8_t(128 + 100 * std::sin(0.05 * x * (s + 1) + 0.03 * y));
    return img;
}

// A render with the grain's seed fixed; `memory` (bytes, 0: the machine's)
// sizes the blocks.
RenderRequest request(const MediaParams& params, std::shared_ptr<VxImageBuffer> src, int tiles, int32_t seed,
                      uint64_t memory = 0)
{
    // Taken before src is moved from below.
    const IntRect r = src->rect;
    RenderRequest request(nullptr, 1, tiles, params, false, r, r, r, r, 1, 0, std::move(src), nullptr, nullptr);
    request.seed = seed;
    request.physicalMemory = memory;
    return request;
}

// Renders the whole source rectangle. A bad result code is recorded without stopping the test, so
// callers assert on the returned pointer before they use it.
std::shared_ptr<VxImageBuffer> render(const MediaParams& params, std::shared_ptr<VxImageBuffer> src, int tiles,
                                      int32_t seed, uint64_t memory = 0)
{
    const IntRect r = src->rect;
    VxResult code = VxResult::Done;
    auto out = renderLumetraImage(request(params, std::move(src), tiles, seed, memory), r, &code);
    EXPECT_EQ(code.code(), 0);
    return out;
}

} // namespace

TEST(ProductRenderSeams, GrainVignetteAndOverlaysMatchForOneAndSixteenTiles)
{
    static bool registered = false;
    // Keeps a repeated run of this test in one process from registering the table again.
    if (!registered) {
        LumetraFilter::registerProductTable();
        registered = true;
    }
    auto textures = std::make_shared<Textures>();
    // The map keys must equal the first field of the layer strings below, since the lookup is by
    // name. The three images differ in shape, channels and alpha, and none has the size of the
    // source, 301 by 203.
    textures->images[QStringLiteral("GrungeFrame1_rgb.jpg")] = texture(260, 170, 3, true, 1);
    textures->images[QStringLiteral("dust6_rgb.jpg")] = texture(90, 140, 1, false, 2); // grey, portrait
    textures->images[QStringLiteral("LightLeak_CornerBlob_rgb.jpg")] = texture(300, 200, 3, false, 3);
    setTextureSource(textures);
    // The texture source is global, so it is cleared on leaving the test, also when an ASSERT
    // returns early.
    const ScopedRestore noTextures([] { setTextureSource(nullptr); });

    const struct
    {
        const char* name;
        int32_t code;
    } modes[] = {{"colour film", fourCharCode("l4cf")}, {"black and white", fourCharCode("l4bw")}};
    for (const auto& m : modes) {
        const char* mode = m.name;
        MediaParams p;
        p.setValue(key("FiMO"), int(m.code));
        p.setValue(key("RndS"), 9);
        p.setValue(key("Lxva"), 60);
        p.setValue(key("Lxda"), 60);
        p.setValue(key("CGst"), 80.0);
        p.setValue(key("CGgc"), 60);
        p.setValue(key("TXen"), true);
        p.setValue(key("TLLy"),
                   QStringLiteral("LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*1.2"));
        p.setValue(key("TDLy"), QStringLiteral("dust6_rgb.jpg*^*2*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*1"));
        p.setValue(key("TBLy"), QStringLiteral("GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"));
        // Both sides are odd, so sixteen tiles cannot all have the same area and the seams fall at
        // uneven places.
        auto src = source8(301, 203);
        auto one = render(p, src, 1, 77);
        auto sixteen = render(p, src, 16, 77);
        ASSERT_TRUE(one && sixteen) << mode;
        EXPECT_TRUE(sameBytes(*one, *sixteen)) << mode;
        // The look did something (grain, vignette and layers are all on).
        bool changed = false;
        // Compares row by row, 301 * 3 = 903 bytes each, and stops at the first row that differs.
        for (int y = 0; y < 203 && !changed; ++y)
            changed = std::memcmp(one->pixelAddress(0, y), src->pixelAddress(0, y), size_t(301 * 3)) != 0;
        EXPECT_TRUE(changed) << mode;
        // The layers take part: without them the picture differs.
        p.setValue(key("TXen"), false);
        // Same tiles and seed as before, so a difference from the first render can come only from
        // the layers being switched off.
        auto bare = render(p, src, 16, 77);
        ASSERT_TRUE(bare);
        EXPECT_FALSE(sameBytes(*one, *bare)) << mode;
    }
}

TEST(ProductRenderSeams, SeveralBlocksMatchOneBlock)
{
    static bool registered = false;
    if (!registered) {
        LumetraFilter::registerProductTable();
        registered = true;
    }
    auto textures = std::make_shared<Textures>();
    textures->images[QStringLiteral("GrungeFrame1_rgb.jpg")] = texture(500, 300, 3, true, 4);
    setTextureSource(textures);
    const ScopedRestore noTextures([] { setTextureSource(nullptr); });
    MediaParams p;
    p.setValue(key("FiMO"), int(fourCharCode("l4cf")));
    p.setValue(key("Lxva"), -40);
    p.setValue(key("CGst"), 70.0);
    p.setValue(key("TXen"), true);
    p.setValue(key("TBLy"), QStringLiteral("GrungeFrame1_rgb.jpg*^*1*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*1*^*1*^*1.3"));
    auto src = source8(1100, 600);
    // Memory 0 leaves the block size to the machine. Both renders use 4 tiles and seed 5, so only
    // the memory figure differs between them.
    auto whole = render(p, src, 4, 5);
    // Little memory makes small blocks.
    const uint64_t little = uint64_t(32) << 20;
    // The probe takes the same request only to count its blocks. Without this check the comparison
    // below would also pass if 32 MiB still gave a single block, and would then prove nothing
    // about block borders.
    LumetraRenderPipeline probe;
    probe.reset(request(p, src, 4, 5, little));
    EXPECT_GT(probe.splitIntoBlocks(src->rect, p).size(), 1u);
    auto blocks = render(p, src, 4, 5, little);
    ASSERT_TRUE(whole && blocks);
    EXPECT_TRUE(sameBytes(*whole, *blocks));
}
