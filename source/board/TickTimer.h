#pragma once

#include <QtGlobal>

// A periodic timer on a fixed schedule, for the board thread's ticks. A
// QTimer rounds each wait up to whole milliseconds and starts again from the
// moment of waking when it is late, so a 1 ms QTimer runs about 900 times a
// second; this one keeps the kernel's schedule (a timerfd), so it fires
// every interval, and a wake that comes late covers the missed expirations
// with one tick. Its owner waits for its descriptor to turn readable (the
// board's loop, BoardLoop) and then asks expired().
class TickTimer
{
public:
    explicit TickTimer(int intervalMs);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    void start();
    void stop();
    bool isActive() const { return active; }
    int descriptor() const { return fd; }
    // The intervals that ended since the last call, read in one go: the
    // caller ticks once for any number. 0 while stopped.
    quint64 expired();

private:
    bool arm(long intervalNs);

    int fd = -1;
    long intervalNs = 0;
    bool active = false;
};
