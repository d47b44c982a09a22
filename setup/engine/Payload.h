#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class InstallJob;
class IInstallProgressEventSink;

// The archives and texts the installer carries, by name: the files of a
// payload folder, each read whole into memory.
class PayloadSource
{
public:
    explicit PayloadSource(QString folder)
        : m_folder(std::move(folder))
    {
    }
    // false when the item is missing or unreadable; error then names the
    // file and the reason.
    bool read(const QString& name, QByteArray* bytes, QString* error = nullptr) const;
    QString folder() const { return m_folder; }

private:
    QString m_folder;
};

// Archive names of the payload.
namespace PayloadNames {
inline QString program()
{
    return QStringLiteral("standalone.zip");
}
inline QString uninstaller()
{
    return QStringLiteral("uninstall.zip");
}
inline QString plugins()
{
    return QStringLiteral("plugins.zip");
}
// The plug-ins for 32-bit hosts; this platform's payload has none.
inline QString plugins32()
{
    return QStringLiteral("plugins32.zip");
}
inline QString settings()
{
    return QStringLiteral("settings.zip");
}
inline QString translations()
{
    return QStringLiteral("translations.zip");
}
inline QString tallyhub()
{
    return QStringLiteral("tallyhub.zip");
}
inline QString billOfMaterials()
{
    return QStringLiteral("BOM_FILE");
}
inline QString runtimePackages()
{
    return QStringLiteral("runtime-packages.txt");
}
} // namespace PayloadNames

struct ZipEntry
{
    int index = 0;
    QString name;
    QDateTime modified;
    quint32 unixMode = 0; // 0 when the archive was not made on a Unix system
    quint64 uncompressedSize = 0;
};

// A zip archive opened from a block of memory with minizip.
class ZipArchive
{
public:
    explicit ZipArchive(QByteArray bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    int count() const { return m_entries.size(); }
    const ZipEntry& entry(int i) const { return m_entries.at(i); }
    // Extracts entry i to path (its folder must exist). 0, or a minizip or errno code.
    int extract(int i, const QString& path, QString* error);

    // An entry name that stays inside the destination: relative, no ".."
    // or "." component, no empty component, no backslash, no NUL.
    static bool isSafeEntryName(const QString& name);

private:
    QByteArray m_bytes;
    void* m_zip = nullptr;
    QList<ZipEntry> m_entries;
    struct MemoryStream;
    MemoryStream* m_stream = nullptr;
};

// Installed file versions. Linux files carry no version resource, so the
// installer records the version of every listed file it writes in
// versions.ini of the program folder.
class VersionStore
{
public:
    explicit VersionStore(QString file)
        : m_file(std::move(file))
    {
    }
    bool version(const QString& path, quint32* ms, quint32* ls) const;
    void record(const QString& path, quint32 ms, quint32 ls);
    QString file() const { return m_file; }

private:
    QString m_file;
};

enum ExtractFlags { ExtractForceOverwrite = 2, ExtractDoNotLog = 4 };
constexpr int ArchiveNotOpenable = 0x40000;

// An archive of the payload that cannot be used, and why (naming the file).
struct ArchiveFault
{
    QString name;
    QString reason;
};
// The archives of names, in their order, that cannot be read whole or
// opened as zip archives with at least one entry; empty when all can.
QList<ArchiveFault> UnreadableArchives(const PayloadSource& payload, const QStringList& names);

int ExtractZipResource(const QString& resourceName, IInstallProgressEventSink* sink, InstallJob& job,
                       const QString& destFolder, bool* extractedAny, int flags);
bool ShouldOverwrite(const InstallJob& job, const QString& targetPath, const ZipEntry& entry);
// Creates folder and missing parents; every folder this call created is
// logged (parents first). 0 or errno.
int CreateLoggedFolder(InstallJob& job, const QString& folder);
