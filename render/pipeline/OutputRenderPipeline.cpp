/*
 * Converts a rendered image to the sample size, maximum and layout wanted for output, and on
 * request into a destination colour profile. renderOutputImage settles the format, allocates the
 * result, builds the colour transform and then runs a pipeline of one stage over the requested
 * rectangle. Each task hands its block input and tile to convertForOutput, which picks the sample
 * types for convertRows. The tasks share the one transform, so it has to be in place before the
 * blocks start. outputWouldCopySource repeats the format choices without rendering, and both must
 * change together.
 */
#include "render/pipeline/OutputRenderPipeline.h"

#include "base/core/VxImageBuffer.h"
#include "params/MediaParams.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderLog.h"
#include "render/pipeline/RenderRequest.h"
#include "render/pipeline/TileTasks.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// Null counts as not RGB, which keeps a null profile away from cmsGetColorSpace.
bool isRgbProfile(cmsHPROFILE profile)
{
    return profile && cmsGetColorSpace(profile) == cmsSigRgbData;
}

// A transform for the result's own layout: three colour samples, alpha
// before or after them. Null when the pair cannot be transformed; a null
// transform must never reach Little CMS.
std::shared_ptr<ColorManager::ColorTransformWrapper>
makeTransform(const PixelFormat& sourceFormat, const PixelFormat& resultFormat, int bytesPerSample,
              const std::shared_ptr<ColorManager::ColorProfileWrapper>& destination)
{
    // No destination profile simply means no colour conversion, hence no warning here.
    if (!destination || destination->isEmpty())
        return nullptr;
    if (resultFormat.channels != 3 || (bytesPerSample != 1 && bytesPerSample != 2)) {
        qCWarning(lcRender, "Output colour transform skipped: only RGB images of 8 or 16 bits are transformed");
        return nullptr;
    }
    std::shared_ptr<ColorManager::ColorProfileWrapper> from = ColorManager::getProfileForFormat(sourceFormat);
    if (!from || !isRgbProfile(from->handle()) || !isRgbProfile(destination->handle())) {
        qCWarning(lcRender, "Output colour transform skipped: the source or display profile is missing or not RGB");
        return nullptr;
    }
    std::shared_ptr<ColorManager::ColorTransformWrapper> transform;
    if (resultFormat.hasAlpha && !resultFormat.alphaLast) {
        // Alpha comes first, so the type declares one extra sample and swaps it to the front. Both
        // sides use the same type because convertRows transforms rows in place; with flags 0
        // Little CMS leaves the extra sample alone, and alpha keeps its value.
        const cmsUInt32Number type = COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | EXTRA_SH(1) |
                                     BYTES_SH(cmsUInt32Number(bytesPerSample)) | SWAPFIRST_SH(1);
        cmsHTRANSFORM handle =
            cmsCreateTransform(from->handle(), type, destination->handle(), type, INTENT_PERCEPTUAL, 0);
        transform = std::make_shared<ColorManager::ColorTransformWrapper>(handle);
    } else {
        transform = ColorManager::createTransform(from, destination, bytesPerSample, resultFormat.hasAlpha ? 1 : 0);
    }
    // cmsCreateTransform reports failure with a null handle, which shows up here as an empty
    // wrapper.
    if (!transform || transform->isEmpty()) {
        qCWarning(lcRender, "Output colour transform skipped: Little CMS could not link the two profiles");
        return nullptr;
    }
    return transform;
}

