/*
 * Runs QImageIO2 on corpus files and scratch output and checks both the buffers and the result
 * codes. Decoded pixels and written files are judged by loading the same path with plain QImage,
 * so the class is not its own referee. Failures are checked through the reason and detail numbers
 * left in the result object.
 */
#include "ImageIOTestSupport.h"

#include "imageio/QImageIO2.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

TEST(QImageIO2, ReadsPngKinds)
{
    struct Case
    {
        const char* file;
        bool alpha;
    };
    const Case cases[] = {
        {"rgb.png", false}, {"rgba.png", true}, {"palette.png", false}, {"grey.png", false}, {"rgb16.png", false}};
    for (const Case& c : cases) {
        ReadImageResult r;
        ImageIO2::BufferPtr image;
        QImageIO2(corpusPath(c.file)).read(r, image, nullptr);
        // Stops the test here on failure, because the lines below dereference image.
        ASSERT_EQ(r.code, GenericResultCode::Success) << c.file;
        EXPECT_EQ(image->format.hasAlpha, c.alpha) << c.file;
        EXPECT_EQ(image->format.workingSpace, 1000);
        // Holds for rgb16.png too: 16-bit samples arrive narrowed to one byte.
        EXPECT_EQ(image->bytesPerSample, 1);
        EXPECT_EQ(image->width(), 240);
        // Colour survives palette and 16-bit files; grey stays grey.
        const QImage reference(corpusPath(c.file));
        const QRgb ref = reference.pixel(100, 50);
        const unsigned char* p = image->pixelAddress(100, 50);
        EXPECT_NEAR(p[0], qRed(ref), 1) << c.file;
        EXPECT_NEAR(p[1], qGreen(ref), 1) << c.file;
        EXPECT_NEAR(p[2], qBlue(ref), 1) << c.file;
    }
}

TEST(QImageIO2, ErrorsAndSize)
{
    ReadImageResult r;
    int size[2] = {0, 0};
    QImageIO2(corpusPath("rgb.png")).getSize(r, size);
    EXPECT_EQ(r.code, GenericResultCode::Success);
    EXPECT_EQ(size[0], 240);
    EXPECT_EQ(size[1], 160);
    const struct
    {
        const char* file;
        int info;
    } cases[] = {{"missing.png", ReadImageFailInfo::Missing}, {"truncated.png", 53}, {"garbage.jpg", 53}};
    for (const auto& c : cases) {
        // r still holds the success from rgb.png, so the first case also shows that a failing call
        // overwrites an earlier result.
        QImageIO2(corpusPath(c.file)).getSize(r, size);
        EXPECT_EQ(r.failReason, 34) << c.file;
        EXPECT_EQ(r.failInfo, c.info) << c.file;
        ImageIO2::BufferPtr image;
        QImageIO2(corpusPath(c.file)).readScaled(r, image, 10, 10, nullptr);
        EXPECT_EQ(r.code, GenericResultCode::Failure) << c.file;
        EXPECT_EQ(r.failInfo, c.info) << c.file;
    }
}

TEST(QImageIO2, WritesPngAndRefusesUnknownSuffix)
{
    const QString dir = scratchFolder("qimage_write");
    auto image = makeRgb16(30, 10, true, 0x8000);
    WriteImageResult w;
    QImageIO2(dir + "/t_thumb.png").write(w, image, dir + "/t_thumb.png", QString(), nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    const QImage back(dir + "/t_thumb.png");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(qRed(back.pixel(29, 0)), 255);
    // Half of full scale rounds to this: 0x4000 * 255 / 0x8000 = 127.5, hence 128.
    EXPECT_EQ(qBlue(back.pixel(0, 0)), 128);

    QImageIO2(dir + "/t.unknownformat").write(w, makeRgb8(4, 4), dir + "/t.unknownformat", QString(), nullptr);
    EXPECT_EQ(w.code, GenericResultCode::Failure);
    // A refused write must not leave an empty or partial file under the target name.
    EXPECT_FALSE(QFile::exists(dir + "/t.unknownformat"));
}
