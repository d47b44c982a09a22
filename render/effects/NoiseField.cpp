/*
 * Computes seeded noise by blending four corner terms of a lattice cell. The constructor shuffles
 * two lookup tables and a gradient array from the seed and fixes the cell size, and lookups
 * afterwards just read them. Single positions go through noise, which value clamps and rawValue
 * returns as it is. valueRow repeats the same arithmetic with the row and cell parts cached, so a
 * change to the formula in one must be made in the other. divideCellSize alters the scale for
 * later lookups and belongs before them.
 */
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
    // Both tables are swapped with the same j, so m_gradientIndex[i] stays equal to
    // m_permutation[i] % 256 and each gradient index occurs 16 times. The noise of a seed depends
    // on the number and order of these draws.
    ParkMillerRandom shuffle(seed);
    for (int i = 0; i < kTableSize; ++i) {
        const int j = shuffle.nextInt(kTableSize);
        std::swap(m_permutation[i], m_permutation[j]);
        std::swap(m_gradientIndex[i], m_gradientIndex[j]);
    }

    m_ready = true;
    // A lookup reads three neighbouring gradients from its index on. The two extra entries let the
    // highest index, 255, read 255, 256 and 257.
    m_gradientCount = m_baseGradientCount + 2;
    m_gradients = new float[m_gradientCount];
    m_quintic = true;

    // A second generator from the same seed keeps the gradient order independent of how many draws
    // the table shuffle took.
    ParkMillerRandom gradientShuffle(seed);
    m_amplitude = amplitude;
    const int last = m_gradientCount - 1;
    for (int p = 0; p < m_gradientCount; ++p) {
        // Spreads the gradients evenly from -1.2 to 1.2 times the amplitude; with amplitude 1, p =
        // 0 gives -1.2 and p = 257 gives 1.2.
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
        // Rounds to a whole number of cells so that the pattern closes at the edge. Width 100 with
        // cell size 30 gives 3 cells, each stretched to 33.33 pixels.
        m_periodX = std::max(1, int(std::floor(float(width) / cellSize + 0.5f)));
        m_periodY = std::max(1, int(std::floor(float(height) / cellSize + 0.5f)));
        m_cellWidth = float(width) / float(m_periodX);
        m_cellHeight = float(height) / float(m_periodY);
        // A zero width still gets a period of 1 and would leave a zero cell to divide by.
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
    // Unusable scales leave the cell size as it is. Valid ones act on the current size, so
    // repeated calls compound. The periods are kept, so a wrapped field then repeats after its
    // width divided by scale.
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
    // Floor rather than truncation keeps cells equally wide across zero: x = -0.5 lies in cell -1
    // with fx = 0.5 and gx = -0.5.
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
        // This fade has zero first and second derivatives at 0 and 1, so neighbouring cells join
        // smoothly; the cubic below has just the first at zero.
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
        // Wrapping both sides makes the last cell share its right corners with the first: with
        // period 3, ix = 2 gives columns 2 and 0.
        x0 = positiveModulo(x0, m_periodX);
        x1 = positiveModulo(x1, m_periodX);
        y0 = positiveModulo(y0, m_periodY);
        y1 = positiveModulo(y1, m_periodY);
    }
    // The table size is a power of two, so the mask also maps negative columns into range, -1
    // becoming 4095. Without wrapping, the lattice repeats after 4096 cells.
    x0 &= kTableSize - 1;
    x1 &= kTableSize - 1;
    y0 &= kTableSize - 1;
    y1 &= kTableSize - 1;

    // Both operands are below 4096, hence so is their XOR, and the lookup stays inside the table.
    const int g00 = m_gradientIndex[m_permutation[x0] ^ y0];
    const int g10 = m_gradientIndex[m_permutation[x1] ^ y0];
    const int g01 = m_gradientIndex[m_permutation[x0] ^ y1];
    const int g11 = m_gradientIndex[m_permutation[x1] ^ y1];

    const float* g = m_gradients;
    // Each corner has a constant term besides its two slopes, so the noise at a lattice point is
    // half a gradient rather than zero. The sum can exceed the amplitude, which is why value
    // clamps.
    const float c00 = 0.5f * g[g00] + g[g00 + 1] * fx + g[g00 + 2] * fy;
    const float c10 = 0.5f * g[g10] + g[g10 + 1] * gx + g[g10 + 2] * fy;
    const float c01 = 0.5f * g[g01] + g[g01 + 1] * fx + g[g01 + 2] * gy;
    const float c11 = 0.5f * g[g11] + g[g11 + 1] * gx + g[g11 + 2] * gy;

    return (1.0f - u) * (1.0f - v) * c00 + u * (1.0f - v) * c10 + (1.0f - u) * v * c01 + u * v * c11;
}

