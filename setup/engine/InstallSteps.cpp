#include "setup/engine/InstallSteps.h"

#include "setup/engine/InstallJob.h"
#include "setup/engine/InstallModel.h"
#include "setup/engine/PathComponents.h"
#include "setup/engine/Payload.h"
#include "setup/engine/SetupContext.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace InstallSteps {

namespace {

void report(InstallJob& job, IInstallProgressEventSink* sink, const QString& item, const QString& text)
{
    job.reportFailure(sink, item, text);
}

// A record the uninstaller or the plug-ins rely on; a store that cannot be
// written keeps its old content and the failure is told.
void writeRecord(InstallJob& job, IInstallProgressEventSink* sink, RegistryRoot root, const QString& key,
                 const QString& value, const QString& data, RegistryView view = 0)
{
    if (job.registry.write(root, key, value, data, view) != 0)
        report(job, sink, value, job.registry.lastError());
}

// Desktop entries quote the program path so blanks in folders survive.
QString execQuoted(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString desktopValue(const QString& text)
{
    // Desktop-entry values must escape backslashes; Exec values are escaped twice.
    QString v = text;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return v;
}

QByteArray programDesktopEntry(const QString& programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Lumetra 6\n"
                          "GenericName=Film Look Editor\n"
                          "Comment=Give photographs the look of analogue film\n"
                          "Exec=%1 %F\n"
                          "Terminal=false\n"
                          "Categories=Graphics;Photography;\n"
                          "MimeType=image/jpeg;image/tiff;\n")
        .arg(desktopValue(execQuoted(programPath)))
        .toUtf8();
}

} // namespace

QString SettingDocumentMimeType()
{
    return QStringLiteral("application/x-quarrow-setting-document");
}
QString MimePackageFile(const QString& mimeFolder)
{
    return mimeFolder + QStringLiteral("/packages/quarrow-setting-document.xml");
}
QString HandlerDesktopFile(const QString& applicationsFolder)
{
    return applicationsFolder + QStringLiteral("/quarrow-tallyhub.desktop");
}

bool SetConfigValue(const QString& file, const QString& key, const QString& value, QString* error)
{
    QFile in(file);
    QList<QByteArray> lines;
    if (in.open(QIODevice::ReadOnly))
        lines = in.readAll().split('\n');
    in.close();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QByteArray entry = key.toUtf8() + '=' + value.toUtf8();
    int general = -1;
    int groupEnd = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (t.startsWith('[')) {
            if (general >= 0 && groupEnd == lines.size())
                groupEnd = i;
            if (t == "[General]")
                general = i;
            continue;
        }
        if (general >= 0 && groupEnd == lines.size() && t.startsWith(key.toUtf8() + '=')) {
            lines[i] = entry;
            return SystemUtilities::WriteFileAtomically(file, lines.join('\n') + '\n', error);
        }
    }
    if (general < 0) {
        lines.prepend(QByteArray());
        lines.prepend(entry);
        lines.prepend("[General]");
    } else {
        // Inside the group, before the blank line that ends it.
        while (groupEnd > general + 1 && lines[groupEnd - 1].trimmed().isEmpty())
            --groupEnd;
        lines.insert(groupEnd, entry);
    }
    return SystemUtilities::WriteFileAtomically(file, lines.join('\n') + '\n', error);
}

int RefreshAssociationCaches(InstallJob* job, const QString& mimeFolder, const QString& applicationsFolder,
                             QString* error)
{
    int result = 0;
    QString why;
    // ENOENT only for a tool the system lacks (it has built no cache to
    // refresh); one that ran and failed (a full disk, killed) may have left
    // the database half-written.
    auto code = [](const SystemUtilities::ToolResult& r) {
        return !r.started ? ENOENT : r.exitCode == -1 || r.exitCode == ENOENT ? EIO : r.exitCode;
    };
    auto describe = [](const QString& tool, const QString& folder, const SystemUtilities::ToolResult& r) {
        const QString output = QString::fromLocal8Bit(r.output).trimmed();
        return LoadResString(IdsToolFailed)
            .arg(tool, folder,
                 !r.started         ? SystemUtilities::SystemErrorText(ENOENT)
                 : r.exitCode == -1 ? LoadResString(IdsToolStopped)
                 : output.isEmpty() ? LoadResString(IdsToolExitStatus).arg(r.exitCode)
                                    : output);
    };
    if (QFileInfo(mimeFolder + QStringLiteral("/packages")).isDir()) {
        const auto r = SystemUtilities::RunTool(QStringLiteral("update-mime-database"), {mimeFolder});
        if (r.exitCode != 0) {
            result = code(r);
            why = describe(QStringLiteral("update-mime-database"), mimeFolder, r);
        }
    }
    if (QFileInfo(applicationsFolder).isDir()) {
        const auto r = SystemUtilities::RunTool(QStringLiteral("update-desktop-database"), {applicationsFolder});
        if (r.exitCode != 0 && result == 0) {
            result = code(r);
            why = describe(QStringLiteral("update-desktop-database"), applicationsFolder, r);
        }
    }
    if (result != 0 && job)
        job->errorText = why;
    if (result != 0 && error)
        *error = why;
    return result;
}

