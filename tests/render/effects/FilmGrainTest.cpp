/*
 * Checks film grain from parameters down to pixels. Parameter sets pass through grainCellSize or
 * GrainSettings::fromParams, and the resulting settings drive applyGrainGray or applyGrainColor on
 * a float image. The settings are built from the request rectangle and scale rather than from the
 * buffer being drawn, so separate tiles can share one grain field. GrainNoise is also tested
 * alone, because seamless tiles rest on its value at a position not depending on where a row
 * starts. Results that must not differ are compared exactly, computed ones within a tolerance.
 */
#include "EffectsTestSupport.h"

#include "render/effects/FilmGrain.h"
#include "render/effects/GrainNoise.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/RenderStage.h"
#include "render/pipeline/RenderStageTask.h"
#include "tests/support/ScopedRestore.h"

#include <gtest/gtest.h>

#include <string>

using namespace fxtest;

TEST(FilmGrain, CellSizeFromFilmFormatAndImageSize)
{
    // The first row works out as 3000 / 36 / 125 * 2.5 = 1.6667. At scale 4 that becomes 0.41667,
    // which is under one pixel, so the cell is held at 1 and the 0.41667 comes back as strength
    // instead. The 1.5 floor must therefore apply before the scale division, or this row would
    // give 1.5. Push 3 enlarges the cell by a factor of 1.4.
    const struct
    {
        int w, h;
        double scale;
        double push;
        float cell;
        float strength;
    } cases[] = {
        {3000, 2000, 1.0, 0.0, 1.6667f, 1.0f},
        {6000, 4000, 1.0, 0.0, 3.3333f, 1.0f},
        {900, 600, 1.0, 0.0, 1.5f, 1.0f},       // 0.5 is raised to the 1.5 floor
        {3000, 2000, 4.0, 0.0, 1.0f, 0.41667f}, // finer than a pixel: weakened
        {3000, 2000, 1.0, 3.0, 1.6667f * 1.4f, 1.0f},
    };
    for (const auto& c : cases) {
        MediaParams p = neutralParams();
        p.setValue(key("BWpu"), c.push);
        // Starts at 0 so that a strength left unwritten by the call would fail the check below.
        float k = 0.0f;
        const float cell = grainCellSize(p, c.scale, IntRect(0, 0, c.w, c.h), k);
        EXPECT_NEAR(cell, c.cell, 1e-3f) << c.w << "x" << c.h << " @" << c.scale;
        EXPECT_NEAR(k, c.strength, 1e-4f) << c.w << "x" << c.h << " @" << c.scale;
    }
    // Film formats and the absolute size.
    MediaParams p = neutralParams();
    float k = 0.0f;
    p.setValue(key("CGff"), fourCharCode("fiF2"));
    // 14000 / 56 = 250 pixels per millimetre, and 250 / 125 * 2.5 gives a cell of 5. The next
    // format reaches the same 5 from 25400 / 101.6.
    EXPECT_NEAR(grainCellSize(p, 1.0, IntRect(0, 0, 14000, 14000), k), 14000.0f / 56 / 125 * 2.5f, 1e-3f);
    p.setValue(key("CGff"), fourCharCode("fiF3"));
    EXPECT_NEAR(grainCellSize(p, 1.0, IntRect(0, 0, 25400, 25400), k), 25400.0f / 101.6f / 125 * 2.5f, 1e-3f);
    // With CGau off the cell comes from CGsa and no longer from the image size: 4.0 at scale 2
    // gives 2.0, even for a 100 pixel image.
    p.setValue(key("CGau"), false);
    p.setValue(key("CGsa"), 4.0);
    EXPECT_FLOAT_EQ(grainCellSize(p, 2.0, IntRect(0, 0, 100, 100), k), 2.0f);
    // A zero scale does not make an infinite cell.
    EXPECT_FLOAT_EQ(grainCellSize(p, 0.0, IntRect(0, 0, 100, 100), k), 4.0f);
}

