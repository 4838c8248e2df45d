// Text forms of AF lists, group rates, ODA rows and EON entries.
#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"

#include <QTest>

// The metatype declarations let GroupRate, ODARow and EON be data columns with addColumn and be
// read back with QFETCH.
Q_DECLARE_METATYPE(GroupRate)
Q_DECLARE_METATYPE(ODARow)
Q_DECLARE_METATYPE(EON)

namespace {

// The marker and regional flag default to 0, an entry that is neither marked nor regional.
AFEntry af(qint32 freq, quint16 marker = 0, quint8 regional = 0)
{
    AFEntry entry;
    entry.freq = freq;
    entry.marker = marker;
    entry.regional = regional;
    return entry;
}

// A group rate of a flag and four rates, in the order rate[0] to rate[3].
GroupRate rate(quint8 on, qint32 r0, qint32 r1, qint32 r2, qint32 r3)
{
    GroupRate g;
    g.on = on;
    g.rate = {r0, r1, r2, r3};
    return g;
}

} // namespace

class TestListCodecs : public QObject
{
    Q_OBJECT

private slots:
    void afListText_data();
    void afListText();
    void afListReader_data();
    void afListReader();
    void afListKeepingHeld_data();
    void afListKeepingHeld();
    void heldTextIsTheRowsOwn();

    void groupRateRoundTrip();
    void parseFiveInts_data();
    void parseFiveInts();

    void odaRowRoundTrip();
    void parseThirteenWords_data();
    void parseThirteenWords();

    void eonRoundTrip();
    void eonReaderKeepsWhatTextLacks_data();
    void eonReaderKeepsWhatTextLacks();
};

void TestListCodecs::afListText_data()
{
    QTest::addColumn<QList<AFEntry>>("list");
    QTest::addColumn<QString>("text");
    // An empty list writes as an empty text.
    QTest::newRow("empty list") << QList<AFEntry>{} << "";
    // An entry with marker 6666 is written as a negative number; one with marker 0 is written
    // plain: "958 -1000".
    QTest::newRow("marked entry negative")
        << QList<AFEntry>{af(958), af(1000, 6666)} << "958 -1000";
    // A marker of 1 is written as a plain positive number, like a marker of 0.
    QTest::newRow("other markers stay positive") << QList<AFEntry>{af(958, 1)} << "958";
}

void TestListCodecs::afListText()
{
    QFETCH(QList<AFEntry>, list);
    QFETCH(QString, text);
    QCOMPARE(pairsToText(list), text);
    // The reverse read is checked only where it can give the same list. A marker of 1 writes like
    // a marker of 0 and reads back as 0, and empty text has no first entry.
    if (!text.isEmpty() && list.first().marker != 1)
        QCOMPARE(afListFromText(text), list);
}

void TestListCodecs::afListReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<AFEntry>>("list");
    // With 958 and 1025 in the regional list, those two read with regional 1. "-1000" reads as
    // 1000 with marker 6666 and regional 0. The double blank gives no entry.
    QTest::newRow("regional flag from the regional list")
        << "958 -1000  1025" << QList<AFEntry>{af(958, 0, 1), af(1000, 6666), af(1025, 0, 1)};
    // "abc", "9x9" and the eleven-digit number do not read as frequencies and give no entry; only
    // 958 is left, regional as it is in the list.
    QTest::newRow("junk fields skipped")
        << "abc 958 9x9 99999999999" << QList<AFEntry>{af(958, 0, 1)};
    QTest::newRow("blank text") << "   " << QList<AFEntry>{};
    // Negating -2147483648 would overflow a 32-bit int. The reader gives the largest int,
    // 2147483647, marked 6666, instead.
    QTest::newRow("most negative number does not overflow")
        << "-2147483648" << QList<AFEntry>{af(2147483647, 6666)};
}

void TestListCodecs::afListReader()
{
    QFETCH(QString, text);
    QFETCH(QList<AFEntry>, list);
    // 958 and 1025 make up the regional list every row is read against.
    QCOMPARE(afListFromText(text, {958, 1025}), list);
}

void TestListCodecs::afListKeepingHeld_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("held");
    // Fields that read as frequencies hold no text: each gets an empty held text.
    QTest::newRow("every field sent") << "958 -1000 1025" << QStringList{"", "", ""};
    // "95.8" and "abc" are no frequency; each becomes a held entry at its own place, between the
    // entries that read.
    QTest::newRow("fields that are no frequency kept in place")
        << "95.8 958 abc" << QStringList{"95.8", "", "abc"};
    // 1200 reads as a number, yet it is kept as held text because it lies outside the bands the
    // schema's rds.afs entry gives.
    QTest::newRow("a frequency outside the bands kept") << "1200 958" << QStringList{"1200", ""};
    // Blank text gives no entries at all, held or not.
    QTest::newRow("blank text") << "  " << QStringList{};
}

