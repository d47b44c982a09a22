/*
 * Exercises the basic adjustment pass as a whole: when it leaves an image alone, what progress it
 * reports, how it cancels, how it clamps document values and whether tiles join. A test sets
 * parameters on a ContextFixture, builds a synthetic float picture and runs the pass in place,
 * then compares the pixels with a copy taken beforehand or checks a property of the result.
 * Settings are read from the parameters at the start of a run, so sliders have to be set before
 * it. Bit-exact comparison is used where a step must be skipped, and small tolerances where
 * arithmetic is expected.
 */
#include "PassTestSupport.h"

#include "render/passes/BasicAdjustments.h"
#include "render/passes/Clarity.h"
#include "render/passes/ClarityStats.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/passes/GlobalStatsRenderStage.h"
#include "base/core/RenderException.h"

#include <gtest/gtest.h>

#include <limits>

using namespace passtest;

namespace {

// QVariant keeps a value's own type, so one table can hold integers, doubles, NaN and infinities.
struct Slider
{
    const char* key;
    QVariant value;
};

std::shared_ptr<VxImageBuffer> picture(const IntRect& r, bool alpha = false)
{
    auto img = makeImage(r, alpha);
    fillPicture(*img, r.width(), r.height());
    return img;
}

// Uses default statistics, so results do not depend on a prior measuring pass over the image.
void run(ContextFixture& f, VxImageBuffer& img, RecordingSink& sink)
{
    applyBasicAdjustments(BasicAdjustmentSettings::fromParams(f.params), ImageStatistics(), f.context, sink, img);
}

// Rebuilds the key as a five-char array with its terminator, the same shape as the four-letter
// literals passed to fourCharCode elsewhere. The key must have at least four characters.
void setKey(ContextFixture& f, const char* key, const QVariant& v)
{
    char k[5] = {key[0], key[1], key[2], key[3], 0};
    f.params.setValue(fourCharCode(k), v);
}

} // namespace

TEST(BasicAdjustments, GatingLeavesTheImageBitForBit)
{
    const IntRect r(0, 0, 40, 30);
    {
        ContextFixture f(r);
        auto img = picture(r, true);
        auto before = copyOf(*img);
        RecordingSink sink;
        run(f, *img, sink);
        EXPECT_TRUE(bitIdentical(*img, *before));
        // A pass with nothing to do still reports completion, as a single 1.0.
        EXPECT_EQ(sink.values, std::vector<double>{1.0});
    }
    {
        ContextFixture f(r);
        // This switch overrides the sliders below it, each of which would change pixels if it were
        // on.
        f.set("BScn", false);
        f.set("CFcl", 50);
        f.set("CFex", 1.5);
        f.set("BAsa", 40);
        auto img = picture(r);
        auto before = copyOf(*img);
        RecordingSink sink;
        run(f, *img, sink);
        EXPECT_TRUE(bitIdentical(*img, *before));
        EXPECT_EQ(sink.values, std::vector<double>{1.0});
    }
    {
        // White and Black take part in no rendering.
        ContextFixture f(r);
        f.set("CFbw", 80);
        f.set("CFbb", -60);
        auto img = picture(r);
        auto before = copyOf(*img);
        RecordingSink sink;
        run(f, *img, sink);
        EXPECT_TRUE(bitIdentical(*img, *before));
    }
}

TEST(BasicAdjustments, ProgressOfAClarityOnlyRender)
{
    const IntRect r(0, 0, 24, 16);
    ContextFixture f(r);
    f.set("CFcl", 40);
    auto img = picture(r);
    RecordingSink sink;
    run(f, *img, sink);
    // The values are compared exactly and in order, so a changed, added or dropped progress step
    // shows up here.
    EXPECT_EQ(sink.values, (std::vector<double>{0.0, 0.2, 0.4, 0.8, 1.0}));
}

TEST(BasicAdjustments, CancellationAtTheChecks)
{
    const IntRect r(0, 0, 24, 16);
    ContextFixture f(r);
    f.set("CFcl", 40);
    f.set("BAsa", 40);
    CountingAbortTester abort;
    abort.abortAfter = 2;
    // The context holds a plain pointer to this local, which therefore has to outlive the run.
    f.context.abortTester = &abort;
    auto img = picture(r);
    RecordingSink sink;
    EXPECT_THROW(run(f, *img, sink), RenderAbortException);
    // The exception comes after 0.4 was reported and before the 0.8 step, so the pass stops midway
    // instead of finishing first.
    EXPECT_EQ(sink.values.back(), 0.4);
}

