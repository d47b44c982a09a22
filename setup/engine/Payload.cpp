#include "setup/engine/Payload.h"

#include "setup/engine/InstallJob.h"
#include "setup/engine/PathComponents.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <minizip/unzip.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utime.h>

bool PayloadSource::read(const QString& name, QByteArray* bytes, QString* error) const
{
    QFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

QList<ArchiveFault> UnreadableArchives(const PayloadSource& payload, const QStringList& names)
{
    QList<ArchiveFault> faults;
    for (const QString& name : names) {
        QByteArray bytes;
        QString error;
        if (!payload.read(name, &bytes, &error)) {
            faults.append({name, error});
            continue;
        }
        // A cut or overwritten archive loses its directory at the end first.
        const ZipArchive archive(std::move(bytes));
        if (!archive.isOpen())
            faults.append({name, QStringLiteral("%1/%2 is not a readable zip archive").arg(payload.folder(), name)});
        else if (archive.count() == 0)
            faults.append({name, QStringLiteral("%1/%2 holds no files").arg(payload.folder(), name)});
    }
    return faults;
}

// minizip reads the archive through these callbacks, straight from memory.
struct ZipArchive::MemoryStream
{
    const QByteArray* bytes = nullptr;
    qint64 position = 0;

    static voidpf open(voidpf opaque, const char*, int) { return opaque; }
    static uLong read(voidpf, voidpf stream, void* buffer, uLong size)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        const qint64 left = self->bytes->size() - self->position;
        const uLong n = uLong(std::max<qint64>(0, std::min<qint64>(left, qint64(size))));
        std::memcpy(buffer, self->bytes->constData() + self->position, n);
        self->position += n;
        return n;
    }
    static uLong write(voidpf, voidpf, const void*, uLong) { return 0; }
    static long tell(voidpf, voidpf stream) { return long(static_cast<MemoryStream*>(stream)->position); }
    static long seek(voidpf, voidpf stream, uLong offset, int origin)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        qint64 base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            base = self->position;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            base = self->bytes->size();
        const qint64 target = base + qint64(offset);
        if (target < 0 || target > self->bytes->size())
            return -1;
        self->position = target;
        return 0;
    }
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }
};

ZipArchive::ZipArchive(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_stream(new MemoryStream)
{
    m_stream->bytes = &m_bytes;
    zlib_filefunc_def functions{};
    functions.zopen_file = &MemoryStream::open;
    functions.zread_file = &MemoryStream::read;
    functions.zwrite_file = &MemoryStream::write;
    functions.ztell_file = &MemoryStream::tell;
    functions.zseek_file = &MemoryStream::seek;
    functions.zclose_file = &MemoryStream::close;
    functions.zerror_file = &MemoryStream::error;
    functions.opaque = m_stream;
    unzFile zip = unzOpen2("payload", &functions);
    if (!zip)
        return;
    m_zip = zip;
    unz_global_info global{};
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
        unzClose(zip);
        m_zip = nullptr;
        return;
    }
    int index = 0;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip), ++index) {
        unz_file_info info{};
        char name[4097] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        ZipEntry entry;
        entry.index = index;
        entry.name = QString::fromUtf8(name);
        const tm_unz& t = info.tmu_date;
        entry.modified = QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                                   QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)), Qt::LocalTime);
        if ((info.version >> 8) == 3)
            entry.unixMode = quint32(info.external_fa >> 16);
        entry.uncompressedSize = info.uncompressed_size;
        m_entries.append(entry);
    }
    // A directory that lists fewer entries than its end record counts is damaged.
    if (uLong(m_entries.size()) != global.number_entry) {
        unzClose(zip);
        m_zip = nullptr;
        m_entries.clear();
    }
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
    delete m_stream;
}

bool ZipArchive::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || name.endsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

