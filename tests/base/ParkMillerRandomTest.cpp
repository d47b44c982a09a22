/*
 * Pins the generator's exact number sequence, its seed mapping and the limits of its drawing
 * methods. The tests build generators from known seeds, so sequence values can be compared
 * exactly. Construction already takes one step, which the step counts below include.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/core/ParkMillerRandom.h"

TEST(ParkMillerRandom, PublishedSequence)
{
    ParkMillerRandom r(0);
    EXPECT_EQ(r.state(), 16807);
    ParkMillerRandom first(0);
    // The draw steps first, from 16807 to 282475249, and returns the remainder by 100.
    EXPECT_EQ(first.nextInt(100), 49);
    // Park and Miller's check value: 10,000 steps from 1 reach 1043618065.
    ParkMillerRandom tenThousand(0);
    // Construction took the first step, so 9999 draws remain.
    for (int i = 0; i < 9999; ++i)
        tenThousand.nextInt(2);
    EXPECT_EQ(tenThousand.state(), 1043618065);
}

TEST(ParkMillerRandom, SeedsMapIntoRange)
{
    struct Case
    {
        int a, b;
    };
    // Seeds that differ by a multiple of 2147483646 coincide: -1 + 2147483646 = 2147483645.
    const Case same[] = {{-1, 2147483645}, {2147483646, 0}, {-2147483647 - 1, 2147483646 - 2}};
    for (const Case& c : same) {
        ParkMillerRandom a(c.a), b(c.b);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(a.nextInt(1 << 30), b.nextInt(1 << 30)) << c.a << " vs " << c.b;
    }
    ParkMillerRandom r(12345);
    for (int i = 0; i < 200000; ++i) {
        r.nextInt(7);
        // The state must not become 0: multiplying it would give 0 from then on.
        ASSERT_GE(r.state(), 1);
        ASSERT_LE(r.state(), 2147483646);
    }
}

TEST(ParkMillerRandom, DrawingRanges)
{
    ParkMillerRandom r(99);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int v = r.nextInRange(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
        const double d = r.nextDouble(5.0);
        ASSERT_GT(d, 0.0);
        ASSERT_LT(d, 5.0);
        const float f = r.nextFloat();
        ASSERT_GT(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(ParkMillerRandom(5).nextInRange(10, 11), 10);
    // Empty ranges give their start instead of dividing by zero.
    EXPECT_EQ(ParkMillerRandom(5).nextInt(0), 0);
    EXPECT_EQ(ParkMillerRandom(5).nextInRange(4, 4), 4);

    // The pair takes two consecutive steps.
    ParkMillerRandom a(7), b(7);
    const auto pair = a.nextFloatPair(0.1f, 2.0f);
    const float x = b.nextFloat() * 0.1f;
    const float y = b.nextFloat() * 2.0f;
    EXPECT_FLOAT_EQ(pair.first, x);
    EXPECT_FLOAT_EQ(pair.second, y);
    EXPECT_EQ(a.state(), b.state());
}

TEST(ParkMillerRandom, FloatCanReachOne)
{
    // Pick the seed whose first draw is the state 2^31 - 6: one step is a
    // multiplication by 16807 modulo 2^31 - 1, so step back twice.
    const uint64_t m = 2147483647;
    // By Fermat's little theorem 16807^(m - 2) is the inverse modulo the prime m; products of two
    // residues stay below 2^62.
    uint64_t inverse = 1, base = 16807, e = m - 2;
    for (; e; e >>= 1, base = base * base % m)
        if (e & 1)
            inverse = inverse * base % m;
    const uint64_t target = m - 5;
    const uint64_t s = target * inverse % m * inverse % m;
    // Seed s - 1 starts at s; construction and the draw make the two steps.
    ParkMillerRandom r(int(s) - 1);
    // 1 - 5 / m is nearer to 1 than to the float below it.
    EXPECT_EQ(r.nextFloat(), 1.0f);
    EXPECT_EQ(r.state(), int32_t(target));
}
