/*
 * Emulates a board over UDP for tests: each datagram read is decoded into a Datagram record,
 * logged, and answered by type with info, status, lock, acknowledgement, discovery or
 * network-configuration replies. Stream datagrams fill per-slot PCM and RDS buffers, which drain
 * at each slot's rate against a nanosecond clock; status replies report these fills together with
 * the underflow and overflow flags raised since the previous reply. drain() runs before any change
 * to a fill, rate, mode or clock, so the time already gone is charged under the old settings. When
 * the emulator keeps its own clock, kernel receive stamps set the drain time to each datagram's
 * arrival rather than its late reading. Marker datagrams sent by readAllSent let a test wait until
 * everything sent before the marker has been handled.
 */
#include "BoardEmulator.h"

#include "WaitUntil.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <cstring>
#include <ctime>
#include <sys/socket.h>

namespace {

// Clients remembered for the lock reply, which always carries exactly this many entries.
constexpr int kMaxClients = 4;
// Fills are capped here because status replies carry them in 16 bits.
constexpr quint16 kFillLimit = 0xFFFF;
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
// The low byte of a command tag is the value's length, so this item carries a 5-byte value.
constexpr quint16 kRateItem = 0x2605;
// Command targets 1 to 96 are accepted by followRate and folded onto the slots.
constexpr int kProgrammes = 96;

// One timer shared by every emulator in the process, started on the first call, so its readings
// start near zero.
qint64 steadyNs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.nsecsElapsed();
}

// The sample rate a rate item's code byte selects.
double rateOfCode(quint8 code)
{
    // Any code other than 0 and 2, 1 included, selects 44100 Hz.
    switch (code) {
    case 0:
        return 32000.0;
    case 2:
        return 48000.0;
    default:
        return 44100.0;
    }
}

