// The tone step over a row gives the bytes of the pixel-by-pixel step when it
// runs eight pixels at a time, for every branch of it: cubic and pivot
// contrast, shadow darkening, highlight brightening over each piece of its
// curve, greys, near-greys, out-of-range samples and NaN.

#include "render/passes/ToneAndContrast.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<float> pixels(int count, int step, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
    const float specials[] = {0.0f,        -0.0f,       1.0f, 0.5f,  0.7f,
                              0.70000005f, 0.69999993f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    std::vector<float> v(size_t(count) * size_t(step), 5.0f);
    for (int i = 0; i < count; ++i) {
        float* p = v.data() + size_t(i) * size_t(step);
        const float a = unit(random), b = unit(random), c = unit(random);
        switch (random() % 5) {
        case 0: p[0] = p[1] = p[2] = a; break;
        case 1:
            p[0] = p[1] = p[2] = a;
            p[random() % 3] = b;
            break;
        case 2:
            p[0] = a, p[1] = b, p[2] = c;
            p[random() % 3] = specials[random() % (sizeof specials / sizeof specials[0])];
            break;
        default: p[0] = a, p[1] = b, p[2] = c;
        }
    }
    return v;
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
