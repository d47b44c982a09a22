// What the user sees of the filter plug-in in the host: the window that
// keeps the host waiting while the program has the user, and the error box
// that says why a run failed. The host simulator runs as a process of its
// own on an X server of the test's own, so its windows are found by its
// process id, photographed and answered with real clicks and keys.

#include "SimTestSupport.h"
#include "ipc/core/IpcPlatform.h"
#include "tests/TestXServer.h"
#include "tests/support/ProcessState.h"
#include "tests/support/OutsideTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace simtest;

namespace {

std::string testName()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The host simulator as a process, with its own environment and its output
// in files.
class SimulatorProcess
{
public:
    SimulatorProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& setEnv,
                     const std::vector<std::string>& unsetEnv)
    {
        const std::string base = fixtureDir() + "/" + testName();
        m_out = base + ".stdout";
        m_err = base + ".stderr";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            bool drop = setEnv.count(key) != 0;
            for (const std::string& u : unsetEnv)
                drop = drop || u == key;
            if (!drop)
                env.push_back(entry);
        }
        for (const auto& kv : setEnv)
            env.push_back(kv.first + "=" + kv.second);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        std::vector<std::string> all{LUMETRA_HOST_SIM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::posix_spawn(&m_pid, LUMETRA_HOST_SIM, &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SimulatorProcess()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    bool running()
    {
        if (m_reaped)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            m_status = status;
            return false;
        }
        return true;
    }
    // Waits for the end; the exit code, or -1 after `ms` (the process is
    // then killed).
    int finish(int ms)
    {
        for (int waited = 0; waited <= ms && running(); waited += 50)
            ::usleep(50000);
        if (running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_reaped = true;
            return -1;
        }
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }
    std::string out() const { return readAll(m_out); }
    std::string err() const { return readAll(m_err); }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
    std::string m_out, m_err;
};

// A visible window of process `pid` whose caption is exactly `caption`:
// its id, or "" when none appeared within `ms`.
std::string windowOf(const TestXServer& x, pid_t pid, const std::string& caption, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        std::string id =
            x.xdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + caption + "$'");
        id = id.substr(0, id.find('\n'));
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return std::string();
}

