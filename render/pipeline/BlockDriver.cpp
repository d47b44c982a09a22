#include "render/pipeline/BlockDriver.h"

#include "base/core/PixelBlocks.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "params/SettingKeys.h"
#include "base/core/AbortTester.h"
#include "base/core/HandOver.h"
#include "render/pipeline/HelperThreads.h"
#include "render/pipeline/InputRenderPipeline.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "base/core/ProgressAbortDelegate.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"
#include "base/core/RenderException.h"
#include "render/pipeline/RenderInBlocksProgress.h"
#include "render/pipeline/RenderPreferences.h"
#include "render/pipeline/RenderRequest.h"
#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"
#include "render/pipeline/SpinWait.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#ifdef LUMETRA_THREAD_SANITIZER
#include <thread>
#endif

namespace {

// Only the two film modes have stages and lookup tables; any other mode (a
// broken document, a plug-in) renders as the registered default, so no
// render returns unwritten pixels as a success.
void normaliseFilterMode(MediaParams& params)
{
    const int32_t modeKey = kKeyFilterMode;
    const int32_t mode = params.intValue(modeKey);
    if (mode == kModeColorFilm || mode == kModeBlackAndWhite)
        return;
    int32_t fallback = ParameterRegistry::instance().defaultValue(modeKey).toInt();
    if (fallback != kModeColorFilm && fallback != kModeBlackAndWhite)
        fallback = kModeColorFilm;
    params.setValue(modeKey, fallback);
}

#ifdef LUMETRA_THREAD_SANITIZER
// ThreadSanitizer cannot see the futex-based locks through which Qt's thread
// pool hands tasks over, and excusing Qt's frames would excuse the tasks run
// inside them. Checked builds therefore run the tasks on threads of their
// own, as many as the pool has, with the same task call and reduction.
VxResult runTasksOnOwnThreads(const std::vector<std::shared_ptr<RenderStageTask>>& tasks)
{
    const size_t count = std::min(tasks.size(), size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount())));
    std::atomic<size_t> next{0};
    std::mutex reduceLock;
    VxResult result = VxResult::Done;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < count; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < tasks.size(); i = next++) {
                const VxResult taskResult = ProcessTask()(tasks[i]);
                std::lock_guard<std::mutex> guard(reduceLock);
                reduceVxResult(result, taskResult);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return result;
}
#endif

class RenderWorkers;

#ifndef LUMETRA_THREAD_SANITIZER
// The tasks of one stage and what is left of them.
struct StageBatch
{
    struct Slot
    {
        std::shared_ptr<RenderStageTask> task;
        std::atomic<bool> taken{false};
    };

    explicit StageBatch(const std::vector<std::shared_ptr<RenderStageTask>>& tasks)
        : queue(tasks.size())
        , running(tasks.size())
    {
        for (size_t i = 0; i < tasks.size(); ++i)
            queue[i].task = tasks[i];
    }

    std::vector<Slot> queue;
    std::mutex lock;
    std::condition_variable finished;
    size_t running;
    // Set with the last task's end, for a thread that polls.
    std::atomic<bool> done{false};
    VxResult result = VxResult::Done;

    // Runs the slot's task unless another thread took it first, and counts
    // it done.
    void runSlot(Slot& slot)
    {
        if (slot.taken.exchange(true))
            return;
        const VxResult r = ProcessTask()(std::move(slot.task));
        {
            std::lock_guard<std::mutex> guard(lock);
            reduceVxResult(result, r);
            if (--running == 0)
                done.store(true, std::memory_order_release);
        }
        finished.notify_all();
    }

    // Every task no thread has taken yet, in order.
    void runAll()
    {
        for (Slot& slot : queue)
            runSlot(slot);
    }
};

// The helper threads of one render. They wake as the render starts, while
// it sets up, and stay with it from stage to stage: each, done with a
// stage, waits a short while for the next, spinning, and leaves if it does
// not come; a stage starts other threads in the place of those gone. Woken
// again for every stage, they would find each stage's first tasks taken
// and some of them still on their way back from the last, and the threads
// the stage started in their stead would keep pixel memory of their own.
class RenderWorkers
{
public:
    // How long a thread waits for the next stage: a few times what a
    // render's set-up takes (0.2 ms), short enough that threads kept
    // waiting by a slow step (textures to load) waste little.
    static constexpr std::chrono::microseconds kPatience{1000};

