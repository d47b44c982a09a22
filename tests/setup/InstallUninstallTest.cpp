/*
 * Runs whole installs and uninstalls in a throwaway sandbox and compares the files, the logs and
 * the registry store before and after. Many tests go through the sandbox's own install and
 * uninstall and then read the failures and logged paths it holds; others put a job together or
 * call the uninstaller directly. The two halves meet in the log files of the program folder and in
 * the stored values, so several tests change these in between to see what the uninstaller acts on
 * and what it leaves alone. Others plant files between two installs to see what a reinstall keeps.
 */
#include "SetupTestSupport.h"

#include "setup/engine/RemovalOperations.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/UninstallSequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString product = QStringLiteral("Lumetra 6");

// What stays after an uninstall on purpose, and what the desktop tools regenerate.
void dropExpectedLeftovers(QMap<QString, QString>& snapshot, const SetupSandbox& s)
{
    // erase hands back the entry after the removed one, so the loop steps forward itself just when
    // it keeps an entry.
    for (auto it = snapshot.begin(); it != snapshot.end();) {
        const QString p = it.key();
        // The packages folder stays in the comparison, because the description installed there has
        // to go again. What lies beside it is the database that the desktop's tool builds from
        // such files.
        const bool generatedMime = p.startsWith(s.root() + QStringLiteral("/usr/share/mime/")) &&
                                   !p.startsWith(s.root() + QStringLiteral("/usr/share/mime/packages"));
        if (generatedMime || p.endsWith(QStringLiteral("/mimeinfo.cache")))
            it = snapshot.erase(it);
        else
            ++it;
    }
}

