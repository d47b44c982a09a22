#include "library/exchange/Importer.h"
#include "library/media/DBManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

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
        {"/p/a.JPG", true}, {"/p/b.TiFf", true}, {"/p/archive.tar.jpg", true}, {"/p/c.jpe", false},
        {"/p/d.png", false}, {"/p/noext", false}, {"", false},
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