    // Null when no thread could be had or the memory for them could not.
    static std::shared_ptr<RenderWorkers> wake(int count)
    {
        try {
            auto workers = std::make_shared<RenderWorkers>();
            std::lock_guard<std::mutex> guard(workers->m_lock);
            workers->m_staying = helperthreads::run(size_t(count), [workers] { workers->work(); });
            return workers;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // Hands a stage's batch to the threads; returns how many of them will
    // take its tasks (those not gone already).
    size_t offer(const std::shared_ptr<StageBatch>& batch)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_closed)
            return 0;
        m_batch = batch;
        m_stage.fetch_add(1, std::memory_order_release);
        return m_staying;
    }

    // The render is over: the threads leave.
    void close()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
        m_batch.reset();
        m_stage.fetch_add(1, std::memory_order_release);
    }

private:
    void work()
    {
        uint64_t seen = 0;
        for (;;) {
            spinUntil([&] { return m_stage.load(std::memory_order_acquire) != seen; }, kPatience);
            std::shared_ptr<StageBatch> batch;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                const uint64_t stage = m_stage.load(std::memory_order_relaxed);
                if (m_closed || stage == seen) {
                    --m_staying;
                    return;
                }
                seen = stage;
                batch = m_batch;
            }
            batch->runAll();
        }
    }

    std::mutex m_lock;
    size_t m_staying = 0;
    std::atomic<uint64_t> m_stage{0};
    std::shared_ptr<StageBatch> m_batch;
    bool m_closed = false;
};

// The tasks of one stage: the first on this thread, the others on the
// render's threads still with it, on helper threads woken for the rest and,
// while other renders hold those, on pool threads, each task handed out on
// its own rather than one thread waking the next. Whichever task is still
// untaken when this thread is done with its own, it takes and runs itself:
// a render never waits for a thread that is busy elsewhere, and a thread
// that later reaches the taken task finds it gone.
VxResult runTasksOnPool(const std::vector<std::shared_ptr<RenderStageTask>>& tasks, RenderWorkers* workers)
{
    auto batch = std::make_shared<StageBatch>(tasks);
    const size_t helpers = tasks.size() - 1;
    size_t started = workers ? std::min(helpers, workers->offer(batch)) : 0;
    // From here on tasks may run on other threads, on this stage's frame:
    // nothing may leave before the wait below. Threads that could not be
    // had leave their tasks to this one.
    try {
        started += helperthreads::run(helpers - started, [batch] { batch->runAll(); });
        QThreadPool& pool = *QThreadPool::globalInstance();
        for (; started < helpers; ++started) {
            std::unique_ptr<QRunnable> runnable(QRunnable::create([batch] { batch->runAll(); }));
            pool.start(runnable.get());
            runnable.release();
        }
    } catch (const std::bad_alloc&) {
    }
    // The first task here, then every one no other thread has taken yet.
    batch->runAll();
    // The other tasks end within a strip's time or so: woken from a wait,
    // this thread would run only some 100 µs later, with every thread of
    // the render idle meanwhile.
    spinUntil([&] { return batch->done.load(std::memory_order_acquire); }, RenderWorkers::kPatience);
    std::unique_lock<std::mutex> lock(batch->lock);
    batch->finished.wait(lock, [&] { return batch->running == 0; });
    return batch->result;
}
#endif

VxResult runStage(RenderStage& stage, RenderContext& ctx, RenderInBlocksProgress& progress, double from, double to,
                  int tileCount, RenderWorkers* workers)
{
    auto range = std::make_shared<ProgressRange>(progress, from, to);
    std::vector<std::shared_ptr<RenderStageTask>> tasks = stage.createTasks(tileCount, &ctx);
    for (const auto& task : tasks)
        task->setProgress(range);
    VxResult result = VxResult::Done;
    if (tasks.size() == 1) {
        tasks.front()->run();
    } else if (!tasks.empty()) {
#ifdef LUMETRA_THREAD_SANITIZER
        (void)workers;
        result = runTasksOnOwnThreads(tasks);
#else
        result = runTasksOnPool(tasks, workers);
#endif
    }
    tasks.clear();
    return result;
}

} // namespace