// Counts the files directly in the folder and not those in sub-folders; a folder that does not
// exist gives 0.
int countFiles(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

// The snapshots cover the sandbox's whole directory, so traces outside the root count as well. The
// one taken after the install is held against the log, and the one taken after the uninstall
// against the first, once the files that stay on purpose or are generated have been taken out of
// both.
TEST(InstallUninstallTest, InstallPutsEverythingInPlaceAndUninstallTakesItAway)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString custom = s.dir.path() + QStringLiteral("/custom plug-ins");
    QDir().mkpath(custom);
    // Taken when the host's and the custom folder are already there, so both must be there again
    // at the end.
    auto before = Snapshot(s.dir.path());

    ASSERT_TRUE(s.install({custom}));
    EXPECT_TRUE(s.failures.isEmpty()) << qPrintable(s.failures.join(QLatin1Char('\n')));

    const QString program = s.programFolder() + QStringLiteral("/Quarrow Lumetra 6");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_TRUE(QFileInfo(s.programFolder() + QStringLiteral("/lumetra-uninstall")).isExecutable());
    // The found host and the folder given by hand must receive the same plug-ins.
    for (const QString& folder : {s.hostPlugins(), custom}) {
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so")))
            << qPrintable(folder);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Quarrow/Lumetra 6/LumetraStratofix.so")))
            << qPrintable(folder);
    }
    EXPECT_EQ(countFiles(s.factoryFolder() + QStringLiteral("/Lumetra")), 3);
    EXPECT_EQ(countFiles(s.factoryFolder() + QStringLiteral("/Grain")), 2);
    EXPECT_EQ(countFiles(s.factoryFolder() + QStringLiteral("/Textures")), 3);
    EXPECT_TRUE(QFileInfo::exists(s.factoryFolder() + QStringLiteral("/Lumetra 6_ja.qm")));

    // What the program, the filter plug-in and the desktop read.
    const QString conf = s.home() + QStringLiteral("/.config/Quarrow/Lumetra 6.conf");
    EXPECT_TRUE(ReadAll(conf).contains("[General]\nServerPath=" + program.toUtf8() + "\n"))
        << ReadAll(conf).constData();
    RegistryStore registry(s.env());
    EXPECT_EQ(registry.read(RegistryRoot::Machine, SetupContext().productKey, QStringLiteral("ServerPath"), 2),
              program);
    EXPECT_EQ(registry.read(RegistryRoot::Machine, SetupContext().productKey, QStringLiteral("ServerPath"), 0),
              program);
    const QString idFile = s.root() + QStringLiteral("/usr/share/Quarrow/EntityResolver.guid");
    // A lower-case GUID without braces, closed by a line break.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\n$"))
                    .match(QString::fromLatin1(ReadAll(idFile)))
                    .hasMatch());
    const QByteArray entry = ReadAll(UninstallSequence::UninstallEntryFile(s.env(), product));
    // The recorded command quotes the program's path, which may hold spaces, and passes a root on,
    // so that running it acts on the place that was installed to.
    EXPECT_TRUE(entry.contains("UninstallString=\"" + s.programFolder().toUtf8() + "/lumetra-uninstall\" --root \""));
    EXPECT_TRUE(ReadAll(s.root() + QStringLiteral("/usr/share/applications/quarrow-tallyhub.desktop"))
                    .contains("MimeType=application/x-quarrow-setting-document;\n"));
    // A folder given by hand is recorded like a host, under a key of its own and with the
    // product's sub-folder already appended.
    EXPECT_EQ(registry.read(RegistryRoot::User, SetupContext().hostsKey() + QStringLiteral("\\Custom Install 64"),
                            QStringLiteral("PluginPath")),
              custom + QStringLiteral("/Quarrow/Lumetra 6"));

    // Every new file is logged but the shared handler, the association, the
    // identifier, the logs and the stores of values.
    QStringList unlogged;
    const auto installed = Snapshot(s.dir.path());
    for (auto it = installed.begin(); it != installed.end(); ++it) {
        const QString p = it.key();
        // A snapshot gives a directory the word folder in place of contents. Directories are
        // skipped here, as the search is for files missing from the log.
        if (before.contains(p) || it.value() == QLatin1String("folder") || s.logged.contains(p))
            continue;
        const bool excluded = p.startsWith(s.root() + QStringLiteral("/opt/Quarrow/Tallyhub/")) ||
                              p.startsWith(s.root() + QStringLiteral("/usr/share/mime/")) ||
                              p.endsWith(QStringLiteral("/usr/share/applications/quarrow-tallyhub.desktop")) ||
                              p.endsWith(QStringLiteral("/mimeinfo.cache")) || p == idFile ||
                              p.endsWith(QStringLiteral(".log")) || p.endsWith(QStringLiteral("/registry.ini")) ||
                              p.endsWith(QStringLiteral("/setup-registry.ini")) || p == conf;
        if (!excluded)
            unlogged.append(p);
    }
    EXPECT_TRUE(unlogged.isEmpty()) << qPrintable(unlogged.join(QLatin1Char('\n')));

    EXPECT_EQ(s.uninstall(), 0);
    auto after = Snapshot(s.dir.path());
    // Stays on purpose: the program's location for the plug-in, the identifier.
    for (const QString& kept : {conf, idFile, s.root() + QStringLiteral("/etc/Quarrow/registry.ini")})
        EXPECT_TRUE(after.remove(kept)) << qPrintable(kept);
    // This store existed before the install and has gained values since, so it is taken out of
    // both snapshots and not compared.
    before.remove(s.root() + QStringLiteral("/etc/Quarrow/registry.ini")); // the seeded host
    // These folders hold the files kept above, so they cannot go while those stay.
    for (const QString& folder : {s.home() + QStringLiteral("/.config"), s.home() + QStringLiteral("/.config/Quarrow"),
                                  s.root() + QStringLiteral("/usr/share/Quarrow")})
        after.remove(folder);
    dropExpectedLeftovers(before, s);
    dropExpectedLeftovers(after, s);
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_EQ(after, before);
    // The program's location outlives the program in the store, just as it does in the
    // configuration file.
    EXPECT_EQ(registry.read(RegistryRoot::Machine, SetupContext().productKey, QStringLiteral("ServerPath"), 2),
              program);
    EXPECT_FALSE(QFileInfo::exists(s.root() + QStringLiteral("/usr/share/mime/packages/quarrow-setting-document.xml")));
}

