/*
 * Runs complete installation jobs in a sandbox and checks both the reported events and the files
 * left on disk, for missing runtime packages and for plug-in folders of either bitness. install()
 * wires environment, registry, model, payload and job together, and a recording sink collects what
 * the job reports. The package tests put scripted tools first on PATH, so those must exist before
 * install() is called and stay alive until it returns. The two scripts share a state file: what
 * the tool adds, the query finds afterwards.
 */
#include "SetupTestSupport.h"

#include "setup/engine/InstallSteps.h"
#include "setup/engine/SetupStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Records every event with the job's texts at that moment.
class Recorder : public IInstallProgressEventSink
{
public:
    explicit Recorder(InstallJob& job)
        : m_job(job)
    {
    }
    // Copies the job's texts during the callback, because later events may find them changed.
    // Failures are stored as item, colon, space, error text, and the expected strings in the tests
    // follow that form.
    void OnInstallEvent(int code) override
    {
        events.append(code);
        if (code == OperationFailed)
            failures.append(m_job.currentItem + QStringLiteral(": ") + m_job.errorText);
        if (code == Progress)
            progressItems.append(m_job.currentItem);
    }
    QList<int> events;
    QStringList failures;
    QStringList progressItems;

private:
    // A reference, so the job must outlive the recorder; install() declares the job first.
    InstallJob& m_job;
};

// Carries the results out of install(), whose job and recorder end with it. The members are filled
// by position in its return statement, so their order matters.
struct InstallRun
{
    bool finished = false;
    QList<int> events;
    QStringList failures;
    QStringList progressItems;
};

// Performs one installation and returns what it reported. The administrator flag is set before the
// registry and the job receive the environment, and all present hosts are selected before the
// custom ones.
InstallRun install(const SetupSandbox& s, const QString& payloadFolder, bool admin,
                   const QList<std::pair<bool, QString>>& customHosts = {})
{
    SetupEnvironment env = s.env();
    env.setIsAdministrator(admin);
    RegistryStore registry(env);
    InstallModel model(registry);
    for (IQuarrowHost* host : model.GetPresentHosts())
        model.SelectHost(host);
    // The model gets plain pointers while this vector owns the hosts until the job has run.
    // Holding them by unique_ptr keeps their addresses valid when the vector grows.
    std::vector<std::unique_ptr<CustomHost>> custom;
    for (const auto& [is64, folder] : customHosts) {
        custom.push_back(std::make_unique<CustomHost>(is64));
        custom.back()->SetPath(PluginFolder, folder);
        model.SelectHost(custom.back().get());
    }
    PayloadSource payload(payloadFolder);
    InstallJob job(env, registry, payload);
    job.Init(&model);
    // Taken after the last selection, otherwise the custom hosts would be missing from the job.
    job.hosts = model.GetSelectedHosts();
    Recorder recorder(job);
    job.Run(&recorder);
    return {job.finished, recorder.events, recorder.failures, recorder.progressItems};
}