TEST(BasicAdjustments, AlphaIsNeverTouched)
{
    const IntRect r(0, 0, 24, 16);
    ContextFixture f(r);
    // Turns on the steps together, so one run shows that none of them writes the fourth channel.
    // The comparison is exact because alpha should not be recomputed at all.
    for (const Slider& s : {Slider{"CFcl", 60}, Slider{"CFcs", 50}, Slider{"CFch", -40}, Slider{"CFbc", 30},
                            Slider{"CFex", 0.7}, Slider{"CFvb", 50}, Slider{"BAsa", 30}})
        setKey(f, s.key, s.value);
    auto img = picture(r, true);
    RecordingSink sink;
    run(f, *img, sink);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ASSERT_EQ(img->samplesAt<float>(x, y)[3], 0.5f);
}

// Greys stay grey through every tonal step (each step alone, then all).
TEST(BasicAdjustments, GreysStayGreyThroughEveryStep)
{
    const Slider steps[] = {{"CFcl", 70},  {"CFcl", -70}, {"CFcs", 60},  {"CFcs", -60}, {"CFch", 60},
                            {"CFch", -60}, {"CFbc", 80},  {"CFbc", -80}, {"CFex", 1.3}, {"CFex", -2.2},
                            {"CFvb", 90},  {"CFvb", -90}, {"BAsa", 80},  {"BAsa", -50}};
    const IntRect r(0, 0, 16, 8);
    // 128 different greys from 0 to 127/128, one per pixel. The divisor is a power of two, so the
    // inputs are exact floats.
    auto greys = [&](VxImageBuffer& img) {
        fill(img, [](int x, int y, float* p) { p[0] = p[1] = p[2] = (x + 16 * y) / 128.0f; });
    };
    // A failed ASSERT leaves just this lambda, so the remaining steps are still tried. The
    // channels must be exactly equal: even a rounding difference between them would count as a
    // tint.
    auto check = [&](ContextFixture& f, const std::string& what) {
        auto img = makeImage(r);
        greys(*img);
        RecordingSink sink;
        run(f, *img, sink);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const float* p = px(*img, x, y);
                ASSERT_EQ(p[0], p[1]) << what << " at " << x << "," << y;
                ASSERT_EQ(p[1], p[2]) << what << " at " << x << "," << y;
            }
    };
    for (const Slider& s : steps) {
        ContextFixture f(r);
        setKey(f, s.key, s.value);
        check(f, s.key);
    }
    ContextFixture all(r);
    // A key listed twice keeps its later value, so the combined run uses the negative setting of
    // each pair.
    for (const Slider& s : steps)
        setKey(all, s.key, s.value);
    check(all, "all");
}

// Out-of-range and non-numeric values from a document never make NaN.
TEST(BasicAdjustments, DocumentValuesAreClamped)
{
    const IntRect r(0, 0, 24, 16);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ContextFixture f(r);
    // Covers three kinds of bad input: finite values beyond the slider, infinities and NaN.
    for (const Slider& s : {Slider{"CFcl", 100000}, Slider{"CFcs", -5000}, Slider{"CFch", 999}, Slider{"CFbc", -9999},
                            Slider{"CFex", inf}, Slider{"CFvb", 100000}, Slider{"BAsa", -100000}, Slider{"CCf1", -50},
                            Slider{"CCf2", 100000}, Slider{"CCf3", nan}, Slider{"CCf4", -inf}, Slider{"CCf5", 1 << 30},
                            Slider{"CCf6", -(1 << 30)}})
        setKey(f, s.key, s.value);
    const BasicAdjustmentSettings s = BasicAdjustmentSettings::fromParams(f.params);
    EXPECT_EQ(s.clarity, 100.0f);
    EXPECT_EQ(s.shadows, -100.0f);
    // Infinity counts as unreadable and becomes 0, the neutral value; it is not held at the
    // slider's end. A finite 30 further down is held at 3.
    EXPECT_EQ(s.exposure, 0.0f);
    EXPECT_EQ(s.clarityFormula[1], 200.0f);
    EXPECT_EQ(s.clarityFormula[2], 0.0f);
    auto img = picture(r);
    RecordingSink sink;
    run(f, *img, sink);
    EXPECT_TRUE(allFinite(*img));
    // Exposure far beyond the slider acts as its end.
    ContextFixture g(r);
    g.set("CFex", 30.0);
    EXPECT_EQ(BasicAdjustmentSettings::fromParams(g.params).exposure, 3.0f);
}

