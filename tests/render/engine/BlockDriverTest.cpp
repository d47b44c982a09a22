/*
 * Runs renderInBlocks on a made-up pipeline and checks how it splits, shares, cancels and reports
 * a render. runProbe builds the request; ProbePipeline makes ProbeStages, and their ProbeTasks
 * fill tiles with 7 or fail in a chosen way. All of them write to one ProbeState, which the test
 * reads once the render has returned: how often tasks ran, on which threads, and how many tasks
 * each stage made. An output still holding a 0 therefore means a tile that was not rendered.
 */
#include "EngineTestSupport.h"
#include "ThreadGathering.h"

#include "base/core/AbortTester.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/HelperThreads.h"
#include "base/core/ProgressAbortDelegate.h"
#include "render/pipeline/RenderContext.h"
#include "base/core/RenderException.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/RenderRequest.h"
#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"
#include "render/pipeline/TileTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

// What a task does in place of filling its tile. WaitForAbort does not wait: it cancels the render
// itself and then runs into the abort check.
enum class Behaviour { Fill, Throw, BadAlloc, Abort, WaitForAbort };

// Tasks on several threads share this. runs is atomic and threadLock covers the two thread
// records; the other fields are written without a lock, by the test before the render or by
// createTasks.
struct ProbeState
{
    std::vector<Behaviour> perTask; // by task index within a stage; Fill when absent
    std::atomic<int> runs{0};
    IntRect scaledRegion;
    double scale = 0;
    int blocks = 0;
    // One entry for each call of createTasks, through all blocks, so its length tells how many
    // stages were started.
    std::vector<int> tasksPerStage;
    std::shared_ptr<ProgressAbortDelegate> delegate;
    // Stage `pausing` (the first unless set) as one task that sleeps this
    // long (none when 0), like the set-up of a look that loads textures.
    std::chrono::milliseconds setUp{0};
    // Counted as tasksPerStage counts, through all blocks, so it names a stage's position only in
    // a render of one block.
    size_t pausing = 0;
    // How long each tile's task takes besides filling its tile.
    std::chrono::milliseconds tileTime{0};
    std::mutex threadLock;
    std::set<std::thread::id> threads;
    std::map<size_t, std::set<std::thread::id>> threadsByStage;
};

class ProbeTask : public TileRenderStageTask
{
public:
    ProbeTask(RenderStage* stage, RenderContext* ctx)
        : TileRenderStageTask(stage, ctx)
    {
    }
    ProbeState* state = nullptr;
    Behaviour behaviour = Behaviour::Fill;
    bool sleeps = false;
    size_t stageIndex = 0;
    void run() override
    {
        // Counted first, so a task that goes on to abort or throw is still in the number.
        state->runs++;
        {
            std::lock_guard<std::mutex> guard(state->threadLock);
            state->threads.insert(std::this_thread::get_id());
            state->threadsByStage[stageIndex].insert(std::this_thread::get_id());
        }
        if (sleeps) {
            std::this_thread::sleep_for(state->setUp);
            // The set-up task leaves its tile unfilled; the test needs another stage to write the
            // 7s.
            return;
        }
        // Comes before the chosen behaviour: in a render already cancelled, a task ends here as
        // aborted whatever it was meant to do.
        context->abortTester->throwIfAborted();
        switch (behaviour) {
        case Behaviour::Throw: throw std::runtime_error("probe");
        case Behaviour::BadAlloc: throw std::bad_alloc();
        case Behaviour::Abort: throw RenderAbortException();
        case Behaviour::WaitForAbort:
            // Needs a delegate, so a test using this behaviour has to pass one to runProbe.
            state->delegate->abort();
            context->abortTester->throwIfAborted();
            return;
        case Behaviour::Fill: break;
        }
        // Reports 0 to 0.9 and leaves the last tenth unreported.
        for (int i = 0; i < 10; ++i)
            progress()->update(i / 10.0);
        for (int y = tile->rect.top; y < tile->rect.bottom; ++y)
            for (int x = tile->rect.left; x < tile->rect.right; ++x)
                tile->samplesAt<uint8_t>(x, y)[0] = 7;
        std::this_thread::sleep_for(state->tileTime);
    }
};

