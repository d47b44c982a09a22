/*
 * Checks how pixel formats describe samples and how image buffers lay them out, own them and share
 * them. A format and a rectangle determine the steps between pixels and rows, from which pixel
 * addresses follow. Buffers that allocate their memory round rows up to four bytes, while wrappers
 * and views use memory that belongs to something else and must outlive them. Fills go through the
 * formats of both value and image, so the two may order their samples differently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/core/Image.h"
#include "base/core/PixelFormat.h"
#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"

TEST(PixelFormat, FieldsAndCompatibility)
{
    const PixelFormat rgb(0, 3, false, 2.2f, 1, 1000, 1, 1);
    // Alpha is not part of the channel count passed in: 3 channels give 3 samples without it and 4
    // with it.
    EXPECT_EQ(rgb.samplesPerPixel, 3);
    EXPECT_EQ(rgb.workingSpace, 1000);
    EXPECT_FALSE(rgb.iccProfile);
    const PixelFormat rgba(0, 3, true, 2.2f, 0, 9999, 1, 1);
    EXPECT_EQ(rgba.samplesPerPixel, 4);

    struct Case
    {
        PixelFormat a, b;
        bool compatible;
    };
    // Colour model 666 matches model 0, but 4 does not. A differing last argument, the alpha
    // position, is accepted, while a difference in the argument before it, in channel count or in
    // having alpha is refused.
    const Case cases[] = {
        {PixelFormat(0, 3, false), PixelFormat(666, 3, false), true},
        {PixelFormat(0, 3, true, 2.2f, 0, 9999, 1, 1), PixelFormat(0, 3, true, 2.2f, 0, 9999, 0, 1), false},
        {PixelFormat(0, 3, true, 2.2f, 0, 9999, 1, 1), PixelFormat(0, 3, true, 2.2f, 0, 9999, 1, 0), true},
        {PixelFormat(0, 3, false), PixelFormat(4, 3, false), false},
        {PixelFormat(0, 3, false), PixelFormat(0, 1, false), false},
        {PixelFormat(0, 3, false), PixelFormat(0, 3, true), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isCompatibleWith(c.b), c.compatible);
        // Compatibility must not depend on which of the two formats is asked.
        EXPECT_EQ(c.b.isCompatibleWith(c.a), c.compatible);
    }

    const PixelFormat alphaFirst(0, 3, true, 2.2f, 0, 9999, 1, 0);
    // Alpha in front pushes the colours up by one, so colour 0 is sample 1. With alpha last,
    // colours start at 0 and alpha sits at index 3.
    EXPECT_EQ(alphaFirst.colorIndex(0), 1);
    EXPECT_EQ(alphaFirst.alphaIndex(), 0);
    EXPECT_EQ(rgba.colorIndex(0), 0);
    EXPECT_EQ(rgba.alphaIndex(), 3);
}

TEST(PixelFormat, CopiesShareTheProfile)
{
    PixelFormat f(0, 3, false, 1.8f, 6, 5000, 1, 1);
    f.iccProfile = std::make_shared<IccProfileBytes>(IccProfileBytes{1, 2, 3});
    {
        // Copying a format adds an owner to the profile and does not duplicate its bytes. The
        // inner scope destroys the copy, so the count must fall back to 1 afterwards.
        const PixelFormat copy(f);
        EXPECT_EQ(copy.iccProfile.get(), f.iccProfile.get());
        EXPECT_EQ(f.iccProfile.use_count(), 2);
        EXPECT_EQ(copy.orientation, 6);
        EXPECT_FLOAT_EQ(copy.gamma, 1.8f);
    }
    EXPECT_EQ(f.iccProfile.use_count(), 1);
    PixelFormat assigned;
    assigned = f;
    EXPECT_EQ(assigned.samplesPerPixel, 3);
    EXPECT_EQ(assigned.iccProfile.get(), f.iccProfile.get());
}

TEST(VxImageBuffer, RowSizesAndMaxima)
{
    struct Case
    {
        int bytes;
        bool alpha;
        int rowBytes;
        int maxValue;
    };
    // Rows of 3 pixels round up to a multiple of 4 bytes: 9 becomes 12, 18 becomes 20, and 48
    // stays. The maximum for 2-byte samples is 32768, not 65535, and 4-byte samples have 0.
    const Case cases[] = {{1, false, 12, 255}, {2, false, 20, 32768}, {4, true, 48, 0}};
    for (const Case& c : cases) {
        const VxImageBuffer b(PixelFormat(0, 3, c.alpha), IntRect(0, 0, 3, 2), c.bytes);
        EXPECT_EQ(b.rowBytes, c.rowBytes);
        EXPECT_EQ(b.maxValue, c.maxValue);
        EXPECT_TRUE(b.ownsData);
        EXPECT_EQ(b.pixelBytes, c.bytes * (c.alpha ? 4 : 3));
        EXPECT_EQ(b.pixelStep, c.alpha ? 4 : 3);
        // Steps count samples, not bytes: with 2-byte samples a row of 20 bytes is 10 samples, one
        // more than the 9 in use. Adding pixelStep leads to the next pixel of the next row.
        EXPECT_EQ(b.rowStep, c.rowBytes / c.bytes);
        EXPECT_EQ(b.diagonalStep, b.pixelStep + b.rowStep);
    }
}

TEST(VxImageBuffer, ZeroedBuffersStartAtZero)
{
    // Small buffers come from reused heap memory, large ones from fresh
    // pages mapped for them: both read as zero, padding included.
    for (int side : {3, 700, 2500}) {
        {
            // Leave non-zero bytes behind for the heap to hand out again.
            VxImageBuffer dirty(PixelFormat(0, 3, false), IntRect(0, 0, side, side), 2);
            std::memset(dirty.data, 0xA5, size_t(dirty.byteCount()));
        }
        // The origin differs but the size equals that of the dirty buffer, so the heap can hand
        // the same block out again. That buffer has to be gone by now, which is why it has its own
        // scope.
        const VxImageBuffer b(VxImageBuffer::ZeroedTag(), PixelFormat(0, 3, false), IntRect(-1, 4, side - 1, side + 4),
                              2);
        EXPECT_TRUE(b.ownsData);
        EXPECT_EQ(b.rowBytes, (side * 6 + 3) / 4 * 4);
        const unsigned char* bytes = b.bytes();
        EXPECT_TRUE(std::all_of(bytes, bytes + b.byteCount(), [](unsigned char v) { return v == 0; })) << side;
    }
}

TEST(VxImageBuffer, WrapCopyAndViews)
{
    std::vector<unsigned char> memory(1000, 0);
    const VxImageBuffer packed(memory.data(), IntRect(10, 10, 15, 12), 0, 1, PixelFormat(0, 3, false));
    // A row size of 0 asks for packed rows: 5 * 3 = 15 bytes, with no rounding up to 4 as in
    // allocated buffers. A size that is given, such as 64, is kept.
    EXPECT_EQ(packed.rowBytes, 15);
    EXPECT_FALSE(packed.ownsData);
    const VxImageBuffer padded(memory.data(), IntRect(10, 10, 15, 12), 64, 1, PixelFormat(0, 3, false));
    EXPECT_EQ(padded.rowBytes, 64);
    EXPECT_EQ(padded.rowStep, 64);

    // Each sample encodes its own place, so a wrong offset shows up as a wrong value. Sample 2 at
    // (3, 4) holds 600 + 50 + 2 = 652.
    auto owner = std::make_shared<Image<unsigned short>>(PixelFormat(0, 3, false), IntRect(-2, -2, 6, 6));
    for (int y = -2; y < 6; ++y)
        for (int x = -2; x < 6; ++x)
            for (int c = 0; c < 3; ++c)
                owner->pixelPtr(x, y)[c] = static_cast<unsigned short>((y + 2) * 100 + (x + 2) * 10 + c);
    {
        // The view keeps the owner's coordinates: (1, 2) names the same pixel in both.
        VxImageBuffer view(*owner, IntRect(1, 2, 4, 5));
        EXPECT_FALSE(view.ownsData);
        EXPECT_EQ(view.rect, IntRect(1, 2, 4, 5));
        EXPECT_EQ(view.samplesAt<unsigned short>(1, 2)[0], owner->pixelPtr(1, 2)[0]);
        EXPECT_EQ(view.samplesAt<unsigned short>(3, 4)[2], (4 + 2) * 100 + (3 + 2) * 10 + 2);
        view.samplesAt<unsigned short>(2, 3)[1] = 7;
        EXPECT_EQ(owner->pixelPtr(2, 3)[1], 7);
        // Copying a view copies the pointer, not the pixels.
        const VxImageBuffer twin(view);
        EXPECT_EQ(twin.data, view.data);
        EXPECT_EQ(twin.maxValue, 32768);
        EXPECT_FALSE(twin.ownsData);
    }
    // The owner's pixels survive its views.
    EXPECT_EQ(owner->pixelPtr(2, 3)[1], 7);
    EXPECT_EQ(owner->pixelPtr(5, 5)[2], 7 * 100 + 7 * 10 + 2);
}

TEST(VxImageBuffer, SizesInSixtyFourBits)
{
    // 70000 x 70000 8-bit RGB is 14.7 GB: the count must not wrap.
    const VxImageBuffer huge(nullptr, IntRect(0, 0, 70000, 70000), 0, 1, PixelFormat(0, 3, false));
    // The cast widens the first factor before multiplying, so the expected 14700000000 does not
    // overflow either. No pixel is touched, which is why a null pointer will do here.
    EXPECT_EQ(huge.byteCount(), int64_t(210000) * 70000);
    // A row beyond 2 GB cannot be described by the buffer: refused, not wrapped.
    EXPECT_THROW(VxImageBuffer(PixelFormat(0, 3, false), IntRect(0, 0, 1000000000, 1), 1), std::bad_alloc);
}

TEST(Image, SingleChannelLayoutAndFill)
{
    const SingleChannelImage<float> map(IntRect(0, 0, 3, 2));
    EXPECT_EQ(map.rowBytes, 12);
    EXPECT_EQ(map.rowStep, 3);
    EXPECT_EQ(map.pixelStep, 1);
    EXPECT_EQ(map.diagonalStep, 4);
    EXPECT_EQ(map.format.colorModel, 666);
    EXPECT_EQ(map.format.channels, 1);
    EXPECT_EQ(map.maxValue, 0);
    EXPECT_TRUE(map.ownsData);

    Image<unsigned char> image(PixelFormat(0, 3, true, 2.2f, 0, 9999, 1, 0), IntRect(0, 0, 4, 3));
    // Cleared first, so samples that the fills must leave alone can be recognised by their 0.
    std::memset(image.data, 0, size_t(image.byteCount()));
    // Right and bottom are exclusive: pixels 1 and 2 of row 1 are filled, and 0 and 3 are not. The
    // value lists alpha last, the image stores it first, so 40 moves to sample 0 and 10 to sample
    // 1.
    image.fill(PixelValue<unsigned char>(PixelFormat(0, 3, true), {10, 20, 30, 40}), IntRect(1, 1, 3, 2));
    const unsigned char* p = image.pixelPtr(1, 1);
    EXPECT_EQ(p[0], 40); // alpha first in the image
    EXPECT_EQ(p[1], 10);
    EXPECT_EQ(p[3], 30);
    EXPECT_EQ(image.pixelPtr(0, 1)[1], 0);
    EXPECT_EQ(image.pixelPtr(3, 1)[1], 0);
    image.fill(PixelValue<unsigned char>(PixelFormat(0, 3, false), {1, 2, 3}), IntRect(0, 0, 1, 1));
    EXPECT_EQ(image.pixelPtr(0, 0)[0], 0); // the value has no alpha: alpha untouched
    EXPECT_EQ(image.pixelPtr(0, 0)[1], 1);
}
