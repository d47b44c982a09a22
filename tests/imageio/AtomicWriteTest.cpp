#include "ImageIOTestSupport.h"

#include "base/qt/AtomicFileReplacer.h"
#include "imageio/JpegImageIO2.h"
#include "imageio/QImageIO2.h"
#include "imageio/TiffImageIO2.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <set>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString suffixOf(const char* file)
{
    return QString::fromLatin1(file).section('.', -1);
}

// Every file in a folder, hidden ones too.
QStringList filesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The size of the complete new file, written elsewhere first.
qint64 completeSize(const WriterCase& c, const QString& dir, const QString& source)
{
    const QString probe = dir + "/probe." + suffixOf(c.original);
    WriteImageResult result;
    c.make(probe)->write(result, makeRgb8(300, 200), probe, source, nullptr);
    const qint64 size = result.succeeded() ? QFileInfo(probe).size() : -1;
    QFile::remove(probe);
    return size;
}

// A system call that fails after a number of calls, as a disk that breaks
// or a file-size limit does.
std::atomic<int> g_writesLeft{0};
std::atomic<int> g_failure{EIO};
ssize_t failingWrite(int fd, const void* data, size_t size, off_t offset)
{
    if (g_writesLeft.fetch_sub(1) <= 0) {
        errno = g_failure.load();
        return -1;
    }
    return ::pwrite(fd, data, size, offset);
}

// A writer's process killed in the middle of its write.
std::atomic<int> g_writesBeforeKill{0};
ssize_t killedWrite(int fd, const void* data, size_t size, off_t offset)
{
    if (g_writesBeforeKill.fetch_sub(1) <= 0)
        ::raise(SIGKILL);
    return ::pwrite(fd, data, size, offset);
}

} // namespace

// A disk that fills up halfway through the write: the original stays byte
// for byte and no temporary file is left behind.
TEST(AtomicWrite, DiskFullHalfwayKeepsTheOriginal)
{
    for (const WriterCase& c : kWriters) {
        const QString dir = scratchFolder(QStringLiteral("diskfull_") + c.name);
        const QString target = dir + "/photo." + suffixOf(c.original);
        ASSERT_TRUE(copyFile(corpusPath(c.original), target));
        const QByteArray before = fileBytes(target);
        // The size of the complete new file, written elsewhere first.
        const QString probe = dir + "/probe." + suffixOf(c.original);
        WriteImageResult probeResult;
        c.make(probe)->write(probeResult, makeRgb8(300, 200), probe, target, nullptr);
        ASSERT_EQ(probeResult.code, GenericResultCode::Success) << c.name;
        const qint64 full = QFileInfo(probe).size();
        QFile::remove(probe);
        for (qint64 limit : {qint64(0), qint64(100), full / 2, full - 1}) {
            AtomicFileReplacer::setWriteLimitForTesting(limit);
            WriteImageResult w;
            c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
            AtomicFileReplacer::setWriteLimitForTesting(-1);
            EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name << " limit " << limit;
            EXPECT_EQ(fileBytes(target), before) << c.name << " limit " << limit;
            EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name << " temporary left";
        }
        // And with room the write goes through.
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Success) << c.name;
        EXPECT_NE(fileBytes(target), before) << c.name;
    }
}

TEST(AtomicWrite, MissingFolderFailsWithOpenError)
{
    for (const WriterCase& c : kWriters) {
        const QString target = QStringLiteral("/nonexistent-folder/x.") + suffixOf(c.original);
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(10, 10), target, QString(), nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name;
        EXPECT_EQ(w.failReason, 0) << c.name;
    }
}

TEST(AtomicWrite, KeepsPermissionsOfTheReplacedFile)
{
    const QString dir = scratchFolder("permissions");
    const QString target = dir + "/p.jpg";
    ASSERT_TRUE(copyFile(corpusPath("src.jpg"), target));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QFile::setPermissions(target, perms);
    WriteImageResult w;
    JpegImageIO2(target).write(w, makeRgb8(20, 20), target, target, nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(target) & ownerGroupOther, perms & ownerGroupOther);
}

