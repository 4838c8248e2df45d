// The order in which a fill tick offers the slots its PCM budget, and what
// it does to slots that all start empty. The tick is modelled by counting:
// each tick the board plays 1 ms of every slot, and the budget covers four
// datagrams of 256 frames for one or two slots, as in FMBoard.
#include "board/FillOrder.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSlots = FillOrder::kSlots;
constexpr double kFramesPerMs = 44.1;
constexpr double kServedFrames = 4 * 256;
constexpr double kCapacity = 16384;

// The order a fill tick used before: a fixed turn, one slot further each tick.
std::array<int, kSlots> inTurn(const std::array<double, kSlots>&, int first)
{
    std::array<int, kSlots> order{};
    for (int n = 0; n < kSlots; ++n)
        order[size_t(n)] = (first + n) % kSlots;
    return order;
}

std::array<int, kSlots> byNeed(const std::array<double, kSlots>& heldMs, int first)
{
    return FillOrder::byNeed(heldMs, first).sequence;
}

// Runs ticks from empty slots; slotsPerTick[t] slots may be served in tick t
// (the rest of the budget went to RDS and commands). Returns the least any
// slot held, in ms, right before it was served again (or ran dry).
template <typename Order>
double leastHeldBeforeRefill(Order order, const std::vector<int>& slotsPerTick)
{
    std::array<double, kSlots> frames{};
    std::array<bool, kSlots> fed{};
    double least = 1e9;
    for (size_t tick = 0; tick < slotsPerTick.size(); ++tick) {
        std::array<double, kSlots> heldMs{};
        for (int slot = 0; slot < kSlots; ++slot)
            heldMs[size_t(slot)] = frames[size_t(slot)] / kFramesPerMs;
        int served = 0;
        for (const int slot : order(heldMs, int(tick % kSlots))) {
            if (served == slotsPerTick[tick])
                break;
            if (frames[size_t(slot)] + kServedFrames + 512 >= kCapacity)
                continue;
            if (fed[size_t(slot)])
                least = std::min(least, heldMs[size_t(slot)]);
            frames[size_t(slot)] += kServedFrames;
            fed[size_t(slot)] = true;
            ++served;
        }
        for (int slot = 0; slot < kSlots; ++slot) {
            if (fed[size_t(slot)] && frames[size_t(slot)] < kFramesPerMs)
                least = std::min(least, 0.0);
            frames[size_t(slot)] = std::max(0.0, frames[size_t(slot)] - kFramesPerMs);
        }
    }
    return least;
}

// Two slots a tick, but one only in the first ticks while the RDS buffers of
// every slot fill and every programme sends its whole record.
std::vector<int> startingTicks(int oneSlotTicks)
{
    std::vector<int> ticks(400, 2);
    std::fill(ticks.begin(), ticks.begin() + oneSlotTicks, 1);
    return ticks;
}

} // namespace

class TestFillOrder : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void emptySlotsKeepAMarginFromTheStart_data();
    void emptySlotsKeepAMarginFromTheStart();
    void wholeOrderIsAStableSortByHeldTime();
};

void TestFillOrder::order_data()
{
    QTest::addColumn<QList<double>>("held"); // slots 0, 1, 2, 3; the rest 100 ms
    QTest::addColumn<int>("first");
    QTest::addColumn<QList<int>>("expected"); // the first four served

    QTest::newRow("the emptiest first")
        << QList<double>{50, 10, 30, 20} << 0 << QList<int>{1, 3, 2, 0};
    QTest::newRow("equal slots keep the turn from first")
        << QList<double>{100, 100, 100, 100} << 22 << QList<int>{22, 23, 0, 1};
    QTest::newRow("an empty slot before the turn")
        << QList<double>{100, 100, 0, 100} << 5 << QList<int>{2, 5, 6, 7};
    QTest::newRow("a slot that plays below the start level before an empty one")
        << QList<double>{0, 100, 30, 0} << 0 << QList<int>{2, 0, 3, 1};
    QTest::newRow("all empty at the start")
        << QList<double>{0, 0, 0, 0} << 1 << QList<int>{1, 2, 3, 4};
}

