/*
 * Wraps the Linux calls the setup needs for processes, files, folders, tools, web pages and
 * signals. File and folder failures travel as an errno value or as false with an optional text,
 * and SystemErrorText puts an errno into words. The signal functions share one flag and have an
 * order: StopOnSignals before the work, StopSignal asked during it, ResumeSignals after it.
 */
#include "setup/engine/SystemUtilities.h"

#include "base/qt/AtomicFileReplacer.h"
#include "base/qt/SystemError.h"
#include "setup/engine/SetupStrings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SystemUtilities {

namespace {

// Takes either kind of slash, so Windows paths work too. Without a slash the index is -1 and
// mid(0) returns the whole text; a path that ends in a slash gives "".
QString fileNamePart(const QString& path)
{
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace

// Compares file names only, case included, so a program of the same name in another folder counts
// as running.
bool IsProcessRunning(const QString& pathOrName)
{
    const QString name = fileNamePart(pathOrName);
    if (name.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        // The link is empty for a process that has ended or that this user may not inspect. The
        // command line below is the second chance, and it also names a program that runs through a
        // loader.
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty() && fileNamePart(exe) == name)
            return true;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray all = cmdline.read(4096);
            const QByteArray first = all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0'));
            if (!first.isEmpty() && fileNamePart(QString::fromLocal8Bit(first)) == name)
                return true;
        }
    }
    return false;
}

QString SystemErrorText(int code)
{
    // The cast shows a negative code as its 32 bits: 28 gives 0x0000001c and -1 gives 0xffffffff.
    const QString hex = QStringLiteral("0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
    // The program's own words, in the setup's language.
    const QString message = code > 0 && code < 4096 ? describeSystemError(code, SetupStrings::SystemReason) : QString();
    if (message.isEmpty() || message.startsWith(QLatin1String("Unknown error")))
        return QStringLiteral("Error # %1 (%2)").arg(code).arg(hex);
    return QStringLiteral("%1 (Error # %2 = %3)").arg(message).arg(code).arg(hex);
}

QString TrimWhitespace(const QString& text)
{
    auto isSpace = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\v') ||
               c == QLatin1Char('\f') || c == QLatin1Char('\r');
    };
    int end = text.size();
    while (end > 0 && isSpace(text.at(end - 1)))
        --end;
    // NULs go after the trailing white space, so white space in front of them stays: "a\0 "
    // becomes "a", but "a \0" becomes "a ".
    while (end > 0 && text.at(end - 1) == QChar(0))
        --end;
    int start = 0;
    while (start < end && isSpace(text.at(start)))
        ++start;
    return text.mid(start, end - start);
}

QList<QByteArray> ReadLogLines(const QString& path)
{
    QList<QByteArray> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Drops empty lines and also lines of a single byte.
        if (line.size() > 1)
            lines.append(line);
    }
    return lines;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, int mode)
{
    // Every write is checked and the file synced before it replaces the old
    // one: a full disk leaves the old content, never an empty file.
    AtomicFileReplacer replacer(path);
    if (replacer.open() && replacer.write(bytes.constData(), bytes.size()) && replacer.commit()) {
        // The mode is set after the replacement, so when chmod fails the new content is already in
        // place although the result is false. A negative mode skips this step.
        if (mode < 0 || ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0)
            return true;
        if (error)
            *error = LoadResString(IdsCannotWrite).arg(path, SystemErrorText(errno));
        return false;
    }
    if (error)
        *error = CannotWriteText(path, replacer);
    return false;
}

QString CannotWriteText(const QString& path, const AtomicFileReplacer& replacer)
{
    const QString reason =
        replacer.systemError() != 0 ? SystemErrorText(replacer.systemError()) : replacer.errorString();
    return LoadResString(IdsCannotWrite).arg(path, reason);
}

namespace {

// The tools write the machine's shared databases (the MIME database, the
// desktop-entry cache, packages): they get the modes a package gives,
// whatever umask the setup was started with.
class PackageModeProcess : public QProcess
{
protected:
    // Runs in the child before the tool starts, so the setup's own umask stays as it is. A file
    // the tool creates with 0666 gets 0644.
    void setupChildProcess() override { ::umask(022); }
};

} // namespace

