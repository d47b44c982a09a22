// The adapter in this process against a scripted plug-in in a forked child
// built on the message library alone.

#include "ipc/host/RemoteHostAdapter.h"

#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyChannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Built on first use. QCoreApplication keeps references to argc and argv for its whole life, so
// both are static like the object itself.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "ipc_host_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The plug-in's end: its own channel first, the program's once it answers.
class PluginSide : public ProxyBase
{
public:
    explicit PluginSide(const std::string& session)
    {
        const std::int32_t self = std::int32_t(::getpid());
        setSessionName(session);
        setOwnChannel(
            std::make_shared<ProxyChannel>(requestQueueName(session, self), responseQueueName(session, self), true));
        setTimeouts(5000, 200);
    }

    void connectToProgram()
    {
        postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
        // The child was forked by the test process, and exec keeps the parent, so getppid gives
        // the very pid from which the program's queue names are built.
        const pid_t program = ::getppid();
        setPeerProcess(program);
        setPeerChannel(std::make_shared<ProxyChannel>(requestQueueName(sessionName(), program),
                                                      responseQueueName(sessionName(), program), false));
    }

    // Serves the program until `done` or five seconds have passed.
    bool serveUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            // The condition is tested before the clock, so one that is already met counts even
            // after the limit. The limit is looked at between messages only; a handler that takes
            // long can overrun it.
            if (clock.elapsed() > 5000)
                return false;
            processOne(5);
        }
        return true;
    }

    // Image, whole document and selection get the same rectangle. A script that needs a smaller
    // selection overwrites selectionBounds before sending, as floatMask does.
    static msgSessionInfo session(int bytesPerSample, const IntRect& image)
    {
        msgSessionInfo info;
        info.bytesPerSample = std::uint8_t(bytesPerSample);
        info.imageRect = image;
        info.wholeRect = image;
        info.selectionBounds = image;
        info.colorModel = 0;
        info.channelCount = 3;
        return info;
    }
};

using Script = int (*)(PluginSide&, int);
// A local static, so the table exists as soon as the first Registrar writes to it during static
// initialization.
std::map<std::string, Script>& scripts()
{
    static std::map<std::string, Script> table;
    return table;
}

