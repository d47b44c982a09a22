/*
 * Checks the colour conversions between RGB and HSV, HSL, CMYK and Lab, first on floating-point
 * values and then through the integer function that takes model numbers. Expected values come from
 * a table of reference colours, from hand-worked cases and from converting there and back.
 * Tolerances follow the precision: tight for double, wider for float, and a few whole steps where
 * a value has passed through integers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/core/ColorConversion.h"

namespace {
#include "data/Reference.inc"
} // namespace

// The same colour goes through the float and double overloads. Float is allowed 1e-6 and double
// 1e-12; the way back allows 2e-6, since two conversions add their errors.
TEST(ColorConversion, HsvAndHslAgainstColorsys)
{
    for (const ColourCase& c : kColourCases) {
        const float rgb[3] = {float(c.rgb[0]), float(c.rgb[1]), float(c.rgb[2])};
        float hsv[3];
        rgbToHsv(rgb, hsv);
        double hsvD[3];
        rgbToHsv(c.rgb, hsvD);
        float hsl[3];
        rgbToHsl(rgb, hsl);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(hsv[i], c.hsv[i], 1e-6) << i;
            EXPECT_NEAR(hsvD[i], c.hsv[i], 1e-12) << i;
            EXPECT_NEAR(hsl[i], c.hsl[i], 1e-6) << i;
        }
        float back[3];
        hsvToRgb(hsv, back);
        float backL[3];
        hslToRgb(hsl, backL);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(back[i], rgb[i], 2e-6);
            EXPECT_NEAR(backL[i], rgb[i], 2e-6);
        }
    }
}

TEST(ColorConversion, HsvEdgeCases)
{
    // Grey has no hue of its own, so hue and saturation must be exactly 0 and not the result of a
    // division by zero.
    const float grey[3] = {0.4f, 0.4f, 0.4f};
    float hsv[3];
    rgbToHsv(grey, hsv);
    EXPECT_EQ(hsv[0], 0.0f);
    EXPECT_EQ(hsv[1], 0.0f);
    EXPECT_FLOAT_EQ(hsv[2], 0.4f);
    // Input is clamped to 0..1 first, so 1.5 acts as 1 and -0.2 as 0, with exactly equal results.
    const float outOfRange[3] = {1.5f, -0.2f, 0.5f};
    const float clamped[3] = {1.0f, 0.0f, 0.5f};
    float a[3], b[3];
    rgbToHsv(outOfRange, a);
    rgbToHsv(clamped, b);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], b[i]);

    // The hue wraps into [0, 1) and the output is always written.
    struct Case
    {
        float h;
        float expectedHue;
    };
    // Whole turns are dropped: 1.2 becomes 0.2, -0.25 becomes 0.75, and 1.0 and -1.0 both land on
    // 0.
    const Case cases[] = {{1.0f, 0.0f}, {1.2f, 0.2f}, {-0.25f, 0.75f}, {3.5f, 0.5f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        const float in[3] = {c.h, 0.8f, 0.9f};
        const float ref[3] = {c.expectedHue, 0.8f, 0.9f};
        // A value that no conversion gives, so an output left unwritten shows up.
        float out[3] = {-7.0f, -7.0f, -7.0f};
        float expected[3];
        hsvToRgb(in, out);
        hsvToRgb(ref, expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], expected[i], 1e-5f) << "hue " << c.h;
    }

    const float red[3] = {1, 0, 0};
    float hsl[3];
    rgbToHsl(red, hsl);
    EXPECT_EQ(hsl[0], 0.0f);
    EXPECT_EQ(hsl[1], 1.0f);
    // Lightness is the middle of the largest and smallest component: (1 + 0) / 2 = 0.5.
    EXPECT_EQ(hsl[2], 0.5f);
    const float flat[3] = {0.3f, 0.0f, 1.7f};
    float rgb[3];
    hslToRgb(flat, rgb);
    for (float v : rgb)
        EXPECT_EQ(v, 1.7f); // no saturation: (l, l, l) unclamped
}

// Here 0 is no ink and 1 is full ink, the reverse of the integer form tested further down.
TEST(ColorConversion, Cmyk)
{
    double rgb[3];
    cmykToRgb(0, 0, 0, 0, rgb);
    EXPECT_EQ(rgb[0], 1.0);
    EXPECT_EQ(rgb[2], 1.0);
    // Full black gives 0 in every channel whatever the other inks are.
    const double anyBlack[4] = {0.3, 0.5, 0.1, 1.0};
    cmykToRgb(anyBlack, rgb);
    EXPECT_EQ(rgb[0], 0.0);
    EXPECT_EQ(rgb[1], 0.0);
    EXPECT_EQ(rgb[2], 0.0);
    // Each channel is (1 - ink) * (1 - black): 0 * 0.8 = 0, 1 * 0.8 = 0.8 and 0.5 * 0.8 = 0.4.
    cmykToRgb(1.0, 0.0, 0.5, 0.2, rgb);
    EXPECT_NEAR(rgb[0], 0.0, 1e-12);
    EXPECT_NEAR(rgb[1], 0.8, 1e-12);
    EXPECT_NEAR(rgb[2], 0.4, 1e-12);
}

TEST(ColorConversion, LabAgainstReferenceWithD50White)
{
    for (const ColourCase& c : kColourCases) {
        double lab[3];
        rgbToLab(c.rgb, lab);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lab[i], c.lab[i], 1e-6) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
    const double white[3] = {1, 1, 1};
    double lab[3];
    rgbToLab(white, lab);
    // White must come out neutral: L is 100, with a and b near 0. This fails if the white point
    // does not match the RGB matrix.
    EXPECT_NEAR(lab[0], 100.0, 1e-9);
    EXPECT_NEAR(lab[1], 0.0, 1e-4);
    EXPECT_NEAR(lab[2], 0.0, 1e-4);
    const double black[3] = {0, 0, 0};
    rgbToLab(black, lab);
    EXPECT_EQ(lab[0], 0.0);
    EXPECT_NEAR(lab[1], 0.0, 1e-12);
    const double labWhite[3] = {100, 0, 0};
    double rgb[3];
    labToRgb(labWhite, rgb);
    for (double v : rgb)
        EXPECT_NEAR(v, 1.0, 1e-5);
}

TEST(ColorConversion, LabRoundTrip)
{
    double worst = 0.0;
    for (int r = 0; r <= 20; ++r)
        for (int g = 0; g <= 20; ++g)
            for (int b = 0; b <= 20; ++b) {
                // Red rises evenly and green by squares, so it crowds towards 0. Blue is very dark
                // for even b, 0 to 0.01, and just above 0.5 for odd b: b = 1 gives 0.5005. That
                // makes 21 * 21 * 21 = 9261 colours, many with dark channels.
                const double rgb[3] = {r / 20.0, g / 20.0 * g / 20.0, b / 20.0 * 0.01 + (b % 2) * 0.5};
                double lab[3], back[3];
                rgbToLab(rgb, lab);
                labToRgb(lab, back);
                for (int i = 0; i < 3; ++i)
                    worst = std::max(worst, std::fabs(back[i] - rgb[i]));
            }
    EXPECT_LT(worst, 2e-6);
}

TEST(ColorConversion, HookConvertsBetweenModels)
{
    struct Case
    {
        int32_t from;
        std::vector<int16_t> in;
        int32_t to;
        std::vector<int16_t> out;
    };
    // CMYK is inverted here, 255 for no ink and 0 for full. HSB uses degrees and percent: 480
    // wraps to 120, and 50 percent of 255 is 127.5, rounded to 128. RGB 10, 20, 31 has a mean of
    // 20.33 and gives grey 20, written to all four components.
    const Case cases[] = {
        {ColorModelRGB, {10, 20, 30, 40}, ColorModelRGB, {10, 20, 30, 40}},
        {ColorModelCMYK, {255, 255, 255, 255}, ColorModelRGB, {255, 255, 255}},
        {ColorModelCMYK, {0, 255, 255, 255}, ColorModelRGB, {0, 255, 255}}, // full cyan ink
        {ColorModelCMYK, {255, 255, 255, 0}, ColorModelRGB, {0, 0, 0}},
        {ColorModelHSB, {0, 100, 100, 0}, ColorModelRGB, {255, 0, 0}},
        {ColorModelHSB, {120, 100, 50, 0}, ColorModelRGB, {0, 128, 0}},
        {ColorModelHSB, {480, 100, 50, 0}, ColorModelRGB, {0, 128, 0}},
        {ColorModelLab, {100, 0, 0, 0}, ColorModelRGB, {255, 255, 255}},
        {ColorModelLab, {0, 0, 0, 0}, ColorModelRGB, {0, 0, 0}},
        {ColorModelGray, {128, 0, 0, 0}, ColorModelRGB, {128, 128, 128}},
        {ColorModelRGB, {10, 20, 31, 0}, ColorModelGray, {20, 20, 20, 20}},
        {ColorModelRGB, {255, 0, 0, 0}, ColorModelHSB, {0, 100, 100}},
        {ColorModelRGB, {255, 255, 255, 0}, ColorModelLab, {100, 0, 0}},
        {ColorModelRGB, {0, 255, 255, 0}, ColorModelCMYK, {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        int16_t out[4] = {-1, -1, -1, -1};
        identityColorConversion(c.from, c.in.data(), c.to, out);
        // Compares as many components as the row lists, so rows with three values leave the fourth
        // unchecked.
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(out[i], c.out[i]) << c.from << " to " << c.to << " component " << i;
    }
    // Lab a and b are signed.
    int16_t lab[4] = {};
    const int16_t blue[4] = {0, 0, 255, 0};
    identityColorConversion(ColorModelRGB, blue, ColorModelLab, lab);
    // A strongly negative b shows that the sign survives in the 16-bit output.
    EXPECT_LT(lab[2], -50);
    int16_t back[4] = {};
    identityColorConversion(ColorModelLab, lab, ColorModelRGB, back);
    // Lab was rounded to whole numbers on the way, so blue may return up to 3 steps off.
    EXPECT_NEAR(back[2], 255, 3);
    // An unknown model leaves the output as it was.
    int16_t untouched[4] = {1, 2, 3, 4};
    identityColorConversion(77, blue, ColorModelRGB, untouched);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(untouched[3], 4);
}
