#pragma once

#include "settings/ReadWriteLock.h"

// Holds a read-write lock for reading for its scope, as QReadLocker does.
class SCOPED_CAPABILITY ReadLocker
{
public:
    explicit ReadLocker(ReadWriteLock* lock) ACQUIRE_SHARED(lock) : held(lock)
    {
        held->lockForRead();
    }
    ~ReadLocker() RELEASE() { held->unlock(); }
    ReadLocker(const ReadLocker&) = delete;
    ReadLocker& operator=(const ReadLocker&) = delete;

private:
    ReadWriteLock* held;
};
