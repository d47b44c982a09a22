/*
 * Checks a registry store kept in files, through writes, reads and deletes on sandboxed
 * environments. The sandbox supplies an environment, a store is built from it, and results are
 * read back through the store or straight from its files. The full-disk test works in two
 * processes: the first finds a way to mount a tiny file system and starts the same test binary on
 * it, the second, told apart by an environment variable, does the checks. The outcome comes back
 * as exit code and printed test summary.
 */
#include "SetupTestSupport.h"

#include "setup/engine/RegistryStore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString key = QStringLiteral("Software\\Quarrow\\Lumetra 6");

TEST(RegistryStoreTest, ViewsAreSeparateOnA64BitSystemAndOneOnA32BitSystem)
{
    SetupSandbox sandbox;
    SetupEnvironment env = sandbox.env();
    RegistryStore store(env);
    // Both writes use the same key and value name. If the views were merged, the later write would
    // win and both reads would give /32.
    store.write(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), QStringLiteral("/64"), 2);
    store.write(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), QStringLiteral("/32"), 1);
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 2), QStringLiteral("/64"));
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 1), QStringLiteral("/32"));
    // The default view of the installer is the 32-bit view.
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 0), QStringLiteral("/32"));
    EXPECT_EQ(store.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), -1), QStringLiteral("/32"));

    env.setIs64BitSystem(false);
    // This second store works on the sandbox the first one wrote to, so a missing view 2 result
    // comes from the changed bitness and not from missing data. View 1 still lists the key.
    RegistryStore narrow(env);
    EXPECT_EQ(narrow.read(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), 2), QString());
    EXPECT_TRUE(narrow.subkeys(RegistryRoot::Machine, QStringLiteral("Software\\Quarrow"), 2).isEmpty());
    EXPECT_EQ(narrow.subkeys(RegistryRoot::Machine, QStringLiteral("Software\\Quarrow"), 1),
              QStringList{QStringLiteral("Lumetra 6")});
    // A 64-bit write on a 32-bit system lands in its only view.
    narrow.write(RegistryRoot::Machine, key, QStringLiteral("Other"), QStringLiteral("x"), 2);
    EXPECT_EQ(narrow.read(RegistryRoot::Machine, key, QStringLiteral("Other"), 0), QStringLiteral("x"));
}

TEST(RegistryStoreTest, ValuesSurviveAwkwardTextsAndTreesGoWhole)
{
    SetupSandbox sandbox;
    RegistryStore store(sandbox.env());
    // Every part of this text could break a file of name=value lines under bracketed headings: the
    // equals sign, the brackets, the percent sign, the space before the line break and the
    // trailing carriage return.
    const QString awkward = QStringLiteral("a=b [c] 100% \nnext line\r");
    store.write(RegistryRoot::User, key + QStringLiteral("\\installation"), QStringLiteral("na=me"), awkward);
    store.write(RegistryRoot::User, key + QStringLiteral("\\installation\\hosts\\Editor [64]"),
                QStringLiteral("PluginPath"), QStringLiteral("/p"));
    // An empty name addresses the key's default value, which must stay apart from the named ones.
    store.write(RegistryRoot::User, key + QStringLiteral("\\installation"), QString(), QStringLiteral("default"));
    EXPECT_EQ(store.read(RegistryRoot::User, key + QStringLiteral("\\installation"), QStringLiteral("na=me")), awkward);
    EXPECT_EQ(store.read(RegistryRoot::User, key + QStringLiteral("\\installation"), QString()),
              QStringLiteral("default"));
    EXPECT_EQ(store.subkeys(RegistryRoot::User, key + QStringLiteral("\\installation\\hosts")),
              QStringList{QStringLiteral("Editor [64]")});
    // The list comparison depends on order, so names are expected in the order they were written.
    // The parentheses keep the macro from splitting its argument at the comma.
    EXPECT_EQ(store.valueNames(RegistryRoot::User, key + QStringLiteral("\\installation")),
              (QStringList{QStringLiteral("na=me"), QString()}));

    // The parent key and the child to remove are passed separately, and 0 means success. The check
    // that follows looks two levels down, so removing just the top key's own values would not
    // pass.
    EXPECT_EQ(store.deleteTree(RegistryRoot::User, key, QStringLiteral("installation")), 0);
    EXPECT_FALSE(store.keyExists(RegistryRoot::User, key + QStringLiteral("\\installation\\hosts")));
    // An emptied store leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(sandbox.env().userRegistryFile()));
}

TEST(RegistryStoreTest, MultiStringsKeepEmptyEntriesAndAnEmptyListDeletes)
{
    SetupSandbox sandbox;
    RegistryStore store(sandbox.env());
    // The empty middle entry matters because a list that ends at its first empty string would come
    // back as just "first".
    const QStringList three{QStringLiteral("first"), QString(), QStringLiteral("third")};
    store.writeMulti(key, QStringLiteral("Pending"), three);
    EXPECT_EQ(store.readMulti(key, QStringLiteral("Pending")), three);
    store.writeMulti(key, QStringLiteral("Pending"), {});
    // Asks for the value names because reading the value back could not tell a deleted value from
    // a stored empty list.
    EXPECT_FALSE(store.valueNames(RegistryRoot::Machine, key).contains(QStringLiteral("Pending")));
}

} // namespace

#include "setup/engine/InstallSteps.h"
#include "setup/engine/SystemUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

