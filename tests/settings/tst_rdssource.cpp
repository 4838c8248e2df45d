// RDS source operations: new/remove, whole-record write-back, RadioText+
// tags, EON and ODA lists, AF lists and group rates, each checked in the
// record, in the file and in what a reload gives back.
#include "KeyRecorder.h"
#include "ProjectFileKit.h"

#include "settings/ListCodecs.h"

#include <QTest>

namespace {

// Looks at both leaf keys and subgroups under group, because a row can be a value (rds.1/eon/0)
// and also a group holding its own keys (rds.1/eon/0/ps). A name that is not a number converts to
// 0, so it only counts when first is 0 or less. Example: rows 0, 1 and 30 with first 2 give true
// because of 30.
bool rowsFrom(const FMSettings& store, const QString& group, int first)
{
    for (const QString& key : store.rawChildKeys(group) + store.rawChildGroups(group))
        if (key.toInt() >= first)
            return true;
    return false;
}

} // namespace

// Each test slot builds its own ProjectFolder and store, so no state passes from one test to the
// next.
class TestRdsSource : public QObject
{
    Q_OBJECT

private slots:
    void unknownSourceGivesTheDefaultRecord();
    void newReenablesTheLowestUnusedSource();
    void numbersBelowOneAreRefused();
    void signedFieldsAreWrittenSigned();
    void shorterTagListRemovesEveryOldTag();
    void shorterListRemovesEveryOldRow_data();
    void shorterListRemovesEveryOldRow();
    void linkedEONTakesItsSourceValues();
    void changedSourceRepublishesLinkedEON();
    void regionalListTogglesTheRegionalFlags();
    void groupRates_data();
    void groupRates();
};

// Source 99 was never written, yet rdsSource still returns a full record with these values, used
// set to 1, and every list empty.
void TestRdsSource::unknownSourceGivesTheDefaultRecord()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.path());
    const RDSSource rds = store->rdsSource(99);
    QCOMPARE(rds.used, quint8(1));
    QCOMPARE(rds.pi, quint16(0xCAFE));
    QCOMPARE(rds.pty, quint8(10));
    QCOMPARE(rds.pss, quint8(49));
    QCOMPARE(rds.days, quint32(42003));
    QVERIFY(rds.eon.isEmpty() && rds.oda.isEmpty() && rds.afs.isEmpty() && rds.files.isEmpty());
}

// newRDS hands out numbers from 1 and names the new source after its number, using the same text
// for name, ps and lps.
void TestRdsSource::newReenablesTheLowestUnusedSource()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.path());
    QCOMPARE(store->newRDS(), 1);
    const RDSSource first = store->rdsSource(1);
    QCOMPARE(first.name, QStringLiteral("RDS-1"));
    QCOMPARE(first.ps, QStringLiteral("RDS-1"));
    QCOMPARE(first.lps, QStringLiteral("RDS-1"));
    QCOMPARE(first.pi, quint16(0xD311));
    QCOMPARE(store->newRDS(), 2);
    QCOMPARE(store->newRDS(), 3);

    // Removal only sets used to 0 and leaves the group in the file. Removing a number that was
    // never created, such as 7, returns false.
    QVERIFY(store->removeRDS(3));
    QVERIFY(store->removeRDS(2));
    QVERIFY(!store->removeRDS(7));
    QCOMPARE(store->rdsSource(2).used, quint8(0));
    QCOMPARE(store->rawValue("rds.2/used").toInt(), 0);
    QCOMPARE(store->rdsSourceNames().keys(), QList<int>({0, 1}));

    // Reusing a removed number changes only its used key, so a subscriber to rds sees exactly one
    // key.
    KeyRecorder recorder;
    store->subscribe(QStringLiteral("rds"), &recorder);
    QCOMPARE(store->newRDS(), 2);
    recorder.collect();
    QCOMPARE(recorder.keys(), QStringList{"rds.2/used"});
    QCOMPARE(store->rdsSources().size(), 3);
    QCOMPARE(store->rdsSource(2).used, quint8(1));
}

