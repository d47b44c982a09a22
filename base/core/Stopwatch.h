#pragma once

#include <cstdint>

// Measures time in ticks of the monotonic clock (nanoseconds).
class Stopwatch
{
public:
    Stopwatch();

    // Forgets the time measured so far and counts from now.
    void restart();
    void stop();
    bool isRunning() const { return m_running; }
    int64_t elapsedTicks() const;
    // Ticks gathered so far in whole milliseconds; 0 when the clock counts
    // fewer than 1000 ticks a second.
    int64_t elapsedMilliseconds() const;
    int64_t ticksPerMillisecond() const { return m_ticksPerMillisecond; }

    static int64_t ticksPerMillisecondFor(int64_t ticksPerSecond) { return ticksPerSecond / 1000; }
    static int64_t counter();
    static int64_t counterFrequency();

private:
    bool m_running = false;
    int64_t m_startCount = 0;
    int64_t m_accumulatedCount = 0;
    int64_t m_ticksPerMillisecond = 0;
};
