/*
 * Renders one tile of the lens blur from the input pixels to the finished output planes. The
 * source is loaded into planes larger than the tile, highlights are boosted there, and a kernel
 * private to the task is convolved over them. With a mask the depth-weighted blur is blended with
 * the sharp source and its selection edge may be smoothed; without one the zoom and twist
 * convolution writes the tile directly. Grain comes last, and the abort test between steps ends a
 * cancelled render by throwing.
 */
#include "render/lensblur/BlurRenderStageTask.h"

#include "base/core/SingleChannelImage.h"
#include "params/MediaParams.h"
#include "params/ParameterValues.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/ApertureShapeFactory.h"
#include "render/lensblur/BokehGrain.h"
#include "render/lensblur/DepthWeightedBlur.h"
#include "render/lensblur/HighlightBoost.h"
#include "render/lensblur/LensBlurPlanes.h"
#include "render/lensblur/LensBlurSettings.h"
#include "render/lensblur/LensBlurState.h"
#include "render/lensblur/SelectionEdgeSmoothing.h"
#include "render/lensblur/ZoomTwistConvolution.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStage.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in when the task has no progress sink, so that run can report without testing for null.
struct NullSink : ProgressUpdateSink
{
    void update(double) override { }
};

} // namespace

BlurRenderStageTask::~BlurRenderStageTask()
{
    outputPlanes.clear();
}