// Every list and table below holds one non-default row, so a false result must come from the
// source number and not from having nothing to write. After the refusals, no rds group exists and
// the store is not dirty.
void TestRdsSource::numbersBelowOneAreRefused()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.path());
    QList<EON> eons(1);
    QList<AFEntry> afs(1);
    std::array<GroupRate, GroupRate::kGroupCount> rates{};
    rates[0].rate[0] = 5;
    QVERIFY(!store->setRDS(0, RDSSource()));
    QVERIFY(!store->setRDSName(0, QStringLiteral("x")));
    QVERIFY(!store->setEON(0, eons));
    QVERIFY(!store->setODA(-1, {ODARow()}));
    QVERIFY(!store->setAFs(0, afs));
    QVERIFY(!store->setAFr(0, 958));
    QVERIFY(!store->setGroupRates(0, rates));
    QVERIFY(!store->removeRDS(0));
    QVERIFY(store->rdsSources().isEmpty());
    QVERIFY(!store->isDirty());
    QVERIFY(store->rawChildGroups(QString()).filter(QStringLiteral("rds")).isEmpty());
}

// zone and mins are stored as signed decimals. pi is stored as lowercase hex without leading
// zeros, so 0x00AB becomes "ab". get takes the dotted name, while rawValue takes the slash key.
void TestRdsSource::signedFieldsAreWrittenSigned()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.path());
    RDSSource record;
    record.zone = -2;
    record.mins = -90;
    record.pi = 0x00AB;
    record.fused = true;
    store->setRDS(1, record);
    QCOMPARE(store->rawValue("rds.1/zone").toString(), QStringLiteral("-2"));
    QCOMPARE(store->rawValue("rds.1/mins").toString(), QStringLiteral("-90"));
    QCOMPARE(store->rawValue("rds.1/pi").toString(), QStringLiteral("ab"));
    // A flag in its normal form, as GET answers it after a load too.
    QCOMPARE(store->get(QStringLiteral("rds.1.fused")).toString(), QStringLiteral("1"));
}

// The file holds tags 0 to 4 and 30, and all six load. Writing two tags must leave nothing at 2 or
// above, 30 included.
void TestRdsSource::shorterTagListRemovesEveryOldTag()
{
    ProjectFolder folder;
    // Tags 0..4 written by an earlier version of the list, and a stray tag
    // far beyond it that would otherwise come back on the next load.
    auto store = ProjectFolder::open(folder.write(
        "[rds.1]\nused=1\nrttag\\0=1 a\nrttag\\1=1 b\nrttag\\2=1 c\nrttag\\3=1 d\nrttag\\4=1 e\n"
        "rttag\\30=1 stray\n"));
    QCOMPARE(store->rdsSource(1).rttag.size(), 6);
    KeyRecorder recorder;
    store->subscribe(QStringLiteral("rds.1"), &recorder);

    RDSSource record = store->rdsSource(1);
    record.rttag = {{4, QStringLiteral("Artist")}, {1, QStringLiteral("Title")}};
    store->setRDS(1, record);
    recorder.collect();

    // The whole tag list counts as a single change for subscribers. Each row is stored as "type
    // text", so {4, Artist} becomes "4 Artist". loadRDS reads the record back from the file.
    QCOMPARE(recorder.count(QStringLiteral("rds.1/rttag")), 1);
    QVERIFY(store->isDirty());
    QVERIFY(!rowsFrom(*store, QStringLiteral("rds.1/rttag"), 2));
    QCOMPARE(store->rawValue("rds.1/rttag/0").toString(), QStringLiteral("4 Artist"));
    QCOMPARE(store->loadRDS(1).rttag, record.rttag);
}

// The row "14 to 1" creates rows 10 to 13 with two-digit names. "3 to 0" empties the list, and "2
// to 2" rewrites it at the same length.
void TestRdsSource::shorterListRemovesEveryOldRow_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    QTest::newRow("eon 4 to 1") << "eon" << 4 << 1;
    QTest::newRow("eon 14 to 1, beyond ten rows") << "eon" << 14 << 1;
    QTest::newRow("eon 3 to 0") << "eon" << 3 << 0;
    QTest::newRow("oda 13 to 2") << "oda" << 13 << 2;
    QTest::newRow("oda 2 to 2") << "oda" << 2 << 2;
}

