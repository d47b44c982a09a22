#include "app/shell/ApplicationFilterHost.h"
#include "app/shell/BaseGraphicsApplication.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StandaloneHostApplication.h"
#include "params/GeneralFilter.h"

#include "ProgramRun.h"
#include "tests/TestXServer.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QSettings>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QSystemSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A windowed start of the real program with a fresh home and a temporary
// folder of its own (which also keeps its single-instance block apart from
// any other run on the machine). Its window runs offscreen, or on the given
// X server when the test drives it with keys; it reports what it shows on
// stderr ("window open with N images", "library holds N images").
std::unique_ptr<QProcess> launch(const QTemporaryDir& home, const TestXServer* x, const QStringList& arguments,
                                 const QString& workingFolder = QString(), bool externalEditor = false,
                                 const QStringList& environment = QStringList(),
                                 const QStringList& wrapper = QStringList())
{
    // A first start asks whether usage reports may be collected; these runs
    // find the question answered, unless the test wrote its own store.
    const QString store = home.path() + "/.config/Quarrow/Lumetra 6.conf";
    if (!QFile::exists(store)) {
        QDir().mkpath(QFileInfo(store).path());
        QFile conf(store);
        if (conf.open(QIODevice::WriteOnly))
            conf.write("[FilterDialog]\nAnalyticsEnabled=false\n");
    }
    auto process = std::make_unique<QProcess>();
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    QProcessEnvironment env = homeEnvironment(home.path());
    env.insert("TMPDIR", home.path());
    if (x) {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(x->display()));
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
    }
    env.insert("QT_LOGGING_RULES", "lumetra.window.debug=true");
    if (externalEditor)
        env.insert("LUMETRA_EXTERNAL_EDITOR", "1");
    else
        env.remove("LUMETRA_EXTERNAL_EDITOR");
    for (const QString& setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    startProgram(*process, arguments, wrapper);
    return process;
}

// Reads the process's stderr until a line holds text; all of it in seen.
bool waitForLine(QProcess& process, QString& seen, const QString& text, int timeoutMs = 90000)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text)) {
        if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(100);
        seen += QString::fromLocal8Bit(process.readAllStandardError());
    }
    seen += QString::fromLocal8Bit(process.readAllStandardError());
    return seen.contains(text);
}

struct Finished
{
    int exitCode = -1;
    QString errors;
    qint64 milliseconds = 0;
};

Finished finish(QProcess& process, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    Finished result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.milliseconds = timer.elapsed();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

Finished runToEnd(const QTemporaryDir& home, const QStringList& arguments, const QString& workingFolder = QString(),
                  bool externalEditor = false)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QProcess> process = launch(home, nullptr, arguments, workingFolder, externalEditor);
    Finished result = finish(*process);
    result.milliseconds = timer.elapsed();
    return result;
}

QString touch(const QTemporaryDir& dir, const QString& name)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    return file.fileName();
}

// Removes the single-instance block and its lock that killed instances of
// a run leave in the system (their names depend on the run's TMPDIR).
// A run's start without display, at home in `home` unless `profile` names
// another home folder.
void removeLeftBlock(const QTemporaryDir& home, int hostKind = 1, const QString& display = QString(),
                     const QString& profile = QString())
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", home.path().toLocal8Bit());
    const QString key = SingleInstance::keyFor(
        BaseGraphicsApplication::applicationName(), hostKind,
        SingleInstance::sessionOf(uint(::getuid()), profile.isEmpty() ? home.path() : profile, display));
    {
        QSharedMemory block(key);
        if (block.attach())
            block.detach();                                      // the last one out removes the segment
        QSystemSemaphore lock(key, 1, QSystemSemaphore::Create); // removed with the object
    }
    if (savedTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

void killHard(QProcess& process)
{
    process.kill(); // SIGKILL: no destructor, no clean-up of the block
    process.waitForFinished();
}

} // namespace

TEST(HandOver, ALaterStartHandsItsImagesOverAndADeadInstanceNeverSwallowsStarts)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString a = touch(home, "a.jpg");
    const QString b = touch(home, "b.tif");
    const QString c = touch(home, "c.jpg");
    const QString d = touch(home, "d.jpeg");

    std::unique_ptr<QProcess> first = launch(home, nullptr, {});
    QString firstSeen;
    ASSERT_TRUE(waitForLine(*first, firstSeen, "window open with 0 images")) << qPrintable(firstSeen);

    // The second start names b.tif relative to its own working folder.
    const Finished second = runToEnd(home, {a, "b.tif"}, home.path());
    EXPECT_EQ(second.exitCode, 0) << qPrintable(second.errors);
    EXPECT_FALSE(second.errors.contains("window open")) << "a start that hands over opens no window";
    std::printf("hand-over start exited after %lld ms\n", static_cast<long long>(second.milliseconds));
    EXPECT_TRUE(waitForLine(*first, firstSeen, "library holds 2 images (last " + b + ")")) << qPrintable(firstSeen);

    // Without images a later start still only hands over (nothing) and ends.
    const Finished empty = runToEnd(home, {});
    EXPECT_EQ(empty.exitCode, 0) << qPrintable(empty.errors);
    EXPECT_FALSE(empty.errors.contains("window open"));

    // A start with a setting document keeps to itself and opens its own window.
    const QString look = writeLook(home, "look.f1s");
    std::unique_ptr<QProcess> withLook = launch(home, nullptr, {"-s:" + look, c});
    QString lookSeen;
    EXPECT_TRUE(waitForLine(*withLook, lookSeen, "window open with 1 images")) << qPrintable(lookSeen);
    killHard(*withLook);

    // An external application's editor start never hands over to a user start.
    std::unique_ptr<QProcess> editor = launch(home, nullptr, {c}, QString(), /*externalEditor=*/true);
    QString editorSeen;
    EXPECT_TRUE(waitForLine(*editor, editorSeen, "window open with 1 images")) << qPrintable(editorSeen);
    killHard(*editor);
    removeLeftBlock(home, 2);

    killHard(*first);

    // The dead instance's block is still there: the next start must open.
    std::unique_ptr<QProcess> next = launch(home, nullptr, {c});
    QString nextSeen;
    ASSERT_TRUE(waitForLine(*next, nextSeen, "window open with 1 images")) << qPrintable(nextSeen);
    // ... and it now serves later starts itself.
    const Finished later = runToEnd(home, {d});
    EXPECT_EQ(later.exitCode, 0) << qPrintable(later.errors);
    EXPECT_FALSE(later.errors.contains("window open"));
    EXPECT_TRUE(waitForLine(*next, nextSeen, "library holds 2 images")) << qPrintable(nextSeen);
    killHard(*next);
    removeLeftBlock(home);
}

