#pragma once

#include <algorithm>

// A colour split into its brightest channel and six hue-band amounts (red,
// yellow, green, cyan, blue, magenta); at most two neighbouring bands are
// non-zero and mx minus their sum is the pixel's minimum.
struct HueBands
{
    float mx = 0.0f;
    float red = 0.0f;
    float yellow = 0.0f;
    float green = 0.0f;
    float cyan = 0.0f;
    float blue = 0.0f;
    float magenta = 0.0f;

    float band(int k) const
    {
        const float* b = &red;
        return b[k];
    }
};

// Inline and without data-dependent branches: it runs once per pixel in
// several passes, on noisy pixels whose hue jumps from one to the next.
inline HueBands decomposeHueBands(float r, float g, float b)
{
    HueBands bands;
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float chroma = mx - mn;
    bands.mx = mx;
    const bool coloured = chroma > 0.0000001f;
    // A grey pixel divides by (almost) nothing; its hue is 0 whatever the
    // quotient, so divide by 1 instead.
    const float c = coloured ? chroma : 1.0f;
    float h = r == mx ? (g - b) / c : (g == mx ? (b - r) / c + 2.0f : (r - g) / c + 4.0f);
    h /= 6.0f;
    h = h < 0.0f ? h + 1.0f : h;
    h = coloured ? h : 0.0f;
    // A hue equal to a bound belongs to the higher sector.
    const int sector = int(h >= 1.0f / 6.0f) + int(h >= 1.0f / 3.0f) + int(h >= 1.0f / 2.0f) + int(h >= 2.0f / 3.0f) +
                       int(h >= 5.0f / 6.0f);
    const float rg = r - g, gb = g - b, rb = r - b, gr = g - r, br = b - r, bg = b - g;
    bands.red = sector == 0 ? rg : (sector == 5 ? rb : 0.0f);
    bands.yellow = sector == 0 ? gb : (sector == 1 ? rb : 0.0f);
    bands.green = sector == 1 ? gr : (sector == 2 ? gb : 0.0f);
    bands.cyan = sector == 2 ? br : (sector == 3 ? gr : 0.0f);
    bands.blue = sector == 3 ? bg : (sector == 4 ? br : 0.0f);
    bands.magenta = sector == 4 ? rg : (sector == 5 ? bg : 0.0f);
    return bands;
}

// Weighs the bands through six transmission percentages (same band order);
// result in 0..1.
float stripResponse(const HueBands& bands, const float filterPercent[6]);

// Schlick's bias with parameter A, clamped to 0..1; identity near A = 0.5.
float schlickBias(float A, float x);

// How infrared-sensitive film darkens blue hues (D) and brightens green and
// yellow ones (G) at a strength in -1..1.
struct InfraredFactors
{
    float D = 1.0f;
    float G = 1.0f;
};
InfraredFactors infraredContrastFactors(float r, float g, float b, float strength);
