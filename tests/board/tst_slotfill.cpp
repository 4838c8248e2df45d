// What the engine counts as held in one slot of a board, driven by a clock
// the test sets: full until the board tells, PCM sent after a status request
// still held when the reply comes, the stated fill draining at the nominal
// rate from the reply on and the count within the buffer, late, reordered
// and lost replies leaving the larger fill, a board whose replies are lost
// kept filled from the clock, and the rates worked out from what was sent
// between two requests.
#include "board/FillOrder.h"
#include "board/SlotFill.h"
#include "board/StatusRates.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr int kCapacity = 16384;
constexpr int kRate = 44100;
constexpr int kMargin = 512; // an engine leaves room for two datagrams

// One status reply from an entry with fills only.
StatusEntry entry(int pcm, int rds = 0)
{
    return StatusEntry{quint16(pcm), quint16(rds), 0, 1};
}

} // namespace

class TestSlotFill : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fullUntilTheBoardTells();
    void pcmAfterTheRequestIsHeld();
    void fillAtSendTime_data();
    void fillAtSendTime();
    void lateReplyAnswersItsOwnRequest();
    void repliesOutOfOrderLeaveTheLargerFill();
    void lostReplyIsForgotten();
    void newConnectionForgetsTheRequests();
    void rdsAfterTheRequestIsHeld();
    void forgottenPcmStopsAtEmpty();
    void lateRefillKeepsTheRateNominal();
    void firstReplyGivesNoRate();
    void startedSlotsRankByWhatTheyPlayed();
    void lostAndLateRepliesNeitherStarveNorOverfill_data();
    void lostAndLateRepliesNeitherStarveNorOverfill();

private:
    void answerEmpty(qint64 atMs);

    SlotFill fill;
};

void TestSlotFill::init()
{
    fill = SlotFill();
    fill.setCapacity(kCapacity);
    fill.setPcmRate(kRate);
}

void TestSlotFill::answerEmpty(qint64 atMs)
{
    fill.noteRequest(atMs);
    fill.noteReply(0, 0, atMs);
}

// The board may still hold what an earlier session left: nothing is sent
// before it has told.
void TestSlotFill::fullUntilTheBoardTells()
{
    QCOMPARE(fill.pcm(0), kCapacity);
    fill.noteSent(0, 13, 0);
    QCOMPARE(fill.rds(), 13);
    answerEmpty(10);
    QCOMPARE(fill.pcm(10), 0);
    QCOMPARE(fill.rds(), 0);
}

// The reply states the fill when the board read the request; the 15872
// frames that went out after the request are on their way or there, and
// count in full until the next reply, or for kArrivalMs at least: the
// board, empty before, plays them only once they arrive.
void TestSlotFill::pcmAfterTheRequestIsHeld()
{
    answerEmpty(4800);
    fill.noteRequest(5000);
    for (int i = 0; i < 62; ++i)
        fill.noteSent(256, 0, 5000);
    QCOMPARE(fill.pcm(5000), 15872);
    fill.noteReply(0, 0, 5000);
    QCOMPARE(fill.pcm(5000), 15872);
    QCOMPARE(fill.pcm(5100), 15872);
    // The next reply states what the board played of them.
    fill.noteRequest(5200);
    fill.noteReply(15872 - 8820, 0, 5200);
    QCOMPARE(fill.pcm(5200), 15872 - 8820);
    QCOMPARE(fill.pcm(5220), 15872 - 8820 - 882);
}

void TestSlotFill::fillAtSendTime_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("sentAfterRequest");
    QTest::addColumn<qint64>("replyMs");
    QTest::addColumn<qint64>("askedMs");
    QTest::addColumn<int>("held");
    QTest::newRow("the reply as it stands") << 8000 << 0 << qint64(0) << qint64(0) << 8000;
    QTest::newRow("drains from the reply on") << 8000 << 0 << qint64(0) << qint64(100) << 3590;
    QTest::newRow("a late reply counts from its arrival")
        << 8000 << 0 << qint64(40) << qint64(40) << 8000;
    QTest::newRow("played no more than it held") << 1000 << 5000 << qint64(0) << qint64(50) << 5000;
    // With no reply since, what was sent plays out by the clock, but for
    // what a board that stood empty may play late.
    QTest::newRow("played what it was sent, late at most by the arrival time")
        << 1000 << 5000 << qint64(0) << qint64(300) << int(kRate * SlotFill::kArrivalMs / 1000);
    QTest::newRow("never above the capacity")
        << 16000 << 2000 << qint64(1) << qint64(1) << kCapacity;
    QTest::newRow("a reply above the capacity")
        << 0xFFFF << 0 << qint64(0) << qint64(0) << kCapacity;
}

