#include "board/FMBoard.h"

#include "board/AllocatorOptions.h"
#include "board/BoardDatagram.h"
#include "board/BoardLogging.h"
#include "board/FMProgram.h"
#include "board/ThreadScheduling.h"
#include "settings/FMSettings.h"
#include "settings/LogRing.h"
#include "settings/LogWriter.h"
#include "settings/MutexLocker.h"
#include "settings/RunTimeKeys.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr quint32 kBandBits = 0xFF;
constexpr int kAttnShift = 8;
constexpr quint32 kOnAirBit = 1u << 16;

} // namespace

quint32 FMBoard::BandSetting::pack() const
{
    const quint32 bandCode = quint32(std::clamp(band, kUnknownBand, 2) - kUnknownBand);
    const quint32 attnCode = quint32(-std::clamp(attenuation, -127, 0));
    return bandCode | attnCode << kAttnShift | (onAir ? kOnAirBit : 0);
}

FMBoard::BandSetting FMBoard::BandSetting::unpack(quint32 word)
{
    BandSetting s;
    s.band = int(word & kBandBits) + kUnknownBand;
    s.attenuation = -int((word >> kAttnShift) & kBandBits);
    s.onAir = (word & kOnAirBit) != 0;
    return s;
}

FMBoard::FMBoard(int board, unsigned rdsDataPort, unsigned osciMHz)
    : index(board), osci(osciMHz),
      logRing(std::make_shared<LogRing>(QByteArrayLiteral("mo") + QByteArray::number(board),
                                        lcBoard())),
      pendingBand(BandSetting{0, 0, true}.pack())
{
    // Here, not in the board thread: the writer is an ordinary thread.
    LogWriter::shared().watch(logRing);
    boardEvents =
        std::make_unique<BoardEvents>([this](const BoardEvents::Event& event) { hear(event); });
    feed = std::make_unique<BoardConfigFeed>(board * kSlots + 1, [this] { loop.ring(); });
    dataPorts = std::make_unique<RdsDataPorts>(board * kSlots + 1, *this);
    dataPorts->setStartPort(rdsDataPort);
    qRegisterMetaType<BoardIP>();
    qRegisterMetaType<BoardInfo>();
    // Before this thread and its decode threads take their heaps.
    AllocatorOptions::keepMemoryMapped();
    // The thread takes its system name from this at start: "board 1".."board 4".
    setObjectName(QStringLiteral("board %1").arg(board + 1));
    MutexLocker locker(&mutex);
    start(QThread::TimeCriticalPriority);
    while (!running)
        started.wait(mutex.native());
}

FMBoard::~FMBoard()
{
    if (isRunning()) {
        stop();
        wait();
    }
    // QThread::wait() orders the board thread's end before this point only
    // inside Qt; the thread's own last store makes every member it touched
    // ours before the members are torn down, in code the race checker sees.
    while (!runLeft.load(std::memory_order_acquire))
        wait();
    // What the thread told last and the window did not hear is dropped, as
    // Qt drops what was posted to a receiver that is going.
    boardEvents.reset();
    // Every snapshot is back or was never taken: all are freed here.
    feed.reset();
    // No engine takes from the ports' inputs any more.
    dataPorts.reset();
    // The board thread has ended, so this thread may write the ring's last
    // line, after the thread's own; the writer writes them out, in order,
    // and lets go of the ring. Never drained here as well: two drains of
    // one ring could write its lines out of order.
    LogRing::attachCurrentThread(logRing.get());
    LogRing::debug(lcBoard(), "~mo%d", index);
    LogRing::attachCurrentThread(nullptr);
    logRing->close();
}

// --- GUI thread

