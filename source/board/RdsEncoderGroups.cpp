// Group builders of the PS, 1A, the ODA announcements, the clock, PTYN, long
// PS and 15B.
#include "board/RdsEncoder.h"

#include "board/AfCodeList.h"
#include "board/BoardLogging.h"
#include "board/RdsAirText.h"
#include "board/RdsText.h"
#include "settings/AirLimits.h"
#include "settings/LogRing.h"

#include <QDebug>
#include <QTextCodec>

namespace {

constexpr quint8 kSpace = 0x20;
constexpr int kPsLength = 8;
constexpr int kLpsSegments = 8;
constexpr int kOdaSlots = 6;
// Qt's Julian day less this gives the MJD: 1 January 2000 is Julian day 2451545, which is MJD
// 51544.
constexpr qint64 kJulianToMjd = 2400001;

quint16 pair(const QByteArray& bytes, int index, quint8 pad)
{
    return RdsGroupPacker::textBlock(bytes, index, pad);
}

} // namespace

quint8 RdsEncoder::diBit(int segment) const
{
    // Segment 0 carries bit 3 of dec and segment 3 carries bit 0; with dec 0b1001, segments 0 and
    // 3 send a 1.
    return (source.dec >> (3 - (segment & 3))) & 1;
}

QByteArray RdsEncoder::shortText(const QString& text) const
{
    return RdsAirText::shortText(text, source.crt);
}

QPair<quint8, quint8> RdsEncoder::psSegmentChars(StreamCursor& cursor)
{
    const QByteArray& ps = air.ps;
    const quint32 segment = cursor.psSegment;
    // Each of the four segments takes two characters, starting at the scroll offset.
    const int position = cursor.psScroll + 2 * int(segment & 3);
    const QPair<quint8, quint8> chars(RdsGroupPacker::textByte(ps, position, kSpace),
                                      RdsGroupPacker::textByte(ps, position + 1, kSpace));

    // pss holds step - 1 in bits 0-2, scrolling in bit 3 and cycles - 1 in bits 4 and up. With
    // 0x1A (step 3, scrolling, 2 cycles) the offset moves by 3 after segment 7, then after 15, and
    // so on.
    const int step = (source.pss & 7) + 1;
    const int cycles = (source.pss >> 4) + 1;
    const bool scrolling = source.pss & 8;
    if ((segment & 3) == 3 && ((segment + 1) / 4) % cycles == 0)
        cursor.psScroll += step;
    // A window that would pass the end of the text goes back to 0: a 12-byte PS with step 3 uses
    // offsets 0, 3 and 6, since 9 + 8 >= 3 + 12.
    if (!scrolling || cursor.psScroll + kPsLength >= step + ps.size())
        cursor.psScroll = 0;
    return chars;
}

void RdsEncoder::buildGroup0(quint8* out, int stream, bool versionB)
{
    // The segment is read before psSegmentChars() may move the scroll; the counter then advances.
    StreamCursor& cursor = cursors[stream];
    const int segment = int(cursor.psSegment & 3);
    const QPair<quint8, quint8> chars = psSegmentChars(cursor);
    ++cursor.psSegment;

    RdsGroup group = packer.start(stream, 0, versionB);
    group.blocks[RdsGroup::B] |=
        quint16((source.ta & 1) << 4 | (source.ms & 1) << 3 | diBit(segment) << 2 | segment);
    if (versionB) {
        group.blocks[RdsGroup::C] = source.pi;
    } else if (source.codes.isEmpty()) {
        group.blocks[RdsGroup::C] = AfCodeList::kEmptyList;
    } else {
        // The index goes back to 0 when it is past the end, for example after the list shrank;
        // each 0A takes the next code.
        if (cursor.afIndex < 0 || cursor.afIndex >= source.codes.size())
            cursor.afIndex = 0;
        group.blocks[RdsGroup::C] = source.codes[cursor.afIndex++];
    }
    group.blocks[RdsGroup::D] = quint16(chars.first << 8 | chars.second);
    packer.finish(out, group);
}

void RdsEncoder::buildGroup1A(quint8* out, int stream)
{
    RdsGroup group = packer.start(stream, 1, false);
    group.blocks[RdsGroup::B] |= source.page & 31;
    group.blocks[RdsGroup::C] = source.slow;
    group.blocks[RdsGroup::D] = source.pin;
    packer.finish(out, group);
}

void RdsEncoder::buildGroup3A(quint8* out, int stream)
{
    struct Slot
    {
        bool enabled;
        quint16 application;
        quint16 c;
        quint16 d;
    };
    const TMCSource& tmc = tmcSchedule.heldSource();
    const bool tmcOn = tmcSchedule.enabled();
    const quint16 tmcGroup = 0x10; // 8A
    // When bit 1 of flag is set, bits 6-11 of variant 0 are sent cleared.
    const quint16 va0 = (tmc.flag & 2) ? quint16(tmc.va0 & ~0x0FC0) : tmc.va0;
    const Slot candidates[kOdaSlots] = {
        {tmcOn && (tmc.flag & 0x01), tmcGroup, va0, tmc.aid},
        {tmcOn && (tmc.flag & 0x08), tmcGroup, tmc.va1, tmc.aid},
        {tmcOn && (tmc.flag & 0x10), tmcGroup, tmc.va2, tmc.aid},
        {tmcOn && (tmc.flag & 0x20), tmcGroup, tmc.va3, tmc.aid},
        // Announced only in a type the scheduler sends them in.
        {(source.rtxt & 64) && AirLimits::isOdaTypeA(source.ertg), quint16(2 * source.ertg),
         radioText.ertAnnouncement(), source.eaid},
        {(source.rtxt & 128) && AirLimits::isOdaTypeA(source.rtgrp), quint16(2 * source.rtgrp),
         source.rtbit, source.paid},
    };
    RdsGroup group = packer.start(stream, 3, false);
    // Round robin from odaCounter; the counter moves past the slot sent, so the next 3A starts at
    // the following slot.
    for (int i = 0; i < kOdaSlots; ++i) {
        const int slot = int((odaCounter + i) % kOdaSlots);
        if (!candidates[slot].enabled)
            continue;
        odaCounter = slot + 1;
        group.blocks[RdsGroup::B] |= candidates[slot].application & 31;
        group.blocks[RdsGroup::C] = candidates[slot].c;
        group.blocks[RdsGroup::D] = candidates[slot].d;
        packer.finish(out, group);
        return;
    }
    // With no slot enabled, 3A names 8A, and blocks C and D stay as packer.start() made them.
    LogRing::debug(lcBoard(), "AID: unknown");
    group.blocks[RdsGroup::B] |= tmcGroup;
    packer.finish(out, group);
}

