/*
 * Checks the media library's bookkeeping: ids, lookup by path and kind, collections, and the name,
 * size and parameters of an image item. The first test uses the shared DBManager and expects fixed
 * ids, so nothing may have been added in the same process before it. The others work on items of
 * their own, and the last sets several threads on one item to see its size and status change
 * together.
 */
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "library/media/MediaCollection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::shared_ptr<ImageMediaItem> imageAt(const QString& path)
{
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(path);
    return item;
}

} // namespace

// The library is process-wide, so one test walks it through its life.
TEST(MediaLibrary, IdsPathsAndKinds)
{
    DBManager* db = DBManager::instance();
    // The first argument selects kinds and the second limits the count, with 0 for no limit. An
    // empty library gives an empty list, not a null pointer.
    ASSERT_TRUE(db->GetItems(0xffff, 0));
    EXPECT_TRUE(db->GetItems(0xffff, 0)->isEmpty());

    auto folder = std::make_shared<FolderMediaItem>();
    folder->path = "/photos";
    auto a = imageAt("/photos/a.jpg");
    auto b = imageAt("/photos/a.jpg");
    auto c = imageAt("/photos/c.jpg");
    db->AddItem(folder);
    db->AddItem(a);
    db->AddItem(b);
    db->AddItem(c);
    EXPECT_EQ(folder->id, 1);
    EXPECT_EQ(c->id, 4);

    // Kind 1 passes over the folder although it was added first, and the limit of 2 stops before
    // c.
    MediaListPtr firstTwoImages = db->GetItems(1, 2);
    ASSERT_EQ(firstTwoImages->size(), 2);
    EXPECT_EQ(firstTwoImages->at(0), a);
    EXPECT_EQ(firstTwoImages->at(1), b);

    MediaList samePath = db->GetItemsForPath("/photos/a.jpg");
    ASSERT_EQ(samePath.size(), 2);
    EXPECT_EQ(samePath.at(0), a);
    // Two items share this path, so removal has to go by item and leave b in place.
    db->RemoveItem(a);
    samePath = db->GetItemsForPath("/photos/a.jpg");
    ASSERT_EQ(samePath.size(), 1);
    EXPECT_EQ(samePath.at(0), b);
    EXPECT_EQ(a->id, 2) << "the removed item keeps its id";

    auto unadded = imageAt("/x.jpg");
    db->RemoveItem(unadded);
    EXPECT_EQ(db->GetItems(0xffff, 0)->size(), 3);

    auto d = imageAt("/photos/d.jpg");
    db->AddItem(d);
    EXPECT_EQ(d->id, 5) << "ids are never reused";
    EXPECT_TRUE(db->GetItemsForPath("/nowhere").isEmpty());

    // Leaves the shared library empty for whatever runs next in this process.
    const MediaListPtr everything = db->GetItems(0xffff, 0);
    for (const MediaItemPtr& item : *everything)
        db->RemoveItem(item);
}

TEST(MediaLibrary, CollectionChildren)
{
    MediaCollection collection(4);
    collection.children->append(imageAt("/a.jpg"));
    collection.children->append(std::make_shared<FolderMediaItem>());
    // Compares list pointers, not contents: the plain call gives the same list each time, while a
    // filtered call builds a new one.
    EXPECT_EQ(collection.GetChildren(), collection.GetChildren());
    EXPECT_NE(collection.GetChildren(1), collection.GetChildren(1));
    EXPECT_EQ(collection.GetChildren(1)->size(), 1);
    // With true the list is a separate one even though nothing is filtered out, so appending to it
    // leaves the collection's own list alone.
    EXPECT_EQ(collection.GetChildren(0xffff, true)->size(), 2);
    EXPECT_NE(collection.GetChildren(0xffff, true), collection.children);
}

TEST(MediaLibrary, ImageItemNameSizeAndParams)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath("a.jpg");
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a JPEG");
    }
    auto item = imageAt(jpg);
    EXPECT_EQ(item->displayName, "a.jpg");
    EXPECT_EQ(imageAt("/no/such/file.jpg")->displayName, "/no/such/file.jpg");

    // A text file named .jpg: unreadable, reported at the placeholder's size.
    EXPECT_EQ(item->GetImageSize(), std::make_pair(128, 128));
    EXPECT_EQ(item->status.load(), MediaItem::Unreadable);
    EXPECT_EQ(item->GetImageSize(), std::make_pair(128, 128));

    // No reader for the suffix: size unknown, status unchanged.
    auto other = imageAt(dir.filePath("notes.txt"));
    EXPECT_EQ(other->GetImageSize(), std::make_pair(-1, -1));
    EXPECT_EQ(other->status.load(), MediaItem::Normal);

    EXPECT_TRUE(item->GetParams().isEmpty());
    item->SetParam(1234, 5);
    auto more = std::make_shared<MediaParams>();
    more->setValue(99, QString("x"));
    // Merges into what is there: key 99 is added and key 1234 from the call before stays.
    item->SetParams(more);
    const MediaParams params = item->GetParams();
    EXPECT_EQ(params.value(1234).toInt(), 5);
    EXPECT_EQ(params.value(99).toString(), "x");
}

// Workers and the GUI thread ask for the size of a new item at once. Every
// caller gets the whole result, and a reader never sees the unreadable
// status without the placeholder's size, nor that size while the status
// still says normal.
TEST(MediaLibrary, ConcurrentFirstSizeQueriesStoreOneWholeResult)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath("broken.jpg");
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8 not really a JPEG");
    }
    int torn = 0;
    int wrong = 0;
    // The first size query changes the item's state, so each trial needs a fresh item to catch
    // that moment again.
    for (int trial = 0; trial < 100; ++trial) {
        auto item = imageAt(jpg);
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            while (!done) {
                // Reads size and status in one call; two calls could straddle the change and
                // report a mix that was never stored, such as Unreadable with -1 x -1.
                const ImageMediaItem::SizeAndStatus seen = item->GetSizeAndStatus();
                const bool before = seen.status == MediaItem::Normal && seen.width == -1 && seen.height == -1;
                const bool after = seen.status == MediaItem::Unreadable && seen.width == 128 && seen.height == 128;
                if (!before && !after)
                    ++torn;
            }
        });
        std::vector<std::thread> askers;
        std::atomic<int> mismatches{0};
        for (int i = 0; i < 4; ++i)
            askers.emplace_back([&] {
                if (item->GetImageSize() != std::make_pair(128, 128))
                    ++mismatches;
            });
        for (std::thread& t : askers)
            t.join();
        // Set after the askers are joined, so the watcher is not told to stop while they still
        // run. Its join must come before item and done go out of scope, since it refers to both.
        done = true;
        watcher.join();
        wrong += mismatches;
        const ImageMediaItem::SizeAndStatus last = item->GetSizeAndStatus();
        EXPECT_EQ(last.status, MediaItem::Unreadable);
        EXPECT_EQ(std::make_pair(last.width, last.height), std::make_pair(128, 128));
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(wrong, 0);
}
