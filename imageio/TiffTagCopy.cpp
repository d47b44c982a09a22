#include "imageio/TiffImageIO2_p.h"

#include "base/qt/AtomicFileReplacer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace TiffImageIO2Private {

namespace {

const uint16_t kNeverCopiedFromExif[] = {256, 257, 258, 259, 262, 270, 271, 272, 273, 274, 277, 278, 279, 282, 283,
                                         284, 296, 301, 305, 306, 315, 318, 319, 513, 514, 529, 530, 531, 532, 33432};

// The fields libtiff hands back as two 16-bit values through two pointers
// (and takes as two ints), where every other field of two values comes back
// through one pointer to its array: given one pointer, libtiff writes the
// second value through whatever lies in the next argument's place. Known by
// libtiff's own name for the tag, so a private tag of the same number in
// another directory, read as an anonymous counted field, is not one.
bool isPairOfShorts(const TIFFField* field)
{
    struct Pair
    {
        uint32_t tag;
        const char* name;
    };
    static const Pair kPairs[] = {{TIFFTAG_PAGENUMBER, "PageNumber"},
                                  {TIFFTAG_HALFTONEHINTS, "HalftoneHints"},
                                  {TIFFTAG_DOTRANGE, "DotRange"},
                                  {TIFFTAG_YCBCRSUBSAMPLING, "YCbCrSubsampling"}};
    if (TIFFFieldIsAnonymous(field) || TIFFFieldPassCount(field))
        return false;
    const char* name = TIFFFieldName(field);
    for (const Pair& pair : kPairs)
        if (TIFFFieldTag(field) == pair.tag && name && std::strcmp(name, pair.name) == 0)
            return true;
    return false;
}

// More values than any rational tag of a photograph holds (GPS positions
// hold three); a larger count is left as libtiff wrote it.
constexpr uint64_t kMaxStoredRationals = 1024;

void putNumber(unsigned char* p, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        p[bigEndian ? 3 - i : i] = uint8_t(value >> (8 * i));
}

} // namespace

bool neverCopiedFromExif(uint32_t tag)
{
    // 40965 is the interoperability directory: an offset into the source.
    return tag == 40965 || std::find(std::begin(kNeverCopiedFromExif), std::end(kNeverCopiedFromExif), tag) !=
                               std::end(kNeverCopiedFromExif);
}

// The tags that describe a raw file's sensor data and how to develop it:
// DNG's, from DNGVersion to the profile and semantic-mask tags of DNG 1.7,
// and TIFF/EP's colour filter array. A rendered file is RGB, not raw: a
// DNGVersion copied into one made readers take it for a DNG.
bool describesRawData(uint32_t tag)
{
    struct Range
    {
        uint32_t first, last;
    };
    static const Range kRanges[] = {{33421, 33422}, {50706, 50741}, {50778, 50781}, {50827, 50834},
                                    {50879, 50879}, {50931, 50942}, {50964, 50975}, {50981, 50982},
                                    {51008, 51009}, {51022, 51022}, {51041, 51041}, {51089, 51091},
                                    {51107, 51114}, {51125, 51125}, {51177, 51182}, {52525, 52553}};
    for (const Range& range : kRanges)
        if (tag >= range.first && tag <= range.last)
            return true;
    return false;
}

