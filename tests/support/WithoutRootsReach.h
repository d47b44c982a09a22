#pragma once

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <functional>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `probe` where file modes hold, and gives back what it wrote. A user
// is held by them anyway; root reads and writes every file, so for root the
// probe runs in a child process in a user namespace of its own, where
// root's files belong to no one it is and its capabilities do not reach
// them. Where the system refuses the namespace the answer says so, and the
// test comparing it fails rather than passing unchecked.
inline QByteArray withoutRootsReach(const std::function<QByteArray()>& probe)
{
    if (::geteuid() != 0)
        return probe();
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray out =
            ::unshare(CLONE_NEWUSER) == 0 ? probe() : QByteArray("unshare: ") + QByteArray(std::strerror(errno));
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
