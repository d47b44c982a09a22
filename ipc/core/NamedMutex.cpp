/*
 * Places a pthread mutex in a named shared segment so that several processes lock the same object.
 * The creating path initialises it before the name appears; joining or opening uses it as found.
 * Locking also recovers the mutex from a holder that died.
 */
#include "ipc/core/NamedMutex.h"

#include "ipc/core/ShmSegment.h"

#include <cerrno>
#include <new>
#include <pthread.h>
#include <stdexcept>

namespace {

void initialiseMutex(void* bytes, std::size_t)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    // Robust makes the next locker get EOWNERDEAD when a holder dies, instead of blocking forever;
    // lock() depends on it.
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(static_cast<pthread_mutex_t*>(bytes), &attr);
    pthread_mutexattr_destroy(&attr);
}

pthread_mutex_t* mutexOf(ShmSegment& s)
{
    return static_cast<pthread_mutex_t*>(s.data());
}

} // namespace

NamedMutex::NamedMutex(Mode mode, const std::string& name)
{
    if (mode == Create) {
        m_segment = ShmSegment::create(name, ShmSegment::Kind::Mutex, sizeof(pthread_mutex_t), &initialiseMutex);
        if (!m_segment)
            throw std::runtime_error("Cannot create NamedMutex");
    } else {
        m_segment = ShmSegment::open(name, ShmSegment::Kind::Mutex);
        if (!m_segment || m_segment->length() < sizeof(pthread_mutex_t))
            throw std::runtime_error("Cannot open NamedMutex");
    }
}

// Only the segment is released; the pthread mutex is not destroyed, since other processes may
// still have it mapped.
NamedMutex::~NamedMutex() = default;

void NamedMutex::lock()
{
    // EOWNERDEAD still means the lock was acquired. Unlocking without marking it consistent would
    // make every later lock fail with ENOTRECOVERABLE.
    int rc = pthread_mutex_lock(mutexOf(*m_segment));
    // The holder died: the state it guarded is what it is, and the link's
    // readers check everything they take out, so carry on.
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(mutexOf(*m_segment));
}

void NamedMutex::unlock()
{
    pthread_mutex_unlock(mutexOf(*m_segment));
}

void NamedMutex::setOwner(bool owner)
{
    m_segment->setOwner(owner);
}

bool NamedMutex::isOwner() const
{
    return m_segment->isOwner();
}

void NamedMutex::unlinkName()
{
    m_segment->unlinkName();
}
