/*
 * Turns per-block fractions into one render-wide value: the constructor fixes each block's share,
 * update scales within the current block, and advanceBlock moves that share into the finished sum.
 * With areas 300 and 100, half of the second block reports 0.75 + 0.5 * 0.25 = 0.875.
 */
#include "render/pipeline/RenderInBlocksProgress.h"

#include <algorithm>

RenderInBlocksProgress::RenderInBlocksProgress(const std::vector<IntRect>& blocks, ProgressUpdateSink* target)
    : m_target(target)
    , m_blockCount(static_cast<int32_t>(blocks.size()))
{
    // Areas in 64 bits: a block of 50000 x 50000 overflows 32-bit products.
    std::vector<double> areas;
    areas.reserve(blocks.size());
    double sum = 0.0;
    for (const IntRect& b : blocks) {
        const int64_t w = b.isEmpty() ? 0 : int64_t(b.right) - b.left;
        const int64_t h = b.isEmpty() ? 0 : int64_t(b.bottom) - b.top;
        areas.push_back(double(w * h));
        sum += areas.back();
    }
    m_weights.reserve(blocks.size());
    for (double a : areas) {
        // Blocks of no area at all share the progress equally.
        m_weights.push_back(sum > 0.0 ? float(a / sum) : 1.0f / float(blocks.size()));
    }
}

void RenderInBlocksProgress::update(double fraction)
{
    // Reports arriving after the last advanceBlock are dropped, since no weight belongs to that
    // index.
    if (m_currentBlock < 0 || m_currentBlock >= m_blockCount)
        return;
    float p = float(fraction) * m_weights[m_currentBlock] + m_done;
    std::lock_guard<std::mutex> guard(m_lock);
    p = std::max(p, m_lastReported);
    m_lastReported = p;
    if (m_target)
        m_target->update(double(p));
}

void RenderInBlocksProgress::advanceBlock()
{
    // Rounded float weights can add up to slightly more than 1, hence the cap.
    if (m_currentBlock < m_blockCount)
        m_done = std::min(1.0f, m_done + m_weights[m_currentBlock]);
    ++m_currentBlock;
}