// A child process that plays the plug-in: this test program started again
// with the script's name, so that the child is a process of its own from
// the start (a plain fork would inherit this process's identity caches).
// The script runs once the program has answered the ping; its result is the
// child's exit code.
class ForkedPlugin
{
public:
    // Returns once the child has its own channel or has failed, so an adapter built afterwards
    // finds a plug-in that is ready for it. The parameter reaches the script as text in the
    // environment.
    ForkedPlugin(const std::string& script, int parameter = 0)
    {
        m_session = IpcPlatform::makeSessionName();
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::setenv("LUMETRA_PLUGIN_SCRIPT", script.c_str(), 1);
            ::setenv("LUMETRA_PLUGIN_PARAMETER", std::to_string(parameter).c_str(), 1);
            ::setenv("LUMETRA_PLUGIN_SESSION", m_session.c_str(), 1);
            ::setenv("LUMETRA_PLUGIN_READY_FD", std::to_string(ready[1]).c_str(), 1);
            ::execl("/proc/self/exe", "ipc_host_tests", static_cast<char*>(nullptr));
            ::_exit(103);
        }
        ::close(ready[1]);
        // Blocks until the child writes its byte. The parent's copy of the write end is closed by
        // now, so a child that dies early makes read return 0 instead of hanging, and m_ready
        // stays false.
        char byte = 0;
        m_ready = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }

    ~ForkedPlugin()
    {
        // A child already collected by finish() is left alone, since its pid may belong to another
        // process by then. Otherwise, as after an ASSERT that ends the test early, the child is
        // killed so that it does not outlive the test.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool ready() const { return m_ready; }
    QString session() const { return QString::fromStdString(m_session); }
    pid_t pid() const { return m_pid; }

    // The script's result while the adapter keeps serving the link.
    int finish(RemoteHostAdapter& adapter)
    {
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        while (clock.elapsed() < 10000) {
            // Must not block: the script may still be waiting for an answer that only pump() lets
            // the adapter give, and then both sides would wait for each other.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pump(adapter, 5);
        }
        // Still running after ten seconds. Neither -2 nor the -1 for a child ended by a signal can
        // be mistaken for a script's result, because exit codes run from 0 to 255. The destructor
        // then kills the child.
        return -2;
    }

    // Plays the part of the program's event loop, about once a millisecond: first the link, then
    // Qt's pending events, so that timers and queued calls of this thread get their turn too.
    static void pump(RemoteHostAdapter& adapter, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            adapter.processClientMessage();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    std::string m_session;
    pid_t m_pid = -1;
    bool m_ready = false;
    bool m_reaped = false;
};

struct AdapterFixture : ::testing::Test
{
    void SetUp() override
    {
        application();
        // The variable is set before a test starts its plug-in, so the child inherits it and both
        // processes use the same folder.
        m_objects = std::string(LUMETRA_TEST_BINARY_DIR) + "/adapter-objects";
        ::mkdir(m_objects.c_str(), 0700);
        ::setenv("LUMETRA_IPC_DIR", m_objects.c_str(), 1);
        // The wait for an acknowledgment that never comes, as with silentHost, ends after 400 ms
        // and keeps such tests short.
        timings.ackTimeoutMs = 400;
        timings.ackWaitStepMs = 20;
    }

    std::unique_ptr<RemoteHostAdapter> start(ForkedPlugin& plugin)
    {
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_TRUE(plugin.ready());
        auto adapter = std::make_unique<RemoteHostAdapter>(plugin.session(), plugin.pid(), services, timings);
        adapter->setTimeouts(3000, 200);
        return adapter;
    }

    // Gives up silently after five seconds, so the checks that follow a call have to notice that
    // the condition was not reached.
    static void waitFor(RemoteHostAdapter& adapter, const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            ForkedPlugin::pump(adapter, 2);
    }

    // Both are passed to the adapter's constructor in start(), so a test fills in its callbacks
    // before that call.
    RemoteHostServices services;
    RemoteHostTimings timings;
    std::string m_objects;
};

// Fills the band of an input request with `value`.
bool fillInputBand(const msgBase* m, unsigned char value)
{
    msgReadScaledInputPixels request;
    if (!msgReadScaledInputPixels::read(*m, request))
        return false;
    // Kept from the first band on, as the plug-in does: the program removes
    // the name once the first band is in.
    static std::unique_ptr<IPCMemoryBuffer> block;
    if (request.firstBand) {
        block = std::make_unique<IPCMemoryBuffer>(false);
        block->open(request.blockName);
    }
    // The numbers come from the other process, so they are checked against the size of the mapped
    // block before a byte is written.
    if (!block || !LinkBand::fitsBlock(request.band, request.rowBytes, request.bytesPerSample, request.samplesPerPixel,
                                       block->size()))
        return false;
    // Rows begin rowBytes apart, but only the samples are filled; padding at the end of a row
    // stays as it was.
    for (int y = 0; y < request.band.height(); ++y)
        std::memset(block->data() + std::int64_t(y) * request.rowBytes, value,
                    std::size_t(request.band.width() * request.bytesPerSample * request.samplesPerPixel));
    return true;
}

} // namespace

// --- the plug-in's scripts ---------------------------------------------

