/*
 * Runs the built installer and uninstaller as child processes and judges them by exit code, error
 * output and what is on disk. A payload case prepares a sandbox and a broken payload, takes a
 * snapshot of the sandbox's root, runs the installer and compares a second snapshot with the
 * first. The payload is made before the first snapshot, so building it does not show up as a
 * change. Here the installer ends with 1 on an unusable payload, and the uninstaller with 2 on bad
 * arguments or when nothing is recorded.
 */
#include "SetupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

// The real setup programs on payloads that cannot be installed: a payload
// the installer cannot read writes nothing at all; one whose archive breaks
// halfway leaves only what the uninstaller then removes.
namespace {

// The outcome of one child process. The exit code stays -1 when the program crashed or did not
// finish in time, so it cannot be mistaken for one of the codes the tests expect.
struct ProgramRun
{
    int exitCode = -1;
    QString errors;
};

// Runs a program in a controlled environment and waits up to 60 seconds for it. HOME points into
// the sandbox and LANG names the wanted language, while variables that could overrule them are
// removed: LANGUAGE, LC_ALL and LC_MESSAGES rank above LANG for messages, and the XDG ones would
// move configuration and data away from HOME. The rest, PATH among them, is inherited.
ProgramRun runProgram(const SetupSandbox& s, const QString& program, const QStringList& arguments,
                      const QString& language = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), s.home());
    environment.insert(QStringLiteral("LANG"), language);
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "SUDO_USER"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    // A program that asks a question meets the end of its input at once instead of waiting for the
    // time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ProgramRun run;
    // Also taken when the program could not be started. The defaults are returned, and a child
    // still running is killed when the process object is destroyed.
    if (!process.waitForFinished(60000))
        return run;
    // After a crash Qt's exit code means nothing, so it is replaced by -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs the installer against the sandbox's root; extra options go before the command word, which
// comes last.
ProgramRun install(const SetupSandbox& s, const QString& payload, const QStringList& extra = {})
{
    return runProgram(s, QStringLiteral(LUMETRA_SETUP_PROGRAM),
                      QStringList{QStringLiteral("--root"), s.root(), QStringLiteral("--payload"), payload} + extra +
                          QStringList{QStringLiteral("install")});
}

// Copies the files directly in the fixture folder, except the one named in the last argument; with
// the default null string nothing is left out, as no file has an empty name. A test can damage the
// copy without touching the fixture that others share.
QString copyOfFixture(const SetupSandbox& s, const QString& name, const QString& without = QString())
{
    const QString folder = s.dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    for (const QString& file : QDir(FixturePayload()).entryList(QDir::Files)) {
        if (file != without)
            QFile::copy(FixturePayload() + QLatin1Char('/') + file, folder + QLatin1Char('/') + file);
    }
    return folder;
}

// A zip archive keeps its directory at the end, so the first half of one has none and cannot be
// opened as an archive. The assertions leave this function alone: after a failure the caller still
// carries on, with the failure recorded.
void truncateToHalf(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
}

