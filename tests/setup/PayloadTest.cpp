/*
 * Unpacks zip archives into a sandbox and checks what is written, what is refused and what is
 * reported. Most extraction tests build a PayloadFixture, put an archive into its payload folder
 * and call ExtractZipResource, with a Failures sink where the reports matter. Refusals are proved
 * by comparing a snapshot of the sandbox from before the call with one from after it. The last
 * tests cover the version list, the progress total and a whole job run that must stop before it
 * writes.
 */
#include "SetupTestSupport.h"

#include "setup/engine/Payload.h"
#include "setup/engine/SetupStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <utime.h>

namespace {

// Collects what a job reports. An event carries only a code, so the name of the failed item is
// read from the job while the event is being delivered; the job must outlive the sink, which holds
// it by reference.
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

// A job with its own sandbox, an empty payload folder and an existing destination. Init gets no
// model, so tests that need hosts set them on the job themselves.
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
    // Members are built in this order, and each one uses those above it: env comes from sandbox,
    // registry from env, and job from env, registry and payload. Moving one up would hand a
    // constructor something not yet built.
    SetupSandbox sandbox;
    SetupEnvironment env;
    RegistryStore registry;
    PayloadSource payload;
    InstallJob job;
};

TEST(PayloadTest, EntriesThatWouldLeaveTheDestinationAreRefused)
{
    PayloadFixture f;
    // The harmless entry comes first: nothing of the archive is written.
    WriteZip(f.payload.folder() + QStringLiteral("/evil.zip"), {{QStringLiteral("ok/file.txt"), "fine"},
                                                                {QStringLiteral("../outside"), "x"},
                                                                {QStringLiteral("/tmp/absolute-from-zip"), "x"},
                                                                {QStringLiteral("a/../../up"), "x"},
                                                                {QStringLiteral("win\\name"), "x"},
                                                                {QStringLiteral("./dot"), "x"}});
    Failures sink(f.job);
    // Taken after the archive is written, so that only the extraction can make a difference.
    const auto before = Snapshot(f.sandbox.root());
    EXPECT_NE(ExtractZipResource(QStringLiteral("evil.zip"), &sink, f.job, f.dest(), nullptr, 0), 0);
    // The archive fails as a whole: there is one report, under the archive's name, although five
    // of its entries are bad.
    EXPECT_EQ(sink.items, QStringList{QStringLiteral("evil.zip")});
    EXPECT_TRUE(f.job.errorText.contains(QStringLiteral("\"../outside\"")) &&
                f.job.errorText.contains(QStringLiteral("would be written outside its folder")))
        << qPrintable(f.job.errorText);
    EXPECT_EQ(sink.done, 0);
    // This path lies outside the sandbox, where the snapshots would not see it.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-from-zip")));
    EXPECT_EQ(Snapshot(f.sandbox.root()), before);
    // Besides climbing and absolute names, an empty part is refused wherever it stands: the whole
    // name, between two slashes or after the last one.
    for (const char* name : {"a/../../up", "win\\name", "./dot", "/abs", "", "a//b", "a/"})
        EXPECT_FALSE(ZipArchive::isSafeEntryName(QString::fromUtf8(name))) << name;
    // Spaces, underscores and subfolders are allowed.
    EXPECT_TRUE(ZipArchive::isSafeEntryName(QStringLiteral("Textures/Film Edge_rgb.jpg")));
}

// Archives made header by header (make-bad-archives.py) as damage or a
// crafted payload leaves them.
QString badArchives(const SetupSandbox& s)
{
    const QString folder = s.dir.path() + QStringLiteral("/bad");
    QProcess make;
    // The script takes the folder to fill as its argument.
    make.start(QStringLiteral("python3"), {QStringLiteral(LUMETRA_SETUP_TEST_SCRIPTS "/make-bad-archives.py"), folder});
    // These checks do not end the helper, so the folder's path is returned even when the script
    // fails; the failure is still recorded against the calling test.
    EXPECT_TRUE(make.waitForFinished(60000));
    EXPECT_EQ(make.exitCode(), 0) << make.readAllStandardError().constData();
    return folder;
}

