// The PCM a board thread's engines send, against the room the board's
// buffers have and against what they play, on a clock the test moves:
// status replies that come late, after the next request, and out of order
// never make an engine send more than fits; slots that start together with
// their first RDS each reach the start level before any runs dry; a board
// thread held up again and again refills its slots before the next hold.
#include "BoardFixture.h"
#include "board/FMProgram.h"
#include "board/FillOrder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>

namespace {

constexpr int kWaitMs = 60000;
// Fill ticks in a row that sent nothing: the engines wait for the clock.
constexpr int kIdleTicks = 50;

// Every slot plays a sine tone, with the channel text given.
QByteArray sineChannels(const QByteArray& channel = {})
{
    QByteArray text = "[audio.1]\nused=1\ntype=0\n";
    for (int n = 1; n <= FMBoard::kSlots; ++n)
        text += "[channel." + QByteArray::number(n) + "]\nused=1\nidaudio=1\n" + channel;
    return text;
}

// PS, RadioText and a filler on all four streams: the largest first fill.
const QByteArray kRdsSource = "[rds.1]\nused=1\nps=TESTPS\nrta=Hello\npi=d311\nmode=15\n"
                              "0=-1\n2=60\n";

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

// Lets the emulator take each datagram as it comes, so the board thread
// that waits for it goes on at once (QTest::qWaitFor sleeps between looks).
bool runUntilTick(FMBoard* board, qint64 tick)
{
    QTimer wake;
    wake.start(5);
    QDeadlineTimer deadline(kWaitMs * 4);
    while (board->fillCounts().ticks < tick) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// From here on the clock of the board thread and of the board is clockMs(),
// which the test makes count fill ticks, and a tick begins only when the
// emulator has taken what the ticks before it sent (taken counts the
// datagrams it received): what the board plays between two ticks is the
// same whatever the machine's speed. A datagram lost on its way is waited
// for once, for a while: long enough that a busy machine's late emulator is
// never taken for a loss.
void driveByFillTicks(BoardFixture& f, const std::function<qint64()>& clockMs,
                      const std::atomic<qint64>& taken, std::atomic<qint64>& lost)
{
    FMBoard* board = f.board.get();
    f.emulator->setClock([clockMs] { return clockMs() * 1000000; });
    board->setClock([board, &taken, &lost, clockMs] {
        const qint64 sent = board->fillCounts().datagrams;
        for (int wait = 0; taken.load() + lost.load() < sent; ++wait) {
            if (wait == 50000) {
                lost = sent - taken.load();
                break;
            }
            QThread::usleep(100);
        }
        return clockMs();
    });
}

// The datagrams of the fill tick that the emulator takes.
bool isStream(const BoardEmulator::Datagram& d)
{
    return d.type == BoardEmulator::PcmStream || d.type == BoardEmulator::RdsStream ||
           d.type == BoardEmulator::Command;
}

// The emptiest slot of the board, for a failure message.
QString lowestSlot(BoardEmulator& emulator)
{
    int lowest = 0;
    for (int slot = 1; slot < FMBoard::kSlots; ++slot) {
        if (emulator.slot(slot).pcmFill < emulator.slot(lowest).pcmFill)
            lowest = slot;
    }
    return QStringLiteral("slot %1 holds %2 frames, %3 received")
        .arg(lowest)
        .arg(emulator.slot(lowest).pcmFill)
        .arg(emulator.slot(lowest).pcmFrames);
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
    void slotsStartTogetherWithTheirFirstRds_data();
    void slotsStartTogetherWithTheirFirstRds();
    void heldUpThreadRefillsBeforeTheNextHold_data();
    void heldUpThreadRefillsBeforeTheNextHold();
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

void TestStreamFill::slotsStartTogetherWithTheirFirstRds_data()
{
    QTest::addColumn<int>("heldUpAfter"); // fill ticks after the first PCM
    QTest::addColumn<int>("heldUpMs");
    QTest::newRow("every tick on time") << 0 << 0;
    QTest::newRow("5 ms late as the first slots start") << 2 << 5;
    QTest::newRow("5 ms late as more slots start") << 8 << 5;
    QTest::newRow("15 ms late while the last slots start") << 25 << 15;
    QTest::newRow("15 ms late after all started") << 60 << 15;
    QTest::newRow("15 ms late once they play on") << 150 << 15;
}

// Time passes one millisecond per fill tick, as on a board thread that keeps
// its schedule, whatever the machine's speed: the clock of the board thread
// and of the board is the count of fill ticks, and a tick begins only when
// the board has taken what the ticks before it sent. One tick may come late
// by heldUpMs. The project reaches a board that is online and streams
// nothing: all 24 slots start at once, with their programme commands and
// their first RDS on four streams in the same ticks as their first PCM.
// Each slot must reach the start level, and none may run dry meanwhile or
// through the late tick.
void TestStreamFill::slotsStartTogetherWithTheirFirstRds()
{
    QFETCH(int, heldUpAfter);
    QFETCH(int, heldUpMs);
    constexpr int kCapacity = 16384;
    constexpr double kStartFrames = FillOrder::kStartMs * BoardEmulator::kPcmRate / 1000.0;
    constexpr qint64 kBaseMs = 1000;
    constexpr int kTicks = 1500; // after the project's first PCM
    BoardFixture f;
    f.emulator->setLogPcm(false);
    f.emulator->setCapacities(kCapacity, 1024);
    std::atomic<qint64> taken{0};
    std::atomic<qint64> firstPcmTick{-1};
    std::array<qint64, FMBoard::kSlots> startedAt{};
    startedAt.fill(-1);
    qint64 underrunsWhenAllStarted = -1;
    bool projectSent = false;
    FMBoard* board = f.startBoard(f.project({}));
    QObject::connect(
        f.emulator.get(), &BoardEmulator::datagramReceived, [&](const BoardEmulator::Datagram& d) {
            if (!isStream(d))
                return;
            taken.fetch_add(1);
            if (d.type != BoardEmulator::PcmStream || !projectSent)
                return;
            if (firstPcmTick.load() < 0)
                firstPcmTick = board->fillCounts().ticks;
            if (startedAt[size_t(d.slot)] >= 0 || f.emulator->slot(d.slot).pcmFill < kStartFrames)
                return;
            startedAt[size_t(d.slot)] = board->fillCounts().ticks;
            if (std::all_of(startedAt.cbegin(), startedAt.cend(),
                            [](qint64 at) { return at >= 0; }))
                underrunsWhenAllStarted = f.emulator->totalUnderruns();
        });
    const auto clockMs = [&, board] {
        const qint64 ticks = board->fillCounts().ticks;
        const qint64 first = firstPcmTick.load();
        const bool late = heldUpMs > 0 && first >= 0 && ticks > first + heldUpAfter;
        return kBaseMs + ticks + (late ? heldUpMs - 1 : 0);
    };
    std::atomic<qint64> lost{0};
    driveByFillTicks(f, clockMs, taken, lost);
    QVERIFY(f.bringOnline());
    // The silence the unused channels sent has played.
    const auto silenceplayed = [&] {
        for (int slot = 0; slot < FMBoard::kSlots; ++slot) {
            if (!f.emulator->slot(slot).fed || f.emulator->slot(slot).pcmFill > 0.0)
                return false;
        }
        return true;
    };
    for (qint64 tick = 100; !silenceplayed(); tick += 10)
        QVERIFY(runUntilTick(board, tick));
    f.emulator->clearReceived();

    projectSent = true;
    board->setConfig(f.project(sineChannels("idrds=1\n") + kRdsSource));
    // Counted from the first PCM: how many ticks go by while the board
    // comes online and plays its silence out, and while the decoders make
    // their first audio, depends on the machine's speed, not on the fill.
    const qint64 projectTick = board->fillCounts().ticks;
    for (qint64 tick = projectTick + 10; firstPcmTick.load() < 0; tick += 10) {
        QVERIFY2(tick < projectTick + 100 * kTicks, "no PCM after the project");
        QVERIFY(runUntilTick(board, tick));
    }
    QVERIFY(runUntilTick(board, firstPcmTick.load() + kTicks));

    for (int slot = 0; slot < FMBoard::kSlots; ++slot) {
        QVERIFY2(
            startedAt[size_t(slot)] >= 0,
            qPrintable(
                QStringLiteral("slot %1 holds %2").arg(slot).arg(f.emulator->slot(slot).pcmFill)));
        QVERIFY(f.emulator->slot(slot).rdsDatagrams > 0);
    }
    QCOMPARE(underrunsWhenAllStarted, 0);
    QCOMPARE(f.emulator->totalUnderruns(), 0);
}

void TestStreamFill::heldUpThreadRefillsBeforeTheNextHold_data()
{
    QTest::addColumn<int>("heldUpMs");
    QTest::addColumn<int>("everyTicks");
    QTest::newRow("150 ms every 100 ticks") << 150 << 100;
    QTest::newRow("100 ms every 60 ticks") << 100 << 60;
}

// A machine whose other threads take the cores holds the board thread up
// now and then, for less than the board's buffers last: 24 slots play a
// sine tone, full, on a clock that counts fill ticks, but every everyTicks
// ticks one comes heldUpMs late. The slots the hold drained must be full
// again before the next one, so none runs dry; and the ticks that send
// what the ticks they missed would have sent must not overfill any.
void TestStreamFill::heldUpThreadRefillsBeforeTheNextHold()
{
    QFETCH(int, heldUpMs);
    QFETCH(int, everyTicks);
    constexpr int kCapacity = 16384; // 371 ms
    constexpr int kHolds = 8;
    constexpr qint64 kBaseMs = 1000;
    BoardFixture f;
    f.emulator->setLogPcm(false);
    f.emulator->setCapacities(kCapacity, 1024);
    std::atomic<qint64> taken{0};
    FMBoard* board = f.startBoard(f.project(sineChannels()));
    QObject::connect(f.emulator.get(), &BoardEmulator::datagramReceived,
                     [&](const BoardEmulator::Datagram& d) {
                         if (isStream(d))
                             taken.fetch_add(1);
                     });
    // The tick after which the holds begin; none until the slots are full.
    std::atomic<qint64> holdsAfter{-1};
    const auto clockMs = [&, board] {
        const qint64 ticks = board->fillCounts().ticks;
        const qint64 after = holdsAfter.load();
        const qint64 holds = after < 0 || ticks <= after
                                 ? 0
                                 : std::min<qint64>((ticks - after - 1) / everyTicks + 1, kHolds);
        return kBaseMs + ticks + holds * (heldUpMs - 1);
    };
    std::atomic<qint64> lost{0};
    driveByFillTicks(f, clockMs, taken, lost);
    QVERIFY(f.bringOnline());
    // Full within 23 ms. On a busy machine the board may keep a slot further
    // below its capacity (likely what it drained while a status reply was
    // on its way): beside 8 busy loops one slot stayed 594 frames short,
    // more than two datagrams, for 40,000 ticks while streaming on.
    const auto full = [&] {
        for (int slot = 0; slot < FMBoard::kSlots; ++slot) {
            if (f.emulator->slot(slot).pcmFill < kCapacity - kCapacity / 16)
                return false;
        }
        return true;
    };
    // The buffers last 371 ms: slots still short after many times that are
    // starved, and the holds would find nothing to drain.
    constexpr qint64 kFullWithinTicks = 40000;
    for (qint64 tick = 100; !full(); tick += 10) {
        QVERIFY2(tick < kFullWithinTicks, qPrintable(lowestSlot(*f.emulator)));
        QVERIFY(runUntilTick(board, tick));
    }
    const int underrunsBefore = f.emulator->totalUnderruns();
    const qint64 after = board->fillCounts().ticks + 10;
    holdsAfter = after;

    for (int hold = 1; hold <= kHolds; ++hold) {
        QVERIFY(runUntilTick(board, after + qint64(hold) * everyTicks));
        QVERIFY2(f.emulator->totalUnderruns() == underrunsBefore,
                 qPrintable(QStringLiteral("dry after hold %1").arg(hold)));
    }
    QCOMPARE(f.emulator->totalOverflows(), 0);
    QCOMPARE(framesDropped(f), 0);
}

QTEST_GUILESS_MAIN(TestStreamFill)
#include "tst_streamfill.moc"
