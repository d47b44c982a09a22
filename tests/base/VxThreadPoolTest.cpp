#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "TestApplication.h"
#include "base/qt/VxThread.h"
#include "base/qt/VxThreadPool.h"

namespace {
class CountingWorker : public VxThread
{
public:
    std::atomic<int> runs{0};
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::atomic<bool> flagsClearedAtStart{true};
    std::atomic<bool> sawStopRequest{false};
    int sleepMs = 0;
    QThread* ranOn = nullptr;

    void process() override
    {
        if (isStopRequested() || isPaused())
            flagsClearedAtStart = false;
        if (running.fetch_add(1) != 0)
            ++overlaps;
        ranOn = QThread::currentThread();
        if (sleepMs)
            QThread::msleep(unsigned(sleepMs));
        running.fetch_sub(1);
        ++runs;
    }
};

class LoopingWorker : public VxThread
{
public:
    std::atomic<int> steps{0};
    std::atomic<bool> finished{false};
    void process() override
    {
        finished = false;
        runUntilStopped([this] {
            ++steps;
            return 2;
        });
        finished = true;
    }
};

// Registered workers must live as long as the pool: the tests' workers are
// kept here until the process ends. They go only once the pool's threads
// are joined: deleted from the main thread while their own still ran, a
// worker could be in the middle of a queued start there.
struct KeptWorkers
{
    // The pool is made first, so it is still there when these go.
    KeptWorkers() { VxThreadPool::instance(); }
    ~KeptWorkers() { VxThreadPool::instance()->shutdown(); }
    std::vector<std::unique_ptr<VxThread>> workers;
};

// One store for every kind of worker: the pool's stop request at the end
// reaches all of them while they still exist.
KeptWorkers& keptWorkers()
{
    static KeptWorkers kept;
    return kept;
}

template <typename W>
W* keep(W* worker)
{
    keptWorkers().workers.emplace_back(worker);
    return worker;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::set<QString> threadNamesOfProcess()
{
    std::set<QString> names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names.insert(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}
} // namespace

TEST(VxThreadPool, RegistrationAndNames)
{
    TestApplication::ensure();
    VxThreadPool* pool = VxThreadPool::instance();
    auto* a = keep(new CountingWorker());
    auto* b = keep(new CountingWorker());
    pool->addThread("PoolTestA", a, "PoolTest", false);
    pool->addThread("PoolTestB", b, "", false);
    EXPECT_EQ(a->name(), QString("PoolTestA"));
    EXPECT_EQ(a->poolName(), QString("PoolTest"));
    EXPECT_EQ(pool->threadName(a), QString("PoolTestA"));
    EXPECT_EQ(pool->poolMembers("PoolTest"), QStringList{"PoolTestA"});
    EXPECT_TRUE(pool->poolMembers("").isEmpty());

    // A second worker under a used name takes the name over.
    auto* c = keep(new CountingWorker());
    pool->addThread("PoolTestA", c, "PoolTest", false);
    EXPECT_EQ(pool->threadName(a), QString());
    EXPECT_EQ(pool->threadName(c), QString("PoolTestA"));
    EXPECT_EQ(pool->poolMembers("PoolTest"), (QStringList{"PoolTestA", "PoolTestA"}));
    // Under two names: the one that sorts first.
    pool->addThread("PoolTestAA", b, "", false);
    EXPECT_EQ(pool->threadName(b), QString("PoolTestAA"));

    // Unknown names and workers: nothing happens, not even growth.
    const int threads = pool->threadCount();
    pool->startThread(QString("NoSuchWorker"));
    CountingWorker stranger;
    pool->startThread(&stranger);
    EXPECT_EQ(pool->threadCount(), threads);
    EXPECT_EQ(stranger.runs.load(), 0);
}

TEST(VxThreadPool, WorkersRunOnNamedThreadsOfTheirOwn)
{
    TestApplication::ensure();
    VxThreadPool* pool = VxThreadPool::instance();
    const QStringList idle = pool->idleThreadNames();
    ASSERT_FALSE(idle.isEmpty());
    auto* worker = keep(new CountingWorker());
    pool->addThread("BaseTestWorker", worker, "BaseTests", false);
    pool->startThread("BaseTestWorker");
    ASSERT_TRUE(waitFor([&] { return worker->runs.load() == 1; }));
    QThread* first = worker->ranOn;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, QThread::currentThread());
    EXPECT_EQ(first->objectName(), QString("BaseTestWorker"));
    EXPECT_FALSE(pool->idleThreadNames().contains(idle.first()));
    if (QDir("/proc/self/task").exists()) {
        EXPECT_EQ(threadNamesOfProcess().count("BaseTestWorker"), 1u);
    }

    // Later starts stay on the same thread; runs are sequential and begin
    // with both flags cleared, also after stopAllThreads.
    worker->sleepMs = 50;
    pool->stopAllThreads();
    EXPECT_TRUE(worker->isStopRequested());
    pool->startThread(worker);
    pool->startThread(worker);
    ASSERT_TRUE(waitFor([&] { return worker->runs.load() == 3; }));
    EXPECT_EQ(worker->ranOn, first);
    EXPECT_EQ(worker->overlaps.load(), 0);
    EXPECT_TRUE(worker->flagsClearedAtStart.load());
}

TEST(VxThreadPool, ReleasedWorkersLeaveThePoolAndAreDeletedAfterTheirJob)
{
    TestApplication::ensure();
    VxThreadPool* pool = VxThreadPool::instance();

    // Never started: gone at once.
    QPointer<CountingWorker> idle = new CountingWorker();
    pool->addThread("BaseTestReleasedIdle", idle, "BaseReleased", false);
    pool->releaseThread(idle);
    EXPECT_TRUE(idle.isNull());
    EXPECT_TRUE(pool->threadName(idle.data()).isEmpty());

    // Mid-job: the job finishes first, then the worker goes on its thread.
    struct DyingWorker : CountingWorker
    {
        std::atomic<bool>* gone = nullptr;
        ~DyingWorker() override { *gone = true; }
    };
    std::atomic<bool> gone{false};
    auto* busy = new DyingWorker();
    busy->gone = &gone;
    busy->sleepMs = 100;
    pool->addThread("BaseTestReleasedBusy", busy, "BaseReleased", false);
    pool->startThread(busy);
    ASSERT_TRUE(waitFor([&] { return busy->running.load() == 1; }));
    pool->releaseThread(busy);
    EXPECT_TRUE(pool->threadName(busy).isEmpty());
    EXPECT_FALSE(pool->poolMembers("BaseReleased").contains("BaseTestReleasedBusy"));
    EXPECT_FALSE(gone.load()); // the job still runs
    ASSERT_TRUE(waitFor([&] { return gone.load(); }));
}

TEST(VxThreadPool, GrowsSixteenAtATime)
{
    TestApplication::ensure();
    VxThreadPool* pool = VxThreadPool::instance();
    std::vector<CountingWorker*> workers;
    int n = 0;
    while (pool->idleThreadCount() > 0) {
        auto* w = keep(new CountingWorker());
        const QString name = QString("GrowWorker%1").arg(n++);
        pool->addThread(name, w, "Grow", true);
        workers.push_back(w);
    }
    const int before = pool->threadCount();
    // Starting a placed worker with no idle thread left still grows the pool,
    // and the worker keeps its own thread.
    pool->startThread(workers.front());
    EXPECT_EQ(pool->threadCount(), before + 16);
    EXPECT_EQ(pool->idleThreadCount(), 16);
    EXPECT_EQ(pool->idleThreadNames().first(), QString("VxTP%1").arg(before));
    ASSERT_TRUE(waitFor([&] { return workers.front()->runs.load() == 2; }));
    auto* next = keep(new CountingWorker());
    pool->addThread("GrowNext", next, "Grow", true);
    ASSERT_TRUE(waitFor([&] { return next->runs.load() == 1; }));
    EXPECT_EQ(pool->idleThreadCount(), 15);
}

TEST(VxThreadPool, LongRunningWorkerStopsAndQuitJoinsThreads)
{
    TestApplication::ensure();
    VxThreadPool* pool = VxThreadPool::instance();
    auto* loop = keep(new LoopingWorker());
    pool->addThread("LoopWorker", loop, "", false);
    pool->startThread(loop);
    ASSERT_TRUE(waitFor([&] { return loop->steps.load() > 3; }));
    pool->stopAllThreads();
    ASSERT_TRUE(waitFor([&] { return loop->finished.load(); }));

    // Quitting the application quits and joins every pool thread...
    QThread* thread = loop->thread();
    ASSERT_TRUE(thread->isRunning());
    pool->shutdown();
    EXPECT_FALSE(thread->isRunning());
    EXPECT_TRUE(thread->isFinished());
    // ...and a worker started afterwards still runs.
    auto* late = keep(new CountingWorker());
    pool->addThread("LateWorker", late, "", true);
    EXPECT_TRUE(waitFor([&] { return late->runs.load() == 1; }));
}
