#include "render/passes/ToneAndContrast.h"

#include "render/passes/PreserveHue.h"
#include "render/passes/WorkImageRows.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

float highlightCurve(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    const double xd = x;
    if (xd <= 0.5)
        return 1.2f * x;
    if (xd <= 0.7)
        return 1.5f * x - 0.15f;
    const float y = 1.0f - x;
    return 1.0f - y * y * y * 250.0f / 27.0f + y * y * 5.0f / 3.0f;
}

float pivotHalf(float v, float p, float a)
{
    return v * (1.0f + a) - a * (std::sqrt(4.0f * v + (1.0f - p) * (1.0f - p)) - (1.0f - p + v));
}

} // namespace

float pivotContrastCurve(float v, float p, float a)
{
    if (v <= p)
        return pivotHalf(v, p, a);
    // The upper half is the lower one mirrored about the pivot.
    return 1.0f - pivotHalf(1.0f - v, 1.0f - p, a);
}

ToneAndContrastSettings::ToneAndContrastSettings(float co, float hb, float sd, const ImageStatistics& st)
{
    co = std::clamp(co, -100.0f, 100.0f);
    hb = std::clamp(hb, 0.0f, 100.0f);
    sd = std::clamp(sd, -100.0f, 0.0f);
    if (st.meanRed + st.meanGreen + st.meanBlue > 0.0f) {
        const float mr = clamp01(st.meanRed), mg = clamp01(st.meanGreen), mb = clamp01(st.meanBlue);
        const float lum = 0.3f * mr + 0.6f * mg + 0.1f * mb;
        colorfulness = 0.3f * std::fabs(mr - lum) + 0.6f * std::fabs(mg - lum) + 0.1f * std::fabs(mb - lum);
        pivot = std::clamp((lum - 0.52f) * 0.25f + 0.52f, 0.4f, 0.6f);
    }
    slope = co / 33.3f;
    if (co >= 0.0f)
        slope = std::min(slope, (1.0f + pivot) / pivot);
    c3 = -static_cast<double>(slope) / (static_cast<double>(pivot) + 1.0);
    c2 = slope;
    c1 = 1.0 - c3 - static_cast<double>(slope);
    reduction = co / 125.0f;
    darkening = sd / 400.0f;
    brightening = hb;
    brighteningWeight = hb / 100.0f * std::exp(-colorfulness * 10.0f);
}

void applyToneAndContrast(VxImageBuffer& image, float contrast, float brightening, float darkening,
                          const ImageStatistics& statistics)
{
    const WorkImageRows rows(image);
    if (rows.isEmpty())
        return;
    const ToneAndContrastSettings s(contrast, brightening, darkening, statistics);
    // The settings as locals: the pixel stores (floats) could otherwise alias
    // them, and every pixel would read them again from memory.
    const float w = s.darkening;
    const float hw = s.brighteningWeight;
    const float slope = s.slope;
    const double c1 = s.c1, c2 = s.c2, c3 = s.c3;
    const float pivot = s.pivot;
    const float reduction = s.reduction;
    const bool contrastOn = slope != 0.0f;
    const bool cubic = slope > 0.0f;
    const bool darkenOn = s.darkening < 0.0f;
    const bool brightenOn = s.brightening > 0.0f;

    auto contrastCurve = [=](float v) -> float {
        if (v <= 0.0f)
            return 0.0f;
        if (v >= 1.0f)
            return 1.0f;
        if (cubic) {
            const double vd = v;
            return static_cast<float>(((c3 * vd + c2) * vd + c1) * vd);
        }
        return pivotContrastCurve(v, pivot, reduction);
    };
    auto darken = [=](float x) -> float {
        if (x <= 0.0f)
            return 0.0f;
        if (x >= 1.0f)
            return 1.0f;
        return x * (1.0f - w) + w;
    };

    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        float* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += rows.step) {
            float r1 = p[0], g1 = p[1], b1 = p[2];
            if (contrastOn) {
                float R = contrastCurve(r1), G = contrastCurve(g1), B = contrastCurve(b1);
                preserveHue(r1, g1, b1, R, G, B);
                r1 = R;
                g1 = G;
                b1 = B;
            }
            float xr = r1, xg = g1, xb = b1;
            if (darkenOn) {
                xr = darken(xr);
                xg = darken(xg);
                xb = darken(xb);
            }
            if (brightenOn) {
                const float delta = (highlightCurve(xr) * hw + xr * (1.0f - hw) - xr) * 0.3f +
                                    (highlightCurve(xg) * hw + xg * (1.0f - hw) - xg) * 0.6f +
                                    (highlightCurve(xb) * hw + xb * (1.0f - hw) - xb) * 0.1f;
                xr += delta;
                xg += delta;
                xb += delta;
            }
            if (darkenOn || brightenOn)
                preserveHue(r1, g1, b1, xr, xg, xb);
            p[0] = clamp01(xr);
            p[1] = clamp01(xg);
            p[2] = clamp01(xb);
        }
    }
}