// The first instance's block sits in its temporary folder; these later starts
// find it there, but run under another display or from another profile.
TEST(HandOver, AStartOnAnotherDisplayOrFromAnotherProfileOpensItsOwnWindow)
{
    QTemporaryDir home;
    QTemporaryDir otherProfile;
    ASSERT_TRUE(home.isValid() && otherProfile.isValid());
    const QString a = touch(home, "a.jpg");
    const QString b = touch(home, "b.jpg");

    std::unique_ptr<QProcess> first = launch(home, nullptr, {});
    QString firstSeen;
    ASSERT_TRUE(waitForLine(*first, firstSeen, "window open with 0 images")) << qPrintable(firstSeen);

    // The window runs offscreen either way: only the display named differs.
    std::unique_ptr<QProcess> elsewhere = launch(home, nullptr, {a}, QString(), false, {"DISPLAY=:77"});
    QString elsewhereSeen;
    EXPECT_TRUE(waitForLine(*elsewhere, elsewhereSeen, "window open with 1 images")) << qPrintable(elsewhereSeen);

    // The same temporary folder and display, another home: another profile.
    std::unique_ptr<QProcess> profile = launch(otherProfile, nullptr, {b}, QString(), false, {"TMPDIR=" + home.path()});
    QString profileSeen;
    EXPECT_TRUE(waitForLine(*profile, profileSeen, "window open with 1 images")) << qPrintable(profileSeen);

    // Neither handed anything to the first; a start of its own session does.
    const Finished same = runToEnd(home, {a});
    EXPECT_EQ(same.exitCode, 0) << qPrintable(same.errors);
    EXPECT_FALSE(same.errors.contains("window open")) << qPrintable(same.errors);
    EXPECT_TRUE(waitForLine(*first, firstSeen, "library holds 1 images (last " + a + ")")) << qPrintable(firstSeen);
    EXPECT_FALSE(firstSeen.contains(b)) << qPrintable(firstSeen);

    killHard(*elsewhere);
    killHard(*profile);
    killHard(*first);
    removeLeftBlock(home, 1, ":77");
    removeLeftBlock(home, 1, QString(), otherProfile.path());
    removeLeftBlock(home);
}

namespace {

// The centre of a button the window reported ("buttons ... exit=x,y").
QString buttonAt(const QString& seen, const QString& name)
{
    const int at = seen.indexOf(" " + name + "=");
    if (at < 0)
        return QString();
    return seen.mid(at + name.size() + 2).section(QRegExp("\\s"), 0, 0);
}

} // namespace

namespace {

// Visible windows whose title matches the pattern (xdotool's regular
// expression).
int visibleWindows(const TestXServer& x, const std::string& pattern)
{
    const QString ids = QString::fromStdString(x.xdotool("search --onlyvisible --name '" + pattern + "'"));
    return ids.split('\n', QString::SkipEmptyParts).size();
}

// Visible windows of the program beside its main window (the progress box
// has no title to look for; the window shows one of its own parts as a
// window too, so tests compare with the count before the save).
int otherWindows(const TestXServer& x, const QProcess& program)
{
    const QString ids = QString::fromStdString(
        x.xdotool("search --onlyvisible --pid " + std::to_string(program.processId()) + " --name '.*'"));
    int others = 0;
    for (const QString& id : ids.split('\n', QString::SkipEmptyParts))
        if (QString::fromStdString(x.xdotool("getwindowname " + id.toStdString())).trimmed() != "Quarrow Lumetra 6")
            ++others;
    return others;
}

bool waitForWindow(const TestXServer& x, const std::string& pattern, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (visibleWindows(x, pattern) == 0) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The whole screen, kept beside the test program for a look afterwards.
void screenshot(const TestXServer& x, const QString& name)
{
    QDir().mkpath("screenshots");
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(x.display()));
    import.setProcessEnvironment(env);
    import.start("import", {"-window", "root", QDir::current().filePath("screenshots/" + name)});
    import.waitForFinished(30000);
}

// Answers every message box (title "Lumetra") with Return until none has
// come for quietMs; how many there were. The first is photographed.
int answerBoxes(const TestXServer& x, const QString& shot, int quietMs = 6000)
{
    int boxes = 0;
    // Boxes that do not go away count until the bound, and fail the test.
    while (boxes < 12 && waitForWindow(x, "^Lumetra$", quietMs)) {
        if (boxes++ == 0) {
            QThread::msleep(700); // mapped is not yet painted
            screenshot(x, shot);
        }
        x.pressInWindow("^Lumetra$", "Return", 5000, 300);
        QElapsedTimer timer;
        timer.start();
        while (visibleWindows(x, "^Lumetra$") > 0 && timer.elapsed() < 10000)
            QThread::msleep(100);
    }
    return boxes;
}

QString photograph(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QProcess::execute("convert", {"-size", "320x240", "gradient:#d08040-#204080", "-quality", "92", path});
    return path;
}

// The window's OK (Return), then Save in the Save to Folder dialog.
bool saveThroughTheDialog(const TestXServer& x, const QString& shot)
{
    if (!x.pressInWindow("Quarrow Lumetra 6", "Return", 180000, 1500))
        return false;
    if (!waitForWindow(x, "Save To Folder", 60000))
        return false;
    QThread::msleep(800);
    screenshot(x, shot);
    return x.pressInWindow("Save To Folder", "Return", 5000, 300);
}

} // namespace

