/*
 * Lists one folder with readdir and filters by kind, hidden flag and suffix before an optional
 * sort; a folder that cannot be opened gives an empty list, just as one without matches does.
 */
#include "base/qt/FolderListing.h"

#include <QFile>

#include <algorithm>
#include <memory>

#include <dirent.h>

QFileInfoList FolderListing::entries(const QString& folder, Kinds kinds, const QString& suffix, Order order)
{
    QFileInfoList list;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!dir)
        return list;
    // An empty folder name has already failed in opendir, so it cannot turn into "/" here.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        if (raw[0] == '.' && !(kinds & Hidden))
            continue;
        // Decoding uses the locale codec, so once FileNameCodec is installed a raw byte 0xE9
        // becomes U+DCE9 and QFileInfo can still reach the file.
        const QString name = QFile::decodeName(raw);
        // Tested before isFile() and isDir(), which have to ask the file system.
        if (!suffix.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // Through a link, as QDir lists: a link to a file is a file, and a
        // link that leads nowhere is neither.
        const QFileInfo info(prefix + name);
        if (((kinds & Files) && info.isFile()) || ((kinds & Folders) && info.isDir()))
            list.append(info);
    }
    if (order == Order::Unsorted)
        return list;
    const bool ignoreCase = order == Order::ByNameIgnoringCase || order == Order::ByNameIgnoringCaseReversed;
    const bool reversed = order == Order::ByNameReversed || order == Order::ByNameIgnoringCaseReversed;
    std::sort(list.begin(), list.end(), [ignoreCase, reversed](const QFileInfo& a, const QFileInfo& b) {
        const QString left = a.fileName(), right = b.fileName();
        int result = ignoreCase ? left.compare(right, Qt::CaseInsensitive) : 0;
        // Names differing only in case, such as "A.jpg" and "a.jpg", still get a fixed order.
        if (result == 0)
            result = left.compare(right);
        // Both directions are strict, as std::sort requires: equal names give false either way.
        return reversed ? result > 0 : result < 0;
    });
    return list;
}
