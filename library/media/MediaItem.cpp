#include "library/media/MediaItem.h"

MediaItem::MediaItem(int kind)
    : kind(kind)
{
}

MediaListPtr MediaItem::GetChildren(int, bool) const
{
    return MediaListPtr();
}

void MediaItem::SetParam(int, QVariant)
{
}

void MediaItem::SetParams(MediaParamsPtr)
{
}