bool windowGone(const TestXServer& x, pid_t pid, const std::string& caption, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        if (x.xdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" + caption + "$'")
                .empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Photographs the window into `png` and counts its dark pixels (the
// drawn text); -1 when ImageMagick could not.
long darkPixelsNow(const TestXServer& x, const std::string& id, const std::string& png)
{
    const std::string shot = "DISPLAY=" + x.display() + " import -window " + id + " '" + png + "' 2>/dev/null";
    if (std::system(shot.c_str()) != 0)
        return -1;
    const std::string count = fixtureDir() + "/dark.txt";
    const std::string cmd = "convert '" + png +
                            "' -colorspace Gray -threshold 30% -negate -format '%[fx:mean*w*h]' "
                            "info: >'" +
                            count + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return -1;
    return std::atol(readAll(count).c_str());
}

// The same, once the window has drawn itself (it paints between serving
// the program's requests): the most seen within a few seconds.
long darkPixels(const TestXServer& x, const std::string& id, const std::string& png)
{
    long most = -1;
    for (int attempt = 0; attempt < 30 && most < 300; ++attempt) {
        most = std::max(most, darkPixelsNow(x, id, png));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return most;
}

// The process whose command line names `clientPid` as its client: the
// program a plug-in of that process started; -1 when none came within `ms`.
pid_t programServing(pid_t clientPid, int ms)
{
    const std::string needle = "-clientpid:" + std::to_string(clientPid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        if (DIR* d = ::opendir("/proc")) {
            pid_t found = -1;
            while (dirent* e = ::readdir(d)) {
                const pid_t pid = std::atoi(e->d_name);
                if (pid <= 0)
                    continue;
                std::string cmd = readAll("/proc/" + std::string(e->d_name) + "/cmdline");
                std::replace(cmd.begin(), cmd.end(), '\0', ' ');
                if (cmd.find(needle) != std::string::npos)
                    found = pid;
            }
            ::closedir(d);
            if (found > 0)
                return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// This user's link objects (queues, locks, blocks) in the shared-memory
// folder.
std::set<std::string> linkObjects()
{
    std::set<std::string> names;
    const std::string prefix = IpcPlatform::localPrefix();
    if (DIR* d = ::opendir(IpcPlatform::objectDirectory().c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0)
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

class FilterMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeFixtures());
        LUMETRA_REQUIRE_TOOLS("xdotool", "import", "convert");
        logPath = fixtureDir() + "/" + testName() + ".log";
        std::remove(logPath.c_str());
        out = fixtureDir() + "/" + testName() + "-out.tif";
    }

    std::vector<std::string> simulatorArgs() const
    {
        return {"--plugin", LUMETRA_FILTER_PLUGIN, "--in", fixtureDir() + "/rgb8.tif", "--out", out};
    }
    std::map<std::string, std::string> fakeProgram(const std::string& mode, const TestXServer* x) const
    {
        std::map<std::string, std::string> env{
            {"LUMETRA_SERVER_PATH", LUMETRA_FAKE_PROGRAM}, {"LUMETRA_FAKE_MODE", mode}, {"LUMETRA_FAKE_LOG", logPath}};
        if (x)
            env["DISPLAY"] = x->display();
        return env;
    }
    bool logShows(const std::string& line, int ms = 5000) const
    {
        for (int waited = 0; waited <= ms; waited += 50) {
            if (readAll(logPath).find(line) != std::string::npos)
                return true;
            ::usleep(50000);
        }
        return false;
    }

    std::string logPath;
    std::string out;
};

} // namespace

// While the program has the user, a window of the host's own process says
// where the filter went, in the interface's language; turning to it brings
// the program to the front, and it closes when the program's window does.
TEST_F(FilterMessages, WaitWindowStandsForTheHostUntilTheProgramAnswers)
{
    const struct
    {
        const char* language;
        const char* name;
    } cases[] = {{"en_US.UTF-8", "en"}, {"ja_JP.UTF-8", "ja"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        std::remove(logPath.c_str());
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        auto env = fakeProgram("ok-on-front", &x);
        env["LANGUAGE"] = c.language;
        SimulatorProcess sim(simulatorArgs(), env, {});
        ASSERT_GT(sim.pid(), 0);
        const std::string id = windowOf(x, sim.pid(), "Lumetra 6", 20000);
        ASSERT_FALSE(id.empty()) << "no wait window of the host's process";
        const std::string png = fixtureDir() + "/wait-" + c.name + ".png";
        EXPECT_GT(darkPixels(x, id, png), 300) << "no text drawn in " << png;
        // The host keeps waiting: nothing is rendered before the program answers.
        ASSERT_TRUE(logShows("holding"));
        ::usleep(300000);
        EXPECT_TRUE(sim.running());
        EXPECT_EQ(readAll(logPath).find("render"), std::string::npos);

        x.xdotool("mousemove --window " + id + " 20 20 click 1");
        EXPECT_TRUE(logShows("bringtofront")) << "the program was not asked to the front";
        EXPECT_TRUE(logShows("sent ok"));
        EXPECT_TRUE(windowGone(x, sim.pid(), "Lumetra 6", 5000)) << "the wait window stayed";
        EXPECT_EQ(sim.finish(20000), 0) << sim.err();
        EXPECT_NE(sim.out().find("run 1 result 0"), std::string::npos) << sim.out();
    }
}

// A render the program could not do ends the run as a failure, and the
// program's reason reaches the user in the plug-in's error box, which waits
// for OK before the host hears the result; so does the plug-in's own refusal
// of a layer whose transparency is locked.
TEST_F(FilterMessages, FailuresAreToldInTheErrorBox)
{
    const struct
    {
        const char* name;
        const char* mode;
        const char* document;
        bool protectedTransparency;
        const char* said;
        const char* result;
    } cases[] = {
        {"render", "render-error-reason", "rgb8.tif", false,
         "Cannot read the image from the host: pixel data unreadable.", "run 1 result -1"},
        {"transparency", "accept", "rgba8.tif", true,
         "This filter requires editable transparency.  Please turn off Lock Transparent Pixels in the Layers palette.",
         "run 1 result 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        std::vector<std::string> args = simulatorArgs();
        args[3] = fixtureDir() + "/" + c.document;
        if (c.protectedTransparency)
            args.push_back("--protected-transparency");
        SimulatorProcess sim(args, fakeProgram(c.mode, &x), {});
        ASSERT_GT(sim.pid(), 0);
        const std::string id = windowOf(x, sim.pid(), "Error", 20000);
        ASSERT_FALSE(id.empty()) << "no error box; stderr: " << sim.err();
        const std::string png = fixtureDir() + "/error-box-" + c.name + ".png";
        EXPECT_GT(darkPixels(x, id, png), 300) << "no text drawn in " << png;
        EXPECT_TRUE(sim.running()) << "the box did not wait for the user";
        EXPECT_NE(sim.err().find(c.said), std::string::npos) << sim.err();

        x.xdotool("windowfocus --sync " + id);
        x.xdotool("key --clearmodifiers Return");
        EXPECT_EQ(sim.finish(20000), 1);
        EXPECT_NE(sim.out().find(c.result), std::string::npos) << sim.out();
        EXPECT_TRUE(windowGone(x, sim.pid(), "Error", 1000));
        EXPECT_EQ(absoluteError(out, args[3]), 0) << "the document changed";
    }
}

// Without a display the reason still leaves the plug-in: in its log, never
// as a success.
TEST_F(FilterMessages, WithoutADisplayTheReasonGoesToTheLog)
{
    const std::string missing = fixtureDir() + "/no-such-program";
    const struct
    {
        const char* mode;
        std::string program;
        std::string said;
    } cases[] = {
        {"render-error-reason", LUMETRA_FAKE_PROGRAM,
         "A general error occurred while rendering the effect.\n\nCannot read the image from the host: pixel data "
         "unreadable."},
        {"render-error", LUMETRA_FAKE_PROGRAM, "A general error occurred while rendering the effect."},
        {"die-in-dialog", LUMETRA_FAKE_PROGRAM, "Lumetra 6 closed before the filter was done."},
        {"die-in-render", LUMETRA_FAKE_PROGRAM,
         "A general error occurred while rendering the effect.\n\nLumetra 6 closed before the filter was done."},
        {"accept", missing,
         "The filter cannot start Lumetra 6.  Please reinstall it.\n\n(Unable to launch server at " + missing +
             " Error : 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto env = fakeProgram(c.mode, nullptr);
        env["LUMETRA_SERVER_PATH"] = c.program;
        SimulatorProcess sim(simulatorArgs(), env, {"DISPLAY"});
        ASSERT_GT(sim.pid(), 0);
        EXPECT_EQ(sim.finish(30000), 1);
        EXPECT_NE(sim.out().find("run 1 result -1"), std::string::npos) << sim.out();
        EXPECT_NE(sim.err().find(c.said), std::string::npos) << sim.err();
    }
}

#ifdef LUMETRA_PROGRAM
// The real program cannot read the host's document (the host refuses its
// first pixel request): the user applies the look anyway, and the run ends
// as an error whose reason the error box gives, with the document as it
// was. Meanwhile the wait window stood for the host and went with the
// program's window.
TEST_F(FilterMessages, RealProgramUnreadableDocumentEndsAsAnErrorWithItsReason)
{
    const char* overridden = std::getenv("LUMETRA_TEST_PROGRAM");
    const std::string program = overridden && *overridden ? overridden : LUMETRA_PROGRAM;
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    // A home of the run's own, where the usage question is answered.
    const std::string home = fixtureDir() + "/" + testName() + "-home";
    ASSERT_EQ(std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "/.config/Quarrow'").c_str()), 0);
    std::ofstream(home + "/.config/Quarrow/Lumetra 6.conf") << "[FilterDialog]\nAnalyticsEnabled=false\n";
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    std::vector<std::string> args = simulatorArgs();
    args.insert(args.end(), {"--fail-advance", "1"});
    SimulatorProcess sim(args,
                         {{"DISPLAY", x.display()},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"HOME", home},
                          {"LUMETRA_SERVER_PATH", program},
                          {"LANGUAGE", "en_US"}},
                         {"XDG_CONFIG_HOME"});
    ASSERT_GT(sim.pid(), 0);

    const std::string wait = windowOf(x, sim.pid(), "Lumetra 6", 120000);
    ASSERT_FALSE(wait.empty()) << "no wait window; stderr: " << sim.err();
    ASSERT_TRUE(x.pressInWindow("Quarrow Lumetra 6", "Return")) << "the program's window never appeared";
    EXPECT_TRUE(windowGone(x, sim.pid(), "Lumetra 6", 20000)) << "the wait window outlived the program's";

    const std::string box = windowOf(x, sim.pid(), "Error", 60000);
    ASSERT_FALSE(box.empty()) << "no error box; stderr: " << sim.err();
    const std::string png = fixtureDir() + "/unreadable-error-box.png";
    EXPECT_GT(darkPixels(x, box, png), 300) << "no text drawn in " << png;
    EXPECT_NE(sim.err().find("Cannot read the image from the host: pixel data unreadable"), std::string::npos)
        << sim.err();
    EXPECT_TRUE(sim.running()) << "the box did not wait for the user";
    x.xdotool("windowfocus --sync " + box);
    x.xdotool("key --clearmodifiers Return");
    EXPECT_EQ(sim.finish(30000), 1);
    EXPECT_NE(sim.out().find("run 1 result -1"), std::string::npos) << sim.out();
    EXPECT_EQ(absoluteError(out, fixtureDir() + "/rgb8.tif"), 0) << "the document changed";
}

// The host dies while the program's window is open: the program stops at
// once and says why in a box that waits for the user, since the window's
// work is lost with the program; answered, the program ends and leaves
// none of the link's objects behind, the dead host's included.
TEST_F(FilterMessages, RealProgramTellsOfTheHostsDeathAndEndsWhenAnswered)
{
    const char* overridden = std::getenv("LUMETRA_TEST_PROGRAM");
    const std::string program = overridden && *overridden ? overridden : LUMETRA_PROGRAM;
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    const struct
    {
        const char* language;
        const char* name;
        const char* said;
    } cases[] = {
        {"en_US", "en", "An unexpected error has occurred.  The filter will now exit."},
        {"ja_JP.UTF-8", "ja", "予期しないエラーが発生しました。フィルターを終了します。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::string run = fixtureDir() + "/" + testName() + "-" + c.name;
        const std::string home = run + "/home", tmp = run + "/tmp";
        ASSERT_EQ(
            std::system(("rm -rf '" + run + "' && mkdir -p '" + home + "/.config/Quarrow' '" + tmp + "'").c_str()), 0);
        std::ofstream(home + "/.config/Quarrow/Lumetra 6.conf") << "[FilterDialog]\nAnalyticsEnabled=false\n";
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        const std::set<std::string> before = linkObjects();
        SimulatorProcess sim(simulatorArgs(),
                             {{"DISPLAY", x.display()},
                              {"QT_QPA_PLATFORM", "xcb"},
                              {"HOME", home},
                              {"TMPDIR", tmp},
                              {"LUMETRA_SERVER_PATH", program},
                              {"LANGUAGE", c.language}},
                             {"XDG_CONFIG_HOME"});
        ASSERT_GT(sim.pid(), 0);
        const pid_t prog = programServing(sim.pid(), 60000);
        ASSERT_GT(prog, 0) << "the program did not start; stderr: " << sim.err();
        // The program outlives its host here: it must not outlive the test.
        const std::shared_ptr<void> reap(nullptr, [prog](void*) { ::kill(prog, SIGKILL); });
        const std::string window = windowOf(x, prog, "Quarrow Lumetra 6", 180000);
        ASSERT_FALSE(window.empty()) << "the program's window never appeared; stderr: " << sim.err();
        // The session's objects: those that came with this run.
        std::set<std::string> session;
        for (const std::string& name : linkObjects())
            if (!before.count(name) && (name.find(std::to_string(sim.pid())) != std::string::npos ||
                                        name.find(std::to_string(prog)) != std::string::npos))
                session.insert(name);
        EXPECT_FALSE(session.empty()) << "no link objects of the run were seen";

        ::kill(sim.pid(), SIGKILL);
        EXPECT_EQ(sim.finish(5000), -1); // killed, no exit code
        const std::string box = windowOf(x, prog, "Lumetra", 20000);
        ASSERT_FALSE(box.empty()) << "no box told why the program ends; its output: " << sim.err();
        const std::string png = fixtureDir() + "/host-killed-box-" + c.name + ".png";
        EXPECT_GT(darkPixels(x, box, png), 300) << "no text drawn in " << png;
        // The program's log line carries the box's text.
        EXPECT_NE(sim.err().find(std::string("lumetra: ") + c.said), std::string::npos) << sim.err();
        // The box waits for the user, the program with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        EXPECT_TRUE(processRunning(prog)) << "the program ended before the user answered";
        EXPECT_FALSE(windowOf(x, prog, "Lumetra", 100).empty()) << "the box went by itself";
        // The shot after the wait shows the box in front of the window.
        const std::string screen = fixtureDir() + "/host-killed-screen-" + c.name + ".png";
        std::system(("DISPLAY=" + x.display() + " import -window root '" + screen + "' 2>/dev/null").c_str());

        x.xdotool("windowfocus --sync " + box);
        x.xdotool("key --clearmodifiers Return");
        bool gone = false;
        // Generous: under AddressSanitizer the window's teardown is slow.
        for (int waited = 0; waited <= 60000 && !gone; waited += 50) {
            gone = !processRunning(prog);
            if (!gone)
                ::usleep(50000);
        }
        EXPECT_TRUE(gone) << "the program did not end once the box was answered";
        std::vector<std::string> left;
        const std::set<std::string> after = linkObjects();
        for (const std::string& name : session)
            if (after.count(name))
                left.push_back(name);
        EXPECT_EQ(left, std::vector<std::string>()) << "link objects left behind";
    }
}
#endif
