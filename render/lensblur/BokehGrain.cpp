/*
 * Adds one noise field to the colour planes, scaled at each pixel by how far it is out of focus.
 * The field is built from the seed alone and sampled at absolute image positions, which is why
 * separately rendered tiles meet without a seam.
 */
#include "render/lensblur/BokehGrain.h"

#include "base/core/ProgressUpdateSink.h"
#include "render/lensblur/FBMField.h"
#include "base/core/AbortTester.h"

#include <algorithm>
#include <cmath>

void applyBokehGrain(const PlaneList& outputs, int colourCount, const SingleChannelImage<float>& depthMap,
                     float strength, float size, float radius, float diagonal, float gamma, int seed,
                     ProgressUpdateSink* progress, AbortTester* abortTester)
{
    // A gamma that is tiny, negative, infinite or NaN would break the powers below, so 2.2
    // replaces it.
    const float g = gamma > 1e-3f && std::isfinite(gamma) ? gamma : 2.2f;
    const float invGamma = 1.0f / g;
    // Size 0.5 on a diagonal of 2000 gives features of 5.5 pixels. Features below one pixel are
    // drawn at one pixel, and the amplitude shrinks in proportion instead.
    const float feature = (size * 0.9f + 0.1f) * diagonal * 0.005f;
    const float featureUsed = std::max(1.0f, std::isfinite(feature) ? feature : 1.0f);
    const float amplitude = strength * 0.2f * std::min(1.0f, feature);
    FBMField<float> field(seed, amplitude, featureUsed);

    if (abortTester)
        abortTester->throwIfAborted();
    if (outputs.empty() || colourCount <= 0)
        return;
    const IntRect rg = outputs[0]->rect.intersected(depthMap.rect);
    if (rg.isEmpty())
        return;
    const int planes = std::min<int>(colourCount, int(outputs.size()));
    // At least 0.5, because featureUsed is at least 1, so the division by it below cannot fail.
    const float half = featureUsed * 0.5f;
    std::vector<float*> rows(static_cast<size_t>(planes));
    for (int y = rg.top; y < rg.bottom; ++y) {
        if (abortTester)
            abortTester->throwIfAborted();
        if (progress) {
            // A one-row rectangle is finished, not 0/0.
            const int last = rg.bottom - 1 - rg.top;
            progress->update(y == rg.bottom - 1 || last <= 0 ? 1.0 : double(y - rg.top) / double(last));
        }
        const float* d = depthMap.pixelPtr(rg.left, y);
        for (int i = 0; i < planes; ++i)
            rows[size_t(i)] = outputs[size_t(i)]->pixelPtr(rg.left, y);
        for (int x = 0; x < rg.width(); ++x) {
            // Grain fades in until the blur radius reaches half a feature. With radius 20, depth
            // 0.9 and half 2.75, defocus is 2 and w about 0.73; depth 1 gets no grain.
            const float defocus = (1.0f - d[x]) * radius;
            float w;
            if (defocus < 0.0f)
                w = 0.0f;
            else if (defocus >= half)
                w = 1.0f;
            else
                w = defocus / half;
            const float grain = field.sum(double(rg.left + x), double(y)) * w;
            for (int i = 0; i < planes; ++i) {
                const float p = rows[size_t(i)][x];
                // Encode, add, decode: with gamma 2, 0.25 becomes 0.5, grain 0.1 makes it 0.6 and
                // the result is 0.36. Both clamps keep negative bases, which would give NaN, out
                // of pow.
                rows[size_t(i)][x] = std::pow(std::max(0.0f, std::pow(std::max(0.0f, p), invGamma) + grain), g);
            }
        }
    }
}