// The names must be refused with EINVAL and a reason before anything changes. Some are empty or
// blank, some would lead out of the product's folder when joined to a path, and the last is well
// formed but not installed.
TEST(InstallUninstallTest, RefusedProductNamesTouchNothing)
{
    SetupSandbox s;
    ASSERT_TRUE(s.install());
    const auto installed = Snapshot(s.dir.path());
    for (const QString& name : {QString(), QStringLiteral(" "), QStringLiteral(".."), QStringLiteral("../Lumetra 6"),
                                QStringLiteral("Lumetra 6/.."), QStringLiteral("a\\b"), QStringLiteral("Lumetra 7")}) {
        QString reason;
        SetupEnvironment env = s.env();
        RegistryStore registry(env);
        EXPECT_EQ(UninstallSequence::UninstallProduct(env, registry, name, &reason), EINVAL) << qPrintable(name);
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_EQ(Snapshot(s.dir.path()), installed);
}

// A record store that is there but cannot be read would look empty: the
// uninstall is refused before it removes anything. A folder in its place
// cannot be read as a file by root either.
TEST(InstallUninstallTest, AStoreThatCannotBeReadRefusesBeforeAnyRemoval)
{
    SetupSandbox s;
    ASSERT_TRUE(s.install());
    SetupEnvironment env = s.env();
    // The machine's and the user's store are tried in turn. The original is moved back at the end
    // of a round, so that the next round and the final uninstall find both stores whole.
    for (const QString& store : {env.machineRegistryFile(), env.userRegistryFile()}) {
        SCOPED_TRACE(qPrintable(store));
        const QString aside = store + QStringLiteral(".aside");
        ASSERT_TRUE(QFile::rename(store, aside));
        ASSERT_TRUE(QDir().mkdir(store));
        // Taken after the swap, so that the folder in the store's place and the file set aside
        // belong to the expected state.
        const auto installed = Snapshot(s.dir.path());
        QString reason;
        RegistryStore registry(env);
        EXPECT_EQ(UninstallSequence::UninstallProduct(env, registry, product, &reason), EINVAL);
        EXPECT_TRUE(reason.contains(store)) << qPrintable(reason);
        const auto now = Snapshot(s.dir.path());
        // The lost paths are gathered so that a failure can show their number and up to five of
        // them, which is easier to read than two whole snapshots.
        QStringList gone;
        for (auto it = installed.cbegin(); it != installed.cend(); ++it) {
            if (!now.contains(it.key()))
                gone.append(it.key());
        }
        EXPECT_TRUE(gone.isEmpty()) << gone.size()
                                    << " removed: " << qPrintable(gone.mid(0, 5).join(QStringLiteral(", ")));
        EXPECT_EQ(now, installed);
        ASSERT_TRUE(QDir().rmdir(store));
        ASSERT_TRUE(QFile::rename(aside, store));
    }
    // With both stores back, the same installation can still be uninstalled, so the refusals left
    // it usable.
    EXPECT_EQ(s.uninstall(), 0);
}

// Every failure is named while a message box holds them; beyond that the
// first ones and how many more.
TEST(InstallUninstallTest, AFailedUninstallNamesEachFailureOrTheFirstAndHowManyMore)
{
    // Six failures are still named in full. Seven are cut to the first five, which leaves 7 - 5 =
    // 2 more, and 40 to the first five and 35 more.
    const struct
    {
        int failures;
        int named;
        const char* more;
    } cases[] = {{1, 1, nullptr}, {2, 2, nullptr}, {6, 6, nullptr}, {7, 5, "and 2 more"}, {40, 5, "and 35 more"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        QStringList failures;
        for (int i = 0; i < c.failures; ++i)
            failures.append(QStringLiteral("Cannot remove /f%1: Device or resource busy").arg(i));
        const QString text = UninstallSequence::UninstallFailureText(failures);
        // The colon ends the number: without it, looking for /f1 would also find /f10 to /f19 in
        // the longest case.
        for (int i = 0; i < c.failures; ++i)
            EXPECT_EQ(text.contains(QStringLiteral("/f%1:").arg(i)), i < c.named) << i << ": " << qPrintable(text);
        EXPECT_EQ(text.contains(QStringLiteral("more")), c.more != nullptr) << qPrintable(text);
        if (c.more) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.more))) << qPrintable(text);
        }
        EXPECT_TRUE(text.contains(QStringLiteral("run the uninstaller again"))) << qPrintable(text);
    }
}

