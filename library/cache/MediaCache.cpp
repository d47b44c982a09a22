/*
 * Schedules image requests onto a fixed set of workers and keeps the loaded pictures in a store of
 * limited size. AddRequest queues a job, ProcessQueue gives it to an idle worker, and
 * LoadResizeAndProcessDone delivers the result and looks for the next job. Meanwhile the workers
 * come back in through LoadImageCached, which answers from the store or reads the file and stores
 * the result. The queue, the running list and the idle list have no lock and belong to the cache's
 * own thread; workers reach them through queued calls. m_cacheLock guards the stored images, the
 * read failures and the preview slot, while texture ids and the export turn have locks of their
 * own.
 */
#include "library/cache/MediaCache.h"

#include "base/core/HandOver.h"
#include "library/cache/LoadAndResize.h"
#include "library/cache/MediaCacheServices.h"
#include "library/cache/PreviewTextures.h"
#include "library/cache/PruneCache.h"
#include "library/cache/RequestClient.h"
#include "library/media/ImageMediaItem.h"

#include "base/qt/VxThreadPool.h"
#include "imageio/ImageIO2Factory.h"
#include "render/pipeline/InputRenderPipeline.h"
#include "render/overlay/TextureSource.h"
#include "render/pipeline/OutputRenderPipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

// Q_INIT_RESOURCE has to be used outside any namespace, so this function stands apart from the
// unnamed ones below.
static void initLibraryResources()
{
    Q_INIT_RESOURCE(library);
}

namespace {

bool isPriorityKind(int kind)
{
    return kind == MediaCacheRequest::Preview || kind == MediaCacheRequest::PresetThumbnail ||
           kind == MediaCacheRequest::Navigator;
}

// Tells a cancelled job from a new one with the same client and tag: the late result of the first
// must not take the second off the running list.
bool sameAbortState(const MediaCacheJobEntry& a, const MediaCacheJobEntry& b)
{
    return a.delegate->isAborted() == b.delegate->isAborted();
}

// Scales the mask that came with a source of sourceRect onto the extent the
// image itself was scaled to.
std::shared_ptr<VxImageBuffer> scaleMaskToExtent(std::shared_ptr<VxImageBuffer> mask, const IntRect& source,
                                                 const IntRect& extent, std::shared_ptr<ProgressAbortDelegate> delegate)
{
    // An empty source would make the scale factors below divide by zero.
    if (!mask || source.isEmpty())
        return mask;
    // A 4000 x 3000 source on a 1000 x 750 extent gives 0.25 both ways, so a mask as large as the
    // source comes out at 1000 x 750 as well.
    const double sx = double(extent.width()) / source.width();
    const double sy = double(extent.height()) / source.height();
    const IntRect maskRect = mask->rect.scaled(sx, sy);
    return renderInputImage(mask, source, extent, maskRect, QThread::idealThreadCount(), delegate);
}

// Inserting at the lower bound puts an entry before those of equal age, so
// among equals the one met later comes first.
template <typename Key>
void insertByAge(std::multimap<uint64_t, Key>& byAge, uint64_t stamp, const Key& key)
{
    byAge.insert(byAge.lower_bound(stamp), {stamp, key});
}

class MediaCacheTextureSource : public TextureSource
{
public:
    explicit MediaCacheTextureSource(MediaCache* cache)
        : m_cache(cache)
    {
    }
    bool GetTexture(const QString& name, const int size[2], std::shared_ptr<VxImageBuffer>& image) override
    {
        return m_cache->GetTexture(name, size, image);
    }

private:
    MediaCache* m_cache;
};

} // namespace

void clearImage(VxImageBuffer& image, unsigned char value)
{
    // Goes row by row from the rectangle's own corner, which need not be at 0, 0. Every sample
    // gets the same byte, opacity included.
    for (int y = image.rect.top; y < image.rect.bottom; ++y)
        std::memset(image.pixelAddress(image.rect.left, y), value, size_t(image.rowBytes));
}

std::shared_ptr<VxImageBuffer> readPlaceholderImage()
{
    // A caller may need the placeholder before the cache has been constructed, so the resources
    // are registered here too.
    initLibraryResources();
    std::shared_ptr<VxImageBuffer> image;
    std::shared_ptr<ImageIO2> reader = createImageIO2(QStringLiteral(":/error_corrupt"));
    if (reader) {
        ReadImageResult result;
        reader->read(result, image, nullptr);
        if (!result.succeeded())
            image.reset();
    }
    if (!image) {
        // The resource is part of the program; should it ever fail to decode,
        // a grey square keeps the caller's contract of a 128 x 128 picture.
        image =
            std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3, false), IntRect(0, 0, 128, 128), 1);
        clearImage(*image, 128);
    }
    return image;
}

