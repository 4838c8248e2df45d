// The status tick (connection state machine, lock handshake, band) and the
// fill tick (the stream pump) of the board thread.
#include "board/FMBoard.h"

#include "board/BoardDatagram.h"
#include "board/BoardLogging.h"
#include "board/FMProgram.h"
#include "board/FillOrder.h"
#include "settings/FMSettings.h"
#include "settings/LogRing.h"

#include <QDebug>
#include <QHostAddress>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr quint16 kPcmUnderflow = 0x0001;
constexpr quint16 kPcmOverflow = 0x0002;

} // namespace

bool FMBoard::bandPending() const
{
    return !(BandSetting::unpack(pendingBand.load()) == current);
}

void FMBoard::tell(const BoardEvents::Event& event)
{
    if (!boardEvents->post(event))
        LogRing::warning(lcBoard(), "mo%d: the window did not take its events: %llu replaced",
                         index, static_cast<unsigned long long>(boardEvents->lost()));
}

// The reports of streaming wake the window at a pace of their own, not one
// wake per report.
void FMBoard::wakeForReports(qint64 nowNs)
{
    if (nowNs - lastReportWakeNs < kReportWakeNs)
        return;
    lastReportWakeNs = nowNs;
    boardEvents->wakeForReports();
}

void FMBoard::timeReadStatus()
{
    takeOfferedConfig();
    wakeForReports(fillClock.nsecsElapsed());
    const int now = connState.load();
    if (now == Online && bandPending()) {
        applyBand();
        return;
    }
    if (now < Connecting)
        connectSocket();
    if (!boardLink->isConnected())
        return;
    actByState();
}

void FMBoard::applyBand()
{
    current = BandSetting::unpack(pendingBand.load());
    configBand(current.onAir);
    tell({.kind = BoardEvents::Kind::OnAir, .on = current.onAir});
    for (FMProgram* p : programs)
        p->setBand(current.band);
}

void FMBoard::actByState()
{
    // The handshake reads on every tick, as streaming does below, and then
    // acts on the state that what it read left.
    const int handshake = connState.load();
    if (handshake == Connecting || handshake == AskLock || handshake == HeldByOther)
        boardLink->readUdp();
    switch (connState.load()) {
    case Idle:
    case Reconnect:
        LogRing::debug(lcBoard(), "mo%d: state %d", index, connState.load());
        break;
    case AskLock:
        LogRing::info(lcBoard(), "mo%d: get lock", index);
        writeRequest(BoardDatagram::kLockQuery);
        break;
    case HeldByOther:
        // A board gone while the operator decides ends the question: an
        // answer must not land on whoever holds it when it is back. The
        // board is asked only after a second of silence, so it has that
        // much longer to answer than one that streams.
        if (msSinceReceive() >= kLockRetryMs + kTimeoutMs) {
            checkTimeout(false);
        } else if (unlockRequest) {
            unlockRequest = false;
            LogRing::info(lcBoard(), "mo%d: * UNLOCK %02X", index, quint8(holderIdentity[0]));
            writeRequest(BoardDatagram::kUnlock);
            setLock();
            goOnline();
        } else if (msSinceReceive() >= kLockRetryMs) {
            writeRequest(BoardDatagram::kLockQuery);
        }
        break;
    case Online: {
        // A reply already here answers the request before: read first, so
        // the next request can go out. A board that lags behind keeps its
        // request waiting, with at most one companion (SlotFill).
        boardLink->readUdp();
        const bool written = !boardLink->statusRequestDue() || requestStatus();
        ++lockPoll;
        if ((lockPoll & kLockPollMask) == 0)
            writeRequest(BoardDatagram::kLockQuery);
        checkTimeout(written);
        break;
    }
    case DisconnectWanted:
        LogRing::info(lcBoard(), "mo%d: force disconnect", index);
        disconnectBoard();
        break;
    default: // Connecting, and anything out of range
        LogRing::raw(".");
        writeRequest(BoardDatagram::kInfoRequest);
        break;
    }
}

bool FMBoard::requestStatus()
{
    if (writeRequest(BoardDatagram::kStatusRequest) <= 0)
        return false;
    boardLink->noteStatusRequest();
    return true;
}

void FMBoard::checkTimeout(bool statusWritten)
{
    if (statusWritten && msSinceReceive() < kTimeoutMs)
        return;
    LogRing::info(lcBoard(), "mo%d: timeout", index);
    connState = Reconnect;
    disconnectBoard();
}

void FMBoard::connectSocket()
{
    if (connState.load() != Idle)
        disconnectBoard();
    if (!wanted.isSet())
        return;
    connected = wanted;
    boardLink->clearBoardInfo();
    boardLink->forgetStatusRequest();
    const bool opened = boardLink->openSocket(connected);
    loop.watchSocket(boardLink->socketDescriptor());
    if (!opened)
        return;
    connState = Connecting;
    if (lcBoard().isInfoEnabled())
        LogRing::info(lcBoard(), "mo%d: connect #%03d %s", index, connected.boxNumber(),
                      qPrintable(connected.toString()));
    boardLink->enlargeSendBuffer();
}

