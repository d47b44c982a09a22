#include "render/effects/GrainNoise.h"

#include "base/core/ParkMillerRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

GrainNoise::GrainNoise(int seed, float cellSize)
{
    m_gradientCount = kGradientCount;
    for (int i = 0; i < kTableSize; ++i) {
        m_permutation[i] = i;
        m_gradientIndex[i] = i % kBaseGradientCount;
    }
    ParkMillerRandom r(seed);
    for (int i = 0; i < kTableSize; ++i) {
        const int j = r.nextInt(kTableSize);
        std::swap(m_permutation[i], m_permutation[j]);
        std::swap(m_gradientIndex[i], m_gradientIndex[j]);
    }
    initialise(cellSize, cellSize, 1.0f, seed, 0.5f, 1.0f, 0);
}

void GrainNoise::initialise(float cellX, float cellY, float amplitude, int seed, float persistence, float divisor,
                            int octaveOverride)
{
    ParkMillerRandom r(seed);
    m_amplitude = amplitude;
    auto angle = [&r]() {
        const float unit = float(r.nextDouble(1.0));
        return float(double(unit) * 6.283185308);
    };
    for (int i = 0; i < m_gradientCount / 2; ++i) {
        const float t1 = angle();
        const float t2 = angle();
        const float t3 = angle();
        m_gx[2 * i] = std::cos(t1) * amplitude;
        m_gx[2 * i + 1] = std::sin(t1) * amplitude;
        m_gy[2 * i] = std::cos(t2) * amplitude;
        m_gy[2 * i + 1] = std::sin(t2) * amplitude;
        m_gc[2 * i] = std::cos(t3) * 0.5f * amplitude;
        m_gc[2 * i + 1] = std::sin(t3) * 0.5f * amplitude;
    }
    for (int i = 0; i < m_gradientCount; ++i) {
        int j = r.nextInt(m_gradientCount - 1);
        std::swap(m_gx[i], m_gx[j]);
        j = r.nextInt(m_gradientCount - 1);
        std::swap(m_gy[i], m_gy[j]);
        j = r.nextInt(m_gradientCount - 1);
        std::swap(m_gc[i], m_gc[j]);
    }

    if (!(divisor > 0.0f))
        divisor = 1.0f;
    m_cellWidth = std::max(1e-3f, cellX / divisor);
    m_cellHeight = std::max(1e-3f, cellY / divisor);
    m_inverseCellWidth = 1.0f / m_cellWidth;
    m_inverseCellHeight = 1.0f / m_cellHeight;

    m_persistence = persistence;
    float sum = 0.0f;
    for (int k = 0; k < kMaxOctaves; ++k) {
        m_weights[k] = std::pow(persistence, float(k));
        sum += m_weights[k];
    }
    m_octaveCount = kMaxOctaves;
    for (int k = 0; k < kMaxOctaves; ++k) {
        m_weights[k] /= sum;
        if (m_weights[k] < 0.03f) {
            m_octaveCount = k;
            break;
        }
    }
    if (octaveOverride > 0)
        m_octaveCount = std::min(octaveOverride, int(kMaxOctaves));
    float used = 0.0f;
    for (int k = 0; k < m_octaveCount; ++k)
        used += m_weights[k];
    if (used > 0.0f) {
        for (int k = 0; k < m_octaveCount; ++k)
            m_weights[k] /= used;
    }
    static const float offsets[kMaxOctaves][2] = {
        {0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}, {202.2f, 277.7f}};
    for (int k = 0; k < kMaxOctaves; ++k) {
        m_offsets[k][0] = offsets[k][0];
        m_offsets[k][1] = offsets[k][1];
    }
    for (int k = 0; k < m_octaveCount; ++k)
        m_weights[k] *= 1.33f;
}

namespace {

// What a row shares at one octave: the lattice row and its fade weight.
struct OctaveRow
{
    int y0;
    int y1;
    float fy;
    float gy1;
    float v;
};

inline OctaveRow octaveRow(float Y, int mask)
{
    const int iy = int(Y);
    OctaveRow r;
    r.fy = Y - float(iy);
    r.gy1 = Y - float(iy + 1);
    r.v = r.fy * r.fy * (3.0f - 2.0f * r.fy);
    r.y0 = iy & mask;
    r.y1 = (iy + 1) & mask;
    return r;
}

} // namespace