void setUpDisplayConversion(const PixelFormat& source, const MediaCacheRequest& request, PixelFormat& format,
                            std::shared_ptr<ColorManager::ColorProfileWrapper>& profile)
{
    // The pixel format stays the source's in both cases. Only the profile differs: an export gets
    // none, so its pixels are not converted for the monitor.
    format = source;
    if (request.kind != MediaCacheRequest::Export)
        profile = ColorManager::getMonitorProfile();
    else
        profile.reset();
}

namespace {

// Renders use Qt's global thread pool, which the application object takes
// down with it: stop the workers while it is still there.
void shutDownMediaCache()
{
    MediaCache::instance()->shutdown();
}

} // namespace

MediaCache* MediaCache::instance()
{
    // Made by the first call, and queued calls arrive on the thread that made it. That first call
    // must therefore come from the thread that owns the queue, not from a worker.
    static MediaCache cache;
    return &cache;
}

MediaCache::MediaCache()
{
    initLibraryResources();
    // Arguments of queued signals are looked up by type name, so these strings must match the
    // spelling in the signal's declaration; otherwise a worker's result could not cross threads.
    qRegisterMetaType<MediaCacheJobEntry>("MediaCacheJobEntry");
    qRegisterMetaType<std::shared_ptr<VxImageBuffer>>("std::shared_ptr<VxImageBuffer>");
    connect(this, &MediaCache::outOfMemoryReported, this, &MediaCache::onOutOfMemoryReported, Qt::QueuedConnection);

    // One worker fewer than the global pool has threads, but at least one: 8 threads give 7
    // workers, and a single thread still gives 1.
    for (int i = 0; i < std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1); ++i) {
        auto* worker = new LoadAndResize(m_busyWorkers);
        VxThreadPool::instance()->addThread(QStringLiteral("MediaCache%1").arg(i), worker, QStringLiteral("MediaCache"),
                                            false);
        m_idleWorkers.append(worker);
        m_allWorkers.append(worker);
    }
    m_workerCount = m_allWorkers.size();
    m_pruner = new PruneCache;
    VxThreadPool::instance()->addThread(QStringLiteral("MediaCachePruner"), m_pruner, QStringLiteral("MediaCache"),
                                        false);
    // Overlay layers fetch their textures through the cache's store, and
    // readers bring what they decode upright and to size with the render
    // engine's input pipeline (every image the program reads comes here).
    setTextureSource(std::make_shared<MediaCacheTextureSource>(this));
    ImageIO2::setInputRenderer(&renderInputImage);
    qAddPostRoutine(shutDownMediaCache);
}

MediaCache::~MediaCache()
{
    // The post routine has normally done this already. A second call finds the lists empty, but
    // waits again for a worker that is still busy.
    shutdown();
    // The cache goes at the end of the process. Once no worker is busy, the
    // pool's threads (only the cache registers workers with it) are stopped
    // and joined, and the workers, with the jobs and items they still hold,
    // go with the cache; a worker still busy is left alone.
    if (m_busyWorkers->load() == 0) {
        VxThreadPool::instance()->shutdown();
        for (LoadAndResize* worker : m_allWorkers) {
            // Pairs with the release at the end of the worker's process(), so what the worker
            // wrote is visible here before it is deleted.
            handOverAcquire(worker);
            delete worker;
        }
        m_allWorkers.clear();
        m_idleWorkers.clear();
        handOverAcquire(m_pruner);
        delete m_pruner;
        m_pruner = nullptr;
    }
    // A prune may still be finishing on its thread: the store goes once it
    // has let go of the lock.
    std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
    m_images.clear();
}

void MediaCache::shutdown()
{
    // Set first, so that a late ProcessQueue call starts nothing new while the workers are being
    // stopped.
    m_shutDown = true;
    m_pendingJobs.clear();
    for (LoadAndResize* worker : m_allWorkers)
        worker->job.delegate->abort();
    // No worker may emit into, or read the store of, a destroyed cache: cut
    // the connections and wait until every render has noticed its abort.
    for (LoadAndResize* worker : m_allWorkers)
        QObject::disconnect(worker, nullptr, this, nullptr);
    QElapsedTimer timer;
    timer.start();
    // A worker lowers the count as the last act of process(). The wait ends after 30 seconds at
    // the latest, and the destructor checks the count again before it deletes a worker.
    while (m_busyWorkers->load() > 0 && timer.elapsed() < 30000)
        QThread::msleep(2);
    m_runningJobs.clear();
}

// Finds the place for a new priority request: behind the earlier priority ones, letting at most
// one other job stand between them. With P for priority and O for other, P O P O O gives 4, so the
// new one goes between the last two O. O O gives 0 and P P gives 2. Other jobs thus keep getting a
// turn while priority requests pour in.
int MediaCache::queuePosition(const QList<int>& pendingKinds)
{
    int position = 0;
    bool lastWasOther = false;
    for (int kind : pendingKinds) {
        if (isPriorityKind(kind)) {
            lastWasOther = false;
            ++position;
        } else {
            if (position == 0 || lastWasOther)
                break;
            lastWasOther = true;
            ++position;
        }
    }
    return position;
}

