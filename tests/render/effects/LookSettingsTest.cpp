#include "EffectsTestSupport.h"

#include "params/FourCharCode.h"
#include "render/film/LookSettings.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

LookSettings::Inputs finalRender(int32_t seed = 0)
{
    LookSettings::Inputs inputs;
    inputs.seed = seed;
    inputs.displayMode = fourCharCode("BKpp");
    return inputs;
}

} // namespace

TEST(LookSettings, ReadOnceWithTheRenderSeed)
{
    Context c(3000, 2000);
    c.set("RndS", 2);
    c.set("Lxva", -30);
    c.set("CGst", 50.0);
    c.set("CFbo", 20);
    c.set("IRco", 10);
    const LookSettings s = LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender(40));
    EXPECT_EQ(s.grain.seed, 42);
    EXPECT_NEAR(s.grain.cellSize, 1.6667f, 1e-3f);
    EXPECT_FLOAT_EQ(s.vignette.amount, -0.3f);
    EXPECT_NEAR(s.focus.focusOpacity, 0.2f, 1e-6f);
    EXPECT_TRUE(s.infrared.isActive());
    // Parameter changes reach the next render, not the settings in hand.
    c.set("Lxva", 10);
    EXPECT_FLOAT_EQ(s.vignette.amount, -0.3f);
    EXPECT_FLOAT_EQ(LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender(40)).vignette.amount, 0.1f);
}

TEST(LookSettings, SwitchesThatTheRenderDecides)
{
    Context c(300, 200);
    c.set("CGeg", true);
    c.set("BScn", true);
    c.set("CFex", 1.0);
    struct Case
    {
        const char* what;
        bool grainDisabled;
        int32_t displayMode;
        bool grainOn;
        bool finalRender;
    } cases[] = {
        {"a final render with grain", false, fourCharCode("BKpp"), true, true},
        {"the grain preference off", true, fourCharCode("BKpp"), false, true},
        {"a preview of the blur map", false, fourCharCode("BKpm"), true, false},
    };
    for (const Case& k : cases) {
        LookSettings::Inputs inputs;
        inputs.grainDisabled = k.grainDisabled;
        inputs.displayMode = k.displayMode;
        const LookSettings s = LookSettings::fromParams(*c.ctx.params, c.ctx, inputs);
        EXPECT_EQ(s.grainOn, k.grainOn) << k.what;
        EXPECT_EQ(s.finalRender, k.finalRender) << k.what;
        // Exposure tables are made once, for every tile to share.
        EXPECT_NE(s.basicInputs.exposure, nullptr) << k.what;
    }
    c.set("CGeg", false);
    EXPECT_FALSE(LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender()).grainOn);
}

TEST(LookSettings, StatisticsAreMeasuredOnlyForTheStepsThatReadThem)
{
    struct Case
    {
        const char* what;
        const char* key;
        QVariant value;
        bool basicOn;
        bool reads;
    } cases[] = {
        {"the default look", "CFvb", 0, true, false}, {"contrast", "CFbc", 25, true, true},
        {"shadows", "CFcs", -30, true, true},         {"highlights", "CFch", 40, true, true},
        {"exposure", "CFex", 0.5, true, true},        {"clarity alone", "CFcl", 30, true, false},
        {"vibrance alone", "CFvb", 30, true, false},  {"contrast with the panel off", "CFbc", 25, false, false},
    };
    for (const Case& k : cases) {
        Context c(300, 200);
        c.set("BScn", k.basicOn);
        c.params.setValue(codeOf(k.key), k.value);
        EXPECT_EQ(LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender()).readsStatistics, k.reads) << k.what;
    }
}
