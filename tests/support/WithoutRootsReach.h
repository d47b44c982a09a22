#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>

#include <grp.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The unprivileged user root becomes to be held by file modes: nobody, on
// Debian and most systems.
constexpr uid_t kUnprivilegedId = 65534;

// A fresh folder of the test's own under /tmp, which every user may enter,
// removed with all it holds. The files a test hands to the unprivileged
// user go here: a clone or build under a private home (root's is 0700 on
// Debian), or a TMPDIR in one, is out of that user's reach, and a user
// namespace, the other way round file modes, is refused in a chroot and
// most containers.
class SharedTempFolder : public QTemporaryDir
{
public:
    explicit SharedTempFolder(const QString& tag)
        : QTemporaryDir(QStringLiteral("/tmp/lumetra-%1-XXXXXX").arg(tag))
    {
        if (isValid())
            ::chmod(QFile::encodeName(path()).constData(), 0755);
    }
    // A test may leave the folder read-only; its owner empties it anyway.
    ~SharedTempFolder()
    {
        if (isValid())
            ::chmod(QFile::encodeName(path()).constData(), 0700);
    }
};

// Makes this process the unprivileged user and group for good, with no
// other groups; whether the system allowed it.
inline bool becomeUnprivileged()
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0 &&
           ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) == 0;
}

// Whether the unprivileged user may search `folder` and every folder above
// it; asked of a child that becomes that user, so that ACLs and every rule
// of the system count.
inline bool unprivilegedUserReaches(const QByteArray& folder)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(becomeUnprivileged() && ::access(folder.constData(), X_OK) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `probe`, which works in `folder`, where file modes hold, and gives
// back what it wrote. A user is held by them anyway; root reads and writes
// every file, so for root the probe runs in a child process that becomes
// the unprivileged user, as root may anywhere, a chroot included. Where
// that user cannot reach `folder` (or the system keeps root from changing
// its identity), the child stays root in a user namespace of its own,
// where root's files belong to no one it is and its capabilities do not
// reach them. Where neither can be had the answer says why, and the test
// comparing it fails rather than passing unchecked.
inline QByteArray withoutRootsReach(const QString& folder, const std::function<QByteArray()>& probe)
{
    if (::geteuid() != 0)
        return probe();
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray path = QFile::encodeName(folder);
        QByteArray out;
        if (unprivilegedUserReaches(path) && becomeUnprivileged()) {
            out = probe();
        } else if (::unshare(CLONE_NEWUSER) == 0) {
            out = probe();
        } else {
            out = "user " + QByteArray::number(kUnprivilegedId) + " cannot reach " + path +
                  ", and unshare: " + QByteArray(std::strerror(errno));
        }
        for (qint64 done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof(buffer))) > 0;)
        out.append(buffer, int(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}
