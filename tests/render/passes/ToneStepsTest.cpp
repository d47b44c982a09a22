/*
 * Pins the tone and colour steps to worked numbers: the shadows and highlights tables, tone and
 * contrast, the stop curves, the working space conversion and vibrance. Most checks either read a
 * table or settings object directly, or push an image of a few pixels through a step in place and
 * read it back. Expected values come from the curves' own formulas where these are short,
 * otherwise from sampled results with a tolerance. Exact comparisons mark values a step must not
 * disturb at all, such as greys, end points and copied pixels.
 */
#include "PassTestSupport.h"

#include "render/passes/ShadowsHighlights.h"
#include "render/passes/StopCurves.h"
#include "render/passes/ToneAndContrast.h"
#include "render/passes/VibranceModel.h"
#include "render/passes/WorkingSpaceConverter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace passtest;

namespace {

// Sends one grey pixel through the tone step and returns its red sample. The amounts are contrast,
// highlight brightening and shadow darkening, in that order; the default statistics describe a
// neutral image, so brightening acts at full weight.
float toneOf(float v, float co, float hb, float sd, const ImageStatistics& st = ImageStatistics())
{
    auto img = makeImage(IntRect(0, 0, 1, 1));
    fillConstant(*img, v, v, v);
    applyToneAndContrast(*img, co, hb, sd, st);
    return px(*img, 0, 0)[0];
}

// Returns the red sample of one grey pixel after e stops. The default space and gamma make the
// curves act in 1003 unless a test asks otherwise.
float stopsOf(float grey, float e, int space = 1003, float gamma = 1.8f)
{
    auto img = makeImage(IntRect(0, 0, 1, 1), false, space, gamma);
    fillConstant(*img, grey, grey, grey);
    applyStops(*img, e);
    return px(*img, 0, 0)[0];
}

} // namespace

TEST(ShadowsHighlights, ReferenceHistogram)
{
    const int* h = shadowsHighlightsReferenceHistogram();
    EXPECT_EQ(h[0], 2070);
    EXPECT_EQ(h[64], 4858);
    EXPECT_EQ(h[120], 4780);
    EXPECT_EQ(h[179], 4861);
    EXPECT_EQ(h[255], 1508);
}

TEST(ShadowsHighlights, OffsetTablesWithDefaultStatistics)
{
    const ImageStatistics st;
    float T[256];
    // The tables hold offsets rather than output levels, so sliders at rest must give exact zeros.
    shadowsHighlightsTable(0, 0, st, T);
    for (float v : T)
        EXPECT_EQ(v, 0.0f);

    shadowsHighlightsTable(0, -100, st, T);
    for (int i = 0; i < 78; ++i)
        EXPECT_EQ(T[i], 0.0f) << i;
    EXPECT_NEAR(T[180], -0.13f, 0.01f);
    // Highlight offsets may only darken here, and zero is allowed; entry 78, where the effect
    // begins, is left unchecked.
    for (int i = 79; i < 256; ++i)
        EXPECT_LE(T[i], 0.0f) << i;

    shadowsHighlightsTable(100, 0, st, T);
    EXPECT_NEAR(T[50], 0.09f, 0.01f);
    for (int i = 181; i < 256; ++i)
        EXPECT_EQ(T[i], 0.0f) << i;
    // Lifting must be strictly positive through the shadows. Entries 0 and 180, the ends of the
    // range, are not asserted.
    for (int i = 1; i < 180; ++i)
        EXPECT_GT(T[i], 0.0f) << i;

    // Both at once: each table is weakened by f = 0.3 / 1.3 before adding.
    float A[256], C[256], both[256];
    shadowsHighlightsTable(100, 0, st, A);
    shadowsHighlightsTable(0, -100, st, C);
    shadowsHighlightsTable(100, -100, st, both);
    // Each probe sees one table alone: the highlights table is 0 below 78 and the shadows table is
    // 0 from 181. With A[50] near 0.09, the combined entry is about 0.09 * 0.2308 = 0.021.
    EXPECT_NEAR(both[50], A[50] * 0.3f / 1.3f, 1e-5f);
    EXPECT_NEAR(both[200], C[200] * 0.3f / 1.3f, 1e-5f);
}

TEST(ShadowsHighlights, PixelsKeepEndsAndGreys)
{
    auto img = makeImage(IntRect(0, 0, 4, 1));
    const float in[4][3] = {{0, 0, 0}, {1, 1, 1}, {0.3f, 0.3f, 0.3f}, {0.2f, 0.5f, 0.9f}};
    fill(*img, [&](int x, int, float* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = in[x][c];
    });
    applyShadowsHighlights(*img, 80, -60, ImageStatistics());
    EXPECT_EQ(px(*img, 0, 0)[0], 0.0f);
    EXPECT_EQ(px(*img, 1, 0)[2], 1.0f);
    const float* g = px(*img, 2, 0);
    // The grey is lifted but its channels must stay exactly equal, or the step would tint
    // neutrals.
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    EXPECT_GT(g[0], 0.3f);
}

