// Megapixels per second of the costliest tonal and colour passes on a
// 24-megapixel work image, one thread and all threads (tiles with their
// clarity reach, as the main tasks cut them), of the statistics stage's detail
// level over the 8-bit photograph, and of the whole colour-film
// render with every Basic, Color and Split Toning slider away from neutral
// next to the default look.

#include "base/core/PixelFormat.h"
#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/passes/BasicAdjustments.h"
#include "render/passes/Clarity.h"
#include "render/passes/ColorFilterAndSaturation.h"
#include "render/passes/DyeModel.h"
#include "render/passes/GlobalStatsRenderStageTask.h"
#include "render/passes/SplitToning.h"
#include "render/passes/StopCurves.h"
#include "render/passes/VibranceModel.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/EffectMargin.h"
#include "render/pipeline/RenderContext.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Times single tonal and colour passes, the passes chained, the detail statistics and whole
// renders on a synthetic picture. For the passes, runTiled copies each tile with a border out of
// the constant source, runs the pass on the copy and writes only the tile to a separate output, so
// every iteration sees the same input and no tile sees another's result. The benchmarks take the
// wall time themselves and pass it to SetIterationTime, so they have to be registered with
// UseManualTime. Both pictures are built on first use and kept, the 8-bit one derived from the
// float one.
const IntRect kRect(0, 0, 6000, 4000);
// Must match kRect: 6000 x 4000 / 1e6. The rates are computed from this number.
constexpr double kMegapixels = 24.0;

class NullSink : public ProgressUpdateSink
{
public:
    void update(double) override { }
};

// Three floats make 12 bytes a pixel, the figure that the row copies in runTiled rely on.
PixelFormat rgbFloat()
{
    return PixelFormat(PixelFormat::ModelRGB, 3, false, 2.2f, 0, PixelFormat::SpaceSRGB, 1, 1);
}

void fillPicture(VxImageBuffer& img)
{
    for (int y = img.rect.top; y < img.rect.bottom; ++y) {
        float* p = img.samplesAt<float>(img.rect.left, y);
        for (int x = img.rect.left; x < img.rect.right; ++x, p += 3) {
            const float u = float(x) / 6000.0f, v = float(y) / 4000.0f;
            // Red stays within 0.05 to 0.95 and green within 0.1 to 0.9, so no sample leaves 0 to
            // 1.
            p[0] = 0.5f + 0.45f * std::sin(60.0f * u + 13.0f * v);
            p[1] = 0.5f + 0.4f * std::cos(40.0f * v - 20.0f * u);
            // Blue has hard vertical edges every 300 columns. On row 2000, x = 300 gives 0.165
            // from the horizontal ramp and x = 301 gives 0.425 from the vertical one.
            p[2] = (x % 600 > 300) ? 0.85f * v : 0.15f + 0.3f * u;
        }
    }
}

std::shared_ptr<VxImageBuffer> source8();

const VxImageBuffer& source()
{
    // Several workers may make the first call at once; a function-local static is still built only
    // once, and the others wait for it.
    static std::unique_ptr<VxImageBuffer> img = [] {
        auto b = std::make_unique<VxImageBuffer>(rgbFloat(), kRect, 4);
        fillPicture(*b);
        return b;
    }();
    return *img;
}

