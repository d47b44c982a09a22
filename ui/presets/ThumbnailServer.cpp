#include "ui/presets/ThumbnailServer.h"

#include "library/cache/MediaCache.h"

namespace {

class MediaCacheThumbnailServer : public ThumbnailServer
{
public:
    void addClient(RequestClient* client) override { MediaCache::instance()->AddClient(client); }
    void cancelRequests(RequestClient* client) override { MediaCache::instance()->CancelRequests(client); }
    void cancelRequest(RequestClient* client, const QVariant& tag) override
    {
        MediaCache::instance()->CancelRequest(client, tag);
    }
    void addRequest(MediaItemPtr item, const MediaCacheRequest& request, RequestClient* client,
                    const QVariant& tag) override
    {
        MediaCache::instance()->AddRequest(std::move(item), request, client, tag);
    }
    std::shared_ptr<VxImageBuffer> bestCachedImage(MediaItemPtr item, const MediaCacheRequest& request) override
    {
        return MediaCache::instance()->GetBestCachedImage(std::move(item), request);
    }
};

} // namespace

ThumbnailServer* ThumbnailServer::mediaCache()
{
    static MediaCacheThumbnailServer server;
    return &server;
}
