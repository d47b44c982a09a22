/*
 * Drives the process-wide media cache with files written to temporary folders and with paths that
 * have no reader. In the client tests an item goes to AddRequest() with a size, a kind and a tag,
 * and spinUntil() turns the event loop until deliver() has run; the tag matches a result to its
 * request. Other tests load images or fetch textures directly, without a client. The cache and its
 * services are shared, so a test that pauses the cache or swaps a folder callback puts that back
 * before it ends.
 */
#include "MediaCacheTestSupport.h"

#include "library/cache/MediaCache.h"
#include "library/cache/MediaCacheServices.h"
#include "library/cache/PreviewTextures.h"
#include "library/cache/RequestClient.h"
#include "library/media/ImageMediaItem.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "render/overlay/SingleLayer.h"
#include "render/overlay/SingleLayerList.h"
#include "tests/support/ScopedRestore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

// Forty thumbnails and one preview are queued from one client, with the first item serving both
// kinds. The thumbnails carry int tags and the preview a string, so the loop can tell them apart
// without assuming an order of arrival.
TEST(MediaCache, ThumbnailsAndPreviewArriveOnTheGuiThreadWithTheirTags)
{
    QTemporaryDir dir;
    QList<std::shared_ptr<ImageMediaItem>> items;
    for (int i = 0; i < 40; ++i)
        items.append(itemFor(writeJpeg(dir, QString("p%1.jpg").arg(i), 320 + i, 240, Qt::darkCyan), 1000 + i));

    Recorder client;
    for (int i = 0; i < 40; ++i) {
        MediaCacheRequest request(160, 120, IntRect(0, 0, 160, 120), true, MediaCacheRequest::FilmStrip, true);
        MediaCache::instance()->AddRequest(items[i], request, &client, QVariant(i));
    }
    MediaCacheRequest preview(400, 300, IntRect(0, 0, 400, 300), false, MediaCacheRequest::Preview, true);
    MediaCache::instance()->AddRequest(items[0], preview, &client, QVariant(QString("preview")));

    ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 41; }));
    QSet<int> thumbnails;
    bool previewSeen = false;
    for (const Recorder::Delivery& d : client.deliveries) {
        EXPECT_TRUE(d.onGuiThread);
        ASSERT_TRUE(d.image);
        if (d.tag.type() == QVariant::String) {
            previewSeen = true;
            EXPECT_EQ(d.image->rect, IntRect(0, 0, 400, 300));
        } else {
            // A set drops repeats: were one tag delivered twice and another lost, the total would
            // still be 41 but the set would hold 39.
            thumbnails.insert(d.tag.toInt());
            EXPECT_LE(d.image->width(), 160);
            EXPECT_LE(d.image->height(), 120);
        }
    }
    EXPECT_TRUE(previewSeen);
    EXPECT_EQ(thumbnails.size(), 40);
    EXPECT_FALSE(MediaCache::instance()->IsBusy());
}

// One unreadable item is requested in two ways because the outcome depends on the kind. A delivery
// arrives for both, but the export's image is null, while the thumbnail gets a picture to show.
TEST(MediaCache, UnreadableFileExportsNothingAndShowsThePlaceholder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text, not a picture");
    }
    auto item = itemFor(path, 2001);
    Recorder client;
    MediaCacheRequest exportRequest(0, 0, IntRect(), true, MediaCacheRequest::Export, true);
    // Asking for the size already probes the file. An unreadable JPEG reports the placeholder's
    // 128 x 128, so the export carries a non-empty rectangle even though there is nothing to
    // export.
    const std::pair<int, int> size = item->GetImageSize();
    exportRequest.width = size.first;
    exportRequest.height = size.second;
    exportRequest.targetRect = IntRect(0, 0, size.first, size.second);
    MediaCache::instance()->AddRequest(item, exportRequest, &client, QVariant(1));
    MediaCacheRequest thumb(64, 64, IntRect(0, 0, 64, 64), false, MediaCacheRequest::FilmStrip, true);
    MediaCache::instance()->AddRequest(item, thumb, &client, QVariant(2));

    ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 2; }));
    EXPECT_EQ(item->status.load(), MediaItem::Unreadable);
    for (const Recorder::Delivery& d : client.deliveries) {
        if (d.tag.toInt() == 1)
            EXPECT_FALSE(d.image) << "an export of an unreadable file must deliver nothing";
        else
            EXPECT_TRUE(d.image) << "a thumbnail shows the placeholder";
    }
}

