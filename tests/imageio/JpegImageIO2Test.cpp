/*
 * Checks JPEG reading and writing through JpegImageIO2 against a generated corpus. The reading
 * tests compare sizes, orientation, colour data and failure codes with fixed expectations. The
 * writing tests save a buffer together with a metadata source path, then judge the result by
 * reading it back, by walking its APP markers or by asking exiftool and xmllint. Results come back
 * through ReadImageResult and WriteImageResult objects, so a test looks at the code before it
 * relies on pixels. Tests that write work in a scratch folder of their own, which keeps the corpus
 * files unchanged.
 */
#include "ImageIOTestSupport.h"

#include "imageio/ColorManager.h"
#include "imageio/JpegImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>

namespace {

// The outcome is in r, not in the pointer: the forged files below hand back a small buffer
// together with a failure. The default sides of -1 ask for full size.
ImageIO2::BufferPtr readJpeg(const QString& path, ReadImageResult& r, int w = -1, int h = -1)
{
    ImageIO2::BufferPtr image;
    JpegImageIO2(path).readScaled(r, image, w, h, nullptr);
    return image;
}

// Every APP marker of a JPEG file: code and payload.
std::vector<std::pair<int, QByteArray>> appMarkers(const QString& path)
{
    const QByteArray f = fileBytes(path);
    std::vector<std::pair<int, QByteArray>> out;
    // Skips the two-byte start-of-image marker, which has no length field.
    int i = 2;
    // Four bytes are needed for a marker and its length. Anything other than 0xFF here means the
    // walk has left the marker chain, so it stops with what it has.
    while (i + 4 <= f.size() && uint8_t(f[i]) == 0xFF) {
        const int code = uint8_t(f[i + 1]);
        // Start of scan: entropy-coded data follows its header, and that cannot be walked by
        // segment lengths.
        if (code == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the marker. With a length of 16
        // the payload is the 14 bytes from i + 4, and the next marker is at i + 18.
        const int length = uint8_t(f[i + 2]) << 8 | uint8_t(f[i + 3]);
        if (code >= 0xE0 && code <= 0xEF)
            out.emplace_back(code, f.mid(i + 4, length - 2));
        i += 2 + length;
    }
    return out;
}

// -G1 puts the group in each key, as in "IFD0:Orientation", and -n gives raw numbers instead of
// descriptions, so an orientation compares as 1. exiftool prints an array with one object per
// file; output that does not parse becomes an empty object, whose lookups then fail the
// expectations.
QJsonObject exifJson(const QString& path)
{
    const QByteArray out = runTool("exiftool", {"-j", "-G1", "-n", "-a", path});
    const QJsonArray array = QJsonDocument::fromJson(out).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

// Mean absolute difference per 8-bit channel. If red alone is off by 12 in every pixel, the result
// is 12 / 3 = 4.0.
double meanDifference(const VxImageBuffer& a, const QImage& b)
{
    // Far above any threshold in use, so a wrong size fails the comparison and no pixel outside
    // either image is read.
    if (a.width() != b.width() || a.height() != b.height())
        return 1e9;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const unsigned char* p = a.pixelAddress(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(p[0] - qRed(q)) + std::abs(p[1] - qGreen(q)) + std::abs(p[2] - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(JpegImageIO2, ScaleChoice)
{
    struct Case
    {
        float s;
        unsigned num, den;
    };
    // For requests from 1/8 to 2 the expected ratio is the smallest number of eighths not below
    // the request: 0.49 gives 4/8, 0.126 gives 2/8, 0.125 stays at 1/8 and 1.01 gives 9/8.
    // Requests outside that range get the nearer end, so 4.0 gives 2 and 0.01 gives 1/8.
    const Case cases[] = {{4.0f, 2, 1},   {2.0f, 2, 1},   {1.0f, 1, 1},  {0.5f, 1, 2}, {0.49f, 1, 2},
                          {0.126f, 1, 4}, {0.125f, 1, 8}, {0.01f, 1, 8}, {1.01f, 9, 8}};
    for (const Case& c : cases) {
        unsigned num = 0, den = 0;
        JpegImageIO2::chooseScale(c.s, num, den);
        // Compares the ratios in thousandths, so an unreduced answer passes too: 4/8 and 1/2 both
        // give 500.
        EXPECT_EQ(num * 1000 / den, c.num * 1000 / c.den) << c.s;
    }
}

TEST(JpegImageIO2, OrientationsMatchAnIndependentTool)
{
    for (int o = 1; o <= 8; ++o) {
        const QString path = corpusPath(QStringLiteral("orient%1.jpg").arg(o));
        ReadImageResult r;
        int size[2] = {0, 0};
        JpegImageIO2(path).getSize(r, size);
        ASSERT_EQ(r.code, GenericResultCode::Success) << o;
        // Orientations 5 to 8 swap the axes, so getSize must report the upright 40 x 60 for them,
        // the same shape the decoded image has.
        EXPECT_EQ(size[0], o >= 5 ? 40 : 60) << o;
        EXPECT_EQ(size[1], o >= 5 ? 60 : 40) << o;

        auto image = readJpeg(path, r);
        ASSERT_EQ(r.code, GenericResultCode::Success) << o;
        // The pixels are already turned, so the buffer has to say 1; a leftover 6 would make a
        // later user of the buffer turn it again.
        EXPECT_EQ(image->format.orientation, 1);
        QImage upright(corpusPath(QStringLiteral("orient%1_upright.png").arg(o)));
        ASSERT_FALSE(upright.isNull());
        // The allowance covers small differences between decoders; an exact match cannot be
        // expected of lossy data.
        EXPECT_LT(meanDifference(*image, upright), 4.0) << "orientation " << o;
    }
}

TEST(JpegImageIO2, RequestedSizesAreExact)
{
    struct Case
    {
        int w, h, outW, outH;
    };
    // The 1000 x 750 picture is asked for in its own proportions and out of them: 300 x 300 must
    // not be fitted to 300 x 225. 4000 x 3000 and 1 x 1 lie beyond the 2 and 1/8 limits of
    // chooseScale, so the decoder's scaling alone cannot reach them. At 125 x 94 the height is 750
    // / 8 = 93.75 rounded up.
    const Case cases[] = {{-1, -1, 1000, 750},  {300, 300, 300, 300},     {1, 1, 1, 1},
                          {500, 375, 500, 375}, {4000, 3000, 4000, 3000}, {125, 94, 125, 94}};
    for (const Case& c : cases) {
        ReadImageResult r;
        auto image = readJpeg(corpusPath("large.jpg"), r, c.w, c.h);
        ASSERT_EQ(r.code, GenericResultCode::Success) << c.w;
        EXPECT_EQ(image->width(), c.outW) << c.w;
        EXPECT_EQ(image->height(), c.outH) << c.w;
        EXPECT_EQ(image->bytesPerSample, 1);
    }
    // A side of -1 means full size.
    ReadImageResult r;
    ImageIO2::BufferPtr image;
    // One side of -1 is enough to cancel the request: the 200 is ignored and the width stays 1000.
    JpegImageIO2(corpusPath("large.jpg")).readScaled(r, image, -1, 200, nullptr);
    EXPECT_EQ(image->width(), 1000);
    JpegImageIO2(corpusPath("large.jpg")).read(r, image, nullptr);
    EXPECT_EQ(r.code, GenericResultCode::Success);
}

TEST(JpegImageIO2, ColourSpaceAndProfile)
{
    struct Case
    {
        const char* file;
        int space;
        float gamma;
    };
    // The two files expected at 5000 take their space from the embedded profile, and icc_g18.jpg
    // its gamma as well. The other icc_ files must still read with Success and report the same
    // space as src.jpg: a profile that is not used never fails the read.
    const Case cases[] = {
        {"src.jpg", 1000, 2.2f},       {"colorspace2.jpg", 1002, 2.2f}, {"colorspace65535.jpg", 1000, 2.2f},
        {"adobe_dcf.jpg", 1002, 2.2f}, {"meta.jpg", 1000, 2.2f},        {"icc_big.jpg", 5000, 2.2f},
        {"icc_gray.jpg", 1000, 2.2f},  {"icc_g18.jpg", 5000, 1.8f},     {"icc_mismatch.jpg", 1000, 2.2f},
        {"icc_dup.jpg", 1000, 2.2f},   {"icc_missing.jpg", 1000, 2.2f}, {"icc_zero.jpg", 1000, 2.2f},
        {"icc_over.jpg", 1000, 2.2f},
    };
    for (const Case& c : cases) {
        ReadImageResult r;
        auto image = readJpeg(corpusPath(c.file), r);
        ASSERT_EQ(r.code, GenericResultCode::Success) << c.file;
        EXPECT_EQ(image->format.workingSpace, c.space) << c.file;
        // The tolerance leaves room for a gamma that is worked out from a profile's curve and does
        // not land exactly on the nominal value.
        EXPECT_NEAR(image->format.gamma, c.gamma, 0.02) << c.file;
    }
    ReadImageResult r;
    auto image = readJpeg(corpusPath("icc_big.jpg"), r);
    // This profile is larger than one marker can hold, so equal bytes show that its chunks were
    // joined in order, with their headers removed.
    const QByteArray expected = fileBytes(corpusPath("big.icc"));
    ASSERT_TRUE(image->format.iccProfile);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->format.iccProfile->data()),
                         int(image->format.iccProfile->size())),
              expected);
}

TEST(JpegImageIO2, GreyDecodesToRgbAndCmykIsRefused)
{
    ReadImageResult r;
    auto grey = readJpeg(corpusPath("grey.jpg"), r);
    ASSERT_EQ(r.code, GenericResultCode::Success);
    // A grey file still fills three equal channels, so code that uses the buffer needs no
    // one-channel case.
    EXPECT_EQ(grey->format.channels, 3);
    const unsigned char* p = grey->pixelAddress(10, 10);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);

    int size[2] = {0, 0};
    // The size needs only the header, so it is available even for a file whose pixels are refused
    // below.
    JpegImageIO2(corpusPath("cmyk.jpg")).getSize(r, size);
    EXPECT_EQ(r.code, GenericResultCode::Success);
    EXPECT_EQ(size[0], 240);
    readJpeg(corpusPath("cmyk.jpg"), r);
    EXPECT_EQ(r.code, GenericResultCode::Failure);
    EXPECT_EQ(r.failReason, 32);
    EXPECT_EQ(r.failInfo, 48);
}

TEST(JpegImageIO2, ReadErrorsGiveTheirCodes)
{
    struct Case
    {
        const char* file;
        int reason, info;
    };
    // Info 49 goes with files that fail before any picture data is decoded, 50 with those whose
    // header is accepted but whose scan data is damaged or runs out. A file that does not exist
    // has a reason of its own, 34.
    const Case cases[] = {
        {"missing.jpg", 34, ReadImageFailInfo::Missing},
        {"empty.jpg", 33, 49},
        {"garbage.jpg", 33, 49},
        {"truncated_header.jpg", 33, 49},
        {"truncated.jpg", 33, 50},
        {"zero_height.jpg", 33, 49},
        {"corrupt_scan.jpg", 33, 50},
        // Headers that claim far more pixels than their data can hold read
        // as the truncated files they are, not as a lack of memory.
        {"huge.jpg", 33, 50},
        {"huge_progressive.jpg", 33, 50},
        {"forged_60000.jpg", 33, 50},
        {"forged_20000.jpg", 33, 50},
    };
    for (const Case& c : cases) {
        ReadImageResult r;
        readJpeg(corpusPath(c.file), r);
        EXPECT_EQ(r.code, GenericResultCode::Failure) << c.file;
        EXPECT_EQ(r.failReason, c.reason) << c.file;
        EXPECT_EQ(r.failInfo, c.info) << c.file;
    }
    ReadImageResult r;
    // Starts at 7 so that the zero expected below proves getSize clears the size on failure.
    int size[2] = {7, 7};
    JpegImageIO2(corpusPath("missing.jpg")).getSize(r, size);
    EXPECT_EQ(r.code, GenericResultCode::Failure);
    EXPECT_EQ(r.failReason, 34);
    EXPECT_EQ(r.failInfo, ReadImageFailInfo::Missing);
    EXPECT_EQ(size[0], 0);
    // Reuses r on purpose: the 34 of the previous call must be replaced by this call's 33.
    JpegImageIO2(corpusPath("garbage.jpg")).getSize(r, size);
    EXPECT_EQ(r.failReason, 33);
    EXPECT_EQ(r.failInfo, 49);
}

// A forged header fails before a buffer of the claimed size is made, at
// every requested size; only the small stand-in of the asked size is left.
// Stray bytes before a marker, which cameras write, leave the picture intact.
TEST(JpegImageIO2, DamagedDataStopsTheReadAndStrayBytesDoNot)
{
    for (const char* name : {"forged_60000.jpg", "forged_20000.jpg"}) {
        // Full size, a reduction and an enlargement, since each could size its buffer in a
        // different way.
        for (const int side : {-1, 160, 4000}) {
            ReadImageResult r;
            ImageIO2::BufferPtr image;
            JpegImageIO2(corpusPath(name)).readScaled(r, image, side, side, nullptr);
            EXPECT_EQ(r.failReason, 33) << name << " at " << side;
            EXPECT_EQ(r.failInfo, 50) << name << " at " << side;
            ASSERT_TRUE(image) << name;
            // A full-size request leaves a 64 x 64 buffer, not one of the size the header claims;
            // a request for 160 leaves 160 x 160.
            EXPECT_EQ(image->rect, side < 0 ? IntRect(0, 0, 64, 64) : IntRect(0, 0, side, side)) << name;
        }
    }

    ReadImageResult r;
    auto original = readJpeg(corpusPath("large.jpg"), r);
    ASSERT_EQ(r.code, GenericResultCode::Success);
    auto stray = readJpeg(corpusPath("extraneous_bytes.jpg"), r);
    ASSERT_EQ(r.code, GenericResultCode::Success);
    // Must hold before the loop, which uses the original's height and width to address both
    // buffers.
    ASSERT_EQ(stray->rect, original->rect);
    // Goes row by row and compares only width * 3 bytes, so padding at the end of a row cannot
    // affect the result.
    for (int y = 0; y < original->height(); ++y)
        ASSERT_EQ(std::memcmp(stray->pixelAddress(0, y), original->pixelAddress(0, y), size_t(original->width()) * 3),
                  0)
            << "row " << y;
}

// The parameter says whether the target is the source file itself. In that case the writer has to
// take the metadata out of the same file it replaces.
class JpegRoundTrip : public ::testing::TestWithParam<bool>
{ };

// Read then write, in place (true) or to another path (false), judged by
// exiftool, xmllint and cmp.
TEST_P(JpegRoundTrip, KeepsMetadata)
{
    LUMETRA_REQUIRE_TOOLS("exiftool");
    const bool inPlace = GetParam();
    // Each parameter gets its own folder, so the two runs cannot pick up each other's files.
    const QString dir = scratchFolder(inPlace ? "jpeg_in_place" : "jpeg_other");
    const QString source = dir + "/source.jpg";
    ASSERT_TRUE(copyFile(corpusPath("meta.jpg"), source));
    // Embeds the large profile in the copy; exiftool's <= takes the value from a file. This has to
    // come before the tag listing and the read, which both rely on the final source.
    runTool("exiftool", {"-q", "-overwrite_original", "-ICC_Profile<=" + corpusPath("big.icc"), source});
    // Taken before the write, because in place the source no longer exists afterwards.
    const QJsonObject before = exifJson(source);
    const QString target = inPlace ? source : dir + "/out.jpg";

    ReadImageResult r;
    auto image = readJpeg(source, r);
    ASSERT_EQ(r.code, GenericResultCode::Success);
    EXPECT_EQ(image->format.workingSpace, 5000);
    EXPECT_EQ(image->width(), 160); // orientation 6 applied
    WriteImageResult w;
    JpegImageIO2(target).write(w, image, target, source, nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);

    int code = 0;
    const QByteArray validation = runTool("exiftool", {"-validate", "-warning", "-a", target}, &code);
    EXPECT_FALSE(validation.contains("Error")) << validation.constData();
    // A complaint about an offset would mean that a copied tag still points to where its data
    // stood in the old file.
    EXPECT_FALSE(validation.contains("offset")) << validation.constData();

    const QJsonObject after = exifJson(target);
    EXPECT_EQ(after.value("IFD0:Orientation").toInt(), 1);
    EXPECT_EQ(after.value("IFD0:Software").toString(), QStringLiteral("Quarrow Lumetra 6"));
    EXPECT_EQ(after.value("XMP-xmp:CreatorTool").toString(), QStringLiteral("Quarrow Lumetra 6"));
    EXPECT_EQ(after.value("XMP-dc:Title").toString(), QStringLiteral("Café Über Straße"));
    // Kept tags equal the source; the ones left out are the undefined-type
    // ones, the thumbnail and the interoperability directory.
    const QSet<QString> dropped = {"ExifIFD:UserComment", "ExifIFD:ComponentsConfiguration", "ExifIFD:FlashpixVersion"};
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString key = it.key();
        // Only these three groups are copied tag by tag. Others, such as the file's own
        // properties, may differ after a new compression.
        const QString group = key.section(':', 0, 0);
        if (group != "IFD0" && group != "ExifIFD" && group != "GPS")
            continue;
        // The writer sets these two itself; their values are checked above.
        if (key == "IFD0:Orientation" || key == "IFD0:Software")
            continue;
        if (dropped.contains(key)) {
            EXPECT_FALSE(after.contains(key)) << key.toStdString();
            continue;
        }
        EXPECT_EQ(after.value(key), it.value()) << key.toStdString();
    }
    // The opposite direction: the loop over the source's tags would not notice a thumbnail or
    // interoperability directory left in the output.
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QString group = it.key().section(':', 0, 0);
        EXPECT_NE(group, QStringLiteral("IFD1")) << it.key().toStdString();
        EXPECT_NE(group, QStringLiteral("InteropIFD")) << it.key().toStdString();
    }