// No bounds check: callers make sure at + 2 bytes exist.
quint16 be16(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

quint32 be32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// High byte first: 0x1234 appends 0x12 and then 0x34.
void put16(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

void put32(QByteArray& bytes, quint32 value)
{
    put16(bytes, quint16(value >> 16));
    put16(bytes, quint16(value & 0xFFFF));
}

} // namespace

// Tags in arrival order, with any duplicates kept.
QList<quint16> BoardEmulator::Datagram::tags() const
{
    QList<quint16> list;
    for (const Item& entry : items)
        list.append(entry.tag);
    return list;
}

// Returns the first matching item's value; an absent tag and an empty value both give an empty
// array.
QByteArray BoardEmulator::Datagram::item(quint16 tag) const
{
    for (const Item& entry : items) {
        if (entry.tag == tag)
            return entry.value;
    }
    return {};
}

BoardEmulator::BoardEmulator(QObject* parent)
    : QObject(parent), socket(new QUdpSocket(this)), drainClock(steadyNs)
{
    // Registration lets Datagram travel in queued signal connections.
    qRegisterMetaType<BoardEmulator::Datagram>();
    // Starts the drain clock now, so the first drain charges no time from before construction.
    lastDrainNs = drainClock();
    connect(socket, &QUdpSocket::readyRead, this, &BoardEmulator::readPending);
}

BoardEmulator::~BoardEmulator() = default;

bool BoardEmulator::start(const QHostAddress& address, quint16 port)
{
    // On a failed bind no options are set.
    if (!socket->bind(address, port))
        return false;
    // A real board reads at wire speed; the emulator shares its thread with
    // a test, or its process with three more boards, so it keeps a second of
    // streams queued. The kernel caps the ordinary request (rmem_max); a
    // privileged process may ask past the cap.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                            QVariant(kReceiveBufferBytes));
#ifdef SO_RCVBUFFORCE
    const int bytes = kReceiveBufferBytes;
    // The result is ignored: without privilege the ordinary request above stays in force.
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
#endif
    // A board reads at wire speed. This one shares its thread with others and
    // may come to read seconds' worth of datagrams late on a busy machine; by
    // its reading time the fills would have drained past what had arrived,
    // and it would count slots running dry that a board never saw.
    const int on = 1;
    // Turns on the stamps nextDatagramAgeNs reads; the result is not checked, and without stamps
    // ages read -1.
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    return true;
}

void BoardEmulator::stop()
{
    socket->close();
}

QHostAddress BoardEmulator::address() const
{
    return socket->localAddress();
}

quint16 BoardEmulator::port() const
{
    return socket->localPort();
}

// These capacities are reported by infoReply and bound the fills together with kFillLimit.
void BoardEmulator::setCapacities(quint32 pcmFrames, quint32 rdsWords)
{
    pcmCapacity = pcmFrames;
    rdsCapacity = rdsWords;
}

// Zero in either field makes discovery answers fall back to the bound address or port.
void BoardEmulator::setAnnouncedAddress(quint32 ipv4, quint16 port)
{
    announcedIpv4 = ipv4;
    announcedPort = port;
}

void BoardEmulator::setDraining(bool on)
{
    // Drains first, so time up to now is charged under the old mode; lastDrainNs advances even
    // while not draining, so a paused stretch is never charged later.
    drain();
    draining = on;
}

void BoardEmulator::setClock(Clock clock)
{
    drain();
    // Drains with the old clock, then restarts from the new one's reading, so the gap between the
    // two clocks is never charged.
    drainClock = std::move(clock);
    // Kernel stamps are in real time, so with an outside clock readPending uses no arrival ages.
    ownClock = false;
    lastDrainNs = drainClock();
}

void BoardEmulator::setLockHolder(quint32 ipv4, quint16 port, const QByteArray& identity)
{
    holderIpv4 = ipv4;
    holderPort = port;
    // Padded with zeros or cut to exactly 16 bytes, the identity's width in lockReply.
    holderIdentity = identity.leftJustified(16, '\0', true);
}

QList<BoardEmulator::Datagram> BoardEmulator::receivedOfType(quint16 type) const
{
    QList<Datagram> list;
    // Only logged datagrams are searched, so PCM streams appear only while logPcm is set.
    std::copy_if(log.cbegin(), log.cend(), std::back_inserter(list),
                 [type](const Datagram& d) { return d.type == type; });
    return list;
}

QList<QByteArray> BoardEmulator::rdsGroups(const Datagram& d, int stream)
{
    QByteArray bytes;
    // Kind 1 carries one stream's bytes; any other kind interleaves streams in 8-byte rows, 2
    // bytes each, so stream 1 takes bytes 2-3, 10-11 and so on.
    if (d.kind == 1) {
        if (stream == 0)
            bytes = d.payload;
    } else {
        for (int at = 2 * stream; at + 1 < d.payload.size(); at += 8)
            bytes += d.payload.mid(at, 2);
    }
    QList<QByteArray> groups;
    // Cuts the bytes into 13-byte groups and drops a partial tail: 30 bytes give two groups.
    for (int at = 0; at + 13 <= bytes.size(); at += 13)
        groups.append(bytes.mid(at, 13));
    return groups;
}

QList<BoardEmulator::Datagram> BoardEmulator::commandsTo(int programme) const
{
    QList<Datagram> list;
    for (const Datagram& d : receivedOfType(Command)) {
        if (d.target == programme)
            list.append(d);
    }
    return list;
}

void BoardEmulator::sendToPeer(const QByteArray& datagram)
{
    // The peer is the sender of the last datagram read that was not a marker.
    sendTo(datagram, lastPeer, lastPeerPort);
}

void BoardEmulator::releaseStatusReplies(bool reversed)
{
    // Reversing lets a test deliver held replies in the opposite order; all of them go to the peer
    // recorded at the last hold.
    if (reversed)
        std::reverse(heldReplies.begin(), heldReplies.end());
    for (const QByteArray& reply : std::as_const(heldReplies))
        sendTo(reply, heldPeer, heldPeerPort);
    heldReplies.clear();
}

void BoardEmulator::sendTo(const QByteArray& datagram, const QHostAddress& to, quint16 port)
{
    socket->writeDatagram(datagram, to, port);
}

// The kernel stamps each datagram as it reaches the socket (SO_TIMESTAMPNS)
// and hands the stamp over as a control message of recvmsg(); the stamp of
// the last datagram read (SIOCGSTAMPNS) is not kept once that option is on.
// Qt reads the datagram without its control messages, so the next one is
// peeked at for its stamp first.
qint64 BoardEmulator::nextDatagramAgeNs() const
{
    // Peeks one byte only: the datagram stays queued for Qt, and MSG_DONTWAIT keeps the call from
    // blocking.
    char byte = 0;
    iovec data{&byte, sizeof byte};
    // Aligned for cmsghdr and sized for one timestamp message.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // No datagram or an error gives -1, meaning the age is unknown.
    if (::recvmsg(int(socket->socketDescriptor()), &message, MSG_PEEK | MSG_DONTWAIT) < 0)
        return -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(header), sizeof stamp);
        timespec now{};
        // CLOCK_REALTIME, the clock the kernel stamps are taken from.
        clock_gettime(CLOCK_REALTIME, &now);
        // Example: now at 10.2 s and stamp at 9.9 s give 1 s + (0.2 - 0.9) s = 300,000,000 ns.
        const qint64 ageNs =
            (qint64(now.tv_sec) - stamp.tv_sec) * 1000000000 + (now.tv_nsec - stamp.tv_nsec);
        // A real-time clock stepped back could make the age negative; it is clamped to 0.
        return std::max<qint64>(0, ageNs);
    }
    return -1;
}

