#include "setup/engine/InstallJob.h"

#include "setup/engine/InstallModel.h"
#include "setup/engine/InstallSteps.h"
#include "setup/engine/Payload.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <cerrno>

InstallJob::InstallJob(const SetupEnvironment& environment, RegistryStore& store, const PayloadSource& source)
    : env(environment)
    , registry(store)
    , payload(source)
    , m_journal(environment)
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
    failures = 0;
    diskError = 0;
    m_writing = false;
    m_withdrawn = false;
    m_journal.clear();
    m_loggedFiles.clear();
    m_loggedFolders.clear();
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
    if (m_loggedFiles.size() != installedFiles.size()) // the list was changed from outside
        m_loggedFiles = QSet<QByteArray>(installedFiles.begin(), installedFiles.end());
    if (!m_loggedFiles.contains(utf8)) {
        m_loggedFiles.insert(utf8);
        installedFiles.append(utf8);
    }
    QString error;
    if (m_journal.isOpen() && !journalFile(path, &error))
        reportFailure(m_runSink, path, error);
}

void InstallJob::logFolder(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    if (m_loggedFolders.size() != createdFolders.size())
        m_loggedFolders = QSet<QByteArray>(createdFolders.begin(), createdFolders.end());
    if (!m_loggedFolders.contains(utf8)) {
        m_loggedFolders.insert(utf8);
        createdFolders.append(utf8);
    }
    QString error;
    if (!m_journal.addFolder(utf8, &error))
        reportFailure(m_runSink, path, error);
}

bool InstallJob::openJournal(QString* error)
{
    const QString folder = env.logFolder();
    m_writing = true;
    m_journal.noteStart();
    const int r = CreateLoggedFolder(*this, folder);
    if (r != 0) {
        *error = LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(r));
        return false;
    }
    // The folders made so far are on disk before the first file is: a run
    // killed while it writes the uninstaller leaves records of what it made.
    return startJournal(error);
}

bool InstallJob::startJournal(QString* error)
{
    return m_journal.open(createdFolders, installedFiles, error);
}

bool InstallJob::journalFile(const QString& path, QString* error)
{
    return m_journal.addFile(path.toUtf8(), error);
}

void InstallJob::withdraw()
{
    m_journal.withdraw(createdFolders);
    installedFiles.clear();
    createdFolders.clear();
    m_withdrawn = true;
}

void InstallJob::reportFailure(IInstallProgressEventSink* sink, const QString& item, const QString& text, bool stops)
{
    ++failures;
    if (stopAtFirstFailure && stops && m_writing)
        abort = true;
    currentItem = item;
    errorText = text;
    if (sink)
        sink->OnInstallEvent(OperationFailed);
}

void InstallJob::Run(IInstallProgressEventSink* sink)
{
    finished = false;
    payloadUnreadable = false;
    if (InstallSteps::CheckPayload(*this, sink) != 0)
        return; // nothing written, so no logs either
    m_runSink = sink;
    runSequence(sink);
    if (!m_withdrawn)
        InstallSteps::WriteInstallLogs(*this, sink);
    m_runSink = nullptr;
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
    QString journalError;
    if (!openJournal(&journalError)) {
        // Nothing is written that the uninstaller could not find; the
        // folders made on the way to the log folder go again.
        reportFailure(sink, env.logFolder(), journalError);
        withdraw();
        return;
    }
    // A stop signal ends the run between steps (the steps stop at their
    // next entry on their own).
    auto stopped = [&] {
        if (SystemUtilities::StopSignal() != 0)
            abort = true;
        return abort;
    };
    // The steps without a sink of their own leave their failure in the job.
    auto told = [&](int r) {
        if (r != 0)
            reportFailure(sink, currentItem, errorText);
    };
    // The uninstaller and its entry come first: whatever the run writes
    // after them, and however it ends, the uninstaller then removes. A run
    // that cannot put them in place takes back what it wrote and stops.
    programPath = env.programFolder() + QLatin1Char('/') + PayloadNames::programFile();
    if (InstallSteps::InstallUninstallEntry(*this, sink) != 0) {
        withdraw();
        return;
    }
    if (stopped())
        return;
    InstallSteps::InstallTranslations(*this, sink);
    if (stopped())
        return;
    const int idResult = InstallSteps::WriteInstallationId(*this);
    told(idResult == EEXIST ? 0 : idResult);
    bool programInstalled = false;
    if (stopped())
        return;
    InstallSteps::InstallMainProgram(*this, sink, &programInstalled);
    bool presetsDone = false;
    if (programInstalled && !stopped()) {
        InstallSteps::InstallTallyhub(*this, sink);
        if (!stopped())
            presetsDone = InstallSteps::InstallFactoryPresets(*this, sink) == 0;
    }
    if (stopped())
        return;
    statusText = LoadResString(IdsInstallingFile);
    bool extracted = false;
    for (IQuarrowHost* host : hosts) {
        if (stopped())
            break;
        InstallSteps::InstallPlugins(host, *this, sink, &extracted);
        if (extracted && !presetsDone)
            presetsDone = InstallSteps::InstallFactoryPresets(*this, sink) == 0;
        const int presetResult = InstallSteps::WriteLightroomPreset(host, *this);
        told(presetResult == ENOENT ? 0 : presetResult);
        if (sink)
            sink->OnInstallEvent(Progress);
    }
    // The program is in place by now: a host that failed (and the answer
    // that ended the loop there) leaves it startable from its shortcuts.
    // Only a stop signal ends the run here.
    if (SystemUtilities::StopSignal() != 0)
        return;
    if (model)
        told(InstallSteps::CreateShortcuts(*this, model));
    // Finished is sent after the logs are written, so a page that moves on
    // at once finds them complete.
    finished = true;
}

int CreateLoggedFolder(InstallJob& job, const QString& folder)
{
    return MakeProgramFolders(folder, [&job](const QString& made) {
        job.logFolder(made);
        job.env.giveMadeFolder(made);
    });
}
