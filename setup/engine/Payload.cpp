/*
 * Loads a payload archive whole into memory, tests it from its directory to its checksums and then
 * writes its entries to disk one by one. UnreadableArchives and PathsTooLong write nothing, the
 * second working from the contents the first gathers; ExtractZipResource reads and verifies the
 * archive again before it writes. ZipArchive feeds minizip from its own byte array and keeps the
 * entries and their directory places in two lists with the same index. Which files are replaced
 * depends on the bill of materials and the versions recorded in the program folder.
 */
#include "setup/engine/Payload.h"

#include "base/qt/AtomicFileReplacer.h"
#include "setup/engine/InstallJob.h"
#include "setup/engine/PathComponents.h"
#include "setup/engine/SetupStrings.h"
#include "setup/engine/SystemUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

bool PayloadSource::read(const QString& name, QByteArray* bytes, QString* error) const
{
    QFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = LoadResString(IdsArchiveCannotRead).arg(file.fileName(), file.errorString());
        return false;
    }
    *bytes = file.readAll();
    // readAll returns whatever it got and signals no failure itself, so the file's error state is
    // tested afterwards. On this failure bytes may already hold a part of the file; callers must
    // go by the result.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = LoadResString(IdsArchiveCannotRead).arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

QString SingleEntryOf(const QString& archiveName)
{
    if (archiveName == PayloadNames::program())
        return PayloadNames::programFile();
    if (archiveName == PayloadNames::uninstaller())
        return PayloadNames::uninstallerFile();
    if (archiveName == PayloadNames::tallyhub())
        return PayloadNames::tallyhubFile();
    // An empty name means that the archive has no one entry it must contain.
    return QString();
}

// Goes on after a bad archive so that one run names them all, with at most one fault for each.
// Only archives that pass every test are put into unpacked, which may be null.
QList<ArchiveFault> UnreadableArchives(const PayloadSource& payload, const QStringList& names,
                                       QMap<QString, ArchiveContent>* unpacked)
{
    QList<ArchiveFault> faults;
    for (const QString& name : names) {
        QByteArray bytes;
        QString error;
        if (!payload.read(name, &bytes, &error)) {
            faults.append({name, error});
            continue;
        }
        const QString path = payload.folder() + QLatin1Char('/') + name;
        // A cut or overwritten archive loses its directory at the end first;
        // damage inside shows only when every entry is unpacked, which is
        // done here, before anything is written.
        ZipArchive archive(std::move(bytes));
        QString reason;
        if (!archive.isOpen()) {
            faults.append({name, LoadResString(IdsArchiveNotReadable).arg(path)});
        } else if (archive.count() == 0) {
            faults.append({name, LoadResString(IdsArchiveEmpty).arg(path)});
        } else if (!archive.verify(path, &reason)) {
            faults.append({name, reason});
        } else {
            const QString single = SingleEntryOf(name);
            // Starts out true for an archive with no required entry, so the loop can only turn it
            // from false to true for the others.
            bool found = single.isEmpty();
            ArchiveContent content;
            for (int i = 0; i < archive.count(); ++i) {
                found = found || archive.entry(i).name == single;
                // Counted in UTF-8 bytes, not characters, so a name with accented letters counts
                // for more than its length.
                content.nameBytes += quint64(archive.entry(i).name.toUtf8().size());
                content.files.append({archive.entry(i).name, archive.entry(i).uncompressedSize});
            }
            if (!found) {
                faults.append({name, LoadResString(IdsArchiveLacksEntry).arg(path, single)});
                continue;
            }
            // These are the declared sizes; verify has just unpacked every entry and found that
            // they match.
            content.bytes = archive.unpackedSize();
            content.entries = archive.count();
            if (unpacked)
                unpacked->insert(name, content);
        }
    }
    return faults;
}