QStringList MissingPackages(const QStringList& packages)
{
    if (packages.isEmpty())
        return {};
    const auto r = SystemUtilities::RunTool(
        QStringLiteral("dpkg-query"),
        QStringList{QStringLiteral("-W"), QStringLiteral("-f=${Package} ${Status}\\n")} + packages);
    QStringList missing = packages;
    for (const QByteArray& line : r.output.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.endsWith(QLatin1String("install ok installed")))
            missing.removeAll(text.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0));
    }
    return missing;
}

QStringList PackageToolArguments(const QStringList& packages)
{
    // Status-Fd 1 puts apt's machine-readable progress lines among its output.
    return QStringList{QStringLiteral("install"), QStringLiteral("-y"),
                       QStringLiteral("-q"),      QStringLiteral("--no-install-recommends"),
                       QStringLiteral("-o"),      QStringLiteral("APT::Status-Fd=1"),
                       QStringLiteral("-o"),      QStringLiteral("Dpkg::Options::=--force-confdef"),
                       QStringLiteral("-o"),      QStringLiteral("Dpkg::Options::=--force-confold")} +
           packages;
}

namespace {

// Runs the package tool without a terminal, sending Progress every 125 ms
// slice and at every status line, so the page moves while it works. Returns
// the tool's exit code (-1 when it could not be started); output gets what
// it printed, its status lines left out.
int RunPackageTool(InstallJob& job, IInstallProgressEventSink* sink, const QStringList& packages, QByteArray* output)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    environment.insert(QStringLiteral("APT_LISTCHANGES_FRONTEND"), QStringLiteral("none"));
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(QStringLiteral("apt-get"), PackageToolArguments(packages));
    if (!tool.waitForStarted(10000)) {
        *output = tool.errorString().toLocal8Bit();
        return -1;
    }
    const QString label = LoadResString(IdsRuntimePackagesInstalling).arg(packages.join(QLatin1Char(' ')));
    QByteArray pending;
    auto takeLines = [&] {
        pending += tool.readAll();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            // "pmstatus:<package>:<percent>:<description>", "dlstatus:..."
            if (line.startsWith("pmstatus:") || line.startsWith("dlstatus:")) {
                const QList<QByteArray> fields = line.split(':');
                job.currentItem = fields.size() >= 4
                                      ? label + QStringLiteral(": ") + QString::fromUtf8(fields.mid(3).join(':'))
                                      : label;
                job.position += 1;
                if (sink)
                    sink->OnInstallEvent(Progress);
            } else {
                *output += line + '\n';
            }
        }
    };
    job.currentItem = label;
    while (tool.state() != QProcess::NotRunning) {
        if (!tool.waitForReadyRead(125) && tool.state() != QProcess::NotRunning) {
            job.position += 1;
            if (sink)
                sink->OnInstallEvent(Progress);
        }
        takeLines();
    }
    tool.waitForFinished(-1);
    takeLines();
    *output += pending;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// The last lines of a tool's output: its own words for what went wrong.
