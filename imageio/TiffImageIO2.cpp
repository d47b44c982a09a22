#include "imageio/TiffImageIO2.h"
#include "imageio/TiffImageIO2_p.h"

#include "base/qt/AtomicFileReplacer.h"
#include "imageio/ColorManager.h"
#include "imageio/ImageIOLog.h"
#include "imageio/JpegXmp.h"
#include "base/qt/SourceFile.h"
#include "imageio/TiffMessages.h"

#include <QFile>

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

using namespace TiffImageIO2Private;

namespace {

// The largest XMP packet copied into a written file. A TIFF's tag is
// bounded by nothing but the file, and libtiff reads a tag whole when it
// opens the file: a count of 1 GB over a hole in a sparse file cost 1 GB to
// read the file and three to write it. Real packets, even with a long edit
// history, are a few hundred kilobytes.
constexpr uint64_t kMaxXmpBytes = 32u << 20;

// libtiff works on our QFile through these callbacks, so paths go through
// Qt's file-name encoding and written bytes through the file replacer.
struct TiffStream
{
    QIODevice* device = nullptr;
    AtomicFileReplacer* replacer = nullptr; // set for writing
    // The file's bytes in memory, which libtiff then takes for a memory
    // map; only for what libtiff reads wrongly otherwise (see readScaled).
    const char* mapped = nullptr;
    qint64 mappedSize = 0;
    // Bytes libtiff reads in place of the file's own at `overlayAt`: the
    // first directory without its XMP tag when that is beyond kMaxXmpBytes,
    // whose count `droppedXmpBytes` then gives.
    qint64 overlayAt = -1;
    QByteArray overlay = {};
    uint64_t droppedXmpBytes = 0;
};

// Lays the overlay over the bytes [at, at + size) read into `buf`.
void applyOverlay(const TiffStream& s, qint64 at, char* buf, qint64 size)
{
    if (s.overlayAt < 0)
        return;
    const qint64 from = std::max(at, s.overlayAt), to = std::min(at + size, s.overlayAt + s.overlay.size());
    if (from < to)
        std::memcpy(buf + (from - at), s.overlay.constData() + (from - s.overlayAt), size_t(to - from));
}

tmsize_t readProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* s = static_cast<TiffStream*>(h);
    const qint64 at = s->device->pos();
    const qint64 read = s->device->read(static_cast<char*>(buf), qint64(size));
    if (read > 0)
        applyOverlay(*s, at, static_cast<char*>(buf), read);
    return tmsize_t(read);
}

tmsize_t writeProc(thandle_t h, void* buf, tmsize_t size)
{
    auto* s = static_cast<TiffStream*>(h);
    if (!s->replacer)
        return -1;
    return tmsize_t(s->replacer->writeReturningCount(static_cast<const char*>(buf), qint64(size)));
}

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* s = static_cast<TiffStream*>(h);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = s->device->pos();
    else if (whence == SEEK_END)
        base = s->device->size();
    const qint64 target = base + qint64(offset);
    if (target < 0 || !s->device->seek(target))
        return toff_t(-1);
    return toff_t(target);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t h)
{
    return toff_t(static_cast<TiffStream*>(h)->device->size());
}

int mapProc(thandle_t h, void** base, toff_t* size)
{
    // No real map: a file cut short while mapped would end the program.
    const auto* s = static_cast<TiffStream*>(h);
    if (!s->mapped)
        return 0;
    *base = const_cast<char*>(s->mapped);
    *size = toff_t(s->mappedSize);
    return 1;
}
void unmapProc(thandle_t, void*, toff_t)
{
}

// Prepares the overlay that hides XMP tags beyond kMaxXmpBytes in the first
// directory of the file the stream reads: that directory as libtiff is to
// see it, without their entries, the others and the link moved up.
void hideOversizedXmp(TiffStream& stream)
{
    QIODevice* device = stream.device;
    unsigned char header[16] = {};
    if (!readAt(device, 0, header, 16) || (header[0] != header[1]) || (header[0] != 'I' && header[0] != 'M'))
        return;
    const bool bigEndian = header[0] == 'M';
    const bool big = numberAt(header + 2, 2, bigEndian) == 43;
    const EntryLayout layout{big, bigEndian};
    const uint64_t directory = numberAt(header + (big ? 8 : 4), big ? 8 : 4, bigEndian);
    QByteArray entries;
    uint64_t total = 0, hidden = 0, dropped = 0;
    forEachEntry(device, directory, layout,
                 [&](uint16_t tag, uint16_t, uint64_t count, uint64_t, const unsigned char* entry) {
                     ++total;
                     if (tag == TIFFTAG_XMLPACKET && count > kMaxXmpBytes) {
                         ++hidden;
                         dropped = std::max(dropped, count);
                     } else {
                         entries.append(reinterpret_cast<const char*>(entry), layout.entryBytes());
                     }
                 });
    if (hidden == 0)
        return;
    const qint64 linkAt = qint64(directory) + layout.countBytes() + qint64(total) * layout.entryBytes();
    unsigned char link[8] = {};
    if (!readAt(device, uint64_t(linkAt), link, layout.fieldBytes()))
        return;
    unsigned char count[8] = {};
    for (int i = 0; i < layout.countBytes(); ++i)
        count[bigEndian ? layout.countBytes() - 1 - i : i] = uint8_t((total - hidden) >> (8 * i));
    stream.overlay = QByteArray(reinterpret_cast<const char*>(count), layout.countBytes()) + entries +
                     QByteArray(reinterpret_cast<const char*>(link), layout.fieldBytes()) +
                     QByteArray(int(hidden) * layout.entryBytes(), '\0');
    stream.overlayAt = qint64(directory);
    stream.droppedXmpBytes = dropped;
}

