#pragma once

#include "board/BoardConfigFeed.h"
#include "board/BoardEvents.h"
#include "board/BoardIP.h"
#include "board/BoardInfo.h"
#include "board/BoardLink.h"
#include "board/BoardLock.h"
#include "board/BoardLoop.h"
#include "board/BoardRequests.h"
#include "board/FMProgram.h"
#include "board/FillTickStats.h"
#include "board/RdsDataPorts.h"
#include "settings/Mutex.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>

class FMSettings;
class LogRing;

// The protocol thread of one board. It connects and locks the board on a
// 200 ms status tick, and on a 1 ms fill tick lets its 24 programme engines
// stream RDS and PCM within fixed byte budgets. The datagram exchange itself
// is the BoardLink the thread creates; the programme engines and the socket
// live in the thread. The thread runs a loop of its own (BoardLoop), not
// Qt's: it waits for its socket, its ticks and the ring of another thread,
// and takes no lock that another thread takes. The object itself belongs
// to the thread that made it, where its signals are emitted and its slots
// run.
class FMBoard : public QThread, private BoardLink::Listener
{
    Q_OBJECT
public:
    class TestSeam;

    static constexpr int kSlots = BoardLink::kSlots;
    static_assert(kSlots == BoardEvents::kSlots);
    // How often at most the reports of streaming wake the window.
    static constexpr qint64 kReportWakeNs = 20'000'000;
    static constexpr int kStatusTickMs = 200;
    static constexpr int kFillTickMs = 1;
    // Bytes per fill tick below which RDS, and below which PCM, may go out.
    // While a slot holds less than its start level (FillOrder), PCM has its
    // budget to itself and RDS the rest of the RDS budget, the tick's total.
    static constexpr int kRdsBudgetBytes = 9585;
    static constexpr int kPcmBudgetBytes = 5569;
    // A fill tick that comes late spends the budgets of the ticks it missed,
    // at most this many ticks' worth at once, until the ticks have made up
    // the time. The budgets leave PCM only some 30 % above what 24 slots
    // play: on one budget a tick, a thread held up for 200 ms takes over
    // half a second to refill its slots, and one held up again meanwhile
    // lets them run dry. On twice the budget the ticks make up the hold in
    // less time than it lasted. The budgets are the board's rate limit: a
    // tick bursts at most what two ticks back to back send, some 19 KB
    // within a millisecond, never the whole backlog at once.
    static constexpr int kCatchUpTicks = 2;
    // Budget missed longer ago is not made up: the board's buffers have run
    // dry by then, and the slots refill at their own pace.
    static constexpr qint64 kMaxOwedMs = 1000;
    static constexpr qint64 kTimeoutMs = 2000;
    static constexpr qint64 kLockRetryMs = 1000;
    // Boards below this firmware have no lock.
    static constexpr quint32 kLockFirmware = 25;
    // In state Online every 32nd status tick also asks for the lock.
    static constexpr quint8 kLockPollMask = 0x1F;
    static constexpr int kDecoderPollMs = 10;
    // How long the end of the board thread waits for its decode threads.
    static constexpr qint64 kDecoderStopMs = 2160;
    static constexpr int kUnknownBand = -1;
    static constexpr int kOffAttenuation = -31;

    enum State
    {
        Idle = 0,
        Reconnect = 1,
        Connecting = 2,
        AskLock = 3,
        HeldByOther = 4,
        Online = 5,
        DisconnectWanted = 6,
    };

    // Starts the thread and returns once its loop is about to run.
    FMBoard(int board, unsigned rdsDataPort, unsigned osciMHz);
    // Ends the thread if the owner has not (stop(), then wait()).
    ~FMBoard() override;

    // Any thread, never waits: the board thread leaves its loop, switches
    // its carrier off, unlocks the board and ends its decoders; wait() for
    // it. A stop before the loop runs is kept.
    void stop();

    // --- called from the GUI thread; the connection calls leave requests
    // that the board thread carries out as soon as it is woken
    int connectTo(const BoardIP& address);
    void reconnect();
    // Takes band and attenuation from the store; what the programme engines
    // play is read here and offered to the board thread (BoardConfigFeed).
    // The store it has already is read again, and only what changed goes
    // to the board thread. Only in the thread that made the board.
    void setConfig(QSharedPointer<FMSettings> settings);
    // A band the board cannot produce is replaced, and band tells which.
    void setFMBand(int& band, int attenuation);
    // Every channel's RDS data port stops and listens again from port on
    // (0: they stay as they are).
    // Only in the thread that made the board, where the ports live.
    void setRDSDataPort(quint16 port);
    void setPendingCommand(quint16 port) { setRDSDataPort(port); }
    // Replaces the steady clock of the link (time-outs, fill estimates), so
    // a test decides how much time passes for the board thread. Waits until
    // the board thread has taken it: not to be called from that thread.
    void setClock(BoardLink::Clock clock);
    // Runs fn in the board thread, between its ticks, and returns once it
    // has run (or the thread has ended without it). Calls of several
    // threads take turns. Not from the board thread.
    void callInBoardThread(const std::function<void()>& fn);

