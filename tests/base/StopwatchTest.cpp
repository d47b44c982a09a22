/*
 * Checks with real sleeps that restart drops earlier time and stop freezes the count; the bounds
 * leave some room for rounding and scheduling delays.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/core/Stopwatch.h"

TEST(Stopwatch, RestartDiscardsEarlierTime)
{
    Stopwatch w;
    EXPECT_FALSE(w.isRunning());
    EXPECT_EQ(w.elapsedTicks(), 0);
    EXPECT_EQ(w.ticksPerMillisecond(), 1000000);
    w.restart();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(w.elapsedMilliseconds(), 29);
    w.restart();
    EXPECT_TRUE(w.isRunning());
    EXPECT_LT(w.elapsedMilliseconds(), 25);
    w.stop();
    const int64_t stopped = w.elapsedTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(w.elapsedTicks(), stopped);
    // Takes ticks per second and rounds down: 3579545 / 1000 gives 3579, and 999 gives 0.
    EXPECT_EQ(Stopwatch::ticksPerMillisecondFor(999), 0);
    EXPECT_EQ(Stopwatch::ticksPerMillisecondFor(3579545), 3579);
}
