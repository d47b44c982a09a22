#pragma once

#include "setup/engine/Hosts.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/RegistryStore.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

class InstallModel;
class PayloadSource;

enum InstallProgressEvent {
    ItemStarted = 0,
    ItemDone = 1,
    Finished = 2,
    OperationFailed = 3,
    Progress = 4,
    StatusChanged = 5
};

class IInstallProgressEventSink
{
public:
    virtual ~IInstallProgressEventSink() = default;
    virtual void OnInstallEvent(int code) = 0;
};

// The record one installation run works on.
class InstallJob
{
public:
    InstallJob(const SetupEnvironment& env, RegistryStore& registry, const PayloadSource& payload);

    void Init(InstallModel* model);
    void ComputeTotalSteps();
    // Checks the payload, then runs the whole installation and writes the
    // install logs, however it ended; a payload that cannot be read stops
    // it before anything is written.
    void Run(IInstallProgressEventSink* sink);

    // Appends only paths not listed yet; once the journal is open, the
    // path is also added to the install log on disk at once.
    void logFile(const QString& path);
    void logFolder(const QString& path);
    // Creates the log folder and starts the journal there, before the
    // first file is written. false (error set) when it cannot.
    bool openJournal(QString* error);
    // Writes the paths so far to the install logs and from now on keeps
    // the logs on disk as the run goes, so that the uninstaller removes
    // what was written even when the run is broken off. Paths the logs
    // list already are not added again.
    bool startJournal(QString* error);
    // Adds path to files.log before the file is written; false (error set)
    // when the log cannot be written, and the file must then not be.
    bool journalFile(const QString& path, QString* error);
    // Sets the current item and error text, counts the failure and sends
    // OperationFailed when a sink is given. With stopAtFirstFailure, a
    // failure to write (stops) once the run writes ends it at the next entry.
    void reportFailure(IInstallProgressEventSink* sink, const QString& item, const QString& text, bool stops = true);

    QString currentItem;
    QList<IQuarrowHost*> hosts;
    int totalSteps = 0;
    int position = 0;
    int lastArchiveError = 0;
    QString statusText;
    QString errorText;
    QString programPath;
    bool abort = false;
    bool finished = false;
    // The command line's way: after one write failed, the rest would fail
    // the same way on a full disk, each with its own line.
    bool stopAtFirstFailure = false;
    // The payload check failed: the run wrote nothing.
    bool payloadUnreadable = false;
    // Failures reported in this run; a run with any did not succeed.
    int failures = 0;
    // The first failure to write that was the disk's (ENOSPC, EDQUOT,
    // EFBIG, EROFS), or 0.
    int diskError = 0;
    QList<QByteArray> createdFolders;
    QList<QByteArray> installedFiles;
    InstallModel* model = nullptr;

    const SetupEnvironment& env;
    RegistryStore& registry;
    const PayloadSource& payload;

private:
    void runSequence(IInstallProgressEventSink* sink);
    // The journal's withdraw, and the lists emptied: the logs are not
    // written at the end.
    void withdraw();

    InstallJournal m_journal;
    bool m_writing = false;
    bool m_withdrawn = false;
    // The sink of the running install, for failures of the log itself.
    IInstallProgressEventSink* m_runSink = nullptr;
    // Sets beside the lists: an archive of many entries is logged in
    // linear time.
    QSet<QByteArray> m_loggedFiles;
    QSet<QByteArray> m_loggedFolders;
};

// Creates folder and missing parents, 0755; every folder this call created
// is logged in the job (parents first), and one in the desktop user's home
// is given to that user. 0 or errno.
int CreateLoggedFolder(InstallJob& job, const QString& folder);