VxResult renderInBlocks(RenderRequest& request, std::shared_ptr<RenderPipeline> pipeline)
{
    VxResult result = VxResult::Done;
    if (!pipeline || !request.source)
        return VxResult::Error;
    // The passes free work images of tens of megabytes between their steps;
    // unmapped on the thread that freed them, every other thread of the
    // render would wait for the kernel meanwhile.
    pixelblocks::releaseInBackground();
    RenderWorkers* workers = nullptr;
#ifndef LUMETRA_THREAD_SANITIZER
    std::shared_ptr<RenderWorkers> renderWorkers;
    const int helpers = std::min(request.tileCount, QThreadPool::globalInstance()->maxThreadCount()) - 1;
    if (helpers > 0)
        renderWorkers = RenderWorkers::wake(helpers);
    workers = renderWorkers.get();
    // The render's threads leave with it, also when it fails.
    struct Close
    {
        RenderWorkers* workers;
        ~Close()
        {
            if (workers)
                workers->close();
        }
    } closeWorkers{workers};
#endif
    const VxImageBuffer& source = *request.source;

    // An empty image rectangle has no ratio; treat it as unscaled rather than
    // let NaN reach the integer edges below.
    const double sx =
        request.imageRect.width() > 0 ? double(request.workRect.width()) / double(request.imageRect.width()) : 1.0;
    const double sy =
        request.imageRect.height() > 0 ? double(request.workRect.height()) / double(request.imageRect.height()) : 1.0;
    const IntRect& rr = request.regionRect;
    const IntRect scaledRegion(int(std::floor(rr.left * sx + 0.5)), int(std::floor(rr.top * sy + 0.5)),
                               int(std::floor(rr.right * sx + 0.5)), int(std::floor(rr.bottom * sy + 0.5)));
    const double scale = (sx + sy) > 0.0 ? 1.0 / ((sx + sy) * 0.5) : 1.0;

    IntRect renderRect;
    pipeline->sourceRect(scaledRegion, request.requestRect, scale, request.params, renderRect);

    if (request.output) {
        renderRect = renderRect.intersected(request.output->rect);
    } else {
        request.output = std::make_shared<VxImageBuffer>(VxImageBuffer::ZeroedTag(), source.format, renderRect,
                                                         source.bytesPerSample);
    }

    if (dynamic_cast<LumetraRenderPipeline*>(pipeline.get()))
        normaliseFilterMode(request.params);
    pipeline->reset(request);
    pipeline->buildStages(request.params);
    const std::vector<IntRect> blocks = pipeline->splitIntoBlocks(renderRect, request.params);
    RenderInBlocksProgress progress(blocks, request.delegate.get());
    DummyAbortTester dummyTester;

    RenderContext ctx;
    ctx.imageRect = request.imageRect;
    ctx.regionRect = request.regionRect;
    ctx.requestRect = request.requestRect;
    ctx.sourceImageRect = request.imageRect;
    ctx.workRect = request.workRect;
    ctx.orientedWorkRect = orientRect(request.orientation, request.workRect, request.workRect);
    ctx.scaledRegion = scaledRegion;
    ctx.mask = request.mask;
    ctx.params = &request.params;
    ctx.abortTester = request.delegate ? static_cast<AbortTester*>(request.delegate.get()) : &dummyTester;
    ctx.scale = scale;
    ctx.alphaFlag = request.alphaFlag && source.format.hasAlpha;
    ctx.jobKind = request.jobKind;
    ctx.itemId = request.itemId;
    ctx.blockCount = int32_t(blocks.size());

    try {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const IntRect& block = blocks[i];
            ctx.blockIndex = int32_t(i);
            ctx.output = std::make_shared<VxImageBuffer>(*request.output, block);

            // A copy, so the stages outlive their tasks even if a stage
            // rebuilt the list.
            const std::vector<std::shared_ptr<RenderStage>> stages = pipeline->stages;
            double totalCost = 0.0;
            for (const auto& stage : stages)
                totalCost += stage->cost(&ctx);

            IntRect required = block;
            WorkSize workSize{request.workRect.width(), request.workRect.height()};
            for (auto it = stages.rbegin(); it != stages.rend(); ++it)
                (*it)->growRequiredRect(required, scaledRegion, &ctx, workSize, required);
            required = required.intersected(IntRect(0, 0, workSize.width, workSize.height)).intersected(source.rect);

            ctx.input.reset();
            if (!required.isEmpty())
                ctx.input = std::make_shared<VxImageBuffer>(source, required);

            double cumulative = 0.0;
            for (const auto& stage : stages) {
                // Stages of no cost (or a pipeline whose costs sum to 0) take
                // no share of the block.
                const double share = totalCost > 0.0 ? stage->cost(&ctx) / totalCost : 0.0;
                const double end = share + cumulative;
                const VxResult stageResult =
                    runStage(*stage, ctx, progress, cumulative, end, request.tileCount, workers);
                cumulative = end;
                if (stageResult.code() != VxResult::Done)
                    return stageResult;
            }
            progress.advanceBlock();
        }
    } catch (const RenderAbortException&) {
        result = VxResult::Cancelled;
    } catch (const std::bad_alloc&) {
        result = VxResult::OutOfMemory;
    } catch (...) {
        result = VxResult::Error;
    }
    return result;
}

