#pragma once

#include "board/BoardIP.h"
#include "board/BoardInfo.h"
#include "settings/WakeFile.h"

#include <array>
#include <atomic>
#include <functional>

// What a board thread tells the window: the board came online or went
// offline, its carriers went on or off the air, its info, a lock held by
// another host. A queued signal would take the receiver's lock of Qt's
// signal-slot pool, which the window thread holds while it connects,
// disconnects or deletes objects, and Qt's list of posted events; a board
// thread waited 285 ms for the former on a busy machine as a project
// reached the boards, and its slots ran dry. Here the board thread puts
// each event into a ring of fixed size that only it writes and only the
// window thread reads, and wakes that thread through a file of its own (an
// eventfd), so it never waits for the window.
//
// Made in the thread that hears the events, which must run an event loop;
// that thread hands them, in order, to the function given.
class BoardEvents
{
public:
    enum class Kind : quint8
    {
        Online,
        Offline,
        OnAir,
        Info,
        UserUnlock,
    };

    struct Event
    {
        Kind kind = Kind::Online;
        bool on = false;
        BoardIP address;
        BoardInfo info;
    };

    // Far more than a board thread tells between two passes of the
    // window's loop: a few events at a connection, one per band change.
    static constexpr quint32 kCapacity = 64;

    explicit BoardEvents(std::function<void(const Event&)> hear);
    BoardEvents(const BoardEvents&) = delete;
    BoardEvents& operator=(const BoardEvents&) = delete;

    // From the one board thread. Never waits; an event that finds the ring
    // full (the window thread has not run for as many events) is dropped
    // and counted, and false returned.
    bool post(const Event& event);
    // Events dropped since the start.
    quint64 dropped() const;

    // In the hearing thread: hands out what waits. Called when woken; a
    // caller may call it to hear at once.
    void handOut();

private:
    std::array<Event, kCapacity> ring;
    // Counts of events put and taken; each wraps, and their difference is
    // what waits.
    std::atomic<quint32> put{0};
    std::atomic<quint32> taken{0};
    std::atomic<quint64> droppedEvents{0};
    std::function<void(const Event&)> hear;
    WakeFile wakeFile;
};
