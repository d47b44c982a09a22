/*
 * Blurs the defocused parts of an image without letting focused pixels bleed into them. Each
 * channel is multiplied by a weight taken from depth, channels and weight are convolved together,
 * and dividing by the convolved weight restores the brightness. focusBlend then mixes the result
 * with the sharp source by the same kind of weight. The caller has to reload the channels between
 * the two calls, because the first one overwrites them.
 */
#include "render/lensblur/DepthWeightedBlur.h"

#include "render/film/ScalarMaths.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/FftPlan.h"
#include "render/lensblur/LayeredDepthConvolution.h"
#include "render/lensblur/ZoomTwistConvolution.h"

#include <cstring>

namespace {

// Pixels outside the depth map get weight 0, so the plane is fully defined even where it reaches
// past the image.
void fillWeight(SingleChannelImage<float>& weight, const SingleChannelImage<float>& depthMap)
{
    for (int y = weight.rect.top; y < weight.rect.bottom; ++y)
        std::memset(weight.pixelPtr(weight.rect.left, y), 0, size_t(weight.width()) * sizeof(float));
    const IntRect r = weight.rect.intersected(depthMap.rect);
    for (int y = r.top; y < r.bottom; ++y) {
        float* w = weight.pixelPtr(r.left, y);
        const float* d = depthMap.pixelPtr(r.left, y);
        for (int x = 0; x < r.width(); ++x)
            w[x] = focusWeight(d[x]);
    }
}

} // namespace

float focusWeight(float v)
{
    const float a = 0.0f;
    const float b = 0.9f;
    const float w = 0.10000002384185791f;
    const float bw = b + w;
    // The weight is 1 for depths from 0 to 0.9 and falls smoothly to 0 at 1, the depth in focus;
    // 0.95 gives about 0.5. Below 0 it fades out as well, reaching 0 at -0.1.
    return smoothstep(a - w, a, v) - smoothstep(b, bw, v);
}

void depthWeightedBlur(const PlaneList& channels, const PlaneList& outputs, ApertureKernel& kernel,
                       const SingleChannelImage<float>& depthMap, SingleChannelImage<float>& weight,
                       const float centre[2], float twist, ProgressUpdateSink* progress, AbortTester* abortTester)
{
    if (channels.empty() || outputs.empty())
        return;
    // Both engines write their outputs over the first output's rectangle
    // only, so the convolved weight is kept there and not over the block.
    auto norm = std::make_shared<SingleChannelImage<float>>(outputs[0]->rect);
    fillWeight(weight, depthMap);
    // Replaces the zeros that fillWeight left beyond the image by mirrored weights, so that pixels
    // there count in the convolution. This has to come before the channels are multiplied.
    mirrorPadOutside(weight, depthMap.rect);

    // The weight rides along as one more channel, so normalising costs one
    // more convolution rather than a second pass. It is aliased, not owned.
    PlaneList inputs(channels.begin(), channels.end());
    // The weight goes last here and its result, norm, last in outs, so channels and outputs must
    // be equal in number for the two to pair up. The pointer is valid only as long as the caller's
    // weight.
    inputs.push_back(std::shared_ptr<SingleChannelImage<float>>(std::shared_ptr<void>(), &weight));
    PlaneList outs(outputs.begin(), outputs.end());
    outs.push_back(norm);

    // Changes the caller's channels in place. The loop stops before the appended weight, which
    // must stay unmultiplied to serve as the divisor.
    for (size_t i = 0; i < outputs.size() && i < channels.size(); ++i) {
        SingleChannelImage<float>& c = *channels[i];
        const IntRect r = c.rect.intersected(weight.rect);
        for (int y = r.top; y < r.bottom; ++y) {
            float* p = c.pixelPtr(r.left, y);
            const float* w = weight.pixelPtr(r.left, y);
            for (int x = 0; x < r.width(); ++x)
                p[x] *= w[x];
        }
    }

    if (kernel.zoomFactor <= 0.01f) {
        layeredDepthConvolution(inputs, outs, kernel, depthMap, progress, abortTester);
        // Sets the weight back to plain depth values, with 0 outside the map in place of the
        // mirrored border, for the caller's focusBlend.
        fillWeight(weight, depthMap);
    } else {
        zoomTwistConvolution(inputs, outs, kernel, depthMap, centre, twist, progress, abortTester);
    }

    for (const auto& o : outputs) {
        const IntRect r = o->rect.intersected(norm->rect);
        for (int y = r.top; y < r.bottom; ++y) {
            float* p = o->pixelPtr(r.left, y);
            const float* n = norm->pixelPtr(r.left, y);
            // If half the kernel covers pixels of value 0.8 at weight 1 and the other half focused
            // pixels at weight 0, p is 0.4 and n is 0.5, which gives 0.8 again. Where hardly any
            // weight was gathered the result is 0 instead of a division by almost nothing.
            for (int x = 0; x < r.width(); ++x)
                p[x] = n[x] > 1e-7f ? p[x] / n[x] : 0.0f;
        }
    }
}

void focusBlend(const PlaneList& channels, const PlaneList& outputs, const SingleChannelImage<float>& weight)
{
    if (outputs.empty())
        return;
    // Only the area common to output, weight and source is blended; output pixels outside it keep
    // their blurred value.
    const IntRect r = outputs[0]->rect.intersected(weight.rect);
    for (size_t i = 0; i < outputs.size() && i < channels.size(); ++i) {
        SingleChannelImage<float>& o = *outputs[i];
        const SingleChannelImage<float>& c = *channels[i];
        const IntRect ri = r.intersected(o.rect).intersected(c.rect);
        for (int y = ri.top; y < ri.bottom; ++y) {
            float* po = o.pixelPtr(ri.left, y);
            const float* pc = c.pixelPtr(ri.left, y);
            const float* pw = weight.pixelPtr(ri.left, y);
            // Weight 0 returns the sharp source and weight 1 the blur; source 0.2, blur 0.6 and
            // weight 0.5 give 0.4.
            for (int x = 0; x < ri.width(); ++x)
                po[x] = pc[x] + (po[x] - pc[x]) * pw[x];
        }
    }
}
