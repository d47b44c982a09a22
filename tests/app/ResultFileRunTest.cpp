#include "ProgramRun.h"
#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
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

// A file that appears at the result's name while the photograph renders is
// someone else's: it is kept, and the image is reported and skipped.
TEST(ResultFileRun, AFileThatAppearsDuringTheRenderIsKept)
{
    LUMETRA_REQUIRE_TOOLS("convert");
    QTemporaryDir home;
    // Large enough that the render lasts well past the moment it starts.
    const QString photo = photograph(home, "big.jpg", 4, "6000x4000");
    const QString result = home.filePath("big-Lumetra.jpg");
    QProcess process;
    QProcessEnvironment env = homeEnvironment(home.path());
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(LUMETRA_PROGRAM, {"-no-ui", "-s:" + look("high-contrast-bw.f1s"), photo});
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    bool placed = false;
    while (!placed && process.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
        if (errors.contains("Image 1 of 1")) {
            // O_EXCL: should the program have been first after all, its
            // file is not touched and the check below says so.
            const int fd = ::open(QFile::encodeName(result).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0) << "the program wrote before the file could be placed";
            ASSERT_EQ(::write(fd, "someone else's", 14), 14);
            ::close(fd);
            placed = true;
        }
    }
    ASSERT_TRUE(placed) << errors.toStdString();
    ASSERT_TRUE(process.waitForFinished(300000));
    errors += process.readAllStandardError();
    const QString text = QString::fromLocal8Bit(errors);
    EXPECT_NE(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(text.contains("Skipped " + photo + ": " + result + " exists already.")) << errors.toStdString();
    EXPECT_TRUE(text.contains("0 of 1 images written.")) << errors.toStdString();
    EXPECT_EQ(bytesOf(result), QByteArray("someone else's"));
    EXPECT_EQ(QDir(home.path()).entryList({".*partial*"}, QDir::Files | QDir::Hidden), QStringList());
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