class ProbeStage : public RenderStage
{
public:
    ProbeStage(RenderPipeline* owner, ProbeState* state)
        : RenderStage(owner)
        , state(state)
    {
    }
    ProbeState* state;
    std::vector<std::shared_ptr<RenderStageTask>> createTasks(int tileCount, RenderContext* ctx) override
    {
        // Overwritten by each stage of each block; the test sees the values of the last one.
        state->scaledRegion = ctx->scaledRegion;
        state->scale = ctx->scale;
        state->blocks = ctx->blockCount;
        // Taken before this stage's own entry is added, so the first stage gets 0.
        const size_t index = state->tasksPerStage.size();
        const bool setUp = state->setUp.count() > 0 && index == state->pausing;
        // A pausing stage gets one task whatever the tile count, so one thread is busy while the
        // others have nothing to do.
        auto tasks = createTileTasks<ProbeTask>(this, setUp ? 1 : tileCount, ctx);
        if (setUp)
            static_cast<ProbeTask*>(tasks.front().get())->sleeps = true;
        for (size_t i = 0; i < tasks.size(); ++i) {
            // The cast holds because createTileTasks was asked for ProbeTask.
            auto* t = static_cast<ProbeTask*>(tasks[i].get());
            t->state = state;
            t->stageIndex = index;
            // Tasks beyond the end of perTask keep Fill, so a short list is enough for many tiles.
            if (!setUp && i < state->perTask.size())
                t->behaviour = state->perTask[i];
        }
        state->tasksPerStage.push_back(int(tasks.size()));
        return tasks;
    }
};

class ProbePipeline : public RenderPipeline
{
public:
    ProbePipeline(ProbeState* state, int stageCount = 1, int blockSide = 0)
        : state(state)
        , stageCount(stageCount)
        , blockSide(blockSide)
    {
    }
    ProbeState* state;
    int stageCount;
    int blockSide;
    void buildStages(const MediaParams&) override
    {
        // Cleared first, so that building again does not add the stages a second time.
        stages.clear();
        for (int i = 0; i < stageCount; ++i)
            stages.push_back(std::make_shared<ProbeStage>(this, state));
    }
    std::vector<IntRect> splitIntoBlocks(const IntRect& rect, const MediaParams& params) override
    {
        // A side of 0 leaves the split to the base class.
        return blockSide > 0 ? rect.splitIntoSquares(blockSide) : RenderPipeline::splitIntoBlocks(rect, params);
    }
};

// Updates can come from several threads, hence the lock. The values stand in the order in which
// the updates arrived, and that order is what ProgressNeverDecreases judges.
struct RecordingDelegate : ProgressAbortDelegate
{
    std::mutex lock;
    std::vector<double> values;
    void update(double v) override
    {
        std::lock_guard<std::mutex> g(lock);
        values.push_back(v);
    }
};

std::shared_ptr<VxImageBuffer> greyImage(int w, int h)
{
    PixelFormat f(PixelFormat::ModelGray, 1, false);
    auto img = std::make_shared<VxImageBuffer>(f, IntRect(0, 0, w, h), 1);
    // Zeroed by hand so that a 7 in the output can only come from a ProbeTask.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->samplesAt<uint8_t>(x, y)[0] = 0;
    return img;
}

VxResult runProbe(ProbeState& state, int tileCount, std::shared_ptr<ProgressAbortDelegate> delegate = nullptr,
                  int stages = 1, int blockSide = 0, std::shared_ptr<VxImageBuffer> output = nullptr,
                  IntRect image = IntRect(0, 0, 64, 48), IntRect work = IntRect(0, 0, 64, 48),
                  IntRect region = IntRect(0, 0, 64, 48))
{
    // The source has the size of the work rectangle, not of the full image, so a test can render
    // at a reduced scale.
    auto source = greyImage(work.width(), work.height());
    RenderRequest request(delegate, 1, tileCount, MediaParams(), false, image, region, image, work, 1, 0, source,
                          output, nullptr);
    // Handed over before the render starts, since a WaitForAbort task cancels through it.
    state.delegate = delegate;
    return renderInBlocks(request, std::make_shared<ProbePipeline>(&state, stages, blockSide));
}

} // namespace

