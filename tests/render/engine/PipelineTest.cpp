/*
 * Tests the planning side of a render: how large the blocks are, which stages a look needs and in
 * what order, how far effects reach past a rectangle, and what the setup stage leaves in the
 * pipeline for later stages. Memory, speed and seed reach the pipeline through reset with a
 * RenderRequest, while buildStages works from the look's parameters. The setup tests run that one
 * stage by itself and then read the pipeline's fields; the lens blur test near the end renders
 * whole images.
 */
#include "EngineTestSupport.h"

#include "params/FourCharCode.h"
#include "render/lensblur/BlurRenderStage.h"
#include "render/lensblur/GenerateDepthMapRenderStage.h"
#include "render/film/LookSettings.h"
#include "render/overlay/OverlayLayerState.h"
#include "render/passes/GlobalStatsRenderStage.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/EffectMargin.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStageTask.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/MainRenderStages.h"
#include "render/pipeline/RenderRequest.h"
#include "render/pipeline/SetupRenderStage.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <typeinfo>

namespace {

// Widened before the shift so that products such as 32 * GiB, which do not fit in 32 bits, stay
// exact.
constexpr uint64_t GiB = uint64_t(1) << 30;

class BlockSizeTest : public ::testing::Test
{
protected:
    // The pipeline takes memory and speed from the render's request.
    static void begin(LumetraRenderPipeline& pipeline, uint64_t memory, int favorSpeed = 50)
    {
        RenderRequest request(nullptr, 1, 1, MediaParams(), false, IntRect(), IntRect(), IntRect(), IntRect(), 1, 0,
                              nullptr, nullptr, nullptr);
        request.physicalMemory = memory;
        request.favorSpeed = favorSpeed;
        // The request's memory and speed are handed over here, so both must be set before this
        // call.
        pipeline.reset(request);
    }
};

// True for T and for classes derived from it; an empty pointer gives false, since dynamic_cast of
// null is null.
template <class T>
bool isA(const std::shared_ptr<RenderStage>& s)
{
    return dynamic_cast<T*>(s.get()) != nullptr;
}

} // namespace

TEST_F(BlockSizeTest, BlockSideFollowsMemoryAndSpeed)
{
    const struct
    {
        uint64_t memory;
        float speed;
        int side;
    } cases[] = {{1 * GiB, 0.0f, 1024},  {4 * GiB, 0.5f, 4208},   {8 * GiB, 0.5f, 5952}, {8 * GiB, 1.0f, 7888},
                 {16 * GiB, 0.5f, 8400}, {32 * GiB, 1.0f, 15776}, {64u << 20, 0.0f, 512}};
    for (const auto& c : cases)
        EXPECT_EQ(renderBlockSide(c.memory, c.speed, 2000, 395, 0.1f, 0.75f), c.side) << c.memory << " " << c.speed;
}

TEST_F(BlockSizeTest, SpeedOutsideItsRangeIsClamped)
{
    const uint64_t m = 8 * GiB;
    EXPECT_EQ(renderBlockSide(m, 7.0f, 2000, 395, 0.1f, 0.75f), renderBlockSide(m, 1.0f, 2000, 395, 0.1f, 0.75f));
    EXPECT_EQ(renderBlockSide(m, -3.0f, 2000, 395, 0.1f, 0.75f), renderBlockSide(m, 0.0f, 2000, 395, 0.1f, 0.75f));
}

TEST_F(BlockSizeTest, BlocksAreSquaresFromTheBottomLeft)
{
    // A figure that gives 2048-pixel blocks at the default speed of 50.
    const double g = 4000000.0 / (395.0 * 1024 * 1024);
    LumetraRenderPipeline pipeline;
    // Inverts the block size sum: speed 50 gives the share 0.425, and g is pixels per byte. The
    // root aimed at, 2040, lies midway between the multiples 2032 and 2048, so the fraction lost
    // in the cast to uint64_t cannot change the rounded side.
    begin(pipeline, uint64_t(2040.0 * 2040.0 / (0.425 * g)));
    const std::vector<IntRect> blocks = pipeline.splitIntoBlocks(IntRect(0, 0, 5000, 3000), MediaParams());
    // The bottom row comes first, left to right. Blocks at the right and top edges take what is
    // left over: 5000 - 2 * 2048 = 904 wide and 3000 - 2048 = 952 high.
    const std::vector<IntRect> expected = {{0, 952, 2048, 3000}, {2048, 952, 4096, 3000}, {4096, 952, 5000, 3000},
                                           {0, 0, 2048, 952},    {2048, 0, 4096, 952},    {4096, 0, 5000, 952}};
    EXPECT_EQ(blocks, expected);
}

