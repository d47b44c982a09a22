/*
 * Times the reading and writing of 24-megapixel JPEG and 16-bit TIFF files, and exports of small
 * pictures whose source carries a large XMP packet. Each benchmark makes its input before its
 * loop, so only the reads or writes are timed, file access included. The large photographs and the
 * quality-90 JPEG stay in benchFolder and are used again, while the XMP sources are rebuilt on
 * each call. Writers get the path of a source file beside the pixels, which is how the borrowed
 * tables and the XMP packet reach an export.
 */
#include "imageio/JpegImageIO2.h"
#include "imageio/JpegXmp.h"
#include "imageio/TiffImageIO2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <tiffio.h>

namespace {

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels

QString benchFolder()
{
    // LUMETRA_BENCH_DIR moves the files elsewhere, for example to measure another disk; otherwise
    // they go below the temporary folder.
    const QString dir = qEnvironmentVariableIsSet("LUMETRA_BENCH_DIR") ? qEnvironmentVariable("LUMETRA_BENCH_DIR")
                                                                       : QDir::tempPath() + "/lumetra-imageio-bench";
    QDir().mkpath(dir);
    return dir;
}

// Smooth gradients with fine texture, roughly the statistics of a photograph.
template <typename T>
std::shared_ptr<VxImageBuffer> makePhoto(int bytesPerSample, int maxValue)
{
    // bytesPerSample must equal sizeof(T), and maxValue must fit T: the callers pass uint8_t with
    // 1 and 255, or uint16_t with 2 and 65535. A mismatch would make the row pointer below step
    // through the samples wrongly.
    auto b = std::make_shared<VxImageBuffer>(PixelFormat(0, 3, false, 2.2f, 0, 1000, 1, 1),
                                             IntRect(0, 0, kWidth, kHeight), bytesPerSample);
    b->maxValue = maxValue;
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
        // rowBytes counts bytes, so the offset is added before the cast to T; rows need not follow
        // each other without a gap.
        T* row = reinterpret_cast<T*>(b->bytes() + int64_t(y) * b->rowBytes);
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double n = ((noise >> 24) - 128) / 2048.0;
            const double base[3] = {0.5 + 0.4 * std::sin(x * 0.0011 + y * 0.0003), 0.5 + 0.4 * std::sin(y * 0.0017),
                                    0.5 + 0.3 * std::cos((x + y) * 0.0007)};
            // The value is clamped to 0..1 before it is scaled, so the conversion to T cannot
            // overflow. It cuts off the fraction: a clamped 0.5 becomes 127 when maxValue is 255.
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = T(std::min(1.0, std::max(0.0, base[c] + n)) * maxValue);
        }
    }
    return b;
}

// A tiny quality-90 JPEG whose tables the 24-megapixel file borrows, as a
// camera file would lend its own.
QString quality90Source()
{
    const QString path = benchFolder() + "/q90.jpg";
    if (QFile::exists(path))
        return path;
    // Written with libjpeg itself, so the quality is set here directly and does not depend on the
    // program's own writer.
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and lets it grow; out and size are final only once
    // jpeg_finish_compress has run.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // jpeg_set_defaults needs in_color_space, so that is set before it. It also sets a default
    // quality, so jpeg_set_quality must come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16 * 3] = {};
    JSAMPROW r = row;
    // The same black row is handed over 16 times; libjpeg advances next_scanline by the rows it
    // took.
    while (c.next_scanline < c.image_height)
        jpeg_write_scanlines(&c, &r, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(out), qint64(size));
    // The memory destination leaves its buffer to the caller, also after jpeg_destroy_compress, so
    // it is freed here once it has been written out.
    free(out);
    return path;
}

QString jpegFile()
{
    const QString path = benchFolder() + "/photo24mp.jpg";
    // Made once and then kept, also between runs. The benchmark library may call a benchmark
    // function several times while it settles the number of iterations, and encoding 24 megapixels
    // each time would be slow. After a change to makePhoto or the picture size, the old file must
    // be deleted by hand to take effect.
    if (!QFile::exists(path)) {
        WriteImageResult w;
        JpegImageIO2(path).write(w, makePhoto<uint8_t>(1, 255), path, quality90Source(), nullptr);
    }
    return path;
}