TIFF* openTiff(TiffStream& stream, const QString& name, const char* mode)
{
    if (!stream.replacer && stream.overlayAt < 0) {
        const qint64 position = stream.device->pos();
        hideOversizedXmp(stream);
        stream.device->seek(position);
    }
    return TIFFClientOpen(QFile::encodeName(name).constData(), mode, &stream, readProc, writeProc, seekProc, closeProc,
                          sizeProc, mapProc, unmapProc);
}

// Closes the handle on every way out.
struct TiffHandle
{
    TIFF* tif = nullptr;
    ~TiffHandle() { close(); }
    void close()
    {
        if (tif)
            TIFFClose(tif);
        tif = nullptr;
    }
};

// Opens a file to read and libtiff on it; the result says why not.
bool openSource(const QString& path, QFile& file, TiffStream& stream, TiffHandle& h, ReadImageResult& result)
{
    int systemError = 0;
    const SourceFile::Status opened = SourceFile::open(path, file, &systemError);
    if (opened != SourceFile::Ok) {
        failReadFromSource(result, opened, systemError);
        return false;
    }
    if ((h.tif = openTiff(stream, path, "r")))
        return true;
    // The file opened, but libtiff takes it for no TIFF.
    result.failReason = ReadImageFailReason::SourceUnavailable;
    return false;
}

// The largest XMP packet stamped with the creator tool. In a JPEG one
// marker bounds the packet to 64 kB; a TIFF's tag has no bound but the
// file's size. Real packets, even with a long edit history, stay well below
// this; a larger one, up to kMaxXmpBytes, is copied as it is rather than
// parsed.
constexpr uint32_t kMaxStampedXmpBytes = 4u << 20;

// The XMP packet with the creator tool stamped; unchanged bytes when it
// does not parse, or is too large or nested too deep to parse.
QByteArray stampedXmp(const char* data, uint32_t count)
{
    if (count > kMaxStampedXmpBytes)
        return count <= uint32_t(INT_MAX) ? QByteArray(data, int(count)) : QByteArray();
    const char* end = static_cast<const char*>(std::memchr(data, 0, count));
    const QByteArray text(data, end ? int(end - data) : int(count));
    if (JpegXmp::nestsTooDeep(text))
        return QByteArray(data, int(count));
    JpegXmp xmp(text);
    if (!xmp.isWellFormed())
        return QByteArray(data, int(count));
    xmp.setProperty(QStringLiteral("xmp:CreatorTool"), ImageIO2::softwareText());
    return xmp.packetBytes();
}

bool compressionIsWritable(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD: return TIFFIsCODECConfigured(compression) != 0;
    default:
        // JPEG, fax and vendor codecs need layouts our buffers do not have.
        return false;
    }
}

// How many bytes of pixels the best of the codecs we read can make of one
// byte of the file: Deflate stops near 1032, LZW near 2000 and PackBits at
// 64; Zstandard and LZMA go further on flat pictures, which no photograph
// or texture is. A header that claims more is lying about its size.
constexpr uint64_t kMaxExpansion = 4096;

// The bytes of the file that are not pixel data whatever a directory says:
// the header, and the current directory's own entries.
struct ByteRange
{
    uint64_t begin, end;
};

std::vector<ByteRange> headerRanges(TIFF* tif, uint64_t fileSize)
{
    const bool big = TIFFIsBigTIFF(tif) != 0;
    std::vector<ByteRange> ranges{{0, big ? 16u : 8u}};
    // The entry count is read from the file: libtiff does not keep it.
    auto* stream = static_cast<TiffStream*>(TIFFClientdata(tif));
    const uint64_t directory = TIFFCurrentDirOffset(tif);
    const int countBytes = big ? 8 : 2;
    if (!stream || !stream->device || directory == 0 || directory + uint64_t(countBytes) > fileSize)
        return ranges;
    QIODevice* device = stream->device;
    const qint64 position = device->pos();
    unsigned char raw[8] = {};
    const bool read =
        device->seek(qint64(directory)) && device->read(reinterpret_cast<char*>(raw), countBytes) == countBytes;
    device->seek(position);
    if (!read)
        return ranges;
    uint64_t entries = 0;
    for (int i = 0; i < countBytes; ++i)
        entries |= uint64_t(raw[TIFFIsBigEndian(tif) ? countBytes - 1 - i : i]) << (8 * i);
    const uint64_t entryBytes = big ? 20 : 12, linkBytes = big ? 8 : 4;
    if (entries <= fileSize / entryBytes)
        ranges.push_back({directory, directory + countBytes + entries * entryBytes + linkBytes});
    return ranges;
}