// The list as the file gives it: a field the encoder cannot send keeps its
// text and its place, and the list writes back as it was read.
void TestListCodecs::afListKeepingHeld()
{
    QFETCH(QString, text);
    QFETCH(QStringList, held);
    // The schema entry for rds.afs gives the ranges the reader checks against; 958 is the only
    // regional frequency.
    const QList<AFEntry> list =
        ::afListKeepingHeld(text, ParameterSchema::info(QStringLiteral("rds.afs")), {958});
    QStringList heldTexts;
    for (const AFEntry& entry : list) {
        heldTexts.append(entry.heldText);
        // held() must agree with whether the held text is empty, and a held entry carries
        // frequency 0.
        QCOMPARE(entry.held(), !entry.heldText.isEmpty());
        if (entry.held())
            QCOMPARE(entry.freq, 0);
    }
    QCOMPARE(heldTexts, held);
    // simplified() squeezes runs of blanks, so the list written back must match the text read with
    // single blanks between fields.
    QCOMPARE(pairsToText(list), text.simplified());
}

// A held text is shared between copies of a row: a change to one copy
// (an edit on the page, which sends the row anew) never reaches another.
void TestListCodecs::heldTextIsTheRowsOwn()
{
    // A row whose held text is set counts as held, and its copy compares equal to it.
    EON row;
    row.heldText = QStringLiteral("0 zzzz 5 1 0 0");
    EON copy = row;
    QVERIFY(copy.held());
    QCOMPARE(copy, row);

    // Clearing the copy's text must leave the original's text as it was, and the rows are then
    // unequal.
    copy.heldText.clear();
    QVERIFY(!copy.held());
    QCOMPARE(row.heldText.text(), QStringLiteral("0 zzzz 5 1 0 0"));
    QVERIFY(!(copy == row));

    // Rows compare by their held text too: one differing character makes them unequal, and the
    // same text makes them equal again.
    copy.heldText = QStringLiteral("0 zzzz 5 1 0 1");
    QVERIFY(!(copy == row));
    copy.heldText = QStringLiteral("0 zzzz 5 1 0 0");
    QCOMPARE(copy, row);

    // An empty text holds nothing: the row reads whole.
    copy.heldText = QString();
    QVERIFY(!copy.held());
    // With an empty held text the copy compares equal to a default EON.
    QCOMPARE(copy, EON());
}

void TestListCodecs::groupRateRoundTrip()
{
    const GroupRate original = rate(1, 60, -3, 0, 685);
    // Flag and four rates as plain decimal numbers, negative rates with their sign: "1 60 -3 0
    // 685".
    QCOMPARE(fiveFieldsToText(original), QStringLiteral("1 60 -3 0 685"));
    GroupRate back;
    ::parseFiveInts(back, fiveFieldsToText(original));
    QCOMPARE(back, original);
}

void TestListCodecs::parseFiveInts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<GroupRate>("expected");
    // Two fields set the flag and rate[0] to 1 and 20. rate[1] to rate[3] keep the 8, 9 and 10 of
    // the start value.
    QTest::newRow("two fields leave the rest") << "1 20" << rate(1, 20, 8, 9, 10);
    // "1  5" has an empty second field: rate[0] reads 0 and rate[1] reads 5.
    QTest::newRow("empty field reads 0") << "1  5" << rate(1, 0, 5, 9, 10);
    // -4 is not zero, so the flag reads 1.
    QTest::newRow("flag is any non-zero number") << "-4 1 2 3 4" << rate(1, 1, 2, 3, 4);
    // Fields that are no number read 0: the flag, rate[0] and rate[2]. "3" and "4" give rate[1]
    // and rate[3], and the sixth field "99" is ignored.
    QTest::newRow("junk reads 0") << "x y 3 z 4 99" << rate(0, 0, 3, 0, 4);
    // An empty text sets the flag to 0 and leaves all four rates as they were.
    QTest::newRow("empty text clears the flag only") << "" << rate(0, 7, 8, 9, 10);
}

void TestListCodecs::parseFiveInts()
{
    QFETCH(QString, text);
    QFETCH(GroupRate, expected);
    // The start value differs from every expected value the reader might give by default, so
    // fields the text leaves alone can be told apart.
    GroupRate value = rate(1, 7, 8, 9, 10);
    ::parseFiveInts(value, text);
    QCOMPARE(value, expected);
}

