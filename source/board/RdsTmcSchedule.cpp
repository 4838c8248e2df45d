/*
 * Cycles one channel's TMC messages into 8A groups, one group per buildGroup call. phase sends the
 * provider name in two halves, then turns to the messages. The first group of each message, and
 * each of its continuation groups, goes out tmc.rpt times, or once when rpt is 0 or 1. When the
 * rate's interval has run out, an encryption administration group comes before the next message.
 * At the end of the list the name comes again and the list restarts. packLabels encrypts the
 * location and packs the labels into 28-bit chunks, which send places in blocks C and D.
 */
#include "board/RdsTmcSchedule.h"

#include "board/BoardLogging.h"
#include "board/RdsAirText.h"
#include "board/RdsGroupPacker.h"
#include "board/RdsText.h"
#include "settings/AirLimits.h"
#include "settings/LogRing.h"
#include "settings/RDSSource.h"
#include "tmc/TMCEvents.h"

#include <QDateTime>
#include <QDebug>

namespace {

constexpr int kChunkBits = 28;
// The group sequence indicator has two bits: a message carries at most four
// subsequent groups.
constexpr int kMaxChunks = 4;
constexpr int kLabelNumberBits = 4;
constexpr std::array<int, 16> kLabelWidth = AirLimits::kTmcLabelWidth;
constexpr int kFirstLocationLabel = 10;
constexpr int kLastLocationLabel = 13;
constexpr quint8 kPhaseMessages = 0;
constexpr quint8 kPhaseListDone = 4;
constexpr quint8 kPhaseNameSecondHalf = 5;
constexpr quint8 kEncrypted = 2;
constexpr quint8 kUseKeyTable = 4;
constexpr int kKeyTableSize = 32;
constexpr quint16 kFallbackKey = 0x535A; // rotate 5, shift 3, XOR 0x5A
constexpr quint16 kSingleGroup = 0x08;   // block B bit 3 (F)
constexpr int kContinuityMax = 6;
constexpr quint16 kEventMask = 0x7FF;

// rotateRight(0x0001, 1) is 0x8000; only the low four bits of bits count, so a rotation by 0 or 16
// leaves the value.
quint16 rotateRight(quint16 value, int bits)
{
    bits &= 15;
    return bits == 0 ? value : quint16((value >> bits) | (value << (16 - bits)));
}

} // namespace

RdsTmcSchedule::RdsTmcSchedule(const RDSSource& source, RdsGroupPacker& packer)
    : source(source), packer(packer)
{
    reset();
}

