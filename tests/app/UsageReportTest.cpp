/*
 * Drives the Analytics collector from recorded events to delivery: recordEvent() gathers values,
 * writeReport() turns them into a base64 file in a temporary reports folder, and with consent and
 * an https endpoint that file goes to a local ReportServer and is then removed. Consent and
 * endpoint live in QSettings, so the tests set them before they construct a collector. Network
 * replies need a running event loop, which is why the tests poll through waitFor(). Each test has
 * its own home folder, settings and identifier file, while the certificates are shared by the
 * suite. Report contents are checked with the external jq, independent of Qt's JSON code.
 */
#include "app/shell/Analytics.h"
#include "app/shell/Preferences.h"

#include "UsageReportServer.h"
#include "tests/support/OutsideTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// SetUp() writes this with a line end after it, while the reports are expected to carry it without
// one.
const QString kClientId = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

// Spins the event loop until the condition holds or the time is up.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // timeout. A condition that is constantly false turns the call into a fixed period of event
    // processing, which some tests use to show that nothing more happens.
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs jq on a text; returns its stdout, empty with ok false when jq rejects it.
QString jq(const QByteArray& json, const QString& filter, bool* ok = nullptr, bool raw = false)
{
    QProcess process;
    process.start(QStringLiteral("jq"), {QLatin1String(raw ? "-r" : "-c"), filter});
    process.waitForStarted();
    process.write(json);
    // jq reads until end of input; with the channel left open it would wait for more and the call
    // below would run to its 10 seconds.
    process.closeWriteChannel();
    process.waitForFinished(10000);
    const bool good = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = good;
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Exactly one character is cut, not all trailing white space, so white space that belongs to a
    // raw value survives. On empty output this does nothing.
    out.chop(1); // jq's line end
    return out;
}

