#include "base/core/SingleChannelImage.h"
#include "base/core/VxImageBuffer.h"
#include "params/FourCharCode.h"
#include "params/LumetraFilter.h"
#include "params/MediaParams.h"
#include "params/ParameterRegistry.h"
#include "render/lensblur/BlurRenderStage.h"
#include "render/lensblur/GenerateDepthMapRenderStage.h"
#include "render/lensblur/LensBlurSettings.h"
#include "base/core/AbortTester.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderContext.h"
#include "render/pipeline/RenderStageTask.h"
#include "tests/support/MemoryBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

// One block through the depth-map and lens-blur stages, as the block
// driver runs them (stages in order, every task of a stage run).
struct LensBlurRun
{
    IntRect image;
    MediaParams params;
    std::shared_ptr<VxImageBuffer> source;
    std::shared_ptr<VxImageBuffer> mask;
    int displayMode = fourCharCode("BKpp");

    explicit LensBlurRun(int w, int h)
        : image(0, 0, w, h)
    {
        // The stage reads its values within the ranges the registry holds,
        // as the program fills it at start.
        static const bool registered = (LumetraFilter::registerProductTable(), true);
        (void)registered;
        const std::pair<const char*, int> values[] = {
            {"OvIn", 100}, {"BKmb", 50}, {"BKcr", 10}, {"BKsf", 0}, {"BKtw", 0},   {"BKht", 20}, {"BKea", 0},
            {"BKbc", 0},   {"BKro", 0},  {"BKgr", 0},  {"BKgs", 0}, {"BKco", 100}, {"BKaa", 20},
        };
        for (const auto& v : values)
            params.setValue(fourCharCode(*reinterpret_cast<const char(*)[5]>(v.first)), v.second);
        params.setValue(fourCharCode("BKen"), true);
        params.setValue(fourCharCode("BKqb"), false);
        params.setValue(fourCharCode("BKse"), false);
        params.setValue(fourCharCode("BKas"), QStringLiteral("Internal&Circle"));
        params.setValue(fourCharCode("BKre"), QStringLiteral("1 0 1 0 0 0.2 0.2 0 0.4"));
        source = std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelRGB, 3), image, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = source->samplesAt<unsigned char>(x, y);
                const bool dot = (x % 17 == 3 && y % 13 == 5);
                p[0] = dot ? 255 : (unsigned char)((x * 7) & 255);
                p[1] = dot ? 255 : (unsigned char)((y * 5) & 255);
                p[2] = dot ? 255 : (unsigned char)(((x + y) * 3) & 255);
            }
    }

    void set(const char (&key)[5], const QVariant& v) { params.setValue(fourCharCode(key), v); }

    // The lens-blur planes after the run.
    std::vector<std::shared_ptr<SingleChannelImage<float>>> run(int tiles, IntRect block = IntRect())
    {
        if (block.isEmpty())
            block = image;
        LumetraRenderPipeline pipeline;
        pipeline.displayMode = displayMode;
        pipeline.sourceHasAlpha = false;
        pipeline.hasMask = bool(mask);
        pipeline.sourceGamma = 2.2f;
        pipeline.maskSmoothing = mask ? float(params.intValue(fourCharCode("BKaa"))) * 0.05f : 0.0f;
        pipeline.seed = 5;
        pipeline.depthMap = std::make_shared<SingleChannelImage<float>>(image);
        for (int c = 0; c < 3; ++c)
            pipeline.channelImages.push_back(std::make_shared<SingleChannelImage<float>>(block));
        DummyAbortTester abort;
        RenderContext ctx;
        ctx.imageRect = image;
        ctx.workRect = image;
        ctx.input = source;
        ctx.output = std::make_shared<VxImageBuffer>(source->format, block, 1);
        ctx.mask = mask;
        ctx.params = &params;
        ctx.abortTester = &abort;
        auto stages = makeLensBlurStages(&pipeline);
        for (auto& stage : stages) {
            auto tasks = stage->createTasks(tiles, &ctx);
            // In parallel, as the block driver runs them (plain threads, which
            // the thread sanitizer can follow).
            std::vector<std::thread> threads;
            for (auto& t : tasks)
                threads.emplace_back([t] { t->run(); });
            for (auto& th : threads)
                th.join();
        }
        return pipeline.channelImages;
    }
};

float maxDifference(const std::vector<std::shared_ptr<SingleChannelImage<float>>>& a,
                    const std::vector<std::shared_ptr<SingleChannelImage<float>>>& b)
{
    float worst = 0.0f;
    for (size_t c = 0; c < a.size(); ++c) {
        const IntRect r = a[c]->rect;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const float d = std::fabs(*a[c]->pixelPtr(x, y) - *b[c]->pixelPtr(x, y));
                if (!(d <= worst))
                    worst = std::isnan(d) ? 1e30f : d;
            }
    }
    return worst;
}

} // namespace

