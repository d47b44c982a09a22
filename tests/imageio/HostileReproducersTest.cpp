#include "ImageIOTestSupport.h"

#include "imageio/ImageIO2Factory.h"
#include "imageio/JpegExif.h"
#include "imageio/JpegImageIO2.h"
#include "imageio/JpegXmp.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"
#include "tests/support/FuzzReproducers.h"
#include "tests/support/PeakMemory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

// The hostile files of the fuzz suite (tests/fuzz/make_reproducers.py), each
// with what the readers and writers now make of it.

namespace {

QString reproducer(const QString& name)
{
    return fuzzReproducerFolder() + '/' + name;
}

// The 8-bit quantisation tables of a JPEG's DQT segments, in file order.
std::vector<std::vector<int>> quantisationTables(const QByteArray& jpeg)
{
    std::vector<std::vector<int>> tables;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        if (marker == 0xDA)
            break;
        if (marker == 0xDB)
            for (int t = at + 4; t + 65 <= at + 2 + length; t += 65) {
                std::vector<int> table;
                for (int i = 1; i <= 64; ++i)
                    table.push_back(uchar(jpeg[t + i]));
                tables.push_back(table);
            }
        at += 2 + length;
    }
    return tables;
}

struct Read
{
    ReadImageResult result;
    ImageIO2::BufferPtr image;
};

Read readWhole(ImageIO2& io)
{
    Read r;
    io.readScaled(r.result, r.image, -1, -1, nullptr);
    return r;
}

// Reads `source` whole with `io`, its reader, and writes the picture to
// `target` as an export does.
void exportWhole(ImageIO2& io, const QString& source, const QString& target)
{
    const Read read = readWhole(io);
    ASSERT_TRUE(read.result.succeeded());
    WriteImageResult written;
    io.write(written, read.image, target, source, nullptr);
    ASSERT_TRUE(written.succeeded());
}

} // namespace

TEST(HostileReproducers, AJpegWithAZeroInItsTablesIsWrittenWithTheStandardOnes)
{
    const QString out = scratchFolder("zero-table");
    // The control lends its tables to the result, as every sound source does.
    for (const char* name : {"control-flat-64x48.jpg", "zero-quant-table.jpg", "zero-quant-table-chroma.jpg"}) {
        SCOPED_TRACE(name);
        const QString source = reproducer(QString("jpeg/") + name);
        JpegImageIO2 reader(source);
        const Read read = readWhole(reader);
        ASSERT_TRUE(read.result.succeeded());
        ASSERT_EQ(read.image->rect, IntRect(0, 0, 64, 48));
        const QString target = out + "/" + name;
        WriteImageResult written;
        reader.write(written, read.image, target, source, nullptr);
        ASSERT_TRUE(written.succeeded());
        const auto tables = quantisationTables(fileBytes(target));
        ASSERT_FALSE(tables.empty());
        for (const auto& table : tables)
            for (int entry : table)
                EXPECT_GT(entry, 0);
        const bool sound = QString(name).startsWith("control");
        EXPECT_EQ(tables == quantisationTables(fileBytes(source)), sound);
        // The written file reads back as the picture it was given.
        JpegImageIO2 again(target);
        const Read back = readWhole(again);
        ASSERT_TRUE(back.result.succeeded());
        EXPECT_EQ(back.image->rect, read.image->rect);
    }
}

TEST(HostileReproducers, TiffsWithoutTheirPixelDataAreRefused)
{
    struct Case
    {
        const char* file;
        int width, height; // what the header claims
        long boundKilobytes;
    };
    // The strips on the same bytes claim a picture of over 90 MB; libtiff's
    // own table of its 950,272 strip offsets and counts (15 MB, more with a
    // sanitizer's bookkeeping) is read before any check can look at it.
    for (const Case& c : {Case{"no-pixel-data-32808x9508.tif", 32808, 9508, 16 * 1024},
                          Case{"no-pixel-data-4194344x36.tif", 4194344, 36, 16 * 1024},
                          Case{"five-samples-cut-short.tif", 8, 6, 16 * 1024},
                          Case{"strips-on-the-same-bytes-6x3801088.tif", 6, 3801088, 40 * 1024}}) {
        SCOPED_TRACE(c.file);
        TiffImageIO2 reader(reproducer(QString("tiff/") + c.file));
        ReadImageResult sized;
        int size[2] = {0, 0};
        reader.getSize(sized, size);
        ASSERT_TRUE(sized.succeeded());
        EXPECT_EQ(size[0], c.width);
        EXPECT_EQ(size[1], c.height);
        for (int w : {-1, 17}) {
            Read r;
            // Refused before the claimed picture is allocated.
            const long growth = peakGrowthKilobytes([&] { reader.readScaled(r.result, r.image, w, w, nullptr); });
            ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
            EXPECT_LT(growth, c.boundKilobytes);
            EXPECT_FALSE(r.result.succeeded());
            EXPECT_EQ(r.result.failReason, ReadImageFailReason::Unreadable);
            EXPECT_EQ(r.result.failInfo, ReadImageFailInfo::PixelsUnreadable);
        }
    }
    // The same layout with all its rows is read, through the same path.
    TiffImageIO2 whole(reproducer("tiff/five-samples-8x6.tif"));
    const Read r = readWhole(whole);
    ASSERT_TRUE(r.result.succeeded());
    ASSERT_EQ(r.image->rect, IntRect(0, 0, 8, 6));
    const uint8_t* p = r.image->samplesAt<uint8_t>(3, 2);
    EXPECT_EQ(int(p[0]), (3 * 30 + 2 * 40) & 0xFF);
    EXPECT_EQ(int(p[1]), (3 * 30 + 2 * 40 + 9) & 0xFF);
}

