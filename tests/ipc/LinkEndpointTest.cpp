#include "IpcTestSupport.h"

#include "ipc/core/ClientProxy.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/IpcPlatform.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/MessageQueue.h"
#include "ipc/core/ProxyChannel.h"
#include "ipc/core/UnknownSelectorError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <thread>
#include <vector>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the scripted plug-in and builds the program's end once the
// plug-in's channel exists.
struct Session
{
    std::string name = IpcPlatform::makeSessionName();
    std::unique_ptr<ChildProcess> plugin;
    std::unique_ptr<ClientProxy> program;

    explicit Session(const std::string& scenario)
    {
        plugin.reset(new ChildProcess({"plugin", name, scenario}));
        EXPECT_EQ(plugin->readLine(10000), "ready");
        program.reset(new ClientProxy(name, plugin->pid()));
        program->setTimeouts(300, 200);
    }

    // Ends both sides, sweeps what a killed plug-in left, and checks that
    // nothing of the session remains.
    ~Session()
    {
        program.reset();
        plugin.reset();
        IpcPlatform::sweepStaleObjects();
        EXPECT_EQ(objectsNamed(name), std::vector<std::string>());
    }

    // Serves requests until `done` or the time-out; false on time-out.
    bool serveUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        const std::int64_t deadline = IpcPlatform::monotonicMs() + timeoutMs;
        while (!done()) {
            if (IpcPlatform::monotonicMs() > deadline)
                return false;
            program->processOne(50);
        }
        return true;
    }

    // The ping the plug-in starts with: answered by the program's own handler.
    void connect()
    {
        ASSERT_TRUE(program->processOne(5000));
        ASSERT_EQ(plugin->readLine(10000), "connected");
    }
};

template <class F>
std::string runtimeErrorOf(F f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return std::string();
}

} // namespace

TEST(LinkEndpoint, ChannelNamesCarrySessionAndProcess)
{
    EXPECT_EQ(ProxyBase::requestQueueName("0123456789abcdef", 4194304), "vxipcreq0123456789abcdef4194304");
    EXPECT_EQ(ProxyBase::responseQueueName("0123456789abcdef", 12), "vxipcrsp0123456789abcdef12");
    // Even with the longest pids the names stay below 32 characters.
    EXPECT_LT(ProxyBase::requestQueueName(IpcPlatform::makeSessionName(), 4194304).size(), 32u);
}

TEST(LinkEndpoint, AScriptedPluginRunsAShortSession)
{
    Session s("basic");
    msgHostInfo host;
    msgSessionInfo info;
    bool gotHost = false, gotInfo = false, gotExit = false;
    s.program->registerHandler(LinkSelector::HostInfo,
                               [&](const msgBase* m) { gotHost = msgHostInfo::read(*m, host); });
    s.program->registerHandler(LinkSelector::SessionInfoStart,
                               [&](const msgBase* m) { gotInfo = msgSessionInfo::read(*m, info); });
    s.program->registerHandler(LinkSelector::Exit, [&](const msgBase*) { gotExit = true; });
    s.connect();
    ASSERT_TRUE(s.serveUntil([&] { return gotHost && gotInfo; }));
    EXPECT_TRUE(host.newLayerPossible);
    EXPECT_EQ(host.background[1], 34);
    EXPECT_EQ(info.documentName, u"\u00dcn\u00efcode.tif");
    EXPECT_EQ(info.imageRect, IntRect(0, 0, 1200, 700));

    msgReadScaledInputPixels read;
    read.band = IntRect(0, 500, 1200, 700);
    read.rowBytes = 7200;
    read.bytesPerSample = 2;
    read.blockName = "In" + s.name + "0";
    // A block announced without an answer loses its name with the next reply.
    auto announced = std::make_shared<IPCMemoryBuffer>("Profile", s.name, 64, true);
    s.program->unlinkAfterNextReply(announced);
    EXPECT_EQ(objectsNamed("Profile" + s.name).size(), 1u);
    std::shared_ptr<msgBase> reply =
        s.program->postMessage(read.write(), LinkSelector::ReadScaledInputPixelsResponse, 8);
    msgIntValue result;
    ASSERT_TRUE(msgIntValue::read(*reply, LinkSelector::ReadScaledInputPixelsResponse, result));
    EXPECT_EQ(result.value, 200); // the plug-in decoded a 200-row band
    EXPECT_EQ(objectsNamed("Profile" + s.name).size(), 0u);
    EXPECT_NE(announced->data(), nullptr); // still mapped here
    announced.reset();

    s.program->sendMessage(msgFinishedRendering().write());
    ASSERT_TRUE(s.serveUntil([&] { return gotExit; }));
    EXPECT_EQ(s.plugin->wait(), 0);
    EXPECT_FALSE(s.program->isPeerAlive());
    s.program.reset();
    EXPECT_EQ(objectsNamed(s.name), std::vector<std::string>());
}

