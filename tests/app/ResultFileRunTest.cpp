#include "ProgramRun.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The real program's results on disk: nothing is ever replaced that the
// user did not give to be replaced, nothing is written through a link, new
// files follow the umask, and a file-size limit is a reason, not a crash.

namespace {

QString photograph(const QTemporaryDir& home, const QString& name, int seed, const QString& size = "240x160")
{
    const QString path = home.filePath(name);
    int code = -1;
    runTool("convert", {"-size", size, "-seed", QString::number(seed), "plasma:fractal", "-quality", "95", path},
            &code);
    EXPECT_EQ(code, 0) << "ImageMagick is needed";
    return path;
}

QString look(const char* name)
{
    return QDir(LUMETRA_SOURCE_DIR).filePath(QString("examples/looks/") + name);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

bool renamed(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The program run until its writer is about to open (after the render) or
// to commit a result, where it waits: the test changes the folder then and
// lets it go on.
class PausedRun
{
public:
    PausedRun(const QTemporaryDir& home, const char* point, const QStringList& arguments, bool externalEditor)
        : m_point(point)
        , m_fifo(home.filePath("writer-pause"))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600), 0);
        QProcessEnvironment env = homeEnvironment(home.path());
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("LUMETRA_TEST_WRITER_PAUSE", QString(point) + ":" + m_fifo);
        if (externalEditor)
            env.insert("LUMETRA_EXTERNAL_EDITOR", "1");
        m_process.setProcessEnvironment(env);
        m_process.start(LUMETRA_PROGRAM, arguments);
    }
    ~PausedRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Whether the writer said it waits before `target`'s open or commit;
    // writes of other files (preferences, reports) are let go on.
    bool waitForPause(const QString& target)
    {
        const QByteArray pause = "writer paused before " + m_point + " of ";
        const QByteArray mine = pause + QFile::encodeName(target) + "\n";
        for (;;) {
            const int at = m_errors.indexOf(pause, m_seen);
            const int end = at < 0 ? -1 : m_errors.indexOf('\n', at);
            if (end >= 0) {
                m_seen = end + 1;
                if (m_errors.mid(at, end + 1 - at) == mine)
                    return true;
                release();
                continue;
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(1000);
            m_errors += m_process.readAllStandardError();
        }
    }

    // Lets the writer go on, then waits for the program's end (releasing
    // any later pause); its messages.
    QString finish()
    {
        release();
        // A program that never started is not running either: waiting for
        // its end would return at once, for ever.
        while (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(1000)) {
            m_errors += m_process.readAllStandardError();
            if (m_errors.indexOf("writer paused before ", m_seen) >= 0) {
                m_seen = m_errors.size();
                release();
            }
        }
        m_errors += m_process.readAllStandardError();
        exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        return QString::fromLocal8Bit(m_errors);
    }

    int exitCode = -1;

private:
    // The writer opens the FIFO right after its line: until then there is
    // no reader, and once the program has ended there is none to wait for.
    void release()
    {
        for (;;) {
            const int fd = ::open(QFile::encodeName(m_fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "\n", 1), 1);
                ::close(fd);
                return;
            }
            if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10))
                return;
        }
    }

    QByteArray m_point;
    int m_seen = 0;
    QString m_fifo;
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace

// One photograph given twice with two looks: both go to the same result,
// which the first makes; the second is reported and skipped, and the count
// and the exit code say so.
TEST(ResultFileRun, ThePhotographGivenTwiceIsWrittenOnceAndTheSecondIsSkipped)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString photo = photograph(home, "p.jpg", 3);
    const ProgramRun run = ProgramRun::run(
        home, {"-no-ui", "-s:" + look("neutral.f1s"), "-s:" + look("high-contrast-bw.f1s"), photo, photo});
    const std::string errors = run.errors.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    const QString result = home.filePath("p-Lumetra.jpg");
    EXPECT_TRUE(run.errors.contains("Skipped " + photo + ": " + result + " exists already.")) << errors;
    EXPECT_TRUE(run.errors.contains("1 of 2 images written.")) << errors;
    EXPECT_TRUE(QFile::exists(result));
    EXPECT_EQ(QDir(home.path()).entryList({"*.jpg", ".*partial*"}, QDir::Files | QDir::Hidden),
              (QStringList{"p-Lumetra.jpg", "p.jpg"}));
}