TEST(HostileReproducers, PngChunksTheFileCannotHoldAreRefusedAndTextsAreNotInflated)
{
    for (const char* name : {"huge-text-chunk-2.1GB.png", "huge-text-chunk-1.7GB.png"}) {
        SCOPED_TRACE(name);
        QImageIO2 reader(reproducer(QString("png/") + name));
        ReadImageResult sized;
        Read r;
        const long growth = peakGrowthKilobytes([&] {
            int size[2] = {0, 0};
            reader.getSize(sized, size);
            r = readWhole(reader);
        });
        ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
        EXPECT_LT(growth, 64 * 1024) << "the reader allocated what the chunk claims";
        EXPECT_FALSE(sized.succeeded());
        EXPECT_FALSE(r.result.succeeded());
        EXPECT_EQ(r.result.failReason, ReadImageFailReason::SourceUnavailable);
        EXPECT_EQ(r.result.failInfo, ReadImageFailInfo::QtCannotLoad);
    }
    // A 64 MB compressed text beside a sound picture: the picture is read,
    // the text never inflated (libpng would stop at 8 MB; it never sees it).
    QImageIO2 bomb(reproducer("png/text-bomb.png"));
    Read r;
    const long growth = peakGrowthKilobytes([&] { r = readWhole(bomb); });
    ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
    EXPECT_LT(growth, 64 * 1024);
    ASSERT_TRUE(r.result.succeeded());
    ASSERT_EQ(r.image->rect, IntRect(0, 0, 16, 12));
    const uint8_t* p = r.image->samplesAt<uint8_t>(3, 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(int(p[c]), 3 * 16 + 2 * 8);
}

// 400 LONG entries whose arrays each span the whole 64 kB block: the values
// kept hold no more bytes than the block, so reading and exporting the
// photograph costs what a plain one does, and its own Make and Orientation
// survive into an EXIF block that exiftool finds sound.
TEST(HostileReproducers, AnExifBlockOfEntriesSharingItsBytesCostsNoMoreThanItsSize)
{
    LUMETRA_REQUIRE_TOOLS("exiftool");
    const QString source = reproducer("jpeg/exif-400-longs-spanning-the-block.jpg");
    const QByteArray file = fileBytes(source);
    const int at = file.indexOf(QByteArray("Exif\0\0", 6));
    ASSERT_GT(at, 0);
    const int blockSize = (uchar(file[at - 2]) << 8 | uchar(file[at - 1])) - 2;
    const JpegExif exif(file.mid(at, blockSize));
    size_t entries = 0, valueBytes = 0;
    for (const auto* table : {&exif.mainTags, &exif.exifTags, &exif.gpsTags})
        for (const auto& kv : *table) {
            ++entries;
            const QVariant& v = kv.second;
            const int size = exif.tagTypes.at(kv.first) == 4 ? 4 : exif.tagTypes.at(kv.first) == 3 ? 2 : 1;
            valueBytes += size_t(v.type() == QVariant::List     ? v.toList().size() * size
                                 : v.type() == QVariant::String ? v.toString().size()
                                                                : v.toByteArray().size());
        }
    EXPECT_LE(valueBytes, size_t(blockSize)) << entries << " entries kept";
    bool found = false;
    EXPECT_EQ(exif.getTag(274, found).toList().value(0).toInt(), 6);
    EXPECT_TRUE(found);
    EXPECT_EQ(exif.getTag(271, found).toString(), QString::fromLatin1("TestCam\0", 8));

    const QString target = scratchFolder("exif-spanning") + "/out.jpg";
    JpegImageIO2 reader(source);
    Read read;
    WriteImageResult written;
    const long growth = peakGrowthKilobytes([&] {
        int size[2] = {0, 0};
        ReadImageResult sized;
        reader.getSize(sized, size);
        EXPECT_TRUE(sized.succeeded());
        EXPECT_EQ(size[0], 48); // on its side
        read = readWhole(reader);
        if (read.result.succeeded())
            reader.write(written, read.image, target, source, nullptr);
    });
    ASSERT_GE(growth, 0) << "the peak memory cannot be measured here";
    EXPECT_LT(growth, 16 * 1024) << "kilobytes";
    ASSERT_TRUE(read.result.succeeded());
    EXPECT_EQ(read.image->rect, IntRect(0, 0, 48, 64));
    ASSERT_TRUE(written.succeeded());

    int code = -1;
    const QByteArray validation = runTool("exiftool", {"-validate", "-warning", "-a", target}, &code);
    EXPECT_FALSE(validation.contains("Error")) << validation.constData();
    const QJsonObject tags =
        QJsonDocument::fromJson(runTool("exiftool", {"-j", "-G1", "-n", target})).array().first().toObject();
    EXPECT_EQ(tags.value("IFD0:Make").toString(), QStringLiteral("TestCam"));
    EXPECT_EQ(tags.value("IFD0:Orientation").toInt(), 1);
    EXPECT_EQ(tags.value("IFD0:Software").toString(), QStringLiteral("Quarrow Lumetra 6"));
}

namespace {

// The XMP packet a file holds, from its begin to its end instruction.
QByteArray xmpPacketOf(const QByteArray& file)
{
    const int begin = file.indexOf("<?xpacket begin");
    const QByteArray endText("<?xpacket end=\"w\"?>");
    const int end = file.indexOf(endText, begin);
    return begin < 0 || end < 0 ? QByteArray() : file.mid(begin, end + endText.size() - begin);
}

QJsonObject exiftoolTags(const QString& path)
{
    return QJsonDocument::fromJson(runTool("exiftool", {"-j", "-G1", "-n", path})).array().first().toObject();
}

} // namespace

// 20,000 attributes on one description of a TIFF's XMP packet: the creator
// tool, the last of them, is stamped, and the export keeps every one of them.
// (What finding it among them costs is judged in JpegXmpTest by its time at
// two sizes.)
TEST(HostileReproducers, ATiffXmpPacketOfManyAttributesIsStampedAndKeepsThemAll)
{
    LUMETRA_REQUIRE_TOOLS("exiftool");
    const QString source = reproducer("tiff/xmp-20000-attributes.tif");
    JpegXmp xmp(xmpPacketOf(fileBytes(source)));
    ASSERT_TRUE(xmp.isWellFormed());
    XmpWork work;
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), ImageIO2::softwareText(), &work);
    EXPECT_EQ(work.childrenVisited, 0);
    const QByteArray stamped = xmp.packetBytes(&work);
    EXPECT_EQ(work.layouts, 1);
    EXPECT_TRUE(stamped.contains("xmp:CreatorTool=\"Quarrow Lumetra 6\""));
    EXPECT_FALSE(stamped.contains("Scanner"));

    TiffImageIO2 reader(source);
    const QString target = scratchFolder("tiff-xmp-attributes") + "/out.tif";
    ASSERT_NO_FATAL_FAILURE(exportWhole(reader, source, target));
    const QJsonObject tags = exiftoolTags(target);
    EXPECT_EQ(tags.value("XMP-xmp:CreatorTool").toString(), QStringLiteral("Quarrow Lumetra 6"));
    const QByteArray out = xmpPacketOf(fileBytes(target));
    EXPECT_TRUE(out.contains("e:a0=\"v\"") && out.contains("e:a19999=\"v\""));
    EXPECT_EQ(out.count("=\"v\""), 20000);
}

