/*
 * Moves pixels between the host document and this side's buffers through shared memory, while the
 * link carries the band descriptions and answers. Reads are synchronous: readInput and readMask
 * post a request per band, wait for its answer and copy the band out of a block made for that
 * read. Output runs one band ahead: writeOutput packs and announces a band and returns, and its
 * answer arrives later in onWriteOutputPixelsResult, which the next writeOutput or finishRender
 * waits for. A render therefore goes beginRender, writeOutput for its bands, finishRender. A lock
 * guards the cached document and mask.
 */
#include "ipc/host/HostBandTransfer.h"

#include "ipc/core/BandPixels.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/core/LinkResult.h"
#include "ipc/core/ProxyBase.h"
#include "ipc/host/LinkLogging.h"
#include "ipc/host/MessageGuard.h"
#include "ipc/host/RemoteSession.h"

#include <QMutexLocker>

#include <cstring>
#include <limits>

namespace {

// Severity of a render result, so results fold the same in any order.
int severity(std::int32_t code)
{
    switch (code) {
    case LinkResult::ok: return 0;
    case LinkResult::stopped: return 1;
    case LinkResult::memoryFull: return 3;
    // A code without a case ranks as an ordinary failure. finishRender turns the host's
    // userCancelled answer into stopped before folding, so that a cancel ranks 1.
    default: return 2;
    }
}

// On equal severity a stays, so a render's own error code survives when failed is folded onto it.
// With a memoryFull (3) and b failed (2) the result is memoryFull; with a ok (0) and b stopped (1)
// it is stopped.
std::int32_t fold(std::int32_t a, std::int32_t b)
{
    return severity(b) > severity(a) ? b : a;
}

void zeroFill(VxImageBuffer& buffer)
{
    if (!buffer.data || buffer.rect.isEmpty())
        return;
    const std::size_t rowLength = std::size_t(buffer.width()) * std::size_t(buffer.pixelBytes);
    for (int y = buffer.rect.top; y < buffer.rect.bottom; ++y)
        std::memset(buffer.pixelAddress(buffer.rect.left, y), 0, rowLength);
}

// Copies one band from its layout in a block (this side chose the row
// bytes: the destination's) into the destination.
void copyBandFromBlock(VxImageBuffer& destination, const IntRect& band, const IPCMemoryBuffer& block)
{
    copyRegion(destination.bytes(), destination.rowBytes, destination.pixelBytes, destination.rect, block.data(),
               destination.rowBytes, destination.pixelBytes, band);
}

// A block for the bands of `buffer`, or null when one cannot be made.
std::unique_ptr<IPCMemoryBuffer> bandBlock(const char* prefix, const std::string& session, const VxImageBuffer& buffer)
{
    // Bands lie in the block at the destination's full row step, however narrow they are, so it
    // needs that step times bandRows. The product is taken in 64 bits because the block's size is
    // an int32.
    const std::int64_t payload = std::int64_t(buffer.rowBytes) * LinkConstants::bandRows;
    if (payload > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    try {
        return std::make_unique<IPCMemoryBuffer>(prefix, session, std::int32_t(payload), true);
    } catch (const InterProcessException&) {
        return nullptr;
    }
}

} // namespace

// The link, guard, session and cancel flag are kept as references and must outlive this object.
// The output block lives as long as the object; the input and mask blocks last for one read.
HostBandTransfer::HostBandTransfer(ProxyBase& link, MessageGuard& guard, const std::string& sessionName,
                                   const RemoteSession& session, RemoteHostTimings timings, std::atomic<bool>& cancel,
                                   std::function<PixelFormat()> documentFormat, std::function<void()> cancelledInHost)
    : m_link(link)
    , m_guard(guard)
    , m_sessionName(sessionName)
    , m_session(session)
    , m_timings(timings)
    , m_cancel(cancel)
    , m_documentFormat(std::move(documentFormat))
    , m_cancelledInHost(std::move(cancelledInHost))
    , m_outputBlock(std::make_unique<IPCMemoryBuffer>(LinkConstants::outputBlockPrefix, sessionName,
                                                      LinkConstants::outputBlockInitialSize, true))
{
}

// Defined here, where IPCMemoryBuffer is a complete type: the header only forward-declares it, and
// the unique_ptr needs its destructor.
HostBandTransfer::~HostBandTransfer() = default;

std::string HostBandTransfer::outputBlockName() const
{
    return m_outputBlock ? m_outputBlock->name() : std::string();
}

int HostBandTransfer::readInput(VxImageBuffer& destination, int samplingRate)
{
    if (destination.rect.isEmpty())
        return LinkResult::ok;
    const std::unique_ptr<IPCMemoryBuffer> block =
        bandBlock(LinkConstants::inputBlockPrefix, m_sessionName, destination);
    if (!block) {
        zeroFill(destination);
        return LinkResult::failed;
    }
    bool first = true;
    for (const IntRect& band : destination.rect.splitIntoSquares(LinkConstants::bandRows)) {
        msgReadScaledInputPixels request;
        request.band = band;
        request.samplingRate = samplingRate;
        request.firstBand = first;
        request.rowBytes = destination.rowBytes;
        request.bytesPerSample = destination.bytesPerSample;
        request.samplesPerPixel = destination.format.samplesPerPixel;
        request.colorModel = std::uint8_t(destination.format.colorModel);
        request.channelCount = std::uint8_t(destination.format.channels);
        request.alpha = destination.format.hasAlpha;
        request.blockName = block->name();
        msgIntValue reply;
        try {
            const std::shared_ptr<msgBase> answer =
                m_link.postMessage(request.write(), LinkSelector::ReadScaledInputPixelsResponse, msgIntValue::size);
            if (!msgIntValue::read(*answer, LinkSelector::ReadScaledInputPixelsResponse, reply))
                reply.value = LinkResult::failed;
        } catch (const std::exception&) {
            // A failure on a later band also wipes the bands already copied, so the caller gets no
            // half-read image.
            zeroFill(destination);
            return LinkResult::failed;
        }
        if (first)
            block->unlinkName(); // the plug-in holds the block from its first band on
        first = false;
        if (reply.value == LinkResult::userCancelled) {
            zeroFill(destination);
            return LinkResult::stopped;
        }
        if (reply.value != LinkResult::ok) {
            zeroFill(destination);
            return LinkResult::failed;
        }
        copyBandFromBlock(destination, band, *block);
        // Reached only after a band has arrived: a destination whose first band fails keeps the
        // maxValue it came with.
        if (destination.bytesPerSample == 2)
            destination.maxValue = 32768;
    }
    return LinkResult::ok;
}

void HostBandTransfer::readMask(VxImageBuffer& mask)
{
    // Bands a failed read did not reach stay unselected, not undefined.
    zeroFill(mask);
    const std::unique_ptr<IPCMemoryBuffer> block = bandBlock(LinkConstants::maskBlockPrefix, m_sessionName, mask);
    if (!block)
        return;
    bool first = true;
    for (const IntRect& band : mask.rect.splitIntoSquares(LinkConstants::bandRows)) {
        msgReadScaledMaskPixels request;
        request.band = band;
        request.firstBand = first;
        request.rowBytes = mask.rowBytes;
        request.bytesPerSample = mask.bytesPerSample;
        request.samplesPerPixel = 1;
        request.blockName = block->name();
        msgReadScaledMaskPixelsResponse reply;
        try {
            const std::shared_ptr<msgBase> answer = m_link.postMessage(
                request.write(), LinkSelector::ReadScaledMaskPixelsResponse, msgReadScaledMaskPixelsResponse::size);
            if (!msgReadScaledMaskPixelsResponse::read(*answer, reply))
                return;
        } catch (const std::exception&) {
            return;
        }
        if (first)
            block->unlinkName();
        first = false;
        // This answer ends the read at whichever band brings it, and the whole mask is filled, not
        // just that band.
        if (!reply.hasMask) {
            fillFullySelected(mask);
            return;
        }
        copyBandFromBlock(mask, band, *block);
    }
}

bool HostBandTransfer::packOutput(msgWriteOutputPixels& request, const VxImageBuffer& band, const PixelFormat& host)
{
    const std::int64_t rowBytes = paddedRowBytes(band.width(), band.bytesPerSample, band.format.samplesPerPixel);
    const std::int64_t size = rowBytes * band.height();
    if (size > std::numeric_limits<std::int32_t>::max())
        return false;
    // Growing may replace the block, so its name and data pointer are fetched only after this
    // call, and the announcement tells the plug-in about the replacement.
    const bool recreated = m_outputBlock->grow(std::int32_t(size));
    request.band = band.rect;
    request.rowBytes = std::int32_t(rowBytes);
    request.bytesPerSample = band.bytesPerSample;
    request.samplesPerPixel = band.format.samplesPerPixel;
    // Color model, channels and alpha are the host's, not the band's; writeOutput has already
    // checked that the sample counts agree.
    request.colorModel = host.colorModel;
    request.channelCount = host.channels;
    request.alpha = host.hasAlpha;
    request.blockName = m_outputBlock->name();
    request.recreated = recreated;
    // Only the pixels of a row are copied and the padding is zeroed, so no bytes of an earlier
    // band remain there. A row of 5 pixels at 3 bytes has 15 bytes, is padded to 16, and gets one
    // zero byte.
    const std::size_t copy = std::size_t(band.width()) * std::size_t(band.pixelBytes);
    unsigned char* to = m_outputBlock->data();
    for (int y = band.rect.top; y < band.rect.bottom; ++y) {
        std::memcpy(to, band.pixelAddress(band.rect.left, y), copy);
        if (std::size_t(rowBytes) > copy)
            std::memset(to + copy, 0, std::size_t(rowBytes) - copy);
        to += rowBytes;
    }
    return true;
}

// --- the document, read once ----------------------------------------------

std::shared_ptr<VxImageBuffer> HostBandTransfer::document()
{
    // Held during the whole read, so a second thread asking meanwhile waits and then shares the
    // same image instead of starting its own read.
    QMutexLocker lock(&m_imageLock);
    if (!m_hostImage) {
        m_hostReadFailed = false;
        const int bytes = m_session.current().bytesPerChannel;
        if (bytes == 0) {
            // No session: there is no document to read.
            m_hostReadFailed = true;
            return nullptr;
        }
        auto image = std::make_shared<VxImageBuffer>(m_documentFormat(), m_session.current().imageRect, bytes);
        // Cached before the read and kept even if that fails: later asks get the zeroed image
        // without asking the host again, until forgetDocument. Callers tell the two apart by
        // documentReadFailed.
        m_hostImage = image;
        // The cancel callback below runs with the image lock held, and QMutex is not recursive, so
        // the callback must not call document, mask or forgetDocument on this thread.
        const int result = readInput(*image, 1);
        // The user cancelled in the host: the session ends as a cancel.
        if (result == LinkResult::stopped)
            m_cancelledInHost();
        if (result != 0)
            m_hostReadFailed = true;
    }
    return m_hostImage;
}

std::shared_ptr<VxImageBuffer> HostBandTransfer::mask()
{
    QMutexLocker lock(&m_imageLock);
    // Checked before the cache, so a mask kept from earlier is dropped once the session has none.
    if (!m_session.current().maskRead) {
        m_hostMask.reset();
        return m_hostMask;
    }
    if (m_hostMask)
        return m_hostMask;
    auto mask = std::make_shared<VxImageBuffer>(selectionMaskFormat(), m_session.current().selectionBounds,
                                                m_session.current().bytesPerChannel);
    m_hostMask = mask;
    readMask(*mask);
    return m_hostMask;
}

void HostBandTransfer::forgetDocument()
{
    QMutexLocker lock(&m_imageLock);
    // Only this side's references go; a render still holding the old image or mask keeps it alive.
    m_hostImage.reset();
    m_hostMask.reset();
    m_hostReadFailed = false;
}

// --- the output and its acknowledgments -----------------------------------

bool HostBandTransfer::awaitAcknowledgment()
{
    return m_guard.awaitCleared(m_outputPending, m_timings.ackWaitStepMs, m_timings.ackTimeoutMs);
}

int HostBandTransfer::writeOutput(std::shared_ptr<VxImageBuffer> buffer)
{
    // A cancelled run is no write failure, so m_writeFailed stays untouched; finishRender learns
    // of a host refusal from m_lastAck.
    if (m_cancel)
        return LinkResult::ok;
    try {
        // Must come before packing: all bands share one output block, and packing earlier would
        // overwrite pixels whose band is not yet acknowledged.
        if (!awaitAcknowledgment()) {
            m_writeFailed = true;
            return LinkResult::failed;
        }
        // The previous band's acknowledgment may have cancelled the run.
        if (m_cancel)
            return LinkResult::ok;
        // Copied once, so that the format and the checks below use the same record.
        const RemoteSession::Record session = m_session.current();
        const PixelFormat host = session.pixelFormat();
        // The band must match the document exactly in depth and sample count, since nothing here
        // converts pixels: a band with 2 bytes per sample is refused when the session has 1 byte
        // per channel.
        if (!buffer || !buffer->data || buffer->rect.isEmpty() ||
            !LinkBand::validBytesPerSample(buffer->bytesPerSample) ||
            buffer->bytesPerSample != session.bytesPerChannel ||
            buffer->format.samplesPerPixel != host.samplesPerPixel ||
            !LinkBand::insideImage(buffer->rect, session.imageRect)) {
            qCWarning(lcLink, "the rendered band does not match the host document");
            m_writeFailed = true;
            return LinkResult::failed;
        }
        msgWriteOutputPixels announcement;
        if (!packOutput(announcement, *buffer, host)) {
            m_writeFailed = true;
            return LinkResult::failed;
        }
        // Set before the send. Set afterwards, it could undo the clearing by an answer handled in
        // between, and the next wait would run into its timeout.
        m_outputPending = true;
        m_link.sendMessage(announcement.write());
        return LinkResult::ok;
    } catch (const std::exception& e) {
        qCWarning(lcLink, "cannot send the rendered band to the plug-in: %s", e.what());
        m_writeFailed = true;
        return LinkResult::failed;
    }
}

void HostBandTransfer::onWriteOutputPixelsResult(const msgBase* m)
{
    msgIntValue result;
    if (msgIntValue::read(*m, LinkSelector::WriteOutputPixelsResult, result)) {
        if (result.value != 0) {
            m_lastAck = result.value;
            m_cancel = true;
        }
    } else {
        MessageGuard::refuse("write result");
    }
    // Cleared last, since it releases the waiting thread, which then reads m_cancel and m_lastAck
    // and must find this answer's values there.
    m_outputPending = false;
}

// m_outputPending is left alone, so a band still unanswered is waited for before the block is used
// again.
void HostBandTransfer::beginRender()
{
    m_writeFailed = false;
    m_lastAck = 0;
}

std::int32_t HostBandTransfer::finishRender(std::int32_t result)
{
    std::int32_t folded = result;
    try {
        // The last band's acknowledgment decides whether the host really
        // has the result.
        if (m_outputPending && !awaitAcknowledgment())
            m_writeFailed = true;
    } catch (const std::exception&) {
        m_writeFailed = true;
    }
    // Read after the wait, which may have just stored it. A render that returned ok becomes
    // stopped if the host answered userCancelled, and failed if it answered any other error; a
    // failed write on top of stopped gives failed, while memoryFull outlasts them all.
    const std::int32_t ack = m_lastAck;
    if (ack == LinkResult::userCancelled)
        folded = fold(folded, LinkResult::stopped);
    else if (ack != LinkResult::ok)
        folded = fold(folded, LinkResult::failed);
    if (m_writeFailed)
        folded = fold(folded, LinkResult::failed);
    m_writeFailed = false;
    m_lastAck = 0;
    return folded;
}
