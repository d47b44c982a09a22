#include "imageio/QImageIO2.h"

#include "imageio/AtomicFileReplacer.h"
#include "imageio/ColorManager.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstring>
#include <new>

QImageIO2::~QImageIO2() = default;

namespace {

// Decodes the whole file. A header may claim far more pixels than its data
// holds, and Qt allocates what the header claims before it reads a row:
// sizes no buffer of ours may hold are refused before that.
bool loadWithinLimits(const QString& path, QImage& loaded, ReadImageResult& result)
{
    QImageReader reader(path);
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
    AtomicFileReplacer replacer(targetPath);
    if (!replacer.open()) {
        result.fail(WriteImageFailReason::OutputFile,
                    replacer.permissionDenied() ? WriteImageFailInfo::AccessOrWrite : WriteImageFailInfo::OpenFailed);
        return;
    }
    if (!replacer.write(encoded.constData(), encoded.size()) || !replacer.commit()) {
        result.fail(WriteImageFailReason::OutputFile, WriteImageFailInfo::AccessOrWrite);
        return;
    }
    result.code = GenericResultCode::Success;
}
