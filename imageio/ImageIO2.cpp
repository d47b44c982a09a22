/*
 * Turns decoded pixels upright and to size, fills and words failure results, and converts buffers
 * to QImage. After decoding, fitAfterRead works out the target size and hands the buffer to the
 * installed renderer or else to orientAndResample, which turns the source part upright at the
 * standard maximum, scales it and cuts out the wanted region. Failures travel in result objects:
 * the fail functions fill them, and the describe functions word them, trying the more exact cause
 * first. The renderer and the usage recorder are process-wide pointers, null until set.
 */
#include "imageio/ImageIO2.h"

#include "base/qt/AtomicFileReplacer.h"

// The abort delegate is a render-side type; only its AbortTester face is used
// here, through a plain virtual call, so nothing of the render library is
// linked.
#include "base/core/ProgressAbortDelegate.h"

#include "base/core/ResampleFilter.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

ReadImageFailInfo::Info ReadImageFailInfo::fromSource(SourceFile::Status status)
{
    switch (status) {
    case SourceFile::PermissionDenied: return PermissionDenied;
    case SourceFile::NotRegularFile: return NotRegularFile;
    case SourceFile::Missing: return Missing;
    case SourceFile::TooLarge: return TooLarge;
    case SourceFile::ReadFailed: return ReadFailed;
    default: return FileDoesNotOpen;
    }
}

void failReadFromSource(ReadImageResult& result, SourceFile::Status status, int systemError)
{
    result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::fromSource(status));
    result.systemError = systemError;
}

// An error of the replacer outranks the reason the caller passes, which counts just when the
// replacer has none. A full disk met while encoding is thus reported as an output failure, not as
// an encoder failure.
void failWriteResult(WriteImageResult& result, const AtomicFileReplacer& replacer, WriteImageFailReason::Reason reason,
                     WriteImageFailInfo::Info info)
{
    if (replacer.error() == QFileDevice::NoError) {
        result.fail(reason, info);
        return;
    }
    // A file that cannot be made is an open failure unless access is
    // refused; everything later is a write failure.
    result.fail(WriteImageFailReason::OutputFile,
                replacer.error() == QFileDevice::OpenError && !replacer.permissionDenied()
                    ? WriteImageFailInfo::OpenFailed
                    : WriteImageFailInfo::AccessOrWrite);
    result.systemError = replacer.systemError();
}