void BlurRenderStageTask::run()
{
    RenderContext& ctx = *context;
    AbortTester& abort = *ctx.abortTester;
    abort.throwIfAborted();
    if (outputPlanes.empty() || !outputPlanes[0] || !ctx.params)
        return;
    auto* pipeline = static_cast<LumetraRenderPipeline*>(stage->owner);
    const LensBlurState* state = LensBlurState::find(*pipeline);
    const MediaParams& params = *ctx.params;
    NullSink nullSink;
    std::shared_ptr<ProgressUpdateSink> sinkPtr = progress();
    ProgressUpdateSink& sink = sinkPtr ? *sinkPtr : static_cast<ProgressUpdateSink&>(nullSink);
    const int planeCount = int(outputPlanes.size());
    const int channels = ctx.output ? ctx.output->format.channels : planeCount;

    // Depth display: the depth map in the colour planes, opaque alpha.
    if (pipeline->displayMode == kPreviewDisplayModeDepth) {
        for (int i = 0; i < planeCount; ++i) {
            // Planes past the output's channel count hold no colour; they are filled with 1.
            if (i < channels) {
                if (pipeline->depthMap)
                    copyPlaneOverlap(*outputPlanes[size_t(i)], *pipeline->depthMap);
            } else if (!outputPlanes[size_t(i)]->rect.isEmpty()) {
                fillPlane(*outputPlanes[size_t(i)], 1.0f);
            }
            sink.update(double(i + 1) / double(planeCount));
            abort.throwIfAborted();
        }
        return;
    }
    if (!pipeline->depthMap || !ctx.input)
        return;
    const SingleChannelImage<float>& depthMap = *pipeline->depthMap;
    const IntRect image = depthMap.rect;
    const float diagonal = rectDiagonal(image);
    const LensBlurSettings s = readLensBlurSettings(params);

    // Grain, when wanted, takes the last tenth of the progress; otherwise p2 runs up to 1 and p3
    // is empty.
    const double g = s.grainStrength > 0 ? 0.1 : 0.0;
    ProgressRange p1(sink, 0.0, 0.05);
    ProgressRange p2(sink, 0.05, 1.0 - g);
    ProgressRange p3(sink, 1.0 - g, 1.0);
    p1.update(0.0);

    // The edge smoothing blurs across tile borders: with it the tile is
    // blurred with a rim that the Gaussian reads (cut to the image), so that
    // tiles join without seams; only the tile itself is written out.
    const IntRect tile = outputPlanes[0]->rect;
    const bool smoothing = pipeline->hasMask && ctx.mask && pipeline->maskSmoothing > 1e-7f;
    IntRect target = tile;
    if (smoothing) {
        // Sigma is capped at 40 to bound the extra work. A sigma of 2 gives a rim of 14 pixels,
        // and the largest possible rim is 242.
        const float sigma = std::min(pipeline->maskSmoothing, 40.0f);
        const int rim = int(std::ceil(6.0f * sigma)) + 2;
        // The union comes last because cutting to the image could otherwise remove parts of the
        // tile, and target has to cover all of it.
        target = tile.inflated(rim).intersected(image).united(tile);
    }
    const IntRect work = lensBlurWorkingRect(diagonal, s.amount, s.creamy, s.zoom, target);
    PlaneList planes;
    for (int i = 0; i < planeCount; ++i)
        planes.push_back(std::make_shared<SingleChannelImage<float>>(work));
    p1.update(0.1);
    const float gamma = pipeline->sourceGamma;
    const bool alpha = pipeline->sourceHasAlpha;
    loadLinearPlanes(*ctx.input, gamma, alpha, planes);
    p1.update(0.9);
    abort.throwIfAborted();

    // Both controls act by their square. Threshold 50 puts the limit at 0.75, and a higher setting
    // lowers it so that more pixels qualify; boost 50 gives a gain of 6, boost 100 a gain of 21.
    const float threshold = 1.0f - std::pow(float(s.highlightThreshold) * 0.01f, 2.0f);
    const float gain = 1.0f + 20.0f * std::pow(float(s.highlightBoost) * 0.01f, 2.0f);
    const float twist = s.twistRadians();
    const float radius = s.radius(diagonal);
    const bool highlights = s.highlightThreshold > 0 && s.highlightBoost > 0;
    p1.update(1.0);

    if (radius > 0.1f) {
        p2.update(0.0);
        if (highlights) {
            // The list shares the planes, so the boost changes them in place. Alpha is the last
            // plane and is taken off the list, since brightening it would alter coverage.
            PlaneList colour(planes.begin(), planes.end());
            if (alpha && !colour.empty())
                colour.pop_back();
            boostHighlights(colour, depthMap, threshold, 0.05f, gain);
        }
        abort.throwIfAborted();
        p2.update(0.025);

        ApertureKernel kernel;
        createApertureKernel(s.shape, radius, s.curvature, s.rotation, s.creamy, s.zoom, s.orbisk, kernel);
        // The stage's layers are taken only if they were made for this very depth map and radius;
        // otherwise the task computes its own, which costs a histogram per tile.
        if (state && state->layersMap == &depthMap && state->layersRadius == radius)
            kernel.depthLayers = state->layers;
        else
            kernel.computeDepthLayers(depthMap, s.depthLayerFactor());
        p2.update(0.05);
        abort.throwIfAborted();

        if (pipeline->hasMask) {
            ProgressRange pa(p2, 0.05, 0.9);
            ProgressRange pb(p2, 0.9, 1.0);
            // Each entry holds a weighted x sum, a weighted y sum and the weight. Entries {200,
            // 100, 2} and {400, 200, 2} add up to 600, 300 and 4, so the centre is (150, 75).
            double sx = 0.0, sy = 0.0, sw = 0.0;
            if (state)
                for (const auto& e : state->centroidSums) {
                    sx += e[0];
                    sy += e[1];
                    sw += e[2];
                }
            float centre[2];
            if (sw > 1e-7) {
                centre[0] = float(sx / sw);
                centre[1] = float(sy / sw);
            } else {
                // Without any weight the centre is the middle of the image in pixel coordinates:
                // columns 0 to 100 give 50.
                centre[0] = float((image.right - image.left - 1) * 0.5 + image.left);
                centre[1] = float((image.bottom - image.top - 1) * 0.5 + image.top);
            }
            abort.throwIfAborted();
            SingleChannelImage<float> weight(work);
            // Without smoothing these are the output views themselves, so the blur and the blend
            // land in the tile with no copy.
            PlaneList blurred = outputPlanes;
            if (smoothing) {
                blurred.clear();
                for (int i = 0; i < planeCount; ++i)
                    blurred.push_back(std::make_shared<SingleChannelImage<float>>(target));
            }
            depthWeightedBlur(planes, blurred, kernel, depthMap, weight, centre, twist, &pa, &abort);
            abort.throwIfAborted();
            // The planes are loaded again because the highlight boost and depthWeightedBlur have
            // both changed them in place. Blending with them as they are would darken the focused
            // areas, whose weight is near 0.
            loadLinearPlanes(*ctx.input, gamma, alpha, planes);
            abort.throwIfAborted();
            focusBlend(planes, blurred, weight);
            abort.throwIfAborted();
            if (smoothing) {
                // The selection covers the rim as well, so that the smoothing has values to read
                // beyond the tile's border.
                SingleChannelImage<float> selection(target);
                selectionPlaneFromMask(selection, *ctx.mask, 0.0f, s.invertSelection);
                abort.throwIfAborted();
                smoothSelectionEdge(blurred, selection, pipeline->maskSmoothing, gamma, &pb, &abort);
                abort.throwIfAborted();
                for (int i = 0; i < planeCount; ++i)
                    copyPlaneOverlap(*outputPlanes[size_t(i)], *blurred[size_t(i)]);
            }
        } else {
            // Without a mask the planes go in unweighted, and no blend with the sharp source
            // follows.
            ProgressRange pc(p2, 0.05, 1.0);
            float centre[2] = {0.0f, 0.0f};
            if (state)
                state->regions.weightedCenter(centre[0], centre[1], image);
            else
                RegionSet().weightedCenter(centre[0], centre[1], image);
            zoomTwistConvolution(planes, outputPlanes, kernel, depthMap, centre, twist, &pc, &abort);
            abort.throwIfAborted();
        }
    } else {
        // A radius of 0.1 pixel or less would show no blur, so the loaded planes are copied as
        // they are. Grain can still follow.
        ProgressRange pd(p2, 0.05, 1.0);
        for (int i = 0; i < planeCount; ++i) {
            copyPlaneOverlap(*outputPlanes[size_t(i)], *planes[size_t(i)]);
            pd.update(double(i + 1) / double(planeCount));
            abort.throwIfAborted();
        }
    }
    // The enlarged working planes are no longer needed and are released before the grain pass.
    planes.clear();

    abort.throwIfAborted();
    const float k = float(s.grainStrength) * 0.01f;
    if (k >= 0.01f) {
        applyBokehGrain(outputPlanes, std::min(channels, planeCount), depthMap, k, float(s.grainSize) * 0.01f, radius,
                        diagonal, gamma, pipeline->seed, &p3, &abort);
        abort.throwIfAborted();
    }
}
