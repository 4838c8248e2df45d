#pragma once

#include "settings/ThreadSafety.h"

// Holds a Mutex for its scope, as QMutexLocker does, in a form the
// thread-safety analysis follows.
template <typename Lockable> class SCOPED_CAPABILITY MutexLocker
{
public:
    explicit MutexLocker(Lockable* lockable) ACQUIRE(lockable) : held(lockable) { held->lock(); }
    ~MutexLocker() RELEASE()
    {
        if (locked)
            held->unlock();
    }
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

    void unlock() RELEASE()
    {
        held->unlock();
        locked = false;
    }
    void relock() ACQUIRE()
    {
        held->lock();
        locked = true;
    }

private:
    Lockable* held;
    bool locked = true;
};
