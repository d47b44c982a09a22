#pragma once

// Whether a process still runs. kill(pid, 0) succeeds for a zombie as well:
// a program that ended after its parent died waits for PID 1 to reap it,
// and where PID 1 reaps nothing (a plain container) it stays a zombie for
// good. So the process's state in /proc decides: a zombie or a dead task
// has ended.

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

inline bool processRunning(pid_t pid)
{
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // "pid (name) S ...": the name may hold blanks and parentheses, so the
    // state follows the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return true;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

// Waits up to `ms` for the process to end.
inline bool processEndsWithin(pid_t pid, int ms)
{
    for (int waited = 0; waited <= ms; waited += 50) {
        if (!processRunning(pid))
            return true;
        ::usleep(50000);
    }
    return false;
}
