/*
 * Turns the work image into false colour in three steps whose order matters. A grey is first
 * computed band by band from the separate source, then halation runs over the whole grey buffer,
 * and last each work pixel is replaced by the biased grey and two filter responses. The grey stays
 * premultiplied from the end of the first step until a band of the last step reads it. Both pixel
 * loops test for an abort before each row.
 */
#include "render/effects/Infrared.h"

#include "base/core/ProgressUpdateSink.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "params/ParameterRegistry.h"
#include "render/effects/FocusAndSharpening.h"
#include "render/film/HueBands.h"
#include "render/film/WorkImage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/PieceRunner.h"
#include "render/pipeline/ProgressRange.h"
#include "render/pipeline/RenderContext.h"

#include <algorithm>

namespace {

// Filters of strips 2 and 3, in band order red, yellow, green, cyan, blue,
// magenta.
constexpr int32_t kStrip2[6] = {kKeyRedFilter2,  kKeyYellowFilter2, kKeyGreenFilter2,
                                kKeyCyanFilter2, kKeyBlueFilter2,   kKeyMagentaFilter2};
// Entry k of this table and of kStrip2 fills entry k of the settings arrays, so both must keep the
// band order that stripResponse is given.
constexpr int32_t kStrip3[6] = {kKeyRedFilter3,  kKeyYellowFilter3, kKeyGreenFilter3,
                                kKeyCyanFilter3, kKeyBlueFilter3,   kKeyMagentaFilter3};

void throwIfAborted(const RenderContext& context)
{
    // The tester is optional; without one the render simply runs on.
    if (context.abortTester)
        context.abortTester->throwIfAborted();
}

} // namespace

void renderInfraredGray(const RenderContext& context, double wr, double wg, double wb, float amount,
                        ProgressUpdateSink* sink, const VxImageBuffer& source, VxImageBuffer& gray)
{
    // Percent to factor: applyInfrared passes 62.5 for an amount of 50, which gives 0.625 here.
    const float strength = amount * 0.01f;
    const IntRect r = source.rect.intersected(gray.rect);
    // Leaves gray untouched, so the caller has to fill it beforehand if it needs defined pixels.
    if (r.isEmpty() || source.format.channels < 3)
        return;
    const PixelFormat& sf = source.format;
    const int i0 = sf.colorIndex(0), i1 = sf.colorIndex(1), i2 = sf.colorIndex(2);
    const bool alpha = gray.format.hasAlpha && sf.hasAlpha;
    const int sa = sf.alphaIndex();
    const int ga = gray.format.alphaIndex();
    const int gi = gray.format.colorIndex(0);
    const double total = double(r.area());
    for (int y = r.top; y < r.bottom; ++y) {
        throwIfAborted(context);
        const float* s = source.samplesAt<float>(r.left, y);
        float* g = gray.samplesAt<float>(r.left, y);
        for (int x = r.left; x < r.right; ++x, s += source.pixelStep, g += gray.pixelStep) {
            const InfraredFactors f = infraredContrastFactors(s[i0], s[i1], s[i2], strength);
            // With weights 0.8, 0.1, 0.1 a pixel (0.5, 0.4, 0.2) sums to 0.4 + 0.04 + 0.02 = 0.46
            // before the contrast factors scale it.
            const double sum = wr * s[i0] + wg * s[i1] + wb * s[i2];
            g[gi] = std::clamp(float(sum) * f.D * f.G, 0.0f, 1.0f);
            if (alpha)
                g[ga] = s[sa];
        }
        if (sink)
            sink->update(double(y - r.top + 1) * double(r.width()) / total);
    }
}

InfraredSettings InfraredSettings::fromParams(const MediaParams& params)
{
    InfraredSettings s;
    s.enabled = params.boolValue(kKeyInfraredEnable);
    s.amount = int(valueInRange(params, kKeyInfraredColorContrast));
    for (int k = 0; k < 6; ++k) {
        // The percentages are taken as stored; unlike the amount they pass through no range helper
        // here.
        s.strip2[k] = float(params.intValue(kStrip2[k]));
        s.strip3[k] = float(params.intValue(kStrip3[k]));
    }
    return s;
}