QStringList PathsTooLong(const PayloadSource& payload, const QMap<QString, ArchiveContent>& contents,
                         const QList<QPair<QString, QString>>& destinations)
{
    QStringList lines;
    // The temporary beside a file is named ".<name>.lumetra-partial-XXXXXX",
    // its name shortened to what the file system takes.
    const int temporaryExtra = 1 + int(AtomicFileReplacer::temporaryMark().size()) + 6;
    for (const auto& destination : destinations) {
        const auto content = contents.constFind(destination.first);
        // An archive with a fault has no content here and is passed over; its fault is listed
        // elsewhere.
        if (content == contents.cend())
            continue;
        // The limits of the file system the folder is (or will be) on.
        QString existing = QDir::cleanPath(destination.second);
        // pathconf needs a path that exists, and the target folder may not yet. The walk goes up
        // to the nearest existing parent and ends at the root, whose parent is itself.
        while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
            existing = QFileInfo(existing).path();
        const long pathMax = ::pathconf(QFile::encodeName(existing).constData(), _PC_PATH_MAX);
        const long nameMax = ::pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
        // A path passed to the system holds its final NUL within PATH_MAX.
        const qint64 longest = (pathMax > 0 ? qint64(pathMax) : qint64(PATH_MAX)) - 1;
        // pathconf gives -1 both on failure and where there is no fixed limit; the usual limits
        // then stand in.
        const qint64 longestName = nameMax > 0 ? qint64(nameMax) : 255;
        for (const auto& file : content->files) {
            PathComponents joined(destination.second);
            joined.Append(file.first);
            const QString target = joined.ToString();
            const QByteArray bytes = QFile::encodeName(target);
            const qint64 name = qint64(QFile::encodeName(QFileInfo(target).fileName()).size());
            // Swaps the length of the file's name for that of its temporary, which is capped at
            // the name limit. With a limit of 255, a name of 250 bytes gets a temporary of 255, so
            // the temporary's path is 5 bytes longer than the target and decides whether the entry
            // fits.
            const qint64 temporary = bytes.size() - name + std::min<qint64>(name + temporaryExtra, longestName);
            if (std::max<qint64>(bytes.size(), temporary) > longest)
                lines.append(LoadResString(IdsEntryPathTooLong)
                                 .arg(file.first, payload.folder() + QLatin1Char('/') + destination.first, target)
                                 .arg(longest));
        }
    }
    return lines;
}

// minizip reads the archive through these callbacks, straight from memory.
struct ZipArchive::MemoryStream
{
    // Points into the ZipArchive that owns the stream; the bytes are not copied.
    const QByteArray* bytes = nullptr;
    qint64 position = 0;

    // The opaque pointer is the stream itself, so minizip hands it back as the stream argument of
    // the other callbacks.
    static voidpf open(voidpf opaque, const char*, int) { return opaque; }
    static uLong read(voidpf, voidpf stream, void* buffer, uLong size)
    {
        auto* self = static_cast<MemoryStream*>(stream);
        const qint64 left = self->bytes->size() - self->position;
        // Near the end fewer bytes than asked for are returned, and 0 at the end, which minizip
        // sees as a short read.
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
        // A position right at the end is allowed, one beyond it or before the start is refused and
        // leaves the old position. An origin other than current or end counts from 0.
        const qint64 target = base + qint64(offset);
        if (target < 0 || target > self->bytes->size())
            return -1;
        self->position = target;
        return 0;
    }
    // Nothing to release: the destructor of ZipArchive deletes the stream.
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }
};

