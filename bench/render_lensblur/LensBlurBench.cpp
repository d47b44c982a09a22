// Lens blur on 24 megapixels: wall time, peak memory and FFT count, next to
// the lower bound of one plain FFTW convolution per channel with a disc of
// the same radius.
#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "render/lensblur/BlurRenderStage.h"
#include "render/lensblur/FftPlan.h"
#include "render/lensblur/LensBlurSettings.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStageTask.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

// Measures a chain of lens blur stages on an 8-bit noise image against a bare FFT convolution with
// a disc. BM_LensBlur rebuilds the pipeline, its float planes and the context in each iteration
// with the clock stopped, then creates and runs the tasks of one stage after another while
// PeakMemory samples the process from its own thread. BM_PlainFftwDiscConvolution takes radius and
// margin from the same LensBlurSettings code but does the transforms itself. Both share one source
// image and report rate, peak memory, FFT count and radius.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kTiles = 8;

// Resident memory sampled every 2 ms while a run is in flight.
class PeakMemory
{
public:
    // Freed memory that the allocator kept would hide new allocations.
    PeakMemory()
        : m_base((malloc_trim(0), rss()))
        , m_peak(m_base)
    {
        // Started in the body, when all members are initialised, so the sampler finds m_stop and
        // m_peak ready.
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const int64_t r = rss();
                // A separate load and store is enough because only this thread writes m_peak after
                // construction.
                if (r > m_peak.load())
                    m_peak.store(r);
                // A spike that comes and goes between two samples is missed, so the peak is a
                // lower bound.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~PeakMemory()
    {
        // The flag must be set before the join, or the join would wait forever. The sampler may
        // still be asleep, so this can take about 2 ms.
        m_stop.store(true);
        m_thread.join();
    }
    // Growth since construction, not the total: a base of 500 MiB and a peak of 1700 MiB give
    // 1200. It cannot be negative, as m_peak starts at m_base and only rises.
    double peakMegabytes() const { return double(m_peak.load() - m_base) / (1024.0 * 1024.0); }

private:
    static int64_t rss()
    {
        // statm counts in pages, total size first and resident size second: 51200 resident pages
        // of 4096 bytes are 200 MiB. If the file cannot be read, resident stays 0.
        std::ifstream f("/proc/self/statm");
        int64_t size = 0, resident = 0;
        f >> size >> resident;
        return resident * int64_t(sysconf(_SC_PAGESIZE));
    }
    // Must be declared before m_peak, which is initialised from it; members are initialised in
    // order of declaration.
    int64_t m_base;
    std::atomic<int64_t> m_peak;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const VxImageBuffer& source()
{
    // Built on the first call and kept for the whole process. Both benchmarks call source() before
    // their loops, so the filling is not timed.
    static std::shared_ptr<VxImageBuffer> image = [] {
        auto img =
            std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3), IntRect(0, 0, kWidth, kHeight), 1);
        // The fixed seed gives the same noise in every run. The noise ends at 199, so the white
        // dots below are the brightest pixels.
        std::mt19937 gen(1);
        for (int y = 0; y < kHeight; ++y) {
            unsigned char* p = img->samplesAt<unsigned char>(0, y);
            for (int x = 0; x < kWidth * 3; ++x)
                p[x] = (unsigned char)(gen() % 200);
            // Single white pixels every 97 columns on every 89th row, from (7, 3) on: 62 x 45 =
            // 2790 dots.
            for (int x = 7; x < kWidth; x += 97)
                if (y % 89 == 3)
                    std::memset(p + 3 * x, 255, 3);
        }
        return img;
    }();
    return *image;
}

std::shared_ptr<VxImageBuffer> ellipseMask()
{
    auto m = std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelGray, 1), IntRect(0, 0, kWidth, kHeight), 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // An ellipse around (3000, 2000) with half axes of 1500 and 1000, covering about a
            // fifth of the frame. On the middle row x = 4400 gives 0.87 and is inside; x = 4500
            // gives exactly 1 and is outside.
            const double dx = (x - kWidth / 2) / 1500.0, dy = (y - kHeight / 2) / 1000.0;
            *m->samplesAt<unsigned char>(x, y) = dx * dx + dy * dy < 1.0 ? 255 : 0;
        }
    return m;
}

// Linux backs fresh pages with memory on first write. Writing the planes beforehand keeps their
// page faults out of the timing and their size, 96 MB each, out of the peak.
void touch(SingleChannelImage<float>& p)
{
    for (int y = p.rect.top; y < p.rect.bottom; ++y)
        std::memset(p.pixelPtr(p.rect.left, y), 0, size_t(p.width()) * sizeof(float));
}

