// The ring that carries values from one thread to one other: oldest out
// first, a full ring refuses the newest and keeps what it holds, the order
// holds across the counters' wrap and between two threads that run at once,
// and records handed over by pointer that nobody took are freed with it.
#include "settings/HandOverRing.h"
#include "settings/ValueRing.h"

#include <QTest>

#include <thread>

namespace {

// Counts its instances, to show which records a ring freed.
struct Record
{
    static inline int alive = 0;
    Record() { ++alive; }
    ~Record() { --alive; }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
};

} // namespace

class TestValueRing : public QObject
{
    Q_OBJECT

private slots:
    void fullRingRefusesTheNewestAndKeepsItsOrder();
    void orderHoldsAcrossTheWrap();
    void valuesCrossBetweenTwoThreadsInOrder();
    void frontLeavesTheValueUntilDropped();
    void handOverRingFreesWhatNobodyTook();
};

void TestValueRing::fullRingRefusesTheNewestAndKeepsItsOrder()
{
    ValueRing<int, 4> ring;
    for (int i = 0; i < 4; ++i)
        QVERIFY(ring.put(i));
    QVERIFY(ring.isFull());
    QVERIFY(!ring.put(99));
    QCOMPARE(ring.count(), 4);
    int value = -1;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ring.take(value));
        QCOMPARE(value, i);
    }
    value = -1;
    QVERIFY(!ring.take(value));
    QCOMPARE(value, -1); // untouched when empty
    QCOMPARE(ring.count(), 0);
}

void TestValueRing::orderHoldsAcrossTheWrap()
{
    ValueRing<int, 8> ring;
    int next = 0;
    int expected = 0;
    // Many times round the ring, at every fill level in turn.
    for (int round = 0; round < 200; ++round) {
        const int puts = 1 + round % 8;
        for (int i = 0; i < puts; ++i)
            QVERIFY(ring.put(next++));
        for (int i = 0; i < puts; ++i) {
            int value = -1;
            QVERIFY(ring.take(value));
            QCOMPARE(value, expected++);
        }
    }
    QCOMPARE(ring.count(), 0);
}

void TestValueRing::valuesCrossBetweenTwoThreadsInOrder()
{
    constexpr int kValues = 200000;
    ValueRing<int, 16> ring;
    std::thread producer([&] {
        for (int i = 0; i < kValues; ++i) {
            while (!ring.put(i))
                std::this_thread::yield();
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < kValues) {
        int value = -1;
        if (!ring.take(value)) {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && value == expected;
        ++expected;
    }
    producer.join();
    QVERIFY(inOrder);
    QCOMPARE(ring.count(), 0);
}

void TestValueRing::frontLeavesTheValueUntilDropped()
{
    ValueRing<QByteArray, 2> ring;
    QVERIFY(ring.put(QByteArrayLiteral("first")));
    QVERIFY(ring.put(QByteArrayLiteral("second")));
    QByteArray* oldest = ring.front();
    QVERIFY(oldest);
    QCOMPARE(*oldest, QByteArrayLiteral("first"));
    // Still queued: the producer finds no room yet.
    QVERIFY(!ring.put(QByteArrayLiteral("third")));
    const QByteArray moved = std::move(*oldest);
    ring.drop();
    QCOMPARE(moved, QByteArrayLiteral("first"));
    QVERIFY(ring.put(QByteArrayLiteral("third")));
    QByteArray value;
    QVERIFY(ring.take(value));
    QCOMPARE(value, QByteArrayLiteral("second"));
    QVERIFY(ring.take(value));
    QCOMPARE(value, QByteArrayLiteral("third"));
    QVERIFY(!ring.front());
}

void TestValueRing::handOverRingFreesWhatNobodyTook()
{
    Record* taken = nullptr;
    {
        HandOverRing<Record, 4> ring;
        for (int i = 0; i < 3; ++i)
            QVERIFY(ring.put(new Record));
        auto* refused = new Record;
        QVERIFY(ring.put(new Record));
        QVERIFY(!ring.put(refused)); // full: still the caller's
        delete refused;
        taken = ring.take();
        QVERIFY(taken);
        QCOMPARE(Record::alive, 4);
    }
    // The three left in the ring went with it; the one taken is the taker's.
    QCOMPARE(Record::alive, 1);
    delete taken;
    QCOMPARE(Record::alive, 0);
}

QTEST_GUILESS_MAIN(TestValueRing)
#include "tst_valuering.moc"
