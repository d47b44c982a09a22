// The filter plug-in's whole road in the host simulator: it launches a
// program (the scripted stand-in, or the real one when it is built), hands
// it the document and selection, waits, and writes the result back.

#include "HostSimulator.h"
#include "SimTestSupport.h"
#include "ipc/core/IpcPlatform.h"
#include "plugins/filter/ParameterMap.h"
#include "plugins/filter/ScriptParameters.h"
#include "tests/TestXServer.h"
#include "tests/support/ProcessState.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/ScopedRestore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace simtest;

namespace {

// Sets an environment variable for the rest of the scope; what was there
// before comes back however the test leaves.
ScopedRestore temporaryEnv(const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    const bool had = old != nullptr;
    const std::string saved = had ? old : "";
    ::setenv(name, value.c_str(), 1);
    return ScopedRestore([=] {
        if (had)
            ::setenv(name, saved.c_str(), 1);
        else
            ::unsetenv(name);
    });
}

// Queue objects of the link named for process `pid` ("vxipcreq" or
// "vxipcrsp", the session, the pid, then the object's own suffix): what a
// killed process leaves unless the survivor removes it.
std::vector<std::string> channelsOf(pid_t pid)
{
    std::vector<std::string> found;
    const std::string prefix = IpcPlatform::localPrefix() + "vxipc";
    const std::string id = std::to_string(pid);
    if (DIR* d = ::opendir(IpcPlatform::objectDirectory().c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            const std::string queue = n.substr(0, n.find('_'));
            if (n.compare(0, prefix.size(), prefix) == 0 && queue.size() > id.size() &&
                queue.compare(queue.size() - id.size(), id.size(), id) == 0)
                found.push_back(n);
        }
        ::closedir(d);
    }
    return found;
}

class FilterRoad : public ::testing::Test
{
protected:
    std::string savedHome;
    bool homeChanged = false;

    void SetUp() override
    {
        ASSERT_TRUE(makeFixtures());
        logPath = fixtureDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        std::remove(logPath.c_str());
        ::setenv("LUMETRA_SERVER_PATH", LUMETRA_FAKE_PROGRAM, 1);
        ::setenv("LUMETRA_FAKE_LOG", logPath.c_str(), 1);
        ::setenv("LUMETRA_FAKE_MODE", "accept", 1);
        // The plug-in's error box would wait for a user; these runs read
        // its texts elsewhere. Tests with an X server of their own set one.
        ::unsetenv("DISPLAY");
        // The automation plug-in is loaded in this host; the filter asks
        // once per process, so every test offers it.
        host.registry()[automationPresentKey] = SimDescriptorData();
        std::string error;
        ASSERT_TRUE(host.loadPlugin(LUMETRA_FILTER_PLUGIN, error)) << error;
    }
    // A first start of the window asks whether usage reports may be
    // collected; the homes of these runs hold the answer (declined).
    static void answerUsageQuestion(const std::string& home)
    {
        std::system(("mkdir -p '" + home + "/.config/Quarrow'").c_str());
        std::ofstream(home + "/.config/Quarrow/Lumetra 6.conf") << "[FilterDialog]\nAnalyticsEnabled=false\n";
    }
    // A folder for a run of the real program with a home in it that holds
    // the answer; the caller makes it HOME.
    static void makeRunFolder(const std::string& dir)
    {
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "/home'").c_str()), 0);
        answerUsageQuestion(dir + "/home");
    }
    // The program's headless render of `dir`/look.f1s on a copy of the loaded
    // document, written to `dir`/doc-Lumetra.tif; the shell's status.
    int renderHeadless(const std::string& program, const std::string& dir) const
    {
        return std::system(("cp '" + input + "' '" + dir + "/doc.tif' && cd '" + dir + "' && '" + program +
                            "' -no-ui -s:look.f1s doc.tif >/dev/null 2>&1")
                               .c_str());
    }
    // The real program keeps its preferences (last-used settings among them)
    // in a home of this test's own, never the machine user's.
    void useFreshHome()
    {
        const char* old = std::getenv("HOME");
        savedHome = old ? old : "";
        const std::string home =
            fixtureDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-home";
        std::system(("rm -rf '" + home + "' && mkdir -p '" + home + "'").c_str());
        answerUsageQuestion(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        homeChanged = true;
    }
    void TearDown() override
    {
        if (homeChanged)
            ::setenv("HOME", savedHome.c_str(), 1);
        ::unsetenv("LUMETRA_FAKE_MODE");
        ::unsetenv("LUMETRA_FAKE_LOG");
    }

    void load(const std::string& name, bool withMask = true, const std::string& maskName = "mask.tif")
    {
        maskPath = fixtureDir() + "/" + maskName;
        std::string error;
        ASSERT_TRUE(readTiffDocument(fixtureDir() + "/" + name, doc, error)) << error;
        // Bring the document onto the host's grid first (16-bit 0..32768).
        input = fixtureDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-in.tif";
        ASSERT_TRUE(writeTiffDocument(input, doc, error));
        host.setDocument(doc);
        if (withMask) {
            ASSERT_TRUE(readTiffMask(maskPath, mask, error)) << error;
            host.setMask(&mask);
        }
    }

    // Waits up to a few seconds for the program's log to show `line`.
    bool logShows(const std::string& line, int ms = 3000)
    {
        for (int waited = 0; waited <= ms; waited += 50) {
            if (readAll(logPath).find(line) != std::string::npos)
                return true;
            ::usleep(50000);
        }
        return false;
    }

    void expectNegatedThroughMask()
    {
        const std::string base = fixtureDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string error;
        ASSERT_TRUE(writeTiffDocument(base + "-result.tif", host.document(), error));
        const std::string expected = negatedThroughMask(input, maskPath, base + "-expected.tif");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(absoluteError(base + "-result.tif", expected), 0);
    }

    // Pixels of the document written back, counted against the selection:
    // a selected pixel should have changed, an unselected one not at all.
    struct Sides
    {
        long selected = 0, changedInside = 0, changedOutside = 0;
    };
    Sides sidesOfTheSelection()
    {
        Sides s;
        SimDocument out = host.document();
        const std::size_t colourBytes = std::size_t(doc.colorChannels) * std::size_t(doc.bytesPerSample);
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x) {
                const bool changed = std::memcmp(out.pixel(x, y), doc.pixel(x, y), colourBytes) != 0;
                if (mask.samples[std::size_t(y) * mask.width + x] != 0) {
                    ++s.selected;
                    s.changedInside += changed;
                } else {
                    s.changedOutside += changed;
                }
            }
        return s;
    }

    // A screenshot of the real program's window on the document with a square
    // selected and `look` handed over, taken once its renders are done; the
    // window is then applied with Enter.
    void previewScreenshot(const ParameterMap& look, const std::string& shot, SimDocument& screen)
    {
        TestXServer x;
        ASSERT_TRUE(x.start()) << "Xvfb did not start";
        x.useForPrograms();
        load("rgb8.tif", true, "square.tif");
        host.options().playedInAction = 1; // a plain render, no program left waiting
        host.setParametersBytes(writeParameterBlob(look));
        bool shown = false;
        std::thread user([&] {
            // Shift presses nothing; it waits for the window and its renders.
            shown = x.pressInWindow("Quarrow Lumetra 6", "shift", 180000, 5000);
            std::system(("DISPLAY=" + x.display() + " import -window root '" + shot + "'").c_str());
            x.pressInWindow("Quarrow Lumetra 6", "Return", 10000, 100);
        });
        const int result = host.run();
        user.join();
        ASSERT_TRUE(shown) << "the window never appeared";
        EXPECT_EQ(result, 0) << "the window was applied with Enter";
        ASSERT_EQ(std::system(("convert '" + shot + "' -depth 8 -compress none '" + shot + ".tif'").c_str()), 0);
        std::string error;
        ASSERT_TRUE(readTiffDocument(shot + ".tif", screen, error)) << error;
    }

    HostSimulator host;
    SimDocument doc;
    SimMask mask;
    std::string maskPath;
    std::string input;
    std::string logPath;
};

