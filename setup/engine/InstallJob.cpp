#include "setup/engine/InstallJob.h"

#include "setup/engine/InstallModel.h"
#include "setup/engine/InstallSteps.h"
#include "setup/engine/Payload.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    failures = 0;
    diskError = 0;
    m_journalOpen = false;
    m_writing = false;
    m_withdrawn = false;
    m_journaledFiles.clear();
    m_journaledFolders.clear();
    m_loggedFiles.clear();
    m_loggedFolders.clear();
    m_addedFiles.clear();
    m_checkedFiles.clear();
    m_filesLogStart = -1;
    m_foldersLogStart = -1;
    m_startNoted = false;
    m_versionsExisted = false;
    m_versionsAtStart.clear();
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
    if (m_journalOpen && !journalFile(path, &error))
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
    if (m_journalOpen && !m_journaledFolders.contains(utf8)) {
        if (appendToJournal(QStringLiteral("directories.log"), utf8, &error))
            m_journaledFolders.insert(utf8);
        else
            reportFailure(m_runSink, path, error);
    }
}

bool InstallJob::appendToJournal(const QString& logName, const QByteArray& line, QString* error)
{
    const QString path = env.logFolder() + QLatin1Char('/') + logName;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    int failure = fd < 0 ? errno : 0;
    const QByteArray bytes = line + '\n';
    qint64 done = 0;
    while (failure == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failure = n < 0 ? errno : EIO;
        else
            done += n;
    }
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

namespace {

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

} // namespace

bool InstallJob::openJournal(QString* error)
{
    const QString folder = env.logFolder();
    m_writing = true;
    if (!m_startNoted) {
        m_startNoted = true;
        m_filesLogStart = lengthOf(folder + QStringLiteral("/files.log"));
        m_foldersLogStart = lengthOf(folder + QStringLiteral("/directories.log"));
        QFile versions(versionsFile(env));
        m_versionsExisted = versions.exists();
        if (m_versionsExisted && versions.open(QIODevice::ReadOnly))
            m_versionsAtStart = versions.readAll();
    }
    const int r = CreateLoggedFolder(*this, folder);
    if (r != 0) {
        *error = LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(r));
        return false;
    }
    // A reinstall appends only what the earlier runs did not list.
    for (const QByteArray& line : SystemUtilities::ReadLogLines(folder + QStringLiteral("/files.log")))
        m_journaledFiles.insert(line);
    for (const QByteArray& line : SystemUtilities::ReadLogLines(folder + QStringLiteral("/directories.log")))
        m_journaledFolders.insert(line);
    // The folders made so far are on disk before the first file is: a run
    // killed while it writes the uninstaller leaves records of what it made.
    return startJournal(error);
}

bool InstallJob::startJournal(QString* error)
{
    m_journalOpen = true;
    for (const QByteArray& line : createdFolders) {
        if (!m_journaledFolders.contains(line)) {
            if (!appendToJournal(QStringLiteral("directories.log"), line, error))
                return false;
            m_journaledFolders.insert(line);
        }
    }
    for (const QByteArray& line : installedFiles) {
        if (!journalFile(QString::fromUtf8(line), error))
            return false;
    }
    return true;
}

bool InstallJob::journalFile(const QString& path, QString* error)
{
    const QByteArray utf8 = path.toUtf8();
    // Every file is journaled before it is written: whether it was there
    // already is known here.
    if (!m_checkedFiles.contains(utf8)) {
        m_checkedFiles.insert(utf8);
        struct stat info
        { };
        if (::lstat(utf8.constData(), &info) != 0)
            m_addedFiles.insert(utf8);
    }
    if (!m_journalOpen || m_journaledFiles.contains(utf8))
        return true;
    if (!appendToJournal(QStringLiteral("files.log"), utf8, error))
        return false;
    m_journaledFiles.insert(utf8);
    return true;
}

void InstallJob::withdraw()
{
    // Files that were there before this run stay, in their old content or
    // the new: both are listed in the earlier run's log.
    for (const QByteArray& added : std::as_const(m_addedFiles))
        ::unlink(added.constData());
    const QList<QPair<const char*, qint64>> logs{{"/files.log", m_filesLogStart},
                                                 {"/directories.log", m_foldersLogStart}};
    for (const auto& log : logs) {
        const QByteArray path = QFile::encodeName(env.logFolder() + QLatin1String(log.first));
        if (log.second < 0)
            ::unlink(path.constData());
        else if (lengthOf(QString::fromUtf8(path)) > log.second) [[maybe_unused]]
            int ignored = ::truncate(path.constData(), log.second);
    }
    const QString versions = versionsFile(env);
    if (!m_versionsExisted)
        ::unlink(QFile::encodeName(versions).constData());
    else if (lengthOf(versions) >= 0)
        SystemUtilities::WriteFileAtomically(versions, m_versionsAtStart);
    // Folders deepest first; one that holds something else stays.
    for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
        ::rmdir(it->constData());
    installedFiles.clear();
    createdFolders.clear();
    m_journalOpen = false;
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