bool MediaCache::AddRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client, QVariant tag,
                            std::shared_ptr<ProgressAbortDelegate> delegate)
{
    // The rest of the cache uses the delegate without testing for null, so a job gets one here at
    // the latest.
    if (!delegate)
        delegate = std::make_shared<ProgressAbortDelegate>();
    MediaCacheJobEntry entry(std::move(item), request, std::move(tag), client, std::move(delegate));
    if (isPriorityKind(request.kind)) {
        QList<int> kinds;
        kinds.reserve(m_pendingJobs.size());
        for (const MediaCacheJobEntry& pending : m_pendingJobs)
            kinds.append(pending.request.kind);
        m_pendingJobs.insert(queuePosition(kinds), entry);
    } else {
        m_pendingJobs.append(entry);
    }
    ProcessQueue();
    return true;
}

// Starts jobs from the head of the queue until a rule stops it, without looking past a head that
// has to wait. It must be called again whenever such a rule may have lifted: after a new request,
// a finished job, a finished export read or a resume.
void MediaCache::ProcessQueue()
{
    if (m_paused || m_shutDown)
        return;
    while (!m_pendingJobs.isEmpty()) {
        // A running preview holds back every kind of job, not just further previews.
        if (m_idleWorkers.isEmpty() || m_previewRunning)
            return;
        // One export reads at a time. While it does, an export at the head also holds up the jobs
        // behind it.
        if (m_pendingJobs.first().request.kind == MediaCacheRequest::Export && m_exportReading != 0)
            return;
        MediaCacheJobEntry head = m_pendingJobs.takeFirst();
        if (!HasClient(head.client))
            continue;
        if (head.request.kind == MediaCacheRequest::Export) {
            // Numbers start at 1, which leaves 0 in m_exportReading to mean that no export is
            // reading.
            head.exportNumber = ++m_exportsStarted;
            m_exportReading = head.exportNumber;
        }
        if (head.request.kind == MediaCacheRequest::Preview)
            m_previewRunning = true;
        m_runningJobs.append(head);
        LoadAndResize* worker = m_idleWorkers.takeFirst();
        worker->job = head;
        // Counted before the thread starts, so shutdown cannot miss a worker that has been
        // dispatched but is not yet running.
        ++*m_busyWorkers;
        // Connected for this job alone and cut again when its result arrives. Workers are reused,
        // so a connection left standing would deliver the next result twice.
        connect(worker, &LoadAndResize::complete, this, &MediaCache::LoadResizeAndProcessDone, Qt::AutoConnection);
        VxThreadPool::instance()->startThread(VxThreadPool::instance()->threadName(worker));
    }
}

void MediaCache::LoadResizeAndProcessDone(const MediaCacheJobEntry& job, const std::shared_ptr<VxImageBuffer>& image)
{
    // The worker's results cross over in a queued call: take them only
    // after the hand-over, as copies (the references are into the call).
    handOverAcquire(sender());
    const MediaCacheJobEntry entry = job;
    const std::shared_ptr<VxImageBuffer> result = image;
    if (auto* worker = qobject_cast<LoadAndResize*>(sender())) {
        disconnect(worker, &LoadAndResize::complete, nullptr, nullptr);
        m_idleWorkers.append(worker);
    }
    // A cancelled job has already left the list, in which case nothing matches. At most one entry
    // goes, even when several look alike.
    for (int i = 0; i < m_runningJobs.size(); ++i) {
        const MediaCacheJobEntry& running = m_runningJobs.at(i);
        if (running.client == entry.client && running.tag == entry.tag && sameAbortState(running, entry)) {
            m_runningJobs.removeAt(i);
            break;
        }
    }
    // An export that ended before its render never reported its read as finished, and would block
    // later exports if it were not cleared here. The number matters: when export 1 completes while
    // export 2 is reading, the mark is 2 and must stay.
    if (entry.request.kind == MediaCacheRequest::Export && m_exportReading == entry.exportNumber)
        m_exportReading = 0;
    // Cleared only here, not on cancelling: after a cancelled preview the queue moves on once its
    // worker has really come back.
    if (entry.request.kind == MediaCacheRequest::Preview)
        m_previewRunning = false;
    // By now the worker is idle again and the marks are up to date, so a client may add requests
    // from within deliver. The result can be null, which tells the client that no image came of
    // it.
    if (HasClient(entry.client) && !entry.delegate->isAborted())
        entry.client->deliver(QVariant::fromValue(result), entry.tag);
    ProcessQueue();
}