namespace {

struct Registrar
{
    Registrar(const char* name, Script script) { scripts()[name] = script; }
};
// Declares the function, registers it under its own name and then opens its definition, so the
// braces after the macro are the script's body. The name is also the string that a test gives to
// ForkedPlugin.
#define PLUGIN_SCRIPT(name)                                                                                            \
    int name(PluginSide& p, int parameter);                                                                            \
    const Registrar name##Registrar(#name, &name);                                                                     \
    int name(PluginSide& p, [[maybe_unused]] int parameter)

// Answers the third tile with `parameter`; exits with tiles × 10, plus 1
// when the program sent msgCancel.
PLUGIN_SCRIPT(failingRead)
{
    p.sendMessage(PluginSide::session(1, IntRect(0, 0, 1200, 700)).write());
    int tiles = 0;
    bool cancelled = false, ok = false;
    p.registerHandler(LinkSelector::ReadScaledInputPixels, [&](const msgBase* m) {
        ++tiles;
        msgIntValue reply;
        reply.selector = LinkSelector::ReadScaledInputPixelsResponse;
        // The first two tiles are filled with 0x77, so pixels that outlive the failure of the
        // third show up as non-zero.
        reply.value = tiles == 3 ? parameter : (fillInputBand(m, 0x77) ? 0 : -1);
        p.sendResponse(reply.write());
    });
    p.registerHandler(LinkSelector::Cancel, [&](const msgBase*) { cancelled = true; });
    p.registerHandler(LinkSelector::OK, [&](const msgBase*) { ok = true; });
    p.serveUntil([&] { return cancelled || ok; });
    // Three tiles and a cancel give 31, three tiles without one give 30. A retry after the failure
    // would ask for a fourth tile and give at least 40.
    return tiles * 10 + (cancelled ? 1 : 0);
}

// A float mask whose second tile is answered without mask.
PLUGIN_SCRIPT(floatMask)
{
    msgSessionInfo info = PluginSide::session(4, IntRect(0, 0, 1200, 700));
    info.hasSelectionMask = true;
    // At 600 x 550 the selection takes more than one tile, which the script needs in order to
    // change its answer midway.
    info.selectionBounds = IntRect(100, 100, 700, 650);
    p.sendMessage(info.write());
    int tiles = 0;
    bool ok = false;
    std::unique_ptr<IPCMemoryBuffer> block;
    p.registerHandler(LinkSelector::ReadScaledMaskPixels, [&](const msgBase* m) {
        msgReadScaledMaskPixels request;
        msgReadScaledMaskPixelsResponse reply;
        // Only the first readable request is filled. The second gets the reply as constructed, and
        // a third would raise the exit code above the 2 that the test expects.
        if (msgReadScaledMaskPixels::read(*m, request) && ++tiles == 1) {
            block = std::make_unique<IPCMemoryBuffer>(false);
            block->open(request.blockName);
            const float quarter = 0.25f;
            for (int y = 0; y < request.band.height(); ++y)
                for (int x = 0; x < request.band.width(); ++x)
                    std::memcpy(block->data() + std::int64_t(y) * request.rowBytes + 4 * x, &quarter, 4);
            reply.hasMask = true;
        }
        p.sendResponse(reply.write());
    });
    p.registerHandler(LinkSelector::OK, [&](const msgBase*) { ok = true; });
    p.serveUntil([&] { return ok; });
    return tiles;
}

// How the plug-in treats the second band, and the result the program must then report. lastAck has
// no effect when acknowledgeLast is false.
struct AckCase
{
    bool acknowledgeLast;
    std::int32_t lastAck;
    std::int32_t finished;
};
// Success stays 0, the host's cancel (-128) finishes as 1, and both another error (-5) and a
// missing acknowledgment finish as -1.
const AckCase kAckCases[] = {{true, 0, 0}, {true, -128, 1}, {true, -5, -1}, {false, 0, -1}};

// Checks that both bands arrive packed, acknowledges as the case says and
// exits 0 when the finished result is the case's.
PLUGIN_SCRIPT(packedBands)
{
    const AckCase c = kAckCases[parameter];
    p.sendMessage(PluginSide::session(1, IntRect(0, 0, 64, 32)).write());
    int bands = 0;
    bool packed = true;
    // 999 is none of the results in kAckCases, so it can mean that the message has not come yet.
    std::int32_t finished = 999;
    std::unique_ptr<IPCMemoryBuffer> block;
    p.registerHandler(LinkSelector::WriteOutputPixels, [&](const msgBase* m) {
        msgWriteOutputPixels request;
        packed = packed && msgWriteOutputPixels::read(*m, request);
        // The mapping is kept between bands and opened again only when the program says that it
        // recreated the block or gives another name.
        if (!block || request.recreated || block->name() != request.blockName) {
            block = std::make_unique<IPCMemoryBuffer>(false);
            block->open(request.blockName);
        }
        // 21 pixels of 3 bytes are 63, and one byte of padding makes 64. Rows taken over with the
        // step of the 64 pixel wide parent would be at least 192 bytes.
        packed = packed && request.rowBytes == 21 * 3 + 1 &&
                 std::int64_t(request.rowBytes) * request.band.height() <= block->size();
        // The same pattern that the test writes, cut to a byte: row 31 ends at 31 * 7 + 62 = 279,
        // stored as 23. The loop stops once packed is false, so a band that does not fit the block
        // is never read.
        for (int y = 0; packed && y < request.band.height(); ++y)
            for (int x = 0; x < request.band.width() * 3; ++x)
                packed = packed && block->data()[std::int64_t(y) * request.rowBytes + x] == std::uint8_t(y * 7 + x);
        ++bands;
        // The first band is acknowledged with 0 in each case, because the second write depends on
        // it; only the answer to the last band varies.
        if (bands == 1 || c.acknowledgeLast) {
            msgIntValue ack;
            ack.selector = LinkSelector::WriteOutputPixelsResult;
            ack.value = bands == 1 ? 0 : c.lastAck;
            p.sendMessage(ack.write());
        }
    });
    p.registerHandler(LinkSelector::FinishedRendering, [&](const msgBase* m) {
        msgFinishedRendering f;
        msgFinishedRendering::read(*m, f);
        finished = f.result;
    });
    p.serveUntil([&] { return finished != 999; });
    // Exit code 1 points to the bands, 2 to the finished result, so a failing test tells which
    // half went wrong.
    if (bands != 2 || !packed)
        return 1;
    return finished == c.finished ? 0 : 2;
}

// Never acknowledges a band.
PLUGIN_SCRIPT(silentHost)
{
    p.sendMessage(PluginSide::session(1, IntRect(0, 0, 8, 8)).write());
    bool ok = false;
    // Takes the band off the queue and says nothing, so the program's wait has to run into its
    // timeout.
    p.registerHandler(LinkSelector::WriteOutputPixels, [](const msgBase*) {});
    p.registerHandler(LinkSelector::OK, [&](const msgBase*) { ok = true; });
    p.serveUntil([&] { return ok; });
    return 0;
}

// Ends the run before it acknowledges the first band.
PLUGIN_SCRIPT(exitBeforeAck)
{
    p.sendMessage(PluginSide::session(1, IntRect(0, 0, 8, 8)).write());
    int bands = 0;
    p.registerHandler(LinkSelector::WriteOutputPixels, [&](const msgBase*) {
        // The exit goes out ahead of the acknowledgment of the same band, so the program meets it
        // while it is still waiting inside its next write.
        if (++bands == 1)
            p.sendMessage(msgBase(LinkSelector::Exit, 4));
        msgIntValue ack;
        ack.selector = LinkSelector::WriteOutputPixelsResult;
        p.sendMessage(ack.write());
    });
    p.serveUntil([&] { return bands == 2; });
    return bands;
}

// Two session starts with profiles of 300 and 120 bytes, then host colours.
PLUGIN_SCRIPT(twoSessionStarts)
{
    // Holds both blocks until the script returns. Since the ping comes last, the program has had
    // its chance to read the profiles before they go.
    std::vector<std::shared_ptr<IPCMemoryBuffer>> blocks;
    for (int size : {300, 120}) {
        auto block = std::make_shared<IPCMemoryBuffer>(std::to_string(::getpid()), "", size, true);
        // The fill differs as well as the length: 300 & 0xff is 44, and 120 stays 120.
        std::memset(block->data(), size & 0xff, std::size_t(size));
        msgSessionInfo info = PluginSide::session(2, IntRect(0, 0, 40, 30));
        info.profileBlockName = block->name();
        p.sendMessage(info.write());
        blocks.push_back(block);
    }
    msgHostInfo host;
    host.background = {{1, 2, 3, 255}};
    host.foreground = {{4, 5, 6, 255}};
    host.playedInAction = true;
    p.sendMessage(host.write());
    p.postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
    return 0;
}

// Keeps the program alive for a second, then asks something after 300 ms
// (which clears the deadline), then keeps it alive again and stays quiet.
PLUGIN_SCRIPT(keepAliveTwice)
{
    p.sendMessage(PluginSide::session(1, IntRect(0, 0, 8, 8)).write());
    msgIntValue keep;
    keep.selector = LinkSelector::KeepAlive;
    keep.value = 1;
    // Gives up ownership before asking to be kept alive, so that this process leaves the channel
    // to the program; the test checks that the program's end has become the owner.
    p.ownChannel()->setOwner(false);
    p.sendMessage(keep.write());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
    p.sendMessage(keep.write());
    bool ok = false;
    p.registerHandler(LinkSelector::OK, [&](const msgBase*) { ok = true; });
    p.serveUntil([&] { return ok; });
    return 0;
}

// Reports the progress values it gets, then tells the program the user
// aborted in the host.
PLUGIN_SCRIPT(progress)
{
    std::vector<std::int32_t> values;
    bool ok = false;
    p.registerHandler(LinkSelector::Progress, [&](const msgBase* m) {
        msgProgress progress;
        if (msgProgress::read(*m, progress))
            values.push_back(progress.value);
        // The third value is the abort poll, so the abort is sent only after both progress values
        // and the poll have arrived.
        if (values.size() == 3) {
            msgProgress abort;
            p.sendMessage(abort.write());
        }
    });
    p.registerHandler(LinkSelector::OK, [&](const msgBase*) { ok = true; });
    p.serveUntil([&] { return ok; });
    // 0.4567 arrives as 456 thousandths, cut off and not rounded to 457; 1.0 arrives as 1000, and
    // -1 comes from the call to isAborted().
    return values == std::vector<std::int32_t>{456, 1000, -1} ? 0 : 1;
}

// Asks for more answers than its queue holds and reads none of them, as a
// plug-in that hangs would: the program's answers find no room.
PLUGIN_SCRIPT(unreadAnswers)
{
    for (int i = 0; i < LinkConstants::slotCount + 2; ++i)
        p.sendMessage(msgBase(LinkSelector::GetParametersSize, 4));
    // Stays alive without reading, so that the link breaks on the full queue and not on a vanished
    // process. The test does not wait for the end of the sleep: ForkedPlugin's destructor kills
    // the child.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    return 0;
}

// In the child started by ForkedPlugin: play the script and leave.
int runScriptIfAsked()
{
    // Unset in a normal run of the tests, which then goes on to main as usual.
    const char* name = std::getenv("LUMETRA_PLUGIN_SCRIPT");
    if (!name)
        return 0;
    int code = 100;
    try {
        // The constructor creates the plug-in's own channel, so the ready byte must not be sent
        // before it. The object lives inside the try block so that its destructor runs before
        // _exit, which runs none.
        PluginSide plugin(std::getenv("LUMETRA_PLUGIN_SESSION"));
        const char byte = 1;
        const int ready = std::atoi(std::getenv("LUMETRA_PLUGIN_READY_FD"));
        if (::write(ready, &byte, 1) != 1)
            ::_exit(101);
        ::close(ready);
        plugin.connectToProgram();
        auto it = scripts().find(name);
        // 104 means that no script has this name. Codes above 100 are kept for failures of the
        // setup: 101 for the ready byte, 102 for an exception and 103 for a failed exec; the
        // scripts' own results stay below them.
        code = it == scripts().end() ? 104 : it->second(plugin, std::atoi(std::getenv("LUMETRA_PLUGIN_PARAMETER")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plug-in side: %s\n", e.what());
        code = 102;
    }
    ::_exit(code);
}
// Runs during static initialization, so a child never gets as far as running tests. It has to stay
// below the scripts: objects in one source file are initialized in the order of their definitions,
// and a script defined further down would not be in the table yet.
const int g_scriptRun = runScriptIfAsked();

} // namespace

// --- the tests ---------------------------------------------------------

TEST_F(AdapterFixture, AFailedDocumentReadLeavesNoPartialPixelsAndIsNotRetried)
{
    for (const std::int32_t status : {-5, -128}) {
        const bool cancelSent = status == -128;
        ForkedPlugin plugin("failingRead", status);
        auto adapter = start(plugin);
        waitFor(*adapter, [&] { return adapter->sessionValid(); });
        const std::shared_ptr<VxImageBuffer> image = adapter->getHostImage();
        ASSERT_TRUE(image);
        EXPECT_TRUE(adapter->hostImageReadFailed());
        bool allZero = true;
        for (int y = image->rect.top; y < image->rect.bottom && allZero; ++y)
            for (int i = 0; i < image->width() * image->pixelBytes; ++i)
                allZero = allZero && image->pixelAddress(image->rect.left, y)[i] == 0;
        EXPECT_TRUE(allZero) << "tiles read before the failure must not survive it";
        // The second call returns the same buffer without asking for tiles again, which the tile
        // count in the exit code confirms.
        EXPECT_EQ(adapter->getHostImage(), image);
        // After the host's cancel the script leaves on the program's msgCancel; after a plain
        // error it needs this OK, or it would serve on until its five seconds are over.
        if (!cancelSent)
            adapter->onOK();
        // Three tile requests, then msgCancel only for the host's cancel.
        EXPECT_EQ(plugin.finish(*adapter), 30 + (cancelSent ? 1 : 0)) << status;
    }
}

TEST_F(AdapterFixture, FloatMaskWithoutHostMaskIsFullySelected)
{
    ForkedPlugin plugin("floatMask");
    auto adapter = start(plugin);
    waitFor(*adapter, [&] { return adapter->sessionValid(); });
    ASSERT_TRUE(adapter->hasHostMask());
    const std::shared_ptr<VxImageBuffer> mask = adapter->getHostMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->rect, IntRect(100, 100, 700, 650));
    EXPECT_EQ(mask->bytesPerSample, 4);
    // Counted rather than checked pixel by pixel, so a failure gives one message and not up to
    // 330000. The 0.25 values written into the first tile must be gone too.
    int notFull = 0;
    for (int y = mask->rect.top; y < mask->rect.bottom; ++y)
        for (int x = mask->rect.left; x < mask->rect.right; ++x)
            notFull += *mask->samplesAt<float>(x, y) != 1.0f;
    EXPECT_EQ(notFull, 0);
    adapter->onOK();
    EXPECT_EQ(plugin.finish(*adapter), 2) << "no tile is asked for after the answer without mask";
}

TEST_F(AdapterFixture, OutputBandsArePackedAndTheLastAcknowledgmentDecidesTheResult)
{
    for (int i = 0; i < int(sizeof kAckCases / sizeof kAckCases[0]); ++i) {
        ForkedPlugin plugin("packedBands", i);
        auto adapter = start(plugin);
        waitFor(*adapter, [&] { return adapter->sessionValid(); });
        // A view 21 pixels wide into rows of 64: the block must get packed
        // rows, not the parent's row step.
        PixelFormat format(PixelFormat::ModelRGB, 3);
        format.recomputeSamplesPerPixel();
        VxImageBuffer parent(format, IntRect(0, 0, 64, 32), 1);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 21 * 3; ++x)
                parent.pixelAddress(10, y)[x] = std::uint8_t(y * 7 + x);
        // Starts at column 10 of the parent, so a copy that took the start of the parent's rows
        // would carry the wrong bytes.
        auto band = std::make_shared<VxImageBuffer>(parent, IntRect(10, 0, 31, 32));
        EXPECT_EQ(adapter->writeOutputPixels(band), 0);
        // The second write collects the acknowledgment of the first band. That of the second band
        // is left for onFinishedRendering, which turns it into the result sent to the plug-in.
        EXPECT_EQ(adapter->writeOutputPixels(band), 0);
        adapter->onFinishedRendering(0, 0);
        EXPECT_EQ(plugin.finish(*adapter), 0)
            << "last acknowledgment " << kAckCases[i].lastAck << ", sent " << kAckCases[i].acknowledgeLast;
    }
}