TEST(FilmGrain, GainAndShapingByRoughness)
{
    // The gains equal 0.3 / 0.7, 0.3 / 1.0 and 0.3 / 1.3, so rougher grain gets less gain. The
    // shaped value of 0.5 moves from 0.2 through 0.5 to 0.8.
    const struct
    {
        float r;
        float gain;
        float shapeHalf;
    } cases[] = {{0.0f, 0.4286f, 0.2f}, {0.5f, 0.3f, 0.5f}, {1.0f, 0.2308f, 0.8f}};
    for (const auto& c : cases) {
        GrainSettings s;
        s.setRoughness(c.r);
        EXPECT_NEAR(s.gain, c.gain, 1e-4f) << c.r;
        EXPECT_NEAR(s.shape(0.5f), c.shapeHalf, 1e-5f) << c.r;
        // Shaping is odd: negative noise mirrors positive noise, and 0 and 1 stay fixed at each
        // roughness tested, so shaping does not shift the zero point or widen the range.
        EXPECT_NEAR(s.shape(-0.5f), -c.shapeHalf, 1e-5f) << c.r;
        EXPECT_NEAR(s.shape(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(s.shape(1.0f), 1.0f, 1e-5f);
    }
    GrainSettings s;
    s.setRoughness(0.5f);
    // At roughness 0.5 the curve returns its input (0.5 gives 0.5), and the flag records that.
    EXPECT_TRUE(s.identityShape);
}

TEST(FilmGrain, ToneWeightsRunThroughTheThreeStrengths)
{
    GrainSettings s;
    s.shadow = 0.25f;
    s.midtone = 0.35f;
    s.highlight = 0.1f;
    EXPECT_FLOAT_EQ(s.toneWeight(0.0f), 0.25f);
    EXPECT_FLOAT_EQ(s.toneWeight(0.5f), 0.35f);
    EXPECT_FLOAT_EQ(s.toneWeight(1.0f), 0.1f);
    // Tones outside 0 to 1 get no grain at all; the end weights do not continue outwards.
    EXPECT_FLOAT_EQ(s.toneWeight(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(s.toneWeight(2.0f), 0.0f);
    // Between two anchors the weight has to lie strictly between them. The exact curve is left
    // open, so only the bounds 0.25 and 0.35 are checked.
    const float q = s.toneWeight(0.25f);
    EXPECT_GT(q, 0.25f);
    EXPECT_LT(q, 0.35f);
}

TEST(FilmGrain, OctaveWeights)
{
    GrainNoise noise(5, 2.0f);
    ASSERT_EQ(noise.octaveCount(), 5);
    // Each weight is half the one before it, to within rounding.
    const float expected[5] = {0.6865f, 0.3432f, 0.1716f, 0.0858f, 0.0429f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(noise.octaveWeight(k), expected[k], 1e-4f);
    // A persistence of 0.2 drops the octaves whose weight falls below 0.03.
    noise.initialise(2.0f, 2.0f, 1.0f, 5, 0.2f, 1.0f, 0);
    EXPECT_EQ(noise.octaveCount(), 3);
    // The last argument caps the octave count: 2 cuts the three that the threshold would keep,
    // while 0 above sets no cap.
    noise.initialise(2.0f, 2.0f, 1.0f, 5, 0.2f, 1.0f, 2);
    EXPECT_EQ(noise.octaveCount(), 2);
}

TEST(FilmGrain, NoiseDependsOnlyOnSeedCellAndPosition)
{
    GrainNoise a(42, 1.7f);
    GrainNoise b(42, 1.7f);
    std::vector<float> row(64), part(16);
    a.evaluateRow(100, 37, row.data(), 64);
    // Starts 48 pixels further right on the same row, so part[i] must equal row[48 + i]. Equality
    // is exact because a tile starting at any column has to reproduce its neighbour's grain.
    b.evaluateRow(148, 37, part.data(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(row[size_t(48 + i)], part[size_t(i)]);
    for (float v : row)
        EXPECT_LE(std::fabs(v), 1.0f);
    // The first of the three rows is the single row; the other two differ.
    std::vector<float> m1(64), m2(64), m3(64);
    a.evaluateRow3(100, 37, m1.data(), m2.data(), m3.data(), 64);
    EXPECT_EQ(m1, row);
    EXPECT_NE(m2, row);
    EXPECT_NE(m3, m2);
}

TEST(FilmGrain, ZeroStrengthLeavesTheImage)
{
    Context c(80, 60);
    auto img = floatImage(c.ctx.workRect, 3);
    fillPicture(*img);
    auto before = copyOf(*img, img->rect);
    RecordingSink sink;
    // Both passes run on the same image before the single comparison, so a change made by either
    // one shows up.
    applyGrainColor(GrainSettings::fromParams(*c.ctx.params, c.ctx.scale, c.ctx.requestRect, 0), c.ctx, sink, *img);
    applyGrainGray(GrainSettings::fromParams(*c.ctx.params, c.ctx.scale, c.ctx.requestRect, 0), c.ctx, sink, *img);
    EXPECT_TRUE(sameBytes(*img, *before));
}

namespace {

// Gives the three tone ranges different non-zero strengths, so grain reaches dark, middle and
// bright pixels alike. CGgo is set away from the middle of its range, so that the tests do not run
// on the identity shape.
Context grainyContext(int w, int h)
{
    Context c(w, h);
    c.set("CGst", 100.0);
    c.set("CGsh", 60.0);
    c.set("CGmi", 80.0);
    c.set("CGhi", 40.0);
    c.set("CGgc", 70);
    c.set("CGgo", 80);
    return c;
}

} // namespace

TEST(FilmGrain, SeededAndRepeatable)
{
    // Each call builds a fresh context and the same picture, so two results can differ only
    // through the seeds passed in.
    auto render = [](int rnds, int pipelineSeed) {
        Context c = grainyContext(90, 70);
        c.set("RndS", rnds);
        auto img = floatImage(c.ctx.workRect, 1);
        fillPicture(*img);
        const GrainSettings s = GrainSettings::fromParams(c.params, c.ctx.scale, c.ctx.requestRect, pipelineSeed);
        RecordingSink sink;
        applyGrainGray(s, c.ctx, sink, *img);
        return img;
    };
    EXPECT_TRUE(sameBytes(*render(1, 500), *render(1, 500)));
    EXPECT_FALSE(sameBytes(*render(1, 500), *render(2, 500)));
    // RndS and the pipeline seed add.
    EXPECT_TRUE(sameBytes(*render(3, 500), *render(1, 502)));
}

TEST(FilmGrain, GreyAndColourTilesJoinWithoutSeams)
{
    Context c = grainyContext(211, 157);
    for (int channels : {1, 3}) {
        auto img = floatImage(c.ctx.workRect, channels, channels == 3);
        fillPicture(*img);
        // Some pure greys so the colour grain draws random hues.
        for (int y = 0; y < 157; y += 3)
            for (int x = 0; x < 211; ++x)
                for (int s = 0; s < std::min(3, channels); ++s)
                    at(*img, x, y, s) = 0.45f;
        // Taken once from the whole request rectangle and shared by all tiles. Settings derived
        // from each tile's own size could change the cell size from tile to tile.
        const GrainSettings s = GrainSettings::fromParams(c.params, 1.0, c.ctx.requestRect, 123);
        RecordingSink sink;
        EXPECT_TRUE(tilingIsSeamless(*img, 16, [&](VxImageBuffer& b) {
            if (channels == 1)
                applyGrainGray(s, c.ctx, sink, b);
            else
                applyGrainColor(s, c.ctx, sink, b);
        })) << channels;
    }
}

TEST(FilmGrain, ValuesStayInRangeAndGreyPixelsTakeHuesOnlyWithColourVariation)
{
    for (int variation : {0, 100}) {
        Context c = grainyContext(64, 64);
        c.set("CGgc", variation);
        auto img = floatImage(c.ctx.workRect, 3);
        // Columns 0 to 31 are mid grey, 32 to 47 lie above the range and 48 to 63 below it.
        // Out-of-range input must come out within 0 to 1 as well.
        fill(*img, [](int x, int, int) { return x < 32 ? 0.5f : (x < 48 ? 1.3f : -0.2f); });
        RecordingSink sink;
        applyGrainColor(GrainSettings::fromParams(*c.ctx.params, c.ctx.scale, c.ctx.requestRect, 0), c.ctx, sink, *img);
        bool someColour = false;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const float r = at(*img, x, y, 0), g = at(*img, x, y, 1), b = at(*img, x, y, 2);
                for (float v : {r, g, b}) {
                    ASSERT_GE(v, 0.0f);
                    ASSERT_LE(v, 1.0f);
                }
                // Gathered over the whole image, since a single pixel may draw almost no hue. With
                // variation 0 not one pixel may show a channel difference above 1e-4.
                someColour |= std::fabs(r - g) > 1e-4f || std::fabs(g - b) > 1e-4f;
            }
        }
        EXPECT_EQ(someColour, variation != 0) << variation;
        ASSERT_FALSE(sink.values.empty());
    }
}

TEST(FilmGrain, ValuesBeyondTheSlidersActAsTheSlidersEnds)
{
    // A document or a plug-in record may carry any finite double: one beyond
    // float became infinite in the pass and blacked out the picture.
    const struct
    {
        char key[5];
        double hostile;
        double end;
        double push;
    } cases[] = {
        {"CGst", 1e300, 200.0, 0.0},
        {"CGst", -1e300, 0.0, 0.0},
        {"CGsh", 1e300, 100.0, 0.0},
        {"CGmi", 1e39, 100.0, 0.0},
        {"BWpu", 1e300, 3.0, 0.0},
        {"CGsr", 1e300, 5.0, 0.0},
        {"CGsr", -1e300, 0.2, 0.0},
        {"CGsa", 1e300, 15.0, 0.0},
        {"CGsa", 0.5, 1.0, 0.0},
        // Push roughens the grain from the roughness slider's end, not from
        // a document's value below it.
        {"CGgo", -1000, 0, 3.0},
        {"CGgo", 1000, 100, 0.0},
        {"CGgc", 1000, 100, 0.0},
        {"CGgc", -1000, 0, 0.0},
    };
    const IntRect rect(0, 0, 3000, 2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        MediaParams hostile = neutralParams();
        MediaParams end = neutralParams();
        for (MediaParams* p : {&hostile, &end}) {
            p->setValue(key("CGst"), 50.0);
            p->setValue(key("BWpu"), c.push);
            // CGsa is read only while CGau is off, so its rows switch CGau off; otherwise they
            // would compare two results that ignore the value.
            p->setValue(key("CGau"), c.key != std::string("CGsa"));
        }
        // Written after the shared values so that the row's own key wins, as for CGst, which was
        // just set to 50. That 50 keeps the strengths from being zero on both sides in the other
        // rows.
        hostile.setValue(key(c.key), c.hostile);
        end.setValue(key(c.key), c.end);
        const GrainSettings a = GrainSettings::fromParams(hostile, 1.0, rect, 0);
        const GrainSettings b = GrainSettings::fromParams(end, 1.0, rect, 0);
        EXPECT_TRUE(std::isfinite(a.shadow) && std::isfinite(a.midtone) && std::isfinite(a.highlight));
        // Exact equality: a value past the end must be limited before any arithmetic, leaving the
        // same settings as the end value itself.
        EXPECT_EQ(a.shadow, b.shadow);
        EXPECT_EQ(a.midtone, b.midtone);
        EXPECT_EQ(a.highlight, b.highlight);
        EXPECT_EQ(a.cellSize, b.cellSize);
        EXPECT_EQ(a.roughness, b.roughness);
        EXPECT_EQ(a.colorVariation, b.colorVariation);
    }
}
