#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>

// Records one thread made, on their way to one other thread, which owns each
// from the moment it takes it: a fixed ring of pointers. Neither side waits
// or allocates, so a board thread can pass a record on without copying it
// and leave its freeing to an ordinary thread.
template <typename T, quint32 N> class HandOverRing
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "the counters wrap at a power of two");

public:
    HandOverRing() = default;
    HandOverRing(const HandOverRing&) = delete;
    HandOverRing& operator=(const HandOverRing&) = delete;
    // When neither side uses the ring any more.
    ~HandOverRing()
    {
        while (T* record = take())
            delete record;
    }

    // The producer's: false, and record still the caller's, when full.
    bool put(T* record)
    {
        const quint32 at = putCount.load(std::memory_order_relaxed);
        if (at - takeCount.load(std::memory_order_acquire) >= N)
            return false;
        records[at % N] = record;
        putCount.store(at + 1, std::memory_order_release);
        return true;
    }

    // The consumer's: the oldest record, now the caller's; null when empty.
    T* take()
    {
        const quint32 at = takeCount.load(std::memory_order_relaxed);
        if (at == putCount.load(std::memory_order_acquire))
            return nullptr;
        T* record = records[at % N];
        takeCount.store(at + 1, std::memory_order_release);
        return record;
    }

private:
    std::array<T*, N> records{};
    std::atomic<quint32> putCount{0};
    std::atomic<quint32> takeCount{0};
};
