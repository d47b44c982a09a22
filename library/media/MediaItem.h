#pragma once

#include "imageio/ImageIO2.h"
#include "params/MediaParams.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <utility>

class MediaItem;
using MediaItemPtr = std::shared_ptr<MediaItem>;
using MediaList = QList<MediaItemPtr>;
using MediaListPtr = std::shared_ptr<MediaList>;

// One entry of the media list: an image, the host document or a folder.
// Items are always owned by a shared pointer made from their concrete class,
// which is why the family needs no virtual destructor.
class MediaItem
{
public:
    enum Kind { ImageKind = 1, FolderKind = 4, AnyKind = 0xffff };
    enum Status { Unreadable = 1, Normal = 2 };

    explicit MediaItem(int kind);

    virtual bool IsCollection() const { return false; }
    virtual MediaListPtr GetChildren(int kindMask = AnyKind, bool flat = false) const;
    virtual std::pair<int, int> GetImageSize() { return {-1, -1}; }
    virtual void SetImageSize(std::pair<int, int>) { }
    virtual MediaParams GetParams() const { return MediaParams(); }
    virtual void SetParam(int keyid, QVariant value);
    virtual void SetParams(MediaParamsPtr params);
    // Marks the item unreadable and keeps the reader's outcome, so the
    // browser and the save can say why.
    virtual void SetReadFailure(const ReadImageResult& why);
    // The outcome kept by SetReadFailure; a success while the item was
    // never found unreadable.
    virtual ReadImageResult ReadFailure() const;

    QString GetPath() const { return path; }

    QString path;
    // The file the path led to when the item was made: the external editor
    // writes its result over that file only.
    AtomicFileReplacer::FileIdentity sourceFile;
    QString displayName;
    int kind;
    int id = 0;
    // Written by cache workers when a read fails, read on the GUI thread.
    // An image item stores it together with its size, under its lock.
    std::atomic<int> status{Normal};
    // What views attach to an item (GUI thread only).
    QMap<QString, QVariant> properties;
};