// Takes every byte left on the disk of folder.
void fillDisk(const QString& folder)
{
    // Unbuffered, so each write reaches the file system and reports a full disk at once. The file
    // stays behind and holds the space until the test removes it.
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Stops at a short write or at -1, so less than one whole 4096-byte block can still be free.
    while (filler.write(block) == block.size()) { }
}

// On a real small file system (a tmpfs in a namespace of its own, below
// TMPDIR): a store or preferences file rewritten on a full disk keeps its
// old content and the failure names the system's reason.
TEST(RegistryStoreTest, FullDiskKeepsEveryStoreAsItWas)
{
    // The variable marks the inner run. Without it the started copy would start another copy of
    // itself.
    if (qEnvironmentVariableIsEmpty("LUMETRA_ON_SMALL_DISK")) {
        // Runs itself again on the small disk, mounted on a folder of its own.
        QTemporaryDir disk;
        // sh -c takes the arguments after the script as $0 and $1, here the test binary and the
        // mount folder. With set -e a failed mount ends the script before any test runs on the
        // ordinary disk. The filter repeats this test's name, so a rename must change both.
        const QString script = QStringLiteral("set -e; mount -t tmpfs -o size=1m tmpfs \"$1\"; "
                                              "TMPDIR=\"$1\" LUMETRA_ON_SMALL_DISK=1 \"$0\" "
                                              "--gtest_filter=RegistryStoreTest.FullDiskKeepsEveryStoreAsItWas");
        // Root mounts in a mount namespace of its own, a chroot's root too
        // (where user namespaces are refused); others need a user namespace.
        QStringList chosen;
        for (const QStringList& options :
             {QStringList{QStringLiteral("--mount")},
              QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")}}) {
            QTemporaryDir point;
            QProcess probe;
            // Tries a real mount, since a namespace may be granted while mounting in it is
            // refused. The mount disappears with the probe's namespace.
            probe.start(QStringLiteral("unshare"),
                        options + QStringList{QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                              QStringLiteral("tmpfs"), point.path()});
            if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
                chosen = options;
                break;
            }
        }
        if (chosen.isEmpty())
            GTEST_SKIP() << "this system lets this test mount no small file system";
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The link is resolved here because inside the shell /proc/self/exe would name another
        // program.
        run.start(QStringLiteral("unshare"),
                  chosen + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script,
                                       QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(), disk.path()});
        ASSERT_TRUE(run.waitForFinished(300000));
        const QByteArray output = run.readAll();
        EXPECT_EQ(run.exitCode(), 0) << output.constData();
        // Exit code 0 alone would also come from a filter that matches nothing or from a skipped
        // test.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return;
    }
    SetupSandbox sandbox;
    const SetupEnvironment env = sandbox.env();
    RegistryStore store(env);
    const QString other = QStringLiteral("Software\\Quarrow\\Other Product");
    ASSERT_EQ(store.write(RegistryRoot::Machine, other, QStringLiteral("ServerPath"), QStringLiteral("/opt/other")), 0);
    ASSERT_EQ(store.write(RegistryRoot::User, other, QStringLiteral("StandalonePath64"), QStringLiteral("/opt/o")), 0);
    const QString config = env.userConfigFile();
    ASSERT_TRUE(InstallSteps::SetConfigValue(config, QStringLiteral("Theme"), QStringLiteral("dark")));
    const QByteArray machine = ReadAll(env.machineRegistryFile());
    const QByteArray user = ReadAll(env.userRegistryFile());
    const QByteArray preferences = ReadAll(config);
    // Two empty reads would compare equal later and prove nothing.
    ASSERT_FALSE(machine.isEmpty());

    fillDisk(sandbox.dir.path());
    // 8192 characters cannot fit into the less than 4096 bytes the filler may leave.
    const QString big(8192, QLatin1Char('p'));
    EXPECT_NE(store.write(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), big), 0);
    EXPECT_TRUE(store.lastError().contains(env.machineRegistryFile()) &&
                store.lastError().contains(QStringLiteral("No space left on device")))
        << qPrintable(store.lastError());
    EXPECT_NE(store.write(RegistryRoot::User, key, QStringLiteral("StandalonePath64"), big), 0);
    QString error;
    EXPECT_FALSE(InstallSteps::SetConfigValue(config, QStringLiteral("ServerPath"), big, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << qPrintable(error);
    const QString fresh = sandbox.dir.path() + QStringLiteral("/fresh.log");
    // Here there is no old content to keep, so the failed write must leave no file at all.
    EXPECT_FALSE(SystemUtilities::WriteFileAtomically(fresh, QByteArray(8192, 'l')));
    EXPECT_FALSE(QFileInfo::exists(fresh));

    EXPECT_EQ(ReadAll(env.machineRegistryFile()), machine);
    EXPECT_EQ(ReadAll(env.userRegistryFile()), user);
    EXPECT_EQ(ReadAll(config), preferences);
    // Failed writes must also clear away their temporary files. Hidden is needed to list names
    // that begin with a dot.
    for (const QString& folder : {QFileInfo(env.machineRegistryFile()).path(), QFileInfo(config).path()})
        EXPECT_TRUE(
            QDir(folder).entryList({QStringLiteral("*.lumetra-partial-*")}, QDir::Files | QDir::Hidden).isEmpty());

    // With room again the same write goes through.
    QFile::remove(sandbox.dir.path() + QStringLiteral("/filler"));
    EXPECT_EQ(store.write(RegistryRoot::Machine, key, QStringLiteral("ServerPath"), big), 0);
    EXPECT_EQ(store.read(RegistryRoot::Machine, other, QStringLiteral("ServerPath")), QStringLiteral("/opt/other"));
}

} // namespace