TEST(PayloadTest, EveryEntryIsCheckedBeforeAnythingIsWritten)
{
    PayloadFixture f;
    const QString bad = badArchives(f.sandbox);
    const PayloadSource payload(bad);
    // The fixture's own job is bound to the fixture's payload folder, so a second one is made for
    // the folder of bad archives.
    InstallJob job(f.env, f.registry, payload);
    job.Init(nullptr);
    // In each reason %1 stands for the archive's full path, and the text needs only to be
    // contained in the fault, so parts that vary are left out. Size is judged for one entry and
    // for the archive: bomb.zip is refused for Grain/Huge.f1s, many.zip for its total, both at
    // 67108864 bytes (64 MiB).
    const struct
    {
        const char* archive;
        const char* reason; // what the fault must say
    } cases[] = {
        {"dotdot.zip", "\"../outside.f1s\" of %1 would be written outside its folder"},
        {"absolute.zip", "\"/tmp/absolute-from-zip\" of %1 would be written outside its folder"},
        {"folder.zip", "\"Grain/\" of %1 is a folder, a link or a special file"},
        {"link.zip", "\"Grain/link.f1s\" of %1 is a folder, a link or a special file"},
        {"below-link.zip", "\"Tone\" of %1 is a folder, a link or a special file"},
        {"twice.zip", "\"Grain/Fine.f1s\" of %1 is there twice"},
        {"crc.zip", "Grain/Bad.f1s of %1 is damaged: its checksum does not match its data"},
        // The stream ends before the declared size.
        {"size.zip", "Grain/Short.f1s of %1 is damaged: it unpacks to 324 bytes, not the 1000 it declares"},
        {"overlap.zip", "of %1 shares its data with another entry"},
        {"bomb.zip", "Grain/Huge.f1s of %1 unpacks to 67108864 bytes from"},
        // The end record counts three entries, the directory lists two.
        {"count.zip", "%1 is not a readable zip archive"},
        // ... and one entry, where the directory lists two.
        {"fewer.zip", "%1 is not a readable zip archive"},
        {"longer.zip", "Grain/Long.f1s of %1 is damaged: it unpacks to 324 bytes, not the 81 it declares"},
        {"nul.zip", "\"Grain/ok.f1s\" of %1 has a NUL character in its name"},
        {"long-name.zip", "of %1 has a name part longer than 255 bytes"},
        {"zip64.zip", "Grain/Big.f1s of %1 uses Zip64 fields, which the installer does not support"},
        {"zip64-end.zip", "%1 has a Zip64 directory, which the installer does not support"},
        {"many.zip", "%1 unpacks to 67108864 bytes from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const QString path = bad + QLatin1Char('/') + QLatin1String(c.archive);
        const QList<ArchiveFault> faults = UnreadableArchives(payload, {QString::fromLatin1(c.archive)});
        // Every case reports, whatever the one before it did.
        EXPECT_EQ(faults.size(), 1);
        // The lines below read faults[0], which an empty list does not have.
        if (faults.size() != 1)
            continue;
        EXPECT_TRUE(faults[0].reason.contains(QString::fromUtf8(c.reason).arg(path))) << qPrintable(faults[0].reason);
        // The reason is worded for the user and must not name the zip library.
        EXPECT_FALSE(faults[0].reason.contains(QStringLiteral("minizip"))) << qPrintable(faults[0].reason);
        // The extraction refuses it as a whole, too.
        const auto before = Snapshot(f.sandbox.root());
        // A new sink for each archive, so that the count below is for this one alone.
        Failures sink(job);
        EXPECT_NE(ExtractZipResource(QString::fromLatin1(c.archive), &sink, job, f.dest(), nullptr, 0), 0);
        EXPECT_EQ(sink.items.size(), 1);
        EXPECT_EQ(Snapshot(f.sandbox.root()), before);
    }
    EXPECT_TRUE(UnreadableArchives(payload, {QStringLiteral("good.zip")}).isEmpty());
    // Starts false, so a true afterwards can only come from the extraction, which also has to work
    // without a sink.
    bool any = false;
    EXPECT_EQ(ExtractZipResource(QStringLiteral("good.zip"), nullptr, job, f.dest(), &any, 0), 0);
    EXPECT_TRUE(any);
    // Data files are written 0644, whatever the archive says.
    EXPECT_EQ(QFileInfo(f.dest() + QStringLiteral("/Grain/Coarse.f1s")).permissions() & 0x0777, 0x0644);
}

// The reason is put into words when the archive is checked, so it stays Japanese after the
// language is switched back.
TEST(PayloadTest, DamageIsToldInTheInterfaceLanguage)
{
    PayloadFixture f;
    const QString bad = badArchives(f.sandbox);
    SetupStrings::SelectLanguage(QStringLiteral("ja-jp"));
    const QList<ArchiveFault> faults = UnreadableArchives(PayloadSource(bad), {QStringLiteral("crc.zip")});
    const QList<ArchiveFault> missing = UnreadableArchives(PayloadSource(bad), {QStringLiteral("no.zip")});
    // Switched back before the first ASSERT, which would leave the test early and let Japanese
    // leak into the tests that follow.
    SetupStrings::SelectLanguage(QStringLiteral("en-us"));
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0].reason, SetupStrings::Japanese(IdsEntryChecksum)
                                    .arg(QStringLiteral("Grain/Bad.f1s"), bad + QStringLiteral("/crc.zip")));
    ASSERT_EQ(missing.size(), 1);
    // Only the start is compared, with the second placeholder left blank, so the detail filled in
    // there may be worded freely.
    EXPECT_TRUE(missing[0].reason.startsWith(
        SetupStrings::Japanese(IdsArchiveCannotRead).arg(bad + QStringLiteral("/no.zip"), QString())))
        << qPrintable(missing[0].reason);
}