// The first save of a fresh home goes to the Desktop folder the dialog
// proposes, which many machines do not have; the images that cannot be read
// are told of in one box for the run, each with its reason, and the progress
// box goes with the run.
TEST(SaveToFolder, TheProposedFolderIsMadeAndReadErrorsLeaveNoProgressBoxBehind)
{
    LUMETRA_REQUIRE_TOOLS("convert", "identify", "import", "xdotool");
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    ASSERT_FALSE(QFileInfo::exists(home.filePath("Desktop")));
    const QString photo = photograph(home, "photo.jpg");
    QStringList images{photo};
    for (const char* name : {"broken1.jpg", "broken2.jpg", "broken3.jpg"}) {
        QFile broken(home.filePath(name));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a photograph");
        images << broken.fileName();
    }
    std::unique_ptr<QProcess> run = launch(home, &x, images);
    QString seen;
    ASSERT_TRUE(waitForLine(*run, seen, "window open with ")) << qPrintable(seen);
    ASSERT_TRUE(waitForWindow(x, "Quarrow Lumetra 6", 60000));
    const int windowsBefore = otherWindows(x, *run);
    ASSERT_TRUE(saveThroughTheDialog(x, "save-dialog-fresh-home.png"));

    const int boxes = answerBoxes(x, "save-read-error-box.png");
    const QString written = home.filePath("Desktop/photo-Lumetra.jpg");
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo(written).size() && timer.elapsed() < 60000)
        QThread::msleep(100);
    QThread::msleep(1500);
    screenshot(x, "save-after-read-errors.png");
    EXPECT_EQ(boxes, 1) << "one box for the images that cannot be read";
    // The box's text goes to the log as well.
    EXPECT_TRUE(waitForLine(*run, seen, "3 of 4 images could not be read and were not saved:")) << qPrintable(seen);
    for (const char* name : {"broken1.jpg", "broken2.jpg", "broken3.jpg"})
        EXPECT_TRUE(seen.contains(home.filePath(name) + ": header unreadable.")) << name << qPrintable(seen);
    EXPECT_EQ(otherWindows(x, *run), windowsBefore) << "the progress box stays after the run";
    QProcess identify;
    identify.start("identify", {"-format", "%wx%h", written});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QString("320x240"))
        << qPrintable(identify.readAllStandardError());
    killHard(*run);
    removeLeftBlock(home, 1, QString::fromStdString(x.display()));
}

