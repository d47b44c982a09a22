#include "ImageIOTestSupport.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WithoutRootsReach.h"

#include "imageio/ImageIO2Factory.h"
#include "imageio/ImageIOLog.h"
#include "imageio/TiffImageIO2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include <unistd.h>

#include <tiffio.h>

namespace {

ImageIO2::BufferPtr readTiff(const QString& path, ReadImageResult& r, int w = -1, int h = -1)
{
    ImageIO2::BufferPtr image;
    TiffImageIO2(path).readScaled(r, image, w, h, nullptr);
    return image;
}

// Reads the TIFF at `source` whole and exports the picture to `target`.
void exportTiff(const QString& source, const QString& target)
{
    ReadImageResult r;
    const auto image = readTiff(source, r);
    ASSERT_TRUE(image);
    WriteImageResult w;
    TiffImageIO2(target).write(w, image, target, source, nullptr);
    ASSERT_TRUE(w.succeeded());
}

// Values as exiftool reads them, unrounded: rationals keep their stored
// fractions.
QJsonObject exifJson(const QString& path)
{
    const QJsonArray array = QJsonDocument::fromJson(runTool("exiftool", {"-j", "-G1", "-a", "-n", path})).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

} // namespace

TEST(TiffImageIO2, ReadsLayouts)
{
    struct Case
    {
        const char* file;
        int bps, channels;
        bool alpha;
        int space;
        float gamma;
    };
    const Case cases[] = {
        {"rgb8.tif", 1, 3, false, 1000, 2.2f},        {"rgb16.tif", 2, 3, false, 1000, 2.2f},
        {"rgb8_lzw.tif", 1, 3, false, 1000, 2.2f},    {"rgba8.tif", 1, 3, true, 1000, 2.2f},
        {"rgba16.tif", 2, 3, true, 1000, 2.2f},       {"spp5.tif", 1, 3, true, 1000, 2.2f},
        {"meta.tif", 1, 3, false, 5000, 1.8f},        {"icc_gray.tif", 1, 3, false, 1000, 2.2f},
        {"unsigned16.tif", 2, 3, false, 1000, 2.2f},  {"tiled.tif", 1, 3, false, 1000, 2.2f},
        {"tiles16_zip.tif", 2, 3, false, 1000, 2.2f}, {"tiles_rgba16.tif", 2, 3, true, 1000, 2.2f},
    };
    for (const Case& c : cases) {
        ReadImageResult r;
        auto image = readTiff(corpusPath(c.file), r);
        ASSERT_EQ(r.code, GenericResultCode::Success) << c.file;
        EXPECT_EQ(image->bytesPerSample, c.bps) << c.file;
        EXPECT_EQ(image->format.channels, c.channels) << c.file;
        EXPECT_EQ(image->format.hasAlpha, c.alpha) << c.file;
        EXPECT_EQ(image->format.workingSpace, c.space) << c.file;
        EXPECT_NEAR(image->format.gamma, c.gamma, 0.02) << c.file;
        EXPECT_LE(image->format.orientation, 1) << c.file;
    }
    // 16-bit samples arrive at the standard full scale and agree with 8 bits.
    ReadImageResult r;
    auto eight = readTiff(corpusPath("rgb8.tif"), r);
    auto sixteen = readTiff(corpusPath("rgb16.tif"), r);
    EXPECT_EQ(sixteen->maxValue, 0x8000);
    for (int x : {0, 50, 200}) {
        const double v16 = sixteen->samplesAt<uint16_t>(x, 20)[1] * 255.0 / 0x8000;
        EXPECT_NEAR(v16, eight->pixelAddress(x, 20)[1], 1.0) << x;
    }
}

TEST(TiffImageIO2, OrientationIsAppliedButNotReportedBySize)
{
    ReadImageResult r;
    int size[2] = {0, 0};
    TiffImageIO2(corpusPath("orient6.tif")).getSize(r, size);
    ASSERT_EQ(r.code, GenericResultCode::Success);
    EXPECT_EQ(size[0], 240);
    EXPECT_EQ(size[1], 160);
    auto image = readTiff(corpusPath("orient6.tif"), r);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 160);
    EXPECT_EQ(image->height(), 240);
    auto scaled = readTiff(corpusPath("rgb8.tif"), r, 30, 30);
    EXPECT_EQ(scaled->width(), 30);
    EXPECT_EQ(scaled->height(), 30);
}

