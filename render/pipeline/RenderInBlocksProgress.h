#pragma once

#include "base/core/IntRect.h"
#include "base/core/ProgressUpdateSink.h"

#include <mutex>
#include <cstdint>
#include <vector>

// Progress of one render, weighted by block area. Several tasks of a stage
// report through it at once; the forwarded value never decreases.
class RenderInBlocksProgress : public ProgressUpdateSink
{
public:
    RenderInBlocksProgress(const std::vector<IntRect>& blocks, ProgressUpdateSink* target);

    void update(double fraction) override;
    // Called by the driver between blocks, when no task runs.
    void advanceBlock();

    const std::vector<float>& weights() const { return m_weights; }
    int32_t currentBlock() const { return m_currentBlock; }
    float done() const { return m_done; }
    float lastReported() const { return m_lastReported; }

private:
    ProgressUpdateSink* m_target;
    int32_t m_blockCount;
    int32_t m_currentBlock = 0;
    std::vector<float> m_weights;
    float m_done = 0.0f;
    float m_lastReported = 0.0f;
    // Held only for the read-maximum-write and the forward, so concurrent
    // tasks cannot deliver their values out of order.
    std::mutex m_lock;
};