// A removable disk the window saved to is let go once the save is done:
// it can be unmounted while the window stays open.
TEST(SaveToFolder, ADiskTheWindowSavedToCanBeUnmountedWhileTheWindowStaysOpen)
{
    LUMETRA_REQUIRE_TOOLS("convert", "import", "xdotool");
    LUMETRA_WITH_MOUNT_RIGHTS();
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    SmallDisk disk(home.filePath("disk"), 16 * 1024 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.reason.toStdString();
    const QString photo = photograph(home, "p.jpg");
    {
        QDir().mkpath(home.filePath(".config/Quarrow"));
        QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
        settings.setValue("FilterDialog/AnalyticsEnabled", false);
        settings.setValue("FilterDialog/Lumetra/Save To Original Folder", false);
        settings.setValue("FilterDialog/Lumetra/Save Folder", disk.path + "/out/");
    }
    std::unique_ptr<QProcess> run = launch(home, &x, {photo});
    QString seen;
    ASSERT_TRUE(waitForLine(*run, seen, "window open with 1 images")) << qPrintable(seen);
    ASSERT_TRUE(waitForWindow(x, "Quarrow Lumetra 6", 60000));
    const int windowsBefore = otherWindows(x, *run);
    ASSERT_TRUE(saveThroughTheDialog(x, "save-dialog-removable-disk.png"));
    const QString written = disk.path + "/out/p-Lumetra.jpg";
    // The save is over once its result is there and its progress box gone.
    QElapsedTimer timer;
    timer.start();
    while ((!QFileInfo(written).size() || otherWindows(x, *run) != windowsBefore) && timer.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_GT(QFileInfo(written).size(), 0);
    ASSERT_EQ(otherWindows(x, *run), windowsBefore) << "the save did not end";
    // As umount(8) does it: refused while anything holds the disk.
    const int unmounted = ::umount2(QFile::encodeName(disk.path).constData(), 0);
    EXPECT_EQ(unmounted, 0) << "the disk is held: " << std::strerror(errno);
    if (unmounted == 0)
        disk.path.clear();
    QThread::msleep(800); // mapped is not yet painted
    screenshot(x, "save-removable-disk-unmounted.png");
    EXPECT_TRUE(run->state() == QProcess::Running) << "the window stays open after the save";
    killHard(*run);
    removeLeftBlock(home, 1, QString::fromStdString(x.display()));
}

// A folder that takes no file fails the first image; the save then stops
// with one box instead of one for each image.
TEST(SaveToFolder, AFolderThatTakesNoFileStopsTheSaveWithOneBox)
{
    LUMETRA_REQUIRE_TOOLS("convert", "import", "xdotool");
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString locked = home.filePath("locked");
    ASSERT_TRUE(QDir(home.path()).mkpath("locked"));
    QStringList images;
    for (int i = 0; i < 6; ++i)
        images << photograph(home, QString("p%1.jpg").arg(i));
    {
        QDir().mkpath(home.filePath(".config/Quarrow"));
        QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
        settings.setValue("FilterDialog/AnalyticsEnabled", false);
        settings.setValue("FilterDialog/Lumetra/Save To Original Folder", false);
        settings.setValue("FilterDialog/Lumetra/Save Folder", locked + "/");
    }
    // Permissions do not stop root: the program then sees a read-only mount.
    QStringList wrapper;
    if (::geteuid() == 0)
        wrapper = QStringList{"unshare",
                              "--mount",
                              "sh",
                              "-c",
                              "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$@\"",
                              locked};
    else
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    std::unique_ptr<QProcess> run = launch(home, &x, images, QString(), false, {}, wrapper);
    QString seen;
    ASSERT_TRUE(waitForLine(*run, seen, "window open with 6 images")) << qPrintable(seen);
    ASSERT_TRUE(waitForWindow(x, "Quarrow Lumetra 6", 60000));
    const int windowsBefore = otherWindows(x, *run);
    ASSERT_TRUE(saveThroughTheDialog(x, "save-dialog-locked-folder.png"));
    const int boxes = answerBoxes(x, "save-locked-folder-box.png", 8000);
    screenshot(x, "save-after-locked-folder.png");
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(otherWindows(x, *run), windowsBefore) << "the progress box stays after the run";
    EXPECT_TRUE(run->state() == QProcess::Running) << "the window stays open after the failed save";
    killHard(*run);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    removeLeftBlock(home, 1, QString::fromStdString(x.display()));
}

// A file another program puts at a listed name while the overwrite list is
// shown is kept after Continue, and a box tells of it.
TEST(SaveToFolder, AFilePutAtAListedNameWhileTheListIsShownIsKept)
{
    LUMETRA_REQUIRE_TOOLS("convert", "import", "xdotool");
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString photo = photograph(home, "photo.jpg");
    const QString listed = home.filePath("photo-x.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "32x32", "xc:yellow", listed}), 0);
    const QString other = home.filePath("other.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "48x48", "xc:red", other}), 0);
    {
        QDir().mkpath(home.filePath(".config/Quarrow"));
        QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
        settings.setValue("FilterDialog/AnalyticsEnabled", false);
        settings.setValue("FilterDialog/Lumetra/Save To Original Folder", true);
        settings.setValue("FilterDialog/Lumetra/Save File Suffix", "-x");
    }
    auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    std::unique_ptr<QProcess> run = launch(home, &x, {photo});
    QString seen;
    ASSERT_TRUE(waitForLine(*run, seen, "window open with 1 images")) << qPrintable(seen);
    ASSERT_TRUE(waitForWindow(x, "Quarrow Lumetra 6", 60000));
    // Save in the dialog lists photo-x.jpg and asks for Continue.
    ASSERT_TRUE(saveThroughTheDialog(x, "save-list-time-dialog.png"));
    QThread::msleep(1000);
    screenshot(x, "save-list-time-listed.png");
    ASSERT_EQ(visibleWindows(x, "Save To Folder"), 1) << "the list was not shown";
    // Another program moves its file onto the listed name.
    ASSERT_TRUE(QFile::copy(other, listed + ".new"));
    ASSERT_EQ(std::rename(QFile::encodeName(listed + ".new").constData(), QFile::encodeName(listed).constData()), 0);
    const QByteArray others = bytesOf(listed);
    ASSERT_TRUE(x.pressInWindow("Save To Folder", "Return", 5000, 300)); // Continue
    const int boxes = answerBoxes(x, "save-list-time-refused-box.png", 8000);
    EXPECT_EQ(boxes, 1) << "the user is told the file was kept";
    EXPECT_EQ(bytesOf(listed), others) << "the file put at the listed name was replaced";
    EXPECT_EQ(run->state(), QProcess::Running);
    killHard(*run);
    removeLeftBlock(home, 1, QString::fromStdString(x.display()));
}

namespace {

// The height of the first visible window whose title matches, or 0.
int windowHeight(const TestXServer& x, const std::string& pattern)
{
    const QString geometry =
        QString::fromStdString(x.xdotool("search --onlyvisible --name '" + pattern + "' getwindowgeometry %1"));
    const int at = geometry.indexOf("Geometry: ");
    return at < 0 ? 0 : geometry.mid(at + 10).section('\n', 0, 0).section('x', 1, 1).toInt();
}

// A screenshot once the screen has stopped changing: two in a row alike.
void screenshotWhenStill(const TestXServer& x, const QString& name)
{
    QByteArray last;
    for (int round = 0; round < 50; ++round) {
        screenshot(x, name);
        QFile shot("screenshots/" + name);
        const QByteArray now = shot.open(QIODevice::ReadOnly) ? shot.readAll() : QByteArray();
        if (!now.isEmpty() && now == last)
            return;
        last = now;
    }
}

} // namespace

// A link named like the result, to a file in another folder or to the
// photograph itself: Save lists it as a link, Continue writes nothing
// through it, and a box says the photograph was skipped.
TEST(SaveToFolder, NothingIsWrittenThroughALinkAtTheResultsName)
{
    LUMETRA_REQUIRE_TOOLS("convert", "import", "xdotool");
    struct Case
    {
        const char* name;
        const char* shot;
        const char* link; // the link's own text, in the photograph's folder
    };
    const Case cases[] = {
        {"a link to a file in another folder", "save-link-elsewhere", "../elsewhere/notes.txt"},
        {"a link to the photograph itself", "save-link-to-photograph", "p.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkdir("photos") && QDir(home.path()).mkdir("elsewhere"));
        const QString photo = photograph(home, "photos/p.jpg");
        const QString notes = home.filePath("elsewhere/notes.txt");
        {
            QFile file(notes);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("notes of mine\n");
        }
        const QString result = home.filePath("photos/p-Lumetra.jpg");
        const QString leadsTo = QDir::cleanPath(home.filePath("photos/") + c.link);
        ASSERT_EQ(::symlink(c.link, QFile::encodeName(result).constData()), 0);
        auto bytesOf = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray photoBytes = bytesOf(photo);
        const QByteArray notesBytes = bytesOf(notes);
        {
            QDir().mkpath(home.filePath(".config/Quarrow"));
            QSettings settings(home.filePath(".config/Quarrow/Lumetra 6.conf"), QSettings::IniFormat);
            settings.setValue("FilterDialog/AnalyticsEnabled", false);
            settings.setValue("FilterDialog/Lumetra/Save To Original Folder", true);
            settings.setValue("FilterDialog/Lumetra/Save File Suffix", "-Lumetra");
        }
        std::unique_ptr<QProcess> run = launch(home, &x, {photo});
        QString seen;
        ASSERT_TRUE(waitForLine(*run, seen, "window open with 1 images")) << qPrintable(seen);
        ASSERT_TRUE(waitForWindow(x, "Quarrow Lumetra 6", 60000));
        const int windowsBefore = otherWindows(x, *run);
        ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return", 180000, 1500));
        ASSERT_TRUE(waitForWindow(x, "Save To Folder", 60000));
        const int unlisted = windowHeight(x, "Save To Folder");
        ASSERT_TRUE(x.pressInWindow("Save To Folder", "Return", 5000, 300)); // Save
        // The list grows the dialog.
        while (windowHeight(x, "Save To Folder") <= unlisted && run->state() == QProcess::Running)
            QThread::msleep(100);
        screenshotWhenStill(x, QString(c.shot) + "-listed.png");
        ASSERT_GT(windowHeight(x, "Save To Folder"), unlisted) << "the link was not listed";
        ASSERT_TRUE(x.pressInWindow("Save To Folder", "Return", 5000, 300)); // Continue
        // The box's text goes to the log as it opens.
        EXPECT_TRUE(waitForLine(*run, seen,
                                "Skipped " + photo + ": " + result + " is a link to " + leadsTo +
                                    ", and nothing is written through it."))
            << qPrintable(seen);
        EXPECT_EQ(answerBoxes(x, QString(c.shot) + "-skipped-box.png"), 1);
        while (otherWindows(x, *run) != windowsBefore && run->state() == QProcess::Running)
            QThread::msleep(100);
        EXPECT_EQ(otherWindows(x, *run), windowsBefore) << "the progress box stays after the run";
        EXPECT_EQ(bytesOf(notes), notesBytes) << "the file in the other folder was written through the link";
        EXPECT_EQ(bytesOf(photo), photoBytes) << "the photograph was replaced by its render";
        EXPECT_EQ(QFile::symLinkTarget(result), leadsTo) << "the link itself was changed";
        EXPECT_EQ(run->state(), QProcess::Running);
        killHard(*run);
        removeLeftBlock(home, 1, QString::fromStdString(x.display()));
    }
}

TEST(DialogOutcome, AClosedWindowEndsTheProgramOnceItIsHidden)
{
    // The user start closes with Ctrl+Q; without unsaved changes the
    // session counts as "OK".
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    std::unique_ptr<QProcess> run = launch(home, &x, {touch(home, "a.jpg")});
    QString seen;
    ASSERT_TRUE(waitForLine(*run, seen, "window open with 1 images")) << qPrintable(seen);
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "ctrl+q"));
    const Finished end = finish(*run, 20000);
    EXPECT_EQ(end.exitCode, 0) << qPrintable(seen + end.errors);
    EXPECT_TRUE((seen + end.errors).contains("exit path OK")) << qPrintable(seen + end.errors);
}

TEST(DialogOutcome, AnExternalEditorWritesBackOnOKAndLeavesTheImageOnCancel)
{
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString image = home.filePath("a.jpg");
    LUMETRA_REQUIRE_TOOLS("convert", "identify");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", image}), 0);
    auto contents = [&image] {
        QFile file(image);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray original = contents();

    // Cancel: the Exit button (Escape does nothing outside the plug-in).
    std::unique_ptr<QProcess> cancelled = launch(home, &x, {image}, QString(), /*externalEditor=*/true);
    QString seen;
    ASSERT_TRUE(waitForLine(*cancelled, seen, "buttons ")) << qPrintable(seen);
    const QString exit = buttonAt(seen, "exit");
    ASSERT_TRUE(exit.contains(',')) << qPrintable(seen);
    x.xdotool("mousemove " + exit.section(',', 0, 0).toStdString() + " " + exit.section(',', 1, 1).toStdString() +
              " click 1");
    Finished end = finish(*cancelled, 20000);
    EXPECT_EQ(end.exitCode, 0) << qPrintable(end.errors);
    EXPECT_TRUE((seen + end.errors).contains("exit path Canceled")) << qPrintable(seen + end.errors);
    EXPECT_EQ(contents(), original) << "cancel quits without export";

    // OK: the Enter key.
    std::unique_ptr<QProcess> accepted = launch(home, &x, {image}, QString(), /*externalEditor=*/true);
    seen.clear();
    ASSERT_TRUE(waitForLine(*accepted, seen, "buttons ")) << qPrintable(seen);
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return", 180000, 300));
    end = finish(*accepted, 30000);
    EXPECT_EQ(end.exitCode, 0) << qPrintable(end.errors);
    EXPECT_TRUE((seen + end.errors).contains("exit path OK")) << qPrintable(seen + end.errors);
    EXPECT_NE(contents(), original) << "OK writes the image back before the program ends";
    // The written-back file is a whole picture of the same size: identify
    // fails on a broken one, and that fails the test.
    QProcess identify;
    identify.start("identify", {"-format", "%wx%h", image});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.exitCode(), 0) << identify.readAllStandardError().constData();
    EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QString("64x48"));
}

// Another program that changes the photograph while the window edits it: a
// photo manager saving its metadata puts a new file at the name, an editor
// writes over the same file, a program moves it away and puts a link at its
// name (to its own notes, or to a FIFO). Apply names what happened and
// writes nothing until the user says Replace; Keep Editing leaves the window
// open. Replace writes the photograph at its own name, never through a link
// put there.
TEST(DialogOutcome, AnExternalEditorAsksBeforeReplacingAPhotographAnotherProgramChanged)
{
    LUMETRA_REQUIRE_TOOLS("convert", "identify", "exiftool", "import", "xdotool");
    struct Case
    {
        const char* name;
        const char* shot;
        void (*change)(const QString& photo, const QString& other);
        const char* reason; // <home> stands for the photograph's folder
    };
    // A link another program puts at the photograph's name, after moving
    // the photograph away.
    static const auto linkInstead = [](const QString& photo, const char* leadsTo) {
        ASSERT_EQ(std::rename(QFile::encodeName(photo).constData(), QFile::encodeName(photo + ".moved").constData()),
                  0);
        ASSERT_EQ(::symlink(leadsTo, QFile::encodeName(photo).constData()), 0);
    };
    const Case cases[] = {
        {"a photo manager's metadata save", "external-editor-metadata-save",
         [](const QString& photo, const QString&) {
             ASSERT_EQ(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Artist=x", photo}), 0);
         },
         "another program put a new file at its name"},
        {"an edit written in place", "external-editor-in-place",
         [](const QString& photo, const QString& other) {
             QFile in(other), out(photo);
             ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
             ASSERT_EQ(out.write(in.readAll()), in.size());
         },
         "another program wrote over it"},
        {"a link to a file elsewhere put at its name", "external-editor-link",
         [](const QString& photo, const QString&) { linkInstead(photo, "elsewhere/notes.txt"); },
         "its name is now a link to <home>/elsewhere/notes.txt"},
        {"a link to a FIFO put at its name", "external-editor-link-to-fifo",
         [](const QString& photo, const QString&) { linkInstead(photo, "elsewhere/fifo"); },
         "its name is now a link to <home>/elsewhere/fifo, which is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        QTemporaryDir home;
        const QString image = home.filePath("photo.jpg");
        const QString other = home.filePath("other.jpg");
        ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", image}), 0);
        ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:green-yellow", other}), 0);
        ASSERT_TRUE(QDir(home.path()).mkdir("elsewhere"));
        const QString notes = home.filePath("elsewhere/notes.txt");
        {
            QFile file(notes);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("notes of mine\n");
        }
        const QString fifo = home.filePath("elsewhere/fifo");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        // Read only when the name leads to a regular file: a FIFO would
        // wait for a writer.
        auto contents = [](const QString& path) {
            struct stat st;
            QFile file(path);
            if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
                !file.open(QIODevice::ReadOnly))
                return QByteArray();
            return file.readAll();
        };
        std::unique_ptr<QProcess> run = launch(home, &x, {image}, QString(), /*externalEditor=*/true);
        QString seen;
        ASSERT_TRUE(waitForLine(*run, seen, "buttons ")) << qPrintable(seen);
        c.change(image, other);
        const QByteArray changed = contents(image);

        // Apply, then Return in the question: Keep Editing.
        ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return", 180000, 300));
        ASSERT_TRUE(waitForWindow(x, "^Lumetra$", 30000)) << "no question after Apply";
        const QString reason = QString(c.reason).replace("<home>", home.path());
        EXPECT_TRUE(waitForLine(*run, seen, "changed while edited: " + image + ": " + reason + ".\n"))
            << qPrintable(seen);
        screenshotWhenStill(x, QString(c.shot) + "-question.png");
        ASSERT_TRUE(x.pressInWindow("^Lumetra$", "Return", 5000, 300));
        QElapsedTimer timer;
        timer.start();
        while (visibleWindows(x, "^Lumetra$") > 0 && timer.elapsed() < 10000)
            QThread::msleep(100);
        screenshotWhenStill(x, QString(c.shot) + "-kept-editing.png");
        EXPECT_EQ(run->state(), QProcess::Running) << "Keep Editing quit the program";
        EXPECT_EQ(visibleWindows(x, "Quarrow Lumetra 6"), 1) << "the window did not stay";
        EXPECT_EQ(contents(image), changed) << "Keep Editing wrote over the other program's file";

        // Apply again, and Replace (its Alt+R).
        ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return", 30000, 300));
        ASSERT_TRUE(waitForWindow(x, "^Lumetra$", 30000)) << "no question after the second Apply";
        ASSERT_TRUE(x.pressInWindow("^Lumetra$", "alt+r", 5000, 500));
        const Finished end = finish(*run, 60000);
        EXPECT_EQ(end.exitCode, 0) << qPrintable(seen + end.errors);
        EXPECT_TRUE((seen + end.errors).contains("exit path OK")) << qPrintable(seen + end.errors);
        EXPECT_NE(contents(image), changed) << "Replace did not write the edited photograph";
        EXPECT_FALSE(QFileInfo(image).isSymLink()) << "Replace wrote through the link";
        EXPECT_EQ(contents(notes), QByteArray("notes of mine\n")) << "the file the link led to was written over";
        EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "the FIFO was replaced";
        QProcess identify;
        identify.start("identify", {"-format", "%wx%h", image});
        ASSERT_TRUE(identify.waitForFinished(30000));
        EXPECT_EQ(identify.exitCode(), 0) << identify.readAllStandardError().constData();
        EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QString("64x48"));
    }
}

// The photograph rewritten again, in place and with other pixels, while the
// question about its first change is shown: Replace writes nothing and asks
// again, naming the new change; Replace to that question writes the edit.
TEST(DialogOutcome, AnExternalEditorAsksAgainWhenThePhotographChangesWhileItAsks)
{
    LUMETRA_REQUIRE_TOOLS("convert", "identify", "import", "xdotool");
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString image = home.filePath("photo.jpg");
    const QString other = home.filePath("other.jpg");
    const QString third = home.filePath("third.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", image}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:green-yellow", other}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "plasma:fractal", third}), 0);
    auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    std::unique_ptr<QProcess> run = launch(home, &x, {image}, QString(), /*externalEditor=*/true);
    QString seen;
    ASSERT_TRUE(waitForLine(*run, seen, "buttons ")) << qPrintable(seen);
    // A photo manager puts a new file at the name.
    ASSERT_TRUE(QFile::copy(other, image + ".new"));
    ASSERT_EQ(std::rename(QFile::encodeName(image + ".new").constData(), QFile::encodeName(image).constData()), 0);

    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return", 180000, 300)); // Apply
    ASSERT_TRUE(
        waitForLine(*run, seen, "changed while edited: " + image + ": another program put a new file at its name"))
        << qPrintable(seen);
    ASSERT_TRUE(waitForWindow(x, "^Lumetra$", 30000)) << "no question after Apply";
    screenshotWhenStill(x, "external-editor-first-question.png");
    // While the question is shown an editor writes over that new file.
    {
        QFile in(third), out(image);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(out.write(in.readAll()), in.size());
    }
    const QByteArray rewritten = contents(image);
    const int asked = seen.size();
    ASSERT_TRUE(x.pressInWindow("^Lumetra$", "alt+r", 5000, 300)); // Replace
    EXPECT_TRUE(waitForLine(*run, seen, "changed while edited: " + image + ": another program wrote over it"))
        << "Replace did not ask again: " << qPrintable(seen.mid(asked));
    EXPECT_EQ(contents(image), rewritten) << "the version written while the question was shown was replaced";
    ASSERT_TRUE(waitForWindow(x, "^Lumetra$", 30000)) << "no second question";
    screenshotWhenStill(x, "external-editor-second-question.png");
    EXPECT_EQ(contents(image), rewritten);
    ASSERT_TRUE(x.pressInWindow("^Lumetra$", "alt+r", 5000, 300)); // Replace, now of that version
    const Finished end = finish(*run, 60000);
    EXPECT_EQ(end.exitCode, 0) << qPrintable(seen + end.errors);
    EXPECT_TRUE((seen + end.errors).contains("exit path OK")) << qPrintable(seen + end.errors);
    EXPECT_NE(contents(image), rewritten) << "the second Replace did not write the edit";
    QProcess identify;
    identify.start("identify", {"-format", "%wx%h", image});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QString("64x48"));
}

// A photograph another program writes over while the edit is being written
// back (after Apply found it unchanged) is kept, the box says why, and the
// window comes back with the edit instead of quitting; Apply then asks, and
// Replace writes the edit.
TEST(DialogOutcome, AnExternalEditorWhoseWriteBackIsRefusedComesBackWithTheEdit)
{
    LUMETRA_REQUIRE_TOOLS("convert", "identify", "import", "xdotool");
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString image = home.filePath("photo.jpg");
    const QString other = home.filePath("other.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", image}), 0);
    ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:green-yellow", other}), 0);
    auto contents = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QString fifo = home.filePath("writer-pause");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A line for a writer that stopped waiting meanwhile fails the write;
    // it must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<QProcess> run =
        launch(home, &x, {image}, QString(), /*externalEditor=*/true, {"LUMETRA_TEST_WRITER_PAUSE=commit:" + fifo});
    // The writer waits before each commit until a line comes through the
    // FIFO; lets every other file's write go on.
    auto release = [&] {
        for (int tries = 0; tries < 1000; ++tries) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                (void)!::write(fd, "\n", 1);
                ::close(fd);
                return;
            }
            QThread::msleep(10);
        }
    };
    QString seen;
    int paused = 0;
    int imagePauses = 0;
    // Reads the program's messages until done(), letting every write but
    // the photograph's go on.
    auto pump = [&](const std::function<bool()>& done) {
        const QString pause = "writer paused before commit of ";
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 120000 || run->state() != QProcess::Running)
                return false;
            run->waitForReadyRead(100);
            seen += QString::fromLocal8Bit(run->readAllStandardError());
            for (int at = seen.indexOf(pause, paused); at >= 0; at = seen.indexOf(pause, paused)) {
                const int end = seen.indexOf('\n', at);
                if (end < 0)
                    break;
                paused = end;
                if (seen.mid(at + pause.size(), end - at - pause.size()) == image)
                    ++imagePauses;
                else
                    release();
            }
        }
        return true;
    };
    auto waitForCommitOfImage = [&] {
        const int before = imagePauses;
        return pump([&] { return imagePauses > before; });
    };
    ASSERT_TRUE(pump([&] { return seen.contains("buttons "); })) << qPrintable(seen);
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return", 180000, 300));
    ASSERT_TRUE(waitForCommitOfImage()) << qPrintable(seen);
    {
        QFile in(other), out(image);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(out.write(in.readAll()), in.size());
    }
    const QByteArray changed = contents(image);
    // From here on every write goes on at once: a blocking open returns
    // when a writer waits at the other end.
    std::atomic<bool> stop{false};
    std::thread releaser([&] {
        while (!stop) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            if (!stop)
                (void)!::write(fd, "\n", 1);
            ::close(fd);
        }
    });
    const auto stopReleaser = [&] {
        stop = true;
        // Stands in for a waiting writer so the blocked open returns.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        releaser.join();
        if (fd >= 0)
            ::close(fd);
    };
    EXPECT_EQ(answerBoxes(x, "external-editor-refused-write-box.png", 15000), 1);
    const bool back = waitForWindow(x, "Quarrow Lumetra 6", 30000);
    EXPECT_TRUE(back) << "the window did not come back";
    QThread::msleep(1500);
    screenshot(x, "external-editor-refused-write-window-back.png");
    EXPECT_EQ(run->state(), QProcess::Running) << "the program quit and lost the edit";
    EXPECT_EQ(contents(image), changed);

    const bool asked =
        back && x.pressInWindow("Quarrow Lumetra 6", "Return", 30000, 300) && waitForWindow(x, "^Lumetra$", 30000);
    EXPECT_TRUE(asked) << "Apply did not ask about the changed photograph";
    if (asked)
        x.pressInWindow("^Lumetra$", "alt+r", 5000, 500);
    const Finished end = finish(*run, 60000);
    stopReleaser();
    EXPECT_EQ(end.exitCode, 0) << qPrintable(seen + end.errors);
    EXPECT_NE(contents(image), changed) << "Replace did not write the edited photograph";
    QProcess identify;
    identify.start("identify", {"-format", "%wx%h", image});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(), QString("64x48"));
}

