#pragma once

#include <memory>
#include <vector>

#include "base/core/Image.h"
#include "base/core/IntRect.h"
#include "base/core/SingleChannelImage.h"

// Filter codes of VxImageBuffer::resampleTo.
enum ResampleFilter : int {
    NearestClamped = 0,
    Triangle = 1,
    Cubic = 2,
    Lanczos2LobeWide = 3,
    Lanczos2Lobe = 4,
    NearestFast = 5,
    NoFilter = 6,
    Lanczos3 = 7,
};

constexpr int kLanczosOrder = 3;
constexpr int kLanczosTableSize = 8192;
constexpr int kDistanceTableSize = 10000;

// Centre-aligned mapping from destination to source positions (single
// precision): the centres of both rectangles coincide, extents scale.
struct ResampleMapping
{
    float sx = 1.0f;
    float sy = 1.0f;
    float dstCX = 0.0f;
    float dstCY = 0.0f;
    float srcCX = 0.0f;
    float srcCY = 0.0f;

    ResampleMapping(const IntRect& sourceRect, const IntRect& destRect);
    float sourceX(int x) const { return (float(x) - dstCX) * sx + srcCX; }
    float sourceY(int y) const { return (float(y) - dstCY) * sy + srcCY; }
};

// Kernels. dest and source share the pixel layout; every pixel of dest's
// rectangle is written, only pixels of source's rectangle are read.
template <typename T>
void resampleNearest(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect);
template <typename T>
void resampleNearestFast(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect);
template <typename T>
void resampleTable4(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                    const std::vector<float>& table);
template <typename T>
void resampleTable8(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect,
                    const std::vector<float>& table);
template <typename T>
void resampleLanczos(Image<T>& dest, const Image<T>& source, const IntRect& sourceRect, const IntRect& destRect);

// Distance tables of kDistanceTableSize entries over 0 .. 2 (triangle,
// cubic) or 0 .. 4 (Lanczos-2 lobe) pixels.
std::vector<float> makeTriangleTable(float widening);
std::vector<float> makeCubicTable();
std::vector<float> makeLanczos2LobeTable(float widening);
// Widening s = clamp(0.9 max(rx, ry), 1, 2) of the triangle and wide lobe.
float resampleWidening(const IntRect& sourceRect, const IntRect& destRect);

// kLanczosTableSize weights of the Lanczos-a kernel over 0 .. a.
std::shared_ptr<float> makeLanczosTable(int a);
// Even tap count for one direction: 4 when enlarging, about 4 x ratio when
// reducing, at most size (0 for a reduction of a 1-pixel source).
int lanczosTapCount(int a, float ratio, int size);
// Fills the weight images (one row per destination column or row, one column
// per tap in the window) and the first tap of each window (image
// coordinates). Windows stay inside the source bounds: taps before the first
// pixel are mirrored onto it, taps past the last dropped; a window whose
// weights cancel out falls back to its nearest pixel.
void computeLanczosWeights(const IntRect& destBounds, const IntRect& sourceBounds, int tapsX, int tapsY,
                           const float* table, const ResampleMapping& mapping, SingleChannelImage<float>& horizontal,
                           SingleChannelImage<float>& vertical, std::vector<int>& firstColumn,
                           std::vector<int>& firstRow);

// Reflects i into 0 .. last without repeating the edge; beyond one
// reflection the index is clamped.
int mirrorIndex(int i, int last);

// Rounded half up and clamped to 0 .. maximum (255, or 32768 for 16 bits).
template <typename T>
T clampSample(float v);

template <>
inline unsigned char clampSample<unsigned char>(float v)
{
    if (!(v > 0.0f)) // NaN too
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<unsigned char>(int(v + 0.5f));
}

template <>
inline unsigned short clampSample<unsigned short>(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 32768.0f)
        return 32768;
    return static_cast<unsigned short>(int(v + 0.5f));
}