// A real full file system: a small tmpfs.
TEST(AtomicWrite, SmallFileSystemKeepsTheOriginal)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    const qint64 room = QFileInfo(corpusPath("rgb8_lzw.tif")).size() + 16 * 1024;
    SmallDisk disk(scratchFolder("tmpfs"), room);
    ASSERT_TRUE(disk.mounted()) << "cannot mount a tmpfs: " << disk.reason.toStdString();
    const QString target = disk.path + "/photo.tif";
    ASSERT_TRUE(copyFile(corpusPath("rgb8_lzw.tif"), target));
    const QByteArray before = fileBytes(target);
    WriteImageResult w;
    // Noise does not compress: the new file cannot fit next to the old one.
    auto noise = makeRgb8(400, 300);
    uint32_t state = 12345;
    for (int64_t i = 0; i < noise->byteCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        noise->bytes()[i] = uint8_t(state >> 24);
    }
    TiffImageIO2(target).write(w, noise, target, target, nullptr);
    EXPECT_EQ(w.code, GenericResultCode::Failure);
    EXPECT_EQ(describeWriteResult(w), QString("No space left on device"));
    EXPECT_EQ(fileBytes(target), before);
    EXPECT_EQ(QDir(disk.path).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The disk fills at every point of the write: before the first byte, in the
// header, halfway through the pixels and in the last bytes (a TIFF's
// directory, which libtiff writes last and a source with EXIF makes it
// rewrite). The refusal comes from the descriptor, below any buffer, as the
// system's comes; the image fails with the system's reason and the original
// stays byte for byte, with nothing left beside it.
TEST(AtomicWrite, AFullDiskAnywhereFailsTheImageWithTheSystemsReason)
{
    for (const WriterCase& c : kWriters) {
        const QString dir = scratchFolder(QStringLiteral("full_anywhere_") + c.name);
        const QString target = dir + "/photo." + suffixOf(c.original);
        ASSERT_TRUE(copyFile(corpusPath(c.original), target));
        const QByteArray before = fileBytes(target);
        const qint64 full = completeSize(c, dir, target);
        ASSERT_GT(full, 400) << c.name;
        for (qint64 limit : {qint64(0), qint64(4), qint64(8), qint64(100), full / 2, full - 200, full - 8, full - 1}) {
            AtomicFileReplacer::setWriteLimitForTesting(limit);
            WriteImageResult w;
            c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
            AtomicFileReplacer::setWriteLimitForTesting(-1);
            EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name << " limit " << limit;
            EXPECT_EQ(w.failReason, WriteImageFailReason::OutputFile) << c.name << " limit " << limit;
            EXPECT_EQ(w.systemError, ENOSPC) << c.name << " limit " << limit;
            EXPECT_EQ(describeWriteResult(w), QString("No space left on device")) << c.name << " limit " << limit;
            EXPECT_EQ(fileBytes(target), before) << c.name << " limit " << limit;
            EXPECT_EQ(filesIn(dir), QStringList{"photo." + suffixOf(c.original)}) << c.name << " limit " << limit;
        }
        // Room for exactly the file is enough.
        AtomicFileReplacer::setWriteLimitForTesting(full);
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
        AtomicFileReplacer::setWriteLimitForTesting(-1);
        EXPECT_EQ(w.code, GenericResultCode::Success) << c.name;
        EXPECT_EQ(QFileInfo(target).size(), full) << c.name;
    }
}

// Any refused write, not only a full disk's, and wherever it comes: the
// first, the second or a late system call of the write.
TEST(AtomicWrite, AnyFailedSystemWriteFailsTheImage)
{
    struct Failure
    {
        int error;
        const char* reason;
    };
    const Failure failures[] = {
        {EIO, "Input/output error"}, {EFBIG, "File too large"}, {EDQUOT, "Disk quota exceeded"}};
    for (const WriterCase& c : kWriters) {
        const QString dir = scratchFolder(QStringLiteral("any_failure_") + c.name);
        const QString target = dir + "/photo." + suffixOf(c.original);
        ASSERT_TRUE(copyFile(corpusPath(c.original), target));
        const QByteArray before = fileBytes(target);
        // How many system writes a whole write takes.
        g_writesLeft.store(1 << 30);
        AtomicFileReplacer::setWriteFunctionForTesting(failingWrite);
        const QString probe = dir + "/counted." + suffixOf(c.original);
        WriteImageResult counted;
        c.make(probe)->write(counted, makeRgb8(300, 200), probe, target, nullptr);
        AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
        ASSERT_EQ(counted.code, GenericResultCode::Success) << c.name;
        QFile::remove(probe);
        const int calls = (1 << 30) - g_writesLeft.load();
        ASSERT_GE(calls, 1) << c.name;
        for (const Failure& f : failures) {
            for (int after : std::set<int>{0, std::min(1, calls - 1), calls / 2, calls - 1}) {
                g_failure.store(f.error);
                g_writesLeft.store(after);
                AtomicFileReplacer::setWriteFunctionForTesting(failingWrite);
                WriteImageResult w;
                c.make(target)->write(w, makeRgb8(300, 200), target, target, nullptr);
                AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
                EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name << " after " << after << " of " << calls;
                EXPECT_EQ(describeWriteResult(w), QString(f.reason)) << c.name << " after " << after;
                EXPECT_EQ(fileBytes(target), before) << c.name << " after " << after;
                EXPECT_EQ(filesIn(dir), QStringList{"photo." + suffixOf(c.original)}) << c.name << " after " << after;
            }
        }
    }
}

// The reasons of a failed write are the system's, where it gave one.
TEST(AtomicWrite, TheReasonIsTheSystems)
{
    const QString dir = scratchFolder("system_reasons");
    struct Case
    {
        QString target;
        bool succeeds;
        const char* reason;
    };
    const Case cases[] = {
        // Long, but within the system's limit on a name: the temporary
        // file's name is shortened to fit beside it.
        {dir + '/' + QString(240, 'n') + ".tif", true, ""},
        {dir + '/' + QString(300, 'n') + ".tif", false, "File name too long"},
        {dir + "/no-such-folder/x.tif", false, "No such file or directory"},
        {dir + "/not-a-folder.tif/x.tif", false, "Not a directory"},
    };
    QFile plain(dir + "/not-a-folder.tif");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const WriterCase& w : kWriters) {
        for (const Case& c : cases) {
            const QString target = c.target.left(c.target.size() - 3) + suffixOf(w.original);
            WriteImageResult result;
            w.make(target)->write(result, makeRgb8(40, 30), target, QString(), nullptr);
            EXPECT_EQ(result.succeeded(), c.succeeds) << w.name << " " << target.size();
            EXPECT_EQ(describeWriteResult(result), QString(c.reason)) << w.name << " " << target.size();
            if (c.succeeds) {
                EXPECT_TRUE(QFile::remove(target));
            }
        }
    }
    EXPECT_EQ(filesIn(dir), QStringList{"not-a-folder.tif"});
}