ToolResult RunTool(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    ToolResult result;
    PackageModeProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return result;
    result.started = true;
    // After a timeout the result has started set but no output or exit code from the tool. The
    // short second wait collects the killed process.
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.output = process.readAll();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool OpenUrlAsDesktopUser(const QString& url, QString* error)
{
    const QString address = TrimWhitespace(url);
    if (!(address.startsWith(QLatin1String("https://")) || address.startsWith(QLatin1String("http://")))) {
        if (error)
            *error = QStringLiteral("Not a web address: ") + address;
        return false;
    }
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::geteuid() == 0) {
        bool okUid = false;
        bool okGid = false;
        uid = uid_t(qEnvironmentVariable("SUDO_UID").toUInt(&okUid));
        gid = gid_t(qEnvironmentVariable("SUDO_GID").toUInt(&okGid));
        if (!okUid || !okGid || uid == 0) {
            // A browser must never run with the installer's raised rights.
            if (error)
                *error = QStringLiteral("No desktop user to open the address as");
            return false;
        }
    }
    // Converted before the fork, so the child needs no memory allocation for it.
    const QByteArray target = address.toUtf8();
    const pid_t child = ::fork();
    if (child < 0) {
        if (error)
            *error = SystemErrorText(errno);
        return false;
    }
    if (child == 0) {
        if (::geteuid() == 0) {
            // The order is fixed: once setuid has given up root, the groups could no longer be
            // changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        }
        // Detach, so the browser outlives the installer.
        if (::fork() != 0)
            ::_exit(0);
        ::setsid();
        ::execlp("xdg-open", "xdg-open", target.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only the first child is waited for, so true means the address was handed on, not that a
    // browser opened.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int ClearReadOnly(const QString& path)
{
    struct stat info
    { };
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return errno;
    // A link is left alone because chmod would follow it and change its target.
    if (S_ISLNK(info.st_mode) || (info.st_mode & S_IWUSR))
        return 0;
    return ::chmod(name.constData(), info.st_mode | S_IWUSR) == 0 ? 0 : errno;
}

int DeleteFileBounded(const QString& path, std::chrono::milliseconds limit)
{
    const QByteArray name = QFile::encodeName(path);
    // The result is ignored, as unlink decides by the folder's permissions and reports its own
    // error.
    ClearReadOnly(path);
    if (::unlink(name.constData()) != 0)
        return errno;
    struct stat info
    { };
    // Waits until the name is really gone. With a limit of 200 ms it sleeps four times and gives
    // ETIMEDOUT at the fifth look.
    for (auto waited = std::chrono::milliseconds(0); ::lstat(name.constData(), &info) == 0;
         waited += std::chrono::milliseconds(50)) {
        if (waited >= limit)
            return ETIMEDOUT;
        QThread::msleep(50);
    }
    return 0;
}

namespace {

// The type a signal handler may write. 0 means no signal; a later signal replaces an earlier one.
volatile sig_atomic_t g_stopSignal = 0;

void noteStopSignal(int signal)
{
    g_stopSignal = signal;
}

} // namespace

void StopOnSignals()
{
    struct sigaction action
    { };
    action.sa_handler = &noteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the writes in progress go on and are checked
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

int StopSignal()
{
    return int(g_stopSignal);
}

void ResumeSignals()
{
    // The default action comes back first; otherwise raise() would only set the flag again instead
    // of ending the process by that signal.
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::signal(signal, SIG_DFL);
    if (g_stopSignal != 0)
        ::raise(int(g_stopSignal));
}

} // namespace SystemUtilities

namespace {

// Makes one level, so the parent must exist. A name that is already there counts as success and
// keeps its mode.
int makeFolder(const QString& folder, int mode)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), mode < 0 ? 0777 : mode_t(mode)) != 0)
        return errno == EEXIST ? 0 : errno;
    // A mode given holds whatever the umask: every user runs a machine-wide
    // install, whatever the umask of the one who installed it.
    return mode < 0 || ::chmod(name.constData(), mode_t(mode)) == 0 ? 0 : errno;
}

} // namespace

int MakeProgramFolder(const QString& folder)
{
    return makeFolder(folder, 0755);
}

int MakeProgramFolders(const QString& folder, const std::function<void(const QString&)>& made)
{
    return MakeFolders(folder, 0755, made);
}

// Stops at the first failure and leaves the folders made so far; made() has been told of each, so
// the caller can record them.
int MakeFolders(const QString& folder, int mode, const std::function<void(const QString&)>& made)
{
    const QString clean = QDir::cleanPath(folder);
    QStringList missing;
    // Climbs to the first folder that exists. For /opt/a/b with only /opt there, missing becomes
    // /opt/a, /opt/a/b, parents first. The test inside ends the climb at a path that is its own
    // parent.
    for (QString f = clean; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        missing.prepend(f);
        if (f == QFileInfo(f).path())
            break;
    }
    for (const QString& f : missing) {
        const int r = makeFolder(f, mode);
        if (r != 0)
            return r;
        if (made)
            made(f);
    }
    // Catches a plain file or a dangling link under that name, which makeFolder accepts as
    // existing. An empty path ends here too, with ENOTDIR.
    return QFileInfo(clean).isDir() ? 0 : ENOTDIR;
}