// A batch of exports: each renders after the one before, in the order they
// were queued, and the next one is already reading its file while the
// client still handles (writes) the one delivered; the one after it waits.
class BatchClient : public RequestClient
{
public:
    BatchClient() { MediaCache::instance()->AddClient(this); }
    void deliver(QVariant result, QVariant tag) override
    {
        // Tags are queue positions, so k + 1 and k + 2 name the exports that follow. During the
        // delivery of 1 this asks about 2 and 3.
        const int k = tag.toInt();
        order.append(k);
        images.append(result.value<std::shared_ptr<VxImageBuffer>>());
        // Sampled inside the delivery, because the answer holds for that moment: once deliver()
        // has returned, the cache can move on and the test body would look too late.
        nextRunning.append(MediaCache::instance()->IsRequestRunning(this, QVariant(k + 1)));
        afterNextRunning.append(MediaCache::instance()->IsRequestRunning(this, QVariant(k + 2)));
    }
    QList<int> order;
    QList<std::shared_ptr<VxImageBuffer>> images;
    QList<bool> nextRunning;
    QList<bool> afterNextRunning;
};

TEST(MediaCache, ExportsRenderInOrderAndTheNextReadsWhileOneIsDelivered)
{
    QTemporaryDir dir;
    // One colour per export: count must not exceed these five entries, or colours[i] reads past
    // the array.
    const Qt::GlobalColor colours[] = {Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkYellow, Qt::gray};
    auto look = std::make_shared<MediaParams>();
    look->setValue(fourCharCode("FiMO"), int(fourCharCode("l4bw")));
    look->setValue(fourCharCode("CFsa"), 50.0);
    BatchClient client;
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        auto item = itemFor(writeJpeg(dir, QString("e%1.jpg").arg(i), 900, 600, colours[i]), 3000 + i);
        item->SetParams(look);
        const std::pair<int, int> size = item->GetImageSize();
        MediaCacheRequest request(size.first, size.second, IntRect(0, 0, size.first, size.second), true,
                                  MediaCacheRequest::Export, true);
        MediaCache::instance()->AddRequest(item, request, &client, QVariant(i));
    }
    ASSERT_TRUE(spinUntil([&] { return client.order.size() == count; }));
    EXPECT_EQ(client.order, QList<int>({0, 1, 2, 3, 4}));
    for (int k = 0; k < count; ++k) {
        ASSERT_TRUE(client.images[k]) << k;
        EXPECT_EQ(client.images[k]->rect, IntRect(0, 0, 900, 600));
        // The last export has no successor, so nextRunning[4] is not checked. The other list needs
        // no guard: tags 5 and 6 were never queued and must report false.
        if (k + 1 < count)
            EXPECT_TRUE(client.nextRunning[k]) << "export " << k + 1 << " waits for the delivery of " << k;
        EXPECT_FALSE(client.afterNextRunning[k]) << "export " << k + 2 << " runs during the delivery of " << k;
    }
    EXPECT_FALSE(MediaCache::instance()->IsBusy());
}

// Counts deliveries without registering with the cache: put where a
// destroyed client was, it catches a delivery to that address.
class Tombstone : public RequestClient
{
public:
    void deliver(QVariant, QVariant) override { ++deliveries; }
    int deliveries = 0;
};