// The temporary file carries the target's name and a fixed mark, and its
// writer holds a lock on it for as long as it lives.
TEST(AtomicWrite, TheTemporaryFileIsNamedAfterItsTargetAndLocked)
{
    const QString dir = scratchFolder("temporary_name");
    AtomicFileReplacer first(dir + "/e.tif");
    ASSERT_TRUE(first.open());
    const QString name = QFileInfo(first.temporaryPath()).fileName();
    EXPECT_TRUE(name.startsWith(".e.tif" + AtomicFileReplacer::temporaryMark())) << name.toStdString();
    EXPECT_EQ(name.size(), QString(".e.tif").size() + AtomicFileReplacer::temporaryMark().size() + 6);

    const int fd = ::open(QFile::encodeName(first.temporaryPath()).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the writer holds no lock";
    ::close(fd);

    // A second writer of the same target leaves the first one's file alone.
    AtomicFileReplacer second(dir + "/e.tif");
    ASSERT_TRUE(second.open());
    EXPECT_TRUE(QFile::exists(first.temporaryPath()));
    EXPECT_NE(second.temporaryPath(), first.temporaryPath());
    ASSERT_TRUE(second.write("second", 6));
    ASSERT_TRUE(second.commit());
    EXPECT_TRUE(QFile::exists(first.temporaryPath()));
    // The target was not there when the first one opened: the second's
    // file is not replaced by it.
    ASSERT_TRUE(first.write("first", 5));
    EXPECT_FALSE(first.commit());
    EXPECT_EQ(first.systemError(), EEXIST);
    EXPECT_EQ(fileBytes(dir + "/e.tif"), QByteArray("second"));
    first.discard();
    EXPECT_EQ(filesIn(dir), QStringList{"e.tif"});
}

// A TIFF write whose process is killed midway leaves its temporary file; the
// next write of that target removes it, and only such leftovers that no
// running writer holds: nothing else in the folder is touched.
TEST(AtomicWrite, TheNextWriteRemovesWhatAKilledWriteLeft)
{
    const QString dir = scratchFolder("killed_write");
    const QString target = dir + "/e.tif";
    ASSERT_TRUE(copyFile(corpusPath("meta.tif"), target));
    const QByteArray before = fileBytes(target);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        g_writesBeforeKill.store(3);
        AtomicFileReplacer::setWriteFunctionForTesting(killedWrite);
        WriteImageResult w;
        TiffImageIO2(target).write(w, makeRgb8(600, 400), target, target, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write was not killed midway";
    QStringList left;
    for (const QString& name : filesIn(dir))
        if (name.startsWith(".e.tif" + AtomicFileReplacer::temporaryMark()))
            left << name;
    ASSERT_EQ(left.size(), 1) << filesIn(dir).join(' ').toStdString();
    EXPECT_GT(QFileInfo(dir + '/' + left.first()).size(), 0);
    EXPECT_EQ(fileBytes(target), before);

    // What the next write must leave: other targets' leftovers, names that
    // only look alike, a link and a folder under a leftover's name, and the
    // file of a writer that is still running.
    const QString mark = AtomicFileReplacer::temporaryMark();
    auto make = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QStringList kept = {".f.tif" + mark + "abcdef",     ".e.tif.a1b2c3",
                              ".e.tif" + mark + "abc",        ".e.tif" + mark + "abcdefg",
                              "e.tif" + mark + "abcdef",      ".e.tif" + mark + "abc-ef",
                              ".e.tif" + mark + "abcdef.bak", "precious.tif"};
    for (const QString& name : kept)
        make(name, name.toUtf8());
    ASSERT_TRUE(QFile::link(dir + "/precious.tif", dir + "/.e.tif" + mark + "linked"));
    ASSERT_TRUE(QDir(dir).mkdir(".e.tif" + mark + "folder"));
    make(".e.tif" + mark + "second", "another leftover");
    AtomicFileReplacer running(target);
    ASSERT_TRUE(running.open());
    ASSERT_TRUE(running.write("running", 7));
    const QString runningName = QFileInfo(running.temporaryPath()).fileName();

    WriteImageResult w;
    TiffImageIO2(target).write(w, makeRgb8(60, 40), target, target, nullptr);
    ASSERT_EQ(w.code, GenericResultCode::Success);

    QStringList expected = kept;
    expected << "e.tif"
             << ".e.tif" + mark + "linked"
             << ".e.tif" + mark + "folder" << runningName;
    expected.sort();
    EXPECT_EQ(filesIn(dir), expected);
    for (const QString& name : kept)
        EXPECT_EQ(fileBytes(dir + '/' + name), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(fileBytes(running.temporaryPath()), QByteArray("running"));
    running.discard();
}

// A target that was not there when the replacer opened is made by a rename
// that never replaces: what appears at the name meanwhile (another batch's
// result, the same photograph given twice) is kept. A writer told that its
// target must be new refuses one that is there already.
TEST(AtomicWrite, NothingIsReplacedThatWasNotThereWhenTheWriteBegan)
{
    const QString dir = scratchFolder("no_replace");
    // With the rename that refuses to replace, and with the hard link that
    // stands in for it where a file system lacks it.
    for (bool withoutNoReplace : {false, true}) {
        SCOPED_TRACE(withoutNoReplace ? "hard link" : "rename");
        AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(withoutNoReplace);
        const QString target = dir + "/p.jpg";
        AtomicFileReplacer replacer(target);
        ASSERT_TRUE(replacer.open());
        ASSERT_TRUE(replacer.write("mine", 4));
        ASSERT_TRUE(writeFileBytes(target, "someone else's"));
        EXPECT_FALSE(replacer.commit());
        EXPECT_EQ(replacer.errorString(), QString("File exists"));
        replacer.discard();
        EXPECT_EQ(fileBytes(target), QByteArray("someone else's"));
        EXPECT_EQ(filesIn(dir), QStringList{"p.jpg"});
        // Where nothing appeared the new file is put in place.
        const QString fresh = dir + "/fresh.jpg";
        EXPECT_TRUE(AtomicFileReplacer::writeWholeFile(fresh, "fresh"));
        EXPECT_EQ(fileBytes(fresh), QByteArray("fresh"));
        EXPECT_EQ(filesIn(dir), (QStringList{"fresh.jpg", "p.jpg"}));
        QFile::remove(fresh);
        QFile::remove(target);
    }
    AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(false);
    const QString target = dir + "/p.jpg";

    // The image writers, told the result must be new.
    for (const WriterCase& c : kWriters) {
        const QString made = dir + "/made." + suffixOf(c.original);
        ASSERT_TRUE(writeFileBytes(made, "there already"));
        auto writer = c.make(made);
        writer->setCreateOnly(true);
        WriteImageResult w;
        writer->write(w, makeRgb8(30, 20), made, QString(), nullptr);
        EXPECT_EQ(w.code, GenericResultCode::Failure) << c.name;
        EXPECT_EQ(describeWriteResult(w), QString("File exists")) << c.name;
        EXPECT_EQ(fileBytes(made), QByteArray("there already")) << c.name;
        // A link named like the result, even one to nothing, is kept too.
        const QString linked = dir + "/linked." + suffixOf(c.original);
        ASSERT_TRUE(QFile::link(dir + "/nowhere", linked));
        WriteImageResult l;
        writer->write(l, makeRgb8(30, 20), linked, QString(), nullptr);
        EXPECT_EQ(describeWriteResult(l), QString("File exists")) << c.name;
        EXPECT_FALSE(QFile::exists(dir + "/nowhere")) << c.name;
    }
}

// Replacing through links: a chain of links leads to the file that is
// replaced, and the links stay links; a link to nothing is refused and
// nothing is made where it points; a file made read-only is refused, also
// for root.
TEST(AtomicWrite, LinksLeadToTheRealFileAndProtectedOrDanglingTargetsAreRefused)
{
    const QString dir = scratchFolder("links");
    const QString real = dir + "/real.f1s";
    ASSERT_TRUE(writeFileBytes(real, "old"));
    ASSERT_TRUE(QFile::link(real, dir + "/middle.f1s"));
    ASSERT_TRUE(QFile::link("middle.f1s", dir + "/first.f1s"));
    QString reason;
    ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(dir + "/first.f1s", "new", &reason)) << reason.toStdString();
    EXPECT_EQ(fileBytes(real), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(dir + "/first.f1s").isSymLink());
    EXPECT_TRUE(QFileInfo(dir + "/middle.f1s").isSymLink());
    EXPECT_EQ(QFileInfo(dir + "/middle.f1s").symLinkTarget(), real);

    ASSERT_TRUE(QFile::link(dir + "/gone/away.f1s", dir + "/dangling.f1s"));
    ASSERT_TRUE(QDir(dir).mkdir("gone"));
    EXPECT_FALSE(AtomicFileReplacer::writeWholeFile(dir + "/dangling.f1s", "new", &reason));
    EXPECT_EQ(reason, QString("not writing through a link to nothing"));
    EXPECT_FALSE(QFile::exists(dir + "/gone/away.f1s"));
    EXPECT_TRUE(QFileInfo(dir + "/dangling.f1s").isSymLink());

    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_FALSE(AtomicFileReplacer::writeWholeFile(dir + "/first.f1s", "newer", &reason));
    EXPECT_EQ(reason, QString("Permission denied"));
    EXPECT_EQ(fileBytes(real), QByteArray("new"));
    for (const WriterCase& c : kWriters) {
        const QString photo = dir + "/protected." + suffixOf(c.original);
        ASSERT_TRUE(copyFile(corpusPath(c.original), photo));
        ASSERT_TRUE(QFile::setPermissions(photo, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = fileBytes(photo);
        WriteImageResult w;
        c.make(photo)->write(w, makeRgb8(30, 20), photo, photo, nullptr);
        EXPECT_EQ(describeWriteResult(w), QString("Permission denied")) << c.name;
        EXPECT_EQ(fileBytes(photo), before) << c.name;
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(photo).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode_t(0444)) << c.name;
    }
}

// A new file gets what the umask gives, as any program's new file does; a
// replaced one keeps its own permissions.
TEST(AtomicWrite, NewFilesFollowTheUmask)
{
    const QString dir = scratchFolder("umask");
    struct Case
    {
        mode_t umask;
        mode_t expected;
    };
    for (const Case& c : {Case{022, 0644}, Case{027, 0640}, Case{002, 0664}, Case{077, 0600}}) {
        const mode_t previous = ::umask(c.umask);
        const QString target = dir + "/new-" + QString::number(c.umask, 8) + ".jpg";
        WriteImageResult w;
        JpegImageIO2(target).write(w, makeRgb8(20, 20), target, QString(), nullptr);
        ::umask(previous);
        ASSERT_EQ(w.code, GenericResultCode::Success);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected) << "umask " << std::oct << c.umask;
    }
    const QString kept = dir + "/kept.f1s";
    ASSERT_TRUE(writeFileBytes(kept, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0604), 0);
    const mode_t previous = ::umask(077);
    EXPECT_TRUE(AtomicFileReplacer::writeWholeFile(kept, "new"));
    ::umask(previous);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0604));
    // Root replacing someone else's file leaves it theirs.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(kept).constData(), 65534, 65534), 0);
        EXPECT_TRUE(AtomicFileReplacer::writeWholeFile(kept, "newer"));
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, uid_t(65534));
        EXPECT_EQ(st.st_gid, gid_t(65534));
        EXPECT_EQ(st.st_mode & 0777, mode_t(0604));
    }
}

