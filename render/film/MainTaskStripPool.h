#pragma once

#include "base/core/IntRect.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// The strips of the tiles of one main stage, shared by its tasks. A task
// takes its own tile's strips from the top; once its tile is done it helps
// the tiles still at work from their bottoms, so a task that ran on a busy
// core does not hold up the whole stage. Only looks whose passes work pixel
// by pixel share strips: which thread renders a strip changes nothing.
class MainTaskStripPool
{
public:
    explicit MainTaskStripPool(size_t tileCount);

    // The strips of one tile, given by its task when it starts.
    void publish(size_t tile, const std::vector<IntRect>& strips);
    // The next strip of `tile` from the top; false when none is left.
    bool takeOwn(size_t tile, IntRect& strip);
    // The last strip of the tile with the most left; false when no tile
    // published so far has any left.
    bool takeAny(IntRect& strip);

private:
    std::mutex m_lock;
    std::vector<std::deque<IntRect>> m_strips;
};