// Callers ask readScaled for an exact size, so the size they compute from must
// be the one the full-size read delivers: upright. Both read paths, the
// scanlines and libtiff's RGBA reader (more than four samples), turn every
// orientation the same way.
TEST(TiffImageIO2, UprightSizeAndPixelsOfEveryOrientation)
{
    for (int o = 1; o <= 8; ++o) {
        const QString scanlines = corpusPath(QStringLiteral("rgb3_orient%1.tif").arg(o));
        const QString rgba = corpusPath(QStringLiteral("spp5_orient%1.tif").arg(o));
        const bool onItsSide = o >= 5;
        for (const QString& path : {scanlines, rgba}) {
            ReadImageResult r;
            int stored[2] = {0, 0}, upright[2] = {0, 0};
            TiffImageIO2 reader(path);
            reader.getSize(r, stored);
            ASSERT_TRUE(r.succeeded()) << path.toStdString();
            EXPECT_EQ(stored[0], 6);
            EXPECT_EQ(stored[1], 4);
            getUprightSize(reader, r, upright);
            ASSERT_TRUE(r.succeeded()) << path.toStdString();
            EXPECT_EQ(upright[0], onItsSide ? 4 : 6) << path.toStdString();
            EXPECT_EQ(upright[1], onItsSide ? 6 : 4) << path.toStdString();
            auto image = readTiff(path, r);
            ASSERT_TRUE(image) << path.toStdString();
            EXPECT_EQ(image->width(), upright[0]) << path.toStdString();
            EXPECT_EQ(image->height(), upright[1]) << path.toStdString();
        }
        ReadImageResult r;
        auto fromScanlines = readTiff(scanlines, r);
        auto fromRgba = readTiff(rgba, r);
        ASSERT_TRUE(fromScanlines && fromRgba);
        for (int y = 0; y < fromScanlines->height(); ++y)
            for (int x = 0; x < fromScanlines->width(); ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(fromRgba->pixelAddress(x, y)[c], fromScanlines->pixelAddress(x, y)[c])
                        << "orientation " << o << " at " << x << "," << y;
    }
    // The top-left stored pixel (0, 0, 200) lands where each orientation puts it.
    const int corner[9][2] = {{0, 0}, {0, 0}, {5, 0}, {5, 3}, {0, 3}, {0, 0}, {3, 0}, {3, 5}, {0, 5}};
    for (int o = 1; o <= 8; ++o) {
        ReadImageResult r;
        auto image = readTiff(corpusPath(QStringLiteral("rgb3_orient%1.tif").arg(o)), r);
        ASSERT_TRUE(image);
        const unsigned char* p = image->pixelAddress(corner[o][0], corner[o][1]);
        EXPECT_EQ(p[0], 0) << o;
        EXPECT_EQ(p[1], 0) << o;
        EXPECT_EQ(p[2], 200) << o;
    }
}

TEST(TiffImageIO2, RefusesWhatItCannotRead)
{
    struct Case
    {
        const char* file;
        int reason, info;
    };
    const Case cases[] = {
        {"missing.tif", 34, ReadImageFailInfo::Missing},
        {"garbage.tif", 34, 0},
        {"truncated_ifd.tif", 34, 0},
        {"truncated_data.tif", 33, 50},
        {"grey.tif", 32, 48},
        {"planar.tif", 32, 48},
        {"bits12.tif", 32, 48},
        {"rgb_spp2.tif", 32, 48},
        {"truncated.tif", 34, 0},
        {"bad_strip.tif", 33, 50},
        {"huge.tif", 34, 56},
        {"wide.tif", 34, 56},
        // Samples other than unsigned integers, whatever their size, and
        // through either read path (five samples go through libtiff's).
        {"half_float.tif", 32, 48},
        {"half_float_spp5.tif", 32, 48},
        {"float32.tif", 32, 48},
        {"signed16.tif", 32, 48},
        {"signed8.tif", 32, 48},
        {"untyped8.tif", 32, 48},
        // Tiles of separate planes, like strips of them.
        {"tiles8_planar.tif", 32, 48},
    };
    for (const Case& c : cases) {
        ReadImageResult r;
        readTiff(corpusPath(c.file), r);
        EXPECT_EQ(r.code, GenericResultCode::Failure) << c.file;
        EXPECT_EQ(r.failReason, c.reason) << c.file;
        EXPECT_EQ(r.failInfo, c.info) << c.file;
    }
}

class TiffRoundTrip : public ::testing::TestWithParam<bool>
{ };

TEST_P(TiffRoundTrip, KeepsTagsAndMetadata)
{
    LUMETRA_REQUIRE_TOOLS("exiftool", "tiffinfo");
    const bool inPlace = GetParam();
    const QString dir = scratchFolder(inPlace ? "tiff_in_place" : "tiff_other");
    const QString source = dir + "/source.tif";
    ASSERT_TRUE(copyFile(corpusPath("meta.tif"), source));
    const QJsonObject before = exifJson(source);
    const QString target = inPlace ? source : dir + "/out.tif";

    ReadImageResult r;
    auto image = readTiff(source, r);
    ASSERT_EQ(r.code, GenericResultCode::Success);
    WriteImageResult w;
    TiffImageIO2(target).write(w, image, target, source, nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), inPlace ? 1 : 2) << "temporary file left";

    int code = 0;
    const QByteArray info = runTool("tiffinfo", {target}, &code);
    EXPECT_EQ(code, 0) << info.constData();
    for (const char* expected :
         {"Image Width: 240 Image Length: 160", "Bits/Sample: 8", "Samples/Pixel: 3",
          "Photometric Interpretation: RGB color", "Orientation: row 0 top, col 0 lhs", "Software: Quarrow Lumetra 6",
          "Artist: A. Photographer", "Make: TestCam", "Resolution: 300, 300 pixels/inch", "ICC Profile: <present>",
          "Planar Configuration: single image plane"})
        EXPECT_TRUE(info.contains(expected)) << expected << "\n" << info.constData();

    const QByteArray validation = runTool("exiftool", {"-validate", "-warning", "-a", target});
    EXPECT_FALSE(validation.contains("Error")) << validation.constData();

    const QJsonObject after = exifJson(target);
    EXPECT_EQ(after.value("XMP-xmp:CreatorTool").toString(), QStringLiteral("Quarrow Lumetra 6"));
    EXPECT_EQ(after.value("XMP-dc:Title").toString(), QStringLiteral("Café Über Straße"));
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString group = it.key().section(':', 0, 0);
        if (group == "ExifIFD" || group == "GPS") {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_TRUE(after.contains("GPS:GPSLatitude"));
    EXPECT_TRUE(after.contains("ExifIFD:ExposureTime"));
    EXPECT_EQ(runTool("exiftool", {"-icc_profile", "-b", target}), fileBytes(corpusPath("gamma18.icc")));

    // Pixels survive unchanged.
    auto back = readTiff(target, r);
    ASSERT_TRUE(back);
    for (int y : {0, 80, 159})
        EXPECT_EQ(QByteArray(reinterpret_cast<char*>(back->pixelAddress(0, y)), 240 * 3),
                  QByteArray(reinterpret_cast<char*>(image->pixelAddress(0, y)), 240 * 3));
}

INSTANTIATE_TEST_SUITE_P(Both, TiffRoundTrip, ::testing::Values(true, false));

TEST(TiffImageIO2, SixteenBitAndAlphaWrite)
{
    const QString dir = scratchFolder("tiff16");
    for (bool alpha : {false, true}) {
        auto image = makeRgb16(50, 20, alpha, 65535);
        const QString target = dir + (alpha ? "/a.tif" : "/b.tif");
        WriteImageResult w;
        TiffImageIO2(target).write(w, image, target, QString(), nullptr);
        ASSERT_EQ(w.code, GenericResultCode::Success);
        ReadImageResult r;
        auto back = readTiff(target, r);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->format.hasAlpha, alpha);
        EXPECT_EQ(back->bytesPerSample, 2);
        EXPECT_EQ(back->samplesAt<uint16_t>(49, 0)[0], 0x8000);
        LUMETRA_REQUIRE_TOOLS("tiffinfo");
        EXPECT_TRUE(runTool("tiffinfo", {target}).contains("Bits/Sample: 16"));
    }
}

