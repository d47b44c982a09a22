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

GrainNoise::Rows::Rows(const GrainNoise& noise, int x0, int count)
    : m_noise(noise), m_count(std::max(count, 0))
{
    const int mask = kTableSize - 1;
    const int octaves = noise.m_octaveCount;
    m_columns.resize(size_t(m_count) * size_t(octaves));
    float factor = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        for (int i = 0; i < m_count; ++i) {
            const float X = noise.m_offsets[k][0] + float(x0 + i) * noise.m_inverseCellWidth * factor;
            const int ix = int(X);
            Column& c = m_columns[size_t(i) * size_t(octaves) + size_t(k)];
            c.fx = X - float(ix);
            c.gx1 = X - float(ix + 1);
            c.u = c.fx * c.fx * (3.0f - 2.0f * c.fx);
            c.px0 = noise.m_permutation[ix & mask];
            c.px1 = noise.m_permutation[(ix + 1) & mask];
        }
        factor *= 2.0f;
    }
}

// Each pixel sums its octaves in order, as a row evaluated octave by octave
// does, so the values are the same.
void GrainNoise::Rows::evaluate(int y, float* values) const
{
    const GrainNoise& n = m_noise;
    const int mask = kTableSize - 1;
    const int octaves = n.m_octaveCount;
    OctaveRow rows[kMaxOctaves];
    float factor = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        rows[k] = octaveRow(n.m_offsets[k][1] + float(y) * n.m_inverseCellHeight * factor, mask);
        factor *= 2.0f;
    }
    const int* gi = n.m_gradientIndex;
    const float* gx = n.m_gx;
    const float* gy = n.m_gy;
    const float* gc = n.m_gc;
    const Column* c = m_columns.data();
    for (int i = 0; i < m_count; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < octaves; ++k, ++c) {
            const OctaveRow& row = rows[k];
            const float w = n.m_weights[k];
            const float fx = c->fx;
            const float gx1 = c->gx1;
            const float u = c->u;
            const int g00 = gi[c->px0 ^ row.y0];
            const int g10 = gi[c->px1 ^ row.y0];
            const int g01 = gi[c->px0 ^ row.y1];
            const int g11 = gi[c->px1 ^ row.y1];
            const float t00 = gx[g00] * fx + gc[g00] + gy[g00] * row.fy;
            const float t10 = gx[g10] * gx1 + gc[g10] + gy[g10] * row.fy;
            const float t01 = gx[g01] * fx + gc[g01] + gy[g01] * row.gy1;
            const float t11 = gx[g11] * gx1 + gc[g11] + gy[g11] * row.gy1;
            const float v = row.v;
            sum += w * ((1.0f - u) * (1.0f - v) * t00 + u * (1.0f - v) * t10 + (1.0f - u) * v * t01
                        + u * v * t11);
        }
        values[i] = std::clamp(sum, -n.m_amplitude, n.m_amplitude);
    }
}

void GrainNoise::Rows::evaluate3(int y, float* m1, float* m2, float* m3) const
{
    const GrainNoise& n = m_noise;
    const int mask = kTableSize - 1;
    const int octaves = n.m_octaveCount;
    OctaveRow rows[kMaxOctaves];
    float factor = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        rows[k] = octaveRow(n.m_offsets[k][1] + float(y) * n.m_inverseCellHeight * factor, mask);
        factor *= 2.0f;
    }
    const int* gi = n.m_gradientIndex;
    const float* gx = n.m_gx;
    const float* gy = n.m_gy;
    const float* gc = n.m_gc;
    const Column* c = m_columns.data();
    for (int i = 0; i < m_count; ++i) {
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < octaves; ++k, ++c) {
            const OctaveRow& row = rows[k];
            const float w = n.m_weights[k];
            const float fx = c->fx;
            const float gx1 = c->gx1;
            const float u = c->u;
            const float v = row.v;
            const int g00 = gi[c->px0 ^ row.y0];
            const int g10 = gi[c->px1 ^ row.y0];
            const int g01 = gi[c->px0 ^ row.y1];
            const int g11 = gi[c->px1 ^ row.y1];
            const float w00 = (1.0f - u) * (1.0f - v);
            const float w10 = u * (1.0f - v);
            const float w01 = (1.0f - u) * v;
            const float w11 = u * v;
            for (int o = 0; o < 3; ++o) {
                const float t00 = gx[g00 + o] * fx + gc[g00 + o] + gy[g00 + o] * row.fy;
                const float t10 = gx[g10 + o] * gx1 + gc[g10 + o] + gy[g10 + o] * row.fy;
                const float t01 = gx[g01 + o] * fx + gc[g01 + o] + gy[g01 + o] * row.gy1;
                const float t11 = gx[g11 + o] * gx1 + gc[g11 + o] + gy[g11 + o] * row.gy1;
                sum[o] += w * (w00 * t00 + w10 * t10 + w01 * t01 + w11 * t11);
            }
        }
        m1[i] = std::clamp(sum[0], -n.m_amplitude, n.m_amplitude);
        m2[i] = std::clamp(sum[1], -n.m_amplitude, n.m_amplitude);
        m3[i] = std::clamp(sum[2], -n.m_amplitude, n.m_amplitude);
    }
}

void GrainNoise::evaluateRow(int x0, int y, float* values, int count) const
{
    Rows(*this, x0, count).evaluate(y, values);
}

void GrainNoise::evaluateRow3(int x0, int y, float* m1, float* m2, float* m3, int count) const
{
    Rows(*this, x0, count).evaluate3(y, m1, m2, m3);
}
