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
// that thread hands them, in order, to the function given. A ring the
// window has not emptied for a while keeps what it shows up to date: an
// event that finds it full takes the place of the newest of its kind that
// found it full before (the connection, on air, the board's info, the
// question about a lock), so the window always hears each kind's last.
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

    // From the one board thread. Never waits. False when the event took the
    // place of one the window never heard, which is counted.
    bool post(const Event& event);
    // Events replaced by a newer one of their kind before the window heard
    // them, since the start.
    quint64 lost() const;

    // In the hearing thread: hands out what waits, in the order posted.
    // Called when woken; a caller may call it to hear at once.
    void handOut();

private:
    struct Entry
    {
        Event event;
        quint32 serial = 0; // the board thread's count of posts, for the order
    };
    // The newest event of one kind that found the ring full, handed over
    // without a lock in three entries: the board thread writes one, the
    // hearing thread reads another, and they swap the third (a triple
    // buffer).
    struct Latest
    {
        static constexpr quint8 kIndex = 0x03;
        static constexpr quint8 kFresh = 0x04;
        std::array<Entry, 3> entries;
        std::atomic<quint8> handed{1}; // index of the third, kFresh while unread
        quint8 writing = 0;            // board thread
        quint8 reading = 2;            // hearing thread
        bool held = false;             // hearing thread: entries[reading] is still to hear
    };
    static constexpr int kKinds = 4;
    static int latestOf(Kind kind);
    static bool before(quint32 serial, quint32 other);
    void takeLatest();
    Latest* firstLatest();

    std::array<Entry, kCapacity> ring;
    std::array<Latest, kKinds> latest;
    // Counts of events put and taken; each wraps, and their difference is
    // what waits.
    std::atomic<quint32> put{0};
    std::atomic<quint32> taken{0};
    quint32 posts = 0; // board thread
    std::atomic<quint64> lostEvents{0};
    std::function<void(const Event&)> hear;
    WakeFile wakeFile;
};