// Copies one tag of the current directory of `from` into `to`; false when
// it was not copied. Values travel in the form libtiff's own field
// definitions give them, so both sides agree on their C types.
bool copyField(TIFF* from, TIFF* to, uint32_t tag)
{
    const TIFFField* field = TIFFFieldWithTag(from, tag);
    if (!field)
        return false;
    const TIFFDataType type = TIFFFieldDataType(field);
    if (type == TIFF_IFD || type == TIFF_IFD8)
        return false;
    // A tag libtiff does not know was read as an anonymous counted field;
    // the target learns it the same way.
    if (!TIFFFindField(to, tag, TIFF_ANY)) {
        if (!TIFFFieldIsAnonymous(field))
            return false;
        static char name[] = "CopiedPrivateTag";
        const TIFFFieldInfo info = {tag, TIFF_VARIABLE2, TIFF_VARIABLE2, type, FIELD_CUSTOM, 1, 1, name};
        if (TIFFMergeFieldInfo(to, &info, 1) != 0)
            return false;
    }

    if (TIFFFieldPassCount(field)) {
        const int countSize = TIFFFieldSetGetCountSize(field);
        void* data = nullptr;
        if (countSize == 2) {
            uint16_t count = 0;
            if (TIFFGetField(from, tag, &count, &data) != 1 || !data || count == 0)
                return false;
            return TIFFSetField(to, tag, int(count), data) == 1;
        }
        if (countSize == 4) {
            uint32_t count = 0;
            if (TIFFGetField(from, tag, &count, &data) != 1 || !data || count == 0)
                return false;
            return TIFFSetField(to, tag, count, data) == 1;
        }
        return false;
    }

    if (isPairOfShorts(field)) {
        // YCbCrSubsampling describes a stored layout; ours is always RGB.
        if (tag == TIFFTAG_YCBCRSUBSAMPLING)
            return false;
        uint16_t first = 0, second = 0;
        if (TIFFGetField(from, tag, &first, &second) != 1)
            return false;
        return TIFFSetField(to, tag, int(first), int(second)) == 1;
    }

    const int readCount = TIFFFieldReadCount(field);
    if (type == TIFF_ASCII || readCount > 1 || readCount == TIFF_VARIABLE || readCount == TIFF_VARIABLE2) {
        void* data = nullptr;
        if (TIFFGetField(from, tag, &data) != 1 || !data)
            return false;
        return TIFFSetField(to, tag, data) == 1;
    }

    union
    {
        uint8_t u8;
        int8_t i8;
        uint16_t u16;
        int16_t i16;
        uint32_t u32;
        int32_t i32;
        uint64_t u64;
        int64_t i64;
        float f;
        double d;
    } slot;
    std::memset(&slot, 0, sizeof(slot));
    if (TIFFGetField(from, tag, &slot) != 1)
        return false;
    switch (type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED: return TIFFSetField(to, tag, int(slot.u8)) == 1;
    case TIFF_SBYTE: return TIFFSetField(to, tag, int(slot.i8)) == 1;
    case TIFF_SHORT: return TIFFSetField(to, tag, int(slot.u16)) == 1;
    case TIFF_SSHORT: return TIFFSetField(to, tag, int(slot.i16)) == 1;
    case TIFF_LONG: return TIFFSetField(to, tag, slot.u32) == 1;
    case TIFF_SLONG: return TIFFSetField(to, tag, slot.i32) == 1;
    case TIFF_LONG8: return TIFFSetField(to, tag, slot.u64) == 1;
    case TIFF_SLONG8: return TIFFSetField(to, tag, slot.i64) == 1;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_FLOAT: return TIFFSetField(to, tag, TIFFFieldSetGetSize(field) == 8 ? slot.d : double(slot.f)) == 1;
    case TIFF_DOUBLE: return TIFFSetField(to, tag, slot.d) == 1;
    default: return false;
    }
}

RationalTable storedRationals(QIODevice* device, uint64_t offset, const EntryLayout& layout)
{
    RationalTable table;
    const qint64 position = device->pos();
    forEachEntry(device, offset, layout,
                 [&](uint16_t tag, uint16_t type, uint64_t count, uint64_t, const unsigned char* entry) {
                     if ((type != TIFF_RATIONAL && type != TIFF_SRATIONAL) || count == 0 ||
                         count > kMaxStoredRationals || table.count(tag))
                         return;
                     const uint64_t bytes = count * 8;
                     std::vector<unsigned char> data(size_t(bytes), 0);
                     const unsigned char* field = entry + 4 + layout.fieldBytes();
                     if (bytes <= uint64_t(layout.fieldBytes()))
                         std::memcpy(data.data(), field, size_t(bytes));
                     else if (!readAt(device, numberAt(field, layout.fieldBytes(), layout.bigEndian), data.data(),
                                      qint64(bytes)))
                         return;
                     StoredRationals stored{type, count, {}};
                     for (uint64_t k = 0; k < 2 * count; ++k)
                         stored.words.push_back(uint32_t(numberAt(data.data() + 4 * k, 4, layout.bigEndian)));
                     table.emplace(tag, std::move(stored));
                 });
    device->seek(position);
    return table;
}

bool restoreRationals(AtomicFileReplacer& out, uint64_t offset, const RationalTable& stored)
{
    QIODevice* device = out.device();
    unsigned char header[2] = {};
    if (stored.empty() || !readAt(device, 0, header, 2))
        return true;
    const EntryLayout layout{false, header[0] == 'M'};
    std::vector<std::pair<uint64_t, std::vector<unsigned char>>> patches;
    forEachEntry(device, offset, layout,
                 [&](uint16_t tag, uint16_t type, uint64_t count, uint64_t, const unsigned char* entry) {
                     const auto it = stored.find(tag);
                     if (it == stored.end() || it->second.type != type || it->second.count != count)
                         return;
                     std::vector<unsigned char> bytes(it->second.words.size() * 4);
                     for (size_t k = 0; k < it->second.words.size(); ++k)
                         putNumber(bytes.data() + 4 * k, it->second.words[k], layout.bigEndian);
                     patches.emplace_back(numberAt(entry + 8, 4, layout.bigEndian), std::move(bytes));
                 });
    for (const auto& patch : patches)
        if (!device->seek(qint64(patch.first)) ||
            !out.write(reinterpret_cast<const char*>(patch.second.data()), qint64(patch.second.size())))
            return false;
    return true;
}

} // namespace TiffImageIO2Private
