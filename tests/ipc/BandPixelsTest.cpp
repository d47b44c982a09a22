// The pixel helpers both ends of the link move bands with.

#include "ipc/core/BandPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(BandPixels, RowsArePaddedToFourBytes)
{
    struct Case
    {
        std::int64_t width;
        int bytesPerSample, samplesPerPixel;
        std::int64_t expected;
    };
    const Case cases[] = {
        {1, 1, 1, 4},  {3, 1, 3, 12},  {5, 1, 3, 16}, {4, 1, 1, 4},
        {3, 2, 3, 20}, {7, 4, 4, 112}, {0, 1, 3, 0},  {60000, 2, 4, 480000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paddedRowBytes(c.width, c.bytesPerSample, c.samplesPerPixel), c.expected)
            << c.width << " x " << c.bytesPerSample << " x " << c.samplesPerPixel;
}

// Source pixels numbered by position so a shifted or clipped copy shows.
std::vector<std::uint8_t> numbered(const IntRect& rect, int pixelBytes, std::int64_t rowBytes)
{
    std::vector<std::uint8_t> bytes(std::size_t(rowBytes * rect.height()), 0);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            for (int b = 0; b < pixelBytes; ++b)
                bytes[std::size_t(y * rowBytes + x * pixelBytes + b)] = std::uint8_t(16 * (y + 1) + x + b * 100);
    return bytes;
}

TEST(BandPixels, RegionCopyTakesTheOverlapAtTheRightPlace)
{
    // Source 4 x 3 at (10, 20), three bytes a pixel, rows padded to 16.
    const IntRect sourceRect(10, 20, 14, 23);
    const std::vector<std::uint8_t> source = numbered(sourceRect, 3, 16);
    // Destination 3 x 3 at (12, 21): the overlap is (12..14, 21..23).
    const IntRect destinationRect(12, 21, 15, 24);
    std::vector<std::uint8_t> destination(std::size_t(12 * 3), 0xEE);
    copyRegion(destination.data(), 12, 3, destinationRect, source.data(), 16, 3, sourceRect);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const int sx = x + 2, sy = y + 1; // the same document pixel in the source
            const bool inside = sy < 3 && sx < 4;
            for (int b = 0; b < 3; ++b) {
                const std::uint8_t got = destination[std::size_t(y * 12 + x * 3 + b)];
                const std::uint8_t want = inside ? source[std::size_t(sy * 16 + sx * 3 + b)] : 0xEE;
                EXPECT_EQ(int(got), int(want)) << "pixel " << x << "," << y << " byte " << b;
            }
        }
}

TEST(BandPixels, RegionCopyBetweenPixelSizesKeepsTheOtherBytes)
{
    // Four bytes a pixel (colour and transparency) into three and back: the
    // smaller size is copied, the rest of a wider pixel stays.
    const IntRect rect(0, 0, 2, 1);
    const std::uint8_t wide[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t narrow[6] = {};
    copyRegion(narrow, 6, 3, rect, wide, 8, 4, rect);
    EXPECT_EQ(std::vector<std::uint8_t>(narrow, narrow + 6), (std::vector<std::uint8_t>{1, 2, 3, 5, 6, 7}));
    std::uint8_t back[8] = {0, 0, 0, 9, 0, 0, 0, 9};
    copyRegion(back, 8, 4, rect, narrow, 6, 3, rect);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 8), (std::vector<std::uint8_t>{1, 2, 3, 9, 5, 6, 7, 9}));
}

TEST(BandPixels, RegionCopyWithoutOverlapWritesNothing)
{
    const std::uint8_t source[4] = {1, 2, 3, 4};
    std::uint8_t destination[4] = {7, 7, 7, 7};
    copyRegion(destination, 4, 1, IntRect(4, 0, 8, 1), source, 4, 1, IntRect(0, 0, 4, 1));
    EXPECT_EQ(std::vector<std::uint8_t>(destination, destination + 4), (std::vector<std::uint8_t>{7, 7, 7, 7}));
}

TEST(BandPixels, FullySelectedFollowsTheHostsSampleRange)
{
    const IntRect rect(3, 5, 8, 7);
    {
        VxImageBuffer mask(selectionMaskFormat(), rect, 1);
        fillFullySelected(mask);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                EXPECT_EQ(*mask.samplesAt<std::uint8_t>(x, y), 255);
    }
    {
        // 16-bit full is 32768, not 65535.
        VxImageBuffer mask(selectionMaskFormat(), rect, 2);
        fillFullySelected(mask);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                EXPECT_EQ(*mask.samplesAt<std::uint16_t>(x, y), 32768);
    }
    {
        VxImageBuffer mask(selectionMaskFormat(), rect, 4);
        fillFullySelected(mask);
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                EXPECT_EQ(*mask.samplesAt<float>(x, y), 1.0f);
    }
}

TEST(BandPixels, FullySelectedStaysInsideTheRowsOfAView)
{
    // A mask viewing a wider block: the bytes between its rows are not its.
    std::vector<std::uint8_t> block(4 * 10, 0);
    VxImageBuffer view(block.data(), IntRect(0, 0, 3, 4), 10, 1, selectionMaskFormat());
    fillFullySelected(view);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(int(block[std::size_t(y * 10 + x)]), x < 3 ? 255 : 0) << x << "," << y;
}

} // namespace