void TestRdsSource::shorterListRemovesEveryOldRow()
{
    QFETCH(QString, family);
    QFETCH(int, before);
    QFETCH(int, after);

    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.path());
    // Each EON row gets its own pi and PS text so the reload can tell rows apart. Each ODA row
    // gets a distinct first word.
    auto write = [&](int count) {
        if (family == QLatin1String("eon")) {
            QList<EON> list(count);
            for (int m = 0; m < count; ++m) {
                list[m].pi = quint16(0x1000 + m);
                list[m].ps = QStringLiteral("PS%1").arg(m);
                list[m].af = afListFromText(QStringLiteral("958"));
            }
            store->setEON(1, list);
        } else {
            // Block B names group 6A, one an ODA may use.
            QList<ODARow> list(count);
            for (int m = 0; m < count; ++m) {
                list[m].data[0] = quint16(m);
                list[m].data[1] = 0x6000;
            }
            QVERIFY(store->setODA(1, list));
        }
    };
    write(before);
    write(after);

    const QString group = QStringLiteral("rds.1/") + family;
    // No row numbered at or above after may remain. For after 0, no row may remain at all.
    QVERIFY(!rowsFrom(*store, group, after));
    const RDSSource reloaded = store->loadRDS(1);
    QCOMPARE(family == QLatin1String("eon") ? reloaded.eon.size() : reloaded.oda.size(), after);
    // Checking the last row's PS shows the rows kept their order. For example, 4 to 1 must leave
    // eon[0].ps as "PS0".
    if (family == QLatin1String("eon") && after > 0)
        QCOMPARE(reloaded.eon[after - 1].ps, QStringLiteral("PS%1").arg(after - 1));
}

// Channel 5 points at source 2 through idrds. setEON overwrites a linked row in the list passed to
// it, taking pi, ps, pty, tp, ta and AFs from that source, while link is kept. The row is stored
// as "channel pi pty tp ta link", with pi and link in hex, and ps and af under their own subkeys.
void TestRdsSource::linkedEONTakesItsSourceValues()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write("[channel.5]\nidrds=2\n"));
    RDSSource two;
    two.pi = 0xD312;
    two.ps = QStringLiteral("TWO");
    two.pty = 3;
    two.tp = 0;
    two.ta = 1;
    store->setRDS(2, two);
    QList<AFEntry> afs = afListFromText(QStringLiteral("1010 -1020"));
    store->setAFs(2, afs);

    QList<EON> list(2);
    list[0].channel = 5;
    list[0].pi = 0x1111;
    list[0].ps = QStringLiteral("WRONG");
    list[0].link = 0x42;
    list[1].channel = 9; // a channel without an RDS source: kept as entered
    list[1].pi = 0x2222;
    QVERIFY(store->setEON(1, list));

    QCOMPARE(list[0].pi, quint16(0xD312));
    QCOMPARE(list[0].ps, QStringLiteral("TWO"));
    QCOMPARE(list[0].pty, quint8(3));
    QCOMPARE(list[0].tp, quint8(0));
    QCOMPARE(list[0].ta, quint8(1));
    // Channel 5's own frequency (91.2 MHz) first, then its source's list.
    QCOMPARE(pairsToText(list[0].af), QStringLiteral("912 1010 -1020"));
    QCOMPARE(list[1].pi, quint16(0x2222));
    QCOMPARE(store->rdsSource(1).eon, list);
    QCOMPARE(store->rawValue("rds.1/eon/0").toString(), QStringLiteral("5 d312 3 0 1 42"));
    QCOMPARE(store->rawValue("rds.1/eon/0/ps").toString(), QStringLiteral("TWO"));
    QCOMPARE(store->rawValue("rds.1/eon/0/af").toString(), QStringLiteral("912 1010 -1020"));
}

// Row 0 is linked to channel 5, and so to source 2. Row 1 has no channel. Changing source 2 must
// rewrite only row 0 of source 1's EON list. The republished row takes pty 10, tp 1 and ta 0 from
// the default record, and the new pi d3aa. The link 1a and the hand-entered row 1 stay as they
// are.
void TestRdsSource::changedSourceRepublishesLinkedEON()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write("[channel.5]\nidrds=2\n"));
    store->setRDS(2, RDSSource());
    QList<EON> list(2);
    list[0].channel = 5;
    list[0].link = 0x1a;
    list[1].pi = 0x7777; // entered by hand
    store->setEON(1, list);

    KeyRecorder recorder;
    store->subscribe(QStringLiteral("rds.1"), &recorder);
    RDSSource two = store->rdsSource(2);
    two.ps = QStringLiteral("CHANGED");
    two.pi = 0xD3AA;
    store->setRDS(2, two);
    recorder.collect();

    QCOMPARE(recorder.keys(), QStringList{"rds.1/eon/0"});
    QCOMPARE(recorder.values().at(0).toString(), QStringLiteral("5 d3aa 10 1 0 1a"));
    QCOMPARE(store->rdsSource(1).eon[0].ps, QStringLiteral("CHANGED"));
    QCOMPARE(store->rdsSource(1).eon[1].pi, quint16(0x7777));
}