TEST_F(AdapterFixture, ABandWithoutAcknowledgmentFailsTheNextWrite)
{
    ForkedPlugin plugin("silentHost");
    auto adapter = start(plugin);
    waitFor(*adapter, [&] { return adapter->sessionValid(); });
    PixelFormat format(PixelFormat::ModelRGB, 3);
    format.recomputeSamplesPerPixel();
    auto band = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, 8, 8), 1);
    std::memset(band->data, 1, std::size_t(band->byteCount()));
    // Succeeds because a write does not wait for its own acknowledgment; the missing one is
    // noticed by the next write, after the 400 ms set in the fixture.
    EXPECT_EQ(adapter->writeOutputPixels(band), 0);
    EXPECT_EQ(adapter->writeOutputPixels(band), -1);
    adapter->onOK();
    EXPECT_EQ(plugin.finish(*adapter), 0);
}

TEST_F(AdapterFixture, ExitDuringADeliveryWaitsUntilTheDeliveryReturns)
{
    ForkedPlugin plugin("exitBeforeAck");
    auto adapter = start(plugin);
    int exits = 0;
    QObject::connect(adapter.get(), &IHostAdapter::exitApplication, [&] { ++exits; });
    waitFor(*adapter, [&] { return adapter->sessionValid(); });
    PixelFormat format(PixelFormat::ModelRGB, 3);
    format.recomputeSamplesPerPixel();
    auto band = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, 8, 8), 1);
    std::memset(band->data, 1, std::size_t(band->byteCount()));
    EXPECT_EQ(adapter->writeOutputPixels(band), 0);
    EXPECT_EQ(adapter->writeOutputPixels(band), 0); // takes the exit and the acknowledgment
    // The exit has been received but must not be signalled from inside the write, where the caller
    // is still using the adapter.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(plugin.finish(*adapter), 2);
    ForkedPlugin::pump(*adapter, 50); // the next ticks run what was held back
    EXPECT_EQ(exits, 1);
}

