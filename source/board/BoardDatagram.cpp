/*
 * Encodes the datagrams sent to a board and decodes the ones it sends back. Header and reply
 * fields are big-endian; PCM samples are little-endian, and a command's sequence number is three
 * little-endian bytes. Stream datagrams share an eight-byte header: type, a zero byte, slot, a
 * zero byte, kind, then a 16-bit count. Each reader returns nullopt when the datagram is shorter
 * than its fixed part, and leaves optional trailing fields at their defaults.
 */
#include "board/BoardDatagram.h"

#include "board/BigEndian.h"

#include <QtEndian>

#include <algorithm>

namespace {

using BigEndian::append16;

// No bounds check: callers first make sure at + 2 bytes are there (at + 4 for read32).
quint16 read16(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

quint32 read32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// count is in frames for PCM and in 16-bit words for RDS.
void appendStreamHeader(QByteArray& into, BoardDatagram::Type type, int slot, quint8 kind,
                        quint16 count)
{
    append16(into, type);
    into.append('\0');
    into.append(char(slot));
    into.append('\0');
    into.append(char(kind));
    append16(into, count);
}

QByteArray streamHeader(BoardDatagram::Type type, int slot, quint8 kind, quint16 count)
{
    QByteArray header;
    appendStreamHeader(header, type, slot, kind, count);
    return header;
}

} // namespace

std::optional<quint16> BoardDatagram::type(const QByteArray& datagram)
{
    if (datagram.size() < kTypeSize)
        return std::nullopt;
    return read16(datagram, 0);
}

QByteArray BoardDatagram::request(Type type)
{
    const std::array<char, 2> bytes = requestBytes(type);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A fixed array, so a request is built without allocating; request() copies it into a QByteArray.
std::array<char, 2> BoardDatagram::requestBytes(Type type)
{
    std::array<char, 2> bytes{};
    qToBigEndian<quint16>(type, bytes.data());
    return bytes;
}

// Type, the random byte, then the owner cut to kNameSize bytes, zero-padded to kSetLockSize.
QByteArray BoardDatagram::setLock(quint8 random, const QByteArray& ownerUtf8)
{
    QByteArray bytes = request(kSetLock);
    bytes.append(char(random));
    bytes.append(ownerUtf8.left(BoardLock::kNameSize));
    bytes.append(kSetLockSize - bytes.size(), '\0');
    return bytes;
}

QByteArray BoardDatagram::pcmStream(int slot, bool stereo, std::span<const qint16> samples)
{
    QByteArray bytes(qsizetype(samples.size() * 2), Qt::Uninitialized);
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), bytes.data());
    return pcmStreamBytes(slot, stereo, bytes);
}

QByteArray BoardDatagram::pcmStreamBytes(int slot, bool stereo, const QByteArray& samples)
{
    // A trailing partial frame is dropped: 10 stereo bytes give 2 frames and only 8 bytes are
    // sent.
    const int frameSize = stereo ? 4 : 2;
    const quint16 frames = quint16(samples.size() / frameSize);
    return streamHeader(kPcmStream, slot, stereo ? kPcmStereo : kPcmMono, frames) +
           samples.left(frames * frameSize);
}

QByteArray BoardDatagram::rdsStream(int slot, const std::array<const uchar*, kRdsStreams>& streams,
                                    int length, bool fourStreams)
{
    QByteArray bytes;
    rdsStream(bytes, slot, streams, length, fourStreams);
    return bytes;
}

void BoardDatagram::rdsStream(QByteArray& into, int slot,
                              const std::array<const uchar*, kRdsStreams>& streams, int length,
                              bool fourStreams)
{
    // A negative length sends a header with a zero count and no payload.
    length = qMax(length, 0);
    const int streamCount = fourStreams ? kRdsStreams : 1;
    const int payload = length * streamCount;
    // Emptied, its storage kept: a board thread sends RDS for every slot
    // many times a second into the same buffer.
    into.resize(0);
    into.reserve(kStreamHeaderSize + payload);
    // Count in words: length 8 with four streams gives a 32-byte payload and a count of 16.
    appendStreamHeader(into, kRdsStream, slot, fourStreams ? kRdsFourStreams : kRdsOneStream,
                       quint16(payload / 2));
    // A null stream contributes zero bytes, so the layout keeps its size.
    auto byteOf = [&](int stream, int at) {
        return streams[stream] != nullptr ? char(streams[stream][at]) : '\0';
    };
    if (!fourStreams) {
        for (int at = 0; at < length; ++at)
            into.append(byteOf(0, at));
        return;
    }
    // Streams are interleaved two bytes at a time (s0[0], s0[1], s1[0], s1[1], …); with an odd
    // length the last group holds one byte per stream.
    for (int pair = 0; pair < length; pair += 2) {
        for (int stream = 0; stream < kRdsStreams; ++stream) {
            for (int at = pair; at < pair + 2 && at < length; ++at)
                into.append(byteOf(stream, at));
        }
    }
}