// Two batches started together into one folder: whichever puts its result
// in place first keeps it, and the other reports the photograph skipped.
// Together they write it once.
TEST(ResultFileRun, TwoBatchesIntoOneFolderWriteEachResultOnce)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString photo = photograph(home, "p.jpg", 11, "3000x2000");
    const QString result = home.filePath("p-Lumetra.jpg");
    QProcess batches[2];
    const char* looks[2] = {"neutral.f1s", "high-contrast-bw.f1s"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = homeEnvironment(home.path());
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        batches[i].setProcessEnvironment(env);
        batches[i].start(LUMETRA_PROGRAM, {"-no-ui", "-s:" + look(looks[i]), photo});
    }
    int written = 0;
    int skipped = 0;
    for (QProcess& batch : batches) {
        ASSERT_TRUE(batch.waitForFinished(300000));
        const QString errors = QString::fromLocal8Bit(batch.readAllStandardError());
        if (errors.contains("1 of 1 images written.") && batch.exitCode() == 0)
            ++written;
        if (errors.contains("Skipped " + photo + ": " + result + " exists already.") && batch.exitCode() != 0)
            ++skipped;
    }
    EXPECT_EQ(written, 1);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(QDir(home.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A file that appears at the result's name while the photograph renders,
// or between the writer's open and its commit (the rename that refuses to
// replace is what keeps it then), is someone else's: it is kept, and the
// image is reported and skipped.
TEST(ResultFileRun, AFileThatAppearsDuringTheRenderOrTheWriteIsKept)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    for (const char* point : {"open", "commit"}) {
        SCOPED_TRACE(point);
        QTemporaryDir home;
        const QString photo = photograph(home, "p.jpg", 4);
        const QString result = home.filePath("p-Lumetra.jpg");
        PausedRun run(home, point, {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), photo}, false);
        ASSERT_TRUE(run.waitForPause(result)) << run.finish().toStdString();
        const int fd = ::open(QFile::encodeName(result).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << "the program wrote before the file could be placed";
        ASSERT_EQ(::write(fd, "someone else's", 14), 14);
        ::close(fd);
        const QString text = run.finish();
        const std::string errors = text.toStdString();
        EXPECT_NE(run.exitCode, 0) << errors;
        EXPECT_TRUE(text.contains("Skipped " + photo + ": " + result + " exists already.")) << errors;
        EXPECT_TRUE(text.contains("0 of 1 images written.")) << errors;
        EXPECT_EQ(bytesOf(result), QByteArray("someone else's"));
        EXPECT_EQ(QDir(home.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A link to nothing named like the result: nothing is made where it
// points, and the image is skipped with the reason.
TEST(ResultFileRun, ALinkToNothingNamedLikeTheResultIsRefused)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString photo = photograph(home, "p.jpg", 5);
    const QString result = home.filePath("p-Lumetra.jpg");
    QDir(home.path()).mkdir("elsewhere");
    const QString pointed = home.filePath("elsewhere/made.jpg");
    ASSERT_TRUE(QFile::link(pointed, result));
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + look("neutral.f1s"), photo});
    const std::string errors = run.errors.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains("Skipped " + photo + ": " + result +
                                    " is a link to nothing, and nothing is written through it."))
        << errors;
    EXPECT_TRUE(run.errors.contains("0 of 1 images written.")) << errors;
    EXPECT_FALSE(QFile::exists(pointed));
    EXPECT_TRUE(S_ISLNK(modeOf(result)));
}

// As an external editor the program writes over the photograph it was
// given. Given as a chain of links, the file at the chain's end is edited
// and the links stay links; a photograph made read-only is refused, not
// replaced.
TEST(ResultFileRun, TheExternalEditorEditsTheRealFileAndRefusesAProtectedOne)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString real = photograph(home, "real.jpg", 6);
    const QByteArray original = bytesOf(real);
    const QString middle = home.filePath("middle.jpg");
    const QString first = home.filePath("first.jpg");
    ASSERT_TRUE(QFile::link(real, middle));
    ASSERT_TRUE(QFile::link("middle.jpg", first));
    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), first}, true,
                                           QString(LUMETRA_PROGRAM), {"LUMETRA_EXTERNAL_EDITOR=1"});
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << errors;
    EXPECT_TRUE(run.errors.contains("1 of 1 images written.")) << errors;
    EXPECT_TRUE(S_ISLNK(modeOf(first)));
    EXPECT_TRUE(S_ISLNK(modeOf(middle)));
    EXPECT_TRUE(S_ISREG(modeOf(real)));
    EXPECT_NE(bytesOf(real), original) << "the photograph was not edited";

    const QString locked = photograph(home, "locked.jpg", 7);
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    const QByteArray before = bytesOf(locked);
    const ProgramRun refused = ProgramRun::run(home, {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), locked}, true,
                                               QString(LUMETRA_PROGRAM), {"LUMETRA_EXTERNAL_EDITOR=1"});
    const std::string said = refused.errors.toStdString();
    EXPECT_NE(refused.exitCode, 0) << said;
    EXPECT_TRUE(refused.errors.contains("Cannot write " + locked + " from " + locked + ": Permission denied.")) << said;
    EXPECT_TRUE(refused.errors.contains("0 of 1 images written.")) << said;
    EXPECT_EQ(bytesOf(locked), before);
    EXPECT_EQ(modeOf(locked) & 0777, mode_t(0444));
}

