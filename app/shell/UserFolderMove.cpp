/*
 * Copies a user folder in two passes. collectUserFolderContents() walks the source and lists the
 * missing folders and the files without touching the disk; copyUserFolderContents() then creates
 * the folders and copies the files one by one, asking before it replaces. Both passes need the
 * same `from` and `to`, since each destination is rebuilt from the file's path relative to `from`.
 */
#include "app/shell/UserFolderMove.h"

#include "base/qt/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace UserFolderMove {

namespace {

// A canonical path exists only for something on disk; for a path not yet there the result is the
// cleaned absolute path, with links left unresolved.
QString normalized(const QString& path)
{
    const QFileInfo info(QDir::fromNativeSeparators(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Expects normalized paths. The added slash keeps "/data/ab" from counting as inside "/data/a".
bool isInside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Appends a folder before its subfolders and adds to the lists without clearing them. A missing
// source adds nothing.
void collect(const QString& from, const QString& to, const QString& excluded, QStringList& folders,
             QList<QFileInfo>& files)
{
    const QDir source(from);
    if (!source.exists())
        return;
    // A file of that name in the way counts as missing: making the folder
    // must fail before anything is copied.
    if (!QFileInfo(to).isDir())
        folders.append(to);
    files += source.entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString& name : source.entryList(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort)) {
        if (name == QLatin1String("reports"))
            continue;
        const QString below = source.absoluteFilePath(name);
        if (!excluded.isEmpty() && normalized(below) == excluded)
            continue;
        collect(below, QDir(to).absoluteFilePath(name), excluded, folders, files);
    }
}

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

bool samePlace(const QString& a, const QString& b)
{
    return normalized(a) == normalized(b);
}

void collectUserFolderContents(const QString& from, const QString& to, QStringList& folders, QList<QFileInfo>& files)
{
    const QString target = normalized(to);
    // Without this exclusion, a target inside the source would have its own earlier content listed
    // and copied one level deeper into itself.
    collect(from, to, isInside(target, normalized(from)) ? target : QString(), folders, files);
}

Result copyUserFolderContents(const QString& from, const QString& to, const QStringList& folders,
                              const QList<QFileInfo>& files, const AskReplace& ask)
{
    Result result;
    for (const QString& folder : folders)
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            result.foldersCreated = false;
    // One folder that cannot be made ends the copy here, before any file is written.
    if (!result.foldersCreated)
        return result;

    const QDir source(from);
    bool askEach = true;
    for (const QFileInfo& file : files) {
        const QString destination = QDir(to).absoluteFilePath(source.relativeFilePath(file.absoluteFilePath()));
        const bool favourites = file.fileName().compare(QLatin1String("fav.dat"), Qt::CaseInsensitive) == 0;
        const bool manifest = file.fileName().compare(QLatin1String("manifest.xml"), Qt::CaseInsensitive) == 0;
        // After Replace All on one file, the next existing file is replaced without a question,
        // but fav.dat still asks. manifest.xml never asks and is replaced.
        if ((askEach || favourites) && !manifest && QFileInfo::exists(destination)) {
            // Without a callback, existing files are kept.
            const Answer answer = ask ? ask(destination, favourites) : Answer::Skip;
            if (answer == Answer::Stop) {
                // Files copied before the stop stay in place. succeeded() does not look at this
                // flag.
                result.stopped = true;
                return result;
            }
            if (answer == Answer::Skip)
                continue;
            if (answer == Answer::ReplaceAll)
                askEach = false;
        }
        // The copy goes to a fresh name beside the target first; only a
        // complete copy takes the target's place.
        const QString temporary = destination + QStringLiteral(".") +
                                  QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
        if (!QFile::copy(file.absoluteFilePath(), temporary)) {
            QFile::remove(temporary);
            result.failures.append(tr("%1: cannot copy to %2").arg(file.absoluteFilePath(), destination));
            continue;
        }
        // The temporary file lies in the target's own folder, so the rename does not have to cross
        // file systems.
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
            // Read errno before the removal below, which can overwrite it.
            const QString reason = describeSystemError(errno);
            QFile::remove(temporary);
            result.failures.append(tr("%1: cannot replace %2 (%3)").arg(file.absoluteFilePath(), destination, reason));
            continue;
        }
        ++result.copied;
    }
    return result;
}

} // namespace UserFolderMove
