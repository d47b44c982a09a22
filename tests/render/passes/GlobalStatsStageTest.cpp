/*
 * Tests how colour and detail statistics are gathered for horizontal bands of an image, first
 * through the render stage and then through the gathering functions called directly. runStage
 * creates and runs the stage's tasks and reads the records back from the pipeline, which keeps
 * them between runs within one test. The detail tests cut a band out of a larger generated image
 * and compare the RMS gathered from its integer samples with measureDetailRms on a float copy, bit
 * for bit. Fixed seeds and pinned bit patterns keep inputs and results repeatable.
 */
#include "PassTestSupport.h"

#include "render/passes/GlobalStatsRenderStage.h"
#include "render/film/LookSettings.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "base/core/RenderException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

using namespace passtest;

namespace {

struct Fixture8
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Handles one byte per sample and three samples per pixel. A file that cannot be opened leaves
// width and height at 0 and pixels empty, so the caller's check of the width is what catches a
// missing fixture.
Fixture8 readPpm(const std::string& path)
{
    Fixture8 f;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> f.width >> f.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
    // general would also swallow leading pixel bytes of value 10 or 32.
    in.get();
    f.pixels.resize(size_t(f.width) * size_t(f.height) * 3);
    in.read(reinterpret_cast<char*>(f.pixels.data()), std::streamsize(f.pixels.size()));
    return f;
}

// Runs the tasks one after another on the calling thread. The records are returned as a copy, so a
// test can hold one result while a later run gathers again. When the pipeline has no records the
// result is empty, and a caller's at(0) then throws and fails the test.
std::vector<ClarityStats> runStage(LumetraRenderPipeline& pipeline, GlobalStatsRenderStage& stage, RenderContext& ctx,
                                   int tiles, size_t* taskCount = nullptr)
{
    auto tasks = stage.createTasks(tiles, &ctx);
    if (taskCount)
        *taskCount = tasks.size();
    for (auto& t : tasks)
        t->run();
    const auto* records = findStatsTileRecords(pipeline);
    return records ? *records : std::vector<ClarityStats>();
}

// The order is that of the columns in stats_expected.txt, so a field added or moved here needs the
// same change there. Index 14 is detailRms, which the table test gives its own tolerance, and
// index 17 is the sample count.
std::vector<float> fieldsOf(const ClarityStats& r)
{
    return {r.sumRed,          r.sumGreen,          r.sumBlue,      r.sumRedSquared,
            r.sumGreenSquared, r.sumBlueSquared,    r.brightSumRed, r.brightSumGreen,
            r.brightSumBlue,   r.brightCount,       r.darkSumRed,   r.darkSumGreen,
            r.darkSumBlue,     r.darkCount,         r.detailRms,    r.highlightFraction,
            r.shadowFraction,  float(r.sampleCount)};
}

// A whole-image 8- or 16-bit input of given pixels, with a stage and context.
struct StageFixture
{
    // The context points at this object's own abort tester and the stage at its own pipeline, so a
    // fixture must stay where it was built and not be copied.
    StageFixture(const IntRect& work, int bytesPerSample, int channels = 3)
        : format(channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB, channels, false, 2.2f, 0,
                 PixelFormat::SpaceSRGB, 1, 1)
        , stage(&pipeline)
    {
        buffer = std::make_shared<VxImageBuffer>(format, work, bytesPerSample);
        ctx.workRect = work;
        ctx.input = buffer;
        ctx.abortTester = &abort;
    }
    // T has to match the bytes per sample given to the constructor: uint8_t for 1, uint16_t for 2.
    // Samples are written from index 0, which suits the formats built here because they carry no
    // alpha.
    template <typename T>
    void setGrey(int x, int y, T v)
    {
        T* p = buffer->samplesAt<T>(x, y);
        for (int c = 0; c < format.channels; ++c)
            p[c] = v;
    }

    PixelFormat format;
    // Declared before the stage because the stage's constructor takes its address; members are
    // built in this order and destroyed in reverse.
    LumetraRenderPipeline pipeline;
    GlobalStatsRenderStage stage;
    std::shared_ptr<VxImageBuffer> buffer;
    DummyAbortTester abort;
    RenderContext ctx;
};

} // namespace