void FMBoard::hear(const BoardEvents::Event& event)
{
    switch (event.kind) {
    case BoardEvents::Kind::Online:
        emit online(event.address, index);
        break;
    case BoardEvents::Kind::Offline:
        emit offline(event.address, index);
        break;
    case BoardEvents::Kind::OnAir:
        emit onair(event.on, index);
        break;
    case BoardEvents::Kind::Info:
        dataPorts->setActive(event.info.firmware);
        {
            MutexLocker data(&dataMutex);
            if (quint32(event.number) == resetsPosted)
                infoCopy = event.info;
        }
        emit boardInfo(event.info, index);
        break;
    case BoardEvents::Kind::Target: {
        MutexLocker data(&dataMutex);
        if (quint32(event.number) == resetsPosted)
            target = event.address;
        break;
    }
    case BoardEvents::Kind::UserUnlock:
        emit userUnlock(index);
        break;
    case BoardEvents::Kind::Lock: {
        const BoardLock lock(event.lock);
        MutexLocker data(&dataMutex);
        lockCopy = lock;
        break;
    }
    default:
        publishReport(event);
        break;
    }
}

void FMBoard::publishReport(const BoardEvents::Event& event)
{
    if (!store)
        return;
    const int channel = index * kSlots + event.slot + 1;
    const auto text = [&event] {
        const QString all = QString::fromUtf16(event.text.data(), BoardEvents::kTextSize);
        return all.left(all.indexOf(QChar(u'\0')));
    };
    switch (event.kind) {
    case BoardEvents::Kind::Status:
        store->setChannelStatus(channel, event.status);
        break;
    case BoardEvents::Kind::PlayPosition:
        store->publish(RunTimeKeys::playPosition(channel), event.number);
        break;
    case BoardEvents::Kind::RdsGroup:
        store->addRDSLog(channel, event.number, event.onAir, event.group.data());
        break;
    case BoardEvents::Kind::SentText:
        store->publish(RunTimeKeys::sentText(channel), text());
        break;
    case BoardEvents::Kind::RdsLogHeader:
        store->publish(RunTimeKeys::rdsLog(channel, event.number),
                       QStringLiteral("# Kanal %1 - ").arg(channel) + text());
        break;
    default:
        break;
    }
}

// The window's calls only leave a request: the board thread alone changes
// the connection state, as it is woken, in the order the requests came, so
// none is lost to a reply the board thread handles meanwhile.
int FMBoard::connectTo(const BoardIP& requested)
{
    qCInfo(lcBoard, "mo%d: #%03d connectTo %s", index, requested.boxNumber(),
           qPrintable(requested.toString()));
    // An address that reaches no single board (everybody, a multicast
    // group) would be asked for its state on every tick: no board there.
    const BoardIP address =
        requested.ipv4 == 0 || BoardIP::namesOneBoard(requested.ipv4) ? requested : BoardIP();
    {
        // The window names the board it asked for at once.
        MutexLocker data(&dataMutex);
        target = address;
        infoCopy = BoardInfo();
        ++resetsPosted;
    }
    postRequest({Request::Connect, address, {}});
    return 0;
}

void FMBoard::reconnect()
{
    const BoardIP address = this->address();
    qCInfo(lcBoard, "mo%d: #%03d reconnect %s", index, address.boxNumber(),
           qPrintable(address.toString()));
    {
        MutexLocker data(&dataMutex);
        infoCopy = BoardInfo();
        ++resetsPosted;
    }
    postRequest({Request::Reconnect, address, {}});
}

void FMBoard::postRequest(const Request& request)
{
    if (!requests.post(request)) {
        qCWarning(lcBoard, "mo%d: the board thread takes no requests: request %d dropped", index,
                  int(request.kind));
        return;
    }
    loop.ring();
}

void FMBoard::takeRequests()
{
    Request next;
    while (requests.take(next))
        carryOut(next);
}