// Opens the archive and reads its whole directory into m_entries and m_places. The zip handle is
// kept only if the directory is complete; otherwise it is closed and both lists are emptied, so
// there is no half-read archive.
ZipArchive::ZipArchive(QByteArray bytes)
    : m_bytes(std::move(bytes))
    , m_stream(new MemoryStream)
{
    // Set to the member, not to the parameter, which has been moved from. The object must stay at
    // its address for as long as minizip reads through this pointer.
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
    // The loop ends the same way at the last entry and at a damaged record; the count after it
    // tells the two apart.
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip), ++index) {
        unz_file_info info{};
        // minizip adds no NUL to a name that fills the buffer. The zeroed array is one byte longer
        // than the size passed, so the text is terminated in that case too.
        char name[4097] = {};
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        unz_file_pos place{};
        if (unzGetFilePos(zip, &place) != UNZ_OK)
            break;
        ZipEntry entry;
        entry.index = index;
        entry.name = QString::fromUtf8(name);
        const tm_unz& t = info.tmu_date;
        // minizip counts months from 0 and QDate from 1. ZIP times carry no zone, so they are
        // taken as local time.
        entry.modified = QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                                   QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)), Qt::LocalTime);
        // The upper attribute bits hold a Unix mode only when the entry was made on Unix, which
        // the ZIP format marks with 3 in the upper byte of the version.
        if ((info.version >> 8) == 3)
            entry.unixMode = quint32(info.external_fa >> 16);
        const quint32 type = entry.unixMode & S_IFMT;
        // Any one of three signs makes a folder: a trailing slash, the DOS folder attribute or the
        // Unix file type. It is tested first, so it wins over the other kinds. A mode without a
        // type is not treated as special.
        if (entry.name.endsWith(QLatin1Char('/')) || (info.external_fa & 0x10) || type == S_IFDIR)
            entry.kind = ZipEntryKind::Folder;
        else if (type == S_IFLNK)
            entry.kind = ZipEntryKind::Link;
        else if (type != 0 && type != S_IFREG)
            entry.kind = ZipEntryKind::Special;
        entry.uncompressedSize = info.uncompressed_size;
        entry.compressedSize = info.compressed_size;
        entry.crc = quint32(info.crc);
        entry.method = int(info.compression_method);
        entry.encrypted = (info.flag & 1) != 0;
        // The local header's offset, from the entry's directory record.
        const qint64 record = qint64(place.pos_in_zip_directory);
        // The fixed part of a directory record is 46 bytes and must lie inside the archive before
        // any field is read.
        if (record >= 0 && record + 46 <= m_bytes.size()) {
            auto byteAt = [&](qint64 at) { return quint32(quint8(m_bytes.at(int(at)))); };
            // ZIP numbers are little-endian. The bytes go through quint8 first, as a negative char
            // would otherwise fill the upper bits.
            auto word = [&](qint64 at) { return byteAt(at) | byteAt(at + 1) << 8; };
            const quint64 header = quint64(word(record + 42)) | quint64(word(record + 44)) << 16;
            const quint32 packed = word(record + 20) | word(record + 22) << 16;
            const quint32 unpacked = word(record + 24) | word(record + 26) << 16;
            // A field with all bits set says that the real value is in a Zip64 extra field. These
            // 32-bit fields are read from the record itself, and verify refuses such an entry.
            entry.zip64 = packed == 0xFFFFFFFFu || unpacked == 0xFFFFFFFFu || header == 0xFFFFFFFFu;
            // Looks at the raw name because the conversion to QString above stops at the first NUL
            // and would hide what follows.
            entry.nameHasNul = m_bytes.mid(int(record + 46), int(word(record + 28))).contains('\0');
            entry.headerOffset = header;
            // The data follow the 30 fixed bytes of the local header, its name and its extra
            // field, whose lengths come from that header. A header at 100 with a name of 8, no
            // extra field and 50 packed bytes gives 100 + 30 + 8 + 0 + 50 = 188. A header that
            // does not fit gets an end one past the archive, which verify refuses.
            if (qint64(header) + 30 <= m_bytes.size())
                entry.dataEnd =
                    header + 30 + word(qint64(header) + 26) + word(qint64(header) + 28) + entry.compressedSize;
            else
                entry.dataEnd = quint64(m_bytes.size()) + 1;
        }
        // Appended together with the entry: openEntry uses the same index for both lists.
        m_places.append({quint64(place.pos_in_zip_directory), quint64(place.num_of_file)});
        m_entries.append(entry);
    }
    // A directory that lists fewer entries than its end record counts is
    // damaged, and so is one with more records than the end record counts:
    // the records must end where the end record says the directory does.
    if (uLong(m_entries.size()) != global.number_entry || !directoryEndsWhereItSays()) {
        // From here the object counts as not opened, the same as when minizip refuses the bytes.
        unzClose(zip);
        m_zip = nullptr;
        m_entries.clear();
        m_places.clear();
    }
}

// Walks the directory records on its own, without minizip, and compares where they end and how
// many there are with the end record. It needs m_entries already filled.
bool ZipArchive::directoryEndsWhereItSays()
{
    auto byteAt = [&](qint64 at) { return quint32(quint8(m_bytes.at(int(at)))); };
    auto word = [&](qint64 at) { return byteAt(at) | byteAt(at + 1) << 8; };
    auto dword = [&](qint64 at) { return word(at) | word(at + 2) << 16; };
    // The end record, as minizip finds it: the last signature in the tail.
    const qint64 size = m_bytes.size();
    qint64 end = -1;
    // The end record has 22 fixed bytes and a comment of at most 65535, which bounds the search.
    // In an archive of 1000 bytes without a comment it is found at 978, on the first try.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
        if (dword(at) == 0x06054B50u) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    const quint32 directorySize = dword(end + 12);
    const quint32 directoryStart = dword(end + 16);
    // A Zip64 end locator right before the end record: minizip reads the
    // directory from the Zip64 record, whatever the classic one says.
    if ((end >= 20 && dword(end - 20) == 0x07064B50u) || directorySize == 0xFFFFFFFFu ||
        directoryStart == 0xFFFFFFFFu || word(end + 8) == 0xFFFFu || word(end + 10) == 0xFFFFu) {
        // Answering true keeps the archive open, so that verify can give Zip64 as the reason
        // instead of a general "not readable".
        m_zip64Directory = true;
        return true; // refused by verify, by its name
    }
    // Added in 64 bits, since the sum of two 32-bit values could wrap to a small number and pass
    // the test below.
    const qint64 directoryEnd = qint64(directoryStart) + qint64(directorySize);
    if (directoryEnd > end)
        return false;
    qint64 at = directoryStart;
    int records = 0;
    // Each step skips the 46 fixed bytes and the name, extra field and comment. A directory at 500
    // of 120 bytes, with two records that have only names of 8 and 20 bytes, goes 500, 554, 620
    // and so ends exactly at its declared end.
    while (at + 46 <= directoryEnd && dword(at) == 0x02014B50u) {
        at += 46 + word(at + 28) + word(at + 30) + word(at + 32);
        ++records;
    }
    return at == directoryEnd && records == m_entries.size();
}

