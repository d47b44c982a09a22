/*
 * Answers the program's requests during a filter run and sends it the session's data, moving
 * pixels between shared memory blocks and the host's filter record. The constructor binds one
 * handler per selector; the OK, Cancel and FinishedRendering handlers clear loopRunning and leave
 * their outcome in sessionResult. Input reads and output writes follow one path: parse the
 * message, open the named block, check that the band fits, fill in filterRecord, call
 * advanceState, copy, then reset the record and call advanceState again. Mask reads need no host
 * call, as they are served from selectionMask.
 */
#include "plugins/filter/FilterGlobals.h"

#include "ipc/core/BandPixels.h"
#include "ipc/core/LinkResult.h"
#include "plugins/filter/FilterRecordAccess.h"
#include "plugins/filter/HostPixelReaders.h"
#include "plugins/filter/PluginState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>
#include <unistd.h>

namespace {

// The process id as decimal text, handed to IPCMemoryBuffer for the blocks created below.
std::string ownPidText()
{
    return std::to_string(::getpid());
}

// Maps the block a request names; a first band, a re-created block or a new
// name always maps afresh.
bool openBlock(IPCMemoryBuffer& block, const std::string& name, bool forceOpen)
{
    // The handlers keep one block per direction across bands, so a band that names the block
    // already mapped skips the open and map.
    if (forceOpen || block.name() != name || !block.data()) {
        block.open(name);
        block.map();
    }
    return block.data() != nullptr;
}

// Status of a failed host call or a refused request, widened to int32.
std::int32_t hostStatus(int v)
{
    // Only the low 16 bits count, read as a signed number: 65408 becomes -128, while -1 stays -1.
    return std::int32_t(std::int16_t(v));
}

// Selection weight of a document pixel, 0 (unselected) to 1 (selected);
// pixels outside the selection mask's rectangle are unselected.
double selectionWeight(const VxImageBuffer& mask, int x, int y)
{
    // Right and bottom are exclusive, so a mask from 0 to 10 covers x = 0 to 9. The test also
    // keeps the pointer below inside the mask's memory.
    if (x < mask.rect.left || x >= mask.rect.right || y < mask.rect.top || y >= mask.rect.bottom)
        return 0.0;
    const std::uint8_t* p = mask.bytes() + std::int64_t(y - mask.rect.top) * mask.rowBytes +
                            std::int64_t(x - mask.rect.left) * mask.pixelBytes;
    switch (mask.bytesPerSample) {
    case 1: return *p / 255.0;
    case 2: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        // Full selection is 32768 in 16-bit samples, not 65535: 16384 gives 0.5, and larger values
        // are capped at 1.
        return std::min(1.0, v / 32768.0);
    }
    case 4: {
        float v;
        std::memcpy(&v, p, 4);
        // The comparison is false for NaN as well as for negative values, so both count as
        // unselected.
        return v > 0.0f ? std::min(1.0, double(v)) : 0.0;
    }
    // An unknown sample size counts as unselected, which makes applySelection put the old pixels
    // back.
    default: return 0.0;
    }
}

// Mixes count samples of one pixel in place. The samples go through memcpy because the byte
// pointers need not be aligned for T.
template <typename T>
void mixSamples(std::uint8_t* written, const std::uint8_t* original, int count, double weight)
{
    for (int i = 0; i < count; ++i) {
        T now, was;
        std::memcpy(&now, written + i * sizeof(T), sizeof(T));
        std::memcpy(&was, original + i * sizeof(T), sizeof(T));
        // Worked in double so that a falling unsigned value gives a negative difference instead of
        // wrapping: was 200, now 100 at weight 0.25 gives 175.
        const double mixed = was + (double(now) - double(was)) * weight;
        // Integers round to the nearest value, halves upward: 150.5 becomes 151. With a weight
        // from 0 to 1 the result lies between the two samples, so it fits T again. Floats are
        // stored without rounding.
        const T value = std::is_floating_point<T>::value ? T(mixed) : T(std::floor(mixed + 0.5));
        std::memcpy(written + i * sizeof(T), &value, sizeof(T));
    }
}

