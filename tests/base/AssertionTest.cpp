/*
 * Checks how failed assertions are reported: by the manager, through a replaceable handler, a
 * native box callback and a log file, and by the GUI handler, which lets a worker thread wait for
 * a box shown on the GUI thread. Handler, box callback, timeout and display flags belong to the
 * whole process, so tests set what they need and the order matters. Cases that need a fresh
 * process, for another HOME or because a flag stays off, start this same binary again with an
 * environment variable and a test filter. Boxes are answered by polling timers that fire inside
 * the box's own event loop.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "TestApplication.h"
#include "base/qt/AssertionManager.h"

namespace {
// Clicks the given button of the first message box that shows up.
void answerNextBox(QMessageBox::StandardButton button, std::atomic<bool>* answered, int delayMs = 150)
{
    // Has to be created on the GUI thread before the box opens: the box blocks its caller, and a
    // timer of that thread still fires in the nested event loop.
    auto* poll = new QTimer();
    poll->setInterval(20);
    // Shared, because the lambda outlives this function and needs the clock until the box is
    // answered.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, button, answered, started, delayMs] {
        // The delay counts from the call of this helper, not from the moment the box appears.
        if (started->elapsed() < delayMs)
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Set before the click. The click releases the waiting worker, which may read the flag at
        // once and must find it true.
        if (answered)
            answered->store(true);
        box->button(button)->click();
        poll->stop();
        // The lambda runs from this timer's own signal, so the timer is deleted later from the
        // event loop, not here.
        poll->deleteLater();
    });
    poll->start();
}

// Path of the running test binary, used to start it again as a child; empty if the link cannot be
// read. readlink writes no terminating zero, so the string is built from the returned length.
std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// Keeps the calling thread's events moving until the condition holds or the time is up. It does
// not tell which of the two ended it, so callers check the outcome themselves. A condition that is
// always false makes it a timed wait.
void processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}
} // namespace

TEST(AssertionManager, DefaultHandlerAcceptsNullNames)
{
    AssertionManager* manager = AssertionManager::instance();
    std::string seen;
    // The callback takes the place of a real box and holds a reference to a local, so it must be
    // removed before this test returns.
    AssertionManager::setNativeBox([&](const std::string& caption, const std::string& text, bool) {
        seen = caption + "|" + text;
        return int32_t(AssertionAnswerYes);
    });
    AssertionManager::defaultHandler(nullptr, 12, nullptr, nullptr);
    // Null names print as empty text, which leaves two spaces after "file" and one before the
    // closing bracket.
    EXPECT_EQ(seen, "Assertion|Assertion failed on line 12 in file  (function ). Continue displaying assertions?");

    // Long names are cut at 1023 bytes.
    const std::string longName(3000, 'x');
    AssertionManager::defaultHandler(longName.c_str(), 1, "f", nullptr);
    // The limit covers the message without its caption: 10 characters for "Assertion|" plus 1023
    // make 1033.
    EXPECT_EQ(seen.size(), std::string("Assertion|").size() + 1023);

    // Without a box (no override, no application yet on this path) the text goes to stderr.
    AssertionManager::setNativeBox(nullptr);
    testing::internal::CaptureStderr();
    // Joined before the captured output is read, so the report is complete by then.
    std::thread([] { AssertionManager::defaultHandler("file.cpp", 7, "run", nullptr); }).join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Assertion failed on line 7 in file file.cpp (function run)"), std::string::npos) << err;
    // Yes, and a report that went to stderr, both leave the display switched on.
    EXPECT_TRUE(manager->displayEnabled());
}

TEST(AssertionManager, HandlerReplacementAndLogPath)
{
    AssertionManager* manager = AssertionManager::instance();
    int calls = 0;
    manager->setHandler([&](const char* file, uint32_t line, const char* function, int32_t* result) {
        ++calls;
        EXPECT_STREQ(file, "a.cpp");
        EXPECT_EQ(line, 3u);
        EXPECT_STREQ(function, "g");
        EXPECT_EQ(result, nullptr);
    });
    manager->reportFailure("a.cpp", 3, "g", nullptr);
    // An empty handler drops the report, so the count stays at 1 after the second call.
    manager->setHandler(AssertionHandler()); // reporting off
    manager->reportFailure("a.cpp", 3, "g", nullptr);
    EXPECT_EQ(calls, 1);
    // Puts the default back for later tests and lets go of the lambda, which refers to the local
    // counter.
    manager->setHandler(&AssertionManager::defaultHandler);

    const char* home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(AssertionManager::logFilePath(), std::string(home) + "/lumetra.log");
    }
}

TEST(AssertionManager, ExistingLogIsKeptAndMissingOneNotCreated)
{
    // The manager reads $HOME once, on first use: run it in a child process
    // with a home folder of its own.
    const std::string dir = std::string(LUMETRA_TEST_BINARY_DIR) + "/assert-home";
    const std::string withLog = dir + "/with";
    const std::string without = dir + "/without";
    // Clears what an earlier run left, since an old log would spoil both checks.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + withLog + "' '" + without + "'").c_str()), 0);
    {
        // The unnamed stream closes at the end of the statement, so the line is on disk before the
        // child starts.
        std::ofstream(withLog + "/lumetra.log") << "earlier session\n";
    }
    const std::string self = selfPath();
    for (const std::string& home : {withLog, without}) {
        // The variable lets the child past its skip and the filter keeps it to that one test. A
        // skipped test exits with 0 as well, so the log text below is the proof that the report
        // ran.
        const std::string cmd = "HOME='" + home + "' LUMETRA_ASSERT_CHILD=1 '" + self +
                                "' --gtest_filter=AssertionManager.ChildReportsOnce >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::ifstream log(withLog + "/lumetra.log");
    const std::string content((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // rfind from position 0 tests for a prefix: the old line must still come first, with the new
    // report after it.
    EXPECT_EQ(content.rfind("earlier session\n", 0), 0u) << content;
    EXPECT_NE(content.find("Assertion failed on line 41 in file child.cpp"), std::string::npos) << content;
    EXPECT_FALSE(std::ifstream(without + "/lumetra.log").good());
}

TEST(AssertionManager, ChildReportsOnce)
{
    // In a normal run this test skips, as it would report into the user's own home folder.
    if (!std::getenv("LUMETRA_ASSERT_CHILD"))
        GTEST_SKIP() << "runs as the child of ExistingLogIsKeptAndMissingOneNotCreated";
    // Answers at once, so the child never waits for somebody to click.
    AssertionManager::setNativeBox(
        [](const std::string&, const std::string&, bool) { return int32_t(AssertionAnswerYes); });
    AssertionManager::instance()->reportFailure("child.cpp", 41, "main", nullptr);
}

TEST(AssertionManager, NoInTheNativeBoxSilencesIt)
{
    // The parent starts this same test again with the variable set and judges it by the exit code;
    // the child takes the path below.
    if (!std::getenv("LUMETRA_ASSERT_CHILD_NO")) {
        // The display flag never comes back: test it in a child process.
        const std::string self = selfPath();
        const std::string cmd = "LUMETRA_ASSERT_CHILD_NO=1 '" + self +
                                "' --gtest_filter=AssertionManager.NoInTheNativeBoxSilencesIt >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return;
    }
    int shown = 0;
    AssertionManager::setNativeBox([&](const std::string&, const std::string&, bool) {
        ++shown;
        return int32_t(AssertionAnswerNo);
    });
    AssertionManager::defaultHandler("x.cpp", 1, "f", nullptr);
    AssertionManager::defaultHandler("x.cpp", 2, "f", nullptr);
    // No on the first report suppresses the box for the second.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(AssertionManager::instance()->displayEnabled());
}

TEST(GuiAssertionHandler, WorkerWaitsUntilTheGuiAnswers)
{
    TestApplication::ensure();
    AssertionManager::instance()->setHandler(&guiAssertionHandler); // as main does
    // Far longer than the 300 ms before the click, so the worker cannot give up first.
    setAssertionForwardTimeout(10000);
    std::atomic<bool> answered{false};
    std::atomic<bool> workerDone{false};
    std::atomic<bool> doneBeforeAnswer{false};
    answerNextBox(QMessageBox::Yes, &answered, 300);
    std::thread worker([&] {
        guiAssertionHandler("worker.cpp", 99, "process", nullptr);
        // True if the handler came back while the box was still unanswered.
        doneBeforeAnswer.store(!answered.load());
        workerDone.store(true);
    });
    // Events must run before the join: joining first would block the thread that has to show the
    // box.
    processEventsUntil([&] { return workerDone.load(); });
    worker.join();
    EXPECT_TRUE(answered.load());
    EXPECT_FALSE(doneBeforeAnswer.load()) << "the worker went on before the box was answered";
    EXPECT_TRUE(guiAssertionsShown());
}

TEST(GuiAssertionHandler, WorkerDoesNotHangWhenTheGuiWaitsForIt)
{
    TestApplication::ensure();
    AssertionManager::instance()->setHandler(&guiAssertionHandler); // as main does
    setAssertionForwardTimeout(300);
    testing::internal::CaptureStderr();
    // The GUI thread is blocked joining the worker: it cannot show the box.
    std::thread worker([] { guiAssertionHandler("blocked.cpp", 5, "run", nullptr); });
    // No events run during the join, so the handler has to give up after its 300 ms and write the
    // report to stderr.
    worker.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("blocked.cpp"), std::string::npos) << err;
    // When the GUI thread gets to the abandoned report, no box comes up.
    bool boxSeen = false;
    QTimer::singleShot(0, [&] { boxSeen = QApplication::activeModalWidget() != nullptr; });
    // The condition never holds, so events run for the full 300 ms and a late box would have time
    // to appear.
    processEventsUntil([] { return false; }, 300);
    EXPECT_FALSE(boxSeen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Puts back the long timeout that the other GUI tests use.
    setAssertionForwardTimeout(10000);
}

TEST(GuiAssertionHandler, NativeBoxesUseQtOnTheGuiThread)
{
    TestApplication::ensure();
    AssertionManager::setNativeBox(nullptr);
    // The set of buttons depends on a debugger, and the count of 2 below holds without one.
    ASSERT_FALSE(AssertionManager::isDebuggerAttached());
    QString title, text;
    int buttons = 0;
    auto* poll = new QTimer();
    poll->setInterval(20);
    // References to locals are fine here: the box blocks this test until the timer has clicked, so
    // they are still alive.
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons().size();
        box->button(box->buttons().size() > 1 ? QMessageBox::Yes : QMessageBox::Ok)->click();
        poll->stop();
        poll->deleteLater();
    });
    poll->start();
    // Returns once the box is closed, so the polling timer had to be started first.
    AssertionManager::defaultHandler("gui.cpp", 8, nullptr, nullptr);
    EXPECT_EQ(title, QString("Assertion"));
    EXPECT_EQ(text, QString("Assertion failed on line 8 in file gui.cpp (function ). Continue displaying assertions?"));
    EXPECT_EQ(buttons, 2); // Yes and No without a debugger
    EXPECT_TRUE(AssertionManager::instance()->displayEnabled());

    // The first timer deleted itself after its click, so the second box needs another.
    auto* poll2 = new QTimer();
    poll2->setInterval(20);
    QObject::connect(poll2, &QTimer::timeout, [&, poll2] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons().size();
        box->button(QMessageBox::Ok)->click();
        poll2->stop();
        poll2->deleteLater();
    });
    poll2->start();
    // An empty text and a null last argument still give a box, with OK as its one button.
    messageBoxUtf8("Lumetra 6", "", nullptr);
    EXPECT_EQ(title, QString("Lumetra 6"));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(buttons, 1);
    // Five UTF-8 bytes become three characters: each C3 A9 pair is U+00E9, with a plain t between.
    EXPECT_EQ(utf8ToWide("\xc3\xa9t\xc3\xa9"), std::wstring(L"\u00e9t\u00e9"));
    EXPECT_TRUE(utf8ToWide("").empty());
}

// Last: No clears the show flag for the rest of the process.
TEST(GuiAssertionHandler, NoSilencesLaterReports)
{
    TestApplication::ensure();
    AssertionManager::instance()->setHandler(&guiAssertionHandler); // as main does
    setAssertionForwardTimeout(10000);
    std::atomic<bool> firstDone{false};
    answerNextBox(QMessageBox::No, nullptr, 100);
    std::thread first([&] {
        guiAssertionHandler("one.cpp", 1, "a", nullptr);
        firstDone.store(true);
    });
    processEventsUntil([&] { return firstDone.load(); });
    first.join();
    EXPECT_FALSE(guiAssertionsShown());

    // A second worker returns at once, without a box, while nobody answers.
    const auto start = std::chrono::steady_clock::now();
    // The GUI thread joins without running events. A worker that still waited for an answer would
    // be held up to the 10-second timeout, well past the 200 ms allowed.
    std::thread second([] { guiAssertionHandler("two.cpp", 2, "b", nullptr); });
    second.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    // On the GUI thread: the message still goes to the debug output, no box.
    testing::internal::CaptureStderr();
    // No timer is waiting to click, so a box opened here would block the test.
    guiAssertionHandler("three.cpp", 3, "c", nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("three.cpp"), std::string::npos);
}
