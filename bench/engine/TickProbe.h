#pragma once

#include "board/FillTickStats.h"

#include <QThread>

#include <atomic>

// The reference for the board threads' fill tick: a thread scheduled as a
// board thread is (real-time, ThreadScheduling) that waits for the same
// 1 ms TickTimer, as the board's loop does, and does nothing on each tick
// but note its spacing. What it sees late is what the machine (the kernel, the
// hypervisor, other processes) does to any such thread; what a board
// thread sees beyond that is ours.
class TickProbe : public QThread
{
public:
    TickProbe();
    ~TickProbe() override;

    void resetStats() { stats.reset(); }
    FillTickStats::Snapshot snapshot() const { return stats.snapshot(); }
    FillTickStats::Counts counts() const { return stats.counts(); }

protected:
    void run() override;

private:
    FillTickStats stats;
    std::atomic<bool> stopping{false};
};
