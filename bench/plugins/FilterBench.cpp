// The plug-in's own pixel work: turning the host's 8-bit selection into the
// document-depth mask, once per run, on a 24-megapixel document.

#include "plugins/filter/FilterRecordAccess.h"
#include "plugins/filter/HostPixelReaders.h"
#include "plugins/filter/ParameterMap.h"
#include "plugins/filter/PluginState.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_BuildSelectionMask(benchmark::State& state)
{
    const int width = 6000, height = 4000;
    const int bps = int(state.range(0));
    FilterRecord record{};
    record.imageSize = HostPoint16{std::int16_t(height), std::int16_t(width)};
    record.depth = bps * 8;
    filterRecord = &record;
    std::vector<std::uint8_t> host(std::size_t(width) * height);
    for (std::size_t i = 0; i < host.size(); ++i)
        host[i] = std::uint8_t((i * 7) % 256);
    // A filter rectangle one pixel short of the image keeps the whole mask.
    VxImageBuffer view(host.data(), IntRect(0, 0, width, height - 1), width, 1, selectionMaskFormat());
    for (auto _ : state) {
        std::unique_ptr<VxImageBuffer> mask;
        bool full = false;
        buildSelectionMask(mask, view, full, bps);
        benchmark::DoNotOptimize(mask.get());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    filterRecord = nullptr;
}
BENCHMARK(BM_BuildSelectionMask)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ParameterBlobRoundTrip(benchmark::State& state)
{
    ParameterMap map;
    for (int i = 0; i < 200; ++i)
        map[i] = i % 2 ? ParameterValue::fromDouble(i * 0.5) : ParameterValue::fromText("setting name");
    for (auto _ : state) {
        ParameterMap back = readParameterBlob(writeParameterBlob(map));
        benchmark::DoNotOptimize(back.size());
    }
}
BENCHMARK(BM_ParameterBlobRoundTrip);

} // namespace

BENCHMARK_MAIN();