QString LastLines(const QByteArray& output, int count)
{
    QStringList lines = QString::fromLocal8Bit(output).trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QStringList ArchivesToCheck(const InstallJob& job)
{
    QStringList names{PayloadNames::translations(), PayloadNames::program(), PayloadNames::tallyhub(),
                      PayloadNames::settings(), PayloadNames::uninstaller()};
    bool any64 = false;
    bool any32 = false;
    for (const IQuarrowHost* host : job.hosts) {
        if (host->GetPath(PluginFolder).size() > 1)
            (host->Is64Bit() ? any64 : any32) = true;
    }
    if (any64)
        names.append(PayloadNames::plugins());
    // A payload without a 32-bit build skips those hosts with the reason
    // (the plug-in step); one that has it must be readable.
    if (any32 && QFileInfo::exists(job.payload.folder() + QLatin1Char('/') + PayloadNames::plugins32()))
        names.append(PayloadNames::plugins32());
    return names;
}

namespace {

struct Volume
{
    QString folder; // the first folder seen on it, to name it
    quint64 needed = 0;
    quint64 free = 0;
    quint64 block = 4096;
    // Files and folders the run makes on it, and the room for more; a file
    // system that does not count them has countsFiles false.
    quint64 neededFiles = 0;
    quint64 freeFiles = 0;
    bool countsFiles = false;
    // The largest file replaced there: its temporary stands beside the old
    // copy until the rename.
    quint64 largest = 0;
    bool recordsCounted = false;
};

// The nearest folder of path that exists: where a new folder will be made.
QString existingAncestor(const QString& path)
{
    QString p = QDir::cleanPath(path);
    while (!QFileInfo::exists(p) && QFileInfo(p).path() != p)
        p = QFileInfo(p).path();
    return p;
}

} // namespace

QStringList FoldersWithoutRoom(const InstallJob& job, const QMap<QString, ArchiveContent>& archives)
{
    QMap<quint64, Volume> volumes;
    QList<quint64> order;
    // The volume a folder (made or not yet) is on; nullptr when it cannot be known.
    auto volumeOf = [&](const QString& folder) -> Volume* {
        const QString ancestor = existingAncestor(folder);
        struct stat info
        { };
        struct statvfs space
        { };
        const QByteArray name = QFile::encodeName(ancestor);
        if (::stat(name.constData(), &info) != 0 || ::statvfs(name.constData(), &space) != 0)
            return nullptr;
        const quint64 device = quint64(info.st_dev);
        if (!volumes.contains(device)) {
            Volume v;
            v.folder = folder;
            v.block = std::max<quint64>(512, quint64(space.f_bsize));
            // Room an ordinary user may use; root's reserve is left alone.
            v.free = quint64(space.f_bavail) * quint64(space.f_frsize);
            v.countsFiles = space.f_files != 0;
            v.freeFiles = quint64(space.f_favail);
            volumes.insert(device, v);
            order.append(device);
        }
        return &volumes[device];
    };
    // The small files of the install on a disk: records, desktop entries,
    // the identifier, the versions, each with its temporary, and the
    // folders for them.
    auto addRecords = [&](const QString& folder) {
        Volume* v = volumeOf(folder);
        if (!v || v->recordsCounted)
            return;
        v->recordsCounted = true;
        v->needed += 64 * v->block;
        v->neededFiles += 32;
    };
    // The files of an archive in whole blocks, the folders for them, and
    // the lines of the logs for them. A file already at its place on the
    // same disk is replaced: it takes no new room but its temporary's.
    auto add = [&](const QString& folder, const QString& archive, bool logged) {
        if (!archives.contains(archive))
            return;
        Volume* v = volumeOf(folder);
        if (!v)
            return;
        addRecords(folder);
        const ArchiveContent& content = archives.value(archive);
        QSet<QString> newFolders;
        struct stat folderInfo
        { };
        const bool folderExists = ::stat(QFile::encodeName(folder).constData(), &folderInfo) == 0;
        for (const auto& file : content.files) {
            const QString target = folder + QLatin1Char('/') + file.first;
            struct stat info
            { };
            const bool replaced = folderExists && ::lstat(QFile::encodeName(target).constData(), &info) == 0 &&
                                  S_ISREG(info.st_mode) && info.st_dev == folderInfo.st_dev;
            if (!replaced) {
                v->needed += file.second + v->block;
                v->neededFiles += 1;
            } else {
                v->largest = std::max(v->largest, file.second + v->block);
            }
            for (QString f = QFileInfo(target).path(); f.size() > folder.size() && !newFolders.contains(f);
                 f = QFileInfo(f).path()) {
                if (!QFileInfo::exists(f))
                    newFolders.insert(f);
            }
        }
        v->neededFiles += quint64(newFolders.size()) + (folderExists ? 0 : 4);
        if (logged) {
            // Each path is kept in files.log as the run goes and once more
            // in its rewrite at the end.
            const quint64 lines =
                2 * (content.nameBytes + quint64(content.entries) * quint64(folder.toUtf8().size() + 2));
            Volume* logs = volumeOf(job.env.logFolder());
            Volume* target = logs ? logs : v;
            target->needed += lines + 2 * target->block;
            target->neededFiles += 4;
        }
    };
    // The log folder's disk first, so the logs are counted on it.
    add(job.env.programFolder(), PayloadNames::program(), true);
    add(job.env.programFolder(), PayloadNames::uninstaller(), true);
    add(job.env.factoryDataFolder(), PayloadNames::translations(), true);
    add(job.env.factoryDataFolder(), PayloadNames::settings(), true);
    add(job.env.tallyhubFolder(), PayloadNames::tallyhub(), false);
    for (const IQuarrowHost* host : job.hosts) {
        const QString folder = host->GetPath(PluginFolder);
        if (folder.size() > 1)
            add(QDir::cleanPath(folder) + QStringLiteral("/Quarrow/Lumetra 6"),
                host->Is64Bit() ? PayloadNames::plugins() : PayloadNames::plugins32(), true);
    }
    // Every other disk the run writes: the stores, the entry, the user's
    // preferences and shortcuts, the file associations.
    for (const QString& folder :
         {job.env.uninstallEntriesFolder(), QFileInfo(job.env.machineRegistryFile()).path(),
          QFileInfo(job.env.userRegistryFile()).path(), QFileInfo(job.env.userConfigFile()).path(),
          job.env.desktopFolder(), job.env.userApplicationsFolder(), job.env.applicationsFolder(), job.env.mimeFolder(),
          job.env.makerDataFolder()}) {
        if (!folder.isEmpty())
            addRecords(folder);
    }
    QStringList lines;
    constexpr quint64 mb = 1024 * 1024;
    for (quint64 device : order) {
        const Volume& v = volumes.value(device);
        const quint64 needed = v.needed + v.largest;
        if (needed > v.free)
            lines.append(LoadResString(IdsRoomNeeded).arg(v.folder).arg((needed + mb - 1) / mb).arg(v.free / mb));
        else if (v.countsFiles && v.neededFiles > v.freeFiles)
            lines.append(LoadResString(IdsFilesNeeded).arg(v.folder).arg(v.neededFiles).arg(v.freeFiles));
    }
    return lines;
}

int CheckPayload(InstallJob& job, IInstallProgressEventSink* sink)
{
    QMap<QString, ArchiveContent> contents;
    const QList<ArchiveFault> faults = UnreadableArchives(job.payload, ArchivesToCheck(job), &contents);
    if (faults.isEmpty()) {
        // A path the system refuses would stop the run at that entry.
        QList<QPair<QString, QString>> destinations{{PayloadNames::uninstaller(), job.env.programFolder()},
                                                    {PayloadNames::program(), job.env.programFolder()},
                                                    {PayloadNames::translations(), job.env.factoryDataFolder()},
                                                    {PayloadNames::settings(), job.env.factoryDataFolder()},
                                                    {PayloadNames::tallyhub(), job.env.tallyhubFolder()}};
        for (const IQuarrowHost* host : job.hosts) {
            const QString folder = host->GetPath(PluginFolder);
            if (folder.size() > 1)
                destinations.append({host->Is64Bit() ? PayloadNames::plugins() : PayloadNames::plugins32(),
                                     QDir::cleanPath(folder) + QStringLiteral("/Quarrow/Lumetra 6")});
        }
        const QStringList tooLong = PathsTooLong(job.payload, contents, destinations);
        if (!tooLong.isEmpty()) {
            job.payloadUnreadable = true;
            report(job, sink, job.payload.folder(),
                   LoadResString(IdsPayloadUnreadable).arg(job.payload.folder()) + QLatin1Char('\n') +
                       tooLong.join(QLatin1Char('\n')));
            return ENAMETOOLONG;
        }
        // The declared sizes are checked against the free space before
        // anything is written: a disk that fills up halfway leaves a part
        // of the program and records that cannot be written.
        const QStringList short_ = FoldersWithoutRoom(job, contents);
        if (short_.isEmpty())
            return 0;
        job.payloadUnreadable = true;
        job.diskError = ENOSPC;
        report(job, sink, job.env.programFolder(),
               LoadResString(IdsNotEnoughRoom) + QLatin1Char('\n') + short_.join(QLatin1Char('\n')));
        return ENOSPC;
    }
    QStringList names;
    QString text = LoadResString(IdsPayloadUnreadable).arg(job.payload.folder());
    for (const ArchiveFault& fault : faults) {
        names.append(fault.name);
        text += QLatin1Char('\n') + fault.reason;
    }
    job.payloadUnreadable = true; // before the report: the page words it by this
    report(job, sink, names.join(QStringLiteral(", ")), text);
    return ENOENT;
}

int InstallRuntimes(InstallJob& job, IInstallProgressEventSink* sink)
{
    job.statusText = LoadResString(IdsInstallingRuntime);
    if (sink)
        sink->OnInstallEvent(StatusChanged);
    QByteArray list;
    if (!job.payload.read(PayloadNames::runtimePackages(), &list))
        return 0; // the payload needs nothing of the system
    QStringList packages;
    for (const QByteArray& line : list.split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
            packages.append(name);
    }
    const QString label = LoadResString(job.env.is64BitSystem() ? IdsRuntime64 : IdsRuntime32);
    job.currentItem = label;
    QStringList missing = MissingPackages(packages);
    if (missing.isEmpty())
        return 0;
    const QString command = QStringLiteral("sudo apt-get install ") + missing.join(QLatin1Char(' '));
    if (!job.env.isAdministrator()) {
        report(job, sink, label, LoadResString(IdsRuntimePackagesMissing).arg(missing.join(QLatin1Char(' ')), command));
        return ENOENT;
    }
    QByteArray output;
    const int exitCode = RunPackageTool(job, sink, missing, &output);
    job.currentItem = label;
    if (exitCode == 0)
        missing = MissingPackages(missing);
    if (exitCode != 0 || !missing.isEmpty()) {
        report(job, sink, label,
               LoadResString(IdsRuntimePackagesFailed)
                   .arg(QStringLiteral("apt-get"), missing.join(QLatin1Char(' ')), QString::number(exitCode),
                        LastLines(output, 12)));
        return exitCode > 0 ? exitCode : ENOENT;
    }
    return 0;
}

int InstallTranslations(InstallJob& job, IInstallProgressEventSink* sink)
{
    const QString folder = job.env.factoryDataFolder();
    const int r = CreateLoggedFolder(job, folder);
    if (r != 0) {
        report(job, sink, folder,
               LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(r)));
        return r;
    }
    return ExtractZipResource(PayloadNames::translations(), sink, job, folder, nullptr, 0);
}