TEST(TiffImageIO2, WriterRefusesWhatItCannotWrite)
{
    const QString dir = scratchFolder("tiff_refuse");
    const QString target = dir + "/x.tif";
    auto floats = std::make_shared<VxImageBuffer>(PixelFormat(0, 3, false), IntRect(0, 0, 4, 4), 4);
    auto grey = makeRgb8(4, 4);
    grey->format.colorModel = PixelFormat::ModelGray;
    for (auto image : {std::shared_ptr<VxImageBuffer>(), floats, grey}) {
        WriteImageResult w;
        TiffImageIO2(target).write(w, image, target, QString(), nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Failure);
        EXPECT_FALSE(QFile::exists(target));
    }
}

TEST(TiffImageIO2, AbortDuringRowsLeavesTheTarget)
{
    const QString dir = scratchFolder("tiff_abort");
    const QString target = dir + "/keep.tif";
    ASSERT_TRUE(copyFile(corpusPath("rgb8.tif"), target));
    const QByteArray before = fileBytes(target);
    WriteImageResult w;
    TiffImageIO2(target).write(w, makeRgb8(4000, 3000), target, target, makeAbort(true));
    EXPECT_EQ(w.code, GenericResultCode::Aborted);
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Small images are not asked during the rows, only after.
    TiffImageIO2(target).write(w, makeRgb8(1000, 1000), target, target, makeAbort(true));
    EXPECT_EQ(w.code, GenericResultCode::Aborted);
    EXPECT_EQ(fileBytes(target), before);
}

