#pragma once

#include "settings/MutexLocker.h"
#include "settings/ThreadSafety.h"

#include <pthread.h>

// A mutex with priority inheritance, for what a board thread shares with
// ordinary threads. A board thread runs at a real-time priority; when it
// waits for a mutex that a window, server or decode thread holds, the
// holder runs at the board thread's priority until it lets go, so the wait
// lasts as long as the holder's few lines under the lock. With a plain mutex
// the holder may be pre-empted by any other work of the machine while the
// board thread waits, for as long as the scheduler gives that work.
// Not recursive. Usable with MutexLocker and std::lock_guard.
class CAPABILITY("mutex") InheritingMutex
{
public:
    InheritingMutex();
    ~InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;

    void lock() noexcept ACQUIRE();
    bool tryLock() noexcept TRY_ACQUIRE(true);
    bool try_lock() noexcept TRY_ACQUIRE(true) { return tryLock(); }
    void unlock() noexcept RELEASE();

private:
    pthread_mutex_t handle;
};
