/*
 * Renders whole images through the pipeline and checks what must hold whatever the look: default
 * colour film changes nothing, and the pixels do not depend on tiles, blocks or threads. Most
 * tests build a source and a parameter set, call renderWhole and compare its output with the
 * source or with a second render. Others go through the public entry to check cancellation and the
 * program's preferences. The last group changes the size of the global thread pool to show that
 * shared steps neither alter pixels nor leave a render waiting. Such tests must put the pool back,
 * since later ones use it too.
 */
#include "EngineTestSupport.h"

#include "params/FourCharCode.h"
#include "params/ParameterKeys.h"
#include "render/film/ToneCurveSet.h"
#include "render/pipeline/LumetraRenderPipeline.h"
#include "render/pipeline/SetupRenderStage.h"
#include "render/pipeline/BlockDriver.h"
#include "render/pipeline/RenderPreferences.h"
#include "base/core/ProgressAbortDelegate.h"
#include "tests/support/ScopedRestore.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

std::shared_ptr<VxImageBuffer> solidImage(int w, int h, int r, int g, int b)
{
    PixelFormat format(PixelFormat::ModelRGB, 3, false, 2.2f, 1, PixelFormat::SpaceSRGB, 1, 1);
    auto image = std::make_shared<VxImageBuffer>(format, IntRect(0, 0, w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image->samplesAt<uint8_t>(x, y);
            p[0] = uint8_t(r);
            p[1] = uint8_t(g);
            p[2] = uint8_t(b);
        }
    return image;
}

// Sets nothing but the filter mode, so the other parameters keep their defaults.
MediaParams mode(int32_t filterMode)
{
    MediaParams params;
    params.setValue(fourCharCode("FiMO"), filterMode);
    return params;
}

// Adds no state; it groups the tests about tiles, blocks and threads under one name, so they can
// be selected together.
class TiledRenderTest : public ::testing::Test
{ };

// A small machine: 512-pixel blocks.
void smallMachine(RenderRequest& request)
{
    // 64 MiB, given in bytes.
    request.physicalMemory = uint64_t(64) << 20;
}

} // namespace

TEST(FilmLookRenderTest, DefaultColourFilmIsTheIdentity)
{
    for (int bytes : {1, 2}) {
        for (bool alpha : {false, true}) {
            // Odd sides that four tiles cannot divide evenly, so an error at a tile edge would
            // show.
            auto source = makeRandomImage(97, 61, bytes, alpha, 7);
            // Starts at a value other than the expected 0, so the check below proves that the
            // render's code was passed back.
            int result = -5;
            auto out = renderWhole(mode(kModeColorFilm), source, 4, 0, &result);
            ASSERT_EQ(result, 0);
            ASSERT_TRUE(out);
            EXPECT_TRUE(samePixels(*source, *out))
                << bytes << " bytes, alpha " << alpha << ", worst " << maxDifference(*source, *out);
        }
    }
}

TEST(FilmLookRenderTest, DefaultBlackAndWhiteGivesTheBandWeights)
{
    const struct
    {
        int r, g, b;
        // Expected greys are the default band weights times 255, truncated: yellow 0.9 * 255 =
        // 229.5 gives 229, blue 0.1 * 255 = 25.5 gives 25. The neutral 128 stays 128.
        int grey;
    } cases[] = {{255, 0, 0, 127},   {255, 255, 0, 229}, {0, 255, 0, 102},    {0, 0, 255, 25},
                 {0, 255, 255, 127}, {255, 0, 255, 153}, {128, 128, 128, 128}};
    for (const auto& c : cases) {
        auto out = renderWhole(mode(kModeBlackAndWhite), solidImage(8, 8, c.r, c.g, c.b), 1);
        ASSERT_TRUE(out);
        const uint8_t* p = out->samplesAt<uint8_t>(3, 3);
        EXPECT_EQ(p[0], c.grey) << c.r << " " << c.g << " " << c.b;
        // Black and white output still has three channels, which must be equal.
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[2], p[0]);
    }
}

