#include "render/effects/NoiseField.h"

#include "base/core/IntRect.h"
#include "base/core/ParkMillerRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>


NoiseField<float>::NoiseField(int width, int height, int seed, float amplitude, float cellSize, bool wrap)
    : m_wrap(wrap)
    , m_width(width)
    , m_height(height)
{
    m_baseGradientCount = kBaseGradientCount;
    m_ready = false;
    for (int i = 0; i < kTableSize; ++i) {
        m_permutation[i] = i;
        m_gradientIndex[i] = i % kBaseGradientCount;
    }
    ParkMillerRandom shuffle(seed);
    for (int i = 0; i < kTableSize; ++i) {
        const int j = shuffle.nextInt(kTableSize);
        std::swap(m_permutation[i], m_permutation[j]);
        std::swap(m_gradientIndex[i], m_gradientIndex[j]);
    }

    m_ready = true;
    m_gradientCount = m_baseGradientCount + 2;
    m_gradients = new float[m_gradientCount];
    m_quintic = true;

    ParkMillerRandom gradientShuffle(seed);
    m_amplitude = amplitude;
    const int last = m_gradientCount - 1;
    for (int p = 0; p < m_gradientCount; ++p) {
        const float ramp = float(double(2.0f * amplitude) * (double(p) / double(last)));
        m_gradients[p] = (-amplitude + ramp) * 1.2f;
    }
    for (int i = 0; i < m_gradientCount; ++i) {
        const int j = gradientShuffle.nextInt(m_gradientCount);
        std::swap(m_gradients[i], m_gradients[j]);
    }

    // A non-positive or non-finite cell would divide by zero below; one pixel is
    // the finest feature that means anything.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        cellSize = 1.0f;
    if (m_wrap) {
        m_periodX = std::max(1, int(std::floor(float(width) / cellSize + 0.5f)));
        m_periodY = std::max(1, int(std::floor(float(height) / cellSize + 0.5f)));
        m_cellWidth = float(width) / float(m_periodX);
        m_cellHeight = float(height) / float(m_periodY);
        if (!(m_cellWidth > 0.0f))
            m_cellWidth = 1.0f;
        if (!(m_cellHeight > 0.0f))
            m_cellHeight = 1.0f;
    } else {
        m_cellWidth = cellSize;
        m_cellHeight = cellSize;
    }
    m_inverseCellWidth = 1.0f / m_cellWidth;
    m_inverseCellHeight = 1.0f / m_cellHeight;
}

NoiseField<float>::~NoiseField()
{
    delete[] m_gradients;
}

void NoiseField<float>::divideCellSize(float scale)
{
    if (!(scale > 0.0f) || !std::isfinite(scale))
        return;
    m_cellWidth /= scale;
    m_cellHeight /= scale;
    m_inverseCellWidth = 1.0f / m_cellWidth;
    m_inverseCellHeight = 1.0f / m_cellHeight;
}

float NoiseField<float>::noise(float px, float py) const
{
    const float x = px * m_inverseCellWidth;
    const float y = py * m_inverseCellHeight;
    const float flx = std::floor(x);
    const float fly = std::floor(y);
    const int ix = int(flx);
    const int iy = int(fly);
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    const float gx = x - float(ix + 1);
    const float gy = y - float(iy + 1);

    float u;
    float v;
    if (m_quintic) {
        u = fx * fx * fx * (fx * (fx * 6.0f - 15.0f) + 10.0f);
        v = fy * fy * fy * (fy * (fy * 6.0f - 15.0f) + 10.0f);
    } else {
        u = fx * fx * (3.0f - 2.0f * fx);
        v = fy * fy * (3.0f - 2.0f * fy);
    }

    int x0 = ix;
    int x1 = ix + 1;
    int y0 = iy;
    int y1 = iy + 1;
    if (m_wrap) {
        x0 = positiveModulo(x0, m_periodX);
        x1 = positiveModulo(x1, m_periodX);
        y0 = positiveModulo(y0, m_periodY);
        y1 = positiveModulo(y1, m_periodY);
    }
    x0 &= kTableSize - 1;
    x1 &= kTableSize - 1;
    y0 &= kTableSize - 1;
    y1 &= kTableSize - 1;

    const int g00 = m_gradientIndex[m_permutation[x0] ^ y0];
    const int g10 = m_gradientIndex[m_permutation[x1] ^ y0];
    const int g01 = m_gradientIndex[m_permutation[x0] ^ y1];
    const int g11 = m_gradientIndex[m_permutation[x1] ^ y1];

    const float* g = m_gradients;
    const float c00 = 0.5f * g[g00] + g[g00 + 1] * fx + g[g00 + 2] * fy;
    const float c10 = 0.5f * g[g10] + g[g10 + 1] * gx + g[g10 + 2] * fy;
    const float c01 = 0.5f * g[g01] + g[g01 + 1] * fx + g[g01 + 2] * gy;
    const float c11 = 0.5f * g[g11] + g[g11 + 1] * gx + g[g11 + 2] * gy;

    return (1.0f - u) * (1.0f - v) * c00 + u * (1.0f - v) * c10 + (1.0f - u) * v * c01 + u * v * c11;
}

float NoiseField<float>::value(int x, int y) const
{
    return value(float(x), float(y));
}

float NoiseField<float>::value(float x, float y) const
{
    const float n = noise(x, y);
    if (n < -m_amplitude)
        return -m_amplitude;
    return std::min(m_amplitude, n);
}

float NoiseField<float>::rawValue(int x, int y) const
{
    return rawValue(float(x), float(y));
}

float NoiseField<float>::rawValue(float x, float y) const
{
    return noise(x, y);
}
