/*
 * Runs the built setup programs as child processes without a usable display and checks what they
 * print, how they exit and what they leave on disk; the last tests call the display probe and
 * argument filter in this process. A program test makes a SetupSandbox, takes a Snapshot, builds
 * the child's variables with environmentFor, runs it through runWithoutTerminal or runOnTerminal,
 * and compares the ProgramRun and a second Snapshot. The sandbox must outlive its runs, since
 * HOME, TMPDIR and the runtime folder lie in it. Xvfb and xauth must be installed for the tests
 * that need a live X server.
 */
#include "SetupTestSupport.h"

#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

// The setup programs where there is no display, or one that cannot be used,
// as over ssh: the uninstaller without --yes asks on the terminal, or says
// how to remove without asking; the installer without a command says how to
// install without its window. Neither leaves it to the toolkit to abort,
// nor waits on a window nobody sees.
namespace {

// In runWithoutTerminal this limits the whole run. In runOnTerminal it limits each silence,
// because the wait starts again after every piece of output.
constexpr int RunSeconds = 60;

struct ProgramRun
{
    bool exited = false; // by itself, normally, not by a signal
    // Means something only while exited is true, so callers check that first.
    int exitCode = -1;
    QString output;  // stdout and stderr; the terminal's when there is one
    QString failure; // why it did not exit by itself
};

QString signalName(int signal)
{
    return QStringLiteral("killed by signal %1 (%2)").arg(signal).arg(QString::fromLocal8Bit(::strsignal(signal)));
}

// Every variable that names a display unset, a private HOME and TMPDIR, and
// the interface language lang; then extra on top.
QProcessEnvironment environmentFor(const SetupSandbox& s, const char* lang,
                                   const QList<QPair<QString, QString>>& extra = {})
{
    // Starts from the test's own variables, so PATH and library paths still work. LANGUAGE, LC_ALL
    // and LC_MESSAGES are taken out below because they would win over the LANG that selects the
    // language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "XAUTHORITY", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    // The home lies inside the root, so what a program writes there shows in a Snapshot of the
    // root. TMPDIR and the runtime folder lie beside the root and do not disturb the comparison.
    environment.insert(QStringLiteral("HOME"), s.home());
    environment.insert(QStringLiteral("TMPDIR"), s.dir.path());
    // A runtime folder of the user's own, as a session has it.
    const QString runtime = s.dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Qt prints a warning about a runtime folder with other permissions than the owner's, and that
    // would end up in the output being checked.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    // Comes last, so a case can bring back a variable removed above, such as DISPLAY, or replace
    // one set here.
    for (const auto& variable : extra)
        environment.insert(variable.first, variable.second);
    return environment;
}

// stdin not a terminal (the null device).
ProgramRun runWithoutTerminal(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Reading from it gives end of file at once, so a program that tried to ask here would get no
    // answer instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    // The checks search one text and need not know which stream a message was written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000)) {
        run.failure = QStringLiteral("could not start: ") + process.errorString();
        return run;
    }
    if (!process.waitForFinished(RunSeconds * 1000)) {
        // The program is still alive at this point; QProcess kills it when the local object is
        // destroyed on return.
        run.failure = QStringLiteral("still running after %1 s (waiting on a window nobody sees?)").arg(RunSeconds);
        run.output = QString::fromUtf8(process.readAll());
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    // A program ended by a signal counts as crashed, which is how an abort by the toolkit becomes
    // visible.
    run.exited = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    if (!run.exited)
        run.failure = QStringLiteral("crashed: ") + process.errorString();
    return run;
}

// Why no pseudo-terminal can be made here (a chroot without devpts), or "".
QString noPseudoTerminal()
{
    int master = -1;
    int slave = -1;
    // Both ends are closed again at once; the call is made just to learn whether runOnTerminal
    // could work, so that its tests can skip with the reason.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return QStringLiteral("no pseudo-terminal can be made here (openpty: %1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    ::close(master);
    ::close(slave);
    return QString();
}

// On a terminal of its own, which answers with answer.
ProgramRun runOnTerminal(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                         const QByteArray& answer)
{
    // The stores own the bytes that argv and envp point into. Each store is filled completely
    // before its pointers are taken, because growing it later could move what they point to. All
    // this happens before the fork, so the child has nothing to allocate.
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString& a : arguments)
        argStore.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envStore;
    for (const QString& e : environment.toStringList())
        envStore.push_back(e.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    // execve finds the end of both arrays by this null pointer.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    ProgramRun run;
    int terminal = -1;
    // The child gets the new terminal as its standard streams and as its controlling terminal; the
    // parent keeps the other end in terminal.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) {
        run.failure = QStringLiteral("forkpty: ") + QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    // The child does nothing but start the program. If that fails, _exit ends it without running
    // the test program's own exit handlers, and the run shows up as a normal exit with code 127,
    // as a shell would report it.
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The terminal keeps the answer until the program reads it.
    if (!answer.isEmpty() && ::write(terminal, answer.constData(), size_t(answer.size())) != answer.size())
        ADD_FAILURE() << "could not type the answer";
    // A terminal echoes what is typed and turns each line end into a carriage return and a
    // newline. Texts looked for in this output should therefore stay within one line.
    QByteArray output;
    char buffer[4096];
    bool hung = false;
    for (;;) {
        // The end of the program is reported even though just POLLIN is asked for, so the read
        // below then gets its error and the loop ends.
        pollfd ready{terminal, POLLIN, 0};
        const int r = ::poll(&ready, 1, RunSeconds * 1000);
        if (r < 0 && errno == EINTR)
            continue;
        // Nothing was written for RunSeconds and the terminal is still open, so the program is
        // taken to be waiting for something.
        if (r == 0) {
            hung = true;
            break;
        }
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, int(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program has gone
    }
    // A hung program must be killed first, or waitpid below would wait for it without limit.
    if (hung)
        ::kill(pid, SIGKILL);
    ::close(terminal);
    // Collects the child, which would otherwise remain as a zombie, and supplies the exit code or
    // the signal.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Decoded once the output is complete, because a read may end in the middle of a Japanese
    // character.
    run.output = QString::fromUtf8(output);
    if (hung) {
        run.failure = QStringLiteral("still running after %1 s (waiting on a window nobody sees?)").arg(RunSeconds);
        return run;
    }
    // Exit code and signal exclude each other: an abort gives exited false, code -1 and a failure
    // naming the signal.
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status))
        run.failure = signalName(WTERMSIG(status));
    return run;
}

