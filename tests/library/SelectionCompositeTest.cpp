// A look rendered from a plug-in session's document is shown where the
// plug-in will write it: inside the selection, mixed at its feathered edge.

#include "library/cache/SelectionComposite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

PixelFormat rgb()
{
    return PixelFormat(PixelFormat::ModelRGB, 3, false);
}

PixelFormat grey()
{
    return PixelFormat(PixelFormat::ModelGray, 1, false);
}

template <typename T>
void fill(VxImageBuffer& b, T value)
{
    for (int y = b.rect.top; y < b.rect.bottom; ++y)
        for (int x = 0; x < b.rect.width() * b.format.samplesPerPixel; ++x)
            b.samplesAt<T>(b.rect.left, y)[x] = value;
}

} // namespace

// One row of five pixels, source 100 and render 200 (or their 16-bit
// equivalents); the mask covers pixels 1 to 3 with the weights given.
TEST(SelectionComposite, MixesByTheMaskAndKeepsTheSourceOutsideIt)
{
    struct Case
    {
        int bytesPerSample;
        std::vector<double> weights; // of mask pixels 1, 2, 3
        std::vector<int> expected;   // all five pixels
    };
    const Case cases[] = {
        {1, {1.0, 1.0, 1.0}, {100, 200, 200, 200, 100}},
        {1, {0.0, 128.0 / 255.0, 1.0}, {100, 100, 150, 200, 100}},
        {2, {1.0, 0.5, 0.0}, {10000, 20000, 15000, 10000, 10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytesPerSample);
        const IntRect row(0, 0, 5, 1);
        VxImageBuffer source(rgb(), row, c.bytesPerSample), rendered(rgb(), row, c.bytesPerSample);
        VxImageBuffer mask(grey(), IntRect(1, 0, 4, 1), c.bytesPerSample);
        if (c.bytesPerSample == 1) {
            fill<std::uint8_t>(source, 100);
            fill<std::uint8_t>(rendered, 200);
            for (int i = 0; i < 3; ++i)
                *mask.samplesAt<std::uint8_t>(1 + i, 0) = std::uint8_t(c.weights[i] * 255.0 + 0.5);
        } else {
            fill<std::uint16_t>(source, 10000);
            fill<std::uint16_t>(rendered, 20000);
            for (int i = 0; i < 3; ++i)
                *mask.samplesAt<std::uint16_t>(1 + i, 0) = std::uint16_t(c.weights[i] * 32768.0);
        }
        ASSERT_TRUE(applySelectionToRender(rendered, source, mask));
        for (int x = 0; x < 5; ++x)
            for (int s = 0; s < 3; ++s) {
                const int v = c.bytesPerSample == 1 ? rendered.samplesAt<std::uint8_t>(x, 0)[s]
                                                    : rendered.samplesAt<std::uint16_t>(x, 0)[s];
                EXPECT_EQ(v, c.expected[std::size_t(x)]) << "pixel " << x << " sample " << s;
            }
    }
}

// A detail render covers part of the source; the mask is in the same
// coordinates (here a float mask, and the render starts at x = 2).
TEST(SelectionComposite, DetailRenderUsesImageCoordinates)
{
    VxImageBuffer source(rgb(), IntRect(0, 0, 6, 2), 1), rendered(rgb(), IntRect(2, 1, 6, 2), 1);
    VxImageBuffer mask(grey(), IntRect(3, 0, 5, 2), 4);
    fill<std::uint8_t>(source, 10);
    fill<std::uint8_t>(rendered, 250);
    fill<float>(mask, 1.0f);
    ASSERT_TRUE(applySelectionToRender(rendered, source, mask));
    const int expected[] = {10, 250, 250, 10}; // x = 2 .. 5
    for (int x = 2; x < 6; ++x)
        EXPECT_EQ(rendered.samplesAt<std::uint8_t>(x, 1)[0], expected[x - 2]) << x;
}

// A render whose layout differs from the source's (an alpha plane more) is
// left as it is.
TEST(SelectionComposite, DifferentLayoutsChangeNothing)
{
    VxImageBuffer source(rgb(), IntRect(0, 0, 2, 1), 1);
    VxImageBuffer rendered(PixelFormat(PixelFormat::ModelRGB, 3, true), IntRect(0, 0, 2, 1), 1);
    VxImageBuffer mask(grey(), IntRect(0, 0, 1, 1), 1);
    fill<std::uint8_t>(source, 1);
    fill<std::uint8_t>(rendered, 9);
    fill<std::uint8_t>(mask, 0);
    EXPECT_FALSE(applySelectionToRender(rendered, source, mask));
    EXPECT_EQ(rendered.samplesAt<std::uint8_t>(0, 0)[0], 9);
}
