// Group-type shares, the four streams and the TA bursts over many groups.
#include "RdsTestDecoder.h"
#include "board/RdsEncoder.h"

#include <QTest>

#include <cmath>

namespace {

// Ten thousand groups last about 14.6 minutes at one group per 87.6 ms, which is long enough for
// the tolerances below to hold.
constexpr int kGroups = 10000;
// This constant converts group counts into minutes and minute boundaries into group indexes, as in
// sharesFollowTheRates and rowChangesKeepEveryRate.
constexpr double kGroupsPerMinute = 60.0 / RdsEncoder::kGroupSeconds; // about 685

// Clears every group-type rate so that a test schedules only the types it turns on through rate().
// The burst counts are zero, so no TA bursts start until taBurst sets buc1 or buc2.
RDSSource baseSource()
{
    RDSSource s;
    s.pi = 0xD311;
    s.ps = "SCHEDULE";
    s.rta = "RadioText";
    s.gmin.clear();
    s.mode = 0x01;
    s.buc1 = s.buc2 = 0;
    return s;
}

// Turns type t on and sets its rate in one stream. The tests use a positive value as a per-minute
// minimum and a negative value as a filler weight: for example, -3 gets three times the leftover
// slots of -1.
void rate(RDSSource& s, int t, int stream, int perMinute)
{
    s.gmin[t].on = 1;
    s.gmin[t].rate[stream] = perMinute;
}

// Block 2 carries the ODA's group type in its top four bits, so type 5 gives 0x5000. The row's
// rate applies to stream 0 only.
ODARow odaRow(int type, int perMinute)
{
    ODARow row;
    row.data = {0xD311, quint16(type << 12), 0x4142, 0x4344};
    row.check.fill(1024); // computed
    row.rate[0] = perMinute;
    row.active = 1;
    return row;
}

// The group indexes of stream 0, one per group, on the encoder's own clock
// (one group every 87.6 ms).
QList<int> sendGroups(RdsEncoder& encoder, int groups)
{
    QList<int> sent;
    for (int i = 0; i < groups; ++i) {
        quint8 out[13];
        encoder.generate(out);
        const auto g = RdsTestDecoder::unpack(out);
        // An invalid group is kept as -1 so that list positions stay equal to group counts, which
        // the minute slicing in rowChangesKeepEveryRate relies on.
        sent.append(g.valid() ? g.index() : -1);
    }
    return sent;
}

// Uses the four-output generate so that all streams advance together, then tallies the indexes of
// one stream, with invalid groups counted under -1.
QMap<int, int> countTypes(RdsEncoder& encoder, int groups, int stream = 0)
{
    QMap<int, int> counts;
    for (int i = 0; i < groups; ++i) {
        quint8 out[4][13];
        encoder.generate(out[0], out[1], out[2], out[3]);
        const auto g = RdsTestDecoder::unpack(out[stream]);
        ++counts[g.valid() ? g.index() : -1];
    }
    return counts;
}

} // namespace

class TestRdsScheduler : public QObject
{
    Q_OBJECT
private slots:
    // PS shows as index 16 in this source, while rowChangesKeepEveryRate, with afu set, counts it
    // as 0. In 14.6 minutes PS needs about 3504 groups and 1A about 438.
    void sharesFollowTheRates()
    {
        RDSSource s = baseSource();
        rate(s, 0, 0, 240); // PS: at least 240/min
        rate(s, 1, 0, 30);  // 1A: 30/min
        rate(s, 2, 0, -3);  // RadioText fills with weight 3
        rate(s, 10, 0, -1); // PTYN fills with weight 1
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const QMap<int, int> counts = countTypes(encoder, kGroups);
        const double minutes = kGroups / kGroupsPerMinute;
        QVERIFY(qAbs(counts.value(16) - 240 * minutes) < 10);
        QVERIFY(qAbs(counts.value(1) - 30 * minutes) < 5);
        // The positive-rate types take their share first. The two fillers split what is left by
        // weight, 3:1, which gives 0.75 and 0.25, within 200 groups.
        const int rest = kGroups - counts.value(16) - counts.value(1);
        QVERIFY(qAbs(counts.value(2) - rest * 0.75) < 0.02 * kGroups);
        QVERIFY(qAbs(counts.value(10) - rest * 0.25) < 0.02 * kGroups);
        // One generate call adds one group to the stream-0 total.
        QCOMPARE(encoder.totals()[0], quint32(kGroups));
    }

