// What SET and ADD confirm of the list values and the group-type keys is
// what the encoder sends, read back by the independent decoder; a refused
// value leaves the groups as they were.
#include "EncodedGroups.h"
#include "LogCapture.h"
#include "RdsTestDecoder.h"
#include "board/RdsEncoder.h"
#include "settings/FMSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// How many groups each check decodes; a group type must turn up within these for its count to be
// above zero, so every type a row looks for needs a rate in kProject.
constexpr int kGroups = 1200;

// Every group the rows look for has a rate; 3A announces eRT, RT+ and TMC.
const QByteArray kProject = "[board]\ngmin=1\n"
                            "[rds.1]\nused=1\npi=d311\nmode=1\nrtxt=200\nertg=9\nrtgrp=7\n"
                            "tmcsi=1\n"
                            "eon\\0=0 d3a0 3 1 0 0\n"
                            "oda\\0=d311 5000 cafe 1234 400 400 400 400 0 0 0 0 1\n"
                            "gmin\\3=1 60 0 0 0\ngmin\\7=1 30 0 0 0\ngmin\\8=1 60 0 0 0\n"
                            "gmin\\9=1 30 0 0 0\ngmin\\11=1 30 0 0 0\ngmin\\12=1 30 0 0 0\n"
                            "gmin\\14=1 60 0 0 0\n"
                            "[tmc.1]\nused=1\nflag=9\nrpt=1\n0=1 0 101 12007 1\n";

using Check = std::function<void(const RdsTestDecoder&)>;

// Runs the store's first RDS source through the encoder and returns a decoder that has read its
// first kGroups groups, so each check sees what actually goes out.
RdsTestDecoder onAir(const FMSettings& store)
{
    return encodedGroups(store, 1, 95.8, kGroups);
}

// The events of the single-group TMC messages sent.
QSet<int> tmcEvents(const RdsTestDecoder& decoder)
{
    QSet<int> events;
    // Walks every decoded group in order; only type 8 groups can carry TMC, so the others are
    // skipped.
    for (const RdsTestDecoder::Blocks& g : decoder.all) {
        if (g.index() != 8)
            continue;
        const RdsTestDecoder::TmcGroup tmc = RdsTestDecoder::tmcGroup(g);
        // Tuning-information groups and multi-group messages carry no single event, so only
        // single-group user messages are collected; a set removes the repeats of one message.
        if (!tmc.tuning && tmc.single)
            events.insert(tmc.event);
    }
    return events;
}

// Builds a check that the 3A announcement ties the application to the AID and that the group type
// holding it is sent, e.g. application 24 is 24 / 2 = type 12.
Check announces(int application, quint16 aid)
{
    return [=](const RdsTestDecoder& d) {
        // odaAids is keyed by application (type times two plus the version) while counts is keyed
        // by group type, hence the halving on the next line.
        QCOMPARE(d.odaAids.value(application), aid);
        QVERIFY(d.counts.value(application / 2) > 0);
    };
}

Check eonPty(quint16 pi, int pty)
{
    // Compares the PTY the decoder holds for the other network's PI, so a refused row must leave
    // the loaded PI and PTY on air.
    return [=](const RdsTestDecoder& d) { QCOMPARE(d.eon.value(pi).pty, pty); };
}

Check sendsGroup(int index, bool sent)
{
    // Checks only whether the group type appeared at all, not how often.
    return [=](const RdsTestDecoder& d) { QCOMPARE(d.counts.value(index) > 0, sent); };
}

Check tmcEvent(int event)
{
    // Requires exactly one event, so a refused edit must leave event 101 as the only message sent,
    // not alongside the new one.
    return [=](const RdsTestDecoder& d) { QCOMPARE(tmcEvents(d), QSet<int>{event}); };
}

} // namespace

class TestOnAirLists : public QObject
{
    Q_OBJECT

private slots:
    void listValuesGoOutAsConfirmed_data();
    void listValuesGoOutAsConfirmed();
    void fileRowsAreKeptAndOnlyTheSendableGoOut();
};

