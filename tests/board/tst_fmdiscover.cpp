// Discovery and network configuration by broadcast, aimed at the board
// emulator on 127.0.0.1 so that nothing leaves the host.
#include "BoardEmulator.h"
#include "board/FMDiscover.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Upper bound for each QTRY wait; the wait ends as soon as its condition holds, so the full time
// is spent only when a check fails.
constexpr int kWaitMs = 30000;

} // namespace

class TestFMDiscover : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void discoverReachesEachAddressAndFindsTheBoard();
    void discoverTwiceSendsOnePass();
    void answerSizes_data();
    void answerSizes();
    void configurationIsSentAndAcknowledged();
    void broadcastAddressesDropLoopbackNullAndRepeats();
    void linkLocalGetsNoDiscover();
    void addressTexts();

private:
    std::unique_ptr<BoardEmulator> board;
    std::unique_ptr<FMDiscover> discover;
};

void TestFMDiscover::init()
{
    // Each test gets a fresh emulator and discoverer, so counts of received datagrams and signal
    // spies start from zero.
    board = std::make_unique<BoardEmulator>();
    QVERIFY(board->start());
    board->setMac({0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C});
    board->setAnnouncedAddress(0xC0A80114, 21000);
    // The second argument is the emulator's port, read only after start() succeeded.
    discover = std::make_unique<FMDiscover>(0, board->port());
    // With a single broadcast address, one discovery pass sends exactly one request, which the
    // tests count.
    discover->setBroadcastAddresses({QHostAddress(QHostAddress::LocalHost)});
}

void TestFMDiscover::cleanup()
{
    // Torn down in reverse order of creation, the discoverer before the emulator it sends to.
    discover.reset();
    board.reset();
}

void TestFMDiscover::discoverReachesEachAddressAndFindsTheBoard()
{
    QSignalSpy found(discover.get(), &FMDiscover::found);
    discover->discover();
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, kWaitMs);
    const auto requests = board->receivedOfType(BoardEmulator::Discover);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().bytes.toHex(' '), QByteArray("00 50 7f 00 00 01"));

    const BoardIP address = found.first().first().value<BoardIP>();
    QCOMPARE(address.ipv4, 0xC0A80114u);
    QCOMPARE(address.port, quint16(21000));
    // The last two MAC bytes set in init: 0x01 * 256 + 0x2C = 300.
    QCOMPARE(address.boxNumber(), 300);
    // A found answer does not end discovery; only halt() does.
    QVERIFY(discover->isDiscovering());
    discover->halt();
    QVERIFY(!discover->isDiscovering());
}

void TestFMDiscover::discoverTwiceSendsOnePass()
{
    QSignalSpy found(discover.get(), &FMDiscover::found);
    discover->discover();
    discover->discover();
    // The timer's next pass is not the second call's; stopped here, a slow
    // machine cannot let it run before the count.
    discover->halt();
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, kWaitMs);
    // Both calls have sent what they send: a second pass, if there were
    // one, has arrived once the emulator read everything sent until now.
    QVERIFY(board->readAllSent(kWaitMs));
    QCOMPARE(board->countOfType(BoardEmulator::Discover), 1);
    QCOMPARE(found.size(), 1);
}

void TestFMDiscover::answerSizes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("reported");
    // Type 00 51, then 6 MAC bytes, 4 IPv4 bytes and 2 port bytes make 12 bytes after the type;
    // only that size is reported.
    QTest::newRow("11 bytes after the type")
        << QByteArray::fromHex("0051 0050c2aa012c c0a80114 52") << false;
    QTest::newRow("13 bytes after the type")
        << QByteArray::fromHex("0051 0050c2aa012c c0a80114 520800") << false;
    QTest::newRow("only the type") << QByteArray::fromHex("0051") << false;
    QTest::newRow("a single byte") << QByteArray::fromHex("00") << false;
    QTest::newRow("12 bytes with port 0")
        << QByteArray::fromHex("0051 0050c2aa012c c0a80114 0000") << true;
}

