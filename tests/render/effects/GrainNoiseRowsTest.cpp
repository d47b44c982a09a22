#include "render/effects/GrainNoise.h"
#include "render/effects/SeparableBlur.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// GrainNoise::Rows works the column terms out once per span; every row it
// gives, in either vector width, must equal evaluateRow and evaluateRow3 to
// the bit.
TEST(GrainNoise, RowsEqualThePerRowEvaluation)
{
    struct Case
    {
        float cell;
        int octaves;
        int x0, count;
    };
    // Cells whose octaves share lattice columns across eight pixels, do so
    // only in some groups (1.1), or never; spans across x = 0, where the
    // truncated lattice column is twice as wide.
    const Case cases[] = {{1.5f, 0, 0, 257}, {4.0f, 3, -40, 300}, {0.7f, 5, 1000, 128},
                          {12.0f, 1, 5, 64}, {1.1f, 0, -33, 97},  {30.0f, 0, -100, 203}};
    for (const Case& c : cases) {
        GrainNoise noise(17, c.cell);
        noise.initialise(c.cell, c.cell, 1.0f, 17, 0.5f, 1.0f, c.octaves);
        const GrainNoise::Rows rows(noise, c.x0, c.count);
        std::vector<float> expected(size_t(c.count)), actual(size_t(c.count)), narrow(size_t(c.count));
        std::vector<float> e1(size_t(c.count)), e2(size_t(c.count)), e3(size_t(c.count));
        std::vector<float> a1(size_t(c.count)), a2(size_t(c.count)), a3(size_t(c.count));
        for (int y : {-3, 0, 1, 250, 4097}) {
            noise.evaluateRow(c.x0, y, expected.data(), c.count);
            rows.evaluate(y, actual.data());
            rows.evaluate(y, narrow.data(), separable::VectorWidth::Sse2);
            ASSERT_EQ(std::memcmp(narrow.data(), actual.data(), actual.size() * sizeof(float)), 0)
                << "cell " << c.cell << " row " << y;
            noise.evaluateRow3(c.x0, y, e1.data(), e2.data(), e3.data(), c.count);
            rows.evaluate3(y, a1.data(), a2.data(), a3.data());
            std::vector<float> n1(a1.size()), n2(a2.size()), n3(a3.size());
            rows.evaluate3(y, n1.data(), n2.data(), n3.data(), separable::VectorWidth::Sse2);
            const size_t bytes = a1.size() * sizeof(float);
            ASSERT_TRUE(std::memcmp(n1.data(), a1.data(), bytes) == 0 &&
                        std::memcmp(n2.data(), a2.data(), bytes) == 0 && std::memcmp(n3.data(), a3.data(), bytes) == 0)
                << "cell " << c.cell << " row " << y;
            for (int i = 0; i < c.count; ++i) {
                ASSERT_EQ(actual[size_t(i)], expected[size_t(i)]) << "cell " << c.cell << " row " << y << " at " << i;
                ASSERT_EQ(a1[size_t(i)], e1[size_t(i)]);
                ASSERT_EQ(a2[size_t(i)], e2[size_t(i)]);
                ASSERT_EQ(a3[size_t(i)], e3[size_t(i)]);
            }
        }
    }
}