// A case passes when the installer ends with 1, opens with the general sentence, gives the
// expected reasons and leaves the root as it was, in paths and contents.
TEST(FailedInstallTest, UnreadablePayloadWritesNothingAndSaysWhy)
{
    struct Case
    {
        const char* what;
        // Makes the payload in the sandbox; returns its folder.
        std::function<QString(const SetupSandbox&)> payload;
        // Every text the failure must name.
        QStringList named;
    };
    const QList<Case> cases{
        {"an empty payload folder",
         [](const SetupSandbox& s) {
             // Four archives must be named for the empty folder, so the installer may not stop at
             // the first one it misses.
             const QString folder = s.dir.path() + QStringLiteral("/empty");
             QDir().mkpath(folder);
             return folder;
         },
         {QStringLiteral("/empty/standalone.zip: No such file or directory"),
          QStringLiteral("/empty/uninstall.zip: No such file or directory"),
          QStringLiteral("/empty/settings.zip: No such file or directory"),
          QStringLiteral("/empty/plugins.zip: No such file or directory")}},
        {"no payload folder at all",
         [](const SetupSandbox& s) { return s.dir.path() + QStringLiteral("/no such payload"); },
         {QStringLiteral("/no such payload/standalone.zip: No such file or directory")}},
        {"the program's archive missing",
         [](const SetupSandbox& s) { return copyOfFixture(s, QStringLiteral("p"), QStringLiteral("standalone.zip")); },
         {QStringLiteral("/p/standalone.zip: No such file or directory")}},
        {"the plug-ins' archive missing",
         [](const SetupSandbox& s) { return copyOfFixture(s, QStringLiteral("p"), QStringLiteral("plugins.zip")); },
         {QStringLiteral("/p/plugins.zip: No such file or directory")}},
        {"the factory settings cut to half their length",
         [](const SetupSandbox& s) {
             const QString folder = copyOfFixture(s, QStringLiteral("p"));
             truncateToHalf(folder + QStringLiteral("/settings.zip"));
             return folder;
         },
         {QStringLiteral("/p/settings.zip is not a readable zip archive")}},
        {"the uninstaller's archive overwritten with text",
         [](const SetupSandbox& s) {
             // The real archive is left out of the copy so that plain text can take its name. It
             // starts with the letters PK as a zip does, which must not be enough to pass.
             const QString folder = copyOfFixture(s, QStringLiteral("p"), QStringLiteral("uninstall.zip"));
             WriteText(folder + QStringLiteral("/uninstall.zip"), "PK but not an archive");
             return folder;
         },
         {QStringLiteral("/p/uninstall.zip is not a readable zip archive")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSandbox s;
        // With a host present, an installer that went ahead would have a plug-in folder to write
        // to.
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        const QString payload = c.payload(s);
        const auto root = Snapshot(s.root()); // the home is inside the root
        const ProgramRun run = install(s, payload);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.errors);
        // The sentence first, then each archive's reason on a line of its own.
        EXPECT_TRUE(run.errors.startsWith(
            QStringLiteral("lumetra-setup: Nothing was installed: the installer's files in %1 cannot be read.\n")
                .arg(payload)))
            << qPrintable(run.errors);
        // The pattern starts at a line break and the program's prefix, so a reason run into the
        // opening sentence does not match. The part up to the named text takes in the sandbox's
        // own path, and escaping keeps the dot in names like standalone.zip literal.
        for (const QString& text : c.named)
            EXPECT_TRUE(run.errors.contains(
                QRegularExpression(QStringLiteral("\nlumetra-setup: [^\n]*") + QRegularExpression::escape(text))))
                << qPrintable(text) << "\n"
                << qPrintable(run.errors);
        const auto after = Snapshot(s.root());
        // The paths are compared on their own first, so that a failure shows a file that came or
        // went apart from changed contents.
        EXPECT_EQ(after.keys(), root.keys());
        EXPECT_EQ(after, root);
        // Nothing was recorded, so there is nothing to uninstall either.
        const ProgramRun uninstall = runProgram(s, QStringLiteral(LUMETRA_UNINSTALL_PROGRAM),
                                                {QStringLiteral("--root"), s.root(), QStringLiteral("--yes")});
        EXPECT_EQ(uninstall.exitCode, 2) << qPrintable(uninstall.errors);
    }
}

// What is wrong with the uninstaller's arguments is said in the user's
// language, and an option without its value is not an unknown argument.
TEST(FailedInstallTest, UninstallerArgumentsAreJudgedInTheUsersLanguage)
{
    SetupSandbox s;
    // In the second case --yes is a known argument, so the complaint must be about --root, which
    // ends the list without its value.
    const struct
    {
        QStringList arguments;
        const char* language;
        const char* said;
    } cases[] = {
        {{QStringLiteral("--bogus")}, "ja_JP.UTF-8", "lumetra-uninstall: 不明な引数 \"--bogus\""},
        {{QStringLiteral("--yes"), QStringLiteral("--root")},
         "C.UTF-8",
         "lumetra-uninstall: The option --root needs a value"},
        {{QStringLiteral("--root")}, "ja_JP.UTF-8", "lumetra-uninstall: オプション --root には値が必要です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(QLatin1Char(' ')) + QLatin1Char(' ') + QLatin1String(c.language)));
        const ProgramRun run =
            runProgram(s, QStringLiteral(LUMETRA_UNINSTALL_PROGRAM), c.arguments, QString::fromLatin1(c.language));
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.errors);
        EXPECT_TRUE(run.errors.startsWith(QString::fromUtf8(c.said))) << qPrintable(run.errors);
    }
}

TEST(FailedInstallTest, ArchiveDamagedInsideWritesNothingAndNamesTheEntry)
{
    // Each archive of the payload damaged in turn, in the entry the packer
    // put the most data in: its directory is whole, so only unpacking every
    // entry before writing finds it.
    struct Case
    {
        const char* archive;
        const char* entry;
    };
    const Case cases[] = {{"translations.zip", "Lumetra 6_ja.qm"},
                          {"standalone.zip", "Quarrow Lumetra 6"},
                          {"tallyhub.zip", "tallyhub"},
                          {"settings.zip", "Textures/Film Edge.f1s"},
                          {"uninstall.zip", "lumetra-uninstall"},
                          {"plugins.zip", "LumetraStratofix.so"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        const QString payload = s.dir.path() + QStringLiteral("/cut");
        QProcess cut;
        // The script is given the fixture, the target folder and the archive to damage, and prints
        // the name of the entry it hit.
        cut.start(QStringLiteral(LUMETRA_SETUP_TEST_SCRIPTS "/make-cut-payload.sh"),
                  {FixturePayload(), payload, QString::fromLatin1(c.archive)});
        ASSERT_TRUE(cut.waitForFinished(60000));
        ASSERT_EQ(cut.exitCode(), 0) << cut.readAllStandardError().constData();
        // Ties the table to the fixture: should another entry become the largest, the test stops
        // here and not at a puzzling mismatch in the installer's message.
        ASSERT_EQ(cut.readAllStandardOutput().trimmed(), QByteArray(c.entry));
        const auto before = Snapshot(s.root());

        const ProgramRun run = install(s, payload);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(run.errors);
        // What is wrong, in words: no library codes.
        const QString damaged = QStringLiteral("The archive entry %1 of %2/%3 is damaged: ")
                                    .arg(QString::fromLatin1(c.entry), payload, QString::fromLatin1(c.archive));
        // Three wordings are accepted, because the place of the damage decides what is noticed:
        // the data stops unpacking, unpacks to a wrong checksum or unpacks to a wrong length.
        EXPECT_TRUE(run.errors.contains(damaged + QStringLiteral("its data cannot be unpacked")) ||
                    run.errors.contains(damaged + QStringLiteral("its checksum does not match its data")) ||
                    run.errors.contains(QRegularExpression(QRegularExpression::escape(damaged) +
                                                           QStringLiteral("it unpacks to \\d+ bytes, not the"))))
            << qPrintable(run.errors);
        EXPECT_FALSE(run.errors.contains(QStringLiteral("minizip"))) << qPrintable(run.errors);
        EXPECT_EQ(Snapshot(s.root()), before);
    }
}

} // namespace