// The plug-in applies the selection itself (the host's automatic masking is
// off): inside the overlap, every written pixel is mixed with the document
// pixel it replaced by the selection weight, so nothing outside the
// selection changes and a feathered edge blends.
void applySelection(const VxImageBuffer& mask, std::uint8_t* out, std::int64_t rowBytes, int pixelBytes,
                    const IntRect& hostRect, const IntRect& overlap, const std::vector<std::uint8_t>& original,
                    int colourSamples, int bytesPerSample)
{
    // The saved pixels are packed, with no padding between rows, and start at the overlap's
    // corner. This must match the way onWriteOutputPixels fills the vector; the host's rows, by
    // contrast, are rowBytes apart and start at hostRect.
    const std::int64_t overlapRowBytes = std::int64_t(overlap.width()) * pixelBytes;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        std::uint8_t* row =
            out + std::int64_t(y - hostRect.top) * rowBytes + std::int64_t(overlap.left - hostRect.left) * pixelBytes;
        const std::uint8_t* was = original.data() + std::int64_t(y - overlap.top) * overlapRowBytes;
        for (int x = 0; x < overlap.width(); ++x) {
            const double w = selectionWeight(mask, overlap.left + x, y);
            // A fully selected pixel keeps what was written, without a pass through the mixing
            // arithmetic.
            if (w >= 1.0)
                continue;
            std::uint8_t* d = row + std::int64_t(x) * pixelBytes;
            const std::uint8_t* o = was + std::int64_t(x) * pixelBytes;
            // Only the first colourSamples samples of a pixel are mixed; samples after them, such
            // as transparency, stay as they are in the host's buffer.
            if (bytesPerSample == 1)
                mixSamples<std::uint8_t>(d, o, colourSamples, w);
            else if (bytesPerSample == 2)
                mixSamples<std::uint16_t>(d, o, colourSamples, w);
            else if (bytesPerSample == 4)
                mixSamples<float>(d, o, colourSamples, w);
        }
    }
}

} // namespace

// The handlers capture this, so the object must neither move nor go away while messages can still
// be dispatched to it.
FilterGlobals::FilterGlobals()
{
    registerHandler(LinkSelector::OK, [this](const msgBase* m) { onOK(m); });
    registerHandler(LinkSelector::Cancel, [this](const msgBase* m) { onCancel(m); });
    registerHandler(LinkSelector::FinishedRendering, [this](const msgBase* m) { onFinishedRendering(m); });
    registerHandler(LinkSelector::RenderFailure, [this](const msgBase* m) { onRenderFailure(m); });
    registerHandler(LinkSelector::ReadScaledInputPixels, [this](const msgBase* m) { onReadScaledInputPixels(m); });
    registerHandler(LinkSelector::ReadScaledMaskPixels, [this](const msgBase* m) { onReadScaledMaskPixels(m); });
    registerHandler(LinkSelector::WriteOutputPixels, [this](const msgBase* m) { onWriteOutputPixels(m); });
    registerHandler(LinkSelector::Progress, [this](const msgBase* m) { onProgress(m); });
}

FilterGlobals::~FilterGlobals()
{
    // Releases both ahead of the remaining members. The profile block is shared, so the reset
    // drops just this object's reference to it.
    selectionMask.reset();
    iccProfileBlock.reset();
}

std::intptr_t FilterGlobals::hostWindow()
{
    // The leading :: picks the free function that reads the record; without it the name would find
    // this method and call itself without end.
    return ::hostWindow();
}

void FilterGlobals::sendShowUI()
{
    sendMessage(msgBase(LinkSelector::ShowUI, 4));
}
void FilterGlobals::sendRender()
{
    sendMessage(msgBase(LinkSelector::Render, 4));
}

// Sends the current value of applyDirectly; a later change of the field reaches the program only
// through another call.
void FilterGlobals::sendSetApplyDirectly()
{
    msgSetApplyDirectly m;
    m.applyDirectly = applyDirectly;
    sendMessage(m.write());
}