// An X display number nobody serves: no socket, no lock file and no TCP
// port of an X server on this machine.
int unusedDisplayNumber()
{
    // This list also holds abstract sockets, which have no file for the exists checks to find.
    QFile unixSockets(QStringLiteral("/proc/net/unix"));
    const QByteArray sockets = unixSockets.open(QIODevice::ReadOnly) ? unixSockets.readAll() : QByteArray();
    for (int n = 173; n < 400; ++n) {
        // The newline added in the search keeps display 173 from matching a line that ends in
        // X1730.
        const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(n);
        if (QFileInfo::exists(QString::fromLatin1(name)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || sockets.contains(name + '\n'))
            continue;
        // A forwarded display (ssh -X) listens on TCP port 6000 + n.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Display 173 would listen on port 6173. A connection that succeeds means the number is
        // taken.
        address.sin_port = htons(uint16_t(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!listening)
            return n;
    }
    // All numbers from 173 to 399 were in use; callers test for a negative result.
    return -1;
}

// A Unix socket file nobody listens on any more, as a compositor that has
// gone leaves it behind.
bool leaveStaleSocket(const QString& path)
{
    sockaddr_un address{};
    const QByteArray name = QFile::encodeName(path);
    // One byte must remain for the closing zero, so with the 108 bytes Linux gives sun_path a name
    // of 107 fits and one of 108 is refused. The zeroed address supplies that byte.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The file must not exist yet, since bind refuses an existing path; this can be called once
    // for a path. Closing the socket leaves the file behind, and a later connect to it is refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// An X server that admits only the holder of its cookie, as the desktop
// user's is when sudo leaves the X authority behind.
struct GuardedXServer
{
    // Writes the cookie, starts the server and waits for its display number, in that order,
    // because the server gets the cookie file on its command line. When a step fails, failure is
    // set and display stays empty, so users must test failure first.
    explicit GuardedXServer(const QString& folder)
    {
        cookieFile = folder + QStringLiteral("/server-cookie");
        QByteArray cookie;
        for (int i = 0; i < 16; ++i)
            cookie.append(char(std::rand() & 0xff));
        // The server picks its own display number, which is :0 only on an
        // idle machine: the cookie is written for any display (the wild
        // family, no address, no number), so the holder always finds it.
        QProcess xauth;
        xauth.start(QStringLiteral("xauth"),
                    {QStringLiteral("-f"), cookieFile, QStringLiteral("nmerge"), QStringLiteral("-")});
        // One line in xauth's numeric form: the family, then each part behind its length in
        // hexadecimal. The address and the number have length 0; 0012 is 18, the length of the
        // protocol name; 0010 is 16, the number of cookie bytes.
        xauth.write("ffff 0000  0000  0012 " + QByteArray("MIT-MAGIC-COOKIE-1").toHex() + " 0010 " + cookie.toHex() +
                    "\n");
        // xauth reads its input to the end, so it would not finish while the channel stayed open.
        xauth.closeWriteChannel();
        if (!xauth.waitForFinished(30000) || xauth.exitCode() != 0) {
            failure = QStringLiteral("xauth could not write a cookie: ") + xauth.errorString() +
                      QString::fromUtf8(xauth.readAllStandardError());
            return;
        }
        // The server names its display on the descriptor once it takes
        // clients, or exits; however long a loaded machine takes, ctest's
        // timeout catching one that hangs. Without -noreset it starts over
        // each time its last client leaves, and refuses the next probe while
        // it does.
        server.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"), cookieFile,
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server.waitForStarted(-1)) {
            failure = QStringLiteral("Xvfb did not start: ") + server.errorString();
            return;
        }
        // The number may arrive in pieces, so it is collected up to its newline. If the server
        // exits first, waitForReadyRead returns false, the text is no number and the failure below
        // reports what the server said.
        QByteArray said;
        while (!said.contains('\n') && server.waitForReadyRead(-1))
            said += server.readAllStandardOutput();
        bool ok = false;
        const int number = said.trimmed().toInt(&ok);
        if (!ok) {
            failure = QStringLiteral("Xvfb named no display: ") + QString::fromUtf8(server.readAllStandardError());
            return;
        }
        // The server's "1" and newline become the display name ":1".
        display = QStringLiteral(":%1").arg(number);
    }
    ~GuardedXServer()
    {
        // Asks the server to end, which lets it remove its socket and lock file, and forces it
        // after ten seconds. On a server that was not started these calls do nothing.
        server.terminate();
        if (!server.waitForFinished(10000))
            server.kill();
        server.waitForFinished();
    }
    // Serves both sides: the server checks clients against it, and a client that names it in
    // XAUTHORITY is admitted.
    QString cookieFile;
    QString display;
    QString failure;
    QProcess server;
};

// Each display the programs can find but not use, and the two offscreen
// platforms, where nobody sees a window.
struct DisplayCase
{
    QString what;
    // May hold the name QT_PLATFORM_ARGUMENT, which is no real variable: caseEnvironment turns it
    // into a command-line argument.
    QList<QPair<QString, QString>> environment;
};

// Call once for each sandbox, since the stale socket cannot be made twice at one path. The guarded
// server must be running and must outlive the cases that name its display.
QList<DisplayCase> unusableDisplays(const SetupSandbox& s, const GuardedXServer& guarded)
{
    // With 173 the dead local display is ":173" and the ended forward "localhost:173.0", which a
    // client tries on TCP port 6173.
    const int n = unusedDisplayNumber();
    EXPECT_GE(n, 0) << "no free X display number";
    // The same folder that environmentFor sets as XDG_RUNTIME_DIR. The name wayland-gone in the
    // cases is relative, so the socket has to lie here to be found.
    const QString runtime = s.dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    EXPECT_TRUE(leaveStaleSocket(runtime + QStringLiteral("/wayland-gone")));
    const QString env = QStringLiteral("QT_QPA_PLATFORM");
    return {
        {QStringLiteral("no display at all"), {}},
        {QStringLiteral("DISPLAY names a server that is not running"), {{"DISPLAY", QStringLiteral(":%1").arg(n)}}},
        {QStringLiteral("DISPLAY of an ssh -X forward that has ended"),
         {{"DISPLAY", QStringLiteral("localhost:%1.0").arg(n)}}},
        {QStringLiteral("DISPLAY is not a display name"), {{"DISPLAY", QStringLiteral("nowhere")}}},
        {QStringLiteral("a running server that refuses us (no X authority)"),
         {{"DISPLAY", guarded.display}, {"XAUTHORITY", s.dir.path() + QStringLiteral("/no-such-authority")}}},
        {QStringLiteral("QT_QPA_PLATFORM=xcb without DISPLAY"), {{env, QStringLiteral("xcb")}}},
        {QStringLiteral("a Wayland name that does not exist"),
         {{env, QStringLiteral("wayland")}, {"WAYLAND_DISPLAY", QStringLiteral("wayland-nothing")}}},
        {QStringLiteral("a Wayland socket its compositor left behind"),
         {{env, QStringLiteral("wayland")}, {"WAYLAND_DISPLAY", QStringLiteral("wayland-gone")}}},
        {QStringLiteral("a Wayland session with a dead name falls back to a dead X display"),
         {{"XDG_SESSION_TYPE", QStringLiteral("wayland")},
          {"WAYLAND_DISPLAY", QStringLiteral("wayland-gone")},
          {"DISPLAY", QStringLiteral(":%1").arg(n)}}},
        {QStringLiteral("QT_QPA_PLATFORM=offscreen"), {{env, QStringLiteral("offscreen")}}},
        {QStringLiteral("QT_QPA_PLATFORM=minimal"), {{env, QStringLiteral("minimal")}}},
        // Both plug-ins abort the process when their device does not open.
        {QStringLiteral("QT_QPA_PLATFORM=linuxfb without a frame buffer"),
         {{env, QStringLiteral("linuxfb:fb=%1/no-fb").arg(s.dir.path())}}},
        {QStringLiteral("QT_QPA_PLATFORM=eglfs without a device"),
         {{env, QStringLiteral("eglfs")}, {"QT_QPA_EGLFS_FB", s.dir.path() + QStringLiteral("/no-fb")}}},
        {QStringLiteral("-platform offscreen on the command line"),
         {{"QT_PLATFORM_ARGUMENT", QStringLiteral("offscreen")}}},
    };
}

// The case's environment, and the -platform argument it asks for.
QProcessEnvironment caseEnvironment(const SetupSandbox& s, const DisplayCase& c, const char* lang,
                                    QStringList* arguments)
{
    // Real variables go on to environmentFor as its extras, while the -platform option is added at
    // the end of the arguments the caller passed in.
    QList<QPair<QString, QString>> variables;
    for (const auto& v : c.environment) {
        if (v.first == QLatin1String("QT_PLATFORM_ARGUMENT"))
            *arguments += {QStringLiteral("-platform"), v.second};
        else
            variables.append(v);
    }
    return environmentFor(s, lang, variables);
}

QString runTrace(const ProgramRun& run)
{
    return run.failure + QLatin1Char('\n') + run.output;
}

// The command the uninstaller's hint names, taken from its output in
// either language: the program, quoted for the shell where it must be,
// --yes and the root.
QString hintedCommand(const QString& output)
{
    // The first form takes a path in single quotes, which the blank in the folder "Lumetra 6"
    // makes necessary; the second takes an unquoted one. The program's name in front of a message
    // does not match, because a colon follows it and not " --yes". Without a match the result is
    // empty.
    const QRegularExpression hint(
        QStringLiteral("((?:'[^']*/lumetra-uninstall'|\\S*lumetra-uninstall) --yes(?: --root (?:'[^']*'|\\S+))?)"));
    return hint.match(output).captured(1);
}

// None runs with the null device as input, Answers on a pseudo-terminal that types the case's
// answer.
enum Terminal { None, Answers };

// The uninstaller of an installed product with no display: cases of one
// kind of terminal.
void checkUninstaller(Terminal kind)
{
    struct Case
    {
        const char* what;
        const char* lang;
        Terminal terminal;
        QByteArray answer;
        int exitCode;
        // Needed beside the exit code, because a refused question also ends with 0.
        bool removed;
        // What the user reads, in the language of the environment.
        QStringList shown;
    };
    const QString question = QStringLiteral("Are you sure you want to uninstall Lumetra 6? [y/N] ");
    const QString questionJa = QStringLiteral("Lumetra 6 をアンインストールしてもよろしいですか? [y/N] ");
    // Code 2 means that nobody could be asked; 0 means that the question was answered, whether
    // with yes or no. Enter alone counts as no, as the capital N in the prompt says, and both
    // "yes" and "Y" count as yes.
    const QList<Case> cases{
        {"no terminal",
         "C.UTF-8",
         None,
         {},
         2,
         false,
         {QStringLiteral("lumetra-uninstall: There is no display to ask on and no terminal to ask in. ")}},
        {"no terminal, Japanese",
         "ja_JP.UTF-8",
         None,
         {},
         2,
         false,
         {QStringLiteral(" を実行すると、確認なしで削除します。")}},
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
        if (c.terminal != kind)
            continue;
        SCOPED_TRACE(c.what);
        // A new installation for each case, because a yes removes the product.
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        ASSERT_TRUE(s.install());
        const QString uninstaller = s.programFolder() + QStringLiteral("/lumetra-uninstall");
        ASSERT_TRUE(QFileInfo(uninstaller).isExecutable());
        // Taken after the installation and before the run, so any difference later comes from the
        // uninstaller.
        const auto installed = Snapshot(s.root());
        // Without --root the uninstaller would not be told to work in the sandbox.
        const QStringList arguments{QStringLiteral("--root"), s.root()};
        const QProcessEnvironment environment = environmentFor(s, c.lang);
        const ProgramRun run = c.terminal == None ? runWithoutTerminal(uninstaller, arguments, environment)
                                                  : runOnTerminal(uninstaller, arguments, environment, c.answer);
        EXPECT_TRUE(run.exited) << qPrintable(runTrace(run));
        // The remaining checks would just repeat the failure when the program was killed or hung.
        if (!run.exited)
            continue;
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.output);
        // Words of the message Qt prints when it cannot start a platform plug-in.
        EXPECT_FALSE(run.output.contains(QStringLiteral("platform plugin"))) << qPrintable(run.output);
        for (const QString& text : c.shown)
            EXPECT_TRUE(run.output.contains(text)) << qPrintable(text) << "\n" << qPrintable(run.output);
        if (c.removed) {
            EXPECT_FALSE(QFileInfo::exists(s.programFolder()));
            // Removal must reach the host's plug-in folder as well, not just the program's own
            // folder.
            EXPECT_FALSE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow")));
            continue;
        }
        EXPECT_EQ(Snapshot(s.root()), installed);
        // A hint is printed only when there was no terminal to ask on.
        if (c.terminal != None)
            continue;
        // The hint names the root this run was given, as the registered
        // command does; run as a shell reads it, it removes the product.
        const QString command = hintedCommand(run.output);
        ASSERT_FALSE(command.isEmpty()) << qPrintable(run.output);
        EXPECT_TRUE(command.contains(QStringLiteral(" --yes"))) << qPrintable(command);
        EXPECT_TRUE(command.contains(QStringLiteral(" --root "))) << qPrintable(command);
        // The shell undoes the quotes, so this also proves that the hint works when pasted, with
        // the blank in the path.
        const ProgramRun hinted =
            runWithoutTerminal(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, environmentFor(s, c.lang));
        EXPECT_TRUE(hinted.exited && hinted.exitCode == 0) << qPrintable(command) << "\n"
                                                           << qPrintable(runTrace(hinted));
        EXPECT_FALSE(QFileInfo::exists(s.programFolder())) << qPrintable(command);
        EXPECT_FALSE(QFileInfo::exists(s.hostPlugins() + QStringLiteral("/Quarrow"))) << qPrintable(command);
    }
}

TEST(WithoutDisplayTest, TheUninstallerWithoutATerminalSaysHowToGoOn)
{
    checkUninstaller(None);
}

TEST(WithoutDisplayTest, TheUninstallerAsksOnTheTerminal)
{
    const QString noTerminal = noPseudoTerminal();
    if (!noTerminal.isEmpty())
        GTEST_SKIP() << qPrintable(noTerminal);
    // Left to this test alone, so a machine without pseudo-terminals still runs the cases that
    // need none.
    checkUninstaller(Answers);
}

// Every display that cannot be used, with and without a terminal: the
// uninstaller asks on the terminal when it has one (answered no here) and
// says how to go on when it has none; the installer says how to install
// without its window. Nothing is changed, and nothing aborts.
void checkUnusableDisplays(bool onTerminal)
{
    // One installation serves all cases, since none of them may change it. The comparison at the
    // end of each case names the first one that does.
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    ASSERT_TRUE(s.install());
    const QString uninstaller = s.programFolder() + QStringLiteral("/lumetra-uninstall");
    ASSERT_TRUE(QFileInfo(uninstaller).isExecutable());
    // Declared after the sandbox, so the server is stopped before the folder with its cookie file
    // is removed. The file lies beside the root and stays out of the snapshots.
    const GuardedXServer guarded(s.dir.path());
    ASSERT_TRUE(guarded.failure.isEmpty()) << qPrintable(guarded.failure);
    const auto installed = Snapshot(s.root());
    const QString question = QStringLiteral("Are you sure you want to uninstall Lumetra 6? [y/N] ");
    const QString noOneToAsk = QStringLiteral("lumetra-uninstall: There is no display to ask on and no terminal");
    const QString noWindow = QStringLiteral("lumetra-setup: There is no display for the installer's window.");
    for (const DisplayCase& c : unusableDisplays(s, guarded)) {
        SCOPED_TRACE(qPrintable(c.what));
        struct Program
        {
            QString path;
            QStringList arguments;
            int exitCode;
            QString shown;
        };
        // The uninstaller depends on the terminal: answered no it ends with 0, unable to ask it
        // ends with 2. The installer is expected to end with 2 and the same message either way.
        const Program programs[] = {
            {uninstaller, {QStringLiteral("--root"), s.root()}, onTerminal ? 0 : 2, onTerminal ? question : noOneToAsk},
            {QStringLiteral(LUMETRA_SETUP_PROGRAM),
             {QStringLiteral("--root"), s.root(), QStringLiteral("--payload"), FixturePayload()},
             2,
             noWindow},
        };
        for (const Program& p : programs) {
            SCOPED_TRACE(qPrintable(QFileInfo(p.path).fileName()));
            // A copy, since caseEnvironment may add -platform to it.
            QStringList arguments = p.arguments;
            const QProcessEnvironment environment = caseEnvironment(s, c, "C.UTF-8", &arguments);
            // The answer no keeps the product installed for the cases that follow.
            const ProgramRun run = onTerminal ? runOnTerminal(p.path, arguments, environment, "n\n")
                                              : runWithoutTerminal(p.path, arguments, environment);
            EXPECT_TRUE(run.exited) << qPrintable(runTrace(run));
            EXPECT_EQ(run.exitCode, p.exitCode) << qPrintable(runTrace(run));
            EXPECT_TRUE(run.output.contains(p.shown)) << qPrintable(p.shown) << "\n" << qPrintable(run.output);
            EXPECT_FALSE(run.output.contains(QStringLiteral("platform plugin"))) << qPrintable(run.output);
        }
        EXPECT_EQ(Snapshot(s.root()), installed);
    }
}

TEST(WithoutDisplayTest, ADisplayThatCannotBeUsedCountsAsNone)
{
    checkUnusableDisplays(false);
}

TEST(WithoutDisplayTest, ADisplayThatCannotBeUsedCountsAsNoneOnATerminal)
{
    const QString noTerminal = noPseudoTerminal();
    if (!noTerminal.isEmpty())
        GTEST_SKIP() << qPrintable(noTerminal);
    // The same cases as without a terminal; just the uninstaller's expected text and exit code
    // differ.
    checkUnusableDisplays(true);
}

} // namespace

