#pragma once

#include "base/core/VxImageBuffer.h"
#include "library/cache/MediaCacheRequest.h"
#include "library/media/MediaItem.h"
#include "base/core/ProgressAbortDelegate.h"

#include <QMetaType>
#include <QVariant>

#include <memory>

class RequestClient;

// One queued or running job. Copies share the item and the abort delegate,
// so cancelling any copy cancels the render.
struct MediaCacheJobEntry
{
    MediaCacheJobEntry();
    MediaCacheJobEntry(MediaItemPtr item, const MediaCacheRequest& request, QVariant tag, RequestClient* client,
                       std::shared_ptr<ProgressAbortDelegate> delegate);

    MediaItemPtr item;
    MediaCacheRequest request;
    QVariant tag;
    RequestClient* client = nullptr;
    std::shared_ptr<ProgressAbortDelegate> delegate;
    // Exports are numbered from 1 as they start; 0 for every other kind.
    quint64 exportNumber = 0;
};

Q_DECLARE_METATYPE(MediaCacheJobEntry)
Q_DECLARE_METATYPE(std::shared_ptr<VxImageBuffer>)
