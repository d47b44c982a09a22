/*
 * Reads an Exif block into tables of tag values and writes those tables back as a new big-endian
 * block. Parsing runs in two passes: scanDirectory lists the entries whose values lie inside the
 * block, then decode turns the ones that fit a byte budget into QVariants. getTag and setTag work
 * on the main and Exif tables, while GPS values pass from parse to serialize. tagTypes is shared
 * by all three tables and keyed by tag number alone; serialize needs a type there to encode a
 * value.
 */
#include "imageio/JpegExif.h"

#include <cstdio>
#include <jpeglib.h>

#include <QString>
#include <QVariantList>

#include <algorithm>
#include <cstring>

namespace {

// The numbers are the type codes stored in the entries themselves, so they must not be renumbered.
enum FieldType : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
    kFloat = 11,
    kDouble = 12
};

// The two pointer tags hold directory offsets that layout() works out afresh, so stored values of
// them are not copied. The version is the one undefined-type value that is decoded and written.
constexpr uint16_t kExifPointer = 34665;
constexpr uint16_t kGpsPointer = 34853;
constexpr uint16_t kExifVersion = 36864;

// Tags whose values are offsets into the source block. They are not rebased
// when the block is laid out anew, so they would point into unrelated bytes.
bool isUnrebasedOffsetTag(uint16_t tag)
{
    switch (tag) {
    case 273:
    case 279:
    case 330:
    case 513:
    case 514:
    case 40965: return true;
    default: return false;
    }
}

// Decides which table getTag and setTag use: a listed tag lives in mainTags, any other in
// exifTags. Parsing does not consult it and files an entry under the directory it was found in.
const uint16_t kMainDirectoryTags[] = {256, 257, 258, 259, 262, 270, 271, 272, 273, 274, 277, 278, 279, 282, 283,
                                       284, 296, 301, 305, 306, 315, 318, 319, 513, 514, 529, 530, 531, 532, 33432};

// Bytes per single value; 0 marks a type this code does not know.
int typeSize(uint16_t type)
{
    switch (type) {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined: return 1;
    case kShort:
    case kSShort: return 2;
    case kLong:
    case kSLong:
    case kFloat: return 4;
    case kRational:
    case kSRational:
    case kDouble: return 8;
    default: return 0;
    }
}

// Reads numbers in the block's own byte order. It checks no bounds, so callers must first show
// that the bytes lie inside the block. The bytes 01 12 read as 0x0112 (274) in big-endian order
// and as 0x1201 in little-endian order.
struct Reader
{
    const unsigned char* p;
    bool bigEndian;
    uint16_t u16(uint64_t at) const
    {
        return bigEndian ? uint16_t(p[at] << 8 | p[at + 1]) : uint16_t(p[at + 1] << 8 | p[at]);
    }
    uint32_t u32(uint64_t at) const
    {
        // Each high byte is widened before its shift; as a plain int, a byte of 0x80 or more
        // shifted by 24 would run into the sign bit.
        return bigEndian ? uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3]
                         : uint32_t(p[at + 3]) << 24 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 1]) << 8 | p[at];
    }
};

struct Entry
{
    uint16_t tag;
    uint16_t type;
    // Counts values, not bytes: one rational has count 1 and 8 bytes.
    uint32_t count;
    QByteArray bytes; // big-endian value bytes
};

