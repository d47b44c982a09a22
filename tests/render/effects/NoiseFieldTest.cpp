#include "render/effects/NoiseField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(NoiseField, SameSeedSameFieldBitForBit)
{
    NoiseField<float> a(1000, 800, 7, 10.0f, 50.0f, false);
    NoiseField<float> b(1000, 800, 7, 10.0f, 50.0f, false);
    NoiseField<float> c(1000, 800, 8, 10.0f, 50.0f, false);
    int differ = 0;
    for (int y = -60; y < 300; y += 7) {
        for (int x = -60; x < 300; x += 5) {
            EXPECT_EQ(a.rawValue(x, y), b.rawValue(x, y));
            differ += a.rawValue(x, y) != c.rawValue(x, y);
        }
    }
    EXPECT_GT(differ, 100);
}

TEST(NoiseField, ValueIsClampedRawIsNot)
{
    const float A = 4.0f;
    NoiseField<float> f(500, 500, 3, A, 20.0f, false);
    float maxRaw = 0.0f;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const float v = f.value(x, y);
            EXPECT_LE(std::fabs(v), A);
            maxRaw = std::max(maxRaw, std::fabs(f.rawValue(x, y)));
            EXPECT_EQ(v, std::clamp(f.rawValue(x, y), -A, A));
        }
    }
    EXPECT_LE(maxRaw, 1.2f * A * 2.5f);
}

TEST(NoiseField, IntegerAndFloatPointsAgree)
{
    NoiseField<float> f(300, 200, 11, 2.0f, 13.0f, false);
    for (int y = -20; y < 50; y += 3)
        for (int x = -20; x < 50; x += 3)
            EXPECT_EQ(f.value(x, y), f.value(float(x), float(y)));
}

TEST(NoiseField, LatticePointIsHalfTheConstantGradient)
{
    // At a lattice point the fractional parts vanish (u = v = 0), so only the
    // constant term of the corner's gradient is left, and it lies within
    // +-0.6 A.
    const float A = 1.0f;
    NoiseField<float> f(400, 400, 5, A, 10.0f, false);
    for (int i = -3; i < 10; ++i) {
        const float n = f.rawValue(i * 10, 20);
        EXPECT_LE(std::fabs(n), 0.6f * A + 1e-6f);
        // Any point of the cell's lower-left corner neighbourhood is continuous with it.
        EXPECT_NEAR(f.rawValue(float(i * 10) + 0.001f, 20.0f), n, 0.01f);
    }
}

TEST(NoiseField, WrapPeriods)
{
    NoiseField<float> f(1000, 100, 1, 1.0f, 300.0f, true);
    EXPECT_EQ(f.periodX(), 3);
    EXPECT_NEAR(f.cellWidth(), 333.3333f, 1e-3f);
    EXPECT_EQ(f.periodY(), 1); // 100 < 300 / 2
    EXPECT_FLOAT_EQ(f.cellHeight(), 100.0f);
    // Wrapping makes the field periodic over the extent.
    for (int x = 0; x < 1000; x += 37)
        EXPECT_NEAR(f.rawValue(float(x), 10.0f), f.rawValue(float(x + 1000), 10.0f), 1e-3f);
}

TEST(NoiseField, NegativeCoordinatesUseFloor)
{
    NoiseField<float> f(100, 100, 9, 1.0f, 10.0f, false);
    // Continuity across zero: truncation would mirror the cell and jump.
    for (float y = -5.0f; y < 5.0f; y += 1.0f)
        EXPECT_NEAR(f.rawValue(-0.001f, y), f.rawValue(0.0f, y), 0.01f);
}

TEST(NoiseField, BadCellSizeDoesNotDivideByZero)
{
    NoiseField<float> f(100, 100, 9, 1.0f, 0.0f, false);
    EXPECT_TRUE(std::isfinite(f.value(5, 5)));
    NoiseField<float> g(100, 100, 9, 1.0f, std::nanf(""), true);
    EXPECT_TRUE(std::isfinite(g.value(5, 5)));
}

// The row forms exist for speed only: they must give the per-pixel values
// to the bit, for wrapped and unwrapped fields, across cell borders and at
// negative coordinates.
TEST(NoiseField, ValueRowEqualsValueBitForBit)
{
    struct Case
    {
        bool wrap;
        float cell;
        int x0, y, count;
    };
    const Case cases[] = {
        {false, 13.0f, 0, 0, 300}, {false, 50.0f, -77, 31, 400}, {true, 300.0f, 950, 5, 200},
        {true, 7.5f, 0, 99, 1000}, {false, 1.0f, 3, -4, 64},
    };
    for (const Case& c : cases) {
        NoiseField<float> f(1000, 100, 21, 4.0f, c.cell, c.wrap);
        std::vector<float> row(size_t(c.count));
        f.valueRow(c.x0, c.y, c.count, row.data());
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(row[size_t(i)], f.value(float(c.x0 + i), float(c.y))) << "cell " << c.cell << " at " << c.x0 + i;
    }
}