// The client is destroyed while its job is running. A second client with the identical request
// shows when the work has run through, which the dead one cannot report.
TEST(MediaCache, DestroyedClientGetsNoDelivery)
{
    QTemporaryDir dir;
    auto item = itemFor(writeJpeg(dir, "big.jpg", 2000, 1500, Qt::darkRed), 3001);
    // The client lives in storage of the test's own, so the address stays
    // valid after it is destroyed and a late delivery is counted instead of
    // landing in freed memory.
    alignas(
        Recorder) unsigned char storage[sizeof(Recorder) > sizeof(Tombstone) ? sizeof(Recorder) : sizeof(Tombstone)];
    Recorder* client = new (storage) Recorder;
    Recorder witness; // the same request from a client that stays
    MediaCacheRequest request(1000, 750, IntRect(0, 0, 1000, 750), false, MediaCacheRequest::FilmStrip, true);
    MediaCache::instance()->AddRequest(item, request, client, QVariant(7));
    MediaCache::instance()->AddRequest(item, request, &witness, QVariant(8));
    EXPECT_TRUE(MediaCache::instance()->IsRequestRunning(client, QVariant(7)));
    client->~Recorder();
    // Puts a live object at the old address. An entry left behind for tag 7 would match this
    // pointer, so the next check would find it and a late delivery would be counted here.
    Tombstone* grave = new (storage) Tombstone;
    EXPECT_FALSE(MediaCache::instance()->IsRequestRunning(grave, QVariant(7)));
    // The worker finishes on its own; nothing may reach the dead client.
    ASSERT_TRUE(spinUntil([&] { return witness.deliveries.size() == 1 && !MediaCache::instance()->IsBusy(); }));
    // One more turn of the event loop lets a delivery that is already queued land before the count
    // is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(grave->deliveries, 0);
    EXPECT_EQ(witness.deliveries.first().tag.toInt(), 8);
    grave->~Tombstone();
}

TEST(MediaCache, PendingJobsAreNotRunningAndCancelRemovesThem)
{
    Recorder client;
    MediaCache::instance()->CancelAll(); // paused: everything stays pending
    auto item = itemFor("/no/reader.unknown", 4001);
    MediaCacheRequest request(10, 10, IntRect(0, 0, 10, 10), false, MediaCacheRequest::FilmStrip, true);
    // Tag 1 is queued twice and tag 2 once. The single CancelRequest() for tag 1 must remove both
    // copies, so one delivery remains after Resume().
    MediaCache::instance()->AddRequest(item, request, &client, QVariant(1));
    MediaCache::instance()->AddRequest(item, request, &client, QVariant(1));
    MediaCache::instance()->AddRequest(item, request, &client, QVariant(2));
    EXPECT_FALSE(MediaCache::instance()->IsRequestRunning(&client, QVariant(1)));
    MediaCache::instance()->CancelRequest(&client, QVariant(1));
    MediaCache::instance()->CancelRequest(&client, QVariant(99)); // matches nothing
    // Without this the wait below would run to its 60 second limit, and the cache would stay
    // paused for later tests.
    MediaCache::instance()->Resume();
    ASSERT_TRUE(spinUntil([&] { return client.deliveries.size() == 1 && !MediaCache::instance()->IsBusy(); }));
    EXPECT_EQ(client.deliveries.first().tag.toInt(), 2);
}