void TestSlotFill::fillAtSendTime()
{
    QFETCH(int, reported);
    QFETCH(int, sentAfterRequest);
    QFETCH(qint64, replyMs);
    QFETCH(qint64, askedMs);
    fill.noteRequest(0);
    fill.noteSent(sentAfterRequest, 0, 0);
    fill.noteReply(quint16(reported), 0, replyMs);
    QTEST(fill.pcm(askedMs), "held");
}

// A reply that comes after a second request went out beside its own
// answers its own: the board read the first request while it stood empty,
// and the 40000 frames sent from then on, just before the second, are
// still to count. Taken for the second request, it would leave them out
// and the engine would overfill the board.
void TestSlotFill::lateReplyAnswersItsOwnRequest()
{
    fill.setCapacity(65535);
    answerEmpty(0);
    fill.noteRequest(10);
    fill.noteSent(40000, 0, 600);
    QVERIFY(!fill.requestDue(10 + SlotFill::kCompanionMs));
    QVERIFY(fill.requestDue(610));
    fill.noteRequest(610);
    fill.noteReply(0, 0, 620);
    QCOMPARE(fill.pcm(620), 40000);
    // The second reply cannot tell whether the board's replies kept their
    // order: it counts from the first request too, as the larger fill.
    fill.noteSent(1000, 0, 620);
    fill.noteReply(2000, 0, 621);
    QCOMPARE(fill.pcm(621), 2000 + 41000);
    QVERIFY(fill.requestDue(621));
    // The next request and its reply count from the board's word again.
    fill.noteRequest(800);
    QVERIFY(!fill.requestDue(800));
    QVERIFY(fill.noteReply(2000, 0, 800));
    QCOMPARE(fill.pcm(800), 2000);
}

// Replies that come in the order opposite to their requests: each counts
// from the first request, and neither leaves out what was sent after it.
void TestSlotFill::repliesOutOfOrderLeaveTheLargerFill()
{
    fill.noteRequest(0);
    fill.noteReply(8000, 0, 0);
    fill.noteRequest(10);
    fill.noteSent(6000, 0, 20);
    fill.noteRequest(10 + SlotFill::kCompanionMs + 1);
    fill.noteSent(3000, 0, 32);
    fill.noteReply(9000, 0, 35); // the second request's
    QCOMPARE(fill.pcm(35), kCapacity);
    fill.noteReply(500, 0, 36); // the first's
    QCOMPARE(fill.pcm(36), 9500);
}

// A reply lost: the next one counts from the lost request, as it may be its
// late answer; once the request left waiting has waited out its life with
// no reply, it counts as answered, and the counts follow the board again.
void TestSlotFill::lostReplyIsForgotten()
{
    answerEmpty(0);
    fill.noteRequest(10);
    const qint64 second = 10 + SlotFill::kRequestLifeMs + 190;
    fill.noteSent(8000, 0, second - 10);
    fill.noteRequest(second);
    fill.noteReply(500, 0, second);
    QCOMPARE(fill.pcm(second), 8500);
    QVERIFY(!fill.requestDue(second + 1));
    const qint64 third = second + SlotFill::kRequestLifeMs + 1;
    QVERIFY(fill.requestDue(third));
    fill.noteRequest(third);
    QVERIFY(fill.noteReply(1200, 0, third));
    QCOMPARE(fill.pcm(third), 1200);
}

// A new connection: what waited is forgotten, and the first reply on it
// answers the first request made on it.
void TestSlotFill::newConnectionForgetsTheRequests()
{
    answerEmpty(0);
    fill.noteRequest(10);
    fill.forgetRequests();
    QVERIFY(fill.requestDue(11));
    QVERIFY(!fill.noteReply(100, 0, 11));
    fill.noteRequest(20);
    fill.noteSent(300, 0, 0);
    fill.noteReply(100, 0, 21);
    QCOMPARE(fill.pcm(21), 400);
}