TEST(TiffImageIO2, ReadOnlyFolderFailsCleanly)
{
    const SharedTempFolder shared("tiff-readonly");
    ASSERT_TRUE(shared.isValid());
    const QString dir = shared.path();
    const QString target = dir + "/x.tif";
    ASSERT_TRUE(copyFile(corpusPath("rgb8.tif"), target));
    const QByteArray before = fileBytes(target);
    // Readable and searchable by all, writable by no one: root, who writes
    // anywhere, writes as a user the modes hold.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QByteArray outcome = withoutRootsReach(dir, [&] {
        WriteImageResult w;
        TiffImageIO2(target).write(w, makeRgb8(10, 10), target, target, nullptr);
        return QByteArray::number(w.code) + " " + QByteArray::number(w.failReason) + " " +
               QByteArray(std::strerror(w.systemError));
    });
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(outcome, QByteArray::number(GenericResultCode::Failure) + " 0 " + QByteArray(std::strerror(EACCES)));
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The same pictures stored in tiles and in strips read to the same buffers,
// edge tiles that reach past the picture included; the tiled ones written
// back out are judged by ImageMagick against the strips.
TEST(TiffImageIO2, TilesReadAsTheSamePictureInStrips)
{
    LUMETRA_REQUIRE_TOOLS("compare");
    struct Case
    {
        const char* tiled;
        const char* strips;
    };
    const Case cases[] = {
        {"tiles8.tif", "strips8.tif"},
        {"tiles8_lzw.tif", "strips8.tif"},
        {"tiles16_zip.tif", "strips16.tif"},
        {"tiles16_im.tif", "strips16.tif"},
        {"tiles_rgba8.tif", "strips_rgba8.tif"},
        {"tiles_rgba16.tif", "strips_rgba16.tif"},
        {"tiles8_orient6.tif", "strips8_orient6.tif"},
        {"tiled.tif", "rgb8.tif"},
        {"tiles_spp5.tif", "spp5.tif"},
        {"tiles_spp5_lzw.tif", "spp5.tif"},
    };
    const QString dir = scratchFolder("tiff_tiles");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiled);
        ReadImageResult fromTiles, fromStrips;
        auto tiled = readTiff(corpusPath(c.tiled), fromTiles);
        auto strips = readTiff(corpusPath(c.strips), fromStrips);
        ASSERT_TRUE(fromTiles.succeeded()) << "reason " << fromTiles.failReason << " info " << fromTiles.failInfo;
        ASSERT_TRUE(fromStrips.succeeded());
        ASSERT_EQ(tiled->rect, strips->rect);
        ASSERT_EQ(tiled->bytesPerSample, strips->bytesPerSample);
        ASSERT_EQ(tiled->pixelBytes, strips->pixelBytes);
        EXPECT_EQ(tiled->format.hasAlpha, strips->format.hasAlpha);
        EXPECT_EQ(tiled->maxValue, strips->maxValue);
        const int rowBytes = tiled->width() * tiled->pixelBytes;
        for (int y = 0; y < tiled->height(); ++y)
            ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(tiled->pixelAddress(0, y)), rowBytes),
                      QByteArray(reinterpret_cast<const char*>(strips->pixelAddress(0, y)), rowBytes))
                << "row " << y;

        // Orientation is applied on reading, so only upright files compare
        // with their source as stored; five samples are written as four.
        if (QString(c.tiled).contains("orient") || QString(c.strips) == "spp5.tif")
            continue;
        const QString written = dir + "/" + c.tiled;
        WriteImageResult w;
        TiffImageIO2(written).write(w, tiled, written, QString(), nullptr);
        ASSERT_TRUE(w.succeeded());
        // The largest difference of a sample, in 16-bit steps: none at 8
        // bits; at 16 bits the buffer's full scale of 32768 makes one of
        // its steps two of the file's.
        int code = -1;
        const QByteArray peak =
            runTool("compare", {"-metric", "PAE", written, corpusPath(c.strips), "null:"}, &code).trimmed();
        EXPECT_NE(code, 2) << peak.constData();
        bool number = false;
        const double steps = peak.split(' ').value(0).toDouble(&number);
        ASSERT_TRUE(number) << peak.constData();
        EXPECT_LE(steps, tiled->bytesPerSample == 1 ? 0.0 : 2.0) << peak.constData();
    }
}

// A tiled read of a picture above 2,000,000 pixels asks whether to stop
// after each row of tiles; a smaller one is not asked.
TEST(TiffImageIO2, TiledReadsStopWhenAsked)
{
    for (bool aborted : {true, false}) {
        ImageIO2::BufferPtr image;
        ReadImageResult r;
        TiffImageIO2(corpusPath("big_tiles.tif")).readScaled(r, image, -1, -1, makeAbort(aborted));
        EXPECT_EQ(r.code, aborted ? GenericResultCode::Aborted : GenericResultCode::Success);
    }
    ImageIO2::BufferPtr image;
    ReadImageResult r;
    TiffImageIO2(corpusPath("tiles8.tif")).readScaled(r, image, -1, -1, makeAbort(true));
    EXPECT_EQ(r.code, GenericResultCode::Success);
}