// A package tool and package query of our own on PATH: the query knows the
// packages listed in the state file; the tool records how it was called,
// prints apt's status lines and then installs, fails, or does nothing.
struct FakePackageTools
{
    explicit FakePackageTools(const SetupSandbox& s)
        : folder(s.dir.path() + QStringLiteral("/fake-bin"))
        , state(s.dir.path() + QStringLiteral("/dpkg-state"))
        , calls(s.dir.path() + QStringLiteral("/apt-calls"))
    {
        QDir().mkpath(folder);
        // One package counts as installed from the start, so a list naming it and another leaves
        // just the other missing.
        WriteText(state, "libc6\n");
        // Drops the first two arguments and looks up each remaining one as a whole line, so libc6
        // would not match libc6-dev. For libc6 and lumetra-test-runtime it prints "libc6 install
        // ok installed", complains about the second on stderr and exits with 1.
        write(QStringLiteral("dpkg-query"), "#!/bin/sh\n"
                                            "shift 2\n"
                                            "status=0\n"
                                            "for p in \"$@\"; do\n"
                                            "  if grep -qx \"$p\" '" +
                                                state.toUtf8() +
                                                "'; then echo \"$p install ok installed\";\n"
                                                "  else echo \"dpkg-query: no packages found matching $p\" >&2; "
                                                "status=1; fi\n"
                                                "done\n"
                                                "exit $status\n");
        // Each call appends three lines to the calls file: the arguments, the frontend setting and
        // the kind of stdin. The empty loop leaves the last argument in $last, which is taken as
        // the package. FAKE_APT selects the ending: fail exits with 100, noop exits with 0 without
        // touching the state file, and anything else adds the package there.
        write(QStringLiteral("apt-get"), "#!/bin/sh\n"
                                         "{ printf '%s\\n' \"$*\"; echo \"DEBIAN_FRONTEND=$DEBIAN_FRONTEND\";\n"
                                         "  if [ -t 0 ]; then echo stdin=tty; else echo stdin=none; fi; } >> '" +
                                             calls.toUtf8() +
                                             "'\n"
                                             "for last; do :; done\n"
                                             "echo 'Reading package lists...'\n"
                                             "echo \"pmstatus:$last:20:Preparing $last\"\n"
                                             "sleep 0.3\n"
                                             "case \"$FAKE_APT\" in\n"
                                             "  fail) echo \"E: Unable to locate package $last\" >&2; exit 100 ;;\n"
                                             "  noop) exit 0 ;;\n"
                                             "esac\n"
                                             "echo \"pmstatus:$last:80:Installing $last\"\n"
                                             "echo \"$last\" >> '" +
                                             state.toUtf8() +
                                             "'\n"
                                             "echo \"Setting up $last ...\"\n"
                                             "exit 0\n");
        savedPath = qgetenv("PATH");
        // The old PATH stays behind the fake folder because the scripts themselves need grep and
        // sleep.
        qputenv("PATH", folder.toUtf8() + ':' + savedPath);
    }
    ~FakePackageTools()
    {
        // The environment belongs to the whole process, so both variables are put back for the
        // tests that follow.
        qputenv("PATH", savedPath);
        qunsetenv("FAKE_APT");
    }
    void write(const QString& name, const QByteArray& script)
    {
        const QString path = folder + QLatin1Char('/') + name;
        WriteText(path, script);
        // Without the execute bit the scripts could not be started by name. The call replaces the
        // whole permission set, hence read and write are listed too.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
    }
    QString folder;
    QString state;
    QString calls;
    QByteArray savedPath;
};

TEST(RuntimePackagesTest, AsRootTheMissingPackageIsInstalledWithoutQuestionsBeforeTheProduct)
{
    SetupSandbox s;
    FakePackageTools tools(s);
    const QString payload = CopyFixturePayload(s, QStringLiteral("payload"));
    WriteText(payload + QStringLiteral("/runtime-packages.txt"), "libc6\nlumetra-test-runtime\n");

    const InstallRun run = install(s, payload, true);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.failures.isEmpty()) << qPrintable(run.failures.join(QLatin1Char('\n')));
    const QStringList calls = QString::fromUtf8(ReadAll(tools.calls)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines mean exactly one call of the tool; a second call would make six.
    ASSERT_EQ(calls.size(), 3) << qPrintable(calls.join(QLatin1Char('\n')));
    // Only the missing package, answered yes in advance, no terminal.
    EXPECT_EQ(calls[0], InstallSteps::PackageToolArguments({QStringLiteral("lumetra-test-runtime")}).join(' '));
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("install -y -q --no-install-recommends ")));
    EXPECT_EQ(calls[1], QStringLiteral("DEBIAN_FRONTEND=noninteractive"));
    EXPECT_EQ(calls[2], QStringLiteral("stdin=none"));
    // Progress on the page: the tool's own status, then the wait in slices.
    const QString label = SetupStrings::English(IdsRuntimePackagesInstalling).arg("lumetra-test-runtime");
    EXPECT_TRUE(run.progressItems.contains(label + QStringLiteral(": Preparing lumetra-test-runtime")));
    EXPECT_TRUE(run.progressItems.contains(label + QStringLiteral(": Installing lumetra-test-runtime")));
    // The two status lines checked above are not enough: at least one more progress event must
    // have come.
    EXPECT_GE(run.progressItems.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(s.programFolder() + QStringLiteral("/Quarrow Lumetra 6")));

    // Installed now: a second run leaves the tool alone.
    QFile::remove(tools.calls);
    // The first run added the package to the state file, so the query now reports both as
    // installed. The calls file was removed just before, so its existence would reveal a new call.
    EXPECT_TRUE(install(s, payload, true).finished);
    EXPECT_FALSE(QFileInfo::exists(tools.calls));
}