    // ICC bytes identical, extracted by exiftool.
    const QByteArray icc = runTool("exiftool", {"-icc_profile", "-b", target});
    EXPECT_EQ(icc, fileBytes(corpusPath("big.icc")));
    // The profile went out as three full chunks and one of 3443 bytes.
    std::vector<int> chunkSizes;
    for (const auto& m : appMarkers(target))
        if (m.first == 0xE2 && m.second.startsWith(QByteArray("ICC_PROFILE\0", 12))) {
            // The chunk payload is the 12-byte identifier, a sequence number from 1, the chunk
            // count, then the data. The list still lacks the current chunk, so its size plus one
            // is the expected number.
            EXPECT_EQ(int(uint8_t(m.second[12])), int(chunkSizes.size()) + 1);
            EXPECT_EQ(int(uint8_t(m.second[13])), 4);
            chunkSizes.push_back(m.second.size() - 14);
        }
    // 65519 is the most one marker can carry: 65535 less 2 length bytes and 14 header bytes. The
    // total is 3 * 65519 + 3443 = 200000 bytes.
    EXPECT_EQ(chunkSizes, (std::vector<int>{65519, 65519, 65519, 3443}));

    {
        LUMETRA_REQUIRE_TOOLS("xmllint");
        const QString xmp = dir + "/packet.xmp";
        QFile f(xmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(runTool("exiftool", {"-xmp", "-b", target}));
        // Closing flushes the packet to disk before xmllint opens it.
        f.close();
        // With --noout xmllint only parses, so its exit code tells whether the packet is
        // well-formed XML.
        runTool("xmllint", {"--noout", xmp}, &code);
        EXPECT_EQ(code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, JpegRoundTrip, ::testing::Values(true, false));

TEST(JpegImageIO2, WritesWithoutSourceMetadata)
{
    const QString dir = scratchFolder("jpeg_sources");
    auto image = makeRgb8(64, 48);

    // A TIFF source: no EXIF or XMP, quality 100 (all quantisation steps 1).
    WriteImageResult w;
    JpegImageIO2(dir + "/a.jpg").write(w, image, dir + "/a.jpg", corpusPath("rgb8.tif"), nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    // EXIF and XMP both travel in APP1 (0xE1), so this one code rules out both.
    for (const auto& m : appMarkers(dir + "/a.jpg"))
        EXPECT_NE(m.first, 0xE1);
    ReadImageResult r;
    auto back = readJpeg(dir + "/a.jpg", r);
    ASSERT_TRUE(back);
    // Even with quantisation steps of 1, colour conversion and rounding move a sample slightly.
    EXPECT_NEAR(back->pixelAddress(30, 20)[0], image->pixelAddress(30, 20)[0], 3);

    // A JPEG source without EXIF: the new file has Orientation 1 and Software.
    const QString plain = dir + "/plain.jpg";
    ASSERT_TRUE(copyFile(corpusPath("src.jpg"), plain));
    JpegImageIO2(dir + "/b.jpg").write(w, image, dir + "/b.jpg", plain, nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    {
        LUMETRA_REQUIRE_TOOLS("exiftool");
        const QJsonObject o = exifJson(dir + "/b.jpg");
        EXPECT_EQ(o.value("IFD0:Orientation").toInt(), 1);
        EXPECT_EQ(o.value("IFD0:Software").toString(), QStringLiteral("Quarrow Lumetra 6"));
        EXPECT_EQ(o.value("XMP-xmp:CreatorTool").toString(), QStringLiteral("Quarrow Lumetra 6"));
    }
}

TEST(JpegImageIO2, GreySourceGivesAColourFile)
{
    const QString dir = scratchFolder("jpeg_grey");
    WriteImageResult w;
    auto image = makeRgb8(64, 48);
    JpegImageIO2(dir + "/c.jpg").write(w, image, dir + "/c.jpg", corpusPath("grey.jpg"), nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    ReadImageResult r;
    auto back = readJpeg(dir + "/c.jpg", r);
    ASSERT_TRUE(back);
    // The pattern's red and green are far apart at this pixel. A file written with the single
    // component of its metadata source would read back with equal channels.
    const unsigned char* p = back->pixelAddress(60, 5);
    EXPECT_GT(std::abs(int(p[0]) - int(p[1])), 50) << "colour was lost";
    LUMETRA_REQUIRE_TOOLS("exiftool");
    EXPECT_EQ(exifJson(dir + "/c.jpg").value("File:ColorComponents").toInt(), 3);
}

TEST(JpegImageIO2, WriterChecksAndConvertsItsInput)
{
    const QString dir = scratchFolder("jpeg_input");
    const QString target = dir + "/x.jpg";
    WriteImageResult w;
    // A missing buffer is reported as a failure, not dereferenced.
    JpegImageIO2(target).write(w, nullptr, target, QString(), nullptr);
    EXPECT_EQ(w.code, GenericResultCode::Failure);
    auto grey = makeRgb8(8, 8);
    grey->format.colorModel = PixelFormat::ModelGray;
    JpegImageIO2(target).write(w, grey, target, QString(), nullptr);
    EXPECT_EQ(w.code, GenericResultCode::Failure);
    // Checks both refused writes at once, and must stay ahead of the loop, which creates the
    // target.
    EXPECT_FALSE(QFile::exists(target));

    // Covers 16-bit data with both full-scale values, and alpha, which JPEG cannot store. If
    // 0x8000 were scaled as if 65535 were full, the red edge would come back near 128 and miss the
    // 240 below.
    for (auto image : {makeRgb16(40, 30, false, 0x8000), makeRgb8(40, 30, true), makeRgb16(40, 30, true, 65535)}) {
        JpegImageIO2(target).write(w, image, target, QString(), nullptr);
        ASSERT_EQ(w.code, GenericResultCode::Success);
        ReadImageResult r;
        auto back = readJpeg(target, r);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->width(), 40);
        // The right edge is full red in every input.
        EXPECT_GT(back->pixelAddress(39, 0)[0], 240);
    }
}

TEST(JpegImageIO2, AbortAfterCompressionLeavesTheTarget)
{
    const QString dir = scratchFolder("jpeg_abort");
    const QString target = dir + "/keep.jpg";
    ASSERT_TRUE(copyFile(corpusPath("src.jpg"), target));
    const QByteArray before = fileBytes(target);
    WriteImageResult w;
    // The target is also the metadata source, and the abort is already set when the write starts.
    // Unchanged bytes show that the writer does not touch the target before it has seen the abort.
    JpegImageIO2(target).write(w, makeRgb8(32, 32), target, target, makeAbort(true));
    EXPECT_EQ(w.code, GenericResultCode::Aborted);
    EXPECT_EQ(fileBytes(target), before);
}

TEST(JpegImageIO2, SmallerFileOverLargerIsExactlyTheNewStream)
{
    const QString dir = scratchFolder("jpeg_shrink");
    const QString target = dir + "/t.jpg";
    ASSERT_TRUE(copyFile(corpusPath("large.jpg"), target));
    WriteImageResult w;
    JpegImageIO2(target).write(w, makeRgb8(16, 16), target, QString(), nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    const QByteArray bytes = fileBytes(target);
    // The size is what exposes leftovers: writing over the larger file without cutting it would
    // keep the old length, and the old tail could end in the same marker.
    EXPECT_LT(bytes.size(), 5000);
    // FF D9 is the end-of-image marker, so nothing follows the new stream.
    EXPECT_TRUE(bytes.endsWith("\xff\xd9"));
}

TEST(JpegImageIO2, XmpPacketsThroughASave)
{
    struct Case
    {
        const char* file;
        const char* mustContain;
        const char* mustNotContain;
    };
    // The tool name is replaced in the form the packet already uses, attribute or element. A
    // packet without one, xmp_none.jpg, keeps its rating and gains no tool name, while src.jpg
    // ends up with a packet that names the tool.
    const Case cases[] = {
        {"xmp_attr.jpg", "xmp:CreatorTool=\"Quarrow Lumetra 6\"", "Old Tool"},
        {"xmp_elem.jpg", "<xmp:CreatorTool>Quarrow Lumetra 6</xmp:CreatorTool>", "Old Tool"},
        {"xmp_none.jpg", "xmp:Rating=\"5\"", "Quarrow"},
        {"src.jpg", "xmp:CreatorTool=\"Quarrow Lumetra 6\"", "unknown"},
    };
    const QString dir = scratchFolder("jpeg_xmp");
    // The explicit length of 29 keeps the closing NUL, which is part of the identifier and must
    // not end up in the packet.
    const QByteArray header("http://ns.adobe.com/xap/1.0/\0", 29);
    // EXIF uses the same marker code, so the identifier decides which APP1 is the packet. Without
    // one the result is empty.
    auto packetOf = [&header](const QString& path) {
        for (const auto& m : appMarkers(path))
            if (m.first == 0xE1 && m.second.startsWith(header))
                return m.second.mid(header.size());
        return QByteArray();
    };
    for (const Case& c : cases) {
        const QString target = dir + "/" + c.file;
        WriteImageResult w;
        JpegImageIO2(target).write(w, makeRgb8(32, 32), target, corpusPath(c.file), nullptr);
        ASSERT_EQ(w.code, GenericResultCode::Success) << c.file;
        const QByteArray packet = packetOf(target);
        EXPECT_TRUE(packet.contains(c.mustContain)) << c.file << ": " << packet.constData();
        EXPECT_FALSE(packet.contains(c.mustNotContain)) << c.file << ": " << packet.constData();
        EXPECT_TRUE(packet.startsWith("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>")) << c.file;
    }
    // Non-ASCII text comes back as it went in.
    EXPECT_TRUE(QString::fromUtf8(packetOf(dir + "/xmp_elem.jpg")).contains(QStringLiteral("Ærøskøbing café")));
    // A packet that does not parse is carried over byte for byte.
    const QString target = dir + "/bad.jpg";
    WriteImageResult w;
    JpegImageIO2(target).write(w, makeRgb8(32, 32), target, corpusPath("xmp_bad.jpg"), nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    EXPECT_EQ(packetOf(target), packetOf(corpusPath("xmp_bad.jpg")));
}

namespace {
// The recorder is a plain function with no state of its own, so the events collect here.
QStringList g_usage;
void recordUsage(const QString& category, const QString& key, const QString& value)
{
    g_usage << category + "|" + key + "|" + value;
}
} // namespace

TEST(JpegImageIO2, UsageEventNamesTheSourceColourSpace)
{
    // The recorder is set on the class, not on one writer, so it serves the JPEG and TIFF writers
    // alike. It is taken out again before the expectation, so that later tests record nothing.
    ImageIO2::setUsageRecorder(&recordUsage);
    g_usage.clear();
    const QString dir = scratchFolder("jpeg_usage");
    WriteImageResult w;
    JpegImageIO2(dir + "/a.jpg").write(w, makeRgb8(8, 8), dir + "/a.jpg", corpusPath("src.jpg"), nullptr);
    JpegImageIO2(dir + "/b.jpg").write(w, makeRgb8(8, 8), dir + "/b.jpg", corpusPath("icc_big.jpg"), nullptr);
    TiffImageIO2(dir + "/c.tif").write(w, makeRgb8(8, 8), dir + "/c.tif", corpusPath("meta.tif"), nullptr);
    ImageIO2::setUsageRecorder(nullptr);
    // The three buffers are made the same way, so the differing names can only come from the
    // metadata sources; for icc_big.jpg it is the name of its profile. The exact list also proves
    // one event per write, in order.
    EXPECT_EQ(g_usage, (QStringList{"FinalRender|Input Color Space|sRGB", "FinalRender|Input Color Space|Big Test RGB",
                                    "FinalRender|Input Color Space|ProPhoto RGB"}));
}

// Whatever a damaged EXIF block held, what we write from it is well formed.
TEST(JpegImageIO2, HostileExifSourcesGiveValidFiles)
{
    LUMETRA_REQUIRE_TOOLS("exiftool");
    const QString dir = scratchFolder("jpeg_hostile_exif");
    // meta.jpg, whose tags survive the round trip above, is the control: it must pass the same
    // checks as the damaged blocks.
    for (const char* name : {"exif_overflow.jpg", "exif_ifd0_out.jpg", "exif_count_huge.jpg", "exif_loop.jpg",
                             "exif_short.jpg", "exif_nosig.jpg", "meta.jpg"}) {
        const QString target = dir + "/" + name;
        WriteImageResult w;
        JpegImageIO2(target).write(w, makeRgb8(32, 24), target, corpusPath(name), nullptr);
        ASSERT_EQ(w.code, GenericResultCode::Success) << name;
        const QByteArray validation = runTool("exiftool", {"-validate", "-warning", "-a", target});
        EXPECT_FALSE(validation.contains("Error")) << name << "\n" << validation.constData();
        // Lower-cased first, so that "Offset" in a tag name or at the start of a warning is found
        // as well.
        EXPECT_FALSE(validation.toLower().contains("offset")) << name << "\n" << validation.constData();
        const QJsonObject o = exifJson(target);
        // Both tags must be there even when nothing could be read from the source's block, so the
        // writer cannot depend on finding them in it.
        EXPECT_EQ(o.value("IFD0:Orientation").toInt(), 1) << name;
        EXPECT_EQ(o.value("IFD0:Software").toString(), QStringLiteral("Quarrow Lumetra 6")) << name;
    }
}