TEST(GlobalStats, EightBitFixtureMatchesTheIndependentTable)
{
    const Fixture8 fx = readPpm(std::string(LUMETRA_TEST_DATA_DIR) + "/stats_fixture.ppm");
    ASSERT_EQ(fx.width, 64);
    std::ifstream expectedFile(std::string(LUMETRA_TEST_DATA_DIR) + "/stats_expected.txt");
    std::vector<std::vector<double>> expected;
    // One line holds one band's fields. A blank line would add an empty row and fail the size
    // check below.
    for (std::string line; std::getline(expectedFile, line);) {
        std::istringstream ls(line);
        std::vector<double> v;
        for (double d; ls >> d;)
            v.push_back(d);
        expected.push_back(v);
    }
    ASSERT_EQ(expected.size(), 3u);

    StageFixture f(IntRect(0, 0, fx.width, fx.height), 1);
    // Rows are copied singly through pixelAddress, so the test does not depend on how far apart
    // the buffer places them.
    for (int y = 0; y < fx.height; ++y)
        std::memcpy(f.buffer->pixelAddress(0, y), &fx.pixels[size_t(y) * fx.width * 3], size_t(fx.width) * 3);
    const std::vector<ClarityStats> records = runStage(f.pipeline, f.stage, f.ctx, 3);
    ASSERT_EQ(records.size(), 3u);
    for (size_t band = 0; band < 3; ++band) {
        const std::vector<float> got = fieldsOf(records[band]);
        for (size_t i = 0; i < 18; ++i) {
            // The sums get a relative tolerance of 1e-5 with an absolute floor of 1e-5: an
            // expected 250 may be off by 0.0025, an expected 0.1 by 0.00001. The detail RMS is
            // allowed 2e-4.
            const double tolerance = i == 14 ? 2e-4 : 1e-5 * std::max(1.0, std::fabs(expected[band][i]));
            EXPECT_NEAR(got[i], expected[band][i], tolerance) << "band " << band << " field " << i;
        }
    }
}

TEST(GlobalStats, Thresholds)
{
    // The values sit on both sides of the limits 0.5, 0.8 and 0.2. With 8 bits, 128/255 = 0.502 is
    // bright and 127/255 = 0.498 is dark, 204/255 is exactly 0.8 and still a highlight, and 51/255
    // is exactly 0.2 and still a shadow. With 16 bits full scale is 32768, so 26215 (0.80002) is a
    // highlight and 26214 (0.79999) is not, while 6553 (0.19998) is a shadow and 6554 (0.20001) is
    // not.
    struct Case
    {
        int bytes;
        int value;
        bool bright, highlight, shadow;
    } cases[] = {
        {1, 128, true, false, false},    {1, 127, false, false, false},  {1, 204, true, true, false},
        {1, 51, false, false, true},     {1, 52, false, false, false},   {2, 16384, true, false, false},
        {2, 16383, false, false, false}, {2, 26215, true, true, false},  {2, 26214, true, false, false},
        {2, 6553, false, false, true},   {2, 6554, false, false, false},
    };
    for (const Case& c : cases) {
        StageFixture f(IntRect(0, 0, 1, 1), c.bytes);
        if (c.bytes == 1)
            f.setGrey<uint8_t>(0, 0, uint8_t(c.value));
        else
            f.setGrey<uint16_t>(0, 0, uint16_t(c.value));
        const ClarityStats r = runStage(f.pipeline, f.stage, f.ctx, 1).at(0);
        EXPECT_EQ(r.brightCount, c.bright ? 1.0f : 0.0f) << c.value;
        // A sample that is not bright counts as dark, so with one pixel the two counts add up to
        // 1.
        EXPECT_EQ(r.darkCount, c.bright ? 0.0f : 1.0f) << c.value;
        EXPECT_EQ(r.highlightFraction, c.highlight ? 1.0f : 0.0f) << c.value;
        EXPECT_EQ(r.shadowFraction, c.shadow ? 1.0f : 0.0f) << c.value;
        EXPECT_EQ(r.sampleCount, 1);
        EXPECT_FLOAT_EQ(r.sumRed, float(c.value) / (c.bytes == 1 ? 255.0f : 32768.0f));
    }
}

TEST(GlobalStats, SamplingStep)
{
    // The step widens for large images, and an empty rectangle still gets 10 rather than 0.
    EXPECT_EQ(globalStatsStep(IntRect(0, 0, 600, 300)), 10);
    EXPECT_EQ(globalStatsStep(IntRect(0, 0, 5000, 3000)), 80);
    EXPECT_EQ(globalStatsStep(IntRect()), 10);
    // A band narrower than the step samples its left column once per row.
    StageFixture f(IntRect(0, 0, 5, 25), 1);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 5; ++x)
            f.setGrey<uint8_t>(x, y, 100);
    EXPECT_EQ(runStage(f.pipeline, f.stage, f.ctx, 1).at(0).sampleCount, 3); // rows 0, 10, 20
}