void BoardDatagram::stampSequence(std::span<char> command, quint32 sequence)
{
    Q_ASSERT(command.size() >= size_t(kSequenceEnd));
    // Low byte first into the three bytes after the type; bits above 24 are dropped, so 0x01020304
    // is written as 04 03 02.
    for (int i = 0; i < 3; ++i)
        command[kTypeSize + i] = char((sequence >> (8 * i)) & 0xFF);
}

quint32 BoardDatagram::sequenceKey(const QByteArray& datagram)
{
    if (datagram.size() < kSequenceEnd)
        return 0;
    // Reads four little-endian bytes from where stampSequence writes, so the low three are the
    // sequence; a datagram too short gives 0.
    return qFromLittleEndian<quint32>(datagram.constData() + kTypeSize);
}

std::optional<BoardInfo> BoardDatagram::readInfo(const QByteArray& datagram)
{
    if (datagram.size() < kInfoMinSize)
        return std::nullopt;
    BoardInfo info;
    // Bytes 10 and 11 are not read.
    info.tag = read32(datagram, 2);
    info.firmware = read32(datagram, 6);
    info.pcmCapacity = read32(datagram, 12);
    info.rdsCapacity = read32(datagram, 16);
    if (datagram.size() >= kInfoExtraEnd)
        info.extra = datagram.mid(kInfoMinSize, kInfoExtraEnd - kInfoMinSize);
    if (datagram.size() >= kInfoNumberEnd)
        info.number = read16(datagram, kInfoExtraEnd);
    return info;
}

std::optional<BoardDatagram::StatusEntries> BoardDatagram::readStatus(const QByteArray& datagram)
{
    constexpr int kEntriesAt = 4;
    if (datagram.size() < kEntriesAt)
        return std::nullopt;
    // Rejects a count of zero, one above kMaxStatusEntries, or one whose entries would run past
    // the end; at most kSlots entries are kept.
    const int count = read16(datagram, 2);
    if (count < 1 || count > kMaxStatusEntries ||
        count * kStatusEntrySize > datagram.size() - kEntriesAt)
        return std::nullopt;
    StatusEntries entries;
    entries.count = qMin(count, kSlots);
    for (int i = 0; i < entries.count; ++i) {
        const int at = kEntriesAt + i * kStatusEntrySize;
        StatusEntry& entry = entries.entry[size_t(i)];
        entry.pcmFill = read16(datagram, at);
        entry.rdsFill = read16(datagram, at + 2);
        entry.flags = read16(datagram, at + 4);
        // The 32-bit word is taken as signed.
        entry.power = qint32(read32(datagram, at + 6));
    }
    return entries;
}

std::optional<BoardLock::Reply> BoardDatagram::readLock(const QByteArray& datagram)
{
    constexpr int kClientSize = 8;
    static_assert(kLockClients == BoardLock::kClients);
    if (datagram.size() < kLockMinSize)
        return std::nullopt;
    BoardLock::Reply lock;
    lock.holderIpv4 = read32(datagram, 2);
    lock.holderPort = read16(datagram, 6);
    std::copy_n(datagram.constData() + 8, BoardLock::kIdentitySize, lock.holderIdentity.begin());
    // The client table is read only when all of it is present; otherwise clientCount keeps its
    // default.
    if (datagram.size() >= kLockClientsEnd) {
        for (int i = 0; i < kLockClients; ++i) {
            const int at = kLockMinSize + i * kClientSize;
            lock.clients[size_t(i)] = {read32(datagram, at), read16(datagram, at + 4),
                                       read16(datagram, at + 6)};
        }
        lock.clientCount = kLockClients;
    }
    return lock;
}