void BoardEmulator::readPending()
{
    while (socket->hasPendingDatagrams()) {
        // Ages are used only with the emulator's own clock, whose time they match.
        const qint64 ageNs = ownClock ? nextDatagramAgeNs() : -1;
        const QNetworkDatagram received = socket->receiveDatagram();
        // A marker only records its serial: it is not logged, answered or taken as the peer.
        if (received.data().size() >= 6 && be16(received.data(), 0) == kMarker) {
            markers.insert(be32(received.data(), 2));
            continue;
        }
        // The arrival moment in drain-clock terms: a clock reading of 5.0 s and an age of 0.3 s
        // give 4.7 s, so the drains during answer() and count() stop at the arrival and a status
        // reply reports the fill as the request found it.
        arrivalNs = ageNs >= 0 ? drainClock() - ageNs : -1;
        Datagram datagram = decode(received.data(), logPcm);
        datagram.waitedNs = ageNs;
        datagram.from = received.senderAddress();
        datagram.fromPort = quint16(received.senderPort());
        lastPeer = datagram.from;
        lastPeerPort = datagram.fromPort;
        noteClient(datagram.from, datagram.fromPort);
        if (logPcm || datagram.type != PcmStream)
            log.append(datagram);
        // A silent emulator sends nothing but still fills its buffers from streams.
        if (!silent)
            answer(datagram);
        else
            count(datagram);
        // Reset before the signal, so later drains read the clock again.
        arrivalNs = -1;
        emit datagramReceived(datagram);
    }
}