// The fixture object is made anew for each test, so home and places are never shared; certs and ok
// are static and last for the whole suite. Helpers that change settings or fill the reports folder
// act on the state a collector finds when it is constructed later.
class UsageReportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        certs = new QTemporaryDir;
        // Both are self-signed for the same address, but just the first is added to the CA list
        // below, so a server using "stranger" fails on trust alone and not on its host name. If
        // openssl fails, ok stays false and SetUp() stops each test.
        ok = makeCertificate(certs->path(), "trusted") && makeCertificate(certs->path(), "stranger");
        // Trust the test's own certificate for this process only.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(QSslCertificate::fromPath(certs->path() + "/trusted.pem"));
        // The default configuration applies to requests that carry none of their own, so the
        // collector needs no test hook to accept the local server.
        QSslConfiguration::setDefaultConfiguration(config);
    }
    static void TearDownTestSuite()
    {
        delete certs;
        certs = nullptr;
    }

    void SetUp() override
    {
        LUMETRA_REQUIRE_TOOLS("jq", "openssl", "python3");
        ASSERT_TRUE(ok) << "openssl could not make the test certificates";
        ASSERT_TRUE(home.isValid());
        // The path counts for QSettings objects made after this call, so it has to precede
        // clear(); in the other order clear() would empty the settings of the user who runs the
        // tests.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
        QSettings().clear();
        places.clientIdFile = home.path() + "/Quarrow/EntityResolver.guid";
        places.reportsFolder = home.path() + "/data/Quarrow/Lumetra 6/reports";
        places.productName = QStringLiteral("Lumetra 6");
        places.version = QStringLiteral("6.0.0");
        QDir().mkpath(home.path() + "/Quarrow");
        writeFile(places.clientIdFile, kClientId.toUtf8() + "\n");
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A failed assertion here leaves this helper only: the test is marked as failed, but the
        // calling code runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    static void setFilterDialog(const QString& key, const QVariant& value)
    {
        // The group makes the stored key "FilterDialog/<key>", the form in which the limit test
        // reads its counter. The object is local, so its changes are flushed when the helper
        // returns.
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.setValue(key, value);
    }
    void consent(bool given) { setFilterDialog(QStringLiteral("AnalyticsEnabled"), given); }
    void endpoint(const QString& url) { setFilterDialog(QLatin1String(Analytics::kEndpointKey), url); }

    QStringList stored() const { return QDir(places.reportsFolder).entryList({"*.txt"}, QDir::Files, QDir::Name); }
    QByteArray storedReport(const QString& name) const
    {
        QFile file(places.reportsFolder + "/" + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // Creates old-0.txt up to old-<count-1>.txt, names that stored() counts like the collector's
    // own reports. Called before a collector is constructed, it stands for reports left by earlier
    // runs.
    void fillReports(int count)
    {
        QDir().mkpath(places.reportsFolder);
        for (int i = 0; i < count; ++i)
            writeFile(places.reportsFolder + QStringLiteral("/old-%1.txt").arg(i), QByteArray("e30="));
    }
    std::unique_ptr<ReportServer> server(const QString& postMode, const QString& cert = QStringLiteral("trusted"))
    {
        // The output folder is the same for all servers of one test, so files received by an
        // earlier server are still listed by a later one. A server that failed to start is
        // returned too, with port 0, since the check below does not end the test.
        auto s = std::make_unique<ReportServer>(certs->path(), cert, postMode, home.path() + "/server");
        EXPECT_GT(s->port, 0) << "the test endpoint did not start";
        return s;
    }

    static QTemporaryDir* certs;
    static bool ok;
    QTemporaryDir home;
    Analytics::Places places;
};

QTemporaryDir* UsageReportTest::certs = nullptr;
bool UsageReportTest::ok = false;

// Events are recorded out of order on purpose: the groups go in as UIUsage, UIState, Session,
// FinalRender and are expected sorted by name, as are the keys in a group. Values under one key
// keep their recording order, so the two LaunchedAs events become ["Plugin","Standalone"].
TEST_F(UsageReportTest, ReportIsJsonWithMembersInTheirOrderAndEscapedValues)
{
    Analytics collector(places);
    collector.recordEvent("UIUsage", "GridPreviewToggled", "3");
    collector.recordEvent("UIState", "UserFolder", "Default");
    collector.recordEvent("Session", "Version", "1.0");
    collector.recordEvent("Session", "LaunchedAs", "Plugin");
    collector.recordEvent("Session", "LaunchedAs", "Standalone");
    collector.recordEvent("FinalRender", "Setting", "Warm \"Film\" C:\\looks\\a\nb\t\u00e9\u65e5");
    const QByteArray text = collector.reportText();

    bool valid = false;
    // keys_unsorted gives the members as they stand in the text; jq's keys would sort them and
    // hide a wrong order.
    EXPECT_EQ(jq(text, ".Session | keys_unsorted", &valid),
              "[\"client\",\"timestamp\",\"product\",\"version\",\"entries\"]")
        << text.toStdString();
    EXPECT_TRUE(valid);
    EXPECT_EQ(jq(text, ".Session.entries | keys_unsorted"), "[\"FinalRender\",\"Session\",\"UIState\",\"UIUsage\"]");
    EXPECT_EQ(jq(text, ".Session.entries.Session | keys_unsorted"), "[\"LaunchedAs\",\"Version\"]");
    EXPECT_EQ(jq(text, ".Session.entries.Session.LaunchedAs"), "[\"Plugin\",\"Standalone\"]");
    EXPECT_EQ(jq(text, ".Session | [.client, .product, .version] | join(\" \")"),
              "\"" + kClientId + " Lumetra 6 6.0.0\"");
    // jq's test() accepts strings only, so this also requires the timestamp to be quoted in the
    // JSON; for a bare number jq fails and the result is empty instead of "true".
    EXPECT_EQ(jq(text, ".Session.timestamp | test(\"^[1-9][0-9]+$\")"), "true");
    // The text with quotation marks, reverse solidus and control characters
    // comes back unchanged.
    EXPECT_EQ(jq(text, ".Session.entries.FinalRender.Setting[0]", nullptr, true),
              QStringLiteral("Warm \"Film\" C:\\looks\\a\nb\t\u00e9\u65e5"));
    // No white space between members.
    EXPECT_FALSE(text.contains('\n') || text.contains(": ") || text.contains(", ") || text.contains("\": "));
}

TEST_F(UsageReportTest, WhatIsStoredFollowsConsentAndTheClientIdentifier)
{
    struct Case
    {
        const char* name;
        int consent; // -1 absent, 0 false, 1 true
        bool withIdentifier;
        bool storesReport;
    };
    const Case cases[] = {
        {"never asked: reports accumulate", -1, true, true},
        {"refused: nothing stored", 0, true, false},
        {"given: stored for upload", 1, true, true},
        {"no identifier file: silent", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so settings and reports of the previous case are removed
        // first. Otherwise "absent" consent could not be told from a value left behind.
        QSettings().clear();
        QDir(places.reportsFolder).removeRecursively();
        if (c.consent >= 0)
            consent(c.consent == 1);
        Analytics::Places here = places;
        if (!c.withIdentifier)
            here.clientIdFile = home.path() + "/missing.guid";
        Analytics collector(here);
        collector.start(); // no endpoint configured: nothing may be sent
        collector.recordEvent("Session", "LaunchedAs", "Standalone");
        collector.writeReport();
        EXPECT_EQ(stored().size(), c.storesReport ? 1 : 0);
        EXPECT_FALSE(collector.isSending());
        if (c.storesReport) {
            bool valid = false;
            // The stored file holds base64 text, so it is decoded before jq parses it.
            jq(QByteArray::fromBase64(storedReport(stored().first())), ".", &valid);
            EXPECT_TRUE(valid);
        }
        // Recorded values are forgotten with every report, written or not.
        collector.writeReport();
        EXPECT_EQ(stored().size(), c.storesReport ? 1 : 0);
    }
}

// A pipe under the identifier's name is no identifier: opening it would
// wait for a writer and stop the start. The collector stays silent, as
// without the file; a watchdog ends the test as failed rather than hang.
TEST_F(UsageReportTest, APipeAsTheIdentifierIsPassedOver)
{
    consent(true);
    Analytics::Places here = places;
    here.clientIdFile = home.path() + "/pipe.guid";
    ASSERT_EQ(::mkfifo(QFile::encodeName(here.clientIdFile).constData(), 0600), 0);
    std::atomic<bool> done{false};
    // The constructor runs on the main thread and would block there, so the time is kept by a
    // second thread: 600 steps of 50 ms, about 30 seconds. _Exit() ends the process without
    // destructors, which could not run properly while the main thread is stuck.
    std::thread watchdog([&done] {
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "reading a pipe as the installation id blocked\n");
            std::_Exit(1);
        }
    });
    Analytics collector(here);
    // Set as soon as the constructor returns, so only the construction is timed. The join must
    // follow, because destroying a joinable std::thread terminates the program.
    done = true;
    watchdog.join();
    collector.recordEvent("Session", "LaunchedAs", "Standalone");
    collector.writeReport();
    EXPECT_EQ(stored().size(), 0);
}

TEST_F(UsageReportTest, EndpointIsHttpsOnlyAndGetsItsPath)
{
    const struct
    {
        const char* setting;
        const char* url;
    } cases[] = {
        {"https://reports.example", "https://reports.example/api/json"},
        {"https://reports.example:8443/", "https://reports.example:8443/api/json"},
        {"https://reports.example/custom/path", "https://reports.example/custom/path"},
        {"http://reports.example", ""},
        {"ftp://reports.example", ""},
        {"reports.example", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Analytics::endpointFromSetting(QLatin1String(c.setting)).toString(), QLatin1String(c.url))
            << c.setting;

    // A plain-HTTP endpoint with consent: nothing is sent at all.
    consent(true);
    endpoint(QStringLiteral("http://127.0.0.1:9/api/json"));
    Analytics collector(places);
    collector.start();
    EXPECT_FALSE(collector.isSending());
}

TEST_F(UsageReportTest, TestBuildsReportToTheTestEndpoint)
{
    endpoint(QStringLiteral("https://production.example"));
    setFilterDialog(QLatin1String(Analytics::kTestEndpointKey), QStringLiteral("https://testing.example"));
    Analytics::Places test = places;
    test.version = QStringLiteral("0.0.0.0 (development)");
    EXPECT_EQ(Analytics(test).endpoint().host(), "testing.example");
    EXPECT_EQ(Analytics(places).endpoint().host(), "production.example");
}

TEST_F(UsageReportTest, UploadsReachTheEndpointAsBase64Json)
{
    auto endpointServer = server(QStringLiteral("ok"));
    consent(true);
    endpoint(endpointServer->url());
    Analytics collector(places);
    collector.start();
    // True before the event loop has run, so isSending() tells that sending is switched on, not
    // that a request has been answered.
    EXPECT_TRUE(collector.isSending());
    collector.recordEvent("Feedback", "Text", "She said \"no\" \\ then left");
    collector.recordEvent("Session", "LaunchedAs", "Standalone");
    collector.writeReport();

    // Both conditions are needed: the server can write its file before the collector has handled
    // the answer and removed the stored report.
    ASSERT_TRUE(waitFor([&] { return endpointServer->received().size() == 1 && stored().isEmpty(); }))
        << "received " << endpointServer->received().size() << ", stored " << stored().size();
    const QString name = endpointServer->received().first();
    // The content type lies beside the body in a file with ".type" appended. received() does not
    // list it, since its pattern requires the name to end in ".txt".
    EXPECT_EQ(endpointServer->body(name + ".type"), "text/plain");
    const QByteArray body = endpointServer->body(name);
    // fromBase64() skips characters outside the alphabet, so decoding alone would accept line
    // breaks. Encoding again and comparing exposes them.
    EXPECT_EQ(QByteArray::fromBase64(body).toBase64(), body) << "the body is plain base64";
    const QByteArray json = QByteArray::fromBase64(body);
    bool valid = false;
    EXPECT_EQ(jq(json, ".Session | keys_unsorted", &valid),
              "[\"client\",\"timestamp\",\"product\",\"version\",\"entries\"]");
    EXPECT_TRUE(valid) << json.toStdString();
    EXPECT_EQ(jq(json, ".Session.entries.Feedback.Text[0]"), "\"She said \\\"no\\\" \\\\ then left\"");
    EXPECT_FALSE(collector.isOffline());
}

TEST_F(UsageReportTest, OnlyA2xxAnswerCountsAsDelivered)
{
    for (const char* answer : {"500", "404", "302", "204"}) {
        SCOPED_TRACE(answer);
        // An answer that is not 2xx leaves its report in the folder, and the next round's
        // collector would then upload that one as well.
        QDir(places.reportsFolder).removeRecursively();
        auto endpointServer = server(QLatin1String(answer));
        consent(true);
        endpoint(endpointServer->url());
        Analytics collector(places);
        collector.start();
        // The collector has to be seen online first; otherwise the isOffline() awaited below could
        // be the state from before the probe instead of the result of a refused upload.
        ASSERT_TRUE(waitFor([&] { return !collector.isOffline(); })) << "the probe was not answered";
        collector.recordEvent("Session", "LaunchedAs", "Standalone");
        collector.writeReport();
        const bool delivered = QByteArray(answer).startsWith('2');
        // A refused upload shows by the collector going offline with its report kept, a delivered
        // one by the report disappearing. A 302 belongs to the refused ones.
        ASSERT_TRUE(waitFor([&] { return delivered ? stored().isEmpty() : collector.isOffline(); }));
        EXPECT_EQ(stored().size(), delivered ? 0 : 1);
    }
}

TEST_F(UsageReportTest, AnEndpointWithAnUntrustedCertificateGetsNothing)
{
    auto stranger = server(QStringLiteral("ok"), QStringLiteral("stranger"));
    consent(true);
    endpoint(stranger->url());
    Analytics collector(places);
    collector.start();
    collector.recordEvent("Session", "LaunchedAs", "Standalone");
    collector.writeReport();
    // The probe fails the certificate check, so the endpoint stays offline.
    waitFor([&] { return false; }, 3000);
    EXPECT_TRUE(collector.isOffline());
    EXPECT_TRUE(stranger->received().isEmpty());
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(UsageReportTest, AtMostFiveUploadsAreInFlight)
{
    auto hanging = server(QStringLiteral("hang"));
    consent(true);
    endpoint(hanging->url());
    fillReports(7);
    Analytics collector(places);
    collector.start();
    // Seven reports wait, and requests to this server stay open, so no slot becomes free. After
    // the fifth arrives, the further 300 ms give a sixth the chance to show up.
    ASSERT_TRUE(waitFor([&] { return hanging->received("hung-").size() == 5; }));
    waitFor([&] { return false; }, 300);
    EXPECT_EQ(collector.uploadsInFlight(), 5);
    EXPECT_EQ(hanging->received("hung-").size(), 5);
}

TEST_F(UsageReportTest, WithdrawingConsentAbortsUploadsAndPurgesReports)
{
    auto hanging = server(QStringLiteral("hang"));
    consent(true);
    endpoint(hanging->url());
    fillReports(2);
    // The folder and the .dat file are not reports, and the purge has to leave them in place, so
    // it may not simply remove the whole reports folder.
    QDir().mkpath(places.reportsFolder + "/keep");
    writeFile(places.reportsFolder + "/notes.dat", "other");
    Analytics collector(places);
    collector.start();
    ASSERT_TRUE(waitFor([&] { return collector.uploadsInFlight() == 2; }));

    collector.disableAndPurge();
    EXPECT_EQ(collector.uploadsInFlight(), 0);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(places.reportsFolder + "/notes.dat"));
    EXPECT_TRUE(QFileInfo(places.reportsFolder + "/keep").isDir());
    // The same collector must stay off after the purge: an event recorded now and a call of
    // writeReport() store nothing.
    collector.recordEvent("Session", "LaunchedAs", "Standalone");
    collector.writeReport();
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(UsageReportTest, QuitWaitsAtMostFiveSecondsForAHangingEndpoint)
{
    auto hanging = server(QStringLiteral("hang"));
    consent(true);
    endpoint(hanging->url());
    Analytics collector(places);
    collector.start();
    // In "hang" mode the probe is still answered and only the report hangs. Without this wait the
    // collector could still be offline at quit, and the test would not reach the wait it measures.
    ASSERT_TRUE(waitFor([&] { return !collector.isOffline(); }));
    collector.recordEvent("Session", "ExitPath", "OK");

    QElapsedTimer timer;
    timer.start();
    // No writeReport() comes before this, so flushOnQuit() itself has to turn the recorded event
    // into the one report that is counted below as both sent and stored.
    collector.flushOnQuit();
    const qint64 elapsed = timer.elapsed();
    // The lower bound, with 100 ms of tolerance, proves that the call really waited for the
    // answer; the upper bound proves that it gave up.
    EXPECT_GE(elapsed, Analytics::kQuitWaitMs - 100);
    EXPECT_LT(elapsed, 5500);
    EXPECT_EQ(hanging->received("hung-").size(), 1);
    EXPECT_EQ(stored().size(), 1) << "an unanswered report stays for the next run";
    EXPECT_EQ(collector.uploadsInFlight(), 0);
}

TEST_F(UsageReportTest, TheFiveHundredReportLimitAlwaysHolds)
{
    // One below the limit, so this run may still record: 499 files and one new report make 500.
    // The inner block destroys that collector before the later runs begin.
    fillReports(499);
    {
        Analytics collector(places);
        EXPECT_TRUE(collector.isRecording());
        collector.recordEvent("Session", "LaunchedAs", "Standalone");
        collector.writeReport();
        EXPECT_EQ(stored().size(), 500);
        // Full now: the next report of the same run is not written.
        collector.recordEvent("Session", "LaunchedAs", "Standalone");
        collector.writeReport();
        EXPECT_EQ(stored().size(), 500);
    }
    // Each recording run that starts with a full folder is counted, also
    // one with consent, whose start must not lift the limit.
    for (int run = 1; run <= 2; ++run) {
        if (run == 2)
            consent(true);
        Analytics collector(places);
        // Checked before and after start(), since the folder is already counted at construction
        // and start() must not switch recording back on.
        EXPECT_FALSE(collector.isRecording());
        collector.start();
        EXPECT_FALSE(collector.isRecording());
        collector.recordEvent("Session", "LaunchedAs", "Standalone");
        collector.writeReport();
        EXPECT_EQ(stored().size(), 500);
        QSettings settings;
        // The count equals the run number, 1 and then 2, so the first collector, which began with
        // 499 files and filled the folder itself, was not counted.
        EXPECT_EQ(settings.value("FilterDialog/ReportCountLimitReached").toInt(), run);
    }
}

TEST_F(UsageReportTest, EveryReportGetsANewFile)
{
    // A file with a name of the old numbering is never written over.
    fillReports(1);
    const QByteArray before = storedReport("old-0.txt");
    Analytics collector(places);
    // Twenty reports follow each other without a pause, so names built from a coarse time alone
    // would collide. One old file and 20 new ones must give 21.
    for (int i = 0; i < 20; ++i) {
        collector.recordEvent("Session", "Index", QString::number(i));
        collector.writeReport();
    }
    EXPECT_EQ(stored().size(), 21);
    EXPECT_EQ(storedReport("old-0.txt"), before);
    for (const QString& name : stored())
        EXPECT_TRUE(name.endsWith(".txt"));
}

} // namespace