// 4,349 properties whose quotes grow into &quot; when written back: the
// packet outgrows its marker and loses its largest properties until it fits,
// each measured once and the packet laid out twice (as it stands, and
// trimmed), however many must go.
TEST(HostileReproducers, AJpegXmpPacketThatOutgrowsItsMarkerIsTrimmedInOneLayout)
{
    LUMETRA_REQUIRE_TOOLS("exiftool");
    const QString source = reproducer("jpeg/xmp-4349-quoted-children.jpg");
    const QByteArray file = fileBytes(source);
    const int at = file.indexOf(QByteArray(JpegXmp::kHeader, JpegXmp::kHeaderLength + 1));
    ASSERT_GT(at, 0);
    const int length = (uchar(file[at - 2]) << 8 | uchar(file[at - 1])) - 2;
    JpegXmp xmp(file.mid(at + JpegXmp::kHeaderLength + 1, length - JpegXmp::kHeaderLength - 1));
    ASSERT_TRUE(xmp.isWellFormed());
    XmpWork work;
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), ImageIO2::softwareText(), &work);
    EXPECT_EQ(work.childrenVisited, 1); // the creator tool comes first
    const QByteArray payload = xmp.serialize(65533, &work);
    EXPECT_LE(work.layouts, 2);
    EXPECT_EQ(work.childrenMeasured, 4349);
    EXPECT_LE(payload.size(), 65533);
    // Trimmed, not replaced by the default packet: as many properties as fit.
    const QByteArray property("<e:a v=\"&quot;&quot;&quot;\"/>");
    const int kept = payload.count(property);
    EXPECT_GT(kept, 0);
    EXPECT_GT(payload.size() + property.size(), 65533) << kept << " properties kept";
    EXPECT_TRUE(payload.contains("<xmp:CreatorTool>Quarrow Lumetra 6</xmp:CreatorTool>"));

    JpegImageIO2 reader(source);
    const QString target = scratchFolder("jpeg-xmp-quoted") + "/out.jpg";
    ASSERT_NO_FATAL_FAILURE(exportWhole(reader, source, target));
    EXPECT_EQ(exiftoolTags(target).value("XMP-xmp:CreatorTool").toString(), QStringLiteral("Quarrow Lumetra 6"));
    EXPECT_EQ(fileBytes(target).count(property), kept);
}