    // --- readable from any thread
    int boardIndex() const { return index; }
    int connectionState() const { return connState.load(); }
    BoardIP address() const;
    BoardInfo lastBoardInfo() const;
    BoardLock lockRecord() const;
    FillTickStats::Snapshot fillStats() const { return stats.snapshot(); }
    FillTickStats::Counts fillCounts() const { return stats.counts(); }
    void resetFillStats() { stats.reset(); }
    // The engines live in the board thread; call into them only there.
    FMProgram* program(int slot) const;
    // The channels' RDS data ports: served in the thread that made the
    // board; each engine takes its port's groups through its input.
    RdsDataPorts& rdsDataPorts() const { return *dataPorts; }

    // --- board thread: used by the programme engines
    int sendPacket(std::span<char> datagram);
    // Whether sendPacket() sends now; else it drops the datagram.
    bool canSend() const;
    int sendRaw(const char* data, int length);
    int sendRDS(int slot, const std::array<const uchar*, 4>& streams, int length, quint8 mask);
    void noteSent(int slot, int pcmFrames, int rdsWords);
    // What an engine reports for the window and the store (a slot's
    // report); never waits, never allocates.
    void report(const BoardEvents::Event& event);
    // What the engine counts as held in the board's buffers of a slot.
    int pcmFill(int slot) const;
    int rdsFill(int slot) const;
    void forgetPcm(int slot, int frames);
    bool configBand(bool onAir);
    bool isOnline() const { return connState.load() == Online; }
    // Fill ticks that found the board not online; the fill tick stops at
    // the first, so an idle board thread sleeps.
    int fillTicksOffline() const { return offlineFillTicks.load(std::memory_order_relaxed); }
    BoardLink* link() const { return boardLink; }
    // Configuration snapshots handed to the board thread and not yet freed,
    // the one it plays included. In the thread that made the board.
    int configsOutstanding() const;
    // Whether a snapshot waits for the board thread's next tick.
    bool configWaiting() const;

public slots:
    void disconnectRequest();
    // The answer to the take-over question about the board at address()
    // and the holder the window knows now (lockRecord()).
    void unlock(bool take);
    // The answer about the holder the question named: dropped when that
    // board is no longer held by exactly that holder by then.
    void unlock(bool take, const BoardLock& askedAbout);
    // The carrier state the board takes now or, while it is offline, when
    // it comes back.
    void setOnAir(bool on);

signals:
    // Emitted in the thread that made the board, never in the board thread.
    void online(const BoardIP& address, int board);
    void offline(const BoardIP& address, int board);
    void onair(bool on, int board);
    void boardInfo(const BoardInfo& info, int board);
    void userUnlock(int board);

protected:
    void run() override;

private:
    // Band, attenuation and on-air travel as one word, so the board thread
    // never reads a band of one call with the attenuation of another.
    struct BandSetting
    {
        int band = 0;
        int attenuation = 0;
        bool onAir = true;
        quint32 pack() const;
        static BandSetting unpack(quint32 word);
        bool operator==(const BandSetting&) const = default;
    };

    using Request = BoardRequests::Request;
    void postRequest(const Request& request);
    // Board thread: until stop() is called.
    void serve();
    void runCall();
    void takeRequests();
    void carryOut(const Request& request);
    void takeAnswer(const Request& answer);
    void timeReadStatus();
    void timeFillBuffer();
    // How many ticks' budgets this fill tick spends (kCatchUpTicks).
    int takeBudgetTicks();

    void takeOfferedConfig();
    void takeConfig(BoardConfig* next);
    // Board thread: the window hears it in its own thread (hear()).
    void tell(const BoardEvents::Event& event);
    void wakeForReports(qint64 nowNs);
    // The thread that made the board: emits the event's signal, or puts the
    // report into the store.
    void hear(const BoardEvents::Event& event);
    void publishReport(const BoardEvents::Event& event);
    void updatePending(const std::function<void(BandSetting&)>& change);
    bool bandPending() const;
    void applyBand();
    void actByState();
    // Writes a status request and notes it; false when it was not written.
    bool requestStatus();
    void checkTimeout(bool statusWritten);
    void connectSocket();
    void closeSocket();
    void disconnectBoard();
    // The address the board thread connects to, for the window's copy.
    void tellTarget();
    void setLock();
    void goOnline();
    void stopDecoders();
    void onInfo(const BoardInfo& info) override;
    void onLock(const BoardLock::Reply& lock, int length) override;
    void onLockUnknown(int length) override;
    bool awaitsLockReply() const;
    void onStatus() override;
    void logClients(const BoardLock::Reply& lock);
    // Ours while no lock is taken: matches no holder.
    static BoardLock::Identity unlockedIdentity();
    int writeControl(const QByteArray& datagram);
    int writeRequest(quint16 type);
    qint64 msSinceReceive() const;

