#pragma once

#include <cstdint>
#include <vector>

namespace separable {
enum class VectorWidth;
}

// Multi-octave gradient noise of the film grain, built from the seed alone; a
// value depends only on the seed, the cell size and the absolute pixel
// position, so tiles join without seams.
class GrainNoise
{
public:
    static constexpr int kTableSize = 8192;
    static constexpr int kBaseGradientCount = 512;
    static constexpr int kGradientCount = 516;
    static constexpr int kMaxOctaves = 5;

    // Shuffles the lattice tables with seed z and initialises the gradients
    // with cell (cell, cell), amplitude 1, persistence 0.5.
    GrainNoise(int seed, float cellSize);

    void initialise(float cellX, float cellY, float amplitude, int seed, float persistence, float divisor,
                    int octaveOverride);

    // One value per pixel (x0 + i, y), i < count.
    void evaluateRow(int x0, int y, float* values, int count) const;
    // Three independent rows (gradient offsets 0, 1 and 2).
    void evaluateRow3(int x0, int y, float* m1, float* m2, float* m3, int count) const;

    // Evaluates many rows over one span of columns (x0 + i, i < count): what
    // depends on the column alone (lattice column, fraction, fade weight) is
    // worked out once for the span instead of once per row. Gives the same
    // values as evaluateRow and evaluateRow3. Keeps a reference to the noise.
    class Rows
    {
    public:
        Rows(const GrainNoise& noise, int x0, int count);
        // Each width gives the same values; the widest the processor runs is
        // the default, and a width it lacks falls back to SSE2.
        void evaluate(int y, float* values) const;
        void evaluate(int y, float* values, separable::VectorWidth width) const;
        void evaluate3(int y, float* m1, float* m2, float* m3) const;
        void evaluate3(int y, float* m1, float* m2, float* m3, separable::VectorWidth width) const;

    private:
        template <int Outputs>
        void evaluatePixels(int y, float* const* out, bool wide) const;

        const GrainNoise& m_noise;
        int m_count;
        // What each column has at each octave, octave by octave ([k * count + i]):
        // fraction, distance to the next lattice column, fade weight and the
        // permuted lattice columns either side.
        std::vector<float> m_fx;
        std::vector<float> m_gx1;
        std::vector<float> m_u;
        std::vector<int> m_px0;
        std::vector<int> m_px1;
        // The same, pixel by pixel ([i * octaves + k]), for the scalar walk.
        struct Column
        {
            float fx;
            float gx1;
            float u;
            int px0;
            int px1;
        };
        std::vector<Column> m_columns;
        // Octaves whose cells are so wide that each group of eight pixels
        // (from pixel 0 on) touches at most seven lattice columns, its last
        // pixel's right-hand column included: the wide rows look each
        // column's gradients up once per row and hand them to the pixels by
        // lane. columns holds the permuted lattice
        // columns the span touches (empty: not shared), first the first
        // column of each group of eight, lane each pixel's column within its
        // group's.
        struct SharedOctave
        {
            std::vector<int> columns;
            std::vector<int> first;
            std::vector<int> lane;
        };
        std::vector<SharedOctave> m_shared;
    };

    int octaveCount() const { return m_octaveCount; }
    float octaveWeight(int k) const { return m_weights[k]; }
    float cellWidth() const { return m_cellWidth; }

private:
    int m_octaveCount = 0;
    float m_weights[kMaxOctaves] = {};
    float m_offsets[kMaxOctaves][2] = {};
    float m_amplitude = 1.0f;
    float m_cellWidth = 1.0f;
    float m_cellHeight = 1.0f;
    float m_inverseCellWidth = 1.0f;
    float m_inverseCellHeight = 1.0f;
    int m_permutation[kTableSize];
    // The tables the rows look up at random, kept small for the cache: an
    // index below kBaseGradientCount fits 16 bits, and a gradient's three
    // terms lie side by side (one aligned load in the colour rows). The wide
    // rows read the same indices as byte offsets of the records, which saves
    // them a shift per look-up.
    uint16_t m_gradientIndex[kTableSize];
    uint16_t m_recordOffset[kTableSize];
    float m_persistence = 0.5f;
    int m_gradientCount = kGradientCount;
    struct Gradient
    {
        float x;
        float c;
        float y;
        float unused;
    };
    alignas(16) Gradient m_gradients[kGradientCount] = {};
};