// Octave by octave over the whole row, so what depends on y alone is worked
// out once per octave; each pixel still sums its octaves in order.
void GrainNoise::evaluateRow(int x0, int y, float* values, int count) const
{
    const int mask = kTableSize - 1;
    std::fill(values, values + count, 0.0f);
    float factor = 1.0f;
    for (int k = 0; k < m_octaveCount; ++k) {
        const OctaveRow row = octaveRow(m_offsets[k][1] + float(y) * m_inverseCellHeight * factor, mask);
        const float w = m_weights[k];
        for (int i = 0; i < count; ++i) {
            const float X = m_offsets[k][0] + float(x0 + i) * m_inverseCellWidth * factor;
            const int ix = int(X);
            const float fx = X - float(ix);
            const float gx1 = X - float(ix + 1);
            const float u = fx * fx * (3.0f - 2.0f * fx);
            const int px0 = m_permutation[ix & mask];
            const int px1 = m_permutation[(ix + 1) & mask];
            const int g00 = m_gradientIndex[px0 ^ row.y0];
            const int g10 = m_gradientIndex[px1 ^ row.y0];
            const int g01 = m_gradientIndex[px0 ^ row.y1];
            const int g11 = m_gradientIndex[px1 ^ row.y1];
            const float t00 = m_gx[g00] * fx + m_gc[g00] + m_gy[g00] * row.fy;
            const float t10 = m_gx[g10] * gx1 + m_gc[g10] + m_gy[g10] * row.fy;
            const float t01 = m_gx[g01] * fx + m_gc[g01] + m_gy[g01] * row.gy1;
            const float t11 = m_gx[g11] * gx1 + m_gc[g11] + m_gy[g11] * row.gy1;
            const float v = row.v;
            values[i] += w * ((1.0f - u) * (1.0f - v) * t00 + u * (1.0f - v) * t10 + (1.0f - u) * v * t01
                              + u * v * t11);
        }
        factor *= 2.0f;
    }
    for (int i = 0; i < count; ++i)
        values[i] = std::clamp(values[i], -m_amplitude, m_amplitude);
}

void GrainNoise::evaluateRow3(int x0, int y, float* m1, float* m2, float* m3, int count) const
{
    const int mask = kTableSize - 1;
    std::fill(m1, m1 + count, 0.0f);
    std::fill(m2, m2 + count, 0.0f);
    std::fill(m3, m3 + count, 0.0f);
    float* out[3] = {m1, m2, m3};
    float factor = 1.0f;
    for (int k = 0; k < m_octaveCount; ++k) {
        const OctaveRow row = octaveRow(m_offsets[k][1] + float(y) * m_inverseCellHeight * factor, mask);
        const float w = m_weights[k];
        const float v = row.v;
        for (int i = 0; i < count; ++i) {
            const float X = m_offsets[k][0] + float(x0 + i) * m_inverseCellWidth * factor;
            const int ix = int(X);
            const float fx = X - float(ix);
            const float gx1 = X - float(ix + 1);
            const float u = fx * fx * (3.0f - 2.0f * fx);
            const int px0 = m_permutation[ix & mask];
            const int px1 = m_permutation[(ix + 1) & mask];
            const int g00 = m_gradientIndex[px0 ^ row.y0];
            const int g10 = m_gradientIndex[px1 ^ row.y0];
            const int g01 = m_gradientIndex[px0 ^ row.y1];
            const int g11 = m_gradientIndex[px1 ^ row.y1];
            const float w00 = (1.0f - u) * (1.0f - v);
            const float w10 = u * (1.0f - v);
            const float w01 = (1.0f - u) * v;
            const float w11 = u * v;
            for (int o = 0; o < 3; ++o) {
                const float t00 = m_gx[g00 + o] * fx + m_gc[g00 + o] + m_gy[g00 + o] * row.fy;
                const float t10 = m_gx[g10 + o] * gx1 + m_gc[g10 + o] + m_gy[g10 + o] * row.fy;
                const float t01 = m_gx[g01 + o] * fx + m_gc[g01 + o] + m_gy[g01 + o] * row.gy1;
                const float t11 = m_gx[g11 + o] * gx1 + m_gc[g11 + o] + m_gy[g11 + o] * row.gy1;
                out[o][i] += w * (w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11);
            }
        }
        factor *= 2.0f;
    }
    for (int i = 0; i < count; ++i) {
        m1[i] = std::clamp(m1[i], -m_amplitude, m_amplitude);
        m2[i] = std::clamp(m2[i], -m_amplitude, m_amplitude);
        m3[i] = std::clamp(m3[i], -m_amplitude, m_amplitude);
    }
}
