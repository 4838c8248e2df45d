#pragma once

#include "board/BoardIP.h"
#include "board/BoardLock.h"
#include "settings/Mutex.h"
#include "settings/ValueRing.h"

// What the window asks of a board's connection, on its way to the board
// thread, which carries the requests out in the order they came. A ring of
// fixed size: the threads that ask take a lock among themselves only, the
// board thread takes from it without a lock and without freeing.
class BoardRequests
{
public:
    struct Request
    {
        enum Kind
        {
            Connect,
            Reconnect,
            Disconnect,
            TakeOver,
            GiveUp,
        };
        Kind kind = Connect;
        BoardIP address;
        // TakeOver, GiveUp: the holder the question named.
        BoardLock::Reply holder;
    };
    // Far more than a window asks between two wakes of the board thread.
    static constexpr quint32 kCapacity = 32;

    // Any thread but the board's; false when the ring is full (the board
    // thread took nothing for that long), and the request is dropped.
    bool post(const Request& request);
    // The board thread: the oldest request into next; false when none waits.
    bool take(Request& next);

private:
    Mutex posting; // between the threads that ask, never the board thread
    // Put into under posting; its one consumer, the board thread, takes
    // without it.
    ValueRing<Request, kCapacity> ring;
};