TEST(LinkEndpoint, UnknownSelectorIsAnErrorAndAnEmptyQueueIsNot)
{
    Session s("unknown");
    s.connect();
    std::string error;
    ASSERT_TRUE(s.serveUntil([&] {
        error = runtimeErrorOf([&] { s.program->processOne(50); });
        return !error.empty();
    }));
    EXPECT_EQ(error, "Unknown selector in handleRequest.");
    std::int64_t t0 = IpcPlatform::monotonicMs();
    EXPECT_FALSE(s.program->processOne(0));
    EXPECT_LT(IpcPlatform::monotonicMs() - t0, 200);
}

TEST(LinkEndpoint, UnknownSelectorHasItsOwnTypeAndNamesTheSelector)
{
    ProxyBase endpoint;
    endpoint.registerHandler(LinkSelector::Ping, [](const msgBase*) {});
    const msgBase request(LinkSelector::Render, 4);
    try {
        endpoint.handleRequest(&request);
        FAIL() << "no exception";
    } catch (const UnknownSelectorError& e) {
        EXPECT_EQ(e.selector(), LinkSelector::Render);
        EXPECT_STREQ(e.what(), "Unknown selector in handleRequest.");
    }
    // An empty handler is no handler.
    endpoint.registerHandler(LinkSelector::Render, ProxyBase::Handler());
    EXPECT_THROW(endpoint.handleRequest(&request), UnknownSelectorError);
}

TEST(LinkEndpoint, AReplyWithAnotherSelectorIsRefused)
{
    Session s("wrongreply");
    s.connect();
    msgReadScaledInputPixels read;
    read.band = IntRect(0, 0, 10, 10);
    read.rowBytes = 30;
    read.blockName = "In0";
    EXPECT_EQ(
        runtimeErrorOf([&] { s.program->postMessage(read.write(), LinkSelector::ReadScaledInputPixelsResponse, 8); }),
        "Unexpected selector received.");
    EXPECT_FALSE(s.program->isBroken());
}

TEST(LinkEndpoint, APostToADeadPeerFailsAndTheLinkStaysBroken)
{
    Session s("silent");
    s.connect();
    s.plugin->kill9();
    // Not reaped yet: a zombie counts as dead all the same.
    ::usleep(50000);
    EXPECT_FALSE(s.program->isPeerAlive());
    EXPECT_EQ(runtimeErrorOf([&] { s.program->postMessage(msgBase(LinkSelector::OK, 4), LinkSelector::OK + 1, 4); }),
              "The remote process is not running.");
    EXPECT_TRUE(s.program->isBroken());
    EXPECT_EQ(runtimeErrorOf([&] { s.program->sendMessage(msgBase(LinkSelector::OK, 4)); }),
              "Coms are broken in sendMessage.");
    EXPECT_EQ(runtimeErrorOf([&] { s.program->postMessage(msgBase(LinkSelector::OK, 4), 6, 4); }), "Coms are broken");
    EXPECT_EQ(runtimeErrorOf([&] { s.program->trySendMessage(msgProgress().write()); }), "Coms are broken");
    // Replies still go out: they do not depend on the broken flag.
    EXPECT_NO_THROW(s.program->sendResponse(msgBase(LinkSelector::PingResponse, 4)));
    EXPECT_EQ(s.plugin->wait(), 128 + 9);
    s.program.reset();
    IpcPlatform::sweepStaleObjects();
    EXPECT_EQ(objectsNamed(s.name), std::vector<std::string>());
}

TEST(LinkEndpoint, AFullQueueBreaksSendsButDropsProgressQuietly)
{
    Session s("silent"); // reads nothing after connecting
    s.connect();
    for (int i = 0; i < LinkConstants::slotCount; ++i)
        s.program->sendMessage(msgBase(LinkSelector::OK, 4));
    EXPECT_NO_THROW(s.program->trySendMessage(msgProgress().write()));
    EXPECT_FALSE(s.program->isBroken());
    std::int64_t t0 = IpcPlatform::monotonicMs();
    EXPECT_EQ(runtimeErrorOf([&] { s.program->sendMessage(msgBase(LinkSelector::OK, 4)); }),
              "Unable to send message on outgoing channel.");
    EXPECT_GE(IpcPlatform::monotonicMs() - t0, 250); // it waited once, for its time-out
    EXPECT_TRUE(s.program->isBroken());
}