// Called on a worker between reading and rendering an export. It waits for the previous export's
// render to end and only then reports its own read as finished. So at most one export renders
// while one more reads or waits with its picture in memory; a third is not even started. Each call
// needs a matching endExportRender, or the next export waits for ever.
void MediaCache::beginExportRender(quint64 exportNumber)
{
    {
        std::unique_lock<std::mutex> lock(m_exportRenderLock);
        m_exportRenderFree.wait(lock, [this] { return !m_exportRendering; });
        m_exportRendering = true;
    }
    // The counter's address serves only as a meeting point with the acquire in exportReadFinished;
    // its value is not touched here.
    handOverRelease(&m_exportsStarted);
    // Queued, because m_exportReading and the job queue are used on the cache's thread without a
    // lock.
    QMetaObject::invokeMethod(this, "exportReadFinished", Qt::QueuedConnection, Q_ARG(quint64, exportNumber));
}

void MediaCache::endExportRender()
{
    {
        std::lock_guard<std::mutex> lock(m_exportRenderLock);
        m_exportRendering = false;
    }
    m_exportRenderFree.notify_all();
}

void MediaCache::exportReadFinished(quint64 exportNumber)
{
    handOverAcquire(&m_exportsStarted);
    // A report that does not match the current reader is dropped, so it cannot admit another
    // export while one is still reading.
    if (m_exportReading != exportNumber)
        return;
    m_exportReading = 0;
    ProcessQueue();
}

// A running job is only asked to stop: its worker stays busy until it notices, and its result is
// then dropped because the delegate is aborted. Queued jobs simply go.
void MediaCache::CancelRequests(RequestClient* client)
{
    // Backwards, so that removing an entry does not shift those still to be visited.
    for (int i = m_runningJobs.size() - 1; i >= 0; --i) {
        if (m_runningJobs.at(i).client == client) {
            m_runningJobs.at(i).delegate->abort();
            m_runningJobs.removeAt(i);
        }
    }
    for (int i = m_pendingJobs.size() - 1; i >= 0; --i) {
        if (m_pendingJobs.at(i).client == client)
            m_pendingJobs.removeAt(i);
    }
}

void MediaCache::CancelRequest(RequestClient* client, QVariant tag)
{
    for (int i = m_runningJobs.size() - 1; i >= 0; --i) {
        const MediaCacheJobEntry& entry = m_runningJobs.at(i);
        if (entry.client == client && entry.tag == tag) {
            // The abort comes before the removal, since entry refers into the list and is invalid
            // afterwards.
            entry.delegate->abort();
            m_runningJobs.removeAt(i);
        }
    }
    for (int i = m_pendingJobs.size() - 1; i >= 0; --i) {
        const MediaCacheJobEntry& entry = m_pendingJobs.at(i);
        if (entry.client == client && entry.tag == tag)
            m_pendingJobs.removeAt(i);
    }
}

void MediaCache::ClientDestroyed(RequestClient* client)
{
    CancelRequests(client);
}

// Counts only jobs handed to a worker. One still waiting in the queue gives false, and so does a
// cancelled one whose worker has not yet stopped.
bool MediaCache::IsRequestRunning(RequestClient* client, QVariant tag)
{
    for (const MediaCacheJobEntry& entry : m_runningJobs) {
        if (entry.client == client && entry.tag == tag)
            return true;
    }
    return false;
}

// Also pauses the queue: requests added from now on are kept but not started until Resume. The
// running jobs stay listed, marked as aborted, until their workers return; IsBusy does not count
// them.
void MediaCache::CancelAll()
{
    m_paused = true;
    for (const MediaCacheJobEntry& entry : m_runningJobs)
        entry.delegate->abort();
    m_pendingJobs.clear();
}

bool MediaCache::IsBusy() const
{
    for (const MediaCacheJobEntry& entry : m_runningJobs)
        if (!entry.delegate->isAborted())
            return true;
    return false;
}

void MediaCache::Resume()
{
    m_paused = false;
    // Dispatching waits for the event loop, so no job starts inside the caller's own call.
    QTimer::singleShot(0, this, &MediaCache::ProcessQueue);
}

void MediaCache::launchCachePrune()
{
    // Several workers may each have queued this call before the first prune began, so the flag is
    // tested again here.
    if (m_pruner->pruning.load())
        return;
    VxThreadPool::instance()->startThread(m_pruner);
}

bool MediaCache::lookUpVariant(int cacheId, const IntRect& loadRect, const IntRect* extent,
                               std::shared_ptr<VxImageBuffer>& image, std::shared_ptr<VxImageBuffer>& mask)
{
    std::shared_lock<std::shared_timed_mutex> locker(m_cacheLock);
    // Readers share the lock: only const look-ups, since a non-const one
    // may detach (write) the implicitly shared hash under the others' feet.
    const QHash<int, CacheEntry>& images = m_images;
    const auto entry = images.constFind(cacheId);
    if (entry == images.constEnd())
        return false;
    const auto variant = entry->variants.constFind(CacheKey(loadRect));
    // The same load rectangle with another extent is a different scaling of the picture, hence a
    // miss; the image then read replaces this variant. Textures pass no extent and accept what is
    // there.
    if (variant == entry->variants.constEnd() || (extent && variant->extent != *extent))
        return false;
    // Both levels are renewed, because Prune drops whole images by the entry's age and then single
    // variants by their own.
    variant->lastAccess.touch();
    entry->lastAccess.touch();
    // The caller shares ownership, so a prune cannot free the picture while it is in use. The
    // pixels are shared with the store too and must not be changed.
    image = variant->image;
    mask = variant->mask;
    return true;
}