#ifdef LUMETRA_PROGRAM
// The program: the real one, or the one LUMETRA_TEST_PROGRAM names.
std::string realProgram()
{
    const char* overridden = std::getenv("LUMETRA_TEST_PROGRAM");
    return overridden && *overridden ? overridden : std::string(LUMETRA_PROGRAM);
}
#endif

// A look that changes every pixel: the black-and-white film mode, handed
// over in the parameters as a host would hand over the last run's.
constexpr std::int32_t kModeKey = 1181306191;   // 'FiMO'
constexpr std::int32_t kModeValue = 1815372407; // 'l4bw'

} // namespace

// The stand-in inverts whole bands; what lands in the document is the
// inversion inside the selection and the original outside it, because the
// plug-in applies the selection.
TEST_F(FilterRoad, DialogAcceptedRendersThroughTheSelection)
{
    LUMETRA_REQUIRE_TOOLS("convert", "compare");
    for (const char* name : {"rgb8.tif", "rgb16.tif"}) {
        SCOPED_TRACE(name);
        load(name);
        ASSERT_EQ(host.run(), 0);
        expectNegatedThroughMask();
        const Sides sides = sidesOfTheSelection();
        EXPECT_GT(sides.selected, 1000);
        EXPECT_EQ(sides.changedInside, sides.selected);
        EXPECT_EQ(sides.changedOutside, 0);
        EXPECT_TRUE(logShows("mask read 1"));
        EXPECT_TRUE(host.suitesBalanced());
        EXPECT_EQ(host.leakedHandleCount(), 0);
        EXPECT_FALSE(host.parametersBytes().empty());
        EXPECT_EQ(host.simpleProperties()[hostCode("wtch")], 1);
        EXPECT_TRUE(logShows("exit"));
    }
}

// A hard-edged selection is fully selected inside its own rectangle, but the
// program renders and writes back the whole document: everything beyond that
// rectangle keeps its bytes. A selection of the whole document changes all.
TEST_F(FilterRoad, HardEdgedSelectionKeepsEverythingOutsideIt)
{
    LUMETRA_REQUIRE_TOOLS("convert", "compare");
    const struct
    {
        const char* mask;
        long selected;
    } cases[] = {{"square.tif", 80 * 60}, {"corner.tif", 64 * 48}, {"whole.tif", 192 * 128}};
    for (const auto& c : cases)
        for (const char* name : {"rgb8.tif", "rgb16.tif"}) {
            SCOPED_TRACE(std::string(c.mask) + " " + name);
            load(name, true, c.mask);
            ASSERT_EQ(host.run(), 0);
            expectNegatedThroughMask();
            const Sides sides = sidesOfTheSelection();
            EXPECT_EQ(sides.selected, c.selected);
            EXPECT_EQ(sides.changedInside, sides.selected);
            EXPECT_EQ(sides.changedOutside, 0);
        }
}