void put16(QByteArray& b, uint32_t v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}
void put32(QByteArray& b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

// The value bytes of one tag in big-endian order; false when the value does
// not have the form its type needs (such tags are left out).
bool encode(uint16_t tag, uint16_t type, const QVariant& value, Entry& e)
{
    e.tag = tag;
    e.type = type;
    e.bytes.clear();
    const QVariantList list = value.toList();
    switch (type) {
    case kByte:
    case kSByte:
        if (value.type() != QVariant::ByteArray)
            return false;
        e.bytes = value.toByteArray();
        e.count = uint32_t(e.bytes.size());
        break;
    case kAscii: {
        if (value.type() != QVariant::String)
            return false;
        // Text decoded from a file still carries its closing NUL, so one is added only where it is
        // missing; otherwise the text would grow by a byte with each read and write.
        e.bytes = value.toString().toLatin1();
        if (e.bytes.isEmpty() || !e.bytes.endsWith('\0'))
            e.bytes.append('\0');
        e.count = uint32_t(e.bytes.size());
        break;
    }
    case kShort:
    case kSShort:
        if (value.type() != QVariant::List)
            return false;
        for (const QVariant& v : list)
            put16(e.bytes, uint16_t(v.toInt()));
        e.count = uint32_t(list.size());
        break;
    case kLong:
    case kSLong:
        if (value.type() != QVariant::List)
            return false;
        // Going through 64 bits keeps both negative values and unsigned ones above 2^31: -1
        // becomes FFFFFFFF and 4000000000 keeps its bits.
        for (const QVariant& v : list)
            put32(e.bytes, uint32_t(v.toLongLong()));
        e.count = uint32_t(list.size());
        break;
    case kRational:
    case kSRational:
        if (value.type() != QVariant::List)
            return false;
        for (const QVariant& v : list) {
            const QVariantList pair = v.toList();
            if (pair.size() != 2)
                return false;
            put32(e.bytes, uint32_t(pair[0].toLongLong()));
            put32(e.bytes, uint32_t(pair[1].toLongLong()));
        }
        e.count = uint32_t(list.size());
        break;
    case kUndefined:
        // The size must be exactly 4, as count is set to 4 and the value then sits inside the
        // entry.
        if (tag != kExifVersion || value.toByteArray().size() != 4)
            return false;
        e.bytes = value.toByteArray();
        e.count = 4;
        break;
    case kFloat: {
        bool ok = false;
        const float f = value.toFloat(&ok);
        if (!ok)
            return false;
        uint32_t bits;
        // Copies the bit pattern rather than converting the number, so 1.0 is written as 3F 80 00
        // 00.
        std::memcpy(&bits, &f, 4);
        put32(e.bytes, bits);
        e.count = 1;
        break;
    }
    case kDouble: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return false;
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // High word first, which with put32 gives all eight bytes in big-endian order.
        put32(e.bytes, uint32_t(bits >> 32));
        put32(e.bytes, uint32_t(bits));
        e.count = 1;
        break;
    }
    default: return false;
    }
    // An empty list or byte array ends here with count 0 and is left out, since scanDirectory
    // would skip such an entry anyway.
    return e.count > 0;
}

// One directory written at `start` (offset from the TIFF header): entries,
// a zero link and its data area. Pointer entries are written with 0 and
// their positions returned for patching.
QByteArray layoutDirectory(const std::vector<Entry>& entries, uint32_t start, std::map<uint16_t, int>& pointerPos)
{
    QByteArray dir, data;
    // Values too long for their entry follow the entry table. With start 8 and two entries the
    // data begins at 8 + 2 + 24 + 4 = 38; a 5-byte value there is padded to 6, so the next one
    // lands at 44. The sum is even whenever start is even.
    const uint32_t dataStart = start + 2 + 12 * uint32_t(entries.size()) + 4;
    put16(dir, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        put16(dir, e.tag);
        put16(dir, e.type);
        put32(dir, e.count);
        if (e.tag == kExifPointer || e.tag == kGpsPointer) {
            // The position counts from the start of this directory, not from the TIFF header; the
            // caller adds the directory's own offset.
            pointerPos[e.tag] = dir.size();
            put32(dir, 0);
        } else if (e.bytes.size() <= 4) {
            // Short values sit at the front of the field with zeros behind: a SHORT of 1 becomes
            // 00 01 00 00.
            QByteArray inlineValue = e.bytes;
            inlineValue.append(QByteArray(4 - inlineValue.size(), '\0'));
            dir.append(inlineValue);
        } else {
            put32(dir, dataStart + uint32_t(data.size()));
            data.append(e.bytes);
            // Word alignment: TIFF readers expect even value offsets.
            if (data.size() % 2)
                data.append('\0');
        }
    }
    // A zero link ends the chain, so a reader looks for no further directory.
    put32(dir, 0);
    return dir + data;
}

constexpr size_t kEntryBytes = 12;
// Entry count and next-directory link.
constexpr size_t kDirectoryBytes = 2 + 4;

// What one entry adds to its directory as layoutDirectory writes it: the
// entry, and a value that does not fit in it padded to an even size.
size_t entryBytes(const Entry& e)
{
    // These rules must stay in step with layoutDirectory, because serialize trims by this figure
    // without laying the block out. A 4-byte value costs 12 bytes, a 5-byte one 12 + 5 + 1 = 18.
    const bool pointer = e.tag == kExifPointer || e.tag == kGpsPointer;
    const size_t value = pointer || e.bytes.size() <= 4 ? 0 : size_t(e.bytes.size());
    return kEntryBytes + value + value % 2;
}