int ZipArchive::extract(int i, const QString& path, QString* error)
{
    auto* zip = static_cast<unzFile>(m_zip);
    int r = unzGoToFirstFile(zip);
    for (int k = 0; r == UNZ_OK && k < i; ++k)
        r = unzGoToNextFile(zip);
    if (r == UNZ_OK)
        r = unzOpenCurrentFile(zip);
    if (r != UNZ_OK) {
        *error = QStringLiteral("Cannot read %1 from the archive (minizip error %2)").arg(m_entries.at(i).name).arg(r);
        return r;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        unzCloseCurrentFile(zip);
        *error = QStringLiteral("Cannot write %1: %2").arg(path, out.errorString());
        return EACCES;
    }
    char buffer[65536];
    int n = 0;
    quint64 written = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        if (out.write(buffer, n) != n) {
            unzCloseCurrentFile(zip);
            *error = QStringLiteral("Cannot write %1: %2").arg(path, out.errorString());
            return EIO;
        }
        written += quint64(n);
    }
    int closed = unzCloseCurrentFile(zip);
    // minizip checks the CRC only of an entry read to its full size: damaged
    // data that ends the compressed stream early would pass as a short file.
    if (n == 0 && closed == UNZ_OK && written != m_entries.at(i).uncompressedSize)
        closed = UNZ_CRCERROR;
    if (n < 0 || closed != UNZ_OK) {
        out.cancelWriting();
        *error = QStringLiteral("The archive entry %1 is damaged (minizip error %2)")
                     .arg(m_entries.at(i).name)
                     .arg(n < 0 ? n : closed);
        return n < 0 ? n : closed;
    }
    const quint32 mode = m_entries.at(i).unixMode & 0777;
    out.setPermissions(mode & 0111 ? QFileDevice::Permissions(0x7755) : QFileDevice::Permissions(0x6644));
    if (!out.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, out.errorString());
        return EIO;
    }
    const qint64 when = m_entries.at(i).modified.toSecsSinceEpoch();
    utimbuf times{time_t(when), time_t(when)};
    ::utime(QFile::encodeName(path).constData(), &times);
    return 0;
}

bool VersionStore::version(const QString& path, quint32* ms, quint32* ls) const
{
    QSettings store(m_file, QSettings::IniFormat);
    const QStringList parts = store.value(QStringLiteral("versions/") + QString::fromLatin1(path.toUtf8().toHex()))
                                  .toString()
                                  .split(QLatin1Char(' '));
    if (parts.size() != 2)
        return false;
    bool okMs = false;
    bool okLs = false;
    *ms = parts[0].toUInt(&okMs);
    *ls = parts[1].toUInt(&okLs);
    return okMs && okLs;
}

void VersionStore::record(const QString& path, quint32 ms, quint32 ls)
{
    QSettings store(m_file, QSettings::IniFormat);
    // Paths are stored hex-encoded: QSettings would read "/" as a group.
    store.setValue(QStringLiteral("versions/") + QString::fromLatin1(path.toUtf8().toHex()),
                   QStringLiteral("%1 %2").arg(ms).arg(ls));
}

namespace {

QString fileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The version listed for name in the bill of materials.
bool ListedVersion(const QByteArray& bom, const QString& name, quint32* ms, quint32* ls)
{
    const QByteArray key = name.toUtf8();
    const int at = bom.indexOf(key);
    if (at < 0)
        return false;
    int start = at + key.size() + 1;
    int end = bom.indexOf('\n', start);
    if (end < 0)
        end = bom.size();
    const QList<QByteArray> numbers = bom.mid(start, end - start).trimmed().split(' ');
    if (numbers.size() < 2)
        return false;
    // A negative number stands for its two's-complement bit pattern.
    *ms = quint32(numbers[0].toLongLong());
    *ls = quint32(numbers[1].toLongLong());
    return true;
}

VersionStore versionsOf(const InstallJob& job)
{
    return VersionStore(job.env.programFolder() + QStringLiteral("/versions.ini"));
}

} // namespace