// New results get the permissions the user's umask gives.
TEST(ResultFileRun, NewResultsFollowTheUmask)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    struct Case
    {
        const char* umask;
        mode_t expected;
    };
    for (const Case& c : {Case{"027", 0640}, Case{"002", 0664}}) {
        SCOPED_TRACE(c.umask);
        QTemporaryDir home;
        const QString photo = photograph(home, "p.jpg", 8);
        const ProgramRun run = ProgramRun::run(home,
                                               {"-c", QString("umask %1 && exec \"$0\" \"$@\"").arg(c.umask),
                                                LUMETRA_PROGRAM, "-no-ui", "-s:" + look("neutral.f1s"), photo},
                                               true, QStringLiteral("sh"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(modeOf(home.filePath("p-Lumetra.jpg")) & 0777, c.expected);
    }
}

// A result larger than the file-size limit (ulimit -f) fails with the
// system's reason; the program goes on to the next photograph and ends
// normally instead of being killed by SIGXFSZ.
TEST(ResultFileRun, AResultPastTheFileSizeLimitIsAReasonNotACrash)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString big = photograph(home, "big.jpg", 9, "1600x1200");
    const QString small = photograph(home, "small.jpg", 10, "40x30");
    ASSERT_GT(QFileInfo(big).size(), 400 * 1024);
    // bash counts the limit in KiB.
    const ProgramRun run = ProgramRun::run(home,
                                           {"-c", "ulimit -f 256 && exec \"$0\" \"$@\"", LUMETRA_PROGRAM, "-no-ui",
                                            "-s:" + look("neutral.f1s"), big, small},
                                           true, QStringLiteral("bash"));
    const std::string errors = run.errors.toStdString();
    ASSERT_GE(run.exitCode, 0) << "the program was killed\n" << errors;
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_TRUE(
        run.errors.contains("Cannot write " + home.filePath("big-Lumetra.jpg") + " from " + big + ": File too large."))
        << errors;
    EXPECT_TRUE(run.errors.contains("1 of 2 images written.")) << errors;
    EXPECT_FALSE(QFile::exists(home.filePath("big-Lumetra.jpg")));
    EXPECT_TRUE(QFile::exists(home.filePath("small-Lumetra.jpg")));
    EXPECT_EQ(QDir(home.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
}

// As an external editor the program writes its result over the file it
// read, and over nothing else: a name that leads elsewhere once the render
// is done (a link swapped in, another photograph moved onto it, a FIFO), or
// just before the result is put in place, is kept and the image is refused.
TEST(ResultFileRun, TheExternalEditorWritesOverTheFileItReadOnly)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    struct Case
    {
        const char* name;
        const char* point;
        void (*change)(const QString& photo, const QString& other);
        const char* reason;
    };
    const Case cases[] = {
        {"a link swapped in", "open",
         [](const QString& photo, const QString& other) {
             ASSERT_TRUE(renamed(photo, photo + ".away"));
             ASSERT_TRUE(QFile::link(other, photo));
         },
         "it changed while it was edited"},
        {"another photograph put at the name", "open",
         [](const QString& photo, const QString& other) {
             ASSERT_TRUE(renamed(photo, photo + ".away"));
             ASSERT_TRUE(QFile::copy(other, photo));
         },
         "it changed while it was edited"},
        {"another photograph moved onto the name before the commit", "commit",
         [](const QString& photo, const QString& other) {
             ASSERT_TRUE(QFile::copy(other, photo + ".new") && renamed(photo + ".new", photo));
         },
         "it changed while it was edited"},
        // The same file (same inode), written over by another program.
        {"another photograph written over it in place before the commit", "commit",
         [](const QString& photo, const QString& other) {
             QFile in(other), out(photo);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
             ASSERT_EQ(out.write(in.readAll()), in.size());
         },
         "it changed while it was edited"},
        {"a FIFO put in its place", "open",
         [](const QString& photo, const QString&) {
             ASSERT_TRUE(renamed(photo, photo + ".away"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(photo).constData(), 0644), 0);
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString photo = photograph(home, "p.jpg", 12);
        const QString other = photograph(home, "other.jpg", 13);
        const QByteArray original = bytesOf(photo);
        const QByteArray others = bytesOf(other);
        PausedRun run(home, c.point, {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), photo}, true);
        ASSERT_TRUE(run.waitForPause(photo)) << run.finish().toStdString();
        c.change(photo, other);
        const QString text = run.finish();
        const std::string errors = text.toStdString();
        EXPECT_NE(run.exitCode, 0) << errors;
        EXPECT_TRUE(text.contains("Cannot write " + photo + " from " + photo + ": " + c.reason + ".")) << errors;
        EXPECT_TRUE(text.contains("0 of 1 images written.")) << errors;
        EXPECT_EQ(bytesOf(other), others);
        if (QFile::exists(photo + ".away"))
            EXPECT_EQ(bytesOf(photo + ".away"), original);
        // What was put at the name is as it was put there.
        if (!S_ISFIFO(modeOf(photo)))
            EXPECT_EQ(bytesOf(photo), others);
        EXPECT_EQ(QDir(home.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// Root editing someone's photograph in a shared folder with the sticky bit
// (as /tmp): its owner may replace the name with a link to a file only root
// may write. That file is not replaced.
TEST(ResultFileRun, TheExternalEditorAsRootWritesThroughNoLinkAnotherUserPutInASharedFolder)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to edit as root a photograph another user owns";
    const uid_t user = 65534;
    // Under /tmp, wherever TMPDIR points: the other user must reach it.
    QTemporaryDir home(QStringLiteral("/tmp/lumetra-shared-photo-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    const QString shared = home.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString photo = photograph(home, "shared/p.jpg", 14);
    ASSERT_EQ(::chown(QFile::encodeName(photo).constData(), user, user), 0);
    const QString secret = photograph(home, "root-only.jpg", 15);
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QByteArray before = bytesOf(secret);

    PausedRun run(home, "open", {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), photo}, true);
    ASSERT_TRUE(run.waitForPause(photo)) << run.finish().toStdString();
    // The other user, in a child of their own, which only makes system
    // calls (the test runs threads).
    const QByteArray name = QFile::encodeName(photo);
    const QByteArray away = name + ".away";
    const QByteArray pointed = QFile::encodeName(secret);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        if (::rename(name.constData(), away.constData()) != 0 || ::symlink(pointed.constData(), name.constData()) != 0)
            ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not swap the name";
    const QString text = run.finish();
    const std::string errors = text.toStdString();
    EXPECT_NE(run.exitCode, 0) << errors;
    EXPECT_TRUE(text.contains("Cannot write " + photo + " from " + photo + ": it changed while it was edited."))
        << errors;
    EXPECT_EQ(bytesOf(secret), before);
    EXPECT_TRUE(S_ISLNK(modeOf(photo)));
}

namespace {

QStringList temporaryFilesIn(const QString& folder)
{
    return QDir(folder).entryList({".*partial*"}, QDir::Files | QDir::Hidden);
}

// What happens to the photographs' folder while the writer waits before
// its commit; once `undo` has run, the folder the writer opened is seen
// under its new name or its old one.
struct FolderChange
{
    bool (*change)(const QString& folder, const QString& moved);
    bool seenAsMoved;
    void (*undo)(const QString& folder);
};

bool renameFolder(const QString& folder, const QString& moved)
{
    return renamed(folder, moved);
}

bool mountOver(const QString& folder, const QString&)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
}

void unmount(const QString& folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

void nothing(const QString&)
{
}

// A new result and an edit of the photograph itself, with the folder
// changed under the writer before its commit: the result goes into the
// folder the writer opened, wherever that is now, and no temporary file
// stays there, nor anywhere else.
void checkFolderChangedBeforeTheCommit(const FolderChange& change)
{
    for (const bool externalEditor : {false, true}) {
        SCOPED_TRACE(externalEditor ? "the external editor" : "a new result");
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkdir("photos"));
        const QString folder = home.filePath("photos");
        const QString moved = home.filePath("moved");
        const QString photo = photograph(home, "photos/p.jpg", 16);
        const QByteArray original = bytesOf(photo);
        const QString target = externalEditor ? photo : home.filePath("photos/p-Lumetra.jpg");
        PausedRun run(home, "commit", {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), photo}, externalEditor);
        ASSERT_TRUE(run.waitForPause(target)) << run.finish().toStdString();
        const bool changed = change.change(folder, moved);
        const QString text = run.finish();
        change.undo(folder);
        ASSERT_TRUE(changed) << "the folder could not be changed: " << std::strerror(errno);
        const std::string errors = text.toStdString();
        const QString opened = change.seenAsMoved ? moved : folder;
        EXPECT_EQ(temporaryFilesIn(opened), QStringList()) << errors;
        EXPECT_EQ(temporaryFilesIn(folder), QStringList()) << errors;
        EXPECT_EQ(run.exitCode, 0) << errors;
        EXPECT_TRUE(text.contains("1 of 1 images written.")) << errors;
        const QString result = opened + "/" + QFileInfo(target).fileName();
        EXPECT_TRUE(QFile::exists(result)) << errors;
        if (externalEditor)
            EXPECT_NE(bytesOf(result), original) << "the photograph was not edited";
    }
}

} // namespace

// The folder renamed between the writer's open and its commit.
TEST(ResultFileRun, AFolderRenamedBeforeTheCommitGetsTheResultAndKeepsNoTemporaryFile)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    checkFolderChangedBeforeTheCommit({renameFolder, true, nothing});
}

// The folder mounted over between the writer's open and its commit: the
// result is in the folder underneath once the disk is gone again, and
// nothing was written on the disk.
TEST(ResultFileRun, AFolderMountedOverBeforeTheCommitGetsTheResultAndKeepsNoTemporaryFile)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    LUMETRA_WITH_MOUNT_RIGHTS();
    checkFolderChangedBeforeTheCommit({mountOver, false, unmount});
}

// A batch over 300 folders under low descriptor limits. Each thread with an
// event loop holds a descriptor for good, and one that cannot have it ends
// the program (GLib's "Creating pipes for GWakeup"); the folders looked
// through for leftovers of killed writes are not all held open till the
// end either. Every photograph is written down to 16. Where the parent
// holds all but a few (it leaves them open to the program), the batch is
// refused with the reason at its start. Every run ends with its count.
TEST(ResultFileRun, ABatchOverManyFoldersUnderALowDescriptorLimitEndsWithItsCount)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    const QString first = photograph(home, "p.jpg", 17, "40x30");
    const int folders = 300;
    QStringList photos;
    for (int i = 0; i < folders; ++i) {
        const QString folder = QString("f%1").arg(i, 3, 10, QChar('0'));
        ASSERT_TRUE(QDir(home.path()).mkdir(folder));
        photos << home.filePath(folder + "/p.jpg");
        ASSERT_TRUE(QFile::copy(first, photos.last()));
    }
    struct Case
    {
        int limit;
        int heldByTheParent;
        bool refused;
    };
    const Case cases[] = {{64, 0, false}, {40, 0, false}, {32, 0, false},
                          {24, 0, false}, {16, 0, false}, {16, 10, true}};
    for (const Case& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' type check reads an object's class through a pipe
        // it makes the first time it meets that class, and where no
        // descriptor is left for one it reports a fault that is not there:
        // the run that leaves the program but a few is the plain build's.
        if (c.refused)
            continue;
#endif
        SCOPED_TRACE("ulimit -n " + std::to_string(c.limit) + ", " + std::to_string(c.heldByTheParent) +
                     " held by the parent");
        for (const QString& photo : photos)
            QFile::remove(QFileInfo(photo).absolutePath() + "/p-Lumetra.jpg");
        QString held;
        for (int fd = 3; fd < 3 + c.heldByTheParent; ++fd)
            held += QString("exec %1</dev/null; ").arg(fd);
        const ProgramRun run =
            ProgramRun::run(home,
                            QStringList{"-c", held + QString("ulimit -n %1 && exec \"$0\" \"$@\"").arg(c.limit),
                                        LUMETRA_PROGRAM, "-no-ui", "-s:" + look("neutral.f1s")} +
                                photos,
                            true, QStringLiteral("bash"));
        // The end of the messages: the count, and any failure before it.
        const std::string errors = run.errors.right(4000).toStdString();
        ASSERT_GE(run.exitCode, 0) << "the program was killed\n" << errors;
        int results = 0;
        for (const QString& photo : photos)
            results += QFile::exists(QFileInfo(photo).absolutePath() + "/p-Lumetra.jpg");
        EXPECT_TRUE(run.errors.contains(QString("%1 of 300 images written.").arg(results))) << errors;
        if (c.refused) {
            EXPECT_EQ(run.exitCode, 1) << errors;
            EXPECT_EQ(results, 0);
            EXPECT_TRUE(run.errors.contains(QString("The limit on open files (ulimit -n %1) leaves ").arg(c.limit)) &&
                        run.errors.contains(" free, and a batch needs at least 5."))
                << errors;
        } else {
            EXPECT_EQ(run.exitCode, 0) << errors;
            EXPECT_EQ(results, folders) << errors;
        }
    }
}

// A FAT card through FUSE (tests/app/tools/card_shim.cpp) has no rename
// that refuses to replace, no hard links and no file modes: an empty file
// of the writer's own holds each new name until the rename, whatever its
// mode. Every new result is written whole; the photograph given twice is
// written once and the second is refused, and no write leaves an empty
// file or a temporary one behind.
TEST(ResultFileRun, NewResultsOnACardWithoutLinksOrModesAreWrittenWhole)
{
    LUMETRA_REQUIRE_TOOLS("convert", "identify", "python3");
    QTemporaryDir home;
    const QString card = home.filePath("card");
    ASSERT_TRUE(QDir().mkpath(card + "/DCIM"));
    const QString a = photograph(home, "card/DCIM/a.jpg", 21);
    const QString b = photograph(home, "card/DCIM/b.jpg", 22);
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // A sanitizer build wants its runtime first in the list of libraries.
    const QStringList onTheCard{"LD_PRELOAD=" LUMETRA_CARD_SHIM, "LUMETRA_TEST_CARD=" + card,
                                "ASAN_OPTIONS=" + (asan.isEmpty() ? QString() : asan + ":") +
                                    "verify_asan_link_order=0"};
    // The card refuses what the shim says it refuses.
    const ProgramRun probe =
        ProgramRun::run(home, {"-c", "import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.fchmod(fd, 0o600)", a},
                        true, QStringLiteral("python3"), onTheCard);
    ASSERT_NE(probe.exitCode, 0) << "the card takes mode changes";
    ASSERT_TRUE(probe.errors.contains("PermissionError")) << probe.errors.toStdString();

    const ProgramRun run =
        ProgramRun::run(home, {"-no-ui", "-s:" + look("neutral.f1s"), a, b, a}, true, LUMETRA_PROGRAM, onTheCard);
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 1) << errors;
    EXPECT_TRUE(run.errors.contains("2 of 3 images written.")) << errors;
    const QString resultOfA = card + "/DCIM/a-Lumetra.jpg";
    EXPECT_EQ(run.errors.count("Skipped " + a + ": " + resultOfA + " exists already."), 1) << errors;
    for (const QString& result : {resultOfA, card + "/DCIM/b-Lumetra.jpg"}) {
        int code = -1;
        const QString said = runTool("identify", {result}, &code);
        EXPECT_EQ(code, 0) << result.toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(said.contains("JPEG 240x160")) << said.toStdString();
    }
    EXPECT_EQ(QDir(card + "/DCIM").entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"a-Lumetra.jpg", "a.jpg", "b-Lumetra.jpg", "b.jpg"}));
}