namespace {

// What a piece of code printed on the process's standard error, and the
// lines it logged in the image-file category with debug and info shown.
struct Captured
{
    QByteArray standardError;
    QStringList logged;
};

QStringList* g_logged = nullptr;

void keepImageIOLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (g_logged && context.category && QByteArray(context.category) == "lumetra.imageio")
        g_logged->append(text);
}

Captured capture(const std::function<void()>& work)
{
    Captured c;
    QTemporaryFile sink;
    EXPECT_TRUE(sink.open());
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(sink.handle(), 2);
    QLoggingCategory::setFilterRules(QStringLiteral("lumetra.imageio.debug=true\nlumetra.imageio.info=true"));
    g_logged = &c.logged;
    const QtMessageHandler previous = qInstallMessageHandler(keepImageIOLines);
    work();
    qInstallMessageHandler(previous);
    g_logged = nullptr;
    QLoggingCategory::setFilterRules(QString());
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    sink.seek(0);
    c.standardError = sink.readAll();
    return c;
}

} // namespace

// libtiff's warnings and errors land in the image-file log, one line each
// naming the file, and none on the standard error: a batch prints its own
// line per image and nothing else.
TEST(TiffImageIO2, LibtiffMessagesGoToTheLogAndNameTheFile)
{
    struct Case
    {
        const char* file;
        const char* says; // a phrase of libtiff's own
    };
    // Byte counts past the end of the file and extra samples left undeclared
    // (warnings), a directory that is not there (errors).
    const Case cases[] = {
        {"truncated_data.tif", "\"StripByteCounts\""},
        {"spp5.tif", "ExtraSamples"},
        {"garbage.tif", "Failed to read directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = corpusPath(c.file);
        const Captured captured = capture([&] {
            ReadImageResult r;
            int size[2] = {0, 0};
            TiffImageIO2 reader(path);
            reader.getSize(r, size);
            readTiff(path, r);
        });
        EXPECT_TRUE(captured.standardError.isEmpty()) << captured.standardError.constData();
        ASSERT_FALSE(captured.logged.isEmpty());
        bool said = false;
        for (const QString& line : captured.logged) {
            EXPECT_TRUE(line.contains(path)) << line.toStdString();
            EXPECT_FALSE(line.contains('\n')) << line.toStdString();
            said = said || line.contains(QLatin1String(c.says), Qt::CaseInsensitive);
        }
        EXPECT_TRUE(said) << captured.logged.join('\n').toStdString();
    }
    // Hidden unless asked for: by default the category shows warnings of
    // the program's own, and libtiff's lines are below that.
    EXPECT_TRUE(lcImageIO().isWarningEnabled());
    EXPECT_FALSE(lcImageIO().isInfoEnabled());
    EXPECT_FALSE(lcImageIO().isDebugEnabled());
}

namespace {

// An 8 x 6 RGB TIFF whose XMP tag holds `packet`.
void writeTiffWithXmp(const QString& path, const QByteArray& packet)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 6);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(packet.size()), packet.constData());
    TIFFSetField(tif, TIFFTAG_MAKE, "Testmaker");
    unsigned char row[8 * 3] = {};
    for (uint32_t y = 0; y < 6; ++y)
        TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
}

// The XMP entry of a little-endian classic TIFF's first directory: where
// its value lies and its count; zeros without one.
struct XmpEntry
{
    uint32_t offset = 0, count = 0;
};

XmpEntry xmpEntry(const QString& path)
{
    QFile file(path);
    XmpEntry found;
    if (!file.open(QIODevice::ReadOnly))
        return found;
    const QByteArray head = file.read(1 << 16);
    auto number = [&head](int at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes && at + i < head.size(); ++i)
            v |= uint32_t(uint8_t(head[at + i])) << (8 * i);
        return v;
    };
    const int directory = int(number(4, 4)), entries = int(number(directory, 2));
    for (int i = 0; i < entries; ++i) {
        const int at = directory + 2 + 12 * i;
        if (number(at, 2) == TIFFTAG_XMLPACKET)
            found = {number(at + 8, 4), number(at + 4, 4)};
    }
    return found;
}

// A text tag of a TIFF's first directory; empty without it.
QByteArray tiffText(const QString& path, uint32_t tag)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return QByteArray();
    const char* text = nullptr;
    const QByteArray value = TIFFGetField(tif, tag, &text) == 1 && text ? QByteArray(text) : QByteArray();
    TIFFClose(tif);
    return value;
}

} // namespace