bool ShouldOverwrite(const InstallJob& job, const QString& targetPath, const ZipEntry& entry)
{
    QByteArray bom;
    if (!job.payload.read(PayloadNames::billOfMaterials(), &bom))
        return true;
    quint32 listedMs = 0;
    quint32 listedLs = 0;
    if (!ListedVersion(bom, fileNamePart(targetPath), &listedMs, &listedLs)) {
        const QFileInfo existing(targetPath);
        return !(existing.exists() && existing.lastModified() > entry.modified);
    }
    quint32 ms = 0;
    quint32 ls = 0;
    if (!QFileInfo::exists(targetPath) || !versionsOf(job).version(targetPath, &ms, &ls))
        return true;
    if (listedMs != ms)
        return listedMs > ms;
    return listedLs >= ls;
}

int CreateLoggedFolder(InstallJob& job, const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    QStringList missing;
    for (QString f = clean; !f.isEmpty() && !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        missing.prepend(f);
        if (f == QFileInfo(f).path())
            break;
    }
    for (const QString& f : missing) {
        if (::mkdir(QFile::encodeName(f).constData(), 0755) != 0 && errno != EEXIST)
            return errno;
        job.logFolder(f);
    }
    return QFileInfo(clean).isDir() ? 0 : ENOTDIR;
}

int ExtractZipResource(const QString& resourceName, IInstallProgressEventSink* sink, InstallJob& job,
                       const QString& destFolder, bool* extractedAny, int flags)
{
    if (extractedAny)
        *extractedAny = false;
    auto fail = [&](const QString& item, const QString& text) {
        job.currentItem = item;
        job.errorText = text;
        if (sink)
            sink->OnInstallEvent(OperationFailed);
    };
    QByteArray bytes;
    if (!job.payload.read(resourceName, &bytes)) {
        fail(resourceName, QStringLiteral("Cannot read %1/%2").arg(job.payload.folder(), resourceName));
        return ENOENT;
    }
    ZipArchive archive(std::move(bytes));
    if (!archive.isOpen()) {
        fail(resourceName, QStringLiteral("%1 is not a readable zip archive").arg(resourceName));
        return ArchiveNotOpenable;
    }
    QByteArray bom;
    const bool haveBom = job.payload.read(PayloadNames::billOfMaterials(), &bom);
    for (int i = 0; i < archive.count() && !job.abort; ++i) {
        if (sink)
            sink->OnInstallEvent(ItemStarted);
        const ZipEntry& entry = archive.entry(i);
        job.currentItem = entry.name;
        if (!ZipArchive::isSafeEntryName(entry.name)) {
            job.lastArchiveError = EINVAL;
            fail(entry.name, QStringLiteral("Refused archive entry \"%1\" of %2: it would leave the destination folder")
                                 .arg(entry.name, resourceName));
        } else {
            PathComponents joined(destFolder);
            joined.Append(entry.name);
            const QString target = joined.ToString();
            if ((flags & ExtractForceOverwrite) || ShouldOverwrite(job, target, entry)) {
                QString error;
                int r = CreateLoggedFolder(job, QFileInfo(target).path());
                if (r == 0 && QFileInfo::exists(target))
                    r = SystemUtilities::DeleteFileBounded(target);
                if (r != 0)
                    error = QStringLiteral("Cannot replace %1: %2").arg(target, SystemUtilities::SystemErrorText(r));
                else
                    r = archive.extract(i, target, &error);
                if (r == 0) {
                    if (!(flags & ExtractDoNotLog))
                        job.logFile(target);
                    quint32 ms = 0;
                    quint32 ls = 0;
                    if (haveBom && ListedVersion(bom, fileNamePart(target), &ms, &ls))
                        versionsOf(job).record(target, ms, ls);
                    if (extractedAny)
                        *extractedAny = true;
                } else {
                    job.lastArchiveError = r;
                    fail(entry.name, error);
                    job.currentItem = entry.name;
                }
            }
        }
        if (sink)
            sink->OnInstallEvent(ItemDone);
        ++job.position;
    }
    return 0;
}
