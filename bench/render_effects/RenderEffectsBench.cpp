// Throughput of the spatial effect passes and the overlay layers on a
// 6000 x 4000 float work image, on one thread and on all threads. The passes
// never start threads; like the block driver, the benchmark cuts the image
// into tiles and hands them to worker threads.

#include "base/core/PixelFormat.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "render/effects/FilmGrain.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/effects/SeparableBlur.h"
#include "render/effects/Vignette.h"
#include "render/overlay/SingleLayer.h"
#include "render/overlay/SingleLayerList.h"
#include "render/overlay/TextureSource.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Times grain, vignette, focus and sharpening, Gaussian blur and overlay compositing on float
// images filled with a sine pattern. A benchmark builds its image and settings before the timed
// loop, hands a per-tile lambda to runTiled, which shares the tiles out among threads, and ends in
// report, which turns the iteration count into megapixels per second. The tiles are views of one
// image, so the passes write in place and an iteration starts from the pixels the last one left.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr unsigned kTiles = 64;

struct NullSink : ProgressUpdateSink
{
    void update(double) override { }
};

std::shared_ptr<VxImageBuffer> workImage(int channels)
{
    PixelFormat f(channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB, channels, false, 2.2f, 0,
                  PixelFormat::SpaceUnset, 1, 1);
    auto img = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, kWidth, kHeight), 4);
    for (int y = 0; y < kHeight; ++y) {
        float* p = img->samplesAt<float>(0, y);
        // x counts samples, not pixels, so the three channels of an RGB pixel differ slightly.
        // Values stay within 0.1 to 0.9.
        for (int x = 0; x < kWidth * channels; ++x)
            p[x] = 0.5f + 0.4f * std::sin(0.001f * float(x) + 0.002f * float(y));
    }
    return img;
}

MediaParams baseParams()
{
    MediaParams p;
    // The array reference admits only literals of four characters plus the terminator; a code of
    // another length does not compile. QVariant keeps the literal's type, so 60 goes in as an int
    // and 60.0 as a double.
    auto set = [&p](const char(&code)[5], const QVariant& v) { p.setValue(fourCharCode(code), v); };
    set("VGen", true);
    set("Lxva", 60);
    set("Lxvs", 20);
    set("Lxvf", 90);
    set("Lxrn", 60);
    set("Lxda", 20);
    set("Lxds", 40);
    set("RndS", 1);
    set("CGau", true);
    set("CGff", fourCharCode("fiF1"));
    set("CGsr", 1.0);
    set("CGsa", 1.5);
    set("BWpu", 0.0);
    set("CGst", 60.0);
    set("CGsh", 25.0);
    set("CGmi", 35.0);
    set("CGhi", 10.0);
    set("CGgo", 50);
    set("CGgc", 20);
    set("FOen", true);
    set("CFbo", 60);
    set("CFbr", 30.0);
    set("CFlb", 20);
    set("CFsa", 40.0);
    set("CFsr", 25.0);
    set("CFst", 5.0);
    set("CFsl", true);
    set("IRen", true);
    set("IRho", 0);
    set("IRhg", 20.0);
    return p;
}

// Do not copy a Render: ctx points at the params and never members of the same object, and a copy
// would go on pointing at the original's.
struct Render
{
    MediaParams params = baseParams();
    DummyAbortTester never;
    RenderContext ctx;
    Render()
    {
        const IntRect r(0, 0, kWidth, kHeight);
        // With the full frame at the origin in every rectangle, the passes see a 1:1 render
        // without crop or offset.
        ctx.imageRect = ctx.regionRect = ctx.requestRect = ctx.sourceImageRect = r;
        ctx.workRect = ctx.orientedWorkRect = ctx.scaledRegion = r;
        ctx.params = &params;
        ctx.abortTester = &never;
    }
};

// Runs `pass` on views of the image's tiles, `threads` at a time.
void runTiled(VxImageBuffer& image, int threads, const std::function<void(VxImageBuffer&)>& pass,
              unsigned tileCount = kTiles)
{
    // The cut, the thread starts and the joins are part of the measured time, since this function
    // is called once per iteration.
    const std::vector<IntRect> tiles = image.rect.splitIntoTiles(tileCount);
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // The atomic increment gives each index to exactly one worker, so a thread that finishes
        // early takes the next tile. Each worker overshoots once: with 64 tiles and 4 threads,
        // next ends at 68.
        for (size_t i = next++; i < tiles.size(); i = next++) {
            if (tiles[i].isEmpty())
                continue;
            VxImageBuffer view(image, tiles[i]);
            pass(view);
        }
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too: 8 threads means 7 started here,
    // and 1 means none.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    // The workers hold references to next, tiles and pass, so they must end before this frame
    // does. Destroying a thread that was not joined would also terminate the program.
    for (std::thread& t : pool)
        t.join();
}

