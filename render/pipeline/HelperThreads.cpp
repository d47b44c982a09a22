#include "render/pipeline/HelperThreads.h"

#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace helperthreads {
namespace {

struct Wave;

// One parked thread and the wave it is woken for.
struct Helper
{
    std::mutex lock;
    std::condition_variable woken;
    std::shared_ptr<Wave> wave;
    size_t place = 0;
};

// The threads woken for one call of run(), in the order of their tree: the
// caller is its root, the thread at place i its node i + 1.
struct Wave
{
    std::vector<Helper*> helpers;
    std::function<void()> job;
};

// Wakes the children of `node` in the wave's tree.
void wakeChildren(const std::shared_ptr<Wave>& wave, size_t node)
{
    const size_t first = node * kFanOut;
    for (size_t i = first; i < first + kFanOut && i < wave->helpers.size(); ++i) {
        Helper& helper = *wave->helpers[i];
        {
            std::lock_guard<std::mutex> guard(helper.lock);
            helper.wave = wave;
            helper.place = i;
        }
        helper.woken.notify_one();
    }
}

class Registry
{
public:
    // Never destroyed: its threads stay parked through the exit.
    static Registry& instance()
    {
        static Registry* registry = new Registry;
        return *registry;
    }

    size_t run(size_t count, std::function<void()> job)
    {
        auto wave = std::make_shared<Wave>();
        wave->job = std::move(job);
        wave->helpers.reserve(count);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_forked)
                return 0;
            makeUpTo(count);
            while (wave->helpers.size() < count && !m_idle.empty()) {
                wave->helpers.push_back(m_idle.back());
                m_idle.pop_back();
            }
        }
        wakeChildren(wave, 0);
        return wave->helpers.size();
    }

    size_t made()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_made;
    }

private:
    Registry()
    {
        // A child of fork() has none of these threads; it runs its renders
        // on the threads it has. The lock is held across the fork, so the
        // child never inherits the lists half-changed.
        pthread_atfork([] { instance().m_lock.lock(); }, [] { instance().m_lock.unlock(); },
                       [] {
                           Registry& r = instance();
                           r.m_forked = true;
                           r.m_idle.clear();
                           r.m_lock.unlock();
                       });
    }

    // Called with the lock held. A thread the system refuses is one helper
    // fewer; the caller's stage runs its tasks elsewhere.
    void makeUpTo(size_t count)
    {
        // A thread that parks again never allocates.
        m_idle.reserve(count);
        while (m_made < count) {
            auto helper = std::make_unique<Helper>();
            try {
                std::thread(&Registry::park, this, helper.get()).detach();
            } catch (const std::system_error&) {
                return;
            }
            m_idle.push_back(helper.release());
            ++m_made;
        }
    }

    void park(Helper* helper)
    {
        pthread_setname_np(pthread_self(), "RenderHelper");
        for (;;) {
            std::shared_ptr<Wave> wave;
            size_t place;
            {
                std::unique_lock<std::mutex> lock(helper->lock);
                helper->woken.wait(lock, [helper] { return helper->wave != nullptr; });
                wave = std::move(helper->wave);
                place = helper->place;
            }
            wakeChildren(wave, place + 1);
            wave->job();
            wave.reset();
            std::lock_guard<std::mutex> guard(m_lock);
            m_idle.push_back(helper);
        }
    }

    std::mutex m_lock;
    std::vector<Helper*> m_idle;
    size_t m_made = 0;
    bool m_forked = false;
};

} // namespace

size_t run(size_t count, std::function<void()> job)
{
    if (count == 0)
        return 0;
    return Registry::instance().run(count, std::move(job));
}

size_t threadsMade()
{
    return Registry::instance().made();
}

} // namespace helperthreads
