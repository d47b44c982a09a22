/*
 * Raises bright pixels in place, weighting the gain by a brightness ramp and by distance from
 * focus. One factor, 1 + (gain - 1) x k, applies to all planes of a pixel, so their ratios are
 * kept.
 */
#include "render/lensblur/HighlightBoost.h"

#include <algorithm>
#include <cmath>

void boostHighlights(const PlaneList& channels, const SingleChannelImage<float>& depthMap, float threshold,
                     float kneeWidth, float gain)
{
    if (channels.empty() || !channels[0])
        return;
    // The minimum width keeps the division by w below finite when the knee is zero.
    const float w = std::max(kneeWidth, 1e-6f);
    const float lo = threshold - 0.5f * w;
    const float hi = threshold + 0.5f * w;
    IntRect r = channels[0]->rect.intersected(depthMap.rect);
    for (const auto& c : channels)
        r = r.intersected(c->rect);
    if (r.isEmpty())
        return;
    const size_t n = channels.size();
    std::vector<float*> rows(n);
    for (int y = r.top; y < r.bottom; ++y) {
        for (size_t i = 0; i < n; ++i)
            rows[i] = channels[i]->pixelPtr(r.left, y);
        const float* d = depthMap.pixelPtr(r.left, y);
        for (int x = 0; x < r.width(); ++x) {
            const float lum = n >= 3 ? 0.299f * rows[0][x] + 0.587f * rows[1][x] + 0.114f * rows[2][x] : rows[0][x];
            float k;
            if (lum < lo)
                k = 0.0f;
            else if (lum >= hi)
                k = 1.0f;
            else {
                // t runs from -1 at lo to 0 at hi, so k rises smoothly from 0 to 1. Threshold 0.8
                // and width 0.2 give t = -0.5 and k = 0.5625 at brightness 0.8.
                const float t = (lum - hi) / w;
                k = (1.0f - t * t) * (1.0f - t * t);
            }
            k *= std::fabs(1.0f - d[x]);
            if (k == 0.0f)
                continue;
            for (size_t i = 0; i < n; ++i) {
                const float v = rows[i][x];
                rows[i][x] = v + (gain * v - v) * k;
            }
        }
    }
}