namespace {

// Atomic so that they can be set and read from different threads without a lock. Null means the
// built-in orientAndResample for the first and no recording for the second.
std::atomic<ImageIO2::InputRenderer> g_inputRenderer{nullptr};
std::atomic<ImageIO2::UsageRecorder> g_usageRecorder{nullptr};

bool swapsAxes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

int standardMaximum(int bytesPerSample)
{
    return bytesPerSample == 1 ? 255 : bytesPerSample == 2 ? 0x8000 : 0;
}

// Where upright pixel (u, v) comes from in a stored image of w x h pixels.
inline void storedPosition(int orientation, int u, int v, int w, int h, int& x, int& y)
{
    // w and h are the stored sizes, so for codes 5 to 8 u runs up to h - 1 and v up to w - 1. With
    // code 6 and a stored 4 x 3 image, upright (0, 0) comes from stored (0, 2) and upright (2, 0)
    // from stored (0, 0): a clockwise quarter turn.
    switch (orientation) {
    case 2:
        x = w - 1 - u;
        y = v;
        break;
    case 3:
        x = w - 1 - u;
        y = h - 1 - v;
        break;
    case 4:
        x = u;
        y = h - 1 - v;
        break;
    case 5:
        x = v;
        y = u;
        break;
    case 6:
        x = v;
        y = h - 1 - u;
        break;
    case 7:
        x = w - 1 - v;
        y = h - 1 - u;
        break;
    case 8:
        x = w - 1 - v;
        y = u;
        break;
    default:
        x = u;
        y = v;
        break;
    }
}

// Copies src upright into dst, whose size must already be that of src, with the axes swapped for
// codes 5 to 8; the loops do not check it. A fromMax of 0 turns rescaling off, and the samples are
// copied bit for bit.
template <typename T>
void orientAndRescale(const VxImageBuffer& src, VxImageBuffer& dst, int orientation, int fromMax, int toMax)
{
    const int w = src.width(), h = src.height();
    const int samples = src.format.samplesPerPixel;
    // Integer samples map through a table: one lookup a sample, no division.
    std::vector<T> table;
    const bool rescale = sizeof(T) <= 2 && fromMax > 0 && fromMax != toMax;
    if (rescale) {
        table.resize(size_t(1) << (8 * sizeof(T)));
        // Doubling both sides of the division rounds to the nearest value in whole numbers. From
        // 4095 to 32768, sample 4095 gives (4095 * 65536 + 4095) / 8190 = 32768; samples above
        // fromMax are cut to toMax.
        for (size_t v = 0; v < table.size(); ++v)
            table[v] = T(std::min<uint64_t>(toMax, (uint64_t(v) * toMax * 2 + fromMax) / (uint64_t(fromMax) * 2)));
    }
    for (int v = 0; v < dst.height(); ++v) {
        T* out = reinterpret_cast<T*>(dst.bytes() + int64_t(v) * dst.rowBytes);
        if (orientation <= 1) {
            const T* in = reinterpret_cast<const T*>(src.bytes() + int64_t(v) * src.rowBytes);
            if (rescale)
                for (int i = 0; i < w * samples; ++i)
                    out[i] = table[size_t(in[i])];
            else
                std::memcpy(out, in, sizeof(T) * size_t(w) * samples);
            continue;
        }
        // The source is stepped by its own rowBytes and pixelBytes, since it may be a view into a
        // larger image, while out runs over tightly packed samples.
        for (int u = 0; u < dst.width(); ++u, out += samples) {
            int x, y;
            storedPosition(orientation, u, v, w, h, x, y);
            const T* in =
                reinterpret_cast<const T*>(src.bytes() + int64_t(y) * src.rowBytes + int64_t(x) * src.pixelBytes);
            if (rescale)
                for (int s = 0; s < samples; ++s)
                    out[s] = table[size_t(in[s])];
            else
                std::memcpy(out, in, sizeof(T) * samples);
        }
    }
}

// Float buffers, which the base resampling does not take: area average when
// shrinking, bilinear when enlarging, one axis at a time.
template <typename T>
void resampleSimple(const VxImageBuffer& src, VxImageBuffer& dst, ImageIO2::AbortPtr abort)
{
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    const int n = src.format.samplesPerPixel;
    struct Tap
    {
        int first;
        std::vector<float> weights;
    };
    // Lists for each output pixel the first source pixel and the weights from there on, which add
    // up to 1. Building the lists once per axis keeps the geometry out of the pixel loops.
    auto taps = [](int srcSize, int dstSize) {
        std::vector<Tap> result(dstSize);
        const double scale = double(srcSize) / dstSize;
        for (int i = 0; i < dstSize; ++i) {
            Tap& t = result[i];
            if (scale > 1.0) {
                // Output pixel i covers the source span a to b, and a source pixel weighs as much
                // as its overlap with it. From 5 to 2 pixels the scale is 2.5: output 0 takes 0.4,
                // 0.4, 0.2 of pixels 0 to 2, output 1 takes 0.2, 0.4, 0.4 of pixels 2 to 4.
                const double a = i * scale, b = (i + 1) * scale;
                const int first = int(std::floor(a));
                const int last = std::min(srcSize - 1, int(std::ceil(b)) - 1);
                t.first = first;
                for (int k = first; k <= last; ++k)
                    t.weights.push_back(float((std::min(b, k + 1.0) - std::max(a, double(k))) / scale));
            } else {
                // Pixel centres are lined up, and beyond the outer centres the edge pixel is
                // repeated so that no tap reads outside the row. From 2 to 4 pixels c is -0.25,
                // 0.25, 0.75 and 1.25: the first and last outputs copy an edge pixel, the second
                // mixes 0.75 and 0.25.
                const double c = (i + 0.5) * scale - 0.5;
                int k = int(std::floor(c));
                const double f = c - k;
                if (k < 0) {
                    k = 0;
                    t.first = 0;
                    t.weights = {1.0f};
                    continue;
                }
                if (k >= srcSize - 1) {
                    t.first = srcSize - 1;
                    t.weights = {1.0f};
                    continue;
                }
                t.first = k;
                t.weights = {float(1.0 - f), float(f)};
            }
        }
        return result;
    };
    const std::vector<Tap> xt = taps(sw, dw), yt = taps(sh, dh);
    // Horizontal pass into float rows, vertical pass into the destination.
    std::vector<float> horizontal(size_t(sh) * dw * n);
    for (int y = 0; y < sh; ++y) {
        // The function returns nothing, so cancelling is signalled by a throw, which
        // orientAndResample catches and turns into a null result. Asking once in 256 rows keeps
        // the check cheap.
        if ((y % 256) == 0 && ImageIO2::isAborted(abort))
            throw std::runtime_error("aborted");
        const T* row = reinterpret_cast<const T*>(src.bytes() + int64_t(y) * src.rowBytes);
        float* out = &horizontal[size_t(y) * dw * n];
        for (int x = 0; x < dw; ++x)
            for (int s = 0; s < n; ++s) {
                float acc = 0;
                const Tap& t = xt[x];
                for (size_t k = 0; k < t.weights.size(); ++k)
                    acc += t.weights[k] * row[(t.first + int(k)) * n + s];
                out[x * n + s] = acc;
            }
    }
    const float maxOut = float(dst.maxValue > 0 ? dst.maxValue : 1);
    for (int y = 0; y < dh; ++y) {
        T* out = reinterpret_cast<T*>(dst.bytes() + int64_t(y) * dst.rowBytes);
        const Tap& t = yt[y];
        for (int x = 0; x < dw * n; ++x) {
            float acc = 0;
            for (size_t k = 0; k < t.weights.size(); ++k)
                acc += t.weights[k] * horizontal[size_t(t.first + int(k)) * dw * n + x];
            // Floats keep values above 1 and below 0; integers are rounded and held within 0 to
            // maxOut.
            if (sizeof(T) == 4)
                out[x] = T(acc);
            else
                out[x] = T(std::min(maxOut, std::max(0.0f, std::floor(acc + 0.5f))));
        }
    }
}

template <typename Fn>
void dispatchSampleType(int bytesPerSample, Fn&& fn)
{
    // The argument is a dummy whose type alone matters; the callee takes it with decltype. Any
    // size other than 1 or 2 is handled as float, so such buffers must hold 4-byte samples.
    if (bytesPerSample == 1)
        fn(uint8_t());
    else if (bytesPerSample == 2)
        fn(uint16_t());
    else
        fn(float());
}

inline uint8_t to8(double v, double maxValue)
{
    const double x = std::floor(v * 255.0 / maxValue + 0.5);
    return uint8_t(std::min(255.0, std::max(0.0, x)));
}

} // namespace