// The reinstall must leave a program alone that is recorded as newer than its own and still keep
// it in the log. Otherwise the uninstall at the end would not know the file and would leave it and
// its folder behind.
TEST(InstallUninstallTest, ReinstallOverANewerProgramKeepsItAndItsRecord)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    ASSERT_TRUE(s.install());
    const QString program = s.programFolder() + QStringLiteral("/Quarrow Lumetra 6");
    WriteText(program, "a newer program");
    // The file itself is mere text and carries no version, so the record in versions.ini is what
    // marks it as newer than the payload's program.
    VersionStore(s.programFolder() + QStringLiteral("/versions.ini")).record(program, 393217, 0);
    // A read-only factory file and plug-in do not stop the reinstall.
    const QString look = s.factoryFolder() + QStringLiteral("/Lumetra/Pan 100.f1s");
    const QString plugin = s.hostPlugins() + QStringLiteral("/Quarrow/Lumetra 6/LumetraFilter.so");
    QFile::setPermissions(look, QFileDevice::ReadOwner);
    QFile::setPermissions(plugin, QFileDevice::ReadOwner);
    WriteText(s.programFolder() + QStringLiteral("/files.log.bak"),
              ReadAll(s.programFolder() + QStringLiteral("/files.log")));

    ASSERT_TRUE(s.install());
    EXPECT_TRUE(s.failures.isEmpty()) << qPrintable(s.failures.join(QLatin1Char('\n')));
    EXPECT_EQ(ReadAll(program), QByteArray("a newer program"));
    EXPECT_TRUE(s.logged.contains(program)); // still recorded from the first run
    EXPECT_TRUE(s.logged.contains(look));
    EXPECT_NE(ReadAll(plugin), QByteArray());
    // Planted by the test, so it is taken out again before the uninstall, after which no program
    // folder may be left.
    QFile::remove(s.programFolder() + QStringLiteral("/files.log.bak"));

    // Set once more, as the reinstall may have written the file anew: the uninstall has to remove
    // a read-only file too.
    QFile::setPermissions(look, QFileDevice::ReadOwner);
    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_FALSE(QFileInfo::exists(program));
    EXPECT_FALSE(QFileInfo::exists(look));
    EXPECT_FALSE(QFileInfo::exists(s.programFolder()));
    // The folder the install made inside the host's plug-in folder goes, while the plug-in folder
    // itself belongs to the host and stays.
    EXPECT_FALSE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow")));
    EXPECT_TRUE(QFileInfo(s.hostPlugins()).isDir());
}

// Values are changed or added after the install so that they point at things it did not make: a
// host's plug-in path, an invented host, a desktop shortcut and the program's path. The
// uninstaller must leave all of these files alone. It must still remove the real plug-ins, whose
// place is known from the log and no longer from the host's value.
TEST(InstallUninstallTest, UserValuesPointingElsewhereAreLeftAlone)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    ASSERT_TRUE(s.install());
    const QString outside = s.dir.path() + QStringLiteral("/outside");
    // The path ends just like a real plug-in folder of the product, so a check of its last parts
    // alone would take it for one.
    WriteText(outside + QStringLiteral("/Quarrow/Lumetra 6/precious.txt"), "mine");
    WriteText(outside + QStringLiteral("/precious.desktop"), "mine");
    // This file lies inside the root, so lying there is not enough to be removed either.
    WriteText(s.root() + QStringLiteral("/opt/user-folder/keep.txt"), "mine");
    RegistryStore registry(s.env());
    const SetupContext context;
    registry.write(RegistryRoot::User, context.hostsKey() + QStringLiteral("\\Adobe Photoshop CS6 (64 Bit)"),
                   QStringLiteral("PluginPath"), outside + QStringLiteral("/Quarrow/Lumetra 6"));
    registry.write(RegistryRoot::User, context.hostsKey() + QStringLiteral("\\Made Up"), QStringLiteral("PluginPath"),
                   s.root() + QStringLiteral("/opt/user-folder"));
    registry.write(RegistryRoot::User, context.shortcutsKey(), QStringLiteral("desktop"),
                   outside + QStringLiteral("/precious.desktop"));
    registry.write(RegistryRoot::User, context.installationKey, QStringLiteral("StandalonePath64"), outside);

    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/Quarrow/Lumetra 6/precious.txt")), QByteArray("mine"));
    EXPECT_EQ(ReadAll(outside + QStringLiteral("/precious.desktop")), QByteArray("mine"));
    EXPECT_EQ(ReadAll(s.root() + QStringLiteral("/opt/user-folder/keep.txt")), QByteArray("mine"));
    // The logged plug-ins went all the same.
    EXPECT_FALSE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow")));
}

// In the first round the desktop folder is there before the install and must survive although it
// ends up empty. In the second it is removed first, so the install has to make it and the
// uninstall takes it away again. The home folder stays in both rounds.
TEST(InstallUninstallTest, EmptyDesktopStaysAndADesktopTheInstallMadeGoes)
{
    for (const bool desktopExisted : {true, false}) {
        SetupSandbox s;
        const QString desktop = s.home() + QStringLiteral("/Desktop");
        if (!desktopExisted)
            QDir(desktop).removeRecursively();
        ASSERT_TRUE(s.install());
        EXPECT_TRUE(QFileInfo::exists(desktop + QStringLiteral("/Lumetra 6.desktop")));
        EXPECT_EQ(s.uninstall(), 0);
        EXPECT_FALSE(QFileInfo::exists(desktop + QStringLiteral("/Lumetra 6.desktop")));
        EXPECT_EQ(QFileInfo(desktop).isDir(), desktopExisted);
        EXPECT_TRUE(QFileInfo(s.home()).isDir());
    }
}

