#include "library/media/ImageMediaItem.h"

#include "library/media/ImageSizeQuery.h"

#include <QFileInfo>

namespace {

uint64_t packSize(int width, int height)
{
    return (uint64_t(uint32_t(width)) << 32) | uint32_t(height);
}

std::pair<int, int> unpackSize(uint64_t packed)
{
    return {int32_t(uint32_t(packed >> 32)), int32_t(uint32_t(packed))};
}

} // namespace

ImageMediaItem::ImageMediaItem()
    : MediaItem(ImageKind)
    , m_size(packSize(-1, -1))
    , m_params(std::make_shared<MediaParams>())
{
    m_params->initSettingInfoKeys();
}

void ImageMediaItem::SetPath(const QString& newPath)
{
    path = newPath;
    const QFileInfo info(newPath);
    displayName = info.isFile() ? info.fileName() : newPath;
}

std::pair<int, int> ImageMediaItem::GetImageSize()
{
    std::pair<int, int> size = unpackSize(m_size.load());
    if (size.first >= 1 && size.second >= 1)
        return size;

    int width = -1;
    int height = -1;
    const ImageSizeQuery result = queryImageSize(path, width, height);
    if (result == ImageSizeQuery::NoReader)
        return size;
    SetImageSize({width, height});
    if (result == ImageSizeQuery::Failed) {
        status = Unreadable;
        int pw = -1;
        int ph = -1;
        queryImageSize(QStringLiteral(":/error_corrupt"), pw, ph);
        SetImageSize({pw, ph});
    }
    return unpackSize(m_size.load());
}

void ImageMediaItem::SetImageSize(std::pair<int, int> size)
{
    m_size.store(packSize(size.first, size.second));
}

MediaParams ImageMediaItem::GetParams() const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    return *m_params;
}

void ImageMediaItem::SetParam(int keyid, QVariant value)
{
    std::unique_lock<std::shared_mutex> locker(m_lock);
    m_params->setValue(keyid, value);
}

void ImageMediaItem::SetParams(MediaParamsPtr params)
{
    if (!params)
        return;
    std::unique_lock<std::shared_mutex> locker(m_lock);
    m_params->assignFrom(params->values());
}