// Each row names a SET or ADD, the text given, whether it is accepted, what GET then returns and
// what must be on air.
void TestOnAirLists::listValuesGoOutAsConfirmed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("get"); // GET of the key afterwards
    QTest::addColumn<Check>("check");

    // eRT in 9A (application 18), RT+ in 7A (14) as loaded.
    QTest::newRow("eRT in 12A") << "SET"
                                << "rds.1.ertg"
                                << "12" << true << "12" << announces(24, 0x6552);
    // 28 and 2 are refused, so GET still answers 9 and eRT is still announced as application 18
    // (9A).
    QTest::newRow("eRT in 28 refused") << "SET"
                                       << "rds.1.ertg"
                                       << "28" << false << "9" << announces(18, 0x6552);
    QTest::newRow("eRT in 2A refused") << "SET"
                                       << "rds.1.ertg"
                                       << "2" << false << "9" << announces(18, 0x6552);
    QTest::newRow("RT+ in 11A") << "SET"
                                << "rds.1.rtgrp"
                                << "11" << true << "11" << announces(22, 0x4BD7);
    // A refused 0A leaves RT+ in 7A as loaded, application 14.
    QTest::newRow("RT+ in 0A refused") << "SET"
                                       << "rds.1.rtgrp"
                                       << "0" << false << "7" << announces(14, 0x4BD7);
    QTest::newRow("EON row") << "SET"
                             << "rds.1.eon.0"
                             << "0 D3A1 5 1 0 0" << true << "0 d3a1 5 1 0 0" << eonPty(0xD3A1, 5);
    // zzzz is no hexadecimal PI and 12345 has five digits; either way the loaded row stays in
    // force.
    QTest::newRow("EON PI zzzz refused")
        << "SET"
        << "rds.1.eon.0"
        << "0 zzzz 5 1 0 0" << false << "0 d3a0 3 1 0 0" << eonPty(0xD3A0, 3);
    QTest::newRow("EON PI 12345 refused")
        << "SET"
        << "rds.1.eon.0"
        << "0 12345 40 7 9 0" << false << "0 d3a0 3 1 0 0" << eonPty(0xD3A0, 3);
    QTest::newRow("ADD EON row") << "ADD"
                                 << "rds.1.eon."
                                 << "0 d3a2 6 1 0 0" << true << "0 d3a2 6 1 0 0"
                                 << eonPty(0xD3A2, 6);
    // The check asks for pty -1 under PI d3a2, so it passes only if no row for that PI reached the
    // air.
    QTest::newRow("ADD EON row with PTY 40 refused")
        << "ADD"
        << "rds.1.eon."
        << "0 d3a2 40 1 0 0" << false << "" << eonPty(0xD3A2, -1);
    // Only the ninth field differs from the loaded row, 0 against 60; with it 5A starts going out,
    // while the refused 30.5 leaves it at 0 and 5A stays off.
    QTest::newRow("ODA row in 5A")
        << "SET"
        << "rds.1.oda.0"
        << "d311 5000 cafe 1234 400 400 400 400 60 0 0 0 1" << true
        << "d311 5000 cafe 1234 400 400 400 400 60 0 0 0 1" << sendsGroup(5, true);
    QTest::newRow("ODA rate 30.5 refused")
        << "SET"
        << "rds.1.oda.0"
        << "d311 5000 cafe 1234 400 400 400 400 30.5 0 0 0 1" << false
        << "d311 5000 cafe 1234 400 400 400 400 0 0 0 0 1" << sendsGroup(5, false);
    QTest::newRow("TMC event 102")
        << "SET"
        << "tmc.1.0"
        << "1 0 102 12007 1" << true << "1 0 102 12007 1" << tmcEvent(102);
    // The loaded event 101 stays the one sent.
    QTest::newRow("TMC event 70000 refused")
        << "SET"
        << "tmc.1.0"
        << "1 0 70000 12007 1" << false << "1 0 101 12007 1" << tmcEvent(101);
}

