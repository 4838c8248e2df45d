#pragma once

#include "settings/LockCount.h"
#include "settings/ThreadSafety.h"

#include <QMutex>

// QMutex as the thread-safety analysis knows it: a capability that members
// are GUARDED_BY. Every call is inline and goes straight to the QMutex;
// taking it is counted for the thread (LockCount).
class CAPABILITY("mutex") Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE()
    {
        LockCount::note();
        mutex.lock();
    }
    bool tryLock() TRY_ACQUIRE(true)
    {
        LockCount::note();
        return mutex.tryLock();
    }
    void unlock() RELEASE() { mutex.unlock(); }

    // For QWaitCondition::wait(), which lets go of the mutex and takes it
    // again before it returns: to the analysis the caller holds it
    // throughout.
    QMutex* native() RETURN_CAPABILITY(this) { return &mutex; }

private:
    QMutex mutex;
};
