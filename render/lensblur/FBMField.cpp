/*
 * Sums octaves of gradient noise at a point: the constructor fixes the octave weights and sum()
 * adds up the weighted octaves. Every value() and values() overload ends in sum(), which scales
 * pixels to lattice cells and calls octave() for each octave kept. The lattice tables and cell
 * size come from the base class, and the const methods here only read them.
 */
#include "render/lensblur/FBMField.h"

#include <algorithm>
#include <cmath>

FBMField<float>::FBMField(int seed, float amplitude, float featureSize)
    : NoiseField<float>(0, 0, seed, amplitude, featureSize, false)
{
    const float p = persistence;
    float raw[5] = {1.0f, p, p * p, p * p * p, p * p * p * p};
    const float total = ((p * p + 1.65f) + p * p * p) + p * p * p * p;
    octaveCount = 0;
    for (int i = 0; i < 5; ++i) {
        // With persistence 0.65 the total is about 2.526 (1.65 being 1 + p), so the weights fall
        // from about 0.396 to 0.071 and all five pass the 0.03 cut.
        const float a = raw[i] / total;
        if (a < 0.03f)
            break;
        octaveAmplitudes[i] = a;
        ++octaveCount;
    }
    float kept = 0.0f;
    for (int i = 0; i < octaveCount; ++i)
        kept += octaveAmplitudes[i];
    // A shortened series is renormalised by what was kept; five octaves at the default persistence
    // already add up to 1. Either way the final weights sum to 1.33, which is why sum() has to
    // clamp.
    for (int i = 0; i < octaveCount; ++i)
        octaveAmplitudes[i] = octaveAmplitudes[i] / (octaveCount == 5 ? 1.0f : kept) * 1.33f;
}

float FBMField<float>::octave(float X, float Y) const
{
    const int ix = int(std::floor(double(X)));
    const int iy = int(std::floor(double(Y)));
    const float fx = X - float(ix);
    const float fy = Y - float(iy);
    auto fade = [this](float t) {
        return m_quintic ? t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f) : t * t * (3.0f - 2.0f * t);
    };
    const float u = fade(fx);
    const float v = fade(fy);
    // The mask wraps negative cells too (-1 becomes 4095), so the lattice repeats every 4096
    // cells. Both neighbours are masked, which joins cell 4095 to cell 0 without a seam.
    const int i0 = ix & 4095, i1 = (ix + 1) & 4095;
    const int j0 = iy & 4095, j1 = (iy + 1) & 4095;
    auto corner = [this](int i, int j, float ox, float oy) {
        const int h = m_gradientIndex[m_permutation[i] ^ j];
        return 0.5f * m_gradients[h] + m_gradients[h + 1] * ox + m_gradients[h + 2] * oy;
    };
    const float c00 = corner(i0, j0, fx, fy);
    const float c10 = corner(i1, j0, fx - 1.0f, fy);
    const float c01 = corner(i0, j1, fx, fy - 1.0f);
    const float c11 = corner(i1, j1, fx - 1.0f, fy - 1.0f);
    return (1.0f - u) * (1.0f - v) * c00 + u * (1.0f - v) * c10 + (1.0f - u) * v * c01 + u * v * c11;
}

float FBMField<float>::sum(double x, double y) const
{
    float X0 = float(x) * m_inverseCellWidth;
    float Y0 = float(y) * m_inverseCellHeight;
    float s = 0.0f;
    for (int i = 0; i < octaveCount; ++i) {
        // The offset is added to a temporary, so the doubling below scales only the position and
        // each octave keeps its own fixed shift.
        s += octaveAmplitudes[i] * octave(X0 + octaveOffsets[i][0], Y0 + octaveOffsets[i][1]);
        X0 *= 2.0f;
        Y0 *= 2.0f;
    }
    return std::clamp(s, -m_amplitude, m_amplitude);
}

float FBMField<float>::value(int x, int y) const
{
    return sum(double(x), double(y));
}

float FBMField<float>::value(float x, float y) const
{
    return sum(double(x), double(y));
}

void FBMField<float>::values(const int x[4], const int y[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = sum(double(x[i]), double(y[i]));
}

void FBMField<float>::values(const float x[4], const float y[4], float out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = sum(double(x[i]), double(y[i]));
}
