#pragma once

#include "setup/engine/Hosts.h"
#include "setup/engine/RegistryStore.h"

#include <QByteArray>
#include <QList>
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

    // Appends only paths not listed yet.
    void logFile(const QString& path);
    void logFolder(const QString& path);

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
    // The payload check failed: the run wrote nothing.
    bool payloadUnreadable = false;
    QList<QByteArray> createdFolders;
    QList<QByteArray> installedFiles;
    InstallModel* model = nullptr;

    const SetupEnvironment& env;
    RegistryStore& registry;
    const PayloadSource& payload;

private:
    void runSequence(IInstallProgressEventSink* sink);
};