    // With no filler to take the spare slots, the one positive-rate type fills them all: every one
    // of the 1000 groups is 1A, although only 10 a minute were asked for.
    void onePositiveTypeKeepsSendingWithoutFillers()
    {
        RDSSource s = baseSource();
        rate(s, 1, 0, 10);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        QCOMPARE(countTypes(encoder, 1000).value(1), 1000);
    }

    // 6850 groups are 10.0 minutes, so a rate of 10 a minute must give 100 1A groups, give or take
    // 2, once a filler exists.
    void positiveTypeStopsAtItsRateWhenAFillerExists()
    {
        RDSSource s = baseSource();
        rate(s, 1, 0, 10);
        rate(s, 2, 0, -1);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const QMap<int, int> counts = countTypes(encoder, 6850); // ten minutes
        QVERIFY(qAbs(counts.value(1) - 100) <= 2);
    }

    // A row added to a channel that has been on air for ten minutes, and one
    // removed later: from the minute after each change every type and row
    // goes out at its rate, and PS never pauses longer than its rate allows.
    void rowChangesKeepEveryRate()
    {
        RDSSource s = baseSource();
        s.afu = 1; // 0A
        rate(s, 0, 0, 200);
        rate(s, 1, 0, 30);
        rate(s, 2, 0, -1); // RadioText fills
        s.oda = {odaRow(5, 50)};
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        // Gives the first group index of minute m, for example minute(10) = lround(6849.3) = 6849.
        const auto minute = [](int m) { return int(std::lround(m * kGroupsPerMinute)); };
        // The extra 100 groups place the ADD in the middle of minute 10 rather than on a minute
        // boundary.
        QList<int> sent = sendGroups(encoder, minute(10) + 100);

        s.oda.append(odaRow(6, 100)); // ADD: 6A
        encoder.setSource(s, 95.8);
        // Runs on to 200 groups past the start of minute 15, so the DEL also lands mid-minute.
        sent += sendGroups(encoder, minute(15) + 200 - int(sent.size()));
        s.oda.removeFirst(); // DEL of the 5A row
        encoder.setSource(s, 95.8);
        sent += sendGroups(encoder, minute(20) - int(sent.size()));

        // Key 0 is 0A here because afu is set. After the DEL, 5A must stop entirely.
        const QMap<int, int> afterAdd{{0, 200}, {1, 30}, {5, 50}, {6, 100}};
        const QMap<int, int> afterDel{{0, 200}, {1, 30}, {5, 0}, {6, 100}};
        // Minutes 10 and 15 hold the changes and are skipped. Each other minute must match its
        // table to within one group.
        for (int m : {11, 12, 13, 14, 16, 17, 18, 19}) {
            const QMap<int, int>& rates = m < 15 ? afterAdd : afterDel;
            QMap<int, int> counts;
            for (int i = minute(m); i < minute(m + 1); ++i)
                ++counts[sent[i]];
            for (auto it = rates.cbegin(); it != rates.cend(); ++it)
                QVERIFY2(qAbs(counts.value(it.key()) - it.value()) <= 1,
                         qPrintable(QStringLiteral("minute %1, group %2A: %3 sent, %4 asked")
                                        .arg(m)
                                        .arg(it.key())
                                        .arg(counts.value(it.key()))
                                        .arg(it.value())));
        }
        // 200 a minute: one 0A in every 3.4 groups.
        const int allowedGap = int(std::ceil(kGroupsPerMinute / 200)) + 1;
        // Starting at 0 means the first 0A must also come within the gap, which is ceil(684.9 /
        // 200) + 1 = 5 groups.
        int last0A = 0;
        for (int i = 0; i < sent.size(); ++i) {
            if (sent[i] != 0)
                continue;
            QVERIFY2(i - last0A <= allowedGap,
                     qPrintable(QStringLiteral("no 0A from group %1 to %2").arg(last0A).arg(i)));
            last0A = i;
        }
    }