TEST_F(AdapterFixture, RepeatedSessionStartReplacesProfileAndHostItem)
{
    int imports = 0;
    RemoteHostAdapter* importing = nullptr;
    services.importHostImage = [&](RemoteHostAdapter& from) {
        // The session is stored first: the importer takes its size from it.
        EXPECT_EQ(from.getHostImageRect(), IntRect(0, 0, 40, 30));
        importing = &from;
        ++imports;
    };
    ForkedPlugin plugin("twoSessionStarts");
    auto adapter = start(plugin);
    // Values that the script never sends, so an out-argument that was touched would be noticed.
    std::int32_t model = 77;
    std::uint16_t colour[4] = {9, 9, 9, 9};
    adapter->getForegroundColor(model, colour);
    EXPECT_EQ(model, 77) << "no host information yet: out-arguments untouched";
    EXPECT_EQ(colour[0], 9);
    EXPECT_FALSE(adapter->isPlayedBackInAction());
    EXPECT_EQ(adapter->bytesPerSample(), 0);
    EXPECT_EQ(adapter->getHostImageRect(), IntRect(0, 0, 0, 0));

    EXPECT_EQ(plugin.finish(*adapter), 0);
    EXPECT_EQ(imports, 2);
    EXPECT_EQ(importing, adapter.get());
    const PixelFormat format = adapter->getPixelFormat();
    ASSERT_TRUE(format.iccProfile);
    // The second profile replaces the first: 120 bytes, neither the earlier 300 nor 420 for both
    // together.
    EXPECT_EQ(format.iccProfile->size(), 120u);
    EXPECT_EQ(format.workingSpace, PixelFormat::SpaceEmbeddedProfile);
    EXPECT_EQ(adapter->bytesPerSample(), 2);
    adapter->getForegroundColor(model, colour);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(colour[0], 4);
    EXPECT_EQ(colour[2], 6);
    EXPECT_TRUE(adapter->isPlayedBackInAction());
}

