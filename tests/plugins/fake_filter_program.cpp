// A scripted stand-in for the program in server mode, built on the message
// library alone, so the filter plug-in's road can be run without the real
// program. It answers the plug-in's messages, reads the document and the
// selection in bands, writes back the whole band inverted, and keeps or
// returns parameter sets. It reads the selection but never applies it: that
// is the plug-in's work, so a plug-in that forgot it writes the inversion
// outside the selection too and the road tests see it.
//
// LUMETRA_FAKE_MODE: accept (default), cancel, hold, die-in-dialog, die-in-render,
// render-error, render-error-reason (says why first), new-layer, status1-once,
// ok-on-front (answers the window with OK once the host asks to bring it to
// the front). LUMETRA_FAKE_LOG: a file that gets
// one line per message handled.

#include "ipc/core/ClientProxy.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/ProxyChannel.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string mode()
{
    const char* m = std::getenv("LUMETRA_FAKE_MODE");
    return m ? m : "accept";
}

// Stays null when LUMETRA_FAKE_LOG is unset or the file cannot be opened; logLine then does
// nothing.
FILE* logFile = nullptr;
void logLine(const std::string& s)
{
    if (logFile) {
        std::fprintf(logFile, "%s\n", s.c_str());
        // Flushed after every line because the die modes end the process with SIGKILL, which would
        // lose anything still in the stdio buffer.
        std::fflush(logFile);
    }
}

// Packs each pair as a 13-byte record: the identifier, the number 4, the byte 2, then the value,
// with the integers low byte first. {code("Intn"), 75} becomes 6E 74 6E 49, 04 00 00 00, 02, 4B 00
// 00 00.
std::vector<std::uint8_t> blobOf(const std::vector<std::pair<std::int32_t, std::int32_t>>& ints)
{
    std::vector<std::uint8_t> b;
    auto put = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
    };
    for (const auto& e : ints) {
        put(e.first);
        put(4);
        b.push_back(2);
        put(e.second);
    }
    return b;
}

// Packs a four-character literal with its first character in the highest byte, so "Intn" gives
// 0x496E746E. The casts to uint8_t keep a character above 0x7F from spreading its sign bit over
// the others.
constexpr std::int32_t code(const char (&c)[5])
{
    return std::int32_t((std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
                        (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3])));
}

} // namespace

