/*
 * Brings a stored image upright, to the standard sample maximum and to the size asked for.
 * renderInputImage first decides whether a plain return or row copy is enough; otherwise it sends
 * a request through renderInBlocks with a pipeline of a single stage. Each tile task then works
 * backwards from its upright output rectangle to the source pixels it needs, has copyOriented turn
 * and rescale just that piece, and resamples it into the tile. Frames on the source side are in
 * stored orientation, those on the destination side are upright, and orientRect leads from one to
 * the other.
 */
#include "render/pipeline/InputRenderPipeline.h"

#include "base/core/VxImageBuffer.h"
#include "imageio/ImageIO2.h"
#include "params/MediaParams.h"
#include "params/SettingKeys.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/BlockDriver.h"
#include "base/core/ProgressAbortDelegate.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderRequest.h"
#include "render/pipeline/TileTasks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Goes to both requiredSourceRect and resampleTo; with different values the piece cut for a tile
// might not hold all the pixels the filter reads.
const int kLanczos3 = 7;

// Two-byte samples peak at 32768 here, not 65535; any other size gets 255, so callers have to sort
// out unsupported sizes themselves.
int standardMaximum(int bytesPerSample)
{
    return bytesPerSample == 2 ? 32768 : 255;
}

// Where the upright pixel (X, Y) of an image stored with `code` lies in the
// stored image of width W and height H: origin + X * col + Y * row.
struct OrientedWalk
{
    int originX, originY;
    int colX, colY;
    int rowX, rowY;
};

// W and H are the stored size. For code 6 with W = 4 and H = 3 the walk starts at stored (0, 2);
// upright pixel (2, 1) then comes from (0 + 1, 2 - 2) = (1, 0).
OrientedWalk walkFor(int code, int W, int H)
{
    switch (code) {
    case 2: return {W - 1, 0, -1, 0, 0, 1};
    case 3: return {W - 1, H - 1, -1, 0, 0, -1};
    case 4: return {0, H - 1, 1, 0, 0, -1};
    case 5: return {0, 0, 0, 1, 1, 0};
    case 6: return {0, H - 1, 0, -1, 1, 0};
    case 7: return {W - 1, H - 1, 0, -1, -1, 0};
    case 8: return {W - 1, 0, 0, 1, -1, 0};
    default: return {0, 0, 1, 0, 0, 1};
    }
}

// Codes 6 and 8 are opposite quarter turns and undo each other; the mirrorings, the half turn and
// the two diagonal flips are each their own inverse.
int inverseOrientation(int code)
{
    if (code == 6)
        return 8;
    if (code == 8)
        return 6;
    return code;
}

// Halves go up on both sides of zero (2.5 to 3, -2.5 to -2), so rounding does not change direction
// where coordinates turn negative.
inline int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// Cuts `upright`, given in upright coordinates, out of a stored image. A newMaximum of 0 keeps the
// sample range. With nothing to turn or rescale, the result is a view clipped to the source;
// otherwise it is a new buffer over the whole of `upright`, filled where that overlaps the image.
template <class T>
std::shared_ptr<VxImageBuffer> copyOrientedT(const VxImageBuffer& source, const IntRect& upright, int newMaximum)
{
    PixelFormat format = source.format;
    const int code = format.orientation;
    // The result is upright, so its format must say so, or a later reader would turn it again.
    format.orientation = 1;
    format.recomputeSamplesPerPixel();
    // The test for a positive source maximum also keeps the division below from dividing by zero.
    const bool rescale = newMaximum > 0 && newMaximum != source.maxValue && source.maxValue > 0;
    const bool turns = code >= 2 && code <= 8;
    if (!turns && !rescale) {
        auto view = std::make_shared<VxImageBuffer>(source, upright.intersected(source.rect));
        view->format = format;
        return view;
    }
    const int W = source.rect.width();
    const int H = source.rect.height();
    const bool swap = orientationSwapsAxes(code);
    // The upright frame, at the source rectangle's origin.
    const IntRect uprightFrame(source.rect.left, source.rect.top, source.rect.left + (swap ? H : W),
                               source.rect.top + (swap ? W : H));
    const IntRect n = upright.intersected(uprightFrame);
    auto out = std::make_shared<VxImageBuffer>(format, upright, source.bytesPerSample);
    out->maxValue = rescale ? newMaximum : source.maxValue;
    if (n.isEmpty())
        return out;
    const OrientedWalk w = walkFor(turns ? code : 1, W, H);
    // The recomputed format may count samples differently from the stored one; the smaller count
    // stays inside both pixels.
    const int spp = std::min(source.format.samplesPerPixel, format.samplesPerPixel);
    const int64_t srcMax = source.maxValue;
    const int64_t dstMax = newMaximum;
    for (int Y = n.top; Y < n.bottom; ++Y) {
        T* d = out->samplesAt<T>(n.left, Y);
        const int yy = Y - uprightFrame.top;
        for (int X = n.left; X < n.right; ++X) {
            const int xx = X - uprightFrame.left;
            const int sx = w.originX + xx * w.colX + yy * w.rowX;
            const int sy = w.originY + xx * w.colY + yy * w.rowY;
            const T* s = source.samplesAt<T>(source.rect.left + sx, source.rect.top + sy);
            for (int c = 0; c < spp; ++c) {
                if (rescale) {
                    // With maxima 65535 and 32768 a sample of 40000 becomes 20000, the fraction
                    // being dropped. Samples above the source maximum are clamped, since the cast
                    // to T would wrap them round to dark values.
                    const int64_t v = int64_t(s[c]) * dstMax / srcMax;
                    d[c] = T(std::min<int64_t>(v, dstMax));
                } else {
                    d[c] = s[c];
                }
            }
            d += out->pixelStep;
        }
    }
    return out;
}

} // namespace

