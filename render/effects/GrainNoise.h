#pragma once

#include <vector>

// Multi-octave gradient noise of the film grain. Built on the stack of each
// grain call from the seed alone; a value depends only on the seed, the cell
// size and the absolute pixel position, so tiles join without seams.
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
        void evaluate(int y, float* values) const;
        void evaluate3(int y, float* m1, float* m2, float* m3) const;

    private:
        struct Column
        {
            float fx;
            float gx1;
            float u;
            int px0;
            int px1;
        };
        const GrainNoise& m_noise;
        int m_count;
        std::vector<Column> m_columns; // column-major: [i * octaves + k]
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
    int m_gradientIndex[kTableSize];
    float m_persistence = 0.5f;
    int m_gradientCount = kGradientCount;
    float m_gx[kGradientCount];
    float m_gy[kGradientCount];
    float m_gc[kGradientCount];
};
