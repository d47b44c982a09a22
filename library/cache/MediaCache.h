#pragma once

#include "library/cache/CacheEntry.h"
#include "library/cache/MediaCacheJobEntry.h"
#include "library/cache/RequestServer.h"

#include "base/core/PixelFormat.h"
#include "imageio/ColorManager.h"
#include "imageio/ImageIO2.h"

#include <QHash>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

class LoadAndResize;
class PruneCache;

// The process-wide image cache and render server. Queue state lives on the
// GUI thread; the image store is shared with the workers under the cache
// lock.
class MediaCache : public RequestServer
{
    Q_OBJECT
public:
    static constexpr int64_t kHighWaterMark = 112066560;
    static constexpr int64_t kPruneTarget = 36981964;
    static constexpr int64_t kTextureStoreLimit = 16809984;

    static MediaCache* instance();

    bool AddRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client, QVariant tag,
                    std::shared_ptr<ProgressAbortDelegate> delegate = nullptr);

    void ClientDestroyed(RequestClient* client) override;
    void CancelRequests(RequestClient* client) override;
    void CancelRequest(RequestClient* client, QVariant tag) override;
    bool IsRequestRunning(RequestClient* client, QVariant tag) override;

    void CancelAll();
    void Resume();
    // True while a running job has not been cancelled. A cancelled job
    // delivers nothing, so nobody waits for its completion to come back
    // (a quit waiting inside the delivery of an event may never see it);
    // its worker finishes on its own, and shutdown waits for that.
    bool IsBusy() const;

    // Image store, used by the workers and the pruner.
    void LoadImageCached(MediaItemPtr item, const IntRect& loadRect, const IntRect& extent, int kind,
                         std::shared_ptr<VxImageBuffer>& image, std::shared_ptr<VxImageBuffer>& mask,
                         std::shared_ptr<ProgressAbortDelegate> delegate);
    void Prune();
    // Drops every picture kept of the item (its variants and the current
    // preview source), so the next request reads it again.
    void ForgetImage(int cacheId);
    // Why the last read of a cache id failed (code 0 when it did not, or when
    // nothing was read yet): the exporter names it when a file cannot be read.
    ReadImageResult LastReadFailure(int cacheId) const;
    std::shared_ptr<VxImageBuffer> GetBestCachedImage(MediaItemPtr item, const MediaCacheRequest& request);
    bool GetTexture(const QString& name, const int size[2], std::shared_ptr<VxImageBuffer>& image);

    int64_t totalByteCount() const { return m_totalBytes.load(); }
    int workerCount() const { return m_workerCount; }
    // Position a new kind-2, -4 or -6 job takes among the pending kinds.
    static int queuePosition(const QList<int>& pendingKinds);

    // Exports render one at a time, in the order they started: a worker calls
    // these around an export's render, after reading its file. Once the turn
    // is taken the next export may start reading, so one image is written
    // while the next renders and the one after is read, and never more are
    // in flight, however long the batch.
    void beginExportRender(quint64 exportNumber);
    void endExportRender();

    // Aborts every job and waits until no worker runs; afterwards nothing is
    // dispatched. Called at application quit, and by the destructor.
    void shutdown();

signals:
    // Raised on a worker thread; heard on the GUI thread, where the message
    // service is read and called.
    void outOfMemoryReported();

public slots:
    void ProcessQueue();
    void LoadResizeAndProcessDone(const MediaCacheJobEntry& entry, const std::shared_ptr<VxImageBuffer>& result);
    void launchCachePrune();

private:
    MediaCache();
    ~MediaCache() override;

    void fetchImage(MediaItemPtr item, const IntRect& loadRect, const IntRect& extent, int kind,
                    std::shared_ptr<VxImageBuffer>& image, std::shared_ptr<VxImageBuffer>& mask,
                    std::shared_ptr<ProgressAbortDelegate> delegate);
    void recordReadResult(int cacheId, const ReadImageResult& result);
    void showOutOfMemoryMessage();
    void onOutOfMemoryReported();
    // The export's worker took its render turn: the next may start reading.
    Q_INVOKABLE void exportReadFinished(quint64 exportNumber);
    void storeVariant(int cacheId, const IntRect& loadRect, const IntRect& extent, std::shared_ptr<VxImageBuffer> image,
                      std::shared_ptr<VxImageBuffer> mask);
    bool lookUpVariant(int cacheId, const IntRect& loadRect, const IntRect* extent,
                       std::shared_ptr<VxImageBuffer>& image, std::shared_ptr<VxImageBuffer>& mask);
    int textureId(const QString& name);

    QList<MediaCacheJobEntry> m_pendingJobs;
    QList<MediaCacheJobEntry> m_runningJobs;
    QList<LoadAndResize*> m_idleWorkers;
    QList<LoadAndResize*> m_allWorkers;
    int m_workerCount = 0;
    std::shared_ptr<std::atomic<int>> m_busyWorkers = std::make_shared<std::atomic<int>>(0);
    bool m_paused = false;
    // The export reading its file now (its number), 0 when none is: the
    // next one starts once this one renders or ends.
    quint64 m_exportReading = 0;
    quint64 m_exportsStarted = 0;
    std::mutex m_exportRenderLock;
    std::condition_variable m_exportRenderFree;
    bool m_exportRendering = false;
    bool m_previewRunning = false;
    bool m_shutDown = false;

    // Standard locks rather than Qt's, so race checkers see them too.
    mutable std::shared_timed_mutex m_cacheLock;
    MediaItemPtr m_currentItem;
    std::shared_ptr<VxImageBuffer> m_currentImage;
    std::shared_ptr<VxImageBuffer> m_currentMask;
    QHash<int, CacheEntry> m_images;
    QHash<int, ReadImageResult> m_readFailures;
    std::atomic<int64_t> m_totalBytes{0};
    PruneCache* m_pruner = nullptr;

    std::shared_mutex m_textureLock;
    QHash<QString, int> m_textureIds;
};

// Output format and profile for delivering an image of the given format:
// every kind but export is converted for the monitor.
void setUpDisplayConversion(const PixelFormat& source, const MediaCacheRequest& request, PixelFormat& format,
                            std::shared_ptr<ColorManager::ColorProfileWrapper>& profile);

// The file a texture name from a setting document stands for: a bare file
// name inside the factory or the user textures folder; empty otherwise.
QString resolveTexturePath(const QString& name);

// Sets every byte of an image's rows (padding included) to value.
void clearImage(VxImageBuffer& image, unsigned char value = 0);

// The built-in 128 x 128 picture shown for unreadable images.
std::shared_ptr<VxImageBuffer> readPlaceholderImage();