void FMBoard::closeSocket()
{
    boardLink->closeSocket();
    loop.watchSocket(-1);
}

void FMBoard::tellTarget()
{
    tell({.kind = BoardEvents::Kind::Target, .address = wanted, .number = qint32(resetsTaken)});
}

void FMBoard::disconnectBoard()
{
    if (boardLink->isConnected()) {
        LogRing::info(lcBoard(), "mo%d: disconnect %d", index, connState.load());
        if (connState.load() != Reconnect) {
            if (ownIdentity == holderIdentity) {
                // Carrier off before the lock goes, so no other host finds
                // the board transmitting what this one left behind.
                configBand(false);
                LogRing::info(lcBoard(), "mo%d: * UNLOCK %02X", index, quint8(holderIdentity[0]));
                writeRequest(BoardDatagram::kUnlock);
            } else {
                LogRing::info(lcBoard(), "mo%d: disconnect w/o unlock %02X != %02X", index,
                              quint8(ownIdentity[0]), quint8(holderIdentity[0]));
            }
            wanted = BoardIP();
            tellTarget();
            ownIdentity = unlockedIdentity();
        }
        closeSocket();
    }
    boardLink->dropWaitingWrites();
    unlockRequest = false;
    connState = Idle;
    tell({.kind = BoardEvents::Kind::Offline, .address = connected});
}

// The identity stays this host's for as long as the board is: a board that
// answers late names the identity it knew when it answered, and one that
// missed a SET LOCK still holds the one before. A new identity on every SET
// LOCK would take those for another host's and ask the operator to take the
// board from himself. Only letting the board go (disconnectBoard) ends it.
void FMBoard::setLock()
{
    const quint8 random = ownIdentity == unlockedIdentity()
                              ? quint8(QRandomGenerator::global()->generate64())
                              : quint8(ownIdentity[0]);
    const QByteArray name = BoardLock::ownerName().toUtf8();
    const QByteArray datagram = BoardDatagram::setLock(random, name);
    std::copy_n(datagram.constData() + 2, BoardLock::kIdentitySize, ownIdentity.begin());
    holderIdentity = ownIdentity;
    lockState.holderIdentity = holderIdentity;
    tell({.kind = BoardEvents::Kind::Lock, .lock = lockState});
    LogRing::info(lcBoard(), "mo%d: SET LOCK %02X [%s]", index, random,
                  name.left(BoardLock::kNameSize).constData());
    writeControl(datagram);
}

void FMBoard::goOnline()
{
    LogRing::info(lcBoard(), "mo%d: online, force set band", index);
    connState = Online;
    boardLink->markReceived();
    loop.fillTimer().start();
    tell({.kind = BoardEvents::Kind::Online, .on = true, .address = connected});
    // Before the first fill tick streams the carriers.
    applyBand();
}

// Only the handshake waits for the board's info. A reply read in any other
// state is late: the board left when another was asked for, or a second
// answer of a board that was slow to answer a repeated request.
void FMBoard::onInfo(const BoardInfo& info)
{
    if (connState.load() != Connecting)
        return;
    tell({.kind = BoardEvents::Kind::Info, .info = info, .number = qint32(resetsTaken)});
    // The engines know the board's type before going online sends them
    // the band.
    for (FMProgram* p : programs)
        p->setBoardInfo(info);
    if (info.firmware < kLockFirmware)
        goOnline();
    else
        connState = AskLock;
}

// Lock replies answer the handshake's query, the question to the holder and
// the polls while online; in any other state the reply is late and would
// take or keep a board nobody asked for.
bool FMBoard::awaitsLockReply() const
{
    const int now = connState.load();
    return now == AskLock || now == HeldByOther || now == Online;
}

void FMBoard::onLock(const BoardLock::Reply& lock, int length)
{
    if (!awaitsLockReply())
        return;
    holderIdentity = lock.holderIdentity;
    lockState = lock;
    tell({.kind = BoardEvents::Kind::Lock, .lock = lockState});
    const int now = connState.load();
    if (holderIdentity == ownIdentity) {
        if (now == Online || now == DisconnectWanted)
            return;
        setLock();
        goOnline();
        return;
    }
    if (lock.holderIpv4 != 0) {
        if (lcBoard().isInfoEnabled())
            LogRing::info(lcBoard(), "mo%d: is locked from %s : %d [%.*s]", index,
                          qPrintable(QHostAddress(lock.holderIpv4).toString()), lock.holderPort,
                          BoardLock::kNameSize, lock.holderIdentity.data() + 1);
        connState = HeldByOther;
        // Asked once per holder, not on every lock reply that follows while
        // the user decides; a host that takes the lock meanwhile is a new
        // question, and an answer about the one before is void.
        const bool newHolder = now != HeldByOther || !lock.sameHolder(heldBy);
        heldBy = lock;
        if (newHolder) {
            unlockRequest = false;
            tell({.kind = BoardEvents::Kind::UserUnlock});
        }
    } else {
        LogRing::info(lcBoard(), "mo%d: not locked yet", index);
        setLock();
        goOnline();
    }
    if (length >= BoardDatagram::kLockClientsEnd)
        logClients(lock);
}