// The value names under the handler's key serve as a list of the products that use it. Pictavo 3
// is entered before the install, so one name is left after Lumetra 6 is uninstalled, and the
// handler, its type description and its desktop entry stay. Releasing the last name removes these
// files, the handler's folder and the key itself.
TEST(InstallUninstallTest, SharedHandlerGoesWithItsLastReference)
{
    SetupSandbox s;
    SetupEnvironment env = s.env();
    RegistryStore registry(env);
    const QString handlerFolder = env.tallyhubFolder();
    registry.write(RegistryRoot::Machine, SetupContext::tallyhubKey(), QStringLiteral("Pictavo 3"), handlerFolder);
    ASSERT_TRUE(s.install());
    EXPECT_EQ(registry.valueNames(RegistryRoot::Machine, SetupContext::tallyhubKey()),
              (QStringList{QStringLiteral("Pictavo 3"), QStringLiteral("Lumetra 6")}));
    const QString mime = s.root() + QStringLiteral("/usr/share/mime/packages/quarrow-setting-document.xml");
    const QString handler = s.root() + QStringLiteral("/usr/share/applications/quarrow-tallyhub.desktop");

    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_TRUE(QFileInfo::exists(handlerFolder + QStringLiteral("/tallyhub")));
    EXPECT_TRUE(QFileInfo::exists(mime));
    EXPECT_TRUE(QFileInfo::exists(handler));
    EXPECT_EQ(registry.valueNames(RegistryRoot::Machine, SetupContext::tallyhubKey()),
              QStringList{QStringLiteral("Pictavo 3")});

    // Called directly, since the other product exists here as a name in the list and has no
    // uninstaller of its own to run.
    RemovalOperations::ReleaseTallyhubReference(registry, QStringLiteral("Pictavo 3"));
    EXPECT_FALSE(QFileInfo::exists(handlerFolder));
    EXPECT_FALSE(QFileInfo::exists(mime));
    EXPECT_FALSE(QFileInfo::exists(handler));
    EXPECT_FALSE(registry.keyExists(RegistryRoot::Machine, SetupContext::tallyhubKey()));
}

// A handler folder with no name on the list has users that nobody recorded. The install enters
// Legacy for them beside its own name. The uninstall gives back its own name alone, so one
// reference is left and the handler stays.
TEST(InstallUninstallTest, HandlerFolderFoundUnregisteredGetsALegacyReference)
{
    SetupSandbox s;
    SetupEnvironment env = s.env();
    QDir().mkpath(env.tallyhubFolder());
    ASSERT_TRUE(s.install());
    RegistryStore registry(env);
    EXPECT_EQ(registry.valueNames(RegistryRoot::Machine, SetupContext::tallyhubKey()),
              (QStringList{QStringLiteral("Legacy"), QStringLiteral("Lumetra 6")}));
    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_TRUE(QFileInfo::exists(env.tallyhubFolder() + QStringLiteral("/tallyhub")));
}

TEST(InstallUninstallTest, FactoryFolderThatCannotBeMadeIsAFailure)
{
    SetupSandbox s;
    WriteText(s.root() + QStringLiteral("/usr/share/Quarrow"), "a file where the folder goes");
    // The result is not looked at; what counts is that the failure is reported and names the
    // folder.
    s.install();
    // Other failures may be reported beside it, so the list is searched for the path and not
    // compared as a whole.
    EXPECT_FALSE(s.failures.filter(QStringLiteral("usr/share/Quarrow/Lumetra 6")).isEmpty())
        << qPrintable(s.failures.join(QLatin1Char('\n')));
    EXPECT_FALSE(QFileInfo::exists(s.factoryFolder()));
}

// The install must stop with a single failure that names the missing package, before the program
// folder is made. The payload is a copy, so the list of packages can be exchanged without touching
// the shared fixture.
TEST(InstallUninstallTest, MissingRuntimePackageStopsBeforeAnyFile)
{
    SetupSandbox s;
    const QString payload = CopyFixturePayload(s, QStringLiteral("payload"));
    QFile::remove(payload + QStringLiteral("/runtime-packages.txt"));
    // The first package is part of any Debian-based system and the second does not exist, so
    // exactly one of them is to be reported.
    WriteText(payload + QStringLiteral("/runtime-packages.txt"), "libc6\nno-such-package-lumetra\n");
    EXPECT_FALSE(s.install({}, payload));
    ASSERT_EQ(s.failures.size(), 1);
    EXPECT_TRUE(s.failures.first().contains(QStringLiteral("no-such-package-lumetra")));
    EXPECT_FALSE(QFileInfo::exists(s.programFolder()));
}

} // namespace

