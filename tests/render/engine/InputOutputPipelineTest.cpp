/*
 * Checks the two ends of the render: the input stage, which turns a stored picture upright, scales
 * or crops it and brings 16-bit samples to a 0 to 32768 range, and the output stage, which takes
 * the result to the depth and maximum asked for. Expected pictures come from ImageMagick through
 * PPM files, from the source itself or from small worked tables. Pixel tests build a source, set
 * its orientation or maximum by hand and compare samples. The last test also changes the renderer
 * held by ImageIO2, which has to be put back afterwards.
 */
#include "EngineTestSupport.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ScopedRestore.h"

#include "imageio/ImageIO2.h"
#include "render/pipeline/InputRenderPipeline.h"
#include "render/pipeline/OutputRenderPipeline.h"
#include "base/core/ProgressAbortDelegate.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Red steps with x and green with y, so at the 7 by 5 size used here (red 0 to 180, green 0 to
// 160) no two pixels are alike and any wrong flip or turn shows up. Red wraps past 255 from x = 9
// on, so a much wider picture would lose that property.
std::shared_ptr<VxImageBuffer> patternImage(int w, int h)
{
    PixelFormat format(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image->samplesAt<uint8_t>(x, y);
            p[0] = uint8_t(x * 30);
            p[1] = uint8_t(y * 40);
            p[2] = uint8_t((x * 7 + y * 13) % 256);
        }
    return image;
}

// Needs 8-bit pixels of three samples, since each row is written as width * 3 raw bytes. Rows go
// out one at a time from their own address, so the file holds no row padding whatever the buffer's
// stride.
bool writePpm(const std::string& path, const VxImageBuffer& image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
    for (int y = image.rect.top; y < image.rect.bottom; ++y)
        out.write(reinterpret_cast<const char*>(image.pixelAddress(image.rect.left, y)), image.width() * 3);
    return bool(out);
}

// Gives null for a header it doesn't take and for a file that ends early: a failed number leaves w
// or h at 0, and a short read puts the stream in a failed state that the last line tests.
std::shared_ptr<VxImageBuffer> readPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte parts the header from the samples. Left unread, it would become
    // the first red sample and shift the whole picture by a byte.
    in.get();
    if (magic != "P6" || w <= 0 || h <= 0 || max != 255)
        return nullptr;
    PixelFormat format(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, w, h), 1);
    for (int y = 0; y < h; ++y)
        in.read(reinterpret_cast<char*>(image->pixelAddress(0, y)), w * 3);
    return in ? image : nullptr;
}

int run(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str());
}

// Only the declared maximum is set here; callers fill in the samples. The same 16-bit storage can
// mean 0 to 65535 or 0 to 32768, and the stages scale by this field.
std::shared_ptr<VxImageBuffer> image16(int w, int h, int maxValue)
{
    PixelFormat format(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, w, h), 2);
    image->maxValue = maxValue;
    return image;
}

} // namespace

TEST(OrientRectTest, SwapsAndInverts)
{
    const IntRect frame(0, 0, 40, 30);
    const IntRect r(0, 0, 10, 5);
    EXPECT_EQ(orientRect(1, frame, r), r);
    EXPECT_EQ(orientRect(6, frame, frame), IntRect(0, 0, 30, 40));
    EXPECT_EQ(orientRect(5, frame, frame), IntRect(0, 0, 30, 40));
    EXPECT_EQ(orientRect(7, frame, frame), IntRect(0, 0, 30, 40));
    // A half turn measures from the opposite corner: left = 40 - 10 = 30 and top = 30 - 5 = 25.
    // Code 2 below mirrors x alone, so top stays 0.
    EXPECT_EQ(orientRect(3, frame, r), IntRect(30, 25, 40, 30));
    EXPECT_EQ(orientRect(2, frame, r), IntRect(30, 0, 40, 5));
    for (int code = 1; code <= 8; ++code) {
        const IntRect upright = orientRect(code, frame, r);
        const IntRect uprightFrame = orientRect(code, frame, frame);
        // The way back takes the frame in upright coordinates, which is 30 by 40 for the codes
        // that swap axes, not the stored 40 by 30.
        EXPECT_EQ(unorientRect(code, uprightFrame, upright), r) << code;
    }
}

