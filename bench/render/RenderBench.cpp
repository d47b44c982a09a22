#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/SettingKeys.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/SetupRenderStage.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <cmath>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kWidth = 6000;
const int kHeight = 4000;

std::shared_ptr<VxImageBuffer> sourceImage(int bytesPerSample)
{
    static std::map<int, std::shared_ptr<VxImageBuffer>> cache;
    auto& image = cache[bytesPerSample];
    if (image)
        return image;
    PixelFormat format(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, kWidth, kHeight), bytesPerSample);
    // Smooth colour gradients with a little noise, like a photograph: hue
    // changes slowly from pixel to pixel.
    uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double fx = double(x) / kWidth, fy = double(y) / kHeight;
            const double rgb[3] = {0.5 + 0.45 * std::sin(6.0 * fx + 2.0 * fy), 0.5 + 0.45 * std::sin(4.0 * fy + 1.0),
                                   0.5 + 0.45 * std::cos(5.0 * (fx + fy))};
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                const double v = std::clamp(rgb[c] + (double(state >> 24) / 255.0 - 0.5) * 0.04, 0.0, 1.0);
                if (bytesPerSample == 1)
                    image->samplesAt<uint8_t>(x, y)[c] = uint8_t(v * 255.0);
                else
                    image->samplesAt<uint16_t>(x, y)[c] = uint16_t(v * 32768.0);
            }
        }
    }
    return image;
}

// Kernel figures of this process: resident now and the peak since the last
// reset, in bytes.
long long statusKiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::stoll(line.substr(key.size()));
    }
    return 0;
}

void resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

// The product's parameter table (without it the defaults are not the
// looks'), once for every benchmark.
void registerOnce()
{
    static bool registered = false;
    if (!registered) {
        // With LUMETRA_BENCH_EXACT_PEAK set, large buffers go straight to and
        // from the system, so the resident peak of a render is what it held;
        // this costs page faults, so speed runs leave the allocator alone.
        if (std::getenv("LUMETRA_BENCH_EXACT_PEAK"))
            mallopt(M_MMAP_THRESHOLD, 1 << 20);
        LumetraFilter::registerProductTable();
        registered = true;
    }
}

