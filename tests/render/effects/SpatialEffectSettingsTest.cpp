/*
 * Builds the settings of the spatial effects from the parameters and checks that a pipeline keeps
 * them, unchanged, until they are built again.
 */
#include "EffectsTestSupport.h"

#include "render/effects/SpatialEffectSettings.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/ProgressRange.h"

#include <gtest/gtest.h>

using namespace fxtest;

TEST(SpatialEffectSettings, ReadOncePerRenderWithThePipelineSeed)
{
    // The pipeline takes its seed when constructed, so the override can be lifted right after.
    setPipelineSeedOverride(40);
    LumetraRenderPipeline pipeline;
    setPipelineSeedOverride(-1);
    ASSERT_EQ(pipeline.seed, 40);
    EXPECT_EQ(spatialEffectSettingsOf(pipeline), nullptr);

    Context c(3000, 2000);
    c.set("RndS", 2);
    c.set("Lxva", -30);
    c.set("CGst", 50.0);
    c.set("CFbo", 20);
    c.set("IRco", 10);
    RecordingSink sink;
    ProgressRange range(sink, 0.0, 1.0);
    buildSpatialEffectSettings(pipeline, c.ctx, range);
    const SpatialEffectSettings* s = spatialEffectSettingsOf(pipeline);
    ASSERT_NE(s, nullptr);
    // The pipeline's seed 40 plus RndS 2.
    EXPECT_EQ(s->grain.seed, 42);
    EXPECT_NEAR(s->grain.cellSize, 1.6667f, 1e-3f);
    EXPECT_FLOAT_EQ(s->vignette.amount, -0.3f);
    EXPECT_NEAR(s->focus.focusOpacity, 0.2f, 1e-6f);
    EXPECT_TRUE(s->infrared.isActive());
    // Parameter changes reach the next render, not the settings in hand.
    c.set("Lxva", 10);
    EXPECT_FLOAT_EQ(s->vignette.amount, -0.3f);
    buildSpatialEffectSettings(pipeline, c.ctx, range);
    // Asked for again rather than read through s, which belongs to the earlier build. Lxva 10 is
    // now 0.1.
    EXPECT_FLOAT_EQ(spatialEffectSettingsOf(pipeline)->vignette.amount, 0.1f);
}
