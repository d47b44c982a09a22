#include "render/passes/PreserveHue.h"
#include "render/passes/ScaleSaturation.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct HueCase
{
    float before[3];
    float after[3];
    float expected[3];
};

} // namespace

// The maximum channel is the first one equal to the largest value, the
// minimum the first of the other two equal to the smallest; ties decide
// which channel is rewritten.
TEST(PreserveHue, RewritesTheMiddleChannelWithTies)
{
    const HueCase cases[] = {
        // plain order: g is the middle, halfway between b and r
        {{0.8f, 0.5f, 0.2f}, {1.0f, 0.9f, 0.4f}, {1.0f, 0.7f, 0.4f}},
        // r and g tie for the maximum: r is max, b is min, g is middle and
        // follows the adjusted maximum
        {{0.6f, 0.6f, 0.2f}, {0.9f, 0.5f, 0.3f}, {0.9f, 0.9f, 0.3f}},
        // g and b tie for the minimum: r max, g min (first), b middle follows
        // the adjusted minimum
        {{0.7f, 0.1f, 0.1f}, {0.8f, 0.2f, 0.6f}, {0.8f, 0.2f, 0.2f}},
        // b max, r min, g middle at a quarter
        {{0.2f, 0.3f, 0.6f}, {0.0f, 0.0f, 0.8f}, {0.0f, 0.2f, 0.8f}},
        // g max, b min, r middle
        {{0.5f, 0.9f, 0.1f}, {0.3f, 1.0f, 0.2f}, {0.6f, 1.0f, 0.2f}},
    };
    for (const HueCase& c : cases) {
        float R = c.after[0], G = c.after[1], B = c.after[2];
        preserveHue(c.before[0], c.before[1], c.before[2], R, G, B);
        EXPECT_NEAR(R, c.expected[0], 1e-6f);
        EXPECT_NEAR(G, c.expected[1], 1e-6f);
        EXPECT_NEAR(B, c.expected[2], 1e-6f);
    }
}

TEST(PreserveHue, LeavesGreysAndNaNAlone)
{
    float R = 0.3f, G = 0.4f, B = 0.5f;
    preserveHue(0.5f, 0.5f, 0.5f, R, G, B);
    EXPECT_EQ(R, 0.3f);
    EXPECT_EQ(G, 0.4f);
    EXPECT_EQ(B, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    preserveHue(nan, 0.5f, 0.2f, R, G, B); // must return, not loop or crash
    EXPECT_EQ(G, 0.4f);
}

TEST(ScaleSaturation, LimitsTheFactorSoNothingClips)
{
    struct Case
    {
        float factor;
        float in[3];
        float out[3];
    } cases[] = {
        {0.0f, {0.9f, 0.3f, 0.0f}, {0.4f, 0.4f, 0.4f}},
        {1.0f, {0.9f, 0.3f, 0.0f}, {0.9f, 0.3f, 0.0f}},
        // mean 0.4; red may grow by (1 - 0.4) / 0.5 = 1.2, blue by 0.4 / 0.4 = 1
        {2.0f, {0.9f, 0.3f, 0.0f}, {0.9f, 0.3f, 0.0f}},
        {2.0f, {0.6f, 0.5f, 0.4f}, {0.7f, 0.5f, 0.3f}},
        {0.5f, {0.6f, 0.5f, 0.4f}, {0.55f, 0.5f, 0.45f}},
        {3.0f, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        float p[3] = {c.in[0], c.in[1], c.in[2]};
        scaleSaturation(c.factor, p);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.out[i], 1e-6f) << c.factor << " channel " << i;
    }
}