TEST(InputPipelineTest, EveryOrientationMatchesImageMagick)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    const std::string dir = std::string(LUMETRA_TEST_BINARY_DIR) + "/orientation";
    QDir().mkpath(QString::fromStdString(dir));
    auto upright = patternImage(7, 5);
    ASSERT_TRUE(writePpm(dir + "/upright.ppm", *upright));
    // The stored pixels that each EXIF code turns into the upright picture.
    const char* const toStored[9] = {
        "", "", "-flop", "-rotate 180", "-flip", "-transpose", "-rotate -90", "-transverse", "-rotate 90"};
    // Both tables are indexed by the EXIF code itself, so entry 0 is a filler and the loop starts
    // at 1. The entries must stay paired: for code 6 the picture is turned by -90 and tagged
    // RightTop, which tells a reader to turn it back by 90.
    const char* const names[9] = {"",        "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                                  "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    for (int code = 1; code <= 8; ++code) {
        const std::string tif = dir + "/stored" + std::to_string(code) + ".tif";
        const std::string stored = dir + "/stored" + std::to_string(code) + ".ppm";
        const std::string oracle = dir + "/oracle" + std::to_string(code) + ".ppm";
        ASSERT_EQ(run("convert " + dir + "/upright.ppm " + toStored[code] + " -orient " + names[code] + " " + tif), 0);
        // Without -auto-orient the pixels come out as stored, which is what the input stage has to
        // start from.
        ASSERT_EQ(run("convert " + tif + " " + stored), 0);
        ASSERT_EQ(run("convert " + tif + " -auto-orient " + oracle), 0);
        auto source = readPpm(stored);
        auto expected = readPpm(oracle);
        ASSERT_TRUE(source && expected);
        // PPM has no place for an orientation, so the tag lost in the conversion is set again by
        // hand.
        source->format.orientation = code;
        const IntRect frame = source->rect;
        // For codes 5 to 8 the stored file is 5 by 7 and the destination 7 by 5. The size never
        // changes apart from that swap, so no filtering blurs the result and samples can be
        // compared exactly.
        const IntRect dest = orientationSwapsAxes(code) ? IntRect(0, 0, frame.height(), frame.width()) : frame;
        auto result = renderInputImage(source, frame, dest, dest, 4, nullptr);
        ASSERT_TRUE(result) << code;
        EXPECT_EQ(result->rect, expected->rect) << code;
        EXPECT_EQ(result->format.orientation, 1) << "the upright picture still carries orientation " << code;
        EXPECT_TRUE(samePixels(*result, *expected)) << "orientation " << code;
        // The oracle was made from the same TIFF as the source, so a wrong entry in the tables
        // could pass the check above; the picture drawn at the start settles it.
        EXPECT_TRUE(samePixels(*result, *upright)) << "orientation " << code;
    }
}

TEST(InputPipelineTest, NothingToChangeGivesTheSourceOrACrop)
{
    auto source = makeRandomImage(40, 30, 1, false, 2);
    const IntRect frame(0, 0, 40, 30);
    // Compares the pointers: with nothing to change, the very same buffer comes back, not an equal
    // copy.
    EXPECT_EQ(renderInputImage(source, frame, frame, frame, 4, nullptr), source);
    auto crop = renderInputImage(source, frame, frame, IntRect(0, 0, 20, 15), 4, nullptr);
    ASSERT_TRUE(crop);
    EXPECT_NE(crop, source);
    EXPECT_EQ(crop->rect, IntRect(0, 0, 20, 15));
    EXPECT_EQ(maxDifference(*crop, *source), 0);
}

