// The text form under which the application ini keeps a board: whatever a
// user or an older version left there reads as some address, never as a
// crash or a wrapped-around number.
#include "board/BoardIP.h"
#include "board/BoardInfo.h"
#include "board/LocalNetworks.h"

#include <QNetworkInterface>
#include <QTest>

namespace {

constexpr quint32 k192_168_1_20 = 0xC0A80114;

// Builds one fake interface entry; without a broadcast argument the entry keeps no broadcast, so
// any broadcast the rows expect for it must be worked out from ip and prefix.
QNetworkAddressEntry network(const char* ip, int prefix, const char* broadcast = nullptr)
{
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(QLatin1String(ip)));
    entry.setPrefixLength(prefix);
    if (broadcast)
        entry.setBroadcast(QHostAddress(QLatin1String(broadcast)));
    return entry;
}

// Text that QHostAddress cannot read as IPv4 gives 0 here, which namesOneBoard treats as naming
// nobody.
quint32 ipv4Of(const QString& text)
{
    return QHostAddress(text).toIPv4Address();
}

// Spreads the low 48 bits of mac48 over mac[0..5], most significant byte first: 0x112233445566
// gives mac[0] = 0x11 and mac[5] = 0x66; any bits above 48 are never shifted in.
BoardIP address(quint64 mac48, quint32 ipv4, quint16 port)
{
    BoardIP result;
    for (int i = 0; i < 6; ++i)
        result.mac[i] = quint8(mac48 >> (8 * (5 - i)));
    result.ipv4 = ipv4;
    result.port = port;
    return result;
}

} // namespace

// Readable failures: the whole address, not "<unknown>".
char* toString(const BoardIP& board)
{
    // QCOMPARE calls this overload when two BoardIP values differ; QTest::toString hands back a
    // heap string that the test framework frees.
    return QTest::toString(QStringLiteral("mac %1 ipv4 %2 port %3")
                               .arg(board.macText())
                               .arg(board.ipv4)
                               .arg(board.port));
}

class TestBoardIP : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fromText_data();
    void fromText();
    void textRoundTrip_data();
    void textRoundTrip();
    void serialText_data();
    void serialText();
    void addressesOfOneBoard_data();
    void addressesOfOneBoard();
    void localBroadcastNamesNoBoard_data();
    void localBroadcastNamesNoBoard();
    void hostsOwnBroadcastsNameNoBoard();
};

// Drops the lister a test installed, so the next test, hostsOwnBroadcastsNameNoBoard above all,
// does not see fake networks.
void TestBoardIP::cleanup()
{
    LocalNetworks::TestSeam::setLister({});
}