bool isStratofixAvailable();

void FilterGlobals::sendHostInfo()
{
    msgHostInfo info;
    info.newLayerPossible = isStratofixAvailable();
    info.transparencyMask = maskFromTransparency;
    info.fullySelected = selectionFullySelected;
    info.scriptParameters = scriptParametersPresent;
    info.inSmartLayer = inSmartLayer();
    // Playback in an action is reported only as long as stratofixMarkerSeen is unset; with the
    // marker seen, the program is told false even if the host says the action is playing.
    info.playedInAction = playedBackInAction() && !stratofixMarkerSeen;
    std::uint8_t bg[3], fg[3];
    backgroundColor8(bg);
    foregroundColor8(fg);
    // The helpers deliver three 8-bit components, and the fourth is set to 255 here.
    info.background = {{bg[0], bg[1], bg[2], 255}};
    info.foreground = {{fg[0], fg[1], fg[2], 255}};
    sendMessage(info.write());
}

// Gathers document name, rectangles, pixel format and colour profile from the record into one
// message. It dereferences filterRecord without a test, so it must run while the host's record is
// set. Name and profile are optional and stay empty when the host supplies none.
void FilterGlobals::sendSessionInfo(const IntRect& image, const IntRect& whole, int selector)
{
    msgSessionInfo s;
    s.selector = selector;
    s.imageId = 1;
    s.bytesPerSample = std::uint8_t(bytesPerSample());
    s.hasSelectionMask = selectionMask != nullptr;
    s.filterCaseWithSelection = filterCaseHasSelection();
    if (filterRecord->handleProcs && filterRecord->propertyProcs && filterRecord->propertyProcs->getPropertyProc) {
        HostHandle name = nullptr;
        if (filterRecord->propertyProcs->getPropertyProc(hostCode("8BIM"), hostCode("unnm"), 0, nullptr, &name) == 0 &&
            name) {
            const std::int32_t size = handleSize(name);
            // A handle that is empty or holds 512 bytes or more is not read, and the name stays
            // empty. The bytes are taken as little-endian 16-bit units, and an odd last byte is
            // dropped: 5 bytes give 2 units.
            if (size > 0 && size < 512) {
                const auto* p = static_cast<const std::uint8_t*>(filterRecord->handleProcs->lockProc(name, false));
                if (p)
                    for (std::int32_t i = 0; i + 1 < size; i += 2)
                        s.documentName.push_back(char16_t(p[i] | (p[i + 1] << 8)));
                filterRecord->handleProcs->unlockProc(name);
            }
            // The property's handle is ours to release.
            if (handleSuite && handleSuite->Dispose)
                handleSuite->Dispose(name);
            else
                disposeHandle(name);
        }
        // Strips terminating zeros, so the text sent has no null characters at its end, however
        // many the property carried.
        while (!s.documentName.empty() && s.documentName.back() == 0)
            s.documentName.pop_back();
    }
    s.imageRect = image;
    s.wholeRect = whole;
    s.selectionBounds = selectionBounds();
    const PixelFormat format = hostPixelFormat();
    s.colorModel = std::uint8_t(format.colorModel & 0xFF);
    s.channelCount = std::uint8_t(format.channels & 0xFF);
    s.alpha = format.hasAlpha;
    // A size of 0 also covers a missing profile or handle suite; then no block is made and
    // profileBlockName keeps its initial value.
    const std::int32_t profileSize = iccProfileSize();
    if (profileSize > 0) {
        // Drops the reference to the previous session's block before the new one is created.
        iccProfileBlock.reset();
        iccProfileBlock = std::make_shared<IPCMemoryBuffer>("", ownPidText(), profileSize, true);
        const std::vector<std::uint8_t> bytes = iccProfileBytes();
        // iccProfileBytes asks for the size again and returns nothing when the handle cannot be
        // locked, so the copy takes the smaller of the two sizes and overruns neither the vector
        // nor the block.
        std::memcpy(iccProfileBlock->data(), bytes.data(),
                    std::min<std::size_t>(bytes.size(), std::size_t(profileSize)));
        s.profileBlockName = iccProfileBlock->name();
        // The program copies the profile while it handles the message;
        // its name goes once the next reply shows it has.
        unlinkAfterNextReply(iccProfileBlock);
    }
    // Sent last, since the profile has to be in its block before the program learns the block's
    // name.
    sendMessage(s.write());
}