namespace {

TEST(WithoutDisplayTest, TheInstallerWithoutACommandSaysHowToInstall)
{
    // The hint's command sits between these texts.
    struct Case
    {
        const char* lang;
        // Together they frame the command, which lets the test cut it out without knowing how its
        // paths are quoted.
        QString before, after;
    };
    const Case cases[] = {
        {"C.UTF-8", QStringLiteral("lumetra-setup: There is no display for the installer's window. "),
         QStringLiteral(" installs without it.\nUsage: lumetra-setup")},
        {"ja_JP.UTF-8", QStringLiteral("表示する画面がありません。"),
         QStringLiteral(" を実行すると、ウィンドウなしでインストールします。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        SetupSandbox s;
        s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
        const auto before = Snapshot(s.root());
        // With --no-detected-hosts on the line as well, the hint has to carry on options and not
        // just folders that the run was given.
        const ProgramRun run = runWithoutTerminal(QStringLiteral(LUMETRA_SETUP_PROGRAM),
                                                  {QStringLiteral("--root"), s.root(), QStringLiteral("--payload"),
                                                   FixturePayload(), QStringLiteral("--no-detected-hosts")},
                                                  environmentFor(s, c.lang));
        ASSERT_TRUE(run.exited) << qPrintable(runTrace(run));
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.output);
        // Saying how to install must not create anything, not even part of the program's folder.
        EXPECT_EQ(Snapshot(s.root()), before);
        const int start = run.output.indexOf(c.before);
        const int end = run.output.indexOf(c.after);
        // end > start also rules out a closing text that stands before the opening one.
        ASSERT_TRUE(start >= 0 && end > start) << qPrintable(run.output);
        // The English opening text is 63 characters long. If it starts at 0 and the closing text
        // at 200, the command is the 137 characters from position 63.
        const QString command = run.output.mid(start + c.before.size(), end - start - c.before.size());
        // Run as a shell reads it, it installs where this run was asked to.
        const ProgramRun hinted =
            runWithoutTerminal(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, environmentFor(s, c.lang));
        EXPECT_TRUE(hinted.exited && hinted.exitCode == 0) << qPrintable(command) << "\n"
                                                           << qPrintable(runTrace(hinted));
        // Found under the sandbox's root only if the hinted command carried the --root of the
        // first run.
        EXPECT_TRUE(QFileInfo(s.programFolder() + QStringLiteral("/Quarrow Lumetra 6")).isExecutable())
            << qPrintable(command);
    }
}

// A wrong argument is named as such, display or none; the toolkit's own
// options are no wrong arguments.
TEST(WithoutDisplayTest, TheUninstallerNamesAnOptionItDoesNotKnow)
{
    SetupSandbox s;
    s.seedHost(QStringLiteral("60.0"), s.hostPlugins());
    ASSERT_TRUE(s.install());
    const auto installed = Snapshot(s.root());
    const QString uninstaller = s.programFolder() + QStringLiteral("/lumetra-uninstall");
    // The second list puts a valid product name first, so the unknown option must be found behind
    // it too.
    for (const QStringList& extra : {QStringList{QStringLiteral("--bogus")},
                                     QStringList{QStringLiteral("Lumetra 6"), QStringLiteral("--bogus")}}) {
        SCOPED_TRACE(qPrintable(extra.join(QLatin1Char(' '))));
        // --yes is given, so only the refusal of the argument stands between this run and a
        // removal.
        const ProgramRun run = runWithoutTerminal(
            uninstaller, QStringList{QStringLiteral("--root"), s.root(), QStringLiteral("--yes")} + extra,
            environmentFor(s, "C.UTF-8"));
        ASSERT_TRUE(run.exited) << qPrintable(runTrace(run));
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.output);
        // The text spans a line end, which works here because the output comes through a pipe and
        // not a terminal.
        EXPECT_TRUE(run.output.contains(QStringLiteral("lumetra-uninstall: Unknown argument \"--bogus\"\nUsage:")))
            << qPrintable(run.output);
        EXPECT_EQ(Snapshot(s.root()), installed);
    }
}

TEST(WithoutDisplayTest, AWrongArgumentIsNamedBeforeTheDisplay)
{
    SetupSandbox s;
    const auto before = Snapshot(s.root());
    struct Case
    {
        QStringList arguments;
        QString shown;
    };
    // The second case ends before the folder that --root needs. The third shows that -platform and
    // its value are passed over and the word after them is still checked. In the last one the
    // toolkit's options are all there is, so the program gets as far as the display, and offscreen
    // counts as none.
    const Case cases[] = {
        {{QStringLiteral("--bogus")}, QStringLiteral("lumetra-setup: Unknown argument \"--bogus\"\nUsage:")},
        {{QStringLiteral("--root")}, QStringLiteral("lumetra-setup: --root needs a folder\nUsage:")},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")},
         QStringLiteral("lumetra-setup: Unknown argument \"--bogus\"\nUsage:")},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-style"), QStringLiteral("fusion")},
         QStringLiteral("lumetra-setup: There is no display for the installer's window.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(QLatin1Char(' '))));
        const ProgramRun run =
            runWithoutTerminal(QStringLiteral(LUMETRA_SETUP_PROGRAM), c.arguments, environmentFor(s, "C.UTF-8"));
        ASSERT_TRUE(run.exited) << qPrintable(runTrace(run));
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(c.shown)) << qPrintable(run.output);
        // When an argument is at fault, the missing display must not be mentioned as well.
        EXPECT_FALSE(run.output.contains(QStringLiteral("There is no display")) &&
                     !c.shown.contains(QStringLiteral("There is no display")))
            << qPrintable(run.output);
    }
    // The home lies in this root, so files left there by one of the runs would show.
    EXPECT_EQ(Snapshot(s.root()), before);
}

} // namespace