int WriteInstallationId(InstallJob& job)
{
    const QString folder = job.env.makerDataFolder();
    const QString path = folder + QLatin1Char('/') + SetupContext().installationIdFileName;
    if (QFileInfo::exists(path))
        return EEXIST;
    job.currentItem = path;
    const int r = CreateLoggedFolder(job, folder);
    if (r != 0) {
        job.errorText = LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(r));
        return r;
    }
    const QByteArray text = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toLatin1() + '\n';
    return SystemUtilities::WriteFileAtomically(path, text, &job.errorText, SystemUtilities::SharedFileMode) ? 0 : EIO;
}

int InstallMainProgram(InstallJob& job, IInstallProgressEventSink* sink, bool* installed)
{
    bool wrote = false;
    const QString folder = job.env.programFolder();
    int result = CreateLoggedFolder(job, folder);
    if (result != 0) {
        report(job, sink, folder,
               LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(result)));
        if (installed)
            *installed = false;
        return result;
    }
    result = ExtractZipResource(PayloadNames::program(), sink, job, folder, &wrote, 0);
    // The archive's one file, by its fixed name: after a failure the current
    // item names whatever entry failed last.
    job.programPath = folder + QLatin1Char('/') + PayloadNames::programFile();
    if (installed)
        *installed = wrote;
    if (!wrote)
        return result;
    const SetupContext context;
    writeRecord(job, sink, RegistryRoot::User, context.installationKey,
                job.env.is64BitSystem() ? QStringLiteral("StandalonePath64") : QStringLiteral("StandalonePath32"),
                folder);
    if (job.env.is64BitSystem())
        writeRecord(job, sink, RegistryRoot::Machine, context.productKey, context.serverPathValueName, job.programPath,
                    2);
    writeRecord(job, sink, RegistryRoot::Machine, context.productKey, context.serverPathValueName, job.programPath, 0);
    // The filter plug-in finds the program through the user's preferences.
    const QString config = job.env.userConfigFile();
    const bool existed = QFileInfo::exists(QFileInfo(config).path());
    QDir().mkpath(QFileInfo(config).path());
    if (!existed)
        job.env.giveToDesktopUser(QFileInfo(config).path());
    QString configError;
    if (!SetConfigValue(config, context.serverPathValueName, job.programPath, &configError))
        report(job, sink, config, configError);
    job.env.giveToDesktopUser(config);
    return result;
}