void FilterGlobals::startSession(const ParameterMap& map, int selector)
{
    const IntRect image = imageRect();
    IntRect whole = wholeRect();
    const ParameterValue* w = findParameter(map, hostCode("SSow"), ParameterValue::Long);
    const ParameterValue* h = findParameter(map, hostCode("SSoh"), ParameterValue::Long);
    // Both values must be present as longs; a width without a height is ignored and the record's
    // whole size stays.
    if (w && h)
        whole = IntRect(0, 0, w->integer, h->integer);
    sendSessionInfo(image, whole, selector);
}

// Fetches the parameters in two exchanges: the program first tells the size of its blob, then
// fills a block created here with that size. A missing or unreadable reply, a size below 1 or a
// failure status gives an empty map, so a caller cannot tell failure from having no parameters.
ParameterMap FilterGlobals::getParameters()
{
    // The program may answer 1 when its blob no longer fits the block sized
    // from its first answer: it changed meanwhile. Ask once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<msgBase> sizeReply =
            postMessage(msgBase(LinkSelector::GetParametersSize, 4), LinkSelector::GetParametersSizeResponse, 8);
        msgIntValue size;
        if (!sizeReply || !msgIntValue::read(*sizeReply, LinkSelector::GetParametersSizeResponse, size) ||
            size.value < 1)
            return ParameterMap();
        // Created anew in each pass, since the size may differ the second time. It is local and
        // has to stay in scope until the bytes are copied out below.
        IPCMemoryBuffer block(LinkConstants::getParamsBlockPrefix, ownPidText(), size.value, true);
        msgParameterBlock request;
        request.selector = LinkSelector::GetParameters;
        request.blockName = block.name();
        std::shared_ptr<msgBase> reply = postMessage(request.write(), LinkSelector::GetParametersResponse, 8);
        msgIntValue status;
        if (!reply || !msgIntValue::read(*reply, LinkSelector::GetParametersResponse, status))
            return ParameterMap();
        // Status 1 leads to a second try only in the first pass; in the second it falls through to
        // the test below and ends as an empty map.
        if (status.value == 1 && attempt == 0)
            continue;
        if (status.value != 0)
            return ParameterMap();
        std::vector<std::uint8_t> bytes(block.data(), block.data() + size.value);
        return readParameterBlob(bytes);
    }
    return ParameterMap();
}

// Sends the map as a blob in a shared block. An empty map, or one that gives no blob, sends
// nothing at all, so this cannot be used to clear the program's parameters.
void FilterGlobals::setParameters(const ParameterMap& map)
{
    if (map.empty())
        return;
    const std::vector<std::uint8_t> blob = writeParameterBlob(map);
    if (blob.empty())
        return;
    // The block is local, so it lasts until postMessage has returned; sending without waiting for
    // the response would let it go while the program may still need it. The response's content is
    // not examined.
    IPCMemoryBuffer block(LinkConstants::setParamsBlockPrefix, ownPidText(), std::int32_t(blob.size()), true);
    std::memcpy(block.data(), blob.data(), blob.size());
    msgParameterBlock request;
    request.selector = LinkSelector::SetParameters;
    request.blockName = block.name();
    postMessage(request.write(), LinkSelector::SetParametersResponse, 8);
}

