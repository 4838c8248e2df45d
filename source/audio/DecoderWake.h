#pragma once

#include <atomic>

// Ends a decode thread's pause without a lock. The board thread wakes its
// decoders whenever it hands back a buffer; with a mutex and a wait
// condition it had to take a mutex the decode thread holds around its wait,
// and a decode thread runs at a low priority: put aside by the scheduler
// inside that mutex, it held the board thread's tick for as long. Here the
// waker sets a flag and, the first time, signals an eventfd, which the
// pausing thread polls.
class DecoderWake
{
public:
    DecoderWake();
    ~DecoderWake();
    DecoderWake(const DecoderWake&) = delete;
    DecoderWake& operator=(const DecoderWake&) = delete;

    enum class End
    {
        Woken,
        Stopped,
        TimedOut,
    };

    // Any thread, any time: the current pause, or else the next, ends at
    // once. Takes no lock.
    void wake();
    // The decode thread only. Returns after milliseconds, or once stop is
    // set (and wake() called), or at once when wake() was called since the
    // last pause that a wake ended.
    End pause(int milliseconds, const std::atomic<bool>& stop);

private:
    void drain();

    int fd = -1;
    std::atomic<bool> wanted{false};
};