ZipArchive::~ZipArchive()
{
    // Must come before the delete: unzClose still calls the close callback with this stream.
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
    delete m_stream;
}

// Accepts only relative names with "/" between non-empty parts. Backslashes are refused because
// PathComponents splits at them too: "a\..\b" is a single part here but would become three names
// in the target path.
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

namespace {

// Shared by all archives of the process and raised by each openEntry; atomic, so archives may be
// read on several threads without losing a count.
std::atomic<quint64> g_directoryMoves{0};

} // namespace

quint64 ZipArchive::directoryMoves()
{
    return g_directoryMoves.load();
}

// Moves to entry i and opens it for reading. The archive must be open and i in range. After UNZ_OK
// the caller has to close the entry on every way out, as verify and extract do.
int ZipArchive::openEntry(int i)
{
    auto* zip = static_cast<unzFile>(m_zip);
    // The entry's place was kept when the archive was opened: one step,
    // however many entries come before it.
    unz_file_pos place{uLong(m_places.at(i).first), uLong(m_places.at(i).second)};
    ++g_directoryMoves;
    const int r = unzGoToFilePos(zip, &place);
    return r == UNZ_OK ? unzOpenCurrentFile(zip) : r;
}

quint64 ZipArchive::unpackedSize() const
{
    quint64 total = 0;
    for (const ZipEntry& e : m_entries)
        total += e.uncompressedSize;
    return total;
}