// RDS does not drain between replies: the board takes it slowly.
void TestSlotFill::rdsAfterTheRequestIsHeld()
{
    fill.noteSent(0, 13, 0);
    fill.noteRequest(10);
    fill.noteSent(0, 26, 0);
    fill.noteReply(0, 40, 12);
    QCOMPARE(fill.rds(), 40 + 26);
    fill.noteRequest(210);
    fill.noteReply(0, 40, 211);
    QCOMPARE(fill.rds(), 40);
    QCOMPARE(fill.pcm(211), 0);
}

void TestSlotFill::forgottenPcmStopsAtEmpty()
{
    fill.noteRequest(0);
    fill.noteReply(8000, 0, 0);
    fill.forgetPcm(5512, 0);
    QCOMPARE(fill.pcm(0), 8000 - 5512);
    fill.forgetPcm(5512, 0);
    QCOMPARE(fill.pcm(0), 0);
    fill.noteSent(256, 0, 0);
    QCOMPARE(fill.pcm(0), 256);
}

void TestSlotFill::lostAndLateRepliesNeitherStarveNorOverfill_data()
{
    QTest::addColumn<int>("lostPerMille");    // of the replies, at random
    QTest::addColumn<int>("latePercent");     // of the replies, 0..300 ms late
    QTest::addColumn<int>("lostAtMs");        // the reply to the first request from then on
    QTest::addColumn<int>("lostInRow");       // and to as many requests in a row
    QTest::addColumn<int>("overduePerMille"); // of the replies, after the loss limit
    QTest::addColumn<int>("overdueAtMs");     // the reply to the first request from then on
    QTest::addColumn<bool>("reorder");        // every reply 30 ms late, two swap now and then
    QTest::addColumn<qint64>("runMs");
    QTest::addColumn<bool>("neverDry");
    constexpr qint64 kSeconds = 30000;
    constexpr qint64 kMinutes = 60000;
    const auto row = [](const char* name, int lostPerMille, int latePercent, int lostAtMs,
                        int lostInRow, int overduePerMille, int overdueAtMs, bool reorder,
                        qint64 runMs, bool neverDry) {
        QTest::newRow(name) << lostPerMille << latePercent << lostAtMs << lostInRow
                            << overduePerMille << overdueAtMs << reorder << runMs << neverDry;
    };
    row("every reply", 0, 0, -1, 0, 0, -1, false, kSeconds, true);
    row("one reply lost", 0, 0, 1000, 1, 0, -1, false, kSeconds, true);
    row("a request and its companion lost", 0, 0, 1000, 2, 0, -1, false, kSeconds, true);
    row("two such pairs in a row", 0, 0, 1000, 4, 0, -1, false, kSeconds, true);
    row("one lost, then late ones", 0, 30, 1000, 1, 0, -1, false, kSeconds, false);
    row("late ones", 0, 30, -1, 0, 0, -1, false, kSeconds, false);
    row("one in a hundred lost", 10, 0, -1, 0, 0, -1, false, kSeconds, true);
    row("2 % lost for five minutes", 20, 0, -1, 0, 0, -1, false, 5 * kMinutes, true);
    row("10 % lost for three minutes", 100, 0, -1, 0, 0, -1, false, 3 * kMinutes, true);
    row("lost and late", 10, 30, -1, 0, 0, -1, false, kSeconds, false);
    row("lost and reordered", 10, 0, -1, 0, 0, -1, true, kSeconds, true);
    row("a reply after the loss limit taken for a later request", 0, 0, -1, 0, 0, 1000, false,
        kSeconds, true);
    row("replies after the loss limit", 0, 0, -1, 0, 20, -1, false, 3 * kMinutes, true);
    row("10 % lost, replies after the loss limit", 100, 0, -1, 0, 20, -1, false, 3 * kMinutes,
        true);
}