// Tags of two values that libtiff hands back through two pointers: exporting
// a scan that carries DotRange once ended the batch. The export keeps
// DotRange as it was; the layout tag YCbCrSubsampling is not carried into
// an RGB file.
TEST(HostileReproducers, ATiffWithTagsOfTwoValuesIsWrittenWithThem)
{
    LUMETRA_REQUIRE_TOOLS("tiffinfo");
    struct Case
    {
        const char* file;
        const char* dotRange;
    };
    for (const Case& c :
         {Case{"dot-range-0-255.tif", "Dot Range: 0-255"}, Case{"every-pair-valued-tag.tif", "Dot Range: 3-251"}}) {
        SCOPED_TRACE(c.file);
        const QString source = reproducer(QString("tiff/") + c.file);
        TiffImageIO2 reader(source);
        const QString target = scratchFolder("tiff-pairs") + "/out.tif";
        ASSERT_NO_FATAL_FAILURE(exportWhole(reader, source, target));
        int code = -1;
        const QByteArray info = runTool("tiffinfo", {target}, &code);
        EXPECT_EQ(code, 0) << info.constData();
        EXPECT_TRUE(info.contains(c.dotRange)) << info.constData();
        EXPECT_FALSE(info.contains("YCbCr Subsampling")) << info.constData();
        TiffImageIO2 again(target);
        const Read back = readWhole(again);
        ASSERT_TRUE(back.result.succeeded());
        EXPECT_EQ(back.image->rect, IntRect(0, 0, 8, 6));
    }
}

// XMP nested thousands deep, in its bytes or behind an entity of a document
// type declaration: the JPEG export writes the default packet with the
// creator tool, the TIFF export keeps the packet unchanged; neither parses
// it.
TEST(HostileReproducers, XmpNestedThousandsDeepIsExportedUnparsed)
{
    LUMETRA_REQUIRE_TOOLS("exiftool");
    for (const char* name : {"jpeg/xmp-nested-8500-deep.jpg", "jpeg/xmp-nested-6000-deep-behind-an-entity.jpg"}) {
        SCOPED_TRACE(name);
        const QString jpegSource = reproducer(name);
        JpegImageIO2 jpeg(jpegSource);
        const QString jpegTarget = scratchFolder("xmp-nested-jpeg") + "/out.jpg";
        ASSERT_NO_FATAL_FAILURE(exportWhole(jpeg, jpegSource, jpegTarget));
        EXPECT_EQ(exiftoolTags(jpegTarget).value("XMP-xmp:CreatorTool").toString(),
                  QStringLiteral("Quarrow Lumetra 6"));
        const QByteArray packet = xmpPacketOf(fileBytes(jpegTarget));
        EXPECT_FALSE(packet.contains("<a>"));
        EXPECT_FALSE(packet.contains("Scanner"));
    }

    for (const char* name : {"tiff/xmp-nested-6000-deep.tif", "tiff/xmp-200000-unclosed.tif",
                             "tiff/xmp-nested-6000-deep-behind-an-entity.tif"}) {
        SCOPED_TRACE(name);
        const QString source = reproducer(name);
        TiffImageIO2 tiff(source);
        const QString target = scratchFolder("xmp-nested-tiff") + "/out.tif";
        ASSERT_NO_FATAL_FAILURE(exportWhole(tiff, source, target));
        const QByteArray packet = tiffXmpTag(source);
        ASSERT_FALSE(packet.isEmpty());
        EXPECT_TRUE(tiffXmpTag(target) == packet) << "the packet was not copied unchanged";
        TiffImageIO2 again(target);
        const Read back = readWhole(again);
        ASSERT_TRUE(back.result.succeeded());
        EXPECT_EQ(back.image->rect, IntRect(0, 0, 8, 6));
    }
}