void TestFillOrder::order()
{
    QFETCH(QList<double>, held);
    QFETCH(int, first);
    QFETCH(QList<int>, expected);
    std::array<double, kSlots> heldMs{};
    std::fill(heldMs.begin(), heldMs.end(), 100.0);
    if (held == QList<double>{0, 0, 0, 0})
        std::fill(heldMs.begin(), heldMs.end(), 0.0);
    for (qsizetype slot = 0; slot < held.size(); ++slot)
        heldMs[size_t(slot)] = held[slot];
    const std::array<int, kSlots> order = FillOrder::byNeed(heldMs, first).sequence;
    for (qsizetype n = 0; n < expected.size(); ++n)
        QCOMPARE(order[size_t(n)], expected[n]);
    std::array<int, kSlots> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int slot = 0; slot < kSlots; ++slot)
        QCOMPARE(sorted[size_t(slot)], slot);
}

void TestFillOrder::emptySlotsKeepAMarginFromTheStart_data()
{
    QTest::addColumn<int>("oneSlotTicks");
    QTest::newRow("every tick with room for two slots") << 0;
    QTest::newRow("the first two ticks with room for one") << 2;
    QTest::newRow("the first six ticks with room for one") << 6;
}

// A slot served its first 1,024 frames (23.2 ms) must be served again well
// before they run out: the board thread may come a few milliseconds late.
void TestFillOrder::emptySlotsKeepAMarginFromTheStart()
{
    QFETCH(int, oneSlotTicks);
    constexpr double kMarginMs = 5.0;
    const double least = leastHeldBeforeRefill(byNeed, startingTicks(oneSlotTicks));
    QVERIFY2(least >= kMarginMs, qPrintable(QString::number(least)));
    // The fixed turn the fill tick kept before left some slots next to
    // nothing when a tick had room for one slot only.
    if (oneSlotTicks > 0)
        QVERIFY(leastHeldBeforeRefill(inTurn, startingTicks(oneSlotTicks)) < kMarginMs);
}

// The whole order, not only its head, over many fills with ties (a few
// distinct times among 24 slots, on both sides of the start level) and every
// turn: the slots that play below the start level by their time, then the
// empty ones, then the rest by their time, equal ones in the turn that
// begins with first.
void TestFillOrder::wholeOrderIsAStableSortByHeldTime()
{
    QRandomGenerator random(20261212);
    const auto group = [](double held) {
        return held >= FillOrder::kStartMs ? 2 : held > 0.0 ? 0 : 1;
    };
    for (int round = 0; round < 500; ++round) {
        std::array<double, kSlots> heldMs{};
        const int distinct = 1 + round % 6;
        for (double& held : heldMs)
            held = 20.0 * random.bounded(distinct);
        const int first = round % kSlots;
        std::array<int, kSlots> expected{};
        for (int n = 0; n < kSlots; ++n)
            expected[size_t(n)] = (first + n) % kSlots;
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const double heldA = heldMs[size_t(a)];
            const double heldB = heldMs[size_t(b)];
            return group(heldA) != group(heldB) ? group(heldA) < group(heldB) : heldA < heldB;
        });
        const FillOrder::Order order = FillOrder::byNeed(heldMs, first);
        int starting = 0;
        for (int n = 0; n < kSlots; ++n) {
            QCOMPARE(order.sequence[size_t(n)], expected[size_t(n)]);
            starting += heldMs[size_t(n)] < FillOrder::kStartMs ? 1 : 0;
        }
        QCOMPARE(order.starting, starting);
    }
}

QTEST_GUILESS_MAIN(TestFillOrder)
#include "tst_fillorder.moc"
