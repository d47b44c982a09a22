#pragma once

#include "render/passes/ImageStatistics.h"

class VxImageBuffer;

// Contrast reduction curve about a pivot level: strength <= 0 flattens the
// tones towards the pivot; N(0) = 0, N(pivot) = pivot, N(1) = 1.
float pivotContrastCurve(float v, float pivot, float strength);

// Per-call constants of the tone step; exposed so tests can check the pivot
// and the contrast cap.
struct ToneAndContrastSettings
{
    ToneAndContrastSettings(float contrast, float brightening, float darkening, const ImageStatistics& statistics);

    float pivot = 0.5f;
    float colorfulness = 0.0f;
    float slope = 0.0f; // contrast slope s, capped for positive contrast
    double c1 = 1.0, c2 = 0.0, c3 = 0.0;
    float reduction = 0.0f;         // a = contrast / 125
    float darkening = 0.0f;         // w = sd / 400
    float brightening = 0.0f;       // hb, 0..100
    float brighteningWeight = 0.0f; // hw
};

// Contrast about the photograph's pivot, shadow darkening (sd, -100..0) and
// highlight brightening (hb, 0..100), keeping each pixel's hue; ends with a
// clamp to [0, 1]. Alpha untouched.
void applyToneAndContrast(VxImageBuffer& image, float contrast, float brightening, float darkening,
                          const ImageStatistics& statistics);

// That step over one row: count pixels of red, green and blue, the next pixel
// step samples further. wide lets it take eight pixels at a time where the
// processor has AVX2 (the same values).
void applyToneAndContrastRow(const ToneAndContrastSettings& settings, float* p, int count, int step, bool wide = true);
