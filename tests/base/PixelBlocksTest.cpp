#include "base/core/PixelBlocks.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBlock = size_t(16) << 20;

// Whether the page at p is still mapped into this process.
bool mapped(void* p)
{
    unsigned char resident = 0;
    return mincore(p, 4096, &resident) == 0 || errno != ENOMEM;
}

void* touchedBlock(size_t size)
{
    void* p = pixelblocks::map(size);
    EXPECT_NE(p, nullptr);
    if (p)
        std::memset(p, 0x5a, size);
    return p;
}

// Waits up to five seconds for the release thread to have given back
// everything it took.
bool releaseThreadIdle()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pixelblocks::pendingBytes() > 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(PixelBlocks, FreshBlocksReadAsZero)
{
    auto* p = static_cast<unsigned char*>(pixelblocks::map(kBlock));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < kBlock; i += 4093)
        ASSERT_EQ(p[i], 0) << "byte " << i;
    pixelblocks::unmap(p, kBlock);
}

// Each test runs in a process of its own, so here nothing has asked for the
// release thread: the plug-in's case.
TEST(PixelBlocks, UnmapsOnTheCallingThreadUnlessAsked)
{
    void* p = touchedBlock(kBlock);
    ASSERT_NE(p, nullptr);
    pixelblocks::unmap(p, kBlock);
    EXPECT_FALSE(mapped(p));
    EXPECT_EQ(pixelblocks::pendingBytes(), 0u);
}

TEST(PixelBlocks, TheReleaseThreadGivesEveryBlockBack)
{
    pixelblocks::releaseInBackground();
    pixelblocks::releaseInBackground(); // a second call starts no second thread
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(touchedBlock(kBlock));
    // Freed from several threads at once, as a render's tasks do.
    std::vector<std::thread> freeing;
    for (int t = 0; t < 4; ++t)
        freeing.emplace_back([&, t] {
            pixelblocks::unmap(blocks[size_t(2 * t)], kBlock);
            pixelblocks::unmap(blocks[size_t(2 * t + 1)], kBlock);
        });
    for (std::thread& t : freeing)
        t.join();
    ASSERT_TRUE(releaseThreadIdle());
    for (void* p : blocks)
        EXPECT_FALSE(mapped(p));
}

// A block that would take the waiting bytes past the bound is unmapped where
// it is freed: a starved release thread cannot hold more than the bound.
TEST(PixelBlocks, ABlockPastTheBoundIsUnmappedAtOnce)
{
    pixelblocks::releaseInBackground();
    const size_t size = pixelblocks::kMaxPendingBytes + kBlock;
    // Mapped, not touched: only the address space is taken.
    void* p = pixelblocks::map(size);
    ASSERT_NE(p, nullptr);
    pixelblocks::unmap(p, size);
    EXPECT_FALSE(mapped(p));
    EXPECT_EQ(pixelblocks::pendingBytes(), 0u);
}

// A child of fork() has no release thread: it must unmap for itself and not
// wait for a lock or a thread that only its parent has.
TEST(PixelBlocks, AForkedChildUnmapsForItself)
{
    pixelblocks::releaseInBackground();
    void* parentBlock = touchedBlock(kBlock);
    pixelblocks::unmap(parentBlock, kBlock);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10); // a hang ends the child with SIGALRM
        void* p = pixelblocks::map(kBlock);
        if (!p)
            _exit(2);
        std::memset(p, 1, kBlock);
        pixelblocks::unmap(p, kBlock);
        _exit(mapped(p) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(releaseThreadIdle());
}
