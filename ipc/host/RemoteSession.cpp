#include "ipc/host/RemoteSession.h"

#include "ipc/core/BandPixels.h"
#include "ipc/core/LinkProtocol.h"

#include <limits>

namespace {

// Documents larger than this are refused before anything is allocated.
constexpr std::int64_t kMaxDocumentPixels = std::int64_t(1) << 30;
constexpr std::int64_t kMaxDocumentBytes = std::int64_t(1) << 33;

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
    const std::int64_t width = std::int64_t(info.imageRect.right) - info.imageRect.left;
    const std::int64_t height = std::int64_t(info.imageRect.bottom) - info.imageRect.top;
    const std::int64_t rowBytes = paddedRowBytes(width, info.bytesPerSample, samples);
    if (width * height > kMaxDocumentPixels || rowBytes * height > kMaxDocumentBytes ||
        rowBytes * LinkConstants::bandRows > std::numeric_limits<std::int32_t>::max())
        return "session information (document size)";
    if (info.hasSelectionMask && !LinkBand::insideImage(info.selectionBounds, info.imageRect))
        return "session information (selection bounds)";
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