TEST(FilmLookRenderTest, CurveTextShapesBothModes)
{
    const QString text = QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.75 1 1");
    PackedToneCurves packed;
    curveChannelFromString(packed, 0, text);
    ToneCurveSet set;
    set.setFromPacked(packed, 0);
    // The expected level comes from the curve code itself, and the literal below guards that code:
    // 64 is lifted to about 107.97. A neutral source is used because the band weights leave it
    // alone, so both modes must agree.
    const float expected = set.map(0, 64.0f / 255.0f) * 255.0f;
    EXPECT_NEAR(expected, 107.97, 0.05);
    for (int32_t m : {kModeColorFilm, kModeBlackAndWhite}) {
        MediaParams params = mode(m);
        params.setValue(fourCharCode("CErg"), text);
        auto out = renderWhole(params, solidImage(6, 6, 64, 64, 64), 1);
        ASSERT_TRUE(out);
        // A tolerance of 1 accepts 107 as well as 108, so the test does not depend on how the
        // render rounds.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out->samplesAt<uint8_t>(2, 2)[c], expected, 1.0) << m;
    }
}

TEST_F(TiledRenderTest, TilesAndBlocksGiveIdenticalPixels)
{
    // Larger than one 512-pixel block in both directions, so the small-machine render has joins
    // across and down.
    auto source = makeRandomImage(1100, 700, 1, false, 3);
    for (int32_t m : {kModeColorFilm, kModeBlackAndWhite}) {
        MediaParams params = mode(m);
        params.setValue(fourCharCode("CErg"), QStringLiteral("RGBCurve: 3 0 0.2 0 0 0 0 0.5 0.6 1 1"));
        auto one = renderWhole(params, source, 1);
        auto sixteen = renderWhole(params, source, 16);
        auto blocks = renderWhole(params, source, 16, 0, nullptr, smallMachine);
        ASSERT_TRUE(one && sixteen && blocks);
        EXPECT_TRUE(samePixels(*one, *sixteen)) << m;
        EXPECT_TRUE(samePixels(*one, *blocks)) << m;
        // Guards against an empty success: without a visible curve the comparisons above would
        // hold for a render that did nothing.
        EXPECT_FALSE(samePixels(*one, *source));
    }
}

TEST(FilmLookRenderTest, UnknownFilterModeRendersAsTheDefault)
{
    auto source = makeRandomImage(40, 30, 1, false, 11);
    auto reference = renderWhole(mode(kModeColorFilm), source, 2);
    // Tries both a zero and a well-formed code that names no mode; each must succeed and match
    // colour film.
    for (int32_t bad : {0, fourCharCode("zzzz")}) {
        int result = -5;
        auto out = renderWhole(mode(bad), source, 2, 0, &result);
        EXPECT_EQ(result, 0);
        ASSERT_TRUE(out);
        EXPECT_TRUE(samePixels(*reference, *out));
    }
}

TEST(FilmLookRenderTest, GreySourcesAreReadAsGrey)
{
    PixelFormat grey(PixelFormat::ModelGray, 1, false, 2.2f, 1, PixelFormat::SpaceUnset, 1, 1);
    auto source = std::make_shared<VxImageBuffer>(grey, IntRect(0, 0, 16, 4), 1);
    // Sixteen steps from 0 to 240, which still fit in a byte and make a shifted or swapped column
    // visible.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            source->samplesAt<uint8_t>(x, y)[0] = uint8_t(x * 16);
    auto out = renderWhole(mode(kModeColorFilm), source, 1);
    ASSERT_TRUE(out);
    // The output is RGB although the source has one channel, and each channel must repeat the grey
    // level.
    EXPECT_EQ(out->format.channels, 3);
    for (int x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out->samplesAt<uint8_t>(x, 2)[c], x * 16);
}

TEST(FilmLookRenderTest, FloatSourcesAreRefused)
{
    PixelFormat rgb(PixelFormat::ModelRGB, 3, false);
    // Four bytes per sample makes this a float image. The refusal yields no image and the code -1;
    // the result starts at 0 so that -1 must come from the render.
    auto source = std::make_shared<VxImageBuffer>(rgb, IntRect(0, 0, 4, 4), 4);
    int result = 0;
    EXPECT_FALSE(renderWhole(mode(kModeColorFilm), source, 1, 0, &result));
    EXPECT_EQ(result, -1);
}

TEST(FilmLookRenderTest, MaskDisplayModeWritesTheSource)
{
    auto source = makeRandomImage(20, 20, 1, false, 5);
    MediaParams params = mode(kModeBlackAndWhite);
    params.setValue(fourCharCode("BKpm"), fourCharCode("BKpd"));
    // Job kind 2 honours the mask display and gives back the source, although the mode is black
    // and white. The same parameters with job kind 0 below must give the look.
    auto preview = renderWhole(params, source, 2, 2);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(samePixels(*preview, *source));
    // A final render always shows the look.
    auto final = renderWhole(params, source, 2, 0);
    EXPECT_FALSE(samePixels(*final, *source));
}

