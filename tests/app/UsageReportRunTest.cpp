#include "ProgramRun.h"
#include "UsageReportServer.h"
#include "tests/TestXServer.h"
#include "tests/support/OutsideTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The real program, windowed with the test window closing with OK, in a
// machine of its own: a data folder that holds the factory data (linked)
// and, when asked, the installation's client identifier.
class UsageReportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LUMETRA_REQUIRE_TOOLS("jq", "convert");
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.path() + "/common/Quarrow");
        ASSERT_TRUE(QFile::link(LUMETRA_TEST_BINARY_DIR "/../../share/Quarrow/Lumetra 6",
                                root.path() + "/common/Quarrow/Lumetra 6"));
        QDir().mkpath(root.path() + "/home/.config/Quarrow");
        image = root.path() + "/a.jpg";
        ASSERT_EQ(QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", image}), 0);
    }

    void withIdentifier()
    {
        QFile id(root.path() + "/common/Quarrow/EntityResolver.guid");
        ASSERT_TRUE(id.open(QIODevice::WriteOnly));
        id.write("3f2504e0-4f89-41d3-9a0c-0305e82c3301\n");
    }
    void preferences(const QByteArray& text)
    {
        QFile conf(root.path() + "/home/.config/Quarrow/Lumetra 6.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(text);
    }
    // The program on an X server of the test's own, with this machine's
    // folders; `wrapper` runs before it (a sandbox), as its first words.
    std::unique_ptr<QProcess> launch(const TestXServer& x, const QStringList& arguments,
                                     const QStringList& wrapper = QStringList())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = homeEnvironment(root.path() + "/home");
        env.insert("TMPDIR", root.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(x.display()));
        env.insert("LUMETRA_FACTORY_DIR", root.path() + "/common/Quarrow/Lumetra 6");
        env.insert("QT_LOGGING_RULES", "lumetra.window.debug=true");
        env.remove("LUMETRA_EXTERNAL_EDITOR");
        process->setProcessEnvironment(env);
        startProgram(*process, arguments, wrapper);
        return process;
    }
    // Reads the program's stderr until a line matches; the first match's
    // captures (the whole line first), empty when none came in time.
    QStringList waitForLine(QProcess& process, QString& seen, const QString& pattern, int timeoutMs = 180000)
    {
        const QRegularExpression re(pattern);
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            seen += QString::fromLocal8Bit(process.readAllStandardError());
            // Only whole lines count.
            const int end = seen.lastIndexOf('\n');
            const QRegularExpressionMatch match = re.match(seen.left(end + 1), seenFrom);
            if (match.hasMatch()) {
                seenFrom = match.capturedEnd();
                return match.capturedTexts();
            }
            if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return {};
            process.waitForReadyRead(100);
        }
    }
    int finish(QProcess& process, int timeoutMs = 60000)
    {
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // A user start ended as the user ends it: Ctrl+Q in the window (no
    // unsaved changes: the exit path OK). A first start answers the
    // usage-report question with Return (Accept) first.
    int run(bool answerConsent = false)
    {
        TestXServer x;
        if (!x.start())
            return -2;
        std::unique_ptr<QProcess> process = launch(x, {image});
        const bool answered = !answerConsent || acceptConsent(x);
        if (!answered || !x.pressInWindow("Quarrow Lumetra 6", "ctrl+q"))
            process->kill();
        return finish(*process);
    }
    // The question's dialog has no title of its own and takes the keyboard
    // when it comes up: Return there is Accept.
    static bool acceptConsent(const TestXServer& x)
    {
        for (int tries = 0; tries < 900; ++tries) {
            if (QString::fromStdString(x.xdotool("getwindowfocus getwindowname")).trimmed() == "Lumetra 6") {
                QThread::msleep(300);
                x.xdotool("key --clearmodifiers Return");
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    QStringList reports() const
    {
        return QDir(root.path() + "/home/.local/share/Quarrow/Lumetra 6/reports").entryList({"*.txt"}, QDir::Files);
    }
    QString jq(const QString& report, const QString& filter) const
    {
        QFile file(root.path() + "/home/.local/share/Quarrow/Lumetra 6/reports/" + report);
        file.open(QIODevice::ReadOnly);
        QProcess process;
        process.start("jq", {"-c", filter});
        process.waitForStarted();
        process.write(QByteArray::fromBase64(file.readAll()));
        process.closeWriteChannel();
        process.waitForFinished(10000);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : "(rejected)";
    }

    // Runs jq on a JSON text; its compact output, "(rejected)" when it fails.
    static QString jqText(const QByteArray& json, const QString& filter)
    {
        QProcess process;
        process.start("jq", {"-c", filter});
        process.waitForStarted();
        process.write(json);
        process.closeWriteChannel();
        process.waitForFinished(10000);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : "(rejected)";
    }
    QString makePicture(const QString& name, const QString& pattern)
    {
        const QString path = root.path() + "/" + name;
        EXPECT_EQ(QProcess::execute("convert", {"-size", "640x480", pattern, path}), 0) << qPrintable(name);
        return path;
    }

    QTemporaryDir root;
    QString image;
    int seenFrom = 0;
};

TEST_F(UsageReportRun, AQuitStoresTheSessionValuesWhileConsentIsOpen)
{
    // The first start asks; the answer counts from the next start on, so
    // this run's reports are stored and none is sent.
    withIdentifier();
    ASSERT_EQ(run(/*answerConsent=*/true), 0);
    {
        QFile conf(root.path() + "/home/.config/Quarrow/Lumetra 6.conf");
        ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(conf.readAll().contains("AnalyticsEnabled=true"));
    }
    // The session's report; the window's own usage may add another.
    QStringList sessions;
    for (const QString& report : reports())
        if (jq(report, ".Session.entries.Session != null") == "true")
            sessions << report;
    ASSERT_EQ(sessions.size(), 1) << qPrintable(reports().join(' '));
    const QString session = sessions.first();
    EXPECT_EQ(jq(session, ".Session | keys_unsorted"),
              "[\"client\",\"timestamp\",\"product\",\"version\",\"entries\"]");
    EXPECT_EQ(jq(session, ".Session.entries.Session | [.LaunchedAs[0], .Version[0], .ExitPath[0]]"),
              "[\"Standalone\",\"6.0.0\",\"OK\"]");
    EXPECT_EQ(jq(session, ".Session.entries.Session.SessionLength[0] | test(\"^[0-9.]+$\")"), "true");
    // The window's usage went out in a report of its own before it.
    QStringList usage;
    for (const QString& report : reports())
        if (jq(report, ".Session.entries.UIState[\"Basic RollUp state\"][0]") == "\"On\"")
            usage << report;
    EXPECT_EQ(usage.size(), 1) << qPrintable(reports().join(' '));
    EXPECT_FALSE(usage.contains(session));
    // The question was asked in this run: the machine record waits for the
    // next start.
    for (const QString& report : reports())
        EXPECT_EQ(jq(report, ".Session.entries.PCSpecs"), "null") << qPrintable(report);
}

TEST_F(UsageReportRun, WithConsentTheWindowRecordsTheMachineOnceInAReportOfItsOwn)
{
    preferences("[FilterDialog]\nAnalyticsEnabled=true\n");
    withIdentifier();
    ASSERT_EQ(run(), 0);
    QStringList specs;
    for (const QString& report : reports())
        if (jq(report, ".Session.entries.PCSpecs != null") == "true")
            specs << report;
    ASSERT_EQ(specs.size(), 1) << qPrintable(reports().join(' '));
    EXPECT_EQ(jq(specs.first(), ".Session.entries | keys_unsorted"), "[\"PCSpecs\"]");
    EXPECT_EQ(jq(specs.first(), ".Session.entries.PCSpecs | [.OS[0], .Architecture[0], .SpecVersion[0]]"),
              "[\"Linux\",\"64\",\"1\"]");
    EXPECT_EQ(jq(specs.first(), ".Session.entries.PCSpecs.NumberOfScreens[0] | test(\"^[1-9][0-9]*$\")"), "true");
    QFile conf(root.path() + "/home/.config/Quarrow/Lumetra 6.conf");
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray stored = conf.readAll();
    EXPECT_TRUE(stored.contains("LastTimeMachineSpecsSent=")) << stored.constData();
    EXPECT_TRUE(stored.contains("MachineSpecVersion=1")) << stored.constData();

    // Not due again at the next start.
    for (const QString& report : reports())
        QFile::remove(root.path() + "/home/.local/share/Quarrow/Lumetra 6/reports/" + report);
    ASSERT_EQ(run(), 0);
    for (const QString& report : reports())
        EXPECT_EQ(jq(report, ".Session.entries.PCSpecs"), "null") << qPrintable(report);
}

TEST_F(UsageReportRun, NothingIsStoredWithoutConsentOrIdentifier)
{
    preferences("[FilterDialog]\nAnalyticsEnabled=false\n");
    withIdentifier();
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(reports().isEmpty()) << "consent refused";

    QFile::remove(root.path() + "/common/Quarrow/EntityResolver.guid");
    preferences("[FilterDialog]\nAnalyticsEnabled=true\n");
    ASSERT_EQ(run(), 0);
    EXPECT_TRUE(reports().isEmpty()) << "no client identifier";
}

TEST_F(UsageReportRun, WithConsentAWindowedSaveSendsTheSourcesColourSpace)
{
    LUMETRA_REQUIRE_TOOLS("openssl", "python3", "bwrap", "exiftool");
    // A source with a profile of its own; the report must name it as the
    // profile does.
    const QString profile = "/usr/share/color/icc/colord/DonRGB4.icc";
    ASSERT_TRUE(QFile::exists(profile)) << "colord-data holds the standard profiles";
    ASSERT_EQ(QProcess::execute("exiftool", {"-q", "-q", "-overwrite_original", "-ICC_Profile<=" + profile, image}), 0);
    QProcess described;
    described.start("exiftool", {"-s3", "-ProfileDescription", image});
    ASSERT_TRUE(described.waitForFinished(30000));
    const QString description = QString::fromUtf8(described.readAllStandardOutput()).trimmed();
    ASSERT_EQ(description, "Don RGB 4");

    // The endpoint's certificate is trusted by the program alone: a sandbox
    // shows it a system certificate folder that holds only this one.
    const QString certs = root.path() + "/certs";
    QDir().mkpath(certs + "/trusted");
    ASSERT_TRUE(makeCertificate(certs, "endpoint"));
    QProcess hash;
    hash.start("openssl", {"x509", "-hash", "-noout", "-in", certs + "/endpoint.pem"});
    ASSERT_TRUE(hash.waitForFinished(30000));
    const QString hashName = QString::fromLatin1(hash.readAllStandardOutput()).trimmed() + ".0";
    ASSERT_TRUE(QFile::copy(certs + "/endpoint.pem", certs + "/trusted/" + hashName));
    ReportServer server(certs, "endpoint", "ok", root.path() + "/server");
    ASSERT_GT(server.port, 0) << "the test endpoint did not start";

    preferences("[FilterDialog]\nAnalyticsEnabled=true\nUsage%20Report%20Endpoint=" + server.url().toUtf8() + "\n");
    withIdentifier();
    // Where the Save to Folder dialog proposes to write.
    QDir().mkpath(root.path() + "/home/Desktop");

    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    std::unique_ptr<QProcess> process =
        launch(x, {image},
               {"bwrap", "--dev-bind", "/", "/", "--bind", certs + "/trusted", "/etc/ssl/certs", "--die-with-parent"});
    QString seen;
    const QStringList ok = waitForLine(*process, seen, "buttons .* ok=(\\d+),(\\d+) ");
    ASSERT_EQ(ok.size(), 3) << qPrintable(seen);
    x.xdotool("mousemove " + ok[1].toStdString() + " " + ok[2].toStdString() + " click 1");
    // The dialog takes the keyboard: Return is its Save.
    ASSERT_TRUE(x.pressInWindow("Save To Folder", "Return", 60000, 500));

    // The written image's values leave in a report of their own at once.
    QByteArray finalRender;
    QElapsedTimer clock;
    clock.start();
    while (finalRender.isEmpty() && clock.elapsed() < 60000) {
        for (const QString& name : server.received()) {
            const QByteArray json = QByteArray::fromBase64(server.body(name));
            if (jqText(json, ".Session.entries.FinalRender != null") == "true")
                finalRender = json;
        }
        QThread::msleep(200);
    }
    EXPECT_TRUE(QFile::exists(root.path() + "/home/Desktop/a-Lumetra.jpg"));
    if (process->state() != QProcess::NotRunning)
        x.pressInWindow("Quarrow Lumetra 6", "ctrl+q", 20000, 300);
    EXPECT_EQ(finish(*process), 0) << qPrintable(seen + process->readAllStandardError());
    ASSERT_FALSE(finalRender.isEmpty()) << "no report with the save's values reached the endpoint; received "
                                        << qPrintable(server.received().join(' '));
    EXPECT_EQ(jqText(finalRender, ".Session.entries.FinalRender[\"Input Color Space\"]").toStdString(),
              ("[\"" + description + "\"]").toStdString())
        << finalRender.constData();
}

TEST_F(UsageReportRun, TheImageBrowserCountsClicksWheelStepsGridTogglesAndStripResizes)
{
    preferences("[FilterDialog]\nAnalyticsEnabled=true\n");
    withIdentifier();
    // Photographs large enough that a click a third down the view lands on
    // the first one's preview.
    const QString first = makePicture("b.jpg", "plasma:fractal");
    const QString second = makePicture("c.jpg", "gradient:green-yellow");

    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    std::unique_ptr<QProcess> process = launch(x, {first, second, image});
    QString seen;
    const QStringList grid = waitForLine(*process, seen, "buttons .* grid=(\\d+),(\\d+)\\n");
    ASSERT_EQ(grid.size(), 3) << qPrintable(seen);
    const QStringList preview =
        waitForLine(*process, seen, "browser state=2 view=(\\d+),(\\d+),(\\d+),(\\d+) handle=(\\d+),(\\d+) ");
    ASSERT_EQ(preview.size(), 7) << qPrintable(seen);
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    // Over the picture: a third down the view, well above the strip.
    const std::string centre =
        at(preview[1].toInt() + preview[3].toInt() / 2, preview[2].toInt() + preview[4].toInt() / 3);

    // Two single clicks on the preview (1:1, then fitted again), far
    // enough apart not to make a double click.
    x.xdotool("mousemove " + centre);
    QThread::msleep(300);
    for (int i = 0; i < 2; ++i) {
        x.xdotool("click 1");
        QThread::msleep(900);
    }
    // Three wheel steps over it.
    for (int i = 0; i < 3; ++i) {
        x.xdotool("click 4");
        QThread::msleep(200);
    }
    // The strip's height handle dragged 40 pixels up.
    const int hx = preview[5].toInt();
    const int hy = preview[6].toInt();
    x.xdotool("mousemove " + at(hx, hy));
    QThread::msleep(200);
    x.xdotool("mousedown 1");
    for (int dy = 10; dy <= 40; dy += 10) {
        x.xdotool("mousemove " + at(hx, hy - dy));
        QThread::msleep(50);
    }
    x.xdotool("mouseup 1");
    QThread::msleep(300);
    // To the grid with its button, and back with a double click on the
    // current thumbnail.
    x.xdotool("mousemove " + at(grid[1].toInt(), grid[2].toInt()) + " click 1");
    const QStringList inGrid = waitForLine(*process, seen, "browser state=0 .* current=(\\d+),(\\d+)\\n", 30000);
    ASSERT_EQ(inGrid.size(), 3) << qPrintable(seen);
    x.xdotool("mousemove " + at(inGrid[1].toInt(), inGrid[2].toInt()) + " click --repeat 2 --delay 80 1");
    ASSERT_FALSE(waitForLine(*process, seen, "browser state=2 ", 30000).isEmpty()) << qPrintable(seen);

    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "ctrl+q", 20000, 500));
    EXPECT_EQ(finish(*process), 0) << qPrintable(seen);

    QStringList usage;
    for (const QString& report : reports())
        if (jq(report, ".Session.entries.UIUsage != null") == "true")
            usage << report;
    ASSERT_EQ(usage.size(), 1) << qPrintable(reports().join(' '));
    EXPECT_EQ(jq(usage.first(), ".Session.entries.UIUsage | [.GridPreviewToggled[0], .PreviewSingleClick[0], "
                                ".PreviewWheel[0], .FilmStripResized[0]]")
                  .toStdString(),
              "[\"2\",\"2\",\"3\",\"1\"]")
        << qPrintable(jq(usage.first(), ".Session.entries.UIUsage"));
}

} // namespace