namespace {

// The preset folder is made before the install. The uninstall must take the preset out of it and
// leave the folder itself, which the product did not create.
TEST(InstallUninstallTest, PhotoOrganiserGetsAnExternalEditorPreset)
{
    SetupSandbox s;
    const QString presets = s.home() + QStringLiteral("/.config/Adobe/Lightroom/External Editor Presets");
    QDir().mkpath(presets);
    ASSERT_TRUE(s.install());
    const QString preset = presets + QStringLiteral("/Lumetra 6.lrtemplate");
    const QString text = QString::fromUtf8(ReadAll(preset));
    // Here the GUID is in upper case and braces, unlike the one in the shared identifier file.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("id = \"\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\","))
                    .match(text)
                    .hasMatch())
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("externalEditorFullPath  = \"") + s.programFolder() +
                              QStringLiteral("/Quarrow Lumetra 6\",")));
    EXPECT_TRUE(text.contains(QStringLiteral("title = \"Lumetra 6\",")));
    EXPECT_TRUE(s.logged.contains(preset));
    // Cutting the text at its double quotes makes part 1 the first quoted text, which is taken as
    // the identifier and compared with the one after the second install.
    const QString firstId = text.section(QLatin1Char('"'), 1, 1);
    ASSERT_TRUE(s.install());
    EXPECT_NE(QString::fromUtf8(ReadAll(preset)).section(QLatin1Char('"'), 1, 1),
              firstId); // a new identifier each time

    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_FALSE(QFileInfo::exists(preset));
    EXPECT_TRUE(QFileInfo(presets).isDir());
}

// Both copies are in the product's log and under its key, but another record names the first one
// as well. The uninstall must therefore keep that file and remove the one that no other product
// lists.
TEST(InstallUninstallTest, AutomationPluginCopiesOtherProductsListStay)
{
    SetupSandbox s;
    ASSERT_TRUE(s.install());
    const QString shared = s.root() + QStringLiteral("/opt/editor/Plug-ins/Quarrow/Stratofix.so");
    const QString mineOnly = s.root() + QStringLiteral("/opt/editor/Plug-ins/Quarrow/Mine.so");
    WriteText(shared, "x");
    WriteText(mineOnly, "x");
    // The files count as installed by this product.
    WriteText(s.programFolder() + QStringLiteral("/files.log"),
              ReadAll(s.programFolder() + QStringLiteral("/files.log")) + shared.toUtf8() + "\n" + mineOnly.toUtf8() +
                  "\n");
    RegistryStore registry(s.env());
    const QString key = QStringLiteral("Software\\Quarrow\\Shared Components\\Stratofix 4");
    registry.write(RegistryRoot::User, key + QStringLiteral("\\Lumetra 6"), QStringLiteral("a"), shared);
    registry.write(RegistryRoot::User, key + QStringLiteral("\\Lumetra 6"), QStringLiteral("b"), mineOnly);
    // An older product's flat record in the previous layout.
    registry.write(RegistryRoot::User, QStringLiteral("Software\\Quarrow\\Shared Components\\Stratofix 3"),
                   QStringLiteral("plugin"), QString());
    // The flat record stands directly under the Stratofix 4 key and not in a product's sub-key.
    // The uninstall moves it to the sub-key Lumetra 3, where the check below reads it, and leaves
    // no value in the old place. It is also what saves the shared file from removal.
    registry.write(RegistryRoot::User, key, QStringLiteral("plugin"), shared);

    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_TRUE(QFileInfo::exists(shared));
    EXPECT_FALSE(QFileInfo::exists(mineOnly));
    EXPECT_EQ(registry.read(RegistryRoot::User, key + QStringLiteral("\\Lumetra 3"), QStringLiteral("plugin")), shared);
    EXPECT_FALSE(registry.keyExists(RegistryRoot::User, key + QStringLiteral("\\Lumetra 6")));
    EXPECT_TRUE(registry.valueNames(RegistryRoot::User, key).isEmpty());
}

} // namespace

namespace {

// The wizard's answer No to the first failure: abort, as the page sets it.
class AnswerNoSink : public IInstallProgressEventSink
{
public:
    // Keeps a reference, so the job must outlive the sink; the test declares the job first for
    // that reason.
    explicit AnswerNoSink(InstallJob& job)
        : m_job(job)
    {
    }
    // Notes each code so that the test can count them afterwards. On a failure it also notes the
    // item the job is working on and sets the abort flag, which the job has to look at once this
    // call has returned.
    void OnInstallEvent(int code) override
    {
        events.append(code);
        if (code == OperationFailed) {
            failed.append(m_job.currentItem);
            m_job.abort = true;
        }
    }
    QList<int> events;
    QStringList failed;

private:
    InstallJob& m_job;
};

} // namespace