TEST_F(FilterRoad, ParametersCarryOverToTheNextRun)
{
    load("rgb8.tif");
    ASSERT_EQ(host.run(), 0);
    const std::vector<std::uint8_t> first = host.parametersBytes();
    ASSERT_FALSE(first.empty());
    host.setDocument(doc);
    ASSERT_EQ(host.run(), 0);
    // The second program was handed the first run's blob.
    EXPECT_TRUE(logShows("setparams " + std::to_string(first.size())));
}

TEST_F(FilterRoad, CancelLeavesTheDocumentAndWritesNothingBack)
{
    ::setenv("LUMETRA_FAKE_MODE", "cancel", 1);
    load("rgb8.tif");
    EXPECT_EQ(host.run(), 1);
    EXPECT_EQ(host.document().samples, doc.samples);
    EXPECT_TRUE(host.parametersBytes().empty());
    EXPECT_TRUE(host.statistics().finishRan == false); // the host sends no finish after a failed start
    EXPECT_TRUE(host.suitesBalanced());
    EXPECT_EQ(host.leakedHandleCount(), 0);
}

TEST_F(FilterRoad, ProgramDyingInTheDialogGivesMinusOneQuickly)
{
    ::setenv("LUMETRA_FAKE_MODE", "die-in-dialog", 1);
    load("rgb8.tif");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.run(), -1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 4.0);
    EXPECT_TRUE(host.suitesBalanced());
}

TEST_F(FilterRoad, StaleParameterSizeIsAskedForOnceMore)
{
    ::setenv("LUMETRA_FAKE_MODE", "status1-once", 1);
    load("rgb8.tif");
    ASSERT_EQ(host.run(), 0);
    EXPECT_TRUE(logShows("getparams status1"));
    EXPECT_TRUE(logShows("getparams 0"));
}

TEST_F(FilterRoad, RenderErrorStillTellsTheProgramToExit)
{
    ::setenv("LUMETRA_FAKE_MODE", "render-error", 1);
    load("rgb8.tif");
    EXPECT_EQ(host.run(), -1);
    EXPECT_TRUE(logShows("exit"));
}

TEST_F(FilterRoad, FailedBandWriteIsNotReportedAsSuccess)
{
    load("rgb8.tif");
    // The start reads the mask (call 1), the first band read takes calls 2
    // and 3, and the first band write's first call fails. The stand-in
    // program then claims success: the plug-in must not. A cancel in the
    // host stays a cancel.
    const std::pair<std::int16_t, int> cases[] = {{-1, -1}, {-108, -108}, {-128, 1}};
    for (auto c : cases) {
        host.setDocument(doc);
        host.options().failAdvanceStateAt = 4;
        host.options().failAdvanceStateCode = c.first;
        EXPECT_EQ(host.run(), c.second) << c.first;
        EXPECT_EQ(host.document().samples, doc.samples);
    }
    EXPECT_TRUE(logShows("writefailures 1"));
    EXPECT_TRUE(logShows("exit"));
}

TEST_F(FilterRoad, ScriptedRunUsesTheDescriptorWithoutTheWindow)
{
    load("rgb8.tif");
    SimValue intensity;
    intensity.type = HostTypeInteger;
    intensity.integer = 40;
    host.descriptorIn().put(hostCode("Intn"), intensity);
    SimValue setting;
    setting.type = HostTypeText;
    setting.zstring = true;
    setting.text = u"Ekta 100";
    host.descriptorIn().put(hostCode("SEna"), setting);
    host.options().withDescriptor = true;
    host.options().playInfo = PlayDontDisplay;
    ASSERT_EQ(host.run(), 0);
    EXPECT_FALSE(logShows("showui", 200));
    // 'Intn' (9 + 4 bytes) and the whole setting name with its terminator
    // (9 + 9 bytes) reached the program.
    EXPECT_TRUE(logShows("setparams 31"));
    ASSERT_TRUE(host.hasDescriptorOut());
    EXPECT_NE(host.descriptorOut().find(hostCode("Intn")), nullptr);
}

TEST_F(FilterRoad, NewLayerRunKeepsTheProgramAndTheReplayReconnects)
{
    load("rgb8.tif");
    ::setenv("LUMETRA_FAKE_MODE", "new-layer", 1);
    ASSERT_EQ(host.run(), 0);
    EXPECT_TRUE(logShows("keepalive"));
    EXPECT_FALSE(logShows("render", 200));
    ASSERT_TRUE(host.hasDescriptorOut());
    const SimDescriptorData recorded = host.descriptorOut();
    for (const char* key : {"NLav", "NLab", "NLdu", "NLde", "NLis", "NLfn", "NLfi", "NLln", "NLrt", "NLri"})
        EXPECT_NE(recorded.find(hostCode(*reinterpret_cast<const char(*)[5]>(key))), nullptr) << key;
    EXPECT_EQ(recorded.find(hostCode("NLav"))->text, u"6");
    // Intensity is an int in the program's blob and so recorded.
    EXPECT_EQ(recorded.find(hostCode("NLlo"))->integer, 75);

    // The automation plug-in's replay: its marker is registered and the
    // descriptor carries 'NLap'; the parameters handle carries the session.
    host.registry()[automationReplayMarkerKey] = SimDescriptorData();
    SimValue apply;
    apply.type = HostTypeBoolean;
    apply.integer = 1;
    host.descriptorIn() = SimDescriptorData();
    host.descriptorIn().put(hostCode("NLap"), apply);
    host.options().withDescriptor = true;
    host.options().playInfo = PlayDontDisplay;
    ::setenv("LUMETRA_FAKE_MODE", "accept", 1); // a new program would render normally
    host.setDocument(doc);
    const std::string before = readAll(logPath);
    const std::size_t startsBefore = [&] {
        std::size_t n = 0, pos = 0;
        while ((pos = before.find("start ", pos)) != std::string::npos)
            ++n, ++pos;
        return n;
    }();
    ASSERT_EQ(host.run(), 0);
    EXPECT_TRUE(logShows("session 4"));
    EXPECT_TRUE(logShows("applydirectly"));
    EXPECT_TRUE(logShows("finished 0"));
    const std::string after = readAll(logPath);
    std::size_t startsAfter = 0, pos = 0;
    while ((pos = after.find("start ", pos)) != std::string::npos)
        ++startsAfter, ++pos;
    EXPECT_EQ(startsAfter, startsBefore) << "the replay launched a new program";
}