// True when the strips or tiles the directory lists hold enough bytes of
// the file to make `pixelBytes` bytes of pixels: every offset lies inside
// the file and, for uncompressed data, the counts add up to the picture.
// Checked before the picture's buffer is allocated, so a 600-byte file that
// claims 32808 x 9508 pixels costs nothing. A file holds at most its own
// size of pixel data: bytes that several strips or tiles share count once,
// and those of the header and the directory not at all.
bool dataCanCover(TIFF* tif, uint64_t fileSize, uint64_t pixelBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint32_t pieces = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (pieces == 0)
        return false;
    // A piece that meets the one before joins it: files store their pieces
    // in order, and one that repeats the last piece's bytes costs nothing.
    std::vector<ByteRange> ranges;
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
        if (error)
            return false;
        const uint64_t count = TIFFGetStrileByteCountWithErr(tif, i, &error);
        if (error)
            return false;
        if (offset >= fileSize || count == 0)
            continue;
        const ByteRange piece{offset, offset + std::min(count, fileSize - offset)};
        if (!ranges.empty() && piece.begin <= ranges.back().end && piece.end >= ranges.back().begin) {
            ranges.back().begin = std::min(ranges.back().begin, piece.begin);
            ranges.back().end = std::max(ranges.back().end, piece.end);
        } else {
            ranges.push_back(piece);
        }
    }
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    // The union of the pieces, less what lies in the header or directory
    // (merged first, so no byte is taken off twice).
    std::vector<ByteRange> excluded = headerRanges(tif, fileSize);
    std::sort(excluded.begin(), excluded.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    std::vector<ByteRange> disjoint;
    for (const ByteRange& x : excluded) {
        if (!disjoint.empty() && x.begin <= disjoint.back().end)
            disjoint.back().end = std::max(disjoint.back().end, x.end);
        else
            disjoint.push_back(x);
    }
    auto ownBytes = [&disjoint](uint64_t begin, uint64_t end) {
        uint64_t bytes = end - begin;
        for (const ByteRange& x : disjoint) {
            const uint64_t from = std::max(begin, x.begin), to = std::min(end, x.end);
            if (from < to)
                bytes -= to - from;
        }
        return bytes;
    };
    uint64_t available = 0, reached = 0;
    for (const ByteRange& r : ranges) {
        const uint64_t begin = std::max(r.begin, reached);
        if (r.end > begin) {
            available += ownBytes(begin, r.end);
            reached = r.end;
        }
    }
    const uint64_t expansion = compression == COMPRESSION_NONE ? 1 : kMaxExpansion;
    return available > 0 && available >= (pixelBytes + expansion - 1) / expansion;
}

// The size of a value of each TIFF field type, by type number; 0 for a
// type libtiff does not read.
int typeBytes(uint16_t type)
{
    static const int kBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < sizeof(kBytes) / sizeof(kBytes[0]) ? kBytes[type] : 0;
}

// A file's bytes as libtiff's memory map, with only what libtiff reads of
// them put in: the header, the current directory with the values its
// entries point at, and the strips or tiles. The rest of the map is never
// touched, so it costs no memory, where the whole file read in did: a 16 x
// 16 picture in a file padded to 1.5 GB took 1.5 GB.
class SparseFileImage
{
public:
    SparseFileImage() = default;
    SparseFileImage(const SparseFileImage&) = delete;
    SparseFileImage& operator=(const SparseFileImage&) = delete;
    ~SparseFileImage()
    {
        if (m_data)
            munmap(m_data, size_t(m_size));
    }

