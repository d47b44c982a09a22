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
// The one file of the program, uninstaller and handler archives.
inline QString programFile()
{
    return QStringLiteral("Quarrow Lumetra 6");
}
inline QString uninstallerFile()
{
    return QStringLiteral("lumetra-uninstall");
}
inline QString tallyhubFile()
{
    return QStringLiteral("tallyhub");
}
} // namespace PayloadNames

// The kinds of entry an archive can hold; the installer writes only files.
enum class ZipEntryKind { File, Folder, Link, Special };

struct ZipEntry
{
    int index = 0;
    QString name;
    QDateTime modified;
    quint32 unixMode = 0; // 0 when the archive was not made on a Unix system
    ZipEntryKind kind = ZipEntryKind::File;
    quint64 uncompressedSize = 0;
    quint64 compressedSize = 0;
    quint32 crc = 0;
    int method = 0; // 0 stored, 8 deflated
    bool encrypted = false;
    // Where the entry's local header starts and its packed data ends.
    quint64 headerOffset = 0;
    quint64 dataEnd = 0;
    // The directory record's name holds a NUL (the name above stops there).
    bool nameHasNul = false;
    // A size or offset of the record is in a Zip64 field.
    bool zip64 = false;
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
    // Every entry checked before anything is written: a classic directory
    // (no Zip64 end record, no Zip64 field), its name stays in
    // the destination, it is a plain file, stored once, with data of its
    // own, packed in a way zlib unpacks, to its declared size and checksum,
    // and not absurdly larger than its packed data. false with the first
    // fault (naming the entry and archiveName) in reason.
    bool verify(const QString& archiveName, QString* reason);
    // Extracts entry i to path (its folder must exist), whole or not at
    // all. 0, or a minizip or errno code with error naming the reason.
    int extract(int i, const QString& path, QString* error, const QString& archiveName = QString());
    // The sum of the declared unpacked sizes.
    quint64 unpackedSize() const;

    // An entry name that stays inside the destination: relative, no ".."
    // or "." component, no empty component, no backslash, no NUL.
    static bool isSafeEntryName(const QString& name);
    // How many times any archive moved its place in a zip directory: an
    // extraction costs one move per entry, whatever the entry count.
    static quint64 directoryMoves();

private:
    // Goes to entry i in one step and opens it for reading; minizip's code.
    int openEntry(int i);
    // Whether the directory records end where the end record says, no
    // more and no fewer than it counts.
    bool directoryEndsWhereItSays();
    // Inflates the entry's packed data to its stream's end; size gets what
    // it unpacks to (past the declared size, at least one byte more).
    // false when the stream is damaged or ends with the packed data.
    bool unpacksToStreamEnd(const ZipEntry& e, quint64* size) const;

    QByteArray m_bytes;
    void* m_zip = nullptr;
    QList<ZipEntry> m_entries;
    // Each entry's place in the zip directory, to reach it in one step.
    QList<QPair<quint64, quint64>> m_places;
    // The archive ends with a Zip64 end record (or its classic end record
    // defers to one): refused by verify, whatever its entries hold.
    bool m_zip64Directory = false;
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
    // false (error naming the file and the reason) when the store could
    // not be written; it then keeps its old content.
    bool record(const QString& path, quint32 ms, quint32 ls, QString* error = nullptr);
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
// The archives of names, in their order, that cannot be read whole, opened
// as zip archives with at least one entry, or whose entries do not all pass
// ZipArchive::verify; empty when all can. unpacked (when given) gets each
// good archive's declared unpacked size and entry count.
struct ArchiveContent
{
    quint64 bytes = 0;
    int entries = 0;
    // The bytes the install logs take for the entries' paths (names only).
    quint64 nameBytes = 0;
    // Each entry's name and declared unpacked size.
    QList<QPair<QString, quint64>> files;
};
QList<ArchiveFault> UnreadableArchives(const PayloadSource& payload, const QStringList& names,
                                       QMap<QString, ArchiveContent>* unpacked = nullptr);
// The entries of the archives whose destination path (or that of the
// temporary file written beside it) is longer than the file system at the
// destination allows; one line each, naming the entry, the archive and the
// path. destinations: pairs of archive name and a folder it is unpacked to.
QStringList PathsTooLong(const PayloadSource& payload, const QMap<QString, ArchiveContent>& contents,
                         const QList<QPair<QString, QString>>& destinations);
// The one file each of these archives holds; the steps build paths from it.
QString SingleEntryOf(const QString& archiveName);

int ExtractZipResource(const QString& resourceName, IInstallProgressEventSink* sink, InstallJob& job,
                       const QString& destFolder, bool* extractedAny, int flags);
bool ShouldOverwrite(const InstallJob& job, const QString& targetPath, const ZipEntry& entry);