TEST_F(FilterRoad, MissingProgramFailsTheStartWithMinusOne)
{
    ::setenv("LUMETRA_SERVER_PATH", "/nonexistent/lumetra", 1);
    load("rgb8.tif");
    EXPECT_EQ(host.run(), -1);
    EXPECT_TRUE(host.suitesBalanced());
    EXPECT_EQ(host.leakedHandleCount(), 0);
}

namespace {

pid_t spawnSimulator(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(LUMETRA_HOST_SIM));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, LUMETRA_HOST_SIM, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

bool processGone(pid_t pid, int ms)
{
    return processEndsWithin(pid, ms);
}

} // namespace

// The host dies while the program shows its window: the program notices
// and quits, and nothing waits for a host that is gone.
TEST_F(FilterRoad, ProgramQuitsWhenTheHostIsKilled)
{
    ::setenv("LUMETRA_FAKE_MODE", "hold", 1);
    const std::string out = fixtureDir() + "/killed-host.tif";
    pid_t sim = spawnSimulator({"--plugin", LUMETRA_FILTER_PLUGIN, "--in", fixtureDir() + "/rgb8.tif", "--mask",
                                fixtureDir() + "/mask.tif", "--out", out});
    ASSERT_GT(sim, 0);
    ASSERT_TRUE(logShows("holding", 10000));
    ::kill(sim, SIGKILL);
    int status = 0;
    ::waitpid(sim, &status, 0);
    EXPECT_TRUE(logShows("client gone", 5000));
    EXPECT_EQ(channelsOf(sim), std::vector<std::string>()); // the program removed them
}

// The program is found through the link next to the plug-in, before any
// other setting: a copy of the plug-in in its own folder gets one.
TEST_F(FilterRoad, LinkNextToThePluginWins)
{
    const std::string folder = fixtureDir() + "/linked";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' && cp '" + std::string(LUMETRA_FILTER_PLUGIN) + "' '" + folder +
                           "/LumetraFilter.so' && ln -sf '" + std::string(LUMETRA_FAKE_PROGRAM) + "' '" + folder +
                           "/Quarrow Lumetra 6'")
                              .c_str()),
              0);
    ::setenv("LUMETRA_SERVER_PATH", "/nonexistent/lumetra", 1);
    const std::string out = fixtureDir() + "/linked.tif";
    pid_t sim =
        spawnSimulator({"--plugin", folder + "/LumetraFilter.so", "--in", fixtureDir() + "/rgb8.tif", "--out", out});
    ASSERT_GT(sim, 0);
    int status = 0;
    ::waitpid(sim, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(logShows("exit"));
}

#ifdef LUMETRA_PROGRAM
// The real program in server mode, its window on an X server of the test's
// own, with a look that changes every pixel: Enter applies, the inside of
// the selection changes and the outside keeps every sample.
TEST_F(FilterRoad, RealProgramWritesBackInsideTheSelectionOnly)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    useFreshHome();
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    x.useForPrograms();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    load("rgb8.tif");
    // The program offers output to a new layer by default; an action run
    // keeps this a plain render (and no program waits for a replay).
    host.options().playedInAction = 1;
    host.setParametersBytes(writeParameterBlob({{kModeKey, ParameterValue::fromInt(kModeValue)}}));
    WindowKeyPress enter(x, "Quarrow Lumetra 6", "Return");
    const int result = host.run();
    EXPECT_TRUE(enter.pressed()) << "the window never appeared";
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(host.suitesBalanced());
    EXPECT_EQ(host.leakedHandleCount(), 0);
    EXPECT_FALSE(host.parametersBytes().empty());
    const Sides sides = sidesOfTheSelection();
    EXPECT_GT(sides.selected, 1000);
    // Black and white leaves a few near-grey pixels as they were.
    EXPECT_GT(sides.changedInside, sides.selected * 9 / 10);
    EXPECT_EQ(sides.changedOutside, 0);
}

// Escape in the real program's window cancels: the plug-in hears it and
// leaves the document as it was.
TEST_F(FilterRoad, RealProgramEscapeCancels)
{
    const char* overridden = std::getenv("LUMETRA_TEST_PROGRAM");
    const std::string program = overridden && *overridden ? overridden : LUMETRA_PROGRAM;
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "program not built at " << program;
    useFreshHome();
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    x.useForPrograms();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    load("rgb8.tif");
    host.options().playedInAction = 1;
    WindowKeyPress escape(x, "Quarrow Lumetra 6", "Escape");
    const int result = host.run();
    EXPECT_TRUE(escape.pressed()) << "the window never appeared";
    EXPECT_EQ(result, 1) << "a cancel";
    EXPECT_EQ(host.document().samples, doc.samples);
    EXPECT_TRUE(host.parametersBytes().empty());
    EXPECT_TRUE(host.suitesBalanced());
}
#endif