    // With every rate cleared, generate still reports 13 bytes. The 0xAA fill shows that each of
    // the four streams is overwritten with zeros rather than left as it was.
    void noRatesGiveZeroBytes()
    {
        RdsEncoder encoder;
        RDSSource s = baseSource();
        s.mode = 0x0F;
        encoder.setSource(s, 95.8);
        quint8 out[4][13];
        memset(out, 0xAA, sizeof(out));
        QCOMPARE(encoder.generate(out[0], out[1], out[2], out[3]), 13);
        for (const auto& stream : out)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(stream), 13), QByteArray(13, '\0'));
    }

    // Both types are fillers with weight 1. Type 10 is turned on first, yet the first group must
    // be 1A, so a tie goes to the lower type and not to the order of setup.
    void equalRatiosPickTheLowerType()
    {
        RDSSource s = baseSource();
        rate(s, 10, 0, -1);
        rate(s, 1, 0, -1);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        const auto g = RdsTestDecoder::unpack(QByteArray([&] {
            quint8 out[13];
            encoder.generate(out);
            return QByteArray(reinterpret_cast<const char*>(out), 13);
        }()));
        QCOMPARE(g.index(), 1);
    }

    // The rows show that mode 0x71 gives zeros in streams 1 to 3 despite its copy bits. With the
    // low on bits set, 0x10 and 0x40 make streams 1 and 3 copies while stream 2 keeps its own
    // groups.
    void streamModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected"); // per stream 1..3: own, copy, zero
        QTest::newRow("default: copies without on bits") << 0x71 << "zero zero zero";
        QTest::newRow("all on, own groups") << 0x0F << "own own own";
        QTest::newRow("on and copy") << (0x0F | 0x10 | 0x40) << "copy own copy";
    }
    // Stream 0 fills with type 0 and streams 1 to 3 fill with type 1. An own group is 1A, while a
    // copy matches stream 0 from byte 4 onward. Both read 0 in their first block.
    void streamModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        RDSSource s = baseSource();
        s.mode = quint8(mode);
        rate(s, 0, 0, -1);
        for (int k = 1; k < 4; ++k)
            rate(s, 1, k, -1);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        for (int round = 0; round < 20; ++round) {
            quint8 out[4][13];
            encoder.generate(out[0], out[1], out[2], out[3]);
            const QStringList kinds = expected.split(' ');
            for (int k = 1; k < 4; ++k) {
                const QByteArray bytes(reinterpret_cast<const char*>(out[k]), 13);
                const auto g = RdsTestDecoder::unpack(out[k]);
                if (kinds[k - 1] == "zero") {
                    QCOMPARE(bytes, QByteArray(13, '\0'));
                } else if (kinds[k - 1] == "own") {
                    QVERIFY(g.valid());
                    QCOMPARE(g.index(), 1);
                    QCOMPARE(g.data[0], quint16(0));
                } else {
                    QVERIFY(g.valid());
                    QCOMPARE(g.data[0], quint16(0));
                    QCOMPARE(bytes.mid(4),
                             QByteArray(reinterpret_cast<const char*>(out[0]), 13).mid(4));
                }
            }
        }
    }

    // Each row gives the TA state switched to, the number of bursts and the time they spread over
    // in tenths of a second: 8 bursts in 1.0 s, or 3 in 0.5 s.
    void taBurst_data()
    {
        QTest::addColumn<int>("taAfter");
        QTest::addColumn<int>("bursts");
        QTest::addColumn<int>("tenths");
        QTest::newRow("TA on: buc1 over but1") << 1 << 8 << 10;
        QTest::newRow("TA off: buc2 over but2") << 0 << 3 << 5;
    }
    void taBurst()
    {
        QFETCH(int, taAfter);
        QFETCH(int, bursts);
        QFETCH(int, tenths);
        RDSSource s = baseSource();
        rate(s, 1, 0, -1);
        // The encoder starts on the opposite TA state so that the later setSource is a real change
        // of the flag.
        s.ta = quint8(!taAfter);
        s.buc1 = taAfter ? quint8(bursts) : 0;
        s.but1 = quint8(tenths);
        s.buc2 = taAfter ? 0 : quint8(bursts);
        s.but2 = quint8(tenths);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        // Five groups go out on the old TA state before the flag is switched.
        countTypes(encoder, 5);
        s.ta = quint8(taAfter);
        encoder.setSource(s, 95.8);
        QList<int> positions;
        for (int i = 0; i < 60; ++i) {
            quint8 out[13];
            encoder.generate(out);
            const auto g = RdsTestDecoder::unpack(out);
            QVERIFY(g.valid());
            // Each burst group is index 31, and bit 4 of its second block must carry the new TA
            // state.
            if (g.index() == 31) {
                positions << i;
                QCOMPARE((g.data[1] >> 4) & 1, taAfter);
            }
        }
        QCOMPARE(positions.size(), bursts);
        QCOMPARE(positions.first(), 0); // the first at once
        const double span = positions.last() * RdsEncoder::kGroupSeconds;
        // The bursts spread evenly over the time given. For 8 bursts in 1.0 s, the last is due at
        // 7 × 0.125 = 0.875 s. The span may run up to two groups, 0.175 s, past that.
        const double due = (bursts - 1) * (tenths * 0.1 / bursts);
        QVERIFY2(span >= due && span < due + 2 * RdsEncoder::kGroupSeconds,
                 qPrintable(QString::number(span)));
    }

    // 8A has filler weight 10 against weight 1 for 1A, so it would crowd the channel. With tmgap
    // set and a gap field of 0, consecutive 8A groups must still be at least 4 positions apart,
    // that is, three other groups between them.
    void tmcGapKeepsThreeGroupsBetween8A()
    {
        RDSSource s = baseSource();
        s.tmgap = 1;
        rate(s, 8, 0, -10);
        rate(s, 1, 0, -1);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        TMCSource tmc;
        tmc.used = 1;
        tmc.va1 = 0x400D; // gap field 0
        encoder.setTMCSource(tmc);
        // The start at -100 lets the first 8A pass the gap check wherever it falls.
        int last8A = -100;
        int tmcGroups = 0;
        for (int i = 0; i < 500; ++i) {
            quint8 out[13];
            encoder.generate(out);
            if (RdsTestDecoder::unpack(out).index() == 8) {
                QVERIFY2(i - last8A >= 4, qPrintable(QString::number(i)));
                last8A = i;
                ++tmcGroups;
            }
        }
        // At most 125 8A groups fit in 500 positions four apart, so more than 100 shows the gap is
        // kept without starving TMC.
        QVERIFY(tmcGroups > 100);
    }

    // Group 14A goes out only while there are other networks; the first EON
    // row must bring it back without the RDS source being touched.
    void eonGroupFollowsTheEonList()
    {
        RDSSource s = baseSource();
        rate(s, 14, 0, 60);
        rate(s, 0, 0, -1);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        // 14A has a rate of 60 a minute, yet none goes out while the EON list is empty.
        QCOMPARE(countTypes(encoder, 700).value(14), 0);

        EON entry;
        entry.pi = 0xD3A1;
        entry.ps = "OTHER";
        encoder.setEONList({entry}, 0);
        // 700 groups are about 1.02 minutes, so at least 55 of the 60 14A groups asked for must
        // appear.
        const int sent = countTypes(encoder, 700).value(14); // about a minute
        QVERIFY2(sent >= 55, qPrintable(QString::number(sent)));

        // An empty list with index -1 must stop 14A again.
        encoder.setEONList({}, -1);
        QCOMPARE(countTypes(encoder, 700).value(14), 0);
    }

    // Group 3A announces TMC only while the TMC source asks for it; once it
    // does again, 3A must come back without the RDS source being touched.
    void odaGroupFollowsTheTmcAnnouncement_data()
    {
        QTest::addColumn<int>("flagsBefore");
        QTest::addColumn<bool>("removedBetween");
        QTest::newRow("variant flags 0 -> 9") << 0 << false;
        QTest::newRow("variant flags 9 -> 0 -> 9") << 9 << false;
        QTest::newRow("TMC source removed and added again") << 9 << true;
    }
    // Each row leaves the TMC announcement off in a different way before flag 9 turns it on: off
    // from the start, switched from 9 to 0, or removed with an empty TMCSource.
    void odaGroupFollowsTheTmcAnnouncement()
    {
        QFETCH(int, flagsBefore);
        QFETCH(bool, removedBetween);
        RDSSource s = baseSource();
        rate(s, 3, 0, 60);
        rate(s, 8, 0, -5);
        rate(s, 0, 0, -1);
        RdsEncoder encoder;
        encoder.setSource(s, 95.8);
        TMCSource tmc;
        tmc.used = 1;
        tmc.flag = quint8(flagsBefore);
        encoder.setTMCSource(tmc);
        if (removedBetween) {
            encoder.setTMCSource(TMCSource());
        } else {
            tmc.flag = 0;
            encoder.setTMCSource(tmc);
        }
        QCOMPARE(countTypes(encoder, 700).value(3), 0); // nothing announced: no 3A

        tmc.flag = 9;
        encoder.setTMCSource(tmc);
        const QMap<int, int> counts = countTypes(encoder, 700); // about a minute
        QVERIFY2(counts.value(3) >= 55, qPrintable(QString::number(counts.value(3))));
        // 8A also has to go out once TMC is announced.
        QVERIFY(counts.value(8) > 0);
    }
};

QTEST_GUILESS_MAIN(TestRdsScheduler)
#include "tst_rdsscheduler.moc"
