#include "tests/TestXServer.h"
#include "tests/support/OutsideTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

namespace {

// The visible windows titled exactly `title`.
int windowsTitled(const TestXServer& x, const std::string& title)
{
    const std::string ids = x.xdotool("search --onlyvisible --name '^" + title + "$'");
    int count = 0;
    for (char c : ids)
        count += c == '\n';
    return count;
}

// Reads the program's stderr until a line matches; false when none came.
bool waitForLine(QProcess& process, QString& seen, const QString& pattern, int timeoutMs)
{
    const QRegularExpression re(pattern);
    const int from = seen.size();
    QElapsedTimer clock;
    clock.start();
    while (!re.match(seen, from).hasMatch()) {
        if (clock.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
        seen += QString::fromLocal8Bit(process.readAllStandardError());
    }
    return true;
}

// The program under an address-space limit opens two photographs whose
// pixels alone need more than the limit, and a small one: the first
// preview that cannot be read says so in one box, the second says nothing
// more, and the window works on.
TEST(MemoryLimit, APhotographTooLargeToOpenIsReportedOnceAndTheWindowGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow memory alone is terabytes of address space:
    // no address-space limit lets such a program start.
    GTEST_SKIP() << "an address-space limit and AddressSanitizer exclude each other";
#endif
    LUMETRA_REQUIRE_TOOLS("convert", "vips", "prlimit");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // 30000 x 30000 RGB is 2.7 GB of pixels, above the 2 GiB limit below;
    // its JPEG is small, and scaled reads (thumbnails) fit well.
    const QString seed = home.filePath("seed.jpg");
    const QString large = home.filePath("large.jpg");
    const QString second = home.filePath("large-copy.jpg");
    const QString small = home.filePath("small.jpg");
    ASSERT_EQ(QProcess::execute("convert", {"-size", "800x800", "plasma:fractal", "-blur", "0x2", seed}), 0);
    ASSERT_EQ(QProcess::execute("vips", {"resize", seed, large + "[Q=80]", "37.5"}), 0);
    ASSERT_TRUE(QFile::copy(large, second));
    ASSERT_EQ(QProcess::execute("convert", {"-size", "640x480", "gradient:orange-navy", small}), 0);

    const QString store = home.path() + "/.config/Quarrow/Lumetra 6.conf";
    QDir().mkpath(QFileInfo(store).path());
    QFile conf(store);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[FilterDialog]\nAnalyticsEnabled=false\n");
    conf.close();

    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("TMPDIR", home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(x.display()));
    env.insert("QT_LOGGING_RULES", "lumetra.window.debug=true");
    // The C library reserves 64 MB of address space for each thread's
    // heap; under an address-space limit that reserve, not memory in use,
    // would run out first. Two heaps keep the limit a limit on memory.
    env.insert("MALLOC_ARENA_MAX", "2");
    process.setProcessEnvironment(env);
    process.start("prlimit", {"--as=2147483648", "--", LUMETRA_PROGRAM, large, second, small});
    ASSERT_TRUE(process.waitForStarted());

    QString seen;
    ASSERT_TRUE(waitForLine(process, seen, "buttons .* grid=(\\d+),(\\d+)\\n", 180000)) << qPrintable(seen);
    const QRegularExpressionMatch grid = QRegularExpression("grid=(\\d+),(\\d+)\\n").match(seen);
    // The first photograph's preview cannot be read: one box.
    QElapsedTimer clock;
    clock.start();
    while (windowsTitled(x, "Out of memory") == 0 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_EQ(windowsTitled(x, "Out of memory"), 1) << qPrintable(seen);
    ASSERT_TRUE(x.pressInWindow("Out of memory", "Return", 10000, 300));
    QThread::msleep(500);
    EXPECT_EQ(windowsTitled(x, "Out of memory"), 0);

    // The second one fails the same way and says nothing more.
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Right", 10000, 300));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(windowsTitled(x, "Out of memory"), 0) << "a second box";
        QThread::msleep(100);
    }
    // The window works on: the small photograph, then the grid.
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Right", 10000, 300));
    QThread::msleep(2000);
    x.xdotool("mousemove " + grid.captured(1).toStdString() + " " + grid.captured(2).toStdString() + " click 1");
    EXPECT_TRUE(waitForLine(process, seen, "browser state=0 ", 30000)) << qPrintable(seen);
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "ctrl+q", 10000, 300));
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "the program did not end";
    }
    seen += QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(seen);
    EXPECT_TRUE(seen.contains("exit path OK")) << qPrintable(seen);
}

} // namespace
