#pragma once

#include "base/qt/VxThread.h"

#include <atomic>

// The single pruning worker of the media cache.
class PruneCache : public VxThread
{
    Q_OBJECT
public:
    PruneCache() = default;

    std::atomic<bool> pruning{false};

public slots:
    void process() override;
};
