/*
 * Computes row sizes, copies the overlap of pixel regions and fills masks as fully selected. The
 * rectangles given to a copy share one coordinate system, and a buffer pointer stands for the
 * top-left pixel of its own rectangle. Samples move as raw bytes, so a copy does not convert
 * between depths.
 */
#include "ipc/core/BandPixels.h"

#include <algorithm>
#include <cstring>

std::int64_t paddedRowBytes(std::int64_t width, int bytesPerSample, int samplesPerPixel)
{
    // Rounds up to a multiple of 4: 5 pixels of 3 one-byte samples give 15 bytes, and (15 + 3) / 4
    // * 4 = 16.
    return (width * bytesPerSample * samplesPerPixel + 3) / 4 * 4;
}

void copyRegion(std::uint8_t* destination, std::int64_t destinationRowBytes, int destinationPixelBytes,
                const IntRect& destinationRect, const std::uint8_t* source, std::int64_t sourceRowBytes,
                int sourcePixelBytes, const IntRect& sourceRect)
{
    const IntRect overlap = sourceRect.intersected(destinationRect);
    if (overlap.isEmpty())
        return;
    const int pixelBytes = std::min(sourcePixelBytes, destinationPixelBytes);
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        // With a source starting at x = 0 and a destination at x = 4, the overlap begins 4 pixels
        // into the source row and at the start of the destination row.
        const std::uint8_t* s = source + (y - sourceRect.top) * sourceRowBytes +
                                std::int64_t(overlap.left - sourceRect.left) * sourcePixelBytes;
        std::uint8_t* d = destination + (y - destinationRect.top) * destinationRowBytes +
                          std::int64_t(overlap.left - destinationRect.left) * destinationPixelBytes;
        if (sourcePixelBytes == destinationPixelBytes) {
            std::memcpy(d, s, std::size_t(overlap.width()) * std::size_t(pixelBytes));
        } else {
            // Going from 3 to 4 bytes per pixel leaves the destination's fourth byte as it was;
            // going from 4 to 3 drops the source's fourth.
            for (int x = 0; x < overlap.width(); ++x)
                std::memcpy(d + std::int64_t(x) * destinationPixelBytes, s + std::int64_t(x) * sourcePixelBytes,
                            std::size_t(pixelBytes));
        }
    }
}

PixelFormat selectionMaskFormat()
{
    PixelFormat format(PixelFormat::ModelGray, 1, false, 2.2f, 0, PixelFormat::SpaceUnset, 1, 1);
    format.samplesPerPixel = 1;
    return format;
}

namespace {

template <typename T>
void fillRows(VxImageBuffer& mask)
{
    // Counts samples, not pixels: width 10 with 4 bytes per pixel gives 20 samples of uint16_t.
    // Padding after them stays untouched.
    const int count = mask.width() * (mask.pixelBytes / int(sizeof(T)));
    const T full = fullySelectedSample<T>();
    for (int y = mask.rect.top; y < mask.rect.bottom; ++y) {
        std::uint8_t* row = mask.pixelAddress(mask.rect.left, y);
        // memcpy: a mask may view a host block with no alignment promise.
        for (int i = 0; i < count; ++i)
            std::memcpy(row + std::size_t(i) * sizeof(T), &full, sizeof(T));
    }
}

} // namespace

void fillFullySelected(VxImageBuffer& mask)
{
    if (!mask.data || mask.rect.isEmpty())
        return;
    switch (mask.bytesPerSample) {
    case 1: fillRows<std::uint8_t>(mask); break;
    case 2: fillRows<std::uint16_t>(mask); break;
    case 4: fillRows<float>(mask); break;
    default: break;
    }
}