void MediaCache::ForgetImage(int cacheId)
{
    std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
    const auto found = m_images.find(cacheId);
    if (found != m_images.end()) {
        m_totalBytes -= found->bytes;
        m_images.erase(found);
    }
    m_readFailures.remove(cacheId);
    // The preview slot holds the full picture outside the store. If it were kept, the next preview
    // of this item would show the old pixels instead of reading the file again.
    if (m_currentItem && m_currentItem->id == cacheId) {
        m_currentItem.reset();
        m_currentImage.reset();
        m_currentMask.reset();
    }
}

// Keeps m_totalBytes equal to the sum of the entries' bytes, and each entry's bytes equal to the
// sum over its variants. The image must not be null. Masks are stored but not counted.
void MediaCache::storeVariant(int cacheId, const IntRect& loadRect, const IntRect& extent,
                              std::shared_ptr<VxImageBuffer> image, std::shared_ptr<VxImageBuffer> mask)
{
    std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
    CacheEntry& entry = m_images[cacheId];
    CachedImage& variant = entry.variants[CacheKey(loadRect)];
    // Two workers may have read the same image at once; the later one replaces the variant, so the
    // earlier one's bytes are taken off first.
    if (variant.image) {
        const int64_t old = cachedByteCount(*variant.image);
        entry.bytes -= old;
        m_totalBytes -= old;
    }
    variant.image = std::move(image);
    variant.mask = std::move(mask);
    variant.lastAccess.touch();
    entry.lastAccess.touch();
    variant.extent = extent;
    const int64_t added = cachedByteCount(*variant.image);
    entry.bytes += added;
    m_totalBytes += added;
}

void MediaCache::LoadImageCached(MediaItemPtr item, const IntRect& loadRect, const IntRect& extent, int kind,
                                 std::shared_ptr<VxImageBuffer>& imageOut, std::shared_ptr<VxImageBuffer>& maskOut,
                                 std::shared_ptr<ProgressAbortDelegate> delegate)
{
    // Every lock of the fetch is scoped, so none is held once an exception
    // has left it; the outputs keep what was assigned before.
    try {
        fetchImage(std::move(item), loadRect, extent, kind, imageOut, maskOut, std::move(delegate));
    } catch (const std::bad_alloc&) {
        showOutOfMemoryMessage();
    } catch (...) {
    }
}

void MediaCache::showOutOfMemoryMessage()
{
    // A queued signal without arguments: nothing of the worker's crosses
    // over, and the service is touched only on the GUI thread.
    emit outOfMemoryReported();
}

void MediaCache::onOutOfMemoryReported()
{
    if (MediaCacheServices::instance().outOfMemory)
        MediaCacheServices::instance().outOfMemory();
}

// Takes m_cacheLock itself, so it must not be called with that lock held. A successful read clears
// an earlier failure.
void MediaCache::recordReadResult(int cacheId, const ReadImageResult& result)
{
    std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
    if (result.succeeded())
        m_readFailures.remove(cacheId);
    else
        m_readFailures.insert(cacheId, result);
}

ReadImageResult MediaCache::LastReadFailure(int cacheId) const
{
    std::shared_lock<std::shared_timed_mutex> locker(m_cacheLock);
    const auto found = m_readFailures.constFind(cacheId);
    // Success also stands for an image that has not been read yet, not only for one that was read
    // well.
    return found == m_readFailures.constEnd() ? ReadImageResult(GenericResultCode::Success) : *found;
}

