#include "MediaCacheTestSupport.h"

#include "base/qt/AtomicFileReplacer.h"
#include "library/exchange/Exporter.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Done at the first byte the save writes, after the render: what another
// program does to the folder meanwhile.
std::function<void()> g_meanwhile;
ssize_t writeAfterMeanwhile(int fd, const void* data, size_t size, off_t offset)
{
    if (g_meanwhile)
        std::exchange(g_meanwhile, nullptr)();
    return ::pwrite(fd, data, size, offset);
}

void clearLibrary()
{
    const MediaListPtr all = DBManager::instance()->GetItems(0xffff, 0);
    for (const MediaItemPtr& item : *all)
        DBManager::instance()->RemoveItem(item);
}

} // namespace

// Save to Folder over a result the user agreed to overwrite replaces that
// result, and nothing put at its name while the photograph renders: a link
// to another file, or another file, is kept and the image is not saved.
TEST(ExportOverwrite, AConfirmedOverwriteReplacesOnlyTheFileThatWasThere)
{
    struct Case
    {
        const char* name;
        void (*change)(const QString& result, const QString& other);
        bool written;
    };
    const Case cases[] = {
        {"nothing changed", [](const QString&, const QString&) {}, true},
        {"a link put at the name",
         [](const QString& result, const QString& other) {
             ASSERT_EQ(
                 std::rename(QFile::encodeName(result).constData(), QFile::encodeName(result + ".away").constData()),
                 0);
             ASSERT_TRUE(QFile::link(other, result));
         },
         false},
        {"another file put at the name",
         [](const QString& result, const QString& other) {
             ASSERT_TRUE(QFile::copy(other, result + ".new"));
             ASSERT_EQ(
                 std::rename(QFile::encodeName(result + ".new").constData(), QFile::encodeName(result).constData()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        QTemporaryDir dir;
        const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
        const QString other = writeJpeg(dir, "other.jpg", 32, 32, Qt::darkRed);
        const QString out = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(out));
        const QString result = writeJpeg(dir, "out/p-x.jpg", 16, 16, Qt::yellow);
        const QByteArray oldResult = bytesOf(result);
        const QByteArray others = bytesOf(other);

        Exporter exporter;
        // The dialog's Continue over the listed overwrite.
        exporter.setSaveOptionsChooser([out](MediaListPtr, MediaListPtr, SaveOptions& options) {
            options.saveToOriginalFolder = false;
            options.saveFolder = out;
            options.suffix = "-x";
            return true;
        });
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    box->accept();
        });
        answer.start();
        auto item = std::make_shared<ImageMediaItem>();
        item->SetPath(photo);
        DBManager::instance()->AddItem(item);
        auto items = std::make_shared<MediaList>();
        items->append(item);
        g_meanwhile = [&] { c.change(result, other); };
        AtomicFileReplacer::setWriteFunctionForTesting(writeAfterMeanwhile);
        exporter.Run(items);
        const bool ended = spinUntil([&] { return finished.count() > 0; });
        AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
        g_meanwhile = nullptr;
        ASSERT_TRUE(ended);
        EXPECT_EQ(exporter.writtenCount(), c.written ? 1 : 0);
        EXPECT_EQ(bytesOf(other), others);
        if (c.written) {
            EXPECT_NE(bytesOf(result), oldResult);
            EXPECT_EQ(QImage(result).size(), QSize(64, 48));
        } else {
            EXPECT_EQ(bytesOf(result), others);
            if (QFile::exists(result + ".away"))
                EXPECT_EQ(bytesOf(result + ".away"), oldResult);
        }
        for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(AtomicFileReplacer::temporaryMark())) << name.toStdString();
    }
    clearLibrary();
}

// A save onto a removable disk lets go of the disk when it ends: the disk
// can be unmounted while the program lives on.
TEST(ExportOverwrite, ADiskSavedToCanBeUnmountedOnceTheSaveEnds)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    clearLibrary();
    QTemporaryDir dir;
    const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
    SmallDisk disk(dir.filePath("disk"), 8 * 1024 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.reason.toStdString();
    const QString out = disk.path + "/out";
    Exporter exporter;
    exporter.setSaveOptionsChooser([out](MediaListPtr, MediaListPtr, SaveOptions& options) {
        options.saveToOriginalFolder = false;
        options.saveFolder = out;
        options.suffix = "-x";
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(photo);
    DBManager::instance()->AddItem(item);
    auto items = std::make_shared<MediaList>();
    items->append(item);
    exporter.Run(items);
    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    ASSERT_EQ(exporter.writtenCount(), 1);
    ASSERT_TRUE(QFile::exists(out + "/p-x.jpg"));
    // As umount(8) does it: refused while anything holds the disk.
    const int unmounted = ::umount2(QFile::encodeName(disk.path).constData(), 0);
    EXPECT_EQ(unmounted, 0) << "the disk is held: " << std::strerror(errno);
    if (unmounted == 0)
        disk.path.clear();
    clearLibrary();
}

namespace {

struct LinesReporter : ExportReporter
{
    QStringList failures;
    void currentImage(int, int, const QString&) override { }
    void failure(const QString& message) override { failures << message; }
};

void killAtPlaceholder(const QString&)
{
    ::raise(SIGKILL);
}

} // namespace

// Where only a plain rename is left, a writer killed between its
// placeholder and the rename leaves an empty file at the result's name: a
// batch that never overwrites does not take it for a result that exists
// already, and writes the photograph.
TEST(ExportOverwrite, ABatchWritesOverThePlaceholderAKilledWriterLeft)
{
    clearLibrary();
    QTemporaryDir dir;
    const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
    const QString result = dir.filePath("p-x.jpg");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(true);
        AtomicFileReplacer::setWithoutHardLinksForTesting(true);
        AtomicFileReplacer::setPlaceholderHookForTesting(killAtPlaceholder);
        AtomicFileReplacer::writeWholeFile(result, "killed");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed";
    ASSERT_TRUE(QFile::exists(result));
    ASSERT_EQ(QFileInfo(result).size(), 0);

    Exporter exporter;
    LinesReporter reporter;
    exporter.setReporter(&reporter);
    exporter.setRefuseOverwrite(true);
    exporter.setSaveOptionsChooser([](MediaListPtr, MediaListPtr, SaveOptions& options) {
        options.saveToOriginalFolder = true;
        options.suffix = "-x";
        return true;
    });
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    auto item = std::make_shared<ImageMediaItem>();
    item->SetPath(photo);
    DBManager::instance()->AddItem(item);
    auto items = std::make_shared<MediaList>();
    items->append(item);
    exporter.Run(items);
    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(exporter.writtenCount(), 1) << reporter.failures.join('\n').toStdString();
    EXPECT_EQ(QImage(result).size(), QSize(64, 48));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(AtomicFileReplacer::temporaryMark())) << name.toStdString();
    clearLibrary();
}