TEST(InputPipelineTest, SixteenBitRangeRoundTrip)
{
    auto source = image16(64, 16, 65535);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                source->samplesAt<uint16_t>(x, y)[c] = uint16_t((x * 1031 + y * 4099 + c * 17) % 65536);
    // The pattern gives 0 here, so full scale is set by hand to pin the top of the range: 65535
    // must become 32768 and then 65535 again.
    source->samplesAt<uint16_t>(0, 0)[0] = 65535;
    const IntRect frame(0, 0, 64, 16);
    auto work = renderInputImage(source, frame, frame, frame, 4, nullptr);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->maxValue, 32768);
    EXPECT_EQ(work->samplesAt<uint16_t>(0, 0)[0], 32768);
    auto back = renderOutputImage(work, frame, 0, -1, work->format, nullptr, 4);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->maxValue, 65535);
    EXPECT_EQ(back->samplesAt<uint16_t>(0, 0)[0], 65535);
    // The working range has about half as many levels as the source, so neighbouring values share
    // one and can't come back exactly.
    EXPECT_LE(maxDifference(*back, *source), 2);
}

TEST(InputPipelineTest, CancelledGivesNoImage)
{
    auto delegate = std::make_shared<ProgressAbortDelegate>();
    delegate->abort();
    auto source = makeRandomImage(40, 30, 1, false, 2);
    // Gives the stage real work to cancel, since an unchanged picture is simply handed back.
    source->format.orientation = 6;
    EXPECT_FALSE(
        renderInputImage(source, IntRect(0, 0, 40, 30), IntRect(0, 0, 30, 40), IntRect(0, 0, 30, 40), 4, delegate));
}

// Code 6 brings the stored bottom left corner to the top left. The upright picture is 300 by 400
// and shrinks to 30 by 40, so an output pixel spans 10 source pixels and the 60-pixel patch covers
// six of them each way.
TEST(InputPipelineTest, ScaledOrientationSixPutsBottomLeftFirst)
{
    auto source = makeRandomImage(400, 300, 1, false, 4);
    // A flat patch larger than the filter's reach around the corner.
    uint8_t corner[3];
    std::copy(source->samplesAt<uint8_t>(0, 299), source->samplesAt<uint8_t>(0, 299) + 3, corner);
    for (int y = 240; y < 300; ++y)
        for (int x = 0; x < 60; ++x)
            std::copy(corner, corner + 3, source->samplesAt<uint8_t>(x, y));
    source->format.orientation = 6;
    auto result =
        renderInputImage(source, IntRect(0, 0, 400, 300), IntRect(0, 0, 30, 40), IntRect(0, 0, 30, 40), 1, nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rect, IntRect(0, 0, 30, 40));
    EXPECT_EQ(result->format.orientation, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(result->samplesAt<uint8_t>(0, 0)[c], corner[c], 2);
}

TEST(OutputPipelineTest, MaximaAndSampleSizes)
{
    auto source = image16(4, 2, 32768);
    const uint16_t values[4] = {32768, 16384, 128, 0};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                source->samplesAt<uint16_t>(x, y)[c] = values[x];
    const IntRect rect(0, 0, 4, 2);
    // Kind 2 without a maximum gives 8 bits, while kind 0 keeps the source's 16 bits and widens to
    // 65535. A given maximum wins over both: 300 doesn't fit a byte, so even kind 2 then gives 16
    // bits. Results are cut, not rounded: 16384 * 255 / 32768 = 127.5 gives 127, and 128 * 300 /
    // 32768 = 1.17 gives 1.
    const struct
    {
        int kind, maximum;
        int bytes, resultMax;
        int expected[4];
    } cases[] = {
        {2, -1, 1, 255, {255, 127, 0, 0}},
        {0, -1, 2, 65535, {65535, 32767, 255, 0}},
        {0, 32768, 2, 32768, {32768, 16384, 128, 0}},
        {2, 300, 2, 300, {300, 150, 1, 0}},
    };
    for (const auto& c : cases) {
        auto out = renderOutputImage(source, rect, c.kind, c.maximum, source->format, nullptr, 2);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->bytesPerSample, c.bytes);
        EXPECT_EQ(out->maxValue, c.resultMax);
        for (int x = 0; x < 4; ++x) {
            const int v = c.bytes == 1 ? out->samplesAt<uint8_t>(x, 1)[1] : out->samplesAt<uint16_t>(x, 1)[1];
            EXPECT_EQ(v, c.expected[x]) << c.kind << " " << c.maximum << " " << x;
        }
    }
    // An 8-bit source under kind 0 stays at 8 bits with its samples untouched, so that kind
    // follows the source's depth.
    auto eight = makeRandomImage(9, 7, 1, false, 3);
    auto copy = renderOutputImage(eight, eight->rect, 0, -1, eight->format, nullptr, 3);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bytesPerSample, 1);
    EXPECT_TRUE(samePixels(*copy, *eight));
}