// The size of the payload layout() makes of these directories.
size_t blockBytes(const std::vector<Entry> dirs[3])
{
    // The Exif prefix is 6 bytes, the TIFF header 8 and IFD0 is written even when empty, so the
    // least size is 20. Entries with 2-byte and 5-byte values in IFD0 add 12 + 18, giving 50; an
    // Exif directory with one rational adds 18 + 20, giving 88.
    size_t bytes = 6 + 8 + kDirectoryBytes;
    for (int d = 0; d < 3; ++d) {
        if (d > 0 && dirs[d].empty())
            continue;
        if (d > 0)
            bytes += kDirectoryBytes + kEntryBytes; // and its pointer in IFD0
        for (const Entry& e : dirs[d])
            bytes += entryBytes(e);
    }
    return bytes;
}

} // namespace

JpegExif::JpegExif() = default;

// Takes the last APP1 marker that begins with "Exif"; the length is tested before the comparison
// reads four bytes. A null list leaves the object empty.
JpegExif::JpegExif(const jpeg_marker_struct* markers)
{
    const jpeg_marker_struct* chosen = nullptr;
    for (const jpeg_marker_struct* m = markers; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data && m->data_length >= 4 && std::memcmp(m->data, "Exif", 4) == 0)
            chosen = m;
    }
    // fromRawData copies nothing, so the marker memory must last through parse. It may go
    // afterwards, since the decoded values hold their own copies.
    if (chosen)
        parse(QByteArray::fromRawData(reinterpret_cast<const char*>(chosen->data), int(chosen->data_length)));
}

// A payload without the "Exif" prefix is ignored and leaves the tables empty.
JpegExif::JpegExif(const QByteArray& payload)
{
    if (payload.size() >= 4 && payload.startsWith("Exif"))
        parse(payload);
}

bool JpegExif::isMainDirectoryTag(uint16_t tag)
{
    return std::find(std::begin(kMainDirectoryTags), std::end(kMainDirectoryTags), tag) != std::end(kMainDirectoryTags);
}

// An entry whose value lies inside the block: what it costs to keep and
// where to decode it from.
struct JpegExif::Candidate
{
    // The table the value goes to, owned by the JpegExif object that is parsing.
    std::map<uint16_t, QVariant>* table;
    uint16_t tag;
    uint16_t type;
    uint64_t count;
    uint64_t field;   // the entry's value field
    uint64_t valueAt; // the value: the field itself, or the offset it holds
    uint64_t cost;    // bytes of values the decoded entry holds
};

