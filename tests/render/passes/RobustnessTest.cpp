/*
 * Runs the basic adjustments, the dye model, the colour filter and the split toning one after
 * another over the same image, once per extreme slider value, then looks for a NaN or an infinity.
 * The steps work in place, so whatever one leaves out of range is the input of the next.
 */
#include "PassTestSupport.h"

#include "render/passes/BasicAdjustments.h"
#include "render/passes/ColorFilterAndSaturation.h"
#include "render/passes/DyeModel.h"
#include "render/passes/SplitToning.h"

#include <gtest/gtest.h>

#include <limits>

using namespace passtest;

// Samples outside [0, 1] (left by earlier passes or a lens-blur result) and
// slider values at and beyond their ends never produce NaN or infinities.
TEST(Robustness, ExtremeSlidersAndSamplesStayFinite)
{
    const IntRect r(0, 0, 48, 32);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariant ends[] = {-100000, -100, 0, 100, 100000, nan};
    const char* const keys[] = {"CFcl", "CFcs", "CFch", "CFbc", "CFex", "CFvb", "BAsa", "CFfd",
                                "CFwa", "CFsb", "CSbr", "CSbg", "CSsh", "CSmi", "CShi", "CCf3"};
    auto wild = [&](VxImageBuffer& img) {
        fill(img, [](int x, int y, float* p) {
            // The remainder runs 0..96, so red spans -0.5 to 1.5, half a unit past each end of the
            // normal range.
            p[0] = -0.5f + 2.0f * float((x * 37 + y * 11) % 97) / 96.0f;
            p[1] = -0.5f + 2.0f * float((x * 13 + y * 71) % 89) / 88.0f;
            // On every fifth diagonal blue copies red, so tied channels are met as well as
            // distinct ones.
            p[2] = (x + y) % 5 == 0 ? p[0] : -0.5f + 2.0f * float((x * y) % 83) / 82.0f;
        });
    };
    for (const QVariant& v : ends) {
        ContextFixture f(r);
        for (const char* key : keys) {
            const char k[5] = {key[0], key[1], key[2], key[3], 0};
            f.params.setValue(fourCharCode(k), v);
        }
        f.set("CFs1", true);
        f.set("CFs2", true);
        auto img = makeImage(r, true);
        wild(*img);
        RecordingSink sink;
        applyBasicAdjustments(BasicAdjustmentSettings::fromParams(f.params), ImageStatistics(), f.context, sink, *img);
        applyDyeModel(DyeModelSettings::fromParams(*f.context.params), f.context.abortTester, sink, *img);
        applyColorFilterAndSaturation(ColorFilterSettings::fromParams(*f.context.params), f.context.abortTester, sink,
                                      *img);
        // This step takes the slider value as a plain argument, so -100000 and NaN reach it
        // without passing through a settings object.
        applySplitToningColor(*img, "RGB: 252 202 0 ", "", float(v.toDouble()), 1.0f, 1.0f, float(v.toDouble()));
        EXPECT_TRUE(allFinite(*img)) << v.toDouble();
    }
}
