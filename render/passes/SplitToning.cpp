/*
 * Tints an image with two inks, each weighted by how close a pixel's tone lies to that ink's
 * position. SplitToningSettings::fromParams reads the parameters into fractions, which go on to
 * one of two row kernels. The grey kernel turns one channel into RGB by blending towards
 * ink-coloured greys, and doubles as the plain grey copy when both strengths are 0. The colour
 * kernel multiplies RGB by the inks in place and then puts the old lightness back. Both kernels
 * limit strengths and positions to 0..1 themselves, so callers may pass raw values.
 */
#include "render/passes/SplitToning.h"

#include "base/core/ColorConversion.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/MediaParams.h"
#include "params/ParameterKeys.h"
#include "render/film/ScalarMaths.h"
#include "render/film/VxColor.h"
#include "render/passes/WorkImageRows.h"

#include <algorithm>
#include <cmath>

namespace {

// Strengths and positions from a document are fractions; NaN counts as 0.
inline float fraction(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

} // namespace

SplitToningInks SplitToningInks::fromTexts(const QString& ink1Text, const QString& ink2Text)
{
    SplitToningInks inks;
    colourFromText(ink1Text, inks.ink1);
    colourFromText(ink2Text, inks.ink2);
    return inks;
}

// The weight rises over the half unit below p and falls over the half unit above it, or over the
// whole way to white when p is below 0.5. With p = 0.25 it is 0.5 at black, 1 at 0.25 and 0 at
// white; with p = 0.8 white still gets about 0.65.
float splitToningGrayWeight(float H, float p)
{
    float rise;
    if (H < p - 0.5f)
        rise = 0.0f;
    else if (H > p)
        rise = 1.0f;
    else
        rise = smoothstep((H - (p - 0.5f)) / 0.5f);
    float fall;
    if (H < p)
        fall = 0.0f;
    else if (p < 0.5f)
        fall = H > 1.0f ? 1.0f : smoothstep((H - p) / (1.0f - p));
    else
        fall = H > p + 0.5f ? 1.0f : smoothstep((H - p) / 0.5f);
    return rise - fall;
}

// Differs from the grey weight in its peak height and, for p of 0.5 or more, in a rise that starts
// at black, so black then takes no ink.
float splitToningInkWeight(float L, float p)
{
    // The peak is 0.75 at p = 0.5 and reaches 1 once p lies 0.25 or more from the middle; p = 0.4
    // gives 0.85.
    const float amplitude = std::clamp(std::fabs(p - 0.5f) + 0.75f, 0.0f, 1.0f);
    float rise;
    float fall;
    if (p < 0.5f) {
        if (L < p - 0.5f)
            rise = 0.0f;
        else if (L > p)
            rise = 1.0f;
        else
            rise = smoothstep((L - (p - 0.5f)) / 0.5f);
        if (L < p)
            fall = 0.0f;
        else if (L > 1.0f)
            fall = 1.0f;
        else
            fall = smoothstep((L - p) / (1.0f - p));
    } else {
        if (L < 0.0f)
            rise = 0.0f;
        else if (L > p)
            rise = 1.0f;
        else
            rise = smoothstep(L / p);
        if (L < p)
            fall = 0.0f;
        else if (L > p + 0.5f)
            fall = 1.0f;
        else
            fall = smoothstep((L - p) / 0.5f);
    }
    return amplitude * (rise - fall);
}

void applySplitToningGray(const VxImageBuffer& grey, VxImageBuffer& colour, const QString& ink1, const QString& ink2,
                          float s1, float s2, float p1, float p2)
{
    applySplitToningGray(grey, colour, SplitToningInks::fromTexts(ink1, ink2), s1, s2, p1, p2);
}

void applySplitToningGray(const VxImageBuffer& grey, VxImageBuffer& colour, const SplitToningInks& inks, float s1,
                          float s2, float p1, float p2)
{
    // Pixels of colour outside the overlap keep their values.
    const IntRect r = grey.rect.intersected(colour.rect);
    if (r.isEmpty())
        return;
    s1 = fraction(s1);
    s2 = fraction(s2);
    p1 = fraction(p1);
    p2 = fraction(p2);
    const int gi = grey.format.colorIndex(0);
    const WorkImageRows out(colour);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* g = grey.samplesAt<float>(r.left, y) + gi;
        float* c = out.at(r.left, y);
        for (int x = r.left; x < r.right; ++x, g += grey.pixelStep, c += out.step) {
            const float H = *g;
            if (s1 == 0.0f && s2 == 0.0f) {
                c[0] = c[1] = c[2] = H;
                continue;
            }
            const float P = splitToningGrayWeight(H, p1) * s1;
            const float Q = P + splitToningGrayWeight(H, p2) * s2;
            const float amount = std::min(1.0f, Q);
            // Besides skipping invisible toning, this keeps a zero sum out of the division P / Q
            // below.
            if (!(amount >= 0.0001f)) {
                c[0] = c[1] = c[2] = H;
                continue;
            }
            // Each ink is screened over 80 % of the grey. At H = 0.5 an ink sample of 0 gives 0.4;
            // with ink 1 alone and amount 0.5 the output is 0.5 + (0.4 - 0.5) * 0.5 = 0.45.
            const float V = 0.8f * H;
            const float share = P / Q;
            for (int k = 0; k < 3; ++k) {
                const float i1 = inks.ink1[k] + (1.0f - inks.ink1[k]) * V;
                const float i2 = inks.ink2[k] + (1.0f - inks.ink2[k]) * V;
                const float mix = i2 + (i1 - i2) * share;
                c[k] = H + (mix - H) * amount;
            }
        }
    }
}