namespace {

// Sets environment variables for the test's lifetime, as they were after.
struct EnvironmentGuard
{
    ~EnvironmentGuard()
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            // null stands for a variable that was not set, which differs from one set to an empty
            // text.
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    void set(const QByteArray& name, const QString& value)
    {
        // Only the first call for a name saves its value; a later one would save what this guard
        // itself had set.
        if (!saved.contains(name))
            saved.insert(name, qEnvironmentVariableIsSet(name.constData()) ? qgetenv(name.constData()) : QByteArray());
        // A null text removes the variable, which is how the cases below express "unset".
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), QFile::encodeName(value));
    }
    QMap<QByteArray, QByteArray> saved;
};

// A Unix socket that takes connections, as a compositor's does.
struct ListeningSocket
{
    explicit ListeningSocket(const QString& path)
    {
        sockaddr_un address{};
        const QByteArray name = QFile::encodeName(path);
        address.sun_family = AF_UNIX;
        // At most 107 of the 108 bytes are filled, so the closing zero from the initialisation
        // stays in place.
        std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Nothing accepts the connections; a client's connect succeeds once it is in the queue,
        // which is asked to hold 8. Connections stay queued while the object lives, so many more
        // probes of one socket would need a longer queue.
        listening = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0;
    }
    // Closing leaves the socket file behind; it goes with the temporary folder.
    ~ListeningSocket() { ::close(fd); }
    int fd = -1;
    bool listening = false;
};

