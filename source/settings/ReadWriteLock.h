#pragma once

#include "settings/ThreadSafety.h"

#include <QReadWriteLock>

// QReadWriteLock as the thread-safety analysis knows it: reading takes the
// capability shared, writing exclusive. Every call is inline and goes
// straight to the QReadWriteLock.
class CAPABILITY("mutex") ReadWriteLock
{
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void lockForRead() ACQUIRE_SHARED() { lock.lockForRead(); }
    void lockForWrite() ACQUIRE() { lock.lockForWrite(); }
    bool tryLockForRead() TRY_ACQUIRE_SHARED(true) { return lock.tryLockForRead(); }
    bool tryLockForWrite() TRY_ACQUIRE(true) { return lock.tryLockForWrite(); }
    // Ends a read or a write lock, whichever the caller holds.
    void unlock() RELEASE_GENERIC() { lock.unlock(); }

private:
    QReadWriteLock lock;
};
