#include "ImageIOTestSupport.h"

#include "imageio/ImageIO2Factory.h"
#include "imageio/JpegExif.h"
#include "imageio/JpegXmp.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// What every way of reading a file gave: the size query, the read at the
// file's own size and a read scaled to 17 x 9.
struct Outcome
{
    bool opened = false;
    ReadImageResult size, whole, scaled;
    int width = 0, height = 0;
    IntRect wholeRect, scaledRect;
};

Outcome readEveryWay(const QString& path)
{
    Outcome o;
    auto io = createImageIO2(path);
    if (!io)
        return o;
    o.opened = true;
    int size[2] = {0, 0};
    io->getSize(o.size, size);
    o.width = size[0];
    o.height = size[1];
    ImageIO2::BufferPtr image;
    io->readScaled(o.whole, image, -1, -1, nullptr);
    if (image)
        o.wholeRect = image->rect;
    image.reset();
    io->readScaled(o.scaled, image, 17, 9, nullptr);
    if (image)
        o.scaledRect = image->rect;
    return o;
}

std::string describe(const ReadImageResult& r)
{
    std::ostringstream s;
    s << "code " << r.code;
    if (!r.succeeded())
        s << " reason " << r.failReason << " info " << r.failInfo;
    return s.str();
}

std::string describe(const Outcome& o)
{
    if (!o.opened)
        return "no reader";
    std::ostringstream s;
    s << "size " << describe(o.size) << " " << o.width << "x" << o.height << "; read " << describe(o.whole) << " "
      << o.wholeRect.width() << "x" << o.wholeRect.height() << "; scaled " << describe(o.scaled) << " "
      << o.scaledRect.width() << "x" << o.scaledRect.height();
    return s.str();
}

// Any outcome must at least be coherent: a success hands over an image of
// the size asked for, a failure says why. (A failed read may still hand
// over the reader's placeholder picture.)
void expectCoherent(const Outcome& o, const std::string& name)
{
    SCOPED_TRACE(name + ": " + describe(o));
    if (!o.opened)
        return;
    if (o.size.succeeded()) {
        EXPECT_GT(o.width, 0);
        EXPECT_GT(o.height, 0);
    }
    for (const ReadImageResult* r : {&o.size, &o.whole, &o.scaled}) {
        EXPECT_TRUE(r->code == GenericResultCode::Success || r->code == GenericResultCode::Failure);
        if (!r->succeeded()) {
            EXPECT_NE(r->failReason, ReadImageFailReason::NotSet) << "a failure without a reason";
        }
    }
    if (o.whole.succeeded()) {
        EXPECT_TRUE(o.size.succeeded());
        EXPECT_EQ(o.wholeRect, IntRect(0, 0, o.width, o.height));
    }
    if (o.scaled.succeeded()) {
        EXPECT_EQ(o.scaledRect, IntRect(0, 0, 17, 9));
    }
}

// The one outcome each hostile file must have.
enum class Expect {
    Reads,    // every read succeeds at the given size
    SizeOnly, // the header is fine and gives its size, the pixels fail
    Refused,  // the size query and both reads fail
    NoReader  // no reader takes the file
};

struct Case
{
    const char* file;
    Expect expect;
    int width = 0, height = 0;
};

void expectOutcome(const QString& path, const Case& c)
{
    const Outcome o = readEveryWay(path);
    expectCoherent(o, c.file);
    SCOPED_TRACE(std::string(c.file) + ": " + describe(o));
    switch (c.expect) {
    case Expect::Reads:
        EXPECT_TRUE(o.size.succeeded());
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_TRUE(o.whole.succeeded());
        EXPECT_TRUE(o.scaled.succeeded());
        break;
    case Expect::SizeOnly:
        EXPECT_TRUE(o.size.succeeded());
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_FALSE(o.whole.succeeded());
        EXPECT_FALSE(o.scaled.succeeded());
        break;
    case Expect::Refused:
        EXPECT_TRUE(o.opened);
        EXPECT_FALSE(o.size.succeeded());
        EXPECT_FALSE(o.whole.succeeded());
        EXPECT_FALSE(o.scaled.succeeded());
        break;
    case Expect::NoReader: EXPECT_FALSE(o.opened); break;
    }
}

int iterations()
{
    const int n = qEnvironmentVariableIntValue("LUMETRA_FUZZ_ITERATIONS");
    return n > 0 ? n : 150;
}