// Handlers keep state in the locals captured here and send short answers; ShowUI and Render only
// raise flags, and the loop at the end does that work after processOne has returned.
int main(int argc, char** argv)
{
    std::string session;
    int clientPid = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("-server:", 0) == 0)
            session = a.substr(8);
        else if (a.rfind("-clientpid:", 0) == 0)
            clientPid = std::atoi(a.c_str() + 11);
    }
    // atoi gives 0 for text that is no number, so a malformed process id ends here with status 2,
    // just like a missing one.
    if (session.empty() || clientPid <= 0)
        return 2;
    // Opened for appending, so several runs can share one log; the start line carries the process
    // id that tells them apart.
    if (const char* path = std::getenv("LUMETRA_FAKE_LOG"))
        logFile = std::fopen(path, "a");
    // A working copy, because two handlers set it to "accept" once their scripted step is done.
    std::string m = mode();
    logLine("start " + session + " " + std::to_string(::getpid()));

    std::unique_ptr<ClientProxy> proxy(new ClientProxy(session, clientPid));
    msgSessionInfo sessionInfo;
    std::vector<std::uint8_t> parameters = blobOf({{code("Intn"), 75}});
    bool showUI = false, render = false, quit = false, keepAlive = false;
    bool answeredStatus1 = false;
    int writeResults = 0, writeFailures = 0;

    proxy->registerHandler(LinkSelector::HostInfo, [&](const msgBase*) { logLine("hostinfo"); });
    // Serves both the start and the update message; the selector in the log line shows which one
    // arrived.
    auto onSession = [&](const msgBase* msg) {
        msgSessionInfo::read(*msg, sessionInfo);
        if (!sessionInfo.profileBlockName.empty()) {
            IPCMemoryBuffer profile(true);
            profile.open(sessionInfo.profileBlockName);
            const std::int32_t size = profile.map();
            logLine("profile " + sessionInfo.profileBlockName + " " + std::to_string(size) + " " +
                    std::string(reinterpret_cast<const char*>(profile.data()), std::size_t(std::min(size, 4))));
        }
        logLine("name " + std::string(sessionInfo.documentName.begin(), sessionInfo.documentName.end()));
        logLine("session " + std::to_string(msg->selector()) + " " + std::to_string(sessionInfo.imageRect.width()) +
                "x" + std::to_string(sessionInfo.imageRect.height()) + " bps " +
                std::to_string(sessionInfo.bytesPerSample) + " mask " + std::to_string(sessionInfo.hasSelectionMask));
    };
    proxy->registerHandler(LinkSelector::SessionInfoStart, onSession);
    proxy->registerHandler(LinkSelector::SessionInfoUpdate, onSession);
    proxy->registerHandler(LinkSelector::SetParameters, [&](const msgBase* msg) {
        msgParameterBlock p;
        msgParameterBlock::read(*msg, p);
        IPCMemoryBuffer block(true);
        block.open(p.blockName);
        const std::int32_t size = block.map();
        // Copies the bytes out of the shared block, which is local to this handler, so the set
        // survives for later GetParameters requests. The content is kept as it came and is never
        // parsed.
        parameters.assign(block.data(), block.data() + size);
        logLine("setparams " + std::to_string(size));
        msgIntValue r;
        r.selector = LinkSelector::SetParametersResponse;
        proxy->sendResponse(r.write());
    });
    // The size must match what GetParameters will write, so both handlers append the same extra
    // record in new-layer mode: the initial 13 bytes are then announced as 26.
    proxy->registerHandler(LinkSelector::GetParametersSize, [&](const msgBase*) {
        std::vector<std::uint8_t> out = parameters;
        if (m == "new-layer") {
            auto extra = blobOf({{code("NLnl"), 1}});
            out.insert(out.end(), extra.begin(), extra.end());
        }
        msgIntValue r;
        r.selector = LinkSelector::GetParametersSizeResponse;
        r.value = std::int32_t(out.size());
        proxy->sendResponse(r.write());
    });
    proxy->registerHandler(LinkSelector::GetParameters, [&](const msgBase* msg) {
        msgParameterBlock p;
        msgParameterBlock::read(*msg, p);
        msgIntValue r;
        r.selector = LinkSelector::GetParametersResponse;
        // Only the first request gets status 1, and nothing is written to the block; a repeated
        // request falls through to the normal answer.
        if (m == "status1-once" && !answeredStatus1) {
            answeredStatus1 = true;
            r.value = 1;
            logLine("getparams status1");
            proxy->sendResponse(r.write());
            return;
        }
        // Works on a copy, so the extra record never enters the kept set and repeated requests do
        // not make it grow.
        std::vector<std::uint8_t> out = parameters;
        if (m == "new-layer") {
            auto extra = blobOf({{code("NLnl"), 1}});
            out.insert(out.end(), extra.begin(), extra.end());
        }
        IPCMemoryBuffer block(true);
        block.open(p.blockName);
        const std::int32_t size = block.map();
        // A block larger than the set is accepted and only the set's bytes are written; a smaller
        // one is left untouched and answered with status 1.
        if (size >= std::int32_t(out.size()))
            std::memcpy(block.data(), out.data(), out.size());
        else
            r.value = 1;
        logLine("getparams " + std::to_string(r.value));
        proxy->sendResponse(r.write());
    });
    // Fixed answers, whatever parameters are held. The unique name is the same text as the default
    // of SimActionHost::filterEventId, so change them together.
    proxy->registerHandler(LinkSelector::GetNewLayerParameters, [&](const msgBase*) {
        msgGetNewLayerParametersResponse r;
        r.filterName = "Lumetra 6";
        r.uniqueName = "Lumetra 6 Quarrow";
        r.notMode2 = true;
        r.settingName = u"Ekta";
        logLine("newlayerparams");
        proxy->sendResponse(r.write());
    });
    proxy->registerHandler(LinkSelector::ShowUI, [&](const msgBase*) {
        logLine("showui");
        showUI = true;
    });
    proxy->registerHandler(LinkSelector::HideUI, [&](const msgBase*) { logLine("hideui"); });
    proxy->registerHandler(LinkSelector::BringToFront, [&](const msgBase*) {
        logLine("bringtofront");
        // Switching to accept first means a second BringToFront sends no second OK, and a later
        // ShowUI is answered at once.
        if (m == "ok-on-front") {
            m = "accept";
            proxy->sendMessage(msgBase(LinkSelector::OK, 4));
            logLine("sent ok");
        }
    });
    // Leaving new-layer mode also drops the extra record from later size and parameter answers.
    proxy->registerHandler(LinkSelector::SetApplyDirectly, [&](const msgBase*) {
        logLine("applydirectly");
        // The replay renders onto the new layer: no second hand-over.
        if (m == "new-layer")
            m = "accept";
    });
    proxy->registerHandler(LinkSelector::Render, [&](const msgBase*) {
        logLine("render");
        render = true;
    });
    proxy->registerHandler(LinkSelector::Exit, [&](const msgBase*) {
        logLine("exit");
        quit = true;
    });
    // From here on the loss of the peer no longer ends the main loop; only Exit or the deadline
    // does.
    proxy->registerHandler(LinkSelector::KeepAlive, [&](const msgBase*) {
        logLine("keepalive");
        keepAlive = true;
        // The plug-in's queues now belong to this process.
        if (proxy->peerChannel())
            proxy->peerChannel()->setOwner(true);
    });
    // Runs while the render loop waits for its band to be written; the raised writeResults count
    // is what releases that wait.
    proxy->registerHandler(LinkSelector::WriteOutputPixelsResult, [&](const msgBase* msg) {
        msgIntValue r;
        msgIntValue::read(*msg, LinkSelector::WriteOutputPixelsResult, r);
        ++writeResults;
        if (r.value != 0)
            ++writeFailures;
    });
    proxy->registerHandler(LinkSelector::Progress, [&](const msgBase*) {});

    // Bounds the life of a process that is never told to exit. It is tested only between passes,
    // as quit is, so a render under way is not cut short.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!quit && std::chrono::steady_clock::now() < deadline) {
        if (!proxy->processOne(100)) {
            // The peer is checked only when processOne returns false, so a message that was
            // handled is acted on before a vanished client ends the process.
            if (!proxy->isPeerAlive() && !keepAlive) {
                logLine("client gone");
                return 0;
            }
        }
        if (showUI) {
            showUI = false;
            if (m == "die-in-dialog") {
                logLine("dying");
                // SIGKILL cannot be caught, so no destructor, exit handler or farewell message
                // runs; the plug-in has to notice the death by itself.
                std::raise(SIGKILL);
            }
            // No answer is sent here: hold leaves the dialog open, and ok-on-front answers from
            // the BringToFront handler.
            if (m == "hold" || m == "ok-on-front") {
                logLine("holding");
            } else if (m == "cancel") {
                proxy->sendMessage(msgBase(LinkSelector::Cancel, 4));
                logLine("sent cancel");
            } else {
                proxy->sendMessage(msgBase(LinkSelector::OK, 4));
                logLine("sent ok");
            }
        }
        if (render) {
            render = false;
            if (m == "die-in-render")
                std::raise(SIGKILL);
            const IntRect image = sessionInfo.imageRect;
            const int bps = sessionInfo.bytesPerSample;
            // The largest sample value, which inversion subtracts from: two-byte samples run from
            // 0 to 32768, not to 65535.
            const int full = bps == 1 ? 255 : 32768;
            // Input samples are interleaved with an optional alpha, while output always has three.
            // For 100 pixels of two bytes with alpha, the rows take 800 bytes in, 600 out and 200
            // for the mask.
            const int inSamples = 3 + (sessionInfo.alpha ? 1 : 0);
            const int inRowBytes = image.width() * inSamples * bps;
            const int outRowBytes = image.width() * 3 * bps;
            const int maskRowBytes = image.width() * bps;
            int result = 0;
            bool first = true;
            // The three blocks are sized for a full band and reused for every band of this render;
            // the requests pass their names to the plug-in.
            IPCMemoryBuffer in(LinkConstants::inputBlockPrefix, session, inRowBytes * LinkConstants::bandRows, true);
            IPCMemoryBuffer mask(LinkConstants::maskBlockPrefix, session, maskRowBytes * LinkConstants::bandRows, true);
            IPCMemoryBuffer out(LinkConstants::outputBlockPrefix, session, outRowBytes * LinkConstants::bandRows, true);
            for (int top = image.top; top < image.bottom && result == 0; top += LinkConstants::bandRows) {
                // The last band is clipped to the image. If bandRows were 64, an image of 100 rows
                // would give bands 0 to 64 and 64 to 100.
                IntRect band(image.left, top, image.right, std::min(image.bottom, top + LinkConstants::bandRows));
                msgReadScaledInputPixels rq;
                rq.band = band;
                rq.firstBand = first;
                rq.rowBytes = inRowBytes;
                rq.bytesPerSample = bps;
                rq.samplesPerPixel = inSamples;
                rq.channelCount = 3;
                rq.alpha = sessionInfo.alpha;
                rq.blockName = in.name();
                auto answer = proxy->postMessage(rq.write(), LinkSelector::ReadScaledInputPixelsResponse, 8);
                msgIntValue status;
                msgIntValue::read(*answer, LinkSelector::ReadScaledInputPixelsResponse, status);
                // A refused read ends the render before this band is written, and its status
                // becomes the render result.
                if (status.value != 0) {
                    result = status.value;
                    break;
                }
                // Cleared for each band, so no mask rows of the band before remain.
                std::memset(mask.data(), 0, std::size_t(mask.size()));
                if (sessionInfo.hasSelectionMask) {
                    msgReadScaledMaskPixels mq;
                    mq.band = band;
                    mq.firstBand = first;
                    mq.rowBytes = maskRowBytes;
                    mq.bytesPerSample = bps;
                    mq.samplesPerPixel = 1;
                    mq.blockName = mask.name();
                    auto ma = proxy->postMessage(mq.write(), LinkSelector::ReadScaledMaskPixelsResponse, 12);
                    msgReadScaledMaskPixelsResponse mr;
                    msgReadScaledMaskPixelsResponse::read(*ma, mr);
                    if (first)
                        logLine("mask read " + std::to_string(mr.hasMask));
                }
                // Cleared only after both requests, because the mask request of the first band
                // carries the flag too.
                first = false;
                for (int y = 0; y < band.height(); ++y)
                    for (int x = 0; x < band.width(); ++x)
                        for (int c = 0; c < 3; ++c) {
                            // Rows count from the top of the band, not of the image. Source and
                            // target differ in row length and pixel step, so the alpha sample is
                            // skipped.
                            const std::uint8_t* s = in.data() + y * inRowBytes + (x * inSamples + c) * bps;
                            std::uint8_t* d = out.data() + y * outRowBytes + (x * 3 + c) * bps;
                            std::uint32_t v = 0;
                            std::memcpy(&v, s, std::size_t(bps));
                            // The clamp keeps the unsigned subtraction from wrapping: in 8 bits
                            // 200 becomes 55, and a two-byte 40000 is taken as 32768 and becomes
                            // 0.
                            const std::uint32_t inv =
                                std::uint32_t(full) - std::min<std::uint32_t>(v, std::uint32_t(full));
                            std::memcpy(d, &inv, std::size_t(bps));
                        }
                msgWriteOutputPixels wq;
                wq.band = band;
                wq.rowBytes = outRowBytes;
                wq.bytesPerSample = bps;
                wq.samplesPerPixel = 3;
                wq.channelCount = 3;
                wq.alpha = false;
                wq.blockName = out.name();
                // True for the first band only, since the output block is new for each render and
                // then stays the same.
                wq.recreated = top == image.top;
                // Taken before sending, so the answer to this band is seen as a change in the
                // count. Waiting for it keeps the next band from overwriting the shared block too
                // early, and a dead peer ends the wait.
                const int before = writeResults;
                proxy->sendMessage(wq.write());
                while (writeResults == before && proxy->isPeerAlive())
                    proxy->processOne(100);
                msgProgress progress;
                // Progress in thousandths: 64 of 100 rows done gives 640. The long long factor
                // avoids overflow on tall images, and max guards the division against a zero
                // height.
                progress.value = std::min(1000, int(1000LL * (band.bottom - image.top) / std::max(1, image.height())));
                proxy->sendMessage(progress.write());
            }
            // Applied after the bands have gone out, so the plug-in has already received pixels
            // when it learns of the failure.
            if (m == "render-error" || m == "render-error-reason")
                result = -1;
            if (m == "render-error-reason") {
                // Sent ahead of FinishedRendering, so the reason is on its way before the result
                // that it explains.
                msgRenderFailure why;
                why.reason = "Cannot read the image from the host: pixel data unreadable.";
                proxy->sendMessage(why.write());
            }
            msgFinishedRendering f;
            f.result = writeFailures ? 0 : result; // the fault the plug-in must see through
            logLine("finished " + std::to_string(result) + " writefailures " + std::to_string(writeFailures));
            proxy->sendMessage(f.write());
        }
    }
    // Reached after Exit and after the deadline alike; a vanished client leaves through the
    // earlier return and logs "client gone" instead.
    logLine("quit");
    return 0;
}