    // Maps as many bytes as the file holds; false when the address space
    // does not have them.
    bool reserve(qint64 size)
    {
        void* data = mmap(nullptr, size_t(std::max<qint64>(size, 1)), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (data == MAP_FAILED)
            return false;
        m_data = static_cast<char*>(data);
        m_size = size;
        return true;
    }
    // Reads the file's bytes [begin, end) into their place; the part past
    // the file's end is left out.
    bool readIn(QIODevice& file, uint64_t begin, uint64_t end)
    {
        end = std::min<uint64_t>(end, uint64_t(m_size));
        if (begin >= end)
            return true;
        const qint64 bytes = qint64(end - begin);
        return file.seek(qint64(begin)) && file.read(m_data + begin, bytes) == bytes;
    }
    // Puts `bytes` in place of the file's at `at`, as far as the map goes.
    void overlay(qint64 at, const QByteArray& bytes)
    {
        if (at >= 0 && at < m_size)
            std::memcpy(m_data + at, bytes.constData(), size_t(std::min<qint64>(bytes.size(), m_size - at)));
    }
    const char* data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    char* m_data = nullptr;
    qint64 m_size = 0;
};

// The bytes libtiff reads of a strip or tile of `count` bytes whose pixels
// take `decodedBytes`: a count above 1 MB that is more than ten times that
// and 4 kB is cut to it, libtiff's guard against counts that lie. No codec
// needs more of the file to make the pixels.
uint64_t bytesLibtiffReads(uint64_t count, uint64_t decodedBytes)
{
    if (count > (1u << 20) && decodedBytes != 0 && (count - 4096) / 10 > decodedBytes)
        return decodedBytes * 10 + 4096;
    return count;
}

// Fills the image with what libtiff reads of the file to decode the current
// directory of `tif`, which was opened on the same file through `stream`:
// its overlay is laid over the file's bytes, and the XMP packet it hides is
// not read.
bool readWhatLibtiffReads(TIFF* tif, const TiffStream& stream, QIODevice& file, SparseFileImage& image)
{
    const EntryLayout layout{TIFFIsBigTIFF(tif) != 0, TIFFIsBigEndian(tif) != 0};
    const uint64_t directory = TIFFCurrentDirOffset(tif);
    std::vector<ByteRange> ranges{{0, layout.big ? 16u : 8u}};
    uint64_t entries = 0;
    forEachEntry(&file, directory, layout,
                 [&](uint16_t tag, uint16_t type, uint64_t count, uint64_t, const unsigned char* entry) {
                     ++entries;
                     const uint64_t size = uint64_t(typeBytes(type));
                     if (size == 0 || (tag == TIFFTAG_XMLPACKET && count > kMaxXmpBytes) ||
                         count > uint64_t(image.size()) / size || size * count <= uint64_t(layout.fieldBytes()))
                         return;
                     const uint64_t at =
                         numberAt(entry + 4 + layout.fieldBytes(), layout.fieldBytes(), layout.bigEndian);
                     ranges.push_back({at, at + size * count});
                 });
    ranges.push_back({directory, directory + uint64_t(layout.countBytes()) + entries * uint64_t(layout.entryBytes()) +
                                     uint64_t(layout.fieldBytes())});
    const bool tiled = TIFFIsTiled(tif) != 0;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    const uint64_t decodedBytes = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    for (uint32_t i = 0; i < pieces; ++i) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
        const uint64_t count =
            error ? 0 : bytesLibtiffReads(TIFFGetStrileByteCountWithErr(tif, i, &error), decodedBytes);
        if (!error && offset < uint64_t(image.size()))
            ranges.push_back({offset, offset + std::min(count, uint64_t(image.size()) - offset)});
    }
    for (const ByteRange& r : ranges)
        if (!image.readIn(file, r.begin, r.end))
            return false;
    image.overlay(stream.overlayAt, stream.overlay);
    return true;
}

// The largest tile the reader decodes into its own buffer: the 256 x 256
// or 512 x 512 tiles of real files are a small fraction of it.
constexpr uint64_t kMaxTileBytes = 64ull << 20;

// Reads a tiled picture of contiguous samples into the buffer's rows, tile
// by tile, through one tile's buffer; edge tiles reach past the picture and
// only their part inside it is copied. Stops at libtiff's first error.
ReadImageResult readTiles(TIFF* tif, VxImageBuffer& image, uint32_t width, uint32_t height, uint64_t pixelBytes,
                          bool checkAbort, const ImageIO2::AbortPtr& abort)
{
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const uint64_t tileRowBytes = uint64_t(tileWidth) * pixelBytes;
    std::vector<unsigned char> tile;
    try {
        tile.resize(size_t(TIFFTileSize64(tif)));
    } catch (const std::bad_alloc&) {
        ReadImageResult result(GenericResultCode::Failure);
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return result;
    }
    for (uint64_t y = 0; y < height; y += tileLength) {
        const uint64_t rows = std::min<uint64_t>(tileLength, height - y);
        for (uint64_t x = 0; x < width; x += tileWidth) {
            if (TIFFReadTile(tif, tile.data(), uint32_t(x), uint32_t(y), 0, 0) == -1) {
                ReadImageResult result(GenericResultCode::Failure);
                result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
                return result;
            }
            const uint64_t rowBytes = std::min<uint64_t>(tileWidth, width - x) * pixelBytes;
            for (uint64_t r = 0; r < rows; ++r)
                std::memcpy(image.bytes() + int64_t(y + r) * image.rowBytes + x * pixelBytes,
                            tile.data() + r * tileRowBytes, size_t(rowBytes));
        }
        if (checkAbort && ImageIO2::isAborted(abort))
            return ReadImageResult(GenericResultCode::Aborted);
    }
    return ReadImageResult(GenericResultCode::Success);
}

} // namespace

TiffImageIO2::~TiffImageIO2() = default;

void TiffImageIO2::getSize(ReadImageResult& result, int size[2])
{
    const TiffMessageScope messages(m_path);
    result = ReadImageResult(GenericResultCode::Failure);
    QFile file(m_path);
    TiffStream stream{&file, nullptr};
    TiffHandle h;
    if (!openSource(m_path, file, stream, h, result))
        return;
    uint32_t w = 0, ht = 0;
    if (TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &ht) != 1 ||
        w > 0x7fffffff || ht > 0x7fffffff) {
        result.failReason = ReadImageFailReason::SourceUnavailable;
        return;
    }
    size[0] = int(w);
    size[1] = int(ht);
    result.code = GenericResultCode::Success;
}

