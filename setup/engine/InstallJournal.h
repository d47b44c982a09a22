#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

class SetupEnvironment;

// The install logs kept on disk while a run writes, so that the uninstaller
// removes what was written even when the run is broken off, and what the
// run takes back when it cannot put its uninstaller in place.
class InstallJournal
{
public:
    explicit InstallJournal(const SetupEnvironment& env);

    // Forgets the run before: a new run starts.
    void clear();
    // Notes the logs' lengths and versions.ini as the run found them; only
    // the first call of a run counts.
    void noteStart();
    // Reads the paths the logs list already, then appends the given ones
    // that they lack; from now on every path added goes to disk at once.
    // false (error set) when a log cannot be written.
    bool open(const QList<QByteArray>& folders, const QList<QByteArray>& files, QString* error);
    bool isOpen() const { return m_open; }
    // Adds a folder to directories.log when the journal is open and the
    // log lacks it; false (error set) when the log cannot be written.
    bool addFolder(const QByteArray& path, QString* error);
    // Notes whether the file exists before it is written, and adds it to
    // files.log when the journal is open and the log lacks it; false (error
    // set) when the log cannot be written, and the file must then not be.
    bool addFile(const QByteArray& path, QString* error);

    // Takes back what this run added, and only that: files that were not
    // there before it, createdFolders (when empty), the logs' lines it
    // appended and versions.ini as it found it. On a reinstall the earlier
    // install's files, logs, uninstaller and entry stay, so that its
    // uninstaller still removes it. The journal is closed afterwards.
    void withdraw(const QList<QByteArray>& createdFolders);

private:
    bool append(const QString& logName, const QByteArray& line, QString* error);

    const SetupEnvironment& m_env;
    bool m_open = false;
    bool m_listedRead = false;
    // The paths the logs on disk list.
    QSet<QByteArray> m_files;
    QSet<QByteArray> m_folders;
    // Paths this run wrote that did not exist before it wrote them, and
    // every path looked at for that.
    QSet<QByteArray> m_addedFiles;
    QSet<QByteArray> m_checkedFiles;
    // The logs' lengths when the run began (-1: not there) and versions.ini
    // as it was.
    qint64 m_filesLogStart = -1;
    qint64 m_foldersLogStart = -1;
    bool m_startNoted = false;
    bool m_versionsExisted = false;
    QByteArray m_versionsAtStart;
};
