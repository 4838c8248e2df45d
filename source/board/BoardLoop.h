#pragma once

#include "board/TickTimer.h"

// What a board thread waits for, and all it waits for: the replies on its
// board's socket, its fill and status ticks, and a ring from another thread
// that handed it something (a request, a configuration, a call, the stop).
// One epoll set of their descriptors: no Qt event loop, whose dispatcher
// takes locks of its own, and once made no lock and no allocation. Made in
// the thread that makes the board, waited on in the board thread.
class BoardLoop
{
public:
    enum Due : unsigned
    {
        Rung = 1u << 0,
        Datagram = 1u << 1,
        FillTick = 1u << 2,
        StatusTick = 1u << 3,
    };

    BoardLoop(int fillTickMs, int statusTickMs);
    ~BoardLoop();
    BoardLoop(const BoardLoop&) = delete;
    BoardLoop& operator=(const BoardLoop&) = delete;

    // Any thread; never waits.
    void ring();

    // --- board thread
    // The socket whose datagrams wake the thread (-1: none); the one before
    // is forgotten.
    void watchSocket(int descriptor);
    TickTimer& fillTimer() { return fill; }
    TickTimer& statusTimer() { return status; }
    // Blocks until something is due and tells what (Due bits); the ring and
    // the ticks are taken, a tick that came late more than once counting
    // once.
    unsigned wait();

private:
    void add(int descriptor, Due due);

    int epoll = -1;
    int wakeFd = -1;
    int socketFd = -1;
    TickTimer fill;
    TickTimer status;
};