msgGetNewLayerParametersResponse FilterGlobals::getNewLayerParameters()
{
    msgGetNewLayerParametersResponse out;
    std::shared_ptr<msgBase> reply =
        postMessage(msgBase(LinkSelector::GetNewLayerParameters, 4), LinkSelector::GetNewLayerParametersResponse, 204);
    // Without a reply the caller gets the structure with its initial values, so it sees no error.
    if (reply)
        msgGetNewLayerParametersResponse::read(*reply, out);
    return out;
}

// Ends the dialog with result 0 and has the program hide its window rather than quit, unlike
// onCancel, which sends Exit and leaves 1.
void FilterGlobals::onOK(const msgBase*)
{
    endModalWait();
    loopRunning = false;
    sendMessage(msgBase(LinkSelector::HideUI, 4));
    sessionResult = 0;
}

void FilterGlobals::onCancel(const msgBase*)
{
    endModalWait();
    loopRunning = false;
    sendMessage(msgBase(LinkSelector::Exit, 4));
    sessionResult = 1;
}

void FilterGlobals::onFinishedRendering(const msgBase* message)
{
    // Cleared before the message is parsed, so that an unreadable one still ends the wait, with -1
    // as its result.
    loopRunning = false;
    msgFinishedRendering f;
    if (!msgFinishedRendering::read(*message, f)) {
        sessionResult = -1;
        return;
    }
    sessionResult = mapHostResult(f.result);
}

void FilterGlobals::onRenderFailure(const msgBase* message)
{
    msgRenderFailure failure;
    // An unreadable message leaves the earlier reason in place. Neither loopRunning nor
    // sessionResult is touched here.
    if (msgRenderFailure::read(*message, failure))
        renderFailureReason = failure.reason;
}

// Serves two kinds of message. A value of 0 or more moves the host's progress bar; a negative
// value asks whether the user has cancelled.
void FilterGlobals::onProgress(const msgBase* message)
{
    msgProgress p;
    if (!msgProgress::read(*message, p))
        return;
    if (p.value >= 0) {
        // A maximum of 0 or less has no place in the bar; the program
        // always sends 1000.
        if (p.maximum <= 0 || !filterRecord || !filterRecord->progressProc)
            return;
        // Maps the program's progress into this step's share of the bar, in units of 1/10000. With
        // a range of 0.25 to 0.75, 500 of 1000 gives 2500 + 500 * 5000 / 1000 = 5000. The product
        // is formed in 64 bits, as it could exceed 32.
        const std::int32_t start = std::int32_t(progressRangeStart * 10000.0);
        const std::int32_t end = std::int32_t(progressRangeEnd * 10000.0);
        const std::int64_t done = start + std::int64_t(p.value) * (end - start) / p.maximum;
        filterRecord->progressProc(std::int32_t(done), 10000);
        return;
    }
    // A message goes back only when the host reports a cancel; otherwise the program hears
    // nothing.
    if (filterRecord && filterRecord->abortProc && filterRecord->abortProc()) {
        msgProgress abort;
        abort.value = 0;
        abort.maximum = 1000;
        sendMessage(abort.write());
    }
}