TEST(GlobalStats, EmptyBandsFloatInputAndGrey)
{
    {
        // Three rows cannot fill five bands: the first four stay empty but must still have
        // records. The last yields one sample, since both its 8 columns and its rows are fewer
        // than the step of 10.
        StageFixture f(IntRect(0, 0, 8, 3), 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x)
                f.setGrey<uint8_t>(x, y, 200);
        const auto records = runStage(f.pipeline, f.stage, f.ctx, 5);
        ASSERT_EQ(records.size(), 5u);
        for (size_t i = 0; i + 1 < records.size(); ++i)
            EXPECT_EQ(records[i].sampleCount, 0) << i;
        EXPECT_EQ(records.back().sampleCount, 1);
    }
    {
        // Four bytes per sample means float input, for which the stage gathers nothing, so the
        // records stay at zero.
        StageFixture f(IntRect(0, 0, 4, 4), 4);
        const auto records = runStage(f.pipeline, f.stage, f.ctx, 2);
        for (const auto& r : records) {
            EXPECT_EQ(r.sampleCount, 0);
            EXPECT_EQ(r.sumRed, 0.0f);
        }
    }
    {
        // One grey channel: read as R = G = B, never past the pixel.
        StageFixture f(IntRect(0, 0, 11, 11), 1, 1);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                f.setGrey<uint8_t>(x, y, 51);
        const ClarityStats r = runStage(f.pipeline, f.stage, f.ctx, 1).at(0);
        // Step 10 over 11 columns and 11 rows hits 0 and 10 in both directions, which makes 4
        // samples. Blue then sums to 4 * 51/255 = 0.8 although the image has a single channel.
        EXPECT_EQ(r.sampleCount, 4);
        EXPECT_FLOAT_EQ(r.sumBlue, 4 * 51 / 255.0f);
        EXPECT_EQ(r.shadowFraction, 1.0f);
    }
}

TEST(GlobalStats, GatheredOncePerRender)
{
    StageFixture f(IntRect(0, 0, 40, 40), 1);
    // The largest value is 39 * 6 = 234, so the cast does not wrap and the ramp gives the bands
    // varied content.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            f.setGrey<uint8_t>(x, y, uint8_t(x * 6));
    size_t tasks = 0;
    const auto first = runStage(f.pipeline, f.stage, f.ctx, 4, &tasks);
    EXPECT_EQ(tasks, 4u);
    // A later block of the same render finds the records in place and gets no tasks, yet reading
    // them back must still give the first block's values exactly.
    f.ctx.blockIndex = 1;
    const auto second = runStage(f.pipeline, f.stage, f.ctx, 4, &tasks);
    EXPECT_EQ(tasks, 0u);
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fieldsOf(first[i]), fieldsOf(second[i]));
    // Gathering again, as a new render would, gives the same records.
    f.ctx.blockIndex = 0;
    const auto third = runStage(f.pipeline, f.stage, f.ctx, 4, &tasks);
    EXPECT_EQ(tasks, 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fieldsOf(first[i]), fieldsOf(third[i]));
    // A different band count is gathered anew.
    f.ctx.blockIndex = 2;
    runStage(f.pipeline, f.stage, f.ctx, 2, &tasks);
    EXPECT_EQ(tasks, 2u);
}

TEST(GlobalStats, MeasuresNothingForALookThatDoesNotReadIt)
{
    StageFixture f(IntRect(0, 0, 40, 40), 1);
    f.pipeline.look = std::make_shared<LookSettings>();
    size_t tasks = 0;
    // The order matters: false runs first, while the pipeline has no records yet, so zero tasks
    // can only come from the look's flag and not from reuse.
    for (bool reads : {false, true}) {
        f.pipeline.look->readsStatistics = reads;
        runStage(f.pipeline, f.stage, f.ctx, 4, &tasks);
        EXPECT_EQ(tasks, reads ? 4u : 0u) << reads;
    }
}