TEST(RuntimePackagesTest, AFailureOrNoRootStopsBeforeAnyProductFileWithTheReason)
{
    struct Case
    {
        const char* what;
        bool admin;
        const char* mode;
        bool toolCalled;
        QString reason;
    };
    const QString label = SetupStrings::English(IdsRuntime64) + QStringLiteral(": ");
    // The expected reasons join the tool's stdout and stderr but leave out its pmstatus lines. The
    // noop case shows that exit code 0 is not taken as success while the package is still missing.
    const Case cases[] = {
        {"the tool fails", true, "fail", true,
         label + QStringLiteral("apt-get could not install the packages lumetra-test-runtime (exit code 100):\n"
                                "Reading package lists...\nE: Unable to locate package lumetra-test-runtime")},
        {"the tool installs nothing", true, "noop", true,
         label + QStringLiteral("apt-get could not install the packages lumetra-test-runtime (exit code 0):\n"
                                "Reading package lists...")},
        {"no root", false, "", false,
         label + QStringLiteral("These packages are missing: lumetra-test-runtime\n"
                                "Install them with: sudo apt-get install lumetra-test-runtime")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        FakePackageTools tools(s);
        // Set per case and cleared by the destructor of tools at the end of each pass.
        qputenv("FAKE_APT", c.mode);
        const QString payload = CopyFixturePayload(s, QStringLiteral("payload"));
        WriteText(payload + QStringLiteral("/runtime-packages.txt"), "libc6\nlumetra-test-runtime\n");
        // Taken after the host is seeded, so the comparison at the end covers just what the
        // installation itself changed.
        const auto before = Snapshot(s.root());
        const InstallRun run = install(s, payload, c.admin);
        EXPECT_FALSE(run.finished);
        EXPECT_FALSE(run.events.contains(Finished));
        // Must stop here on a wrong count, since first() on an empty list is not allowed.
        ASSERT_EQ(run.failures.size(), 1);
        EXPECT_EQ(run.failures.first(), c.reason);
        EXPECT_EQ(QFileInfo::exists(tools.calls), c.toolCalled);
        EXPECT_EQ(Snapshot(s.root()), before) << "no product file written";
    }
}

TEST(PluginBitnessTest, A32BitFolderNeverReceivesThe64BitPlugIns)
{
    SetupSandbox s;
    const QString folder64 = s.dir.path() + QStringLiteral("/plug-ins 64");
    const QString folder32 = s.dir.path() + QStringLiteral("/plug-ins 32");
    const QString detected32 = s.root() + QStringLiteral("/opt/editor32/Plug-ins");
    QDir().mkpath(folder64);
    QDir().mkpath(folder32);
    QDir().mkpath(detected32);
    s.seedHost(QStringLiteral("60.0"), detected32, 1); // a 32-bit editor

    // This platform's payload: no 32-bit build. The 32-bit folders stay
    // untouched and the run says why.
    InstallRun run = install(s, FixturePayload(), true, {{true, folder64}, {false, folder32}});
    // A skipped folder is reported as a failure, yet the run still finishes.
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(QFileInfo::exists(folder64 + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")));
    EXPECT_TRUE(QDir(folder32).isEmpty());
    EXPECT_TRUE(QDir(detected32).isEmpty());
    const QString skipped = SetupStrings::English(IdsNo32BitBuildSkipped);
    // The folder appears twice in each entry, once as the job's current item and once inside the
    // message. The detected host comes before the custom one.
    EXPECT_EQ(run.failures, QStringList({detected32 + QStringLiteral(": ") + skipped.arg(detected32),
                                         folder32 + QStringLiteral(": ") + skipped.arg(folder32)}));
    // Removes the first installation, so the files found below come from the second run.
    ASSERT_EQ(s.uninstall(), 0);

    // With a 32-bit build each folder gets the build of its own bitness.
    const QString payload = CopyFixturePayload(s, QStringLiteral("payload32"));
    // Both builds use the same file names, so the checks below compare contents: existence alone
    // would not show which build a folder received.
    WriteZip(payload + QStringLiteral("/plugins32.zip"),
             {{QStringLiteral("LumetraFilter.so"), "32-bit filter\n"},
              {QStringLiteral("LumetraStratofix.so"), "32-bit automation\n"}});
    run = install(s, payload, true, {{true, folder64}, {false, folder32}});
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.failures.isEmpty()) << qPrintable(run.failures.join(QLatin1Char('\n')));
    for (const QString& folder : {folder32, detected32})
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")), "32-bit filter\n");
    EXPECT_EQ(ReadAll(folder64 + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")),
              "ELF stand-in filter plug-in\n");
}

} // namespace