namespace {

// Processes whose command line holds `needle`, and whether any child of
// this process is a zombie.
std::vector<pid_t> processesWith(const std::string& needle)
{
    std::vector<pid_t> found;
    FILE* p = ::popen("ls /proc", "r");
    if (!p)
        return found;
    char name[64];
    while (std::fscanf(p, "%63s", name) == 1) {
        const pid_t pid = std::atoi(name);
        if (pid <= 0)
            continue;
        std::string cmd = readAll("/proc/" + std::string(name) + "/cmdline");
        for (char& c : cmd)
            if (c == '\0')
                c = ' ';
        if (cmd.find(needle) != std::string::npos)
            found.push_back(pid);
    }
    ::pclose(p);
    return found;
}

int zombieChildren()
{
    int zombies = 0;
    for (pid_t pid : processesWith("")) {
        const std::string stat = readAll("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() && state == 'Z')
            ++zombies;
    }
    return zombies;
}

} // namespace

TEST_F(FilterRoad, FinishedProgramIsReaped)
{
    load("rgb8.tif");
    ASSERT_EQ(host.run(), 0);
    ASSERT_TRUE(logShows("quit"));
    int zombies = -1;
    for (int i = 0; i < 40 && zombies != 0; ++i) {
        ::usleep(50000);
        zombies = zombieChildren();
    }
    EXPECT_EQ(zombies, 0);
}

#ifdef LUMETRA_PROGRAM
// kill -9 of the real program while the host waits: -1 within about 3 s;
// kill -9 of the host: the program quits. Offscreen nobody can answer the
// box that tells why (FilterMessages shows it on a screen), so it must not
// wait for an answer there.
TEST_F(FilterRoad, RealProgramAndHostKilled)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    useFreshHome();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    // The window stays open offscreen: nobody answers it.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The program has opened its end of the link (its queues exist), so it
    // is past its start: a program still starting when its host dies finds
    // no host and shows a box nobody answers offscreen.
    auto linked = [](pid_t prog) {
        for (int i = 0; i < 2400 && channelsOf(prog).empty(); ++i)
            ::usleep(50000);
        return !channelsOf(prog).empty();
    };
    auto findProgram = [](pid_t sim) {
        for (int i = 0; i < 200; ++i) {
            std::vector<pid_t> p = processesWith("-clientpid:" + std::to_string(sim));
            if (!p.empty())
                return p.front();
            ::usleep(50000);
        }
        return pid_t(-1);
    };
    {
        pid_t sim = spawnSimulator({"--plugin", LUMETRA_FILTER_PLUGIN, "--in", fixtureDir() + "/rgb8.tif", "--out",
                                    fixtureDir() + "/killed-program.tif"});
        ASSERT_GT(sim, 0);
        const pid_t prog = findProgram(sim);
        ASSERT_GT(prog, 0);
        ASSERT_TRUE(linked(prog));
        ::usleep(1500000); // let it reach the wait
        const auto start = std::chrono::steady_clock::now();
        ::kill(prog, SIGKILL);
        int status = 0;
        ::waitpid(sim, &status, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1); // the run's result was not 0
        EXPECT_LT(seconds, 4.0);
        EXPECT_EQ(channelsOf(prog), std::vector<std::string>()); // the plug-in removed them
    }
    {
        pid_t sim = spawnSimulator({"--plugin", LUMETRA_FILTER_PLUGIN, "--in", fixtureDir() + "/rgb8.tif", "--out",
                                    fixtureDir() + "/killed-host2.tif"});
        ASSERT_GT(sim, 0);
        const pid_t prog = findProgram(sim);
        ASSERT_GT(prog, 0);
        ASSERT_TRUE(linked(prog));
        ::usleep(1500000);
        ::kill(sim, SIGKILL);
        int status = 0;
        ::waitpid(sim, &status, 0);
        // A sanitizer's bookkeeping of the window's teardown takes seconds
        // more; the bound still tells a quit from a program left waiting.
#if defined(__SANITIZE_ADDRESS__)
        constexpr int kQuitBoundMs = 30000;
#else
        constexpr int kQuitBoundMs = 8000;
#endif
        EXPECT_TRUE(processGone(prog, kQuitBoundMs));
        EXPECT_EQ(channelsOf(sim), std::vector<std::string>()); // the program removed them
    }
}
#endif