// Answers from the store if it can. Otherwise a preview decodes the full picture into a slot for
// one item and scales from there, while other kinds ask the reader for the wanted size directly.
// An unreadable file gives the placeholder, except for an export, which gets nothing. What comes
// out is cut and scaled to loadRect, then returned and stored.
void MediaCache::fetchImage(MediaItemPtr item, const IntRect& loadRect, const IntRect& extent, int kind,
                            std::shared_ptr<VxImageBuffer>& imageOut, std::shared_ptr<VxImageBuffer>& maskOut,
                            std::shared_ptr<ProgressAbortDelegate> delegate)
{
    if (lookUpVariant(item->id, loadRect, &extent, imageOut, maskOut))
        return;

    std::shared_ptr<VxImageBuffer> image;
    std::shared_ptr<VxImageBuffer> mask;
    std::shared_ptr<ImageIO2> reader = createImageIO2(item->path);
    if (!reader) {
        // Without a reader for the path, a blank image of the wanted size is returned and cached
        // like a real one.
        image = std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3, false), loadRect, 1);
        clearImage(*image);
    } else if (kind == MediaCacheRequest::Preview) {
        // Held through the whole decoding, so the slot's item, image and mask always belong
        // together. Other users of the store wait meanwhile; GetBestCachedImage gives up after 25
        // ms instead.
        std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
        // The slot keeps the unscaled picture, so another preview size of the same item needs no
        // second read.
        if (m_currentItem == item) {
            image = m_currentImage;
            mask = m_currentMask;
        } else {
            ReadImageResult result;
            reader->read(result, image, delegate);
            // Does the work of recordReadResult in place, since that would lock m_cacheLock a
            // second time on this thread. An aborted read says nothing about the file and leaves
            // the record as it is.
            if (result.code != GenericResultCode::Aborted) {
                if (result.succeeded())
                    m_readFailures.remove(item->id);
                else
                    m_readFailures.insert(item->id, result);
            }
            if (result.succeeded()) {
                ReadImageResult maskResult;
                reader->readMask(maskResult, mask, delegate);
                // A mask that cannot be read does not spoil the picture: the item is then treated
                // as having none.
                if (!maskResult.succeeded())
                    mask.reset();
                m_currentItem = item;
                m_currentImage = image;
                m_currentMask = mask;
            } else if (result.code == GenericResultCode::Aborted) {
                // The slot keeps its previous item, and with no image the function ends below
                // without storing anything.
                image.reset();
            } else {
                item->SetReadFailure(result);
                image = readPlaceholderImage();
                item->SetImageSize({image->width(), image->height()});
                mask.reset();
                if (result.failInfo == ReadImageFailInfo::OutOfMemory)
                    showOutOfMemoryMessage();
                // The placeholder takes the slot as well, so further previews of a damaged file do
                // not try to read it each time.
                m_currentItem = item;
                m_currentImage = image;
                m_currentMask.reset();
            }
        }
    } else {
        ReadImageResult result;
        reader->readScaled(result, image, loadRect.width(), loadRect.height(), delegate);
        ReadImageResult maskResult;
        reader->readMaskScaled(maskResult, mask, loadRect.width(), loadRect.height(), delegate);
        if (result.code != GenericResultCode::Aborted)
            recordReadResult(item->id, result);
        if (result.succeeded()) {
            // A reader may deliver another size than asked for. The old rectangle is saved before
            // image is replaced, because the mask has to be scaled from the same source.
            if (image && image->rect != loadRect) {
                const IntRect source = image->rect;
                image = renderInputImage(image, source, extent, loadRect, QThread::idealThreadCount(), delegate);
                if (image)
                    mask = scaleMaskToExtent(mask, source, extent, delegate);
            }
        } else if (result.code == GenericResultCode::Aborted) {
            image.reset();
        } else {
            item->SetReadFailure(result);
            std::shared_ptr<VxImageBuffer> placeholder = readPlaceholderImage();
            item->SetImageSize({placeholder->width(), placeholder->height()});
            // An export never writes the placeholder, and scaling it to the
            // size a damaged or forged header claims could take gigabytes.
            if (kind == MediaCacheRequest::Export)
                return;
            const IntRect source = placeholder->rect;
            image = renderInputImage(placeholder, source, extent, loadRect, QThread::idealThreadCount(), delegate);
            if (image)
                mask = scaleMaskToExtent(mask, source, extent, delegate);
        }
    }

    // A preview read from the slot still covers the whole image: scale it.
    if (image && kind == MediaCacheRequest::Preview && image->rect != loadRect) {
        const IntRect source = image->rect;
        std::shared_ptr<VxImageBuffer> full = image;
        image = renderInputImage(full, source, extent, loadRect, QThread::idealThreadCount(), delegate);
        if (image)
            mask = scaleMaskToExtent(mask, source, extent, delegate);
    }

    // Nothing is returned or stored once the job is aborted, even if scaling still produced an
    // image.
    if (!image || (delegate && delegate->isAborted()))
        return;
    // Assigned before storing: should the store run out of memory, the caller still has its
    // picture.
    imageOut = image;
    maskOut = mask;
    storeVariant(item->id, loadRect, extent, image, mask);
    // Queued, because the pruner is started from the cache's thread. The total is atomic and read
    // without the lock, so this is only a hint; Prune tests it again.
    if (m_totalBytes.load() > kHighWaterMark && !m_pruner->pruning.load())
        QMetaObject::invokeMethod(this, "launchCachePrune", Qt::QueuedConnection);
}