void runTasks(std::vector<std::shared_ptr<RenderStageTask>>& tasks)
{
    // Returns only when all tasks are done, so the next stage starts on finished results.
    QtConcurrent::blockingMap(tasks, [](std::shared_ptr<RenderStageTask>& t) { t->run(); });
}

void BM_LensBlur(benchmark::State& state)
{
    const int amount = int(state.range(0));
    const int zoom = int(state.range(1));
    const bool withMask = state.range(2) != 0;
    const int threads = int(state.range(3));
    // 0 circle, 1 heart, 2 seven curved blades.
    const int shape = state.range(4);
    // The global pool is process-wide and keeps this limit after the run, so each run sets its
    // own.
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const IntRect image(0, 0, kWidth, kHeight);

    MediaParams params;
    const std::pair<const char*, int> values[] = {
        {"OvIn", 100}, {"BKmb", amount}, {"BKcr", 10}, {"BKsf", zoom}, {"BKtw", 0},   {"BKht", 20}, {"BKea", 0},
        {"BKbc", 0},   {"BKro", 0},      {"BKgr", 0},  {"BKgs", 0},    {"BKco", 100}, {"BKaa", 20},
    };
    // The table holds plain pointers, so the cast restores the five-byte array type that
    // fourCharCode takes. It holds only for keys of exactly four characters; a shorter one would
    // be read past its end.
    for (const auto& v : values)
        params.setValue(fourCharCode(*reinterpret_cast<const char(*)[5]>(v.first)), v.second);
    params.setValue(kKeyBokehEnable, true);
    params.setValue(kKeyApertureShape, shape == 1   ? QStringLiteral("Internal&Heart")
                                       : shape == 2 ? QStringLiteral("Internal&7 Blades")
                                                    : QStringLiteral("Internal&Circle"));
    params.setValue(kKeyApertureCurvature, shape == 2 ? 60 : 0);
    params.setValue(kKeyBokehRegions, QStringLiteral("0"));
    // Stays null without a mask; pipeline.hasMask below is set from the same flag, and the two
    // must agree.
    std::shared_ptr<VxImageBuffer> mask = withMask ? ellipseMask() : nullptr;
    auto input = std::make_shared<VxImageBuffer>(source());

    double peak = 0.0;
    uint64_t ffts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh pipeline per iteration, so no stage finds the results of an earlier run.
        LumetraRenderPipeline pipeline;
        pipeline.hasMask = withMask;
        pipeline.sourceGamma = 2.2f;
        pipeline.maskSmoothing = withMask ? 1.0f : 0.0f;
        pipeline.depthMap = std::make_shared<SingleChannelImage<float>>(image);
        touch(*pipeline.depthMap);
        for (int c = 0; c < 3; ++c) {
            pipeline.channelImages.push_back(std::make_shared<SingleChannelImage<float>>(image));
            touch(*pipeline.channelImages.back());
        }
        DummyAbortTester abort;
        RenderContext ctx;
        ctx.imageRect = image;
        ctx.workRect = image;
        ctx.input = input;
        ctx.output = std::make_shared<VxImageBuffer>(source().format, image, 1);
        ctx.mask = mask;
        ctx.params = &params;
        ctx.abortTester = &abort;
        // The stages are given a pointer to pipeline. Declared after it, they are destroyed before
        // it.
        auto stages = makeLensBlurStages(&pipeline);
        // The transform counter runs on for the whole process, so only the difference belongs to
        // this iteration.
        const uint64_t before = fftTransformCount();
        state.ResumeTiming();
        {
            PeakMemory memory;
            for (auto& stage : stages) {
                // Tasks are made only after the stage before has finished, and their vector is
                // dropped before the next stage makes its own.
                auto tasks = stage->createTasks(kTiles, &ctx);
                runTasks(tasks);
            }
            peak = memory.peakMegabytes();
        }
        ffts = fftTransformCount() - before;
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak;
    // Tiles run at once: one per thread.
    state.counters["MB_per_tile"] = peak / double(std::min(threads, kTiles));
    state.counters["FFTs"] = double(ffts);
    const LensBlurSettings s = readLensBlurSettings(params);
    state.counters["radius_px"] = s.radius(rectDiagonal(image));
}

