#pragma once

// A store's locks (Settings::TestSeam) held by a thread of their own, as a
// thread of ordinary priority holds them while it is off its CPU: tests
// show who goes on.

#include "settings/FMSettings.h"
#include "settings/ReadWriteLock.h"
#include "settings/WriteLocker.h"

#include <QSemaphore>

#include <thread>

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