// Fills the tables from one block; a block that is too short or has no TIFF header leaves them
// untouched. Directories are scanned in the order main, Exif, GPS, because scanning the main one
// is what finds the offsets of the others.
void JpegExif::parse(const QByteArray& data)
{
    if (data.size() < 32)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    int basePos = -1;
    bool bigEndian = false;
    // The header normally follows the six bytes "Exif\0\0" at index 6; the search accepts a start
    // at any of the first 16 positions.
    for (int i = 0; i < 16 && i + 4 <= data.size(); ++i) {
        if (std::memcmp(bytes + i, "II\x2a\x00", 4) == 0) {
            basePos = i;
            break;
        }
        if (std::memcmp(bytes + i, "MM\x00\x2a", 4) == 0) {
            basePos = i;
            bigEndian = true;
            break;
        }
    }
    if (basePos < 0)
        return;
    // Offsets in the block count from the TIFF header, so base and blockSize both start there and
    // not at the "Exif" prefix.
    const unsigned char* base = bytes + basePos;
    const uint64_t blockSize = uint64_t(data.size() - basePos);
    if (blockSize < 8)
        return;
    Reader r{base, bigEndian};
    std::vector<Candidate> candidates;
    // Bytes 4 to 7 of the header hold the offset of the first directory.
    scanDirectory(base, blockSize, r.u32(4), bigEndian, mainTags, candidates);
    // Set by the scan above as a side effect; zero means there is no directory to follow.
    if (exifDirectoryOffset != 0)
        scanDirectory(base, blockSize, exifDirectoryOffset, bigEndian, exifTags, candidates);
    if (gpsDirectoryOffset != 0)
        scanDirectory(base, blockSize, gpsDirectoryOffset, bigEndian, gpsTags, candidates);

    // Entries may point at the same bytes, so their values could claim the
    // block many times over; the values kept hold no more bytes than the
    // block has. A photograph's values lie side by side and all fit; of a
    // block that lies, the smallest values (the photograph's own) are kept.
    std::vector<size_t> bySize(candidates.size());
    for (size_t i = 0; i < bySize.size(); ++i)
        bySize[i] = i;
    // Sorts indices and leaves the candidates in scan order, which decides between duplicates when
    // they are decoded. The stable sort lets the earlier of two equal costs claim the budget
    // first.
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&candidates](size_t a, size_t b) { return candidates[a].cost < candidates[b].cost; });
    std::vector<bool> kept(candidates.size(), false);
    uint64_t budget = blockSize;
    for (size_t i : bySize) {
        // Costs only rise from here, so nothing later can fit either. With a block of 100 bytes
        // and costs 60, 10 and 50, the values of 10 and 50 are kept, 40 bytes remain and the 60 is
        // left out.
        if (candidates[i].cost > budget)
            break;
        budget -= candidates[i].cost;
        kept[i] = true;
    }
    // Runs in scan order, not by size: decode keeps the first value stored for a tag, so the
    // earliest kept duplicate wins.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (kept[i])
            decode(base, bigEndian, candidates[i]);

    // Interoperability directory: only its index (tag 1, ASCII) is looked at.
    auto pointer = exifTags.find(40965);
    if (pointer != exifTags.end()) {
        // A value that is not a list, or an empty one, yields 0 here and so counts as no
        // directory.
        const uint64_t offset = pointer->second.toList().value(0).toUInt();
        if (offset != 0 && offset + 2 <= blockSize) {
            const uint64_t n = r.u16(offset);
            // The bound is tested per entry, so a directory cut short is still searched as far as
            // its whole entries reach.
            for (uint64_t i = 0; i < n && offset + 2 + (i + 1) * 12 <= blockSize; ++i) {
                const uint64_t at = offset + 2 + i * 12;
                const uint32_t count = r.u32(at + 4);
                // At most four characters fit in the entry itself, so the text is read from the
                // field without following an offset.
                if (r.u16(at) == 1 && r.u16(at + 2) == kAscii && count >= 1 && count <= 4) {
                    QByteArray text(reinterpret_cast<const char*>(base + at + 8), int(count));
                    // Cuts at the first NUL: the four bytes "R98\0" give "R98".
                    interopIndex =
                        QString::fromLatin1(text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0')));
                    break;
                }
            }
        }
    }
}

