#pragma once

#include "settings/LockCount.h"
#include "settings/ThreadSafety.h"

#include <QReadWriteLock>

// QReadWriteLock as the thread-safety analysis knows it: reading takes the
// capability shared, writing exclusive. Every call is inline and goes
// straight to the QReadWriteLock; taking it is counted for the thread
// (LockCount).
class CAPABILITY("mutex") ReadWriteLock
{
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void lockForRead() ACQUIRE_SHARED()
    {
        LockCount::note();
        lock.lockForRead();
    }
    void lockForWrite() ACQUIRE()
    {
        LockCount::note();
        lock.lockForWrite();
    }
    bool tryLockForRead() TRY_ACQUIRE_SHARED(true)
    {
        LockCount::note();
        return lock.tryLockForRead();
    }
    bool tryLockForWrite() TRY_ACQUIRE(true)
    {
        LockCount::note();
        return lock.tryLockForWrite();
    }
    // Ends a read or a write lock, whichever the caller holds.
    void unlock() RELEASE_GENERIC() { lock.unlock(); }

private:
    QReadWriteLock lock;
};