    const int index;
    const unsigned osci;
    // The board thread's log lines, written out by an ordinary thread.
    std::shared_ptr<LogRing> logRing;
    // Made and read in the thread that made the board; the board thread
    // posts to it (tell()).
    std::unique_ptr<BoardEvents> boardEvents;
    Mutex mutex; // the start of the board thread only
    QWaitCondition started;
    bool running GUARDED_BY(mutex) = false;
    // Set by the board thread as run() ends, before it raises callsDone a
    // last time.
    std::atomic<bool> runEnded{false};
    // Set by the board thread as the last thing run() does.
    std::atomic<bool> runLeft{false};
    // Made here, waited on in the board thread; other threads ring it.
    BoardLoop loop{kFillTickMs, kStatusTickMs};
    std::atomic<bool> stopping{false};
    BoardRequests requests;
    // callInBoardThread(): the function that waits for the board thread,
    // and the count of those it ran (also raised as the thread ends).
    Mutex calling; // between the calling threads, never the board thread
    std::atomic<const std::function<void()>*> call{nullptr};
    std::atomic<int> callsDone{0};
    // Reads the configuration in this thread, for the board thread.
    std::unique_ptr<BoardConfigFeed> feed;
    // Lives in this thread; the engines hold its inputs.
    std::unique_ptr<RdsDataPorts> dataPorts;
    // What the programmes play (board thread only); given back to the feed
    // when the next comes.
    BoardConfig* playing = nullptr;
    // The window's store; the board's reports go into it (the thread that
    // made the board only).
    QSharedPointer<FMSettings> store;

    // The window's copies of what the board thread connects to, and of
    // what the board told; read by any thread, set by the window as it asks
    // and as it hears the board thread (hear()). Never taken by the board
    // thread.
    mutable Mutex dataMutex;
    BoardIP target GUARDED_BY(dataMutex);
    BoardInfo infoCopy GUARDED_BY(dataMutex);
    BoardLock lockCopy GUARDED_BY(dataMutex);
    // Connect and Reconnect requests posted; the board thread's address and
    // info are copied only once it carried out as many: the window set
    // them itself when it asked.
    quint32 resetsPosted GUARDED_BY(dataMutex) = 0;

    std::atomic<int> connState{Idle};
    std::atomic<quint32> pendingBand;
    BandSetting current{kUnknownBand, kOffAttenuation, false};

    // board thread only
    // The address the last Connect named; empty once the board thread let
    // go of it.
    BoardIP wanted;
    quint32 resetsTaken = 0;
    BoardIP connected;
    BoardLock::Identity ownIdentity = unlockedIdentity();
    BoardLock::Identity holderIdentity{};
    // The lock as the last reply gave it and this host took it.
    BoardLock::Reply lockState;
    // The other host's lock as the last lock reply gave it, while in
    // state HeldByOther.
    BoardLock::Reply heldBy;
    quint8 lockPoll = 0;
    bool unlockRequest = false;
    BoardLink* boardLink = nullptr;
    std::array<FMProgram*, kSlots> programs{};
    QElapsedTimer fillClock;
    qint64 lastFillNs = -1;
    // The time of the link's clock up to which the fill ticks had their
    // budgets; -1 until the first tick online.
    qint64 budgetUntilMs = -1;
    qint64 lastReportWakeNs = 0;
    // The slot the next fill tick serves first.
    int fillStart = 0;
    std::atomic_int offlineFillTicks{0};
    FillTickStats stats;
};

class FMBoard::TestSeam
{
public:
    // The status tick stops for good: only its ring wakes an idle board
    // thread then.
    static void stopStatusTick(FMBoard& board)
    {
        board.callInBoardThread([&board] { board.loop.statusTimer().stop(); });
    }

    // One status tick, run now in the board thread (after stopStatusTick).
    static void statusTick(FMBoard& board)
    {
        board.callInBoardThread([&board] { board.timeReadStatus(); });
    }

    // Whether the board thread has sent the board all it was given: no
    // configuration waits for it, the band asked for is set, and no
    // programme owes a whole record. Board thread only.
    static bool owesNothing(const FMBoard& board)
    {
        if (board.configWaiting() || (board.isOnline() && board.bandPending()))
            return false;
        return std::none_of(board.programs.cbegin(), board.programs.cend(),
                            [](const FMProgram* p) { return p && p->wholeRecordsOwed() > 0; });
    }
};