// One slot on a board that plays 1 ms steps and answers each status request
// at once, its replies lost or late (in order, or two of them swapped, or
// one overtaken by all that follow it after the loss limit) as the row says.
// The engine asks as the board thread does: every status tick, and between
// ticks when a request is due while one waits or a tick held one back; it
// fills to the room it counts. Nothing may ever reach a full buffer, and
// lost replies must not let the slot run dry: a reply counts from the oldest
// request it may answer, and all that was sent since then counted as held
// while the engine waited half a second for the next, and the board played
// its buffer out. The last ten seconds lose nothing: by then the requests
// have gone back to one a status tick.
void TestSlotFill::lostAndLateRepliesNeitherStarveNorOverfill()
{
    QFETCH(int, lostPerMille);
    QFETCH(int, latePercent);
    QFETCH(int, lostAtMs);
    QFETCH(int, lostInRow);
    QFETCH(int, overduePerMille);
    QFETCH(int, overdueAtMs);
    QFETCH(bool, reorder);
    QFETCH(qint64, runMs);
    QFETCH(bool, neverDry);
    constexpr int kFrames = 256;
    constexpr int kRate48 = 48000;
    constexpr qint64 kStartedMs = 200;
    constexpr qint64 kStatusTickMs = 200;
    constexpr qint64 kReplyMs = 1; // there and back
    constexpr qint64 kQuietMs = 10000;
    constexpr qint64 kCountedMs = 5000;
    struct Reply
    {
        qint64 at;
        int pcm;
    };
    quint32 seed = 12345;
    const auto random = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(below));
    };
    fill.setPcmRate(kRate48);
    std::deque<Reply> replies;
    qint64 lastReplyAt = 0;
    qint64 lastRequestAt = -kStatusTickMs;
    int lostLeft = lostInRow;
    bool overdueDone = false;
    int requestsCounted = 0;
    double board = 0.0;
    double dryMs = 0.0;
    qint64 overfilled = 0;
    for (qint64 now = 0; now < runMs; ++now) {
        const bool troubled = now < runMs - kQuietMs;
        const double played = kRate48 / 1000.0;
        if (now > kStartedMs && board < played)
            dryMs += (played - board) / played;
        board = std::max(0.0, board - played);
        if (reorder && now % 997 == 0 && replies.size() >= 2)
            std::swap(replies[0].pcm, replies[1].pcm);
        while (!replies.empty() && replies.front().at <= now) {
            fill.noteReply(quint16(replies.front().pcm), 0, now);
            replies.pop_front();
        }
        if (fill.requestDue(now) &&
            (fill.awaitingReply() || now - lastRequestAt >= kStatusTickMs)) {
            fill.noteRequest(now);
            lastRequestAt = now;
            if (now >= runMs - kCountedMs)
                ++requestsCounted;
            bool lost = random(1000) < lostPerMille;
            if (lostAtMs >= 0 && now >= lostAtMs && lostLeft > 0) {
                lost = true;
                --lostLeft;
            }
            qint64 late = reorder ? 30 : 0;
            if (random(100) < latePercent)
                late = random(300);
            bool overdue = overduePerMille > 0 && random(1000) < overduePerMille;
            qint64 overdueMs = overdue ? SlotFill::kRequestLifeMs + 1 + random(1000) : 0;
            if (overdueAtMs >= 0 && now >= overdueAtMs && !overdueDone) {
                // Its companion's reply is taken for it; the next request
                // goes out once the companion has waited out its life, and
                // this reply comes while that one waits.
                overdue = overdueDone = true;
                overdueMs = SlotFill::kCompanionMs + SlotFill::kRequestLifeMs + 2 + kReplyMs;
            }
            if (!troubled) {
                lost = false;
                late = 0;
            }
            if (lost)
                continue;
            // The network keeps the replies' order, but for one that comes
            // after the loss limit: those after it overtake it.
            qint64 at = 0;
            if (overdue && troubled) {
                at = now + overdueMs;
            } else {
                lastReplyAt = std::max(now + kReplyMs + late, lastReplyAt);
                at = lastReplyAt;
            }
            const auto later = std::find_if(replies.begin(), replies.end(),
                                            [at](const Reply& r) { return r.at > at; });
            replies.insert(later, Reply{at, int(board)});
        }
        while (fill.pcm(now) + 2 * kFrames < kCapacity) {
            fill.noteSent(kFrames, 0, now);
            board += kFrames;
            overfilled += qint64(std::max(0.0, board - kCapacity));
            board = std::min<double>(board, kCapacity);
        }
    }
    QCOMPARE(overfilled, 0);
    if (neverDry)
        QVERIFY2(dryMs == 0.0, qPrintable(QStringLiteral("dry for %1 ms").arg(dryMs)));
    QVERIFY2(
        requestsCounted <= kCountedMs / kStatusTickMs + 1,
        qPrintable(QStringLiteral("%1 requests in %2 ms").arg(requestsCounted).arg(kCountedMs)));
}