TEST(LumetraPipelineTest, StageListFollowsFilterMode)
{
    MediaParams params;
    LumetraRenderPipeline pipeline;
    params.setValue(fourCharCode("FiMO"), kModeColorFilm);
    pipeline.buildStages(params);
    ASSERT_GE(pipeline.stages.size(), 2u);
    EXPECT_TRUE(isA<SetupRenderStage>(pipeline.stages.front()));
    EXPECT_TRUE(isA<ColorFilmMainRenderStage>(pipeline.stages.back()));
    EXPECT_EQ(pipeline.cachedFilterMode, kModeColorFilm);

    params.setValue(fourCharCode("FiMO"), kModeBlackAndWhite);
    pipeline.buildStages(params);
    EXPECT_TRUE(isA<BlackAndWhiteMainRenderStage>(pipeline.stages.back()));

    // With a mode that is neither film nor black and white there is no main stage. The loop looks
    // at the whole list, so it also shows that the stages of the two earlier builds were replaced,
    // not added to.
    params.setValue(fourCharCode("FiMO"), fourCharCode("xxxx"));
    pipeline.buildStages(params);
    for (const auto& s : pipeline.stages) {
        EXPECT_FALSE(isA<ColorFilmMainRenderStage>(s));
        EXPECT_FALSE(isA<BlackAndWhiteMainRenderStage>(s));
    }
    // The request still carries a filter mode, yet reset leaves the cached one at 0; it is
    // buildStages that fills it.
    pipeline.reset(RenderRequest(nullptr, 1, 1, params, false, IntRect(), IntRect(), IntRect(), IntRect(), 1, 0,
                                 nullptr, nullptr, nullptr));
    EXPECT_EQ(pipeline.cachedFilterMode, 0);
}

// An unknown pipeline number gives a null pointer, and a new pipeline has no stages until they are
// built. The Lumetra pipeline asks for the whole image whatever part is requested, whereas the
// base class returns the requested rectangle unchanged and keeps it as one block.
TEST(LumetraPipelineTest, FactoryAndBaseBehaviour)
{
    auto p = createRenderPipeline(100);
    ASSERT_TRUE(p);
    EXPECT_NE(dynamic_cast<LumetraRenderPipeline*>(p.get()), nullptr);
    EXPECT_TRUE(p->stages.empty());
    EXPECT_FALSE(createRenderPipeline(7));

    IntRect out;
    p->sourceRect(IntRect(1, 1, 5, 5), IntRect(0, 0, 100, 80), 1.0, MediaParams(), out);
    EXPECT_EQ(out, IntRect(0, 0, 100, 80));

    RenderPipeline base;
    base.sourceRect(IntRect(1, 2, 3, 4), IntRect(0, 0, 10, 10), 2.0, MediaParams(), out);
    EXPECT_EQ(out, IntRect(1, 2, 3, 4));
    EXPECT_EQ(base.splitIntoBlocks(IntRect(3, 4, 50, 60), MediaParams()), std::vector<IntRect>{IntRect(3, 4, 50, 60)});
}

TEST(LumetraPipelineTest, SeedsComeFromTheRequestOrTheClock)
{
    RenderRequest request(nullptr, 1, 1, MediaParams(), false, IntRect(), IntRect(), IntRect(), IntRect(), 1, 0,
                          nullptr, nullptr, nullptr);
    LumetraRenderPipeline pipeline;
    // Zero is a seed like any other and must be kept; -1 is the value that asks for a drawn one.
    for (int32_t seed : {321, 0}) {
        request.seed = seed;
        pipeline.reset(request);
        EXPECT_EQ(pipeline.seed, seed);
    }
    request.seed = -1;
    pipeline.reset(request);
    // The drawn seed differs from run to run, so just its range, 0 to 999, can be checked.
    EXPECT_GE(pipeline.seed, 0);
    EXPECT_LE(pipeline.seed, 999);
}

TEST(RenderRequestTest, OrientationIsWrittenIntoItsOwnParameters)
{
    MediaParams params;
    params.setValue(fourCharCode("InOr"), 3);
    RenderRequest request(nullptr, 6, 1, params, false, IntRect(), IntRect(), IntRect(), IntRect(), 1, 0, nullptr,
                          nullptr, nullptr);
    // The orientation argument, 6, replaces the 3 in the request's own set, and the caller's set
    // keeps its value.
    EXPECT_EQ(request.params.intValue(fourCharCode("InOr")), 6);
    EXPECT_EQ(params.intValue(fourCharCode("InOr")), 3);
}