void FMBoard::logClients(const BoardLock::Reply& lock)
{
    if (!lcBoard().isInfoEnabled())
        return;
    for (int n = 0; n < lock.clientCount; ++n) {
        const BoardLock::Client& client = lock.clients[size_t(n)];
        if (client.ipv4 == 0)
            continue;
        LogRing::info(lcBoard(), "mo%d: %s : %u last seen %u ds ago", index,
                      qPrintable(QHostAddress(client.ipv4).toString()), unsigned(client.port),
                      unsigned(client.lastSeen));
    }
}

void FMBoard::onLockUnknown(int)
{
    if (!awaitsLockReply() || connState.load() == Online)
        return;
    setLock();
    goOnline();
}

void FMBoard::onStatus()
{
    int underruns = 0;
    int overflows = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const quint16 flags = boardLink->channelStatus(slot)->flags;
        underruns += (flags & kPcmUnderflow) ? 1 : 0;
        overflows += (flags & kPcmOverflow) ? 1 : 0;
    }
    stats.addStatus(underruns, overflows);
}

void FMBoard::timeFillBuffer()
{
    if (connState.load() != Online) {
        // The 1 ms tick runs only while the board is online: an idle or
        // unreachable board must not wake its thread a thousand times a
        // second. goOnline() starts it again.
        loop.fillTimer().stop();
        offlineFillTicks.fetch_add(1, std::memory_order_relaxed);
        lastFillNs = -1;
        budgetUntilMs = -1;
        return;
    }
    takeOfferedConfig();
    const qint64 nowNs = fillClock.nsecsElapsed();
    const qint64 interval = lastFillNs < 0 ? -1 : (nowNs - lastFillNs) / 1000;
    lastFillNs = nowNs;
    // The tick's datagrams leave together, in the order written.
    boardLink->holdWrites();
    // A reply lost or late is not left for the next status tick: until the
    // board tells, all that was sent since its request counts as held.
    if (boardLink->statusRequestDueBetweenTicks(kStatusTickMs))
        requestStatus();
    // Each tick begins one slot further on: when a tick's budget runs
    // short (after the thread was held up), the shortfall falls on other
    // slots each tick instead of on the last slots every time.
    const int first = fillStart;
    fillStart = (fillStart + 1) % kSlots;
    // PCM goes first where it runs out first (FillOrder), by what the
    // board plays down between two status replies.
    static_assert(FillOrder::kSlots == kSlots);
    std::array<double, kSlots> heldMs{};
    for (int slot = 0; slot < kSlots; ++slot)
        heldMs[size_t(slot)] = boardLink->pcmPlaying(slot) * 1000.0 / programs[slot]->nominalRate();
    const FillOrder::Order order = FillOrder::byNeed(heldMs, first);
    // While slots start, the first RDS of every slot and the programme
    // commands would take the whole tick: RDS then stops where it leaves
    // PCM its own budget within the tick's total, so no slot that started
    // waits for the RDS buffers to fill.
    const int ticks = takeBudgetTicks();
    const int tickBudget = ticks * kRdsBudgetBytes;
    const int pcmShare = ticks * kPcmBudgetBytes;
    const int rdsBudget = order.starting > 0 ? tickBudget - pcmShare : tickBudget;
    if (boardLink->tickBytes() < rdsBudget) {
        for (int n = 0; n < kSlots; ++n) {
            programs[(first + n) % kSlots]->fillRDS();
            if (boardLink->tickBytes() >= rdsBudget)
                break;
        }
    }
    const int pcmBudget =
        order.starting > 0
            ? std::max(pcmShare, std::min(boardLink->tickBytes() + pcmShare, tickBudget))
            : pcmShare;
    if (boardLink->tickBytes() < pcmBudget) {
        for (const int slot : order.sequence) {
            programs[slot]->fillAudio();
            if (boardLink->tickBytes() >= pcmBudget)
                break;
        }
    }
    boardLink->flushWrites();
    wakeForReports(nowNs);
    stats.addTick(interval, boardLink->tickBytes(), boardLink->tickDatagrams());
    boardLink->resetTickBytes();
}

// What a slot may take stays bounded by what the engine counts the board as
// holding for it (SlotFill): a larger budget only lets a tick send sooner
// what the slots have room for.
int FMBoard::takeBudgetTicks()
{
    const qint64 nowMs = boardLink->monotonicNow();
    if (budgetUntilMs < 0)
        budgetUntilMs = nowMs - kFillTickMs;
    const qint64 owed = (nowMs - budgetUntilMs) / kFillTickMs;
    const int ticks = int(std::clamp<qint64>(owed, 1, kCatchUpTicks));
    // A tick never has less than its own budget; ticks that come early, or
    // several within one millisecond of the clock, lend from the next
    // millisecond at most.
    budgetUntilMs =
        std::clamp(budgetUntilMs + ticks * kFillTickMs, nowMs - kMaxOwedMs, nowMs + kFillTickMs);
    return ticks;
}