// A TIFF's XMP tag is bounded by nothing but the file: a packet up to 4 MB
// is parsed and stamped, a larger one copied as it stands.
TEST(TiffImageIO2, XmpPacketsBeyondFourMegabytesAreCopiedUnparsed)
{
    const QString dir = scratchFolder("tiff_xmp_limit");
    for (int size : {4 << 20, (4 << 20) + 1}) {
        SCOPED_TRACE(size);
        QByteArray packet("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"r\"><rdf:Description "
                          "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Old\"><e:big xmlns:e=\"e\">");
        const QByteArray tail("</e:big></rdf:Description></rdf:RDF></x:xmpmeta>");
        packet += QByteArray(size - packet.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(packet.size(), size);
        const QString source = dir + "/source.tif", target = dir + "/out.tif";
        writeTiffWithXmp(source, packet);
        WriteImageResult w;
        TiffImageIO2(target).write(w, makeRgb8(8, 6), target, source, nullptr);
        ASSERT_TRUE(w.succeeded());
        const QByteArray written = tiffXmpTag(target);
        if (size <= 4 << 20) {
            EXPECT_TRUE(written.contains("xmp:CreatorTool=\"Quarrow Lumetra 6\""));
            EXPECT_EQ(written.size(), size + int(strlen("Quarrow Lumetra 6")) - 3);
        } else {
            EXPECT_EQ(written, packet);
        }
    }
}

namespace {

// Every rational exiftool finds, by tag name, with its stored fractions as
// exiftool's verbose listing shows them ("ExposureTime = 0.004 (1/250)").
std::map<QString, QString> storedFractions(const QString& path)
{
    std::map<QString, QString> fractions;
    const QRegularExpression line(QStringLiteral("^[ |]*\\d+\\)\\s+(\\w+) = .*\\(([-\\d/ ]+)\\)$"));
    for (const QByteArray& text : runTool("exiftool", {"-v", "-a", path}).split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(text));
        if (m.hasMatch() && m.captured(2).contains('/'))
            fractions.emplace(m.captured(1), m.captured(2));
    }
    return fractions;
}

} // namespace

// The export keeps each rational's numerator and denominator as the source
// stored them, in either byte order, in the main, EXIF and GPS directories
// alike: libtiff on its own writes back a fraction of a float.
TEST(TiffImageIO2, RationalsKeepTheirNumeratorsAndDenominators)
{
    LUMETRA_REQUIRE_TOOLS("exiftool", "convert");
    const QString dir = scratchFolder("tiff_rationals");
    const QStringList tags = {"-ExposureTime=1/250",        "-FNumber=28/10",       "-FocalLength=357/10",
                              "-ExposureCompensation=-2/3", "-XResolution=3000/10", "-GPSLatitude=48 51 2358/100",
                              "-GPSLatitudeRef=N",          "-GPSAltitude=3550/100"};
    for (const char* order : {"LSB", "MSB"}) {
        SCOPED_TRACE(order);
        const QString source = dir + "/source-" + order + ".tif", target = dir + "/out-" + order + ".tif";
        int code = -1;
        runTool("convert", {"-size", "16x12", "gradient:red-blue", "-depth", "8", "-endian", order, source}, &code);
        ASSERT_EQ(code, 0);
        runTool("exiftool", QStringList{"-q", "-overwrite_original"} + tags + QStringList{source}, &code);
        ASSERT_EQ(code, 0);
        const std::map<QString, QString> before = storedFractions(source);
        for (const char* tag : {"ExposureTime", "FNumber", "FocalLength", "ExposureCompensation", "XResolution",
                                "GPSLatitude", "GPSAltitude"})
            ASSERT_EQ(before.count(tag), 1u) << tag << " not in the source";
        EXPECT_EQ(before.at("FNumber"), "28/10");

        ASSERT_NO_FATAL_FAILURE(exportTiff(source, target));
        const std::map<QString, QString> after = storedFractions(target);
        for (const auto& kv : before) {
            ASSERT_EQ(after.count(kv.first), 1u) << kv.first.toStdString() << " lost";
            EXPECT_EQ(after.at(kv.first), kv.second) << kv.first.toStdString();
        }
        const QByteArray validation = runTool("exiftool", {"-validate", "-warning", "-a", target});
        EXPECT_FALSE(validation.contains("Error")) << validation.constData();
    }
}

namespace {

// Runs pad_tiff.py on `source`; `claim` is empty or {"--claim", TAG}.
void padTiff(const QString& source, const QString& target, qint64 size, const QStringList& claim = {})
{
    int code = -1;
    const QByteArray out = runTool("python3",
                                   QStringList{QStringLiteral(LUMETRA_SOURCE_DIR "/tests/imageio/pad_tiff.py"), source,
                                               target, QString::number(size)} +
                                       claim,
                                   &code);
    ASSERT_EQ(code, 0) << out.constData();
}

} // namespace