void TestOnAirLists::listValuesGoOutAsConfirmed()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, get);
    QFETCH(Check, check);
    // Every row writes a fresh copy of kProject into its own temporary directory, so no row sees
    // another's edits.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("lists.fm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kProject);
    file.close();
    FMSettings store(file.fileName());

    const int code =
        command == QLatin1String("ADD") ? store.add(key, value) : store.set(key, value);
    // A refused value may give any code other than NoError; only acceptance is compared.
    QCOMPARE(code == FMSettings::NoError, accepted);
    // kProject already holds eon row 0, so an added row is expected at the next index:
    // "rds.1.eon." plus '1' is "rds.1.eon.1", and a refused ADD leaves it empty.
    const QString read = command == QLatin1String("ADD") ? key + QLatin1Char('1') : key;
    QCOMPARE(store.get(read).toString(), get);
    // The groups are encoded only after the change, so a refused value must leave the loaded value
    // going out.
    check(onAir(store));
}

// The project with a 3A row that announces the application of its 5A row
// (AID 7a5c), beside a row in 2A, which RadioText fills, and one in eRT's
// 9A: all four load and are saved as written; the 3A and 5A rows go out,
// the other two stay off the air with one log line each.
void TestOnAirLists::fileRowsAreKeptAndOnlyTheSendableGoOut()
{
    const QList<QByteArray> rows{"oda\\1=d311 300a 0 7a5c 400 400 400 400 20 0 0 0 1",
                                 "oda\\2=d311 2000 5758 595a 400 400 400 400 20 0 0 0 1",
                                 "oda\\3=d311 9000 5758 595a 400 400 400 400 20 0 0 0 1"};
    const QByteArray dataRow = "oda\\0=d311 5000 cafe 1234 400 400 400 400 30 0 0 0 1";
    QByteArray project = kProject;
    // Replaces the loaded data row with one whose rate is 30 instead of 0, so its 5A groups go out
    // and can be looked for.
    project.replace("oda\\0=d311 5000 cafe 1234 400 400 400 400 0 0 0 0 1", dataRow);
    // The new rows go in before the gmin lines, inside the [rds.1] section, so they load as rows 1
    // to 3 of that source.
    project.insert(project.indexOf("gmin\\3"), rows.join('\n') + '\n');
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("announced.fm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(project);
    file.close();

    // The capture starts before the store is built, since the log lines come while the file loads.
    LogCapture log(QStringLiteral("FMS:"));
    auto store = std::make_unique<FMSettings>(file.fileName());
    // The space after the row number keeps a prefix such as "oda/1" from also matching a row whose
    // number only starts with it.
    QCOMPARE(log.texts(QStringLiteral("FMS: rds.1/oda/2 ")).size(), 1);
    QCOMPARE(log.texts(QStringLiteral("FMS: rds.1/oda/3 ")).size(), 1);
    QCOMPARE(log.texts(QStringLiteral("FMS: rds.1/oda/1 ")).size(), 0);
    // Rows that cannot go out are still kept, so all four are in the source.
    QCOMPARE(store->rdsSource(1).oda.size(), 4);
    QCOMPARE(store->get(QStringLiteral("rds.1.oda.1")).toString(),
             QStringLiteral("d311 300a 0 7a5c 400 400 400 400 20 0 0 0 1"));

    const RdsTestDecoder d = onAir(*store);
    // Application 10 is 5A: the 3A row's AID is announced for the application the data row fills.
    QCOMPARE(d.odaAids.value(10), quint16(0x7A5C));
    QVERIFY(std::any_of(d.all.cbegin(), d.all.cend(), [](const RdsTestDecoder::Blocks& g) {
        return g.index() == 5 && g.data[2] == 0xCAFE && g.data[3] == 0x1234;
    }));
    // The project gives type 2 no rate, and the 2A row must not bring one in.
    QCOMPARE(d.counts.value(2), 0);
    // Neither the 2A nor the 9A row's data words may appear in any group.
    for (const RdsTestDecoder::Blocks& g : d.all)
        QVERIFY(g.data[2] != 0x5758 || g.data[3] != 0x595A);

    // An edit elsewhere has the whole file written again.
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("SAVED")),
             int(FMSettings::NoError));
    QVERIFY(store->writeNow());
    // The store is destroyed before the file is read back.
    store.reset();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // Each row must come back byte for byte as written in the project.
    for (const QByteArray& row : rows)
        QVERIFY2(saved.contains(row), row.constData());
    QVERIFY(saved.contains(dataRow));
}

QTEST_GUILESS_MAIN(TestOnAirLists)
#include "tst_onairlists.moc"