void RdsEncoder::buildGroup4A(quint8* out, const QDateTime& time)
{
    // source.mins minutes are added to UTC before the date and the time are split.
    QDateTime utc = time.toUTC().addSecs(qint64(source.mins) * 60);
    QDate date = utc.date();
    // Day 0 is the page's "heute": a fixed date of today is the clock's date.
    if (source.date && source.days != 0)
        date = QDate(1900, 3, 1).addDays(source.days);
    const qint64 mjd = date.toJulianDay() - kJulianToMjd;
    const QTime clock = utc.time();
    // Local time offset: sign bit and five bits of half hours.
    const int zone = source.zone;
    // A zone of -4 half hours gives 0x20 | 4 = 0x24.
    const quint16 offset = quint16((zone < 0 ? 0x20 : 0) | (std::abs(zone) & 0x1F));

    // The clock group always goes out on stream 0.
    RdsGroup group = packer.start(0, 4, false);
    // The two top bits of the 17-bit MJD go into block B; the lower 15 fill block C above the top
    // bit of the hour.
    group.blocks[RdsGroup::B] |= quint16((mjd >> 15) & 3);
    group.blocks[RdsGroup::C] = quint16(((mjd << 1) & 0xFFFF) | (clock.hour() >> 4));
    group.blocks[RdsGroup::D] = quint16((clock.hour() & 15) << 12 | clock.minute() << 6 | offset);
    packer.finish(out, group);
}

void RdsEncoder::buildGroup10A(quint8* out, int stream)
{
    StreamCursor& cursor = cursors[stream];
    quint32& segment = cursor.ptynSegment;
    // A new PTYN pair starts on an even segment. With rp2 = 2 and an even index, segment 4 gives
    // (2 + 1) % 3 == 0, so after two pairs the counter restarts. The other name follows only when
    // its own repeat count is nonzero.
    if ((segment & 1) == 0) {
        const bool odd = cursor.ptynIndex & 1;
        const int repeats = odd ? source.rp1 : source.rp2;
        const int otherRepeats = odd ? source.rp2 : source.rp1;
        if (((segment >> 1) + 1) % (repeats + 1) == 0) {
            segment = 0;
            if (otherRepeats != 0)
                ++cursor.ptynIndex;
        }
    }
    const QByteArray name = shortText((cursor.ptynIndex & 1) ? source.pn1 : source.pn2);
    // Address 0 sends characters 0-3, address 1 sends 4-7.
    const int address = int(segment & 1);
    ++segment;
    RdsGroup group = packer.start(stream, 10, false);
    group.blocks[RdsGroup::B] |= quint16((cursor.ptynIndex & 1) << 4 | address);
    group.blocks[RdsGroup::C] = pair(name, 4 * address, kSpace);
    group.blocks[RdsGroup::D] = pair(name, 4 * address + 2, kSpace);
    packer.finish(out, group);
}

void RdsEncoder::buildGroup15A(quint8* out, int stream)
{
    StreamCursor& cursor = cursors[stream];
    const QByteArray bytes = RdsAirText::longPs(source).bytes;
    // Positions run 0, 4, … 28 in steps of 4. A 10-byte text uses segments 0, 1 and 2, and segment
    // 3 (position 12) restarts at 0.
    int position = int((cursor.lpsSegment * 4) & 28);
    if (position >= bytes.size()) {
        cursor.lpsSegment = 0;
        position = 0;
    }
    RdsGroup group = packer.start(stream, 15, false);
    group.blocks[RdsGroup::B] |= quint16((source.ta & 1) << 4 | (cursor.lpsSegment % kLpsSegments));
    group.blocks[RdsGroup::C] = pair(bytes, position, 0);
    group.blocks[RdsGroup::D] = pair(bytes, position + 2, 0);
    ++cursor.lpsSegment;
    packer.finish(out, group);
}

void RdsEncoder::buildGroup15B(quint8* out, int stream)
{
    StreamCursor& cursor = cursors[stream];
    const int segment = int(cursor.segment15B & 3);
    ++cursor.segment15B;
    RdsGroup group = packer.start(stream, 15, true);
    group.blocks[RdsGroup::B] |=
        quint16((source.ta & 1) << 4 | (source.ms & 1) << 3 | diBit(segment) << 2 | segment);
    group.blocks[RdsGroup::C] = source.pi;
    // Block D repeats block B.
    group.blocks[RdsGroup::D] = group.blocks[RdsGroup::B];
    packer.finish(out, group);
}

void RdsEncoder::buildGroup14B(quint8* out)
{
    // When the cycle stands at no entry, 15B goes out on stream 0.
    if (!eon.buildBurstGroup(out))
        buildGroup15B(out, 0);
}
