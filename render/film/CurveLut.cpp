#include "render/film/CurveLut.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/film/ToneCurveSet.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The tone curves of the parameter set, each channel's text read into a
// zeroed packed array; a channel whose text does not read stays without
// points and maps as the identity.
ToneCurveSet curvesFromParams(const MediaParams& params)
{
    PackedToneCurves packed;
    const int32_t keys[4] = {kKeyCurveRgb, kKeyCurveRed, kKeyCurveGreen, kKeyCurveBlue};
    for (int ch = 0; ch < 4; ++ch)
        curveChannelFromString(packed, ch, params.getString(keys[ch]));
    ToneCurveSet set;
    set.setFromPacked(packed, -1);
    for (int ch = 0; ch < 4; ++ch) {
        // An unreadable channel has no points: give it the identity so it
        // neither counts as modified nor shapes the image.
        if (set.points(ch).empty()) {
            const float adjustments[4] = {
                set.adjustment(ch, ToneAdjustment::Midtones), set.adjustment(ch, ToneAdjustment::Contrast),
                set.adjustment(ch, ToneAdjustment::Shadows), set.adjustment(ch, ToneAdjustment::Highlights)};
            set.setPoint(ch, 0.0f, 0.0f);
            set.setPoint(ch, 1.0f, 1.0f);
            for (int k = 0; k < 4; ++k)
                set.setAdjustment(ch, ToneAdjustment(k), adjustments[k]);
        }
    }
    // Push as the set gives it: the sum below is held to the contrast's
    // range, so a lowering push or a push beyond the slider renders as the
    // sum says (grain and blur hold push themselves, where a huge one would
    // overflow them). A push that is not a finite number adds nothing.
    double push = params.doubleValue(kKeyPushProcessing);
    if (!std::isfinite(push))
        push = 0.0;
    const float contrast = std::clamp(set.adjustment(0, ToneAdjustment::Contrast) + float(push / 3.0), -1.0f, 1.0f);
    set.setAdjustment(0, ToneAdjustment::Contrast, contrast);
    return set;
}

void build(RenderContext& context, ProgressUpdateSink* progress, VxImageBuffer& lut, bool colour)
{
    ToneCurveSet set = curvesFromParams(*context.params);
    if (!set.isAnyChannelModified())
        return;
    const int spp = lut.format.samplesPerPixel;
    const double rows = double(std::max(1, lut.height()));
    for (int y = lut.rect.top; y < lut.rect.bottom; ++y) {
        context.abortTester->throwIfAborted();
        float* p = lut.samplesAt<float>(lut.rect.left, y);
        for (int x = lut.rect.left; x < lut.rect.right; ++x) {
            if (colour) {
                for (int c = 0; c < 3 && c < spp; ++c)
                    p[c] = set.map(c + 1, p[c]);
                for (int c = 0; c < 3 && c < spp; ++c)
                    p[c] = set.map(0, p[c]);
            } else {
                p[0] = set.map(0, p[0]);
            }
            p += lut.pixelStep;
        }
        if (progress)
            progress->update(double(y - lut.rect.top + 1) / rows);
    }
}

inline float lookup(const float* L, int n, float v)
{
    const float s = v * float(n - 1);
    // Out-of-range and NaN inputs land on the ends of the table.
    if (!(s > -1.0f))
        return L[0];
    if (s >= float(n - 1))
        return L[n - 1];
    const int i = int(s);
    const int lo = std::clamp(i, 0, n - 1);
    const int hi = std::clamp(i + 1, 0, n - 1);
    return L[lo] + (s - float(i)) * (L[hi] - L[lo]);
}

} // namespace

bool toneCurvesModified(const MediaParams& params)
{
    return curvesFromParams(params).isAnyChannelModified();
}

void buildBlackAndWhiteCurveLut(RenderContext& context, ProgressUpdateSink* progress, VxImageBuffer& lut)
{
    build(context, progress, lut, false);
}

void buildColorCurveLut(RenderContext& context, ProgressUpdateSink* progress, VxImageBuffer& lut)
{
    build(context, progress, lut, true);
}

void applyBlackAndWhiteCurveLut(const VxImageBuffer& lut, VxImageBuffer& image, ProgressUpdateSink& progress)
{
    if (image.rect.isEmpty())
        return;
    const int n = lut.width();
    const int k = image.format.channels;
    std::vector<float> L(static_cast<size_t>(n));
    const float* src = lut.samplesAt<float>(lut.rect.left, lut.rect.top);
    const int lutSpp = lut.format.samplesPerPixel;
    for (int i = 0; i < n; ++i)
        L[size_t(i)] = src[i * lutSpp];
    (void)k;
    const int ci = image.format.colorIndex(0);
    const double rows = double(image.height());
    for (int y = image.rect.top; y < image.rect.bottom; ++y) {
        progress.update(double(y - image.rect.top) / rows);
        float* p = image.samplesAt<float>(image.rect.left, y) + ci;
        for (int x = image.rect.left; x < image.rect.right; ++x) {
            *p = lookup(L.data(), n, *p);
            p += image.pixelStep;
        }
    }
}

void applyColorCurveLut(const VxImageBuffer& lut, VxImageBuffer& image, ProgressUpdateSink& progress)
{
    if (image.rect.isEmpty())
        return;
    const int n = lut.width();
    const int lutSpp = lut.format.samplesPerPixel;
    std::vector<float> L[3];
    const float* src = lut.samplesAt<float>(lut.rect.left, lut.rect.top);
    for (int c = 0; c < 3; ++c) {
        L[c].resize(size_t(n));
        for (int i = 0; i < n; ++i)
            L[c][size_t(i)] = src[i * lutSpp + std::min(c, lutSpp - 1)];
    }
    const int ci = image.format.colorIndex(0);
    const double rows = double(image.height());
    for (int y = image.rect.top; y < image.rect.bottom; ++y) {
        progress.update(double(y - image.rect.top) / rows);
        float* p = image.samplesAt<float>(image.rect.left, y) + ci;
        for (int x = image.rect.left; x < image.rect.right; ++x) {
            p[0] = lookup(L[0].data(), n, p[0]);
            p[1] = lookup(L[1].data(), n, p[1]);
            p[2] = lookup(L[2].data(), n, p[2]);
            p += image.pixelStep;
        }
    }
    progress.update(1.0);
}
