#pragma once

#include "base/core/PixelFormat.h"
#include "base/core/VxImageBuffer.h"
#include "ipc/host/RemoteHostTimings.h"

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IPCMemoryBuffer;
class MessageGuard;
class ProxyBase;
class RemoteSession;
struct msgBase;
struct msgWriteOutputPixels;

// The host document's pixels over the link, in bands of at most
// LinkConstants::bandRows square through named shared blocks this side
// makes: the input and the selection mask read band by band, the rendered
// output announced band by band, each answered by the host.
class HostBandTransfer
{
public:
    // Creates the output block; throws InterProcessException when it cannot.
    // The document is the one `session` announced, in `documentFormat`'s
    // format; `cancelledInHost` runs when the user cancelled its read in the
    // host. A band the host refuses sets `cancel`, and a set `cancel` sends
    // nothing more.
    HostBandTransfer(ProxyBase& link, MessageGuard& guard, const std::string& sessionName, const RemoteSession& session,
                     RemoteHostTimings timings, std::atomic<bool>& cancel, std::function<PixelFormat()> documentFormat,
                     std::function<void()> cancelledInHost);
    ~HostBandTransfer();

    // The document and its mask, kept here beside the reads that fill them:
    // read at the first ask after a session start and then shared, while
    // render threads ask and the GUI thread starts sessions.
    // The whole document; null without a session.
    std::shared_ptr<VxImageBuffer> document();
    // Whether the one read of the document failed or was cancelled.
    bool documentReadFailed() const { return m_hostReadFailed; }
    // The selection mask over the selection's bounds; null without one.
    std::shared_ptr<VxImageBuffer> mask();
    // A new session or a replay's update: the pixels are read afresh.
    void forgetDocument();

    // The output's acknowledgments live here with the bands they answer: the
    // host's answer to the last band decides whether it has the result.
    // Sends the band once the previous one is acknowledged: LinkResult::ok
    // (also when the run is cancelled, sending nothing), LinkResult::failed.
    int writeOutput(std::shared_ptr<VxImageBuffer> buffer);
    // The plug-in's answer to a band.
    void onWriteOutputPixelsResult(const msgBase* m);
    // A render starts: earlier renders' answers no longer count.
    void beginRender();
    // The render's result as the host has it: `result` folded with the last
    // band's acknowledgment and any failed write. Waits for an outstanding
    // acknowledgment first; starts afresh for the next render.
    std::int32_t finishRender(std::int32_t result);

    std::string outputBlockName() const;

private:
    // Fills the destination from the host at the sampling rate:
    // LinkResult::ok, LinkResult::stopped when the user cancelled in the
    // host, LinkResult::failed otherwise; the destination is all zero after
    // anything but ok.
    int readInput(VxImageBuffer& destination, int samplingRate);
    // Fills the one-channel mask from the host's selection: all selected
    // when the plug-in has no mask, unselected where a failed read did not
    // reach.
    void readMask(VxImageBuffer& mask);
    // Packs the band into the output block (rows padded to 4 bytes, whatever
    // the band's own row step: the layout the announcement gives) and fills
    // in its announcement in the host's format; false when the band cannot
    // fit a block. The caller sends it.
    bool packOutput(msgWriteOutputPixels& announcement, const VxImageBuffer& band, const PixelFormat& host);
    // Waits for the plug-in's answer to the band sent last.
    bool awaitAcknowledgment();

    ProxyBase& m_link;
    MessageGuard& m_guard;
    std::string m_sessionName;
    const RemoteSession& m_session;
    RemoteHostTimings m_timings;
    std::atomic<bool>& m_cancel;
    std::function<PixelFormat()> m_documentFormat;
    std::function<void()> m_cancelledInHost;
    std::unique_ptr<IPCMemoryBuffer> m_outputBlock;

    QMutex m_imageLock;
    std::shared_ptr<VxImageBuffer> m_hostImage;
    std::shared_ptr<VxImageBuffer> m_hostMask;
    std::atomic<bool> m_hostReadFailed{false};

    std::atomic<bool> m_outputPending{false};
    std::atomic<std::int32_t> m_lastAck{0};
    // Folded into the finished-rendering result.
    bool m_writeFailed = false;
};