// A write past the file-size limit (ulimit -f) fails with the system's
// reason; the process lives on and the old file stays.
TEST(AtomicWrite, AWritePastTheFileSizeLimitFailsAndTheProcessLivesOn)
{
    const QString dir = scratchFolder("file_size_limit");
    const QString target = dir + "/big.f1s";
    ASSERT_TRUE(writeFileBytes(target, "old"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString reason;
        const bool ok = AtomicFileReplacer::writeWholeFile(target, QByteArray(20000, 'x'), &reason);
        const QByteArray said = reason.toUtf8();
        if (::write(pipeEnds[1], said.constData(), size_t(said.size())) < 0)
            ::_exit(3);
        ::_exit(ok ? 1 : 0);
    }
    ::close(pipeEnds[1]);
    QByteArray said;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        said.append(buffer, int(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail";
    EXPECT_EQ(said, QByteArray("File too large"));
    EXPECT_EQ(fileBytes(target), QByteArray("old"));
    EXPECT_EQ(filesIn(dir), QStringList{"big.f1s"});
}

// Looking for what killed writes left reads a folder once, not once per
// write: a batch written into a full folder reads about as many entries as
// the folder holds, however many images it writes.
TEST(AtomicWrite, LeftoversAreLookedForOncePerFolder)
{
    const QString dir = scratchFolder("many_files");
    const int others = 600;
    for (int i = 0; i < others; ++i)
        ASSERT_TRUE(writeFileBytes(dir + QString("/other-%1.jpg").arg(i), "x"));
    // A batch's writes, as the exporter makes them.
    AtomicFileReplacer::LeftoverSearchScope batch;
    const qint64 before = AtomicFileReplacer::folderEntriesReadForTesting();
    const int writes = 100;
    for (int i = 0; i < writes; ++i)
        ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(dir + QString("/result-%1.jpg").arg(i), "y"));
    const qint64 read = AtomicFileReplacer::folderEntriesReadForTesting() - before;
    EXPECT_GE(read, others);
    EXPECT_LE(read, others + writes + 2) << read << " entries read for " << writes << " writes";
}

// A folder removed and made again is looked through again, even where it
// gets the old folder's inode: what a killed write left in the new one is
// removed by the next write there.
TEST(AtomicWrite, AFolderMadeAgainIsLookedThroughAgain)
{
    const QString dir = scratchFolder("made_again");
    AtomicFileReplacer::LeftoverSearchScope batch;
    ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(dir + "/e.f1s", "first"));
    const qint64 before = AtomicFileReplacer::folderEntriesReadForTesting();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(QDir(dir).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString leftover =
            dir + "/.e.f1s" + AtomicFileReplacer::temporaryMark() + "Ab3dE" + QString::number(round);
        ASSERT_TRUE(writeFileBytes(leftover, "left"));
        ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(dir + "/e.f1s", "again"));
        EXPECT_FALSE(QFile::exists(leftover)) << "round " << round;
        EXPECT_EQ(filesIn(dir), QStringList{"e.f1s"});
    }
    EXPECT_GT(AtomicFileReplacer::folderEntriesReadForTesting(), before);
}

