/*
 * Blends a blurred copy of each output plane back into it, but only near the selection's edge. The
 * selection is blurred lightly and reshaped into a weight that peaks at its half-way value. Each
 * plane is then gamma-encoded, copied, blurred, mixed by that weight and decoded in place. An
 * abort throws, and planes finished before it stay changed.
 */
#include "render/lensblur/SelectionEdgeSmoothing.h"

#include "base/core/ProgressUpdateSink.h"
#include "render/film/ScalarMaths.h"
#include "render/lensblur/RecursiveGaussian.h"
#include "base/core/AbortTester.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void copyOver(SingleChannelImage<float>& dst, const SingleChannelImage<float>& src, const IntRect& r)
{
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(dst.pixelPtr(r.left, y), src.pixelPtr(r.left, y), size_t(r.width()) * sizeof(float));
}

} // namespace

void smoothSelectionEdge(const PlaneList& outputs, const SingleChannelImage<float>& selection, float amount,
                         float gamma, ProgressUpdateSink* progress, AbortTester* abortTester)
{
    if (outputs.empty() || !outputs[0])
        return;
    // The first plane and the selection fix the working area for all planes; later entries must be
    // non-null.
    const IntRect r = outputs[0]->rect.intersected(selection.rect);
    const size_t n = outputs.size();
    // Two steps for the weight and three per plane: three planes make 11 steps.
    const double step = 1.0 / double(3 * n + 2);
    double p = 0.0;
    auto report = [&]() {
        p = std::min(1.0, p + step);
        if (progress)
            progress->update(p);
    };
    auto check = [&]() {
        if (abortTester)
            abortTester->throwIfAborted();
    };
    if (r.isEmpty()) {
        if (progress)
            progress->update(1.0);
        return;
    }
    // A gamma of 0 or less would make the round trip divide by zero.
    const float g = gamma > 1e-3f && std::isfinite(gamma) ? gamma : 2.2f;
    const float invG = 1.0f / g;

    SingleChannelImage<float> band(r);
    copyOver(band, selection, r);
    // The return value is not used. If the direct kernel stops on an abort, the next check()
    // throws.
    gaussianBlur(band, 0.5f * amount, true, abortTester, nullptr, 0.0, 1.0);
    report();
    for (int y = r.top; y < r.bottom; ++y) {
        check();
        float* m = band.pixelPtr(r.left, y);
        // The weight is 0 at 0 and 1, 0.5 at 0.25 and 0.75, and 1 at 0.5.
        for (int x = 0; x < r.width(); ++x)
            m[x] = std::clamp(smoothstep(0.0f, 0.5f, m[x]) - smoothstep(0.5f, 1.0f, m[x]), 0.0f, 1.0f);
    }
    report();

    SingleChannelImage<float> encoded(r);
    SingleChannelImage<float> blurred(r);
    for (size_t i = 0; i < n; ++i) {
        SingleChannelImage<float>& out = *outputs[i];
        const IntRect ri = r.intersected(out.rect);
        for (int y = ri.top; y < ri.bottom; ++y) {
            check();
            const float* o = out.pixelPtr(ri.left, y);
            float* e = encoded.pixelPtr(ri.left, y);
            // Negative values are raised to 0 first, because a fractional power of them would be
            // NaN.
            for (int x = 0; x < ri.width(); ++x)
                e[x] = std::pow(std::max(o[x], 0.0f), invG);
        }
        report();
        // The blur works in place, so it needs its own copy; the mix below still reads the
        // unblurred encoded values.
        copyOver(blurred, encoded, r);
        gaussianBlur(blurred, amount, true, abortTester, nullptr, 0.0, 1.0);
        report();
        for (int y = ri.top; y < ri.bottom; ++y) {
            check();
            float* o = out.pixelPtr(ri.left, y);
            const float* e = encoded.pixelPtr(ri.left, y);
            const float* f = blurred.pixelPtr(ri.left, y);
            const float* m = band.pixelPtr(ri.left, y);
            // Where the weight is 0 this only undoes the encoding, so the pixel keeps its value
            // apart from rounding and the cut at 0.
            for (int x = 0; x < ri.width(); ++x)
                o[x] = std::pow(e[x] + (f[x] - e[x]) * m[x], g);
        }
        report();
    }
    if (progress)
        progress->update(1.0);
}
