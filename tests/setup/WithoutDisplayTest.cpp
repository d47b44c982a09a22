#include "SetupTestSupport.h"

#include "setup/engine/SetupStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The setup programs where there is no display, as over ssh: the
// uninstaller without --yes asks on the terminal, or says how to remove
// without asking; the installer without a command says how to install
// without its window. Neither leaves it to the toolkit to abort.
namespace {

struct ProgramRun
{
    bool exited = false; // normally, not by a signal
    int exitCode = -1;
    QString output; // stdout and stderr; the terminal's when there is one
};

QProcessEnvironment withoutDisplay(const SetupSandbox& s, const char* lang)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), s.home());
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    return environment;
}

// stdin not a terminal (the null device).
ProgramRun runWithoutTerminal(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.exited = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// On a terminal of its own, which answers with answer.
ProgramRun runOnTerminal(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                         const QByteArray& answer)
{
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString& a : arguments)
        argStore.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envStore;
    for (const QString& e : environment.toStringList())
        envStore.push_back(e.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    ProgramRun run;
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The terminal keeps the answer until the program reads it.
    if (!answer.isEmpty() && ::write(terminal, answer.constData(), size_t(answer.size())) != answer.size())
        ADD_FAILURE() << "could not type the answer";
    QByteArray output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, int(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program has gone
    }
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.output = QString::fromUtf8(output);
    return run;
}

TEST(WithoutDisplayTest, TheUninstallerAsksOnTheTerminalOrSaysHowToGoOn)
{
    enum Terminal { None, Answers };
    struct Case
    {
        const char* what;
        const char* lang;
        Terminal terminal;
        QByteArray answer;
        int exitCode;
        bool removed;
        // What the user reads, in the language of the environment.
        QStringList shown;
    };
    const QString question = QStringLiteral("Are you sure you want to uninstall Lumetra 6? [y/N] ");
    const QString questionJa = QStringLiteral("Lumetra 6 をアンインストールしてもよろしいですか? [y/N] ");
    const QList<Case> cases{
        {"no terminal",
         "C.UTF-8",
         None,
         {},
         2,
         false,
         {QStringLiteral("lumetra-uninstall: There is no display to ask on and no terminal to ask in. "
                         "lumetra-uninstall --yes removes it without asking.\n")}},
        {"no terminal, Japanese",
         "ja_JP.UTF-8",
         None,
         {},
         2,
         false,
         {QStringLiteral("lumetra-uninstall --yes を実行すると、確認なしで削除します。")}},
        {"the terminal answers no", "C.UTF-8", Answers, "n\n", 0, false, {question}},
        {"the terminal just presses Enter", "C.UTF-8", Answers, "\n", 0, false, {question}},
        {"the terminal answers yes",
         "C.UTF-8",
         Answers,
         "yes\n",
         0,
         true,
         {question, QStringLiteral("Uninstall Complete")}},
        {"the terminal answers y, Japanese",
         "ja_JP.UTF-8",
         Answers,
         "Y\n",
         0,
         true,
         {questionJa, QStringLiteral("アンインストールが完了しました。")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        ASSERT_TRUE(s.install());
        const QString uninstaller = s.programFolder() + QStringLiteral("/lumetra-uninstall");
        ASSERT_TRUE(QFileInfo(uninstaller).isExecutable());
        const auto installed = Snapshot(s.root());
        const QStringList arguments{QStringLiteral("--root"), s.root()};
        const ProgramRun run = c.terminal == None
                                   ? runWithoutTerminal(uninstaller, arguments, withoutDisplay(s, c.lang))
                                   : runOnTerminal(uninstaller, arguments, withoutDisplay(s, c.lang), c.answer);
        EXPECT_TRUE(run.exited) << qPrintable(run.output);
        if (!run.exited)
            continue;
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.output);
        EXPECT_FALSE(run.output.contains(QStringLiteral("platform plugin"))) << qPrintable(run.output);
        for (const QString& text : c.shown)
            EXPECT_TRUE(run.output.contains(text)) << qPrintable(text) << "\n" << qPrintable(run.output);
        if (c.removed) {
            EXPECT_FALSE(QFileInfo::exists(s.programFolder()));
            EXPECT_FALSE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow")));
        } else {
            EXPECT_EQ(Snapshot(s.root()), installed);
        }
    }
}

} // namespace

namespace {

TEST(WithoutDisplayTest, TheInstallerWithoutACommandSaysHowToInstall)
{
    struct Case
    {
        const char* lang;
        QString shown;
    };
    const Case cases[] = {
        {"C.UTF-8", QStringLiteral("lumetra-setup: There is no display for the installer's window. lumetra-setup "
                                   "install installs without it.\nUsage: lumetra-setup")},
        {"ja_JP.UTF-8", QStringLiteral("lumetra-setup install を実行すると、ウィンドウなしでインストールします。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        const auto before = Snapshot(s.root());
        const ProgramRun run =
            runWithoutTerminal(QStringLiteral(LUMETRA_SETUP_PROGRAM),
                               {QStringLiteral("--root"), s.root(), QStringLiteral("--payload"), FixturePayload()},
                               withoutDisplay(s, c.lang));
        ASSERT_TRUE(run.exited) << qPrintable(run.output);
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(c.shown)) << qPrintable(run.output);
        EXPECT_EQ(Snapshot(s.root()), before);
    }
}

} // namespace
