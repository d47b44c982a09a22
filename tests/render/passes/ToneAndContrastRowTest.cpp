// The tone step over a row gives the bytes of the pixel-by-pixel step when it
// runs eight pixels at a time, for every branch of it: cubic and pivot
// contrast, shadow darkening, highlight brightening over each piece of its
// curve, greys, near-greys, out-of-range samples and NaN.

#include "render/passes/ToneAndContrast.h"

#include "tests/support/RandomColourRow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Samples a little outside 0..1, and the ends of the highlight curve's
// pieces among the special ones.
std::vector<float> pixels(int count, int step, unsigned seed)
{
    const std::vector<float> specials = {
        0.0f, -0.0f, 1.0f, 0.5f, 0.7f, 0.70000005f, 0.69999993f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    return testrows::colourRow(count, step, seed, -0.05f, 1.05f, specials);
}

} // namespace

TEST(ToneAndContrastRow, EightAtATimeEqualsThePixelByPixelStep)
{
    ImageStatistics statistics;
    statistics.meanRed = 0.45f;
    statistics.meanGreen = 0.5f;
    statistics.meanBlue = 0.3f;
    struct Case
    {
        float contrast, brightening, darkening;
    };
    const Case cases[] = {{25, 0, 0},    {-40, 0, 0},      {0, 60, 0},  {0, 0, -50},
                          {60, 30, -20}, {-80, 100, -100}, {100, 0, 0}, {0, 0, 0}};
    unsigned seed = 11;
    for (const Case& c : cases) {
        const ToneAndContrastSettings settings(c.contrast, c.brightening, c.darkening, statistics);
        for (int step : {3, 4}) {
            for (int count : {1, 8, 15, 5003}) {
                std::vector<float> wide = pixels(count, step, ++seed);
                std::vector<float> narrow = wide;
                applyToneAndContrastRow(settings, wide.data(), count, step, true);
                applyToneAndContrastRow(settings, narrow.data(), count, step, false);
                ASSERT_EQ(std::memcmp(wide.data(), narrow.data(), wide.size() * sizeof(float)), 0)
                    << "contrast " << c.contrast << ", brightening " << c.brightening << ", darkening " << c.darkening
                    << ", " << count << " pixels, step " << step;
            }
        }
    }
}