// A run that stops aborts its jobs through their shared delegate and waits
// for nothing: from that moment they are not busy, even before the cache
// has heard from their workers (which it may not, while the quit waits
// inside the delivery of an event). The workers still finish, and deliver
// nothing.
TEST(MediaCache, AJobWhoseRunStoppedIsNotBusy)
{
    QTemporaryDir dir;
    auto look = std::make_shared<MediaParams>();
    look->setValue(fourCharCode("FiMO"), int(fourCharCode("l4bw")));
    Recorder client;
    auto delegate = std::make_shared<ProgressAbortDelegate>();
    for (int i = 0; i < 2; ++i) {
        auto item = itemFor(writeJpeg(dir, QString("s%1.jpg").arg(i), 1600, 1200, Qt::darkGreen), 3100 + i);
        item->SetParams(look);
        MediaCacheRequest request(1600, 1200, IntRect(0, 0, 1600, 1200), true, MediaCacheRequest::Export, true);
        MediaCache::instance()->AddRequest(item, request, &client, QVariant(i), delegate);
    }
    ASSERT_TRUE(MediaCache::instance()->IsRequestRunning(&client, QVariant(0)));
    ASSERT_TRUE(MediaCache::instance()->IsBusy());
    delegate->abort();
    // No event has been processed since abort(), so this answer cannot depend on word from a
    // worker.
    EXPECT_FALSE(MediaCache::instance()->IsBusy()) << "the stopped run's job still counts as busy";
    // Running ends later than busy: the cache must first hear that the workers are back, which
    // takes turns of the event loop.
    ASSERT_TRUE(spinUntil([&] {
        return !MediaCache::instance()->IsRequestRunning(&client, QVariant(0)) &&
               !MediaCache::instance()->IsRequestRunning(&client, QVariant(1));
    }));
    EXPECT_TRUE(client.deliveries.isEmpty());
    EXPECT_FALSE(MediaCache::instance()->IsBusy());

    // Cancelling everything leaves nothing busy at once either; the jobs
    // stay running until their workers are back.
    auto item = itemFor(writeJpeg(dir, "thumb.jpg", 2000, 1500, Qt::darkBlue), 3110);
    MediaCacheRequest thumbnail(1000, 750, IntRect(0, 0, 1000, 750), false, MediaCacheRequest::FilmStrip, true);
    // No delegate is passed this time, so CancelAll() has to stop the job without the caller's
    // help.
    MediaCache::instance()->AddRequest(item, thumbnail, &client, QVariant(5));
    ASSERT_TRUE(MediaCache::instance()->IsBusy());
    MediaCache::instance()->CancelAll();
    EXPECT_FALSE(MediaCache::instance()->IsBusy());
    EXPECT_TRUE(MediaCache::instance()->IsRequestRunning(&client, QVariant(5)));
    ASSERT_TRUE(spinUntil([&] { return !MediaCache::instance()->IsRequestRunning(&client, QVariant(5)); }));
    // CancelAll() also paused the cache; left so, later requests would stay pending.
    MediaCache::instance()->Resume();
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.deliveries.isEmpty());
}

// Loads do not prune on the spot: the total is still above the high-water mark after the loop, and
// falls to the target during the wait.
TEST(MediaCache, PruningBringsTheStoreUnderItsTarget)
{
    MediaCache* cache = MediaCache::instance();
    // Files without a reader give a blank image of the load rectangle, which
    // fills the store without decoding anything: 3,000,000 bytes each.
    const IntRect rect(0, 0, 1000, 1000);
    // Each image takes 1000 x 1000 x 3 bytes, so 40 rounds add at most 120,000,000. If that does
    // not pass the mark, the check after the loop fails. Each round uses a new id because the
    // store is keyed by id, and a repeated one would add nothing.
    for (int i = 0; i < 40 && cache->totalByteCount() <= MediaCache::kHighWaterMark; ++i) {
        std::shared_ptr<VxImageBuffer> image, mask;
        cache->LoadImageCached(itemFor("/blank.unknown", 5000 + i), rect, rect, MediaCacheRequest::FilmStrip, image,
                               mask, nullptr);
        ASSERT_TRUE(image);
    }
    EXPECT_GT(cache->totalByteCount(), MediaCache::kHighWaterMark);
    ASSERT_TRUE(spinUntil([&] { return cache->totalByteCount() <= MediaCache::kPruneTarget; }, 20000));
    EXPECT_GT(cache->totalByteCount(), 0);
}

