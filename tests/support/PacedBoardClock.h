#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

// A board thread's clock for a test whose board emulator answers in the
// test's own thread. It follows the steady clock, but never runs more than
// kLeadMs past the last time that thread turned its event loop: a test
// thread held up by a busy machine cannot make the board time out for want
// of answers it had no chance to send. Half the board's time-out, so the
// board still times out on an emulator that turns its loop but stays
// silent.
class PacedBoardClock
{
public:
    static constexpr qint64 kLeadMs = 1000;

    PacedBoardClock()
    {
        steady.start();
        turning.setInterval(20);
        QObject::connect(&turning, &QTimer::timeout,
                         [this] { seenMs.store(steady.elapsed(), std::memory_order_relaxed); });
        turning.start();
    }

    // For FMBoard::setClock; valid while this object lives.
    std::function<qint64()> clock() const
    {
        return [this] {
            return std::min(steady.elapsed(), seenMs.load(std::memory_order_relaxed) + kLeadMs);
        };
    }

private:
    QElapsedTimer steady;
    std::atomic<qint64> seenMs{0};
    QTimer turning;
};