TEST(LensBlurStage, OneTileAndEightTilesAgree)
{
    struct Case
    {
        const char* name;
        int zoom;
        int twist;
        int grain;
        bool mask;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, false},     {"zoom and twist", 50, 40, 0, false}, {"grain", 0, 0, 60, false},
        {"host mask", 30, 0, 0, true}, {"host mask no zoom", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        LensBlurRun run(150, 110);
        run.set("BKsf", c.zoom);
        run.set("BKtw", c.twist);
        run.set("BKgr", c.grain);
        run.set("BKea", 60);
        if (c.mask) {
            run.mask =
                std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelGray, 1), IntRect(0, 0, 150, 110), 1);
            for (int y = 0; y < 110; ++y)
                for (int x = 0; x < 150; ++x)
                    *run.mask->samplesAt<unsigned char>(x, y) = (x > 40 && x < 100 && y > 30 && y < 80) ? 255 : 0;
        }
        const auto one = run.run(1);
        const auto eight = run.run(8);
        EXPECT_LT(maxDifference(one, eight), 1e-5f) << c.name;
        // Something was blurred: the planes differ from the linear source.
        const float linear = std::pow(float(run.source->samplesAt<unsigned char>(20, 100)[0]) / 255.0f, 2.2f);
        EXPECT_GT(std::fabs(*one[0]->pixelPtr(20, 100) - linear), 1e-4f) << c.name;
    }
}

TEST(LensBlurStage, BlocksOfOneRenderAgreeWithTheWholeImage)
{
    LensBlurRun run(150, 110);
    const auto whole = run.run(4);
    const IntRect block(64, 32, 150, 110);
    const auto part = run.run(3, block);
    for (size_t c = 0; c < part.size(); ++c)
        for (int y = block.top; y < block.bottom; y += 3)
            for (int x = block.left; x < block.right; x += 3)
                ASSERT_NEAR(*part[c]->pixelPtr(x, y), *whole[c]->pixelPtr(x, y), 1e-5f);
}

TEST(LensBlurStage, DepthDisplayShowsRegionProfile)
{
    LensBlurRun run(300, 400); // diagonal 500
    run.displayMode = fourCharCode("BKpd");
    const auto planes = run.run(4);
    auto expected = [](float distance) {
        const float r = distance / 100.0f; // radius 0.2 x 500
        if (r < 0.6f)
            return 1.0f;
        if (r > 1.4f)
            return 0.0f;
        const float t = (r - 0.6f) / 0.8f;
        return 1.0f - t * t * (3.0f - 2.0f * t);
    };
    for (int x = 0; x < 300; x += 7)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(*planes[size_t(c)]->pixelPtr(x, 200), expected(std::fabs(float(x) - 150.0f)), 1e-5f) << x;
    for (int y = 0; y < 400; y += 11)
        ASSERT_NEAR(*planes[0]->pixelPtr(150, y), expected(std::fabs(float(y) - 200.0f)), 1e-5f) << y;
}

// Under a bound far above what these small renders take, so that a value
// that makes the stage take memory without end fails here rather than
// filling the machine.
TEST(LensBlurStage, HostileValuesRenderFinite)
{
    LUMETRA_WITHIN_MEMORY(1024);
    struct Case
    {
        const char* key;
        QVariant value;
    };
    const Case cases[] = {
        {"BKmb", 2000000000},
        {"BKmb", -5},
        {"BKsf", -25},
        {"BKsf", -1000},
        {"BKsf", 100000},
        {"BKcr", 1000000},
        {"BKcr", -1000000},
        {"BKtw", 2000000000},
        {"BKro", -720},
        {"BKbc", 100000},
        {"BKht", 1000},
        {"BKea", 100000},
        {"BKgr", 100000},
        {"BKgs", -100000},
        {"OvIn", -2000000000},
        {"BKas", QStringLiteral("Internal&11 Blades")},
        {"BKre", QStringLiteral("1 0 1 0 0 0 0 0 0")},
        {"BKre", QStringLiteral("3 2 1 nan inf -inf 0 1e38 -7 2 0 0 0 0 0 0 3 1e30 -1e30 0 0 5 5")},
        {"BKre", QStringLiteral("1 0 42")},
        {"BKre", QStringLiteral("5")},
    };
    for (const Case& c : cases) {
        LensBlurRun run(48, 36);
        run.params.setValue(fourCharCode(*reinterpret_cast<const char(*)[5]>(c.key)), c.value);
        run.set("BKgr", run.params.intValue(fourCharCode("BKgr")) ? run.params.intValue(fourCharCode("BKgr")) : 30);
        const auto planes =
            lensBlurWanted(run.params) ? run.run(3) : std::vector<std::shared_ptr<SingleChannelImage<float>>>();
        for (const auto& p : planes)
            for (int y = p->rect.top; y < p->rect.bottom; ++y)
                for (int x = p->rect.left; x < p->rect.right; ++x)
                    ASSERT_TRUE(std::isfinite(*p->pixelPtr(x, y))) << c.key << " " << x << "," << y;
    }
}

