#include "render/passes/VibranceModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include <lcms2.h>

// The model's Lab is CIE L*a*b* of the linear sRGB samples with the D65
// white; Little CMS must agree on the same XYZ.
TEST(Vibrance, LabAgreesWithLittleCms)
{
    const cmsCIEXYZ white = {0.95047, 1.0, 1.08883};
    double worst = 0.0;
    for (int ri = 0; ri <= 10; ++ri)
        for (int gi = 0; gi <= 10; ++gi)
            for (int bi = 0; bi <= 10; ++bi) {
                const float r = ri / 10.0f, g = gi / 10.0f, b = bi / 10.0f;
                float L, a, bb;
                VibranceModel::rgbToLab(r, g, b, L, a, bb);
                cmsCIEXYZ xyz;
                xyz.X = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
                xyz.Y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
                xyz.Z = 0.0193339 * r + 0.119192 * g + 0.9503041 * b;
                cmsCIELab lab;
                cmsXYZ2Lab(&white, &lab, &xyz);
                const double dE =
                    std::sqrt((L - lab.L) * (L - lab.L) + (a - lab.a) * (a - lab.a) + (bb - lab.b) * (bb - lab.b));
                worst = std::max(worst, dE);
            }
    EXPECT_LT(worst, 0.01);
}

// Back from L*C*h with the chroma unchanged gives the colour again.
TEST(Vibrance, LchRoundTrip)
{
    const float colours[][3] = {{0.8f, 0.3f, 0.2f}, {0.1f, 0.6f, 0.3f}, {0.2f, 0.25f, 0.9f}, {0.02f, 0.01f, 0.03f}};
    for (const auto& c : colours) {
        float L, a, b;
        VibranceModel::rgbToLab(c[0], c[1], c[2], L, a, b);
        float r, g, bl;
        VibranceModel::lchToRgb(L, std::hypot(a, b), std::atan2(b, a), r, g, bl);
        EXPECT_NEAR(r, c[0], 2e-4f);
        EXPECT_NEAR(g, c[1], 2e-4f);
        EXPECT_NEAR(bl, c[2], 2e-4f);
    }
}
