#include "board/BoardRequests.h"

#include "settings/MutexLocker.h"

bool BoardRequests::post(const Request& request)
{
    MutexLocker locker(&posting);
    const quint32 at = put.load(std::memory_order_relaxed);
    if (at - taken.load(std::memory_order_acquire) >= kCapacity)
        return false;
    ring[at % kCapacity] = request;
    put.store(at + 1, std::memory_order_release);
    return true;
}

bool BoardRequests::take(Request& next)
{
    const quint32 at = taken.load(std::memory_order_relaxed);
    if (at == put.load(std::memory_order_acquire))
        return false;
    next = ring[at % kCapacity];
    taken.store(at + 1, std::memory_order_release);
    return true;
}