// afr is set before the list, so setAFs marks 958 as regional and 1000 as not. The stored afs text
// carries no regional mark.
void TestRdsSource::regionalListTogglesTheRegionalFlags()
{
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.path());
    store->setAFr(1, 958);
    QList<AFEntry> afs = afListFromText(QStringLiteral("958 1000"));
    store->setAFs(1, afs);
    QCOMPARE(afs[0].regional, quint8(1));
    QCOMPARE(afs[1].regional, quint8(0));
    QCOMPARE(store->rawValue("rds.1/afs").toString(), QStringLiteral("958 1000"));

    // setAFr toggles a frequency. Adding 1000 gives "958 1000". Calling with 958 then removes it,
    // leaving {1000}, and clears the flag on afs[0]. Calling with 958 again appends it after 1000
    // and sets the flag on both entries.
    store->setAFr(1, 1000);
    QCOMPARE(store->rawValue("rds.1/afr").toString(), QStringLiteral("958 1000"));
    store->setAFr(1, 958);
    QCOMPARE(store->rdsSource(1).afr, QList<qint32>{1000});
    QCOMPARE(store->rdsSource(1).afs[0].regional, quint8(0));
    store->setAFr(1, 958);
    QCOMPARE(store->rdsSource(1).afr, QList<qint32>({1000, 958}));
    QCOMPARE(store->rdsSource(1).afs[0].regional, quint8(1));
    QCOMPARE(store->rdsSource(1).afs[1].regional, quint8(1));
    QCOMPARE(store->loadRDS(1).afs, store->rdsSource(1).afs);
}

// Each rate text is five integers, and the first is the on flag. The tables show the rules: the
// gmin key disappears only when all five are 0; rds.1/5 holds the second value only while the flag
// is 1; a negative value is kept. An invalid QVariant means the key must be absent.
void TestRdsSource::groupRates_data()
{
    QTest::addColumn<QString>("before"); // rate text of entry 5, empty: none
    QTest::addColumn<QString>("after");
    QTest::addColumn<QVariant>("ratesKey");   // rds.1/gmin/5 afterwards
    QTest::addColumn<QVariant>("stream0Key"); // rds.1/5 afterwards

    QTest::newRow("new rates write both keys")
        << ""
        << "1 20 0 5 0" << QVariant("1 20 0 5 0") << QVariant(20);
    QTest::newRow("all rates 0 remove the rate key") << "1 20 0 0 0"
                                                     << "0 0 0 0 0" << QVariant() << QVariant();
    QTest::newRow("on flag alone writes stream 0 only") << ""
                                                        << "1 0 0 0 0" << QVariant() << QVariant(0);
    QTest::newRow("off keeps rates, drops stream 0")
        << "1 20 0 0 0"
        << "0 20 0 0 0" << QVariant("0 20 0 0 0") << QVariant();
    QTest::newRow("filler weight negative")
        << ""
        << "1 -3 0 0 0" << QVariant("1 -3 0 0 0") << QVariant(-3);
}

// The file starts with entry 5 under the key gmin5.
void TestRdsSource::groupRates()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QVariant, ratesKey);
    QFETCH(QVariant, stream0Key);

    constexpr int kEntry = 5;
    ProjectFolder folder;
    auto store = ProjectFolder::open(folder.write("[rds.1]\nused=1\ngmin5=1 99 0 0 0\n"));
    std::array<GroupRate, GroupRate::kGroupCount> rates{};
    // before, if given, sets up an earlier state through the same setter. Entry 5 is then reset so
    // that no value from before carries into after.
    if (!before.isEmpty()) {
        parseFiveInts(rates[kEntry], before);
        store->setGroupRates(1, rates);
    }
    rates[kEntry] = GroupRate();
    parseFiveInts(rates[kEntry], after);
    QVERIFY(store->setGroupRates(1, rates));

    // The whole table must read back the same. A missing raw key reads as an empty string, which
    // matches the invalid QVariant's toString, so rawContains is also checked to tell absence
    // apart from a stored empty value.
    QCOMPARE(store->rdsSource(1).gmin, rates);
    QCOMPARE(store->rawValue("rds.1/gmin/5").toString(), ratesKey.toString());
    QCOMPARE(store->rawContains("rds.1/gmin/5"), ratesKey.isValid());
    QCOMPARE(store->rawValue("rds.1/5").toString(), stream0Key.toString());
    QCOMPARE(store->rawContains("rds.1/5"), stream0Key.isValid());
    // Rates that go away take the older spelling of the key with them.
    if (!ratesKey.isValid())
        QVERIFY(!store->rawContains("rds.1/gmin5"));
}

// The tests need no GUI, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestRdsSource)
#include "tst_rdssource.moc"