TEST(LinkEndpoint, PeerLivenessWithoutAProcess)
{
    const std::string session = IpcPlatform::makeSessionName();
    // The plug-in's channel made here, in the name of pid 0.
    ProxyChannel pluginChannel(ProxyBase::requestQueueName(session, 0), ProxyBase::responseQueueName(session, 0), true);
    ClientProxy program(session, 0);
    EXPECT_TRUE(program.isPeerAlive()); // nobody to watch counts as alive
}

// For a replay the plug-in hands its channel to the program, which then
// outlives the plug-in and removes the channel itself at the end.
TEST(LinkEndpoint, KeepAliveHandsThePluginsChannelToTheProgram)
{
    Session s("keepalive");
    int seconds = 0;
    s.program->registerHandler(LinkSelector::KeepAlive, [&](const msgBase* m) {
        msgIntValue v;
        if (msgIntValue::read(*m, LinkSelector::KeepAlive, v))
            seconds = v.value;
        s.program->peerChannel()->setOwner(true);
        s.program->sendMessage(msgBase(LinkSelector::OK, 4)); // the plug-in may go now
    });
    s.connect();
    ASSERT_TRUE(s.serveUntil([&] { return seconds != 0; }));
    EXPECT_EQ(seconds, 600);
    EXPECT_EQ(s.plugin->readLine(5000), "handed over");
    EXPECT_EQ(s.plugin->wait(), 0);
    const std::string pluginChannel = ProxyBase::requestQueueName(s.name, s.plugin->pid());
    // The plug-in is gone but its channel is still there, now ours: neither
    // the sweep after its death nor a full one removes it.
    EXPECT_FALSE(s.program->isPeerAlive());
    EXPECT_EQ(objectsNamed(pluginChannel).size(), 8u);
    IpcPlatform::sweepStaleObjects();
    EXPECT_EQ(objectsNamed(pluginChannel).size(), 8u);
    EXPECT_NO_THROW(MessageQueue{pluginChannel});
    s.program.reset();
    EXPECT_EQ(objectsNamed(s.name), std::vector<std::string>());
}

TEST(LinkEndpoint, OpeningAChannelThatDoesNotExistFails)
{
    EXPECT_EQ(runtimeErrorOf([] { ClientProxy p(IpcPlatform::makeSessionName(), ::getpid()); }),
              "Cannot open NamedMutex");
}

TEST(LinkEndpoint, APostWaitsAsLongAsThePeerLives)
{
    Session s("silent"); // never answers
    s.connect();
    std::thread killer([&] {
        ::usleep(700000);
        s.plugin->kill9();
    });
    std::int64_t t0 = IpcPlatform::monotonicMs();
    EXPECT_EQ(runtimeErrorOf([&] { s.program->postMessage(msgBase(LinkSelector::OK, 4), LinkSelector::OK + 1, 4); }),
              "The remote process is not running.");
    const std::int64_t waited = IpcPlatform::monotonicMs() - t0;
    killer.join();
    // Several 200 ms steps while it lived, then at most one more.
    EXPECT_GE(waited, 650);
    EXPECT_LT(waited, 3000); // and soon after it died
}

// Render threads post progress while the GUI thread sends: every message
// arrives whole, none is lost while the reader keeps up.
TEST(LinkEndpoint, SendsFromManyThreadsArriveWhole)
{
    const int threads = 4, each = 60;
    Session s("count:" + std::to_string(threads * each));
    s.program->setTimeouts(5000, 200);
    s.connect();
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                msgProgress p;
                p.value = (t * each + i) % 1000;
                s.program->sendMessage(p.write());
            }
        });
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(s.plugin->readLine(10000), "got " + std::to_string(threads * each) + " torn 0");
    EXPECT_EQ(s.plugin->wait(), 0);
    EXPECT_FALSE(s.program->isBroken());
}

