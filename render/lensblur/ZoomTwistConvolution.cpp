/*
 * Blurs image planes with a kernel that changes from pixel to pixel by cutting the work into
 * pieces, each with one fixed kernel and a soft weight map. The angle map is filled once per call;
 * for each depth layer and sector the weights follow, and their bounding rectangle sizes an FFT
 * block. The kernel is transformed once per block and applied to the input planes in turn, and the
 * weighted results are added to the outputs. The weight map and both FFT buffers are reused
 * between pieces.
 */
#include "render/lensblur/ZoomTwistConvolution.h"

#include "base/core/ProgressUpdateSink.h"
#include "render/lensblur/ApertureKernel.h"
#include "render/lensblur/FftPlan.h"
#include "base/core/AbortTester.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;

// Linear ramp, 0 below lo and 1 from hi on. Both tests come before the division, so a range with
// lo == hi acts as a hard step and does not divide by zero.
inline float up(float lo, float hi, float v)
{
    if (v < lo)
        return 0.0f;
    if (v >= hi)
        return 1.0f;
    return (v - lo) / (hi - lo);
}

SingleChannelImage<float> realView(FftBuffer& buffer)
{
    return SingleChannelImage<float>(buffer.data(), IntRect(0, 0, buffer.fftWidth(), buffer.fftHeight()),
                                     buffer.stride() * int(sizeof(float)));
}

// Keeps FFT buffers between pieces of the same FFT size: allocating (and
// faulting in) a large buffer costs about as much as clearing it.
void ensureBuffer(std::unique_ptr<FftBuffer>& buffer, const FftPlan& plan)
{
    // A reused buffer still holds the last piece's values, so the caller has to clear or load it
    // before use.
    if (buffer && buffer->fftWidth() == plan.fftWidth() && buffer->fftHeight() == plan.fftHeight()) {
        buffer->setBlock(plan.blockRect());
        return;
    }
    buffer.reset();
    buffer = plan.makeBuffer();
}

} // namespace

// Opposite directions share one angle, because pi is added to negative ones: the pixel one right
// and one below the centre gives atan2(-1, 1) = -pi/4, stored as 3*pi/4, the same as the pixel
// above and to the left.
void fillAngleMap(SingleChannelImage<float>& angleMap, float cx, float cy)
{
    const IntRect r = angleMap.rect;
    for (int y = r.top; y < r.bottom; ++y) {
        float* a = angleMap.pixelPtr(r.left, y);
        const float dy = -(float(y) - cy);
        for (int x = 0; x < r.width(); ++x) {
            float v = std::atan2(dy, float(r.left + x) - cx);
            if (v < 0.0f)
                v += kPi;
            a[x] = v;
        }
    }
}

