// Each group type the encoder builds, read back by the independent decoder.
#include "RdsTestDecoder.h"
#include "board/RdsAirText.h"
#include "board/RdsEncoder.h"
#include "tmc/TMCEvents.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOnly = 60; // groups per minute of the one type switched on

// Builds a source that emits only the group type `type` on the first stream. Clearing `gmin` first
// switches off every other type, so each group the tests read comes from the builder under test.
// Mode 0x01 keeps the second stream off; secondStreamsGetTheirOwnSegments adds 0x02 to turn it on.
// The PI 0xD311 set here is the value several tests expect to find in block C.
RDSSource sourceWith(int type)
{
    RDSSource s;
    s.pi = 0xD311;
    s.gmin.clear();
    s.gmin[type].on = 1;
    s.gmin[type].rate[0] = kOnly;
    s.mode = 0x01;
    return s;
}

// An encoder that sends group 8A with the one TMC message m, repeated once.
void sendTmcMessage(RdsEncoder& encoder, const TMCMessage& m)
{
    // In the group sequence that follows, indexes 0 and 1 carry the provider name, which is why
    // the TMC tests read the message itself from group 2 onwards.
    encoder.setSource(sourceWith(8), 95.8);
    TMCSource tmc;
    tmc.used = 1;
    tmc.rpt = 1;
    tmc.messages = {m};
    encoder.setTMCSource(tmc);
}

// Runs the encoder for `groups` groups and feeds each one to a fresh decoder, which is returned by
// value with everything it assembled. A group the decoder rejects only logs a warning with its
// position. The run carries on, so a later QCOMPARE reports the mismatch.
RdsTestDecoder run(RdsEncoder& encoder, int groups)
{
    RdsTestDecoder decoder;
    for (int i = 0; i < groups; ++i) {
        // Each call to generate fills 13 bytes for one group. The decoder takes exactly this
        // buffer.
        quint8 out[13];
        encoder.generate(out);
        if (!decoder.add(out))
            qWarning("bad group %d", i);
    }
    return decoder;
}

// Returns the raw blocks of each group in send order. Tests that check bit fields directly use
// this instead of the decoded fields.
QList<RdsTestDecoder::Blocks> blocksOf(RdsEncoder& encoder, int groups)
{
    return run(encoder, groups).all;
}

} // namespace

