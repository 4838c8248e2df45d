// The PCM a board thread's engines send, against the room the board's
// buffers have, on a clock the test moves: status replies that come late,
// after the next request, and out of order never make an engine send more
// than fits.
#include "BoardFixture.h"
#include "board/FMProgram.h"

#include <QTest>

namespace {

constexpr int kWaitMs = 60000;
// Fill ticks in a row that sent nothing: the engines wait for the clock.
constexpr int kIdleTicks = 50;

// Every slot plays a sine tone; no RDS.
QByteArray sineChannels()
{
    QByteArray text = "[audio.1]\nused=1\ntype=0\n";
    for (int n = 1; n <= FMBoard::kSlots; ++n)
        text += "[channel." + QByteArray::number(n) + "]\nused=1\nidaudio=1\n";
    return text;
}

// Waits until the engines have sent all they will before the clock moves.
bool waitUntilIdle(BoardFixture& f)
{
    qint64 bytes = -1;
    qint64 since = 0;
    return QTest::qWaitFor(
        [&] {
            const FillTickStats::Snapshot s = f.board->fillStats();
            if (s.bytes != bytes) {
                bytes = s.bytes;
                since = s.ticks;
                return false;
            }
            return s.ticks - since >= kIdleTicks;
        },
        kWaitMs);
}

bool waitForStatusRequests(BoardFixture& f, int count)
{
    return QTest::qWaitFor(
        [&] { return f.emulator->countOfType(BoardEmulator::StatusRequest) >= count; }, kWaitMs);
}

qint64 framesDropped(BoardFixture& f)
{
    qint64 dropped = 0;
    for (int slot = 0; slot < FMBoard::kSlots; ++slot)
        dropped += f.emulator->slot(slot).pcmFramesDropped;
    return dropped;
}

} // namespace

class TestStreamFill : public QObject
{
    Q_OBJECT

private slots:
    void lateStatusRepliesNeverOverfill_data();
    void lateStatusRepliesNeverOverfill();
};

void TestStreamFill::lateStatusRepliesNeverOverfill_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::newRow("in order") << false;
    QTest::newRow("out of order") << true;
}

// The board answers the first request only when it stood empty and is
// still refilled; its reply is kept back while the engines fill it up and
// the board then plays longer than a request waits, so a second request
// goes out. Both replies come at last. The first stated a fill far below
// what the board holds when it comes: counted from the second request, it
// would let every engine send the whole buffer again.
void TestStreamFill::lateStatusRepliesNeverOverfill()
{
    QFETCH(bool, reversed);
    constexpr int kCapacity = 65535;
    BoardFixture f;
    f.emulator->setLogPcm(false);
    f.emulator->setCapacities(kCapacity, 1024);
    f.emulator->setHoldStatusReplies(true);
    f.startBoard(f.project(sineChannels()));
    f.driveClock();
    QVERIFY(f.bringOnline());

    // Until the board has told its fill nothing goes out.
    QVERIFY(waitForStatusRequests(f, 1));
    QVERIFY(waitUntilIdle(f));
    f.emulator->releaseStatusReplies();
    // The next request finds the buffers filling: 24 of them take more
    // than a thousand fill ticks.
    QVERIFY(waitForStatusRequests(f, 2));
    QCOMPARE(f.emulator->heldStatusReplies(), 1);
    QVERIFY(waitUntilIdle(f));

    f.advance(SlotFill::kRequestLifeMs + 1);
    QVERIFY(waitForStatusRequests(f, 3));
    QVERIFY(waitUntilIdle(f));
    QCOMPARE(f.emulator->heldStatusReplies(), 2);
    // The engines go by these two replies alone until they have sent what
    // they will.
    f.emulator->releaseStatusReplies(reversed);
    QVERIFY(waitUntilIdle(f));
    QCOMPARE(framesDropped(f), 0);
    f.emulator->setHoldStatusReplies(false);
    f.emulator->releaseStatusReplies();

    // The replies that follow let the engines fill the board up again.
    for (int step = 0; step < 10; ++step) {
        f.advance(100);
        const int requests = f.emulator->countOfType(BoardEmulator::StatusRequest);
        QVERIFY(waitForStatusRequests(f, requests + 2));
        QVERIFY(waitUntilIdle(f));
    }
    QCOMPARE(framesDropped(f), 0);
    QCOMPARE(f.emulator->totalOverflows(), 0);
    for (int slot = 0; slot < FMBoard::kSlots; ++slot) {
        QVERIFY2(
            f.emulator->slot(slot).pcmFill >= kCapacity - 2 * FMProgram::kFramesPerDatagram - 2,
            qPrintable(
                QStringLiteral("slot %1 holds %2").arg(slot).arg(f.emulator->slot(slot).pcmFill)));
    }
}

QTEST_GUILESS_MAIN(TestStreamFill)
#include "tst_streamfill.moc"