namespace {

// Done between the start of a write and its first byte: what another
// program does to the folder while a photograph is rendered and written.
std::function<void()> g_meanwhile;
ssize_t writeAfterMeanwhile(int fd, const void* data, size_t size, off_t offset)
{
    if (g_meanwhile)
        std::exchange(g_meanwhile, nullptr)();
    return ::pwrite(fd, data, size, offset);
}

bool rename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Writes "edited" through the replacer, with `change` done before its open
// or, when atCommit, once it has opened; whether the commit held.
bool writeEdited(AtomicFileReplacer& replacer, bool atCommit, const std::function<void()>& change)
{
    if (!atCommit)
        change();
    bool ok = replacer.open();
    if (ok && atCommit) {
        g_meanwhile = change;
        AtomicFileReplacer::setWriteFunctionForTesting(writeAfterMeanwhile);
    }
    ok = ok && replacer.write("edited", 6);
    AtomicFileReplacer::setWriteFunctionForTesting(nullptr);
    g_meanwhile = nullptr;
    return ok && replacer.commit();
}

} // namespace

// A replacer told which file was read replaces that file only: a name that
// leads elsewhere by the time the write begins, or by its commit, is kept
// as it is and the write is refused, as is the file that was read once
// another program has written over it in place; a name that was a link then
// may still be one.
TEST(AtomicWrite, OnlyTheFileThatWasReadIsReplaced)
{
    struct Case
    {
        const char* name;
        bool asLink;   // the name was a link to the photograph when read
        bool atCommit; // the change comes after the replacer opened
        std::function<void(const QString& dir)> change;
        bool written;
    };
    const Case cases[] = {
        {"nothing changed", false, false, [](const QString&) {}, true},
        {"rewritten in place", false, true,
         [](const QString& dir) { ASSERT_TRUE(writeFileBytes(dir + "/p.jpg", "rewritten")); }, false},
        {"a link swapped in", false, false,
         [](const QString& dir) {
             ASSERT_TRUE(rename(dir + "/p.jpg", dir + "/moved.jpg"));
             ASSERT_TRUE(QFile::link(dir + "/other.jpg", dir + "/p.jpg"));
         },
         false},
        {"a link swapped in before the commit", false, true,
         [](const QString& dir) {
             ASSERT_TRUE(rename(dir + "/p.jpg", dir + "/moved.jpg"));
             ASSERT_TRUE(QFile::link(dir + "/other.jpg", dir + "/p.jpg"));
         },
         false},
        {"another file moved onto the name", false, false,
         [](const QString& dir) { ASSERT_TRUE(rename(dir + "/other.jpg", dir + "/p.jpg")); }, false},
        {"another file moved onto the name before the commit", false, true,
         [](const QString& dir) { ASSERT_TRUE(rename(dir + "/other.jpg", dir + "/p.jpg")); }, false},
        {"the name removed", false, true, [](const QString& dir) { ASSERT_TRUE(QFile::remove(dir + "/p.jpg")); },
         false},
        {"read through a link, unchanged", true, false, [](const QString&) {}, true},
        {"read through a link, pointed elsewhere", true, false,
         [](const QString& dir) {
             ASSERT_TRUE(QFile::remove(dir + "/p.jpg"));
             ASSERT_TRUE(QFile::link(dir + "/other.jpg", dir + "/p.jpg"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = scratchFolder(QStringLiteral("expected_file"));
        const QString name = dir + "/p.jpg";
        ASSERT_TRUE(writeFileBytes(c.asLink ? dir + "/real.jpg" : name, "read"));
        if (c.asLink)
            ASSERT_TRUE(QFile::link(dir + "/real.jpg", name));
        ASSERT_TRUE(writeFileBytes(dir + "/other.jpg", "someone else's"));
        const AtomicFileReplacer::FileIdentity read = AtomicFileReplacer::identify(name);
        ASSERT_TRUE(read.known);
        EXPECT_EQ(read.throughLink, c.asLink);

        AtomicFileReplacer replacer(name);
        replacer.setExpectedFile(read);
        const bool ok = writeEdited(replacer, c.atCommit, [&] { c.change(dir); });
        EXPECT_EQ(ok, c.written) << replacer.errorString().toStdString();
        // Someone else's file is as it was, wherever it is now.
        const QString others = QFileInfo::exists(dir + "/other.jpg") ? dir + "/other.jpg" : name;
        EXPECT_EQ(fileBytes(others), QByteArray("someone else's"));
        if (c.written) {
            EXPECT_EQ(fileBytes(name), QByteArray("edited"));
        } else {
            EXPECT_EQ(replacer.errorString(), QString("the file changed while it was edited"));
            EXPECT_EQ(replacer.refusal(), AtomicFileReplacer::Refusal::ChangedMeanwhile);
            EXPECT_NE(fileBytes(name), QByteArray("edited"));
            if (QFileInfo::exists(dir + "/moved.jpg"))
                EXPECT_EQ(fileBytes(dir + "/moved.jpg"), QByteArray("read"));
        }
        if (c.asLink)
            EXPECT_TRUE(QFileInfo(name).isSymLink());
        replacer.discard();
        for (const QString& left : filesIn(dir))
            EXPECT_FALSE(left.contains(AtomicFileReplacer::temporaryMark())) << left.toStdString();
    }
}

// A replacer told to replace a link itself (the user agreed to replace the
// link another program put at a photograph's name) puts a new file in the
// link's place, with the permissions a new file gets, and writes nothing
// through it. Another link or a file put at the name by then, before the
// write or before its commit, is kept and the write refused.
TEST(AtomicWrite, AnAgreedLinkIsReplacedByAFileAndNothingIsWrittenThroughIt)
{
    struct Case
    {
        const char* name;
        bool atCommit;
        void (*change)(const QString& dir);
        bool written;
    };
    const Case cases[] = {
        {"nothing changed", false, [](const QString&) {}, true},
        {"another link put at the name", false,
         [](const QString& dir) {
             ASSERT_TRUE(QFile::remove(dir + "/p.jpg"));
             ASSERT_TRUE(QFile::link(dir + "/other.jpg", dir + "/p.jpg"));
         },
         false},
        {"another link put at the name before the commit", true,
         [](const QString& dir) {
             ASSERT_TRUE(QFile::remove(dir + "/p.jpg"));
             ASSERT_TRUE(QFile::link(dir + "/other.jpg", dir + "/p.jpg"));
         },
         false},
        {"a file moved onto the name before the commit", true,
         [](const QString& dir) { ASSERT_TRUE(rename(dir + "/other.jpg", dir + "/p.jpg")); }, false},
    };
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = scratchFolder(QStringLiteral("agreed_link"));
        const QString name = dir + "/p.jpg";
        ASSERT_TRUE(writeFileBytes(dir + "/notes.txt", "notes"));
        ASSERT_EQ(::chmod(QFile::encodeName(dir + "/notes.txt").constData(), 0600), 0);
        ASSERT_TRUE(writeFileBytes(dir + "/other.jpg", "someone else's"));
        ASSERT_EQ(::symlink("notes.txt", QFile::encodeName(name).constData()), 0);
        const AtomicFileReplacer::FileIdentity link = AtomicFileReplacer::identifyLink(name);
        ASSERT_TRUE(link.known && link.isLink);
        EXPECT_FALSE(link.sameAs(AtomicFileReplacer::identify(name))) << "the link taken for the file it leads to";
        EXPECT_FALSE(AtomicFileReplacer::identifyLink(dir + "/notes.txt").known) << "a file taken for a link";

        AtomicFileReplacer replacer(name);
        replacer.setExpectedFile(link);
        const bool ok = writeEdited(replacer, c.atCommit, [&] { c.change(dir); });
        EXPECT_EQ(ok, c.written) << replacer.errorString().toStdString();
        EXPECT_EQ(fileBytes(dir + "/notes.txt"), QByteArray("notes")) << "written through the link";
        if (c.written) {
            EXPECT_FALSE(QFileInfo(name).isSymLink());
            EXPECT_EQ(fileBytes(name), QByteArray("edited"));
            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the permissions of the file the link led to";
        } else {
            EXPECT_EQ(replacer.refusal(), AtomicFileReplacer::Refusal::ChangedMeanwhile);
            EXPECT_EQ(fileBytes(name), QByteArray("someone else's"));
        }
        replacer.discard();
        for (const QString& left : filesIn(dir))
            EXPECT_FALSE(left.contains(AtomicFileReplacer::temporaryMark())) << left.toStdString();
    }
}

// A name that is a FIFO, a device or the like is not a file to replace:
// the write says so (it used to say "File exists") and the name stays.
TEST(AtomicWrite, ANameThatIsNoRegularFileIsRefusedAsSuch)
{
    const QString dir = scratchFolder("not_regular");
    const QString fifo = dir + "/p.jpg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QString reason;
    EXPECT_FALSE(AtomicFileReplacer::writeWholeFile(fifo, "new", &reason));
    EXPECT_EQ(reason, QString("not a regular file"));
    for (const WriterCase& c : kWriters) {
        const QString target = dir + "/p." + suffixOf(c.original);
        if (!QFileInfo::exists(target))
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        WriteImageResult w;
        c.make(target)->write(w, makeRgb8(20, 20), target, target, nullptr);
        EXPECT_EQ(describeWriteResult(w), QString("not a regular file")) << c.name;
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.name;
    }
    for (const QString& left : filesIn(dir))
        EXPECT_FALSE(left.contains(AtomicFileReplacer::temporaryMark())) << left.toStdString();
}

// Where the file system has neither a rename that refuses to replace nor
// hard links, two writers of one new name that commit together: one puts
// its file in place, the other is told "File exists", every time.
TEST(AtomicWrite, TwoNewWritesOfOneNameWithOnlyAPlainRenameWriteItOnce)
{
    const QString dir = scratchFolder("plain_rename");
    AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(true);
    AtomicFileReplacer::setWithoutHardLinksForTesting(true);
    int bothWritten = 0;
    int noneWritten = 0;
    const int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        const QString target = dir + QString("/r%1.jpg").arg(round);
        std::atomic<int> ready{0};
        bool written[2] = {false, false};
        auto writer = [&](int which) {
            AtomicFileReplacer replacer(target);
            const QByteArray mine = QByteArray::number(which);
            bool ok = replacer.open() && replacer.write(mine.constData(), mine.size());
            ready.fetch_add(1);
            while (ready.load() < 2) { }
            written[which] = ok && replacer.commit();
        };
        std::thread other(writer, 1);
        writer(0);
        other.join();
        bothWritten += written[0] && written[1];
        noneWritten += !written[0] && !written[1];
        if (written[0] != written[1])
            EXPECT_EQ(fileBytes(target), QByteArray::number(written[0] ? 0 : 1)) << "round " << round;
    }
    AtomicFileReplacer::setWithoutHardLinksForTesting(false);
    AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(false);
    EXPECT_EQ(bothWritten, 0) << "of " << rounds << " rounds";
    EXPECT_EQ(noneWritten, 0) << "of " << rounds << " rounds";
    for (const QString& left : filesIn(dir))
        EXPECT_FALSE(left.contains(AtomicFileReplacer::temporaryMark())) << left.toStdString();
}

// The same where the file system keeps no birth times (ext4 with 128-byte
// inodes), so that only the inode could tell the folders apart, and the
// new folder gets the old one's inode when nothing holds it: a small such
// file system in a loop file.
TEST(AtomicWrite, AFolderMadeAgainIsLookedThroughAgainWithoutBirthTimes)
{
    LUMETRA_WITH_MOUNT_RIGHTS();
    const QString base = scratchFolder("made_again_ext4");
    const QString image = base + "/disk.img";
    const QString mountPoint = base + "/disk";
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(4 * 1024 * 1024));
    }
    LUMETRA_REQUIRE_TOOLS("mkfs.ext4");
    int code = -1;
    const QByteArray made =
        runTool(QString::fromStdString(outsidetools::locate("mkfs.ext4")), {"-q", "-F", "-I", "128", image}, &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    // A loop mount needs root's own rights and a loop device: an ordinary
    // user, root in a user namespace and most containers have neither.
    const QByteArray mounted = runTool("mount", {"-o", "loop", image, mountPoint}, &code);
    if (code != 0)
        GTEST_SKIP() << "mount refuses the loop file system: " << mounted.trimmed().toStdString();
    struct Unmount
    {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{mountPoint};
    const QString dir = mountPoint + "/photos";
    ASSERT_TRUE(QDir().mkpath(dir));
    struct statx st;
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(dir).constData(), 0, STATX_BTIME, &st), 0);
    ASSERT_FALSE(st.stx_mask & STATX_BTIME) << "this file system keeps birth times";

    AtomicFileReplacer::LeftoverSearchScope batch;
    ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(dir + "/e.f1s", "first"));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(QDir(dir).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString leftover =
            dir + "/.e.f1s" + AtomicFileReplacer::temporaryMark() + "Ab3dE" + QString::number(round);
        ASSERT_TRUE(writeFileBytes(leftover, "left"));
        ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(dir + "/e.f1s", "again"));
        EXPECT_FALSE(QFile::exists(leftover)) << "round " << round;
        EXPECT_EQ(filesIn(dir), QStringList{"e.f1s"});
    }
}