void ImageIO2::read(ReadImageResult& result, BufferPtr& image, AbortPtr abort)
{
    // -1 for both sides asks for no scaling; fitAfterRead reads it as the full upright size.
    readScaled(result, image, -1, -1, abort);
}

void ImageIO2::readMask(ReadImageResult& result, BufferPtr& mask, AbortPtr abort)
{
    readMaskScaled(result, mask, -1, -1, abort);
}

void ImageIO2::readMaskScaled(ReadImageResult& result, BufferPtr& mask, int, int, AbortPtr)
{
    // Clears the caller's pointer, so no earlier mask is left behind, and reports failure, in line
    // with the false of hasMask.
    mask.reset();
    result = ReadImageResult(GenericResultCode::Failure);
}

bool ImageIO2::hasMask()
{
    return false;
}

ImageIO2::~ImageIO2() = default;

void ImageIO2::setInputRenderer(InputRenderer renderer)
{
    g_inputRenderer.store(renderer);
}

ImageIO2::InputRenderer ImageIO2::inputRenderer()
{
    return g_inputRenderer.load();
}

void ImageIO2::setUsageRecorder(UsageRecorder recorder)
{
    g_usageRecorder.store(recorder);
}

void ImageIO2::recordUsage(const QString& category, const QString& key, const QString& value)
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // changes it in between. With none set the record is dropped.
    if (UsageRecorder recorder = g_usageRecorder.load())
        recorder(category, key, value);
}

bool ImageIO2::isAborted(const AbortPtr& abort)
{
    if (!abort)
        return false;
    AbortTester& tester = *abort;
    return tester.isAborted();
}

