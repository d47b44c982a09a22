/*
 * Turns the link's messages into fixed-size byte records and back. A write() makes a record of its
 * selector and size and places fields at fixed offsets from byte 4 on; the matching read() checks
 * length and selector before it takes any field. Integers are little-endian and may lie at odd
 * offsets, so they pass through the byte helpers instead of being cast. Readers of bands, block
 * names and documents also check the values, because these later decide allocations and memory
 * addresses. When a read() returns false, its output may be partly filled and must be discarded.
 */
#include "ipc/core/LinkProtocol.h"

#include "ipc/core/IpcPlatform.h"

#include <cstring>
#include <stdexcept>

namespace {

// Little-endian field access at any offset, bounded by the record.
void put32(msgBase& m, int offset, std::int32_t v)
{
    // Shifting the unsigned value gives the same bytes on any machine: 0x01020304 is stored as 04
    // 03 02 01. The offset is not checked here, so offset + 4 must lie within the record.
    std::uint32_t u = static_cast<std::uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    std::memcpy(m.data() + offset, b, 4);
}

void put16(msgBase& m, int offset, std::uint16_t v)
{
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::memcpy(m.data() + offset, b, 2);
}

void put8(msgBase& m, int offset, std::uint8_t v)
{
    m.data()[offset] = v;
}

std::int32_t get32(const msgBase& m, int offset)
{
    const unsigned char* p = m.data() + offset;
    // The bytes are widened to unsigned before the shift; as plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    std::uint32_t u =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

std::uint16_t get16(const msgBase& m, int offset)
{
    const unsigned char* p = m.data() + offset;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint8_t get8(const msgBase& m, int offset)
{
    return m.data()[offset];
}

// The wire order of a rectangle is left, right, top, bottom.
void putRect(msgBase& m, int offset, const IntRect& r)
{
    put32(m, offset, r.left);
    put32(m, offset + 4, r.right);
    put32(m, offset + 8, r.top);
    put32(m, offset + 12, r.bottom);
}

IntRect getRect(const msgBase& m, int offset)
{
    // The constructor takes left, top, right, bottom, so the two middle wire fields are swapped
    // here. Changing one side's order without the other would mix up width and height.
    return IntRect(get32(m, offset), get32(m, offset + 8), get32(m, offset + 4), get32(m, offset + 12));
}

// Fixed-width text field, zero-filled; a text that does not fit is an error
// of the caller, not something to cut silently.
void putName(msgBase& m, int offset, int width, const std::string& name)
{
    // The test is >= so that a terminating zero still fits: a 32-byte field takes at most 31
    // characters.
    if (static_cast<int>(name.size()) >= width || static_cast<int>(name.size()) > LinkConstants::maxBlockName)
        throw std::length_error("Block name does not fit its link field: " + name);
    // Clearing the whole field first supplies the terminator and leaves no old bytes behind the
    // name.
    std::memset(m.data() + offset, 0, static_cast<std::size_t>(width));
    std::memcpy(m.data() + offset, name.data(), name.size());
}

// Reads a zero-terminated field without passing its end.
std::string getText(const msgBase& m, int offset, int width)
{
    const char* p = reinterpret_cast<const char*>(m.data() + offset);
    std::size_t n = 0;
    // A field filled to its last byte has no zero, so the width ends the scan as well.
    while (n < static_cast<std::size_t>(width) && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

// A block name from the peer must name one of our objects and nothing else.
bool getBlockName(const msgBase& m, int offset, int width, bool optional, std::string& out)
{
    out = getText(m, offset, width);
    // An empty name is valid only where the message allows for having no block, as with the colour
    // profile of msgSessionInfo.
    if (out.empty())
        return optional;
    return static_cast<int>(out.size()) <= LinkConstants::maxBlockName && IpcPlatform::isValidObjectName(out);
}

void putUtf16(msgBase& m, int offset, int units, const std::u16string& text)
{
    std::memset(m.data() + offset, 0, static_cast<std::size_t>(units) * 2);
    // Text beyond the field is cut, and text that fills it leaves no terminator. Callers that need
    // one limit the length or make the field a unit longer.
    for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(units); ++i)
        put16(m, offset + static_cast<int>(i) * 2, static_cast<std::uint16_t>(text[i]));
}

std::u16string getUtf16(const msgBase& m, int offset, int units)
{
    std::u16string s;
    for (int i = 0; i < units; ++i) {
        // Read through get16() because the text fields start at odd offsets such as 11 and 71,
        // where a char16_t pointer would be misaligned.
        std::uint16_t c = get16(m, offset + i * 2);
        if (c == 0)
            break;
        s.push_back(static_cast<char16_t>(c));
    }
    return s;
}

bool header(const msgBase& in, std::int32_t selector, int size)
{
    // Longer records pass too; only the first size bytes are read. This check has to come before
    // any getter, as the getters do not look at the length.
    return in.length() >= size && in.selector() == selector;
}

bool plausibleSamples(std::int32_t samplesPerPixel)
{
    return samplesPerPixel >= 1 && samplesPerPixel <= 64;
}

// What every band message must satisfy before anyone touches a block: a real
// sample width, a non-empty rectangle at non-negative coordinates and rows
// wide enough for its pixels.
bool saneBand(const IntRect& band, std::int32_t rowBytes, std::int32_t bytesPerSample, std::int32_t samplesPerPixel)
{
    if (!LinkBand::validBytesPerSample(bytesPerSample) || !plausibleSamples(samplesPerPixel))
        return false;
    if (band.isEmpty() || band.left < 0 || band.top < 0)
        return false;
    // Computed in 64 bits: a width near 2^31 times 4 bytes times 64 samples would overflow 32. For
    // example, 100 pixels of 4 two-byte samples need 800 row bytes, so 799 is refused. Padding
    // beyond that is accepted.
    std::int64_t width = std::int64_t(band.right) - band.left;
    return rowBytes > 0 && std::int64_t(rowBytes) >= width * bytesPerSample * samplesPerPixel;
}

} // namespace

int LinkSelector::recordSize(std::int32_t selector)
{
    // Gives the full record length including the 4 bytes before the fields, so 4 means a message
    // without any. These numbers must agree with the size constants that write() and read() use.
    // An unknown selector gives 0, which is no valid record length.
    switch (selector) {
    case Ping:
    case PingResponse:
    case OK:
    case Cancel:
    case ShowUI:
    case HideUI:
    case BringToFront:
    case GetParametersSize:
    case Render:
    case Exit:
    case GetNewLayerParameters: return 4;
    case HostInfo: return 36;
    case SessionInfoStart:
    case SessionInfoUpdate: return 608;
    case SetParameters:
    case GetParameters: return 36;
    case SetParametersResponse:
    case GetParametersResponse:
    case GetParametersSizeResponse:
    case ReadScaledInputPixelsResponse:
    case WriteOutputPixelsResult:
    case SetApplyDirectly:
    case KeepAlive: return 8;
    case ReadScaledInputPixels:
    case ReadScaledMaskPixels:
    case WriteOutputPixels: return 76;
    case ReadScaledMaskPixelsResponse:
    case FinishedRendering: return 12;
    case GetNewLayerParametersResponse: return 204;
    case Progress: return 16;
    case RenderFailure: return 768;
    default: return 0;
    }
}

bool LinkBand::validBytesPerSample(std::int32_t bytesPerSample)
{
    return bytesPerSample == 1 || bytesPerSample == 2 || bytesPerSample == 4;
}

bool LinkBand::fitsBlock(const IntRect& band, std::int32_t rowBytes, std::int32_t bytesPerSample,
                         std::int32_t samplesPerPixel, std::int64_t payloadBytes)
{
    // Checked first, because the product below relies on a positive row size and a non-empty band.
    if (!saneBand(band, rowBytes, bytesPerSample, samplesPerPixel))
        return false;
    std::int64_t rows = std::int64_t(band.bottom) - band.top;
    // The last row counts in full, padding included: 10 rows of 800 bytes need a payload of 8000.
    // Both factors stay below 2^31, so the 64-bit product cannot overflow.
    return rows * rowBytes <= payloadBytes;
}

bool LinkBand::insideImage(const IntRect& band, const IntRect& image)
{
    // Right and bottom lie one past the last pixel, so a band may end exactly on the image's edge.
    // An empty band is refused even when its corner is inside.
    return !band.isEmpty() && band.left >= 0 && band.top >= 0 && band.left >= image.left && band.top >= image.top &&
           band.right <= image.right && band.bottom <= image.bottom;
}

// --- msgHostInfo -----------------------------------------------------------

msgBase msgHostInfo::write() const
{
    msgBase m(selector, size);
    // Bytes 4 to 17 are the host's capability flags; the fixed ones carry no
    // meaning for the program but the plug-in always sends them so.
    put8(m, 4, 0);
    put8(m, 5, 1);
    put8(m, 6, 1);
    put8(m, 7, 0);
    put8(m, 8, newLayerPossible);
    put8(m, 9, 0);
    put8(m, 10, 0);
    put8(m, 11, 1);
    put8(m, 12, transparencyMask);
    put8(m, 13, fullySelected);
    put8(m, 14, scriptParameters);
    put8(m, 15, inSmartLayer);
    put8(m, 16, playedInAction);
    put8(m, 17, 1);
    for (int i = 0; i < 4; ++i) {
        // The two colours take 8 bytes each, background at 18 to 25 and foreground at 26 to 33.
        put16(m, 18 + 2 * i, background[i]);
        put16(m, 26 + 2 * i, foreground[i]);
    }
    return m;
}

bool msgHostInfo::read(const msgBase& in, msgHostInfo& out)
{
    if (!header(in, selector, size))
        return false;
    // Keeps the raw bytes 4 to 16 beside the decoded flags, so flagBytes[4] is byte 8, the same
    // one as newLayerPossible. Byte 17 is not read.
    for (int i = 0; i < 13; ++i)
        out.flagBytes[i] = get8(in, 4 + i);
    out.newLayerPossible = get8(in, 8) != 0;
    out.transparencyMask = get8(in, 12) != 0;
    out.fullySelected = get8(in, 13) != 0;
    out.scriptParameters = get8(in, 14) != 0;
    out.inSmartLayer = get8(in, 15) != 0;
    out.playedInAction = get8(in, 16) != 0;
    for (int i = 0; i < 4; ++i) {
        out.background[i] = get16(in, 18 + 2 * i);
        out.foreground[i] = get16(in, 26 + 2 * i);
    }
    return true;
}

// --- msgSessionInfo --------------------------------------------------------

msgBase msgSessionInfo::write() const
{
    // The selector is a member here, as the start and the update of a session share one layout.
    msgBase m(selector, size);
    put32(m, 4, imageId);
    put8(m, 8, bytesPerSample);
    put8(m, 9, hasSelectionMask);
    put8(m, 10, filterCaseWithSelection);
    // A name that fills the field would leave no terminator: send none.
    if (documentName.size() < 256)
        putUtf16(m, 11, 256, documentName);
    putRect(m, 524, imageRect);
    putRect(m, 540, wholeRect);
    putRect(m, 556, selectionBounds);
    put8(m, 572, colorModel);
    put8(m, 573, channelCount);
    put8(m, 574, alpha);
    // An empty name is sent when there is no profile block; read() accepts that. A name that is
    // too long makes putName() throw, so no record comes back.
    putName(m, 575, 33, profileBlockName);
    return m;
}

bool msgSessionInfo::read(const msgBase& in, msgSessionInfo& out)
{
    // Two selectors are valid, so header(), which compares with one, does not fit here.
    if (in.length() < size ||
        (in.selector() != LinkSelector::SessionInfoStart && in.selector() != LinkSelector::SessionInfoUpdate))
        return false;
    out.selector = in.selector();
    out.imageId = get32(in, 4);
    out.bytesPerSample = get8(in, 8);
    out.hasSelectionMask = get8(in, 9) != 0;
    out.filterCaseWithSelection = get8(in, 10) != 0;
    out.documentName = getUtf16(in, 11, 256);
    out.imageRect = getRect(in, 524);
    out.wholeRect = getRect(in, 540);
    out.selectionBounds = getRect(in, 556);
    out.colorModel = get8(in, 572);
    out.channelCount = get8(in, 573);
    out.alpha = get8(in, 574) != 0;
    if (!getBlockName(in, 575, 33, true, out.profileBlockName))
        return false;
    // The document's size decides every later allocation: it must be real.
    if (!LinkBand::validBytesPerSample(out.bytesPerSample) || out.imageRect.isEmpty() || out.imageRect.left < 0 ||
        out.imageRect.top < 0 || out.channelCount < 1 || out.channelCount > 56)
        return false;
    return true;
}

// --- msgParameterBlock -----------------------------------------------------

msgBase msgParameterBlock::write() const
{
    msgBase m(selector, size);
    putName(m, 4, 32, blockName);
    return m;
}

bool msgParameterBlock::read(const msgBase& in, msgParameterBlock& out)
{
    if (in.length() < size ||
        (in.selector() != LinkSelector::SetParameters && in.selector() != LinkSelector::GetParameters))
        return false;
    out.selector = in.selector();
    // The block name is all this message carries, so an empty one makes it invalid.
    return getBlockName(in, 4, 32, false, out.blockName);
}

// --- msgIntValue -----------------------------------------------------------

msgBase msgIntValue::write() const
{
    msgBase m(selector, size);
    put32(m, 4, value);
    return m;
}

bool msgIntValue::read(const msgBase& in, std::int32_t expectedSelector, msgIntValue& out)
{
    // Several messages share this 8-byte layout, so the caller names the one it waits for. Any
    // other selector is refused, even though its bytes could be read the same way.
    if (!header(in, expectedSelector, size))
        return false;
    out.selector = expectedSelector;
    out.value = get32(in, 4);
    return true;
}

// --- msgReadScaledInputPixels ----------------------------------------------

msgBase msgReadScaledInputPixels::write() const
{
    msgBase m(selector, size);
    putRect(m, 4, band);
    put32(m, 20, samplingRate);
    put8(m, 24, flag24);
    put8(m, 25, firstBand);
    put32(m, 28, rowBytes);
    put32(m, 32, bytesPerSample);
    put32(m, 36, samplesPerPixel);
    put8(m, 40, colorModel);
    put8(m, 41, channelCount);
    put8(m, 42, alpha);
    // The name field runs from byte 43 to 74 without alignment. Moving a field before it means
    // changing the offsets in read() as well.
    putName(m, 43, 32, blockName);
    return m;
}

bool msgReadScaledInputPixels::read(const msgBase& in, msgReadScaledInputPixels& out)
{
    if (!header(in, selector, size))
        return false;
    out.band = getRect(in, 4);
    out.samplingRate = get32(in, 20);
    out.flag24 = get8(in, 24);
    out.firstBand = get8(in, 25) != 0;
    out.rowBytes = get32(in, 28);
    out.bytesPerSample = get32(in, 32);
    out.samplesPerPixel = get32(in, 36);
    out.colorModel = get8(in, 40);
    out.channelCount = get8(in, 41);
    out.alpha = get8(in, 42) != 0;
    if (!getBlockName(in, 43, 32, false, out.blockName))
        return false;
    // Checks the band's own numbers only. Whether it lies in the image or fits the block takes
    // LinkBand::insideImage() and LinkBand::fitsBlock(), which need values this record does not
    // hold.
    return out.samplingRate >= 1 && saneBand(out.band, out.rowBytes, out.bytesPerSample, out.samplesPerPixel);
}

// --- msgReadScaledMaskPixels -----------------------------------------------

msgBase msgReadScaledMaskPixels::write() const
{
    msgBase m(selector, size);
    putRect(m, 4, band);
    // The layout differs from the input request from here on: there is no sampling rate, firstBand
    // is at byte 22 and the row size at 24.
    put8(m, 20, noMaskRequest);
    put8(m, 21, 0);
    put8(m, 22, firstBand);
    put32(m, 24, rowBytes);
    put32(m, 28, bytesPerSample);
    put32(m, 32, samplesPerPixel);
    // Starts at 44, one byte later than in the input request, and so ends exactly at the record's
    // 76 bytes.
    putName(m, 44, 32, blockName);
    return m;
}

bool msgReadScaledMaskPixels::read(const msgBase& in, msgReadScaledMaskPixels& out)
{
    if (!header(in, selector, size))
        return false;
    out.band = getRect(in, 4);
    // Kept as the raw byte, unlike firstBand, which becomes a bool.
    out.noMaskRequest = get8(in, 20);
    out.firstBand = get8(in, 22) != 0;
    out.rowBytes = get32(in, 24);
    out.bytesPerSample = get32(in, 28);
    out.samplesPerPixel = get32(in, 32);
    if (!getBlockName(in, 44, 32, false, out.blockName))
        return false;
    return saneBand(out.band, out.rowBytes, out.bytesPerSample, out.samplesPerPixel);
}

// --- msgReadScaledMaskPixelsResponse ---------------------------------------

msgBase msgReadScaledMaskPixelsResponse::write() const
{
    msgBase m(selector, size);
    put32(m, 4, result);
    put8(m, 8, hasMask);
    return m;
}

bool msgReadScaledMaskPixelsResponse::read(const msgBase& in, msgReadScaledMaskPixelsResponse& out)
{
    if (!header(in, selector, size))
        return false;
    // The result is passed on uninterpreted, and hasMask is read whatever its value, so the caller
    // has to look at both.
    out.result = get32(in, 4);
    out.hasMask = get8(in, 8) != 0;
    return true;
}

// --- msgWriteOutputPixels --------------------------------------------------

msgBase msgWriteOutputPixels::write() const
{
    msgBase m(selector, size);
    putRect(m, 4, band);
    put32(m, 20, rowBytes);
    put32(m, 24, bytesPerSample);
    put32(m, 28, samplesPerPixel);
    // Colour model and channel count take 4 bytes here but a single byte in the input request, so
    // the two layouts cannot share code.
    put32(m, 32, colorModel);
    put32(m, 36, channelCount);
    put8(m, 40, alpha);
    putName(m, 41, 32, blockName);
    // Follows directly on the 32-byte name field, which covers bytes 41 to 72.
    put8(m, 73, recreated);
    return m;
}

bool msgWriteOutputPixels::read(const msgBase& in, msgWriteOutputPixels& out)
{
    if (!header(in, selector, size))
        return false;
    out.band = getRect(in, 4);
    out.rowBytes = get32(in, 20);
    out.bytesPerSample = get32(in, 24);
    out.samplesPerPixel = get32(in, 28);
    out.colorModel = get32(in, 32);
    out.channelCount = get32(in, 36);
    out.alpha = get8(in, 40) != 0;
    out.recreated = get8(in, 73) != 0;
    if (!getBlockName(in, 41, 32, false, out.blockName))
        return false;
    // The receiver addresses rows with its own pixel size, colour channels
    // plus alpha: the row bytes must cover that as well. The channel count is
    // checked first, so that adding the alpha cannot overflow.
    if (!plausibleSamples(out.channelCount))
        return false;
    // With 3 channels, alpha and 100 one-byte pixels, the receiver steps through 400 bytes per
    // row. A record claiming 3 samples and 300 row bytes would pass the second check alone but
    // fails the first.
    const std::int32_t ownSamples = out.channelCount + (out.alpha ? 1 : 0);
    return saneBand(out.band, out.rowBytes, out.bytesPerSample, ownSamples) &&
           saneBand(out.band, out.rowBytes, out.bytesPerSample, out.samplesPerPixel);
}

// --- msgSetApplyDirectly ---------------------------------------------------

msgBase msgSetApplyDirectly::write() const
{
    msgBase m(selector, size);
    put8(m, 4, applyDirectly);
    return m;
}

bool msgSetApplyDirectly::read(const msgBase& in, msgSetApplyDirectly& out)
{
    if (!header(in, selector, size))
        return false;
    // Any value but 0 counts as true, as for the other flags.
    out.applyDirectly = get8(in, 4) != 0;
    return true;
}

// --- msgFinishedRendering --------------------------------------------------

msgBase msgFinishedRendering::write() const
{
    msgBase m(selector, size);
    put32(m, 4, imageId);
    put32(m, 8, result);
    return m;
}

bool msgFinishedRendering::read(const msgBase& in, msgFinishedRendering& out)
{
    if (!header(in, selector, size))
        return false;
    // Image id and result are taken as sent; matching the id to an open image is up to the caller.
    out.imageId = get32(in, 4);
    out.result = get32(in, 8);
    return true;
}

// --- msgRenderFailure ------------------------------------------------------

namespace {

// Bytes of `text` that fit `limit` without cutting a UTF-8 character.
std::size_t utf8Prefix(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t n = limit;
    // Continuation bytes have the form 10xxxxxx. If the first byte left out is one, the cut falls
    // inside a character, so it moves back to that character's start. With limit 4, "abc" plus a
    // two-byte character gives 3.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace

msgBase msgRenderFailure::write() const
{
    msgBase m(selector, size);
    const std::size_t n = utf8Prefix(reason, std::size_t(maxTextBytes));
    // The length counts bytes, not characters, and the text has no terminator, so the reader
    // depends on this number.
    put32(m, 4, std::int32_t(n));
    std::memcpy(m.data() + 8, reason.data(), n);
    return m;
}

bool msgRenderFailure::read(const msgBase& in, msgRenderFailure& out)
{
    if (!header(in, selector, size))
        return false;
    const std::int32_t n = get32(in, 4);
    // The count comes from the peer and sets how much is copied, so it must be within the text
    // area before assign() uses it.
    if (n < 0 || n > maxTextBytes)
        return false;
    out.reason.assign(reinterpret_cast<const char*>(in.data() + 8), std::size_t(n));
    // A peer that cut a character leaves its first bytes at the end.
    std::size_t lead = out.reason.size();
    // Steps back over continuation bytes, so that lead - 1 is the index of the last byte that is
    // not one.
    while (lead > 0 && (static_cast<unsigned char>(out.reason[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0 && static_cast<unsigned char>(out.reason[lead - 1]) >= 0xC0) {
        const unsigned char c = static_cast<unsigned char>(out.reason[lead - 1]);
        // The first byte tells the length of its character. For "a" followed by E2 82, E2
        // announces 3 bytes but only 2 are there, so the text is cut back to "a". A complete last
        // character is kept.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (out.reason.size() - (lead - 1) < length)
            out.reason.resize(lead - 1);
    }
    return true;
}

// --- msgGetNewLayerParametersResponse --------------------------------------

msgBase msgGetNewLayerParametersResponse::write() const
{
    msgBase m(selector, size);
    // These are display texts, not block names: truncated, as the plug-in
    // stores whatever fits.
    std::memset(m.data() + 4, 0, 64);
    std::memcpy(m.data() + 4, filterName.data(), std::min<std::size_t>(filterName.size(), 32));
    std::memcpy(m.data() + 36, uniqueName.data(), std::min<std::size_t>(uniqueName.size(), 32));
    put8(m, 68, notMode2);
    put8(m, 69, mode3);
    put8(m, 70, mode4);
    // The field is one unit longer than the longest text, so a zero always follows it.
    putUtf16(m, 71, 65, settingName.substr(0, 64));
    return m;
}

bool msgGetNewLayerParametersResponse::read(const msgBase& in, msgGetNewLayerParametersResponse& out)
{
    if (!header(in, selector, size))
        return false;
    out.filterName = getText(in, 4, 32);
    out.uniqueName = getText(in, 36, 32);
    out.notMode2 = get8(in, 68) != 0;
    out.mode3 = get8(in, 69) != 0;
    out.mode4 = get8(in, 70) != 0;
    // Reads 64 units, the most that write() sends; the 65th is the terminator.
    out.settingName = getUtf16(in, 71, 64);
    return true;
}

// --- msgProgress -----------------------------------------------------------

msgBase msgProgress::write() const
{
    msgBase m(selector, size);
    put32(m, 4, value);
    put32(m, 8, maximum);
    return m;
}

bool msgProgress::read(const msgBase& in, msgProgress& out)
{
    if (!header(in, selector, size))
        return false;
    // Both numbers are handed on as received, so a caller that divides by maximum has to rule out
    // zero itself.
    out.value = get32(in, 4);
    out.maximum = get32(in, 8);
    return true;
}