// Each slot switches on one group type through sourceWith, drives the encoder and checks the
// result through RdsTestDecoder, not through the encoder's own state. The group indexes compared
// below are the type number plus 16 for version B: 0B is 16, 2B is 18, 14B is 30 and 15B is 31.
class TestRdsBuilders : public QObject
{
    Q_OBJECT
private slots:
    void psSegmentsInTurn()
    {
        RDSSource s = sourceWith(0);
        s.ps = "ABCDEFGH";
        s.pss = 0x31; // scrolling off
        s.dec = 9;    // stereo + dynamic PTY
        s.ta = 1;
        s.buc1 = 0; // no 15B burst when TA goes on
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto groups = blocksOf(encoder, 8);
        // Each 0B group carries two PS characters in block D. For example, "AB" is 0x41 and 0x42,
        // which gives 0x4142 for segment 0.
        const QList<quint16> expected{0x4142, 0x4344, 0x4546, 0x4748};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(groups[i].index(), 16); // no AF: 0B
            // The segment address in the low two bits of block B runs 0, 1, 2, 3 and then starts
            // again. Over eight groups this is checked for two full cycles.
            QCOMPARE(groups[i].data[1] & 3, i % 4);
            QCOMPARE(groups[i].data[3], expected[i % 4]);
            QCOMPARE(groups[i].data[2], quint16(0xD311)); // 0B carries PI in block C
            QVERIFY(groups[i].data[1] & 0x10);            // TA
        }
        // Four more groups give one full cycle, enough for the decoder to assemble all eight PS
        // characters. It also assembles the four DI bits, which spread one per segment over the
        // cycle.
        const RdsTestDecoder decoder = run(encoder, 4);
        QCOMPARE(decoder.ps, QByteArray("ABCDEFGH"));
        QCOMPARE(decoder.di, quint8(9));
    }

    void psScrolls()
    {
        RDSSource s = sourceWith(0);
        s.ps = "0123456789AB";
        s.pss = 0x08; // scroll by one character after every cycle
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        QStringList seen;
        // One cycle is four groups, so each loop step reads one whole PS window. The window then
        // moves by one character.
        for (int cycle = 0; cycle < 6; ++cycle)
            seen << QString::fromLatin1(run(encoder, 4).ps);
        // A 12-character text allows five 8-character windows, starting at 0 to 4. After
        // "456789AB" the scroll returns to the start.
        QCOMPARE(seen, QStringList({"01234567", "12345678", "23456789", "3456789A", "456789AB",
                                    "01234567"}));
    }

    // The encoder keeps its PS bytes and shown text between groups: a new
    // PS, a new character table or a scroll must still reach both.
    void psFollowsTheSourceAndItsScroll()
    {
        RDSSource s = sourceWith(0);
        s.ps = "0123456789AB";
        s.pss = 0x08;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        // currentText is read before each cycle. The eight characters it reports must be the same
        // ones the next four groups put on air.
        for (int cycle = 0; cycle < 6; ++cycle) {
            const QString shown = encoder.currentText();
            QCOMPARE(QString::fromLatin1(run(encoder, 4).ps), shown);
        }

        s.ps = "ABCDEFGH";
        s.pss = 0x31;
        // Setting the source again with scrolling off must reset the window to the new text. If
        // the old scroll position were kept, the output would be shifted.
        encoder.setSource(s, 95.8);
        QCOMPARE(encoder.currentText(), QStringLiteral("ABCDEFGH"));
        QCOMPARE(run(encoder, 4).ps, QByteArray("ABCDEFGH"));

        s.ps = QString::fromUtf8("Süd");
        encoder.setSource(s, 95.8);
        // The expected bytes come from RdsAirText under the same source. For "Süd", the test
        // checks only that the air bytes follow the character table, not what those bytes are.
        const QByteArray basic = RdsAirText::ps(s).bytes.left(8);
        QCOMPARE(run(encoder, 4).ps, basic);
        s.crt = "UTF-16LE";
        encoder.setSource(s, 95.8);
        // With crt set to UTF-16LE, the same text must give different air bytes. This proves the
        // encoder picked up the new table, and did not just reuse the bytes it held before.
        const QByteArray wide = RdsAirText::ps(s).bytes.left(8);
        QVERIFY(wide != basic);
        QCOMPARE(run(encoder, 4).ps, wide);
        // currentText pads the three-character text to the full eight-character PS width with
        // spaces.
        QCOMPARE(encoder.currentText(), QString::fromUtf8("Süd     "));
    }

    void afListInGroup0A()
    {
        RDSSource s = sourceWith(0);
        // Bit 1 turns AF on, bit 4 selects the manual list, and method A is used because bit 8 is
        // clear.
        s.afu = 1 | 4; // AF on, manual list, method A
        s.afs = {AFEntry{876, 0, 0, 0}, AFEntry{1079, 0, 0, 0}};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const RdsTestDecoder decoder = run(encoder, 4);
        QCOMPARE(decoder.counts.value(0), 4);
        // The first word pairs the count code 0xE3 with 0x53, which is 958 − 875 = 83, the tuned
        // 95.8 MHz. The second word codes 87.6 as 876 − 875 = 1 and 107.9 as 1079 − 875 = 204 =
        // 0xCC. Four 0A groups repeat this pair twice.
        QCOMPARE(decoder.afWords, QList<quint16>({0xE353, 0x01CC, 0xE353, 0x01CC}));
    }

    // What a receiver makes of method B: each list read on its own, headed by
    // the transmitter it belongs to.
    void afMethodBListsOnAir_data()
    {
        QTest::addColumn<double>("tuned");
        QTest::newRow("tuned 100.0") << 100.0;
        QTest::newRow("tuned 95.8") << 95.8;
    }
    void afMethodBListsOnAir()
    {
        QFETCH(double, tuned);
        RDSSource s = sourceWith(0);
        s.afu = 1 | 4 | 8; // AF on, manual lists, method B
        // Two lists, each starting at an entry marked with kNegativeMarker, which is taken as the
        // list's transmitter. The 958 list holds 876 and 1000, and the 1000 list holds 876 and
        // 958.
        s.afs = {AFEntry{958, AFEntry::kNegativeMarker, 0, 0},
                 AFEntry{876, 0, 0, 0},
                 AFEntry{1000, 0, 0, 0},
                 AFEntry{1000, AFEntry::kNegativeMarker, 0, 0},
                 AFEntry{876, 0, 0, 0},
                 AFEntry{958, 0, 0, 0}};
        RdsEncoder encoder;
        encoder.setSource(s, tuned);
        // Twenty-four 0A groups give enough AF words for both lists to go out at least once, and
        // for the first word to come round again.
        const QList<quint16> words = run(encoder, 24).afWords;

        QMap<int, QList<int>> lists; // head -> frequencies, both x10
        int head = -1;
        for (quint16 word : words) {
            const int high = word >> 8, low = word & 0xFF;
            // A high byte from 224 to 249 is read as a count code whose low byte names the head of
            // a new list. All frequencies are decoded as 875 plus the code, in tenths of MHz.
            if (high >= 224 && high <= 249) {
                // Meeting the very first word again after some list has been read marks the second
                // pass. Reading on would fail the "sent twice" check below.
                if (word == words.first() && !lists.isEmpty())
                    break; // the next cycle
                head = low;
                QVERIFY2(!lists.contains(875 + head), "a list head sent twice");
                lists[875 + head];
                continue;
            }
            // Every pair inside a method B list has the head on one side. The other byte is the
            // alternative frequency, in either order.
            QVERIFY(high == head || low == head);
            lists[875 + head] << 875 + (high == head ? low : high);
        }
        // Sorting makes the comparison independent of the order in which the pairs were sent.
        for (QList<int>& list : lists)
            std::sort(list.begin(), list.end());
        const QMap<int, QList<int>> expected{{958, {876, 1000}}, {1000, {876, 958}}};
        QCOMPARE(lists, expected);
        // The list of the frequency the receiver is tuned to comes first.
        QCOMPARE(875 + (words.first() & 0xFF), int(std::lround(tuned * 10)));
    }

    void radioText2A()
    {
        RDSSource s = sourceWith(2);
        // A 64-character text fills all 16 segments of 2A at four characters each. The first four
        // characters make the start easy to spot.
        s.rta = QString(64, u'x').replace(0, 4, "Helo");
        s.rpb = 0;
        s.endx = 0;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const RdsTestDecoder decoder = run(encoder, 16);
        QCOMPARE(decoder.rtSegments.size(), 16);
        QCOMPARE(decoder.rtSegments.first(), 0);
        QCOMPARE(decoder.rtSegments.last(), 15);
        QCOMPARE(decoder.rt, s.rta.toLatin1());
        // The text never changes during the run, so the A/B flag must not flip.
        QCOMPARE(decoder.rtFlagChanges, 0);
    }

    void radioTextEndCharacter()
    {
        RDSSource s = sourceWith(2);
        s.rta = "ABCD";
        // With endx set, the four characters fill segment 0. Segment 1 then carries only the end
        // character 0x0D, repeated to fill both blocks, and the cycle ends there.
        s.endx = 1;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto groups = blocksOf(encoder, 4);
        QCOMPARE(groups[0].data[1] & 15, 0);
        QCOMPARE(groups[1].data[1] & 15, 1);
        QCOMPARE(groups[1].data[2], quint16(0x0D0D));
        QCOMPARE(groups[1].data[3], quint16(0x0D0D));
        // The third group is back at segment 0. A text of four characters plus its end character
        // is sent in two segments, not sixteen.
        QCOMPARE(groups[2].data[1] & 15, 0); // a new cycle
    }

    void radioTextAbFlagToggles()
    {
        RDSSource s = sourceWith(2);
        s.rta = "First";
        // The 16 bit of rtxt is taken here as the setting that makes a new text toggle the A/B
        // flag. The test bears this out by expecting one flag change.
        s.rtxt = 8 | 16;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        RdsTestDecoder before = run(encoder, 2);
        s.rta = "Second";
        encoder.setSource(s, 95.8);
        quint8 out[13];
        // Only one group goes out after the text changes. The decoder must see the flag flip and
        // drop the old text, so only segment 0 of the new one, "Seco", is filled.
        encoder.generate(out);
        before.add(out);
        QCOMPARE(before.rtFlagChanges, 1);
        QCOMPARE(before.rt.left(6), QByteArray("Seco\0\0", 6)); // the decoder starts a new text
    }

    void radioText2B()
    {
        RDSSource s = sourceWith(2);
        // rtxg = 1 selects version B. 2B carries two characters per group and puts the PI in block
        // C.
        s.rtxg = 1;
        s.rta = "Hi!";
        s.endx = 1;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const RdsTestDecoder decoder = run(encoder, 2);
        QCOMPARE(decoder.counts.value(18), 2);
        QCOMPARE(decoder.all[0].data[2], quint16(0xD311));
        // "Hi!" plus the end character is four characters, which makes exactly two 2B groups of
        // two characters each.
        QCOMPARE(decoder.rt.left(4), QByteArray("Hi!\r"));
    }

    void programmeTypeName()
    {
        RDSSource s = sourceWith(10);
        s.pn2 = "Jazz";
        s.pn1 = "Rock";
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const RdsTestDecoder decoder = run(encoder, 2);
        // The name from pn2 goes out, not pn1. It is padded with spaces to the eight characters
        // that two 10A groups carry.
        QCOMPARE(decoder.ptyn, QByteArray("Jazz    "));
        QCOMPARE(decoder.counts.value(10), 2);
    }

    void longPs()
    {
        RDSSource s = sourceWith(15);
        // The test expects the #263A escape in the text to reach the air as the character ☺
        // encoded in UTF-8. The first eight decoded bytes are compared with the UTF-8 of "Süd ☺".
        s.lps = QString::fromUtf8("Süd #263A");
        s.endx = 0;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const RdsTestDecoder decoder = run(encoder, 4);
        QCOMPARE(decoder.longPs.left(8), QString::fromUtf8("Süd ☺").toUtf8());
        QCOMPARE(decoder.all[0].data[1] & 7, 0);
        QCOMPARE(decoder.all[1].data[1] & 7, 1);
        QCOMPARE(decoder.all[2].data[1] & 7, 2);
        // The three-bit segment address in block B counts up while the text lasts. After the last
        // segment it goes back to 0 instead of sending empty segments.
        QCOMPARE(decoder.all[3].data[1] & 7, 0); // past the text: from the start
    }

    void group1A()
    {
        RDSSource s = sourceWith(1);
        s.page = 5;
        s.slow = 0x80E0;
        s.pin = 0x1234;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto g = blocksOf(encoder, 1).first();
        QCOMPARE(g.index(), 1);
        // The low five bits of block B hold the page. Blocks C and D take slow and pin unchanged.
        QCOMPARE(g.data[1] & 31, 5);
        QCOMPARE(g.data[2], quint16(0x80E0));
        QCOMPARE(g.data[3], quint16(0x1234));
    }

    void clockTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        const QDate day(2024, 2, 28);
        // Zone is counted in half hours, so 2 means +1 hour. The expected local fields stay at the
        // UTC time and date because only the minute offset `mins` moves them.
        QTest::newRow("23:59, +1 hour")
            << QDateTime(day, QTime(23, 59), Qt::UTC) << 2 << 0 << day << 23 << 59;
        QTest::newRow("half-hour offset")
            << QDateTime(day, QTime(10, 0), Qt::UTC) << 1 << 0 << day << 10 << 0;
        QTest::newRow("negative offset")
            << QDateTime(day, QTime(10, 0), Qt::UTC) << -7 << 0 << day << 10 << 0;
        // 23:59 plus 2 minutes is 00:01 the next day: the date rolls to 29 February in the leap
        // year 2024.
        QTest::newRow("across midnight by the minute offset")
            << QDateTime(day, QTime(23, 59), Qt::UTC) << 0 << 2 << QDate(2024, 2, 29) << 0 << 1;
        // 23:30 plus 45 minutes is 00:15. The rollover crosses the year as well as the day.
        QTest::newRow("new year") << QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC) << 0
                                  << 45 << QDate(2026, 1, 1) << 0 << 15;
    }
    void clockTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, zone);
        QFETCH(int, minutes);
        QFETCH(QDate, date);
        QFETCH(int, hour);
        QFETCH(int, minute);
        RDSSource s = sourceWith(0);
        // 0B stays on next to 4A, so the second group shows what the encoder sends once the clock
        // has gone out.
        s.gmin[4].on = 1;
        s.zone = qint8(zone);
        s.mins = minutes;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        encoder.setTime(time);
        const auto g = blocksOf(encoder, 2);
        QCOMPARE(g[0].index(), 4);
        const auto t = RdsTestDecoder::clockTime(g[0]);
        QCOMPARE(t.date, date);
        QCOMPARE(t.hour, hour);
        QCOMPARE(t.minute, minute);
        QCOMPARE(t.halfHours, zone);
        // The clock group is sent once per setTime. The next group falls back to 0B, the only
        // other type switched on.
        QCOMPARE(g[1].index(), 16); // the clock goes out once
    }

    void fixedDate_data()
    {
        QTest::addColumn<quint32>("days");
        QTest::addColumn<QDate>("date");
        // A non-zero day count fixes the date: 42003 is expected to give 1 March 2015, whatever
        // time setTime gives.
        QTest::newRow("day count") << quint32(42003) << QDate(2015, 3, 1);
        // Zero means no fixed day, so the date comes from the setTime call, here 5 May 2024.
        QTest::newRow("0 is today") << quint32(0) << QDate(2024, 5, 5);
    }

    void fixedDate()
    {
        QFETCH(quint32, days);
        QFETCH(QDate, date);
        RDSSource s = sourceWith(0);
        s.gmin[4].on = 1;
        // date = 1 turns the fixed day count on. days then picks the date.
        s.date = 1;
        s.days = days;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        encoder.setTime(QDateTime(QDate(2024, 5, 5), QTime(8, 0), Qt::UTC));
        QCOMPARE(RdsTestDecoder::clockTime(blocksOf(encoder, 1)[0]).date, date);
    }

    void eonEntries()
    {
        RDSSource s = sourceWith(14);
        EON first;
        first.pi = 0xD3A1;
        first.ps = "OTHER 1";
        first.pty = 5;
        first.ta = 1;
        first.tp = 1;
        first.af = {AFEntry{876, 0, 0, 0}, AFEntry{1530, 0, 0, 0}, AFEntry{1079, 0, 0, 0}};
        EON second;
        second.pi = 0xD3A2;
        second.ps = "OTHER 2";
        second.link = 0x1234;
        s.eon = {first, second};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        // Eight 14A groups are taken for the first entry and six for the second, fourteen in all.
        // Every one must be 14A, as the final count checks.
        const RdsTestDecoder decoder = run(encoder, 8 + 6);
        const auto a = decoder.eon.value(0xD3A1);
        QCOMPARE(a.ps, QByteArray("OTHER 1 "));
        // 1530 is not sent as a plain FM code next to the others. The test fixes the exact three
        // words the entry must produce.
        QCOMPARE(a.afWords, QList<quint16>({0x01CD, 0xFA01, 0xCCCD}));
        QCOMPARE(a.pty, 5);
        QCOMPARE(a.ta, 1);
        QCOMPARE(a.tp, 1);
        const auto b = decoder.eon.value(0xD3A2);
        QCOMPARE(b.ps, QByteArray("OTHER 2 "));
        QCOMPARE(b.linkage, quint16(0x1234));
        QCOMPARE(decoder.counts.value(14), 14);
    }

    void eonTaBurstSends14B()
    {
        RDSSource s = sourceWith(14);
        EON entry;
        entry.pi = 0xD3A1;
        entry.tp = 1;
        s.eon = {entry};
        // eoc1 asks for four 14B groups when the other network's TA changes. eot1 = 0 sends them
        // back to back rather than spaced out.
        s.eoc1 = 4;
        s.eot1 = 0; // all at once
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        entry.ta = 1;
        // setEONList with ta now set is the change that starts the burst. setSource above held the
        // entry with TA clear.
        encoder.setEONList({entry}, 0);
        const auto g = blocksOf(encoder, 5);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(g[i].index(), 30);
            // 14B carries this station's PI in block C and the other network's PI in block D.
            QCOMPARE(g[i].data[2], quint16(0xD311));
            QCOMPARE(g[i].data[3], quint16(0xD3A1));
            QCOMPARE(g[i].data[1] & 0x18, 0x18); // TP and TA of the other network
        }
        // After the burst of four, the fifth group is the regular 14A again.
        QCOMPARE(g[4].index(), 14);
    }

    void odaAnnouncements()
    {
        RDSSource s = sourceWith(3);
        // rtxt turns on the announcements for eRT (64) and RT+ (128) next to 8. tmc.flag turns on
        // the TMC one, so three applications share the 3A groups.
        s.rtxt = 8 | 64 | 128;
        s.ertg = 12;
        s.rtgrp = 11;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        TMCSource tmc;
        tmc.used = 1;
        tmc.flag = 1 | 8;
        encoder.setTMCSource(tmc);
        const RdsTestDecoder decoder = run(encoder, 8);
        // odaAids is keyed by twice the group type plus one for version B. So 0x10 is 8A for TMC,
        // 24 is 12A and 22 is 11A, as the comments next to them show.
        QCOMPARE(decoder.odaAids.value(0x10), quint16(0xCD46));
        QCOMPARE(decoder.odaAids.value(24), quint16(0x6552)); // eRT in 12A
        QCOMPARE(decoder.odaAids.value(22), quint16(0x4BD7)); // RT+ in 11A
        // Blocks C of the first two 3A groups carry the message bits for whichever applications
        // the encoder announces first. The test fixes those values exactly.
        QCOMPARE(decoder.all[0].data[2], quint16(0x0047));
        QCOMPARE(decoder.all[1].data[2], quint16(0x400D));
    }

    // 3A announces eRT as UTF-8 only while the codec the texts go out in is
    // UTF-8, whatever ertb holds.
    void ertUtf8FlagFollowsTheCodec_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<quint16>("ertb");
        QTest::addColumn<quint16>("announced");
        // Bit 0 of the announced word is set exactly when the text codec is UTF-8. Other bits of
        // ertb pass through unchanged: 0x0002 with "utf-8" becomes 0x0003, and 0x0003 with GB18030
        // becomes 0x0002.
        QTest::newRow("UTF-8 with the flag") << QByteArray("UTF-8") << quint16(0x0001)
                                             << quint16(0x0001);
        // The codec name is matched without regard to case.
        QTest::newRow("UTF-8 without the flag") << QByteArray("utf-8") << quint16(0x0002)
                                                << quint16(0x0003);
        // An empty codec name counts as UTF-8, so bit 0 is set even though ertb is 0.
        QTest::newRow("no name is UTF-8") << QByteArray() << quint16(0x0000) << quint16(0x0001);
        QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << quint16(0x0001)
                                  << quint16(0x0000);
        QTest::newRow("GB18030 keeps the other bits") << QByteArray("GB18030") << quint16(0x0003)
                                                      << quint16(0x0002);
        QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << quint16(0x0001)
                                    << quint16(0x0000);
    }

    void ertUtf8FlagFollowsTheCodec()
    {
        QFETCH(QByteArray, codec);
        QFETCH(quint16, ertb);
        QFETCH(quint16, announced);
        RDSSource s = sourceWith(3);
        // Only eRT is announced here, so the first 3A group is sure to be the eRT one.
        s.rtxt = 64;
        s.ertg = 12;
        s.enc = codec;
        s.ertb = ertb;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto g = blocksOf(encoder, 1);
        QCOMPARE(g[0].index(), 3);
        QCOMPARE(g[0].data[3], quint16(0x6552));
        QCOMPARE(g[0].data[2], announced);
    }

    void radioTextPlusTags()
    {
        RDSSource s = sourceWith(11);
        s.rtgrp = 11;
        // $0 and $1 are replaced by the tag texts before tagging. "Yesterday" is 9 characters and
        // " - " is 3, so "Beatles" starts at 12.
        s.rta = "$0 - $1";
        s.rtitm = 1 | 8; // item running, tags from the song
        s.rttag = {RTag{1, "Title"}, RTag{4, "Artist"}};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        encoder.setTags({{"Title", "Yesterday"}, {"Artist", "Beatles"}});
        const auto g = blocksOf(encoder, 1).first();
        QCOMPARE(g.index(), 11);
        QVERIFY(g.data[1] & 8);
        const auto tags = RdsTestDecoder::rtPlusTags(g);
        QCOMPARE(tags[0].type, 1);
        QCOMPARE(tags[0].start, 0);
        // The length field holds one less than the tag length: 8 for the nine characters of
        // "Yesterday" and 6 for "Beatles".
        QCOMPARE(tags[0].length, 8);
        QCOMPARE(tags[1].type, 4);
        QCOMPARE(tags[1].start, 12);
        QCOMPARE(tags[1].length, 6);
    }

    // A receiver cuts each tag out of the RadioText it received: the tags
    // must frame the tag texts there, whatever escapes the template holds.
    void radioTextPlusTagsFrameTheTextOnAir_data()
    {
        QTest::addColumn<QString>("radioText");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QByteArray>("firstOnAir");
        QTest::addColumn<QByteArray>("secondOnAir");
        QTest::newRow("escape before the tags, escape in a tag")
            << "#41BC $0 by $1" << QByteArray() << "Song"
            << "Caf#E9" << QByteArray("Song") << QByteArray("Caf\xE9");
        QTest::newRow("double hash before the tag")
            << "##1 $0" << QByteArray() << "Hit" << QString() << QByteArray("Hit") << QByteArray();
        QTest::newRow("four hex digits are not one escape")
            << "#0041$0" << QByteArray() << "X" << QString() << QByteArray("X") << QByteArray();
        QTest::newRow("UTF-8 RadioText counts bytes")
            << QString::fromUtf8("Grüß $0 / $1") << QByteArray("UTF-8") << QString::fromUtf8("Öl")
            << "Ende" << QByteArray("\xC3\x96l") << QByteArray("Ende");
    }
    void radioTextPlusTagsFrameTheTextOnAir()
    {
        QFETCH(QString, radioText);
        QFETCH(QByteArray, codec);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QByteArray, firstOnAir);
        QFETCH(QByteArray, secondOnAir);
        RDSSource s = sourceWith(2);
        // 2A and 11A run side by side, so the decoder assembles the RadioText that the 11A tags
        // point into.
        s.gmin[11].on = 1;
        s.gmin[11].rate[0] = kOnly;
        s.rtgrp = 11;
        s.rta = radioText;
        s.crt = codec;
        s.rtitm = 1;
        s.rttag = {RTag{1, first}};
        if (!second.isEmpty())
            s.rttag << RTag{4, second};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        // Forty groups give the decoder a whole RadioText before the tags are read. The tags come
        // from the first 11A group.
        const RdsTestDecoder decoder = run(encoder, 40);
        QList<RdsTestDecoder::RtPlusTag> tags;
        for (const auto& g : decoder.all) {
            if (g.index() == 11) {
                tags = RdsTestDecoder::rtPlusTags(g);
                break;
            }
        }
        QCOMPARE(tags.size(), 2);
        const QByteArray& rt = decoder.rt;
        QCOMPARE(tags[0].type, 1);
        // One is added to the stored length to get the byte count, so the cut must match the
        // expected bytes exactly.
        QCOMPARE(rt.mid(tags[0].start, tags[0].length + 1), firstOnAir);
        if (secondOnAir.isEmpty()) {
            // With only one tag given, the second tag slot goes out empty, with type 0.
            QCOMPARE(tags[1].type, 0);
            return;
        }
        QCOMPARE(tags[1].type, 4);
        QCOMPARE(rt.mid(tags[1].start, tags[1].length + 1), secondOnAir);
    }

    void radioTextPlusLongTagGoesFirst()
    {
        RDSSource s = sourceWith(11);
        s.rtgrp = 11;
        s.rta = "$0 $1";
        // The 40-character tag cannot fit in the short-tag field. It is put in the first slot with
        // length 39, and the short tag moves to the second.
        s.rttag = {RTag{1, "Short"}, RTag{4, QString(40, u'n')}};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto tags = RdsTestDecoder::rtPlusTags(blocksOf(encoder, 1).first());
        QCOMPARE(tags[0].type, 4);
        QCOMPARE(tags[0].length, 39);
        QCOMPARE(tags[1].type, 1);
    }

    void enhancedRadioText()
    {
        RDSSource s = sourceWith(12);
        s.ertg = 12;
        s.rtc = QString::fromUtf8("Ωmega ≠ Ohm");
        // endx 4 is expected to end the eRT text with a carriage return, which the final check
        // looks for after the UTF-8 bytes.
        s.endx = 4;
        s.rtxt = 8;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto g = blocksOf(encoder, 6);
        QByteArray bytes;
        // Segments are read from 0 up until the address drops back to 0. Each one adds the four
        // bytes of blocks C and D, high byte first.
        for (int i = 0; i < 6 && (i == 0 || (g[i].data[1] & 31) != 0); ++i) {
            QCOMPARE(g[i].index(), 12);
            QCOMPARE(g[i].data[1] & 31, i);
            for (int w = 2; w < 4; ++w)
                bytes += char(g[i].data[w] >> 8), bytes += char(g[i].data[w] & 0xFF);
        }
        QVERIFY(bytes.startsWith(s.rtc.toUtf8() + '\r'));
    }

    void group15B()
    {
        // Group type 5 has no builder of its own, so with TA set and buc1 = 0 the encoder is
        // expected to fill the slot with 15B.
        RDSSource s = sourceWith(5); // a type without a builder of its own
        s.ta = 1;
        s.buc1 = 0;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto g = blocksOf(encoder, 1).first();
        QCOMPARE(g.index(), 31);
        QCOMPARE(g.data[2], quint16(0xD311));
        // 15B repeats block B in block D and puts the PI in block C.
        QCOMPARE(g.data[3], g.data[1]);
    }

    void odaRowAsItStands()
    {
        RDSSource s = sourceWith(0);
        // All group types stay off, so the ODA row alone fills the stream. Its four words must go
        // out exactly as entered.
        s.gmin.clear();
        ODARow row;
        row.data = {0xD311, 0xC000, 0x1234, 0x5678};
        row.check = {0x400, 0x400, 0x400, 0x400};
        row.rate = {60, 0, 0, 0};
        s.oda = {row};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto g = blocksOf(encoder, 2);
        QCOMPARE(g[0].data, row.data);
        // odaCounts records how many times each row went out on each stream. Both groups came from
        // the single row.
        QCOMPARE(encoder.odaCounts().first()[0], quint32(2));
    }

    void tmcSingleGroupMessages()
    {
        RDSSource s = sourceWith(8);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        TMCSource tmc;
        tmc.used = 1;
        // The first two characters of the provider name appear in block C of the variant 4 group:
        // 'V' and 'E' give 0x5645.
        tmc.spn = "VERKEHR!";
        tmc.rpt = 2;
        TMCMessage m;
        m.duration = 3;
        m.extentFlags = 0x0A;
        m.event = 101;
        m.location = 12345;
        m.send = TMCMessage::Yes;
        tmc.messages = {m};
        encoder.setTMCSource(tmc);
        // Six groups cover the two provider-name groups and two sends of the message (rpt = 2).
        // Group 4 shows that the cycle starts over with the name.
        const auto g = blocksOf(encoder, 6);
        auto provider = RdsTestDecoder::tmcGroup(g[0]);
        QVERIFY(provider.tuning);
        QCOMPARE(provider.variant, 4);
        QCOMPARE(provider.c, quint16(0x5645));
        QCOMPARE(RdsTestDecoder::tmcGroup(g[1]).variant, 5);
        for (int i = 2; i < 4; ++i) {
            const auto msg = RdsTestDecoder::tmcGroup(g[i]);
            QVERIFY(msg.single);
            QCOMPARE(msg.duration, 3);
            QCOMPARE(msg.extent, 0x0A);
            QCOMPARE(msg.event, 101);
            QCOMPARE(msg.location, 12345);
        }
        QVERIFY(RdsTestDecoder::tmcGroup(g[4]).tuning); // list done: provider name again
    }

    // A key table the project holds as written, a word of it not read, is
    // not used: the locations go out as with the service key off, not
    // with the table's words of 0 (which send them in the clear).
    void tmcHeldKeyTableIsNotUsed()
    {
        // Builds a fresh encoder for one message at location 12345. It returns the location from
        // the first single-group message in twelve groups, or −1 if none is found.
        const auto sentLocation = [](quint8 flag, const QString& heldTable) {
            RdsEncoder encoder;
            encoder.setSource(sourceWith(8), 95.8);
            TMCSource tmc;
            tmc.used = 1;
            tmc.rpt = 1;
            tmc.flag = flag;
            tmc.enc = 0;
            tmc.sktHeldText = heldTable;
            TMCMessage m;
            m.event = 101;
            m.location = 12345;
            m.send = TMCMessage::Yes;
            tmc.messages = {m};
            encoder.setTMCSource(tmc);
            for (const auto& g : blocksOf(encoder, 12)) {
                const auto group = RdsTestDecoder::tmcGroup(g);
                if (!group.tuning && !group.system && group.single)
                    return group.location;
            }
            return -1;
        };
        constexpr quint8 kEncrypted = 1 | 2;
        constexpr quint8 kKeyTable = 4;
        // With encryption on but no key table, the location must come out changed from 12345. That
        // changed value is then the reference for the key-table cases below.
        const int ownKey = sentLocation(kEncrypted, QString());
        QVERIFY(ownKey >= 0);
        QVERIFY(ownKey != 12345);
        // With the key-table bit but no table text, the location goes out in the clear.
        QCOMPARE(sentLocation(kEncrypted | kKeyTable, QString()), 12345);
        // A table text with a word that cannot be read ("zz") must give the same location as the
        // encoder's own key. The table is ignored rather than read as zeros.
        QCOMPARE(sentLocation(kEncrypted | kKeyTable, QStringLiteral("1 2 zz")), ownKey);
    }

    void tmcMultiGroupMessage()
    {
        TMCMessage m;
        m.extentFlags = 0x03;
        m.event = 1500;
        m.location = 4000;
        m.send = TMCMessage::Yes;
        // duration 5 (3 bits), speed limit 12 (5 bits), additional event 401 (11 bits)
        m.labels = {0u << 16 | 5, 3u << 16 | 12, 9u << 16 | 401};
        RdsEncoder encoder;
        sendTmcMessage(encoder, m);
        const auto g = blocksOf(encoder, 2 + 3);
        const auto first = RdsTestDecoder::tmcGroup(g[2]);
        QVERIFY(first.first);
        QCOMPARE(first.continuity, 1);
        QCOMPARE(first.event, 1500);
        QCOMPARE(first.location, 4000);
        QCOMPARE(first.extent, 3);
        const auto a = RdsTestDecoder::tmcGroup(g[3]);
        const auto b = RdsTestDecoder::tmcGroup(g[4]);
        QVERIFY(a.second);
        QCOMPARE(a.sequence, 1);
        QVERIFY(!b.second && !b.first);
        QCOMPARE(b.sequence, 0);
        // 0000 101 | 0011 01100 | 1001 00110010001 = 7+9+15 = 31 bits
        const quint64 bits = (quint64(a.freeBits) << 28) | b.freeBits;
        const quint64 expected =
            ((quint64(0x0) << 3 | 5) << 9 | (3 << 5 | 12)) << 15 | (9 << 11 | 401);
        QCOMPARE(bits >> (56 - 31), expected);
        QCOMPARE(bits & ((quint64(1) << 25) - 1), quint64(0));
    }

    void tmcMultiGroupMessageIsCutAtFourGroups()
    {
        TMCMessage m;
        m.event = 1;
        m.location = 2;
        m.send = TMCMessage::Yes;
        // Each label here is 4 bits of label number plus 16 of value. Five of them use 100 of the
        // 112 free bits in four follow-on groups. The sixth would not fit.
        for (int i = 0; i < 6; ++i)
            m.labels << (10u << 16 | quint32(1000 + i)); // 20 bits each: five fit in 112
        RdsEncoder encoder;
        sendTmcMessage(encoder, m);
        const auto g = blocksOf(encoder, 2 + 5 + 1);
        QVERIFY(RdsTestDecoder::tmcGroup(g[2]).first);
        QList<int> sequence;
        for (int i = 3; i < 7; ++i)
            sequence << RdsTestDecoder::tmcGroup(g[i]).sequence;
        // The four follow-on groups count the remaining groups down from 3 to 0. The message is
        // cut at four follow-on groups, and no fifth one is sent.
        QCOMPARE(sequence, QList<int>({3, 2, 1, 0}));
        QVERIFY(RdsTestDecoder::tmcGroup(g[7]).tuning); // the next group starts anew
    }

    void tmcCancellationWithoutLists()
    {
        TMCMessage m;
        m.duration = 1;
        m.event = 101;
        m.location = 77;
        m.send = TMCMessage::Cancel;
        // The label is given but the cancellation still goes out as a single group. The event
        // falls back to 128 because no event list is loaded.
        m.labels = {5u << 16 | 3};
        RdsEncoder encoder;
        sendTmcMessage(encoder, m);
        const auto msg = RdsTestDecoder::tmcGroup(blocksOf(encoder, 3)[2]);
        QVERIFY(msg.single);
        QCOMPARE(msg.event, 128); // no event list loaded
        QCOMPARE(msg.location, 77);
    }

    void tmcCancellationTakesTheCodeFromTheLists()
    {
        // The lists are cleared before loading and again before the checks. A failed QCOMPARE then
        // cannot leave them loaded for the tests that expect no lists.
        TMCEvents::clear();
        TMCEvents::loadLists(QStringLiteral(TEST_SOURCE_ROOT "/tests/tmc/data/lists"));
        TMCMessage m;
        m.extentFlags = 0x08;
        m.event = 101;
        m.location = 77;
        m.send = TMCMessage::Cancel;
        RdsEncoder encoder;
        sendTmcMessage(encoder, m);
        const auto msg = RdsTestDecoder::tmcGroup(blocksOf(encoder, 3)[2]);
        TMCEvents::clear();
        // With the lists loaded, cancelling event 101 sends the code 402 taken from them. The
        // extent flags are kept.
        QCOMPARE(msg.event, 402);
        QCOMPARE(msg.extent, 0x08);
    }

    void secondStreamsGetTheirOwnSegments()
    {
        RDSSource s = sourceWith(0);
        s.ps = "ABCDEFGH";
        // Mode bit 0x02 turns on the second stream. rate[1] gives 0A a rate there too.
        s.mode = 0x01 | 0x02;
        s.gmin[0].rate[1] = kOnly;
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        RdsTestDecoder main;
        RdsTestDecoder second;
        for (int i = 0; i < 4; ++i) {
            quint8 a[13], b[13];
            // The two-buffer generate fills one group for each stream per call. Each stream must
            // cycle through the PS segments on its own to spell the whole name in four groups.
            encoder.generate(a, b);
            QVERIFY(main.add(a));
            QVERIFY(second.add(b));
        }
        QCOMPARE(main.ps, QByteArray("ABCDEFGH"));
        QCOMPARE(second.ps, QByteArray("ABCDEFGH"));
        // The second stream's decoder reads PI as 0 in all four groups.
        QCOMPARE(second.pi, quint16(0));
    }
};

QTEST_GUILESS_MAIN(TestRdsBuilders)
#include "tst_rdsbuilders.moc"