// The same picture as an 8-bit photograph, the block input of a render.
std::shared_ptr<VxImageBuffer> source8()
{
    static std::shared_ptr<VxImageBuffer> img = [] {
        PixelFormat rgb8(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
        auto b = std::make_shared<VxImageBuffer>(rgb8, kRect, 1);
        for (int y = 0; y < kRect.bottom; ++y) {
            uint8_t* p = b->samplesAt<uint8_t>(0, y);
            const float* q = source().samplesAt<float>(0, y);
            // The cast cuts off the fraction, so 0.5 becomes 127. The picture never exceeds 0.95,
            // so the largest byte is 242 and nothing overflows.
            for (int i = 0; i < kRect.right * 3; ++i)
                p[i] = uint8_t(q[i] * 255.0f);
        }
        return b;
    }();
    return img;
}

int allThreads()
{
    // hardware_concurrency may return 0 when the count is unknown.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Cuts the image into tiles, copies each tile grown by `margin` into its own
// work image, runs the pass and writes the tile back, on `threads` threads.
double runTiled(int threads, int margin, VxImageBuffer& out, const std::function<void(VxImageBuffer&)>& pass)
{
    // Four tiles per thread, but at least 16: one thread gets 16 and eight threads get 32. The
    // spare tiles even out workers that finish at different times.
    const RectList tiles = kRect.splitIntoTiles(unsigned(std::max(16, threads * 4)));
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (size_t i = next++; i < tiles.size(); i = next++) {
            const IntRect tile = tiles[i];
            if (tile.isEmpty())
                continue;
            // The border is clipped to the frame, so an outer tile grows only inwards: with margin
            // 100, a tile from (0, 0) to (1500, 1000) becomes (0, 0) to (1600, 1100).
            const IntRect grown = tile.inflated(margin).intersected(kRect);
            // The copy keeps the frame's coordinates, so the same x and y address the same pixel
            // in source, work and output.
            VxImageBuffer work(rgbFloat(), grown, 4);
            for (int y = grown.top; y < grown.bottom; ++y)
                std::memcpy(work.pixelAddress(grown.left, y), source().pixelAddress(grown.left, y),
                            size_t(grown.width()) * 12);
            pass(work);
            // Only the tile itself is kept. The border's own results lack neighbours at the outer
            // edge and are dropped, and workers write to separate parts of out without a lock.
            for (int y = tile.top; y < tile.bottom; ++y)
                std::memcpy(out.pixelAddress(tile.left, y), work.pixelAddress(tile.left, y), size_t(tile.width()) * 12);
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is the first worker, so one thread fewer is started.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
    // Taken after the joins, so the time runs until the slowest worker is done and includes the
    // copying in and out.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double seconds)
{
    // A plain number, not a rate counter, because the division is done here: two iterations of 0.5
    // s each give 48 MP/s.
    state.counters["MP/s"] = kMegapixels * double(state.iterations()) / seconds;
}

void benchPass(benchmark::State& state, int margin, const std::function<void(VxImageBuffer&)>& pass)
{
    // Allocated once for all iterations, outside the measured time.
    VxImageBuffer out(rgbFloat(), kRect, 4);
    double seconds = 0.0;
    for (auto _ : state) {
        const double s = runTiled(int(state.range(0)), margin, out, pass);
        state.SetIterationTime(s);
        seconds += s;
    }
    report(state, seconds);
}

void BM_Clarity(benchmark::State& state)
{
    // Clarity 50 on a full-size 24 MP image: sigma 83 working pixels.
    BasicAdjustmentSettings s;
    s.clarity = 50.0f;
    const ClarityAmounts a = clarityAmounts(s, kRect, 1.0);
    // The 50 here repeats s.clarity; change both together, or the border no longer fits the
    // filter's reach.
    const int margin = clarityMargin(0.0f, 100.0f, 50.0f, kRect, 1.0);
    benchPass(state, margin, [&](VxImageBuffer& img) {
        // Made per tile, so no two workers share a settings object. The image is both input and
        // output.
        GlobalStatsSettings g(a.spatialSigma, a.rangeSigma);
        applyClarity(g, img, img, a.strength);
    });
}

void BM_Vibrance(benchmark::State& state)
{
    // One constant model is shared by all workers, and building it is not timed.
    const VibranceModel model;
    benchPass(state, 0, [&](VxImageBuffer& img) { model.apply(img, img, 60.0f); });
}

void BM_SplitToning(benchmark::State& state)
{
    const SplitToningInks inks = SplitToningInks::fromTexts("RGB: 252 202 0 ", "RGB: 0 0 60 ");
    benchPass(state, 0, [&](VxImageBuffer& img) { applySplitToningColor(img, inks, 0.6f, 0.4f, 1.0f, 0.15f); });
}

void BM_StopCurves(benchmark::State& state)
{
    benchPass(state, 0, [&](VxImageBuffer& img) { applyStops(img, 1.2f); });
}

// Exposure 0 with contrast set: the ProPhoto round trip alone, which every
// look with contrast and no exposure pays.
void BM_StopCurvesRoundTrip(benchmark::State& state)
{
    benchPass(state, 0, [&](VxImageBuffer& img) { applyStops(img, 0.0f); });
}

// The detail level of the statistics stage over the 8-bit photograph, one
// band per thread as the stage cuts it.
void BM_DetailLevel(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const std::shared_ptr<VxImageBuffer> photo = source8();
    // With one thread the single band is the whole frame.
    const RectList bands = kRect.splitIntoRows(unsigned(std::max(1, threads)));
    double seconds = 0.0;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        const auto start = std::chrono::steady_clock::now();
        auto worker = [&] {
            for (size_t i = next++; i < bands.size(); i = next++) {
                if (bands[i].isEmpty())
                    continue;
                const VxImageBuffer band(*photo, bands[i]);
                ClarityStats record;
                GlobalStatsSettings settings = detailFilterSettings();
                // The step comes from the whole frame, not from the band, so it stays the same
                // however many bands there are.
                gatherImageStatistics8(band, record, globalStatsStep(kRect), settings, nullptr, nullptr);
                // The records are dropped band by band and never merged, so merging is not in the
                // figure. Without this line the optimiser could discard the unused result.
                benchmark::DoNotOptimize(record.detailRms);
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(worker);
        worker();
        for (auto& t : pool)
            t.join();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
    }
    report(state, seconds);
}

struct Slider
{
    const char* key;
    QVariant value;
};

void setKey(MediaParams& p, const char* key, const QVariant& v)
{
    // Copies the first four characters into an array of the five-byte type that fourCharCode
    // takes. A key shorter than that would be read past its end.
    const char k[5] = {key[0], key[1], key[2], key[3], 0};
    p.setValue(fourCharCode(k), v);
}

// Every slider of the Basic, Color and Split Toning panels away from neutral.
MediaParams allSliders()
{
    // Called before the first MediaParams is made, here and in defaults(), because a benchmark
    // filter can leave either one to run alone.
    LumetraFilter::registerProductTable();
    MediaParams p;
    const Slider sliders[] = {
        {"CFcl", 40},   {"CFcs", 30},   {"CFch", -25},  {"CFbc", 20}, {"CFex", 0.4}, {"CFvb", 35}, {"BAsa", 15},
        {"CFs1", true}, {"CFs2", true}, {"CFs3", true}, {"CFfd", 30}, {"CFwa", 20},  {"CFsb", 10}, {"CSbr", 20},
        {"CSby", -10},  {"CSbg", 15},   {"CSbc", -15},  {"CSbb", 10}, {"CSbm", -5},  {"CSsh", 10}, {"CSmi", -10},
        {"CShi", 5},    {"BW1s", 40},   {"BW2s", 30},   {"BW1p", 90}, {"BW2p", 20},
    };
    for (const Slider& s : sliders)
        setKey(p, s.key, s.value);
    return p;
}

MediaParams defaults()
{
    LumetraFilter::registerProductTable();
    return MediaParams();
}

// The tonal and colour passes of the colour-film chain in order, per tile
// grown by the main stage's effect margin, with the block input from which
// clarity reads the rest of its reach.
void benchChain(benchmark::State& state, const MediaParams& params)
{
    RenderContext ctx;
    ctx.input = source8();
    ctx.requestRect = kRect;
    ctx.workRect = kRect;
    ctx.scale = 1.0;
    // ctx points at this copy and at abort; both live until benchPass has joined its workers.
    MediaParams copy = params;
    ctx.params = &copy;
    DummyAbortTester abort;
    ctx.abortTester = &abort;
    // The settings are read from the parameters once, up to the colour filter below. The workers
    // only read them, and the parsing is not timed.
    const BasicAdjustmentSettings basic = BasicAdjustmentSettings::fromParams(copy);
    const int margin = effectMargin(copy, kRect);
    // Whole percent to fractions: 40 becomes 0.4.
    const float s1 = copy.intValue(kKeyInk1Strength) * 0.01f, s2 = copy.intValue(kKeyInk2Strength) * 0.01f;
    const float p1 = copy.intValue(kKeyInk1Position) * 0.01f, p2 = copy.intValue(kKeyInk2Position) * 0.01f;
    const SplitToningInks inks =
        SplitToningInks::fromTexts(copy.getString(kKeyInk1Color), copy.getString(kKeyInk2Color));
    const DyeModelSettings dyes = DyeModelSettings::fromParams(copy);
    const ColorFilterSettings filter = ColorFilterSettings::fromParams(copy);
    // Each pass works in place on the result of the one before, so changing the order changes the
    // picture.
    benchPass(state, margin, [&](VxImageBuffer& img) {
        NullSink sink;
        // No statistics stage runs in this chain, so the pass gets default-constructed statistics.
        applyBasicAdjustments(basic, ImageStatistics(), ctx, sink, img);
        applyDyeModel(dyes, ctx.abortTester, sink, img);
        applyColorFilterAndSaturation(filter, ctx.abortTester, sink, img);
        // With both strengths at 0 the pass is skipped and costs nothing.
        if (s1 != 0.0f || s2 != 0.0f)
            applySplitToningColor(img, inks, s1, s2, p1, p2);
    });
}

void BM_ChainDefaultLook(benchmark::State& state)
{
    benchChain(state, defaults());
}

void BM_ChainAllSliders(benchmark::State& state)
{
    benchChain(state, allSliders());
}

// The whole product render of an 8-bit 24 MP photograph on Qt's pool.
void benchFullLook(benchmark::State& state, const MediaParams& params)
{
    // Sets the process-wide pool, which keeps this limit until the next run changes it.
    QThreadPool::globalInstance()->setMaxThreadCount(int(state.range(0)));
    // Fetched before the loop, so building the photograph is not timed.
    auto src = source8();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto out = renderLumetraImage(nullptr, 16, params, false, false, true, kRect, kRect, kRect, kRect, 1, 0, src,
                                      kRect, nullptr);
        // The clock is read while out is still alive, so freeing the result is not counted.
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.get());
        state.SetIterationTime(s);
        seconds += s;
    }
    report(state, seconds);
}

void BM_FullLookDefault(benchmark::State& state)
{
    benchFullLook(state, defaults());
}

void BM_FullLookAllSliders(benchmark::State& state)
{
    benchFullLook(state, allSliders());
}

} // namespace

// For benchmarks whose first argument is the thread count. Iterations(2) fixes the number of runs
// instead of letting the library repeat until the time is long enough.
#define LUMETRA_PASS_BENCH(fn)                                                                                         \
    BENCHMARK(fn)->Arg(1)->Arg(allThreads())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)

LUMETRA_PASS_BENCH(BM_Clarity);
LUMETRA_PASS_BENCH(BM_Vibrance);
LUMETRA_PASS_BENCH(BM_SplitToning);
LUMETRA_PASS_BENCH(BM_StopCurves);
LUMETRA_PASS_BENCH(BM_StopCurvesRoundTrip);
LUMETRA_PASS_BENCH(BM_DetailLevel);
LUMETRA_PASS_BENCH(BM_ChainDefaultLook);
LUMETRA_PASS_BENCH(BM_ChainAllSliders);
// The whole render is registered only with all threads, not with one.
BENCHMARK(BM_FullLookDefault)->Arg(allThreads())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FullLookAllSliders)->Arg(allThreads())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Written out instead of BENCHMARK_MAIN so that the application object exists before the first
    // benchmark runs and outlives the last.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
