/*
 * Checks which reader a path is given, how a picture is turned, resized and rescaled after
 * reading, how a replaceable renderer takes part in a read, how buffers become QImages, and how
 * failures are worded in Japanese. The pictures are either small buffers made in memory, whose
 * sample values are known beforehand, or files of the generated corpus. The host maker, the input
 * renderer and the translator outlast the call that installs them, so the tests that install one
 * also take it away again.
 */
#include "ImageIOTestSupport.h"

#include "imageio/ImageIO2.h"
#include "imageio/ImageIO2Factory.h"
#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include <QCoreApplication>
#include <QImage>
#include <QTranslator>

#include <cerrno>

#include <gtest/gtest.h>

TEST(ImageIO2Factory, PicksByPath)
{
    enum Kind { None, Jpeg, Tiff, Qt };
    struct Case
    {
        const char* path;
        Kind kind;
    };
    // The letter case of an ending does not matter, and a path that begins with ":/" goes to the
    // Qt reader whatever its ending: ":/textures/x.jpg" is not given to the JPEG reader. A near
    // miss such as "a.jpe" gives no reader.
    const Case cases[] = {
        {"/a/b.jpg", Jpeg},
        {"/a/b.JPG", Jpeg},
        {"c.Jpeg", Jpeg},
        {"/x/y.tif", Tiff},
        {"/x/y.TIF", Tiff},
        {"y.tiff", Tiff},
        {"z.PNG", Qt},
        {":/error_corrupt", Qt},
        {":/textures/x.jpg", Qt},
        {"a.jpe", None},
        {"a.dng", None},
        {"/folder/noextension", None},
        {"::photoshop_single_image::", None},
    };
    for (const Case& c : cases) {
        auto io = createImageIO2(QString::fromUtf8(c.path));
        // Casting a null pointer gives null, so a missing reader fails the expectation below
        // instead of crashing.
        switch (c.kind) {
        case None: EXPECT_FALSE(io) << c.path; break;
        case Jpeg: EXPECT_TRUE(std::dynamic_pointer_cast<JpegImageIO2>(io)) << c.path; break;
        case Tiff: EXPECT_TRUE(std::dynamic_pointer_cast<TiffImageIO2>(io)) << c.path; break;
        case Qt: EXPECT_TRUE(std::dynamic_pointer_cast<QImageIO2>(io)) << c.path; break;
        }
    }
}

TEST(ImageIO2Factory, HostDocumentComesFromTheInstalledMaker)
{
    EXPECT_FALSE(createImageIO2(QString::fromLatin1(kHostImagePath)));
    setHostImageIO2Maker([]() -> std::shared_ptr<ImageIO2> { return std::make_shared<QImageIO2>(":/host"); });
    EXPECT_TRUE(createImageIO2(QString::fromLatin1(kHostImagePath)));
    // Without this the maker would stay for later tests, and the first expectation above would
    // fail if the test were repeated in one process.
    setHostImageIO2Maker(nullptr);
}

TEST(ImageIO2, FileReadersHaveNoMask)
{
    for (const char* name : {"src.jpg", "rgb8.tif", "rgb.png"}) {
        auto io = createImageIO2(corpusPath(name));
        ASSERT_TRUE(io);
        ReadImageResult r;
        // The mask starts out filled, so the test shows that readMask clears it and does not
        // merely leave it alone.
        auto mask = makeRgb8(2, 2);
        io->readMask(r, mask, nullptr);
        EXPECT_FALSE(mask);
        EXPECT_EQ(r.code, GenericResultCode::Failure);
        EXPECT_FALSE(r.succeeded());
        EXPECT_FALSE(io->hasMask());
    }
}

TEST(ImageIO2, FitAfterReadGivesTheExactSize)
{
    struct Case
    {
        int w, h, orientation, reqW, reqH, outW, outH;
    };
    // Orientations 5 to 8 swap the sides, so 60x40 comes out as 40x60. One negative side is enough
    // to ask for the whole picture: with -1 and 200 the 200 is ignored. Proportions are not kept,
    // as 120x7 from 60x40 shows, and orientation 0 counts as upright.
    const Case cases[] = {
        {60, 40, 1, -1, -1, 60, 40}, {60, 40, 6, -1, -1, 40, 60}, {60, 40, 8, -1, 200, 40, 60},
        {60, 40, 5, -1, -1, 40, 60}, {60, 40, 3, 30, 30, 30, 30}, {60, 40, 1, 1, 1, 1, 1},
        {60, 40, 0, 120, 7, 120, 7},
    };
    for (const Case& c : cases) {
        auto image = makeRgb8(c.w, c.h);
        image->format.orientation = c.orientation;
        ImageIO2::fitAfterRead(image, c.reqW, c.reqH, nullptr, false);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.outW) << c.orientation << " " << c.reqW;
        EXPECT_EQ(image->height(), c.outH) << c.orientation << " " << c.reqW;
        // The turn has been applied to the pixels, so the tag must no longer ask for one;
        // otherwise the picture could be turned twice.
        EXPECT_LE(image->format.orientation, 1);
    }
}