int InstallTallyhub(InstallJob& job, IInstallProgressEventSink* sink)
{
    const QString key = SetupContext::tallyhubKey();
    const bool keyExisted = job.registry.keyExists(RegistryRoot::Machine, key);
    const QString folder = job.env.tallyhubFolder();
    const bool folderExisted = QFileInfo(folder).isDir();
    MakeProgramFolders(folder); // the shared copy is counted by reference, never logged
    const int result = ExtractZipResource(PayloadNames::tallyhub(), sink, job, folder, nullptr, ExtractDoNotLog);
    if (folderExisted && !keyExisted)
        writeRecord(job, sink, RegistryRoot::Machine, key, QStringLiteral("Legacy"), folder);
    if (result != 0)
        return result;
    const QString handler = folder + QLatin1Char('/') + PayloadNames::tallyhubFile();
    if (!QFileInfo(handler).isExecutable())
        return ENOENT; // its extraction failed and was told: no reference, no association
    writeRecord(job, sink, RegistryRoot::Machine, key, SetupContext().product, folder);

    const QString mimeFolder = job.env.mimeFolder();
    const QString applications = job.env.applicationsFolder();
    MakeProgramFolders(mimeFolder + QStringLiteral("/packages"));
    MakeProgramFolders(applications);
    const QByteArray mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "  <mime-type type=\"" +
                            SettingDocumentMimeType().toUtf8() +
                            "\">\n"
                            "    <comment>Quarrow Setting File</comment>\n"
                            "    <sub-class-of type=\"application/xml\"/>\n"
                            "    <glob pattern=\"*.f1s\" weight=\"80\"/>\n"
                            "  </mime-type>\n"
                            "</mime-info>\n";
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Version=1.0\n"
                                            "Name=Quarrow Setting File\n"
                                            "Comment=Opens Quarrow setting documents\n"
                                            "Exec=%1 %f\n"
                                            "NoDisplay=true\n"
                                            "Terminal=false\n"
                                            "MimeType=%2;\n")
                                 .arg(desktopValue(execQuoted(handler)), SettingDocumentMimeType())
                                 .toUtf8();
    QString error;
    if (!SystemUtilities::WriteFileAtomically(MimePackageFile(mimeFolder), mime, &error,
                                              SystemUtilities::SharedFileMode) ||
        !SystemUtilities::WriteFileAtomically(HandlerDesktopFile(applications), entry, &error,
                                              SystemUtilities::SharedFileMode)) {
        report(job, sink, SettingDocumentMimeType(), error);
        return EACCES;
    }
    if (RefreshAssociationCaches(&job, mimeFolder, applications) != 0)
        job.reportFailure(sink, SettingDocumentMimeType(), job.errorText, false);
    return 0;
}