// The engine refills every 10 ms, and at each status request it refills
// after the request and before the reply. The board played 8820 frames
// between any two requests, so the rate settles at the nominal one and the
// flag goes off; counting the refill after the request into the fill before
// it would add 2205 frames a second.
void TestSlotFill::lateRefillKeepsTheRateNominal()
{
    ChannelStatus status;
    int boardFill = 0;
    const auto refill = [&](qint64 now) {
        const int room = kCapacity - kMargin - fill.pcm(now);
        if (room > 0) {
            fill.noteSent(room, 0, now);
            boardFill += room;
        }
    };
    for (qint64 now = 0; now < 4000; now += 10) {
        boardFill = std::max(0, boardFill - kRate / 100);
        if (now % 200 != 0) {
            refill(now);
            continue;
        }
        fill.noteRequest(now);
        const int reported = boardFill;
        refill(now);
        const auto interval = fill.noteReply(quint16(reported), 0, now);
        StatusRates::update(status, entry(reported), interval, kRate);
    }
    QCOMPARE(boardFill, kCapacity - kMargin);
    QCOMPARE(status.pcmFill, quint16(kCapacity - kMargin - kRate / 100));
    QVERIFY2(qAbs(status.pcmRate - kRate) < 300, qPrintable(QString::number(status.pcmRate)));
    QVERIFY(!(status.flags & ChannelStatus::kPcmRateOff));
}

void TestSlotFill::firstReplyGivesNoRate()
{
    fill.noteRequest(0);
    QVERIFY(!fill.noteReply(100, 10, 1));
    fill.noteRequest(200);
    const auto interval = fill.noteReply(100, 10, 201);
    QVERIFY(interval);
    QCOMPARE(interval->pcmHeld, 100);
    QCOMPARE(interval->rdsHeld, 10);
    QCOMPARE(interval->seconds, 0.2);
}

// 24 slots start together after a status reply: the board plays 1 ms steps
// and answers every 200 ms, the fill tick offers the PCM datagrams the first
// RDS and commands leave it in the order of need, and one tick comes 15 ms
// late while slots still start. A slot started with 70 ms still counts as
// holding them until the next reply, as far as overfilling goes; ranked by
// that, it waited behind the slots still to start and ran dry.
void TestSlotFill::startedSlotsRankByWhatTheyPlayed()
{
    constexpr int kSlots = FillOrder::kSlots;
    constexpr int kFrames = 256;
    constexpr int kStatusTickMs = 200;
    constexpr int kDatagramsPerTick = 5;
    constexpr int kDatagramsPerSlot = 4;
    constexpr qint64 kLateTick = 40;
    constexpr qint64 kLateMs = 15;
    std::array<SlotFill, kSlots> fills;
    std::array<double, kSlots> board{};
    std::array<bool, kSlots> fed{};
    for (SlotFill& slotFill : fills) {
        slotFill.setCapacity(kCapacity);
        slotFill.setPcmRate(kRate);
    }
    for (qint64 now = 0; now < 2000; ++now) {
        for (int slot = 0; slot < kSlots; ++slot) {
            double& held = board[size_t(slot)];
            held -= kRate / 1000.0;
            QVERIFY2(!fed[size_t(slot)] || held >= 0.0,
                     qPrintable(QStringLiteral("slot %1 dry at %2 ms").arg(slot).arg(now)));
            held = std::max(0.0, held);
        }
        if (now % kStatusTickMs == 0) {
            for (int slot = 0; slot < kSlots; ++slot) {
                fills[size_t(slot)].noteRequest(now);
                fills[size_t(slot)].noteReply(quint16(std::ceil(board[size_t(slot)])), 0, now);
            }
        }
        if (now > kLateTick && now < kLateTick + kLateMs)
            continue;
        std::array<double, kSlots> heldMs{};
        for (int slot = 0; slot < kSlots; ++slot)
            heldMs[size_t(slot)] = fills[size_t(slot)].pcmPlaying(now) * 1000.0 / kRate;
        const FillOrder::Order order = FillOrder::byNeed(heldMs, int(now % kSlots));
        int budget = kDatagramsPerTick;
        for (const int slot : order.sequence) {
            SlotFill& slotFill = fills[size_t(slot)];
            for (int n = 0;
                 n < kDatagramsPerSlot && budget > 0 && slotFill.pcm(now) + 2 * kFrames < kCapacity;
                 ++n, --budget) {
                slotFill.noteSent(kFrames, 0, now);
                board[size_t(slot)] += kFrames;
                fed[size_t(slot)] = true;
            }
            QVERIFY(board[size_t(slot)] <= kCapacity);
            if (budget == 0)
                break;
        }
    }
}

QTEST_GUILESS_MAIN(TestSlotFill)
#include "tst_slotfill.moc"
