// The serial configuration protocol's words and lines, without a port.
#include "connect/BoardConfigLines.h"

#include <QTest>

// Each slot checks one static helper of BoardConfigLines by its returned text or bytes, so no
// serial port or dialog is needed.
class TestBoardConfigLines : public QObject
{
    Q_OBJECT

private slots:
    void pllWords_data();
    void pllWords();
    void pllReplies_data();
    void pllReplies();
    void writeSequence_data();
    void writeSequence();
    void valuesNotGivenAreNotWritten_data();
    void valuesNotGivenAreNotWritten();
    void registerTexts();
};

// The table pins the offset scale: 32767 steps span 65915 Hz, a step of a little over 2 Hz, and it
// expects rounding to the nearest step, so 1 Hz (about 0.497 of a step) gives 0000 and 2 Hz (about
// 0.994) gives 0001.
void TestBoardConfigLines::pllWords_data()
{
    QTest::addColumn<int>("hz");
    QTest::addColumn<QString>("word");
    QTest::newRow("0 Hz") << 0 << "0000";
    QTest::newRow("100 Hz is 50 steps") << 100 << "0032";
    // Negative offsets are 16-bit two's complement: -100 Hz is -50 steps, and 0x10000 - 50 =
    // 0xFFCE.
    QTest::newRow("-100 Hz in two's complement") << -100 << "FFCE";
    QTest::newRow("1 Hz is under half a step") << 1 << "0000";
    QTest::newRow("2 Hz is nearly one step") << 2 << "0001";
    QTest::newRow("-2 Hz is nearly minus one step") << -2 << "FFFF";
    QTest::newRow("highest offset") << 65915 << "7FFF";
    // -65915 Hz is -32767 steps, 0x8001; 0x8000 is never produced from this range.
    QTest::newRow("lowest offset") << -65915 << "8001";
}

void TestBoardConfigLines::pllWords()
{
    QFETCH(int, hz);
    QFETCH(QString, word);
    QCOMPARE(BoardConfigLines::pllWord(hz), word);
}

// Replies are hex text turned into a word by word(); upper and lower case both parse, and text
// with no hex number reads as 0 Hz.
void TestBoardConfigLines::pllReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("hz");
    QTest::newRow("0032 reads back as 100 Hz") << QByteArray("0032") << 100;
    QTest::newRow("FFCE reads back as -100 Hz") << QByteArray("FFCE") << -100;
    QTest::newRow("lower case hex") << QByteArray("ffce") << -100;
    // 0x8000 is -32768 steps, one step below the lowest word pllWord writes, so it reads back as
    // -65917 Hz.
    QTest::newRow("8000 is beyond the dialog's range") << QByteArray("8000") << -65917;
    QTest::newRow("7FFF") << QByteArray("7FFF") << 65915;
    QTest::newRow("no number reads as 0") << QByteArray("ERR?") << 0;
}

void TestBoardConfigLines::pllReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, hz);
    QCOMPARE(BoardConfigLines::pllOffset(BoardConfigLines::word(reply)), hz);
}