void TiffImageIO2::getUprightSize(ReadImageResult& result, int size[2])
{
    const TiffMessageScope messages(m_path);
    result = ReadImageResult(GenericResultCode::Failure);
    QFile file(m_path);
    TiffStream stream{&file, nullptr};
    TiffHandle h;
    if (!openSource(m_path, file, stream, h, result))
        return;
    uint32_t w = 0, ht = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &ht) != 1 ||
        w > 0x7fffffff || ht > 0x7fffffff) {
        result.failReason = ReadImageFailReason::SourceUnavailable;
        return;
    }
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_ORIENTATION, &orientation);
    // Orientations 5 to 8 store the picture on its side: the reader delivers
    // it with width and height exchanged.
    const bool onItsSide = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
    size[0] = int(onItsSide ? ht : w);
    size[1] = int(onItsSide ? w : ht);
    result.code = GenericResultCode::Success;
}

void TiffImageIO2::readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort)
{
    const TiffMessageScope messages(m_path);
    result = ReadImageResult(GenericResultCode::Failure);
    QFile file(m_path);
    TiffStream stream{&file, nullptr};
    TiffHandle h;
    if (!openSource(m_path, file, stream, h, result))
        return;
    TIFF* tif = h.tif;

    uint32_t w = 0, ht = 0;
    uint16_t bits = 0, samples = 0, orientation = 1, photometric = 0, maxSample = 0, planar = PLANARCONFIG_CONTIG;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &ht) != 1 ||
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) != 1 ||
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) != 1 ||
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::HeaderUnreadable);
        return;
    }
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &maxSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);

    float gamma = 2.2f;
    if (const TIFFField* g = TIFFFindField(tif, kGammaTag, TIFF_ANY)) {
        // Unknown to libtiff, so read as an anonymous counted field.
        uint32_t count = 0;
        void* data = nullptr;
        const int countSize = TIFFFieldSetGetCountSize(g);
        bool ok = false;
        if (countSize == 2) {
            uint16_t c16 = 0;
            ok = TIFFGetField(tif, kGammaTag, &c16, &data) == 1;
            count = c16;
        } else if (countSize == 4) {
            ok = TIFFGetField(tif, kGammaTag, &count, &data) == 1;
        }
        if (ok && data && count >= 1) {
            double v = 0;
            if (TIFFFieldDataType(g) == TIFF_FLOAT)
                v = *static_cast<const float*>(data);
            else if (TIFFFieldDataType(g) == TIFF_DOUBLE)
                v = *static_cast<const double*>(data);
            if (std::isfinite(v) && v > 0.05 && v < 20)
                gamma = float(v);
        }
    }

    if (photometric != PHOTOMETRIC_RGB) {
        result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
        return;
    }
    // Both paths take samples as unsigned integers: half floats, signed and
    // untyped samples would come out as other numbers.
    if (sampleFormat != SAMPLEFORMAT_UINT) {
        result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
        return;
    }
    const bool rgbaPath = samples > 4;
    // Separate planes, fewer than three samples for RGB or sample sizes other
    // than 8 and 16 bits would be read as garbage by the scanline path.
    if (!rgbaPath && (planar != PLANARCONFIG_CONTIG || samples < 3 || (bits != 8 && bits != 16))) {
        result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
        return;
    }
    const bool tiles = !rgbaPath && TIFFIsTiled(tif);
    const int channels = 3;
    const bool alpha = samples >= 4;
    const int bytesPerSample = rgbaPath ? 1 : bits / 8;
    const int spp = rgbaPath ? 4 : samples;
    if (!ImageIO2::sizeIsAcceptable(w, ht, spp, bytesPerSample)) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return;
    }
    const uint64_t pixelBytes = uint64_t(spp) * bytesPerSample;
    uint64_t storedBytes = (uint64_t(w) * samples * bits + 7) / 8 * ht;
    if (tiles) {
        // A tile's row must be exactly its width of our pixels, or copying
        // would spill; and every tile is decoded whole, edges included.
        uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        const uint64_t tileBytes = TIFFTileSize64(tif);
        if (tileWidth == 0 || tileLength == 0 || TIFFTileRowSize64(tif) != tileWidth * pixelBytes ||
            tileBytes != uint64_t(tileLength) * tileWidth * pixelBytes || tileBytes > kMaxTileBytes) {
            result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
            return;
        }
        storedBytes = std::max(storedBytes, uint64_t(TIFFNumberOfTiles(tif)) * tileBytes);
    }
    if (!dataCanCover(tif, uint64_t(file.size()), storedBytes)) {
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
        return;
    }
    // The scanline must be exactly one of our rows, or reading would spill.
    if (!rgbaPath && !tiles && TIFFScanlineSize64(tif) != uint64_t(w) * pixelBytes) {
        result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
        return;
    }

    // libtiff's RGBA reader undoes only the mirroring of an orientation; one
    // stored on its side (5 to 8) comes out mirrored back to 5 or 7, which is
    // then a transpose away from upright.
    int bufferOrientation = orientation;
    if (rgbaPath)
        bufferOrientation = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT
                                ? (orientation == ORIENTATION_LEFTTOP || orientation == ORIENTATION_RIGHTBOT ? 5 : 7)
                                : 1;
    PixelFormat format(0, channels, alpha, gamma, bufferOrientation, ColorManager::kSRGB, 1, 1);
    uint32_t iccCount = 0;
    void* iccData = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccCount, &iccData) == 1 && iccData && iccCount > 0) {
        auto bytes = std::make_shared<IccProfileBytes>(static_cast<const uint8_t*>(iccData),
                                                       static_cast<const uint8_t*>(iccData) + iccCount);
        if (ColorManager::hasGreenCurve(bytes)) {
            format.workingSpace = ColorManager::kEmbeddedProfile;
            format.iccProfile = bytes;
            format.gamma = ColorManager::gammaForFormat(ColorManager::kEmbeddedProfile, bytes);
        }
    }

    try {
        image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, int(w), int(ht)), bytesPerSample);
    } catch (const std::bad_alloc&) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return;
    }
    const int fullScale = (1 << (bytesPerSample * 8)) - 1;
    image->maxValue = rgbaPath ? 255 : (maxSample == 0 || maxSample > fullScale ? fullScale : maxSample);

    // libtiff's RGBA reader asks more bytes of an uncompressed tile than the
    // tile holds, and fails, unless the tile lies in a memory map: the
    // file's bytes that libtiff reads, read once into memory, serve as one.
    SparseFileImage contents;
    TiffStream mappedStream{&file, nullptr};
    TiffHandle mapped;
    if (rgbaPath && TIFFIsTiled(tif)) {
        if (!contents.reserve(file.size())) {
            result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
            return;
        }
        if (!readWhatLibtiffReads(tif, stream, file, contents)) {
            result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
            return;
        }
        mappedStream.mapped = contents.data();
        mappedStream.mappedSize = contents.size();
        // libtiff reads the header from where the file stands.
        file.seek(0);
        mapped.tif = openTiff(mappedStream, m_path, "r");
        if (!mapped.tif) {
            result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
            return;
        }
        tif = mapped.tif;
    }

    if (rgbaPath) {
        // Stop at libtiff's first error, as the scanline path does: going on
        // would deliver the rows it could not read as an invented picture.
        if (TIFFReadRGBAImageOriented(tif, w, ht, reinterpret_cast<uint32_t*>(image->data), ORIENTATION_TOPLEFT, 1) !=
            1) {
            result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
            return;
        }
    } else if (tiles) {
        const ReadImageResult read =
            readTiles(tif, *image, w, ht, pixelBytes, abort && uint64_t(w) * ht > 2000000, abort);
        if (!read.succeeded()) {
            result = read;
            return;
        }
    } else {
        const bool checkAbort = abort && uint64_t(w) * ht > 2000000;
        for (uint32_t i = 0; i < ht; ++i) {
            if (TIFFReadScanline(tif, image->bytes() + int64_t(i) * image->rowBytes, i, 0) == -1) {
                result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
                return;
            }
            if (checkAbort && i % 100 == 0 && ImageIO2::isAborted(abort)) {
                result.code = GenericResultCode::Aborted;
                return;
            }
        }
    }
    h.close();
    result.code = GenericResultCode::Success;
    ImageIO2::fitAfterRead(image, width, height, abort, false);
    if (!image)
        result.code = ImageIO2::isAborted(abort) ? GenericResultCode::Aborted : GenericResultCode::Failure;
}

