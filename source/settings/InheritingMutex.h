#pragma once

#include <pthread.h>

// A mutex with priority inheritance, for what a board thread shares with
// ordinary threads. A board thread runs at a real-time priority; when it
// waits for a mutex that a window, server or decode thread holds, the
// holder runs at the board thread's priority until it lets go, so the wait
// lasts as long as the holder's few lines under the lock. With a plain mutex
// the holder may be pre-empted by any other work of the machine while the
// board thread waits, for as long as the scheduler gives that work.
// Not recursive. Usable with QMutexLocker and std::lock_guard.
class InheritingMutex
{
public:
    InheritingMutex();
    ~InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;

    void lock() noexcept;
    bool tryLock() noexcept;
    bool try_lock() noexcept { return tryLock(); }
    void unlock() noexcept;

private:
    pthread_mutex_t handle;
};