// The weight is a depth profile times an angular one, each the difference of two ramps.
// Neighbouring ranges share a ramp, falling in one and rising in the next, so adjoining pieces add
// up to 1 within rounding. With layer depths 0, 0.5 and 1, a depth of 0.25 gives 0.5 to each of
// the first two.
IntRect sectorWeights(const float depthRange[4], const float sector[4], const SingleChannelImage<float>& depthMap,
                      const SingleChannelImage<float>& angleMap, SingleChannelImage<float>& weights)
{
    const IntRect r = weights.rect.intersected(depthMap.rect).intersected(angleMap.rect);
    int minX = r.right, minY = r.bottom, maxX = r.left - 1, maxY = r.top - 1;
    const float s0 = sector[0];
    const float rise = sector[1] - s0;
    const float fallStart = sector[2] - s0;
    const float fallEnd = sector[3] - s0 + 1e-7f;
    for (int y = r.top; y < r.bottom; ++y) {
        const float* d = depthMap.pixelPtr(r.left, y);
        const float* a = angleMap.pixelPtr(r.left, y);
        float* w = weights.pixelPtr(r.left, y);
        for (int x = 0; x < r.width(); ++x) {
            // Angles repeat after pi, so they are measured from the sector's start and wrapped.
            // With several sectors the first one starts below 0 and also takes in directions just
            // under pi.
            float c = a[x] - s0;
            if (c < 0.0f)
                c += kPi;
            else if (c >= kPi)
                c -= kPi;
            const float v = d[x];
            const float dw = up(depthRange[0], depthRange[1], v) - up(depthRange[2], depthRange[3], v);
            float j;
            if (c < -1e-7f)
                j = 0.0f;
            else if (c >= rise)
                j = 1.0f;
            else
                j = (c + 1e-7f) / (rise + 1e-7f);
            float k;
            if (c < fallStart)
                k = 0.0f;
            else if (c >= fallEnd)
                k = 1.0f;
            else
                k = (c - fallStart) / (fallEnd - fallStart);
            const float weight = dw * (j - k);
            w[x] = weight;
            // Every pixel with any weight belongs to the piece: leaving out
            // the small ones would make the result depend on the tiling,
            // since another tile's rectangle would take them in.
            if (weight > 0.0f) {
                const int px = r.left + x;
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < minX)
        return IntRect();
    return IntRect(minX, minY, maxX + 1, maxY + 1);
}

void zoomTwistConvolution(const PlaneList& inputs, const PlaneList& outputs, ApertureKernel& kernel,
                          const SingleChannelImage<float>& depthMap, const float centre[2], float twist,
                          ProgressUpdateSink* progress, AbortTester* abortTester)
{
    auto check = [&]() {
        if (abortTester)
            abortTester->throwIfAborted();
    };
    // Pieces are added to the outputs, so these start at 0. Inputs must not share pixels with
    // them, or they would be wiped before being read. An abort thrown later leaves a partial sum
    // behind.
    for (const auto& o : outputs)
        for (int y = o->rect.top; y < o->rect.bottom; ++y)
            std::memset(o->pixelPtr(o->rect.left, y), 0, size_t(o->width()) * sizeof(float));
    check();
    if (outputs.empty() || inputs.empty())
        return;
    const size_t count = std::min(inputs.size(), outputs.size());
    const IntRect tile = outputs[0]->rect;
    if (tile.isEmpty())
        return;
    const int n0 = kernel.zoomSteps();
    SingleChannelImage<float> angles(tile);
    fillAngleMap(angles, centre[0], centre[1]);
    SingleChannelImage<float> weights(tile);

    const std::vector<DepthLayer>& layers = kernel.depthLayers;
    const size_t layerCount = layers.size();
    std::unique_ptr<FftBuffer> k;
    std::unique_ptr<FftBuffer> b;
    for (size_t i = 0; i < layerCount; ++i) {
        const float d = layers[i].depth;
        // Deeper layers use fewer sectors: with n0 = 8, a depth of 0.5 gives 8 * 0.75 = 6 and a
        // depth of 1 gives 4.
        const int sectors = std::max(1, int(std::floor(float(n0) * (1.0f - 0.5f * d) + 0.5f)));
        const float m = float(3.141592654 / double(sectors));
        const double shareStart = double(i) / double(layerCount);
        const double share = 1.0 / double(layerCount);
        float range[4];
        // The first range is already full at depth 0 and the last does not fall before 100, so
        // depths beyond the listed layers keep their whole weight.
        range[0] = i == 0 ? -1.0f : layers[i - 1].depth;
        range[1] = i == 0 ? 0.0f : d;
        range[2] = i + 1 < layerCount ? d : 100.0f;
        range[3] = i + 1 < layerCount ? layers[i + 1].depth : 101.0f;
        for (int s = 0; s < sectors; ++s) {
            const float o = float(s) * m + 0.5f * m;
            float sector[4];
            if (sectors == 1) {
                // A lone sector has no neighbour to fade into: its rise has no width and its fall
                // starts at pi, which a wrapped angle does not reach, so the angular weight stays
                // 1.
                sector[0] = 0.0f;
                sector[1] = 0.0f;
                sector[2] = kPi;
                sector[3] = kPi;
            } else {
                sector[0] = o - m;
                sector[1] = o;
                sector[2] = o;
                sector[3] = o + m;
            }
            const IntRect r = sectorWeights(range, sector, depthMap, angles, weights);
            check();
            if (r.isEmpty())
                continue;
            const float theta = o + twist;
            const float stretch = 1.0f - 0.5f * d;
            // The layer's own extent: the margin needs to cover only this
            // kernel, and the valid results do not depend on a larger one.
            int ex, ey;
            kernel.kernelExtent(d, stretch, theta, ex, ey);
            const IntRect block = fftBlockRect(r, ex, ey);
            FftPlan plan;
            plan.create(block, r, ex, ey);
            ensureBuffer(k, plan);
            check();
            k->clear();
            SingleChannelImage<float> view = realView(*k);
            // When this is false both transforms are skipped and the input itself is weighted in,
            // with a scale of 1.
            const bool blur = kernel.renderKernel(d, stretch, theta, view);
            check();
            if (blur)
                plan.forward(*k);
            ensureBuffer(b, plan);
            const float scale = blur ? plan.inverseScale() : 1.0f;
            for (size_t l = 0; l < count; ++l) {
                check();
                // Each plane is loaded afresh because the product and the inverse transform
                // overwrite b, while k keeps the kernel spectrum for the next plane.
                b->load(*inputs[l]);
                if (blur) {
                    plan.forward(*b);
                    multiplySpectra(*b, *k, *b);
                    plan.backward(*b, false);
                }
                SingleChannelImage<float>& out = *outputs[l];
                const IntRect rr = r.intersected(out.rect);
                for (int y = rr.top; y < rr.bottom; ++y) {
                    float* po = out.pixelPtr(rr.left, y);
                    const float* pw = weights.pixelPtr(rr.left, y);
                    const float* pb = b->row(y - block.top) + (rr.left - block.left);
                    for (int x = 0; x < rr.width(); ++x)
                        po[x] = std::clamp(pw[x] * (pb[x] * scale) + po[x], 0.0f, 1.0f);
                }
            }
            check();
            // Progress moves within the layer's equal share: the first of two sectors in the
            // second of four layers reports 0.25 + 0.25 * 0.5 = 0.375. Empty pieces report
            // nothing.
            if (progress)
                progress->update(shareStart + share * double(s + 1) / double(sectors));
        }
    }
}