void TestListCodecs::odaRowRoundTrip()
{
    ODARow row;
    row.data = {0xd311, 0x3410, 0xabcd, 0x4bd7};
    row.check = {0x3ff, 0x400, 0, 0xffff};
    row.rate = {60, -2, 0, 1};
    row.active = 1;
    // Data and check words are written in hex without leading zeros, the rates and the active flag
    // in decimal. 0x3ff gives "3ff" while 60 gives "60".
    QCOMPARE(wordsToHex(row), QStringLiteral("d311 3410 abcd 4bd7 3ff 400 0 ffff 60 -2 0 1 1"));
    ODARow back;
    ::parseThirteenWords(back, wordsToHex(row));
    QCOMPARE(back, row);
}

void TestListCodecs::parseThirteenWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ODARow>("expected");
    ODARow start;
    start.data = {1, 2, 3, 4};
    start.check = {5, 6, 7, 8};
    start.rate = {9, 10, 11, 12};
    start.active = 1;

    ODARow partial = start;
    partial.data[0] = 0xffff;
    partial.data[1] = 0;
    // "1ffff" is read as hex and cut to its low 16 bits, ffff. "zz" reads 0. The ten words the
    // text lacks keep their start values.
    QTest::newRow("short text keeps the rest, low 16 bits kept") << "1ffff zz" << partial;

    ODARow junk = start;
    junk.data = {0, 0, 0, 0};
    junk.check = {0, 0, 0, 0};
    junk.rate = {0, 0, 0, 0};
    junk.active = 0;
    // Thirteen fields: four data, four check, four rates, then the active flag "0". The
    // eleven-digit hex field reads 0, where the five-digit "1ffff" above kept its low 16 bits. The
    // two fields past the thirteenth are ignored.
    QTest::newRow("junk fields read 0")
        << "q q q q 123456789ab q q q q q q q 0 extra fields" << junk;
}

void TestListCodecs::parseThirteenWords()
{
    QFETCH(QString, text);
    QFETCH(ODARow, expected);
    ODARow row;
    // Same start as the data rows, so the fields a text lacks keep values the expected rows can
    // name.
    row.data = {1, 2, 3, 4};
    row.check = {5, 6, 7, 8};
    row.rate = {9, 10, 11, 12};
    row.active = 1;
    ::parseThirteenWords(row, text);
    QCOMPARE(row, expected);
}

void TestListCodecs::eonRoundTrip()
{
    EON entry;
    entry.channel = 5;
    entry.pi = 0xd312;
    entry.pty = 10;
    entry.tp = 1;
    entry.ta = 0;
    entry.link = 0xabc;
    // Channel, pty, tp and ta are decimal; pi and link are hex: "5 d312 10 1 0 abc".
    QCOMPARE(eonToText(entry), QStringLiteral("5 d312 10 1 0 abc"));
    EON back;
    // Reading the written text back must give every field of the entry.
    eonFromText(back, eonToText(entry));
    QCOMPARE(back, entry);
}

void TestListCodecs::eonReaderKeepsWhatTextLacks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EON>("expected");
    EON start;
    start.channel = 1;
    start.pi = 2;
    start.pty = 3;
    start.tp = 1;
    start.ta = 1;
    start.link = 6;

    EON two = start;
    two.channel = 7;
    two.pi = 0xcafe;
    // Two fields set channel 7 and pi 0xcafe. pty, tp, ta and link keep the start values.
    QTest::newRow("two fields") << "7 cafe" << two;

    EON wide = start;
    // 300 does not fit in eight bits; its low eight bits are 300 - 256 = 44, 0x2c.
    wide.channel = 0x2c; // 300 cut to eight bits
    wide.pi = 0x2345;
    wide.pty = 0;
    // "12345" read as hex is cut to its low 16 bits, 0x2345. "x" sets pty to 0, and the last three
    // fields keep the start values.
    QTest::newRow("cut to the field widths") << "300 12345 x" << wide;
}

void TestListCodecs::eonReaderKeepsWhatTextLacks()
{
    QFETCH(QString, text);
    QFETCH(EON, expected);
    EON entry;
    // The start value matches the one the data rows build on.
    entry.channel = 1;
    entry.pi = 2;
    entry.pty = 3;
    entry.tp = 1;
    entry.ta = 1;
    entry.link = 6;
    eonFromText(entry, text);
    QCOMPARE(entry, expected);
}

// Runs the class without creating a GUI application.
QTEST_GUILESS_MAIN(TestListCodecs)
#include "tst_listcodecs.moc"
