/*
 * Hands out the collection's own list for all kinds when not flat, so changes to it reach the
 * collection; otherwise a filtered list without null children.
 */
#include "library/media/MediaCollection.h"

MediaCollection::MediaCollection(int kind)
    : MediaItem(kind)
    , children(std::make_shared<MediaList>())
{
}

MediaListPtr MediaCollection::GetChildren(int kindMask, bool flat) const
{
    if (kindMask == AnyKind && !flat)
        return children;
    auto list = std::make_shared<MediaList>();
    for (const MediaItemPtr& child : *children) {
        if (child && (child->kind & kindMask) != 0)
            list->append(child);
    }
    return list;
}
