/*
 * Checks how a layer of 8-bit or 16-bit samples is blended into a float work image, along with
 * grey and colour conversion, an appended alpha and the protect falloff. The blending tests build
 * a small layer, fill a work image with known values, run the kernel, which writes its result over
 * the work image, and compare pixels with hand-written formulas. One test takes its expected
 * values from ImageMagick instead, passing both images through files in a temporary directory. In
 * the formulas t is the layer's value and h the work image's, both on a scale where 1 is full.
 */
#include "EffectsTestSupport.h"

#include "render/overlay/BlendKernels.h"
#include "render/overlay/BlendModes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

// The sample type T fixes the bytes per sample and the full value. Alpha comes on top of the
// colour channels, so a layer of 3 channels with alpha keeps it at sample index 3, and a grey one
// at index 1.
template <typename T>
std::shared_ptr<VxImageBuffer> layerImage(const IntRect& r, int channels, bool alpha)
{
    const int model = channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB;
    PixelFormat f(model, channels, alpha, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto img = std::make_shared<VxImageBuffer>(f, r, int(sizeof(T)));
    // Full scale for 16-bit samples is 32768, not 65535, so a stored 16384 means 0.5.
    img->maxValue = sizeof(T) == 1 ? 255 : 32768;
    return img;
}

// Returns a reference, so it serves for writing and reading. T must be the type the image was made
// with, and x and y are absolute positions in the image's rectangle, not offsets from its corner.
template <typename T>
T& sample(VxImageBuffer& img, int x, int y, int s)
{
    return img.samplesAt<T>(x, y)[s];
}

} // namespace

// By hand: t = 200 / 255 = 0.78431 and h = 0.5, so screen gives 1 - 0.21569 * 0.5 = 0.89216. Alpha
// 128 / 255 = 0.50196 moves h that far towards it: 0.5 + 0.50196 * 0.39216 = 0.69685.
TEST(BlendKernels, WorkedExampleScreen8BitWithAlpha)
{
    auto layer = layerImage<uint8_t>(IntRect(0, 0, 1, 1), 3, true);
    // The work image starts at (5, 7) and the layer at (0, 0): the kernel has to pair them corner
    // to corner, not by equal coordinates.
    auto work = floatImage(IntRect(5, 7, 6, 8), 3);
    for (int s = 0; s < 3; ++s) {
        sample<uint8_t>(*layer, 0, 0, s) = 200;
        at(*work, 5, 7, s) = 0.5f;
    }
    sample<uint8_t>(*layer, 0, 0, 3) = 128;
    ASSERT_TRUE(blendLayerKernel(*layer, *work, {3, 1.0f}, BlendScreen, false));
    EXPECT_NEAR(at(*work, 5, 7, 0), 0.69685f, 1e-5f);
}