TEST(ToneAndContrast, PivotAndCap)
{
    // Default statistics: lum 0.5, pivot 0.515, cap 1.515 / 0.515.
    const ToneAndContrastSettings s(100, 0, 0, ImageStatistics());
    EXPECT_NEAR(s.pivot, 0.515f, 1e-6f);
    // Uncapped, the slope would be 100 / 33.3 = 3.003, just above the cap of 2.9417, so the cap
    // decides. At 30 the quotient 0.901 is below it and is used as it is.
    EXPECT_NEAR(s.slope, 1.515f / 0.515f, 1e-5f);
    EXPECT_NEAR(s.slope, 2.9417f, 1e-4f);
    const ToneAndContrastSettings weak(30, 0, 0, ImageStatistics());
    EXPECT_NEAR(weak.slope, 30.0f / 33.3f, 1e-6f);
}

TEST(ToneAndContrast, Cases)
{
    const ImageStatistics st;
    const float p = 0.515f;
    struct Case
    {
        // A tolerance of 0 asks for the exact value. Full darkening moves black to 0.2, so 0.6
        // becomes (0.6 - 0.2) / 0.8 = 0.5, while 0.1 lies under it and clamps to 0.
        float v, co, hb, sd, expected, tolerance;
    } cases[] = {
        {p, -100, 0, 0, p, 1e-6f}, // the pivot maps to itself
        {0.0f, -100, 0, 0, 0.0f, 0.0f},  {1.0f, 100, 0, 0, 1.0f, 0.0f},
        {0.6f, 0, 100, 0, 0.75f, 1e-6f}, // hl(0.6) = 0.75 at colourfulness 0
        {0.1f, 0, 0, -100, 0.0f, 0.0f},  // below the new black point
        {0.6f, 0, 0, -100, 0.5f, 1e-6f}, // [0.2, 1] onto [0, 1]
        {0.37f, 0, 0, 0, 0.37f, 0.0f},   // amounts 0: only the clamp
        {1.7f, 0, 0, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(toneOf(c.v, c.co, c.hb, c.sd, st), c.expected, c.tolerance) << c.v << " " << c.co;
    // Contrast reduction flattens towards the pivot on both sides.
    EXPECT_GT(toneOf(0.1f, -100, 0, 0), 0.1f);
    EXPECT_LT(toneOf(0.9f, -100, 0, 0), 0.9f);
    // With its last argument at 0 the curve is the identity, even away from the pivot.
    EXPECT_NEAR(pivotContrastCurve(0.3f, 0.4f, 0.0f), 0.3f, 1e-6f);
}

TEST(ToneAndContrast, ColourfulnessWeakensBrightening)
{
    ImageStatistics st;
    st.meanRed = 0.6f;
    st.meanGreen = 0.5f;
    st.meanBlue = 0.2f;
    const ToneAndContrastSettings s(0, 100, 0, st);
    // lum is 0.18 + 0.30 + 0.02 = 0.5. The weighted distances from it are 0.03 + 0 + 0.03 = 0.06,
    // so the weight is exp(-0.6), about 0.549.
    const float lum = 0.3f * 0.6f + 0.6f * 0.5f + 0.1f * 0.2f;
    const float colourfulness =
        0.3f * std::fabs(0.6f - lum) + 0.6f * std::fabs(0.5f - lum) + 0.1f * std::fabs(0.2f - lum);
    EXPECT_NEAR(s.brighteningWeight, std::exp(-colourfulness * 10.0f), 1e-6f);
}

TEST(StopCurves, CurveSamples)
{
    const StopCurves c;
    // Rounding to the nearest of 65536 entries shifts t by at most half a step, which changes the
    // result far less than the 1e-4 tolerance.
    auto F = [&](double t) { return c.forward[size_t(std::lround(t * 65535))]; };
    auto G = [&](double t) { return c.backward[size_t(std::lround(t * 65535))]; };
    // Forward doubles its input up to a quarter, then bends so that 1.0 stays 1.0. Backward halves
    // the lower half but takes 1.0 to 0.625, so it is not the inverse of forward.
    EXPECT_NEAR(F(0.1), 0.2, 1e-4);
    EXPECT_NEAR(F(0.25), 0.5, 1e-4);
    EXPECT_NEAR(F(0.3), 0.5903, 1e-4);
    EXPECT_NEAR(F(0.5), 0.8221, 1e-4);
    EXPECT_NEAR(F(0.75), 0.9561, 1e-4);
    EXPECT_NEAR(F(0.9), 0.9904, 1e-4);
    EXPECT_NEAR(c.forward[65535], 1.0, 1e-6);
    EXPECT_NEAR(c.backward[32767], 32767.0 / 65535.0 / 2.0, 1e-12);
    EXPECT_NEAR(G(0.75), 0.3932, 1e-4);
    EXPECT_NEAR(c.backward[65535], 0.625, 1e-9);
}

TEST(StopCurves, ComposedTables)
{
    const StopCurves c;
    struct Case
    {
        float x;
        double t;
        double expected;
        double tolerance;
    } cases[] = {
        {-0.65f, 1.0, 0.756, 0.001},
        {-0.65f, 0.5, 0.338, 0.001},
        {-1.001f, 1.0, 0.625, 0.001},
        {-1.95f, 1.0, 0.327, 0.001},
        {0.0f, 19661.0 / 65535.0, 19661.0 / 65535.0, 1e-12},
    };
    for (const Case& k : cases) {
        // A fraction of a stop blends the identity with the curve: at -0.65 white gives 1 - 0.65 *
        // (1 - 0.625) = 0.756. The -1.001 case checks that the table does not jump just past a
        // whole stop, and 0 must give the identity.
        const std::vector<double> T = c.composedTable(k.x);
        EXPECT_NEAR(T[size_t(std::lround(k.t * 65535))], k.expected, k.tolerance) << k.x << " " << k.t;
    }
}

TEST(StopCurves, ProPhotoGreys)
{
    EXPECT_NEAR(stopsOf(0.5f, 1.0f), 0.716f, 0.002f);
    EXPECT_NEAR(stopsOf(0.25f, 3.0f), 0.855f, 0.002f);
    EXPECT_NEAR(stopsOf(0.5f, 3.0f), 0.977f, 0.002f);
    // Out-of-range exposure from a document is held at the slider's end.
    EXPECT_EQ(stopsOf(0.5f, 40.0f), stopsOf(0.5f, 3.0f));
    // NaN compares false with both slider ends, so clamping by comparison would not settle it; it
    // has to count as 0 stops.
    EXPECT_EQ(stopsOf(0.5f, std::nanf("")), stopsOf(0.5f, 0.0f));
}

TEST(StopCurves, GreysStayGreyInEverySpace)
{
    for (int space : {1000, 1002, 1003, 1005, 9999})
        for (float e : {-3.0f, -1.0f, 0.0f, 0.5f, 1.0f, 3.0f})
            for (float v : {0.05f, 0.3f, 0.5f, 0.8f}) {
                auto img = makeImage(IntRect(0, 0, 1, 1), false, space);
                fillConstant(*img, v, v, v);
                applyStops(*img, e);
                const float* p = px(*img, 0, 0);
                // Exact equality is meant: rounding in a conversion to another space and back
                // could leave the channels a last bit apart.
                EXPECT_EQ(p[0], p[1]) << space << " " << e << " " << v;
                EXPECT_EQ(p[1], p[2]) << space << " " << e << " " << v;
            }
}

TEST(StopCurves, WorkingSpaceChoice)
{
    // Gamma decides only for codes that are not known spaces: 9999 and 5000 follow it, while 1002
    // stays 1002 even at 1.8.
    EXPECT_EQ(stopsWorkingSpace(9999, 1.8f), 1003);
    EXPECT_EQ(stopsWorkingSpace(9999, 2.2f), 1000);
    EXPECT_EQ(stopsWorkingSpace(5000, 2.4f), 1000);
    EXPECT_EQ(stopsWorkingSpace(1002, 1.8f), 1002);
}

TEST(WorkingSpaceConverter, RoundTrips)
{
    const WorkingSpaceConverter conv;
    auto img = makeImage(IntRect(0, 0, 3, 1));
    const float in[3][3] = {{1, 1, 1}, {1, 0, 0}, {0.2f, 0.6f, 0.4f}};
    fill(*img, [&](int x, int, float* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = in[x][c];
    });
    conv.convert(*img, *img, 1000, 1003);
    const float* red = px(*img, 1, 0);
    // Pure sRGB red lies inside the wider ProPhoto gamut, so there it needs some green and blue.
    EXPECT_GT(red[1], 0.0f);
    EXPECT_LT(red[1], 0.5f);
    EXPECT_GT(red[2], 0.0f);
    EXPECT_LT(red[2], 0.5f);
    conv.convert(*img, *img, 1003, 1000);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px(*img, x, 0)[c], in[x][c], 0.004f) << x << " " << c;
    // Equal codes leave the same image untouched; 9999 counts as sRGB.
    auto copy = copyOf(*img);
    conv.convert(*img, *img, 1003, 1003);
    EXPECT_TRUE(bitIdentical(*img, *copy));
    // The matrix depends on the two codes alone, so here 9999 is sRGB whatever the image's gamma,
    // unlike in stopsWorkingSpace.
    const auto m = conv.matrix(9999, 1000);
    EXPECT_NEAR(m[0], 1.0, 1e-4);
    EXPECT_NEAR(m[1], 0.0, 1e-4);
}

TEST(Vibrance, WorkedChromas)
{
    const VibranceModel v;
    // (30 - 10) / 90 = 0.222, to the power 0.7 is 0.349, and 0.349 * 90 + 10 = 41.4. The exponent
    // fits 1 - k / 2 with the zone factor k = 0.6; hue 2.5 has k = 1, hence exponent 0.5 and 52.4.
    EXPECT_NEAR(v.newChroma(60, 30, 0.8f, 1.0f, 1.0f), std::pow(20.0f / 90.0f, 0.7f) * 90 + 10, 1e-4f);
    EXPECT_NEAR(v.newChroma(60, 30, 0.8f, 1.0f, 1.0f), 41.4f, 0.05f);
    EXPECT_NEAR(v.newChroma(60, 30, 2.5f, 1.0f, 1.0f), 52.4f, 0.05f);
    EXPECT_NEAR(v.newChroma(60, 75, 2.5f, 1.0f, -1.0f), 33.0f, 0.05f);
    EXPECT_EQ(v.newChroma(60, 150, 2.5f, 1.0f, -1.0f), 150.0f);
    EXPECT_EQ(v.newChroma(60, 110, 2.5f, 1.0f, 1.0f), 110.0f);
    // The blends join the curve at 20 and 90 and leave 6 and 110 alone.
    EXPECT_NEAR(v.newChroma(50, 6.0f, 2.5f, 1, 1), 6.0f, 1e-4f);
    EXPECT_NEAR(v.newChroma(50, 19.9999f, 2.5f, 1, 1), v.newChroma(50, 20.0f, 2.5f, 1, 1), 1e-3f);
    EXPECT_NEAR(v.newChroma(50, 90.0001f, 2.5f, 1, 1), v.newChroma(50, 90.0f, 2.5f, 1, 1), 1e-3f);
    EXPECT_NEAR(v.newChroma(50, 109.9999f, 2.5f, 1, 1), 110.0f, 1e-3f);
}

TEST(Vibrance, ZoneTable)
{
    const VibranceModel v;
    struct Case
    {
        // Hue is in radians and may be negative. Lightness 60 and hue 0.8 appear with chroma 30
        // and 70 to show that chroma alone can change the zone.
        float L, C, h, k;
    } cases[] = {
        {95, 10, 0.5f, 0.6f}, {88, 30, 0.5f, 0.6f},   {60, 30, 0.8f, 0.6f}, {10, 30, 0.0f, 0.6f}, {95, 20, 1.0f, 0.3f},
        {20, 30, 0.5f, 0.3f}, {15, 20, -0.19f, 0.3f}, {60, 30, 2.5f, 1.0f}, {60, 70, 0.8f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v.zoneFactor(c.L, c.C, c.h), c.k) << c.L << " " << c.C << " " << c.h;
}

TEST(Vibrance, GreysAndLowChromaAreCopied)
{
    const VibranceModel v;
    auto img = makeImage(IntRect(0, 0, 3, 1));
    const float in[3][3] = {{0.4f, 0.4f, 0.4f}, {0.5f, 0.49f, 0.5f}, {0.8f, 0.3f, 0.2f}};
    fill(*img, [&](int x, int, float* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = in[x][c];
    });
    auto before = copyOf(*img);
    v.apply(*img, *img, 100);
    // A difference of exactly 0 shows the pixels bypass the trip through Lab, which could alter
    // their last bits.
    EXPECT_EQ(maxDifference(*img, *before, IntRect(0, 0, 2, 1)), 0.0f);
    EXPECT_GT(maxDifference(*img, *before, IntRect(2, 0, 3, 1)), 0.01f);
}

// The deepest shadows survive the trip to ProPhoto RGB and back instead of
// falling to black on the encoding table's first step.
TEST(WorkingSpaceConverter, NearBlackSurvivesTheRoundTrip)
{
    const WorkingSpaceConverter conv;
    for (float v : {1.0f / 255.0f, 0.002f, 0.006f}) {
        auto img = makeImage(IntRect(0, 0, 1, 1));
        fillConstant(*img, v, v * 1.5f, v);
        conv.convert(*img, *img, 1000, 1003);
        conv.convert(*img, *img, 1003, 1000);
        // The tolerance scales with v because a fixed 0.004, as in RoundTrips, would accept black
        // in place of 0.002.
        EXPECT_NEAR(px(*img, 0, 0)[0], v, v * 0.2f) << v;
        EXPECT_NEAR(px(*img, 0, 0)[1], v * 1.5f, v * 0.3f) << v;
    }
}