// Runs the tests that need only the directory first and unpacks the data last, so a bad name or an
// absurd size is refused without unpacking anything. It stops at the first fault and puts its text
// in reason, which must not be null. Callers test isOpen first: without a zip handle the result is
// false and reason is left as it was.
bool ZipArchive::verify(const QString& archiveName, QString* reason)
{
    auto* zip = static_cast<unzFile>(m_zip);
    if (!zip)
        return false;
    QSet<QString> files;
    QSet<QString> folders;
    QList<QPair<quint64, quint64>> spans;
    quint64 totalPacked = 0;
    quint64 totalUnpacked = 0;
    if (m_zip64Directory) {
        *reason = LoadResString(IdsArchiveZip64).arg(archiveName);
        return false;
    }
    for (const ZipEntry& e : m_entries) {
        if (e.zip64) {
            *reason = LoadResString(IdsEntryZip64).arg(e.name, archiveName);
            return false;
        }
        if (e.nameHasNul) {
            *reason = LoadResString(IdsEntryNulInName).arg(e.name, archiveName);
            return false;
        }
        // A folder's name ends in "/" and would fail the name test; it is let through here so that
        // the next test names the real reason.
        if (!isSafeEntryName(e.name) && e.kind != ZipEntryKind::Folder) {
            *reason = LoadResString(IdsEntryUnsafeName).arg(e.name, archiveName);
            return false;
        }
        // Folder entries are refused as well as links and devices. Extraction does not need them,
        // since it creates the folder of each target from the file's path.
        if (e.kind != ZipEntryKind::File) {
            *reason = LoadResString(IdsEntryNotAFile).arg(e.name, archiveName);
            return false;
        }
        // The file system refuses a longer name part only when it is written.
        for (const QString& part : e.name.split(QLatin1Char('/'))) {
            if (QFile::encodeName(part).size() > 255) {
                *reason = LoadResString(IdsEntryNameTooLong).arg(e.name, archiveName);
                return false;
            }
        }
        // "a" and "a/b" cannot both be written, nor "a" twice.
        const QStringList parts = e.name.split(QLatin1Char('/'));
        QString parent;
        // Catches the same name twice, and a file named like a folder that an earlier entry lies
        // in: "a" after "a/b".
        bool clash = files.contains(e.name) || folders.contains(e.name);
        // Covers the opposite order. For "a/b/c" it tries "a" and "a/b" against the files seen so
        // far and records both as folders; the last part is the file itself and is left out.
        for (int k = 0; k + 1 < parts.size() && !clash; ++k) {
            parent += (k ? QStringLiteral("/") : QString()) + parts.at(k);
            clash = files.contains(parent);
            folders.insert(parent);
        }
        if (clash) {
            *reason = LoadResString(IdsEntryTwice).arg(e.name, archiveName);
            return false;
        }
        files.insert(e.name);
        if (e.encrypted || (e.method != 0 && e.method != Z_DEFLATED)) {
            *reason = LoadResString(IdsEntryStoredUnknown).arg(e.name, archiveName);
            return false;
        }
        // Deflate packs a real file's data a few times smaller at most; far
        // more is a crafted archive meant to fill the disk.
        if (e.uncompressedSize > (quint64(1) << 20) && e.uncompressedSize / 200 > e.compressedSize) {
            *reason =
                LoadResString(IdsEntryTooLarge).arg(e.name, archiveName).arg(e.uncompressedSize).arg(e.compressedSize);
            // For 10 MiB declared, 10485760 / 200 is 52428, so fewer packed bytes than that are
            // refused. Entries that declare 1 MiB or less are not held to this ratio.
            return false;
        }
        // Also catches the end value the constructor sets when the local header lies outside the
        // archive. unpacksToStreamEnd relies on this test, since it reads the packed bytes without
        // a bounds check.
        if (e.dataEnd > quint64(m_bytes.size())) {
            *reason = LoadResString(IdsEntryCannotUnpack).arg(e.name, archiveName);
            return false;
        }
        spans.append({e.headerOffset, e.dataEnd});
        totalPacked += e.compressedSize;
        totalUnpacked += e.uncompressedSize;
    }
    // Entries whose data overlap make a small archive unpack to far more
    // than it holds.
    std::sort(spans.begin(), spans.end());
    // Once sorted by start, any overlap shows between two neighbours. Spans 0 to 188 and 188 to
    // 300 only touch and pass; 0 to 188 and 150 to 300 overlap.
    for (int k = 1; k < spans.size(); ++k) {
        if (spans.at(k).first < spans.at(k - 1).second) {
            // The sorted spans no longer follow the entries, so the one to name is found by its
            // header offset.
            for (const ZipEntry& e : m_entries) {
                if (e.headerOffset == spans.at(k).first) {
                    *reason = LoadResString(IdsEntryOverlaps).arg(e.name, archiveName);
                    break;
                }
            }
            return false;
        }
    }
    // The same rule for the whole archive: many entries just under the
    // limit fill the disk as well.
    if (totalUnpacked > (quint64(1) << 20) && totalUnpacked / 200 > totalPacked) {
        *reason = LoadResString(IdsArchiveTooLarge).arg(archiveName).arg(totalUnpacked).arg(totalPacked);
        return false;
    }
    // Every entry unpacked to nowhere: its size and checksum are known
    // before any file is written.
    std::vector<char> buffer(65536);
    for (int i = 0; i < m_entries.size(); ++i) {
        const ZipEntry& e = m_entries.at(i);
        if (openEntry(i) != UNZ_OK) {
            *reason = LoadResString(IdsEntryCannotUnpack).arg(e.name, archiveName);
            return false;
        }
        quint64 size = 0;
        int n = 0;
        // Ends at the end of the data, on an error, or as soon as more than the declared size has
        // come out.
        while ((n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0 && size <= e.uncompressedSize)
            size += quint64(n);
        // minizip reports a wrong checksum only when the entry is closed, so this result is kept
        // and judged after the read error and the size.
        const int closed = unzCloseCurrentFile(zip);
        if (n < 0) {
            *reason = LoadResString(IdsEntryCannotUnpack).arg(e.name, archiveName);
            return false;
        }
        if (size != e.uncompressedSize) {
            *reason = LoadResString(IdsEntryWrongSize).arg(e.name, archiveName).arg(size).arg(e.uncompressedSize);
            return false;
        }
        if (closed == UNZ_CRCERROR) {
            *reason = LoadResString(IdsEntryChecksum).arg(e.name, archiveName);
            return false;
        }
        if (closed != UNZ_OK) {
            *reason = LoadResString(IdsEntryCannotUnpack).arg(e.name, archiveName);
            return false;
        }
        // minizip stops at the declared size: a stream that goes on past it
        // (and a checksum of its first part) would install a cut file.
        quint64 streamSize = 0;
        // A second pass over the same packed data, this time with zlib alone.
        if (!unpacksToStreamEnd(e, &streamSize)) {
            *reason = LoadResString(IdsEntryCannotUnpack).arg(e.name, archiveName);
            return false;
        }
        if (streamSize != e.uncompressedSize) {
            *reason = LoadResString(IdsEntryWrongSize).arg(e.name, archiveName).arg(streamSize).arg(e.uncompressedSize);
            return false;
        }
    }
    return true;
}

// Inflates the entry straight from the archive's bytes and counts what comes out. True means that
// size can be compared with the declared one; false means that the stream is damaged or breaks
// off.
bool ZipArchive::unpacksToStreamEnd(const ZipEntry& e, quint64* size) const
{
    const quint64 start = e.dataEnd - e.compressedSize;
    // Stored data has no end mark of its own: its packed size is its size.
    if (e.method == 0) {
        *size = e.compressedSize;
        return true;
    }
    z_stream stream{};
    // Negative window bits select raw deflate data, as a ZIP holds it, without zlib's header and
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    // zlib's input pointer may be declared without const, but inflate does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + start));
    stream.avail_in = uInt(e.compressedSize);
    std::vector<Bytef> buffer(65536);
    quint64 total = 0;
    int r = Z_OK;
    // Counted past the declared size only as far as it shows the fault.
    while (r == Z_OK && total <= e.uncompressedSize) {
        // The output is only counted, so the same buffer is filled again each time.
        stream.next_out = buffer.data();
        stream.avail_out = uInt(buffer.size());
        r = inflate(&stream, Z_NO_FLUSH);
        total += buffer.size() - stream.avail_out;
        if (r == Z_BUF_ERROR && stream.avail_in == 0)
            break; // the packed data ends before the stream does
    }
    inflateEnd(&stream);
    *size = total;
    // Too much output is a success here, so that verify reports the wrong size with its numbers.
    // With 10 bytes declared and 70000 in the stream, the first round yields 65536, the loop ends
    // and 65536 is reported.
    return r == Z_STREAM_END || total > e.uncompressedSize;
}

// Unpacks entry i into a temporary beside path and puts it in place only after size and checksum
// have been tested. The result is 0, a negative minizip code or a positive errno value; error,
// which must not be null, is set for each failure. archiveName is used in messages only.
int ZipArchive::extract(int i, const QString& path, QString* error, const QString& archiveName)
{
    auto* zip = static_cast<unzFile>(m_zip);
    const ZipEntry& e = m_entries.at(i);
    const QString archive = archiveName.isEmpty() ? QStringLiteral("the archive") : archiveName;
    const int r = openEntry(i);
    if (r != UNZ_OK) {
        *error = LoadResString(IdsEntryCannotUnpack).arg(e.name, archive);
        return r;
    }
    AtomicFileReplacer out(path);
    if (!out.open()) {
        unzCloseCurrentFile(zip);
        *error = SystemUtilities::CannotWriteText(path, out);
        // Some failures of the writer carry no system error; the substitute keeps the result from
        // being 0, which would mean success.
        return out.systemError() ? out.systemError() : EACCES;
    }
    std::vector<char> buffer(65536);
    int n = 0;
    quint64 written = 0;
    while ((n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0) {
        // Never more than the entry declares: the free-space check counted that.
        if (written + quint64(n) > e.uncompressedSize)
            break;
        // Asked once per block of at most 64 KiB, so that a large file does not hold up a stop.
        if (SystemUtilities::StopSignal() != 0) {
            // The temporary goes with the writer; the old file stays.
            unzCloseCurrentFile(zip);
            *error = LoadResString(IdsStoppedBySignal).arg(SystemUtilities::StopSignal());
            return EINTR;
        }
        if (!out.write(buffer.data(), n)) {
            unzCloseCurrentFile(zip);
            *error = SystemUtilities::CannotWriteText(path, out);
            return out.systemError() ? out.systemError() : EIO;
        }
        written += quint64(n);
    }
    // The entry is closed before the results are judged, as the checksum verdict comes from
    // closing.
    int closed = unzCloseCurrentFile(zip);
    if (n < 0) {
        *error = LoadResString(IdsEntryCannotUnpack).arg(e.name, archive);
        return n;
    }
    // minizip checks the CRC only of an entry read to its full size: damaged
    // data that ends the compressed stream early would pass as a short file.
    if (n > 0 || written != e.uncompressedSize) {
        *error = LoadResString(IdsEntryWrongSize)
                     .arg(e.name, archive)
                     .arg(written + quint64(std::max(n, 0)))
                     .arg(e.uncompressedSize);
        // An entry that declares 1000 bytes but ends after 600 arrives here with n at 0 and
        // written at 600, and the message gives both sizes.
        return UNZ_BADZIPFILE;
    }
    if (closed != UNZ_OK) {
        *error = LoadResString(closed == UNZ_CRCERROR ? IdsEntryChecksum : IdsEntryCannotUnpack).arg(e.name, archive);
        return closed;
    }
    // Up to this point path has not been touched; a return before it leaves the earlier file as it
    // was.
    if (!out.commit()) {
        *error = SystemUtilities::CannotWriteText(path, out);
        return out.systemError() ? out.systemError() : EIO;
    }
    // Programs keep their execute bits; everything else is a plain data file.
    const QByteArray name = QFile::encodeName(path);
    ::chmod(name.constData(), (e.unixMode & 0111) ? 0755 : 0644);
    // ShouldOverwrite compares this time with the entry's for files without a listed version. With
    // the entry's own time set, a later run replaces the file again, while a file changed since
    // then is newer and stays.
    const qint64 when = e.modified.toSecsSinceEpoch();
    utimbuf times{time_t(when), time_t(when)};
    ::utime(name.constData(), &times);
    return 0;
}

bool VersionStore::version(const QString& path, quint32* ms, quint32* ls) const
{
    // A record is two decimal numbers with a blank between, under the hex digits of the path's
    // UTF-8 bytes: "/a" is stored as "2f61". A path without a record gives an empty text, which
    // splits into one part and yields false.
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

bool VersionStore::record(const QString& path, quint32 ms, quint32 ls, QString* error)
{
    // Paths are stored hex-encoded: QSettings would read "/" as a group.
    // The store is written whole by the checked writer, as every record of
    // the setup is: a full disk leaves the old one.
    QMap<QString, QString> versions;
    {
        // The inner block closes this reader before the same file is replaced below.
        QSettings store(m_file, QSettings::IniFormat);
        store.beginGroup(QStringLiteral("versions"));
        for (const QString& key : store.childKeys())
            versions.insert(key, store.value(key).toString());
    }
    // An earlier record of the same path is replaced, so each path has one version.
    versions.insert(QString::fromLatin1(path.toUtf8().toHex()), QStringLiteral("%1 %2").arg(ms).arg(ls));
    // Hex digits, decimal numbers and a blank need no INI escaping, so the lines can be put
    // together by hand and still be read by QSettings.
    QByteArray bytes = "[versions]\n";
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        bytes += it.key().toLatin1() + '=' + it.value().toUtf8() + '\n';
    return SystemUtilities::WriteFileAtomically(m_file, bytes, error);
}

namespace {

QString fileNamePart(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the text is taken from 0 and returned whole.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The version listed for name in the bill of materials.
bool ListedVersion(const QByteArray& bom, const QString& name, quint32* ms, quint32* ls)
{
    const QByteArray key = name.toUtf8();
    const int at = bom.indexOf(key);
    if (at < 0)
        return false;
    // Skips the name and the one character after it; the numbers take up the rest of the line, or
    // of the file on a last line without a line break.
    int start = at + key.size() + 1;
    int end = bom.indexOf('\n', start);
    if (end < 0)
        end = bom.size();
    // "65536 3" gives ms 65536 and ls 3, and "-1" becomes 4294967295. Anything after the second
    // number is ignored, and with fewer than two the file counts as not listed.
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

// Decides by version for a file in the bill of materials and by modification time for any other.
// Without a readable bill every file is replaced.
bool ShouldOverwrite(const InstallJob& job, const QString& targetPath, const ZipEntry& entry)
{
    QByteArray bom;
    if (!job.payload.read(PayloadNames::billOfMaterials(), &bom))
        return true;
    quint32 listedMs = 0;
    quint32 listedLs = 0;
    if (!ListedVersion(bom, fileNamePart(targetPath), &listedMs, &listedLs)) {
        const QFileInfo existing(targetPath);
        // Only a file strictly newer than the entry is kept; one of the same time is replaced.
        return !(existing.exists() && existing.lastModified() > entry.modified);
    }
    quint32 ms = 0;
    quint32 ls = 0;
    // A file that is missing, or that has no recorded version, is written whatever the bill lists.
    if (!QFileInfo::exists(targetPath) || !versionsOf(job).version(targetPath, &ms, &ls))
        return true;
    // ms decides first and ls only when both are equal. Listed 2/0 replaces recorded 1/9, and
    // listed 1/4 does not replace 1/5.
    if (listedMs != ms)
        return listedMs > ms;
    // Equal versions are written again, so running the same setup once more restores a damaged
    // file.
    return listedLs >= ls;
}

// Non-zero means that the archive as a whole could not be used and nothing was written. A single
// entry that fails is reported and kept in the job's error fields, the loop goes on and the result
// is still 0, as it is after a stop; callers must look at the job for both.
int ExtractZipResource(const QString& resourceName, IInstallProgressEventSink* sink, InstallJob& job,
                       const QString& destFolder, bool* extractedAny, int flags)
{
    // Cleared before the first return, so the caller gets a definite value on failure too.
    if (extractedAny)
        *extractedAny = false;
    auto fail = [&](const QString& item, const QString& text) { job.reportFailure(sink, item, text); };
    QByteArray bytes;
    QString readError;
    if (!job.payload.read(resourceName, &bytes, &readError)) {
        fail(resourceName, readError);
        return ENOENT;
    }
    const QString archivePath = job.payload.folder() + QLatin1Char('/') + resourceName;
    ZipArchive archive(std::move(bytes));
    if (!archive.isOpen()) {
        fail(resourceName, LoadResString(IdsArchiveNotReadable).arg(archivePath));
        return ArchiveNotOpenable;
    }
    // Nothing of an archive with one bad entry is written.
    QString fault;
    if (!archive.verify(archivePath, &fault)) {
        job.lastArchiveError = EINVAL;
        fail(resourceName, fault);
        return ArchiveNotOpenable;
    }
    QByteArray bom;
    // The bill is optional: without it no versions are recorded.
    const bool haveBom = job.payload.read(PayloadNames::billOfMaterials(), &bom);
    for (int i = 0; i < archive.count() && !job.abort; ++i) {
        if (SystemUtilities::StopSignal() != 0) {
            job.abort = true;
            break;
        }
        if (sink)
            sink->OnInstallEvent(ItemStarted);
        const ZipEntry& entry = archive.entry(i);
        job.currentItem = entry.name;
        PathComponents joined(destFolder);
        joined.Append(entry.name);
        const QString target = joined.ToString();
        // The force flag skips the comparison of versions and times altogether.
        if ((flags & ExtractForceOverwrite) || ShouldOverwrite(job, target, entry)) {
            QString error;
            // r carries the first failure through the steps below: each runs only while it is 0,
            // so a later step cannot replace the error text.
            int r = CreateLoggedFolder(job, QFileInfo(target).path());
            if (r != 0)
                error = LoadResString(IdsCannotCreateFolder)
                            .arg(QFileInfo(target).path(), SystemUtilities::SystemErrorText(r));
            // Recorded before it is written, so that the uninstaller finds
            // whatever a broken-off run left.
            if (r == 0 && !(flags & ExtractDoNotLog) && !job.journalFile(target, &error))
                r = EIO;
            // An old file stays until the new one is whole and renamed over
            // it: a reinstall that fails midway keeps the earlier install.
            // A link is no file of ours: the new file takes its place.
            const QFileInfo existing(target);
            // Tested before exists(), which follows a link and would describe the file it points
            // to, or report nothing for a dangling one.
            if (r == 0 && existing.isSymLink()) {
                r = SystemUtilities::DeleteFileBounded(target);
                if (r != 0)
                    error = LoadResString(IdsCannotReplace).arg(target, SystemUtilities::SystemErrorText(r));
            } else if (r == 0 && existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner)) {
                // The writer refuses a read-only file, root or not.
                SystemUtilities::ClearReadOnly(target);
            }
            if (r == 0)
                r = archive.extract(i, target, &error, archivePath);
            // A stop during the unpacking ends the run without being reported as a failure of this
            // entry.
            if (r == EINTR && SystemUtilities::StopSignal() != 0) {
                job.abort = true;
                break;
            }
            if (r == 0) {
                if (!(flags & ExtractDoNotLog))
                    job.logFile(target);
                quint32 ms = 0;
                quint32 ls = 0;
                QString versionError;
                // The version is recorded only after the file is in place; recorded earlier, a
                // failed file would pass for the new version on the next run. If the record fails,
                // that is reported, but the file still counts as extracted.
                if (haveBom && ListedVersion(bom, fileNamePart(target), &ms, &ls) &&
                    !versionsOf(job).record(target, ms, ls, &versionError))
                    fail(entry.name, versionError);
                if (extractedAny)
                    *extractedAny = true;
            } else {
                job.lastArchiveError = r;
                // Keeps the first error that concerns the disk itself: no space, quota used up,
                // file too large or a read-only file system. Later failures are often only its
                // consequences.
                if (job.diskError == 0 && (r == ENOSPC || r == EDQUOT || r == EFBIG || r == EROFS))
                    job.diskError = r;
                fail(entry.name, error);
                job.currentItem = entry.name;
            }
        }
        // Skipped and failed entries are counted too, so the progress still reaches its full
        // count; only a stop leaves the loop before this point.
        if (sink)
            sink->OnInstallEvent(ItemDone);
        ++job.position;
    }
    return 0;
}
