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

void MediaItem::SetReadFailure(const ReadImageResult&)
{
    status = Unreadable;
}

ReadImageResult MediaItem::ReadFailure() const
{
    // Items of other kinds keep no reason: a generic failure says only that.
    return ReadImageResult(status == Unreadable ? GenericResultCode::Failure : GenericResultCode::Success);
}
