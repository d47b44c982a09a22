#pragma once

#include "ipc/core/ProxyBase.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A name no other test run uses, so tests can run in parallel.
std::string uniqueName(const std::string& tag);

// Named objects in the object folder whose names contain `needle`.
std::vector<std::string> objectsNamed(const std::string& needle);

// The helper program run as the other process of a test, with its standard
// output read line by line.
class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Next line of output within the time-out, or "" when none came.
    std::string readLine(int timeoutMs);
    // Exit code, or 128 + signal; -1 when it did not end within the time-out.
    int wait(int timeoutMs = 10000);
    void kill9();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
    bool m_reaped = false;
};

// The plug-in's side of the link as far as the tests need it: it creates
// its channel under its own process id and later opens the program's.
class TestPluginEndpoint : public ProxyBase
{
public:
    explicit TestPluginEndpoint(const std::string& session);
    void openProgramChannel(std::int32_t programPid);
};
