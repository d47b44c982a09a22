#pragma once

#include "render/effects/NoiseField.h"

template <typename T>
class FBMField;

// Five octaves of gradient noise, each at twice the frequency of the one
// before, shifted by its own offset and weighted by a geometric series; the
// sum is clamped to the amplitude.
template <>
class FBMField<float> : public NoiseField<float>
{
public:
    FBMField(int seed, float amplitude, float featureSize);

    float value(int x, int y) const override;
    float value(float x, float y) const override;
    void values(const int x[4], const int y[4], float out[4]) const;
    void values(const float x[4], const float y[4], float out[4]) const;

    // The octave sum at a point in pixels (the per-pixel path; no virtual call).
    float sum(double x, double y) const;

    int octaveCount = 0;
    float octaveAmplitudes[5] = {0, 0, 0, 0, 0};
    float octaveOffsets[5][2] = {{0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}, {202.2f, 277.7f}};
    float persistence = 0.65f;

private:
    float octave(float X, float Y) const;
};