TEST(FilmLookRenderTest, OutputIntensityZeroKeepsThePhotograph)
{
    auto source = makeRandomImage(30, 20, 1, false, 9);
    MediaParams params = mode(kModeColorFilm);
    params.setValue(fourCharCode("CErg"), QStringLiteral("RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.8 1 1"));
    // The curve alone would change the picture; at intensity 0 the result must equal the source to
    // the last bit, not just closely.
    params.setValue(fourCharCode("OvIn"), 0);
    auto out = renderWhole(params, source, 2);
    ASSERT_TRUE(out);
    EXPECT_TRUE(samePixels(*out, *source));
}

TEST_F(TiledRenderTest, FullLookJoinsWithoutSeamsAcrossBlocks)
{
    auto source = makeRandomImage(1100, 700, 1, false, 21);
    for (int32_t m : {kModeColorFilm, kModeBlackAndWhite}) {
        MediaParams params = mode(m);
        params.setValue(fourCharCode("CGst"), 40.0);
        params.setValue(fourCharCode("Lxva"), 60);
        params.setValue(fourCharCode("CFcl"), 30);
        params.setValue(fourCharCode("CFsa"), 50.0);
        params.setValue(fourCharCode("CErg"), QStringLiteral("RGBCurve: 3 0 0.2 0 0 0 0 0.5 0.6 1 1"));
        // Both renders get the same seed, so the grain is comparable and a remaining difference
        // can be blamed on the split into blocks.
        auto whole = renderWhole(params, source, 16, 0, nullptr, [](RenderRequest& r) { r.seed = 17; });
        auto blocks = renderWhole(params, source, 16, 0, nullptr, [](RenderRequest& r) {
            r.seed = 17;
            smallMachine(r);
        });
        ASSERT_TRUE(whole && blocks);
        EXPECT_FALSE(samePixels(*whole, *source));
        // Demands equality like samePixels, but a failure prints how large the worst difference
        // is, which tells a rounding slip from a visible seam.
        EXPECT_LE(maxDifference(*whole, *blocks), 0) << m;
    }
}

TEST(FilmLookRenderTest, GrainFollowsThePipelineSeed)
{
    auto source = makeRandomImage(64, 48, 1, false, 2);
    MediaParams params = mode(kModeColorFilm);
    params.setValue(fourCharCode("CGst"), 60.0);
    auto seeded = [](int32_t seed, bool grainDisabled = false) {
        // Captures by value because the returned function runs inside renderWhole, after the
        // parameters of this call are gone.
        return [=](RenderRequest& r) {
            r.seed = seed;
            r.grainDisabled = grainDisabled;
        };
    };
    auto a = renderWhole(params, source, 4, 0, nullptr, seeded(5));
    auto b = renderWhole(params, source, 4, 0, nullptr, seeded(5));
    auto c = renderWhole(params, source, 4, 0, nullptr, seeded(6));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(samePixels(*a, *b));
    EXPECT_FALSE(samePixels(*a, *c));
    // The switch in the request wins over the grain strength of 60 in the parameters. With nothing
    // else set, the output is the source again.
    auto none = renderWhole(params, source, 4, 0, nullptr, seeded(5, true));
    EXPECT_TRUE(samePixels(*none, *source));
}

namespace {

// Cancels the job as soon as the render reports any progress.
struct CancelOnProgress : ProgressAbortDelegate
{
    void update(double v) override
    {
        // A report of 0 does not cancel, so the render gets past its start before the abort
        // arrives.
        if (v > 0.0)
            abort();
    }
};

} // namespace

TEST(FilmLookRenderTest, CancellationGivesResultOneAndNoImage)
{
    auto source = makeRandomImage(300, 200, 1, false, 4);
    const IntRect r = source->rect;
    // Covers a job cancelled before it begins and one cancelled while it runs; both must end with
    // code 1 and no image.
    for (bool before : {true, false}) {
        std::shared_ptr<ProgressAbortDelegate> delegate =
            before ? std::make_shared<ProgressAbortDelegate>() : std::make_shared<CancelOnProgress>();
        if (before)
            delegate->abort();
        // Starts as Done, so the code 1 must have been written by the render.
        VxResult result = VxResult::Done;
        auto out = renderLumetraImage(delegate, 8, mode(kModeBlackAndWhite), false, false, true, r, r, r, r, 1, 0,
                                      source, r, nullptr, &result);
        EXPECT_FALSE(out) << before;
        EXPECT_EQ(result.code(), 1) << before;
    }
}

