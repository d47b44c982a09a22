#include "render/pipeline/HelperThreads.h"

#include "ThreadGathering.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A job returns before its thread parks again: asks until all are back,
// letting each short wave go at once.
std::unique_ptr<Gathering> gatherWhenParked(size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        auto gathering = std::make_unique<Gathering>();
        Gathering* g = gathering.get();
        const size_t got = helperthreads::run(count, [g] { g->job(); });
        if (got == count || std::chrono::steady_clock::now() > end)
            return gathering;
        g->waitFor(got);
        g->releaseAndWait(got);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// Every thread of a wave is woken, down to the leaves of its tree, and runs
// the job at the same time as the others; the threads park again and the
// next wave finds them, with no thread made beyond the most ever asked for.
// Past the fan-out twice over, so threads woken by woken threads are among
// them.
TEST(HelperThreads, WakesEveryThreadAskedForAndParksThemForTheNextRender)
{
    const size_t count = 3 * helperthreads::kFanOut * helperthreads::kFanOut + 2;
    const size_t made = std::max(count, helperthreads::threadsMade());
    Gathering first;
    ASSERT_EQ(helperthreads::run(count, [&first] { first.job(); }), count);
    ASSERT_TRUE(first.waitFor(count)) << first.arrived << " of " << count << " threads ran the job";
    EXPECT_EQ(first.threads.size(), count);
    EXPECT_EQ(first.threads.count(std::this_thread::get_id()), 0u);
    first.releaseAndWait(count);

    std::unique_ptr<Gathering> second = gatherWhenParked(count);
    ASSERT_TRUE(second->waitFor(count)) << second->arrived << " of " << count << " threads ran the job again";
    second->releaseAndWait(count);
    EXPECT_EQ(helperthreads::threadsMade(), made);
    EXPECT_EQ(helperthreads::run(0, [] {}), 0u);
}

// A forked child has none of its parent's threads: it gets none rather than
// waiting for threads that do not exist there.
TEST(HelperThreads, AForkedChildGetsNone)
{
    Gathering warm;
    helperthreads::run(2, [&warm] { warm.job(); });
    warm.waitFor(2);
    warm.releaseAndWait(2);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        _exit(helperthreads::run(2, [] {}) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
