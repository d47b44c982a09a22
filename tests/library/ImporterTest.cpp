#include "base/qt/FileNameCodec.h"
#include "imageio/ImageIO2Factory.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyChannel.h"
#include "ipc/host/RemoteHostAdapter.h"
#include "library/exchange/Importer.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

void clearLibrary()
{
    const MediaListPtr all = DBManager::instance()->GetItems(0xffff, 0);
    for (const MediaItemPtr& item : *all)
        DBManager::instance()->RemoveItem(item);
}

} // namespace

TEST(Importer, SuffixesFilesAndRejections)
{
    clearLibrary();
    Importer importer;
    QSignalSpy added(&importer, &Importer::FilesAdded);
    RejectedFiles rejected;
    QStringList imported;
    struct Case
    {
        QString path;
        bool accepted;
    };
    const Case cases[] = {
        {"/p/a.JPG", true},  {"/p/b.TiFf", true}, {"/p/archive.tar.jpg", true},
        {"/p/c.jpe", false}, {"/p/d.png", false}, {"/p/noext", false},
        {"", false},
    };
    for (const Case& c : cases)
        importer.ImportPath(c.path, imported, &rejected);
    EXPECT_EQ(imported, (QStringList{"/p/a.JPG", "/p/b.TiFf", "/p/archive.tar.jpg"}));
    EXPECT_EQ(rejected.paths, (QStringList{"/p/c.jpe", "/p/d.png", "/p/noext", ""}));
    EXPECT_EQ(added.count(), 3);
    EXPECT_TRUE(Importer::rejectedFilesMessage(rejected).endsWith("/p/c.jpe,/p/d.png,/p/noext,"));
    clearLibrary();
}

TEST(Importer, FoldersRecurseOnceEvenThroughLinkLoops)
{
    clearLibrary();
    QTemporaryDir dir;
    touch(dir.filePath("b.jpg"));
    touch(dir.filePath("c.txt"));
    QDir(dir.path()).mkpath("d");
    touch(dir.filePath("d/e.tif"));
    // A link back to the top folder must not make the walk endless.
    ASSERT_EQ(symlink(dir.path().toLocal8Bit().constData(), dir.filePath("d/loop").toLocal8Bit().constData()), 0);

    Importer importer;
    QSignalSpy added(&importer, &Importer::FilesAdded);
    RejectedFiles rejected;
    QStringList imported;
    importer.ImportPath(dir.path(), imported, &rejected);
    EXPECT_EQ(imported, (QStringList{dir.filePath("b.jpg"), dir.filePath("d/e.tif")}));
    EXPECT_FALSE(rejected.rejected);
    EXPECT_EQ(added.count(), 2);

    QTemporaryDir empty;
    importer.ImportPath(empty.path(), imported, &rejected);
    EXPECT_EQ(added.count(), 2);
    importer.ImportFolder(QDir(empty.filePath("gone")), imported, &rejected);
    EXPECT_TRUE(rejected.rejected);
    clearLibrary();
}

// A photograph named in Latin-1 by an older camera is taken in under its
// raw name, in a folder of such a name too; the "._" companions other
// systems leave beside photographs stay out.
TEST(Importer, NamesHoldingRawBytesAreTakenInAndHiddenOnesAreNot)
{
    FileNameCodec::install();
    clearLibrary();
    QTemporaryDir dir;
    const QString raw = QString(QChar(0xDCE9));
    ASSERT_TRUE(QDir(dir.path()).mkpath("gr" + raw + "n"));
    touch(dir.filePath("caf" + raw + ".jpg"));
    touch(dir.filePath("gr" + raw + "n/f" + raw + "te.tif"));
    touch(dir.filePath("._caf" + raw + ".jpg"));
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(QFile::encodeName(dir.path()) + "/caf\xe9.jpg")));

    Importer importer;
    RejectedFiles rejected;
    QStringList imported;
    importer.ImportPath(dir.path(), imported, &rejected);
    EXPECT_EQ(imported,
              (QStringList{dir.filePath("caf" + raw + ".jpg"), dir.filePath("gr" + raw + "n/f" + raw + "te.tif")}));
    EXPECT_FALSE(rejected.rejected);
    clearLibrary();
}