TEST(BlockDriverTest, ScaledRegionAndScale)
{
    ProbeState s;
    runProbe(s, 1, nullptr, 1, 0, nullptr, IntRect(0, 0, 4000, 3000), IntRect(0, 0, 1000, 750),
             IntRect(0, 0, 4000, 3000));
    EXPECT_EQ(s.scaledRegion, IntRect(0, 0, 1000, 750));
    // The scale is image size over work size: 4000 / 1000 = 4.
    EXPECT_DOUBLE_EQ(s.scale, 4.0);

    ProbeState half;
    runProbe(half, 1, nullptr, 1, 0, nullptr, IntRect(0, 0, 8, 8), IntRect(0, 0, 4, 4), IntRect(1, 1, 3, 3));
    // At scale 2 the edges 1 and 3 fall on 0.5 and 1.5 and go to 1 and 2. Cutting off the fraction
    // would give 0 and 1.
    EXPECT_EQ(half.scaledRegion, IntRect(1, 1, 2, 2));
}

TEST(BlockDriverTest, RendersEveryTileOfEveryBlock)
{
    for (int tiles : {1, 4, 16}) {
        ProbeState s;
        auto out = greyImage(64, 48);
        EXPECT_EQ(runProbe(s, tiles, nullptr, 1, 20, out).code(), 0);
        // Squares of side 20 over 64 by 48 make 4 columns and 3 rows, the last ones narrower.
        EXPECT_EQ(s.blocks, 12);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(out->samplesAt<uint8_t>(x, y)[0], 7) << tiles << " " << x << "," << y;
    }
}

// The render wakes helper threads as it starts, for its first stage of
// many tasks; they wait a moment for it and leave when it takes longer to
// come, and the stage then starts threads in their place. Either way the tiles
// are shared among threads, not all left to the render's own. Each tile
// takes long enough for a woken thread to arrive before the render's own
// thread is through them.
TEST(BlockDriverTest, TheTilesRunOnSeveralThreadsAfterAQuickOrASlowSetUp)
{
    for (int setUpMs : {0, 30}) {
        ProbeState s;
        s.setUp = std::chrono::milliseconds(setUpMs);
        s.tileTime = std::chrono::milliseconds(50);
        auto out = greyImage(64, 48);
        // Two stages: with a set-up time the first only sleeps and the second fills the tiles;
        // without one, both fill.
        EXPECT_EQ(runProbe(s, 8, nullptr, 2, 0, out).code(), 0) << setUpMs;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(out->samplesAt<uint8_t>(x, y)[0], 7) << setUpMs << " ms: " << x << "," << y;
        EXPECT_GE(s.threads.size(), 2u) << setUpMs << " ms of set-up";
    }
}

// The render's threads stay with it from stage to stage, and leave when a
// stage of one task keeps them waiting too long; the stage after it starts
// threads in their place rather than count on those gone.
TEST(BlockDriverTest, TheTilesOfAStageAfterALongPauseStillRunOnSeveralThreads)
{
    ProbeState s;
    s.setUp = std::chrono::milliseconds(30);
    s.pausing = 1;
    s.tileTime = std::chrono::milliseconds(20);
    auto out = greyImage(64, 48);
    ASSERT_EQ(runProbe(s, 8, nullptr, 3, 0, out).code(), 0);
    // Confirms that the pause fell on the middle stage, between two stages of eight tiles.
    EXPECT_EQ(s.tasksPerStage, (std::vector<int>{8, 1, 8}));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(out->samplesAt<uint8_t>(x, y)[0], 7) << x << "," << y;
    EXPECT_GE(s.threadsByStage[0].size(), 2u);
    EXPECT_GE(s.threadsByStage[2].size(), 2u);
}