void installInputRendererIntoImageReaders()
{
    ImageIO2::setInputRenderer(&renderInputImage);
}

bool orientationSwapsAxes(int code)
{
    return code >= 5 && code <= 8;
}

// Turns r into fractions of the stored frame, reorients these and scales them to the upright
// frame, which keeps the left and top of `frame`. For code 6, frame (0, 0, 400, 300) and r (0, 0,
// 100, 150), the fractions 0 to 0.25 and 0 to 0.5 become 0.5 to 1 and 0 to 0.25, giving (150, 0,
// 300, 100).
IntRect orientRect(int code, const IntRect& frame, const IntRect& r)
{
    if (code < 2 || code > 8)
        return r;
    const double W = frame.width();
    const double H = frame.height();
    if (W == 0.0 || H == 0.0)
        return r;
    const double u0 = (r.left - frame.left) / W, u1 = (r.right - frame.left) / W;
    const double v0 = (r.top - frame.top) / H, v1 = (r.bottom - frame.top) / H;
    double U0 = 0, U1 = 0, V0 = 0, V1 = 0;
    switch (code) {
    case 2:
        // On a mirrored axis the old far edge becomes the new near one, so left stays below right.
        U0 = 1 - u1;
        U1 = 1 - u0;
        V0 = v0;
        V1 = v1;
        break;
    case 3:
        U0 = 1 - u1;
        U1 = 1 - u0;
        V0 = 1 - v1;
        V1 = 1 - v0;
        break;
    case 4:
        U0 = u0;
        U1 = u1;
        V0 = 1 - v1;
        V1 = 1 - v0;
        break;
    case 5:
        U0 = v0;
        U1 = v1;
        V0 = u0;
        V1 = u1;
        break;
    case 6:
        U0 = 1 - v1;
        U1 = 1 - v0;
        V0 = u0;
        V1 = u1;
        break;
    case 7:
        U0 = 1 - v1;
        U1 = 1 - v0;
        V0 = 1 - u1;
        V1 = 1 - u0;
        break;
    case 8:
        U0 = v0;
        U1 = v1;
        V0 = 1 - u1;
        V1 = 1 - u0;
        break;
    }
    const double UW = orientationSwapsAxes(code) ? H : W;
    const double VH = orientationSwapsAxes(code) ? W : H;
    return IntRect(roundHalfUp(frame.left + U0 * UW), roundHalfUp(frame.top + V0 * VH),
                   roundHalfUp(frame.left + U1 * UW), roundHalfUp(frame.top + V1 * VH));
}

// Takes the upright frame, not the stored one, because r lies in it; the inverse code swaps the
// sides back.
IntRect unorientRect(int code, const IntRect& uprightFrame, const IntRect& r)
{
    return orientRect(inverseOrientation(code), uprightFrame, r);
}

// False only if size, orientation and sample range already fit and the target passes the test
// against the pixels held.
bool needsInputConversion(const VxImageBuffer& source, const IntRect& sourceFrame, const IntRect& destinationFrame,
                          const IntRect& target)
{
    if (sourceFrame != destinationFrame)
        return true;
    if (!target.isInside(source.rect))
        return true;
    if (source.format.orientation != 0 && source.format.orientation != 1)
        return true;
    return source.maxValue != standardMaximum(source.bytesPerSample);
}

// Other sample sizes yield an empty pointer, which the tile task checks for.
std::shared_ptr<VxImageBuffer> copyOriented(const VxImageBuffer& source, const IntRect& upright, int newMaximum)
{
    if (source.bytesPerSample == 1)
        return copyOrientedT<uint8_t>(source, upright, newMaximum);
    if (source.bytesPerSample == 2)
        return copyOrientedT<uint16_t>(source, upright, newMaximum);
    return std::shared_ptr<VxImageBuffer>();
}

