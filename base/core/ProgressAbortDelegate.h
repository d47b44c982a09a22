#pragma once

#include "base/core/AbortTester.h"
#include "base/core/ProgressUpdateSink.h"

#include <atomic>

// One per media-cache or export job, held by shared pointer; cancelling the
// job sets the flag and the next throwIfAborted inside the render throws.
// Subclasses that show progress override update only.
class ProgressAbortDelegate : public AbortTester, public ProgressUpdateSink
{
public:
    ProgressAbortDelegate() = default;
    ~ProgressAbortDelegate() override;

    bool isAborted() override { return aborted.load(std::memory_order_relaxed); }
    void update(double) override { }
    void abort() { aborted.store(true, std::memory_order_relaxed); }

    // Only ever goes from false to true.
    std::atomic<bool> aborted{false};
};