TEST(LinkEndpoint, TheProgramServesOnlyAProcessOfItsOwnUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process of another user needs root";
    // The child says when it is the other user: before that it is still root.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t other = ::fork();
    if (other == 0) {
        ::close(ready[0]);
        if (::setgid(4242) != 0 || ::setuid(4242) != 0)
            ::_exit(1);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool becameOther = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(becameOther) << "the child could not become user 4242";
    EXPECT_EQ(runtimeErrorOf([&] { ClientProxy p(IpcPlatform::makeSessionName(), other); }),
              "The client process belongs to another user.");
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

// The survivor of a link removes what its dead peer left, as soon as it
// finds the peer gone, and nothing of its own: here the program survives.
TEST(LinkEndpoint, AKilledPluginsObjectsGoWhenTheProgramNoticesItsDeath)
{
    Session s("block");
    s.connect();
    const std::string line = s.plugin->readLine(10000);
    ASSERT_EQ(line.compare(0, 6, "block "), 0) << line;
    const std::string block = line.substr(6);
    const std::string pluginChannel = ProxyBase::requestQueueName(s.name, s.plugin->pid());
    const std::string pluginReplies = ProxyBase::responseQueueName(s.name, s.plugin->pid());
    const std::string ownChannel = ProxyBase::requestQueueName(s.name, ::getpid());
    EXPECT_EQ(objectsNamed(pluginChannel).size(), 8u);
    EXPECT_EQ(objectsNamed(block).size(), 1u);
    EXPECT_TRUE(s.program->isPeerAlive());
    EXPECT_EQ(objectsNamed(pluginChannel).size(), 8u); // a live peer's objects stay

    s.plugin->kill9();
    ::usleep(50000); // not reaped: a zombie is gone all the same
    EXPECT_FALSE(s.program->isPeerAlive());
    EXPECT_EQ(objectsNamed(pluginChannel), std::vector<std::string>());
    EXPECT_EQ(objectsNamed(pluginReplies), std::vector<std::string>());
    EXPECT_EQ(objectsNamed(block), std::vector<std::string>());
    EXPECT_EQ(objectsNamed(ownChannel).size(), 8u); // ours, still in use
    // What was opened before keeps working on the unnamed objects.
    EXPECT_NO_THROW(s.program->sendResponse(msgBase(LinkSelector::PingResponse, 4)));
    EXPECT_FALSE(s.program->isPeerAlive());
    s.program.reset();
    EXPECT_EQ(objectsNamed(s.name), std::vector<std::string>());
}

// The other way round: the program is killed and the plug-in's side sweeps.
TEST(LinkEndpoint, AKilledProgramsObjectsGoWhenThePluginNoticesItsDeath)
{
    const std::string session = IpcPlatform::makeSessionName();
    {
        TestPluginEndpoint plugin(session);
        plugin.setTimeouts(2000, 500);
        ChildProcess program({"program", session, std::to_string(::getpid())});
        ASSERT_EQ(program.readLine(10000), "ready");
        std::shared_ptr<msgBase> pong =
            plugin.postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
        EXPECT_EQ(pong->selector(), LinkSelector::PingResponse);
        plugin.openProgramChannel(program.pid());
        const std::string programChannel = ProxyBase::requestQueueName(session, program.pid());
        EXPECT_EQ(objectsNamed(programChannel).size(), 8u);
        EXPECT_EQ(objectsNamed("In" + session).size(), 1u);
        program.kill9();
        EXPECT_EQ(program.wait(), 128 + 9);
        EXPECT_FALSE(plugin.isPeerAlive());
        EXPECT_EQ(objectsNamed(programChannel).size(), 0u);
        EXPECT_EQ(objectsNamed("In" + session).size(), 0u);
        EXPECT_EQ(objectsNamed(session).size(), 16u); // the plug-in's own channel, still in use
    }
    EXPECT_EQ(objectsNamed(session), std::vector<std::string>());
}

// With the link's own minute-long wait a peer killed during a post is
// noticed within about a second, not after the whole wait.
TEST(LinkEndpoint, APostNoticesADeadPeerWithinASecondOfTheLinksLongWait)
{
    Session s("silent"); // never answers
    s.connect();
    s.program->setTimeouts(300, LinkConstants::replyWaitStepMs);
    std::thread killer([&] {
        ::usleep(500000);
        s.plugin->kill9();
    });
    const std::int64_t t0 = IpcPlatform::monotonicMs();
    EXPECT_EQ(runtimeErrorOf([&] { s.program->postMessage(msgBase(LinkSelector::OK, 4), LinkSelector::OK + 1, 4); }),
              "The remote process is not running.");
    const std::int64_t waited = IpcPlatform::monotonicMs() - t0;
    killer.join();
    EXPECT_GE(waited, 450);
    EXPECT_LT(waited, 5000);
}
