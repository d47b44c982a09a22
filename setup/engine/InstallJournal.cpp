/*
 * Records on disk each file and folder a run makes, and can undo the run from what it noted. The
 * order of calls matters: clear starts a run, noteStart takes a snapshot before anything is
 * written, and open loads the lines of earlier runs and turns on writing to disk. After that,
 * addFolder and addFile append one line per new path through append. withdraw uses the snapshot
 * and the set of newly added files to go back to the starting state.
 */
#include "setup/engine/InstallJournal.h"

#include "setup/engine/SetupEnvironment.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns -1 for a missing file and 0 for an empty one. withdraw relies on the difference: it
// deletes a log that was missing and cuts back one that existed.
qint64 lengthOf(const QString& path)
{
    struct stat info
    { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

QString versionsFile(const SetupEnvironment& env)
{
    return env.programFolder() + QStringLiteral("/versions.ini");
}

const QString filesLog = QStringLiteral("files.log");
const QString foldersLog = QStringLiteral("directories.log");

} // namespace

InstallJournal::InstallJournal(const SetupEnvironment& env)
    : m_env(env)
{
}

// Resets only what is held in memory; the logs on disk stay. Clearing m_startNoted lets the next
// run take its own snapshot.
void InstallJournal::clear()
{
    m_open = false;
    m_listedRead = false;
    m_files.clear();
    m_folders.clear();
    m_addedFiles.clear();
    m_checkedFiles.clear();
    m_filesLogStart = -1;
    m_foldersLogStart = -1;
    m_startNoted = false;
    m_versionsExisted = false;
    m_versionsAtStart.clear();
}

void InstallJournal::noteStart()
{
    // A second snapshot would include lines this run has already appended, and withdraw would then
    // leave them in the logs.
    if (m_startNoted)
        return;
    m_startNoted = true;
    const QString folder = m_env.logFolder() + QLatin1Char('/');
    m_filesLogStart = lengthOf(folder + filesLog);
    m_foldersLogStart = lengthOf(folder + foldersLog);
    QFile versions(versionsFile(m_env));
    m_versionsExisted = versions.exists();
    if (m_versionsExisted && versions.open(QIODevice::ReadOnly))
        m_versionsAtStart = versions.readAll();
}

bool InstallJournal::open(const QList<QByteArray>& folders, const QList<QByteArray>& files, QString* error)
{
    // The logs are read once per run; after that, the sets are kept current by addFolder and
    // addFile.
    if (!m_listedRead) {
        // A reinstall appends only what the earlier runs did not list.
        m_listedRead = true;
        const QString folder = m_env.logFolder() + QLatin1Char('/');
        for (const QByteArray& line : SystemUtilities::ReadLogLines(folder + filesLog))
            m_files.insert(line);
        for (const QByteArray& line : SystemUtilities::ReadLogLines(folder + foldersLog))
            m_folders.insert(line);
    }
    // Must be set before the loops, because addFolder and addFile write nothing while the journal
    // is closed.
    m_open = true;
    for (const QByteArray& line : folders) {
        if (!addFolder(line, error))
            return false;
    }
    for (const QByteArray& line : files) {
        if (!addFile(line, error))
            return false;
    }
    return true;
}

bool InstallJournal::addFolder(const QByteArray& path, QString* error)
{
    // A closed journal reports success without writing. The job keeps the path in its own list and
    // hands it to open later.
    if (!m_open || m_folders.contains(path))
        return true;
    if (!append(foldersLog, path, error))
        return false;
    // Inserted only after the append worked, so a path whose line failed is tried again on the
    // next call.
    m_folders.insert(path);
    return true;
}

bool InstallJournal::addFile(const QByteArray& path, QString* error)
{
    // Every file is journaled before it is written: whether it was there
    // already is known here.
    if (!m_checkedFiles.contains(path)) {
        // Only the first look counts. If a file existed at first and were missing at a later call,
        // a second look would class it as added, and withdraw would delete a path that was there
        // before the run.
        m_checkedFiles.insert(path);
        struct stat info
        { };
        // lstat does not follow links, so a symbolic link with a missing target still counts as
        // existing.
        if (::lstat(path.constData(), &info) != 0)
            m_addedFiles.insert(path);
    }
    if (!m_open || m_files.contains(path))
        return true;
    if (!append(filesLog, path, error))
        return false;
    m_files.insert(path);
    return true;
}

// Appends one line or leaves the log as it was. If 12 bytes of a 20-byte line reach a 100-byte log
// before the disk fills, the size is 112 and the truncation by 12 restores 100.
bool InstallJournal::append(const QString& logName, const QByteArray& line, QString* error)
{
    const QString path = m_env.logFolder() + QLatin1Char('/') + logName;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    int failure = fd < 0 ? errno : 0;
    const QByteArray bytes = line + '\n';
    qint64 done = 0;
    // write may accept fewer bytes than asked, so the loop continues from done until the whole
    // line is out.
    while (failure == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so it is turned into EIO; otherwise the loop would never
        // end.
        if (n <= 0)
            failure = n < 0 ? errno : EIO;
        else
            done += n;
    }
    // Some file systems report a failed write only at close. An earlier error is kept, as it is
    // nearer the cause.
    if (fd >= 0 && ::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        // A line cut by a full disk would name a file that was not meant.
        if (done > 0 && done < bytes.size()) [[maybe_unused]]
            int ignored = ::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() - done);
        *error = LoadResString(IdsCannotRecord)
                     .arg(QString::fromUtf8(line), path, SystemUtilities::SystemErrorText(failure));
        return false;
    }
    return true;
}

// Files, logs and versions.ini go before the folders, because rmdir removes only empty ones.
// Unlink results are ignored: a file may have been journaled but never written.
void InstallJournal::withdraw(const QList<QByteArray>& createdFolders)
{
    // Files that were there before this run stay, in their old content or
    // the new: both are listed in the earlier run's log.
    for (const QByteArray& added : std::as_const(m_addedFiles))
        ::unlink(added.constData());
    const QList<QPair<QString, qint64>> logs{{filesLog, m_filesLogStart}, {foldersLog, m_foldersLogStart}};
    // A log of 300 bytes at the start and 420 now is cut to 300. The length check keeps truncate
    // from extending a shorter log with zero bytes.
    for (const auto& log : logs) {
        const QString path = m_env.logFolder() + QLatin1Char('/') + log.first;
        const QByteArray name = QFile::encodeName(path);
        if (log.second < 0)
            ::unlink(name.constData());
        else if (lengthOf(path) > log.second) [[maybe_unused]]
            int ignored = ::truncate(name.constData(), log.second);
    }
    const QString versions = versionsFile(m_env);
    if (!m_versionsExisted)
        ::unlink(QFile::encodeName(versions).constData());
    else if (lengthOf(versions) >= 0)
        SystemUtilities::WriteFileAtomically(versions, m_versionsAtStart);
    // Folders deepest first; one that holds something else stays.
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
        ::rmdir(it->constData());
    m_open = false;
}