TEST(PayloadTest, ExtractionStepsOncePerEntry)
{
    // Reaching entry i by walking the directory from its start made an
    // archive of many entries quadratic; each entry's place is kept instead.
    PayloadFixture f;
    // Two sizes tell linear from quadratic: the limits are 200 and 800 moves, while walking from
    // the start for each entry would take about 5000 and 80000.
    for (const int count : {100, 400}) {
        SCOPED_TRACE(count);
        QList<QPair<QString, QByteArray>> entries;
        for (int i = 0; i < count; ++i)
            entries.append({QStringLiteral("Textures/t%1.f1s").arg(i), QByteArray::number(i)});
        WriteZip(f.payload.folder() + QStringLiteral("/many.zip"), entries);
        // The counter belongs to the class and runs on across archives, so only the difference is
        // used.
        const quint64 before = ZipArchive::directoryMoves();
        // The second archive repeats the names t0 to t99 already unpacked from the first; the flag
        // keeps the overwrite rule from skipping them.
        ASSERT_EQ(
            ExtractZipResource(QStringLiteral("many.zip"), nullptr, f.job, f.dest(), nullptr, ExtractForceOverwrite),
            0);
        // One move to check each entry, one to extract it.
        EXPECT_LE(ZipArchive::directoryMoves() - before, quint64(2 * count));
        // The last entry holds its own index, "399" in the larger archive, which shows that a kept
        // place leads to the right data.
        EXPECT_EQ(ReadAll(f.dest() + QStringLiteral("/Textures/t%1.f1s").arg(count - 1)),
                  QByteArray::number(count - 1));
    }
}

TEST(PayloadTest, MissingAndDamagedArchivesAreReportedOnce)
{
    PayloadFixture f;
    WriteText(f.payload.folder() + QStringLiteral("/broken.zip"), "PK not really a zip");
    Failures sink(f.job);
    EXPECT_NE(ExtractZipResource(QStringLiteral("missing.zip"), &sink, f.job, f.dest(), nullptr, 0), 0);
    // The file begins with the letters PK but has no zip structure, so it is there and still
    // cannot be opened; that has a code of its own.
    EXPECT_EQ(ExtractZipResource(QStringLiteral("broken.zip"), &sink, f.job, f.dest(), nullptr, 0), ArchiveNotOpenable);
    EXPECT_EQ(sink.items, (QStringList{QStringLiteral("missing.zip"), QStringLiteral("broken.zip")}));
}