// The probe itself, in this process: which platform Qt would take, and
// whether its display answers.
TEST(WithoutDisplayTest, TheProbeOpensTheDisplayQtWouldTake)
{
    QTemporaryDir dir;
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    ListeningSocket live(runtime + QStringLiteral("/wayland-live"));
    ASSERT_TRUE(live.listening);
    ASSERT_TRUE(leaveStaleSocket(runtime + QStringLiteral("/wayland-gone")));
    // A Wayland platform plug-in where QT_PLUGIN_PATH points; Debian ships
    // the real one in a package of its own.
    const QString plugins = dir.path() + QStringLiteral("/plugins");
    // The file holds plain text and could not be loaded. The Wayland cases that expect true with
    // it show that the probe goes by the file being there.
    WriteText(plugins + QStringLiteral("/platforms/libqwayland-generic.so"), "stand-in");
    const GuardedXServer x(dir.path());
    ASSERT_TRUE(x.failure.isEmpty()) << qPrintable(x.failure);
    // Looked up after the server has started, so that the server's own display number is already
    // taken and cannot be chosen as the dead one.
    const int dead = unusedDisplayNumber();
    ASSERT_GE(dead, 0);

    // A null text, which EnvironmentGuard::set turns into a removed variable.
    const QString none; // unset
    const QString runtimeSet = runtime;
    struct Case
    {
        const char* what;
        QStringList arguments;
        // Filled by position, in the order in which the loop sets the variables, from
        // QT_QPA_PLATFORM to QT_PLUGIN_PATH. Two values swapped in a case still compile and would
        // test something else.
        QString platform, display, xauthority, session, desktop, wayland, xdgRuntime, pluginPath;
        bool expected;
    };
    const QString deadX = QStringLiteral(":%1").arg(dead);
    const QString cookie = x.cookieFile;
    // No file has this name, so a client finds no cookie and the server refuses it.
    const QString nowhere = dir.path() + QStringLiteral("/no-authority");
    // Options beat variables: with DISPLAY dead, -display with the live server gives true. A
    // platform list is tried from the left: "wayland;xcb" passes the stale socket and takes the
    // live X display, while "offscreen;xcb" stops at offscreen, which opens but shows nothing.
    // Under GNOME a Wayland session stays on X, so a dead X display gives false although the
    // Wayland socket is live.
    const QList<Case> cases{
        {"nothing set", {}, none, none, none, none, none, none, none, none, false},
        {"X with its cookie", {}, none, x.display, cookie, none, none, none, none, none, true},
        {"X without its cookie", {}, none, x.display, nowhere, none, none, none, none, none, false},
        {"xcb named, X with its cookie", {}, "xcb", x.display, cookie, none, none, none, none, none, true},
        {"-display names the live server",
         {"lumetra-setup", "-display", x.display},
         none,
         deadX,
         cookie,
         none,
         none,
         none,
         none,
         none,
         true},
        {"-display names a dead one",
         {"lumetra-setup", "-display", deadX},
         none,
         x.display,
         cookie,
         none,
         none,
         none,
         none,
         none,
         false},
        {"a dead X display", {}, none, deadX, cookie, none, none, none, none, none, false},
        {"offscreen with a live X", {}, "offscreen", x.display, cookie, none, none, none, none, none, false},
        {"minimal with a live X", {}, "minimal", x.display, cookie, none, none, none, none, none, false},
        {"-platform offscreen over xcb",
         {"lumetra-setup", "-platform", "offscreen"},
         "xcb",
         x.display,
         cookie,
         none,
         none,
         none,
         none,
         none,
         false},
        {"-platform xcb over offscreen",
         {"lumetra-setup", "-platform", "xcb"},
         "offscreen",
         x.display,
         cookie,
         none,
         none,
         none,
         none,
         none,
         true},
        {"a list: offscreen first", {}, "offscreen;xcb", x.display, cookie, none, none, none, none, none, false},
        {"a list: a dead Wayland, then X",
         {},
         "wayland;xcb",
         x.display,
         cookie,
         none,
         none,
         "wayland-gone",
         runtimeSet,
         plugins,
         true},
        {"a list: both dead", {}, "wayland;xcb", deadX, cookie, none, none, "wayland-gone", runtimeSet, plugins, false},
        {"a live Wayland", {}, "wayland", none, none, none, none, "wayland-live", runtimeSet, plugins, true},
        {"a live Wayland by its path",
         {},
         "wayland",
         none,
         none,
         none,
         none,
         runtime + "/wayland-live",
         none,
         plugins,
         true},
        {"a live Wayland without a runtime folder",
         {},
         "wayland",
         none,
         none,
         none,
         none,
         "wayland-live",
         none,
         plugins,
         false},
        {"a stale Wayland socket", {}, "wayland", none, none, none, none, "wayland-gone", runtimeSet, plugins, false},
        {"a Wayland name that does not exist",
         {},
         "wayland",
         none,
         none,
         none,
         none,
         "wayland-nothing",
         runtimeSet,
         plugins,
         false},
        {"a Wayland session", {}, none, none, none, "wayland", none, "wayland-live", runtimeSet, plugins, true},
        {"a Wayland session under GNOME stays on X",
         {},
         none,
         deadX,
         cookie,
         "wayland",
         "ubuntu:GNOME",
         "wayland-live",
         runtimeSet,
         plugins,
         false},
        {"an X session ignores Wayland", {}, none, none, none, "x11", none, "wayland-live", runtimeSet, plugins, false},
        {"a screen of its own", {}, "vnc", none, none, none, none, none, none, none, true},
        // The frame buffer decides: one that opens is taken.
        {"linuxfb with its device", {}, "linuxfb:fb=/dev/null", none, none, none, none, none, none, none, true},
        {"linuxfb without its device",
         {},
         "linuxfb:fb=/nonexistent/fb0",
         none,
         none,
         none,
         none,
         none,
         none,
         none,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so one case's variables are undone before the next.
        EnvironmentGuard environment;
        environment.set("QT_QPA_PLATFORM", c.platform);
        environment.set("DISPLAY", c.display);
        environment.set("XAUTHORITY", c.xauthority);
        environment.set("XDG_SESSION_TYPE", c.session);
        environment.set("XDG_CURRENT_DESKTOP", c.desktop);
        // This and the other variables set to none are not varied by the cases, but a value from
        // the session running the tests could change the outcome.
        environment.set("XDG_SESSION_DESKTOP", none);
        environment.set("WAYLAND_DISPLAY", c.wayland);
        environment.set("WAYLAND_SOCKET", none);
        environment.set("XDG_RUNTIME_DIR", c.xdgRuntime);
        environment.set("QT_PLUGIN_PATH", c.pluginPath);
        environment.set("QT_QPA_PLATFORM_PLUGIN_PATH", none);
        EXPECT_EQ(SystemUtilities::HasDisplay(c.arguments), c.expected);
    }
    // Without the Wayland plug-in Qt cannot take a live Wayland display.
    if (QDir(QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
            .entryList({QStringLiteral("libqwayland*.so")})
            .isEmpty()) {
        // The socket is still listening and its name and folder are right, so the absent plug-in
        // is the one reason left for false. On a machine where Qt's own folder has the plug-in,
        // this part is left out.
        EnvironmentGuard environment;
        environment.set("QT_QPA_PLATFORM", QStringLiteral("wayland"));
        environment.set("WAYLAND_DISPLAY", QStringLiteral("wayland-live"));
        environment.set("XDG_RUNTIME_DIR", runtime);
        environment.set("QT_PLUGIN_PATH", none);
        environment.set("QT_QPA_PLATFORM_PLUGIN_PATH", none);
        EXPECT_FALSE(SystemUtilities::HasDisplay());
    }
}

TEST(WithoutDisplayTest, TheToolkitsOptionsAreNotTheProgramsArguments)
{
    struct Case
    {
        QStringList given;
        QStringList own;
    };
    // An option takes the next word as its value unless it is joined by "=" or, like -reverse, has
    // none. In the third case "-style=fusion", "-reverse", "-display" and ":0" go, which leaves
    // two of six words. Two dashes work like one, and a -platform at the very end is removed
    // although no value follows.
    const Case cases[] = {
        {{"lumetra-setup", "-platform", "offscreen", "install"}, {"lumetra-setup", "install"}},
        {{"lumetra-setup", "--platform", "xcb", "--root", "/r"}, {"lumetra-setup", "--root", "/r"}},
        {{"lumetra-setup", "-style=fusion", "-reverse", "-display", ":0", "--no-desktop"},
         {"lumetra-setup", "--no-desktop"}},
        {{"lumetra-uninstall", "--yes", "Lumetra 6"}, {"lumetra-uninstall", "--yes", "Lumetra 6"}},
        // The program's own name is never an option, whatever it is called.
        {{"-platform", "--root", "/r"}, {"-platform", "--root", "/r"}},
        {{"lumetra-setup", "--bogus", "-platform"}, {"lumetra-setup", "--bogus"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemUtilities::WithoutToolkitOptions(c.given), c.own) << qPrintable(c.given.join(' '));
}

} // namespace
