#include "render/film/MainTaskPhasePool.h"

#include "base/core/ProgressUpdateSink.h"

#include <algorithm>

MainTaskPhasePool::MainTaskPhasePool(size_t taskCount)
    : m_taskCount(taskCount)
{
}

void MainTaskPhasePool::taskStarted()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_started;
}

void MainTaskPhasePool::taskFinished()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_finished;
    }
    m_changed.notify_all();
}

void MainTaskPhasePool::finishStrip(Phase& phase, std::exception_ptr error)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (error && !phase.error)
            phase.error = error;
        --phase.unfinished;
    }
    m_changed.notify_all();
}

void MainTaskPhasePool::runPhase(const std::vector<IntRect>& strips, ProgressUpdateSink& progress,
                                 const std::function<void(const IntRect&)>& render)
{
    Phase phase;
    phase.strips = strips;
    phase.back = strips.size();
    phase.unfinished = strips.size();
    phase.render = &render;
    if (strips.size() > 1) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_open.push_back(&phase);
        }
        m_changed.notify_all();
    }
    const double n = double(strips.size());
    size_t mine = 0;
    for (;;) {
        IntRect strip;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (phase.front >= phase.back || phase.error)
                break;
            strip = phase.strips[phase.front++];
        }
        std::exception_ptr error;
        try {
            render(strip);
        } catch (...) {
            error = std::current_exception();
        }
        finishStrip(phase, error);
        progress.update(std::min(1.0, double(++mine) / n));
    }
    // The phase lives on this stack: no helper may still hold it. Strips
    // nobody took (after a failure) are given up.
    std::unique_lock<std::mutex> lock(m_lock);
    m_open.remove(&phase);
    phase.unfinished -= phase.back - phase.front;
    phase.back = phase.front;
    m_changed.wait(lock, [&phase] { return phase.unfinished == 0; });
    lock.unlock();
    if (phase.error)
        std::rethrow_exception(phase.error);
    progress.update(1.0);
}

void MainTaskPhasePool::helpOthers()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        Phase* fullest = nullptr;
        for (Phase* phase : m_open) {
            if (phase->front < phase->back && !phase->error &&
                (!fullest || phase->back - phase->front > fullest->back - fullest->front))
                fullest = phase;
        }
        if (fullest) {
            const IntRect strip = fullest->strips[--fullest->back];
            lock.unlock();
            std::exception_ptr error;
            try {
                (*fullest->render)(strip);
            } catch (...) {
                error = std::current_exception();
            }
            finishStrip(*fullest, error);
            lock.lock();
            continue;
        }
        if (m_finished >= m_taskCount || m_started < m_taskCount)
            return;
        m_changed.wait(lock);
    }
}