std::shared_ptr<VxImageBuffer> renderInputImage(std::shared_ptr<VxImageBuffer> source, const IntRect& sourceFrame,
                                                const IntRect& destinationFrame, const IntRect& target, int tileCount,
                                                std::shared_ptr<ProgressAbortDelegate> delegate)
{
    if (!source)
        return source;
    const int t = source->format.orientation;
    const bool swap = orientationSwapsAxes(t);
    // Scales run along the stored axes. A 400 x 300 source with code 6 going to 150 x 200 upright
    // has sx = 200 / 400 and sy = 150 / 300, so scaledFrame is 200 x 150, still unturned.
    const double sx = swap ? double(destinationFrame.height()) / sourceFrame.width()
                           : double(destinationFrame.width()) / sourceFrame.width();
    const double sy = swap ? double(destinationFrame.width()) / sourceFrame.height()
                           : double(destinationFrame.height()) / sourceFrame.height();
    const IntRect scaledFrame(roundHalfUp(sourceFrame.left * sx), roundHalfUp(sourceFrame.top * sy),
                              roundHalfUp(sourceFrame.right * sx), roundHalfUp(sourceFrame.bottom * sy));

    if (!needsInputConversion(*source, sourceFrame, destinationFrame, target)) {
        // needsInputConversion has made the same test the other way round, so this holds when the
        // two rectangles coincide.
        if (source->rect.isInside(target))
            return source;
        auto result =
            std::make_shared<VxImageBuffer>(VxImageBuffer::ZeroedTag(), source->format, target, source->bytesPerSample);
        const IntRect overlap = source->rect.intersected(target);
        const size_t length = size_t(overlap.width()) * size_t(source->pixelBytes);
        for (int y = overlap.top; y < overlap.bottom; ++y)
            std::memcpy(result->pixelAddress(overlap.left, y), source->pixelAddress(overlap.left, y), length);
        return result;
    }

    // Floats have no defined conversion here.
    if (source->bytesPerSample != 1 && source->bytesPerSample != 2)
        return std::shared_ptr<VxImageBuffer>();

    PixelFormat format = source->format;
    format.orientation = 1;
    format.recomputeSamplesPerPixel();
    // Zero from the start, as fresh pages come from the system, instead of
    // one thread clearing the whole image before the blocks begin.
    auto result = std::make_shared<VxImageBuffer>(VxImageBuffer::ZeroedTag(), format, target, source->bytesPerSample);

    // The work rectangle is the scaled but unturned frame; the driver orients it itself. Passing
    // `result` as output makes the driver clip to it instead of allocating its own.
    RenderRequest request(delegate, t, tileCount, MediaParams(), false, sourceFrame, sourceFrame, sourceFrame,
                          scaledFrame, 1, 0, source, result, std::shared_ptr<VxImageBuffer>());
    auto pipeline = std::make_shared<InputRenderPipeline>();
    const VxResult r = renderInBlocks(request, pipeline);
    // A cancelled or failed render gives an empty pointer, never a half-filled image.
    if (r.code() != VxResult::Done)
        return std::shared_ptr<VxImageBuffer>();
    return result;
}

void InputRenderPipeline::buildStages(const MediaParams&)
{
    stages.clear();
    stages.push_back(std::make_shared<InputRenderStage>(this));
}

void InputRenderPipeline::sourceRect(const IntRect& scaledRegion, const IntRect& requestRect, double scale,
                                     const MediaParams& params, IntRect& out)
{
    const int orientation = params.intValue(kKeyInputOrientation);
    // The driver's scale is image size over work size: at half size it is 2, and 1 / scale shrinks
    // the request rectangle to match scaledRegion.
    const IntRect frame = requestRect.scaled(1.0 / scale);
    out = orientRect(orientation, frame, scaledRegion);
}

std::vector<std::shared_ptr<RenderStageTask>> InputRenderStage::createTasks(int tileCount, RenderContext* ctx)
{
    return createTileTasks<InputRenderStageTask>(this, tileCount, ctx);
}

void InputRenderStage::growRequiredRect(IntRect&, const IntRect&, RenderContext* ctx, WorkSize& workSize, IntRect& out)
{
    // Every block asks for the whole source, whatever its own rectangle. The work size has to
    // follow, because the driver clips the required rectangle to it and would cut a source larger
    // than the output.
    out = ctx->sourceImageRect;
    workSize.width = ctx->sourceImageRect.width();
    workSize.height = ctx->sourceImageRect.height();
}

void InputRenderStageTask::run()
{
    RenderContext& ctx = *context;
    ctx.abortTester->throwIfAborted();
    // The driver leaves the input empty when no source pixel is required; the tile then keeps what
    // it had.
    if (!tile || !ctx.input)
        return;
    const VxImageBuffer& input = *ctx.input;
    if (input.bytesPerSample != 1 && input.bytesPerSample != 2)
        return;
    const IntRect F = orientRect(input.format.orientation, ctx.sourceImageRect, ctx.sourceImageRect);
    // F is the full source turned upright and orientedWorkRect the same area at output size;
    // mapping the tile between them gives N, the piece to turn.
    const IntRect N = tile->rect.requiredSourceRect(F, ctx.orientedWorkRect, kLanczos3);
    const int standard = standardMaximum(input.bytesPerSample);
    std::shared_ptr<VxImageBuffer> converted = copyOriented(input, N, input.maxValue == standard ? 0 : standard);
    ctx.abortTester->throwIfAborted();
    if (!converted || N.isEmpty())
        return;
    tile->resampleTo(*converted, F, ctx.orientedWorkRect, kLanczos3);
    ctx.abortTester->throwIfAborted();
}
