#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>

// Values one thread makes, on their way to one other thread, oldest out
// first: a fixed ring. Neither side waits, locks or allocates, so a board
// thread may be either side. A full ring refuses the newest value and
// leaves it to the caller; nothing queued is ever overwritten, so the
// values arrive in the order they were put.
//
// A value taken is copied out and its slot keeps the copy until a later put
// overwrites it: whatever the value shares (a QByteArray's data) is let go
// of by the producer, never by the consumer. A consumer that may free
// moves the value out of front() instead, and the producer's next put
// into that slot then lets go of nothing.
template <typename T, quint32 N> class ValueRing
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "the counters wrap at a power of two");

public:
    static constexpr quint32 kCapacity = N;

    ValueRing() = default;
    ValueRing(const ValueRing&) = delete;
    ValueRing& operator=(const ValueRing&) = delete;

    // Either side; the other may change it meanwhile.
    int count() const
    {
        const quint32 taken = takeCount.load(std::memory_order_acquire);
        return int(putCount.load(std::memory_order_acquire) - taken);
    }
    bool isFull() const { return count() >= int(N); }

    // The producer's: false, and nothing queued, when full.
    bool put(const T& value)
    {
        const quint32 at = putCount.load(std::memory_order_relaxed);
        if (at - takeCount.load(std::memory_order_acquire) >= N)
            return false;
        values[at % N] = value;
        putCount.store(at + 1, std::memory_order_release);
        return true;
    }

    // The consumer's: the oldest value into out, and dropped from the ring;
    // false, and out untouched, when empty.
    bool take(T& out)
    {
        T* oldest = front();
        if (!oldest)
            return false;
        out = *oldest;
        drop();
        return true;
    }

    // The consumer's: the oldest value in its slot, which stays the
    // consumer's (to look at, or to move from) until drop(); null when
    // empty.
    T* front()
    {
        const quint32 at = takeCount.load(std::memory_order_relaxed);
        if (at == putCount.load(std::memory_order_acquire))
            return nullptr;
        return &values[at % N];
    }
    // The consumer's, after front() found a value: its slot goes back to
    // the producer.
    void drop()
    {
        takeCount.store(takeCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

private:
    std::array<T, N> values{};
    std::atomic<quint32> putCount{0};
    std::atomic<quint32> takeCount{0};
};
