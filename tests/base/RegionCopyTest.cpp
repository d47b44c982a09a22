/*
 * Checks pixel transfers that need no scaling: resampleTo between rectangles of equal size, and
 * copyPixels between formats that differ in alpha position, alpha presence or colour model.
 * Sources hold position-dependent values while destinations start out constant, so a misplaced
 * sample or an unwanted write shows up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/core/Image.h"
#include "base/core/RegionCopy.h"
#include "base/core/ResampleFilter.h"

namespace {
// The value encodes the position: base + (y * 10 + x) * 4 + s differs between samples as long as x
// stays below 10 and a pixel has at most four samples. For 8-bit images it must also stay below
// 256; the 6 by 4 source peaks at 35 * 4 + 2 = 142.
template <typename T>
void fillPixels(Image<T>& image, int base)
{
    for (int y = image.rect.top; y < image.rect.bottom; ++y)
        for (int x = image.rect.left; x < image.rect.right; ++x)
            for (int s = 0; s < image.pixelStep; ++s)
                image.pixelPtr(x, y)[s] = static_cast<T>(base + (y * 10 + x) * 4 + s);
}

PixelFormat rgb(bool alpha = false, int alphaLast = 1, int model = 0)
{
    return PixelFormat(model, 3, alpha, 2.2f, 0, 9999, 1, alphaLast);
}
} // namespace

TEST(RegionCopy, SameSizeCopyFollowsTheRectangles)
{
    // Source rectangle (2, 1)-(5, 3) laid onto destination (10, 20)-(13, 22).
    Image<unsigned char> src(rgb(), IntRect(0, 0, 6, 4));
    fillPixels(src, 0);
    Image<unsigned char> dst(rgb(), IntRect(10, 20, 13, 22));
    std::memset(dst.data, 0, size_t(dst.byteCount()));
    // Sizes match, so the samples must arrive unfiltered although the code asks for Lanczos3;
    // destination (10, 20) reads source (10 - 8, 20 - 19) = (2, 1).
    dst.resampleTo(src, IntRect(2, 1, 5, 3), IntRect(10, 20, 13, 22), Lanczos3);
    for (int y = 20; y < 22; ++y)
        for (int x = 10; x < 13; ++x)
            for (int s = 0; s < 3; ++s)
                EXPECT_EQ(dst.pixelPtr(x, y)[s], src.pixelPtr(x - 8, y - 19)[s]) << x << "," << y;

    // Equal rectangles: identical coordinates, only where the buffers overlap.
    Image<unsigned char> part(rgb(), IntRect(4, 2, 9, 6));
    // 7 marks untouched samples. The buffers share only columns 4 and 5 of rows 2 and 3, so (5, 3)
    // changes while (6, 3) and (4, 4) keep the marker.
    std::memset(part.data, 7, size_t(part.byteCount()));
    part.resampleTo(src, IntRect(0, 0, 6, 4), IntRect(0, 0, 6, 4), NearestClamped);
    EXPECT_EQ(part.pixelPtr(5, 3)[1], src.pixelPtr(5, 3)[1]);
    EXPECT_EQ(part.pixelPtr(6, 3)[1], 7); // outside the source buffer
    EXPECT_EQ(part.pixelPtr(4, 4)[0], 7);

    // Buffers that do not overlap: nothing is written.
    Image<unsigned char> away(rgb(), IntRect(100, 100, 103, 103));
    std::memset(away.data, 9, size_t(away.byteCount()));
    away.resampleTo(src, IntRect(0, 0, 3, 3), IntRect(0, 0, 3, 3), NearestClamped);
    EXPECT_EQ(away.pixelPtr(101, 101)[0], 9);
}

TEST(RegionCopy, LayoutConversions)
{
    struct Case
    {
        const char* name;
        PixelFormat src, dst;
    };
    const Case cases[] = {
        {"alpha first to last", rgb(true, 0), rgb(true, 1)},
        {"alpha last to first", rgb(true, 1), rgb(true, 0)},
        {"alpha to none", rgb(true, 1), rgb(false)},
        {"alpha first to none", rgb(true, 0), rgb(false)},
        {"none to alpha", rgb(false), rgb(true, 1)},
        {"none to alpha first", rgb(false), rgb(true, 0)},
        {"unspecified model", rgb(false, 1, 666), rgb(false)},
        {"other model", rgb(false, 1, 1), rgb(false)},
        {"premultiplied alpha first to straight last", PixelFormat(0, 3, true, 2.2f, 0, 9999, 0, 0), rgb(true, 1)},
    };
    for (const Case& c : cases) {
        for (int bytes : {1, 2}) {
            // The argument only carries the sample type; its value is unused.
            auto check = [&](auto sample) {
                using T = decltype(sample);
                Image<T> src(c.src, IntRect(0, 0, 4, 3));
                fillPixels(src, 1);
                Image<T> dst(c.dst, IntRect(0, 0, 4, 3));
                // The source values end at 1 + 23 * 4 + 3 = 96, so a 250 found later can only be
                // left from here.
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 4; ++x)
                        for (int s = 0; s < dst.pixelStep; ++s)
                            dst.pixelPtr(x, y)[s] = 250;
                copyPixels(dst, src);
                // Alpha moves only if both sides have it and the formats are compatible; otherwise
                // the destination's own alpha stays. Colour is expected to arrive in either case.
                const bool alphaCopied = c.src.hasAlpha && c.dst.hasAlpha && c.src.isCompatibleWith(c.dst);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 4; ++x) {
                        const T* s = src.pixelPtr(x, y);
                        const T* d = dst.pixelPtr(x, y);
                        for (int ch = 0; ch < 3; ++ch)
                            ASSERT_EQ(d[c.dst.colorIndex(ch)], s[c.src.colorIndex(ch)]) << c.name << " " << bytes;
                        if (c.dst.hasAlpha) {
                            ASSERT_EQ(d[c.dst.alphaIndex()], alphaCopied ? s[c.src.alphaIndex()] : T(250))
                                << c.name << " " << bytes;
                        }
                    }
            };
            if (bytes == 1)
                check((unsigned char)0);
            else
                check((unsigned short)0);
        }
    }
}
