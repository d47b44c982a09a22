#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

struct ArchiveContent;

class InstallJob;
class InstallModel;
class IQuarrowHost;
class IInstallProgressEventSink;

// The steps of the install sequence, in the order it runs them.
namespace InstallSteps {

// Reads and opens every archive of the payload this run extracts, before
// anything is written: an archive that cannot be read would otherwise stop
// the run halfway, with shortcuts and records the uninstaller cannot
// remove. Non-zero (reported once, naming every archive and its fault)
// stops the install with nothing written.
int CheckPayload(InstallJob& job, IInstallProgressEventSink* sink);
// The archives CheckPayload reads for the job's hosts.
QStringList ArchivesToCheck(const InstallJob& job);

// The distribution packages the program needs: installed with the package
// tool when missing and the setup runs as root, otherwise named in the
// failure with the command that installs them. Non-zero stops the install
// before any product file is written.
int InstallRuntimes(InstallJob& job, IInstallProgressEventSink* sink);
QStringList MissingPackages(const QStringList& packages);
QStringList PackageToolArguments(const QStringList& packages);
int InstallTranslations(InstallJob& job, IInstallProgressEventSink* sink);
int WriteInstallationId(InstallJob& job);
int InstallMainProgram(InstallJob& job, IInstallProgressEventSink* sink, bool* installed);
int InstallTallyhub(InstallJob& job, IInstallProgressEventSink* sink);
int InstallFactoryPresets(InstallJob& job, IInstallProgressEventSink* sink);
int InstallUninstallEntry(InstallJob& job, IInstallProgressEventSink* sink);
int InstallPlugins(IQuarrowHost* host, InstallJob& job, IInstallProgressEventSink* sink, bool* extracted);
int WriteLightroomPreset(IQuarrowHost* host, InstallJob& job);
int CreateShortcuts(InstallJob& job, InstallModel* model);
// Writes files.log and directories.log whole; 0, or the failure (reported).
int WriteInstallLogs(InstallJob& job, IInstallProgressEventSink* sink = nullptr);
// The folders the payload's archives go to with the bytes each needs (the
// declared sizes in whole blocks, with the install logs), grouped by file
// system, and the free space there; lines of the folders that lack room.
QStringList FoldersWithoutRoom(const InstallJob& job, const QMap<QString, ArchiveContent>& archives);

// Writes key=value into the [General] group of an INI file the way the
// program's preferences keep it, leaving every other line as it was.
bool SetConfigValue(const QString& file, const QString& key, const QString& value, QString* error = nullptr);

// The shared-mime-info type of setting documents and the handler's entry.
QString SettingDocumentMimeType();
QString MimePackageFile(const QString& mimeFolder);
QString HandlerDesktopFile(const QString& applicationsFolder);
// Rebuilds the MIME database and the desktop-entry cache; 0 or the first
// failure, which error (and the job's errorText) then describes; ENOENT
// only when a tool is missing from the system.
int RefreshAssociationCaches(InstallJob* job, const QString& mimeFolder, const QString& applicationsFolder,
                             QString* error = nullptr);

} // namespace InstallSteps