// Reads one band of the document, scaled by the host, into the program's block. Every path sends
// exactly one response: -1 for a refused request, else the host's status.
void FilterGlobals::onReadScaledInputPixels(const msgBase* message)
{
    msgIntValue answer;
    answer.selector = LinkSelector::ReadScaledInputPixelsResponse;
    msgReadScaledInputPixels r;
    if (!msgReadScaledInputPixels::read(*message, r)) {
        answer.value = -1;
        sendResponse(answer.write());
        return;
    }
    openBlock(inputBlock, r.blockName, r.firstBand);
    const int transferSamples = r.channelCount + (r.alpha ? 1 : 0);
    const int transferPixelBytes = r.bytesPerSample * transferSamples;
    // Checked before the record is touched, so a band that does not fit its block is refused
    // without a host call.
    if (!LinkBand::fitsBlock(r.band, r.rowBytes, r.bytesPerSample, transferSamples, inputBlock.size())) {
        answer.value = -1;
        sendResponse(answer.write());
        return;
    }
    resetRequests();
    filterRecord->inLoPlane = 0;
    filterRecord->inHiPlane = std::int16_t(inputPlaneCount() - 1);
    // The rate is 16.16 fixed point: 4 becomes 0x40000. The product is formed in 64 bits and
    // clamped, because from 32768 on it would no longer fit a signed 32-bit value.
    filterRecord->inputRate = HostFixed(std::clamp<std::int64_t>(std::int64_t(r.samplingRate) * 65536, 0, 0x7FFFFFFF));
    setInRect(r.band);
    int status = advanceState();
    if (status != 0) {
        answer.value = hostStatus(status);
        sendResponse(answer.write());
        return;
    }
    // Read back from the record after the host's call, so the copy follows the rectangle found
    // there and not the band asked for.
    const IntRect host = inRect();
    // A host pixel holds all planes requested above: four planes of 16 bits make 8 bytes. It may
    // differ from the transfer pixel, so copyRegion gets both strides.
    const int hostPixelBytes = (filterRecord->inHiPlane - filterRecord->inLoPlane + 1) * bytesPerSample();
    if (filterRecord->inData)
        copyRegion(inputBlock.data(), r.rowBytes, transferPixelBytes, r.band,
                   static_cast<const std::uint8_t*>(filterRecord->inData), filterRecord->inRowBytes, hostPixelBytes,
                   host);
    // The second call asks for empty rectangles, so inData must be copied before it. Its status is
    // the one the program receives.
    resetRequests();
    status = advanceState();
    answer.value = hostStatus(status);
    sendResponse(answer.write());
}

void FilterGlobals::onReadScaledMaskPixels(const msgBase* message)
{
    msgReadScaledMaskPixelsResponse answer;
    msgReadScaledMaskPixels r;
    if (!msgReadScaledMaskPixels::read(*message, r)) {
        answer.result = -1;
        sendResponse(answer.write());
        return;
    }
    // Having no mask is a normal answer, not an error: hasMask is false and the result keeps its
    // initial value.
    if (!selectionMask || r.noMaskRequest) {
        answer.hasMask = false;
        sendResponse(answer.write());
        return;
    }
    // The pixels come from selectionMask, already held in memory, so the host's record stays as it
    // is.
    openBlock(maskBlock, r.blockName, r.firstBand);
    if (!LinkBand::fitsBlock(r.band, r.rowBytes, r.bytesPerSample, r.samplesPerPixel, maskBlock.size())) {
        answer.result = -1;
        sendResponse(answer.write());
        return;
    }
    // Float masks are copied like the others; the mask's sample size is the
    // document's and so the program's.
    if (r.bytesPerSample == selectionMask->bytesPerSample)
        copyRegion(maskBlock.data(), r.rowBytes, r.bytesPerSample * r.samplesPerPixel, r.band, selectionMask->bytes(),
                   selectionMask->rowBytes, selectionMask->pixelBytes, selectionMask->rect);
    answer.hasMask = true;
    sendResponse(answer.write());
}