void applyInfrared(const InfraredSettings& settings, const FocusSettings& halation, const RenderContext& context,
                   ProgressUpdateSink& range, const VxImageBuffer* source, VxImageBuffer& work, PieceRunner& pieces)
{
    const int amount = settings.amount;
    // Without the unaltered copy there is nothing to take the infrared from.
    if (!settings.isActive() || !source || work.format.channels < 3 || work.rect.isEmpty()) {
        // Reports the whole range as done even when the pass is skipped, so the caller's progress
        // does not stall.
        range.update(1.0);
        return;
    }
    ProgressRange first(range, 0.0, 0.4);
    ProgressRange second(range, 0.4, 0.7);
    ProgressRange third(range, 0.7, 1.0);

    const PixelFormat grayFormat = greyWorkFormat(work.format.hasAlpha);
    VxImageBuffer gray(grayFormat, work.rect, 4);
    // Progress from the steps only when the calling thread does them all.
    const bool alone = pieces.threads() <= 1;
    forEachRowBand(pieces, gray.rect, 1, [&](const IntRect& band) {
        // Pixels the source does not cover read as black rather than garbage.
        for (int y = band.top; y < band.bottom; ++y)
            std::fill_n(gray.samplesAt<float>(band.left, y), size_t(band.width()) * size_t(gray.pixelStep), 0.0f);
        VxImageBuffer part(gray, band);
        // The contrast never starts from zero: amount 1 gives 25.75 and amount 100 gives 100.
        renderInfraredGray(context, 0.8, 0.1, 0.1, float(amount) * 0.75f + 25.0f, alone ? &first : nullptr, *source,
                           part);
        // Must follow the grey rendering, which writes the alpha that the grey is multiplied by.
        premultiplyAlpha(part);
    });
    // Set on the shared buffer once the bands are done, so that halation and the band views made
    // later start from this state.
    if (grayFormat.hasAlpha)
        gray.format.straightAlpha = 0;
    first.update(1.0);
    applyHalation(halation, context, second, gray, pieces);

    // Runs from 0.5 at amount 0 to about 0.7 at amount 100; amount 50 gives about 0.6.
    const float biasA = 1.0f - (0.5f - 0.19999998f * float(amount) * 0.01f);
    const float* strip2 = settings.strip2;
    const float* strip3 = settings.strip3;
    const PixelFormat& f = work.format;
    const int i0 = f.colorIndex(0), i1 = f.colorIndex(1), i2 = f.colorIndex(2);
    const int gi = gray.format.colorIndex(0);
    const IntRect r = work.rect;
    forEachRowBand(pieces, r, 1, [&](const IntRect& band) {
        // The halation worked on premultiplied grey; each band takes its
        // alpha out again just before it reads it.
        VxImageBuffer grayBand(gray, band);
        unpremultiplyAlpha(grayBand);
        for (int y = band.top; y < band.bottom; ++y) {
            // The work image is changed in place, so an abort here leaves some rows converted and
            // others not.
            throwIfAborted(context);
            float* p = work.samplesAt<float>(r.left, y);
            const float* g = gray.samplesAt<float>(r.left, y);
            for (int x = r.left; x < r.right; ++x, p += work.pixelStep, g += gray.pixelStep) {
                // Both strip responses must come from the scene colour, so the bands are taken
                // before the three samples are overwritten.
                const HueBands bands = decomposeHueBands(p[i0], p[i1], p[i2]);
                const float g2 = stripResponse(bands, strip2);
                const float g3 = stripResponse(bands, strip3);
                const float a = schlickBias(biasA, std::clamp(g[gi], 0.0f, 1.0f));
                p[i0] = a;
                p[i1] = g2;
                p[i2] = g3;
            }
            if (alone)
                third.update(double(y - r.top + 1) / double(r.height()));
        }
    });
    range.update(1.0);
}