// A layer with transparency gets its colours from a three-channel band; its
// transparency plane keeps every value.
TEST_F(FilterRoad, TransparencyPlaneKeepsItsValues)
{
    load("rgba8.tif", false);
    ASSERT_EQ(host.run(), 0);
    SimDocument out = host.document();
    long wrong = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            const std::uint8_t* o = out.pixel(x, y);
            const std::uint8_t* i = doc.pixel(x, y);
            if (o[3] != i[3] || o[0] != 255 - i[0] || o[1] != 255 - i[1] || o[2] != 255 - i[2])
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(FilterRoad, ProtectedTransparencyStopsTheStart)
{
    load("rgba8.tif", false);
    host.options().protectedTransparency = true;
    EXPECT_EQ(host.run(), 1);
    EXPECT_EQ(host.document().samples, doc.samples);
    EXPECT_TRUE(logShows("exit"));
    EXPECT_TRUE(host.suitesBalanced());
}

// The document's profile travels in a block named by the plug-in's process
// id; its name and the document's name reach the program.
TEST_F(FilterRoad, ProfileAndDocumentNameReachTheProgram)
{
    load("rgb8.tif");
    std::vector<std::uint8_t> profile(600, 7);
    std::memcpy(profile.data(), "acsp", 4);
    host.setIccProfile(profile);
    host.options().documentName = u"Harbour";
    ASSERT_EQ(host.run(), 0);
    EXPECT_TRUE(logShows("profile " + std::to_string(::getpid()) + "0 600 acsp"));
    EXPECT_TRUE(logShows("name Harbour"));
    EXPECT_EQ(host.leakedHandleCount(), 0);
}

TEST_F(FilterRoad, PrepareClampsMemoryAndAHostWithoutSuitesStillRuns)
{
    load("rgb8.tif");
    host.options().hostHasSuites = false;
    ASSERT_EQ(host.run(), 0);
    EXPECT_EQ(host.record().maxSpace, 52428800);
    EXPECT_EQ(host.statistics().suiteAcquisitions, 0);
    // The about selector touches nothing.
    host.record().maxSpace = 123;
    EXPECT_EQ(host.callSelector(SelectorAbout), 0);
    EXPECT_EQ(host.record().maxSpace, 123);
}

#ifdef LUMETRA_PROGRAM
// With a look handed over in the parameters, the document written back is
// the program's own headless render of that look, inside the selection only.
TEST_F(FilterRoad, RealProgramMatchesItsHeadlessRender)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    LUMETRA_REQUIRE_TOOLS("convert", "compare");
    const std::string dir = fixtureDir() + "/headless";
    ASSERT_NO_FATAL_FAILURE(makeRunFolder(dir));
    const ScopedRestore ownHome = temporaryEnv("HOME", dir + "/home");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    // One parameter: the filter mode key and value of a look document.
    const std::int32_t modeKey = kModeKey, modeValue = kModeValue;
    writeLookDocument(dir + "/look.f1s", modeKey, modeValue);
    load("rgb8.tif");
    ASSERT_EQ(renderHeadless(program, dir), 0);

    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    x.useForPrograms();
    host.options().playedInAction = 1;
    host.setParametersBytes(writeParameterBlob({{modeKey, ParameterValue::fromInt(modeValue)}}));
    WindowKeyPress enter(x, "Quarrow Lumetra 6", "Return");
    const int result = host.run();
    EXPECT_TRUE(enter.pressed()) << "the window never appeared";
    ::setenv("HOME", savedHome.c_str(), 1);
    ASSERT_EQ(result, 0);
    std::string error;
    ASSERT_TRUE(writeTiffDocument(dir + "/result.tif", host.document(), error));
    const std::string expected = dir + "/expected.tif";
    ASSERT_EQ(std::system(("convert '" + input + "' '" + dir + "/doc-Lumetra.tif' '" + fixtureDir() +
                           "/mask.tif' -composite '" + expected + "'")
                              .c_str()),
              0);
    // Told apart so a failure says which side of the selection is wrong.
    SimDocument rendered, out = host.document();
    ASSERT_TRUE(readTiffDocument(dir + "/doc-Lumetra.tif", rendered, error)) << error;
    long wrongInside = 0, changedOutside = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x) {
            const bool selected = mask.samples[std::size_t(y) * mask.width + x] != 0;
            if (selected && std::memcmp(out.pixel(x, y), rendered.pixel(x, y), 3) != 0)
                ++wrongInside;
            if (!selected && std::memcmp(out.pixel(x, y), doc.pixel(x, y), 3) != 0)
                ++changedOutside;
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(absoluteError(dir + "/result.tif", expected), 0);
}
#endif

#ifdef LUMETRA_PROGRAM
// The user's own run (not from an action) with a hard-edged square selected,
// in a host without the automation plug-in, so the look is rendered into the
// document: inside the square the program's headless render of the look,
// outside it the document's own bytes, as ImageMagick sees the TIFFs.
TEST_F(FilterRoad, RealProgramPlainRunKeepsTheOutsideOfASquareSelection)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    LUMETRA_REQUIRE_TOOLS("convert", "compare");
    const std::string dir = fixtureDir() + "/plain-square";
    ASSERT_NO_FATAL_FAILURE(makeRunFolder(dir));
    const ScopedRestore ownHome = temporaryEnv("HOME", dir + "/home");
    // A fresh copy of the plug-in has not yet asked whether the automation
    // plug-in is there; in this host it is not.
    ASSERT_EQ(std::system(("cp '" + std::string(LUMETRA_FILTER_PLUGIN) + "' '" + dir + "/LumetraFilter.so'").c_str()),
              0);
    host.registry().erase(automationPresentKey);
    std::string error;
    ASSERT_TRUE(host.loadPlugin(dir + "/LumetraFilter.so", error)) << error;
    writeLookDocument(dir + "/look.f1s", kModeKey, kModeValue);
    load("rgb8.tif", true, "square.tif");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_EQ(renderHeadless(program, dir), 0);

    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    x.useForPrograms();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    host.options().playedInAction = 0;
    host.setParametersBytes(writeParameterBlob({{kModeKey, ParameterValue::fromInt(kModeValue)}}));
    WindowKeyPress enter(x, "Quarrow Lumetra 6", "Return");
    const int result = host.run();
    EXPECT_TRUE(enter.pressed()) << "the window never appeared";
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(host.hasDescriptorOut() && host.descriptorOut().find(hostCode("NLri")))
        << "the run went to a new layer";
    ASSERT_TRUE(writeTiffDocument(dir + "/result.tif", host.document(), error));
    // Outside: the source put back through the inverted square changes
    // nothing of the result. Inside: the result is the headless render.
    const std::string outside = dir + "/outside.tif", expected = dir + "/expected.tif";
    ASSERT_EQ(std::system(("convert '" + dir + "/result.tif' '" + input + "' \\( '" + maskPath +
                           "' -negate \\) -composite '" + outside + "'")
                              .c_str()),
              0);
    EXPECT_EQ(absoluteError(outside, dir + "/result.tif"), 0);
    ASSERT_EQ(std::system(("convert '" + input + "' '" + dir + "/doc-Lumetra.tif' '" + maskPath + "' -composite '" +
                           expected + "'")
                              .c_str()),
              0);
    EXPECT_EQ(absoluteError(dir + "/result.tif", expected), 0);
    const Sides sides = sidesOfTheSelection();
    EXPECT_EQ(sides.selected, 80 * 60);
    EXPECT_GT(sides.changedInside, sides.selected * 9 / 10);
    EXPECT_EQ(sides.changedOutside, 0);
}
#endif

