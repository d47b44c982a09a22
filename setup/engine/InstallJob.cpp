#include "setup/engine/InstallJob.h"

#include "setup/engine/InstallModel.h"
#include "setup/engine/InstallSteps.h"
#include "setup/engine/Payload.h"
#include "setup/engine/SetupStrings.h"

InstallJob::InstallJob(const SetupEnvironment& environment, RegistryStore& store, const PayloadSource& source)
    : env(environment)
    , registry(store)
    , payload(source)
{
}

void InstallJob::Init(InstallModel* installModel)
{
    currentItem.clear();
    hosts.clear();
    totalSteps = 0;
    position = 0;
    lastArchiveError = 0;
    statusText.clear();
    errorText.clear();
    programPath.clear();
    abort = false;
    finished = false;
    payloadUnreadable = false;
    createdFolders.clear();
    installedFiles.clear();
    model = installModel;
}

void InstallJob::ComputeTotalSteps()
{
    totalSteps = 4 * int(hosts.size());
    QByteArray bytes;
    if (!payload.read(PayloadNames::settings(), &bytes))
        return;
    ZipArchive archive(std::move(bytes));
    if (archive.isOpen())
        totalSteps += archive.count() + 80 + (env.is64BitSystem() ? 80 : 0);
}

void InstallJob::logFile(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    if (!installedFiles.contains(utf8))
        installedFiles.append(utf8);
}

void InstallJob::logFolder(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    if (!createdFolders.contains(utf8))
        createdFolders.append(utf8);
}

void InstallJob::Run(IInstallProgressEventSink* sink)
{
    finished = false;
    payloadUnreadable = false;
    if (InstallSteps::CheckPayload(*this, sink) != 0)
        return; // nothing written, so no logs either
    runSequence(sink);
    InstallSteps::WriteInstallLogs(*this);
    if (finished && sink)
        sink->OnInstallEvent(Finished);
}

void InstallJob::runSequence(IInstallProgressEventSink* sink)
{
    position = 0;
    lastArchiveError = 0;
    abort = false;
    finished = false;
    programPath.clear();

    if (InstallSteps::InstallRuntimes(*this, sink) != 0 || abort)
        return;
    InstallSteps::InstallTranslations(*this, sink);
    InstallSteps::WriteInstallationId(*this);
    bool programInstalled = false;
    InstallSteps::InstallMainProgram(*this, sink, &programInstalled);
    bool presetsDone = false;
    if (programInstalled && !abort) {
        InstallSteps::InstallTallyhub(*this, sink);
        presetsDone = InstallSteps::InstallFactoryPresets(*this, sink) == 0;
    }
    InstallSteps::InstallUninstallEntry(*this, sink);
    if (abort)
        return;
    statusText = LoadResString(IdsInstallingFile);
    bool extracted = false;
    for (IQuarrowHost* host : hosts) {
        if (abort)
            break;
        InstallSteps::InstallPlugins(host, *this, sink, &extracted);
        if (extracted && !presetsDone)
            presetsDone = InstallSteps::InstallFactoryPresets(*this, sink) == 0;
        InstallSteps::WriteLightroomPreset(host, *this);
        if (sink)
            sink->OnInstallEvent(Progress);
    }
    InstallSteps::CreateShortcuts(*this, model);
    // Finished is sent after the logs are written, so a page that moves on
    // at once finds them complete.
    finished = true;
}