QByteArray mutate(QByteArray data, std::mt19937& rng)
{
    std::uniform_int_distribution<int> kind(0, 4);
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        const int at = int(rng() % uint32_t(data.size()));
        switch (kind(rng)) {
        case 0: data[at] = char(rng()); break;                                   // one byte
        case 1: data[at] = char(uint8_t(data[at]) ^ (1u << (rng() % 8))); break; // one bit
        case 2: data.truncate(at); break;                                        // cut
        case 3: data.insert(at, QByteArray(int(rng() % 16), char(0xFF))); break;
        case 4: { // a 16- or 32-bit field set to an extreme
            const char extremes[] = {char(0), char(0xFF), char(0x7F), char(0x80)};
            for (int k = 0; k < 4 && at + k < data.size(); ++k)
                data[at + k] = extremes[rng() % 4];
            break;
        }
        }
    }
    return data;
}

} // namespace

// The hostile files of the corpus (make_corpus.py) and the kept ones
// (make_hostile_files.py), each with the one outcome it must have.
TEST(HostileFiles, EachFileHasItsOutcome)
{
    const QString kept = scratchFolder("hostile_files");
    int code = -1;
    const QByteArray out =
        runTool(QStringLiteral("python3"),
                {QStringLiteral(LUMETRA_SOURCE_DIR "/tests/imageio/make_hostile_files.py"), kept}, &code);
    ASSERT_EQ(code, 0) << out.constData();
    const Case corpus[] = {
        // JPEG: cut short, lying or broken headers; damaged metadata blocks
        // leave the picture readable.
        {"truncated.jpg", Expect::SizeOnly, 1000, 750},
        {"truncated_header.jpg", Expect::Refused},
        {"huge.jpg", Expect::SizeOnly, 65000, 65000},
        {"huge_progressive.jpg", Expect::SizeOnly, 30000, 30000},
        {"zero_height.jpg", Expect::Refused},
        {"empty.jpg", Expect::Refused},
        {"garbage.jpg", Expect::Refused},
        {"exif_overflow.jpg", Expect::Reads, 160, 240},
        {"exif_ifd0_out.jpg", Expect::Reads, 240, 160},
        {"exif_count_huge.jpg", Expect::Reads, 240, 160},
        {"exif_loop.jpg", Expect::Reads, 240, 160},
        {"exif_short.jpg", Expect::Reads, 240, 160},
        {"exif_nosig.jpg", Expect::Reads, 240, 160},
        {"icc_mismatch.jpg", Expect::Reads, 240, 160},
        {"icc_dup.jpg", Expect::Reads, 240, 160},
        {"icc_missing.jpg", Expect::Reads, 240, 160},
        {"icc_zero.jpg", Expect::Reads, 240, 160},
        {"icc_over.jpg", Expect::Reads, 240, 160},
        {"xmp_bad.jpg", Expect::Reads, 240, 160},
        // TIFF: no directory, or one the reader does not support.
        {"truncated.tif", Expect::Refused},
        {"truncated_ifd.tif", Expect::Refused},
        {"garbage.tif", Expect::Refused},
        {"truncated_data.tif", Expect::SizeOnly, 40, 30},
        {"huge.tif", Expect::SizeOnly, 1000000, 1000000},
        {"wide.tif", Expect::SizeOnly, 40000, 40000},
        {"bad_strip.tif", Expect::SizeOnly, 16, 12},
        {"bits12.tif", Expect::SizeOnly, 16, 12},
        {"rgb_spp2.tif", Expect::SizeOnly, 16, 12},
        {"planar.tif", Expect::SizeOnly, 240, 160},
        {"tiled.tif", Expect::Reads, 240, 160},
        {"spp5.tif", Expect::Reads, 16, 12}, // the extra samples are dropped
        {"truncated.png", Expect::Refused},
    };
    for (const Case& c : corpus)
        expectOutcome(corpusPath(c.file), c);

    const Case hostile[] = {
        {"tiff_control.tif", Expect::Reads, 8, 6},
        {"tiff_control_be.tif", Expect::Reads, 8, 6},
        {"tiff_ifd_loop.tif", Expect::Reads, 8, 6}, // the loop is not followed
        {"tiff_zero_width.tif", Expect::Refused},
        {"tiff_zero_height.tif", Expect::Refused},
        {"tiff_spp0.tif", Expect::Refused},
        {"tiff_bits0.tif", Expect::Refused},
        {"tiff_compression_unknown.tif", Expect::SizeOnly, 8, 6},
        {"tiff_palette_no_map.tif", Expect::SizeOnly, 8, 6},
        {"tiff_strip_empty.tif", Expect::Reads, 8, 6}, // libtiff takes the strip's length from the file
        {"tiff_size_lie.tif", Expect::SizeOnly, 20000, 20000},
        {"tiff_ifd_past_end.tif", Expect::Refused},
        // Pixel data counts once, and never in the header or the directory.
        {"tiff_two_strips.tif", Expect::Reads, 8, 6},
        {"tiff_strips_overlap.tif", Expect::SizeOnly, 8, 6},
        {"tiff_strip_in_header.tif", Expect::SizeOnly, 8, 6},
        {"tiff_strips_reversed.tif", Expect::Reads, 8, 6},
        {"tiff_strips_alternate_on_two_slots.tif", Expect::SizeOnly, 8, 6},
        {"tiff_tiles_control.tif", Expect::Reads, 32, 16},
        {"tiff_tiles_overlap.tif", Expect::SizeOnly, 32, 16},
        {"tiff_tile_huge.tif", Expect::SizeOnly, 32, 16},
        {"jpeg_soi_eoi.jpg", Expect::Refused},
        {"jpeg_soi_only.jpg", Expect::Refused},
        {"jpeg_sof_no_scan.jpg", Expect::Refused},
        {"jpeg_sos_first.jpg", Expect::Refused},
        {"jpeg_12bit.jpg", Expect::Refused},
        {"jpeg_zero_components.jpg", Expect::Refused},
        {"jpeg_segment_past_end.jpg", Expect::Refused},
        {"png_control.png", Expect::Reads, 8, 6},
        {"png_bad_crc.png", Expect::Refused},
        {"png_zero_width.png", Expect::Refused},
        {"png_size_lie.png", Expect::Refused},
        {"png_no_idat.png", Expect::Refused},
    };
    for (const Case& c : hostile)
        expectOutcome(kept + "/" + c.file, c);
    // Every kept file is in the table.
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), int(sizeof(hostile) / sizeof(hostile[0])));
    // A PNG that claims 100000 x 100000 pixels is refused from its header,
    // before the decoder allocates 40 GB for it.
    const Outcome lie = readEveryWay(kept + "/png_size_lie.png");
    for (const ReadImageResult* r : {&lie.size, &lie.whole, &lie.scaled})
        EXPECT_EQ(r->failInfo, ReadImageFailInfo::OutOfMemory) << describe(lie);
}

