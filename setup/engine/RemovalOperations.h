#pragma once

#include "setup/engine/RegistryStore.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What an install recorded, and the rules for taking it away again: only
// logged files are deleted, and a folder only when the install logged it as
// created and it lies inside the install roots.
class InstallRecord
{
public:
    InstallRecord(const SetupEnvironment& env, const QString& logFolder);

    bool listsFile(const QString& path) const { return m_files.contains(clean(path)); }
    bool listsFolder(const QString& path) const { return m_folders.contains(clean(path)); }
    const QStringList& files() const { return m_fileList; }
    // Logged folders, deepest first.
    QStringList foldersDeepestFirst() const;
    bool insideInstallRoots(const QString& path) const;
    // A logged folder inside the install roots.
    bool mayRemoveFolder(const QString& path) const { return listsFolder(path) && insideInstallRoots(path); }
    QString logFolder() const { return m_logFolder; }
    // A folder outside the root the install also wrote into (a chosen plug-in folder).
    void addInstallRoot(const QString& folder);

    static QString clean(const QString& path);

private:
    const SetupEnvironment& m_env;
    QString m_logFolder;
    QStringList m_fileList;
    QSet<QString> m_files;
    QSet<QString> m_folders;
    QStringList m_extraRoots;
};

// The removals append to failures (when given) one text per thing that
// stayed, naming it and why; a file already gone is no failure.
namespace RemovalOperations {

int ClearReadOnly(const QString& path);
// Deletes the file, then its empty parent folders upwards for as long as the
// record lists them as created.
int DeleteFileAndEmptyParents(const QString& path, const InstallRecord& record);
// Deletes the files of folder that match pattern, but those keep names
// (clean absolute paths). counter counts the files deleted or kept; every
// removal that fails adds its path and reason to failures (a file already
// gone is no failure). 0 when one was deleted, ENOENT when none was, else
// the last failure.
int DeleteFilesMatching(const QString& folder, const QString& pattern, int* counter, const QSet<QString>& keep = {},
                        QStringList* failures = nullptr);
// In each category folder below folder, the setting documents, pictures and
// texts, but those keep names; a category folder that held any goes when it
// is empty now, and its own sub-folders are not visited; one that held none
// is walked the same way. Files directly in folder stay. 0.
int RemoveFactorySettingFiles(const QString& folder, const QSet<QString>& keep = {}, QStringList* failures = nullptr);
// Deletes folder with everything in it; refuses short paths and "/". 0 when
// it is gone (or was never there), else the first error.
int DeleteFolderTree(const QString& folder, QStringList* failures = nullptr);
// Drops product's reference to the shared handler, and the handler with its
// last reference; the reference stays while any of the handler does.
int ReleaseTallyhubReference(RegistryStore& registry, const QString& product, QStringList* failures = nullptr);

} // namespace RemovalOperations