// Even a look without effects has a margin that grows with the rectangle: 3 for 10 x 10, 16 for
// 3000 x 2000, and 2 when the rectangle is empty. CFcl at 50 and at -30 both give 69, so a
// negative value needs its margin too.
TEST(EffectMarginTest, WorkedExamples)
{
    const struct
    {
        std::vector<std::pair<const char*, QVariant>> values;
        IntRect rect;
        int margin;
    } cases[] = {
        {{}, IntRect(0, 0, 3000, 2000), 16},
        {{{"IRho", 50}, {"IRhg", 20.0}}, IntRect(0, 0, 3000, 2000), 56},
        {{{"CFcl", 50}}, IntRect(0, 0, 3000, 2000), 69},
        {{{"CFcl", -30}}, IntRect(0, 0, 3000, 2000), 69},
        {{{"CFcl", 100}, {"CFsa", 100.0}, {"CFsr", 25.0}, {"IRho", 100}, {"IRhg", 20.0}},
         IntRect(0, 0, 6000, 4000),
         228},
        {{}, IntRect(0, 0, 10, 10), 3},
        {{{"IRho", 1}}, IntRect(0, 0, 10, 10), 7},
        {{}, IntRect(), 2},
        {{}, IntRect(0, 0, 3000, 3000), 18},
    };
    for (const auto& c : cases) {
        MediaParams params;
        for (const auto& kv : c.values)
            params.setValue(key(kv.first), kv.second);
        EXPECT_EQ(effectMargin(params, c.rect), c.margin) << c.rect.width() << "x" << c.rect.height();
    }
}

TEST(SetupStageTest, CurveLutImageIsARamp)
{
    PixelFormat rgba(PixelFormat::ModelRGB, 3, true);
    auto lut = makeCurveLutImage(rgba, 10000);
    EXPECT_EQ(lut->rect, IntRect(0, 0, 10000, 1));
    // The table has three samples per pixel although the format passed in has alpha, hence the
    // stride of 3 in the checks below.
    EXPECT_EQ(lut->format.samplesPerPixel, 3);
    const float* s = lut->samplesAt<float>(0, 0);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(s[9999 * 3 + 2], 1.0f);
    // The ramp divides by the width less one, so that the last pixel reaches exactly 1; pixel 5000
    // is therefore slightly above one half.
    EXPECT_FLOAT_EQ(s[5000 * 3 + 1], 5000.0f / 9999.0f);
}

namespace {

// Runs the setup stage alone on an 8 x 8 image. The context holds plain pointers to params and
// tester, so they live beside it as members. Every run makes a new stage on the same pipeline, so
// whatever survives from one run to the next is kept in the pipeline.
struct SetupRun
{
    LumetraRenderPipeline pipeline;
    MediaParams params;
    DummyAbortTester tester;
    RenderContext ctx;
    std::shared_ptr<VxImageBuffer> image = makeRandomImage(8, 8, 1);

    void run(int jobKind)
    {
        ctx.params = &params;
        ctx.abortTester = &tester;
        ctx.jobKind = jobKind;
        ctx.input = image;
        ctx.output = image;
        ctx.workRect = ctx.requestRect = image->rect;
        SetupRenderStage stage(&pipeline);
        auto tasks = stage.createTasks(16, &ctx);
        // A failed ASSERT leaves run() but not the test that called it, whose own checks still go
        // on.
        ASSERT_EQ(tasks.size(), 1u);
        tasks[0]->run();
    }
};

} // namespace

TEST(SetupStageTest, GrainSwitchAndDisplayMode)
{
    const struct
    {
        bool preference;
        bool grainEnable;
        int jobKind;
        bool disabled;
        bool normalDisplay;
    } cases[] = {{true, true, 0, true, true}, {false, false, 2, true, false}, {false, true, 2, false, false}};
    // Grain is off if either the pipeline's switch or the look's CGeg says so. The look asks for
    // BKpd in all three cases: job kind 2 keeps it, while job kind 0 gets BKpp.
    for (const auto& c : cases) {
        SetupRun s;
        s.pipeline.grainSwitchedOff = c.preference;
        s.params.setValue(fourCharCode("CGeg"), c.grainEnable);
        s.params.setValue(fourCharCode("BKpm"), fourCharCode("BKpd"));
        s.run(c.jobKind);
        EXPECT_EQ(s.pipeline.grainDisabled, c.disabled);
        EXPECT_EQ(s.pipeline.displayMode, c.normalDisplay ? fourCharCode("BKpp") : fourCharCode("BKpd"));
        ASSERT_TRUE(s.pipeline.look);
        EXPECT_EQ(s.pipeline.look->grainOn, !c.disabled);
    }
}

