#include "imageio/JpegImageIO2.h"
#include "imageio/TiffImageIO2.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>

namespace {

constexpr int kWidth = 6000, kHeight = 4000; // 24 megapixels

QString benchFolder()
{
    const QString dir = qEnvironmentVariableIsSet("LUMETRA_BENCH_DIR") ? qEnvironmentVariable("LUMETRA_BENCH_DIR")
                                                                       : QDir::tempPath() + "/lumetra-imageio-bench";
    QDir().mkpath(dir);
    return dir;
}

// Smooth gradients with fine texture, roughly the statistics of a photograph.
template <typename T>
std::shared_ptr<VxImageBuffer> makePhoto(int bytesPerSample, int maxValue)
{
    auto b = std::make_shared<VxImageBuffer>(PixelFormat(0, 3, false, 2.2f, 0, 1000, 1, 1),
                                             IntRect(0, 0, kWidth, kHeight), bytesPerSample);
    b->maxValue = maxValue;
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
        T* row = reinterpret_cast<T*>(b->bytes() + int64_t(y) * b->rowBytes);
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double n = ((noise >> 24) - 128) / 2048.0;
            const double base[3] = {0.5 + 0.4 * std::sin(x * 0.0011 + y * 0.0003), 0.5 + 0.4 * std::sin(y * 0.0017),
                                    0.5 + 0.3 * std::cos((x + y) * 0.0007)};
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
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16 * 3] = {};
    JSAMPROW r = row;
    while (c.next_scanline < c.image_height)
        jpeg_write_scanlines(&c, &r, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(out), qint64(size));
    free(out);
    return path;
}

QString jpegFile()
{
    const QString path = benchFolder() + "/photo24mp.jpg";
    if (!QFile::exists(path)) {
        WriteImageResult w;
        JpegImageIO2(path).write(w, makePhoto<uint8_t>(1, 255), path, quality90Source(), nullptr);
    }
    return path;
}

QString tiffFile()
{
    const QString path = benchFolder() + "/photo24mp16.tif";
    if (!QFile::exists(path)) {
        WriteImageResult w;
        TiffImageIO2(path).write(w, makePhoto<uint16_t>(2, 65535), path, QString(), nullptr);
    }
    return path;
}

void reportPixels(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_JpegDecodeFull(benchmark::State& state)
{
    JpegImageIO2 io(jpegFile());
    for (auto _ : state) {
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
        io.readScaled(r, image, kWidth / 8, kHeight / 8, nullptr);
        benchmark::DoNotOptimize(image);
    }
    reportPixels(state);
}

void BM_JpegEncode(benchmark::State& state)
{
    auto photo = makePhoto<uint8_t>(1, 255);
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
    const QString target = benchFolder() + "/written16.tif";
    for (auto _ : state) {
        WriteImageResult w;
        TiffImageIO2(target).write(w, photo, target, QString(), nullptr);
    }
    reportPixels(state);
}

} // namespace

BENCHMARK(BM_JpegDecodeFull)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegDecodeEighth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tiff16Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tiff16Write)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
