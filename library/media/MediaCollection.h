#pragma once

#include "library/media/MediaItem.h"

// An item that holds other items; a folder is one made for a directory.
class MediaCollection : public MediaItem
{
public:
    explicit MediaCollection(int kind);
    ~MediaCollection() = default;

    bool IsCollection() const override { return true; }
    // The own list (shared) for all kinds and !flat; otherwise a new list of
    // the direct children matching the mask.
    MediaListPtr GetChildren(int kindMask = AnyKind, bool flat = false) const override;

    MediaListPtr children;
};

class FolderMediaItem final : public MediaCollection
{
public:
    FolderMediaItem()
        : MediaCollection(FolderKind)
    {
    }
};
