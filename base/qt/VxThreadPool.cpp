#include "base/qt/VxThreadPool.h"

#include "base/core/HandOver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "base/qt/VxThread.h"

namespace {
constexpr int kGrowBy = 16;
constexpr int kCleanupIntervalMs = 60000;
} // namespace

VxThreadPool* VxThreadPool::instance()
{
    static VxThreadPool pool;
    return &pool;
}

VxThreadPool::VxThreadPool()
    : QObject(nullptr)
{
    growIdleThreads();
    armCleanupTimer();
    hookApplicationQuit();
}

void VxThreadPool::hookApplicationQuit()
{
    // A pool made before the application object hooks in at its first start.
    if (!m_cleanupArmed)
        armCleanupTimer();
    if (m_quitHooked)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &VxThreadPool::shutdown);
        m_quitHooked = true;
    }
}

VxThreadPool::~VxThreadPool()
{
    // A QThread destroyed while running takes the process down with it. The
    // workers may be gone by now, so only the threads are touched.
    joinThreads();
    QMutexLocker locker(&m_lock);
    qDeleteAll(m_allThreads);
    m_allThreads.clear();
    m_idleThreads.clear();
}

void VxThreadPool::armCleanupTimer()
{
    // Timers need the application's event loop.
    m_cleanupArmed = QCoreApplication::instance() != nullptr;
    if (m_cleanupArmed)
        QTimer::singleShot(kCleanupIntervalMs, this, &VxThreadPool::_cleanupThreads);
}

void VxThreadPool::growIdleThreads()
{
    const int n = m_allThreads.size();
    for (int i = n; i < n + kGrowBy; ++i) {
        QThread* thread = new QThread();
        thread->setObjectName(QStringLiteral("VxTP%1").arg(i));
        m_allThreads.append(thread);
        m_idleThreads.append(thread);
    }
}

void VxThreadPool::addThread(const QString& name, VxThread* worker, const QString& pool, bool start)
{
    if (worker) {
        worker->m_name = name;
        worker->m_poolName = pool;
    }
    m_workers.insert(name, worker);
    if (!pool.isEmpty())
        m_poolMembers[pool].append(name);
    if (start)
        startThread(name);
}

void VxThreadPool::startThread(const QString& name)
{
    const auto it = m_workers.constFind(name);
    if (it == m_workers.constEnd() || !it.value())
        return;
    VxThread* worker = it.value();
    hookApplicationQuit();

    QMutexLocker locker(&m_lock);
    if (m_idleThreads.isEmpty())
        growIdleThreads();
    QThread* thread = worker->thread();
    if (thread == this->thread()) {
        thread = m_idleThreads.takeFirst();
        worker->moveToThread(thread);
    }
    thread->setObjectName(worker->name());
    if (!thread->isRunning())
        thread->start(QThread::InheritPriority);
    if (worker->priority() == VxThread::StartPausedPriority) {
        worker->setPaused(true);
        thread->setPriority(QThread::IdlePriority);
    } else {
        worker->setPaused(false);
        const int priority = worker->priority();
        if (priority >= QThread::IdlePriority && priority < QThread::InheritPriority)
            thread->setPriority(QThread::Priority(priority));
    }
    // The worker reads what its owner set up for it (its job) on its thread.
    handOverRelease(worker);
    QMetaObject::invokeMethod(worker, "_processInternal", Qt::QueuedConnection);
}

void VxThreadPool::startThread(VxThread* worker)
{
    const QString name = threadName(worker);
    if (!name.isEmpty())
        startThread(name);
}

QString VxThreadPool::threadName(VxThread* worker) const
{
    for (auto it = m_workers.constBegin(); it != m_workers.constEnd(); ++it)
        if (it.value() == worker)
            return it.key();
    return QString();
}

void VxThreadPool::releaseThread(VxThread* worker)
{
    if (!worker)
        return;
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it.value() == worker) {
            for (QStringList& members : m_poolMembers)
                members.removeAll(it.key());
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    worker->requestStop();
    QThread* home = worker->thread();
    // A worker whose thread has ended (the pool quits its threads before the
    // windows go at the end of the program) has no event loop left to run a
    // deferred delete, and nothing can be running in it: delete it here.
    if (home == thread() || !home || !home->isRunning())
        delete worker;
    else
        worker->deleteLater(); // runs after the queued job on the worker's thread
}

void VxThreadPool::stopAllThreads()
{
    for (auto it = m_workers.constBegin(); it != m_workers.constEnd(); ++it)
        if (it.value())
            it.value()->requestStop();
}

void VxThreadPool::shutdown()
{
    // Long-running workers leave their loops; one-job workers finish their
    // job. Then every event loop is quit and joined.
    stopAllThreads();
    joinThreads();
}

void VxThreadPool::joinThreads()
{
    QList<QThread*> threads;
    {
        QMutexLocker locker(&m_lock);
        threads = m_allThreads;
    }
    for (QThread* thread : threads)
        thread->quit();
    for (QThread* thread : threads)
        thread->wait();
}

void VxThreadPool::_cleanupThreads()
{
    {
        QMutexLocker locker(&m_lock);
        while (m_idleThreads.size() > kGrowBy && m_allThreads.size() > kGrowBy) {
            QThread* thread = m_idleThreads.takeFirst();
            m_allThreads.removeOne(thread);
            thread->deleteLater();
        }
    }
    armCleanupTimer();
}

int VxThreadPool::threadCount() const
{
    QMutexLocker locker(&m_lock);
    return m_allThreads.size();
}

int VxThreadPool::idleThreadCount() const
{
    QMutexLocker locker(&m_lock);
    return m_idleThreads.size();
}

QStringList VxThreadPool::idleThreadNames() const
{
    QMutexLocker locker(&m_lock);
    QStringList names;
    for (QThread* thread : m_idleThreads)
        names << thread->objectName();
    return names;
}