// S and D are the sample types of input and tile and must match their bytesPerSample. The
// rectangle must lie inside both images.
template <class S, class D>
void convertRows(const VxImageBuffer& input, VxImageBuffer& tile, const IntRect& r, cmsHTRANSFORM transform,
                 int destinationMaximum, AbortTester& abortTester)
{
    // Samples are paired by position, and only as many as both formats have.
    const int spp = std::min(input.format.samplesPerPixel, tile.format.samplesPerPixel);
    // A maximum of 0 means unset and falls back to the one for the sample size. 64 bits are needed
    // because 65535 * 65535 overflows a signed 32-bit product.
    const int64_t ms =
        input.maxValue > 0 ? input.maxValue : VxImageBuffer::maxValueForBytesPerSample(input.bytesPerSample);
    const int64_t md = destinationMaximum;
    const bool same = ms == md;
    for (int y = r.top; y < r.bottom; ++y) {
        abortTester.throwIfAborted();
        const S* s = input.samplesAt<S>(r.left, y);
        D* d = tile.samplesAt<D>(r.left, y);
        // With equal maximum, sample size and pixel size the row is copied as bytes, without the
        // clamp below.
        if (same && sizeof(S) == sizeof(D) && input.pixelBytes == tile.pixelBytes) {
            std::memcpy(d, s, size_t(r.width()) * size_t(tile.pixelBytes));
        } else {
            const D* rowStart = d;
            (void)rowStart;
            for (int x = r.left; x < r.right; ++x) {
                for (int c = 0; c < spp; ++c) {
                    // The division truncates: from maximum 32768 to 255, 16384 gives 127. A sample
                    // above its maximum, say 40000, gives 311 and is clamped to 255 instead of
                    // wrapping to 55.
                    const int64_t v = same ? int64_t(s[c]) : int64_t(s[c]) * md / ms;
                    d[c] = D(std::min<int64_t>(v, md));
                }
                s += input.pixelStep;
                d += tile.pixelStep;
            }
        }
        // Runs after scaling because the transform was built for the result's sample size. The row
        // start is fetched again since the loop has moved d; the last argument counts pixels, not
        // bytes.
        if (transform)
            cmsDoTransform(transform, tile.samplesAt<D>(r.left, y), tile.samplesAt<D>(r.left, y),
                           cmsUInt32Number(r.width()));
    }
}

} // namespace

bool outputWouldCopySource(const VxImageBuffer& source, const IntRect& rect, int kind, int maximum,
                           const PixelFormat& outputFormat,
                           const std::shared_ptr<ColorManager::ColorProfileWrapper>& destinationProfile)
{
    // The same choices as renderOutputImage and convertRows below.
    if (source.bytesPerSample != 1 && source.bytesPerSample != 2)
        return false;
    // Any usable profile counts as a change, even where makeTransform would end up skipping it.
    if (destinationProfile && !destinationProfile->isEmpty())
        return false;
    // Without a given maximum, a nonzero kind means 255; otherwise the full range of the source's
    // sample size applies, 65535 for two bytes, whatever maxValue says.
    if (maximum < 1)
        maximum = kind != 0 ? 255 : int((int64_t(1) << (8 * source.bytesPerSample)) - 1);
    maximum = std::min(maximum, 65535);
    const int bytes = maximum <= 255 ? 1 : 2;
    PixelFormat format = outputFormat;
    format.recomputeSamplesPerPixel();
    const int64_t sourceMaximum =
        source.maxValue > 0 ? source.maxValue : VxImageBuffer::maxValueForBytesPerSample(source.bytesPerSample);
    // Built around a null pointer, only to learn the pixelBytes this format leads to.
    const VxImageBuffer result(nullptr, source.rect, 0, bytes, format);
    return rect == source.rect && bytes == source.bytesPerSample && sourceMaximum == maximum &&
           format.samplesPerPixel == source.format.samplesPerPixel && result.pixelBytes == source.pixelBytes;
}

