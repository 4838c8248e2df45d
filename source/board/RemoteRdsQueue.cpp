/*
 * A ring with one putting and one taking thread over two free-running counters; their difference
 * is the number of groups waiting.
 */
#include "board/RemoteRdsQueue.h"

int RemoteRdsQueue::count() const
{
    const quint32 taken = takeCount.load(std::memory_order_acquire);
    return int(putCount.load(std::memory_order_acquire) - taken);
}

bool RemoteRdsQueue::put(const RdsGroupLine& line)
{
    const quint32 at = putCount.load(std::memory_order_relaxed);
    // Unsigned wrap keeps the difference right, as 128 divides 2^32. The acquire sees take's copy
    // done before the slot is reused, and the release below publishes the line before its count.
    if (at - takeCount.load(std::memory_order_acquire) >= kCapacity)
        return false;
    lines[at % kCapacity] = line;
    putCount.store(at + 1, std::memory_order_release);
    return true;
}

int RemoteRdsQueue::take(RdsGroupLine& line)
{
    const quint32 at = takeCount.load(std::memory_order_relaxed);
    if (at == putCount.load(std::memory_order_acquire))
        return -1;
    line = lines[at % kCapacity];
    takeCount.store(at + 1, std::memory_order_release);
    return int(at % kCapacity);
}