bool ImageIO2::sizeIsAcceptable(int64_t width, int64_t height, int samplesPerPixel, int bytesPerSample)
{
    // Checking the sides first bounds the product: two sides of at most 8388607 multiply to less
    // than 2 to the power 46, which int64_t holds, so the pixel limit is compared with a true
    // value.
    if (width <= 0 || height <= 0 || width > 0x7fffff || height > 0x7fffff)
        return false;
    const int64_t pixels = width * height;
    if (pixels > kMaxPixels)
        return false;
    return pixels * samplesPerPixel * bytesPerSample <= kMaxBufferBytes;
}

QString ImageIO2::softwareText()
{
    // The names the application object registers; the same defaults for
    // tools and tests that run without it.
    QString organization = QCoreApplication::organizationName();
    QString application = QCoreApplication::applicationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Quarrow");
    if (application.isEmpty())
        application = QStringLiteral("Lumetra 6");
    return QStringLiteral("%1 %2").arg(organization, application);
}

void ImageIO2::fitAfterRead(BufferPtr& image, int width, int height, AbortPtr abort, bool allThreads)
{
    if (!image)
        return;
    IntRect target(0, 0, width, height);
    int tiles = 1;
    // A -1 on one side is enough to ignore both. The target is then the stored size turned
    // upright: 6000 x 4000 with orientation 6 becomes 4000 x 6000.
    if (width == -1 || height == -1) {
        int w = image->width(), h = image->height();
        if (swapsAxes(image->format.orientation))
            std::swap(w, h);
        target = IntRect(0, 0, w, h);
        tiles = QThread::idealThreadCount();
    }
    if (allThreads)
        tiles = QThread::idealThreadCount();
    InputRenderer renderer = inputRenderer();
    if (!renderer)
        renderer = &ImageIO2::orientAndResample;
    // Extent and region are the same, so the whole picture is asked for. The caller's image is
    // replaced by what comes back, which is null if orientAndResample fails or is aborted, so it
    // must be tested afterwards. The built-in function ignores the thread count.
    image = renderer(image, image->rect, target, target, tiles, abort);
}

// extent is the whole scaled picture, region the part wanted of it in the same coordinates, and
// sourceRect the part of the stored pixels that fills the extent. Null comes back for empty
// arguments, on abort and on exceptions.
ImageIO2::BufferPtr ImageIO2::orientAndResample(BufferPtr source, const IntRect& sourceRect, const IntRect& extent,
                                                const IntRect& region, int, AbortPtr abort)
{
    if (!source || extent.isEmpty() || region.isEmpty() || sourceRect.isEmpty())
        return nullptr;
    try {
        const int orientation = source->format.orientation;
        const int bps = source->bytesPerSample;
        const int standard = standardMaximum(bps);
        // Integer samples with an unusual full scale, such as 4095 in 16 bits, are brought to 255
        // or 32768. A maxValue of 0 or less gives no scale to convert from, so such samples keep
        // their values.
        const bool rescaleSamples = bps != 4 && source->maxValue > 0 && source->maxValue != standard;
        int uw = sourceRect.width(), uh = sourceRect.height();
        if (swapsAxes(orientation))
            std::swap(uw, uh);
        const bool oriented = orientation > 1 && orientation <= 8;
        const bool sameSize = uw == extent.width() && uh == extent.height();
        // With nothing to change, the source itself is returned, so the result may be the very
        // buffer the caller passed in.
        if (!oriented && sameSize && !rescaleSamples && region == extent && extent == IntRect(0, 0, uw, uh) &&
            sourceRect == source->rect)
            return source;

        PixelFormat format = source->format;
        // Once the pixels are upright, a leftover code would make the next fitAfterRead turn them
        // again.
        format.orientation = 1;

        // A view of the source part, then upright at the standard maximum.
        VxImageBuffer part(*source, sourceRect);
        BufferPtr upright;
        if (oriented || rescaleSamples) {
            upright = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, uw, uh), bps);
            upright->maxValue = bps == 4 ? source->maxValue : standard;
            dispatchSampleType(bps, [&](auto t) {
                orientAndRescale<decltype(t)>(part, *upright, oriented ? orientation : 1,
                                              rescaleSamples ? source->maxValue : 0, standard);
            });
        } else {
            upright = std::make_shared<VxImageBuffer>(part);
        }
        if (isAborted(abort))
            return nullptr;

        BufferPtr full;
        if (sameSize) {
            full = upright;
        } else {
            full = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, extent.width(), extent.height()), bps);
            full->maxValue = upright->maxValue;
            if (bps == 1 || bps == 2)
                full->resampleTo(*upright, upright->rect, full->rect, Lanczos3);
            else
                resampleSimple<float>(*upright, *full, abort);
        }
        full->format.orientation = 1;
        // full may still be the view into the source here. Its pixels then belong to another
        // buffer, so it is copied below rather than returned, and the result does not depend on
        // how long the source lives.
        if (region == extent && extent.left == 0 && extent.top == 0 && full->ownsData)
            return full;

        // The requested part of the extent, in extent coordinates.
        auto result = std::make_shared<VxImageBuffer>(format, region, bps);
        result->maxValue = full->maxValue;
        const IntRect inside = region.intersected(extent);
        // Parts of the region beyond the extent have no pixels and are cleared first. With an
        // extent of 0 to 100 and a region of 90 to 120 across, columns 90 to 99 are copied and the
        // rest stays zero.
        if (inside != region)
            std::memset(result->data, 0, size_t(result->byteCount()));
        for (int y = inside.top; y < inside.bottom; ++y) {
            const unsigned char* from = full->bytes() + int64_t(y - extent.top) * full->rowBytes +
                                        int64_t(inside.left - extent.left) * full->pixelBytes;
            std::memcpy(result->pixelAddress(inside.left, y), from, size_t(inside.width()) * full->pixelBytes);
        }
        return result;
    } catch (...) {
        // Out of memory or aborted: the caller sees an empty result.
        return nullptr;
    }
}

