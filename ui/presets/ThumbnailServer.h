#pragma once

#include <QVariant>

#include <memory>

#include "library/cache/MediaCacheRequest.h"
#include "library/media/MediaItem.h"

class RequestClient;
struct VxImageBuffer;

// The part of the media cache that the preset browser asks for thumbnails:
// a seam so the browser's requests can be checked without rendering.
class ThumbnailServer
{
public:
    virtual ~ThumbnailServer() = default;

    virtual void addClient(RequestClient* client) = 0;
    virtual void cancelRequests(RequestClient* client) = 0;
    virtual void cancelRequest(RequestClient* client, const QVariant& tag) = 0;
    virtual void addRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client,
                            const QVariant& tag) = 0;
    virtual std::shared_ptr<VxImageBuffer> bestCachedImage(MediaItemPtr item, const MediaCacheRequest& request) = 0;

    // The process-wide media cache.
    static ThumbnailServer* mediaCache();
};