// An export may take the render as its result only where the output stage
// would give back the same samples: the answer must agree with the stage.
TEST(OutputPipelineTest, TheSourceIsTheResultOnlyWhereTheStageWouldCopyIt)
{
    auto profile = std::make_shared<ColorManager::ColorProfileWrapper>(cmsCreate_sRGBProfile());
    const struct
    {
        const char* what;
        int bytes;
        bool alpha;
        int kind, maximum;
        bool shrink, withProfile;
        bool copies;
    } cases[] = {
        {"8-bit export", 1, false, 0, -1, false, false, true},
        {"8-bit export with alpha", 1, true, 0, -1, false, false, true},
        {"8-bit preview", 1, false, 2, -1, false, false, true},
        {"16-bit export: the range widens", 2, false, 0, -1, false, false, false},
        {"16-bit export at its own range", 2, false, 0, 32768, false, false, true},
        {"16-bit preview: 8 bits out", 2, false, 2, -1, false, false, false},
        {"a colour transform", 1, false, 2, -1, false, true, false},
        {"part of the image", 1, false, 0, -1, true, false, false},
    };
    for (const auto& c : cases) {
        auto source = makeRandomImage(23, 11, c.bytes, c.alpha, 5);
        const IntRect rect = c.shrink ? IntRect(0, 0, 20, 11) : source->rect;
        const auto destination = c.withProfile ? profile : nullptr;
        EXPECT_EQ(outputWouldCopySource(*source, rect, c.kind, c.maximum, source->format, destination), c.copies)
            << c.what;
        // A yes is proved by running the stage and comparing depth, channels and samples. A no
        // rests on the table alone.
        if (c.copies) {
            auto out = renderOutputImage(source, rect, c.kind, c.maximum, source->format, destination, 3);
            ASSERT_TRUE(out) << c.what;
            EXPECT_EQ(out->bytesPerSample, source->bytesPerSample) << c.what;
            EXPECT_EQ(out->format.samplesPerPixel, source->format.samplesPerPixel) << c.what;
            EXPECT_TRUE(samePixels(*out, *source)) << c.what;
        }
    }
}

TEST(InputPipelineTest, ImageReadersUseThePipelineOnceInstalled)
{
    installInputRendererIntoImageReaders();
    // The renderer is set through a static call and would outlast this test. Clearing it from a
    // scope object also covers the early return of a failed ASSERT_TRUE.
    const ScopedRestore fallback([] { ImageIO2::setInputRenderer(nullptr); });
    auto image = makeRandomImage(6, 4, 1, false, 12);
    // Taken before the call, which receives the buffer pointer and may put another picture in its
    // place. In a picture 4 rows high, row 3 is the bottom one, and code 6 must bring its first
    // pixel to the top left.
    const uint8_t bottomLeft = image->samplesAt<uint8_t>(0, 3)[0];
    image->format.orientation = 6;
    ImageIO2::BufferPtr buffer = image;
    ImageIO2::fitAfterRead(buffer, -1, -1, nullptr, false);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->rect, IntRect(0, 0, 4, 6));
    EXPECT_EQ(buffer->format.orientation, 1);
    EXPECT_EQ(buffer->samplesAt<uint8_t>(0, 0)[0], bottomLeft);
}