void TestFMDiscover::answerSizes()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, reported);
    // The emulator stays silent, so the only answers are the ones this test sends.
    board->setAnswerDiscovery(false);
    QSignalSpy found(discover.get(), &FMDiscover::found);
    discover->sendDiscover();
    QTRY_COMPARE_WITH_TIMEOUT(board->countOfType(BoardEmulator::Discover), 1, kWaitMs);
    // Only answers longer than the type are logged, with the size counted after the type, for
    // example 13 for a 15-byte answer.
    if (answer.size() > 2 && !reported)
        QTest::ignoreMessage(
            QtInfoMsg, qPrintable(QStringLiteral("Dis: recv discover response with invalid size %1")
                                      .arg(answer.size() - 2)));
    board->sendToPeer(answer);
    // A valid answer sent after it shows the bad one was read and passed over.
    board->sendToPeer(QByteArray::fromHex("0051 0050c2aa012c 7f000001 0101"));
    // Two signals come only when the bad answer was reported as well: the port-0 row, whose answer
    // arrives first.
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), reported ? 2 : 1, kWaitMs);
    if (reported)
        QCOMPARE(found.first().first().value<BoardIP>().port, quint16(0));
}

void TestFMDiscover::configurationIsSentAndAcknowledged()
{
    QSignalSpy acknowledged(discover.get(), &FMDiscover::configAcknowledged);
    discover->sendConfig({0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C}, 0x0A000105, 21001);
    QTRY_COMPARE_WITH_TIMEOUT(acknowledged.size(), 1, kWaitMs);
    const auto configs = board->receivedOfType(BoardEmulator::NetConfig);
    QCOMPARE(configs.size(), 1);
    QCOMPARE(configs.first().bytes.toHex(' '),
             QByteArray("00 52 00 50 c2 aa 01 2c 0a 00 01 05 52 09"));

    // The board now answers discovery with its new address.
    QSignalSpy found(discover.get(), &FMDiscover::found);
    discover->sendDiscover();
    QTRY_COMPARE_WITH_TIMEOUT(found.size(), 1, kWaitMs);
    QCOMPARE(found.first().first().value<BoardIP>().toString(), QStringLiteral("10.0.1.5 : 21001"));
}

void TestFMDiscover::broadcastAddressesDropLoopbackNullAndRepeats()
{
    // Builds an entry whose only set field is its broadcast address.
    auto entry = [](const char* broadcast) {
        QNetworkAddressEntry e;
        e.setBroadcast(QHostAddress(QLatin1String(broadcast)));
        return e;
    };
    // The list mixes a loopback broadcast, a null entry and a repeat of the first address; the
    // expected result keeps the first occurrence of each remaining address, in input order.
    const QList<QNetworkAddressEntry> entries{entry("192.168.1.255"), entry("127.255.255.255"),
                                              QNetworkAddressEntry(), entry("10.0.255.255"),
                                              entry("192.168.1.255")};
    const QList<QHostAddress> expected{QHostAddress(QStringLiteral("192.168.1.255")),
                                       QHostAddress(QStringLiteral("10.0.255.255"))};
    QCOMPARE(FMDiscover::broadcastAddresses(entries), expected);
}

void TestFMDiscover::linkLocalGetsNoDiscover()
{
    const QHostAddress linkLocal(QStringLiteral("169.254.255.255"));
    const QHostAddress lan(QStringLiteral("192.168.1.255"));
    // The 169.254 link-local broadcast is dropped while the other address keeps its place; a list
    // holding only link-local yields no targets.
    QCOMPARE(FMDiscover::discoverTargets({linkLocal, lan}), QList<QHostAddress>{lan});
    QVERIFY(FMDiscover::discoverTargets({linkLocal}).isEmpty());
}

void TestFMDiscover::addressTexts()
{
    BoardIP address;
    address.ipv4 = 0xC0A80114;
    address.port = 21000;
    address.mac = {0x00, 0x50, 0xC2, 0xAA, 0x01, 0x2C};
    // 0xC0A80114 splits into the bytes C0 A8 01 14, which are 192.168.1.20.
    QCOMPARE(address.toString(), QStringLiteral("192.168.1.20 : 21000"));
    QString text;
    QDebug(&text) << address;
    // trimmed() removes the trailing space QDebug appends after each streamed item.
    QCOMPARE(text.trimmed(), QStringLiteral("00:50:C2:AA:01:2C 192.168.1.20 21000"));
    QCOMPARE(address.boxNumber(), 0x012C);
}

QTEST_GUILESS_MAIN(TestFMDiscover)
#include "tst_fmdiscover.moc"