TEST(SetupStageTest, OnlyTheLookupImageOfTheModeIsBuilt)
{
    SetupRun colour;
    colour.params.setValue(fourCharCode("FiMO"), kModeColorFilm);
    colour.run(0);
    EXPECT_TRUE(colour.pipeline.colorCurveLut);
    EXPECT_FALSE(colour.pipeline.grayCurveLut);
    EXPECT_EQ(colour.pipeline.colorCurveLut->format.samplesPerPixel, 3);

    SetupRun grey;
    grey.params.setValue(fourCharCode("FiMO"), kModeBlackAndWhite);
    grey.run(0);
    EXPECT_FALSE(grey.pipeline.colorCurveLut);
    ASSERT_TRUE(grey.pipeline.grayCurveLut);
    EXPECT_EQ(grey.pipeline.grayCurveLut->format.samplesPerPixel, 1);
}

TEST(SetupStageTest, LayerListsAreMadeOnceAndKept)
{
    SetupRun s;
    s.run(0);
    const OverlayLayerState* layers = overlayLayersOf(s.pipeline);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->effectLayers.size(), 2);
    EXPECT_EQ(layers->borderLayers.size(), 1);
    s.run(0);
    // A second setup that added its layers again would give 4 and 2 here.
    EXPECT_EQ(overlayLayersOf(s.pipeline)->effectLayers.size(), 2);
    EXPECT_EQ(overlayLayersOf(s.pipeline)->borderLayers.size(), 1);
}

TEST(LumetraPipelineTest, LensBlurAddsItsStages)
{
    MediaParams params;
    params.setValue(fourCharCode("FiMO"), kModeBlackAndWhite);
    params.setValue(fourCharCode("BKmb"), 50);
    LumetraRenderPipeline pipeline;
    pipeline.buildStages(params);
    // A BKmb of 50 puts the depth map and the blur, in that order, between the statistics and the
    // main stage; at 0 both are gone and three stages remain.
    ASSERT_EQ(pipeline.stages.size(), 5u);
    EXPECT_TRUE(isA<SetupRenderStage>(pipeline.stages[0]));
    EXPECT_TRUE(isA<GlobalStatsRenderStage>(pipeline.stages[1]));
    EXPECT_TRUE(isA<GenerateDepthMapRenderStage>(pipeline.stages[2]));
    EXPECT_TRUE(isA<BlurRenderStage>(pipeline.stages[3]));
    EXPECT_TRUE(isA<BlackAndWhiteMainRenderStage>(pipeline.stages[4]));

    params.setValue(fourCharCode("FiMO"), kModeColorFilm);
    params.setValue(fourCharCode("BKmb"), 0);
    pipeline.reset(RenderRequest(nullptr, 1, 1, params, false, IntRect(), IntRect(), IntRect(), IntRect(), 1, 0,
                                 nullptr, nullptr, nullptr));
    pipeline.buildStages(params);
    ASSERT_EQ(pipeline.stages.size(), 3u);
    EXPECT_TRUE(isA<GlobalStatsRenderStage>(pipeline.stages[1]));
    EXPECT_TRUE(isA<ColorFilmMainRenderStage>(pipeline.stages[2]));
}

TEST(LumetraPipelineTest, LensBlurRenderReadsThePlanes)
{
    auto source = makeRandomImage(120, 80, 1, false, 13);
    for (int32_t m : {kModeColorFilm, kModeBlackAndWhite}) {
        MediaParams params;
        params.setValue(fourCharCode("FiMO"), m);
        params.setValue(fourCharCode("BKmb"), 80);
        // Starts at a value other than success, so a render that never sets it fails the check.
        int result = -5;
        auto out = renderWhole(params, source, 4, 0, &result);
        EXPECT_EQ(result, 0);
        ASSERT_TRUE(out);
        params.setValue(fourCharCode("BKmb"), 0);
        auto sharp = renderWhole(params, source, 4);
        EXPECT_FALSE(samePixels(*out, *sharp)) << m;
    }
}

TEST_F(BlockSizeTest, SpeedPreferenceIsClampedToItsRange)
{
    // Larger on both sides than the largest block expected here, so the first block is a full one
    // and its width is the block side.
    const IntRect rect(0, 0, 20000, 20000);
    LumetraRenderPipeline pipeline;
    auto sideFor = [&](int preference) {
        begin(pipeline, 8 * GiB, preference);
        return pipeline.splitIntoBlocks(rect, MediaParams()).front().width();
    };
    // The preference runs from 0 to 100 and stands for speed 0 to 1: 100 gives the 7888 and 50 the
    // 5952 that renderBlockSide returns for 8 GiB at 1.0 and 0.5.
    EXPECT_EQ(sideFor(100), 7888);
    EXPECT_EQ(sideFor(250), 7888);
    EXPECT_EQ(sideFor(-40), sideFor(0));
    EXPECT_EQ(sideFor(50), 5952);
}
