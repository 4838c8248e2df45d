#pragma once

#include "settings/ReadWriteLock.h"

// Holds a read-write lock for writing for its scope, as QWriteLocker does.
class SCOPED_CAPABILITY WriteLocker
{
public:
    explicit WriteLocker(ReadWriteLock* lock) ACQUIRE(lock) : held(lock) { held->lockForWrite(); }
    ~WriteLocker() RELEASE() { held->unlock(); }
    WriteLocker(const WriteLocker&) = delete;
    WriteLocker& operator=(const WriteLocker&) = delete;

private:
    ReadWriteLock* held;
};
