#pragma once

#include "base/core/IntRect.h"
#include "render/pipeline/PieceRunner.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
// give the same pixels whichever thread renders a strip. The steps of the
// passes that read neighbours are shared the same way, piece by piece.
class MainTaskPhasePool : public PieceRunner
{
public:
    // `taskCount` tasks with tiles, and `helperCount` that only help them.
    explicit MainTaskPhasePool(size_t taskCount, size_t helperCount = 0);

    // Every task with a tile says when it starts and when its tile is done
    // (also when it failed), so helpers know whether more work can come.
    void taskStarted();
    void taskFinished();

    // Renders `strips` through `render`, with help; reports to `progress`
    // after each strip this task rendered. Returns once every strip is done,
    // rethrowing the first exception a strip threw.
    void runPhase(const std::vector<IntRect>& strips, ProgressUpdateSink& progress,
                  const std::function<void(const IntRect&)>& render);
    // The pieces of a step, with help; no progress reports.
    void run(size_t count, const std::function<void(size_t)>& piece) override;
    size_t threads() const override { return m_taskCount + m_helperCount; }

    // Helps the tasks' phases until every task with a tile is done. Waits
    // for new phases while every such task is running; for one that has not
    // started only a moment, as it may be queued for this thread.
    void helpOthers();

private:
    struct Phase
    {
        size_t front = 0;
        size_t back = 0;
        size_t unfinished = 0;
        const std::function<void(size_t)>* render = nullptr;
        std::exception_ptr error;
        // Set with the last piece's end, for an owner that polls.
        std::atomic<bool> done{false};
    };

    // Renders pieces 0..count-1 through `render`, calling `done` with the
    // number this task rendered after each.
    void runPieces(size_t count, const std::function<void(size_t)>& render, const std::function<void(size_t)>& done);
    void finishStrip(Phase& phase, std::exception_ptr error);

    const size_t m_taskCount;
    const size_t m_helperCount;
    size_t m_started = 0;
    size_t m_finished = 0;
    std::mutex m_lock;
    // New phases and finished tasks (helpers wait on it); phases whose last
    // piece is done (their owners wait on it).
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::list<Phase*> m_open;
    // Counts phases opened and tasks started or finished, for helpers that
    // poll before they sleep.
    std::atomic<uint64_t> m_events{0};
};
