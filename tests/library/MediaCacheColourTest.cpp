/*
 * Checks the cache's colour conversion against an independent one. Outside tools build a tagged
 * JPEG and a converted reference, the cache delivers its own preview of the same JPEG, and both
 * pictures are compared channel by channel. The preview has to lie close to the reference and well
 * away from the JPEG's plain pixels, so a cache that skips the conversion fails.
 */
#include "MediaCacheTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QSettings>

#include <cstdlib>

namespace {

// Gives back stdout and stderr together, so a failed assertion can print what the tool said. A
// tool that does not start, crashes or runs past 60 seconds sets exitCode to -1, which no caller
// can take for success.
QString runTool(const QString& tool, const QStringList& arguments, int& exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(60000);
    exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

struct Difference
{
    double mean = 0;
    int worst = 0;
};

// Reads the first three bytes of each pixel as red, green and blue, from (0, 0) on. The image must
// therefore hold 8-bit samples with its rect at the origin, and the reference must be at least as
// large.
Difference compare(const VxImageBuffer& image, const QImage& reference)
{
    Difference d;
    int64_t sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const unsigned char* p = image.pixelAddress(x, y);
            const QRgb q = reference.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(int(p[c]) - (c == 0 ? qRed(q) : c == 1 ? qGreen(q) : qBlue(q)));
                sum += e;
                d.worst = std::max(d.worst, e);
            }
        }
    // The mean is per channel value: 64x48 pixels give 9216 of them, so a sum of 9216 is a mean of
    // 1.0.
    d.mean = double(sum) / (3.0 * image.width() * image.height());
    return d;
}

} // namespace

// A camera JPEG in Adobe RGB (EXIF ColorSpace 2, no profile of its own) is
// shown converted for the display: the preview equals ImageMagick's
// conversion with the Adobe RGB (1998) profile Debian ships, to within the
// two JPEG decoders' rounding, and is far from the unconverted pixels.
TEST(MediaCacheColour, AdobeRgbJpegPreviewIsConvertedForTheDisplay)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("adobe.jpg");
    int code = -1;
    QString log =
        runTool("convert",
                {"-size", "64x48", "gradient:#30b050-#b04030", "-fill", "#10e020", "-draw", "rectangle 0,0 15,15",
                 "-fill", "#e010d0", "-draw", "rectangle 48,32 63,47", "-quality", "98", source},
                code);
    ASSERT_EQ(code, 0) << "ImageMagick: " << log.toStdString();
    log = runTool("exiftool", {"-q", "-overwrite_original", "-n", "-EXIF:ColorSpace=2", source}, code);
    ASSERT_EQ(code, 0) << "exiftool: " << log.toStdString();

    const QString adobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    const QString srgb = "/usr/share/color/icc/colord/sRGB.icc";
    const QString reference = dir.filePath("reference.png");
    // The JPEG embeds no profile, so the first -profile only assigns Adobe RGB and the second
    // converts to sRGB. PNG adds no loss of its own.
    log = runTool("convert", {source, "-profile", adobe, "-profile", srgb, reference}, code);
    ASSERT_EQ(code, 0) << "needs the profiles of colord-data: " << log.toStdString();
    const QImage expected(reference);
    const QImage unconverted(source);
    ASSERT_FALSE(expected.isNull() || unconverted.isNull());

    // The display is sRGB here, whatever the machine's display says.
    QSettings settings;
    settings.setValue("Force sRGB Default Color Space", true);
    settings.sync();
    auto item = itemFor(source, 50000);
    Recorder client;
    // Asks for the picture's own size, so no scaling blurs the pixel-by-pixel comparison.
    MediaCacheRequest preview(64, 48, IntRect(0, 0, 64, 48), false, MediaCacheRequest::Preview, true);
    MediaCache::instance()->AddRequest(item, preview, &client, QVariant(1));
    ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 1; }));
    settings.remove("Force sRGB Default Color Space");

    const std::shared_ptr<VxImageBuffer> shown = client.deliveries.first().image;
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->rect, IntRect(0, 0, 64, 48));
    ASSERT_EQ(shown->bytesPerSample, 1);
    const Difference converted = compare(*shown, expected);
    EXPECT_LT(converted.mean, 1.5);
    EXPECT_LE(converted.worst, 6);
    const Difference raw = compare(*shown, unconverted.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(raw.mean, 5.0) << "the conversion must change the picture";
    RecordProperty("meanToReference", QString::number(converted.mean, 'f', 3).toStdString());
    RecordProperty("worstToReference", converted.worst);
    RecordProperty("meanToUnconverted", QString::number(raw.mean, 'f', 3).toStdString());
}
