/*
 * Moves the chroma of a pixel in L*C*h and rebuilds the pixel at its old lightness and hue, before
 * a final clamp. apply walks the overlap of two images and hands a copy of each pixel to
 * applyPixel, which goes through rgbToLab, newChroma and lchToRgb. zoneFactor is consulted just
 * for amounts of zero or more, where it damps the boost in certain hue ranges.
 */
#include "render/passes/VibranceModel.h"

#include "render/passes/WorkImageRows.h"

#include <algorithm>
#include <cmath>

namespace {

inline float labF(float u)
{
    // The straight segment replaces the cube root near black, where its slope grows without bound;
    // the two meet at about 0.2069 for u = 0.008856.
    return u > 0.008856f ? std::cbrt(u) : (903.3f * u + 16.0f) / 116.0f;
}

inline float labFInverse(float f)
{
    const float f3 = f * f * f;
    // Tests the cube, not f, so the switch matches labF; negative f takes the straight segment as
    // well.
    return f3 > 0.008856f ? f3 : (116.0f * f - 16.0f) / 903.3f;
}

} // namespace

VibranceModel::VibranceModel()
    : broadZoneStrength(0.6f)
    , narrowZoneStrength(0.3f)
{
}

void VibranceModel::rgbToLab(float r, float g, float b, float& L, float& a, float& bb)
{
    // Each row is divided by its own sum, the white point, so equal r, g and b give a and bb of
    // about 0.
    const float X = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float Y = 0.2126729f * r + 0.7151522f * g + 0.072175f * b;
    const float Z = (0.0193339f * r + 0.119192f * g + 0.9503041f * b) / 1.08883f;
    const float fx = labF(X), fy = labF(Y), fz = labF(Z);
    L = std::clamp(116.0f * fy - 16.0f, 0.0f, 100.0f);
    a = 500.0f * (fx - fy);
    bb = 200.0f * (fy - fz);
}

void VibranceModel::lchToRgb(float L, float C, float h, float& r, float& g, float& b)
{
    const float fy = (L + 16.0f) / 116.0f;
    // 7.9996247 is 903.3 * 0.008856, the lightness at which labF changes segment. The results may
    // leave [0, 1]; the caller clamps them.
    const float Y = L <= 7.9996247f ? L / 903.3f : fy * fy * fy;
    const float fx = fy + C * std::cos(h) / 500.0f;
    const float fz = fy - C * std::sin(h) / 200.0f;
    const float X = labFInverse(fx) * 0.95047f;
    const float Z = labFInverse(fz) * 1.08883f;
    r = 3.2404542f * X - 1.5371385f * Y - 0.4985314f * Z;
    g = -0.969266f * X + 1.8760108f * Y + 0.041556f * Z;
    b = 0.0556434f * X - 0.2040259f * Y + 1.0572252f * Z;
}

float VibranceModel::zoneFactor(float L, float C, float h) const
{
    const float k1 = broadZoneStrength;
    const float k2 = narrowZoneStrength;
    // The first match wins, and a pixel outside these boxes gets 1, the full boost.
    if (L >= 92.0f && h > -0.1f && h < 1.65f && C > 7.0f && C < 18.0f)
        return k1;
    if (L >= 85.0f && L < 92.0f && h > 0.0f && h < 1.65f && C > 7.0f && C < 43.0f)
        return k1;
    if (L > 20.0f && L < 85.0f && h > -0.18f && h < 1.65f && C > 7.0f && C < 63.0f)
        return k1;
    if (L < 20.0f && h > -0.18f && h < 1.6f && C > 7.0f && C < 50.0f)
        return k1;
    if (L >= 92.0f && h > 0.73f && h < 1.23f && C >= 18.0f && C < 22.0f)
        return k2;
    if (L == 20.0f && h > 0.3f && h < 1.22f && C > 7.0f && C < 40.0f)
        return k2;
    if (L > 10.0f && L < 20.0f && h > -0.2f && h <= -0.18f && C > 8.0f && C < 28.0f)
        return k2;
    return 1.0f;
}

float VibranceModel::newChroma(float L, float C, float h, float w, float t) const
{
    if (t >= 0.0f) {
        // A smaller exponent lifts chroma because the base is below 1. With w = t = 1 and zone
        // factor 1, e = 0.5 and C = 55 becomes sqrt(0.5) * 90 + 10 = 73.6; a factor of 0.6 gives e
        // = 0.7 and 65.4.
        const float e = 1.0f - w * zoneFactor(L, C, h) * t * 0.5f;
        if (C >= 110.0f)
            return C;
        if (C >= 20.0f && C <= 90.0f)
            return std::pow((C - 10.0f) / 90.0f, e) * 90.0f + 10.0f;
        // A straight line from the fixed point 6 to the curve's value at 20, so there is no jump
        // at either end.
        if (C < 20.0f)
            return ((std::pow(1.0f / 9.0f, e) * 90.0f + 10.0f) * (C - 6.0f) + (20.0f - C) * 6.0f) / 14.0f;
        // Likewise joins the curve's value at 90 to the fixed point 110.
        return ((std::pow(8.0f / 9.0f, e) * 90.0f + 10.0f) * (110.0f - C) + (C - 90.0f) * 110.0f) / 20.0f;
    }
    // Lowering ignores w and the zones. At t = -1 the exponent is 2.5, so C = 75 becomes 33.0,
    // while 10 and 140 stay put.
    if (C >= 10.0f && C <= 140.0f)
        return std::pow((C - 10.0f) / 130.0f, 1.0f - 1.5f * t) * 130.0f + 10.0f;
    return C;
}

void VibranceModel::applyPixel(float* p, float t) const
{
    const float r = p[0], g = p[1], b = p[2];
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    if (!(mx > mn))
        return;
    float L, a, bb;
    rgbToLab(r, g, b, L, a, bb);
    const float C = std::hypot(a, bb);
    // newChroma's lower line is anchored at 6, so the effect starts from nothing here. The negated
    // test also drops NaN.
    if (!(C > 6.0f))
        return;
    const float h = std::atan2(bb, a);
    const float s = (mx - mn) / mx;
    // Full weight for s from about 0.28 to 0.72, falling to 0 at s = 0 and s = 1; a fully
    // saturated pixel thus keeps its chroma when t is positive.
    const float w = std::clamp(5.0f * s * (1.0f - s), 0.0f, 1.0f);
    const float C2 = newChroma(L, C, h, w, t);
    float R, G, B;
    lchToRgb(L, C2, h, R, G, B);
    p[0] = std::clamp(R, 0.0f, 1.0f);
    p[1] = std::clamp(G, 0.0f, 1.0f);
    p[2] = std::clamp(B, 0.0f, 1.0f);
}

void VibranceModel::apply(const VxImageBuffer& source, VxImageBuffer& destination, float amount) const
{
    const WorkImageRows dst(destination);
    // A NaN or infinite amount leaves the destination unwritten.
    if (dst.isEmpty() || !std::isfinite(amount))
        return;
    const WorkImageRows src(source);
    const float t = std::clamp(amount, -100.0f, 100.0f) / 100.0f;
    const IntRect r = destination.rect.intersected(source.rect);
    for (int y = r.top; y < r.bottom; ++y) {
        const float* in = src.at(r.left, y);
        float* out = dst.at(r.left, y);
        for (int x = r.left; x < r.right; ++x, in += src.step, out += dst.step) {
            float px[3] = {in[0], in[1], in[2]};
            applyPixel(px, t);
            out[0] = px[0];
            out[1] = px[1];
            out[2] = px[2];
        }
    }
}
