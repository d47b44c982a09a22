#include "tests/TestXServer.h"
#include "tests/support/OutsideTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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
    // A user start on an X server of the test's own, ended as the user
    // ends it: Ctrl+Q in the window (no unsaved changes: the exit path OK).
    // A first start answers the usage-report question with Return (Accept)
    // first.
    int run(bool answerConsent = false)
    {
        TestXServer x;
        if (!x.start())
            return -2;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = root.path() + "/home";
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("TMPDIR", root.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(x.display()));
        env.insert("LUMETRA_FACTORY_DIR", root.path() + "/common/Quarrow/Lumetra 6");
        env.remove("LUMETRA_EXTERNAL_EDITOR");
        process.setProcessEnvironment(env);
        process.start(LUMETRA_PROGRAM, {image});
        const bool answered = !answerConsent || acceptConsent(x);
        if (!answered || !x.pressInWindow("Quarrow Lumetra 6", "ctrl+q") || !process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitCode();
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

    QTemporaryDir root;
    QString image;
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

} // namespace
