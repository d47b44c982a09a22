/*
 * Gives the setup tests a private install root and the helpers to fill and inspect it.
 * Constructing a SetupSandbox redirects HOME and related variables of this process into a
 * temporary folder, seedHost writes a host's registry values there, and install and uninstall then
 * run the engine against it in-process. The results are left in failures and logged, while
 * Snapshot and LogLines read back what is on disk. The variables belong to the whole process, so
 * sandboxes must end in the reverse order of their creation.
 */
#include "SetupTestSupport.h"

#include "setup/engine/UninstallSequence.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <minizip/zip.h>

QString FixturePayload()
{
    return QStringLiteral(LUMETRA_SETUP_PAYLOAD);
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// must check for existence itself.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion leaves this helper only; the calling test goes on, marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(text);
}

// Blank lines are dropped, so the end of a last line adds no entry and a missing log gives an
// empty list.
QStringList LogLines(const QString& path)
{
    QStringList lines;
    for (const QByteArray& line : ReadAll(path).split('\n')) {
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

QString CopyFixturePayload(const SetupSandbox& s, const QString& name)
{
    const QString folder = s.dir.path() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    // Takes the files directly in the payload folder, not those in subfolders. QFile::copy does
    // not overwrite, so name should be a new folder.
    for (const QString& file : QDir(FixturePayload()).entryList(QDir::Files))
        QFile::copy(FixturePayload() + QLatin1Char('/') + file, folder + QLatin1Char('/') + file);
    return folder;
}

QMap<QString, QString> Snapshot(const QString& path)
{
    QMap<QString, QString> entries;
    // Hidden and System bring in dot files and broken links, which the default filter would leave
    // out and a comparison would then miss.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The key is the absolute path, so only snapshots of the same place compare equal.
        // Permissions and times are not recorded.
        entries.insert(
            info.absoluteFilePath(),
            info.isDir()
                ? QStringLiteral("folder")
                : QString::fromLatin1(
                      QCryptographicHash::hash(ReadAll(info.absoluteFilePath()), QCryptographicHash::Sha1).toHex()));
    }
    return entries;
}

void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries, const QDateTime& when)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        const QDate d = when.date();
        const QTime t = when.time();
        // minizip counts months from 0, so March goes in as 2; days and years go in as they are.
        info.tmz_date = {uInt(t.second()), uInt(t.minute()),    uInt(t.hour()),
                         uInt(d.day()),    uInt(d.month() - 1), uInt(d.year())};
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, 6),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.second.constData(), unsigned(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    // Writes the archive's central directory; without it the file is no readable zip.
    zipClose(zip, nullptr);
}

SetupSandbox::SetupSandbox()
{
    // The old values must be read before they are replaced further down.
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    savedData = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(home() + QStringLiteral("/Desktop"));
    QDir().mkpath(hostPlugins());
    QDir().mkpath(root() + QStringLiteral("/usr/share/applications"));
    QDir().mkpath(root() + QStringLiteral("/usr/share/mime/packages"));
    qputenv("HOME", home().toUtf8());
    // With the XDG variables gone, the user's folders follow from HOME and so lie in the sandbox.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DESKTOP_DIR");
    // Under sudo the engine would take the desktop user's home instead of HOME.
    qunsetenv("SUDO_USER");
}

SetupSandbox::~SetupSandbox()
{
    qputenv("HOME", savedHome);
    // qgetenv returns an empty array for an unset variable, so empty is put back as unset.
    if (savedConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    if (savedData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

SetupEnvironment SetupSandbox::env() const
{
    // Reads the variables anew at each call, so it gives the sandbox's folders only while the
    // sandbox lives.
    return SetupEnvironment::fromSystem(root());
}

void SetupSandbox::seedHost(const QString& version, const QString& pluginFolder, int view)
{
    RegistryStore registry(env());
    registry.write(RegistryRoot::Machine, QStringLiteral("SOFTWARE\\Adobe\\Photoshop\\") + version,
                   QStringLiteral("PluginPath"), pluginFolder, view);
    registry.write(RegistryRoot::Machine, QStringLiteral("SOFTWARE\\Adobe\\Photoshop\\") + version,
                   QStringLiteral("ApplicationPath"),
                   root() + QStringLiteral("/opt/editor/Adobe Photoshop CS6 (64 Bit)"), view);
}

namespace {

// Holds references to the job and the list, so both must outlive it. It reads the job's current
// item and error text while the event is being reported, when they still belong to the failed
// operation.
class RecordingSink : public IInstallProgressEventSink
{
public:
    explicit RecordingSink(InstallJob& job, QStringList& failures)
        : m_job(job)
        , m_failures(failures)
    {
    }
    void OnInstallEvent(int code) override
    {
        if (code == OperationFailed)
            m_failures.append(m_job.currentItem + QStringLiteral(": ") + m_job.errorText);
    }

private:
    InstallJob& m_job;
    QStringList& m_failures;
};

} // namespace

bool SetupSandbox::install(const QStringList& customFolders, const QString& payloadFolder)
{
    SetupEnvironment environment = env();
    RegistryStore registry(environment);
    InstallModel model(registry);
    for (IQuarrowHost* host : model.GetPresentHosts())
        model.SelectHost(host);
    // The model receives plain pointers, so this vector owns the custom hosts until the job has
    // run. Holding them by unique_ptr keeps their addresses when the vector grows.
    std::vector<std::unique_ptr<CustomHost>> custom;
    for (const QString& folder : customFolders) {
        custom.push_back(std::make_unique<CustomHost>(true));
        custom.back()->SetPath(PluginFolder, folder);
        model.SelectHost(custom.back().get());
    }
    PayloadSource payload(payloadFolder.isEmpty() ? FixturePayload() : payloadFolder);
    InstallJob job(environment, registry, payload);
    job.Init(&model);
    // The hosts are taken from the model after the selections above; one selected later would not
    // be in the job.
    job.hosts = model.GetSelectedHosts();
    RecordingSink sink(job, failures);
    job.Run(&sink);
    // Read after the run, whether it succeeded or not; without a log the list is empty.
    logged = LogLines(programFolder() + QStringLiteral("/files.log"));
    return job.finished;
}

int SetupSandbox::uninstall(const QString& product)
{
    SetupEnvironment environment = env();
    RegistryStore registry(environment);
    return UninstallSequence::UninstallProduct(environment, registry, product);
}