// One FFT convolution per channel of the whole image with a disc of the
// lens blur's radius: the least any FFT lens blur has to do.
void BM_PlainFftwDiscConvolution(benchmark::State& state)
{
    const int amount = int(state.range(0));
    const IntRect image(0, 0, kWidth, kHeight);
    MediaParams params;
    params.setValue(kKeyOutputIntensity, 100);
    params.setValue(kKeyBokehAmount, amount);
    params.setValue(kKeyBokehCreaminess, 10);
    params.setValue(kKeyBokehZoom, 0);
    const LensBlurSettings s = readLensBlurSettings(params);
    const float radius = s.radius(rectDiagonal(image));
    // FFT convolution wraps around at the block's edges. The zero border of this width takes up
    // what the disc spreads beyond the image.
    const int margin = s.margin(rectDiagonal(image));
    const IntRect block = fftBlockRect(image, margin);
    const VxImageBuffer& src = source();

    double peak = 0.0;
    uint64_t ffts = 0;
    for (auto _ : state) {
        const uint64_t before = fftTransformCount();
        // Created before the plan and the buffers, so these count towards the peak. Planning and
        // drawing the kernel are timed as well.
        PeakMemory memory;
        FftPlan plan;
        plan.create(block, image, margin, margin);
        auto k = plan.makeBuffer();
        k->clear();
        ApertureKernel kernel;
        createApertureKernel(QStringLiteral("Internal&Circle"), radius, 0, 0, 10, 0, false, kernel);
        // A view onto the FFT buffer, so the kernel is drawn straight into the transform's input.
        // The buffer's stride counts floats, while the image takes bytes.
        SingleChannelImage<float> view(k->data(), IntRect(0, 0, plan.fftWidth(), plan.fftHeight()),
                                       k->stride() * int(sizeof(float)));
        kernel.renderKernel(0.0f, 0.0f, 0.0f, view);
        // One kernel spectrum serves all three channels, which makes four forward and three
        // backward transforms.
        plan.forward(*k);
        auto b = plan.makeBuffer();
        SingleChannelImage<float> out(image);
        for (int c = 0; c < 3; ++c) {
            // The buffer still holds the previous channel's result, border included, which would
            // otherwise leak into this one.
            b->clear();
            for (int y = 0; y < kHeight; ++y) {
                const unsigned char* p = src.samplesAt<unsigned char>(0, y);
                float* row = b->row(y + margin) + margin;
                for (int x = 0; x < kWidth; ++x)
                    row[x] = float(p[3 * x + c]) * (1.0f / 255.0f);
            }
            plan.forward(*b);
            // The product replaces the image spectrum; k must stay intact for the next channel.
            multiplySpectra(*b, *k, *b);
            plan.backward(*b, false);
            // FFTW does not normalise: forward then backward multiplies by the number of samples,
            // 16 for a 4 x 4 block, so the result is scaled back.
            const float scale = plan.inverseScale();
            for (int y = 0; y < kHeight; ++y) {
                const float* row = b->row(y + margin) + margin;
                float* o = out.pixelPtr(0, y);
                for (int x = 0; x < kWidth; ++x)
                    o[x] = row[x] * scale;
            }
        }
        benchmark::DoNotOptimize(out.samples());
        // Read while the plan and buffers are still alive.
        peak = memory.peakMegabytes();
        ffts = fftTransformCount() - before;
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak;
    state.counters["FFTs"] = double(ffts);
    state.counters["radius_px"] = radius;
}

// Values follow the order of ArgNames: amount, zoom, mask, threads, shape. In all 18 cases: 2 on
// one thread, 12 across amount, zoom and mask, and 4 for the outline shapes.
void lensBlurArgs(benchmark::internal::Benchmark* b)
{
    const int all = int(std::max(1u, std::thread::hardware_concurrency()));
    // The plain blur on one thread, comparable with the lower bound.
    b->Args({50, 0, 0, 1, 0});
    b->Args({100, 0, 0, 1, 0});
    for (int amount : {50, 100})
        for (int zoom : {0, 50, 100})
            for (int mask : {0, 1})
                b->Args({amount, zoom, mask, all, 0});
    // Outline shapes cost a signed distance per kernel pixel.
    for (int shape : {1, 2})
        for (int zoom : {0, 50})
            b->Args({50, zoom, 0, all, shape});
}

} // namespace

// With a single iteration, peak and FFT count describe exactly the run that was timed.
BENCHMARK(BM_PlainFftwDiscConvolution)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LensBlur)
    ->ArgNames({"amount", "zoom", "mask", "threads", "shape"})
    ->Apply(lensBlurArgs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
