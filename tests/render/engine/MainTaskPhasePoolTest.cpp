// The strips of a tile's pointwise phase are rendered once each, by its own
// task from the top and by finished tasks from the bottom; failures reach the
// tile's task, and a helper never waits for work while a task is still
// queued for a thread.

#include "base/core/ProgressUpdateSink.h"
#include "render/film/MainTaskPhasePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

struct Recorder : ProgressUpdateSink
{
    double last = 0.0;
    void update(double v) override { last = v; }
};

std::vector<IntRect> rows(int count)
{
    std::vector<IntRect> strips;
    for (int i = 0; i < count; ++i)
        strips.emplace_back(0, i, 8, i + 1);
    return strips;
}

} // namespace

TEST(MainTaskPhasePool, AFinishedTaskRendersTheBottomStripsOfABusyOne)
{
    MainTaskPhasePool pool(2);
    pool.taskStarted();
    pool.taskStarted();
    std::mutex lock;
    std::map<int, std::thread::id> renderedBy;
    std::promise<void> helped;
    std::shared_future<void> helpedDone = helped.get_future().share();
    std::promise<void> ownerStarted;
    std::shared_future<void> ownerStartedDone = ownerStarted.get_future().share();
    const std::thread::id owner = std::this_thread::get_id();
    // The owner's first strip waits until the helper has taken the last one,
    // and the helper's first strip waits until the owner has begun, so a
    // descheduled owner cannot leave every strip to the helper.
    const std::function<void(const IntRect&)> render = [&](const IntRect& strip) {
        {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_EQ(renderedBy.count(strip.top), 0u) << "strip " << strip.top << " twice";
            renderedBy[strip.top] = std::this_thread::get_id();
        }
        if (std::this_thread::get_id() != owner && strip.top == 5) {
            helped.set_value();
            EXPECT_EQ(ownerStartedDone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        }
        if (std::this_thread::get_id() == owner && strip.top == 0) {
            ownerStarted.set_value();
            EXPECT_EQ(helpedDone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        }
    };
    std::thread helper([&] {
        pool.taskFinished();
        pool.helpOthers();
    });
    Recorder progress;
    pool.runPhase(rows(6), progress, render);
    pool.taskFinished();
    helper.join(); // returns once every task is finished
    ASSERT_EQ(renderedBy.size(), 6u);
    EXPECT_EQ(renderedBy[0], owner);
    EXPECT_NE(renderedBy[5], owner);
    EXPECT_EQ(progress.last, 1.0);
}

TEST(MainTaskPhasePool, ManyTasksRenderEveryStripOnce)
{
    const int tasks = 6;
    MainTaskPhasePool pool(tasks);
    std::atomic<int> counts[tasks][3][40] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < tasks; ++t) {
        threads.emplace_back([&, t] {
            pool.taskStarted();
            Recorder progress;
            // Uneven work: some tasks have more and longer phases.
            for (int phase = 0; phase < 3; ++phase) {
                const std::function<void(const IntRect&)> render = [&, t, phase](const IntRect& strip) {
                    ++counts[t][phase][strip.top];
                    if (t == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(300));
                };
                pool.runPhase(rows(t == 0 ? 40 : 5 + t), progress, render);
            }
            pool.taskFinished();
            pool.helpOthers();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < tasks; ++t)
        for (int phase = 0; phase < 3; ++phase)
            for (int row = 0; row < (t == 0 ? 40 : 5 + t); ++row)
                EXPECT_EQ(counts[t][phase][row].load(), 1) << t << " " << phase << " " << row;
}

TEST(MainTaskPhasePool, AFailedStripReachesTheTileTaskAfterItsHelpersAreDone)
{
    MainTaskPhasePool pool(2);
    pool.taskStarted();
    pool.taskStarted();
    std::atomic<int> running{0};
    std::atomic<bool> helperStarted{false};
    const std::thread::id owner = std::this_thread::get_id();
    const std::function<void(const IntRect&)> render = [&](const IntRect& strip) {
        ++running;
        if (std::this_thread::get_id() != owner) {
            helperStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            --running;
            if (strip.top == 9)
                throw std::runtime_error("strip failed");
            return;
        }
        // Let the helper take the last strip before the owner goes on.
        while (!helperStarted)
            std::this_thread::yield();
        --running;
    };
    std::thread helper([&] {
        pool.taskFinished();
        pool.helpOthers();
    });
    Recorder progress;
    EXPECT_THROW(pool.runPhase(rows(10), progress, render), std::runtime_error);
    // No strip of the phase is still being rendered once it returns.
    EXPECT_EQ(running.load(), 0);
    pool.taskFinished();
    helper.join();
}

TEST(MainTaskPhasePool, AHelperDoesNotWaitWhileATaskIsStillQueued)
{
    // Three tasks, only two started: the third may need this thread.
    MainTaskPhasePool pool(3);
    pool.taskStarted();
    pool.taskStarted();
    pool.taskFinished();
    auto done = std::async(std::launch::async, [&] { pool.helpOthers(); });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Every task started: the helper waits until the last one ends.
    pool.taskStarted();
    auto waiting = std::async(std::launch::async, [&] { pool.helpOthers(); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    pool.taskFinished();
    pool.taskFinished();
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}
