/*
 * Checks PhotoshopImageIO2 against a host document held in memory, so that size, image, mask and
 * write calls run without an image editor. The fixture hands its stub to the static setHost before
 * a test and clears it afterwards, so the io object finds the host through state that the whole
 * process shares. Reads draw on the stub's fields, which a test sets first; a write leaves the
 * received buffer there for comparison. For scaled reads a recording renderer is installed, which
 * leaves its arguments in a global that the test then compares with the expected rectangles.
 */
#include "imageio/PhotoshopImageIO2.h"
#include "tests/support/ScopedRestore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class StubHost : public HostDocumentAccess
{
public:
    std::shared_ptr<VxImageBuffer> getHostImage() override { return image; }
    bool hostImageReadFailed() override { return readFailed; }
    std::shared_ptr<VxImageBuffer> getHostMask() override { return mask; }
    bool hasHostMask() override { return mask != nullptr; }
    IntRect getHostImageRect() override { return rect; }
    int writeOutputPixels(std::shared_ptr<VxImageBuffer> buffer) override
    {
        // Stored even when writeStatus reports an error, so a test can tell a refused band from
        // one that was never offered.
        written = buffer;
        return writeStatus;
    }

    IntRect rect{0, 0, 4000, 3000};
    std::shared_ptr<VxImageBuffer> image;
    std::shared_ptr<VxImageBuffer> mask;
    std::shared_ptr<VxImageBuffer> written;
    bool readFailed = false;
    int writeStatus = 0;
};

std::shared_ptr<VxImageBuffer> filled(const PixelFormat& format, const IntRect& rect, unsigned char value)
{
    auto buffer = std::make_shared<VxImageBuffer>(format, rect, 1);
    std::memset(buffer->data, value, std::size_t(buffer->byteCount()));
    return buffer;
}

struct HostInstalled : ::testing::Test
{
    void SetUp() override { PhotoshopImageIO2::setHost(&host); }
    // The host pointer is static and points into this fixture: left in place, it would dangle once
    // the fixture is destroyed.
    void TearDown() override { PhotoshopImageIO2::setHost(nullptr); }
    StubHost host;
    PhotoshopImageIO2 io;
};

} // namespace

TEST(PhotoshopImageIO2, WithoutAHostEveryReadFailsAsUnavailable)
{
    PhotoshopImageIO2::setHost(nullptr);
    PhotoshopImageIO2 io;
    ReadImageResult result;
    int size[2] = {-1, -1};
    io.getSize(result, size);
    EXPECT_EQ(result.code, GenericResultCode::Failure);
    EXPECT_EQ(result.failReason, ReadImageFailReason::SourceUnavailable);
    ImageIO2::BufferPtr image;
    io.readScaled(result, image, -1, -1, nullptr);
    EXPECT_EQ(result.failReason, ReadImageFailReason::SourceUnavailable);
    EXPECT_FALSE(io.hasMask());
    WriteImageResult written;
    io.write(written, filled(PixelFormat(PixelFormat::ModelRGB), IntRect(0, 0, 2, 2), 1), "", "", nullptr);
    EXPECT_EQ(written.code, GenericResultCode::Failure);
}

TEST_F(HostInstalled, SizeIsTheHostImageRectangle)
{
    ReadImageResult result;
    int size[2] = {0, 0};
    io.getSize(result, size);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(size[0], 4000);
    EXPECT_EQ(size[1], 3000);
}

struct RendererCall
{
    IntRect sourceFrame, destinationFrame, target;
    int tiles = 0;
};
// Global because the renderer is a free function with no object to record into.
RendererCall g_call;

ImageIO2::BufferPtr recordingRenderer(ImageIO2::BufferPtr source, const IntRect& sourceFrame,
                                      const IntRect& destinationFrame, const IntRect& target, int tiles,
                                      ImageIO2::AbortPtr)
{
    // The source goes back unscaled, so tests with this renderer can judge the rectangles but not
    // the size of the result.
    g_call = {sourceFrame, destinationFrame, target, tiles};
    return source;
}

TEST_F(HostInstalled, ScaledMaskIsCutToTheSelectionScaledLikeTheImage)
{
    ImageIO2::setInputRenderer(&recordingRenderer);
    // The renderer is shared by the process as well; the guard resets it even when an ASSERT
    // leaves the test early.
    const ScopedRestore fallback([] { ImageIO2::setInputRenderer(nullptr); });
    host.mask = filled(PixelFormat(PixelFormat::ModelGray, 1), IntRect(1000, 500, 3000, 2500), 200);
    ASSERT_TRUE(io.hasMask());
    ReadImageResult result;
    ImageIO2::BufferPtr mask;
    io.readMaskScaled(result, mask, 400, 300, nullptr);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(g_call.sourceFrame, IntRect(0, 0, 4000, 3000));
    EXPECT_EQ(g_call.destinationFrame, IntRect(0, 0, 400, 300));
    // 4000 x 3000 shown at 400 x 300 is a factor of 0.1, so the selection 1000, 500, 3000, 2500
    // becomes 100, 50, 300, 250.
    EXPECT_EQ(g_call.target, IntRect(100, 50, 300, 250));
    EXPECT_EQ(g_call.tiles, 1);

    io.readMask(result, mask, nullptr);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(g_call.destinationFrame, IntRect(0, 0, 4000, 3000));
    EXPECT_EQ(g_call.target, IntRect(1000, 500, 3000, 2500));

    host.mask.reset();
    // The variable still holds the buffer of the read before, so this also shows that a failed
    // read empties it.
    io.readMask(result, mask, nullptr);
    EXPECT_EQ(result.code, GenericResultCode::Failure);
    EXPECT_FALSE(mask);
}

TEST_F(HostInstalled, ADocumentWhoseReadFailedIsNeverHandedOn)
{
    host.rect = IntRect(0, 0, 8, 4);
    host.image = filled(PixelFormat(PixelFormat::ModelRGB), host.rect, 0);
    // The image itself is present, so the flag alone must make the read fail.
    host.readFailed = true;
    ReadImageResult result;
    ImageIO2::BufferPtr image;
    io.readScaled(result, image, -1, -1, nullptr);
    EXPECT_EQ(result.code, GenericResultCode::Failure);
    EXPECT_FALSE(image);

    host.readFailed = false;
    // With -1 for both sizes the image keeps the host's own width of 8.
    io.readScaled(result, image, -1, -1, nullptr);
    EXPECT_TRUE(result.succeeded());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 8);
}

TEST_F(HostInstalled, WriteSucceedsOnlyWhenTheHostTookTheBand)
{
    const auto band =
        filled(PixelFormat(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceSRGB), IntRect(0, 0, 4, 4), 9);
    for (int status : {0, -1}) {
        host.writeStatus = status;
        WriteImageResult written;
        io.write(written, band, "", "", nullptr);
        EXPECT_EQ(written.succeeded(), status == 0);
        EXPECT_EQ(host.written, band);
    }
}