namespace {

QString translated(const char* text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
    // translation and returns the source text.
    return QCoreApplication::translate("ImageIO2", text);
}

} // namespace

QString describeReadResult(const ReadImageResult& result)
{
    if (result.succeeded())
        return QString();
    if (result.code == GenericResultCode::Aborted)
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "reading was cancelled"));
    // The exact info is tried before the broader reason; values without a text of their own leave
    // the switch for the two general sentences at the end.
    switch (result.failInfo) {
    case ReadImageFailInfo::LayoutNotSupported:
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "pixel layout not supported"));
    case ReadImageFailInfo::HeaderUnreadable:
        return result.failReason == ReadImageFailReason::SourceUnavailable
                   ? translated(QT_TRANSLATE_NOOP("ImageIO2", "basic tag unreadable"))
                   : translated(QT_TRANSLATE_NOOP("ImageIO2", "header unreadable"));
    case ReadImageFailInfo::PixelsUnreadable:
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "pixel data unreadable: the file is damaged or cut short"));
    case ReadImageFailInfo::FileDoesNotOpen:
        // The system's reason when it gave one ("Too many open files").
        if (result.systemError != 0)
            return translated(QT_TRANSLATE_NOOP("ImageIO2", "file does not open: %1"))
                .arg(describeSystemError(result.systemError));
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "file does not open"));
    case ReadImageFailInfo::PermissionDenied:
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "file does not open: permission denied"));
    case ReadImageFailInfo::Missing: return translated(QT_TRANSLATE_NOOP("ImageIO2", "no such file"));
    case ReadImageFailInfo::TooLarge:
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "the file is too large (more than %1 MB)"))
            .arg(SourceFile::kMaxReadBytes >> 20);
    case ReadImageFailInfo::QtCannotLoad: return translated(QT_TRANSLATE_NOOP("ImageIO2", "the file cannot be loaded"));
    case ReadImageFailInfo::NoBytes:
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "the loaded image holds no bytes"));
    case ReadImageFailInfo::ZeroSize: return translated(QT_TRANSLATE_NOOP("ImageIO2", "width or height is zero"));
    case ReadImageFailInfo::OutOfMemory:
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "out of memory for the pixel buffer"));
    case ReadImageFailInfo::NotRegularFile: return translated(QT_TRANSLATE_NOOP("ImageIO2", "not a regular file"));
    case ReadImageFailInfo::ReadFailed:
        // EIO, the system's general input/output error, fills the text when no error code was
        // recorded.
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "reading the file failed: %1"))
            .arg(describeSystemError(result.systemError ? result.systemError : EIO));
    default: break;
    }
    if (result.failReason == ReadImageFailReason::SourceUnavailable)
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "source not available"));
    return translated(QT_TRANSLATE_NOOP("ImageIO2", "not a file this program can read"));
}

