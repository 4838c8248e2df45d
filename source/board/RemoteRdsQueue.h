#pragma once

#include "board/RdsGroupLine.h"

#include <QtGlobal>

#include <array>
#include <atomic>

// The RDS groups that arrived on a channel's RDS data port and wait for the
// fill tick, oldest out first: a fixed ring from the thread that serves the
// port (put) to the board thread (take). Neither side waits, locks or
// allocates. A full ring refuses the newest group, which the port answers
// with "full"; nothing queued is ever overwritten, so the groups go on air
// in the order the client sent them.
class RemoteRdsQueue
{
public:
    static constexpr quint32 kCapacity = 128;
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the counters wrap at a power of two");

    // Either side; the other may change it meanwhile.
    int count() const;
    bool isFull() const { return count() >= int(kCapacity); }
    // The port's side: false, and nothing queued, when full.
    bool put(const RdsGroupLine& line);
    // The board thread's: copies the oldest group out and drops it; returns
    // its ring index, or -1 when empty.
    int take(RdsGroupLine& line);

private:
    std::array<RdsGroupLine, kCapacity> lines{};
    std::atomic<quint32> putCount{0};
    std::atomic<quint32> takeCount{0};
};