// A file listed in BOM_FILE is judged by its version, an unlisted one by its time. In both cases
// an equal value is replaced and only a newer installed file is kept.
TEST(PayloadTest, OverwriteRuleByListedVersionAndByTime)
{
    PayloadFixture f;
    // Each line is a name, a colon and two numbers, MS and LS. MS holds two 16-bit halves: 393216
    // is 6 * 65536, version 6.0, so listed.so is 6.0.0.1170.
    WriteText(f.payload.folder() + QStringLiteral("/BOM_FILE"), "listed.so:393216 1170\nlong-listed.so.1:393216 7\n");
    // Zip times count in steps of two seconds.
    const QDateTime entryTime(QDate::currentDate().addDays(-10), QTime(12, 0, 0));
    WriteZip(f.payload.folder() + QStringLiteral("/p.zip"),
             {{QStringLiteral("listed.so"), "new"}, {QStringLiteral("plain.f1s"), "new"}}, entryTime);
    // The installed version is taken from this record; the test files are plain text and carry
    // none.
    VersionStore versions(f.env.programFolder() + QStringLiteral("/versions.ini"));
    const QString listed = f.dest() + QStringLiteral("/listed.so");
    const QString plain = f.dest() + QStringLiteral("/plain.f1s");
    auto setTime = [](const QString& path, const QDateTime& when) {
        utimbuf t{time_t(when.toSecsSinceEpoch()), time_t(when.toSecsSinceEpoch())};
        ::utime(QFile::encodeName(path).constData(), &t);
    };
    const struct
    {
        // MS decides before LS: 393215 is 5.65535, so that file is replaced although its LS of
        // 9999 is above 1170.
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
        // Both files are written anew, as the round before may have replaced them.
        WriteText(listed, "old");
        WriteText(plain, "old");
        versions.record(listed, c.ms, c.ls);
        // Has to follow the write, which would set the time to now.
        setTime(plain, entryTime.addDays(c.ageDays));
        // Emptied so that a name found below was logged in this round.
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
    // Far above the listed 393216, so by the version rule this file would be kept.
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
    // Without write permission the old file cannot simply be opened and overwritten by an ordinary
    // user.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    QDir(f.dest()).refresh();
    // Read-only folders still let root write, so the file is what matters here.
    Failures sink(f.job);
    // With the overwrite rule forced, only the file's permissions could stop the new content.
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
    // Counting needs only the host list, so it is set directly and no model takes part.
    job.hosts = {&a, &b};
    job.ComputeTotalSteps();
    EXPECT_EQ(job.totalSteps, 8 + 8 + 80 + 80);    // 8 factory entries in the fixture
    // The fixture's payload folder exists, but this test puts nothing into it.
    InstallJob none(f.env, f.registry, f.payload); // no settings archive: 4 per host
    none.Init(nullptr);
    none.hosts = {&a};
    none.ComputeTotalSteps();
    EXPECT_EQ(none.totalSteps, 4);
}

} // namespace

// Runs a whole job rather than one extraction: the path check must stop it before the first write,
// with the payload marked unreadable and the job not finished.
TEST(PayloadTest, PathLongerThanTheSystemAllowsIsRefusedBeforeAnythingIsWritten)
{
    SetupSandbox s;
    // A plug-in folder whose path has room for the product's folders but
    // not for the plug-ins' names (nor their temporaries').
    QString deep = s.dir.path();
    // Lengths are counted in UTF-8 bytes, as the system counts them. Each round adds a slash and
    // at most 200 letters, which keeps every added part below the usual limit of 255 bytes for a
    // name. With a PATH_MAX of 4096 the loop ends at 4056 or 4057 bytes.
    while (deep.toUtf8().size() < PATH_MAX - 40)
        deep += QStringLiteral("/") +
                QString(std::min<int>(200, PATH_MAX - 40 - int(deep.toUtf8().size())), QLatin1Char('d'));
    SetupEnvironment environment = s.env();
    RegistryStore registry(environment);
    InstallModel model(registry);
    CustomHost host(true);
    // The path is only set on the host; the test does not create the folder.
    host.SetPath(PluginFolder, deep);
    model.SelectHost(&host);
    PayloadSource payload(FixturePayload());
    InstallJob job(environment, registry, payload);
    job.Init(&model);
    // The hosts come from the model's selection, so SelectHost has to run first.
    job.hosts = model.GetSelectedHosts();
    Failures sink(job);
    const auto before = Snapshot(s.dir.path());
    job.Run(&sink);
    EXPECT_TRUE(job.payloadUnreadable);
    EXPECT_FALSE(job.finished);
    // One report for the whole run; the message below names the entry, its archive and the full
    // target path.
    ASSERT_EQ(sink.items.size(), 1);
    // The limit is told as PATH_MAX - 1 because PATH_MAX also counts the terminating null byte.
    EXPECT_TRUE(job.errorText.contains(QStringLiteral("The archive entry \"LumetraFilter.so\" of ") + FixturePayload() +
                                       QStringLiteral("/plugins.zip would be written as ") + deep +
                                       QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so, a path longer than the ") +
                                       QString::number(PATH_MAX - 1)))
        << qPrintable(job.errorText);
    EXPECT_EQ(Snapshot(s.dir.path()), before);
}
