#pragma once

// Shared by the sources of TiffImageIO2 only: the walk over a TIFF
// directory's entries, which both the reader and the writer make on the
// file's own bytes, and the writer's copy of a source's tags, with the
// rationals put back as stored (TiffTagCopy.cpp).

#include <QIODevice>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

class AtomicFileReplacer;

namespace TiffImageIO2Private {

// Reads `bytes` bytes at `at` of the device; false when it holds fewer.
inline bool readAt(QIODevice* device, uint64_t at, unsigned char* into, qint64 bytes)
{
    return at <= uint64_t(device->size()) && device->seek(qint64(at)) &&
           device->read(reinterpret_cast<char*>(into), bytes) == bytes;
}

// The unsigned number of `bytes` bytes at `p`, in the file's byte order.
inline uint64_t numberAt(const unsigned char* p, int bytes, bool bigEndian)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
    return value;
}

// The layout of a TIFF's directory entries.
struct EntryLayout
{
    bool big, bigEndian;
    int countBytes() const { return big ? 8 : 2; }
    int entryBytes() const { return big ? 20 : 12; }
    int fieldBytes() const { return big ? 8 : 4; } // an entry's count and its value or offset
};

// Calls `visit(tag, type, count, entry)` for each entry of the directory at
// `offset` that lies wholly in the file; `entry` holds the entry's bytes.
template <class Visit>
void forEachEntry(QIODevice* device, uint64_t offset, const EntryLayout& layout, Visit visit)
{
    unsigned char raw[20] = {};
    if (offset == 0 || !readAt(device, offset, raw, layout.countBytes()))
        return;
    const uint64_t entries = numberAt(raw, layout.countBytes(), layout.bigEndian);
    const uint64_t first = offset + uint64_t(layout.countBytes());
    if (entries > (uint64_t(device->size()) - std::min<uint64_t>(first, uint64_t(device->size()))) /
                      uint64_t(layout.entryBytes()))
        return;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = first + i * uint64_t(layout.entryBytes());
        if (!readAt(device, at, raw, layout.entryBytes()))
            return;
        visit(uint16_t(numberAt(raw, 2, layout.bigEndian)), uint16_t(numberAt(raw + 2, 2, layout.bigEndian)),
              numberAt(raw + 4, layout.fieldBytes(), layout.bigEndian), at, raw);
    }
}

// The tags of a source's EXIF directory that are not copied into the
// written one: those that describe the main directory's picture, and the
// interoperability directory's offset.
bool neverCopiedFromExif(uint32_t tag);

// The tags that describe a raw file's sensor data and how to develop it.
bool describesRawData(uint32_t tag);

// Copies one tag of the current directory of `from` into `to`; false when
// it was not copied.
bool copyField(TIFF* from, TIFF* to, uint32_t tag);

// Rationals as stored, numerators and denominators, by tag. libtiff hands a
// rational over as a number (a float for the EXIF ones) and writes back a
// fraction of its own for it: an ExposureTime of 1/250 came back as
// 8589935/2147483648, an FNumber of 28/10 as 11744051/4194304. The writer
// puts the source's own pairs back over what libtiff wrote.
struct StoredRationals
{
    uint16_t type;
    uint64_t count;
    std::vector<uint32_t> words; // numerator, denominator, ...
};
using RationalTable = std::map<uint16_t, StoredRationals>;

// The rationals of the directory at `offset` of the source, as stored.
RationalTable storedRationals(QIODevice* device, uint64_t offset, const EntryLayout& layout);

// Writes the stored pairs over the ones libtiff wrote for the same tags, of
// the same type and count, in the written classic TIFF's directory at
// `offset`; false when a write failed.
bool restoreRationals(AtomicFileReplacer& out, uint64_t offset, const RationalTable& stored);

} // namespace TiffImageIO2Private
