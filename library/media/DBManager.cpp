/*
 * Keeps the library's items in two maps, one from id to item and one from path to ids, which
 * AddItem and RemoveItem change together. Several items may share a path. Ids count up from 1, so
 * an id of 0 marks an item that was not added.
 */
#include "library/media/DBManager.h"

DBManager* DBManager::instance()
{
    static DBManager manager;
    return &manager;
}

MediaListPtr DBManager::GetItems(int kindMask, int maxCount) const
{
    auto list = std::make_shared<MediaList>();
    for (const MediaItemPtr& item : m_itemsById) {
        if ((item->kind & kindMask) == 0)
            continue;
        list->append(item);
        // A maxCount of 0 or less sets no limit.
        if (maxCount > 0 && list->size() >= maxCount)
            break;
    }
    return list;
}

MediaList DBManager::GetItemsForPath(const QString& path) const
{
    MediaList list;
    const auto found = m_idsByPath.constFind(path);
    if (found == m_idsByPath.constEnd())
        return list;
    for (int id : *found)
        list.append(m_itemsById.value(id));
    return list;
}

void DBManager::AddItem(MediaItemPtr item)
{
    const int id = m_nextId++;
    item->id = id;
    m_itemsById.insert(id, item);
    m_idsByPath[item->path].append(id);
}

void DBManager::RemoveItem(MediaItemPtr item)
{
    if (!item || item->id == 0)
        return;
    const auto found = m_itemsById.find(item->id);
    if (found == m_itemsById.end())
        return;
    const QString path = found.value()->path;
    auto ids = m_idsByPath.find(path);
    if (ids != m_idsByPath.end()) {
        ids->removeAll(item->id);
        // An empty id list is dropped too, so m_idsByPath holds only paths that have an item.
        if (ids->isEmpty())
            m_idsByPath.erase(ids);
    }
    m_itemsById.erase(found);
}
