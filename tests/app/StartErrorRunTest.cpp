/*
 * Launches the real program with a preloaded library that makes its start fail, then judges it
 * from outside by its window, exit code and stderr. startFailing() prepares the environment and
 * starts the process. On an X server waitForWindow() then polls for the message box and a key
 * press answers it; offscreen, the program has to end unaided.
 */
#include "tests/TestXServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The real program whose start fails while its application object is being
// built (tests/app/tools/failing_start_shim.cpp); x is the X server it
// shows on, or none: then it runs offscreen, where nobody could answer a box.
std::unique_ptr<QProcess> startFailing(const QTemporaryDir& home, const char* kind, const TestXServer* x)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("TMPDIR", home.path());
    env.insert("LD_PRELOAD", LUMETRA_FAILING_START_SHIM);
    // A sanitizer build wants its runtime first in the list of libraries;
    // the shim comes before it. The run's own settings hold otherwise.
    const QString asan = env.value("ASAN_OPTIONS");
    // ASAN options are joined by colons: an existing "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0", and an unset variable gets no leading colon.
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
    env.insert("LUMETRA_FAIL_START", kind);
    // Otherwise Qt could choose the desktop's Wayland session, and the box would not appear on the
    // test's X server.
    env.remove("WAYLAND_DISPLAY");
    if (x) {
        env.remove("QT_QPA_PLATFORM");
        env.insert("DISPLAY", QString::fromStdString(x->display()));
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
    }
    process->setProcessEnvironment(env);
    process->start(LUMETRA_PROGRAM, QStringList());
    process->waitForStarted();
    return process;
}

// The id of a visible window titled exactly `title`, "" when none came.
std::string waitForWindow(const TestXServer& x, const std::string& title, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // xdotool reads the name as a regular expression, so `title` must be plain text without
        // quotes. The anchors keep "Quarrow" from matching a longer title such as "Quarrow Lumetra
        // 6".
        std::string id = x.xdotool("search --onlyvisible --name '^" + title + "$'");
        // One id comes per line: "41\n57\n" gives "41". Without a newline find() returns npos and
        // the whole text stays, so empty output remains empty and polling goes on.
        id = id.substr(0, id.find('\n'));
        if (!id.empty())
            return id;
        QThread::msleep(100);
    }
    return {};
}

TEST(StartErrors, AFailedStartShowsItsBoxCaptionedQuarrowAndEndsWithMinusOne)
{
    const struct
    {
        const char* kind;
        const char* message;
    } cases[] = {
        {"runtime", "A general error occurred at runtime. Please try again. the factory folder cannot be read"},
        {"bad_alloc", "Application ran out of memory. Please reduce the size of your image or install more memory. If "
                      "you are using a 32-bit OS, upgrade to a 64-bit OS."},
        {"other", "A general error occurred while starting the application.  Reinstalling may fix the problem."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new server for each case, so a box from an earlier case cannot be found. `process` is
        // declared last and so destroyed before the home folder and display it uses.
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        QTemporaryDir home;
        std::unique_ptr<QProcess> process = startFailing(home, c.kind, &x);
        const std::string box = waitForWindow(x, "Quarrow", 60000);
        EXPECT_FALSE(box.empty()) << "no message box";
        EXPECT_EQ(process->state(), QProcess::Running) << "the box waits for its answer";
        if (!box.empty()) {
            QThread::msleep(300);
            x.xdotool("windowfocus --sync " + box);
            x.xdotool("key --clearmodifiers Return");
        }
        if (!process->waitForFinished(20000)) {
            // A killed process reports CrashExit, so a hang fails the exit status check below
            // instead of blocking the run.
            process->kill();
            process->waitForFinished();
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        // The system keeps the low eight bits of an exit code: -1 & 0xFF is 255.
        EXPECT_EQ(process->exitCode(), 255) << "-1";
        const QString errors = QString::fromLocal8Bit(process->readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("lumetra: ") + c.message)) << qPrintable(errors);
    }
}

TEST(StartErrors, WithoutADisplayTheFailureGoesToStderrAlone)
{
    QTemporaryDir home;
    std::unique_ptr<QProcess> process = startFailing(home, "runtime", nullptr);
    // On a timeout the test returns here, and the QProcess destructor kills the program.
    ASSERT_TRUE(process->waitForFinished(30000)) << "nobody could answer a box: the program must not wait";
    EXPECT_EQ(process->exitCode(), 255);
    EXPECT_TRUE(QString::fromLocal8Bit(process->readAllStandardError())
                    .contains("lumetra: A general error occurred at runtime. Please try again."));
}

} // namespace