TEST(Preferences, TheFontSizeGroupPicksTheApplicationFontAndTheStoreIsTheNativeFile)
{
    const QString defaultSize = QString::number(QFont().pointSizeF());
    struct Case
    {
        const char* stored; // null: key absent
        QString pointSize;
    };
    const Case cases[] = {
        {nullptr, "9"}, {"0", "9"}, {"1", "12"}, {"2", "15"}, {"-1", "9"}, {"3", defaultSize},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        const QString store = home.path() + "/.config/Quarrow/Lumetra 6.conf";
        if (c.stored) {
            QSettings settings(store, QSettings::IniFormat);
            settings.setValue("FontSizeGroup", QString(c.stored).toInt());
        }
        std::unique_ptr<QProcess> run = launch(home, nullptr, {touch(home, "a.jpg")});
        QString seen;
        const QString expected = "font Lucida Sans Unicode " + c.pointSize + "\n";
        EXPECT_TRUE(waitForLine(*run, seen, expected))
            << (c.stored ? c.stored : "absent") << ": expected " << qPrintable(expected) << " in " << qPrintable(seen);
        QThread::msleep(400); // the window's first preferences are written
        killHard(*run);
        removeLeftBlock(home); // the system keeps a killed start's block until reboot
        // The one store, Qt's native format: high-DPI mode written off at start.
        ASSERT_TRUE(QFile::exists(store));
        QSettings settings(store, QSettings::IniFormat);
        EXPECT_EQ(settings.value("FilterDialog/Enable High DPI").toString(), QString("false"));
        if (!c.stored) {
            // Nothing but the high-DPI switch, the answered consent and the
            // window's own state (its panes and the preset browser's column
            // count).
            for (const QString& key : settings.allKeys())
                EXPECT_TRUE(key == "FilterDialog/Enable High DPI" || key.startsWith("FilterDialog/PaneAutoHide-") ||
                            key == "FilterDialog/AnalyticsEnabled" || key == "FilterDialog/User Settings Imported" ||
                            key == "FilterDialog/PresetNumberColumns")
                    << qPrintable(key);
        }
    }
}

