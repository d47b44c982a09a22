/*
 * Adds up elapsed nanoseconds: a finished run is folded into the accumulated count, and a running
 * one is measured against its start count when asked. No call resumes a stopped watch; restart
 * begins again from zero.
 */
#include "base/core/Stopwatch.h"

#include <time.h>

int64_t Stopwatch::counter()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
    return int64_t(ts.tv_sec) * 1000000000 + int64_t(ts.tv_nsec);
}

int64_t Stopwatch::counterFrequency()
{
    return 1000000000;
}

Stopwatch::Stopwatch()
    : m_ticksPerMillisecond(ticksPerMillisecondFor(counterFrequency()))
{
}

void Stopwatch::restart()
{
    m_accumulatedCount = 0;
    m_startCount = counter();
    m_running = true;
}

void Stopwatch::stop()
{
    // A second stop must not add the same run again.
    if (!m_running)
        return;
    m_accumulatedCount += counter() - m_startCount;
    m_running = false;
}

int64_t Stopwatch::elapsedTicks() const
{
    return m_accumulatedCount + (m_running ? counter() - m_startCount : 0);
}

int64_t Stopwatch::elapsedMilliseconds() const
{
    if (m_ticksPerMillisecond == 0)
        return 0;
    // Division truncates, so 1999999 ticks read as 1 ms.
    return elapsedTicks() / m_ticksPerMillisecond;
}