// The lens blur holds these values to their sliders' ranges: a huge Creamy
// or boost would overflow the margin and the gain, a huge curvature or
// grain the kernel and the grain field. A document's value beyond a slider
// reads as that slider's end.
TEST(LensBlurSettings, ValuesBeyondTheSlidersReadAsTheSlidersEnds)
{
    LensBlurRun registered(16, 16); // fills the registry as the program does
    const struct
    {
        char key[5];
        int beyond;
        int end;
    } cases[] = {
        {"BKcr", 1000000, 100}, {"BKcr", -101, -100}, {"BKht", 1000, 100}, {"BKht", -5, 0},
        {"BKea", 100000, 100},  {"BKea", -1, 0},      {"BKbc", 101, 100},  {"BKbc", -100000, -100},
        {"BKgr", 100000, 100},  {"BKgr", -20, 0},     {"BKgs", 250, 100},  {"BKgs", -100000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MediaParams beyond = registered.params, end = registered.params;
        beyond.setValue(fourCharCode(c.key), c.beyond);
        end.setValue(fourCharCode(c.key), c.end);
        const LensBlurSettings a = readLensBlurSettings(beyond);
        const LensBlurSettings b = readLensBlurSettings(end);
        EXPECT_EQ(a.creamy, b.creamy);
        EXPECT_EQ(a.highlightThreshold, b.highlightThreshold);
        EXPECT_EQ(a.highlightBoost, b.highlightBoost);
        EXPECT_EQ(a.curvature, b.curvature);
        EXPECT_EQ(a.grainStrength, b.grainStrength);
        EXPECT_EQ(a.grainSize, b.grainSize);
        EXPECT_EQ(a.margin(1000.0f), b.margin(1000.0f));
    }
}

// The lens blur's unheld values come through the registry as a document
// gives them, to the blur's own limits (amount at most 200, zoom from -20),
// so that the table decides: the same values held read as the sliders' ends.
TEST(LensBlurSettings, TheTableDecidesWhetherAValueBeyondItsSliderIsHeld)
{
    LensBlurRun registered(16, 16); // fills the registry as the program does
    const struct
    {
        char key[5];
        int beyond;
        int end;
        int (*read)(const LensBlurSettings&);
    } cases[] = {
        {"BKmb", 150, 100, [](const LensBlurSettings& s) { return s.amount; }},
        {"BKsf", -10, 0, [](const LensBlurSettings& s) { return s.zoom; }},
        {"BKtw", 250, 100, [](const LensBlurSettings& s) { return s.twist; }},
    };
    ParameterRegistry& registry = ParameterRegistry::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const int key = fourCharCode(c.key);
        MediaParams params = registered.params;
        params.setValue(fourCharCode("BKmb"), 100);
        params.setValue(key, c.beyond);
        ASSERT_FALSE(registry.isHeld(key));
        EXPECT_EQ(c.read(readLensBlurSettings(params)), c.beyond);
        registry.setRange(key, registry.minimum(key), registry.maximum(key), true);
        const int held = c.read(readLensBlurSettings(params));
        registry.setRange(key, registry.minimum(key), registry.maximum(key), false);
        EXPECT_EQ(held, c.end);
    }
}

// Twist turns the direction of the zoom's stretch, and a stretch along a
// line is the same after half a turn (Twist 200): a document's Twist beyond
// the slider turns on as its own angle says, not held at some end.
TEST(LensBlurStage, TwistBeyondTheSliderTurnsAsItsAngleSays)
{
    LensBlurRun run(96, 64);
    run.set("BKsf", 60);
    run.set("BKtw", 50);
    const auto quarter = run.run(2);
    run.set("BKtw", 0);
    const auto none = run.run(2);
    ASSERT_GT(maxDifference(quarter, none), 1e-3f); // the twist shows
    for (int twist : {250, -150, 1050, -1950}) {
        SCOPED_TRACE(twist);
        run.set("BKtw", twist);
        // The angle in single precision: the same to a few float steps.
        EXPECT_LT(maxDifference(run.run(2), quarter), 1e-4f);
    }
}

