// The grey conversion of a row gives the bytes of the pixel-by-pixel one when
// it runs eight pixels at a time: every hue sector and the bounds between
// them, greys, near-greys, out-of-range samples, NaN and signed zeros.

#include "render/film/BlackAndWhiteConversion.h"

#include "tests/support/RandomColourRow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Hues on a bound between two sectors are a share of their own.
std::vector<float> colours(int pixels, int step, unsigned seed)
{
    const std::vector<float> specials = {
        0.0f, -0.0f, 1.0f, -0.5f, 2.0f, 1e-8f, std::numeric_limits<float>::quiet_NaN()};
    return testrows::colourRow(pixels, step, seed, 0.0f, 1.0f, specials, [](std::mt19937&, float* p) {
        p[0] = 0.6f;
        p[1] = 0.6f;
        p[2] = 0.2f;
    });
}

} // namespace

TEST(BlackAndWhiteRow, EightAtATimeEqualsThePixelByPixelConversion)
{
    BlackAndWhiteWeights weights;
    const float bandSets[][6] = {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                                 {-0.3f, 0.9f, 0.1f, 1.4f, -1.0f, 0.25f},
                                 {1.5f, -0.5f, 0.0f, 0.7f, 0.2f, -0.1f}};
    unsigned seed = 3;
    for (const auto& set : bandSets) {
        std::memcpy(weights.bands, set, sizeof weights.bands);
        for (int step : {3, 4}) {
            for (int pixels : {1, 8, 13, 4099}) {
                const std::vector<float> rgb = colours(pixels, step, ++seed);
                std::vector<float> wide(size_t(pixels), -1.0f), narrow(size_t(pixels), -2.0f);
                blackAndWhiteRow(weights, rgb.data(), step, wide.data(), pixels, true);
                blackAndWhiteRow(weights, rgb.data(), step, narrow.data(), pixels, false);
                ASSERT_EQ(std::memcmp(wide.data(), narrow.data(), wide.size() * sizeof(float)), 0)
                    << pixels << " pixels, step " << step << ", weights " << set[0];
            }
        }
    }
}

// The conversion is not the identity: a saturated red through a red band
// weight of 1 keeps nothing of its red.
TEST(BlackAndWhiteRow, TheBandWeightsShapeTheGrey)
{
    BlackAndWhiteWeights weights;
    const float red[24] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    float grey[8];
    weights.bands[0] = 1.0f;
    blackAndWhiteRow(weights, red, 3, grey, 8, true);
    for (float g : grey)
        EXPECT_EQ(g, 0.0f);
    weights.bands[0] = 0.0f;
    blackAndWhiteRow(weights, red, 3, grey, 8, true);
    for (float g : grey)
        EXPECT_EQ(g, 1.0f);
}