// Works in two passes. The first drops whole images, oldest first, whatever their size; the second
// drops single variants until the total is down to kPruneTarget. Pictures still in use elsewhere
// live on through their shared pointers.
void MediaCache::Prune()
{
    {
        std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
        std::multimap<uint64_t, int> byAge;
        for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
            insertByAge(byAge, it->lastAccess.value(), it.key());
        const int n = int(byAge.size());
        // With three images or fewer this pass removes nothing. Otherwise about two thirds go,
        // rounded up: 3 of 4, or 7 of 10.
        if (n > 3) {
            const int k = std::max(1, int(std::ceil(n * 0.66)));
            int removed = 0;
            for (auto it = byAge.begin(); it != byAge.end() && removed < k; ++it, ++removed) {
                auto entry = m_images.find(it->second);
                m_totalBytes -= entry->bytes;
                m_images.erase(entry);
            }
        }
    }
    if (m_totalBytes.load() <= kPruneTarget)
        return;

    // The lock is free between the passes, which lets waiting workers in. The store may change
    // meanwhile, so the second pass collects its ages anew.
    QThread::yieldCurrentThread();
    std::unique_lock<std::shared_timed_mutex> locker(m_cacheLock);
    std::multimap<uint64_t, std::pair<int, CacheKey>> byAge;
    for (auto entry = m_images.cbegin(); entry != m_images.cend(); ++entry) {
        for (auto variant = entry->variants.cbegin(); variant != entry->variants.cend(); ++variant)
            insertByAge(byAge, variant->lastAccess.value(), std::make_pair(entry.key(), variant.key()));
    }
    for (const auto& aged : byAge) {
        if (m_totalBytes.load() <= kPruneTarget)
            break;
        // Both look-ups succeed: the list was built under this same lock, and each variant is in
        // it once. It holds keys rather than iterators, so erasing leaves the rest of it usable.
        auto entry = m_images.find(aged.second.first);
        auto variant = entry->variants.find(aged.second.second);
        const int64_t bytes = variant->image ? cachedByteCount(*variant->image) : 0;
        m_totalBytes -= bytes;
        entry->bytes -= bytes;
        entry->variants.erase(variant);
        if (entry->variants.isEmpty())
            m_images.erase(entry);
    }
    // True only when the loop has run out of variants. The count then no longer matches the store,
    // so both start again from empty.
    if (m_totalBytes.load() > kPruneTarget) {
        m_images.clear();
        m_totalBytes = 0;
    }
}

std::shared_ptr<VxImageBuffer> MediaCache::GetBestCachedImage(MediaItemPtr item, const MediaCacheRequest& request)
{
    // The store holds pictures before their look is applied, so they would be wrong for an item
    // that has one.
    if (request.applySetting && !item->GetParams().isEmpty())
        return nullptr;
    // Waits briefly instead of blocking the caller while a preview decodes under the lock. Null
    // therefore means that nothing was found in time, not that nothing is stored.
    if (!m_cacheLock.try_lock_shared_for(std::chrono::milliseconds(25)))
        return nullptr;
    const CachedImage* best = nullptr;
    int64_t bestDistance = 2147483647;
    const auto entry = m_images.constFind(item->id);
    if (entry != m_images.constEnd()) {
        for (const CachedImage& variant : entry->variants) {
            // Leaves out variants that hold only a part of the scaled picture.
            if (!variant.image || variant.image->rect != variant.extent)
                continue;
            // Compares width plus height: for a 300 x 200 request, a 320 x 213 variant is 33 away
            // and a 160 x 107 one 233, so the first is taken.
            const int64_t distance = std::llabs(int64_t(request.width + request.height) -
                                                (variant.image->width() + variant.image->height()));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &variant;
            }
        }
    }
    // best points into the store and is worthless once the lock is released, so what is needed is
    // copied out first. The lock is not scoped: a return added before the unlock would leave it
    // held.
    std::shared_ptr<VxImageBuffer> image = best ? best->image : nullptr;
    const IntRect extent = best ? best->extent : IntRect();
    m_cacheLock.unlock_shared();
    if (!image)
        return nullptr;
    PixelFormat format;
    std::shared_ptr<ColorManager::ColorProfileWrapper> profile;
    setUpDisplayConversion(image->format, request, format, profile);
    return renderOutputImage(image, extent, request.kind, request.maxSampleValue, format, profile, 1);
}

int MediaCache::textureId(const QString& name)
{
    {
        std::shared_lock<std::shared_mutex> locker(m_textureLock);
        const auto found = m_textureIds.constFind(name);
        if (found != m_textureIds.constEnd())
            return *found;
    }
    std::unique_lock<std::shared_mutex> locker(m_textureLock);
    // Looked up again, because another thread may have added the name between the two locks.
    const auto found = m_textureIds.constFind(name);
    if (found != m_textureIds.constEnd())
        return *found;
    // Gives -1, -2, -3 and so on. Being negative, texture ids cannot meet an item id of 0 or above
    // in the shared store. The numbers stay unique only as long as names are never removed.
    const int id = ~int(m_textureIds.size());
    m_textureIds.insert(name, id);
    return id;
}