TEST(FilmLookRenderTest, TheEntryTakesTheProgramsRenderPreferences)
{
    auto source = makeRandomImage(64, 48, 1, false, 4);
    MediaParams params = mode(kModeBlackAndWhite);
    params.setValue(fourCharCode("CGst"), 60.0);
    const IntRect r = source->rect;
    // This entry takes no seed or grain switch, so they have to come from the installed preference
    // source.
    auto viaEntry = [&] {
        return renderLumetraImage(nullptr, 4, params, false, false, true, r, r, r, r, 1, 0, source, r, nullptr);
    };
    for (bool grainDisabled : {false, true}) {
        setRenderPreferenceSource([grainDisabled] {
            RenderPreferences p;
            p.seed = 9;
            p.grainDisabled = grainDisabled;
            return p;
        });
        auto entry = viaEntry();
        // The source is shared by the whole program, so it is cleared at once: the reference
        // render then depends on its request alone, and later tests do not inherit the seed of 9.
        setRenderPreferenceSource({});
        auto expected = renderWhole(params, source, 4, 0, nullptr, [grainDisabled](RenderRequest& q) {
            q.seed = 9;
            q.grainDisabled = grainDisabled;
        });
        ASSERT_TRUE(entry && expected);
        EXPECT_TRUE(samePixels(*entry, *expected)) << grainDisabled;
    }
    // Without a reader: grain on, seeded from the clock.
    auto plain = viaEntry();
    // The clock seed makes the grain of the plain render unpredictable, so it is compared with a
    // render without grain and must merely differ.
    auto none = renderWhole(params, source, 4, 0, nullptr, [](RenderRequest& q) { q.grainDisabled = true; });
    ASSERT_TRUE(plain && none);
    EXPECT_FALSE(samePixels(*plain, *none));
}

namespace {

// Every pass that reads neighbours: clarity, focus blur through the lens
// mask, sharpening, infrared with halation; grain on top.
MediaParams lookReadingNeighbours(int32_t filterMode)
{
    MediaParams params = mode(filterMode);
    params.setValue(kKeyClarity, 40);
    params.setValue(kKeyBlurOpacity, 40);
    params.setValue(kKeyBlurLens, 30);
    params.setValue(kKeySharpenAmount, 60.0);
    params.setValue(kKeySharpenBrightnessOnly, false);
    params.setValue(kKeyInfraredEnable, true);
    params.setValue(kKeyInfraredColorContrast, 40);
    params.setValue(kKeyInfraredHalationOpacity, 50);
    params.setValue(kKeyGrainEnable, true);
    return params;
}

// Aborts at the n-th question whether to.
class AbortAtQuestion : public ProgressAbortDelegate
{
public:
    explicit AbortAtQuestion(int n)
        : m_left(n)
    {
    }
    bool isAborted() override
    {
        // fetch_sub returns the count before the step. With n = 5 the calls see 5, 4, 3, 2 and 1
        // and go on; the next sees 0 and aborts. Later calls see negative counts and abort again.
        if (m_left.fetch_sub(1) <= 0)
            abort();
        return ProgressAbortDelegate::isAborted();
    }

private:
    // Atomic because several render threads may ask at the same time, and each question must count
    // once.
    std::atomic<int> m_left;
};

} // namespace