void TestBoardIP::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<BoardIP>("start");
    QTest::addColumn<BoardIP>("expected");

    const BoardIP zero;
    // A non-zero start shows which fields fromText overwrites and which it keeps.
    const BoardIP stored = address(0x0A0B0C0D0E0F, 0x7F000001, 4711);

    // 258 is 0x0102, so it lands in the last two MAC bytes.
    QTest::newRow("as written") << "258 3232235796 21000" << zero
                                << address(0x0102, k192_168_1_20, 21000);
    // An out-of-range port becomes 0, not 70000 wrapped to 4464.
    QTest::newRow("port 70000 reads as 0")
        << "258 3232235796 70000" << zero << address(0x0102, k192_168_1_20, 0);
    QTest::newRow("port 65535 is the largest") << "1 2 65535" << zero << address(1, 2, 65535);
    QTest::newRow("port 65536 reads as 0") << "1 2 65536" << zero << address(1, 2, 0);
    QTest::newRow("address 2^32 reads as 0") << "1 4294967296 5" << zero << address(1, 0, 5);
    QTest::newRow("address 2^32-1 is the largest")
        << "1 4294967295 5" << zero << address(1, 0xFFFFFFFF, 5);
    QTest::newRow("piece 1 as a 48-bit MAC, most significant byte first")
        << "18838586676582 1 2" << zero << address(0x112233445566, 1, 2);
    QTest::newRow("MAC keeps only the low 48 bits")
        << "18446744073709551615 1 2" << zero << address(0xFFFFFFFFFFFF, 1, 2);
    QTest::newRow("beyond 64 bits reads as 0")
        << "18446744073709551616 1 2" << zero << address(0, 1, 2);
    // Splitting on single blanks gives three pieces here, an empty one at each end, so port and
    // MAC are overwritten with 0 rather than kept from start.
    QTest::newRow("empty pieces read as 0, not as missing")
        << " 3232235796 " << stored << address(0, k192_168_1_20, 0);
    QTest::newRow("two blanks make an empty middle piece")
        << "258  21000" << stored << address(0x0102, 0, 21000);
    // Empty text is still one (empty) piece, so only the first field is cleared.
    QTest::newRow("empty text clears only the MAC") << "" << stored << address(0, 0x7F000001, 4711);
    QTest::newRow("missing pieces keep the start address")
        << "7" << stored << address(7, 0x7F000001, 4711);
    QTest::newRow("pieces beyond the third are ignored") << "1 2 3 4" << zero << address(1, 2, 3);
    QTest::newRow("non-numeric pieces read as 0")
        << "x 192.168.1.20 0x10" << stored << address(0, 0, 0);
    QTest::newRow("signs read as 0") << "+5 -1 +80" << stored << address(0, 0, 0);
    // "5\t6" is one non-numeric first piece, so the MAC reads as 0 while 7 and 8 fill the other
    // two fields.
    QTest::newRow("a tab is not a separator") << "5\t6 7 8" << zero << address(0, 7, 8);
}

void TestBoardIP::fromText()
{
    QFETCH(QString, text);
    QFETCH(BoardIP, start);
    QFETCH(BoardIP, expected);
    // Pieces the text lacks keep their value from start.
    QCOMPARE(BoardIP::fromText(text, start), expected);
}

void TestBoardIP::textRoundTrip_data()
{
    QTest::addColumn<BoardIP>("board");
    QTest::addColumn<QString>("text");

    // Only the low 16 bits of the MAC are written: 0x0002030A0102 is written as 258.
    QTest::newRow("board 258") << address(0x0002030A0102, k192_168_1_20, 21000)
                               << "258 3232235796 21000";
    QTest::newRow("entered by hand, no MAC") << address(0, 0x7F000001, 1) << "0 2130706433 1";
    // An all-ones MAC is written as 65535, its low 16 bits.
    QTest::newRow("largest values")
        << address(0xFFFFFFFFFFFF, 0xFFFFFFFF, 65535) << "65535 4294967295 65535";
}

// Written and read back, a board keeps address and port; of the MAC only
// the box number survives, as the label on the board shows it.
void TestBoardIP::textRoundTrip()
{
    QFETCH(BoardIP, board);
    QFETCH(QString, text);

    QCOMPARE(board.toText(), text);
    const BoardIP back = BoardIP::fromText(board.toText());
    QCOMPARE(back.ipv4, board.ipv4);
    QCOMPARE(back.port, board.port);
    QCOMPARE(back.boxNumber(), board.boxNumber());
    // Read back, only the last two MAC bytes can be non-zero.
    QCOMPARE(back.mac[0] | back.mac[1] | back.mac[2] | back.mac[3], 0);
}

void TestBoardIP::serialText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("unknown") << 0 << "#???";
    // Numbers are zero-filled to three digits; wider numbers are printed in full.
    QTest::newRow("one digit zero-filled") << 7 << "#007";
    QTest::newRow("three digits") << 258 << "#258";
    QTest::newRow("more digits are kept") << 65535 << "#65535";
}

void TestBoardIP::serialText()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    BoardInfo info;
    info.number = quint16(number);
    QCOMPARE(info.serialText(), text);
}