TEST(BlendKernels, ModeFormulas)
{
    // In the soft light row the 0.25 after the plus sign is h squared, 0.5 * 0.5, which happens to
    // equal t; the result is 0.375. Both overlay branches give t at h = 0.5, so the curve has no
    // step there.
    const struct
    {
        int mode;
        float t;
        float h;
        float expected;
    } cases[] = {
        {BlendOpacity, 0.3f, 0.8f, 0.3f},
        {BlendMultiply, 1.0f, 0.37f, 0.37f},
        {BlendScreen, 0.5f, 0.5f, 0.75f},
        {BlendOverlay, 0.3f, 0.5f, 0.3f}, // h = 0.5 takes the first branch
        {BlendOverlay, 0.3f, 0.75f, 1.0f - 2.0f * 0.7f * 0.25f},
        {BlendLighten, 0.3f, 0.6f, 0.6f},
        {BlendLighten, 0.7f, 0.6f, 0.7f},
        {BlendSoftLight, 0.25f, 0.5f, 2 * 0.25f * 0.5f + 0.25f * (1 - 2 * 0.25f)},
        {BlendInverseMultiply, 0.0f, 0.2f, 1.0f},
        {BlendMultiplyInverse, 0.25f, 0.8f, 0.6f},
        {BlendInverse, 1.0f, 0.4f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(blendValue(c.mode, c.t, c.h), c.expected, 1e-6f) << "mode " << c.mode;
    // Indexed by mode number. Modes 0 and 8, 1 and 6, 2 and 7 swap, while 3 and 5 stay themselves.
    // Mode 4 goes to 7, whose counterpart is 2, so inverting twice does not always return the
    // starting mode.
    const int counterpart[9] = {8, 6, 7, 3, 7, 5, 1, 2, 0};
    for (int m = 0; m < 9; ++m)
        EXPECT_EQ(invertedBlendMode(m), counterpart[m]);
    // A number outside 0 to 8 gets the same counterpart as mode 0.
    EXPECT_EQ(invertedBlendMode(42), 8);
}

TEST(BlendKernels, WeightAndSampleScaleOfEveryVariant)
{
    for (int bytes : {1, 2}) {
        for (bool alpha : {false, true}) {
            for (bool turned : {false, true}) {
                for (int mode = 0; mode < 9; ++mode) {
                    // The layer is square, so it covers the same work rectangle whether turned or
                    // not.
                    auto layer = bytes == 1 ? layerImage<uint8_t>(IntRect(0, 0, 2, 2), 3, alpha)
                                            : layerImage<uint16_t>(IntRect(0, 0, 2, 2), 3, alpha);
                    const int full = bytes == 1 ? 255 : 32768;
                    // Chooses the sample type at run time, since the loop variable cannot be a
                    // template argument.
                    auto set = [&](int x, int y, int s, int v) {
                        if (bytes == 1)
                            sample<uint8_t>(*layer, x, y, s) = uint8_t(v);
                        else
                            sample<uint16_t>(*layer, x, y, s) = uint16_t(v);
                    };
                    for (int y = 0; y < 2; ++y)
                        for (int x = 0; x < 2; ++x) {
                            for (int s = 0; s < 3; ++s)
                                set(x, y, s, full * 3 / 10);
                            // A checkerboard: alpha is full where x + y is odd and 0 elsewhere.
                            if (alpha)
                                set(x, y, 3, (x + y) % 2 ? full : 0);
                        }
                    auto work = floatImage(IntRect(0, 0, 2, 2), 3);
                    fill(*work, [](int, int, int) { return 0.6f; });
                    ASSERT_TRUE(blendLayerKernel(*layer, *work, {3, 1.0f}, mode, turned));
                    // The stored level is truncated to a whole number: 76 of 255 is 0.29804, not
                    // 0.3. Computing t from that same integer keeps the expected value within the
                    // 1e-6 tolerance.
                    const float t = bytes == 1 ? float(full * 3 / 10) / 255.0f : float(full * 3 / 10) / 32768.0f;
                    const float full_result = blendValue(mode, t, 0.6f);
                    for (int y = 0; y < 2; ++y)
                        for (int x = 0; x < 2; ++x) {
                            // Alpha 0 leaves the pixel, full alpha replaces it by B.
                            // A turned layer's pixel (c, r) lands on work (1 - r, c).
                            const int lx = turned ? y : x;
                            // The inverse of the mapping above: c = y and r = 1 - x. The turn
                            // swaps the checkerboard's opaque and empty pixels, so with alpha an
                            // ignored turn shows up as a mismatch.
                            const int ly = turned ? 1 - x : y;
                            const bool opaque = !alpha || (lx + ly) % 2;
                            EXPECT_NEAR(at(*work, x, y, 1), opaque ? full_result : 0.6f, 1e-6f)
                                << bytes << alpha << turned << mode;
                        }
                    // Opacity 0 leaves everything.
                    auto work2 = floatImage(IntRect(0, 0, 2, 2), 3);
                    fill(*work2, [](int, int, int) { return 0.6f; });
                    blendLayerKernel(*layer, *work2, {3, 0.0f}, mode, turned);
                    // In the unturned layer this pixel is opaque, so there the zero opacity alone
                    // keeps it at 0.6.
                    EXPECT_FLOAT_EQ(at(*work2, 1, 0, 0), 0.6f);
                }
            }
        }
    }
}

// 40000 / 32768 is about 1.2207, and that value has to arrive in the work image as it is.
TEST(BlendKernels, SixteenBitAboveFullIsNotClamped)
{
    auto layer = layerImage<uint16_t>(IntRect(0, 0, 1, 1), 1, false);
    sample<uint16_t>(*layer, 0, 0, 0) = 40000;
    auto work = floatImage(IntRect(0, 0, 1, 1), 1);
    at(*work, 0, 0, 0) = 0.1f;
    blendLayerKernel(*layer, *work, {1, 1.0f}, BlendOpacity, false);
    EXPECT_NEAR(at(*work, 0, 0, 0), 40000.0f / 32768.0f, 1e-6f);
}

TEST(BlendKernels, TurnedWalk)
{
    // Work 3 wide, 2 high at (10, 20); the turned layer has 3 rows of 2.
    auto work = floatImage(IntRect(10, 20, 13, 22), 1);
    fill(*work, [](int, int, int) { return 0.0f; });
    auto layer = layerImage<uint8_t>(IntRect(0, 0, 2, 3), 1, false);
    // Row and column can be read off the value: 22 is row 2, column 1. A wrong walk therefore
    // shows which pixel landed where.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sample<uint8_t>(*layer, c, r, 0) = uint8_t(10 * r + c + 1);
    blendLayerKernel(*layer, *work, {1, 1.0f}, BlendOpacity, true);
    // 13 is the work image's exclusive right edge. Row 0 fills the last column, x = 12, from top
    // to bottom, and row 2 fills x = 10; the value 22 ends at (10, 21).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_FLOAT_EQ(at(*work, 13 - 1 - r, 20 + c, 0), float(10 * r + c + 1) / 255.0f) << r << "," << c;
}

TEST(BlendKernels, ModeOutsideTheTableBlendsNothing)
{
    auto layer = layerImage<uint8_t>(IntRect(0, 0, 1, 1), 3, false);
    // One white pixel of three 8-bit samples, so that a blend would visibly change the work value
    // of 0.25.
    std::memset(layer->data, 255, 3);
    auto work = floatImage(IntRect(0, 0, 1, 1), 3);
    fill(*work, [](int, int, int) { return 0.25f; });
    EXPECT_FALSE(blendLayerKernel(*layer, *work, {3, 1.0f}, 9, false));
    EXPECT_FALSE(blendLayerKernel(*layer, *work, {3, 1.0f}, -1, false));
    EXPECT_FLOAT_EQ(at(*work, 0, 0, 0), 0.25f);
}

// The pure red, green and blue results add up to 254, yet white must give 255, so the grey cannot
// be a sum of channels rounded one by one.
TEST(BlendKernels, GreyAndColourConversions)
{
    const struct
    {
        int r, g, b, grey;
    } cases[] = {{255, 0, 0, 54}, {255, 255, 255, 255}, {0, 255, 0, 182}, {0, 0, 255, 18}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        auto rgb = layerImage<uint8_t>(IntRect(0, 0, 1, 1), 3, true);
        auto grey = layerImage<uint8_t>(IntRect(0, 0, 1, 1), 1, true);
        uint8_t* p = rgb->samplesAt<uint8_t>(0, 0);
        p[0] = uint8_t(c.r);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.b);
        // An arbitrary alpha that must survive both conversions, moving from index 3 to index 1
        // and back.
        p[3] = 77;
        convertRgbToGray(*rgb, *grey);
        EXPECT_EQ(grey->samplesAt<uint8_t>(0, 0)[0], c.grey);
        EXPECT_EQ(grey->samplesAt<uint8_t>(0, 0)[1], 77);
        auto back = layerImage<uint8_t>(IntRect(0, 0, 1, 1), 3, true);
        convertGrayToRgb(*grey, *back);
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(back->samplesAt<uint8_t>(0, 0)[s], c.grey);
        EXPECT_EQ(back->samplesAt<uint8_t>(0, 0)[3], 77);
    }
}

TEST(BlendKernels, OpaqueAlphaIsAppended)
{
    // A rectangle away from the origin shows that the copy keeps the position as well as the
    // samples.
    auto rgb16 = layerImage<uint16_t>(IntRect(3, 4, 5, 6), 3, false);
    for (int y = 4; y < 6; ++y)
        for (int x = 3; x < 5; ++x)
            for (int s = 0; s < 3; ++s)
                sample<uint16_t>(*rgb16, x, y, s) = uint16_t(1000 * s + x + y);
    auto out = addOpaqueAlpha(*rgb16);
    EXPECT_EQ(out->format.samplesPerPixel, 4);
    EXPECT_TRUE(out->format.hasAlpha);
    EXPECT_EQ(out->rect, rgb16->rect);
    for (int y = 4; y < 6; ++y)
        for (int x = 3; x < 5; ++x) {
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(sample<uint16_t>(*out, x, y, s), 1000 * s + x + y);
            // Opaque means the 16-bit full value used by these layers, 32768.
            EXPECT_EQ(sample<uint16_t>(*out, x, y, 3), 32768);
        }
}

TEST(BlendKernels, ProtectFalloff)
{
    // 200 x 100 placement, centre in the middle: rho = 1 lies
    // 0.5 * 100 / (1.5 - 0.5 P) pixels from it.
    for (float P : {0.25f, 0.6f, 1.0f}) {
        for (bool mirrored : {false, true}) {
            auto layer = layerImage<uint8_t>(IntRect(0, 0, 200, 100), 1, true);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) {
                    sample<uint8_t>(*layer, x, y, 0) = 100;
                    sample<uint8_t>(*layer, x, y, 1) = 200;
                }
            // Mirroring is expressed by a left edge greater than the right. The centre is (100,
            // 50) either way.
            const IntRect D = mirrored ? IntRect(200, 0, 0, 100) : IntRect(0, 0, 200, 100);
            applyProtectFalloff(*layer, D, P, 0.5f, 0.5f, 1.0f);
            // P = 0.25 halves the centre alpha, 200 to 100. From P = 0.5 upwards the formula
            // reaches 0 or less, and the clamp keeps it at 0.
            const float centreWeight = std::max(0.0f, 1.0f - 2.0f * P);
            EXPECT_EQ(sample<uint8_t>(*layer, 100, 50, 1), int(200.0 * centreWeight)) << P << mirrored;
            if (P < 1.0f) { // at P = 1 the band reaches beyond the corners
                EXPECT_EQ(sample<uint8_t>(*layer, 0, 0, 1), 200) << "corners keep full opacity, P " << P;
            }
            EXPECT_EQ(sample<uint8_t>(*layer, 100, 50, 0), 100) << "colour untouched";
            // Symmetric about the centre, mirrored or not.
            EXPECT_EQ(sample<uint8_t>(*layer, 80, 50, 1), sample<uint8_t>(*layer, 120, 50, 1));
        }
    }
    // No alpha: nothing to lower.
    auto plain = layerImage<uint8_t>(IntRect(0, 0, 4, 4), 3, false);
    // P = 1 would take the centre's weight to 0, so a falloff wrongly applied to colour would
    // change these bytes.
    std::memset(plain->data, 9, size_t(plain->byteCount()));
    applyProtectFalloff(*plain, IntRect(0, 0, 4, 4), 1.0f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(plain->samplesAt<uint8_t>(1, 1)[0], 9);
}

namespace {

// Writes a binary PPM one row high, so rgb must hold exactly 3 * w bytes. Returns false if the
// file cannot be opened or the pixels are not written in full.
bool writePpm(const QString& path, const std::vector<uint8_t>& rgb, int w)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("P6\n%1 1\n255\n").arg(w).toLatin1());
    return f.write(reinterpret_cast<const char*>(rgb.data()), qint64(rgb.size())) == qint64(rgb.size());
}

