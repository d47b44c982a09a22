/*
 * Serves the host's open document as an image by forwarding reads and writes to one process-wide
 * host pointer. Each call loads that pointer once into a local, so a host must be installed before
 * pixels can move; without one, reads report SourceUnavailable and a write stays at Failure. The
 * image read resizes through the inherited fitAfterRead, while the mask read works out its own
 * geometry and hands it to a renderer.
 */
#include "imageio/PhotoshopImageIO2.h"

#include "imageio/ColorManager.h"

#include <QThread>

#include <atomic>

namespace {
// Atomic, so installing or clearing the host on one thread is seen whole by readers on another. It
// does not own the host or extend its lifetime.
std::atomic<HostDocumentAccess*> g_host{nullptr};
}

void PhotoshopImageIO2::setHost(HostDocumentAccess* host)
{
    g_host.store(host);
}

HostDocumentAccess* PhotoshopImageIO2::host()
{
    return g_host.load();
}

std::shared_ptr<ImageIO2> PhotoshopImageIO2::make()
{
    return std::make_shared<PhotoshopImageIO2>();
}

void PhotoshopImageIO2::getSize(ReadImageResult& result, int size[2])
{
    result = ReadImageResult(GenericResultCode::Success);
    size[0] = size[1] = 0;
    HostDocumentAccess* h = host();
    if (!h) {
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::NotSet);
        return;
    }
    // The rectangle may start away from the origin, so the size is the difference of its edges:
    // left 10 and right 110 give a width of 100.
    const IntRect r = h->getHostImageRect();
    size[0] = r.right - r.left;
    size[1] = r.bottom - r.top;
}

bool PhotoshopImageIO2::hasMask()
{
    HostDocumentAccess* h = host();
    return h && h->hasHostMask();
}

void PhotoshopImageIO2::readScaled(ReadImageResult& result, BufferPtr& image, int width, int height, AbortPtr abort)
{
    result = ReadImageResult(GenericResultCode::Success);
    HostDocumentAccess* h = host();
    if (!h) {
        image.reset();
        result.fail(ReadImageFailReason::SourceUnavailable, ReadImageFailInfo::NotSet);
        return;
    }
    image = h->getHostImage();
    // A document that did not arrive whole must never be rendered and
    // written back over the host's pixels.
    if (!image || h->hostImageReadFailed()) {
        image.reset();
        result.fail(ReadImageFailReason::Unreadable, ReadImageFailInfo::PixelsUnreadable);
        return;
    }
    fitAfterRead(image, width, height, abort, true);
    if (!image || image->rect.isEmpty()) {
        image.reset();
        // An empty result counts as Aborted only if the caller asked to stop; otherwise it is a
        // plain Failure.
        result = ReadImageResult(isAborted(abort) ? GenericResultCode::Aborted : GenericResultCode::Failure);
    }
}

void PhotoshopImageIO2::readMaskScaled(ReadImageResult& result, BufferPtr& mask, int width, int height, AbortPtr abort)
{
    result = ReadImageResult(GenericResultCode::Failure);
    HostDocumentAccess* h = host();
    if (!h) {
        mask.reset();
        result.failReason = ReadImageFailReason::SourceUnavailable;
        return;
    }
    mask = h->getHostMask();
    // No mask leaves the code at Failure with no reason set, unlike the missing host above.
    if (!mask)
        return;
    result.code = GenericResultCode::Success;
    ReadImageResult sizeResult;
    int size[2] = {0, 0};
    getSize(sizeResult, size);
    const IntRect source(0, 0, size[0], size[1]);
    IntRect target = source;
    IntRect region = mask->rect;
    int tiles = QThread::idealThreadCount();
    // Scaling needs both dimensions; a -1 in either keeps the document's size. For a 4000 by 3000
    // document read at 1000 by 750, both factors are 0.25, so a mask edge at 400 moves to 100.
    if (width != -1 && height != -1) {
        target = IntRect(0, 0, width, height);
        const double fx = size[0] > 0 ? double(width) / size[0] : 1.0;
        const double fy = size[1] > 0 ? double(height) / size[1] : 1.0;
        region = mask->rect.scaled(fx, fy);
        tiles = 1;
    }
    InputRenderer render = inputRenderer();
    if (!render)
        render = &ImageIO2::orientAndResample;
    mask = render(mask, source, target, region, tiles, abort);
}

void PhotoshopImageIO2::write(WriteImageResult& result, BufferPtr image, QString, QString, AbortPtr)
{
    result = WriteImageResult(GenericResultCode::Failure);
    HostDocumentAccess* h = host();
    if (!h || !image)
        return;
    if (h->writeOutputPixels(image) == 0)
        result.code = GenericResultCode::Success;
    const PixelFormat& format = image->format;
    // The embedded profile is passed on only when the working space refers to it.
    recordUsage(QStringLiteral("FinalRender"), QStringLiteral("Input Color Space"),
                ColorManager::workingSpaceName(
                    format.workingSpace,
                    format.workingSpace == PixelFormat::SpaceEmbeddedProfile ? format.iccProfile : IccProfilePtr()));
}