// A tiled file of five samples goes through libtiff's RGBA reader, which
// must have the tiles in a memory map: only the bytes libtiff reads go into
// it, so a 16 x 12 picture reads as the same picture at the cost of a small
// one whether its tile lies at the end of a 1.5 GB file (sparse: the gap is
// never written) or its byte count claims 1.5 GB over the gap, of which
// libtiff reads no more than ten times the tile's size. libtiff takes an
// uncompressed tile only of its own size, so that claim is refused, as
// cheaply.
TEST(TiffImageIO2, FiveSampleTilesAreReadWithoutTheRestOfTheFile)
{
    LUMETRA_REQUIRE_TOOLS("python3");
    const QString dir = scratchFolder("tiff_tiles_padded");
    struct Case
    {
        const char* name;
        QStringList claim;
        bool readable;
    };
    const Case cases[] = {{"tiles_spp5.tif", {}, true},
                          {"tiles_spp5_lzw.tif", {}, true},
                          {"tiles_spp5.tif", {"--claim", "325"}, false},
                          {"tiles_spp5_lzw.tif", {"--claim", "325"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.claim.join(' ').toStdString());
        const QString padded = dir + "/" + c.name;
        padTiff(corpusPath(c.name), padded, qint64(3) << 29, c.claim);
        ReadImageResult fromPadded, fromStrips;
        ImageIO2::BufferPtr image;
        const long growth = peakGrowthKilobytes([&] { image = readTiff(padded, fromPadded); });
        ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
        EXPECT_LT(growth, 64 * 1024) << "kilobytes";
        QFile::remove(padded);
        if (!c.readable) {
            EXPECT_EQ(fromPadded.failReason, ReadImageFailReason::Unreadable);
            EXPECT_EQ(fromPadded.failInfo, ReadImageFailInfo::PixelsUnreadable);
            continue;
        }
        ASSERT_TRUE(fromPadded.succeeded()) << "reason " << fromPadded.failReason << " info " << fromPadded.failInfo;
        const auto strips = readTiff(corpusPath("spp5.tif"), fromStrips);
        ASSERT_TRUE(strips);
        ASSERT_EQ(image->rect, strips->rect);
        ASSERT_EQ(image->pixelBytes, strips->pixelBytes);
        const int rowBytes = image->width() * image->pixelBytes;
        for (int y = 0; y < image->height(); ++y)
            ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(image->pixelAddress(0, y)), rowBytes),
                      QByteArray(reinterpret_cast<const char*>(strips->pixelAddress(0, y)), rowBytes))
                << "row " << y;
    }
}

