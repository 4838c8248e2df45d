#pragma once

#include "board/BoardIP.h"
#include "board/BoardInfo.h"
#include "board/BoardLock.h"
#include "settings/ChannelStatus.h"
#include "settings/ValueRing.h"
#include "settings/WakeFile.h"

#include <QTime>

#include <array>
#include <atomic>
#include <functional>

// What a board thread tells the window: the board came online or went
// offline, its carriers went on or off the air, its info, its lock, a
// lock held by another host and the address it connects to; and what it
// reports while it streams, by slot:
// the channel's status, its play position, the RDS groups and text sent.
// The store's locks and queues, and every allocation, stay off the board
// thread: the hearing thread publishes the reports into the store. A
// queued signal would take the receiver's lock of Qt's signal-slot pool,
// which the window thread holds while it connects, disconnects or deletes
// objects, and Qt's list of posted events; a board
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
// found it full before (the connection, on air, the board's info, the lock,
// the question about a lock, and each slot's report of each kind), so the
// window always hears each one's last. Reports do not wake the hearing
// thread each: the board thread wakes it now and then (wakeForReports()).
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
        Lock,
        Target,
        // The reports of one slot
        Status,
        PlayPosition,
        RdsGroup,
        SentText,
        RdsLogHeader,
    };
    static constexpr int kSlots = 24;
    static constexpr int kGroupBytes = 13;
    static constexpr int kTextSize = 8;

    struct Event
    {
        Kind kind = Kind::Online;
        bool on = false;
        BoardIP address{};
        BoardInfo info{};
        BoardLock::Reply lock{};
        // The slot a report is of, and what it reports.
        int slot = 0;
        ChannelStatus status{};
        // PlayPosition: the position; RdsGroup, RdsLogHeader: the RDS source;
        // Info, Target: the connection requests carried out.
        qint32 number = 0;
        QTime onAir{}; // RdsGroup
        std::array<quint8, kGroupBytes> group{};
        std::array<char16_t, kTextSize> text{}; // SentText, RdsLogHeader
    };
    static bool isReport(Kind kind) { return kind >= Kind::Status; }

    // Far more than a board thread tells between two passes of the
    // window's loop: a few events at a connection, one per band change, and
    // the reports of a few tens of milliseconds of streaming.
    static constexpr quint32 kCapacity = 2048;

    explicit BoardEvents(std::function<void(const Event&)> hear);
    BoardEvents(const BoardEvents&) = delete;
    BoardEvents& operator=(const BoardEvents&) = delete;

    // From the one board thread. Never waits. False when the event took the
    // place of one the window never heard, which is counted.
    bool post(const Event& event);
    // From the board thread: wakes the hearing thread when reports wait.
    void wakeForReports();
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
    static constexpr int kEventKinds = 6;
    static constexpr int kReportKinds = 5;
    static constexpr int kLatest = kEventKinds + kReportKinds * kSlots;
    static int latestOf(const Event& event);
    static bool before(quint32 serial, quint32 other);
    void takeLatest();
    Latest* firstLatest();

    ValueRing<Entry, kCapacity> ring;
    std::array<Latest, kLatest> latest;
    std::atomic<bool> latestPosted{false}; // a Latest may be fresh
    int held = 0;                          // hearing thread: the Latest held
    quint32 posts = 0;                     // board thread
    std::atomic<quint64> lostEvents{0};
    std::function<void(const Event&)> hear;
    WakeFile wakeFile;
};
