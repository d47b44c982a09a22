// The other process of the two-process tests. Each mode does one thing to a
// queue or plays a scripted plug-in end of the link, reporting on stdout.

#include "IpcTestSupport.h"

#include "ipc/core/ClientProxy.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/MessageQueue.h"
#include "ipc/core/NamedMutex.h"
#include "ipc/core/ProxyChannel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// stdout is fully buffered when it is a pipe, so without the flush a line such as "locked" would
// stay in this process during the sleep that follows it.
void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The number travels twice, as 1000 + i in the selector and as the four bytes at offset 4, which
// exactly fill the length of 8. Message 3 has selector 1003 and payload 3, so a receiver can check
// one against the other.
msgBase numbered(std::int32_t i)
{
    msgBase m(1000 + i, 8);
    std::memcpy(m.data() + 4, &i, 4);
    return m;
}

// A send that fails within timeoutMs is left out of the count and the loop goes on, so the exit
// code is 0 either way and the number after "sent" is the result.
int fill(const std::string& queue, int count, int timeoutMs)
{
    MessageQueue q(queue);
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        msgBase m = numbered(i);
        if (q.send(m.data(), m.length(), timeoutMs))
            ++sent;
    }
    say("sent " + std::to_string(sent));
    return 0;
}

// Unlike fill(), the first failed send ends the run with code 2 and without "done", so the numbers
// sent have no gap.
int stream(const std::string& queue, int count)
{
    MessageQueue q(queue);
    for (int i = 0; i < count; ++i) {
        msgBase m = numbered(i);
        if (!q.send(m.data(), m.length(), 5000))
            return 2;
    }
    say("done");
    return 0;
}

int hold(const std::string& queue)
{
    MessageQueue q(queue);
    // Opened by name, not created, so the queue's mutex must exist already. "locked" is said only
    // once lock() has returned, and the mutex stays held through the sleep.
    NamedMutex mutex(NamedMutex::Open, queue + "_mutex");
    mutex.lock();
    say("locked");
    ::sleep(60);
    return 0;
}

int create(const std::string& queue, const std::string& then)
{
    MessageQueue q(queue, 10, 768);
    say("created");
    // The queue object lives as long as this function: "stay" keeps it for a minute, any other
    // word destroys it right after "created".
    if (then == "stay")
        ::sleep(60);
    return 0;
}

