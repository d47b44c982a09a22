#include "imageio/QImageIO2.h"

#include "base/qt/AtomicFileReplacer.h"
#include "imageio/ColorManager.h"
#include "base/qt/SourceFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <new>

QImageIO2::~QImageIO2() = default;

namespace {

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// The chunks a picture needs; the rest (texts, profiles, times, private
// chunks) is metadata this reader never uses.
bool pngChunkIsKept(const char* type)
{
    static const char* const kept[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "cHRM", "sRGB", "sBIT"};
    for (const char* name : kept)
        if (std::memcmp(type, name, 4) == 0)
            return true;
    return false;
}

quint32 bigEndian32(const char* bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Deflate makes at most 1032 bytes of one; a little more for the filter
// bytes of interlaced rows.
constexpr quint64 kMaxDeflateExpansion = 1100;

// libpng allocates each chunk at the length its header claims before it
// reads a byte of it, and inflates compressed texts to any size; Qt 5 sets
// no limit on either, and allocates the picture the header claims before
// it decodes a row. So the chunks are walked here first: a length the file
// cannot hold, or a picture larger than its compressed data can make,
// refuses the file, and only the chunks of the picture reach the decoder.
enum class PngCheck { Sound, ChunkPastEnd, NoPixels, PictureBeyondData };

PngCheck keptPngChunks(const QByteArray& file, QByteArray& kept)
{
    const int signatureBytes = 8;
    kept = file.left(signatureBytes);
    quint64 rawBytes = 0, compressedBytes = 0;
    qint64 at = signatureBytes;
    while (at < file.size()) {
        if (file.size() - at < 12)
            return PngCheck::ChunkPastEnd;
        const quint32 length = bigEndian32(file.constData() + at);
        if (length > 0x7fffffffu || qint64(length) > file.size() - at - 12)
            return PngCheck::ChunkPastEnd;
        const char* type = file.constData() + at + 4;
        const char* body = type + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            static const int samples[7] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
            const quint64 width = bigEndian32(body), height = bigEndian32(body + 4);
            if (width > 0x7fffffffu || height > 0x7fffffffu)
                return PngCheck::PictureBeyondData;
            const int depth = static_cast<unsigned char>(body[8]);
            const int colourType = static_cast<unsigned char>(body[9]);
            const int n = colourType < 7 ? samples[colourType] : 4;
            rawBytes = height * ((width * quint64(std::max(n, 1)) * quint64(depth) + 7) / 8 + 1);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressedBytes += length;
        }
        if (pngChunkIsKept(type))
            kept.append(file.constData() + at, int(length) + 12);
        at += qint64(length) + 12;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (compressedBytes == 0)
        return PngCheck::NoPixels;
    return rawBytes <= compressedBytes * kMaxDeflateExpansion + 1024 ? PngCheck::Sound : PngCheck::PictureBeyondData;
}

// Decodes the whole file. A header may claim far more pixels than its data
// holds, and Qt allocates what the header claims before it reads a row:
// sizes no buffer of ours may hold are refused before that.
bool loadWithinLimits(const QString& path, QImage& loaded, ReadImageResult& result)
{
    QImageReader reader;
    QByteArray picture;
    QBuffer buffer(&picture);
    QFile file;
    int systemError = 0;
    const SourceFile::Status opened = SourceFile::open(path, file, &systemError);
    if (opened != SourceFile::Ok) {
        failReadFromSource(result, opened, systemError);
        return false;
    }
    if (file.peek(8) == QByteArray::fromRawData(kPngSignature, 8)) {
        // More than a byte array holds is more than any picture of ours.
        if (file.size() > SourceFile::kMaxReadBytes) {
            result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::TooLarge);
            return false;
        }
        // A chunk past the end, or no pixel data, is refused as a file Qt
        // cannot decode is; a picture its data cannot make, as one too large
        // to hold.
        switch (keptPngChunks(file.readAll(), picture)) {
        case PngCheck::Sound: break;
        case PngCheck::ChunkPastEnd:
        case PngCheck::NoPixels:
            result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::QtCannotLoad);
            return false;
        case PngCheck::PictureBeyondData:
            result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
            return false;
        }
        file.close();
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat("png");
    } else {
        // The file just checked, not whatever the name may lead to later.
        reader.setDevice(&file);
        reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    }
    const QSize claimed = reader.size();
    if (claimed.isValid() && !ImageIO2::sizeIsAcceptable(claimed.width(), claimed.height(), 4, 1)) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return false;
    }
    if (!reader.read(&loaded)) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::QtCannotLoad);
        return false;
    }
    return true;
}

} // namespace