QString tiffFile()
{
    const QString path = benchFolder() + "/photo24mp16.tif";
    // Kept between runs like the JPEG, with the same need to delete it after a change to the
    // picture.
    if (!QFile::exists(path)) {
        WriteImageResult w;
        TiffImageIO2(path).write(w, makePhoto<uint16_t>(2, 65535), path, QString(), nullptr);
    }
    return path;
}

// One iteration counts 6000 x 4000 = 24 megapixels, so 20 iterations in 4 seconds show as 120
// MP/s. The benchmarks are registered with UseRealTime, which makes this a rate by the wall clock,
// not by processor time.
void reportPixels(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_JpegDecodeFull(benchmark::State& state)
{
    JpegImageIO2 io(jpegFile());
    for (auto _ : state) {
        // Result and image are new in each round, so no round starts with the buffer of the one
        // before; releasing them is part of the time.
        ReadImageResult r;
        ImageIO2::BufferPtr image;
        io.read(r, image, nullptr);
        benchmark::DoNotOptimize(image);
    }
    reportPixels(state);
}

void BM_JpegDecodeEighth(benchmark::State& state)
{
    JpegImageIO2 io(jpegFile());
    for (auto _ : state) {
        ReadImageResult r;
        ImageIO2::BufferPtr image;
        // Asks for 750 x 500. The rate still counts the 24 megapixels of the file, so it compares
        // directly with the full decode.
        io.readScaled(r, image, kWidth / 8, kHeight / 8, nullptr);
        benchmark::DoNotOptimize(image);
    }
    reportPixels(state);
}

void BM_JpegEncode(benchmark::State& state)
{
    auto photo = makePhoto<uint8_t>(1, 255);
    // Fetched before the loop, since the first call may have to encode the file. It lends the
    // export its tables, which it took from the quality-90 JPEG itself.
    const QString source = jpegFile();
    const QString target = benchFolder() + "/encoded.jpg";
    for (auto _ : state) {
        WriteImageResult w;
        JpegImageIO2(target).write(w, photo, target, source, nullptr);
    }
    reportPixels(state);
}

void BM_Tiff16Read(benchmark::State& state)
{
    TiffImageIO2 io(tiffFile());
    for (auto _ : state) {
        ReadImageResult r;
        ImageIO2::BufferPtr image;
        io.read(r, image, nullptr);
        benchmark::DoNotOptimize(image);
    }
    reportPixels(state);
}

void BM_Tiff16Write(benchmark::State& state)
{
    auto photo = makePhoto<uint16_t>(2, 65535);
    // One target serves all rounds, so after the first one each write replaces an existing file.
    const QString target = benchFolder() + "/written16.tif";
    for (auto _ : state) {
        WriteImageResult w;
        TiffImageIO2(target).write(w, photo, target, QString(), nullptr);
    }
    reportPixels(state);
}

// Exports whose source carries a large XMP packet: the packet is stamped
// with the creator tool (and, in a JPEG, trimmed to one marker) on every
// write. The picture is small, so the packet's cost is what is measured.
QByteArray xmpPacket(const QByteArray& description)
{
    // Closes only the elements it opens: description must be a complete rdf:Description that
    // declares the prefixes it uses, as both callers build it.
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           description + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// A TIFF of 64 x 48 pixels whose packet has `attributes` attributes on one
// description, the creator tool last: 20,000 make 258 kB.
QString tiffWithAttributes(int attributes)
{
    const QString path = benchFolder() + QStringLiteral("/xmp-attributes-%1.tif").arg(attributes);
    QByteArray description("<rdf:Description xmlns:e=\"urn:e\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"");
    // Attribute 0 reads e:a0="v". The number keeps the names distinct, since XML forbids an
    // attribute twice on one element.
    for (int i = 0; i < attributes; ++i)
        description += " e:a" + QByteArray::number(i) + "=\"v\"";
    const QByteArray packet = xmpPacket(description + " xmp:CreatorTool=\"Scanner\"/>");
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 48);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // This tag takes a byte count before the pointer. It is set, like the other tags, before the
    // first scanline is written.
    TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(packet.size()), packet.constData());
    unsigned char row[64 * 3] = {};
    for (uint32_t y = 0; y < 48; ++y)
        TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
    return path;
}

// A JPEG of 64 x 48 pixels whose packet holds `children` properties with
// quoted values, which grow into &quot; when written back: 4,349 fill one
// marker and need two.
QString jpegWithQuotedChildren(int children)
{
    const QString plain = benchFolder() + "/xmp-plain.jpg";
    WriteImageResult w;
    auto small =
        std::make_shared<VxImageBuffer>(PixelFormat(0, 3, false, 2.2f, 0, 1000, 1, 1), IntRect(0, 0, 64, 48), 1);
    small->maxValue = 255;
    // The program's own writer makes the plain JPEG, into which the marker with the packet is then
    // inserted by hand.
    JpegImageIO2(plain).write(w, small, plain, QString(), nullptr);
    QFile in(plain);
    in.open(QIODevice::ReadOnly);
    const QByteArray jpeg = in.readAll();
    QByteArray description("<rdf:Description xmlns:e=\"urn:e\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                           "<xmp:CreatorTool>Camera</xmp:CreatorTool>");
    // The single quotes around the value allow bare double quotes inside it. Three of them take 3
    // bytes here and 18 as &quot;, so the packet grows when it is written back.
    for (int i = 0; i < children; ++i)
        description += "<e:a v='\"\"\"'/>";
    const QByteArray payload =
        QByteArray(JpegXmp::kHeader, JpegXmp::kHeaderLength + 1) + xmpPacket(description + "</rdf:Description>");
    // A JPEG segment's length counts its own two bytes but not the marker, and is stored high byte
    // first: 61000 is written as EE 48. It must not exceed 65535, which limits how many children
    // fit.
    const int length = payload.size() + 2;
    QByteArray marker("\xff\xe1");
    marker += char(length >> 8);
    marker += char(length & 0xFF);
    const QString path = benchFolder() + QStringLiteral("/xmp-quoted-%1.jpg").arg(children);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    // The first two bytes are the start-of-image marker, which must stay in front; the packet's
    // marker goes right behind it, ahead of all other segments.
    out.write(jpeg.left(2) + marker + payload + jpeg.mid(2));
    return path;
}

void BM_TiffExportStampsLargeXmp(benchmark::State& state)
{
    const QString source = tiffWithAttributes(int(state.range(0)));
    const QString target = benchFolder() + "/xmp-attributes-out.tif";
    ReadImageResult r;
    ImageIO2::BufferPtr image;
    // The picture is read once, outside the timing; the packet comes from the source path given to
    // each write.
    TiffImageIO2(source).read(r, image, nullptr);
    for (auto _ : state) {
        WriteImageResult w;
        TiffImageIO2(target).write(w, image, target, source, nullptr);
    }
    // Taken from the size of the whole source file, so the small picture is counted in.
    state.counters["packet kB"] = double(QFileInfo(source).size()) / 1024.0;
}

void BM_JpegExportTrimsGrowingXmp(benchmark::State& state)
{
    const QString source = jpegWithQuotedChildren(int(state.range(0)));
    const QString target = benchFolder() + "/xmp-quoted-out.jpg";
    ReadImageResult r;
    ImageIO2::BufferPtr image;
    JpegImageIO2(source).read(r, image, nullptr);
    for (auto _ : state) {
        WriteImageResult w;
        JpegImageIO2(target).write(w, image, target, source, nullptr);
    }
    // The packet as it stands in the source, before its quotes grow.
    state.counters["packet kB"] = double(QFileInfo(source).size()) / 1024.0;
}

} // namespace

// The argument is the number of attributes. Five times as many should take about five times as
// long if the stamping grows evenly with the packet; much more than that points to repeated scans
// or copies.
BENCHMARK(BM_TiffExportStampsLargeXmp)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument is the number of quoted children in the packet.
BENCHMARK(BM_JpegExportTrimsGrowingXmp)->Arg(2000)->Arg(4349)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeEighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tiff16Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tiff16Write)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