// Writes one band from the program's block into the document. All paths run to the end, so the
// program gets a result for each band and a failure is noted in worstWriteStatus before the result
// is sent.
void FilterGlobals::onWriteOutputPixels(const msgBase* message)
{
    msgWriteOutputPixels r;
    std::int32_t status = 0;
    if (!msgWriteOutputPixels::read(*message, r)) {
        status = -1;
    } else {
        openBlock(outputBlock, r.blockName, r.recreated);
        const int transferSamples = r.channelCount + (r.alpha ? 1 : 0);
        const int transferPixelBytes = r.bytesPerSample * transferSamples;
        if (!LinkBand::fitsBlock(r.band, r.rowBytes, r.bytesPerSample, transferSamples, outputBlock.size())) {
            status = -1;
        } else {
            resetRequests();
            filterRecord->outLoPlane = 0;
            filterRecord->outHiPlane = std::int16_t(outputPlaneCount() - 1);
            setOutRect(r.band);
            status = hostStatus(advanceState());
            if (status == 0) {
                // From here on the rectangle in the record counts; only its overlap with the band
                // is saved and masked.
                const IntRect host = outRect();
                const PixelFormat format = hostPixelFormat();
                const int hostSamples = filterRecord->outHiPlane - filterRecord->outLoPlane + 1;
                const int bps = bytesPerSample();
                auto* out = static_cast<std::uint8_t*>(filterRecord->outData);
                const IntRect written = host.intersected(r.band);
                // "Fully selected" speaks of the mask's rectangle only: a
                // band that reaches beyond it (a hard-edged selection in a
                // larger document) must keep the pixels out there too.
                const bool masking = selectionMask && out && !written.isEmpty() &&
                                     (!selectionFullySelected || selectionMask->rect.intersected(written) != written);
                // Takes a packed copy of the overlap while outData still holds the document's
                // pixels. It has to come before the copying below, because applySelection needs
                // the old values to mix with.
                std::vector<std::uint8_t> original;
                if (masking) {
                    const std::int64_t rowCopy = std::int64_t(written.width()) * hostSamples * bps;
                    original.resize(std::size_t(rowCopy * written.height()));
                    for (int y = written.top; y < written.bottom; ++y)
                        std::memcpy(original.data() + std::int64_t(y - written.top) * rowCopy,
                                    out + std::int64_t(y - host.top) * filterRecord->outRowBytes +
                                        std::int64_t(written.left - host.left) * hostSamples * bps,
                                    std::size_t(rowCopy));
                }
                // Samples are copied as raw bytes without conversion, so the sizes must agree.
                if (out && bps == r.bytesPerSample) {
                    // Here the host's pixel has one sample more than the transferred one, for
                    // example 4 against 3. Each pixel is copied separately and the destination
                    // advances by the host's larger pixel, so the last sample is skipped.
                    if (hostSamples == transferSamples + 1) {
                        // The host's transparency plane keeps its values;
                        // pixels meet where the rectangles overlap.
                        const IntRect overlap = host.intersected(r.band);
                        const int colourBytes = format.channels * bps;
                        for (int y = overlap.top; y < overlap.bottom && !overlap.isEmpty(); ++y) {
                            const std::uint8_t* s = outputBlock.data() + std::int64_t(y - r.band.top) * r.rowBytes +
                                                    std::int64_t(overlap.left - r.band.left) * transferPixelBytes;
                            std::uint8_t* d = out + std::int64_t(y - host.top) * filterRecord->outRowBytes +
                                              std::int64_t(overlap.left - host.left) * hostSamples * bps;
                            for (int x = 0; x < overlap.width(); ++x)
                                std::memcpy(d + std::int64_t(x) * hostSamples * bps,
                                            s + std::int64_t(x) * transferPixelBytes,
                                            std::size_t(std::min(colourBytes, transferPixelBytes)));
                        }
                    } else if (hostSamples == transferSamples) {
                        copyRegion(out, filterRecord->outRowBytes, hostSamples * bps, host, outputBlock.data(),
                                   r.rowBytes, transferPixelBytes, r.band);
                    }
                    // Runs on the freshly written pixels and must finish before the next
                    // advanceState, after which outData is no longer used here. Mixing stops at
                    // the format's colour channels.
                    if (masking)
                        applySelection(*selectionMask, out, filterRecord->outRowBytes, hostSamples * bps, host, written,
                                       original, std::min(format.channels, hostSamples), bps);
                }
                resetRequests();
                // This status replaces the first one, so a failure in the closing call also counts
                // as a failed write.
                status = hostStatus(advanceState());
            }
        }
    }
    // The first failure is kept; a cancel gives way to a later failure.
    if (status != LinkResult::ok &&
        (worstWriteStatus == LinkResult::ok || worstWriteStatus == LinkResult::userCancelled))
        worstWriteStatus = status;
    msgIntValue result;
    result.selector = LinkSelector::WriteOutputPixelsResult;
    result.value = status;
    sendMessage(result.write());
}