void RdsTmcSchedule::reset()
{
    tmc = TMCSource();
    lastAdmin = 0;
    adminPending = 0;
    phase = 1;
    subIndex = 0;
    repeat = 255;
    messageIndex = -1;
    continuity = 0;
    hasMessage = false;
    message = TMCMessage();
    chunks.clear();
    // reset puts back the wall clock, so a clock given to setClock must be given again after each
    // reset.
    clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void RdsTmcSchedule::setSource(const TMCSource& next)
{
    tmc = next;
    hasMessage = false;
    message = TMCMessage();
    chunks.clear();
    repeat = 255;
    messageIndex = -1;
    // With phase 1 the provider name goes first, and with lastAdmin at 0 an encrypted source then
    // begins with an administration group once the wall clock is read.
    lastAdmin = 0;
    phase = 1;
}

quint16 RdsTmcSchedule::encryptionKey() const
{
    // A table the project holds as written is not used: it did not read.
    if ((tmc.flag & kUseKeyTable) && tmc.enc < kKeyTableSize && tmc.sktHeldText.isEmpty())
        return tmc.skt[tmc.enc];
    return kFallbackKey;
}

void RdsTmcSchedule::packLabels()
{
    chunks.clear();
    QList<quint32> labels = message.labels;
    if (tmc.flag & kEncrypted) {
        const quint16 key = encryptionKey();
        // With key 0x1203 (rotation 1, shift 2, mask 3), location 0x0001 becomes 0x8000 ^ 0x000C =
        // 0x800C.
        const int rotation = key >> 12;
        const int shift = (key >> 8) & 15;
        const quint16 mask = key & 255;
        message.location = quint16(mask << shift) ^ rotateRight(message.location, rotation);
        for (quint32& label : labels) {
            const int number = (label >> 16) & 15;
            if (number < kFirstLocationLabel || number > kLastLocationLabel)
                continue;
            const quint16 value = quint16(number << shift) ^ rotateRight(quint16(label), rotation);
            label = quint32(number) << 16 | value;
        }
    }
    if (labels.isEmpty())
        return;

    // Each label adds its four-bit number and then width bits of its value, high bits first, and
    // every 28 bits make a chunk. Two labels of width 16 take 40 bits: the second completes a
    // chunk and leaves 12 bits, which go to the high end of a last chunk with its low bits zero.
    quint64 accumulator = 0;
    int bits = 0;
    int packed = 0;
    for (const quint32 label : std::as_const(labels)) {
        const int number = (label >> 16) & 15;
        const int width = kLabelWidth[number];
        const int needed = kLabelNumberBits + width;
        // Four chunks hold 112 bits; the label that would pass them is dropped, and so is every
        // label after it.
        if (chunks.size() * kChunkBits + bits + needed > kMaxChunks * kChunkBits) {
            LogRing::debug(lcBoard(),
                           "TMC message %d cut after %d of %d labels (at most %d groups)",
                           messageIndex, packed, int(labels.size()), kMaxChunks);
            break;
        }
        accumulator =
            (accumulator << needed) | (quint64(number) << width) | (label & ((1u << width) - 1));
        bits += needed;
        ++packed;
        if (bits >= kChunkBits) {
            bits -= kChunkBits;
            chunks.append(quint32(accumulator >> bits) & ((1u << kChunkBits) - 1));
            accumulator &= (quint64(1) << bits) - 1;
        }
    }
    if (bits > 0)
        chunks.append(quint32(accumulator << (kChunkBits - bits)) & ((1u << kChunkBits) - 1));
}

bool RdsTmcSchedule::takeNextMessage()
{
    while (++messageIndex < tmc.messages.size()) {
        const TMCMessage& candidate = tmc.messages[messageIndex];
        if (candidate.send == TMCMessage::No || candidate.held())
            continue;
        message = candidate;
        hasMessage = true;
        packLabels();
        if (!chunks.isEmpty())
            continuity = quint8(continuity % kContinuityMax + 1);
        return true;
    }
    messageIndex = -1;
    repeat = 255;
    phase = kPhaseListDone;
    return false;
}

void RdsTmcSchedule::buildGroup(quint8* out, int stream)
{
    if (tmc.messages.isEmpty() || phase != kPhaseMessages) {
        buildProviderGroup(out, stream);
        return;
    }
    // send raises repeat after resetting it to 0, so with rpt 3 the current group goes out three
    // times before the next call moves on.
    if (repeat < tmc.rpt) {
        send(out, stream);
        return;
    }
    repeat = 0;
    adminPending = 0;
    if (hasMessage && !chunks.isEmpty() && message.send != TMCMessage::Cancel) {
        ++subIndex;
        if (subIndex <= chunks.size()) {
            send(out, stream);
            return;
        }
    }
    subIndex = 0;
    hasMessage = false;
    chunks.clear();
    const qint64 now = clock();
    // rate is in seconds: with rate 10 an administration group comes at most once every 10000 ms.
    if ((tmc.flag & kEncrypted) && now - lastAdmin >= qint64(tmc.rate) * 1000) {
        lastAdmin = now;
        adminPending = 1;
        send(out, stream);
        return;
    }
    if (!takeNextMessage()) {
        buildProviderGroup(out, stream);
        return;
    }
    send(out, stream);
}

void RdsTmcSchedule::send(quint8* out, int stream)
{
    if (repeat < 255)
        ++repeat;
    RdsGroup group = packer.start(stream, 8, false);
    quint16& b = group.blocks[RdsGroup::B];
    quint16& c = group.blocks[RdsGroup::C];
    quint16& d = group.blocks[RdsGroup::D];
    const quint16 extent = quint16((message.extentFlags & 31) << 11);
    if (adminPending) {
        c = quint16(0x1800 | ((tmc.va1 >> 1) & 0x7E0) | (tmc.enc & 31));
        d = quint16((tmc.va0 << 4) & 0xFC00);
    } else if (message.send == TMCMessage::Cancel) {
        b |= quint16(kSingleGroup | (message.duration & 7));
        c = quint16(extent | (TMCEvents::eventInfo(message.event) & kEventMask));
        d = message.location;
    } else if (!chunks.isEmpty()) {
        b |= quint16(continuity & 7);
        // The first group sets the top bit of C. Each later group carries 12 bits of its chunk in
        // C and 16 in D; C's bit 14 marks the second group, and bits 12 to 13 count the groups
        // still to come, so three chunks give 2, 1 and 0.
        if (subIndex == 0) {
            c = quint16(0x8000 | extent | (message.event & kEventMask));
            d = message.location;
        } else {
            const int k = subIndex;
            const quint32 chunk = chunks[k - 1];
            c = quint16((k == 1 ? 0x4000 : 0) | ((chunks.size() - k) & 3) << 12 |
                        ((chunk >> 16) & 0xFFF));
            d = quint16(chunk);
        }
    } else {
        b |= quint16(kSingleGroup | (message.duration & 7));
        c = quint16(extent | (message.event & kEventMask));
        d = message.location;
    }
    packer.finish(out, group);
}

void RdsTmcSchedule::buildProviderGroup(quint8* out, int stream)
{
    // The name is cut to eight bytes and padded with zero bytes, so both halves always have four
    // bytes to read.
    QByteArray name = RdsAirText::shortText(tmc.spn, source.crt).left(8);
    name.append(QByteArray(8 - name.size(), '\0'));
    RdsGroup group = packer.start(stream, 8, false);
    if (phase == kPhaseNameSecondHalf) {
        // The second half opens the message phase with repeat at 255, so buildGroup then starts
        // afresh, clearing the current message.
        group.blocks[RdsGroup::B] |= 0x15;
        group.blocks[RdsGroup::C] = quint16(quint8(name[4]) << 8 | quint8(name[5]));
        group.blocks[RdsGroup::D] = quint16(quint8(name[6]) << 8 | quint8(name[7]));
        phase = kPhaseMessages;
        repeat = 255;
    } else {
        group.blocks[RdsGroup::B] |= 0x14;
        group.blocks[RdsGroup::C] = quint16(quint8(name[0]) << 8 | quint8(name[1]));
        group.blocks[RdsGroup::D] = quint16(quint8(name[2]) << 8 | quint8(name[3]));
        phase = kPhaseNameSecondHalf;
    }
    packer.finish(out, group);
}