#ifdef LUMETRA_PROGRAM
namespace {

// Where `doc`'s top row (outside every selection of these tests) appears in
// `shot`, sample for sample within `tolerance`; false when nowhere.
bool findDocument(SimDocument& shot, SimDocument& doc, int tolerance, int& left, int& top)
{
    for (int y = 0; y + doc.height <= shot.height; ++y)
        for (int x = 0; x + doc.width <= shot.width; ++x) {
            bool same = true;
            for (int i = 0; i < doc.width && same; ++i)
                for (int c = 0; c < 3 && same; ++c)
                    same = std::abs(int(shot.pixel(x + i, y)[c]) - int(doc.pixel(i, 0)[c])) <= tolerance;
            if (same) {
                left = x, top = y;
                return true;
            }
        }
    return false;
}

bool nearGrey(const std::uint8_t* p)
{
    return std::abs(int(p[0]) - int(p[1])) <= 2 && std::abs(int(p[1]) - int(p[2])) <= 2;
}

} // namespace

// The preview shows the look where Apply will write it: with a black-and-
// white look and a square selected, the document's own colours around the
// square and grey inside it, as a screenshot of the window shows.
TEST_F(FilterRoad, RealProgramPreviewShowsTheLookInsideTheSelectionOnly)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    LUMETRA_REQUIRE_TOOLS("import", "convert");
    useFreshHome();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    SimDocument screen;
    previewScreenshot({{kModeKey, ParameterValue::fromInt(kModeValue)}}, fixtureDir() + "/preview-square.png", screen);
    if (HasFatalFailure())
        return;
    int left = 0, top = 0;
    ASSERT_TRUE(findDocument(screen, doc, 2, left, top)) << "the preview does not show the document's own colours";
    long greyInside = 0, ownOutside = 0, outside = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x0 = 0; x0 < doc.width; ++x0) {
            const std::uint8_t* s = screen.pixel(left + x0, top + y);
            const std::uint8_t* d = doc.pixel(x0, y);
            if (mask.samples[std::size_t(y) * mask.width + x0] != 0) {
                greyInside += nearGrey(s);
            } else {
                ++outside;
                ownOutside += std::abs(int(s[0]) - int(d[0])) <= 2 && std::abs(int(s[1]) - int(d[1])) <= 2 &&
                              std::abs(int(s[2]) - int(d[2])) <= 2;
            }
        }
    EXPECT_EQ(greyInside, 80 * 60);
    EXPECT_EQ(ownOutside, outside);
}

// The lens blur's mask display (its "Show Mask" button) shows the host's
// selection as the sharp area: white inside the square and black around
// it, over the whole preview, with no blur region of its own.
TEST_F(FilterRoad, RealProgramMaskDisplayShowsTheSelection)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    LUMETRA_REQUIRE_TOOLS("import", "convert");
    useFreshHome();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    SimDocument screen;
    previewScreenshot({{hostCode("BKmb"), ParameterValue::fromInt(60)},
                       {hostCode("BKpm"), ParameterValue::fromInt(hostCode("BKpd"))},
                       {hostCode("BKre"), ParameterValue::fromText("")}},
                      fixtureDir() + "/preview-mask.png", screen);
    if (HasFatalFailure())
        return;
    // The preview's top-left corner: the view's grey above it and to its
    // left, and the image's whole top row black (the square starts lower).
    auto white = [](const std::uint8_t* p) { return nearGrey(p) && p[0] >= 250; };
    auto black = [](const std::uint8_t* p) { return nearGrey(p) && p[0] <= 5; };
    auto backdrop = [&](int x0, int y) {
        const std::uint8_t* p = screen.pixel(x0, y);
        return nearGrey(p) && p[0] > 20 && p[0] < 60;
    };
    int left = -1, top = -1;
    auto blackRow = [&](int x0, int y) {
        for (int i = 0; i < doc.width; ++i)
            if (!black(screen.pixel(x0 + i, y)))
                return false;
        return true;
    };
    for (int y = 1; y + doc.height <= screen.height && top < 0; ++y)
        for (int x0 = 1; x0 + doc.width <= screen.width && top < 0; ++x0)
            if (backdrop(x0 - 1, y) && backdrop(x0, y - 1) && blackRow(x0, y))
                left = x0, top = y;
    ASSERT_GE(left, 0) << "no black preview on the screen";
    long whiteInside = 0, blackOutside = 0, outside = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x0 = 0; x0 < doc.width; ++x0) {
            const std::uint8_t* s = screen.pixel(left + x0, top + y);
            // The lens blur smooths the selection's edge over a pixel.
            const bool nearEdge = x0 >= 48 && x0 < 132 && y >= 28 && y < 92;
            if (mask.samples[std::size_t(y) * mask.width + x0] != 0) {
                whiteInside += white(s);
            } else if (!nearEdge) {
                ++outside;
                blackOutside += black(s);
            }
        }
    EXPECT_EQ(whiteInside, 80 * 60);
    EXPECT_EQ(blackOutside, outside);
}
#endif