TEST(GlobalStats, RequiresTheWholeWorkingImage)
{
    StageFixture f(IntRect(0, 0, 300, 200), 1);
    IntRect rect(10, 10, 50, 50);
    WorkSize size{300, 200};
    // The same rectangle goes in as request and comes out as result. A request of 10..50 must grow
    // to the full 300x200, because statistics of a part would differ from those of the whole.
    f.stage.growRequiredRect(rect, rect, &f.ctx, size, rect);
    EXPECT_EQ(rect, IntRect(0, 0, 300, 200));
    EXPECT_DOUBLE_EQ(f.stage.cost(&f.ctx), 0.02);
}

TEST(GlobalStats, DetailOfAFlatImageIsZero)
{
    auto img = makeImage(IntRect(0, 0, 30, 20));
    fillConstant(*img, 0.4f, 0.4f, 0.4f);
    GlobalStatsSettings s = detailFilterSettings();
    EXPECT_NEAR(measureDetailRms(s, *img), 0.0f, 1e-6f);
    // With no pixels there is nothing to average, and the result must be exactly 0, not the NaN of
    // a division by zero.
    auto empty = makeImage(IntRect());
    EXPECT_EQ(measureDetailRms(s, *empty), 0.0f);
}

TEST(GlobalStats, CancellationStopsATask)
{
    StageFixture f(IntRect(0, 0, 40, 40), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            f.setGrey<uint8_t>(x, y, 90);
    CountingAbortTester abort;
    // The tester answers true from its third call on, so the task is stopped between rows rather
    // than before it has begun.
    abort.abortAfter = 2; // the start check and the first row pass
    f.ctx.abortTester = &abort;
    auto tasks = f.stage.createTasks(1, &f.ctx);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_THROW(tasks.front()->run(), RenderAbortException);
}

namespace {

// An 8- or 16-bit band for the detail measurement, in a chosen layout.
struct DetailBand
{
    int bytes = 1;
    int channels = 3; // colour channels
    bool alpha = false;
    bool alphaFirst = false;
    int width = 1, height = 1;
    int left = 0, top = 0; // the band's origin: a view inside a larger image
    enum Pattern { Noise, Gradient, Edges } pattern = Noise;
    unsigned seed = 1;

    // Full scale for 16 bits is 32768, not 65535, so sample values run from 0 to 32768 inclusive.
    float maxValue() const { return bytes == 1 ? 255.0f : 32768.0f; }
};

// Owns the parent image so the band can be a view at a non-zero origin,
// with pixels beyond its edges that a stray read would pick up.
struct BandImage
{
    std::unique_ptr<VxImageBuffer> parent;
    // Looks into the parent's pixels, so the parent must live as long. Being declared second it is
    // destroyed first, and moving the struct leaves the parent's address unchanged.
    std::unique_ptr<VxImageBuffer> band;
};

// Fills the whole parent, not only the band, so pixels outside the view hold pattern values too.
// The generator is drawn from in pixel order, so changing the size or the origin changes the
// values inside the band as well.
BandImage makeBand(const DetailBand& d)
{
    const PixelFormat format(d.channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB, d.channels, d.alpha,
                             2.2f, 0, PixelFormat::SpaceSRGB, 1, d.alphaFirst ? 0 : 1);
    BandImage b;
    // Leaves three columns to the right and two rows below the band; left and top add the margin
    // on the other two sides.
    const IntRect whole(0, 0, d.left + d.width + 3, d.top + d.height + 2);
    b.parent = std::make_unique<VxImageBuffer>(format, whole, d.bytes);
    // std::mt19937 output is fixed by the standard; distributions are not.
    std::mt19937 random(d.seed);
    const uint32_t top = uint32_t(d.maxValue());
    for (int y = whole.top; y < whole.bottom; ++y)
        for (int x = whole.left; x < whole.right; ++x) {
            const int pixelStep = b.parent->pixelStep;
            for (int c = 0; c < pixelStep; ++c) {
                uint32_t v = 0;
                switch (d.pattern) {
                case DetailBand::Noise: v = random() % (top + 1); break;
                case DetailBand::Gradient:
                    // The factor top / 255 is 1 for 8 bits and 128 for 16. At x = 10, y = 2, c = 1
                    // the bracket gives 370 + 22 + 5 = 397, which becomes 397 % 256 = 141 for 8
                    // bits and 50816 % 32769 = 18047 for 16.
                    v = (uint32_t(x) * 37u + uint32_t(y) * 11u + uint32_t(c) * 5u) * (top / 255u) % (top + 1);
                    break;
                case DetailBand::Edges:
                    // Blocks with sharp steps and a little noise: weights near 0 and 1.
                    v = ((x / 5 + y / 3 + c) % 3) * (top / 3) + random() % 64;
                    break;
                }
                if (d.bytes == 1)
                    b.parent->samplesAt<uint8_t>(x, y)[c] = uint8_t(std::min<uint32_t>(v, 255));
                else
                    b.parent->samplesAt<uint16_t>(x, y)[c] = uint16_t(std::min<uint32_t>(v, 32768));
            }
        }
    b.band = std::make_unique<VxImageBuffer>(*b.parent, IntRect(d.left, d.top, d.left + d.width, d.top + d.height));
    return b;
}

// The float RGB copy measured by measureDetailRms, formed as the work image
// forms it: v / M for 8 bits, v * (1 / M) for 16.
std::shared_ptr<VxImageBuffer> floatCopy(const DetailBand& d, const VxImageBuffer& band)
{
    auto copy = makeImage(band.rect);
    const float M = d.maxValue();
    // Division and multiplication by the inverse are not interchangeable for 255, whose inverse is
    // rounded and can shift the last bit. 32768 is a power of two, so its inverse is exact.
    const float inverse = 1.0f / M;
    const PixelFormat& f = band.format;
    const int c0 = f.colorIndex(0);
    // A grey band repeats its one channel three times. colorIndex also steps over an alpha sample
    // stored first.
    const int c1 = f.channels < 3 ? c0 : f.colorIndex(1);
    const int c2 = f.channels < 3 ? c0 : f.colorIndex(2);
    for (int y = band.rect.top; y < band.rect.bottom; ++y)
        for (int x = band.rect.left; x < band.rect.right; ++x) {
            float* q = copy->samplesAt<float>(x, y);
            const int cs[3] = {c0, c1, c2};
            for (int i = 0; i < 3; ++i) {
                if (d.bytes == 1)
                    q[i] = float(band.samplesAt<uint8_t>(x, y)[cs[i]]) / M;
                else
                    q[i] = float(band.samplesAt<uint16_t>(x, y)[cs[i]]) * inverse;
            }
        }
    return copy;
}

// Calls the gathering function for the sample size directly, without stage or pipeline. Settings
// come by value, so the caller's filter stays untouched.
float gatheredDetail(const DetailBand& d, const VxImageBuffer& band, GlobalStatsSettings settings)
{
    ClarityStats record;
    if (d.bytes == 1)
        gatherImageStatistics8(band, record, 10, settings, nullptr, nullptr);
    else
        gatherImageStatistics16(band, record, 10, settings, nullptr, nullptr);
    return record.detailRms;
}

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ here, and a one-unit
// change in the last place shows.
uint32_t bitsOf(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string describe(const DetailBand& d)
{
    std::ostringstream s;
    s << d.width << "x" << d.height << " at " << d.left << "," << d.top << " bytes " << d.bytes << " channels "
      << d.channels << (d.alpha ? (d.alphaFirst ? " alpha first" : " alpha last") : "") << " pattern " << int(d.pattern)
      << " seed " << d.seed;
    return s.str();
}

} // namespace

// The band route forms grey rows from the 8- or 16-bit samples again where
// it needs them and works rows in groups and four samples at a time; its
// result must be that of the float copy to the bit, whatever the size.
TEST(GlobalStats, BandDetailEqualsTheFloatCopyToTheBit)
{
    // Rows are worked four samples at a time with a scalar tail.
    const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 17, 255, 256, 257, 775};
    const int heights[] = {1, 2, 3, 7, 9};
    struct Layout
    {
        int bytes, channels;
        bool alpha, alphaFirst;
    } layouts[] = {{1, 3, false, false}, {1, 3, true, true},  {2, 3, false, false},
                   {2, 3, true, true},   {2, 3, true, false}, {1, 1, false, false}};
    // The last has no table at all: no step has a weight.
    std::vector<GlobalStatsSettings> filters = {detailFilterSettings(), GlobalStatsSettings(1.5f, 0.05f),
                                                detailFilterSettings()};
    // Size and table are cleared together so that the two stay consistent.
    filters.back().tableSize = 0;
    filters.back().expTable.clear();
    unsigned seed = 1;
    // 6 layouts, 13 widths, 5 heights and 3 patterns make 1170 bands, each measured with 3
    // filters. The seed also picks the origin: seed 1 puts the band at 5,1 and seed 6 at 0,0.
    for (const Layout& l : layouts)
        for (int w : widths)
            for (int h : heights)
                for (int pattern = 0; pattern < 3; ++pattern) {
                    DetailBand d;
                    d.bytes = l.bytes;
                    d.channels = l.channels;
                    d.alpha = l.alpha;
                    d.alphaFirst = l.alphaFirst;
                    d.width = w;
                    d.height = h;
                    d.left = (seed % 3) * 5;
                    d.top = seed % 2;
                    d.pattern = DetailBand::Pattern(pattern);
                    d.seed = seed++;
                    const BandImage b = makeBand(d);
                    const auto copy = floatCopy(d, *b.band);
                    for (const GlobalStatsSettings& filter : filters) {
                        GlobalStatsSettings s = filter;
                        const float expected = measureDetailRms(s, *copy);
                        const float got = gatheredDetail(d, *b.band, filter);
                        // Two equal NaN patterns would pass the bit comparison, so a finite value
                        // is required first.
                        ASSERT_TRUE(std::isfinite(expected)) << describe(d);
                        ASSERT_EQ(bitsOf(got), bitsOf(expected))
                            << describe(d) << " sigma " << filter.spatialSigma << ": " << got << " vs " << expected;
                    }
                }
}

// Values of the band route, pinned so that a change to the shared smoothing
// cannot move both sides of the comparison above together.
TEST(GlobalStats, BandDetailKeepsItsValues)
{
    struct Case
    {
        DetailBand band;
        uint32_t bits;
    };
    // The flag sets alpha and its position together: these bands have either no alpha or alpha
    // first.
    auto band = [](int bytes, bool alphaFirst, int w, int h, DetailBand::Pattern p, unsigned seed) {
        DetailBand d;
        d.bytes = bytes;
        d.alpha = alphaFirst;
        d.alphaFirst = alphaFirst;
        d.width = w;
        d.height = h;
        d.left = 3;
        d.top = 1;
        d.pattern = p;
        d.seed = seed;
        return d;
    };
    // Each pinned result depends on the pattern, the seed, the origin and the margins in makeBand,
    // so altering any of those changes the bits without any change in the code under test.
    const Case cases[] = {
        {band(1, false, 1, 7, DetailBand::Noise, 11), 0x3d59a0a7u},
        {band(1, false, 257, 5, DetailBand::Noise, 12), 0x3d89ef04u},
        {band(1, true, 600, 40, DetailBand::Edges, 13), 0x3d861374u},
        {band(2, false, 513, 2, DetailBand::Gradient, 14), 0x3d3b9508u},
        {band(2, true, 300, 1, DetailBand::Noise, 15), 0x3d3d1387u},
        {band(2, false, 1025, 33, DetailBand::Edges, 16), 0x3d96a354u},
    };
    for (const Case& c : cases) {
        const BandImage b = makeBand(c.band);
        const float got = gatheredDetail(c.band, *b.band, detailFilterSettings());
        EXPECT_EQ(bitsOf(got), c.bits) << describe(c.band) << ": " << std::hexfloat << got << " bits 0x" << std::hex
                                       << bitsOf(got);
    }
}

// Several iterations and very long tables keep the copying route.
TEST(GlobalStats, CopyingRouteForSeveralIterations)
{
    DetailBand d;
    d.width = 70;
    d.height = 20;
    d.pattern = DetailBand::Edges;
    const BandImage b = makeBand(d);
    const auto copy = floatCopy(d, *b.band);
    for (int iterations : {2, 3}) {
        GlobalStatsSettings filter = detailFilterSettings();
        filter.iterations = iterations;
        GlobalStatsSettings s = filter;
        EXPECT_EQ(bitsOf(gatheredDetail(d, *b.band, filter)), bitsOf(measureDetailRms(s, *copy))) << iterations;
    }
    // A table of 65535 entries or more.
    GlobalStatsSettings filter = detailFilterSettings();
    filter.tableSize = 70000;
    filter.expTable.resize(size_t(filter.tableSize));
    // Entry j holds exp(-range * j / size): entry 0 is 1 and entry 35000 is exp(-range / 2). The
    // table spans the same range as before, only in finer steps.
    for (int j = 0; j < filter.tableSize; ++j)
        filter.expTable[size_t(j)] = std::exp(-float(j) / float(filter.tableSize) * filter.tableRange);
    GlobalStatsSettings s = filter;
    EXPECT_EQ(bitsOf(gatheredDetail(d, *b.band, filter)), bitsOf(measureDetailRms(s, *copy)));
}