// Mutated copies of good files: whatever a reader makes of them, the
// outcome is coherent (AddressSanitizer builds watch the memory).
TEST(HostileFiles, RandomMutationsOfEachReader)
{
    const QString dir = scratchFolder("fuzz");
    const char* seeds[] = {"meta.jpg", "icc_big.jpg", "grey.jpg", "rgb8.tif",   "rgb8_lzw.tif",
                           "meta.tif", "rgba16.tif",  "rgb.png",  "palette.png"};
    std::mt19937 rng(20261221);
    for (const char* seed : seeds) {
        const QByteArray original = fileBytes(corpusPath(seed));
        ASSERT_FALSE(original.isEmpty()) << seed;
        const QString path = dir + "/case." + QString::fromLatin1(seed).section('.', -1);
        for (int i = 0; i < iterations(); ++i) {
            const QByteArray data = mutate(original, rng);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
            f.close();
            expectCoherent(readEveryWay(path), std::string(seed) + " case " + std::to_string(i));
        }
    }
}

TEST(HostileFiles, RandomExifAndXmpBlocks)
{
    std::mt19937 rng(7);
    // The EXIF block of a real file, then mutated and written back out.
    const QByteArray file = fileBytes(corpusPath("meta.jpg"));
    const int start = file.indexOf("Exif\0\0");
    ASSERT_GT(start, 0);
    const int length = (uint8_t(file[start - 2]) << 8 | uint8_t(file[start - 1])) - 2;
    const QByteArray block = file.mid(start, length);
    for (int i = 0; i < iterations() * 20; ++i) {
        QByteArray data = mutate(block, rng);
        if (!data.startsWith("Exif"))
            data.prepend("Exif");
        const JpegExif exif(data);
        std::vector<char> out;
        exif.serialize(out);
        // What was written reads back to no more tags than it held.
        const JpegExif again(QByteArray(out.data(), int(out.size())));
        EXPECT_LE(again.mainTags.size() + again.exifTags.size() + again.gpsTags.size(),
                  exif.mainTags.size() + exif.exifTags.size() + exif.gpsTags.size());
    }
    const QByteArray packet("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
                            "xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description xmp:CreatorTool=\"a\"/>"
                            "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    for (int i = 0; i < iterations() * 5; ++i) {
        JpegXmp xmp(mutate(packet, rng));
        xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QStringLiteral("x"));
        EXPECT_LE(xmp.serialize().size(), 65533);
    }
}
