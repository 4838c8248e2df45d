/*
 * Carries one board's UDP exchange inside the board thread. Every write goes through write() into
 * a DatagramBatch, which flushes at once unless holdWrites() has deferred it to flushWrites().
 * Command datagrams get a process-wide sequence number and stay in PendingCommands until an
 * acknowledgement with the same key arrives or kAckTimeoutMs passes. readUdp() drains the socket
 * into one reused buffer, and dispatchPacket() routes each datagram by type to handlers that
 * update the board info, each slot's SlotFill and ChannelStatus, post status events and call the
 * listener. All times come from the clock, monotonicMs unless setClock() replaces it.
 */
#include "board/BoardLink.h"

#include "board/BoardCommand.h"
#include "board/BoardEvents.h"
#include "board/BoardIP.h"
#include "board/BoardLogging.h"
#include "board/StatusRates.h"
#include "settings/LogRing.h"
#include "settings/MonotonicClock.h"

#include <QDebug>

#include <cstring>

namespace {

constexpr int kDefaultPcmRate = 44100;
constexpr int kLoggedBytes = 42;
constexpr int kBandDatagramSize = 31;
constexpr int kAttnOffDb = -31;
constexpr int kRdsPairBytes = 26; // two 13-byte groups
constexpr int kErrorTextBytes = 128;

} // namespace

// Shared by every link; relaxed ordering suffices because only distinct values are needed, not
// ordering against other memory.
std::atomic<quint32> BoardLink::sequenceCounter{0};

// Every slot counts as 44100 frames per second until setNominalRate() replaces this.
BoardLink::BoardLink(int board)
    : index(board), now(monotonicMs), nominalRate([](int) { return kDefaultPcmRate; })
{
    // Reserved so the resize in readUdp() allocates nothing for datagrams up to kReceiveBytes.
    received.reserve(kReceiveBytes);
    // The longest RDS datagram a board takes: a slot that sends a longer one
    // than before, after a late tick, must not grow it in the board thread.
    rdsDatagram.reserve(BoardDatagram::kStreamHeaderSize + kRdsPayloadBytes);
}

