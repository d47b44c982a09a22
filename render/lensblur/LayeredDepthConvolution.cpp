/*
 * Blurs planes in the frequency domain, one kernel per depth layer, and composites the results by
 * depth. Input spectra are computed once and kept, while the kernel and product buffers are
 * refilled for each use. The first layer is written straight to the outputs and later ones are
 * blended over them, so the layers have to run in list order.
 */
#include "render/lensblur/LayeredDepthConvolution.h"

#include "base/core/ProgressUpdateSink.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/FftPlan.h"
#include "base/core/AbortTester.h"

#include <algorithm>
#include <cmath>

namespace {

// A view of an FFT buffer's real layout as an image over (0, 0, W, H), for
// drawing kernels straight into it.
SingleChannelImage<float> realView(FftBuffer& buffer)
{
    return SingleChannelImage<float>(buffer.data(), IntRect(0, 0, buffer.fftWidth(), buffer.fftHeight()),
                                     buffer.stride() * int(sizeof(float)));
}

} // namespace

void blendByDepth(SingleChannelImage<float>& out, const FftBuffer& layer, float layerScale, float dPrev, float d,
                  const SingleChannelImage<float>& depthMap)
{
    const IntRect r = out.rect.intersected(depthMap.rect).intersected(layer.block());
    if (r.isEmpty())
        return;
    const double span = double(d) - double(dPrev);
    // Equal depths: everything above takes the new layer, the rest keeps the
    // old one, without dividing by zero.
    const bool step = !(span != 0.0);
    const float inv = step ? 0.0f : float(1.0 / span);
    const IntRect& block = layer.block();
    for (int y = r.top; y < r.bottom; ++y) {
        float* o = out.pixelPtr(r.left, y);
        const float* v = depthMap.pixelPtr(r.left, y);
        // Row 0 of the buffer is block.top, so image coordinates are shifted by the block's
        // corner.
        const float* b = layer.row(y - block.top) + (r.left - block.left);
        for (int x = 0; x < r.width(); ++x) {
            float m;
            if (step)
                m = v[x] > dPrev ? 1.0f : -1.0f;
            else
                m = (v[x] - dPrev) * inv;
            const float lv = b[x] * layerScale;
            // With dPrev = 0.2, d = 0.6 and v = 0.3, m is 0.25, so an old value of 10 and a layer
            // value of 20 give 12.5. A negative or NaN m fails both tests and leaves the pixel
            // alone.
            if (m >= 0.0f && m < 1.0f)
                o[x] = o[x] + (lv - o[x]) * m;
            else if (m >= 1.0f)
                o[x] = lv;
        }
    }
}

void layeredDepthConvolution(const PlaneList& inputs, const PlaneList& outputs, ApertureKernel& kernel,
                             const SingleChannelImage<float>& depthMap, ProgressUpdateSink* progress,
                             AbortTester* abortTester)
{
    auto check = [&]() {
        if (abortTester)
            abortTester->throwIfAborted();
    };
    check();
    if (inputs.empty() || outputs.empty())
        return;
    const size_t count = std::min(inputs.size(), outputs.size());
    FftPlan plan;
    plan.create(inputs[0]->rect, outputs[0]->rect, 0, 0);
    const size_t layers = kernel.depthLayers.size();
    // Three planes and five layers make eight reports of 1/8 each; the cap in report() absorbs
    // rounding.
    const double step = 1.0 / double(count + layers);
    double p = 0.0;
    auto report = [&]() {
        p = std::min(1.0, p + step);
        if (progress)
            progress->update(p);
    };

    std::vector<std::unique_ptr<FftBuffer>> spectra;
    for (size_t j = 0; j < count; ++j) {
        spectra.push_back(plan.makeBuffer());
        spectra.back()->load(*inputs[j]);
        plan.forward(*spectra.back());
        check();
        report();
    }
    std::unique_ptr<FftBuffer> k = plan.makeBuffer();
    std::unique_ptr<FftBuffer> b = plan.makeBuffer();
    const float scale = plan.inverseScale();
    for (size_t i = 0; i < layers; ++i) {
        report();
        const float d = kernel.depthLayers[i].depth;
        // Layers at 0.999 or deeper into the range count as sharp: no kernel is drawn and the
        // input spectrum passes through unchanged.
        const bool blur = d < 0.999f;
        if (blur) {
            check();
            // The view shares k's memory, so the kernel is drawn in place. The buffer must be
            // cleared before drawing and transformed after it.
            SingleChannelImage<float> view = realView(*k);
            k->clear();
            kernel.renderKernel(d, 0.0f, 0.0f, view);
            check();
            plan.forward(*k);
        }
        for (size_t j = 0; j < count; ++j) {
            check();
            // The product goes to b because backward() overwrites its buffer, and spectra[j] is
            // needed again for the next layer.
            if (blur)
                multiplySpectra(*spectra[j], *k, *b);
            else
                b->copyFrom(*spectra[j]);
            check();
            plan.backward(*b, false);
            check();
            SingleChannelImage<float>& out = *outputs[j];
            // The first layer replaces whatever the output held, so pixels before its depth also
            // have a defined value for later blends to keep.
            if (i == 0) {
                const IntRect r = out.rect.intersected(b->block());
                const IntRect& block = b->block();
                for (int y = r.top; y < r.bottom; ++y) {
                    float* o = out.pixelPtr(r.left, y);
                    const float* s = b->row(y - block.top) + (r.left - block.left);
                    for (int x = 0; x < r.width(); ++x)
                        o[x] = s[x] * scale;
                }
            } else {
                blendByDepth(out, *b, scale, kernel.depthLayers[i - 1].depth, d, depthMap);
            }
        }
    }
    check();
    plan.reset();
}
