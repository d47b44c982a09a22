#include "PassTestSupport.h"

#include "render/passes/GlobalStatsRenderStage.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "base/core/RenderException.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace passtest;

namespace {

struct Fixture8
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Fixture8 readPpm(const std::string& path)
{
    Fixture8 f;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> f.width >> f.height >> maxValue;
    in.get();
    f.pixels.resize(size_t(f.width) * size_t(f.height) * 3);
    in.read(reinterpret_cast<char*>(f.pixels.data()), std::streamsize(f.pixels.size()));
    return f;
}

std::vector<ClarityStats> runStage(LumetraRenderPipeline& pipeline, GlobalStatsRenderStage& stage,
                                   RenderContext& ctx, int tiles, size_t* taskCount = nullptr)
{
    auto tasks = stage.createTasks(tiles, &ctx);
    if (taskCount)
        *taskCount = tasks.size();
    for (auto& t : tasks)
        t->run();
    const auto* records = findStatsTileRecords(pipeline);
    return records ? *records : std::vector<ClarityStats>();
}

std::vector<float> fieldsOf(const ClarityStats& r)
{
    return {r.sumRed,         r.sumGreen,       r.sumBlue,       r.sumRedSquared, r.sumGreenSquared, r.sumBlueSquared,
            r.brightSumRed,   r.brightSumGreen, r.brightSumBlue, r.brightCount,   r.darkSumRed,      r.darkSumGreen,
            r.darkSumBlue,    r.darkCount,      r.detailRms,     r.highlightFraction, r.shadowFraction,
            float(r.sampleCount)};
}

// A whole-image 8- or 16-bit input of given pixels, with a stage and context.
struct StageFixture
{
    StageFixture(const IntRect& work, int bytesPerSample, int channels = 3)
        : format(channels == 1 ? PixelFormat::ModelGray : PixelFormat::ModelRGB, channels, false, 2.2f, 0,
                 PixelFormat::SpaceSRGB, 1, 1),
          stage(&pipeline)
    {
        buffer = std::make_shared<VxImageBuffer>(format, work, bytesPerSample);
        ctx.workRect = work;
        ctx.input = buffer;
        ctx.abortTester = &abort;
    }
    template <typename T>
    void setGrey(int x, int y, T v)
    {
        T* p = buffer->samplesAt<T>(x, y);
        for (int c = 0; c < format.channels; ++c)
            p[c] = v;
    }

    PixelFormat format;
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
    for (std::string line; std::getline(expectedFile, line);) {
        std::istringstream ls(line);
        std::vector<double> v;
        for (double d; ls >> d;)
            v.push_back(d);
        expected.push_back(v);
    }
    ASSERT_EQ(expected.size(), 3u);

    StageFixture f(IntRect(0, 0, fx.width, fx.height), 1);
    for (int y = 0; y < fx.height; ++y)
        std::memcpy(f.buffer->pixelAddress(0, y), &fx.pixels[size_t(y) * fx.width * 3], size_t(fx.width) * 3);
    const std::vector<ClarityStats> records = runStage(f.pipeline, f.stage, f.ctx, 3);
    ASSERT_EQ(records.size(), 3u);
    for (size_t band = 0; band < 3; ++band) {
        const std::vector<float> got = fieldsOf(records[band]);
        for (size_t i = 0; i < 18; ++i) {
            const double tolerance = i == 14 ? 2e-4 : 1e-5 * std::max(1.0, std::fabs(expected[band][i]));
            EXPECT_NEAR(got[i], expected[band][i], tolerance) << "band " << band << " field " << i;
        }
    }
}

TEST(GlobalStats, Thresholds)
{
    struct Case
    {
        int bytes;
        int value;
        bool bright, highlight, shadow;
    } cases[] = {
        {1, 128, true, false, false},  {1, 127, false, false, false}, {1, 204, true, true, false},
        {1, 51, false, false, true},   {1, 52, false, false, false},  {2, 16384, true, false, false},
        {2, 16383, false, false, false}, {2, 26215, true, true, false}, {2, 26214, true, false, false},
        {2, 6553, false, false, true}, {2, 6554, false, false, false},
    };
    for (const Case& c : cases) {
        StageFixture f(IntRect(0, 0, 1, 1), c.bytes);
        if (c.bytes == 1)
            f.setGrey<uint8_t>(0, 0, uint8_t(c.value));
        else
            f.setGrey<uint16_t>(0, 0, uint16_t(c.value));
        const ClarityStats r = runStage(f.pipeline, f.stage, f.ctx, 1).at(0);
        EXPECT_EQ(r.brightCount, c.bright ? 1.0f : 0.0f) << c.value;
        EXPECT_EQ(r.darkCount, c.bright ? 0.0f : 1.0f) << c.value;
        EXPECT_EQ(r.highlightFraction, c.highlight ? 1.0f : 0.0f) << c.value;
        EXPECT_EQ(r.shadowFraction, c.shadow ? 1.0f : 0.0f) << c.value;
        EXPECT_EQ(r.sampleCount, 1);
        EXPECT_FLOAT_EQ(r.sumRed, float(c.value) / (c.bytes == 1 ? 255.0f : 32768.0f));
    }
}

TEST(GlobalStats, SamplingStep)
{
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
        EXPECT_EQ(r.sampleCount, 4);
        EXPECT_FLOAT_EQ(r.sumBlue, 4 * 51 / 255.0f);
        EXPECT_EQ(r.shadowFraction, 1.0f);
    }
}

TEST(GlobalStats, GatheredOncePerRender)
{
    StageFixture f(IntRect(0, 0, 40, 40), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            f.setGrey<uint8_t>(x, y, uint8_t(x * 6));
    size_t tasks = 0;
    const auto first = runStage(f.pipeline, f.stage, f.ctx, 4, &tasks);
    EXPECT_EQ(tasks, 4u);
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

TEST(GlobalStats, RequiresTheWholeWorkingImage)
{
    StageFixture f(IntRect(0, 0, 300, 200), 1);
    IntRect rect(10, 10, 50, 50);
    WorkSize size{300, 200};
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
    abort.abortAfter = 2; // the start check and the first row pass
    f.ctx.abortTester = &abort;
    auto tasks = f.stage.createTasks(1, &f.ctx);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_THROW(tasks.front()->run(), RenderAbortException);
}
