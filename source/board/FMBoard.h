#pragma once

#include "board/BoardConfigFeed.h"
#include "board/BoardEvents.h"
#include "board/BoardIP.h"
#include "board/BoardInfo.h"
#include "board/BoardLink.h"
#include "board/BoardLock.h"
#include "board/FMProgram.h"
#include "board/FillTickStats.h"
#include "board/RdsDataPorts.h"
#include "settings/Mutex.h"
#include "settings/Settings.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QSharedPointer>
#include <QThread>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>

class FMSettings;
class LogRing;
class QTimer;
class TickTimer;
class QUdpSocket;

// The protocol thread of one board. It connects and locks the board on a
// 200 ms status tick, and on a 1 ms fill tick lets its 24 programme engines
// stream RDS and PCM within fixed byte budgets. The datagram exchange itself
// is the BoardLink the thread creates; the programme engines, the socket and
// the timers all live in the thread.
class FMBoard : public QThread
{
    Q_OBJECT
public:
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

    // Starts the thread and returns once its event loop is about to run.
    FMBoard(int board, unsigned rdsDataPort, unsigned osciMHz);
    // Ends the thread if the owner has not (quit(), then wait()).
    ~FMBoard() override;

    // --- called from the GUI thread; the connection calls leave requests
    // that the board thread carries out at its next status tick
    int connectTo(const BoardIP& address);
    void reconnect();
    // Takes band and attenuation from the store; what the programme engines
    // play is read here and offered to the board thread (BoardConfigFeed).
    // Only in the thread that made the board.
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
    // Fill ticks that found the board not online; the fill timer stops at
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
    void timeReadStatus();
    void timeFillBuffer();
    void error(QAbstractSocket::SocketError code);
    void state(QAbstractSocket::SocketState socketState);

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

    // What the window asks of the connection, carried out by the board
    // thread in order.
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
        Kind kind;
        BoardIP address;
        // TakeOver, GiveUp: the holder the question named.
        BoardLock::Reply holder;
    };
    void postRequest(const Request& request);
    void takeRequests();
    void carryOut(const Request& request);
    void takeAnswer(const Request& answer);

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
    void renewSocket();
    void disconnectBoard();
    void setLock();
    void goOnline();
    void stopDecoders();
    void onInfo(const BoardInfo& info);
    void onLock(const BoardLock::Reply& lock, int length);
    void onLockUnknown(int length);
    void onStatus();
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
    Mutex mutex; // board mutex: connection requests, held briefly
    QList<Request> requests GUARDED_BY(mutex);
    QWaitCondition started;
    bool running GUARDED_BY(mutex) = false;
    // Set by the board thread as the last thing run() does.
    std::atomic<bool> runEnded{false};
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

    mutable Mutex dataMutex; // address, info and lock copies read by others
    BoardIP target GUARDED_BY(dataMutex);
    BoardInfo infoCopy GUARDED_BY(dataMutex);
    BoardLock lockCopy GUARDED_BY(dataMutex); // set by the window as it hears the lock

    std::atomic<int> connState{Idle};
    std::atomic<quint32> pendingBand;
    BandSetting current{kUnknownBand, kOffAttenuation, false};

    // board thread only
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
    QUdpSocket* socket = nullptr;
    BoardLink* boardLink = nullptr;
    QTimer* statusTimer = nullptr;
    TickTimer* fillTimer = nullptr;
    std::array<FMProgram*, kSlots> programs{};
    QElapsedTimer fillClock;
    qint64 lastFillNs = -1;
    qint64 lastReportWakeNs = 0;
    // The slot the next fill tick serves first.
    int fillStart = 0;
    std::atomic_int offlineFillTicks{0};
    FillTickStats stats;
};
