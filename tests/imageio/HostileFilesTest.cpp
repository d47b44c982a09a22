#include "ImageIOTestSupport.h"

#include "imageio/ImageIO2Factory.h"
#include "imageio/JpegExif.h"
#include "imageio/JpegXmp.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

// Reads a file every way a caller does; only the absence of a crash (and
// sane results) is asserted here, AddressSanitizer watches the rest.
void readEveryWay(const QString& path)
{
    auto io = createImageIO2(path);
    if (!io)
        return;
    ReadImageResult r;
    int size[2] = {0, 0};
    io->getSize(r, size);
    if (r.succeeded()) {
        EXPECT_GE(size[0], 0);
        EXPECT_GE(size[1], 0);
    }
    for (auto wh : {std::pair<int, int>{-1, -1}, {17, 9}}) {
        ImageIO2::BufferPtr image;
        io->readScaled(r, image, wh.first, wh.second, nullptr);
        if (r.succeeded()) {
            ASSERT_TRUE(image) << path.toStdString();
            if (wh.first > 0) {
                EXPECT_EQ(image->width(), wh.first);
                EXPECT_EQ(image->height(), wh.second);
            }
        } else {
            EXPECT_TRUE(r.code == GenericResultCode::Failure || r.code == GenericResultCode::Aborted);
        }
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
        case 0: data[at] = char(rng()); break;                                 // one byte
        case 1: data[at] = char(uint8_t(data[at]) ^ (1u << (rng() % 8))); break; // one bit
        case 2: data.truncate(at); break;                                       // cut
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

TEST(HostileFiles, CorpusAndKeptFixtures)
{
    QStringList files;
    for (const char* name : {"truncated.jpg", "truncated_header.jpg", "huge.jpg", "huge_progressive.jpg", "zero_height.jpg", "empty.jpg",
                             "garbage.jpg", "exif_overflow.jpg", "exif_ifd0_out.jpg", "exif_count_huge.jpg",
                             "exif_loop.jpg", "exif_short.jpg", "exif_nosig.jpg", "icc_mismatch.jpg", "icc_dup.jpg",
                             "icc_missing.jpg", "icc_zero.jpg", "icc_over.jpg", "xmp_bad.jpg", "truncated.tif",
                             "truncated_ifd.tif", "truncated_data.tif", "garbage.tif", "huge.tif", "wide.tif", "bad_strip.tif",
                             "bits12.tif", "rgb_spp2.tif", "planar.tif", "tiled.tif", "truncated.png"})
        files << corpusPath(name);
    for (const QString& name : QDir(fixturePath("")).entryList(QDir::Files))
        files << fixturePath(name);
    for (const QString& f : files)
        readEveryWay(f);
}

TEST(HostileFiles, RandomMutationsOfEachReader)
{
    const QString dir = scratchFolder("fuzz");
    const char* seeds[] = {"meta.jpg", "icc_big.jpg", "grey.jpg", "rgb8.tif", "rgb8_lzw.tif", "meta.tif",
                           "rgba16.tif", "rgb.png", "palette.png"};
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
            SCOPED_TRACE(std::string(seed) + " case " + std::to_string(i));
            readEveryWay(path);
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
        const JpegExif again(QByteArray(out.data(), int(out.size())));
        EXPECT_EQ(again.mainTags.size() + again.exifTags.size() + again.gpsTags.size() <=
                      exif.mainTags.size() + exif.exifTags.size() + exif.gpsTags.size(),
                  true);
    }
    const QByteArray packet = fileBytes(corpusPath("xmp_elem.jpg")).mid(0, 0) +
                              QByteArray("<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
                                         "xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description xmp:CreatorTool=\"a\"/>"
                                         "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    for (int i = 0; i < iterations() * 5; ++i) {
        JpegXmp xmp(mutate(packet, rng));
        xmp.setProperty(QStringLiteral("xmp:CreatorTool"), QStringLiteral("x"));
        EXPECT_LE(xmp.serialize().size(), 65533);
    }
}
