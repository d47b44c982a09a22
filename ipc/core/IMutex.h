#pragma once

// Lock of the link: re-entrant for the thread that holds it.
class IMutex
{
public:
    virtual void lock() = 0;
    // Releasing a lock this thread does not hold has no effect.
    virtual void unlock() = 0;
    virtual ~IMutex() = default;
};

// Holds an IMutex for one scope.
class IMutexLocker
{
public:
    explicit IMutexLocker(IMutex& mutex)
        : m_mutex(mutex)
    {
        m_mutex.lock();
    }
    ~IMutexLocker() { m_mutex.unlock(); }
    IMutexLocker(const IMutexLocker&) = delete;
    IMutexLocker& operator=(const IMutexLocker&) = delete;

private:
    IMutex& m_mutex;
};