void FMBoard::carryOut(const Request& request)
{
    switch (request.kind) {
    case Request::Connect:
        wanted = request.address;
        // An answer about another board, or one given before, is void.
        unlockRequest = false;
        connState = Reconnect;
        ++resetsTaken;
        tellTarget();
        break;
    case Request::Reconnect:
        unlockRequest = false;
        connState = Reconnect;
        ++resetsTaken;
        tellTarget();
        break;
    case Request::Disconnect:
        unlockRequest = false;
        if (connState.load() != Idle)
            connState = DisconnectWanted;
        break;
    case Request::TakeOver:
    case Request::GiveUp:
        takeAnswer(request);
        break;
    }
}

// An answer to the take-over question counts only for the board it was
// asked about, while that board is still held by the host it named: a
// host that took the lock meanwhile is asked about anew.
void FMBoard::takeAnswer(const Request& answer)
{
    if (connState.load() != HeldByOther || !(answer.address == connected) ||
        !answer.holder.sameHolder(heldBy)) {
        LogRing::debug(lcBoard(), "mo%d: take-over answer for %s dropped", index,
                       qPrintable(answer.address.toString()));
        return;
    }
    if (answer.kind == Request::TakeOver) {
        unlockRequest = true;
        return;
    }
    connState = DisconnectWanted;
}

void FMBoard::setConfig(QSharedPointer<FMSettings> settings)
{
    // The store the board plays already, read whole now (a project is put
    // on air as soon as its channels are read): nothing starts anew, and
    // whatever the rest of the project changed of what the programmes play
    // reaches them as any change does. The data ports keep serving.
    if (settings && settings == store) {
        feed->readAll();
        return;
    }
    // The band goes out first: the board thread reads it as it takes the
    // project's configuration.
    if (settings) {
        const int band = std::max(0, settings->band());
        const int attenuation = settings->attenuation();
        updatePending([&](BandSetting& s) {
            s.band = band;
            s.attenuation = attenuation;
        });
    }
    store = settings;
    dataPorts->setProject(settings);
    feed->setProject(std::move(settings));
}

int FMBoard::configsOutstanding() const
{
    return feed->outstanding();
}

bool FMBoard::configWaiting() const
{
    return feed->waiting();
}

void FMBoard::setFMBand(int& band, int attenuation)
{
    if (band < 0 || band > 2) {
        qCInfo(lcBoard, "mo%d: setFMBand %d (not %d)", index, 0, band);
        band = 0;
    }
    const int chosen = band;
    updatePending([&](BandSetting& s) {
        s.band = chosen;
        s.attenuation = attenuation;
    });
}

void FMBoard::setRDSDataPort(quint16 port)
{
    dataPorts->setStartPort(port);
}

void FMBoard::setClock(BoardLink::Clock clock)
{
    callInBoardThread([this, &clock] { boardLink->setClock(clock); });
}

void FMBoard::callInBoardThread(const std::function<void()>& fn)
{
    MutexLocker turn(&calling);
    const int before = callsDone.load(std::memory_order_acquire);
    // The thread raises the count once more as it ends: read first.
    if (runEnded.load(std::memory_order_acquire))
        return;
    call.store(&fn, std::memory_order_release);
    loop.ring();
    callsDone.wait(before, std::memory_order_acquire);
    // Not run if the thread ended first.
    call.store(nullptr, std::memory_order_relaxed);
}

void FMBoard::stop()
{
    stopping.store(true, std::memory_order_release);
    loop.ring();
}

void FMBoard::updatePending(const std::function<void(BandSetting&)>& change)
{
    quint32 word = pendingBand.load();
    BandSetting next;
    do {
        next = BandSetting::unpack(word);
        change(next);
    } while (!pendingBand.compare_exchange_weak(word, next.pack()));
}

BoardIP FMBoard::address() const
{
    MutexLocker data(&dataMutex);
    return target;
}

BoardInfo FMBoard::lastBoardInfo() const
{
    MutexLocker data(&dataMutex);
    return infoCopy;
}

BoardLock FMBoard::lockRecord() const
{
    MutexLocker data(&dataMutex);
    return lockCopy;
}