BoardEmulator::Datagram BoardEmulator::decode(const QByteArray& bytes, bool samples) const
{
    Datagram d;
    d.bytes = bytes;
    // Shorter than a type: the record keeps its defaults.
    if (bytes.size() < 2)
        return d;
    d.type = be16(bytes, 0);
    switch (d.type) {
    case Command: {
        if (bytes.size() < 6) {
            d.itemsComplete = false;
            break;
        }
        // The sequence is three bytes, low byte first: 01 02 03 gives 0x030201.
        d.sequence = quint8(bytes[2]) | quint8(bytes[3]) << 8 | quint8(bytes[4]) << 16;
        d.target = quint8(bytes[5]);
        int at = 6;
        while (at + 2 <= bytes.size()) {
            const quint16 tag = be16(bytes, at);
            // An item's length is its tag's low byte: tag 0x2605 takes the next 5 bytes.
            const int length = tag & 0xFF;
            if (at + 2 + length > bytes.size()) {
                d.itemsComplete = false;
                break;
            }
            d.items.append({tag, bytes.mid(at + 2, length)});
            at += 2 + length;
        }
        // A single byte left over after the last item also marks the items incomplete.
        if (at != bytes.size())
            d.itemsComplete = false;
        break;
    }
    case PcmStream:
    case RdsStream:
        if (bytes.size() < 8)
            break;
        // Stream header: slot at byte 3, kind at byte 5, frame or word count big-endian at 6-7,
        // and the payload from byte 8.
        d.slot = quint8(bytes[3]);
        d.kind = quint8(bytes[5]);
        d.count = be16(bytes, 6);
        d.payload = bytes.mid(8);
        if (d.type == PcmStream && samples) {
            // Samples are little-endian 16-bit; an odd last byte is ignored.
            for (int at = 0; at + 1 < d.payload.size(); at += 2)
                d.samples.append(qFromLittleEndian<qint16>(d.payload.constData() + at));
        }
        break;
    case SetLock:
        if (bytes.size() < 3)
            break;
        d.lockRandom = quint8(bytes[2]);
        // The name runs from byte 3 to its first NUL, if any.
        d.lockName = bytes.mid(3);
        if (d.lockName.contains('\0'))
            d.lockName.truncate(d.lockName.indexOf('\0'));
        break;
    case Discover:
        if (bytes.size() >= 6)
            d.broadcast = be32(bytes, 2);
        break;
    case NetConfig:
        if (bytes.size() >= 14) {
            // Layout: MAC at bytes 2-7, IPv4 address at 8-11, port at 12-13.
            for (int i = 0; i < 6; ++i)
                d.configMac[i] = quint8(bytes[2 + i]);
            d.configIpv4 = be32(bytes, 8);
            d.configPort = be16(bytes, 12);
        }
        break;
    default:
        break;
    }
    return d;
}

void BoardEmulator::answer(const Datagram& d)
{
    switch (d.type) {
    case InfoRequest:
        sendToPeer(infoReply());
        break;
    case StatusRequest:
        // A lost reply is still built, so its drain runs and its one-shot flags are cleared; only
        // the sending is skipped.
        if (statusLossPercent > 0 && int(lossRandom.bounded(100)) < statusLossPercent) {
            // Made, so the flags it carried are gone with it.
            statusReply();
            ++statusRepliesLost;
        } else if (holdStatus) {
            heldReplies.append(statusReply());
            // Each hold overwrites the peer, so every held reply later goes to the most recent
            // requester.
            heldPeer = lastPeer;
            heldPeerPort = lastPeerPort;
        } else {
            sendToPeer(statusReply());
        }
        break;
    case LockQuery:
        sendToPeer(lockReply());
        break;
    case SetLock:
        // Takes the 16 bytes after the type as identity and the sender as holder.
        if (d.bytes.size() >= 18)
            setLockHolder(d.from.toIPv4Address(), d.fromPort, d.bytes.mid(2, 16));
        break;
    case Unlock:
        clearLock();
        break;
    case Command:
        // The rate is followed even with acknowledgements off.
        followRate(d);
        if (ackEnabled && d.bytes.size() >= 6) {
            QByteArray ack;
            put16(ack, Ack);
            // The acknowledgement echoes bytes 2-5, the sequence and the target.
            ack.append(d.bytes.mid(2, 4));
            sendToPeer(ack);
        }
        break;
    case PcmStream:
    case RdsStream:
        count(d);
        break;
    case Discover:
        if (answerDiscovery) {
            QByteArray reply;
            put16(reply, DiscoverAnswer);
            for (quint8 byte : macAddress)
                reply.append(char(byte));
            // Without an announced address, the reply carries the emulator's ipv4() and bound
            // port.
            put32(reply, announcedIpv4 != 0 ? announcedIpv4 : ipv4());
            put16(reply, announcedPort != 0 ? announcedPort : port());
            sendToPeer(reply);
        }
        break;
    case NetConfig:
        // Only a request naming this board's MAC changes the announced address and is
        // acknowledged.
        if (d.bytes.size() >= 14 && d.configMac == macAddress) {
            setAnnouncedAddress(d.configIpv4, d.configPort);
            QByteArray reply;
            put16(reply, NetConfigAck);
            sendToPeer(reply);
        }
        break;
    default:
        break;
    }
}

