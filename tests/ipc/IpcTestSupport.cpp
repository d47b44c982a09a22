/*
 * Starts the helper program as a test's second process and lists the named objects a link has in
 * the object folder. ChildProcess puts the helper's standard output on a pipe. Its readLine and
 * wait poll pipe and process against a monotonic deadline, and the destructor kills and reaps a
 * child that wait has not reaped. TestPluginEndpoint creates its own channel when constructed,
 * while the peer's is opened by a later call, since the other process must have created it first.
 */
#include "IpcTestSupport.h"

#include "ipc/core/IpcPlatform.h"
#include "ipc/core/ProxyChannel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string uniqueName(const std::string& tag)
{
    return tag + IpcPlatform::makeSessionName().substr(0, 10);
}

std::vector<std::string> objectsNamed(const std::string& needle)
{
    std::vector<std::string> found;
    const std::string prefix = IpcPlatform::localPrefix();
    if (DIR* d = ::opendir(IpcPlatform::objectDirectory().c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n.compare(0, prefix.size(), prefix) == 0 && n.find(needle) != std::string::npos)
                found.push_back(n);
        }
        ::closedir(d);
    }
    // A folder that cannot be opened gives an empty list, just like one without a match.
    return found;
}

ChildProcess::ChildProcess(const std::vector<std::string>& args)
{
    int fds[2];
    // Close-on-exec on both ends leaves the child only the copy that dup2 makes as descriptor 1.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> all{LUMETRA_IPC_PEER};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // With -1 the destructor finds nothing to kill or reap.
    if (::posix_spawn(&m_pid, LUMETRA_IPC_PEER, &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_out = fds[0];
}

ChildProcess::~ChildProcess()
{
    // After wait has reaped the child its pid may go to another process, so it must not be
    // signalled again.
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
}

std::string ChildProcess::readLine(int timeoutMs)
{
    const std::int64_t deadline = IpcPlatform::monotonicMs() + timeoutMs;
    for (;;) {
        // One read can bring several lines; the rest waits in m_pending for the next call.
        std::size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        std::int64_t left = deadline - IpcPlatform::monotonicMs();
        if (left <= 0 || m_out < 0)
            return std::string();
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buffer[256];
        ssize_t n = ::read(m_out, buffer, sizeof buffer);
        // End of output or a read error; an unfinished line stays in m_pending and is not
        // returned.
        if (n <= 0)
            return std::string();
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

int ChildProcess::wait(int timeoutMs)
{
    const std::int64_t deadline = IpcPlatform::monotonicMs() + timeoutMs;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_reaped = true;
            // A child killed with SIGKILL gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (IpcPlatform::monotonicMs() > deadline)
            return -1;
        ::usleep(5000);
    }
}

void ChildProcess::kill9()
{
    ::kill(m_pid, SIGKILL);
}

TestPluginEndpoint::TestPluginEndpoint(const std::string& session)
{
    setSessionName(session);
    const std::int32_t self = static_cast<std::int32_t>(::getpid());
    setOwnChannel(
        std::make_shared<ProxyChannel>(requestQueueName(session, self), responseQueueName(session, self), true));
}

void TestPluginEndpoint::openProgramChannel(std::int32_t programPid)
{
    setPeerProcess(programPid);
    setPeerChannel(std::make_shared<ProxyChannel>(requestQueueName(sessionName(), programPid),
                                                  responseQueueName(sessionName(), programPid), false));
}
