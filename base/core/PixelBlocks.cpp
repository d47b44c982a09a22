#include "base/core/PixelBlocks.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace pixelblocks {

namespace {

struct Block
{
    void* data;
    size_t size;
};

// The release thread and the blocks waiting for it. Made once and never
// destroyed: the thread is detached and may still wait on the lock while
// static objects are destroyed at exit.
class Releaser
{
public:
    static Releaser& instance()
    {
        static Releaser* releaser = new Releaser;
        return *releaser;
    }

    void start()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_started)
            return;
        try {
            std::thread([this] { loop(); }).detach();
            m_started = true;
        } catch (const std::system_error&) {
            // No thread to be had: blocks are unmapped where they are freed.
        }
    }

    // Whether the release thread took the block.
    bool take(void* data, size_t size)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_started || m_pending + size > kMaxPendingBytes)
                return false;
            try {
                m_queue.push_back(Block{data, size});
            } catch (const std::bad_alloc&) {
                return false;
            }
            m_pending += size;
        }
        m_wake.notify_one();
        return true;
    }

    size_t pending()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pending;
    }

private:
    Releaser()
    {
        // The lock is held across fork(), so a child never inherits it in
        // the middle of a change; the child has no release thread and
        // unmaps for itself. The blocks still queued stay mapped there: a
        // child execs or exits soon after.
        pthread_atfork([] { instance().m_lock.lock(); }, [] { instance().m_lock.unlock(); },
                       [] {
                           Releaser& r = instance();
                           r.m_started = false;
                           r.m_queue.clear();
                           r.m_pending = 0;
                           r.m_lock.unlock();
                       });
    }

    void loop()
    {
        pthread_setname_np(pthread_self(), "PixelRelease");
        std::vector<Block> batch;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            batch.swap(m_queue);
            lock.unlock();
            size_t bytes = 0;
            for (const Block& block : batch) {
                munmap(block.data, block.size);
                bytes += block.size;
            }
            batch.clear();
            lock.lock();
            m_pending -= bytes;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_started = false;
    std::vector<Block> m_queue;
    size_t m_pending = 0;
};

// Set once the release thread was asked for: until then nothing of the
// releaser is made, so the plug-in never registers its fork handlers.
std::atomic<bool> g_asked{false};

} // namespace

void* map(size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Only advice: without transparent huge pages the mapping still works.
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void unmap(void* block, size_t size)
{
    if (!g_asked.load(std::memory_order_acquire) || !Releaser::instance().take(block, size))
        munmap(block, size);
}

void releaseInBackground()
{
    // Every render asks; only the first takes the lock.
    if (g_asked.load(std::memory_order_acquire))
        return;
    Releaser::instance().start();
    g_asked.store(true, std::memory_order_release);
}

size_t pendingBytes()
{
    return g_asked.load(std::memory_order_acquire) ? Releaser::instance().pending() : 0;
}

} // namespace pixelblocks