// A stream datagram fills its slot's buffer.
void BoardEmulator::count(const Datagram& d)
{
    // Slots outside 0 to kSlots - 1 are ignored.
    if ((d.type != PcmStream && d.type != RdsStream) || d.slot < 0 || d.slot >= kSlots)
        return;
    // Drains to now first, so the room below reflects the time since the last datagram.
    drain();
    SlotState& s = slotStates[d.slot];
    if (d.type == PcmStream) {
        // Example: capacity 1000, fill 900.5 and count 200 give room 99.5; ceil(100.5) = 101
        // frames count as dropped and the fill ends at 1000.
        const double room = std::min<double>(pcmCapacity, kFillLimit) - s.pcmFill;
        if (d.count > room) {
            ++s.pcmOverflows;
            s.pcmFramesDropped += qint64(std::ceil(d.count - room));
            s.overflowSinceReply = true;
        }
        s.pcmFill += std::clamp<double>(d.count, 0.0, std::max(0.0, room));
        // Marks the slot as having had PCM, so drain() counts underruns only from then on.
        s.fed = true;
        ++s.pcmDatagrams;
        // The total includes frames that did not fit.
        s.pcmFrames += d.count;
    } else {
        const double room = std::min<double>(rdsCapacity, kFillLimit) - s.rdsFill;
        // RDS overflows are only counted, with no dropped total and no status flag.
        if (d.count > room)
            ++s.rdsOverflows;
        s.rdsFill += std::clamp<double>(d.count, 0.0, std::max(0.0, room));
        ++s.rdsDatagrams;
    }
}

// A channel plays at the rate its last sample-rate item chose.
void BoardEmulator::followRate(const Datagram& d)
{
    const QByteArray rate = d.item(kRateItem);
    if (rate.isEmpty() || d.target < 1 || d.target > kProgrammes)
        return;
    // Drains before the change, so time already gone drains at the old rate.
    drain();
    // Targets fold onto slots: target 1 goes to slot 0, and target kSlots + 1 to slot 0 again.
    slotStates[(d.target - 1) % kSlots].pcmRate = rateOfCode(quint8(rate.at(0)));
}

quint32 BoardEmulator::nextMarkerSerial()
{
    // Shared by every emulator in the process and atomic, so serials stay unique across threads;
    // the first is 1.
    static std::atomic<quint32> serials{0};
    return ++serials;
}

QByteArray BoardEmulator::marker(quint32 serial)
{
    // Six bytes, kMarker then the serial, the shape readPending recognises.
    QByteArray bytes;
    put16(bytes, kMarker);
    put32(bytes, serial);
    return bytes;
}

bool BoardEmulator::readAllSent(int timeoutMs)
{
    const quint32 serial = nextMarkerSerial();
    // The marker queues behind every datagram that reached the emulator's socket before it, so its
    // arrival means those were read.
    QUdpSocket sender;
    if (sender.writeDatagram(marker(serial), address(), port()) < 0)
        return false;
    return waitUntil([this, serial] { return markerArrived(serial); }, timeoutMs);
}

void BoardEmulator::clearReceived()
{
    // Only the log and counters are cleared; fills, rates, flags, clients and markers stay.
    log.clear();
    statusRepliesLost = 0;
    for (SlotState& s : slotStates) {
        s.pcmDatagrams = 0;
        s.pcmFrames = 0;
        s.rdsDatagrams = 0;
        s.underruns = 0;
        s.pcmOverflows = 0;
        s.pcmFramesDropped = 0;
        s.rdsOverflows = 0;
    }
}

int BoardEmulator::totalUnderruns() const
{
    int sum = 0;
    for (const SlotState& s : slotStates)
        sum += s.underruns;
    return sum;
}

int BoardEmulator::totalOverflows() const
{
    int sum = 0;
    // Counts PCM overflows only.
    for (const SlotState& s : slotStates)
        sum += s.pcmOverflows;
    return sum;
}