// Lists the usable entries of one directory as candidates and notes the offsets of
// sub-directories. It decodes nothing, so no value is copied before parse has weighed all the
// costs together.
void JpegExif::scanDirectory(const unsigned char* base, uint64_t blockSize, uint64_t offset, bool bigEndian,
                             std::map<uint16_t, QVariant>& table, std::vector<Candidate>& candidates)
{
    Reader r{base, bigEndian};
    if (offset + 2 > blockSize)
        return;
    const uint64_t n = r.u16(offset);
    // A directory whose entries do not all fit is skipped whole. Two entries at offset 8 need 8 +
    // 2 + 24 = 34 bytes. The count has 16 bits, so the 64-bit sum cannot wrap.
    if (offset + 2 + n * 12 > blockSize)
        return;
    for (uint64_t i = 0; i < n; ++i) {
        // An entry is 12 bytes: tag at 0, type at 2, count at 4 and the value or its offset at 8.
        const uint64_t at = offset + 2 + i * 12;
        const uint16_t tag = r.u16(at);
        const uint16_t type = r.u16(at + 2);
        const uint64_t count = r.u32(at + 4);
        const uint64_t field = at + 8;
        const uint64_t valueOffset = r.u32(field);
        if (count == 0)
            continue;
        const int size = typeSize(type);
        // At cost 0 these sort first and are kept whatever the budget; decode then records their
        // type but stores no value.
        if (size == 0) {
            // Unknown types are recorded, never decoded.
            candidates.push_back({&table, tag, type, count, field, field, 0});
            continue;
        }
        bool inlineValue;
        // A value is inline when all of it fits the four-byte field: four bytes, two shorts or one
        // long. Rationals and doubles take 8 bytes each and so always lie at an offset.
        switch (type) {
        case kByte:
        case kSByte:
        case kAscii: inlineValue = count <= 4; break;
        case kShort:
        case kSShort: inlineValue = count <= 2; break;
        case kLong:
        case kSLong: inlineValue = count == 1; break;
        case kUndefined: inlineValue = count <= 4; break;
        case kFloat: inlineValue = true; break;
        default: inlineValue = false; break;
        }
        // A FLOAT field holds one value; more would lie at an offset this
        // reader does not follow.
        if (type == kFloat && count != 1)
            continue;
        uint64_t valueAt = field;
        if (!inlineValue) {
            // An offset of 0 would point at the TIFF header itself, so for these types it is taken
            // as no value.
            if ((type == kRational || type == kSRational || type == kDouble) && valueOffset == 0)
                continue;
            // All in 64 bits: count (up to 2^32) times 8 cannot wrap here.
            if (valueOffset + count * uint64_t(size) > blockSize)
                continue;
            valueAt = valueOffset;
        }
        // Undefined values are not kept, but for the EXIF version.
        uint64_t cost = count * uint64_t(size);
        if (type == kUndefined)
            cost = tag == kExifVersion && count == 4 ? 4 : 0;
        else if (type == kFloat)
            cost = 4;
        candidates.push_back({&table, tag, type, count, field, valueAt, cost});

        // Four bytes at valueAt can be read here: count is at least 1 and a value outside the
        // field has passed the range test.
        if ((tag == kExifPointer || tag == kGpsPointer) && (type == kLong || type == kSLong)) {
            // Offsets past the block (or past 16 bits, which one marker
            // cannot reach) point nowhere; they are not followed.
            const uint64_t target = r.u32(valueAt);
            const uint16_t offset16 = target < blockSize && target <= 0xFFFF ? uint16_t(target) : 0;
            if (tag == kExifPointer)
                exifDirectoryOffset = offset16;
            else
                gpsDirectoryOffset = offset16;
        }
    }
}

// Turns one candidate into a QVariant in its table. It repeats no range checks and relies on
// scanDirectory having proved that the value's bytes lie inside the block.
void JpegExif::decode(const unsigned char* base, bool bigEndian, const Candidate& entry)
{
    Reader r{base, bigEndian};
    const uint16_t tag = entry.tag, type = entry.type;
    const uint64_t count = entry.count, field = entry.field, valueAt = entry.valueAt;
    // Recorded before the value is known, so a tag can have a type and no value; getTag reports
    // such a tag as not found. For a tag number met twice the first type stays.
    tagTypes.emplace(tag, type);

    QVariant value;
    switch (type) {
    case kByte:
    case kSByte: value = QByteArray(reinterpret_cast<const char*>(base + valueAt), int(count)); break;
    case kAscii: value = QString::fromLatin1(reinterpret_cast<const char*>(base + valueAt), int(count)); break;
    case kShort:
    case kSShort: {
        QVariantList list;
        list.reserve(int(count));
        for (uint64_t k = 0; k < count; ++k)
            list.append(QVariant(int(r.u16(valueAt + 2 * k))));
        value = list;
        break;
    }
    case kLong:
    case kSLong: {
        QVariantList list;
        list.reserve(int(count));
        for (uint64_t k = 0; k < count; ++k)
            list.append(QVariant(uint(r.u32(valueAt + 4 * k))));
        value = list;
        break;
    }
    case kRational:
    case kSRational: {
        QVariantList list;
        list.reserve(int(count));
        for (uint64_t k = 0; k < count; ++k) {
            const uint32_t num = r.u32(valueAt + 8 * k), den = r.u32(valueAt + 8 * k + 4);
            // The sign is settled here, because getTag divides the stored pair: FFFFFFFF over 3 is
            // kept as -1 over 3 for a signed rational and as 4294967295 over 3 for an unsigned
            // one.
            if (type == kRational)
                list.append(QVariant(QVariantList{QVariant(uint(num)), QVariant(uint(den))}));
            else
                list.append(QVariant(QVariantList{QVariant(int(num)), QVariant(int(den))}));
        }
        value = list;
        break;
    }
    case kUndefined:
        if (tag == kExifVersion && count == 4)
            value = QByteArray(reinterpret_cast<const char*>(base + field), 4);
        break;
    case kFloat: {
        // u32 has already resolved the byte order, so the bits can be copied straight into a
        // float.
        const uint32_t bits = r.u32(field);
        float f;
        std::memcpy(&f, &bits, 4);
        value = QVariant(f);
        break;
    }
    case kDouble: {
        const uint64_t bits = uint64_t(r.u32(valueAt)) << 32 | r.u32(valueAt + 4);
        uint64_t host = bits;
        // Each u32 is right within itself; only the order of the two words differs, as a
        // little-endian file stores the low word first.
        if (!bigEndian)
            host = uint64_t(r.u32(valueAt + 4)) << 32 | r.u32(valueAt);
        double d;
        std::memcpy(&d, &host, 8);
        value = QVariant(d);
        break;
    }
    default: break;
    }
    // Unknown types and undefined values other than the version stop here, with just their type
    // recorded.
    if (!value.isValid())
        return;
    if ((value.type() == QVariant::List && value.toList().isEmpty()) ||
        (value.type() == QVariant::ByteArray && value.toByteArray().isEmpty()) ||
        (value.type() == QVariant::String && value.toString().isEmpty()))
        return;
    // emplace does not overwrite, so a repeated tag keeps its first value.
    entry.table->emplace(tag, value);
}