void report(benchmark::State& state)
{
    // kIsRate divides by the elapsed time, which is wall time under UseRealTime: 10 iterations of
    // 24 MP in 2 s show as 120 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GrainGray(benchmark::State& state)
{
    Render r;
    auto img = workImage(1);
    const GrainSettings s = GrainSettings::fromParams(r.params, 1.0, r.ctx.requestRect, 7);
    for (auto _ : state)
        runTiled(*img, int(state.range(0)), [&](VxImageBuffer& tile) {
            // A sink per tile, so no two workers share one.
            NullSink sink;
            applyGrainGray(s, r.ctx, sink, tile);
        });
    report(state);
}

void BM_GrainColor(benchmark::State& state)
{
    Render r;
    auto img = workImage(3);
    const GrainSettings s = GrainSettings::fromParams(r.params, 1.0, r.ctx.requestRect, 7);
    for (auto _ : state)
        runTiled(*img, int(state.range(0)), [&](VxImageBuffer& tile) {
            NullSink sink;
            applyGrainColor(s, r.ctx, sink, tile);
        });
    report(state);
}

void BM_Vignette(benchmark::State& state)
{
    Render r;
    auto img = workImage(3);
    const VignetteSettings s = VignetteSettings::fromParams(r.params);
    for (auto _ : state)
        runTiled(*img, int(state.range(0)), [&](VxImageBuffer& tile) {
            NullSink sink;
            applyVignette(s, r.ctx, sink, tile);
        });
    report(state);
}

void BM_FocusAndSharpening(benchmark::State& state)
{
    Render r;
    auto img = workImage(3);
    const FocusSettings s = FocusSettings::fromParams(r.params, r.ctx.requestRect);
    for (auto _ : state)
        runTiled(*img, int(state.range(0)), [&](VxImageBuffer& tile) {
            NullSink sink;
            applyFocusAndSharpening(s, r.ctx, sink, tile, true);
        });
    report(state);
}

// The recursive filter's cost must not grow with sigma. One piece per thread,
// so the lines are long and the edge extension (6 sigma each end) stays a
// small part of them.
void BM_GaussianBlurSigma(benchmark::State& state)
{
    auto img = workImage(3);
    // At sigma 64 the extension is 2 x 384 samples on a 6000-sample line, about 13 percent.
    // Cutting the lines shorter would raise that share and make the cost seem to grow with sigma.
    const double sigma = double(state.range(0));
    const int threads = int(state.range(1));
    for (auto _ : state)
        runTiled(
            *img, threads,
            [&](VxImageBuffer& tile) { separable::gaussianBlur(tile, sigma, nullptr, nullptr, 0.0, 1.0); },
            unsigned(threads));
    report(state);
}

// The blur as the focus pass runs it: on the 64 tiles, at the sharpening's
// and the focus blur's sigma of this image.
void BM_GaussianBlurTiles(benchmark::State& state)
{
    auto img = workImage(3);
    // Benchmark arguments are integers, so sigma is passed in eighths: 25 gives 3.125 and 120
    // gives 15.
    const double sigma = double(state.range(0)) / 8.0;
    for (auto _ : state)
        runTiled(*img, int(state.range(1)),
                 [&](VxImageBuffer& tile) { separable::gaussianBlur(tile, sigma, nullptr, nullptr, 0.0, 1.0); });
    report(state);
}

std::shared_ptr<VxImageBuffer> texture(int w, int h, bool alpha, int seed)
{
    PixelFormat f(PixelFormat::ModelRGB, 3, alpha, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    auto t = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = t->samplesAt<uint8_t>(0, y);
        // The sum wraps at 256: x = 20, y = 10, seed 3 gives 333, stored as 77. With alpha on, n
        // is 4 and the alpha bytes follow the same pattern, so opacity varies across the texture.
        for (int x = 0; x < w * n; ++x)
            p[x] = uint8_t((x * 13 + y * 7 + seed) & 0xff);
    }
    return t;
}

void BM_ThreeOverlayLayers(benchmark::State& state)
{
    auto img = workImage(3);
    SingleLayerList effects, border;
    effects.appendLayer();
    effects.appendLayer();
    border.appendLayer();
    // Each text is a word followed by twelve numbers, parted by *^*.
    effects.at(0)->fromString(QStringLiteral("leak*^*2*^*1*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.2"));
    effects.at(1)->fromString(QStringLiteral("dust*^*2*^*0*^*0.6*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"));
    border.at(0)->fromString(QStringLiteral("frame*^*0*^*0*^*1*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1"));
    // Textures at the sizes the fetch would deliver for this image.
    effects.at(0)->texture = texture(7200, 4800, false, 1);
    effects.at(1)->texture = texture(4000, 6000, false, 2); // portrait: turned
    border.at(0)->texture = texture(6000, 4000, true, 3);
    // Nothing is fetched here, so the flag is set by hand once the textures are in place.
    for (auto* l : {effects.at(0).get(), effects.at(1).get(), border.at(0).get()})
        l->textureLoaded = true;
    const IntRect imageRect(0, 0, kWidth, kHeight);
    for (auto _ : state)
        runTiled(*img, int(state.range(0)), [&](VxImageBuffer& tile) {
            // Both lists are drawn within one tile call, effects first, so the border lies over
            // them at every pixel whatever order the tiles finish in. All workers use the same two
            // lists at once.
            effects.compositeLayers(imageRect, nullptr, tile, 1.0f, 0.25f, 0.5f, 0.5f);
            border.compositeLayers(imageRect, nullptr, tile, 1.0f, 0.0f, 0.5f, 0.5f);
        });
    report(state);
}

// hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. This must
// stay above the BENCHMARK lines: they read it during static initialisation, which follows the
// order of definition.
const int kAllThreads = int(std::max(1u, std::thread::hardware_concurrency()));

} // namespace

// Without UseRealTime the rate would rest on the CPU time of the calling thread and miss the work
// done by the others.
BENCHMARK(BM_GrainGray)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrainColor)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vignette)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FocusAndSharpening)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreeOverlayLayers)->Arg(1)->Arg(kAllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
// The arguments are sigma, then threads. A cost independent of sigma shows as nearly equal rates
// in the first four cases.
BENCHMARK(BM_GaussianBlurSigma)
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({16, 1})
    ->Args({64, 1})
    ->Args({1, kAllThreads})
    ->Args({64, kAllThreads})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The arguments are sigma in eighths, then threads.
BENCHMARK(BM_GaussianBlurTiles)
    ->Args({25, 1})
    ->Args({120, 1})
    ->Args({120, kAllThreads})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