namespace {

std::mutex g_readMutex;
std::condition_variable g_readChanged;
bool g_slowReadStarted = false;
bool g_otherWriteDone = false;
bool g_slowReadWaitedInVain = false;

// Holds the read of a folder named "slow" until a write elsewhere is done,
// as a huge or far folder holds it; gives up after a bound.
void slowFolderRead(const QString& folder)
{
    if (!folder.endsWith("/slow"))
        return;
    std::unique_lock<std::mutex> lock(g_readMutex);
    g_slowReadStarted = true;
    g_readChanged.notify_all();
    if (!g_readChanged.wait_for(lock, std::chrono::seconds(20), [] { return g_otherWriteDone; }))
        g_slowReadWaitedInVain = true;
}

} // namespace

// The first look through a folder that takes long (thousands of files, a
// network share) holds up no writer of another folder.
TEST(AtomicWrite, AFolderThatIsSlowToReadHoldsUpNoOtherWriter)
{
    const QString dir = scratchFolder("slow_folder");
    ASSERT_TRUE(QDir().mkpath(dir + "/slow") && QDir().mkpath(dir + "/quick"));
    AtomicFileReplacer::setFolderReadHookForTesting(slowFolderRead);
    bool slowWritten = false;
    std::thread slow([&] { slowWritten = AtomicFileReplacer::writeWholeFile(dir + "/slow/a.f1s", "a"); });
    {
        std::unique_lock<std::mutex> lock(g_readMutex);
        g_readChanged.wait(lock, [] { return g_slowReadStarted; });
    }
    const bool quickWritten = AtomicFileReplacer::writeWholeFile(dir + "/quick/b.f1s", "b");
    {
        std::lock_guard<std::mutex> lock(g_readMutex);
        g_otherWriteDone = true;
        g_readChanged.notify_all();
    }
    slow.join();
    AtomicFileReplacer::setFolderReadHookForTesting(nullptr);
    EXPECT_TRUE(quickWritten);
    EXPECT_TRUE(slowWritten);
    EXPECT_FALSE(g_slowReadWaitedInVain) << "the other write waited for the slow folder's read";
}