std::shared_ptr<VxImageBuffer> renderOutputImage(std::shared_ptr<VxImageBuffer> source, const IntRect& rect, int kind,
                                                 int maximum, const PixelFormat& outputFormat,
                                                 std::shared_ptr<ColorManager::ColorProfileWrapper> destinationProfile,
                                                 int tileCount)
{
    // Other sample sizes have no conversion in convertForOutput, so they fail here before anything
    // is allocated.
    if (!source || (source->bytesPerSample != 1 && source->bytesPerSample != 2))
        return std::shared_ptr<VxImageBuffer>();
    if (maximum < 1)
        maximum = kind != 0 ? 255 : int((int64_t(1) << (8 * source->bytesPerSample)) - 1);
    maximum = std::min(maximum, 65535);
    // A maximum of 255 still fits one byte; 256 already takes two.
    const int bytes = maximum <= 255 ? 1 : 2;
    PixelFormat format = outputFormat;
    format.recomputeSamplesPerPixel();
    // Zero from the start, as fresh pages come from the system: the tiles
    // first touch them in parallel instead of one thread clearing the whole
    // image before the stage begins.
    auto result = std::make_shared<VxImageBuffer>(VxImageBuffer::ZeroedTag(), format, source->rect, bytes);
    // Must be set before rendering, as each task scales to the maximum its tile carries.
    result->maxValue = maximum;

    RenderRequest request(std::shared_ptr<ProgressAbortDelegate>(), source->format.orientation, tileCount,
                          MediaParams(), false, rect, rect, rect, rect, 1, kind, source, result,
                          std::shared_ptr<VxImageBuffer>());
    auto pipeline = std::make_shared<OutputRenderPipeline>();
    // A null transform does not fail the render; the samples are then converted without colour
    // management.
    pipeline->colorTransform = makeTransform(source->format, format, bytes, destinationProfile);
    const VxResult r = renderInBlocks(request, pipeline);
    // Any outcome but Done drops the result, so callers never receive a partly converted image.
    if (r.code() != VxResult::Done)
        return std::shared_ptr<VxImageBuffer>();
    return result;
}

OutputRenderPipeline::~OutputRenderPipeline() = default;

void OutputRenderPipeline::buildStages(const MediaParams&)
{
    // Clearing first leaves exactly one stage however often this is called.
    stages.clear();
    stages.push_back(std::make_shared<OutputRenderStage>(this));
}

// The handle stays owned by colorTransform; null tells convertRows to skip the colour step.
void* OutputRenderPipeline::transformHandle() const
{
    return colorTransform ? colorTransform->handle() : nullptr;
}

std::vector<std::shared_ptr<RenderStageTask>> OutputRenderStage::createTasks(int tileCount, RenderContext* ctx)
{
    return createTileTasks<OutputRenderStageTask>(this, tileCount, ctx);
}

// Each output pixel depends on its own source pixel alone, so no margin is asked for and out stays
// as passed in.
void OutputRenderStage::growRequiredRect(IntRect&, const IntRect&, RenderContext* ctx, WorkSize& workSize, IntRect&)
{
    workSize.width = ctx->sourceImageRect.width();
    workSize.height = ctx->sourceImageRect.height();
}

void OutputRenderStageTask::run()
{
    RenderContext& ctx = *context;
    ctx.abortTester->throwIfAborted();
    if (!tile || !ctx.input)
        return;
    // The cast relies on this stage being created by OutputRenderPipeline::buildStages.
    auto* pipeline = static_cast<OutputRenderPipeline*>(stage->owner);
    convertForOutput(*ctx.input, *tile, pipeline->transformHandle(), tile->maxValue, *ctx.abortTester);
    ctx.abortTester->throwIfAborted();
}

void convertForOutput(const VxImageBuffer& input, VxImageBuffer& tile, void* transform, int destinationMaximum,
                      AbortTester& abortTester)
{
    // Both rectangles share one coordinate system; tile pixels outside the overlap are not
    // written.
    const IntRect r = input.rect.intersected(tile.rect);
    if (r.isEmpty())
        return;
    cmsHTRANSFORM t = static_cast<cmsHTRANSFORM>(transform);
    if (input.bytesPerSample == 1 && tile.bytesPerSample == 1)
        convertRows<uint8_t, uint8_t>(input, tile, r, t, destinationMaximum, abortTester);
    else if (input.bytesPerSample == 1 && tile.bytesPerSample == 2)
        convertRows<uint8_t, uint16_t>(input, tile, r, t, destinationMaximum, abortTester);
    else if (input.bytesPerSample == 2 && tile.bytesPerSample == 1)
        convertRows<uint16_t, uint8_t>(input, tile, r, t, destinationMaximum, abortTester);
    else if (input.bytesPerSample == 2 && tile.bytesPerSample == 2)
        convertRows<uint16_t, uint16_t>(input, tile, r, t, destinationMaximum, abortTester);
}