namespace {

// A grey source (with or without alpha) as RGB of the same sample size, so
// the film looks never read one channel as three.
std::shared_ptr<VxImageBuffer> greyToRgb(const VxImageBuffer& grey)
{
    PixelFormat format = grey.format;
    format.colorModel = PixelFormat::ModelRGB;
    format.channels = 3;
    format.recomputeSamplesPerPixel();
    auto rgb = std::make_shared<VxImageBuffer>(format, grey.rect, grey.bytesPerSample);
    rgb->maxValue = grey.maxValue;
    const int gAlpha = grey.format.hasAlpha ? grey.format.alphaIndex() : -1;
    const int gColour = grey.format.colorIndex(0);
    const int rAlpha = format.hasAlpha ? format.alphaIndex() : -1;
    const int bps = grey.bytesPerSample;
    for (int y = grey.rect.top; y < grey.rect.bottom; ++y) {
        const unsigned char* s = grey.pixelAddress(grey.rect.left, y);
        unsigned char* d = rgb->pixelAddress(grey.rect.left, y);
        for (int x = grey.rect.left; x < grey.rect.right; ++x) {
            for (int c = 0; c < 3; ++c)
                std::memcpy(d + format.colorIndex(c) * bps, s + gColour * bps, size_t(bps));
            if (rAlpha >= 0 && gAlpha >= 0)
                std::memcpy(d + rAlpha * bps, s + gAlpha * bps, size_t(bps));
            s += grey.pixelBytes;
            d += rgb->pixelBytes;
        }
    }
    return rgb;
}

} // namespace

std::shared_ptr<VxImageBuffer> renderLumetraImage(RenderRequest request, const IntRect& outputRect, VxResult* resultOut)
{
    auto fail = [&](VxResult r) {
        if (resultOut)
            *resultOut = r;
        return std::shared_ptr<VxImageBuffer>();
    };
    std::shared_ptr<VxImageBuffer>& source = request.source;
    // Only 8- and 16-bit samples have a defined conversion into the looks.
    if (!source || (source->bytesPerSample != 1 && source->bytesPerSample != 2))
        return fail(VxResult::Error);
    if (source->format.channels == 1)
        source = greyToRgb(*source);

    // Zero from the start, so pixels no stage writes come back as zero; the
    // pages are cleared by the system as the tiles first touch them, not
    // here on one thread.
    request.output =
        std::make_shared<VxImageBuffer>(VxImageBuffer::ZeroedTag(), source->format, outputRect, source->bytesPerSample);
    std::shared_ptr<RenderPipeline> pipeline = createRenderPipeline(100);
    const VxResult result = renderInBlocks(request, pipeline);
    if (resultOut)
        *resultOut = result;
    if (result.code() != VxResult::Done)
        return std::shared_ptr<VxImageBuffer>();
    return request.output;
}

std::shared_ptr<VxImageBuffer> renderLumetraImage(std::shared_ptr<ProgressAbortDelegate> delegate, int tileCount,
                                                  const MediaParams& params, bool alphaFlag, bool, bool,
                                                  const IntRect& imageRect, const IntRect& regionRect,
                                                  const IntRect& requestRect, const IntRect& workRect, int itemId,
                                                  int jobKind, std::shared_ptr<VxImageBuffer> source,
                                                  const IntRect& outputRect, std::shared_ptr<VxImageBuffer> mask,
                                                  VxResult* resultOut)
{
    RenderRequest request(std::move(delegate), 1, tileCount, params, alphaFlag, imageRect, regionRect, requestRect,
                          workRect, itemId, jobKind, std::move(source), nullptr, std::move(mask));
    currentRenderPreferences().applyTo(request);
    return renderLumetraImage(std::move(request), outputRect, resultOut);
}

std::shared_ptr<VxImageBuffer> renderLumetraImage(std::shared_ptr<ProgressAbortDelegate> delegate, int tileCount,
                                                  const MediaParams& params, bool alphaFlag, bool extraFlag,
                                                  bool resetFlag, const IntRect& imageRect, const IntRect& regionRect,
                                                  const IntRect& requestRect, const IntRect& workRect, int itemId,
                                                  int jobKind, std::shared_ptr<VxImageBuffer> source,
                                                  const IntRect& outputRect, std::shared_ptr<VxImageBuffer> mask)
{
    return renderLumetraImage(std::move(delegate), tileCount, params, alphaFlag, extraFlag, resetFlag, imageRect,
                              regionRect, requestRect, workRect, itemId, jobKind, std::move(source), outputRect,
                              std::move(mask), nullptr);
}
