// The whole road of a filter run, played by the plug-in's stand-in against
// the real program in server mode.

#include "ipc/core/IpcPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

#ifdef LUMETRA_PROGRAM
const char* const kProgram = LUMETRA_PROGRAM;
#else
const char* const kProgram = nullptr;
#endif

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> objectsIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string join(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += n + " ";
    return out;
}

// Each run gets its own home (so preferences stay apart), its own folder of
// named objects and the offscreen platform.
class PluginRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kProgram)
            GTEST_SKIP() << "the program is not part of this build";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = std::string(LUMETRA_TEST_BINARY_DIR) + "/road-" + name;
        std::system(("rm -rf '" + m_folder + "'").c_str());
        ::mkdir(m_folder.c_str(), 0700);
        m_objects = m_folder + "/shm";
        ::mkdir(m_objects.c_str(), 0700);
        ::setenv("HOME", m_folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        ::setenv("LUMETRA_IPC_DIR", m_objects.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // In a sanitizer build, memory errors count; the program's
        // process-wide singletons left at exit do not.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    }

    int runScenario(const std::string& scenario, std::string& log)
    {
        const std::string logPath = m_folder + "/" + scenario + ".log";
        const std::string command = std::string("'") + LUMETRA_FAKE_PLUGIN + "' '" + kProgram + "' " + scenario + " '" +
                                    m_folder + "' > '" + logPath + "' 2>&1";
        const int status = std::system(command.c_str());
        log = readFile(logPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_folder;
    std::string m_objects;
};

} // namespace

TEST_F(PluginRoad, FilterRunFromPingToExit)
{
    std::string log;
    EXPECT_EQ(runScenario("road", log), 0) << log;
    EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;
    EXPECT_TRUE(objectsIn(m_objects).empty()) << "left behind: " << join(objectsIn(m_objects));
}

TEST_F(PluginRoad, HostileMessagesAreRefusedAndTheProgramGoesOn)
{
    std::string log;
    EXPECT_EQ(runScenario("hostile", log), 0) << log;
    EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;
    EXPECT_NE(log.find("refused a malformed"), std::string::npos) << log;
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
    EXPECT_TRUE(objectsIn(m_objects).empty()) << "left behind: " << join(objectsIn(m_objects));
}

TEST_F(PluginRoad, KeptAliveProgramLeavesOnItsOwnAndTakesTheChannelWithIt)
{
    std::string log;
    EXPECT_EQ(runScenario("keepalive", log), 0) << log;
    EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;
    EXPECT_TRUE(objectsIn(m_objects).empty()) << "left behind: " << join(objectsIn(m_objects));
}

TEST_F(PluginRoad, ProgramQuitsSoonAfterThePluginIsKilled)
{
    // The program is the stand-in's child: once the stand-in dies it becomes
    // ours, so its exit can be waited for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string scenario = "kill";
    std::vector<char*> argv{const_cast<char*>(LUMETRA_FAKE_PLUGIN), const_cast<char*>(kProgram),
                            const_cast<char*>(scenario.c_str()), const_cast<char*>(m_folder.c_str()), nullptr};
    pid_t plugin = 0;
    ASSERT_EQ(posix_spawn(&plugin, LUMETRA_FAKE_PLUGIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char line[128] = {0};
    int program = 0;
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    ASSERT_EQ(std::sscanf(line, "PROGRAM %d", &program), 1) << line;
    std::fclose(lines);

    ::kill(plugin, SIGKILL);
    ::waitpid(plugin, nullptr, 0);
    const auto killed = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    // About 3 s of idle time before the liveness check, then no waiting for
    // the user: a program that waited for someone to answer its notice would
    // still run at the end of this bound, which only a hang reaches. How
    // soon it quits is no test's to time: a loaded machine stretches it.
    while ((done = ::waitpid(program, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - killed < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done != program)
        ::kill(program, SIGKILL);
    ASSERT_EQ(done, program) << "the program is still running";
    EXPECT_TRUE(WIFEXITED(status)) << "the program did not exit by itself";

    // The killed side's objects are swept by the next user of the folder.
    IpcPlatform::sweepStaleObjects();
    EXPECT_TRUE(objectsIn(m_objects).empty()) << "left behind: " << join(objectsIn(m_objects));
}