FMProgram* FMBoard::program(int slot) const
{
    return slot >= 0 && slot < kSlots ? programs[slot] : nullptr;
}

// --- board thread

// On every tick: a change reaches the programmes within a status tick, and
// within a fill tick while the board streams.
void FMBoard::takeOfferedConfig()
{
    if (BoardConfig* next = feed->take())
        takeConfig(next);
}

void FMBoard::takeConfig(BoardConfig* next)
{
    BoardConfig* before = std::exchange(playing, next);
    const int band = BandSetting::unpack(pendingBand.load()).band;
    if (next->projectChanged()) {
        // The engines send the carriers of the new project at once; with
        // the band of the old one still set, the board would transmit them
        // on frequencies of the wrong band until the status tick sets it.
        if (connState.load() == Online && bandPending()) {
            current = BandSetting::unpack(pendingBand.load());
            configBand(current.onAir);
            tell({.kind = BoardEvents::Kind::OnAir, .on = current.onAir});
        }
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const BoardConfig::Change& change = next->changes[size_t(slot)];
        if (change.parts != 0)
            programs[size_t(slot)]->takeConfig(*next->programmes[size_t(slot)], change,
                                               next->playlists[size_t(slot)], next->store, band);
    }
    // Only now: what the programmes let go of was shared with it.
    if (before)
        feed->giveBack(before);
}

bool FMBoard::canSend() const
{
    return boardLink && boardLink->isConnected();
}

int FMBoard::sendPacket(std::span<char> datagram)
{
    return boardLink ? boardLink->sendPacket(datagram) : -1;
}

int FMBoard::sendRaw(const char* data, int length)
{
    return boardLink ? boardLink->sendRaw(data, length) : -1;
}

void FMBoard::report(const BoardEvents::Event& event)
{
    boardEvents->post(event);
}

BoardLock::Identity FMBoard::unlockedIdentity()
{
    BoardLock::Identity identity;
    identity.fill(char(0xFF));
    return identity;
}

void FMBoard::noteSent(int slot, int pcmFrames, int rdsWords)
{
    if (boardLink)
        boardLink->noteSent(slot, pcmFrames, rdsWords);
}

int FMBoard::pcmFill(int slot) const
{
    return boardLink ? boardLink->pcmFill(slot) : 0;
}

int FMBoard::rdsFill(int slot) const
{
    return boardLink ? boardLink->rdsFill(slot) : 0;
}

void FMBoard::forgetPcm(int slot, int frames)
{
    if (boardLink)
        boardLink->forgetPcm(slot, frames);
}

int FMBoard::sendRDS(int slot, const std::array<const uchar*, 4>& streams, int length, quint8 mask)
{
    return boardLink ? boardLink->sendRDS(slot, streams, length, mask) : -1;
}

bool FMBoard::configBand(bool onAir)
{
    return boardLink && boardLink->configBand(onAir, current.band, current.attenuation, osci);
}

int FMBoard::writeControl(const QByteArray& datagram)
{
    return boardLink ? boardLink->sendControl(datagram) : -1;
}