void renderLook(benchmark::State& state, int32_t mode, int bytesPerSample)
{
    registerOnce();
    const bool allThreads = state.range(0) != 0;
    const int threads = allThreads ? QThread::idealThreadCount() : 1;
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    auto source = sourceImage(bytesPerSample);
    MediaParams params;
    params.setValue(kKeyFilterMode, mode);
    const IntRect r = source->rect;
    double peakExtra = 0;
    for (auto _ : state) {
        // The memory bookkeeping and handing the result back are the
        // caller's, not the render's: the clock stops for them.
        state.PauseTiming();
        const long long before = statusKiB("VmRSS");
        resetPeak();
        state.ResumeTiming();
        auto out =
            renderLumetraImage(nullptr, threads, params, false, false, true, r, r, r, r, 1, 0, source, r, nullptr);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        const long long peak = statusKiB("VmHWM");
        peakExtra = std::max(peakExtra, double(peak - before) * 1024.0);
        if (!out)
            state.SkipWithError("render failed");
        out.reset();
        state.ResumeTiming();
    }
    const double pixels = double(kWidth) * kHeight;
    state.counters["MP/s"] = benchmark::Counter(pixels / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    state.counters["peakMiB"] = peakExtra / (1024.0 * 1024.0);
    // Peak memory of the render against the float size of the image.
    state.counters["peak/float"] = peakExtra / (pixels * 3 * 4);
}

// Renders on one thread and on all of them, in turn: on a shared machine the
// load changes from minute to minute, and timing the two side by side keeps
// the speed-up from comparing different moments. Each timed render follows
// an untimed one of its own kind, so both run with warm caches, pool
// threads and allocator.
void scaling(benchmark::State& state, int32_t mode, int bytesPerSample)
{
    registerOnce();
    const int cores = QThread::idealThreadCount();
    auto source = sourceImage(bytesPerSample);
    MediaParams params;
    params.setValue(kKeyFilterMode, mode);
    const IntRect r = source->rect;
    // One tile runs on the calling thread; the pool keeps its threads.
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    auto render = [&](int tiles) {
        const auto start = std::chrono::steady_clock::now();
        auto out = renderLumetraImage(nullptr, tiles, params, false, false, true, r, r, r, r, 1, 0, source, r, nullptr);
        if (!out)
            state.SkipWithError("render failed");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double one = 0.0, all = 0.0;
    for (auto _ : state) {
        render(1);
        const double a = render(1);
        render(cores);
        const double b = render(cores);
        one += a;
        all += b;
        state.SetIterationTime(a + b);
    }
    const double megapixels = double(kWidth) * kHeight / 1e6 * double(state.iterations());
    state.counters["1-thread MP/s"] = megapixels / one;
    state.counters["all MP/s"] = megapixels / all;
    state.counters["speed-up"] = one / all;
    state.counters["target"] = 0.7 * cores;
}

// The looks the ceiling benchmark renders: the two defaults, the heavy
// example look (grain, vignette, contrast, sharpening, toning) and a colour
// look with every pass that reads neighbours.
MediaParams ceilingLook(int which)
{
    MediaParams params;
    switch (which) {
    case 0: params.setValue(kKeyFilterMode, kModeColorFilm); break;
    case 1: params.setValue(kKeyFilterMode, kModeBlackAndWhite); break;
    case 2:
        if (!MediaParams::load(QStringLiteral(LUMETRA_SOURCE_DIR "/examples/looks/high-contrast-bw.f1s"), params))
            params.clear();
        break;
    default:
        params.setValue(kKeyFilterMode, kModeColorFilm);
        params.setValue(kKeyClarity, 30);
        params.setValue(kKeyBlurOpacity, 30);
        params.setValue(kKeySharpenAmount, 50.0);
        params.setValue(kKeyInfraredEnable, true);
        params.setValue(kKeyInfraredColorContrast, 40);
        params.setValue(kKeyInfraredHalationOpacity, 40);
        params.setValue(kKeyGrainEnable, true);
        break;
    }
    return params;
}

// What the machine can give a look: as many one-thread renders at once as it
// has cores (each its own image, no tile ever waits for another), against
// one render over all cores. Their throughputs side by side, in turn, so the
// load of a shared machine hits both alike; "of ceiling" is the all-thread
// render's share of what the cores gave the one-thread renders. Two sizes:
// a camera photograph's (6000 x 3750, 22.5 MP; the fifteen renders at once
// hold about 13 GB), and 2400 x 1600, where the fixed cost of a render
// (waking its threads, the last pieces of each step) weighs most.
void scalingAgainstCeiling(benchmark::State& state)
{
    registerOnce();
    const int cores = QThread::idealThreadCount();
    const MediaParams params = ceilingLook(int(state.range(0)));
    const bool photoSize = state.range(1) != 0;
    if (params.isEmpty()) {
        state.SkipWithError("the example look did not load");
        return;
    }
    PixelFormat format(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto full = sourceImage(1);
    const IntRect r = photoSize ? IntRect(0, 0, 6000, 3750) : IntRect(0, 0, 2400, 1600);
    auto source = std::make_shared<VxImageBuffer>(format, r, 1);
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(source->pixelAddress(0, y), full->pixelAddress(0, y), size_t(source->width()) * 3);
    QThreadPool::globalInstance()->setMaxThreadCount(cores);
    bool failed = false;
    auto renderOnce = [&](int tiles) {
        auto out = renderLumetraImage(nullptr, tiles, params, false, false, true, r, r, r, r, 1, 0, source, r, nullptr);
        if (!out)
            failed = true;
    };
    auto seconds = [](const std::function<void()>& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto ceiling = [&] {
        std::vector<std::thread> renders;
        for (int i = 0; i < cores; ++i)
            renders.emplace_back([&] { renderOnce(1); });
        for (std::thread& t : renders)
            t.join();
    };
    // Warm caches, pool threads and allocator for both kinds.
    renderOnce(cores);
    ceiling();
    double all = 0.0, together = 0.0;
    for (auto _ : state) {
        const double a = seconds([&] { renderOnce(cores); });
        const double c = seconds(ceiling);
        all += a;
        together += c;
        state.SetIterationTime(a + c);
    }
    if (failed)
        state.SkipWithError("render failed");
    const double megapixels = double(r.width()) * r.height() / 1e6 * double(state.iterations());
    const double allRate = megapixels / all;
    const double ceilingRate = megapixels * cores / together;
    state.counters["all MP/s"] = allRate;
    state.counters["ceiling MP/s"] = ceilingRate;
    state.counters["of ceiling"] = allRate / ceilingRate;
    state.counters["target"] = 0.9;
}

void ColorFilm8(benchmark::State& s)
{
    renderLook(s, kModeColorFilm, 1);
}
void ColorFilm16(benchmark::State& s)
{
    renderLook(s, kModeColorFilm, 2);
}
void BlackAndWhite8(benchmark::State& s)
{
    renderLook(s, kModeBlackAndWhite, 1);
}
void BlackAndWhite16(benchmark::State& s)
{
    renderLook(s, kModeBlackAndWhite, 2);
}
void ColorFilm8Scaling(benchmark::State& s)
{
    scaling(s, kModeColorFilm, 1);
}
void ColorFilm16Scaling(benchmark::State& s)
{
    scaling(s, kModeColorFilm, 2);
}
void BlackAndWhite8Scaling(benchmark::State& s)
{
    scaling(s, kModeBlackAndWhite, 1);
}
void BlackAndWhite16Scaling(benchmark::State& s)
{
    scaling(s, kModeBlackAndWhite, 2);
}

} // namespace

BENCHMARK(ColorFilm8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColorFilm16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlackAndWhite8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlackAndWhite16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColorFilm8Scaling)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ColorFilm16Scaling)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BlackAndWhite8Scaling)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BlackAndWhite16Scaling)->Unit(benchmark::kMillisecond)->UseManualTime();

// look: 0 colour film, 1 black and white, 2 the heavy example look, 3 colour
// with every pass that reads neighbours; photo: 0 the small image, 1 the
// photograph's size.
BENCHMARK(scalingAgainstCeiling)
    ->Name("ScalingAgainstCeiling")
    ->ArgNames({"look", "photo"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