// Takes the last count bytes as pixels instead of parsing the header, whose length can vary. This
// relies on one byte per sample and nothing after the pixels. A missing or short file gives an
// empty vector.
std::vector<uint8_t> readPpm(const QString& path, int count)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (all.size() < count)
        return {};
    const char* tail = all.constData() + all.size() - count;
    return std::vector<uint8_t>(tail, tail + count);
}

} // namespace

TEST(BlendKernels, AgreeWithImageMagickComposeOperators)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every pair of a set of levels; ImageMagick's destination is our work
    // image, its source our layer.
    const int levels[] = {0, 30, 64, 100, 127, 128, 160, 200, 230, 255};
    std::vector<uint8_t> dst, src;
    for (int h : levels)
        for (int t : levels) {
            // Ten levels each way give 100 grey pixels. The levels 127 and 128 lie on either side
            // of one half, where overlay changes branch.
            dst.insert(dst.end(), {uint8_t(h), uint8_t(h), uint8_t(h)});
            src.insert(src.end(), {uint8_t(t), uint8_t(t), uint8_t(t)});
        }
    const int n = int(dst.size() / 3);
    ASSERT_TRUE(writePpm(dir.filePath(QStringLiteral("dst.ppm")), dst, n));
    ASSERT_TRUE(writePpm(dir.filePath(QStringLiteral("src.ppm")), src, n));
    // Modes without an operator of their own use the negated source.
    const struct
    {
        int mode;
        const char* op;
        bool negate;
    } cases[] = {
        {BlendOpacity, "Src", false},
        {BlendMultiply, "Multiply", false},
        {BlendScreen, "Screen", false},
        {BlendOverlay, "Overlay", false},
        {BlendLighten, "Lighten", false},
        {BlendSoftLight, "PegtopLight", false},
        {BlendInverseMultiply, "Screen", true},
        {BlendMultiplyInverse, "Multiply", true},
        {BlendInverse, "Src", true},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(QStringLiteral("out%1.ppm").arg(c.mode));
        // The destination goes first: -composite takes the first image as destination and the
        // second as source.
        QStringList args = {dir.filePath(QStringLiteral("dst.ppm"))};
        // The parentheses confine -negate to the source; without them the destination would be
        // negated too. QProcess starts the program without a shell, so they need no escaping.
        if (c.negate)
            args << QStringLiteral("(") << dir.filePath(QStringLiteral("src.ppm")) << QStringLiteral("-negate")
                 << QStringLiteral(")");
        else
            args << dir.filePath(QStringLiteral("src.ppm"));
        args << QStringLiteral("-compose") << QString::fromLatin1(c.op) << QStringLiteral("-composite") << out;
        QProcess p;
        p.start(QStringLiteral("convert"), args);
        ASSERT_TRUE(p.waitForStarted(5000)) << "ImageMagick convert is missing (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        const std::vector<uint8_t> reference = readPpm(out, 3 * n);
        // Also catches an unreadable or short output file, for which the vector is empty, before
        // it is indexed below.
        ASSERT_EQ(reference.size(), size_t(3 * n));

        auto layer = layerImage<uint8_t>(IntRect(0, 0, n, 1), 3, false);
        auto work = floatImage(IntRect(0, 0, n, 1), 3);
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < 3; ++s) {
                sample<uint8_t>(*layer, i, 0, s) = src[size_t(3 * i + s)];
                at(*work, i, 0, s) = float(dst[size_t(3 * i + s)]) / 255.0f;
            }
        blendLayerKernel(*layer, *work, {3, 1.0f}, c.mode, false);
        for (int i = 0; i < n; ++i) {
            const float mine = at(*work, i, 0, 0) * 255.0f;
            // The reference is rounded to whole 8-bit levels while the kernel's result is not,
            // hence a tolerance of one level. One channel is enough because all three are equal.
            EXPECT_NEAR(mine, float(reference[size_t(3 * i)]), 1.0f)
                << c.op << " t=" << int(src[size_t(3 * i)]) << " h=" << int(dst[size_t(3 * i)]);
        }
    }
}