// A look that reads neighbours renders its block as one tile whose steps the
// other threads share: the pixels are those of one thread, for every sample
// size, with and without alpha, and with fewer threads than tiles asked.
TEST_F(TiledRenderTest, LooksReadingNeighboursGiveOneThreadsPixelsOnAllThreads)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    // Restores the pool even when an ASSERT leaves the test early. It is declared after the
    // variables it refers to, so they still exist when it runs.
    const ScopedRestore restore([&] { pool.setMaxThreadCount(threads); });
    for (int32_t m : {kModeColorFilm, kModeBlackAndWhite}) {
        const MediaParams params = lookReadingNeighbours(m);
        for (int bytes : {1, 2}) {
            for (bool alpha : {false, true}) {
                auto source = makeRandomImage(700, 460, bytes, alpha, 21);
                // At least four threads, so that steps are really shared even on a machine with
                // fewer cores.
                pool.setMaxThreadCount(std::max(threads, 4));
                auto one = renderWhole(params, source, 1);
                auto sixteen = renderWhole(params, source, 16);
                // Three threads for sixteen requested tiles: tasks must queue or run on the
                // caller, and the pixels must not show it.
                pool.setMaxThreadCount(3);
                auto three = renderWhole(params, source, 16);
                pool.setMaxThreadCount(threads);
                ASSERT_TRUE(one && sixteen && three);
                EXPECT_TRUE(samePixels(*one, *sixteen)) << m << " " << bytes << " " << alpha;
                EXPECT_TRUE(samePixels(*one, *three)) << m << " " << bytes << " " << alpha;
                // Shows that the look is clearly visible, so the equal renders above are not
                // simply untouched copies.
                EXPECT_GT(maxDifference(*one, *source), 20) << m << " " << bytes << " " << alpha;
            }
        }
    }
}

// Cancelled while the threads share a step, the render stops with no image
// and no thread left waiting, wherever the abort falls.
TEST_F(TiledRenderTest, ACancelDuringASharedStepEndsTheRender)
{
    auto source = makeRandomImage(500, 340, 1, false, 4);
    const MediaParams params = lookReadingNeighbours(kModeColorFilm);
    // The counts spread the abort from the first steps to deep in the render. Each must be
    // reached: if the source or look shrinks until fewer than 901 questions are asked, the last
    // case finishes with an image and fails.
    for (int n : {5, 40, 200, 900}) {
        auto delegate = std::make_shared<AbortAtQuestion>(n);
        int result = 0;
        // The delegate goes in through the request, since renderWhole creates the request without
        // one.
        auto out = renderWhole(params, source, 16, 0, &result, [&](RenderRequest& r) { r.delegate = delegate; });
        EXPECT_FALSE(out) << n;
        EXPECT_EQ(result, VxResult::Cancelled) << n;
    }
}

// Renders started on the pool's own threads, as many as it has, still
// finish: each runs on its own thread the tasks the pool has no thread for.
TEST_F(TiledRenderTest, RendersStartedFromEveryPoolThreadAllFinish)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    const ScopedRestore restore([&] { pool.setMaxThreadCount(threads); });
    auto source = makeRandomImage(400, 260, 1, false, 8);
    const MediaParams looks[] = {lookReadingNeighbours(kModeColorFilm), mode(kModeBlackAndWhite)};
    std::shared_ptr<VxImageBuffer> expected[2];
    for (int i = 0; i < 2; ++i)
        expected[i] = renderWhole(looks[i], source, 1);
    // Two threads and two tasks that each render: no pool thread is left to help either of them.
    pool.setMaxThreadCount(2);
    // The results come back through a lock of our own: the pool's own
    // waiting is invisible to ThreadSanitizer.
    std::mutex lock;
    std::condition_variable finished;
    int done = 0;
    std::shared_ptr<VxImageBuffer> got[2][2];
    for (int t = 0; t < 2; ++t)
        pool.start(QRunnable::create([&, t] {
            // Results are kept aside until the lock is taken. Holding it during a render would
            // make the two take turns, and they would no longer occupy both threads together.
            std::shared_ptr<VxImageBuffer> mine[2];
            for (int i = 0; i < 2; ++i)
                mine[i] = renderWhole(looks[i], source, 16);
            std::lock_guard<std::mutex> guard(lock);
            got[t][0] = mine[0];
            got[t][1] = mine[1];
            ++done;
            finished.notify_all();
        }));
    {
        // The inner scope releases the lock before it is taken again below; std::mutex is not
        // recursive, so locking it twice on one thread would go wrong.
        std::unique_lock<std::mutex> wait(lock);
        // The time limit turns a deadlock into a failed test instead of a hanging run. The
        // condition is checked before waiting, so tasks that finished early are not missed.
        ASSERT_TRUE(finished.wait_for(wait, std::chrono::minutes(2), [&] { return done == 2; }))
            << "a render waits for a thread";
    }
    // The count reaches 2 while the last task may still be leaving its function. Waiting here
    // keeps the locals alive until the tasks have let go of them.
    pool.waitForDone();
    std::lock_guard<std::mutex> guard(lock);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(got[t][i] && expected[i]);
            EXPECT_TRUE(samePixels(*got[t][i], *expected[i])) << t << " " << i;
        }
}