quint32 BoardLink::nextSequence()
{
    return sequenceCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool BoardLink::openSocket(const BoardIP& address)
{
    // A new socket starts with no error logged, so its first error is logged even when it repeats
    // the old socket's code.
    loggedError = 0;
    if (socket.open(address.ipv4, address.port))
        return true;
    logSocketError();
    return false;
}

void BoardLink::logSocketError()
{
    // A repeated code stays silent until a successful read or a new socket clears loggedError.
    if (socket.error() == loggedError)
        return;
    loggedError = socket.error();
    std::array<char, kErrorTextBytes> text{};
    LogRing::warning(lcBoard(), "mo%d: socket error %d [%s]", index, socket.error(),
                     socket.errorText(text.data(), int(text.size())));
}

void BoardLink::setClock(Clock clock)
{
    now = std::move(clock);
}

bool BoardLink::isConnected() const
{
    return socket.isOpen();
}

int BoardLink::write(const char* data, int length, bool counted)
{
    // Returns -1 when the socket is closed or the batch refuses the datagram; the caller keeps its
    // data.
    if (!socket.isOpen() || !batch.add(data, length))
        return -1;
    // Control datagrams pass counted as false, so the tick counters see only streams and commands.
    if (counted) {
        bytesThisTick += length;
        ++datagramsThisTick;
    }
    // Without a hold, each write flushes at once, one system call per datagram.
    if (!holding)
        flushWrites();
    return length;
}

void BoardLink::flushWrites()
{
    holding = false;
    if (batch.isEmpty() || !socket.isOpen())
        return;
    const int sent = batch.flush(socket.descriptor());
    // Once per spell of failures, not once per tick.
    if (!batch.isEmpty() && !sendFailing) {
        LogRing::warning(lcBoard(), "mo%d: sendRaw failed %d [%s], %d waiting", index, sent,
                         qPrintable(qt_error_string(batch.error())), batch.size());
    }
    // Cleared once the batch empties, so the next spell of failures is logged again.
    sendFailing = !batch.isEmpty();
}

int BoardLink::sendControl(const QByteArray& datagram)
{
    if (!isConnected())
        return -1;
    return write(datagram.constData(), int(datagram.size()), false);
}

int BoardLink::sendPacket(std::span<char> datagram)
{
    if (!isConnected())
        return -1;
    // Read in place, not copied.
    const QByteArray bytes = QByteArray::fromRawData(datagram.data(), qsizetype(datagram.size()));
    // The length check also meets stampSequence's precondition of kSequenceEnd bytes.
    if (bytes.size() >= BoardDatagram::kSequenceEnd &&
        BoardDatagram::type(bytes) == BoardDatagram::kCommand) {
        BoardDatagram::stampSequence(datagram, nextSequence());
        pending.insert(BoardDatagram::sequenceKey(bytes));
        // The acknowledgement time-out in expirePending() counts from the latest command sent.
        lastCommand = now();
    } else if (lcBoard().isDebugEnabled()) {
        LogRing::debug(lcBoard(), "mo%d: ??? %2d [%s] %d", index, int(bytes.size()),
                       bytes.left(kLoggedBytes).toHex(' ').constData(), pending.size());
    }
    const int written = write(datagram.data(), int(datagram.size()));
    if (written <= 0)
        LogRing::warning(lcBoard(), "mo%d: sendRaw failed %d", index, written);
    return written;
}

int BoardLink::sendRaw(const char* data, int length)
{
    if (!isConnected())
        return -1;
    const int written = write(data, length);
    if (written <= 0)
        LogRing::warning(lcBoard(), "mo%d: sendRaw failed %d", index, written);
    return written;
}

int BoardLink::sendRDS(int slot, const std::array<const uchar*, 4>& streams, int length,
                       quint8 mask)
{
    if (!socket.isOpen())
        return -1;
    // Four streams only when the mask has any of bits 1 to 3 set and the firmware is at least
    // kFourStreamFirmware; otherwise stream 0 alone is sent.
    const bool fourStreams = (mask & 0x0E) != 0 && info.firmware >= kFourStreamFirmware;
    const int streamCount = fourStreams ? BoardDatagram::kRdsStreams : 1;
    // The board's stream buffer holds no more; a longer datagram would be
    // cut or refused at the far end.
    if (length < 0 || length * streamCount > kRdsPayloadBytes) {
        LogRing::debug(lcBoard(), "mo%d: sendRDS refused length %d", index, length);
        return -1;
    }
    // A length that is no whole number of group pairs is still sent, only logged.
    if (length % kRdsPairBytes != 0)
        LogRing::debug(lcBoard(), "mo%d: bad length! %d", index, length);
    BoardDatagram::rdsStream(rdsDatagram, slot, streams, length, fourStreams);
    const int written = write(rdsDatagram.constData(), int(rdsDatagram.size()));
    if (written <= 0)
        LogRing::warning(lcBoard(), "mo%d: sendRDS failed %d", index, written);
    else if (written != rdsDatagram.size())
        LogRing::debug(lcBoard(), "mo%d: sendRDS %d != %d", index, written,
                       int(rdsDatagram.size()));
    return written;
}

bool BoardLink::configBand(bool onAir, int band, int attnDb, unsigned osciMHz)
{
    // Acknowledgements still owed for earlier commands are no longer awaited; if they arrive,
    // onAck() logs them as unknown.
    dropPending("CF-");
    LogRing::info(lcBoard(), "mo%d: CFG on=%d band=%d attn=%ddB", index, int(onAir), band,
                  onAir ? attnDb : kAttnOffDb);
    BoardCommand::BandConfig config =
        BoardCommand::bandConfig(info.type(), onAir, attnDb, band, osciMHz);
    // Zero-initialised, so an entry left unsent compares unequal to any expected size.
    std::array<int, BoardCommand::kMaxBandDatagrams> written{};
    for (int i = 0; i < config.count; ++i)
        written[size_t(i)] = sendPacket(config.datagrams[size_t(i)].datagram());
    // With one datagram success means it was written whole; otherwise the first two must each have
    // gone out at kBandDatagramSize bytes.
    if (config.count == 1)
        return written[0] == config.datagrams[0].size();
    const bool ok = written[0] == kBandDatagramSize && written[1] == kBandDatagramSize;
    if (!ok)
        LogRing::warning(lcBoard(), "mo%d: band %d failed %d,%d != 31", index, band, written[0],
                         written[1]);
    return ok;
}

bool BoardLink::enlargeSendBuffer()
{
    if (!socket.isOpen())
        return false;
    // Linux reports twice what it granted (the doubled value includes its
    // bookkeeping), so only a smaller value means the request failed.
    const int granted = socket.setSendBuffer(kSendBufferBytes);
    if (granted < kSendBufferBytes) {
        LogRing::warning(lcBoard(), "mo%d: set udp send buffer size to 512k failed, got %dk", index,
                         granted / 1024);
        return false;
    }
    return true;
}

// Into storage the link keeps: the board thread reads its replies without
// allocating or freeing. An error the socket took (an ICMP "port
// unreachable") comes out of a read and is logged; the datagrams behind it
// are read on the next wake.
void BoardLink::readUdp()
{
    for (;;) {
        // A negative size ends the loop: a nonzero socket error is logged, otherwise nothing more
        // waits.
        const qint64 size = socket.pendingSize();
        if (size < 0) {
            if (socket.error() != 0)
                logSocketError();
            return;
        }
        // Grows beyond the reservation only for a datagram longer than kReceiveBytes, then shrinks
        // to what was actually read.
        received.resize(size);
        const qint64 read = socket.read(received.data(), received.size());
        if (read < 0) {
            logSocketError();
            return;
        }
        received.resize(read);
        // A good read ends the spell, so the same error code later is logged again.
        loggedError = 0;
        dispatchPacket(received);
    }
}

void BoardLink::dispatchPacket(const QByteArray& datagram)
{
    const std::optional<quint16> type = BoardDatagram::type(datagram);
    // A datagram under two bytes is dropped without counting as a receipt; any typed one, even of
    // unknown type, refreshes lastReceive.
    if (!type)
        return;
    lastReceive = now();
    switch (*type) {
    case BoardDatagram::kInfo:
        onInfo(datagram);
        break;
    case BoardDatagram::kInfoSecond:
        LogRing::debug(lcBoard(), "mo%d: packet %.4x %d", index, *type, int(datagram.size()));
        break;
    case BoardDatagram::kAck:
        onAck(datagram);
        break;
    case BoardDatagram::kStatus:
        onStatus(datagram);
        break;
    case BoardDatagram::kLockState:
        onLock(datagram);
        break;
    default:
        LogRing::debug(lcBoard(), "mo%d: unknown packet (0x%04X len=%i)", index, *type,
                       int(datagram.size()));
        break;
    }
    // Pending commands age out only here, when some datagram arrives.
    expirePending();
}

void BoardLink::onInfo(const QByteArray& datagram)
{
    const std::optional<BoardInfo> reply = BoardDatagram::readInfo(datagram);
    if (!reply) {
        LogRing::debug(lcBoard(), "mo%d: short info %d", index, int(datagram.size()));
        return;
    }
    // An unknown tag leaves the earlier info and the slot capacities as they were.
    if (!reply->isKnown()) {
        LogRing::debug(lcBoard(), "mo%d: info with unknown tag %08X", index, reply->tag);
        return;
    }
    info = *reply;
    // Each slot's fill accounting takes the PCM capacity the board reports.
    for (SlotFill& fill : fills)
        fill.setCapacity(int(info.pcmCapacity));
    if (lcBoard().isInfoEnabled())
        LogRing::info(lcBoard(), "mo%d: #%03d %8X info v%d pcm:%d rds:%d [%s]", index, info.number,
                      info.tag, int(info.firmware), int(info.pcmCapacity), int(info.rdsCapacity),
                      datagram.mid(BoardDatagram::kInfoMinSize).toHex(' ').constData());
    if (listener)
        listener->onInfo(info);
}

void BoardLink::onAck(const QByteArray& datagram)
{
    const quint32 key = BoardDatagram::sequenceKey(datagram);
    // False for a duplicate acknowledgement or one whose command was already dropped by time-out
    // or configBand().
    if (!pending.remove(key))
        LogRing::debug(lcBoard(), "mo%d: ack %.08x unknown", index, key);
}

void BoardLink::noteSent(int slot, int pcmFrames, int rdsWords)
{
    // Slots outside 0 to 23 are ignored here; the readers below return 0 for them.
    if (slot >= 0 && slot < kSlots)
        fills[slot].noteSent(pcmFrames, rdsWords, now());
}

// Every slot takes the same requests and replies; slot 0 stands for all.
bool BoardLink::statusRequestDue() const
{
    return fills[0].requestDue(now());
}

bool BoardLink::statusRequestDueBetweenTicks(qint64 tickMs) const
{
    // Example with tickMs 100 and the last request at 1000 ms: at 1050 ms with no reply awaited
    // this is false, at 1100 ms true.
    return statusRequestDue() &&
           (fills[0].awaitingReply() || now() - lastStatusRequestMs >= tickMs);
}

void BoardLink::forgetStatusRequest()
{
    for (SlotFill& fill : fills)
        fill.forgetRequests();
}

void BoardLink::noteStatusRequest()
{
    const qint64 at = now();
    lastStatusRequestMs = at;
    for (int slot = 0; slot < kSlots; ++slot) {
        // The rate is refreshed at each request, so a slot's change of rate applies from the next
        // reply's interval.
        fills[slot].setPcmRate(nominalRate(slot));
        fills[slot].noteRequest(at);
    }
}

int BoardLink::pcmFill(int slot) const
{
    return slot >= 0 && slot < kSlots ? fills[slot].pcm(now()) : 0;
}

int BoardLink::pcmPlaying(int slot) const
{
    return slot >= 0 && slot < kSlots ? fills[slot].pcmPlaying(now()) : 0;
}

int BoardLink::rdsFill(int slot) const
{
    return slot >= 0 && slot < kSlots ? fills[slot].rds() : 0;
}

void BoardLink::forgetPcm(int slot, int frames)
{
    if (slot >= 0 && slot < kSlots)
        fills[slot].forgetPcm(frames, now());
}

void BoardLink::onStatus(const QByteArray& datagram)
{
    constexpr int kStatusHeader = 4;
    // A reply under four bytes is dropped without the debug line a longer unreadable one gets.
    if (datagram.size() < kStatusHeader)
        return;
    const auto entries = BoardDatagram::readStatus(datagram);
    if (!entries) {
        LogRing::debug(lcBoard(), "mo%d: bad status reply %d", index, int(datagram.size()));
        return;
    }
    const qint64 at = now();
    // Slots past the reply's count keep their last status and fill.
    for (int slot = 0; slot < entries->count; ++slot) {
        const StatusEntry& entry = entries->entry[size_t(slot)];
        // noteReply yields the interval since the request, which StatusRates needs to turn fills
        // into rates.
        const auto interval = fills[slot].noteReply(entry.pcmFill, entry.rdsFill, at);
        StatusRates::update(status[slot], entry, interval, nominalRate(slot));
        if (reports) {
            BoardEvents::Event report;
            report.kind = BoardEvents::Kind::Status;
            report.slot = slot;
            report.status = status[slot];
            // A false return means the event replaced an unheard one; BoardEvents counts that, so
            // it is not handled here.
            reports->post(report);
        }
    }
    if (listener)
        listener->onStatus();
}

void BoardLink::onLock(const QByteArray& datagram)
{
    const std::optional<BoardLock::Reply> lock = BoardDatagram::readLock(datagram);
    if (!lock) {
        LogRing::info(lcBoard(), "mo%d: unknown lock %d", index, int(datagram.size()));
        if (listener)
            listener->onLockUnknown(int(datagram.size()));
        return;
    }
    if (listener)
        listener->onLock(*lock, int(datagram.size()));
}

void BoardLink::expirePending()
{
    // Example: a command sent at 1000 ms with no acknowledgement is dropped by the first datagram
    // received at 2667 ms or later.
    if (!pending.isEmpty() && now() - lastCommand >= kAckTimeoutMs) {
        dropPending("CF!");
        lastCommand = now();
    }
}

void BoardLink::dropPending(const char* reason)
{
    // Nothing is logged when nothing waits.
    if (pending.isEmpty())
        return;
    LogRing::debug(lcBoard(), "mo%d: %s %d", index, reason, pending.size());
    pending.clear();
}
