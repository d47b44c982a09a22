#pragma once

#include "ipc/core/IMutex.h"

#include <pthread.h>

// Process-local re-entrant lock.
class Mutex : public IMutex
{
public:
    Mutex();
    ~Mutex() override;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() override;
    void unlock() override;

private:
    pthread_mutex_t m_mutex;
};
