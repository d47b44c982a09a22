#pragma once

#include "render/effects/NewField.h"

template <typename T>
class NoiseField;

// Seeded gradient noise whose features have a chosen cell size and whose values
// stay within [-amplitude, amplitude]. A function of the position only, so any
// tile that asks for the same absolute pixel gets the same value.
template <>
class NoiseField<float> : public NewField
{
public:
    static constexpr int kTableSize = 4096;
    static constexpr int kBaseGradientCount = 256;

    NoiseField(int width, int height, int seed, float amplitude, float cellSize, bool wrap);
    ~NoiseField() override;

    NoiseField(const NoiseField&) = delete;
    NoiseField& operator=(const NoiseField&) = delete;

    // Noise clamped to [-amplitude, amplitude]; integer and float positions
    // agree for the same point.
    virtual float value(int x, int y) const;
    virtual float value(float x, float y) const;
    // The same noise without the clamp.
    virtual float rawValue(int x, int y) const;
    virtual float rawValue(float x, float y) const;

    // value(float(x0 + i), float(y)) for i < count, as this class computes it
    // (a derived class's value is not consulted): the row's lattice row and
    // the lattice gradients of each cell are looked up once rather than per
    // pixel. The same values to the bit.
    void valueRow(int x0, int y, int count, float* out) const;

    // The owner may express the cell size in other pixels (the vignette works
    // in preview pixels while sizing its features on the full image).
    void divideCellSize(float scale);

    float amplitude() const { return m_amplitude; }
    float cellWidth() const { return m_cellWidth; }
    float cellHeight() const { return m_cellHeight; }
    int periodX() const { return m_periodX; }
    int periodY() const { return m_periodY; }
    bool isReady() const { return m_ready; }

protected:
    float noise(float px, float py) const;

    bool m_wrap = false;
    int m_width = 0;
    int m_height = 0;
    int m_baseGradientCount = kBaseGradientCount;
    bool m_ready = false;
    int m_permutation[kTableSize];
    int m_gradientIndex[kTableSize];
    float m_amplitude = 0.0f;
    float m_cellWidth = 1.0f;
    float m_cellHeight = 1.0f;
    float m_inverseCellWidth = 1.0f;
    float m_inverseCellHeight = 1.0f;
    int m_periodX = 1;
    int m_periodY = 1;
    int m_gradientCount = 0;
    bool m_quintic = true;
    float* m_gradients = nullptr;
};