void TestBoardIP::addressesOfOneBoard_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<bool>("oneBoard");
    QTest::newRow("0.0.0.0 names nobody") << 0x00000000u << false;
    QTest::newRow("0.0.0.1") << 0x00000001u << true;
    QTest::newRow("127.0.0.1") << 0x7F000001u << true;
    QTest::newRow("192.168.1.10") << 0xC0A8010Au << true;
    QTest::newRow("223.255.255.255, below multicast") << 0xDFFFFFFFu << true;
    QTest::newRow("224.0.0.0, first multicast group") << 0xE0000000u << false;
    QTest::newRow("224.0.0.1, all hosts") << 0xE0000001u << false;
    QTest::newRow("239.255.255.255, last multicast group") << 0xEFFFFFFFu << false;
    QTest::newRow("240.0.0.0, first reserved") << 0xF0000000u << false;
    QTest::newRow("240.0.0.1, reserved") << 0xF0000001u << false;
    QTest::newRow("255.255.255.254, reserved") << 0xFFFFFFFEu << false;
    QTest::newRow("255.255.255.255 names everybody") << 0xFFFFFFFFu << false;
}

void TestBoardIP::addressesOfOneBoard()
{
    QFETCH(quint32, address);
    QFETCH(bool, oneBoard);
    // Whatever networks this host is on.
    LocalNetworks::TestSeam::setLister([] { return QList<QNetworkAddressEntry>(); });
    // The empty lister keeps this host's real networks from turning a row's address into a local
    // broadcast.
    QCOMPARE(BoardIP::namesOneBoard(address), oneBoard);
}

void TestBoardIP::localBroadcastNamesNoBoard_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("oneBoard");
    QTest::newRow("broadcast of a local /24") << "10.99.0.255" << false;
    QTest::newRow("a host of a local /24") << "10.99.0.254" << true;
    QTest::newRow("the same end of a network not local") << "10.98.0.255" << true;
    QTest::newRow("broadcast of a /20 its interface does not name") << "192.168.31.255" << false;
    QTest::newRow("inside a /20, not its end") << "192.168.16.255" << true;
    // The broadcast an interface reports is refused even when it is not the network's last
    // address.
    QTest::newRow("a broadcast named otherwise") << "172.20.9.9" << false;
    // A /31 has no broadcast, so both of its addresses are hosts.
    QTest::newRow("the upper host of a /31") << "172.16.5.1" << true;
    QTest::newRow("the address of a /32") << "10.7.7.7" << true;
}

// A local network's broadcast address reaches every host on it: no board
// to ask for its state on every tick.
void TestBoardIP::localBroadcastNamesNoBoard()
{
    QFETCH(QString, address);
    QFETCH(bool, oneBoard);
    LocalNetworks::TestSeam::setLister([] {
        // The fe80::1 entry is IPv6; the rows expect it to change none of the answers.
        return QList<QNetworkAddressEntry>{network("10.99.0.1", 24, "10.99.0.255"),
                                           network("192.168.16.7", 20),
                                           network("172.20.0.3", 16, "172.20.9.9"),
                                           network("172.16.5.0", 31),
                                           network("10.7.7.7", 32),
                                           network("fe80::1", 64)};
    });
    QCOMPARE(BoardIP::namesOneBoard(ipv4Of(address)), oneBoard);
}

// The system's own list: every IPv4 network of this host wider than /31,
// the loopback's 127.0.0.0/8 at least, has its broadcast refused.
void TestBoardIP::hostsOwnBroadcastsNameNoBoard()
{
    QStringList broadcasts;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            bool isIpv4 = false;
            const quint32 ip = entry.ip().toIPv4Address(&isIpv4);
            if (isIpv4 && entry.prefixLength() >= 1 && entry.prefixLength() < 31)
                broadcasts.append(
                    QHostAddress(ip | (~quint32(0) >> entry.prefixLength())).toString());
        }
    }
    // Skipped rather than passed when there is nothing to check.
    if (broadcasts.isEmpty())
        QSKIP("this host has no IPv4 network with a broadcast address");
    for (const QString& broadcast : std::as_const(broadcasts))
        QVERIFY2(!BoardIP::namesOneBoard(ipv4Of(broadcast)), qPrintable(broadcast));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBoardIP)
#include "tst_boardip.moc"
