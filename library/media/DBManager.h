#pragma once

#include "library/media/MediaItem.h"

#include <QMap>

// The media library of this run: ids, items by id and by path. Lives on the
// GUI thread only, so it has no lock.
class DBManager
{
public:
    static DBManager* instance();

    MediaListPtr GetItems(int kindMask, int maxCount) const;
    MediaList GetItemsForPath(const QString& path) const;
    void AddItem(MediaItemPtr item);
    void RemoveItem(MediaItemPtr item);

private:
    DBManager() = default;

    int m_nextId = 1;
    QMap<int, MediaItemPtr> m_itemsById;
    QMap<QString, QList<int>> m_idsByPath;
};