TEST_F(AdapterFixture, KeepAliveDeadlineIsClearedByTheNextRequestAndEndsAnIdleServer)
{
    int exits = 0;
    // An exit with another code adds 100, so a total of 1 means exactly one exit, with code 0.
    services.exitProcess = [&](int code) { exits += code == 0 ? 1 : 100; };
    ForkedPlugin plugin("keepAliveTwice");
    auto adapter = start(plugin);
    QElapsedTimer clock;
    clock.start();
    // The first deadline (1 s) is gone with the ping after 300 ms; the second
    // one, set with the next message, is the one that ends the server.
    waitFor(*adapter, [&] { return exits > 0; });
    EXPECT_EQ(exits, 1);
    // The second deadline falls about 300 + 1000 ms after the script's first message. The bound is
    // 50 ms lower because this clock starts only after the adapter is built; an exit at the first
    // deadline, near 1000 ms, would still fail.
    EXPECT_GE(clock.elapsed(), 1250);
    ASSERT_TRUE(adapter->peerChannel());
    EXPECT_TRUE(adapter->peerChannel()->isOwner()) << "the plug-in's channel was taken over";
    adapter->onOK();
    EXPECT_EQ(plugin.finish(*adapter), 0);
}

TEST_F(AdapterFixture, ProgressAndAbortTravelBothWays)
{
    ForkedPlugin plugin("progress");
    auto adapter = start(plugin);
    int cancelled = 0;
    QObject::connect(adapter.get(), &RemoteHostAdapter::cancelled, [&] { ++cancelled; });
    adapter->update(0.4567);
    adapter->update(1.0);
    // Still false, because the host's answer to the poll can only be taken in while the adapter is
    // pumped.
    EXPECT_FALSE(adapter->isAborted()); // posts the abort poll
    waitFor(*adapter, [&] { return cancelled > 0; });
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(adapter->isAborted());
    adapter->onOK();
    EXPECT_EQ(plugin.finish(*adapter), 0);
}

// A link that breaks under the program tells the user why before the
// program quits, rather than only its log.
TEST_F(AdapterFixture, ABrokenLinkIsToldToTheUserBeforeTheProgramQuits)
{
    QStringList told;
    int quitCode = -100;
    services.tellUser = [&](const QString& text) { told.append(text); };
    services.quit = [&](int code) { quitCode = code; };
    ForkedPlugin plugin("unreadAnswers");
    auto adapter = start(plugin);
    // Replaces the 3000 ms from start(), so the adapter gives up on the full queue well before the
    // script's eight seconds and the loop's ten are over.
    adapter->setTimeouts(500, 200);
    QElapsedTimer clock;
    clock.start();
    while (quitCode == -100 && clock.elapsed() < 10000)
        ForkedPlugin::pump(*adapter, 5);
    EXPECT_EQ(quitCode, 1);
    // One notice only, although several answers were due.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(),
              "The connection to the image editor has failed (Unable to send response).  The filter will now exit.");
}