// An abort ends the loop over the hosts but not the run: the shortcuts are still made and logged,
// and the end is reported once. The uninstaller can then remove what a half-finished install has
// left.
TEST(InstallUninstallTest, AbortInTheHostLoopStillMakesTheShortcutsAndFinishes)
{
    SetupSandbox s;
    // The first host's plug-in folder is a file: its step fails, the answer
    // is No, and the second host is not installed.
    const QString notAFolder = s.dir.path() + QStringLiteral("/plug-ins file");
    WriteText(notAFolder, "not a folder");
    const QString second = s.dir.path() + QStringLiteral("/second plug-ins");
    QDir().mkpath(second);
    // The job is put together by hand and not through the sandbox's install, because the test
    // needs its own sink and the job's flags after the run.
    SetupEnvironment environment = s.env();
    RegistryStore registry(environment);
    InstallModel model(registry);
    CustomHost first(true);
    first.SetPath(PluginFolder, notAFolder);
    CustomHost other(true);
    other.SetPath(PluginFolder, second);
    // Selected in this order so that the host whose folder is a file comes first and the usable
    // one is what the abort has to spare.
    model.SelectHost(&first);
    model.SelectHost(&other);
    PayloadSource payload(FixturePayload());
    InstallJob job(environment, registry, payload);
    job.Init(&model);
    job.hosts = model.GetSelectedHosts();
    AnswerNoSink sink(job);
    job.Run(&sink);

    // A second entry would mean that the job went on to another failing step after the answer No.
    EXPECT_EQ(sink.failed.size(), 1) << qPrintable(sink.failed.join(QLatin1Char('\n')));
    EXPECT_TRUE(job.abort);
    EXPECT_FALSE(QFileInfo::exists(second + QStringLiteral("/Quarrow")));
    const QString desktop = s.home() + QStringLiteral("/Desktop/Lumetra 6.desktop");
    const QString menu = s.home() + QStringLiteral("/.local/share/applications/quarrow-lumetra-6.desktop");
    EXPECT_TRUE(QFileInfo::exists(desktop));
    EXPECT_TRUE(QFileInfo::exists(menu));
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(sink.events.count(Finished), 1);
    // Read from the log file itself, since the sandbox's install was not used here.
    const QStringList logged = LogLines(s.programFolder() + QStringLiteral("/files.log"));
    EXPECT_TRUE(logged.contains(desktop));
    EXPECT_TRUE(logged.contains(menu));
    // The uninstaller takes the shortcuts away with the rest.
    EXPECT_EQ(s.uninstall(), 0);
    EXPECT_FALSE(QFileInfo::exists(desktop));
    EXPECT_FALSE(QFileInfo::exists(menu));
}

// Three installs run over one another. The logs of files and folders must not repeat a line and
// must keep their size, so a reinstall may not add what an earlier run has already entered.
TEST(InstallUninstallTest, ReinstallsKeepEachLogLineOnce)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    const QString files = s.programFolder() + QStringLiteral("/files.log");
    const QString folders = s.programFolder() + QStringLiteral("/directories.log");
    QList<qint64> sizes;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(s.install());
        EXPECT_TRUE(s.failures.isEmpty()) << qPrintable(s.failures.join(QLatin1Char('\n')));
        sizes.append(QFileInfo(files).size());
        sizes.append(QFileInfo(folders).size());
        for (const QString& log : {files, folders}) {
            const QStringList lines = LogLines(log);
            // A set drops duplicates, so equal counts mean that no line stands in the log twice.
            EXPECT_EQ(lines.size(), QSet<QString>(lines.begin(), lines.end()).size()) << qPrintable(log);
        }
    }
    // The list holds the sizes of the two logs by turns: entries 0 and 1 come from the first run,
    // 2 and 3 from the second, 4 and 5 from the third. Both later pairs are compared with the
    // first.
    EXPECT_EQ(sizes.mid(2, 2), sizes.mid(0, 2));
    EXPECT_EQ(sizes.mid(4, 2), sizes.mid(0, 2));
}

