#pragma once

#include "base/core/IntRect.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

class ProgressUpdateSink;

// The strips of pointwise passes that the tiles of one main stage render
// around the passes that read neighbours, shared by the stage's tasks. A
// task renders its own phase's strips from the top; tasks done with their
// own tiles render them from the bottom, so a tile whose task started late
// or ran on a busy core does not hold up the whole stage. Pointwise passes
// give the same pixels whichever thread renders a strip.
class MainTaskPhasePool
{
public:
    explicit MainTaskPhasePool(size_t taskCount);

    // Every task of the stage says when it starts and when its tile is done
    // (also when it failed), so helpers know whether more work can come.
    void taskStarted();
    void taskFinished();

    // Renders `strips` through `render`, with help; reports to `progress`
    // after each strip this task rendered. Returns once every strip is done,
    // rethrowing the first exception a strip threw.
    void runPhase(const std::vector<IntRect>& strips, ProgressUpdateSink& progress,
                  const std::function<void(const IntRect&)>& render);

    // Helps the other tasks' phases until every task is done. Waits for new
    // phases only while every task is running: a task still queued for a
    // thread may need this one's.
    void helpOthers();

private:
    struct Phase
    {
        std::vector<IntRect> strips;
        size_t front = 0;
        size_t back = 0;
        size_t unfinished = 0;
        const std::function<void(const IntRect&)>* render = nullptr;
        std::exception_ptr error;
    };

    void finishStrip(Phase& phase, std::exception_ptr error);

    const size_t m_taskCount;
    size_t m_started = 0;
    size_t m_finished = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::list<Phase*> m_open;
};