#ifdef LUMETRA_PROGRAM
// The real program offers a new layer by default: the run records the
// replay keys and leaves the program waiting; the replay joins it and renders.
// The replay reads the layer the host made afresh: nothing of the first
// run's pixels (kept by the media cache for its preview) stands in for it.
TEST_F(FilterRoad, RealProgramNewLayerAndReplay)
{
    const std::string program = realProgram();
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << "the program is not built at " << program;
    useFreshHome();
    ::setenv("LUMETRA_SERVER_PATH", program.c_str(), 1);
    TestXServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    x.useForPrograms();
    load("rgb8.tif");
    host.setParametersBytes(writeParameterBlob({{kModeKey, ParameterValue::fromInt(kModeValue)}}));
    {
        WindowKeyPress enter(x, "Quarrow Lumetra 6", "Return");
        ASSERT_EQ(host.run(), 0);
        EXPECT_TRUE(enter.pressed()) << "the window never appeared";
    }
    // The new-layer run hands nothing back to the document.
    EXPECT_EQ(host.document().samples, doc.samples);
    ASSERT_TRUE(host.hasDescriptorOut());
    const SimDescriptorData recorded = host.descriptorOut();
    const SimValue* session = recorded.find(hostCode("NLrt"));
    const SimValue* pid = recorded.find(hostCode("NLri"));
    ASSERT_TRUE(session && pid);
    EXPECT_NE(recorded.find(hostCode("NLln")), nullptr);
    EXPECT_TRUE(processRunning(pid_t(pid->integer))) << "the program did not stay";

    host.registry()[automationReplayMarkerKey] = SimDescriptorData();
    SimValue apply;
    apply.type = HostTypeBoolean;
    apply.integer = 1;
    host.descriptorIn() = SimDescriptorData();
    host.descriptorIn().put(hostCode("NLap"), apply);
    host.options().withDescriptor = true;
    host.options().playInfo = PlayDontDisplay;
    host.options().playedInAction = 1; // the automation plug-in plays it back
    host.setDocument(doc);
    const int replay = host.run();
    EXPECT_EQ(replay, 0);
    // Bands were read and written: more host calls than the mask read, and
    // the kept program rendered the first run's look through the selection.
    EXPECT_GT(host.statistics().advanceStateCalls, 3);
    const Sides sides = sidesOfTheSelection();
    EXPECT_GT(sides.changedInside, sides.selected * 9 / 10);
    EXPECT_EQ(sides.changedOutside, 0);
    EXPECT_TRUE(processGone(pid_t(pid->integer), 8000)) << "the replayed program did not exit";
}
#endif

// Without a link next to the plug-in or a test override, the installer's
// configuration names the program.
TEST_F(FilterRoad, ConfigurationFileNamesTheProgram)
{
    const std::string config = fixtureDir() + "/config";
    ASSERT_EQ(std::system(("mkdir -p '" + config + "/Quarrow'").c_str()), 0);
    {
        std::ofstream f(config + "/Quarrow/Lumetra 6.conf");
        f << "[General]\nServerPath = " << LUMETRA_FAKE_PROGRAM << "\n";
    }
    const ScopedRestore ownConfig = temporaryEnv("XDG_CONFIG_HOME", config);
    ::unsetenv("LUMETRA_SERVER_PATH");
    load("rgb8.tif");
    const int result = host.run();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(logShows("exit"));
}

// A replay whose program has gone (or was never kept) launches a fresh one
// in the same call; an empty session name skips the attempt.
TEST_F(FilterRoad, FailedReconnectionFallsBackToAFreshLaunch)
{
    host.registry()[automationReplayMarkerKey] = SimDescriptorData();
    SimValue apply;
    apply.type = HostTypeBoolean;
    apply.integer = 1;
    host.descriptorIn().put(hostCode("NLap"), apply);
    host.options().withDescriptor = true;
    host.options().playInfo = PlayDontDisplay;
    const std::pair<std::string, std::int32_t> sessions[] = {{"1234567", 999999}, {"", 4242}};
    for (const auto& s : sessions) {
        load("rgb8.tif");
        host.setParametersBytes(writeParameterBlob({{hostCode("NLrt"), ParameterValue::fromText(s.first)},
                                                    {hostCode("NLri"), ParameterValue::fromInt(s.second)}}));
        EXPECT_EQ(host.run(), 0) << s.first;
        EXPECT_TRUE(logShows("session 3")) << s.first;
        EXPECT_TRUE(logShows("finished 0")) << s.first;
        std::remove(logPath.c_str());
    }
}
