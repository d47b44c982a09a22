#pragma once

// An X server of a test's own (Xvfb) and real key presses into the
// program's window through xdotool, for tests that run the program as a
// separate process. POSIX only, no Qt, so the plug-in tests can use it.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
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
    bool start()
    {
        for (int attempt = 0; attempt < 20 && m_pid <= 0; ++attempt) {
            const int number = 40 + int((::getpid() * 7 + attempt * 13) % 900);
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            struct stat st;
            if (::stat(socket.c_str(), &st) == 0 || ::stat(lock.c_str(), &st) == 0)
                continue;
            const std::string name = ":" + std::to_string(number);
            const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", nullptr};
            pid_t pid = -1;
            if (::posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
                return false;
            for (int i = 0; i < 100; ++i) {
                // The socket alone may be another server's that took the same
                // number a moment earlier (xvfb-run -a in a parallel test);
                // the lock file names the server that owns the display.
                if (::stat(socket.c_str(), &st) == 0 && lockOwner(lock) == pid) {
                    m_pid = pid;
                    m_display = name;
                    return true;
                }
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid)
                    break; // taken meanwhile: try another number
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return m_pid > 0;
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
    // The process id an X server wrote into its display's lock file, or -1.
    static pid_t lockOwner(const std::string& lock)
    {
        pid_t owner = -1;
        if (FILE* f = std::fopen(lock.c_str(), "r")) {
            long value = -1;
            if (std::fscanf(f, "%ld", &value) == 1)
                owner = pid_t(value);
            std::fclose(f);
        }
        return owner;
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
