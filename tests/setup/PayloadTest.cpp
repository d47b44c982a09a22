#include "SetupTestSupport.h"

#include "setup/engine/Payload.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <utime.h>

namespace {

struct Failures : IInstallProgressEventSink
{
    explicit Failures(InstallJob& j)
        : job(j)
    {
    }
    void OnInstallEvent(int code) override
    {
        if (code == OperationFailed)
            items.append(job.currentItem);
        if (code == ItemDone)
            ++done;
    }
    InstallJob& job;
    QStringList items;
    int done = 0;
};

struct PayloadFixture
{
    PayloadFixture()
        : env(sandbox.env())
        , registry(env)
        , payload(sandbox.dir.path() + QStringLiteral("/payload"))
        , job(env, registry, payload)
    {
        QDir().mkpath(payload.folder());
        QDir().mkpath(dest());
        QDir().mkpath(env.programFolder());
        job.Init(nullptr);
    }
    QString dest() const { return sandbox.root() + QStringLiteral("/dest"); }
    SetupSandbox sandbox;
    SetupEnvironment env;
    RegistryStore registry;
    PayloadSource payload;
    InstallJob job;
};

TEST(PayloadTest, EntriesThatWouldLeaveTheDestinationAreRefused)
{
    PayloadFixture f;
    WriteZip(f.payload.folder() + QStringLiteral("/evil.zip"), {{QStringLiteral("../outside"), "x"},
                                                                {QStringLiteral("/tmp/absolute-from-zip"), "x"},
                                                                {QStringLiteral("a/../../up"), "x"},
                                                                {QStringLiteral("win\\name"), "x"},
                                                                {QStringLiteral("./dot"), "x"},
                                                                {QStringLiteral("ok/file.txt"), "fine"}});
    Failures sink(f.job);
    const auto before = Snapshot(f.sandbox.root());
    EXPECT_EQ(ExtractZipResource(QStringLiteral("evil.zip"), &sink, f.job, f.dest(), nullptr, 0), 0);
    EXPECT_EQ(sink.items,
              (QStringList{QStringLiteral("../outside"), QStringLiteral("/tmp/absolute-from-zip"),
                           QStringLiteral("a/../../up"), QStringLiteral("win\\name"), QStringLiteral("./dot")}));
    EXPECT_EQ(sink.done, 6);
    EXPECT_EQ(f.job.position, 6);
    EXPECT_EQ(ReadAll(f.dest() + QStringLiteral("/ok/file.txt")), QByteArray("fine"));
    EXPECT_FALSE(QFileInfo::exists(f.sandbox.root() + QStringLiteral("/outside")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-from-zip")));
    auto after = Snapshot(f.sandbox.root());
    after.remove(f.dest() + QStringLiteral("/ok"));
    after.remove(f.dest() + QStringLiteral("/ok/file.txt"));
    EXPECT_EQ(after, before);
    // The sub-folder the archive needed is logged as created.
    EXPECT_TRUE(f.job.createdFolders.contains((f.dest() + QStringLiteral("/ok")).toUtf8()));
}

TEST(PayloadTest, MissingAndDamagedArchivesAreReportedOnce)
{
    PayloadFixture f;
    WriteText(f.payload.folder() + QStringLiteral("/broken.zip"), "PK not really a zip");
    Failures sink(f.job);
    EXPECT_NE(ExtractZipResource(QStringLiteral("missing.zip"), &sink, f.job, f.dest(), nullptr, 0), 0);
    EXPECT_EQ(ExtractZipResource(QStringLiteral("broken.zip"), &sink, f.job, f.dest(), nullptr, 0), ArchiveNotOpenable);
    EXPECT_EQ(sink.items, (QStringList{QStringLiteral("missing.zip"), QStringLiteral("broken.zip")}));
}

TEST(PayloadTest, OverwriteRuleByListedVersionAndByTime)
{
    PayloadFixture f;
    WriteText(f.payload.folder() + QStringLiteral("/BOM_FILE"), "listed.so:393216 1170\nlong-listed.so.1:393216 7\n");
    // Zip times count in steps of two seconds.
    const QDateTime entryTime(QDate::currentDate().addDays(-10), QTime(12, 0, 0));
    WriteZip(f.payload.folder() + QStringLiteral("/p.zip"),
             {{QStringLiteral("listed.so"), "new"}, {QStringLiteral("plain.f1s"), "new"}}, entryTime);
    VersionStore versions(f.env.programFolder() + QStringLiteral("/versions.ini"));
    const QString listed = f.dest() + QStringLiteral("/listed.so");
    const QString plain = f.dest() + QStringLiteral("/plain.f1s");
    auto setTime = [](const QString& path, const QDateTime& when) {
        utimbuf t{time_t(when.toSecsSinceEpoch()), time_t(when.toSecsSinceEpoch())};
        ::utime(QFile::encodeName(path).constData(), &t);
    };
    const struct
    {
        quint32 ms, ls; // installed version of listed.so
        int ageDays;    // installed plain.f1s relative to the entry (0: same second)
        bool listedReplaced, plainReplaced;
    } cases[] = {
        {393216, 1170, 1, true, false}, // same version replaced; a newer unlisted file kept
        {393216, 1171, 0, false, true}, // newer LS kept; the same time replaced
        {393217, 0, -1, false, true},   // newer MS kept; an older unlisted file replaced
        {393215, 9999, -1, true, true}, // older MS replaced
    };
    for (const auto& c : cases) {
        WriteText(listed, "old");
        WriteText(plain, "old");
        versions.record(listed, c.ms, c.ls);
        setTime(plain, entryTime.addDays(c.ageDays));
        f.job.installedFiles.clear();
        bool any = true;
        ExtractZipResource(QStringLiteral("p.zip"), nullptr, f.job, f.dest(), &any, 0);
        EXPECT_EQ(ReadAll(listed) == "new", c.listedReplaced) << c.ms << " " << c.ls;
        EXPECT_EQ(ReadAll(plain) == "new", c.plainReplaced) << c.ageDays;
        EXPECT_EQ(f.job.installedFiles.contains(listed.toUtf8()), c.listedReplaced);
        EXPECT_EQ(any, c.listedReplaced || c.plainReplaced);
    }
    // Without the flag a kept file stays; with it every entry is written.
    WriteText(listed, "old");
    versions.record(listed, 999999, 0);
    ExtractZipResource(QStringLiteral("p.zip"), nullptr, f.job, f.dest(), nullptr,
                       ExtractForceOverwrite | ExtractDoNotLog);
    EXPECT_EQ(ReadAll(listed), QByteArray("new"));
}

TEST(PayloadTest, ReadOnlyTargetIsReplaced)
{
    PayloadFixture f;
    WriteZip(f.payload.folder() + QStringLiteral("/p.zip"), {{QStringLiteral("locked.f1s"), "new"}});
    const QString target = f.dest() + QStringLiteral("/locked.f1s");
    WriteText(target, "old");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    QDir(f.dest()).refresh();
    // Read-only folders still let root write, so the file is what matters here.
    Failures sink(f.job);
    ExtractZipResource(QStringLiteral("p.zip"), &sink, f.job, f.dest(), nullptr, ExtractForceOverwrite);
    EXPECT_TRUE(sink.items.isEmpty()) << qPrintable(f.job.errorText);
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
}

} // namespace

#include "setup/engine/BillOfMaterials.h"

namespace {

TEST(PayloadTest, BillOfMaterialsVersionList)
{
    EXPECT_EQ(FormatBillOfMaterials(
                  "vcredist_x86.exe:655360 -1659174911\nQuarrow Lumetra 6:393216 1170\nshort\nno-line-end:1 1"),
              QStringLiteral("vcredist_x86.exe version 10.0.40219.1\nQuarrow Lumetra 6 version 6.0.0.1170\n"));
    EXPECT_EQ(FormatBillOfMaterials(QByteArray()), QString());
}

TEST(PayloadTest, ProgressTotalCountsHostsAndFactoryEntries)
{
    PayloadFixture f;
    PayloadSource fixture(FixturePayload());
    InstallJob job(f.env, f.registry, fixture);
    job.Init(nullptr);
    CustomHost a(true);
    CustomHost b(false);
    job.hosts = {&a, &b};
    job.ComputeTotalSteps();
    EXPECT_EQ(job.totalSteps, 8 + 8 + 80 + 80);    // 8 factory entries in the fixture
    InstallJob none(f.env, f.registry, f.payload); // no settings archive: 4 per host
    none.Init(nullptr);
    none.hosts = {&a};
    none.ComputeTotalSteps();
    EXPECT_EQ(none.totalSteps, 4);
}

} // namespace