TEST(ImageIO2, FitAfterReadKeepsAnUprightBufferAndNormalisesSixteenBit)
{
    auto image = makeRgb8(20, 10);
    VxImageBuffer* before = image.get();
    ImageIO2::fitAfterRead(image, -1, -1, nullptr, false);
    EXPECT_EQ(image.get(), before);

    // No turn or resize is asked for here, yet the samples are still rescaled from a maximum of
    // 65535 to 0x8000.
    auto wide = makeRgb16(4, 2, false, 65535);
    wide->samplesAt<uint16_t>(3, 0)[0] = 65535;
    ImageIO2::fitAfterRead(wide, -1, -1, nullptr, false);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->maxValue, 0x8000);
    EXPECT_EQ(wide->samplesAt<uint16_t>(3, 0)[0], 0x8000);
}

TEST(ImageIO2, FitAfterReadRotatesPixels)
{
    // Orientation 6: the stored top row becomes the right column.
    auto image = makeRgb8(3, 2);
    // The values name their places: the stored rows are 0 1 2 and 10 11 12. Turned, the three rows
    // read 10 0, 11 1 and 12 2.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image->pixelAddress(x, y)[0] = uint8_t(10 * y + x);
    image->format.orientation = 6;
    ImageIO2::fitAfterRead(image, -1, -1, nullptr, false);
    ASSERT_EQ(image->width(), 2);
    ASSERT_EQ(image->height(), 3);
    EXPECT_EQ(image->pixelAddress(1, 0)[0], 0);
    EXPECT_EQ(image->pixelAddress(1, 2)[0], 2);
    EXPECT_EQ(image->pixelAddress(0, 0)[0], 10);
}

namespace {
int g_rendererCalls = 0;
// Does the real work as well as counting, so the read that uses it can still succeed.
ImageIO2::BufferPtr countingRenderer(ImageIO2::BufferPtr source, const IntRect& sourceRect, const IntRect& extent,
                                     const IntRect& region, int tiles, ImageIO2::AbortPtr abort)
{
    ++g_rendererCalls;
    return ImageIO2::orientAndResample(source, sourceRect, extent, region, tiles, abort);
}
ImageIO2::BufferPtr failingRenderer(ImageIO2::BufferPtr, const IntRect&, const IntRect&, const IntRect&, int,
                                    ImageIO2::AbortPtr)
{
    return nullptr;
}
} // namespace

TEST(ImageIO2, InstalledInputPipelineIsUsed)
{
    ImageIO2::setInputRenderer(&countingRenderer);
    g_rendererCalls = 0;
    ReadImageResult r;
    ImageIO2::BufferPtr image;
    createImageIO2(corpusPath("src.jpg"))->readScaled(r, image, 50, 30, nullptr);
    EXPECT_EQ(g_rendererCalls, 1);
    EXPECT_EQ(r.code, GenericResultCode::Success);

    // A render that fails or is aborted gives code 2 or 3.
    ImageIO2::setInputRenderer(&failingRenderer);
    // The result and image of the successful read are reused, so the failure has to overwrite the
    // earlier code.
    createImageIO2(corpusPath("src.jpg"))->readScaled(r, image, 50, 30, nullptr);
    EXPECT_EQ(r.code, GenericResultCode::Failure);
    EXPECT_EQ(r.failReason, 0);
    // The failing renderer is still installed, but the abort was raised before the read began and
    // decides the code: Aborted, not Failure.
    createImageIO2(corpusPath("rgb8.tif"))->readScaled(r, image, 50, 30, makeAbort(true));
    EXPECT_EQ(r.code, GenericResultCode::Aborted);
    ImageIO2::setInputRenderer(nullptr);
}