namespace {

// The paths the archive's entries are written to below folder.
QSet<QString> ShippedFiles(const InstallJob& job, const QString& archiveName, const QString& folder)
{
    QSet<QString> paths;
    QByteArray bytes;
    if (!job.payload.read(archiveName, &bytes))
        return paths;
    const ZipArchive archive(std::move(bytes));
    for (int i = 0; i < archive.count(); ++i) {
        PathComponents joined(folder);
        joined.Append(archive.entry(i).name);
        paths.insert(QDir::cleanPath(joined.ToString()));
    }
    return paths;
}

// In each category folder below folder, the setting documents, pictures and
// texts that are not in shipped; a category folder emptied so goes too.
void RemoveRetiredFactoryFiles(const QString& folder, const QSet<QString>& shipped)
{
    const QFileInfoList subs = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& sub : subs) {
        if (sub.fileName().startsWith(QLatin1Char('.')) || sub.isSymLink())
            continue;
        int removed = 0;
        const QFileInfoList files =
            QDir(sub.absoluteFilePath())
                .entryInfoList({QStringLiteral("*.f1s"), QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                QStringLiteral("*.jpeg"), QStringLiteral("*.txt")},
                               QDir::Files | QDir::System);
        for (const QFileInfo& file : files) {
            if (!file.fileName().startsWith(QLatin1Char('.')) &&
                !shipped.contains(QDir::cleanPath(file.absoluteFilePath())) &&
                SystemUtilities::DeleteFileBounded(file.absoluteFilePath()) == 0)
                ++removed;
        }
        RemoveRetiredFactoryFiles(sub.absoluteFilePath(), shipped);
        if (removed > 0)
            QDir().rmdir(sub.absoluteFilePath());
    }
}

} // namespace

int InstallFactoryPresets(InstallJob& job, IInstallProgressEventSink* sink)
{
    const QString folder = job.env.factoryDataFolder();
    const int r = CreateLoggedFolder(job, folder);
    if (r != 0) {
        report(job, sink, folder,
               LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(r)));
        return r;
    }
    // Each document is renamed over its old copy, so that a run that fails
    // or is stopped midway leaves the earlier install a whole set of looks;
    // the ones this version no longer ships go only once the new set is in
    // place.
    const int failuresBefore = job.failures;
    const int result = ExtractZipResource(PayloadNames::settings(), sink, job, folder, nullptr, ExtractForceOverwrite);
    if (result == 0 && job.failures == failuresBefore && !job.abort && SystemUtilities::StopSignal() == 0)
        RemoveRetiredFactoryFiles(QDir::cleanPath(folder), ShippedFiles(job, PayloadNames::settings(), folder));
    return result;
}

