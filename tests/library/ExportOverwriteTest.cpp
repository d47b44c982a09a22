#include "MediaCacheTestSupport.h"

#include "base/qt/AtomicFileReplacer.h"
#include "library/exchange/Exporter.h"
#include "library/exchange/SaveDialog.h"
#include "library/media/DBManager.h"
#include "library/media/ImageMediaItem.h"
#include "ipc/host/StandaloneHostAdapter.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <sys/mount.h>
#include <sys/resource.h>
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

// Has the exporter ask the dialog as the user works it: the photographs'
// own folder and the suffix "-x", Save, which lists the results that exist,
// then `listed` (what the test checks and does while the list is shown),
// then Continue.
void workTheDialog(Exporter& exporter, const std::function<void(SaveDialog&)>& listed)
{
    exporter.setSaveOptionsChooser([listed](MediaListPtr all, MediaListPtr selection, SaveOptions& options) {
        SaveDialog dialog(nullptr, all, selection);
        dialog.sameFolderRadio()->setChecked(true);
        dialog.suffixEdit()->setText("-x");
        dialog.OnSaveClicked(false);
        listed(dialog);
        dialog.OnSaveClicked(false);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        options = dialog.options();
        return dialog.result() == QDialog::Accepted;
    });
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
        chooseSaveFolder(exporter, out);
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        BoxAnswerer answer;
        const MediaListPtr items = addToLibrary({photo});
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
    chooseSaveFolder(exporter, out);
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    const MediaListPtr items = addToLibrary({photo});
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
    const MediaListPtr items = addToLibrary({photo});
    // The same file system as the killed writer's: elsewhere no writer
    // makes placeholders, and an empty file at the name is the user's.
    AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(true);
    AtomicFileReplacer::setWithoutHardLinksForTesting(true);
    exporter.Run(items);
    const bool ended = spinUntil([&] { return finished.count() > 0; });
    AtomicFileReplacer::setWithoutHardLinksForTesting(false);
    AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(false);
    ASSERT_TRUE(ended);
    EXPECT_EQ(exporter.writtenCount(), 1) << reporter.failures.join('\n').toStdString();
    EXPECT_EQ(QImage(result).size(), QSize(64, 48));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(AtomicFileReplacer::temporaryMark())) << name.toStdString();
    clearLibrary();
}

namespace {

// From the first byte a save writes until its failure is told, the process
// may open no file: the soft limit stands below every descriptor it has, as
// for a program whose parent left it too few.
struct rlimit g_descriptorLimit;
ssize_t writeOutOfDescriptors(int, const void*, size_t, off_t)
{
    struct rlimit none = g_descriptorLimit;
    none.rlim_cur = 3;
    ::setrlimit(RLIMIT_NOFILE, &none);
    errno = EMFILE;
    return -1;
}

struct DescriptorsBackReporter : LinesReporter
{
    void failure(const QString& message) override
    {
        ::setrlimit(RLIMIT_NOFILE, &g_descriptorLimit);
        LinesReporter::failure(message);
    }
};

} // namespace

// A result refused for want of descriptors is named with the system's
// reason, and the save goes on: the folder is not taken for one that takes
// no files, which would stop the save and leave the other images unnamed.
TEST(ExportOverwrite, AResultRefusedForWantOfDescriptorsStopsNoSave)
{
    clearLibrary();
    QTemporaryDir dir;
    const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &g_descriptorLimit), 0);
    Exporter exporter;
    DescriptorsBackReporter reporter;
    exporter.setReporter(&reporter);
    exporter.setRefuseOverwrite(true);
    chooseSaveFolder(exporter, dir.path());
    QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
    const MediaListPtr items = addToLibrary({photo});
    AtomicFileReplacer::setWriteFunctionForTesting(writeOutOfDescriptors);
    exporter.Run(items);
    const bool ended = spinUntil([&] { return finished.count() > 0; });
    AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
    ::setrlimit(RLIMIT_NOFILE, &g_descriptorLimit);
    ASSERT_TRUE(ended);
    EXPECT_EQ(reporter.failures,
              QStringList{"Cannot write " + dir.filePath("p-x.jpg") + " from " + photo + ": Too many open files."});
    clearLibrary();
}