TEST(ApplicationClasses, FactoryDataLivesUnderTheInstallationOrTheOverride)
{
    const QByteArray saved = qgetenv("LUMETRA_FACTORY_DIR");
    qunsetenv("LUMETRA_FACTORY_DIR");
    EXPECT_TRUE(BaseGraphicsApplication::factoryDataPath().endsWith("/share/Quarrow/Lumetra 6"))
        << qPrintable(BaseGraphicsApplication::factoryDataPath());
    qputenv("LUMETRA_FACTORY_DIR", "/opt/looks/./factory/");
    EXPECT_EQ(BaseGraphicsApplication::factoryDataPath(), QString("/opt/looks/factory"));
    if (saved.isEmpty())
        qunsetenv("LUMETRA_FACTORY_DIR");
    else
        qputenv("LUMETRA_FACTORY_DIR", saved);
}

// The program and the filter module read the override alike: a relative
// folder is the same absolute folder for both, whatever folder the program
// later works in.
TEST(ApplicationClasses, TheProgramAndTheFilterReadTheFactoryOverrideAlike)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("looks/factory"));
    const QByteArray saved = qgetenv("LUMETRA_FACTORY_DIR");
    const QString savedFolder = QDir::currentPath();
    const ScopedRestore restore([&] {
        QDir::setCurrent(savedFolder);
        if (saved.isEmpty())
            qunsetenv("LUMETRA_FACTORY_DIR");
        else
            qputenv("LUMETRA_FACTORY_DIR", saved);
    });
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    qputenv("LUMETRA_FACTORY_DIR", "looks/./factory/");
    const QString expected = QDir(root.path()).canonicalPath() + "/looks/factory";
    EXPECT_EQ(QDir(BaseGraphicsApplication::factoryDataPath()).canonicalPath(), expected);
    EXPECT_TRUE(QDir::isAbsolutePath(BaseGraphicsApplication::factoryDataPath()));
    EXPECT_EQ(GeneralFilter::factoryDataFolder(), BaseGraphicsApplication::factoryDataPath());
}