TEST(MediaCache, TextureIdsOrientationAndOpacity)
{
    QTemporaryDir dir;
    // The texture comes as two files, one for colour and one for opacity. The fetch names just
    // dust_rgb.jpg, so the alpha near 200 checked below has to come from dust_alpha.jpg.
    QImage landscape(300, 200, QImage::Format_RGB888);
    landscape.fill(Qt::white);
    ASSERT_TRUE(landscape.save(dir.filePath("dust_rgb.jpg"), "JPEG", 95));
    QImage alpha(300, 200, QImage::Format_Grayscale8);
    alpha.fill(200);
    ASSERT_TRUE(alpha.save(dir.filePath("dust_alpha.jpg"), "JPEG", 95));

    MediaCacheServices& services = MediaCacheServices::instance();
    const auto savedFactory = services.factoryDataFolder;
    services.factoryDataFolder = [] { return QString(); };
    const auto savedUser = services.userTexturesFolder;
    const QString userFolder = dir.path() + "/";
    services.userTexturesFolder = [userFolder] { return userFolder; };

    std::shared_ptr<VxImageBuffer> image;
    // Width 60 and height 80 make a portrait size. The texture is wider than high, so the two are
    // swapped and the result is 80 x 60.
    const int portrait[2] = {60, 80};
    ASSERT_TRUE(MediaCache::instance()->GetTexture("dust_rgb.jpg", portrait, image));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rect, IntRect(0, 0, 80, 60)) << "a landscape texture keeps its orientation";
    EXPECT_TRUE(image->format.hasAlpha);
    // Byte 3 of the pixel is its alpha. The tolerance allows for JPEG loss, which need not give
    // back exactly 200.
    EXPECT_NEAR(static_cast<unsigned char*>(image->pixelAddress(10, 10))[3], 200, 3);

    std::shared_ptr<VxImageBuffer> again;
    ASSERT_TRUE(MediaCache::instance()->GetTexture("dust_rgb.jpg", portrait, again));
    // Compares shared pointers, so it demands the very same buffer; an equal picture decoded
    // afresh would fail.
    EXPECT_EQ(again, image) << "the second fetch at the same size is served from the store";

    std::shared_ptr<VxImageBuffer> untouched;
    EXPECT_FALSE(MediaCache::instance()->GetTexture("missing.jpg", portrait, untouched));
    EXPECT_FALSE(untouched);
    EXPECT_FALSE(MediaCache::instance()->GetTexture(dir.filePath("dust_rgb.jpg"), portrait, untouched))
        << "absolute names are refused";
    EXPECT_FALSE(MediaCache::instance()->GetTexture("../dust_rgb.jpg", portrait, untouched))
        << "names from documents stay inside the texture folders";

    // The services outlive this test, and the replaced callback would go on naming a folder that
    // is deleted with dir.
    services.factoryDataFolder = savedFactory;
    services.userTexturesFolder = savedUser;
}

TEST(MediaCache, PreviewTexturesAreServedOnlyWhileTheyLive)
{
    QTemporaryDir outside;
    // A name not served is looked for in the texture folders: the test's
    // own, or the user's folder would be made in the real home.
    MediaCacheServices& services = MediaCacheServices::instance();
    const auto savedFactory = services.factoryDataFolder;
    const auto savedUser = services.userTexturesFolder;
    // Restores the callbacks on leaving the test, also when a failed ASSERT returns early. The
    // lambda holds references, so the saved values must be declared before this object to be alive
    // when it runs.
    const ScopedRestore folders([&] {
        services.factoryDataFolder = savedFactory;
        services.userTexturesFolder = savedUser;
    });
    // The texture folder lies one level below the picture, so a successful fetch has to come
    // through the name that add() returns.
    const QString textures = outside.filePath("textures/");
    services.factoryDataFolder = [] { return QString(); };
    services.userTexturesFolder = [textures] { return textures; };
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(Qt::gray);
    const QString path = outside.filePath("import me.jpg");
    ASSERT_TRUE(picture.save(path, "JPEG", 95));

    const int size[2] = {40, 30};
    std::shared_ptr<VxImageBuffer> image;
    EXPECT_FALSE(MediaCache::instance()->GetTexture(path, size, image)) << "a full path is never served";
    const QString name = PreviewTextures::add(path);
    ASSERT_TRUE(MediaCache::instance()->GetTexture(name, size, image));
    ASSERT_TRUE(image);
    // The render's own fetch takes it like any texture.
    SingleLayerList layers;
    layers.appendLayer();
    layers.at(0)->setName(name);
    EXPECT_TRUE(layers.loadTextures(IntRect(0, 0, 80, 60)).isEmpty());
    EXPECT_TRUE(layers.at(0)->enabled);
    // The picture has been fetched at 40 x 30 by now, so a stored copy may exist. The fetch below
    // repeats that name and size and must be refused all the same.
    PreviewTextures::remove(name);
    std::shared_ptr<VxImageBuffer> after;
    EXPECT_FALSE(MediaCache::instance()->GetTexture(name, size, after)) << "not even from the store";
    EXPECT_FALSE(after);
    EXPECT_FALSE(
        MediaCache::instance()->GetTexture("lumetra-preview-00000000-0000-0000-0000-000000000000", size, after));
}