void BoardEmulator::drain()
{
    // Nanoseconds: datagrams come far less than a millisecond apart, and a
    // clock in whole milliseconds would lose most of the time between them.
    const qint64 nowNs = arrivalNs >= 0 ? arrivalNs : drainClock();
    // Stamps of datagrams read one after another may come a little out of
    // order with a drain to the clock between them: time never runs back.
    if (nowNs <= lastDrainNs)
        return;
    // Example: 50 ms gone at 48000 Hz drains 2400 frames.
    const double seconds = (nowNs - lastDrainNs) * 1e-9;
    lastDrainNs = nowNs;
    if (!draining)
        return;
    for (SlotState& s : slotStates) {
        const double pcmLeft = s.pcmFill - s.pcmRate * seconds;
        // An underrun counts once, when a fed slot with frames left runs out; an already empty
        // slot counts no more.
        if (s.fed && pcmLeft < 0.0 && s.pcmFill > 0.0) {
            ++s.underruns;
            s.underflowSinceReply = true;
        }
        s.pcmFill = std::max(0.0, pcmLeft);
        // RDS drains the same way but never counts an underrun.
        s.rdsFill = std::max(0.0, s.rdsFill - s.rdsRate * seconds);
    }
}

QByteArray BoardEmulator::infoReply() const
{
    QByteArray reply;
    put16(reply, InfoReply);
    reply.append(boardTag);
    // Layout: type, boardTag, firmware, two zero bytes, both capacities, infoExtra, then the box
    // number.
    put32(reply, firmware);
    put16(reply, 0);
    put32(reply, pcmCapacity);
    put32(reply, rdsCapacity);
    reply.append(infoExtra);
    put16(reply, boxNumber);
    if (infoReplySize > 0)
        reply.truncate(infoReplySize);
    return reply;
}

QByteArray BoardEmulator::statusReply()
{
    drain();
    QByteArray reply;
    put16(reply, StatusReply);
    put16(reply, quint16(statusSlots));
    for (int i = 0; i < statusSlots; ++i) {
        // Entries past kSlots repeat slots, taken modulo kSlots.
        const SlotState& s = slotStates[i % kSlots];
        // The cast drops fractions; kFillLimit keeps the value within 16 bits.
        put16(reply, quint16(s.pcmFill));
        put16(reply, quint16(s.rdsFill));
        put16(reply, quint16(s.flags | (s.underflowSinceReply ? kPcmUnderflowFlag : 0) |
                             (s.overflowSinceReply ? kPcmOverflowFlag : 0)));
        put32(reply, quint32(s.power));
    }
    // The two flags tell of what happened since the last reply.
    for (SlotState& s : slotStates) {
        // Cleared for every slot, reported or not.
        s.underflowSinceReply = false;
        s.overflowSinceReply = false;
    }
    return reply;
}

QByteArray BoardEmulator::lockReply() const
{
    QByteArray reply;
    put16(reply, LockState);
    put32(reply, holderIpv4);
    put16(reply, holderPort);
    reply.append(holderIdentity);
    for (int i = 0; i < kMaxClients; ++i) {
        if (i < clients.size()) {
            put32(reply, clients[i].ipv4);
            put16(reply, clients[i].port);
            // Time since the client was last heard, in tenths of a second and capped at 0xFFFF:
            // 2350 ms gives 23.
            put16(reply, quint16(std::min<qint64>(clients[i].seen.elapsed() / 100, 0xFFFF)));
        } else {
            // Unused client entries are zero-filled, so the reply always has four.
            reply.append(8, '\0');
        }
    }
    return reply;
}

void BoardEmulator::noteClient(const QHostAddress& from, quint16 port)
{
    const quint32 ip = from.toIPv4Address();
    auto known = std::find_if(clients.begin(), clients.end(),
                              [&](const Client& c) { return c.ipv4 == ip && c.port == port; });
    if (known == clients.end()) {
        // The earliest added client leaves, not the one heard from least recently.
        if (clients.size() == kMaxClients)
            clients.removeFirst();
        clients.append({ip, port, {}});
        known = clients.end() - 1;
    }
    // Restarted on every datagram from this address and port, new or known.
    known->seen.start();
}
