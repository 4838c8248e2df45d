#pragma once

// A store's locks held by a thread of their own, as a thread of ordinary
// priority holds them while it is off its CPU: tests show who goes on.

#include "settings/FMSettings.h"
#include "settings/ReadWriteLock.h"
#include "settings/WriteLocker.h"

#include <QSemaphore>

#include <thread>

// The store's locks, reached from outside.
struct StoreLocks : FMSettings
{
    // Of its values: a change of a large project holds it while it copies
    // the changed group.
    static ReadWriteLock& values(FMSettings& store)
    {
        ReadWriteLock Settings::*const member = &StoreLocks::lock;
        return store.*member;
    }
    // Of its subscribers: held for writing while a subscription changes.
    static ReadWriteLock& subscribers(FMSettings& store)
    {
        ReadWriteLock Settings::*const member = &StoreLocks::subscriberLock;
        return store.*member;
    }
};

// A lock held for writing by a thread of its own until release().
class HeldWriteLock
{
public:
    explicit HeldWriteLock(ReadWriteLock& lock)
        : holder([this, &lock] {
              WriteLocker locker(&lock);
              holding.release();
              released.acquire();
          })
    {
        holding.acquire();
    }
    ~HeldWriteLock() { release(); }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    void release()
    {
        if (!holder.joinable())
            return;
        released.release();
        holder.join();
    }

private:
    QSemaphore holding;
    QSemaphore released;
    std::thread holder;
};