namespace {

// Where a rename can refuse to replace, no writer ever leaves an empty
// placeholder at a result's name: an empty write-only file there is the
// user's, and a batch that never overwrites keeps it as it is.
void checkUsersEmptyWriteOnlyFileIsKept(const QTemporaryDir& home, const QString& folder)
{
    const QString photo = photograph(home, QDir(home.path()).relativeFilePath(folder + "/p.jpg"), 23);
    const QString mine = folder + "/p-Lumetra.jpg";
    const int fd = ::open(QFile::encodeName(mine).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0200);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::fchmod(fd, 0200), 0);
    ::close(fd);
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &before), 0);

    const ProgramRun run = ProgramRun::run(home, {"-no-ui", "-s:" + look("neutral.f1s"), photo});
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 1) << errors;
    EXPECT_TRUE(run.errors.contains("Skipped " + photo + ": " + mine + " exists already.")) << errors;
    EXPECT_TRUE(run.errors.contains("0 of 1 images written.")) << errors;
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &after), 0) << "the user's file is gone";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, 0);
    EXPECT_EQ(after.st_mode & 07777, mode_t(0200));
}

} // namespace

TEST(ResultFileRun, AUsersEmptyWriteOnlyFileNamedLikeTheResultIsKept)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    checkUsersEmptyWriteOnlyFileIsKept(home, home.path());
}

// The same on ext4, in a small file system in a loop file.
TEST(ResultFileRun, AUsersEmptyWriteOnlyFileNamedLikeTheResultIsKeptOnExt4)
{
    LUMETRA_REQUIRE_TOOLS("convert", "mkfs.ext4");
    LUMETRA_WITH_MOUNT_RIGHTS();
    QTemporaryDir home;
    const QString image = home.filePath("disk.img");
    const QString disk = home.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 * 1024 * 1024));
    }
    int code = -1;
    // An ordinary user's PATH lacks the sbin folder it lives in.
    const QString made = runTool(QString::fromStdString(outsidetools::locate("mkfs.ext4")), {"-q", "-F", image}, &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    // A loop mount needs root's own rights and a loop device: an ordinary
    // user, root in a user namespace and most containers have neither.
    const QString mounted = runTool("mount", {"-o", "loop", image, disk}, &code);
    if (code != 0)
        GTEST_SKIP() << "mount refuses the loop file system: " << mounted.trimmed().toStdString();
    struct Unmount
    {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{disk};
    checkUsersEmptyWriteOnlyFileIsKept(home, disk);
}
