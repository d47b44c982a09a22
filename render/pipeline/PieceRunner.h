#pragma once

#include "base/core/IntRect.h"

#include <cstddef>
#include <functional>

// Runs the independent pieces of one step of a pass that reads neighbours:
// on the calling thread and, where the render has threads to spare, on
// those too. A piece gives the same pixels whichever thread runs it, so the
// output does not depend on how the work was shared. Returns once every
// piece is done, rethrowing the first exception a piece threw.
class PieceRunner
{
public:
    virtual ~PieceRunner() = default;
    virtual void run(size_t count, const std::function<void(size_t)>& piece) = 0;
    // Threads that may run pieces at once, the calling one included.
    virtual size_t threads() const = 0;
};

// The calling thread alone, one piece after the other.
PieceRunner& serialPieces();

// `area` cut into bands of whole rows, each a multiple of `step` rows but
// the last, `work` run over each. One band (the area) on one thread; enough
// for every thread to take several otherwise, so a thread held up by the
// machine delays the step by little.
void forEachRowBand(PieceRunner& runner, const IntRect& area, int step,
                    const std::function<void(const IntRect&)>& work);
// [0, count) cut into runs whose first index is a multiple of `step`, `work`
// run over each [first, end), as forEachRowBand cuts rows.
void forEachRun(PieceRunner& runner, long count, long step, const std::function<void(long, long)>& work);
