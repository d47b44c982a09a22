/*
 * Checks how LookSettings::fromParams turns parameters, a render context and the render's own
 * inputs into one value that the effects read. Each test fills a Context through four-character
 * keys, calls fromParams and compares fields of the result, so no pixels are rendered. The last
 * test also flips the held flag in the shared ParameterRegistry and has to flip it back, because
 * later rows and tests read the same registry.
 */
#include "EffectsTestSupport.h"

#include "params/FourCharCode.h"
#include "params/ParameterRegistry.h"
#include "render/film/LookSettings.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

// Inputs that the tests count as a final render: the display mode is the one the switch table
// below pairs with finalRender true, and grainDisabled keeps its default.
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
    // The render's 40 and the document's RndS of 2 add up to 42.
    EXPECT_EQ(s.grain.seed, 42);
    EXPECT_NEAR(s.grain.cellSize, 1.6667f, 1e-3f);
    // Sliders in percent arrive as fractions: -30 becomes -0.3, and likewise CFbo 20 becomes 0.2.
    EXPECT_FLOAT_EQ(s.vignette.amount, -0.3f);
    EXPECT_NEAR(s.focus.focusOpacity, 0.2f, 1e-6f);
    EXPECT_TRUE(s.infrared.isActive());
    // Parameter changes reach the next render, not the settings in hand.
    c.set("Lxva", 10);
    EXPECT_FLOAT_EQ(s.vignette.amount, -0.3f);
    // A second call sees the new 10 as 0.1, which proves that the set took effect and that s kept
    // its value by being a snapshot.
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
    // Here the inputs allow grain and the parameter alone turns it off, so grainOn needs the
    // consent of both.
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
        // A new Context for each row keeps values apart; a contrast of 25 left from an earlier row
        // would make "clarity alone" read statistics.
        Context c(300, 200);
        c.set("BScn", k.basicOn);
        c.params.setValue(codeOf(k.key), k.value);
        EXPECT_EQ(LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender()).readsStatistics, k.reads) << k.what;
    }
}

// The values the table leaves unheld reach their effects as a document gives
// them, beyond the sliders too, for each effect to compute from as its own
// rules say; and they come through the registry, so that the table decides:
// the same values held read as the sliders' ends.
TEST(LookSettings, TheTableDecidesWhetherAValueBeyondItsSliderIsHeld)
{
    struct Case
    {
        // Four characters and the terminating zero.
        char key[5];
        int beyond;
        int end;
        // Reads the field back in slider units, so fractions are multiplied by 100: Lxva 150 is
        // stored as 1.5 and compared as 150.
        float (*read)(const LookSettings&);
    };
    const Case cases[] = {
        {"OvIn", 10, 20, [](const LookSettings& s) { return s.intensity * 100.0f; }},
        {"Lxva", 150, 100, [](const LookSettings& s) { return s.vignette.amount * 100.0f; }},
        {"Lxvs", -150, -100, [](const LookSettings& s) { return float(s.vignette.size); }},
        {"Lxrn", 150, 100, [](const LookSettings& s) { return s.vignette.squareness * 100.0f; }},
        {"Lxvf", 150, 100, [](const LookSettings& s) { return float(s.vignette.feather); }},
        {"Lxda", 150, 100, [](const LookSettings& s) { return float(s.vignette.distortionAmount); }},
        {"Lxds", 0, 1, [](const LookSettings& s) { return float(s.vignette.distortionSize); }},
        {"IRco", 150, 100, [](const LookSettings& s) { return float(s.infrared.amount); }},
        {"IRco", 150, 100, [](const LookSettings& s) { return s.blackAndWhite.infraredStrength * 100.0f; }},
    };
    ParameterRegistry& registry = ParameterRegistry::instance();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        Context c(300, 200);
        c.set("IRen", true);
        c.set(k.key, k.beyond);
        const int key = fourCharCode(k.key);
        // The row must start unheld, or the first read would already be limited and the reset
        // below would not restore the state it found.
        ASSERT_FALSE(registry.isHeld(key));
        EXPECT_NEAR(k.read(LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender())), float(k.beyond), 1e-4f);
        // Passing the key's own minimum and maximum changes the held flag alone. OvIn at 10 now
        // reads as 20, its lower end.
        registry.setRange(key, registry.minimum(key), registry.maximum(key), true);
        const float held = k.read(LookSettings::fromParams(*c.ctx.params, c.ctx, finalRender()));
        // Reset before comparing. IRco has two rows, and the second would stop at the assertion
        // above if the first left it held.
        registry.setRange(key, registry.minimum(key), registry.maximum(key), false);
        EXPECT_NEAR(held, float(k.end), 1e-4f);
    }
}