TEST(BasicAdjustments, BasicSaturationEnds)
{
    const IntRect r(0, 0, 8, 8);
    ContextFixture f(r);
    f.set("BAsa", -100);
    auto img = picture(r);
    auto before = copyOf(*img);
    RecordingSink sink;
    run(f, *img, sink);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float* p = px(*img, x, y);
            const float* q = px(*before, x, y);
            // Full desaturation gives the plain mean of the three channels, not a luma-weighted
            // one.
            const float m = (q[0] + q[1] + q[2]) / 3.0f;
            EXPECT_NEAR(p[0], m, 1e-6f);
            EXPECT_NEAR(p[2], m, 1e-6f);
        }
    ContextFixture g(r);
    g.set("BAsa", 100);
    auto img2 = picture(r);
    run(g, *img2, sink);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) {
                // At the other end the stretched channels must still land within 0..1.
                EXPECT_GE(px(*img2, x, y)[c], 0.0f);
                EXPECT_LE(px(*img2, x, y)[c], 1.0f);
            }
}

TEST(BasicAdjustments, ReadsTheAggregatedStatistics)
{
    const IntRect r(0, 0, 16, 16);
    ContextFixture f(r);
    f.set("CFbc", 100);
    const BasicAdjustmentSettings settings = BasicAdjustmentSettings::fromParams(f.params);
    // Without records the defaults apply; with records their pivot does.
    BasicAdjustmentInputs inputs;
    // Aggregating no records has to equal a default ImageStatistics, which is what run() passes,
    // hence the exact comparison.
    inputs.statistics = aggregateImageStatistics({});
    auto a = picture(r);
    auto b = picture(r);
    RecordingSink sink;
    applyBasicAdjustments(settings, inputs, f.context, sink, *a);
    run(f, *b, sink);
    EXPECT_TRUE(bitIdentical(*a, *b));

    ClarityStats dark;
    // A sum of 10 over 100 samples is a mean of 0.1 per channel, a dark picture. That moves the
    // contrast pivot, so the same slider gives different pixels.
    dark.sumRed = dark.sumGreen = dark.sumBlue = 10.0f;
    dark.sampleCount = 100;
    inputs.statistics = aggregateImageStatistics({dark});
    auto c = picture(r);
    applyBasicAdjustments(settings, inputs, f.context, sink, *c);
    EXPECT_FALSE(bitIdentical(*a, *c));
}

// Every step of the pass gives the same pixels tile by tile (clarity within
// a small tolerance, with its margin).
TEST(BasicAdjustments, SixteenTilesMatchOneTile)
{
    const IntRect r(0, 0, 200, 150);
    const Slider steps[] = {{"CFcs", 60},  {"CFch", -60},  {"CFch", 50}, {"CFcs", -50}, {"CFbc", 70}, {"CFbc", -70},
                            {"CFex", 1.4}, {"CFex", -1.2}, {"CFvb", 80}, {"CFvb", -80}, {"BAsa", 60}, {"CFcl", 80}};
    for (const Slider& s : steps) {
        ContextFixture f(r, 2.0);
        setKey(f, s.key, s.value);
        const BasicAdjustmentSettings settings = BasicAdjustmentSettings::fromParams(f.params);
        // Clarity is the step that looks at neighbouring pixels. With clarity at 0 the margin is 0
        // and tiles are rendered without overlap.
        const int margin = clarityMargin(settings.clarityFormula[0], settings.clarityFormula[1], settings.clarity,
                                         f.context.requestRect, f.context.scale);
        auto fillFn = [&](VxImageBuffer& img) { fillPicture(img, r.width(), r.height()); };
        auto pass = [&](VxImageBuffer& img) {
            RecordingSink sink;
            applyBasicAdjustments(settings, ImageStatistics(), f.context, sink, img);
        };
        auto whole = renderTiled(r, 1, 0, fillFn, pass);
        auto tiled = renderTiled(r, 16, margin, fillFn, pass);
        // Steps that work pixel by pixel must match exactly. Clarity gets a small allowance
        // because its smoothing is cut off at the tile margin.
        const float tolerance = settings.clarity != 0.0f ? 1.0f / 1024.0f : 0.0f;
        EXPECT_LE(maxDifference(*whole, *tiled, r), tolerance) << s.key;
        // Guards against a slider that has no effect, for which tiles would agree trivially.
        EXPECT_GT(maxDifference(*whole, *untouched(r, fillFn), r), 0.02f) << s.key << " changed nothing";
    }
}
