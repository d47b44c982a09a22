#include "render/film/MainTaskPhasePool.h"

#include "base/core/ProgressUpdateSink.h"
#include "render/pipeline/SpinWait.h"

#include <algorithm>
#include <chrono>

namespace {

// How long a helper waits for a task that has not started: the task may be
// about to start on a thread it was just given, or be queued behind this
// helper's thread, which it then gets back.
constexpr std::chrono::milliseconds kStartGrace(50);

// How long a thread out of pieces polls before it sleeps: it waits for the
// last pieces of its step, which take up to a piece's time (most of a
// millisecond in a long step), and then for the next step, which usually
// opens within microseconds. Asleep, it would run only some 100 µs after the
// next step woke it on a virtual machine, a step of the render lost by each
// of the render's threads.
constexpr std::chrono::microseconds kSpin(1000);

} // namespace

MainTaskPhasePool::MainTaskPhasePool(size_t taskCount, size_t helperCount)
    : m_taskCount(taskCount)
    , m_helperCount(helperCount)
{
}

void MainTaskPhasePool::taskStarted()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_started;
        m_events.fetch_add(1, std::memory_order_release);
    }
    m_work.notify_all();
}

void MainTaskPhasePool::taskFinished()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_finished;
        m_events.fetch_add(1, std::memory_order_release);
    }
    m_work.notify_all();
}

void MainTaskPhasePool::finishStrip(Phase& phase, std::exception_ptr error)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (error && !phase.error)
            phase.error = error;
        last = --phase.unfinished == 0;
        if (last)
            phase.done.store(true, std::memory_order_release);
    }
    // Only the phase's owner waits for its end; waking the helpers at every
    // piece would have them all queue at the lock for nothing.
    if (last)
        m_done.notify_all();
}

void MainTaskPhasePool::runPhase(const std::vector<IntRect>& strips, ProgressUpdateSink& progress,
                                 const std::function<void(const IntRect&)>& render)
{
    const double n = double(strips.size());
    runPieces(
        strips.size(), [&](size_t i) { render(strips[i]); },
        [&](size_t mine) { progress.update(std::min(1.0, double(mine) / n)); });
    progress.update(1.0);
}

void MainTaskPhasePool::run(size_t count, const std::function<void(size_t)>& piece)
{
    runPieces(count, piece, [](size_t) {});
}

void MainTaskPhasePool::runPieces(size_t count, const std::function<void(size_t)>& render,
                                  const std::function<void(size_t)>& done)
{
    Phase phase;
    phase.back = count;
    phase.unfinished = count;
    phase.render = &render;
    if (count > 1) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_open.push_back(&phase);
            m_events.fetch_add(1, std::memory_order_release);
        }
        m_work.notify_all();
    }
    size_t mine = 0;
    for (;;) {
        size_t piece = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (phase.front >= phase.back || phase.error)
                break;
            piece = phase.front++;
        }
        std::exception_ptr error;
        try {
            render(piece);
        } catch (...) {
            error = std::current_exception();
        }
        finishStrip(phase, error);
        done(++mine);
    }
    // The phase lives on this stack: no helper may still hold it. Pieces
    // nobody took (after a failure) are given up.
    std::unique_lock<std::mutex> lock(m_lock);
    m_open.remove(&phase);
    phase.unfinished -= phase.back - phase.front;
    phase.back = phase.front;
    if (phase.unfinished > 0) {
        // The last pieces are on helpers and end within a piece's time.
        lock.unlock();
        spinUntil([&phase] { return phase.done.load(std::memory_order_acquire); }, kSpin);
        lock.lock();
    }
    m_done.wait(lock, [&phase] { return phase.unfinished == 0; });
    lock.unlock();
    if (phase.error)
        std::rethrow_exception(phase.error);
}

void MainTaskPhasePool::helpOthers()
{
    std::unique_lock<std::mutex> lock(m_lock);
    auto fullestPhase = [this] {
        Phase* fullest = nullptr;
        for (Phase* phase : m_open) {
            if (phase->front < phase->back && !phase->error &&
                (!fullest || phase->back - phase->front > fullest->back - fullest->front))
                fullest = phase;
        }
        return fullest;
    };
    for (;;) {
        if (Phase* fullest = fullestPhase()) {
            const size_t piece = --fullest->back;
            lock.unlock();
            std::exception_ptr error;
            try {
                (*fullest->render)(piece);
            } catch (...) {
                error = std::current_exception();
            }
            finishStrip(*fullest, error);
            lock.lock();
            continue;
        }
        if (m_finished >= m_taskCount)
            return;
        if (m_started < m_taskCount) {
            const size_t started = m_started;
            if (!m_work.wait_for(lock, kStartGrace,
                                 [&] { return m_started != started || m_finished >= m_taskCount || fullestPhase(); }))
                return;
            continue;
        }
        const uint64_t seen = m_events.load(std::memory_order_relaxed);
        lock.unlock();
        const bool changed = spinUntil([&] { return m_events.load(std::memory_order_acquire) != seen; }, kSpin);
        lock.lock();
        if (!changed)
            m_work.wait(lock, [&] { return m_events.load(std::memory_order_relaxed) != seen; });
    }
}
