/*
 * Fills in queue entries; neither constructor sets exportNumber, which stays 0.
 */
#include "library/cache/MediaCacheJobEntry.h"

// Even an empty entry gets its own delegate, so the pointer is never null here.
MediaCacheJobEntry::MediaCacheJobEntry()
    : delegate(std::make_shared<ProgressAbortDelegate>())
{
}

MediaCacheJobEntry::MediaCacheJobEntry(MediaItemPtr item, const MediaCacheRequest& request, QVariant tag,
                                       RequestClient* client, std::shared_ptr<ProgressAbortDelegate> delegate)
    : item(std::move(item))
    , request(request)
    , tag(std::move(tag))
    , client(client)
    , delegate(std::move(delegate))
{
}
