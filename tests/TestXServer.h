#pragma once

// An X server of a test's own (Xvfb) and real key presses into the
// program's window through xdotool, for tests that run the program as a
// separate process or need a display of their own. POSIX only, no Qt, so
// the plug-in tests can use it.

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

class TestXServer
{
public:
    TestXServer() = default;
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;
    ~TestXServer() { stop(); }

    // Starts Xvfb on a free display; false when it does not come up (the
    // test then fails: xvfb is one of the project's dependencies).
    //
    // Xvfb picks the display itself (-displayfd) and names it only once it
    // accepts clients. Choosing a number here and watching for its socket
    // raced with the other tests' servers: a display could be taken, or
    // its socket belong to another server, by the time the program came.
    // It is waited for until it answers or exits, however long a loaded
    // machine takes (under AddressSanitizer beside another run it took
    // 27 s); ctest's timeout catches one that hangs.
    bool start()
    {
        for (int attempt = 0; attempt < 5 && m_pid <= 0; ++attempt) {
            int fds[2];
            if (::pipe(fds) != 0)
                return false;
            const std::string fd = std::to_string(fds[1]);
            // -noreset: the checks poll the server with xdotool, each poll a
            // client that comes and goes, and a server that resets whenever
            // its last client leaves may turn away the program connecting
            // meanwhile ("could not connect to display").
            const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                                  "1600x1000x24", "-nolisten",  "tcp",      "-noreset", nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            pid_t pid = -1;
            const int spawned =
                ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
            posix_spawn_file_actions_destroy(&actions);
            ::close(fds[1]);
            if (spawned != 0) {
                ::close(fds[0]);
                return false;
            }
            const std::string number = readDisplayNumber(fds[0]);
            ::close(fds[0]);
            if (!number.empty()) {
                m_pid = pid;
                m_display = ":" + number;
                return true;
            }
            // It died (a display it chose was locked meanwhile) or named none.
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return false;
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    const std::string& display() const { return m_display; }

    // Runs xdotool on this display with the given arguments; its output.
    std::string xdotool(const std::string& arguments) const
    {
        const std::string command = "DISPLAY=" + m_display + " xdotool " + arguments + " 2>/dev/null";
        std::string output;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, p))
                output += buffer;
            ::pclose(p);
        }
        return output;
    }

    // Waits for a window titled `title`, gives it the keyboard and presses
    // `keys` (xdotool key names); false when no such window appeared.
    // Under AddressSanitizer with whole-stack recording a window can take
    // over a minute to come up on a loaded machine: the default allows three.
    bool pressInWindow(const std::string& title, const std::string& keys, int timeoutMs = 180000,
                       int settleMs = 1500) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            std::string id = xdotool("search --onlyvisible --name '" + title + "'");
            id = id.substr(0, id.find('\n'));
            if (!id.empty()) {
                // Let the window finish its first layout and renders.
                std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
                xdotool("windowfocus --sync " + id);
                xdotool("key --clearmodifiers " + keys);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Makes programs started from here on show their windows on this server.
    void useForPrograms() const
    {
        ::setenv("DISPLAY", m_display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }

private:
    // The display number Xvfb writes to `fd` when it is ready, or "" when
    // it closed the pipe (exited) first.
    static std::string readDisplayNumber(int fd)
    {
        std::string text;
        while (text.find('\n') == std::string::npos) {
            char buffer[32];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            text.append(buffer, size_t(n));
        }
        text.erase(text.find('\n'));
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return {};
        return text;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// Presses keys into a window from a thread of its own, while the test waits
// in a blocking call (the host simulator's run).
class WindowKeyPress
{
public:
    WindowKeyPress(const TestXServer& x, const std::string& title, const std::string& keys, int settleMs = 1500)
        : m_thread([this, &x, title, keys, settleMs] { m_pressed = x.pressInWindow(title, keys, 180000, settleMs); })
    {
    }
    ~WindowKeyPress() { pressed(); }
    // Waits for the press; whether the window appeared.
    bool pressed()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_pressed;
    }

private:
    bool m_pressed = false;
    std::thread m_thread;
};