void NoiseField<float>::valueRow(int x0, int y, int count, float* out) const
{
    if (count <= 0)
        return;
    // Everything that depends on y alone is settled here once for the row.
    const float yy = float(y) * m_inverseCellHeight;
    const float fly = std::floor(yy);
    const int iy = int(fly);
    const float fy = yy - float(iy);
    const float gy = yy - float(iy + 1);
    const float v = m_quintic ? fy * fy * fy * (fy * (fy * 6.0f - 15.0f) + 10.0f) : fy * fy * (3.0f - 2.0f * fy);
    int y0 = iy;
    int y1 = iy + 1;
    if (m_wrap) {
        y0 = positiveModulo(y0, m_periodY);
        y1 = positiveModulo(y1, m_periodY);
    }
    y0 &= kTableSize - 1;
    y1 &= kTableSize - 1;

    const float* g = m_gradients;
    // Per cell: the constant gradient terms and the y terms of the four corners.
    bool haveCell = false;
    int cellX = 0;
    float a00 = 0, a10 = 0, a01 = 0, a11 = 0;
    float b00 = 0, b10 = 0, b01 = 0, b11 = 0;
    float e00 = 0, e10 = 0, e01 = 0, e11 = 0;
    for (int i = 0; i < count; ++i) {
        // Computed from the absolute pixel instead of adding a step, so no rounding error builds
        // up and the result does not depend on where the row starts.
        const float x = float(x0 + i) * m_inverseCellWidth;
        // Inside the current cell the floor is known (cells span many pixels).
        const bool sameCell = haveCell && x >= float(cellX) && x < float(cellX + 1);
        const int ix = sameCell ? cellX : int(std::floor(x));
        const float fx = x - float(ix);
        const float gx = x - float(ix + 1);
        // Gradients are reloaded just when the floor really gives another cell than the cached
        // one.
        if (!sameCell && (!haveCell || ix != cellX)) {
            haveCell = true;
            cellX = ix;
            int xa = ix;
            int xb = ix + 1;
            if (m_wrap) {
                xa = positiveModulo(xa, m_periodX);
                xb = positiveModulo(xb, m_periodX);
            }
            xa &= kTableSize - 1;
            xb &= kTableSize - 1;
            const int g00 = m_gradientIndex[m_permutation[xa] ^ y0];
            const int g10 = m_gradientIndex[m_permutation[xb] ^ y0];
            const int g01 = m_gradientIndex[m_permutation[xa] ^ y1];
            const int g11 = m_gradientIndex[m_permutation[xb] ^ y1];
            a00 = 0.5f * g[g00];
            a10 = 0.5f * g[g10];
            a01 = 0.5f * g[g01];
            a11 = 0.5f * g[g11];
            b00 = g[g00 + 1];
            b10 = g[g10 + 1];
            b01 = g[g01 + 1];
            b11 = g[g11 + 1];
            // The y term is constant along the row within a cell, so it is stored already
            // multiplied; the x slopes in b00 to b11 still need each pixel's fraction.
            e00 = g[g00 + 2] * fy;
            e10 = g[g10 + 2] * fy;
            e01 = g[g01 + 2] * gy;
            e11 = g[g11 + 2] * gy;
        }
        const float u = m_quintic ? fx * fx * fx * (fx * (fx * 6.0f - 15.0f) + 10.0f) : fx * fx * (3.0f - 2.0f * fx);
        // The terms are added in the same order as in noise; regrouping them could change the last
        // bits and break the match with value.
        const float c00 = a00 + b00 * fx + e00;
        const float c10 = a10 + b10 * gx + e10;
        const float c01 = a01 + b01 * fx + e01;
        const float c11 = a11 + b11 * gx + e11;
        const float n = (1.0f - u) * (1.0f - v) * c00 + u * (1.0f - v) * c10 + (1.0f - u) * v * c01 + u * v * c11;
        out[i] = n < -m_amplitude ? -m_amplitude : std::min(m_amplitude, n);
    }
}

float NoiseField<float>::value(int x, int y) const
{
    // Forwards to the virtual float overload, so a derived class that overrides that one changes
    // integer positions too.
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