TEST(ApplicationClasses, TheUserFolderPreferenceFallsBackToTheRoamingFolder)
{
    // A store of the test's own: the machine's preferences stay untouched.
    QTemporaryDir store;
    const QString savedOrganization = QCoreApplication::organizationName();
    const QString savedApplication = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName("Quarrow");
    QCoreApplication::setApplicationName("Lumetra 6");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    // The roaming folder is made where it is missing: in the store too.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const ScopedRestore data([&] {
        if (savedData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedData);
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(store.filePath("data")));

    ApplicationFilterHost host;
    const QString roaming = BaseGraphicsApplication::roamingAppDataPath();
    struct Case
    {
        const char* name;
        QVariant stored; // invalid: key absent
        QString expected;
    };
    const Case cases[] = {
        {"absent", QVariant(), roaming},
        {"empty", QString(), roaming},
        {"a folder", QString("/data/lumetra-user"), QString("/data/lumetra-user")},
    };
    for (const Case& c : cases) {
        QSettings settings;
        if (c.stored.isValid())
            settings.setValue("User Folder", c.stored);
        else
            settings.remove("User Folder");
        settings.sync();
        EXPECT_EQ(BaseGraphicsApplication::userFolder(), c.expected) << c.name;
        EXPECT_EQ(host.userFolder(), c.expected) << c.name;
    }
    EXPECT_EQ(host.applicationName(), QString("Lumetra 6"));
    EXPECT_EQ(host.organizationName(), QString("Quarrow"));
    EXPECT_EQ(host.productName(0), QString("Lumetra"));
    EXPECT_EQ(host.hostKind(), 1);
    host.setHostKind(3);
    EXPECT_EQ(host.hostKind(), 3);

    QCoreApplication::setOrganizationName(savedOrganization);
    QCoreApplication::setApplicationName(savedApplication);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

TEST(ApplicationClasses, WorkerThreadAssertionsFindTheirSlotByName)
{
    // The graphical handler invokes the slot by name with these argument types;
    // a mismatch would drop every report from a worker thread.
    const QByteArray signature = QMetaObject::normalizedSignature("VxAssertFailed(QString,unsigned int,QString,void*)");
    EXPECT_GE(StandaloneHostApplication::staticMetaObject.indexOfMethod(signature.constData()), 0);
}

TEST(ApplicationClasses, SizesScaleWithTheScreenDpi)
{
    struct Case
    {
        int dpi;
        int scaled;
    };
    const Case cases[] = {{72, 100}, {96, 100}, {97, 125}, {120, 125}, {121, 131}, {144, 154}, {192, 202}};
    for (const Case& c : cases)
        EXPECT_EQ(BaseGraphicsApplication::scaleForDpi(100, c.dpi), c.scaled) << c.dpi << " DPI";
}