// An XMP packet whose count claims more than 32 MB (over the gap of a
// sparse file) costs nothing to read or to write: the written file leaves
// it out, keeps the rest, and says so in a warning of the log, which the
// program prints on its standard error. Up to 32 MB the packet is copied.
TEST(TiffImageIO2, XmpPacketsBeyondThirtyTwoMegabytesAreLeftOut)
{
    LUMETRA_REQUIRE_TOOLS("python3", "exiftool");
    const QString dir = scratchFolder("tiff_xmp_claim");
    // RGB strips, and five-sample tiles, which are read through a map of
    // the file's bytes.
    const QString strips = dir + "/strips.tif", tiles = dir + "/tiles.tif";
    writeTiffWithXmp(strips, QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
    QFile::remove(tiles);
    ASSERT_TRUE(QFile::copy(corpusPath("tiles_spp5_lzw.tif"), tiles));
    int code = -1;
    runTool("exiftool", {"-q", "-overwrite_original", "-XMP-xmp:CreatorTool=Camera", "-Make=Testmaker", tiles}, &code);
    ASSERT_EQ(code, 0);
    struct Case
    {
        QString small;
        qint64 claimed; // the XMP tag's count
        bool copied;
    };
    const Case cases[] = {{strips, qint64(1) << 30, false},
                          {strips, (qint64(32) << 20) + 1, false},
                          {strips, qint64(32) << 20, true},
                          {tiles, qint64(1) << 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QFileInfo(c.small).fileName().toStdString() + " " + std::to_string(c.claimed));
        const QString source = dir + "/source.tif", target = dir + "/out.tif";
        QFile::remove(target);
        // The packet's count reaches the end of the file.
        const XmpEntry before = xmpEntry(c.small);
        ASSERT_GT(before.offset, 0u);
        padTiff(c.small, source, qint64(before.offset) + c.claimed, {"--claim", "700"});
        ASSERT_EQ(xmpEntry(source).count, uint64_t(c.claimed));

        ReadImageResult r;
        ImageIO2::BufferPtr image;
        long growth = peakGrowthKilobytes([&] { image = readTiff(source, r); });
        ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
        ASSERT_TRUE(r.succeeded()) << "reason " << r.failReason;
        if (!c.copied) {
            EXPECT_LT(growth, 16 * 1024) << "kilobytes to read";
        }

        WriteImageResult w;
        Captured captured;
        growth = peakGrowthKilobytes(
            [&] { captured = capture([&] { TiffImageIO2(target).write(w, image, target, source, nullptr); }); });
        ASSERT_TRUE(w.succeeded());
        const qint64 written = QFileInfo(target).size();
        if (c.copied) {
            EXPECT_EQ(tiffXmpTag(target).size(), c.claimed);
            for (const QString& line : captured.logged)
                EXPECT_FALSE(line.contains("XMP")) << line.toStdString();
        } else {
            EXPECT_LT(growth, 16 * 1024) << "kilobytes to write";
            EXPECT_LT(written, 64 * 1024) << "bytes written";
            EXPECT_TRUE(tiffXmpTag(target).isEmpty());
            EXPECT_TRUE(
                captured.logged.contains(QStringLiteral("%1: XMP packet of %2 bytes left out of %3: more than 32 MB")
                                             .arg(source)
                                             .arg(c.claimed)
                                             .arg(target)))
                << captured.logged.join('\n').toStdString();
        }
        EXPECT_EQ(tiffText(target, TIFFTAG_MAKE), "Testmaker");
        EXPECT_EQ(tiffText(target, TIFFTAG_SOFTWARE), "Quarrow Lumetra 6");
        QFile::remove(source);
        QFile::remove(target);
    }
}

// A source that describes raw data (DNG's tags, TIFF/EP's colour filter
// array) gives a rendered file without them, so no reader takes the RGB
// result for a DNG; the camera, dates and EXIF still come along.
TEST(TiffImageIO2, RawDescriptionTagsAreLeftOut)
{
    LUMETRA_REQUIRE_TOOLS("exiftool", "convert", "tiffset");
    const QString dir = scratchFolder("tiff_dng_tags");
    const QString source = dir + "/source.tif", target = dir + "/out.tif";
    int code = -1;
    runTool("convert", {"-size", "16x12", "gradient:red-blue", "-depth", "8", source}, &code);
    ASSERT_EQ(code, 0);
    runTool("exiftool",
            {"-q", "-overwrite_original", "-DNGVersion=1 4 0 0", "-DNGBackwardVersion=1 1 0 0",
             "-UniqueCameraModel=Testmaker Testcam", "-AsShotNeutral=0.5 1 0.7", "-BaselineExposure=0.5",
             "-Make=Testmaker", "-Model=Testcam", "-Artist=Someone", "-ModifyDate=2024:05:06 07:08:09",
             "-DateTimeOriginal=2024:05:06 07:08:09", "-ExposureTime=1/250", "-ISO=200", source},
            &code);
    ASSERT_EQ(code, 0);
    runTool("tiffset", {"-s", "33421", "2", "2", "2", source}, &code);
    ASSERT_EQ(code, 0);
    runTool("tiffset", {"-s", "33422", "4", "0", "1", "1", "2", source}, &code);
    ASSERT_EQ(code, 0);
    const QStringList raw = {"IFD0:DNGVersion",    "IFD0:DNGBackwardVersion", "IFD0:UniqueCameraModel",
                             "IFD0:AsShotNeutral", "IFD0:BaselineExposure",   "IFD0:CFARepeatPatternDim",
                             "IFD0:CFAPattern2"};
    const QStringList ordinary = {"IFD0:Make",
                                  "IFD0:Model",
                                  "IFD0:Artist",
                                  "IFD0:ModifyDate",
                                  "ExifIFD:DateTimeOriginal",
                                  "ExifIFD:ExposureTime",
                                  "ExifIFD:ISO"};
    const QJsonObject before = exifJson(source);
    ASSERT_EQ(before.value("File:FileType").toString(), "DNG") << "exiftool no longer takes the source for a DNG";
    for (const QString& tag : raw + ordinary)
        ASSERT_TRUE(before.contains(tag)) << tag.toStdString() << " not in the source";

    ASSERT_NO_FATAL_FAILURE(exportTiff(source, target));
    const QJsonObject after = exifJson(target);
    EXPECT_EQ(after.value("File:FileType").toString(), "TIFF");
    for (const QString& tag : raw)
        EXPECT_FALSE(after.contains(tag)) << tag.toStdString() << " copied";
    for (const QString& tag : ordinary)
        EXPECT_EQ(after.value(tag), before.value(tag)) << tag.toStdString();
    const QByteArray info = runTool("tiffinfo", {target});
    EXPECT_FALSE(info.contains("DNG")) << info.constData();
    EXPECT_FALSE(info.contains("CFA")) << info.constData();
}