void TiffImageIO2::write(WriteImageResult& result, BufferPtr image, QString targetPath, QString sourcePath,
                         AbortPtr abort)
{
    const TiffMessageScope messages(targetPath);
    result = WriteImageResult(GenericResultCode::Failure);
    // Only what a TIFF of ours can hold: interleaved 8- or 16-bit RGB.
    if (!image || !image->data || image->rect.isEmpty() || image->format.colorModel != PixelFormat::ModelRGB ||
        (image->bytesPerSample != 1 && image->bytesPerSample != 2) || image->format.channels != 3) {
        result.failReason = WriteImageFailReason::Processing;
        return;
    }
    const QString software = ImageIO2::softwareText();
    const PixelFormat& format = image->format;
    const int bps = image->bytesPerSample;
    const int spp = format.samplesPerPixel;
    const int width = image->width(), height = image->height();

    AtomicFileReplacer replacer(targetPath, createOnly());
    replacer.setExpectedFile(expectedFile());
    if (!replacer.open()) {
        failWriteResult(result, replacer);
        return;
    }
    TiffStream outStream{replacer.device(), &replacer};
    TiffHandle out;
    out.tif = openTiff(outStream, replacer.temporaryPath(), "w");
    if (!out.tif) {
        failWriteResult(result, replacer, WriteImageFailReason::OutputFile, WriteImageFailInfo::OpenFailed);
        return;
    }

    QFile sourceFile(sourcePath);
    TiffStream sourceStream{&sourceFile, nullptr};
    TiffHandle src;
    if (!sourcePath.isEmpty() && SourceFile::open(sourcePath, sourceFile) == SourceFile::Ok) {
        // Not every source is a TIFF; libtiff then complains and we copy nothing.
        src.tif = openTiff(sourceStream, sourcePath, "r");
    }
    if (src.tif && sourceStream.droppedXmpBytes != 0)
        qCWarning(lcImageIO).noquote() << QStringLiteral("%1: XMP packet of %2 bytes left out of %3: more than %4 MB")
                                              .arg(sourcePath)
                                              .arg(sourceStream.droppedXmpBytes)
                                              .arg(targetPath)
                                              .arg(kMaxXmpBytes >> 20);

    uint64_t exifOffset = 0, gpsOffset = 0;
    QByteArray xmpBytes;
    // The source's rationals of each directory copied, as stored.
    RationalTable mainRationals, exifRationals, gpsRationals;
    if (src.tif) {
        const EntryLayout layout{TIFFIsBigTIFF(src.tif) != 0, TIFFIsBigEndian(src.tif) != 0};
        mainRationals = storedRationals(&sourceFile, TIFFCurrentDirOffset(src.tif), layout);
        bool sawIcc = false;
        const int tagCount = TIFFGetTagListCount(src.tif);
        for (int i = 0; i < tagCount; ++i) {
            const uint32_t tag = TIFFGetTagListEntry(src.tif, i);
            if (tag == TIFFTAG_EXIFIFD || tag == TIFFTAG_GPSIFD) {
                uint64_t offset = 0;
                const TIFFField* f = TIFFFieldWithTag(src.tif, tag);
                if (f && TIFFFieldSetGetSize(f) == 8) {
                    TIFFGetField(src.tif, tag, &offset);
                } else {
                    uint32_t o32 = 0;
                    TIFFGetField(src.tif, tag, &o32);
                    offset = o32;
                }
                (tag == TIFFTAG_EXIFIFD ? exifOffset : gpsOffset) = offset;
                continue;
            }
            if (describesRawData(tag))
                continue;
            if (tag == TIFFTAG_XMLPACKET) {
                uint32_t count = 0;
                void* data = nullptr;
                if (TIFFGetField(src.tif, tag, &count, &data) == 1 && data && count > 0) {
                    xmpBytes = stampedXmp(static_cast<const char*>(data), count);
                    if (!xmpBytes.isEmpty())
                        TIFFSetField(out.tif, tag, uint32_t(xmpBytes.size()), xmpBytes.constData());
                }
                continue;
            }
            if (tag == TIFFTAG_ICCPROFILE) {
                sawIcc = true;
                uint32_t count = 0;
                void* data = nullptr;
                IccProfilePtr bytes;
                if (TIFFGetField(src.tif, tag, &count, &data) == 1 && data && count > 0)
                    bytes = std::make_shared<IccProfileBytes>(static_cast<const uint8_t*>(data),
                                                              static_cast<const uint8_t*>(data) + count);
                ImageIO2::recordUsage(QStringLiteral("FinalRender"), QStringLiteral("Input Color Space"),
                                      bytes ? ColorManager::workingSpaceName(ColorManager::kEmbeddedProfile, bytes)
                                            : QStringLiteral("sRGB"));
            }
            copyField(src.tif, out.tif, tag);
        }
        exifRationals = storedRationals(&sourceFile, exifOffset, layout);
        gpsRationals = storedRationals(&sourceFile, gpsOffset, layout);
        if (!sawIcc)
            ImageIO2::recordUsage(QStringLiteral("FinalRender"), QStringLiteral("Input Color Space"),
                                  QStringLiteral("sRGB"));
        float resolution = 0;
        uint16_t unit = 0;
        if (TIFFGetField(src.tif, TIFFTAG_XRESOLUTION, &resolution) == 1)
            TIFFSetField(out.tif, TIFFTAG_XRESOLUTION, double(resolution));
        if (TIFFGetField(src.tif, TIFFTAG_YRESOLUTION, &resolution) == 1)
            TIFFSetField(out.tif, TIFFTAG_YRESOLUTION, double(resolution));
        if (TIFFGetField(src.tif, TIFFTAG_RESOLUTIONUNIT, &unit) == 1)
            TIFFSetField(out.tif, TIFFTAG_RESOLUTIONUNIT, int(unit));
    }

    // The image's own profile wins over the copied one; without a profile
    // holder at all the source's stays.
    if (format.workingSpace == ColorManager::kEmbeddedProfile && format.iccProfile && !format.iccProfile->empty())
        TIFFSetField(out.tif, TIFFTAG_ICCPROFILE, uint32_t(format.iccProfile->size()), format.iccProfile->data());

    uint16_t compression = COMPRESSION_NONE;
    if (src.tif)
        TIFFGetFieldDefaulted(src.tif, TIFFTAG_COMPRESSION, &compression);
    if (!compressionIsWritable(compression))
        compression = COMPRESSION_NONE;

    TIFFSetField(out.tif, TIFFTAG_BITSPERSAMPLE, bps * 8);
    TIFFSetField(out.tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(out.tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(out.tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(out.tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(out.tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(out.tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(out.tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out.tif, TIFFTAG_SOFTWARE, software.toUtf8().constData());
    if (format.hasAlpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(out.tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(out.tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(out.tif, 0));

    // Rows go out at full scale (255 or 65535) with alpha last, as TIFF
    // readers expect; a buffer already in that form is written as it is.
    const int fullScale = bps == 1 ? 255 : 65535;
    const bool rescale = image->maxValue > 0 && image->maxValue != fullScale;
    const bool reorder = format.hasAlpha && !format.alphaLast;
    const bool direct = !rescale && !reorder && image->pixelBytes == spp * bps;
    std::vector<unsigned char> scratch(direct ? 0 : size_t(width) * spp * bps);
    const bool checkAbort = abort && int64_t(width) * height > 2000000;
    for (int i = 0; i < height; ++i) {
        unsigned char* row = image->bytes() + int64_t(i) * image->rowBytes;
        if (!direct) {
            const double scale = rescale ? double(fullScale) / image->maxValue : 1.0;
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = row + int64_t(x) * image->pixelBytes;
                for (int s = 0; s < spp; ++s) {
                    const int from = s < 3 ? format.colorIndex(s) : format.alphaIndex();
                    if (bps == 1) {
                        const double v = std::floor(p[from] * scale + 0.5);
                        scratch[size_t(x) * spp + s] = uint8_t(std::min(255.0, v));
                    } else {
                        const double v = std::floor(reinterpret_cast<const uint16_t*>(p)[from] * scale + 0.5);
                        reinterpret_cast<uint16_t*>(scratch.data())[size_t(x) * spp + s] =
                            uint16_t(std::min(65535.0, v));
                    }
                }
            }
            row = scratch.data();
        }
        if (TIFFWriteScanline(out.tif, row, uint32_t(i), 0) == -1) {
            failWriteResult(result, replacer, WriteImageFailReason::Processing, WriteImageFailInfo::OpenFailed);
            return;
        }
        if (checkAbort && i % 100 == 0 && ImageIO2::isAborted(abort)) {
            result.code = GenericResultCode::Aborted;
            return;
        }
    }

    uint64_t exifWritten = 0, gpsWritten = 0;
    if (src.tif && (exifOffset != 0 || gpsOffset != 0)) {
        if (!TIFFWriteDirectory(out.tif)) {
            failWriteResult(result, replacer);
            return;
        }
        if (exifOffset != 0 && TIFFReadEXIFDirectory(src.tif, exifOffset) && TIFFCreateEXIFDirectory(out.tif) == 0) {
            const int n = TIFFGetTagListCount(src.tif);
            for (int i = 0; i < n; ++i) {
                const uint32_t tag = TIFFGetTagListEntry(src.tif, i);
                if (!neverCopiedFromExif(tag))
                    copyField(src.tif, out.tif, tag);
            }
            if (!TIFFWriteCustomDirectory(out.tif, &exifWritten))
                exifWritten = 0;
            // libtiff does not free a written custom directory's values when
            // it moves on to another directory.
            TIFFFreeDirectory(out.tif);
        }
        if (gpsOffset != 0 && TIFFReadGPSDirectory(src.tif, gpsOffset) && TIFFCreateGPSDirectory(out.tif) == 0) {
            const int n = TIFFGetTagListCount(src.tif);
            for (int i = 0; i < n; ++i)
                copyField(src.tif, out.tif, TIFFGetTagListEntry(src.tif, i));
            if (!TIFFWriteCustomDirectory(out.tif, &gpsWritten))
                gpsWritten = 0;
            TIFFFreeDirectory(out.tif);
        }
        if (!TIFFSetDirectory(out.tif, 0)) {
            failWriteResult(result, replacer);
            return;
        }
        if (exifWritten)
            TIFFSetField(out.tif, TIFFTAG_EXIFIFD, exifWritten);
        if (gpsWritten)
            TIFFSetField(out.tif, TIFFTAG_GPSIFD, gpsWritten);
        if (!TIFFRewriteDirectory(out.tif)) {
            failWriteResult(result, replacer);
            return;
        }
    } else if (!TIFFWriteDirectory(out.tif)) {
        failWriteResult(result, replacer);
        return;
    }
    const bool flushed = TIFFFlush(out.tif) == 1;
    out.close();
    src.close();
    unsigned char header[8] = {};
    const bool restored = flushed && readAt(replacer.device(), 0, header, 8) &&
                          restoreRationals(replacer, numberAt(header + 4, 4, header[0] == 'M'), mainRationals) &&
                          restoreRationals(replacer, exifWritten, exifRationals) &&
                          restoreRationals(replacer, gpsWritten, gpsRationals);

    if (ImageIO2::isAborted(abort)) {
        result.code = GenericResultCode::Aborted;
        return;
    }
    if (!flushed || !restored || replacer.error() != QFileDevice::NoError || !replacer.commit()) {
        failWriteResult(result, replacer);
        return;
    }
    result.code = GenericResultCode::Success;
}
