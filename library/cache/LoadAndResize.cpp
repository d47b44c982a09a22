#include "library/cache/LoadAndResize.h"

#include "base/core/HandOver.h"
#include "library/cache/MediaCache.h"
#include "library/cache/MediaCacheServices.h"
#include "library/cache/SelectionComposite.h"
#include "library/media/ImageMediaItem.h"

#include "imageio/ImageIO2Factory.h"
#include "params/ParameterKeys.h"
#include "params/ParameterValues.h"
#include "render/lensblur/LensBlurSettings.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/OutputRenderPipeline.h"

#include <QThread>

namespace {

// Views show a look where the plug-in will write it, inside the host's
// selection. The export is written back whole (the plug-in applies the
// selection itself), and the lens blur's mask display shows the whole mask.
bool showsSelection(const MediaCacheRequest& request, const MediaParams& params, const VxImageBuffer* mask)
{
    if (!mask || request.kind == MediaCacheRequest::Export)
        return false;
    return !(lensBlurWanted(params) && params.intValue(kKeyBokehPreviewDisplayMode) == kPreviewDisplayModeDepth);
}

int tileCountForKind(int kind)
{
    return (kind >= 0 && kind <= 3) ? QThread::idealThreadCount() : 1;
}

std::shared_ptr<VxImageBuffer> renderJob(std::shared_ptr<ImageMediaItem> item, const MediaCacheRequest& request,
                                         std::shared_ptr<ProgressAbortDelegate> delegate,
                                         const std::function<void()>& beforeRender)
{
    const std::pair<int, int> size = item->GetImageSize();
    const IntRect imageRect(0, 0, size.first, size.second);
    const RequestGeometry geometry = resolveRequestGeometry(request, size.first, size.second);

    MediaParams params;
    if (request.applySetting) {
        if (request.settingParams) {
            params = *request.settingParams;
        } else if (!request.settingKey.isEmpty()) {
            if (MediaCacheServices::instance().settingParams)
                MediaCacheServices::instance().settingParams(request.settingKey, params);
        } else {
            params = item->GetParams();
        }
    }
    const bool hasLook = !params.isEmpty();
    const IntRect loadRect = hasLook ? geometry.extent : geometry.target;

    if (request.kind == MediaCacheRequest::Export && !createImageIO2(item->path))
        return nullptr;

    std::shared_ptr<VxImageBuffer> picture;
    std::shared_ptr<VxImageBuffer> mask;
    MediaCache::instance()->LoadImageCached(item, loadRect, geometry.extent, request.kind, picture, mask, delegate);
    if (!picture)
        return nullptr;
    // An export must never write the placeholder of an unreadable file over
    // the user's photograph: deliver nothing so the exporter reports it.
    if (request.kind == MediaCacheRequest::Export && item->status == MediaItem::Unreadable)
        return nullptr;

    if (beforeRender)
        beforeRender();
    const int tiles = tileCountForKind(request.kind);
    if (hasLook) {
        const std::shared_ptr<VxImageBuffer> source = picture;
        picture = renderLumetraImage(delegate, tiles, params, false, false, true, imageRect, imageRect, imageRect,
                                     geometry.extent, item->id, request.kind, picture, geometry.target, mask);
        if (!picture)
            return nullptr;
        if (showsSelection(request, params, mask.get()))
            applySelectionToRender(*picture, *source, *mask);
    }
    PixelFormat format;
    std::shared_ptr<ColorManager::ColorProfileWrapper> profile;
    setUpDisplayConversion(picture->format, request, format, profile);
    // The look's render is this job's alone: when the output stage would
    // only copy it, it is the export's result as it is.
    if (hasLook && request.kind == MediaCacheRequest::Export &&
        outputWouldCopySource(*picture, geometry.extent, request.kind, request.maxSampleValue, format, profile))
        return picture;
    return renderOutputImage(picture, geometry.extent, request.kind, request.maxSampleValue, format, profile, tiles);
}

} // namespace

std::shared_ptr<VxImageBuffer> LoadAndResize::ProcessJob(std::shared_ptr<ImageMediaItem> item,
                                                         const MediaCacheRequest& request,
                                                         std::shared_ptr<ProgressAbortDelegate> delegate,
                                                         const std::function<void()>& beforeRender)
{
    if (!item)
        return nullptr;
    try {
        return renderJob(std::move(item), request, std::move(delegate), beforeRender);
    } catch (...) {
        // A failed export delivers nothing, so the exporter reports the
        // failure instead of writing a stand-in over the photograph.
        if (request.kind == MediaCacheRequest::Export)
            return nullptr;
        try {
            auto image =
                std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3, false), IntRect(0, 0, 64, 64), 1);
            clearImage(*image);
            return image;
        } catch (...) {
            return nullptr;
        }
    }
}

void LoadAndResize::process()
{
    auto item = std::dynamic_pointer_cast<ImageMediaItem>(job.item);
    bool rendersExport = false;
    std::function<void()> takeTurn;
    if (job.request.kind == MediaCacheRequest::Export) {
        takeTurn = [this, &rendersExport] {
            MediaCache::instance()->beginExportRender(job.exportNumber);
            rendersExport = true;
        };
    }
    std::shared_ptr<VxImageBuffer> result = ProcessJob(item, job.request, job.delegate, takeTurn);
    handOverRelease(this);
    emit complete(job, result);
    // Only after the result is on its way: the next export's result then
    // always reaches the cache after this one.
    if (rendersExport)
        MediaCache::instance()->endExportRender();
    --*m_busy;
}
