/*
 * Runs a worker's process() on its pool thread and gives long-running workers a loop that both
 * flags steer.
 */
#include "base/qt/VxThread.h"

#include "base/core/HandOver.h"

#include <QThread>

VxThread::VxThread()
    : QObject(nullptr)
{
}

VxThread::~VxThread() = default;

void VxThread::_processInternal()
{
    handOverAcquire(this);
    m_paused.store(false);
    m_stopRequested.store(false);
    process();
    // Whoever deletes the worker after joining its thread sees its writes.
    handOverRelease(this);
}

void VxThread::runUntilStopped(const std::function<int()>& step)
{
    while (!m_stopRequested.load()) {
        if (m_paused.load()) {
            QThread::msleep(100);
            continue;
        }
        const int wait = step();
        // A stop that came during the step ends the loop at once, without first sleeping the wait.
        if (m_stopRequested.load())
            break;
        QThread::msleep(unsigned(wait < 0 ? 1 : wait));
    }
}
