// The board emulator of the tests, as far as the other tests rely on it:
// a datagram that waited in its socket is stamped with the moment it
// arrived, so the fills drain by arrival and a late status request shows.
#include "BoardEmulator.h"

#include <QTest>
#include <QUdpSocket>

#include <ctime>
#include <poll.h>

namespace {

constexpr int kWaitMs = 30000;
// How far the clock moves on while the request waits unread.
constexpr qint64 kHeldNs = 1000000;

qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Whether a datagram waits in the socket, without reading it.
bool waitReadable(int descriptor)
{
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, kWaitMs) == 1 && (watched.revents & POLLIN);
}

} // namespace

class TestBoardEmulator : public QObject
{
    Q_OBJECT

private slots:
    void datagramCarriesItsArrival();
};

// A status request sent while the emulator's thread does not read: it
// waits in the socket until the thread has seen the clock move on by
// kHeldNs from the moment the request was known to be there. Its waiting
// time then spans at least that step and at most the whole time from
// sending to reading: it arrived before it was read.
void TestBoardEmulator::datagramCarriesItsArrival()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    const auto* socket = emulator.findChild<QUdpSocket*>();
    QVERIFY(socket);
    qint64 waitedNs = -2;
    connect(&emulator, &BoardEmulator::datagramReceived, this,
            [&](const BoardEmulator::Datagram& datagram) { waitedNs = datagram.waitedNs; });
    QUdpSocket client;
    const qint64 sentNs = realtimeNs();
    QCOMPARE(client.writeDatagram(QByteArray::fromHex("0020"), emulator.address(), emulator.port()),
             2);
    QVERIFY(waitReadable(int(socket->socketDescriptor())));
    const qint64 thereNs = realtimeNs();
    qint64 readFromNs = thereNs;
    while (readFromNs - thereNs < kHeldNs)
        readFromNs = realtimeNs();
    QTRY_VERIFY_WITH_TIMEOUT(waitedNs != -2, kWaitMs);
    const qint64 readByNs = realtimeNs();
    QVERIFY2(
        waitedNs >= readFromNs - thereNs,
        qPrintable(
            QStringLiteral("waited %1 ns, held %2 ns").arg(waitedNs).arg(readFromNs - thereNs)));
    QVERIFY(waitedNs <= readByNs - sentNs);
}

QTEST_GUILESS_MAIN(TestBoardEmulator)
#include "tst_boardemulator.moc"
