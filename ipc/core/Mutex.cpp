#include "ipc/core/Mutex.h"

#include <stdexcept>

Mutex::Mutex()
{
    pthread_mutexattr_t attr;
    bool ok = pthread_mutexattr_init(&attr) == 0;
    // Recursive mutexes refuse an unlock by a thread that does not hold them,
    // which the queue's clean-up after a failed wait relies on.
    ok = ok && pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0;
    ok = ok && pthread_mutex_init(&m_mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    if (!ok)
        throw std::runtime_error("Cannot create or open NamedMutex");
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_mutex);
}

void Mutex::lock()
{
    pthread_mutex_lock(&m_mutex);
}

void Mutex::unlock()
{
    pthread_mutex_unlock(&m_mutex);
}
