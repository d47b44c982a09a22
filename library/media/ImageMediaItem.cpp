/*
 * Gives one picture its path, size and parameters, with a shared lock for reading and an exclusive
 * one for changes. GetImageSize answers from memory once both sides are at least 1, and otherwise
 * asks the file through queryImageSize. SetPath takes no lock, so it belongs before the item is
 * shared.
 */
#include "library/media/ImageMediaItem.h"

#include "library/media/ImageSizeQuery.h"

#include <QFileInfo>

ImageMediaItem::ImageMediaItem()
    : MediaItem(ImageKind)
    , m_params(std::make_shared<MediaParams>())
{
    m_params->initSettingInfoKeys();
}

void ImageMediaItem::SetPath(const QString& newPath)
{
    path = newPath;
    sourceFile = AtomicFileReplacer::identify(newPath);
    const QFileInfo info(newPath);
    displayName = info.isFile() ? info.fileName() : newPath;
}

std::pair<int, int> ImageMediaItem::GetImageSize()
{
    {
        std::shared_lock<std::shared_mutex> locker(m_lock);
        if (m_width >= 1 && m_height >= 1)
            return {m_width, m_height};
    }

    // The header is read without the lock; only the outcome is stored under
    // it, size and status in one step, so no reader sees half of it.
    int width = -1;
    int height = -1;
    ReadImageResult why;
    const ImageSizeQuery result = queryImageSize(path, width, height, &why);
    if (result == ImageSizeQuery::NoReader) {
        // Without a reader nothing is stored and the status stays as it was; the caller gets the
        // size kept so far, at first -1 by -1.
        std::shared_lock<std::shared_mutex> locker(m_lock);
        return {m_width, m_height};
    }
    const bool unreadable = result == ImageSizeQuery::Failed;
    if (unreadable) {
        width = -1;
        height = -1;
        // The error picture from the resources lends its size. If that could be read, later calls
        // answer from memory and do not try the broken file again.
        queryImageSize(QStringLiteral(":/error_corrupt"), width, height);
    }
    std::unique_lock<std::shared_mutex> locker(m_lock);
    m_width = width;
    m_height = height;
    if (unreadable) {
        status = Unreadable;
        m_readFailure = why;
    }
    return {m_width, m_height};
}

void ImageMediaItem::SetImageSize(std::pair<int, int> size)
{
    std::unique_lock<std::shared_mutex> locker(m_lock);
    m_width = size.first;
    m_height = size.second;
}

ImageMediaItem::SizeAndStatus ImageMediaItem::GetSizeAndStatus() const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    return {m_width, m_height, status.load()};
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
    // The item keeps its own set and takes over the values; m_params never points to the caller's
    // object.
    m_params->assignFrom(params->values());
}

void ImageMediaItem::SetReadFailure(const ReadImageResult& why)
{
    std::unique_lock<std::shared_mutex> locker(m_lock);
    status = Unreadable;
    m_readFailure = why;
}

ReadImageResult ImageMediaItem::ReadFailure() const
{
    std::shared_lock<std::shared_mutex> locker(m_lock);
    return m_readFailure;
}
