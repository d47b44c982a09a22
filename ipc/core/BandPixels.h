#pragma once

#include "base/core/IntRect.h"
#include "base/core/PixelFormat.h"
#include "base/core/VxImageBuffer.h"

#include <cstdint>

// Pixel helpers of the band transfer that both ends of the link use. Sample
// ranges follow the host: a fully selected mask sample is 255 at 8 bits,
// 32768 (not 65535) at 16 bits and 1.0 in float.

// Row bytes of a band in a shared block: packed pixels, padded to 4 bytes.
std::int64_t paddedRowBytes(std::int64_t width, int bytesPerSample, int samplesPerPixel);

// Copies the overlap of two row-addressed regions, row by row; each pixel
// takes the smaller of the two pixel sizes' bytes.
void copyRegion(std::uint8_t* destination, std::int64_t destinationRowBytes, int destinationPixelBytes,
                const IntRect& destinationRect, const std::uint8_t* source, std::int64_t sourceRowBytes,
                int sourcePixelBytes, const IntRect& sourceRect);

// The one-channel format of a selection mask.
PixelFormat selectionMaskFormat();

template <typename T>
constexpr T fullySelectedSample();
template <>
constexpr std::uint8_t fullySelectedSample<std::uint8_t>()
{
    return 255;
}
template <>
constexpr std::uint16_t fullySelectedSample<std::uint16_t>()
{
    return 32768;
}
template <>
constexpr float fullySelectedSample<float>()
{
    return 1.0f;
}

// Every sample of the mask fully selected; a depth other than 1, 2 or 4
// bytes is left as it is.
void fillFullySelected(VxImageBuffer& mask);