namespace {

// Kills the writer's process once its placeholder holds the name.
void killAtPlaceholder(const QString&)
{
    ::raise(SIGKILL);
}

} // namespace

// Where only a plain rename is left, a writer killed between its
// placeholder and the rename leaves an empty file at the name. A later
// writer of a new file takes it for a leftover, but neither a placeholder
// whose writer still holds it nor a file with content; and where a rename
// can refuse to replace, no writer ever made one, so an empty file of the
// placeholder's mode there is the user's.
TEST(AtomicWrite, APlaceholderAKilledWriterLeftDoesNotTakeTheName)
{
    struct Case
    {
        const char* name;
        // Puts something at the name; returns a descriptor to keep open, or -1.
        std::function<int(const QString& target)> leave;
        bool written;
        bool plainRenameOnly = true;
    };
    const auto leaveLikeAPlaceholder = [](const QString& target) {
        const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL, 0200);
        EXPECT_EQ(::fchmod(fd, 0200), 0);
        ::close(fd);
        return -1;
    };
    const Case cases[] = {
        {"a killed writer's placeholder",
         [](const QString& target) {
             const pid_t child = ::fork();
             if (child == 0) {
                 AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(true);
                 AtomicFileReplacer::setWithoutHardLinksForTesting(true);
                 AtomicFileReplacer::setPlaceholderHookForTesting(killAtPlaceholder);
                 AtomicFileReplacer::writeWholeFile(target, "killed");
                 ::_exit(0);
             }
             int status = 0;
             EXPECT_EQ(::waitpid(child, &status, 0), child);
             EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed";
             EXPECT_TRUE(QFileInfo::exists(target));
             EXPECT_EQ(QFileInfo(target).size(), 0);
             return -1;
         },
         true},
        {"a placeholder its writer still holds",
         [](const QString& target) {
             const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL, 0200);
             EXPECT_EQ(::fchmod(fd, 0200), 0);
             EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
             return fd;
         },
         false},
        {"an empty file of the user's own",
         [](const QString& target) {
             EXPECT_TRUE(writeFileBytes(target, ""));
             return -1;
         },
         false},
        {"a file with content",
         [](const QString& target) {
             EXPECT_TRUE(writeFileBytes(target, "mine"));
             return -1;
         },
         false},
        {"an empty file of the placeholder's mode where a rename can refuse to replace", leaveLikeAPlaceholder, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = scratchFolder("left_placeholder");
        const QString target = dir + "/r.jpg";
        const int held = c.leave(target);
        const QByteArray before = fileBytes(target);
        AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(c.plainRenameOnly);
        AtomicFileReplacer::setWithoutHardLinksForTesting(c.plainRenameOnly);
        AtomicFileReplacer replacer(target, true);
        const bool written = replacer.open() && replacer.write("new", 3) && replacer.commit();
        AtomicFileReplacer::setWithoutHardLinksForTesting(false);
        AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(false);
        EXPECT_EQ(written, c.written) << replacer.errorString().toStdString();
        EXPECT_EQ(fileBytes(target), c.written ? QByteArray("new") : before);
        if (!c.written)
            EXPECT_EQ(replacer.systemError(), EEXIST);
        EXPECT_EQ(filesIn(dir), QStringList{"r.jpg"});
        if (held >= 0)
            ::close(held);
    }
}