TEST(LensBlurStage, WantedCostAndMargins)
{
    MediaParams p;
    p.setValue(fourCharCode("BKen"), true);
    p.setValue(fourCharCode("OvIn"), 100);
    p.setValue(fourCharCode("BKmb"), 1);
    EXPECT_TRUE(lensBlurWanted(p));
    p.setValue(fourCharCode("OvIn"), 99);
    EXPECT_FALSE(lensBlurWanted(p)); // 99 x 1 div 100 = 0
    p.setValue(fourCharCode("OvIn"), 2000000000);
    p.setValue(fourCharCode("BKmb"), 2000000000);
    EXPECT_TRUE(lensBlurWanted(p)); // no overflow into a negative amount
    const LensBlurSettings s = readLensBlurSettings(p);
    EXPECT_GT(s.margin(1e6f), 0);
    EXPECT_TRUE(std::isfinite(s.radius(1e6f)));

    EXPECT_EQ(lensBlurWorkingRect(500.0f, 0, 10, 0, IntRect(0, 0, 100, 50)), IntRect(0, 0, 112, 64));
    // Negative Creamy adds no margin; the margin is R = 0.5 x 500 x 0.05.
    EXPECT_EQ(lensBlurWorkingRect(500.0f, 50, -40, 0, IntRect(0, 0, 100, 50)).left, -13);
}

TEST(DepthMapStage, HostMaskWidthsAndInversion)
{
    struct Case
    {
        const char* name;
        int bytes;
        double sample; // inside the mask rectangle
        bool invert;
        float inside;
        float outside; // pixels outside the mask rectangle
    };
    const Case cases[] = {
        {"8-bit full", 1, 255, false, 1.0f, 0.0f},
        {"8-bit full inverted", 1, 255, true, 0.0f, 1.0f},
        {"8-bit just above half", 1, 128, false, 1.0f, 0.0f},
        {"16-bit half", 2, 16384, false, 0.0f, 0.0f},
        {"16-bit full scale", 2, 32768, false, 1.0f, 0.0f},
        {"float full scale 1", 4, 1.0, false, 1.0f, 0.0f},
        {"float NaN", 4, std::nan(""), false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        LensBlurRun run(40, 30);
        run.set("BKre", QStringLiteral("0"));
        run.set("BKse", c.invert);
        run.displayMode = fourCharCode("BKpd");
        run.mask =
            std::make_shared<VxImageBuffer>(PixelFormat(PixelFormat::ModelGray, 1), IntRect(10, 5, 30, 25), c.bytes);
        for (int y = 5; y < 25; ++y)
            for (int x = 10; x < 30; ++x) {
                if (c.bytes == 1)
                    *run.mask->samplesAt<unsigned char>(x, y) = (unsigned char)c.sample;
                else if (c.bytes == 2)
                    *run.mask->samplesAt<unsigned short>(x, y) = (unsigned short)c.sample;
                else
                    *run.mask->samplesAt<float>(x, y) = float(c.sample);
            }
        const auto planes = run.run(3);
        EXPECT_EQ(*planes[0]->pixelPtr(20, 15), c.inside) << c.name;
        EXPECT_EQ(*planes[0]->pixelPtr(2, 2), c.outside) << c.name;
    }
}

TEST(DepthMapStage, LaterBlocksReuseTheFirstBlocksMap)
{
    LensBlurRun run(60, 40);
    LumetraRenderPipeline pipeline;
    pipeline.depthMap = std::make_shared<SingleChannelImage<float>>(run.image);
    DummyAbortTester abort;
    RenderContext ctx;
    ctx.imageRect = run.image;
    ctx.workRect = run.image;
    ctx.input = run.source;
    ctx.params = &run.params;
    ctx.abortTester = &abort;
    GenerateDepthMapRenderStage stage(&pipeline);
    auto first = stage.createTasks(4, &ctx);
    EXPECT_EQ(first.size(), 4u);
    for (auto& t : first)
        t->run();
    const auto map = pipeline.depthMap;
    // The setup makes a new map for every block; the stage puts the
    // computed one back without running again.
    pipeline.depthMap = std::make_shared<SingleChannelImage<float>>(run.image);
    ctx.blockIndex = 1;
    EXPECT_TRUE(stage.createTasks(4, &ctx).empty());
    EXPECT_EQ(pipeline.depthMap, map);
    // A new render (block 0) computes afresh.
    ctx.blockIndex = 0;
    EXPECT_EQ(stage.createTasks(4, &ctx).size(), 4u);
}