int InstallUninstallEntry(InstallJob& job, IInstallProgressEventSink* sink)
{
    const QString folder = job.env.programFolder();
    int r = CreateLoggedFolder(job, folder);
    if (r != 0) {
        report(job, sink, folder,
               LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(r)));
        return r;
    }
    const int failuresBefore = job.failures;
    r = ExtractZipResource(PayloadNames::uninstaller(), sink, job, folder, nullptr, 0);
    if (r != 0)
        return r;
    // On a reinstall the old uninstaller is still there after a failed
    // write: the run stops all the same, and the earlier install stays whole.
    if (job.failures != failuresBefore)
        return EIO;
    if (job.abort)
        return EINTR;
    // The entry names the uninstaller by its fixed name, and only once it
    // is in place: an entry whose command does not run cannot be removed.
    const QString uninstaller = folder + QLatin1Char('/') + PayloadNames::uninstallerFile();
    if (!QFileInfo(uninstaller).isExecutable())
        return ENOENT; // its extraction failed and was told
    const SetupContext context;
    QString command = execQuoted(uninstaller);
    if (job.env.root() != QLatin1String("/"))
        command += QStringLiteral(" --root ") + execQuoted(job.env.root());
    command += QLatin1Char(' ') + execQuoted(context.product);
    const QByteArray entry = QStringLiteral("[Uninstall Entry]\n"
                                            "DisplayName=%1\n"
                                            "UninstallString=%2\n"
                                            "Publisher=%3\n"
                                            "DisplayIcon=%4\n")
                                 .arg(context.uninstallEntryName(), command, context.maker, execQuoted(job.programPath))
                                 .toUtf8();
    const QString entriesFolder = job.env.uninstallEntriesFolder();
    r = CreateLoggedFolder(job, entriesFolder);
    const QString path = entriesFolder + QLatin1Char('/') + context.uninstallEntryName() + QStringLiteral(".ini");
    QString error;
    if (r != 0) {
        report(job, sink, path,
               LoadResString(IdsCannotCreateFolder).arg(entriesFolder, SystemUtilities::SystemErrorText(r)));
        return r;
    }
    if (SystemUtilities::StopSignal() != 0) {
        job.abort = true;
        return EINTR;
    }
    job.logFile(path);
    if (!job.journalFile(path, &error) || !job.startJournal(&error) ||
        !SystemUtilities::WriteFileAtomically(path, entry, &error)) {
        report(job, sink, path, error);
        return EACCES;
    }
    return 0;
}

int InstallPlugins(IQuarrowHost* host, InstallJob& job, IInstallProgressEventSink* sink, bool* extracted)
{
    QString folder = host->GetPath(PluginFolder);
    if (folder.size() <= 1)
        return 0;
    // Each host gets the build of its own bitness: a 32-bit host cannot load
    // a 64-bit plug-in, and this platform has no 32-bit build.
    const QString archive = host->Is64Bit() ? PayloadNames::plugins() : PayloadNames::plugins32();
    QByteArray probe;
    if (!host->Is64Bit() && !job.payload.read(archive, &probe)) {
        job.reportFailure(sink, folder, LoadResString(IdsNo32BitBuildSkipped).arg(folder), false);
        return ENOENT;
    }
    folder = QDir::cleanPath(folder) + QStringLiteral("/Quarrow");
    int made = CreateLoggedFolder(job, folder);
    folder += QStringLiteral("/Lumetra 6");
    if (made == 0)
        made = CreateLoggedFolder(job, folder);
    if (made != 0) {
        report(job, sink, folder,
               LoadResString(IdsCannotCreateFolder).arg(folder, SystemUtilities::SystemErrorText(made)));
        return made;
    }
    const int result = ExtractZipResource(archive, sink, job, folder, extracted, 0);
    if (result == 0)
        writeRecord(job, sink, RegistryRoot::User, SetupContext().hostsKey() + QLatin1Char('\\') + host->GetName(),
                    QStringLiteral("PluginPath"), folder);
    return result;
}