// Lines are "W", a two-digit register and four hex digits. Register 05 holds the first two octets
// (C0A8 is 192.168), 06 the last two (010A is 1.10), 07 the port (04D2 is 1234), 08 and 09 the two
// offsets, and FF0000 closes the sequence.
void TestBoardConfigLines::writeSequence_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("pll1");
    QTest::addColumn<int>("pll2");
    QTest::addColumn<QByteArrayList>("lines");
    // With the int overload a zero offset is still written as 0000, so every row here ends with
    // these three lines.
    const QByteArrayList tail{"W080000", "W090000", "WFF0000"};
    QTest::newRow("address, port, zero offsets")
        << "192.168.1.10" << 1234 << 0 << 0
        << (QByteArrayList{"W05C0A8", "W06010A", "W0704D2"} + tail);
    QTest::newRow("the example board's offsets")
        << "192.168.1.10" << 1234 << 100 << -100
        << QByteArrayList{"W05C0A8", "W06010A", "W0704D2", "W080032", "W09FFCE", "WFF0000"};
    // An address that does not parse drops both 05 and 06 but leaves the port and offsets in the
    // sequence.
    QTest::newRow("three parts write no address")
        << "10.0.0" << 1234 << 0 << 0 << (QByteArrayList{"W0704D2"} + tail);
    QTest::newRow("an octet above 255 writes no address")
        << "192.168.1.300" << 1234 << 0 << 0 << (QByteArrayList{"W0704D2"} + tail);
    // With 256 as the third octet the second word would be 0x10001, five hex digits, so no address
    // is written; port 80 gives 0050.
    QTest::newRow("a word of five digits is no address")
        << "255.255.256.1" << 80 << 0 << 0 << (QByteArrayList{"W070050"} + tail);
    QTest::newRow("letters write no address")
        << "192.168.1.x" << 1234 << 0 << 0 << (QByteArrayList{"W0704D2"} + tail);
    QTest::newRow("empty parts write no address")
        << "192..1.10" << 1234 << 0 << 0 << (QByteArrayList{"W0704D2"} + tail);
    QTest::newRow("highest address and port")
        << "255.255.255.255" << 65535 << 0 << 0
        << (QByteArrayList{"W05FFFF", "W06FFFF", "W07FFFF"} + tail);
    QTest::newRow("port 0 is not written")
        << "0.0.0.0" << 0 << 0 << 0 << (QByteArrayList{"W050000", "W060000"} + tail);
}

void TestBoardConfigLines::writeSequence()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, pll1);
    QFETCH(int, pll2);
    QFETCH(QByteArrayList, lines);
    QCOMPARE(BoardConfigLines::writeSequence(host, port, pll1, pll2), lines);
}

// The optional overload writes only values that are present. An empty host writes no address, and
// with nothing present even the closing WFF0000 is left out.
void TestBoardConfigLines::valuesNotGivenAreNotWritten_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("portGiven");
    QTest::addColumn<bool>("pll1Given");
    QTest::addColumn<bool>("pll2Given");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::newRow("no offsets") << "10.0.0.5" << true << false << false
                                << QByteArrayList{"W050A00", "W060005", "W0704D2", "WFF0000"};
    QTest::newRow("only the second offset")
        << "" << false << false << true << QByteArrayList{"W09FFCE", "WFF0000"};
    QTest::newRow("nothing given sends nothing, not even WFF0000")
        << "" << false << false << false << QByteArrayList{};
}

void TestBoardConfigLines::valuesNotGivenAreNotWritten()
{
    QFETCH(QString, host);
    QFETCH(bool, portGiven);
    QFETCH(bool, pll1Given);
    QFETCH(bool, pll2Given);
    QFETCH(QByteArrayList, lines);
    // Turns each row's flag into a present value or std::nullopt.
    const auto given = [](bool on, int value) { return on ? std::optional(value) : std::nullopt; };
    QCOMPARE(BoardConfigLines::writeSequence(host, given(portGiven, 1234), given(pll1Given, 100),
                                             given(pll2Given, -100)),
             lines);
}

void TestBoardConfigLines::registerTexts()
{
    // read() pads the register to two digits after "R".
    QCOMPARE(BoardConfigLines::read(0), QByteArray("R00"));
    QCOMPARE(BoardConfigLines::read(9), QByteArray("R09"));
    // macText puts colons between byte pairs and keeps the case of the hex digits it was given.
    QCOMPARE(BoardConfigLines::macText("00123456789a"), QStringLiteral("00:12:34:56:78:9a"));
    // Eight hex digits become a dotted quad: C0 A8 01 0A is 192.168.1.10.
    QCOMPARE(BoardConfigLines::hostText("C0A8010A"), QStringLiteral("192.168.1.10"));
    for (const QByteArray identity : {"5152", "7152", "5634"})
        QVERIFY(BoardConfigLines::knownIdentity(identity));
    // Only these three exact words are accepted, so a trailing blank or an empty reply counts as
    // unknown.
    for (const QByteArray identity : {"1234", "", "5152 "})
        QVERIFY(!BoardConfigLines::knownIdentity(identity));
}

QTEST_GUILESS_MAIN(TestBoardConfigLines)
#include "tst_boardconfiglines.moc"