// From bytes in place: the status request goes out every 200 ms.
int FMBoard::writeRequest(quint16 type)
{
    const std::array<char, 2> bytes = BoardDatagram::requestBytes(BoardDatagram::Type(type));
    return writeControl(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
}

qint64 FMBoard::msSinceReceive() const
{
    return boardLink->monotonicNow() - boardLink->lastReceiveMs();
}

void FMBoard::run()
{
    LogRing::attachCurrentThread(logRing.get());
    {
        MutexLocker locker(&mutex);
        running = true;
        started.wakeAll();
    }
    // Before the engines start their decode threads and file readers, which
    // put themselves back to ordinary scheduling first.
    ThreadScheduling::raiseCurrentThread(qPrintable(QStringLiteral("mo%1: ").arg(index)));
    boardLink = new BoardLink(index);
    boardLink->setReports(boardEvents.get());
    boardLink->setListener(this);

    for (int slot = 0; slot < kSlots; ++slot) {
        programs[slot] = new FMProgram(index * kSlots + slot + 1, this);
    }
    boardLink->setNominalRate([this](int slot) { return programs[slot]->nominalRate(); });

    // The fill tick starts when the board goes online.
    loop.statusTimer().start();
    fillClock.start();

    serve();

    // Carrier off and unlock first: whatever comes after may take its time.
    loop.fillTimer().stop();
    loop.statusTimer().stop();
    disconnectBoard();
    LogRing::info(lcBoard(), "mo%d: exit thread", index);
    closeSocket();
    stopDecoders();
    // Slot 24 first, as they were made in slot order.
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        delete programs[slot];
        programs[slot] = nullptr;
    }
    delete boardLink;
    boardLink = nullptr;
    // Freed in the thread that made it, with the last reference to its store.
    if (playing)
        feed->giveBack(std::exchange(playing, nullptr));
    LogRing::info(lcBoard(), "mo%d: exit done", index);
    LogRing::attachCurrentThread(nullptr);
    runEnded.store(true, std::memory_order_release);
    // A call that waits is let go without running.
    callsDone.fetch_add(1, std::memory_order_release);
    callsDone.notify_all();
    // The destructor waits for this, not for runEnded: the count above is
    // raised after that.
    runLeft.store(true, std::memory_order_release);
}

// The board thread's loop: whatever another thread handed it first, then
// the replies, then the ticks.
void FMBoard::serve()
{
    while (!stopping.load(std::memory_order_acquire)) {
        const unsigned due = loop.wait();
        if (due & BoardLoop::Rung) {
            runCall();
            takeRequests();
            takeOfferedConfig();
        }
        if (due & BoardLoop::Datagram)
            boardLink->readUdp();
        if (due & BoardLoop::FillTick)
            timeFillBuffer();
        if (due & BoardLoop::StatusTick)
            timeReadStatus();
    }
}

void FMBoard::runCall()
{
    if (const std::function<void()>* fn = call.exchange(nullptr, std::memory_order_acq_rel)) {
        (*fn)();
        callsDone.fetch_add(1, std::memory_order_release);
        callsDone.notify_all();
    }
}

void FMBoard::stopDecoders()
{
    LogRing::info(lcBoard(), "mo%d: stop all decoders", index);
    for (FMProgram* p : programs)
        p->stopDecoder(true);
    // One bound for all decode threads of the board: a thread stuck in a
    // read that never returns (a file on a hung network mount) must not keep
    // the program from ending. Such a thread is left where it is, with the
    // object it runs in; the end of the process ends it.
    QElapsedTimer waited;
    waited.start();
    for (FMProgram* p : programs) {
        while (!p->isDecoderStopped() && waited.elapsed() < kDecoderStopMs)
            QThread::msleep(kDecoderPollMs);
        if (!p->isDecoderStopped()) {
            LogRing::warning(lcBoard(), "mo%d: decoder %2d still busy after %3lld ms, left running",
                             index, p->number(), waited.elapsed());
            p->abandonDecoder();
            continue;
        }
        p->waitDecoder();
        LogRing::info(lcBoard(), "mo%d: decoder %2d done after %3lld ms", index, p->number(),
                      waited.elapsed());
    }
}

// --- slots

void FMBoard::disconnectRequest()
{
    postRequest({Request::Disconnect, address(), {}});
}

void FMBoard::unlock(bool take)
{
    unlock(take, lockRecord());
}

void FMBoard::unlock(bool take, const BoardLock& askedAbout)
{
    postRequest({take ? Request::TakeOver : Request::GiveUp, address(), askedAbout.reply()});
}

// Kept while the board is away: a board that comes back takes the state
// asked for last, not the one it had.
void FMBoard::setOnAir(bool on)
{
    updatePending([on](BandSetting& s) { s.onAir = on; });
}