// Returns the stored value, except that a rational comes back as a float made from its first pair
// only: 1 over 50 gives 0.02. With a zero denominator the stored list is returned instead, so
// callers must be ready for either form.
QVariant JpegExif::getTag(uint16_t tag, bool& found) const
{
    found = false;
    auto typeIt = tagTypes.find(tag);
    if (typeIt == tagTypes.end())
        return QVariant();
    const auto& table = isMainDirectoryTag(tag) ? mainTags : exifTags;
    auto it = table.find(tag);
    if (it == table.end())
        return QVariant();
    found = true;
    QVariant result = it->second;
    if (typeIt->second == kRational || typeIt->second == kSRational) {
        const QVariantList list = result.toList();
        if (!list.isEmpty()) {
            const QVariantList pair = list.first().toList();
            if (pair.size() == 2) {
                // Divides in double and rounds to float once at the end, as a 32-bit numerator may
                // have more digits than a float holds.
                if (typeIt->second == kRational && pair[1].toUInt() != 0)
                    return QVariant(float(double(pair[0].toUInt()) / pair[1].toUInt()));
                if (typeIt->second == kSRational && pair[1].toInt() != 0)
                    return QVariant(float(double(pair[0].toInt()) / pair[1].toInt()));
            }
        }
    }
    return result;
}

// Replaces or adds a value in the main or Exif table; nothing is encoded until serialize. A tag
// already in its table keeps the type recorded for it, and a value that does not suit that type is
// left out when the block is written.
int JpegExif::setTag(uint16_t tag, QVariant value, uint16_t type)
{
    // encode accepts these types only as lists, so a single number is wrapped as a list of one.
    if ((type == kShort || type == kLong || type == kSShort || type == kSLong) && value.type() != QVariant::List)
        value = QVariantList{value};
    auto& table = isMainDirectoryTag(tag) ? mainTags : exifTags;
    auto it = table.find(tag);
    if (it != table.end()) {
        it->second = value;
    } else {
        table.emplace(tag, value);
        // A type recorded for an entry that held no usable value does not
        // describe the value set now.
        tagTypes[tag] = type;
    }
    return 1;
}