namespace {

// Takes the temporary file away from under a writer that holds its
// placeholder, so that its rename fails.
void removeTheTemporaryFile(const QString& target)
{
    const QFileInfo info(target);
    for (const QString& name : filesIn(info.absolutePath()))
        if (AtomicFileReplacer::isTemporaryOf(name, info.fileName()))
            QFile::remove(info.absolutePath() + "/" + name);
}

} // namespace

// Where the file system has neither a rename that refuses to replace nor
// hard links and refuses mode changes too (a FAT card through FUSE), a new
// file is still written, and a write refused after its placeholder holds
// the name leaves nothing there.
TEST(AtomicWrite, WithoutModeChangesANewFileIsWrittenAndARefusedOneLeavesNothing)
{
    struct Case
    {
        const char* name;
        AtomicFileReplacer::PlaceholderHook atPlaceholder;
        bool written;
    };
    for (const Case& c :
         {Case{"a new file", nullptr, true}, Case{"a rename that fails", removeTheTemporaryFile, false}}) {
        SCOPED_TRACE(c.name);
        const QString dir = scratchFolder("without_modes");
        const QString target = dir + "/r.jpg";
        AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(true);
        AtomicFileReplacer::setWithoutHardLinksForTesting(true);
        AtomicFileReplacer::setWithoutModeChangesForTesting(true);
        AtomicFileReplacer::setPlaceholderHookForTesting(c.atPlaceholder);
        bool written = false;
        QString reason;
        {
            AtomicFileReplacer replacer(target, true);
            written = replacer.open() && replacer.write("new", 3) && replacer.commit();
            reason = replacer.errorString();
        }
        AtomicFileReplacer::setPlaceholderHookForTesting(nullptr);
        AtomicFileReplacer::setWithoutModeChangesForTesting(false);
        AtomicFileReplacer::setWithoutHardLinksForTesting(false);
        AtomicFileReplacer::setRenameWithoutNoReplaceForTesting(false);
        EXPECT_EQ(written, c.written) << reason.toStdString();
        EXPECT_EQ(filesIn(dir), c.written ? QStringList{"r.jpg"} : QStringList());
        if (c.written)
            EXPECT_EQ(fileBytes(target), QByteArray("new"));
    }
}

// The folders looked through for leftovers are held only while a save or
// batch lives, and no more of them than the descriptor limit leaves room
// for; a write with none around holds nothing after it.
TEST(AtomicWrite, FoldersAreHeldOnlyForTheSaveThatWroteThere)
{
    const QString dir = scratchFolder("held_folders");
    auto writeIn = [&dir](int folders) {
        for (int i = 0; i < folders; ++i) {
            const QString folder = dir + QString("/f%1").arg(i);
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(AtomicFileReplacer::writeWholeFile(folder + "/e.f1s", "x"));
        }
    };
    writeIn(3);
    EXPECT_EQ(AtomicFileReplacer::heldFoldersForTesting(), 0) << "held with no save around";
    {
        AtomicFileReplacer::LeftoverSearchScope save;
        writeIn(3);
        EXPECT_EQ(AtomicFileReplacer::heldFoldersForTesting(), 3);
    }
    EXPECT_EQ(AtomicFileReplacer::heldFoldersForTesting(), 0) << "still held after the save";

    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    struct rlimit low = limit;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    int held = 0;
    {
        AtomicFileReplacer::LeftoverSearchScope batch;
        writeIn(40);
        held = AtomicFileReplacer::heldFoldersForTesting();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_GE(held, 1);
    EXPECT_LE(held, 8) << "folders held under a limit of 64 descriptors";
}

namespace {

// Descriptors of this process that lead to a folder named "listed" and
// would stay open in a program it starts; how many lead to it at all.
std::atomic<int> g_inheritedFolders{-1};
std::atomic<int> g_openFolders{0};
void countInheritedFolders(const QString& folder)
{
    if (!folder.endsWith("/listed"))
        return;
    const QByteArray real = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    int inherited = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        char target[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t length = ::readlink(link.constData(), target, sizeof(target) - 1);
        if (length <= 0 || QByteArray(target, int(length)) != real)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        g_openFolders.fetch_add(1);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ++inherited;
    }
    g_inheritedFolders.store(inherited);
}

} // namespace

// No descriptor of a folder the leftover search reads is handed to a
// program started meanwhile.
TEST(AtomicWrite, TheFolderBeingListedIsNotInheritedByAProgramStartedMeanwhile)
{
    const QString dir = scratchFolder("listed_folder") + "/listed";
    ASSERT_TRUE(QDir().mkpath(dir));
    AtomicFileReplacer::setFolderReadHookForTesting(countInheritedFolders);
    const bool written = AtomicFileReplacer::writeWholeFile(dir + "/e.f1s", "x");
    AtomicFileReplacer::setFolderReadHookForTesting(nullptr);
    ASSERT_TRUE(written);
    // The writer's own descriptor of the folder and the one it lists it by.
    EXPECT_GE(g_openFolders.load(), 2);
    EXPECT_EQ(g_inheritedFolders.load(), 0)
        << "descriptors of the folder a program started now would keep (-1: the folder was not listed)";
}
