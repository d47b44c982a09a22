#pragma once

#include "base/qt/VxThread.h"
#include "library/cache/MediaCacheJobEntry.h"

#include <atomic>
#include <functional>
#include <memory>

class ImageMediaItem;

// A media-cache render worker: runs one job per start on its pool thread and
// reports through complete(), which reaches the cache as a queued call.
class LoadAndResize : public VxThread
{
    Q_OBJECT
public:
    // busy counts the workers between dispatch and the end of process(), so
    // the cache can wait for them before it goes away.
    explicit LoadAndResize(std::shared_ptr<std::atomic<int>> busy)
        : m_busy(std::move(busy))
    {
    }

    // Load, scale, render and convert one request; empty when no image
    // resulted (aborted, or a failed export). beforeRender, when given, runs
    // once the picture is read and before the look is rendered.
    static std::shared_ptr<VxImageBuffer> ProcessJob(std::shared_ptr<ImageMediaItem> item,
                                                     const MediaCacheRequest& request,
                                                     std::shared_ptr<ProgressAbortDelegate> delegate,
                                                     const std::function<void()>& beforeRender = {});

    MediaCacheJobEntry job;

signals:
    void complete(MediaCacheJobEntry entry, std::shared_ptr<VxImageBuffer> result);

public slots:
    void process() override;

private:
    std::shared_ptr<std::atomic<int>> m_busy;
};