QString describeWriteResult(const WriteImageResult& result)
{
    if (result.succeeded())
        return QString();
    if (result.code == GenericResultCode::Aborted)
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "writing was cancelled"));
    // The system knows best why a file could not be made or written
    // ("No space left on device", "File name too long").
    if (result.failReason == WriteImageFailReason::OutputFile && result.systemError != 0)
        return describeSystemError(result.systemError);
    if (result.failReason == WriteImageFailReason::Processing)
        return result.failInfo == WriteImageFailInfo::CompressorFailed
                   ? translated(QT_TRANSLATE_NOOP("ImageIO2", "the encoder failed"))
                   : translated(QT_TRANSLATE_NOOP("ImageIO2", "the image cannot be encoded in this file format"));
    // Output failures without a system code end here: AccessOrWrite gives this text, OpenFailed
    // the one below.
    if (result.failInfo == WriteImageFailInfo::AccessOrWrite)
        return translated(QT_TRANSLATE_NOOP("ImageIO2", "no access to the location, or writing the file failed"));
    return translated(QT_TRANSLATE_NOOP("ImageIO2", "the file cannot be created"));
}

std::shared_ptr<QImage> imageBufferToQImage(std::shared_ptr<VxImageBuffer> buffer)
{
    if (!buffer || buffer->format.colorModel != PixelFormat::ModelRGB || buffer->rect.isEmpty())
        return nullptr;
    const VxImageBuffer& b = *buffer;
    const PixelFormat& f = b.format;
    const int w = b.width(), h = b.height();
    // QImage neither copies nor frees memory handed to it this way, so the buffer must live as
    // long as the returned image uses it. The path below makes an image with pixels of its own.
    if (b.bytesPerSample == 1 && !f.hasAlpha && f.channels == 3 && b.pixelBytes == 3) {
        // Shares the pixels; the buffer's own row bytes carry views too.
        return std::make_shared<QImage>(b.bytes(), w, h, b.rowBytes, QImage::Format_RGB888);
    }
    auto image = std::make_shared<QImage>(w, h, f.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image->isNull())
        return nullptr;
    // 16-bit samples are full scale at the buffer's maximum (32768 as a
    // rule), so the high byte alone would halve the brightness.
    const double maxValue = b.maxValue > 0 ? b.maxValue : (b.bytesPerSample == 2 ? 0x8000 : 255);
    // The indices give a sample's place within the pixel, so other channel orders come out right.
    // With one channel all three point at channel 0 and the result is grey; with two, blue repeats
    // channel 0.
    const int ci[3] = {f.colorIndex(0), f.colorIndex(f.channels > 1 ? 1 : 0), f.colorIndex(f.channels > 2 ? 2 : 0)};
    const int ai = f.alphaIndex();
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = b.bytes() + int64_t(y) * b.rowBytes;
        QRgb* out = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = row + int64_t(x) * b.pixelBytes;
            uint8_t c[4];
            for (int s = 0; s < 4; ++s) {
                const int index = s < 3 ? ci[s] : ai;
                if (s == 3 && !f.hasAlpha) {
                    c[3] = 0xFF;
                    continue;
                }
                // Floats take 1.0 as full scale, so to8 clips brighter values to 255. For 16 bits
                // with a maximum of 32768, a sample of 16384 gives floor(127.5 + 0.5) = 128.
                if (b.bytesPerSample == 1)
                    c[s] = p[index];
                else if (b.bytesPerSample == 2)
                    c[s] = to8(reinterpret_cast<const uint16_t*>(p)[index], maxValue);
                else
                    c[s] = to8(reinterpret_cast<const float*>(p)[index], 1.0);
            }
            out[x] = qRgba(c[0], c[1], c[2], c[3]);
        }
    }
    return image;
}
