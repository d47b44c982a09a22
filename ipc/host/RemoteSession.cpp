/*
 * Takes a plug-in's session announcement from message to shared state. The static functions work
 * on their arguments alone: refusalOf checks the message, readProfile copies the profile block it
 * names, and fromMessage turns both into a Record without checking anything again, so the two
 * checks belong before it. start then publishes the record, and current hands out copies of it.
 * The host information is a separate raw copy of message bytes, decoded when asked for. Both
 * pieces of state are guarded by m_lock.
 */
#include "ipc/host/RemoteSession.h"

#include "ipc/core/BandPixels.h"
#include "ipc/core/IPCMemoryBuffer.h"
#include "ipc/core/InterProcessException.h"
#include "ipc/core/LinkProtocol.h"
#include "ipc/host/MessageGuard.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

// Documents larger than this are refused before anything is allocated.
constexpr std::int64_t kMaxDocumentPixels = std::int64_t(1) << 30;
// The two limits meet at 8 bytes a pixel (2^30 x 8 = 2^33); above that, as with 16-bit CMYK plus
// alpha at 10 bytes, the byte limit is reached first.
constexpr std::int64_t kMaxDocumentBytes = std::int64_t(1) << 33;
// Largest profile the program takes from the plug-in; real ones are a few
// hundred kilobytes at most.
constexpr std::int32_t kMaxProfileBytes = 64 << 20;

std::uint16_t get16(const std::uint8_t* p)
{
    // Low byte first: the bytes 0x34 0x12 give 0x1234, whatever the machine's own byte order.
    return std::uint16_t(p[0] | p[1] << 8);
}

} // namespace

PixelFormat RemoteSession::Record::pixelFormat() const
{
    if (!valid()) {
        PixelFormat none(PixelFormat::ModelUnspecified, 0, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
        none.samplesPerPixel = 0;
        return none;
    }
    PixelFormat format(colorModel, channels, alpha != 0, 2.2f, 0, PixelFormat::SpaceSRGB, 1, 1);
    format.recomputeSamplesPerPixel();
    if (iccProfile && !iccProfile->empty()) {
        // The format gets its own copy, so changing its profile cannot reach the bytes that other
        // copies of the record share.
        format.iccProfile = std::make_shared<IccProfileBytes>(*iccProfile);
        format.workingSpace = PixelFormat::SpaceEmbeddedProfile;
    }
    return format;
}

const char* RemoteSession::refusalOf(const msgSessionInfo& info)
{
    const int model = info.colorModel;
    if (model != PixelFormat::ModelRGB && model != PixelFormat::ModelCMYK && model != PixelFormat::ModelLab &&
        model != PixelFormat::ModelGray)
        return "session information (colour model)";
    // The document's size decides the one big allocation and the size of
    // the input block: both must be possible before anything is made.
    const int samples = info.channelCount + (info.alpha ? 1 : 0);
    // Widened before subtracting, because the distance between two 32-bit edges may not fit in 32
    // bits.
    const std::int64_t width = std::int64_t(info.imageRect.right) - info.imageRect.left;
    const std::int64_t height = std::int64_t(info.imageRect.bottom) - info.imageRect.top;
    const std::int64_t rowBytes = paddedRowBytes(width, info.bytesPerSample, samples);
    if (width * height > kMaxDocumentPixels || rowBytes * height > kMaxDocumentBytes ||
        rowBytes * LinkConstants::bandRows > std::numeric_limits<std::int32_t>::max())
        return "session information (document size)";
    // The bounds are checked only when a mask is announced, but fromMessage copies them
    // regardless: rely on selectionBounds only where maskRead is set.
    if (info.hasSelectionMask && !LinkBand::insideImage(info.selectionBounds, info.imageRect))
        return "session information (selection bounds)";
    return nullptr;
}

const char* RemoteSession::readProfile(const msgSessionInfo& info, std::int32_t peerProcessId, IccProfileBytes& profile)
{
    if (info.profileBlockName.empty())
        return nullptr;
    // The profile block is the plug-in's, named by its process id.
    if (!MessageGuard::isPeerBlock(info.profileBlockName, "", peerProcessId))
        return "session information (profile block name)";
    try {
        IPCMemoryBuffer block(false);
        block.open(info.profileBlockName);
        if (block.size() > kMaxProfileBytes)
            return "session information (profile size)";
        // The bytes are copied while the block is open, so the profile outlives the block, which
        // goes at the end of this scope.
        profile.assign(block.data(), block.data() + block.size());
    } catch (const InterProcessException&) {
        return "session information (profile block)";
    }
    return nullptr;
}

RemoteSession::Record RemoteSession::fromMessage(const msgSessionInfo& info, IccProfileBytes profile)
{
    Record record;
    record.bytesPerChannel = info.bytesPerSample;
    record.channels = info.channelCount;
    record.imageRect = info.imageRect;
    record.alpha = info.alpha ? 1 : 0;
    record.maskRead = info.hasSelectionMask;
    record.selectionBounds = info.selectionBounds;
    record.selectionCase = info.filterCaseWithSelection ? 1 : 0;
    record.colorModel = info.colorModel;
    // An empty profile leaves the pointer null, and pixelFormat then stays with sRGB.
    if (!profile.empty())
        record.iccProfile = std::make_shared<const IccProfileBytes>(std::move(profile));
    return record;
}

void RemoteSession::start(Record record)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_record = std::move(record);
}

RemoteSession::Record RemoteSession::current() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_record.valid() ? m_record : Record();
}

void RemoteSession::setHostInfo(const msgBase& message)
{
    // Filled before the lock is taken, so readers wait only for the pointer's exchange. The
    // message must hold at least 34 bytes.
    auto copy = std::make_unique<std::array<std::uint8_t, 30>>();
    std::memcpy(copy->data(), message.data() + 4, copy->size());
    std::lock_guard<std::mutex> lock(m_lock);
    m_hostInfo = std::move(copy);
}

bool RemoteSession::hostFlag(int offset) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The offset counts from the start of the message, so 4 is the copy's first byte and 33 its
    // last.
    return m_hostInfo && (*m_hostInfo)[std::size_t(offset - 4)] != 0;
}

void RemoteSession::hostColor(int offset, std::int32_t& model, std::uint16_t components[4]) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_hostInfo)
        return;
    model = 0;
    // Here the offset counts from the start of the copy, unlike in hostFlag. Four 16-bit values
    // are read, so it may be at most 22.
    for (int i = 0; i < 4; ++i)
        components[i] = get16(m_hostInfo->data() + offset + 2 * i);
}