TEST(ImageBufferToQImage, EightBitSharesMemoryAndUsesRowBytes)
{
    auto buffer = makeRgb8(5, 3); // 15 bytes a row, padded to 16
    auto image = imageBufferToQImage(buffer);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_RGB888);
    // Equal addresses mean that no pixels were copied, which is why the value written next shows
    // through the image. constBits is the call to use, since bits() may detach and return the
    // address of a copy.
    EXPECT_EQ(image->constBits(), buffer->bytes());
    buffer->pixelAddress(4, 2)[0] = 17;
    EXPECT_EQ(qRed(image->pixel(4, 2)), 17);

    // A view of part of a buffer keeps its parent's row bytes.
    auto view = std::make_shared<VxImageBuffer>(*buffer, IntRect(1, 1, 4, 3));
    // The view starts at (1, 1), so its pixel (2, 1) is the parent's (3, 2). A row length worked
    // out from the view's own width would miss the second row.
    auto viewImage = imageBufferToQImage(view);
    ASSERT_TRUE(viewImage);
    EXPECT_EQ(viewImage->bytesPerLine(), buffer->rowBytes);
    EXPECT_EQ(qRed(viewImage->pixel(0, 0)), buffer->pixelAddress(1, 1)[0]);
    EXPECT_EQ(qGreen(viewImage->pixel(2, 1)), buffer->pixelAddress(3, 2)[1]);
}

TEST(ImageBufferToQImage, SixteenBitByMaximumValue)
{
    auto buffer = makeRgb16(2, 1, true, 0x8000);
    uint16_t* p = buffer->samplesAt<uint16_t>(0, 0);
    // Samples are scaled by the buffer's maximum and rounded: 0x4000 of 0x8000 is half of 255,
    // 127.5, which becomes 128. Taking the high byte would give 64.
    p[0] = 0x8000;
    p[1] = 0x4000;
    p[2] = 0;
    p[3] = 0x8000;
    auto image = imageBufferToQImage(buffer);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), QImage::Format_ARGB32);
    const QRgb px = image->pixel(0, 0);
    EXPECT_EQ(qRed(px), 255); // full scale, not the high byte 0x80
    EXPECT_EQ(qGreen(px), 128);
    EXPECT_EQ(qBlue(px), 0);
    EXPECT_EQ(qAlpha(px), 255);

    // Alpha leads to ARGB32 at 8 bits too; 200 is the alpha that makeRgb8 puts in its pixels.
    auto rgba8 = makeRgb8(1, 1, true);
    auto q = imageBufferToQImage(rgba8);
    EXPECT_EQ(q->format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(q->pixel(0, 0)), 200);

    auto grey = makeRgb8(2, 2);
    // Only the colour model changes, the three samples stay, so it is the model that gets the
    // buffer refused. A null buffer gives a null image.
    grey->format.colorModel = PixelFormat::ModelGray;
    EXPECT_FALSE(imageBufferToQImage(grey));
    EXPECT_FALSE(imageBufferToQImage(nullptr));
}

// In a Japanese session the readers' and writers' reasons, and the system's
// commonest ones, come from the program's own catalogue (Qt would give the
// system's in fixed English).
TEST(ImageIO2, ReasonsAreSaidInJapaneseWithTheCatalogue)
{
    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "imageio_tests";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // A process may hold only one application object, so one is made just when none exists yet.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral(LUMETRA_JAPANESE_CATALOGUE)));
    QCoreApplication::installTranslator(&japanese);

    ReadImageResult denied;
    denied.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::PermissionDenied);
    ReadImageResult missing;
    missing.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::Missing);
    ReadImageResult damaged;
    damaged.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
    ReadImageResult tooManyFiles;
    tooManyFiles.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::FileDoesNotOpen);
    // The system error chooses the words after the colon; the reason and info choose those before
    // it.
    tooManyFiles.systemError = EMFILE;
    WriteImageResult full(GenericResultCode::Failure);
    full.failInfo = WriteImageFailInfo::AccessOrWrite;
    // For a write, the system's reason stands alone, with no opening phrase.
    full.systemError = ENOSPC;
    const struct
    {
        QString said, expected;
    } cases[] = {
        {describeReadResult(denied), QStringLiteral("ファイルを開けません: アクセスが拒否されました")},
        {describeReadResult(missing), QStringLiteral("ファイルがありません")},
        {describeReadResult(damaged),
         QStringLiteral("ピクセルデータを読み取れません: ファイルが壊れているか途中で切れています")},
        {describeReadResult(tooManyFiles), QStringLiteral("ファイルを開けません: 開いているファイルが多すぎます")},
        {describeWriteResult(full), QStringLiteral("デバイスに空き容量がありません")},
        {describeSystemError(EACCES), QStringLiteral("アクセスが拒否されました")},
    };
    // The texts were built with the table above, while the translator was installed. It goes
    // before the comparisons, so their outcome cannot leave later tests in Japanese.
    QCoreApplication::removeTranslator(&japanese);
    for (const auto& c : cases)
        EXPECT_EQ(c.said.toStdString(), c.expected.toStdString());
}