int WriteLightroomPreset(IQuarrowHost* host, InstallJob& job)
{
    const QString folder = host->GetPath(PresetsFolder);
    if (folder.size() < 4)
        return ENOENT;
    const QString path = folder + QStringLiteral("/Lumetra 6.lrtemplate");
    // The preset is source text in which the backslash escapes.
    const QString program = ReplaceAll(job.env.programFolder() + QStringLiteral("/Quarrow Lumetra 6"),
                                       QStringLiteral("\\"), QStringLiteral("\\\\"));
    const QString text =
        ApplyPlaceholders(host->GetInfo(PresetTemplate),
                          {{QStringLiteral("$id$"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper()},
                           {QStringLiteral("$internalname$"), SetupContext().product},
                           {QStringLiteral("$title$"), SetupContext().product},
                           {QStringLiteral("$fullpath$"), program}});
    job.currentItem = path;
    if (!job.journalFile(path, &job.errorText) ||
        !SystemUtilities::WriteFileAtomically(path, text.toUtf8(), &job.errorText, SystemUtilities::SharedFileMode))
        return EIO;
    job.env.giveToDesktopUser(path);
    job.logFile(path);
    return 0;
}

int CreateShortcuts(InstallJob& job, InstallModel* model)
{
    if (!model)
        return EINVAL;
    auto isSet = [&](int key) {
        const QString v = model->GetInfo(key);
        return !(v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("FALSE"));
    };
    const QByteArray entry = programDesktopEntry(job.programPath);
    const QString key = SetupContext().shortcutsKey();
    int result = 0;
    struct Kind
    {
        int key;
        QString folder;
        QString file;
        QString value;
    };
    // A quick-launch bar does not exist on the desktops this runs on.
    const QList<Kind> kinds{
        {DesktopShortcut, job.env.desktopFolder(), QStringLiteral("Lumetra 6.desktop"), QStringLiteral("desktop")},
        {StartMenuShortcut, job.env.userApplicationsFolder(), QStringLiteral("quarrow-lumetra-6.desktop"),
         QStringLiteral("start_menu")},
    };
    for (const Kind& kind : kinds) {
        if (!isSet(kind.key) || kind.folder.isEmpty())
            continue;
        const QString path = kind.folder + QLatin1Char('/') + kind.file;
        QString error;
        int r = CreateLoggedFolder(job, kind.folder);
        if (r != 0)
            error = LoadResString(IdsCannotCreateFolder).arg(kind.folder, SystemUtilities::SystemErrorText(r));
        else if (!job.journalFile(path, &error) || !SystemUtilities::WriteFileAtomically(path, entry, &error))
            r = EIO;
        if (r != 0) {
            // The first failure is the one told.
            if (result == 0) {
                result = r;
                job.currentItem = path;
                job.errorText = error;
            }
            continue;
        }
        QFile::setPermissions(path, QFileDevice::Permissions(0x7755)); // desktops trust executable entries
        job.env.giveToDesktopUser(path);
        job.logFile(path);
        if (job.registry.write(RegistryRoot::User, key, kind.value, path) != 0 && result == 0) {
            result = EIO;
            job.currentItem = path;
            job.errorText = job.registry.lastError();
        }
    }
    return result;
}

int WriteInstallLogs(InstallJob& job, IInstallProgressEventSink* sink)
{
    const QString folder = job.env.logFolder();
    if (!QFileInfo(folder).isDir())
        return 0;
    const QString versions = folder + QStringLiteral("/versions.ini");
    if (QFileInfo::exists(versions))
        job.logFile(versions);
    // A reinstall keeps what the earlier run recorded: files kept because a
    // newer copy was there, and folders an earlier run created. The logs
    // kept on disk as the run went hold this run's paths already.
    auto merged = [](const QString& path, const QList<QByteArray>& added) {
        // Each path once: the log does not grow by a copy at every reinstall.
        QList<QByteArray> lines;
        QSet<QByteArray> seen;
        for (const QByteArray& line : SystemUtilities::ReadLogLines(path) + added) {
            if (!seen.contains(line)) {
                seen.insert(line);
                lines.append(line);
            }
        }
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + '\n';
        return bytes;
    };
    const QString directories = folder + QStringLiteral("/directories.log");
    const QString files = folder + QStringLiteral("/files.log");
    // The uninstaller removes only what files.log names: a log that cannot
    // be written is a failed install (what the run kept on disk stays).
    QString error;
    if (!SystemUtilities::WriteFileAtomically(directories, merged(directories, job.createdFolders), &error) ||
        !SystemUtilities::WriteFileAtomically(files, merged(files, job.installedFiles), &error)) {
        report(job, sink, files, error);
        return EIO;
    }
    return 0;
}

} // namespace InstallSteps
