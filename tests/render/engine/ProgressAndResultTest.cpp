/*
 * Checks the result codes, progress mapping and abort helpers that the render stages share. The
 * progress tests end a chain in a sink that records what reaches it, so the scaling of a local
 * 0..1 fraction is judged by the numbers that come out. Where no sink is needed the target is null
 * and the block weights are read directly.
 */
#include "base/core/AbortTester.h"
#include "base/core/ProgressAbortDelegate.h"
#include "render/pipeline/ProgressRange.h"
#include "base/core/RenderException.h"
#include "render/pipeline/RenderInBlocksProgress.h"
#include "render/pipeline/VxResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingSink : ProgressUpdateSink
{
    std::vector<double> values;
    void update(double v) override { values.push_back(v); }
};

} // namespace

TEST(VxResultTest, FromCodeMapsForeignCodes)
{
    // Only 0, 1, -1 and -108 come out: -128 turns into 1, -12100 into -108, and any other code
    // listed here into -1.
    const struct
    {
        int in;
        int out;
    } cases[] = {{0, 0}, {1, 1}, {-1, -1}, {-108, -108}, {-128, 1}, {-12100, -108}, {2, -1}, {-2, -1}, {42, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(VxResult::fromCode(c.in).code(), c.out) << c.in;
}

TEST(VxResultTest, ReductionIsOrderIndependent)
{
    // The rank is -108, then -1, then 1, then 0. Neither a plain minimum nor maximum gives this:
    // {1, 0} must yield 1, while {0, 1, -1} must yield -1.
    const struct
    {
        std::vector<int> results;
        int expected;
    } cases[] = {{{0, 1, -1}, -1},      {{-1, 1, 0}, -1},      {{1, -1, 0}, -1},
                 {{1, -108, -1}, -108}, {{-1, -108, 1}, -108}, {{-108, 1, -1}, -108},
                 {{0, 0}, 0},           {{1, 0}, 1},           {{0, 1}, 1}};
    for (const auto& c : cases) {
        VxResult acc = 0;
        for (int r : c.results)
            reduceVxResult(acc, VxResult(r));
        EXPECT_EQ(acc.code(), c.expected);
    }
}

TEST(ProgressTest, NestedRangesFlattenOntoRoot)
{
    RecordingSink root;
    // The arguments are start and end: 0.5 in the inner range is 0.75 of the outer one, and 0.2 +
    // 0.75 * 0.4 = 0.5 at the root.
    ProgressRange outer(root, 0.2, 0.6);
    ProgressRange inner(outer, 0.5, 1.0);
    EXPECT_EQ(inner.root(), &root);
    inner.update(0.5);
    ASSERT_EQ(root.values.size(), 1u);
    EXPECT_DOUBLE_EQ(root.values[0], 0.5);
}

TEST(ProgressTest, BlockWeightsFollowAreaAndStayMonotone)
{
    RecordingSink target;
    // The areas are 300 and 100 pixels, hence the weights 0.75 and 0.25.
    RenderInBlocksProgress progress({IntRect(0, 0, 30, 10), IntRect(0, 10, 10, 20)}, &target);
    ASSERT_EQ(progress.weights().size(), 2u);
    EXPECT_FLOAT_EQ(progress.weights()[0], 0.75f);
    EXPECT_FLOAT_EQ(progress.weights()[1], 0.25f);
    progress.update(0.4);
    progress.update(0.2); // a slower tile
    progress.advanceBlock();
    progress.update(0.5);
    // The late 0.2 would map to 0.15, so the sink gets 0.3 again; the second block then gives 0.75
    // + 0.5 * 0.25 = 0.875.
    ASSERT_EQ(target.values.size(), 3u);
    EXPECT_NEAR(target.values[0], 0.3, 1e-6);
    EXPECT_NEAR(target.values[1], 0.3, 1e-6);
    EXPECT_NEAR(target.values[2], 0.875, 1e-6);
}

TEST(ProgressTest, ZeroAreaBlocksShareEqually)
{
    RenderInBlocksProgress progress({IntRect(), IntRect(5, 5, 5, 9)}, nullptr);
    ASSERT_EQ(progress.weights().size(), 2u);
    EXPECT_FLOAT_EQ(progress.weights()[0], 0.5f);
    EXPECT_FLOAT_EQ(progress.weights()[1], 0.5f);
}

TEST(ProgressTest, HugeBlocksDoNotOverflowTheirWeights)
{
    // Each area is 4.9e9, more than a 32-bit integer holds.
    RenderInBlocksProgress progress({IntRect(0, 0, 70000, 70000), IntRect(0, 0, 70000, 70000)}, nullptr);
    EXPECT_FLOAT_EQ(progress.weights()[0], 0.5f);
}

TEST(AbortTest, DelegateThrowsOnceCancelled)
{
    ProgressAbortDelegate delegate;
    EXPECT_NO_THROW(delegate.throwIfAborted());
    delegate.abort();
    EXPECT_THROW(delegate.throwIfAborted(), RenderAbortException);
    DummyAbortTester dummy;
    EXPECT_NO_THROW(dummy.throwIfAborted());
}
