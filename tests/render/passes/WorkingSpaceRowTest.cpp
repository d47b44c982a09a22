// The row conversion gives the bytes of the pixel-by-pixel one, whichever way
// the processor runs it: random colours, greys and near-greys, the darkest shadows that go
// through the power law, the table ends, out-of-range samples and NaN.

#include "render/passes/WorkingSpaceConverter.h"

#include "tests/support/RandomColourRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The darkest shadows are a share of their own: their encoding goes through
// the power law.
std::vector<float> samples(int pixels, int step, unsigned seed)
{
    const std::vector<float> specials = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         -0.25f,
                                         1.5f,
                                         1.0f / 65535.0f,
                                         255.5f / 65535.0f,
                                         256.0f / 65535.0f,
                                         65534.5f / 65535.0f,
                                         std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity()};
    return testrows::colourRow(pixels, step, seed, 0.0f, 1.0f, specials, [](std::mt19937& random, float* p) {
        std::uniform_real_distribution<float> dark(0.0f, 0.08f);
        for (int c = 0; c < 3; ++c)
            p[c] = dark(random);
    });
}

} // namespace

TEST(WorkingSpaceRow, EqualsThePixelByPixelConversion)
{
    const WorkingSpaceConverter converter;
    const int pairs[][2] = {{1000, 1003}, {1003, 1000}, {1002, 1003}, {1003, 1002}, {1005, 1003}, {1003, 1005}};
    unsigned seed = 1;
    for (const auto& pair : pairs) {
        const WorkingSpaceConverter::Transform t = converter.transform(pair[0], pair[1]);
        for (int step : {3, 4}) {
            for (int pixels : {1, 7, 8, 9, 61, 4096}) {
                std::vector<float> row = samples(pixels, step, ++seed);
                std::vector<float> expected = row;
                t.applyRowScalar(expected.data(), pixels, step);
                t.applyRow(row.data(), pixels, step);
                ASSERT_EQ(std::memcmp(row.data(), expected.data(), row.size() * sizeof(float)), 0)
                    << pair[0] << " to " << pair[1] << ", " << pixels << " pixels, step " << step;
            }
        }
    }
}

// The row holds what apply() gives each pixel, and the sample past the three
// colours (alpha, with a step of four) is left alone.
TEST(WorkingSpaceRow, ConvertsEveryPixelAndLeavesTheFourthSample)
{
    const WorkingSpaceConverter converter;
    const WorkingSpaceConverter::Transform t = converter.transform(1000, 1003);
    std::vector<float> row = samples(37, 4, 99);
    const std::vector<float> original = row;
    t.applyRow(row.data(), 37, 4);
    for (int i = 0; i < 37; ++i) {
        const float* in = original.data() + 4 * i;
        float out[3];
        t.apply(in[0], in[1], in[2], out);
        EXPECT_EQ(std::memcmp(row.data() + 4 * i, out, sizeof out), 0) << i;
        EXPECT_EQ(std::memcmp(row.data() + 4 * i + 3, in + 3, sizeof(float)), 0) << i;
    }
}
