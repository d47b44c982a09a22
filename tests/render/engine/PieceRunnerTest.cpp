#include "render/pipeline/PieceRunner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Claims `threads` threads and runs the pieces last first, as helpers taking
// from the back would.
class ReversePieces : public PieceRunner
{
public:
    explicit ReversePieces(size_t threads)
        : m_threads(threads)
    {
    }
    void run(size_t count, const std::function<void(size_t)>& piece) override
    {
        ran += count;
        for (size_t i = count; i-- > 0;)
            piece(i);
    }
    size_t threads() const override { return m_threads; }
    size_t ran = 0;

private:
    size_t m_threads;
};

} // namespace

// Every index is in exactly one run, every run starts on a multiple of the
// step, and one thread gets the whole range in one run.
TEST(PieceRunner, RunsCoverTheRangeOnceOnWholeSteps)
{
    const struct
    {
        long count, step;
        size_t threads;
        size_t runs; // expected number of runs
    } cases[] = {
        {1, 1, 1, 1},    {1000, 8, 1, 1}, {1000, 8, 15, 125}, {7, 8, 15, 1},      {17, 8, 15, 3},
        {64, 1, 16, 64}, {100, 32, 4, 4}, {1601, 1, 15, 240}, {4000, 8, 15, 240},
    };
    for (const auto& c : cases) {
        ReversePieces runner(c.threads);
        std::vector<int> seen(size_t(c.count), 0);
        size_t runs = 0;
        forEachRun(runner, c.count, c.step, [&](long first, long end) {
            ++runs;
            EXPECT_EQ(first % c.step, 0) << c.count << " " << c.step;
            EXPECT_LT(first, end);
            for (long i = first; i < end; ++i)
                ++seen[size_t(i)];
        });
        EXPECT_EQ(runs, c.runs) << c.count << " " << c.step << " " << c.threads;
        for (long i = 0; i < c.count; ++i)
            ASSERT_EQ(seen[size_t(i)], 1) << c.count << " " << c.step << " at " << i;
        // One thread is no reason to go through the runner.
        EXPECT_EQ(runner.ran, c.threads > 1 ? runs : 0u);
    }
}

TEST(PieceRunner, RowBandsTileTheArea)
{
    ReversePieces runner(6);
    const IntRect area(10, -5, 50, 95);
    long rows = 0;
    forEachRowBand(runner, area, 4, [&](const IntRect& band) {
        EXPECT_EQ(band.left, area.left);
        EXPECT_EQ(band.right, area.right);
        EXPECT_EQ((band.top - area.top) % 4, 0);
        rows += band.height();
    });
    EXPECT_EQ(rows, area.height());
    int calls = 0;
    forEachRowBand(runner, IntRect(0, 0, 0, 0), 1, [&](const IntRect&) { ++calls; });
    EXPECT_EQ(calls, 0);
}