// Plays the plug-in: creates its channel, pings the program, opens the
// program's channel, then follows the scenario.
int plugin(const std::string& session, const std::string& scenario)
{
    TestPluginEndpoint link(session);
    link.setTimeouts(2000, 500);
    say("ready");
    link.postMessage(msgBase(LinkSelector::Ping, 4), LinkSelector::PingResponse, 4);
    // The program is taken to be the direct parent. Started through a shell that stays in between,
    // the peer would look for the channel of the wrong process.
    link.openProgramChannel(static_cast<std::int32_t>(::getppid()));
    say("connected");

    if (scenario == "basic") {
        msgHostInfo host;
        host.newLayerPossible = true;
        host.background = {{12, 34, 56, 255}};
        link.sendMessage(host.write());
        msgSessionInfo info;
        info.bytesPerSample = 2;
        info.documentName = u"Ünïcode.tif";
        info.imageRect = IntRect(0, 0, 1200, 700);
        info.wholeRect = info.imageRect;
        info.selectionBounds = info.imageRect;
        link.sendMessage(info.write());
        bool finished = false;
        // The reply is the height of the requested band, so rows 100 to 356 give 256. A request
        // that cannot be read gives -1, which no proper band yields.
        link.registerHandler(LinkSelector::ReadScaledInputPixels, [&](const msgBase* m) {
            msgReadScaledInputPixels r;
            msgIntValue reply;
            reply.selector = LinkSelector::ReadScaledInputPixelsResponse;
            reply.value = msgReadScaledInputPixels::read(*m, r) ? r.band.bottom - r.band.top : -1;
            link.sendResponse(reply.write());
        });
        link.registerHandler(LinkSelector::FinishedRendering, [&](const msgBase*) { finished = true; });
        // Each wait is limited to five seconds, so a program that stops talking ends the peer with
        // code 3 instead of hanging the test.
        while (!finished)
            if (!link.processOne(5000))
                return 3;
        link.sendMessage(msgBase(LinkSelector::Exit, 4));
        return 0;
    }
    if (scenario == "wrongreply") {
        // Answers the pixel request with selector 99 in place of ReadScaledInputPixelsResponse.
        // The sleep afterwards keeps the process alive, so the program meets a wrong answer and
        // not a lost peer.
        link.registerHandler(LinkSelector::ReadScaledInputPixels,
                             [&](const msgBase*) { link.sendResponse(msgBase(99, 8)); });
        link.processOne(5000);
        ::sleep(60);
        return 0;
    }
    if (scenario == "unknown") {
        link.sendMessage(msgBase(77, 4));
        ::sleep(60);
        return 0;
    }
    if (scenario == "keepalive") {
        // The program takes the channel over; ours must outlive us.
        link.ownChannel()->setOwner(false);
        msgIntValue keep;
        keep.selector = LinkSelector::KeepAlive;
        keep.value = 600;
        link.sendMessage(keep.write());
        bool taken = false;
        link.registerHandler(LinkSelector::OK, [&](const msgBase*) { taken = true; });
        while (!taken)
            if (!link.processOne(5000))
                return 3;
        say("handed over");
        return 0;
    }
    // The number starts after the six characters of "count:", so "count:500" expects 500. Text
    // that is no number gives 0, and the loop ends before it reads anything.
    if (scenario.compare(0, 6, "count:") == 0) {
        // Counts progress messages until the expected number came, checking
        // that none arrived torn.
        const int expected = std::atoi(scenario.c_str() + 6);
        int got = 0, torn = 0;
        link.registerHandler(LinkSelector::Progress, [&](const msgBase* m) {
            msgProgress p;
            // A whole message has maximum 1000 and a value from 0 to 999. A torn one still adds to
            // got, or the loop would wait for a message that has already come.
            if (!msgProgress::read(*m, p) || p.maximum != 1000 || p.value < 0 || p.value >= 1000)
                ++torn;
            ++got;
        });
        // A timeout leaves the loop without an error code, so a shortfall shows in the report: 480
        // of 500 messages print "got 480".
        while (got < expected)
            if (!link.processOne(5000))
                break;
        say("got " + std::to_string(got) + " torn " + std::to_string(torn));
        return 0;
    }
    if (scenario == "exit") {
        link.sendMessage(msgBase(LinkSelector::Exit, 4));
        return 0;
    }
    if (scenario == "block") {
        // A parameter block of ours, as a real session has, then silence.
        IPCMemoryBuffer block("SetParams", std::to_string(::getpid()), 256, true);
        // The name holds this process's pid, which the other side cannot know beforehand, so it is
        // reported for looking up the block.
        say("block " + block.name());
        ::sleep(60);
        return 0;
    }
    // "silent": connected, then reads nothing until killed.
    ::sleep(60);
    return 0;
}

// Plays the program: opens the plug-in's channel, creates its own and
// answers pings until killed.
int program(const std::string& session, int pluginPid)
{
    ClientProxy link(session, pluginPid);
    // A pixel block of ours, as a real session has.
    IPCMemoryBuffer block("In", session, 4096, true);
    say("ready");
    // The result of processOne() is ignored because a quiet second is no failure here. The loop
    // has no exit, so link and block last until the process is killed or an exception reaches
    // main().
    for (;;)
        link.processOne(1000);
}

} // namespace

// argc counts the program's name and the mode, so "fill" with its three arguments needs 5. Exit
// code 1 means an unknown mode or a wrong number of arguments, 2 a failed send in stream(), 3 a
// timed-out wait in plugin(), and 4 an exception, whose text goes to stdout.
int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "fill" && argc == 5)
            return fill(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        if (mode == "stream" && argc == 4)
            return stream(argv[2], std::atoi(argv[3]));
        if (mode == "hold" && argc == 3)
            return hold(argv[2]);
        if (mode == "create" && argc == 4)
            return create(argv[2], argv[3]);
        if (mode == "program" && argc == 4)
            return program(argv[2], std::atoi(argv[3]));
        if (mode == "plugin" && argc == 4)
            return plugin(argv[2], argv[3]);
    } catch (const std::exception& e) {
        say(std::string("error ") + e.what());
        return 4;
    }
    return 1;
}
