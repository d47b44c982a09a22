/*
 * Checks how overlay layers are read from text, given a texture and blended onto a float image. A
 * layer text is a list of fields split by *^*; fromString parses it, loadTextures or the test
 * itself supplies the texture, and composite maps that texture onto the full image rectangle.
 * SingleLayerList repeats this for its layers, and buildOverlayLayers fills the pipeline's lists
 * from parameters. Textures have recognisable corners or ramps, so a single pixel shows which
 * texel was used. Layers need their textures before compositing.
 */
#include "EffectsTestSupport.h"

#include "render/overlay/SingleLayer.h"
#include "render/overlay/SingleLayerList.h"
#include "render/overlay/TextureSource.h"

#include <gtest/gtest.h>

#include <map>

using namespace fxtest;

namespace {

// A colour in 8-bit levels, held as int so that a failed comparison prints numbers rather than
// characters.
struct Rgb
{
    int r, g, b;
};

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// A texture whose four corner pixels are red (top left), green (top right),
// blue (bottom left) and white (bottom right) on black.
std::shared_ptr<VxImageBuffer> cornerTexture(int w, int h)
{
    PixelFormat f(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto t = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    // Cleared row by row through pixelAddress, so nothing is assumed about the distance between
    // rows. 3 * w bytes cover three one-byte samples per pixel.
    for (int y = 0; y < h; ++y)
        std::memset(t->pixelAddress(0, y), 0, size_t(3 * w));
    auto put = [&](int x, int y, Rgb c) {
        uint8_t* p = t->samplesAt<uint8_t>(x, y);
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
    };
    put(0, 0, kRed);
    put(w - 1, 0, kGreen);
    put(0, h - 1, kBlue);
    put(w - 1, h - 1, kWhite);
    return t;
}

// Turns a float pixel back into 8-bit levels. Rounding matters: 0.99999 * 255 is 254.997, which
// would become 254 if it were cut off.
Rgb pixelOf(const VxImageBuffer& work, int x, int y)
{
    return {int(std::lround(at(work, x, y, 0) * 255)), int(std::lround(at(work, x, y, 1) * 255)),
            int(std::lround(at(work, x, y, 2) * 255))};
}

// Needed by EXPECT_EQ on Rgb. It sits in the same namespace as Rgb so that argument-dependent
// lookup finds it from inside the test library.
bool operator==(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Lets a failed check print the colour as numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Installs the texture by hand and marks it as loaded, so a layer can be composited without any
// TextureSource.
std::shared_ptr<SingleLayer> layerWith(std::shared_ptr<VxImageBuffer> texture, const QString& text)
{
    auto l = std::make_shared<SingleLayer>();
    l->fromString(text);
    l->texture = std::move(texture);
    l->textureLoaded = true;
    return l;
}

// The work image starts at 0.5, which gives a known base: a pixel still at 0.5 was not blended,
// and expected mixes can be worked out by hand.
std::shared_ptr<VxImageBuffer> compositeOnto(const SingleLayer& layer, int w, int h, float protect = 0.0f)
{
    auto work = floatImage(IntRect(0, 0, w, h), 3);
    fill(*work, [](int, int, int) { return 0.5f; });
    layer.composite(IntRect(0, 0, w, h), *work, 1.0f, protect, 0.5f, 0.5f, nullptr);
    return work;
}

} // namespace

TEST(LayerCompositing, BorderCornersLandWhereTheyShould)
{
    const int W = 80, H = 60;
    // flags: invert, flipH, flipV, keepOrientation; texture orientation; which texture corner shows at
    // the image's top-left, top-right, bottom-left and bottom-right corner.
    const struct
    {
        const char* what;
        bool flipH, flipV;
        int keep;
        bool portraitTexture;
        Rgb tl, tr, bl, br;
    } cases[] = {
        {"plain", false, false, 0, false, kRed, kGreen, kBlue, kWhite},
        {"flipped left to right", true, false, 0, false, kGreen, kRed, kWhite, kBlue},
        {"flipped top to bottom", false, true, 0, false, kBlue, kWhite, kRed, kGreen},
        {"both flips", true, true, 0, false, kWhite, kBlue, kGreen, kRed},
        // A portrait texture on a landscape image is turned a quarter turn
        // clockwise: its top-left lands in the image's top-right.
        {"turned", false, false, 0, true, kBlue, kRed, kWhite, kGreen},
        {"turned, flipped left to right", true, false, 0, true, kRed, kBlue, kGreen, kWhite},
        {"turned, flipped top to bottom", false, true, 0, true, kWhite, kGreen, kBlue, kRed},
        {"orientation kept", false, false, 1, true, kRed, kGreen, kBlue, kWhite},
    };
    for (const auto& c : cases) {
        auto tex = c.portraitTexture ? cornerTexture(30, 40) : cornerTexture(40, 30);
        // After the name come mode, keep-orientation, opacity and the enabled flag; the last four
        // fields are invert, the two flips and zoom. Only keep-orientation and the flips vary
        // here.
        const QString text = QStringLiteral("frame_rgb.jpg*^*0*^*%1*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*%2*^*%3*^*1")
                                 .arg(c.keep)
                                 .arg(c.flipH ? 1 : 0)
                                 .arg(c.flipV ? 1 : 0);
        auto layer = layerWith(tex, text);
        auto work = compositeOnto(*layer, W, H);
        EXPECT_EQ(pixelOf(*work, 0, 0), c.tl) << c.what;
        EXPECT_EQ(pixelOf(*work, W - 1, 0), c.tr) << c.what;
        EXPECT_EQ(pixelOf(*work, 0, H - 1), c.bl) << c.what;
        EXPECT_EQ(pixelOf(*work, W - 1, H - 1), c.br) << c.what;
    }
}

TEST(LayerCompositing, SquareImagesAndTexturesAreNeverTurned)
{
    // This text stops after nine fields; the missing invert, flips and zoom must then act as off,
    // off and 1. The 30 x 40 texture would show blue at the top left if it were turned, so red
    // proves that a square image leaves it alone.
    auto layer = layerWith(cornerTexture(30, 40), QStringLiteral("f*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    auto work = compositeOnto(*layer, 50, 50);
    EXPECT_EQ(pixelOf(*work, 0, 0), kRed);
    // The reverse case: a square texture on a landscape image. It has no longer side to line up,
    // so it is not turned either.
    auto layer2 = layerWith(cornerTexture(40, 40), QStringLiteral("f*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    auto work2 = compositeOnto(*layer2, 80, 50);
    EXPECT_EQ(pixelOf(*work2, 0, 0), kRed);
}

namespace {

// A horizontal ramp texture: column c holds c.
std::shared_ptr<VxImageBuffer> rampTexture(int w, int h)
{
    PixelFormat f(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto t = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    // Values wrap after 255, so a texture wider than 256 columns would no longer be a single ramp.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->samplesAt<uint8_t>(x, y)[0] = uint8_t(x);
    return t;
}

} // namespace

TEST(LayerCompositing, ZoomAboutTheImageCentre)
{
    // 120-pixel image, 120-column ramp: at zoom 1 the image shows column x.
    auto at15 = layerWith(rampTexture(120, 10), QStringLiteral("r*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.5"));
    // Column x shows texture column 60 + (x - 60) / 1.5: 0 gives 20, 60 gives 60 and 119 gives
    // 99.3. The tolerance allows one level of difference for sampling. The texture's rows are all
    // alike, so the differing heights have no effect.
    auto work = compositeOnto(*at15, 120, 60);
    // Zoom 1.5 shows the middle two thirds: columns 20 .. 100.
    EXPECT_NEAR(at(*work, 0, 30, 0) * 255.0f, 20.0f, 1.01f);
    EXPECT_NEAR(at(*work, 119, 30, 0) * 255.0f, 99.0f, 1.01f);
    EXPECT_NEAR(at(*work, 60, 30, 0) * 255.0f, 60.0f, 1.01f);

    // Zoom 0.5: the texture covers the middle half and its edge pixels
    // repeat over the border area, on every tile.
    auto at05 = layerWith(rampTexture(120, 10), QStringLiteral("r*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0.5"));
    auto half = compositeOnto(*at05, 120, 60);
    // Here the texture column is 60 + (x - 60) * 2, which is below 0 for x under 30 and past 119
    // from x = 90. Both sides must hold the edge column's value, 0 or 119.
    for (int x = 0; x < 30; ++x)
        EXPECT_FLOAT_EQ(at(*half, x, 5, 0), 0.0f) << x;
    for (int x = 90; x < 120; ++x)
        EXPECT_FLOAT_EQ(at(*half, x, 5, 0), 119.0f / 255.0f) << x;
    // At half size neighbouring pixels are two texture columns apart, hence the wider tolerance.
    EXPECT_NEAR(at(*half, 60, 30, 0) * 255.0f, 60.0f, 2.01f);
    // The same with the mirrored layer.
    auto mirrored =
        layerWith(rampTexture(120, 10), QStringLiteral("r*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0.5"));
    auto mhalf = compositeOnto(*mirrored, 120, 60);
    // The flip swaps the repeated edges as well: the left border now shows column 119 and the
    // right one column 0.
    EXPECT_FLOAT_EQ(at(*mhalf, 0, 5, 0), 119.0f / 255.0f);
    EXPECT_FLOAT_EQ(at(*mhalf, 119, 5, 0), 0.0f);
}

TEST(LayerCompositing, ColourModelsAreConverted)
{
    // Grey texture on a colour image: all three channels.
    auto grey = layerWith(rampTexture(100, 10), QStringLiteral("g*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    auto work = compositeOnto(*grey, 100, 20);
    for (int s = 0; s < 3; ++s)
        EXPECT_FLOAT_EQ(at(*work, 50, 10, s), 50.0f / 255.0f);
    // Colour texture on a grey image: Rec. 709 weights.
    auto colour = layerWith(cornerTexture(40, 30), QStringLiteral("c*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    auto g = floatImage(IntRect(0, 0, 40, 30), 1);
    fill(*g, [](int, int, int) { return 0.5f; });
    colour->composite(IntRect(0, 0, 40, 30), *g, 1.0f, 0.0f, 0.5f, 0.5f, nullptr);
    // Red weighs 0.2126 * 255 = 54.2 and green 0.7152 * 255 = 182.4. The expected values are the
    // whole levels 54 and 182, so the grey is rounded to 8 bits before it is blended.
    EXPECT_FLOAT_EQ(at(*g, 0, 0, 0), 54.0f / 255.0f);
    EXPECT_FLOAT_EQ(at(*g, 39, 0, 0), 182.0f / 255.0f);
}

TEST(LayerCompositing, OpacityInvertAndProtection)
{
    auto tex = rampTexture(100, 10);
    // Opacity and the list opacity multiply.
    auto l = layerWith(tex, QStringLiteral("g*^*0*^*0*^*0.5*^*1*^*0*^*0*^*0*^*0"));
    auto work = floatImage(IntRect(0, 0, 100, 50), 3);
    fill(*work, [](int, int, int) { return 0.5f; });
    // The layer's 0.5 times the list's 0.5 mixes in a quarter of the layer: 0.5 + 0.25 * (0.3137 -
    // 0.5) = 0.4534 at column 80.
    l->composite(IntRect(0, 0, 100, 50), *work, 0.5f, 0.0f, 0.5f, 0.5f, nullptr);
    EXPECT_NEAR(at(*work, 80, 25, 0), 0.5f + 0.25f * (80.0f / 255.0f - 0.5f), 1e-6f);
    // An opacity beyond 1 (from a document) mixes no further than the layer itself.
    auto strong = layerWith(tex, QStringLiteral("g*^*0*^*0*^*4*^*1*^*0*^*0*^*0*^*0"));
    auto w1 = compositeOnto(*strong, 100, 50);
    // Without the limit, an opacity of 4 would give 0.5 + 4 * (0.3137 - 0.5) = -0.245; held at 1
    // it gives the layer's own 0.3137.
    EXPECT_NEAR(at(*w1, 80, 25, 0), 80.0f / 255.0f, 1e-6f);
    // Invert turns mode 0 into 8.
    auto inv = layerWith(tex, QStringLiteral("g*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*1"));
    auto w2 = compositeOnto(*inv, 100, 50);
    // The inverted layer shows 1 - 0.3137 = 0.6863 at column 80.
    EXPECT_NEAR(at(*w2, 80, 25, 0), 1.0f - 80.0f / 255.0f, 1e-6f);
    // Protection keeps the centre clear and leaves the corners at full weight.
    auto prot = layerWith(tex, QStringLiteral("g*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    auto w3 = compositeOnto(*prot, 100, 50, 0.6f);
    // With protection 0.6 the centre weight 1 - 2 * 0.6 is -0.2. It has to stop at 0, since a
    // negative weight would push the pixel away from 0.5.
    EXPECT_FLOAT_EQ(at(*w3, 50, 25, 0), 0.5f) << "weight 1 - 2P is 0 at the centre";
    // The ramp is 0 in its first column, so a result of exactly 0 means the corner took the layer
    // at full weight.
    EXPECT_FLOAT_EQ(at(*w3, 0, 0, 0), 0.0f);
    // A mode outside the table blends nothing.
    auto bad = layerWith(tex, QStringLiteral("g*^*12*^*0*^*1*^*1*^*0*^*0*^*0*^*0"));
    auto w4 = compositeOnto(*bad, 100, 50);
    EXPECT_FLOAT_EQ(at(*w4, 10, 10, 0), 0.5f);
}

namespace {

// Hands fn a pointer to each pixel's samples. The buffer is not cleared first, so fn should write
// all of them; p[3] exists only when alpha is true.
std::shared_ptr<VxImageBuffer> rgbTexture(int w, int h, bool alpha, const std::function<void(int, int, uint8_t*)>& fn)
{
    PixelFormat f(PixelFormat::ModelRGB, 3, alpha, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto t = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            fn(x, y, t->samplesAt<uint8_t>(x, y));
    return t;
}

// Serves textures from memory by name, so loading can be tested without files. A name that is not
// in the map stands for a missing texture.
struct MemoryTextures : TextureSource
{
    std::map<QString, std::shared_ptr<VxImageBuffer>> images;
    // Ignores the requested size and returns the stored image as it is. The buffer is shared with
    // the map, not copied. When the name is unknown, image is left as it was and the result is
    // false.
    bool GetTexture(const QString& name, const int[2], std::shared_ptr<VxImageBuffer>& image) override
    {
        auto it = images.find(name);
        if (it == images.end())
            return false;
        image = it->second;
        return true;
    }
};

} // namespace

TEST(LayerCompositing, DefaultLayersJoinWithoutSeamsAcrossTiles)
{
    MemoryTextures source;
    // A frame: opaque dark border, transparent middle (alpha channel).
    source.images[QStringLiteral("GrungeFrame1_rgb.jpg")] = rgbTexture(300, 200, true, [](int x, int y, uint8_t* p) {
        const bool border = x < 20 || y < 20 || x >= 280 || y >= 180;
        p[0] = uint8_t(30 + x % 7);
        p[1] = uint8_t(25 + y % 5);
        p[2] = 20;
        // The middle is not fully clear: alpha runs from 0 to 39 there, so partial transparency
        // crosses the tile joins too.
        p[3] = border ? 255 : uint8_t((x * y) % 40);
    });
    // Dust specks, a portrait texture so it is turned.
    source.images[QStringLiteral("dust6_rgb.jpg")] = rgbTexture(97, 143, false, [](int x, int y, uint8_t* p) {
        const bool speck = ((x * 31 + y * 17) % 53) == 0;
        p[0] = p[1] = p[2] = speck ? 250 : 3;
    });
    // A glow in one corner.
    source.images[QStringLiteral("LightLeak_CornerBlob_rgb.jpg")] =
        rgbTexture(160, 90, false, [](int x, int y, uint8_t* p) {
            const float d = std::sqrt(float(x * x + y * y));
            // The glow falls by two levels per pixel of distance and is gone from a distance of
            // 128 on.
            const int v = std::max(0, 255 - int(d * 2));
            p[0] = uint8_t(v);
            p[1] = uint8_t(v / 2);
            p[2] = uint8_t(v / 4);
        });
    const IntRect image(0, 0, 333, 222);
    SingleLayerList effects, border;
    effects.appendLayer();
    effects.appendLayer();
    border.appendLayer();
    // The three default layer texts, enabled, with flips and zoom on two of them.
    effects.at(0)->fromString(
        QStringLiteral("LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*1.3"));
    effects.at(1)->fromString(QStringLiteral("dust6_rgb.jpg*^*2*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*1"));
    border.at(0)->fromString(QStringLiteral("GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.1"));
    // Textures must be in place before compositing. An empty result means no layer reported a
    // problem; ASSERT stops here, because the seam check would prove little with layers missing.
    ASSERT_TRUE(effects.loadTextures(image, &source).isEmpty());
    ASSERT_TRUE(border.loadTextures(image, &source).isEmpty());

    auto work = floatImage(image, 3);
    fillPicture(*work);
    RecordingSink sink;
    // Each tile receives the full image rectangle along with its own smaller buffer. Turn, zoom
    // and protection have to follow the image, since a mapping based on the tile would restart at
    // each join.
    EXPECT_TRUE(tilingIsSeamless(*work, 16, [&](VxImageBuffer& tile) {
        effects.compositeLayers(image, &sink, tile, 0.9f, 0.25f, 0.4f, 0.6f);
        border.compositeLayers(image, &sink, tile, 1.0f, 0.0f, 0.4f, 0.6f);
    }));
    // And something was drawn: the frame darkens the corner.
    auto whole = copyOf(*work, image);
    effects.compositeLayers(image, &sink, *whole, 0.9f, 0.25f, 0.4f, 0.6f);
    border.compositeLayers(image, &sink, *whole, 1.0f, 0.0f, 0.4f, 0.6f);
    // With zoom 1.1 pixel (1, 1) falls near texture column 14 and row 10, inside the 20 pixel
    // opaque border. Its blue of 20 / 255 = 0.08 covers what the effects drew, because the border
    // list is composited last.
    EXPECT_LT(at(*whole, 1, 1, 2), 0.2f);
    EXPECT_FALSE(sink.values.empty());
    for (double v : sink.values) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

TEST(LayerCompositing, DisabledLayersAreSkipped)
{
    SingleLayerList list;
    list.appendLayer();
    list.at(0)->texture = cornerTexture(10, 10);
    // The layer has a loaded texture, so the enabled flag is the only thing here that was set to
    // hold it back.
    list.at(0)->textureLoaded = true;
    list.at(0)->enabled = false;
    auto work = floatImage(IntRect(0, 0, 10, 10), 3);
    fill(*work, [](int, int, int) { return 0.5f; });
    auto before = copyOf(*work, work->rect);
    // Also shows that a list can be composited without a progress sink.
    list.compositeLayers(IntRect(0, 0, 10, 10), nullptr, *work, 1.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_TRUE(sameBytes(*work, *before));
}

#include "render/overlay/OverlayLayerState.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "tests/support/ScopedRestore.h"

TEST(LayerCompositing, SetupBuilderFillsThePipelinesLayerLists)
{
    auto source = std::make_shared<MemoryTextures>();
    source->images[QStringLiteral("dust6_rgb.jpg")] = cornerTexture(40, 30);
    source->images[QStringLiteral("GrungeFrame1_rgb.jpg")] = cornerTexture(40, 30);
    setTextureSource(source);
    // The texture source is shared state outside this test, so it is reset on leaving the scope,
    // even after a failed ASSERT. The pipeline is declared later and is therefore destroyed before
    // the reset.
    const ScopedRestore noTextures([] { setTextureSource(nullptr); });
    LumetraRenderPipeline pipeline;
    // A pipeline has no overlay state until buildOverlayLayers has run on it.
    EXPECT_EQ(overlayLayersOf(pipeline), nullptr);
    Context c(400, 300);
    // No image of this name was put in the source, so the layer must be switched off without
    // stopping the ones after it.
    c.set("TLLy", QStringLiteral("LightLeak_CornerBlob_rgb.jpg*^*2*^*1*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.0"));
    c.set("TDLy", QStringLiteral("dust6_rgb.jpg*^*2*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.0"));
    // The bare file name does exist in the source, so this layer can fail only because of the
    // folder part.
    c.set("TBLy", QStringLiteral("../GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.0"));
    RecordingSink sink;
    ProgressRange range(sink, 0.0, 1.0);
    buildOverlayLayers(pipeline, c.ctx, range);
    const OverlayLayerState* state = overlayLayersOf(pipeline);
    ASSERT_NE(state, nullptr);
    // TLLy and TDLy share the effect list in that order, so index 0 is the light leak and index 1
    // the dust. TBLy fills the border list.
    ASSERT_EQ(state->effectLayers.size(), 2);
    ASSERT_EQ(state->borderLayers.size(), 1);
    EXPECT_FALSE(state->effectLayers.at(0)->enabled) << "the light leak texture is missing";
    EXPECT_TRUE(state->effectLayers.at(1)->enabled && state->effectLayers.at(1)->textureLoaded);
    EXPECT_FALSE(state->borderLayers.at(0)->enabled) << "a name with a folder part is refused";
    // One entry for the missing texture and one for the refused name. Both are reported while the
    // dust layer stays usable.
    EXPECT_EQ(state->lastProblems.size(), 2);
    // The next block keeps the loaded texture and makes no new layers.
    const auto dust = state->effectLayers.at(1);
    buildOverlayLayers(pipeline, c.ctx, range);
    // Compares pointers, not contents: the second build must keep the very same layer object, or
    // its texture would have to be loaded again for each block.
    EXPECT_EQ(overlayLayersOf(pipeline)->effectLayers.at(1), dust);
    EXPECT_TRUE(dust->textureLoaded);
}