// Three things are planted in the factory folder: a look that is not shipped, a whole folder with
// such a look, and a note of another file type. The reinstall must remove the first two, the
// emptied folder included, and keep the note.
TEST(InstallUninstallTest, ReinstallRemovesOnlyFactoryDocumentsItNoLongerShips)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    ASSERT_TRUE(s.install());
    const QString retired = s.factoryFolder() + QStringLiteral("/Lumetra/Retired Look.f1s");
    const QString retiredFolder = s.factoryFolder() + QStringLiteral("/Retired");
    const QString userNote = s.factoryFolder() + QStringLiteral("/Lumetra/notes.md");
    WriteText(retired, "<setting/>\n");
    WriteText(retiredFolder + QStringLiteral("/Gone.f1s"), "<setting/>\n");
    WriteText(userNote, "not a factory document");

    ASSERT_TRUE(s.install());
    EXPECT_TRUE(s.failures.isEmpty()) << qPrintable(s.failures.join(QLatin1Char('\n')));
    EXPECT_FALSE(QFileInfo::exists(retired));
    EXPECT_FALSE(QFileInfo::exists(retiredFolder));
    EXPECT_TRUE(QFileInfo::exists(userNote));
    // The three files shipped in this category and the note make 4.
    EXPECT_EQ(countFiles(s.factoryFolder() + QStringLiteral("/Lumetra")), 4);
    EXPECT_EQ(countFiles(s.factoryFolder() + QStringLiteral("/Textures")), 3);
}

// The next version ships fewer looks. The reinstall walks the category
// folders as the uninstall does: it clears a category folder and leaves its
// sub-folders unvisited, and goes down only into a folder that holds no looks.
TEST(InstallUninstallTest, AReinstallOfFewerLooksRemovesTheRetiredOnesWhereTheWalkGoes)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    ASSERT_TRUE(s.install());
    const struct
    {
        const char* path;
        bool stays;
    } planted[] = {
        {"Lumetra/Favourites/Mine.f1s", true},   // below a category that has looks
        {"Textures/Scans/Paper_rgb.jpg", true},  // so too where no look retires
        {"Collections/Summer/Beach.f1s", false}, // below a folder without any
        {"Collections/Summer/Beach_thumb.png", false},
    };
    for (const auto& p : planted)
        WriteText(s.factoryFolder() + QLatin1Char('/') + QString::fromLatin1(p.path), "<setting/>\n");
    // The next version is a copy of the fixture with another settings archive. The new one has
    // nothing for Grain and no Warm Colour, while the three files in Textures are shipped again.
    const QString payload = CopyFixturePayload(s, QStringLiteral("next"));
    QFile::remove(payload + QStringLiteral("/settings.zip"));
    WriteZip(payload + QStringLiteral("/settings.zip"), {{QStringLiteral("Lumetra/Pan 100.f1s"), "<setting/>\n"},
                                                         {QStringLiteral("Lumetra/High Contrast.f1s"), "<setting/>\n"},
                                                         {QStringLiteral("Textures/Film Edge.f1s"), "<setting/>\n"},
                                                         {QStringLiteral("Textures/Film Edge_rgb.jpg"), "jpeg"},
                                                         {QStringLiteral("Textures/Film Edge_thumb.png"), "png"}});

    ASSERT_TRUE(s.install({}, payload));
    EXPECT_TRUE(s.failures.isEmpty()) << qPrintable(s.failures.join(QLatin1Char('\n')));
    EXPECT_FALSE(QFileInfo::exists(s.factoryFolder() + QStringLiteral("/Lumetra/Warm Colour.f1s")));
    // A look that is still shipped stays, with the contents from the new archive.
    EXPECT_EQ(ReadAll(s.factoryFolder() + QStringLiteral("/Lumetra/Pan 100.f1s")), "<setting/>\n");
    EXPECT_FALSE(QFileInfo::exists(s.factoryFolder() + QStringLiteral("/Grain"))); // a category dropped whole
    EXPECT_EQ(countFiles(s.factoryFolder() + QStringLiteral("/Textures")), 3);
    // Mine.f1s and Paper_rgb.jpg survive because Lumetra and Textures hold looks themselves, so
    // the walk does not enter their sub-folders. Collections holds none, so the walk goes down to
    // Summer, where it removes Beach.f1s with its thumbnail and then the emptied folder.
    for (const auto& p : planted) {
        const QString path = s.factoryFolder() + QLatin1Char('/') + QString::fromLatin1(p.path);
        EXPECT_EQ(QFileInfo::exists(path), p.stays) << qPrintable(path);
    }
    EXPECT_FALSE(QFileInfo::exists(s.factoryFolder() + QStringLiteral("/Collections/Summer")));
}