// With every helper thread held by other renders, the stage runs on the
// application's pool instead, still shared.
TEST(BlockDriverTest, TheTilesRunOnSeveralThreadsWhileOtherRendersHoldTheHelpers)
{
    Gathering others;
    auto hold = [&others] { others.job(); };
    size_t held = 0;
    // More threads than a render asks for; asked again until none is idle.
    for (size_t got = helperthreads::run(64, hold); got > 0; got = helperthreads::run(64, hold))
        held += got;
    // Waits until all of them are inside the job; one still on its way could otherwise turn up
    // late and count as idle.
    ASSERT_TRUE(others.waitFor(held));
    ProbeState s;
    s.tileTime = std::chrono::milliseconds(50);
    auto out = greyImage(64, 48);
    const VxResult result = runProbe(s, 8, nullptr, 2, 0, out);
    // Released before the pixel checks: a failing ASSERT leaves the test at once, while the held
    // threads still refer to the local `others`.
    others.releaseAndWait(held);
    EXPECT_EQ(result.code(), 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(out->samplesAt<uint8_t>(x, y)[0], 7) << x << "," << y;
    EXPECT_GE(s.threads.size(), 2u);
}

TEST(BlockDriverTest, RenderRectOutsideTheOutputGivesNothing)
{
    ProbeState s;
    PixelFormat f(PixelFormat::ModelGray, 1, false);
    // The render covers 64 by 48 from the origin, which this output does not touch. That is no
    // error: the code is 0 and no task runs.
    auto out = std::make_shared<VxImageBuffer>(f, IntRect(100, 100, 110, 110), 1);
    EXPECT_EQ(runProbe(s, 4, nullptr, 1, 0, out).code(), 0);
    EXPECT_EQ(s.runs.load(), 0);
}

TEST(BlockDriverTest, FailuresBecomeResultCodesInlineAndPooled)
{
    // Codes: -108 for memory that could not be had, -1 for other exceptions, 1 for an abort. In
    // the last row one task aborts and another runs out of memory, and the failure wins, so it is
    // not hidden behind a cancel.
    const struct
    {
        std::vector<Behaviour> tasks;
        int tiles;
        int expected;
    } cases[] = {
        {{Behaviour::BadAlloc}, 1, -108},
        {{Behaviour::BadAlloc}, 4, -108},
        {{Behaviour::Throw}, 1, -1},
        {{Behaviour::Fill, Behaviour::Throw}, 4, -1},
        {{Behaviour::Abort}, 1, 1},
        {{Behaviour::Fill, Behaviour::Abort}, 4, 1},
        {{Behaviour::Abort, Behaviour::BadAlloc}, 2, -108},
    };
    for (const auto& c : cases) {
        ProbeState s;
        s.perTask = c.tasks;
        EXPECT_EQ(runProbe(s, c.tiles, nullptr, 2).code(), c.expected) << c.tiles;
        // The failing stage stops the render: the second stage never starts.
        EXPECT_EQ(s.tasksPerStage.size(), 1u);
    }
}

TEST(BlockDriverTest, CancelledBeforeTheRenderRunsNoStage)
{
    auto delegate = std::make_shared<ProgressAbortDelegate>();
    delegate->abort();
    ProbeState s;
    EXPECT_EQ(runProbe(s, 4, delegate, 2, 20).code(), 1);
    // The first stage of the first block still makes its tasks; the cancel is noticed after that,
    // and neither the second stage nor another block follows.
    EXPECT_EQ(s.tasksPerStage.size(), 1u);
}

TEST(BlockDriverTest, CancelledDuringTheRenderStopsLaterBlocks)
{
    auto delegate = std::make_shared<ProgressAbortDelegate>();
    ProbeState s;
    // One tile for each of twelve blocks; the first block's task cancels the render, so one
    // createTasks call is all there is.
    s.perTask = {Behaviour::WaitForAbort};
    EXPECT_EQ(runProbe(s, 1, delegate, 1, 20).code(), 1);
    EXPECT_EQ(s.tasksPerStage.size(), 1u);
}

TEST(BlockDriverTest, ProgressNeverDecreases)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    ProbeState s;
    EXPECT_EQ(runProbe(s, 16, delegate, 2, 16).code(), 0);
    ASSERT_FALSE(delegate->values.empty());
    for (size_t i = 1; i < delegate->values.size(); ++i)
        ASSERT_GE(delegate->values[i], delegate->values[i - 1]) << i;
    // Progress is put together from many small shares, so the sum may pass 1 by a rounding error.
    EXPECT_LE(delegate->values.back(), 1.0 + 1e-6);
    EXPECT_GT(delegate->values.back(), 0.9);
}

TEST(BlockDriverTest, EmptyImageRectangleRendersNothing)
{
    ProbeState s;
    // Image and region are both empty while the work rectangle is not; the render ends with code 0
    // before any task runs.
    EXPECT_EQ(runProbe(s, 4, nullptr, 1, 0, nullptr, IntRect(), IntRect(0, 0, 8, 8), IntRect()).code(), 0);
    EXPECT_EQ(s.runs.load(), 0);
}