void QImageIO2::getSize(ReadImageResult& result, int size[2])
{
    result = ReadImageResult(GenericResultCode::Failure);
    QImage image;
    if (!loadWithinLimits(m_path, image, result))
        return;
    size[0] = image.width();
    size[1] = image.height();
    result.code = GenericResultCode::Success;
}

void QImageIO2::readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort)
{
    result = ReadImageResult(GenericResultCode::Failure);
    QImage loaded;
    if (!loadWithinLimits(m_path, loaded, result))
        return;
    if (loaded.sizeInBytes() < 1) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::NoBytes);
        return;
    }
    // Palette, grey, 16-bit and premultiplied images are converted to one of
    // the layouts below rather than decoloured or refused.
    switch (loaded.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_ARGB32: break;
    case QImage::Format_Invalid:
        result.fail(ReadImageFailReason::UnsupportedLayout, ReadImageFailInfo::LayoutNotSupported);
        return;
    default:
        loaded = loaded.convertToFormat(loaded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        break;
    }
    if (loaded.isNull()) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return;
    }
    const QImage::Format qformat = loaded.format();
    const bool alpha = qformat == QImage::Format_ARGB32 && loaded.hasAlphaChannel();
    PixelFormat format(0, 3, alpha, ColorManager::gammaForFormat(ColorManager::kSRGB, nullptr), 0, ColorManager::kSRGB,
                       1, 1);
    const int w = loaded.width(), h = loaded.height();
    try {
        image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, w, h), 1);
    } catch (const std::bad_alloc&) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::OutOfMemory);
        return;
    }
    image->maxValue = 255;
    result.code = GenericResultCode::Success;
    const int step = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        const uchar* in = loaded.constScanLine(y);
        unsigned char* out = image->bytes() + int64_t(y) * image->rowBytes;
        if (qformat == QImage::Format_RGB888) {
            std::memcpy(out, in, size_t(w) * 3);
            continue;
        }
        const QRgb* px = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < w; ++x, out += step) {
            out[0] = uchar(qRed(px[x]));
            out[1] = uchar(qGreen(px[x]));
            out[2] = uchar(qBlue(px[x]));
            if (alpha)
                out[3] = uchar(qAlpha(px[x]));
        }
    }
    ImageIO2::fitAfterRead(image, width, height, abort, false);
    if (!image)
        result.code = ImageIO2::isAborted(abort) ? GenericResultCode::Aborted : GenericResultCode::Failure;
}

void QImageIO2::write(WriteImageResult& result, BufferPtr image, QString targetPath, QString, AbortPtr)
{
    result = WriteImageResult(GenericResultCode::Failure);
    std::shared_ptr<QImage> q = imageBufferToQImage(image);
    if (!q || q->isNull())
        return;
    // Encode in memory, then replace the target in one step.
    const QByteArray suffix = QFileInfo(targetPath).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix))
        return;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!q->save(&buffer, suffix.constData(), -1))
        return;
    AtomicFileReplacer replacer(targetPath, createOnly());
    replacer.setExpectedFile(expectedFile());
    if (!replacer.open() || !replacer.write(encoded.constData(), encoded.size()) || !replacer.commit()) {
        failWriteResult(result, replacer);
        return;
    }
    result.code = GenericResultCode::Success;
}