namespace {

// Colour bytes from picture, the opacity from the first byte of alpha's pixels.
std::shared_ptr<VxImageBuffer> mergeOpacity(const VxImageBuffer& picture, const VxImageBuffer& alpha)
{
    // The two files may differ in size, so only the area both cover is kept.
    const IntRect rect = picture.rect.intersected(alpha.rect);
    PixelFormat format = picture.format;
    format.hasAlpha = true;
    format.alphaLast = 1;
    format.recomputeSamplesPerPixel();
    auto merged = std::make_shared<VxImageBuffer>(format, rect, picture.bytesPerSample);
    // Also the position of the opacity within a pixel: for 8-bit RGB the colour fills bytes 0 to 2
    // and the opacity goes to byte 3.
    const int colourBytes = picture.format.channels * picture.bytesPerSample;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            auto* out = static_cast<unsigned char*>(merged->pixelAddress(x, y));
            std::memcpy(out, picture.pixelAddress(x, y), size_t(colourBytes));
            out[colourBytes] = *static_cast<const unsigned char*>(alpha.pixelAddress(x, y));
        }
    }
    return merged;
}

} // namespace

// Texture names come from setting documents that users exchange: only a
// bare file name inside one of the textures folders is accepted.
QString resolveTexturePath(const QString& name)
{
    const MediaCacheServices& services = MediaCacheServices::instance();
    // A folder is listed only when its service is set and returns a path. With neither, the list
    // stays empty.
    QStringList folders;
    const QString factory = services.factoryDataFolder ? services.factoryDataFolder() : QString();
    if (!factory.isEmpty())
        folders << factory + "/Textures/";
    const QString user = services.userTexturesFolder ? services.userTexturesFolder() : QString();
    if (!user.isEmpty())
        folders << user;
    return resolveTextureFile(name, folders);
}

bool MediaCache::GetTexture(const QString& name, const int size[2], std::shared_ptr<VxImageBuffer>& image)
{
    // A preview's texture is served only while the preview lives, cached or not.
    const bool preview = PreviewTextures::isPreviewName(name);
    const QString previewPath = preview ? PreviewTextures::resolve(name) : QString();
    if (preview && previewPath.isEmpty())
        return false;
    const int id = textureId(name);
    const IntRect requested(0, 0, size[0], size[1]);
    std::shared_ptr<VxImageBuffer> unusedMask;
    if (lookUpVariant(id, requested, nullptr, image, unusedMask))
        return true;

    const QString path = preview ? previewPath : resolveTexturePath(name);
    if (path.isEmpty())
        return false;

    std::shared_ptr<VxImageBuffer> result;
    try {
        std::shared_ptr<ImageIO2> reader = createImageIO2(path);
        if (!reader)
            return false;
        int readSize[2] = {size[0], size[1]};
        ReadImageResult sizeResult;
        int fileSize[2] = {0, 0};
        getUprightSize(*reader, sizeResult, fileSize);
        // Turns the requested size when file and request lie differently: a 3000 x 2000 file asked
        // for at 400 x 600 is read at 600 x 400. Square ones are never turned. The result is still
        // stored under the requested size, so callers must take the dimensions from the image
        // itself.
        if (sizeResult.succeeded() && fileSize[1] > 0 && size[1] > 0) {
            const float fileRatio = float(fileSize[0]) / float(fileSize[1]);
            const float requestRatio = float(size[0]) / float(size[1]);
            if ((fileRatio > 1 && requestRatio < 1) || (fileRatio < 1 && requestRatio > 1))
                std::swap(readSize[0], readSize[1]);
        }
        ReadImageResult readResult;
        reader->readScaled(readResult, result, readSize[0], readSize[1], nullptr);
        if (!readResult.succeeded() || !result)
            return false;
        // Opacity may come from a second file: wood_rgb.jpg looks for wood_alpha.jpg beside it,
        // and wood.jpg for wood.jpg_alpha.jpg. If that file is absent or cannot be read, the
        // texture is used without opacity.
        if (!result->format.hasAlpha) {
            QString alphaPath = path;
            alphaPath.remove(QStringLiteral("_rgb.jpg"), Qt::CaseSensitive);
            alphaPath += QStringLiteral("_alpha.jpg");
            std::shared_ptr<ImageIO2> alphaReader = createImageIO2(alphaPath);
            if (alphaReader && QFile::exists(alphaPath)) {
                std::shared_ptr<VxImageBuffer> alpha;
                ReadImageResult alphaResult;
                alphaReader->readScaled(alphaResult, alpha, readSize[0], readSize[1], nullptr);
                if (alphaResult.succeeded() && alpha)
                    result = mergeOpacity(*result, *alpha);
            }
        }
    } catch (const std::bad_alloc&) {
        // The caller gets a small blank image with an alpha channel although the answer is false.
        // It is not stored, so a later call tries the file again.
        PixelFormat format(PixelFormat::ModelRGB, 3, true);
        format.recomputeSamplesPerPixel();
        image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, 100, 100), 1);
        clearImage(*image);
        return false;
    }

    image = result;
    // A texture at or above the limit is returned but read anew each time, so that one large file
    // does not crowd photographs out of the store.
    if (cachedByteCount(*result) < kTextureStoreLimit)
        storeVariant(id, requested, requested, result, nullptr);
    return true;
}