void applySplitToningColor(VxImageBuffer& image, const QString& ink1, const QString& ink2, float s1, float s2, float p1,
                           float p2)
{
    applySplitToningColor(image, SplitToningInks::fromTexts(ink1, ink2), s1, s2, p1, p2);
}

void applySplitToningColor(VxImageBuffer& image, const SplitToningInks& inks, float s1, float s2, float p1, float p2)
{
    const WorkImageRows rows(image);
    s1 = fraction(s1);
    s2 = fraction(s2);
    p1 = fraction(p1);
    p2 = fraction(p2);
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        float* p = rows.row(y);
        for (int x = 0; x < rows.width; ++x, p += rows.step) {
            float hsl[3];
            rgbToHsl(p, hsl);
            const float L = hsl[2];
            const float w1 = splitToningInkWeight(L, p1) * s1;
            const float w2 = splitToningInkWeight(L, p2) * s2;
            // Ink 1's share of the total weight. Where neither ink reaches the pixel the division
            // is skipped, and m1 and m2 are then practically 1.
            const float f = (w1 + w2 > 0.0000001f) ? std::min(1.0f, w1 / (w1 + w2)) : 0.0f;
            float t[3];
            for (int k = 0; k < 3; ++k) {
                // The factor runs from 1 to the ink's sample as the weight grows: a sample of 0 at
                // w1 = 0.5, with no second ink, halves the channel.
                const float m1 = 1.0f + (inks.ink1[k] - 1.0f) * w1;
                const float m2 = 1.0f + (inks.ink2[k] - 1.0f) * w2;
                t[k] = p[k] * (m2 + (m1 - m2) * f);
            }
            float tinted[3];
            rgbToHsl(t, tinted);
            // The multiplication can lower the lightness, so the value read before tinting
            // replaces it.
            tinted[2] = L;
            float rgb[3];
            hslToRgb(tinted, rgb);
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
        }
    }
}

SplitToningSettings SplitToningSettings::fromParams(const MediaParams& p)
{
    SplitToningSettings s;
    s.enabled = p.boolValue(kKeyToneCurveEnable);
    if (!s.enabled)
        return s;
    s.inks = SplitToningInks::fromTexts(p.getString(kKeyInk1Color), p.getString(kKeyInk2Color));
    // Not limited here: the kernels clamp only after applyToningBlackAndWhite has applied the
    // intensity, so a stored 150 at intensity 0.5 tones at 0.75, not 0.5.
    s.strength1 = float(p.intValue(kKeyInk1Strength)) * 0.01f;
    s.strength2 = float(p.intValue(kKeyInk2Strength)) * 0.01f;
    s.position1 = float(p.intValue(kKeyInk1Position)) * 0.01f;
    s.position2 = float(p.intValue(kKeyInk2Position)) * 0.01f;
    s.greyPosition1 = float(std::clamp(p.intValue(kKeyInk1Position), 0, 100)) / 100.0f;
    s.greyPosition2 = float(std::clamp(p.intValue(kKeyInk2Position), 0, 100)) / 100.0f;
    return s;
}

// Colour is written either way: with toning off, the zero strengths make the kernel copy the grey
// sample into all three channels without reading the default inks.
void applyToningBlackAndWhite(const SplitToningSettings& s, float intensity, const VxImageBuffer& grey,
                              VxImageBuffer& colour)
{
    if (s.enabled)
        applySplitToningGray(grey, colour, s.inks, s.strength1 * intensity, s.strength2 * intensity, s.greyPosition1,
                             s.greyPosition2);
    else
        applySplitToningGray(grey, colour, SplitToningInks(), 0.0f, 0.0f, 0.0f, 0.0f);
}
