/*
 * Measures how fast a large 16-bit picture is reduced with the Lanczos3 and the NearestClamped
 * filter, on one thread and on all. Each benchmark calls runResample, which takes the shared
 * source picture and times resampleTiles; there the threads draw tiles from a common counter until
 * none is left. Both pictures are allocated before the timed loop, but splitting into tiles and
 * starting and joining the threads are part of the time.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "base/core/Image.h"
#include "base/core/IntRect.h"
#include "base/core/ResampleFilter.h"
#include "base/core/VxImageBuffer.h"

// A 24-megapixel 16-bit RGB photograph reduced to 2000 x 1333, the way the
// input stage does it: the destination is split into tiles, each tile reads
// only the source region it needs through a view and writes through a view.
// MP/s counts source megapixels.
namespace {
const IntRect kSource(0, 0, 6000, 4000);
const IntRect kDest(0, 0, 2000, 1333);

// Made on first use and then shared by all the benchmarks, which only read it.
const Image<unsigned short>& sourceImage()
{
    static const std::unique_ptr<Image<unsigned short>> image = [] {
        auto img = std::make_unique<Image<unsigned short>>(PixelFormat(0, 3, false, 2.2f, 1, 1000, 1, 1), kSource);
        uint32_t s = 12345;
        for (int y = 0; y < kSource.bottom; ++y) {
            unsigned short* row = img->pixelPtr(0, y);
            // A sample is at most 29995 + 255 = 30250, so it fits 16 bits; x / 3 gives the three
            // channels of a pixel the same ramp.
            for (int x = 0; x < kSource.right * 3; ++x) {
                s = s * 1664525u + 1013904223u;
                // Smooth content with some noise, like a photograph.
                row[x] = static_cast<unsigned short>(((x / 3 + y) * 5 % 30000) + (s >> 24));
            }
        }
        return img;
    }();
    return *image;
}

void resampleTiles(Image<unsigned short>& dest, const Image<unsigned short>& source, int filter, unsigned threads)
{
    // At least 16 tiles are asked for: 1 thread asks for 16, 8 threads for 32, so a thread that
    // finishes early can find more work.
    const RectList tiles = kDest.splitIntoTiles(std::max(16u, threads * 4));
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The increment is atomic, so each index goes to one thread and no tile is done twice.
        for (size_t i = next++; i < tiles.size(); i = next++) {
            const IntRect& tile = tiles[i];
            if (tile.isEmpty())
                continue;
            const IntRect need = tile.requiredSourceRect(kSource, kDest, filter);
            const VxImageBuffer sourceView(source, need);
            VxImageBuffer destView(dest, tile);
            destView.resampleTo(sourceView, kSource, kDest, filter);
        }
    };
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    // The threads use tiles and next by reference, so they must end before this function returns.
    for (std::thread& t : pool)
        t.join();
}

void runResample(benchmark::State& state, int filter, unsigned threads)
{
    const Image<unsigned short>& source = sourceImage();
    Image<unsigned short> dest(source.format, kDest);
    for (auto _ : state) {
        resampleTiles(dest, source, filter, threads);
        benchmark::DoNotOptimize(dest.data);
        benchmark::ClobberMemory();
    }
    // One pass counts 24 source megapixels; 10 passes in 2 seconds show as 120 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(kSource.area()) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = double(threads);
}

unsigned allThreads()
{
    // hardware_concurrency may return 0 when the number is not known.
    return std::max(1u, std::thread::hardware_concurrency());
}

void BM_ResampleLanczos3_OneThread(benchmark::State& state)
{
    runResample(state, Lanczos3, 1);
}
void BM_ResampleLanczos3_AllThreads(benchmark::State& state)
{
    runResample(state, Lanczos3, allThreads());
}
void BM_ResampleNearest_OneThread(benchmark::State& state)
{
    runResample(state, NearestClamped, 1);
}
void BM_ResampleNearest_AllThreads(benchmark::State& state)
{
    runResample(state, NearestClamped, allThreads());
}
} // namespace

BENCHMARK(BM_ResampleLanczos3_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleLanczos3_AllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleNearest_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleNearest_AllThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