// Continue agrees to the overwrite list as it was shown. A file another
// program puts at a listed name while the list is shown, or writes over in
// place, is kept and the user is told; so is a file that appears at a name
// that was not listed. A listed file left alone is replaced.
TEST(ExportOverwrite, ContinueReplacesOnlyTheFilesAsTheyWereListed)
{
    struct Case
    {
        const char* name;
        // listed: the result that was listed; unlisted: the name of the
        // second photograph's result, free when the list was made.
        void (*change)(const QString& listed, const QString& unlisted, const QString& other);
        bool listedWritten;
        const char* told; // a box names this, or nothing when empty
    };
    const Case cases[] = {
        {"nothing changed", [](const QString&, const QString&, const QString&) {}, true, ""},
        {"another file moved onto the listed name",
         [](const QString& listed, const QString&, const QString& other) {
             ASSERT_TRUE(QFile::copy(other, listed + ".new"));
             ASSERT_EQ(
                 std::rename(QFile::encodeName(listed + ".new").constData(), QFile::encodeName(listed).constData()), 0);
         },
         false, "changed after it was listed to be overwritten"},
        {"the listed file written over in place",
         [](const QString& listed, const QString&, const QString& other) {
             QFile in(other), out(listed);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
             ASSERT_EQ(out.write(in.readAll()), in.size());
         },
         false, "changed after it was listed to be overwritten"},
        {"a file put at a name that was not listed",
         [](const QString&, const QString& unlisted, const QString& other) {
             ASSERT_TRUE(QFile::copy(other, unlisted));
         },
         true, "appeared after the files to overwrite were listed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        QSettings().remove("FilterDialog");
        QTemporaryDir dir;
        const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
        const QString second = writeJpeg(dir, "q.jpg", 40, 30, Qt::darkGreen);
        const QString other = writeJpeg(dir, "other.jpg", 32, 32, Qt::darkRed);
        const QString listed = writeJpeg(dir, "p-x.jpg", 16, 16, Qt::yellow);
        const QString unlisted = dir.filePath("q-x.jpg");
        const QByteArray others = bytesOf(other);
        const MediaListPtr items = addToLibrary({photo, second});

        Exporter exporter;
        // Save lists the result that exists, the other program acts, then
        // Continue.
        workTheDialog(exporter, [&](SaveDialog& dialog) {
            EXPECT_EQ(dialog.overwriteList(), QStringList{listed});
            c.change(listed, unlisted, other);
        });
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        BoxAnswerer answer;
        const QStringList& boxes = answer.texts;
        exporter.Run(items);
        ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(bytesOf(other), others);
        if (c.listedWritten) {
            EXPECT_EQ(QImage(listed).size(), QSize(64, 48));
        } else {
            EXPECT_EQ(bytesOf(listed), others) << "what the other program put there was replaced";
        }
        const bool unlistedPut = QString(c.name).contains("not listed");
        if (unlistedPut)
            EXPECT_EQ(bytesOf(unlisted), others) << "a file at a name that was not listed was replaced";
        else
            EXPECT_EQ(QImage(unlisted).size(), QSize(40, 30));
        EXPECT_EQ(exporter.writtenCount(), int(c.listedWritten) + int(!unlistedPut));
        if (*c.told) {
            EXPECT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
            EXPECT_TRUE(boxes.join(" | ").contains(c.told)) << boxes.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
        }
    }
    clearLibrary();
}

// A link named like a result is never written through, wherever it leads: a
// file in another folder, the photograph being saved itself, or nothing.
// Save lists it as a link with where it leads; Continue skips it with a box
// and saves the other photograph.
TEST(ExportOverwrite, ALinkAtAResultsNameIsListedAsALinkAndSkipped)
{
    struct Case
    {
        const char* name;
        const char* link; // the link's own text, beside the result
        bool toNothing;
    };
    const Case cases[] = {
        {"a link to a file elsewhere", "elsewhere/notes.txt", false},
        {"a link to the photograph itself", "p.jpg", false},
        {"a link to nothing", "elsewhere/none.jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        QSettings().remove("FilterDialog");
        QTemporaryDir dir;
        const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
        const QString second = writeJpeg(dir, "q.jpg", 40, 30, Qt::darkGreen);
        ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
        {
            QFile notes(dir.filePath("elsewhere/notes.txt"));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            notes.write("notes of mine\n");
        }
        const QString result = dir.filePath("p-x.jpg");
        ASSERT_EQ(::symlink(c.link, QFile::encodeName(result).constData()), 0);
        const QString leadsTo = dir.filePath(c.link);
        const QByteArray photoBytes = bytesOf(photo);
        const QByteArray notesBytes = bytesOf(dir.filePath("elsewhere/notes.txt"));
        const MediaListPtr items = addToLibrary({photo, second});

        Exporter exporter;
        workTheDialog(exporter, [&](SaveDialog& dialog) {
            EXPECT_TRUE(dialog.isConfirming()) << "the link was not listed";
            EXPECT_EQ(dialog.overwriteList(), QStringList{result + " is a link to " + leadsTo +
                                                          " and is skipped: nothing is written through a "
                                                          "link"});
        });
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        BoxAnswerer answer;
        const QStringList& boxes = answer.texts;
        exporter.Run(items);
        ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(bytesOf(photo), photoBytes) << "the photograph was written over";
        EXPECT_EQ(bytesOf(dir.filePath("elsewhere/notes.txt")), notesBytes) << "the file elsewhere was written over";
        EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere/none.jpg"))) << "a file was made where the link leads";
        EXPECT_EQ(QFile::symLinkTarget(result), leadsTo) << "the link is no longer the user's";
        EXPECT_EQ(QImage(dir.filePath("q-x.jpg")).size(), QSize(40, 30));
        EXPECT_EQ(exporter.writtenCount(), 1);
        EXPECT_EQ(boxes,
                  QStringList{"Skipped " + photo + ": " + result + " is a link to " +
                              (c.toNothing ? QString("nothing") : leadsTo) + ", and nothing is written through it."});
    }
    clearLibrary();
}

// A result refused because its file is not the one it was meant to replace
// is told by that reason, in the window's language, and never as a matter
// of access to the location: the external editor's photograph written over
// in place or removed during the write-back, and a listed Save to Folder
// result replaced or removed before the save.
TEST(ExportOverwrite, ARefusedResultSaysTheFileChangedOrWasRemoved)
{
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral(LUMETRA_JAPANESE_CATALOGUE)));
    struct Case
    {
        const char* name;
        bool externalEditor;
        bool removed; // else another file's bytes are written over it in place
        bool inJapanese;
        const char* told;
    };
    const Case cases[] = {
        {"the edited photograph written over", true, false, false, ": it changed while it was edited."},
        {"the edited photograph removed", true, true, false, ": it was removed while it was edited."},
        {"the listed result written over", false, false, false, ": it changed after it was listed to be overwritten."},
        {"the listed result removed", false, true, false, ": it was removed after it was listed to be overwritten."},
        {"the edited photograph written over, in Japanese", true, false, true, ": 編集中に変更されました。"},
        {"the listed result removed, in Japanese", false, true, true,
         ": 上書きする一覧に表示された後で削除されました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        QTemporaryDir dir;
        const QString photo = writeJpeg(dir, "p.jpg", 64, 48, Qt::darkCyan);
        const QString other = writeJpeg(dir, "other.jpg", 32, 32, Qt::darkRed);
        const QString result = c.externalEditor ? photo : writeJpeg(dir, "p-x.jpg", 16, 16, Qt::yellow);
        const QByteArray others = bytesOf(other);

        if (c.externalEditor)
            qputenv("LUMETRA_EXTERNAL_EDITOR", "1");
        StandaloneHostAdapter adapter;
        qunsetenv("LUMETRA_EXTERNAL_EDITOR");
        ASSERT_EQ(adapter.hostKind(), c.externalEditor ? IHostAdapter::ExternalEditor : IHostAdapter::Standalone);
        Exporter exporter;
        exporter.setHostAdapter(&adapter);
        exporter.setSaveOptionsChooser([&dir](MediaListPtr, MediaListPtr, SaveOptions& options) {
            options.saveToOriginalFolder = true;
            options.suffix = "-x";
            options.overwritesListed = true;
            options.listedFiles.insert(SaveOptions::listedKey(dir.filePath("p-x.jpg")),
                                       AtomicFileReplacer::identify(dir.filePath("p-x.jpg")));
            return true;
        });
        QSignalSpy finished(&exporter, &Exporter::FinishedRendering);
        BoxAnswerer answer;
        const QStringList& boxes = answer.texts;
        const MediaListPtr items = addToLibrary({photo});
        g_meanwhile = [&] {
            if (c.removed) {
                ASSERT_TRUE(QFile::remove(result));
            } else {
                QFile out(result);
                ASSERT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate));
                ASSERT_EQ(out.write(others), others.size());
            }
        };
        if (c.inJapanese)
            QCoreApplication::installTranslator(&japanese);
        AtomicFileReplacer::setWriteFunctionForTesting(writeAfterMeanwhile);
        exporter.Run(items);
        const bool ended = spinUntil([&] { return finished.count() > 0; });
        AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
        QCoreApplication::removeTranslator(&japanese);
        g_meanwhile = nullptr;
        ASSERT_TRUE(ended);
        EXPECT_EQ(exporter.writtenCount(), 0);
        if (c.removed)
            EXPECT_FALSE(QFile::exists(result)) << "a removed file was written again";
        else
            EXPECT_EQ(bytesOf(result), others) << "the other program's bytes were replaced";
        ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
        EXPECT_TRUE(boxes.first().contains(result)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().endsWith(c.told)) << boxes.first().toStdString();
        EXPECT_FALSE(boxes.first().contains("access")) << boxes.first().toStdString();
    }
    clearLibrary();
}