// The plug-in session hands its document over with its session start: the
// importer makes it the one host item at the size of the host's rectangle,
// and tells the image browser as for any added file.
TEST(Importer, HostDocumentBecomesOneItemAtTheHostSize)
{
    clearLibrary();
    QTemporaryDir objects;
    const char* previous = std::getenv("LUMETRA_IPC_DIR");
    const std::string restore = previous ? previous : "";
    ::setenv("LUMETRA_IPC_DIR", objects.path().toLocal8Bit().constData(), 1);
    {
        // The plug-in's end in this process, under process id 0: nobody to
        // watch, so the adapter keeps serving it.
        const std::string session = IpcPlatform::makeSessionName();
        ProxyChannel plugin(ProxyBase::requestQueueName(session, 0), ProxyBase::responseQueueName(session, 0), true);
        Importer importer;
        RemoteHostServices services;
        services.importHostImage = [&](RemoteHostAdapter& adapter) { importer.ImportHostImage(adapter); };
        RemoteHostAdapter adapter(QString::fromStdString(session), 0, services);
        QSignalSpy added(&importer, &Importer::FilesAdded);

        // Before any session the host has no rectangle: size (0, 0), to be
        // asked of the host at the first query.
        importer.ImportHostImage(adapter);
        ASSERT_EQ(added.count(), 1);
        MediaList items = DBManager::instance()->GetItemsForPath(kHostImagePath);
        ASSERT_EQ(items.size(), 1);
        auto* first = static_cast<ImageMediaItem*>(items.first().get());
        const ImageMediaItem::SizeAndStatus none = first->GetSizeAndStatus();
        EXPECT_EQ(std::make_pair(none.width, none.height), std::make_pair(0, 0));

        struct Case
        {
            IntRect rect;
            int width;
            int height;
        };
        const Case cases[] = {
            {IntRect(0, 0, 1200, 700), 1200, 700}, {IntRect(100, 50, 400, 250), 300, 200}, // a rectangle off the origin
        };
        int emitted = added.count();
        for (const Case& c : cases) {
            msgSessionInfo info;
            info.bytesPerSample = 1;
            info.channelCount = 3;
            info.colorModel = 0;
            info.imageRect = c.rect;
            info.wholeRect = c.rect;
            info.selectionBounds = c.rect;
            const msgBase start = info.write();
            ASSERT_TRUE(plugin.sendRequest(start.data(), start.length(), 1000));
            adapter.processClientMessage();
            EXPECT_EQ(added.count(), ++emitted) << c.width;

            // One host item, the new one: a replay's session start replaces it.
            items = DBManager::instance()->GetItemsForPath(kHostImagePath);
            ASSERT_EQ(items.size(), 1);
            auto* item = static_cast<ImageMediaItem*>(items.first().get());
            EXPECT_EQ(item->displayName, kHostImagePath);
            EXPECT_EQ(item->kind, MediaItem::ImageKind);
            EXPECT_EQ(DBManager::instance()->GetItems(1, 0)->size(), 1);
            const ImageMediaItem::SizeAndStatus stored = item->GetSizeAndStatus();
            EXPECT_EQ(std::make_pair(stored.width, stored.height), std::make_pair(c.width, c.height));
            EXPECT_EQ(stored.status, MediaItem::Normal);
            // The stored size is the answer: no reader is asked.
            EXPECT_EQ(item->GetImageSize(), std::make_pair(c.width, c.height));
        }
    }
    if (restore.empty())
        ::unsetenv("LUMETRA_IPC_DIR");
    else
        ::setenv("LUMETRA_IPC_DIR", restore.c_str(), 1);
    clearLibrary();
}