// Encodes the three tables, drops values until the block fits maxBytes, then lays it out once into
// out, replacing what was there. maxBytes covers the "Exif" prefix too. Orientation and Software
// are written whatever the limit, so the result can exceed a very small one.
void JpegExif::serialize(std::vector<char>& out, size_t maxBytes) const
{
    auto collect = [this](const std::map<uint16_t, QVariant>& table) {
        std::vector<Entry> entries;
        // The map yields tags in ascending order, the order TIFF asks for in a directory; the
        // later steps preserve it.
        for (const auto& kv : table) {
            if (kv.first == kExifPointer || kv.first == kGpsPointer || isUnrebasedOffsetTag(kv.first))
                continue;
            auto t = tagTypes.find(kv.first);
            if (t == tagTypes.end())
                continue;
            Entry e;
            if (encode(kv.first, t->second, kv.second, e))
                entries.push_back(e);
        }
        return entries;
    };
    std::vector<Entry> dirs[3] = {collect(mainTags), collect(exifTags), collect(gpsTags)};

    auto layout = [&dirs]() {
        std::vector<Entry> main = dirs[0];
        auto addPointer = [&main](uint16_t tag) {
            Entry e{tag, kLong, 1, QByteArray()};
            // Inserts at the sorted place: 34665 goes behind 33432 and ahead of 34853.
            main.insert(std::upper_bound(main.begin(), main.end(), e,
                                         [](const Entry& a, const Entry& b) { return a.tag < b.tag; }),
                        e);
        };
        if (!dirs[1].empty())
            addPointer(kExifPointer);
        if (!dirs[2].empty())
            addPointer(kGpsPointer);
        std::map<uint16_t, int> pointers, unused;
        // Big-endian mark, the number 42 and the offset 8, where IFD0 follows directly. The length
        // is passed because the text contains NULs.
        QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
        const QByteArray ifd0 = layoutDirectory(main, 8, pointers);
        tiff.append(ifd0);
        auto patch = [&tiff](int at, uint32_t v) {
            for (int k = 0; k < 4; ++k)
                tiff[at + k] = char(v >> (24 - 8 * k));
        };
        for (int d = 1; d <= 2; ++d) {
            if (dirs[d].empty())
                continue;
            // Known only once the directories before it are laid out, which is why the pointers
            // are patched afterwards. It is even, as each directory pads its data.
            const uint32_t start = uint32_t(tiff.size());
            tiff.append(layoutDirectory(dirs[d], start, unused));
            // IFD0 sits at 8 and the recorded position counts from its start. With Orientation as
            // the only other entry, the Exif pointer's value is at 2 + 12 + 8 = 22 in IFD0, so the
            // patch goes to 30.
            patch(8 + pointers[d == 1 ? kExifPointer : kGpsPointer], start);
        }
        // The prefix goes on last, since offsets inside the block do not count it.
        return QByteArray("Exif\0\0", 6) + tiff;
    };

    // Too large for one marker: drop the largest values (never Orientation
    // or Software) until the block fits. The size is reckoned, not laid
    // out, for every value dropped: the block is laid out once.
    size_t bytes = blockBytes(dirs);
    if (bytes > maxBytes) {
        struct Droppable
        {
            int dir;
            size_t index;
            int size;
        };
        std::vector<Droppable> order;
        for (int d = 0; d < 3; ++d)
            for (size_t i = 0; i < dirs[d].size(); ++i) {
                const Entry& e = dirs[d][i];
                if (d == 0 && (e.tag == 274 || e.tag == 305))
                    continue;
                // Values that fit in their entry are listed too; dropping one still frees its 12
                // bytes.
                order.push_back({d, i, e.bytes.size()});
            }
        // Largest first; of equal sizes, the first in directory order.
        std::stable_sort(order.begin(), order.end(),
                         [](const Droppable& a, const Droppable& b) { return a.size > b.size; });
        // Entries are marked, not erased at once, so the indices held in order stay valid during
        // the loop.
        std::vector<bool> dropped[3] = {std::vector<bool>(dirs[0].size()), std::vector<bool>(dirs[1].size()),
                                        std::vector<bool>(dirs[2].size())};
        size_t left[3] = {dirs[0].size(), dirs[1].size(), dirs[2].size()};
        for (const Droppable& victim : order) {
            if (bytes <= maxBytes)
                break;
            dropped[victim.dir][victim.index] = true;
            bytes -= entryBytes(dirs[victim.dir][victim.index]);
            // The last entry of a sub-directory takes the directory and its
            // pointer in IFD0 with it.
            if (victim.dir > 0 && --left[victim.dir] == 0)
                bytes -= kDirectoryBytes + kEntryBytes;
        }
        for (int d = 0; d < 3; ++d) {
            std::vector<Entry> keep;
            // Rebuilds in the old order, so the tags remain ascending after the gaps close.
            for (size_t i = 0; i < dirs[d].size(); ++i)
                if (!dropped[d][i])
                    keep.push_back(std::move(dirs[d][i]));
            dirs[d].swap(keep);
        }
    }
    const QByteArray block = layout();
    out.assign(block.constData(), block.constData() + block.size());
}
