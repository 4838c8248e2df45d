// What a board thread tells the window reaches the window's thread in
// order, once each, without the board thread waiting for it; while the ring
// is full the newest event of each kind (of each slot, for the reports of
// streaming) takes the place of the one before, so the window hears every
// board's last state, and what was replaced is counted.
#include "board/BoardEvents.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

namespace {

using Kind = BoardEvents::Kind;

BoardEvents::Event eventNumbered(quint32 n)
{
    BoardEvents::Event event;
    event.kind = Kind(n % 5);
    event.on = n % 2 == 1;
    event.address.ipv4 = 0x7F000001;
    event.address.port = quint16(n);
    event.info.firmware = n;
    return event;
}

// What a hearer keeps of an event: enough to tell which it was.
QList<quint32> numbersOf(const QList<BoardEvents::Event>& events)
{
    QList<quint32> numbers;
    for (const BoardEvents::Event& event : events) {
        const bool same = event.kind == Kind(event.info.firmware % 5) &&
                          event.on == (event.info.firmware % 2 == 1) &&
                          event.address.port == quint16(event.info.firmware);
        numbers.append(same ? event.info.firmware : ~0u);
    }
    return numbers;
}

// The connection (online, offline), on air, the info and the question:
// each keeps its newest.
int kindGroup(quint32 n)
{
    const Kind kind = Kind(n % 5);
    return kind == Kind::Offline ? int(Kind::Online) : int(kind);
}

// The newest event of each kind among from..to-1, in the order posted.
QList<quint32> lastOfEachKind(quint32 from, quint32 to)
{
    std::array<quint32, 5> last;
    last.fill(~0u);
    for (quint32 n = from; n < to; ++n)
        last[size_t(kindGroup(n))] = n;
    QList<quint32> numbers;
    for (const quint32 n : last) {
        if (n != ~0u)
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QList<quint32> range(quint32 from, quint32 to)
{
    QList<quint32> numbers;
    for (quint32 n = from; n < to; ++n)
        numbers.append(n);
    return numbers;
}

constexpr std::array<Kind, 5> kReportKinds = {Kind::Status, Kind::PlayPosition, Kind::RdsGroup,
                                              Kind::SentText, Kind::RdsLogHeader};

// A slot's report of a kind, told apart by number (and by the status's
// fill, which must travel with it).
BoardEvents::Event report(Kind kind, int slot, qint32 number)
{
    BoardEvents::Event event;
    event.kind = kind;
    event.slot = slot;
    event.number = number;
    event.status.pcmFill = quint16(number);
    event.group[0] = quint8(number);
    return event;
}

QString describe(const BoardEvents::Event& event)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(int(event.kind))
        .arg(event.slot)
        .arg(event.number)
        .arg(event.status.pcmFill)
        .arg(event.group[0]);
}

} // namespace

class TestBoardEvents : public QObject
{
    Q_OBJECT

private slots:
    void heardInOrderInTheMakingThread();
    void fullRingKeepsEveryBoardsLastState();
    void aNestedLoopHearsEachOnce();
    void fullRingKeepsEachSlotsLastReport();
    void reportsWaitForTheBoardsWake();
};

void TestBoardEvents::heardInOrderInTheMakingThread()
{
    QList<BoardEvents::Event> heard;
    QSet<QThread*> threads;
    BoardEvents events([&](const BoardEvents::Event& event) {
        heard.append(event);
        threads.insert(QThread::currentThread());
    });
    // More than the ring holds, while the window takes them: whatever the
    // board thread's pace against the window's, what is heard comes in the
    // order posted, ends with the last of each kind, and what is not heard
    // is counted.
    const quint32 count = 3 * BoardEvents::kCapacity;
    std::thread board([&events] {
        for (quint32 n = 0; n < count; ++n) {
            events.post(eventNumbered(n));
            if (n % 8 == 0)
                std::this_thread::yield();
        }
    });
    // The last event posted is heard after every other that is heard.
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty() && numbersOf(heard).constLast() == count - 1, 20000);
    board.join();
    const QList<quint32> last = lastOfEachKind(0, count);
    const QList<quint32> numbers = numbersOf(heard);
    QVERIFY(std::is_sorted(numbers.cbegin(), numbers.cend()));
    QCOMPARE(std::adjacent_find(numbers.cbegin(), numbers.cend()), numbers.cend());
    for (const quint32 n : last)
        QVERIFY2(numbers.contains(n), qPrintable(QString::number(n)));
    QCOMPARE(quint64(numbers.size()) + events.lost(), quint64(count));
    QCOMPARE(threads, QSet<QThread*>{QThread::currentThread()});
}

// Four boards tell their window more than their rings hold while the
// window thread runs no loop: each board's window hears its first events,
// then the newest of each kind in the order they came, and the rest is
// counted as lost. Once heard, the rings take events again.
void TestBoardEvents::fullRingKeepsEveryBoardsLastState()
{
    constexpr int kBoards = 4;
    std::array<QList<BoardEvents::Event>, kBoards> heard;
    std::array<std::unique_ptr<BoardEvents>, kBoards> events;
    for (int b = 0; b < kBoards; ++b) {
        events[size_t(b)] = std::make_unique<BoardEvents>(
            [&heard, b](const BoardEvents::Event& event) { heard[size_t(b)].append(event); });
    }
    const auto extra = [](int b) { return quint32(1 + 7 * b); };
    std::array<std::thread, kBoards> boards;
    for (int b = 0; b < kBoards; ++b) {
        boards[size_t(b)] = std::thread([&events, &extra, b] {
            for (quint32 n = 0; n < BoardEvents::kCapacity + extra(b); ++n)
                events[size_t(b)]->post(eventNumbered(n));
        });
    }
    for (std::thread& board : boards)
        board.join();
    for (int b = 0; b < kBoards; ++b) {
        const quint32 total = BoardEvents::kCapacity + extra(b);
        const QList<quint32> kept = lastOfEachKind(BoardEvents::kCapacity, total);
        events[size_t(b)]->handOut();
        QCOMPARE(numbersOf(heard[size_t(b)]), range(0, BoardEvents::kCapacity) + kept);
        QCOMPARE(events[size_t(b)]->lost(), quint64(extra(b)) - quint64(kept.size()));

        // Room again: heard in order, nothing more lost.
        heard[size_t(b)].clear();
        QVERIFY(events[size_t(b)]->post(eventNumbered(total)));
        QVERIFY(events[size_t(b)]->post(eventNumbered(total + 1)));
        events[size_t(b)]->handOut();
        QCOMPARE(numbersOf(heard[size_t(b)]), range(total, total + 2));
        QCOMPARE(events[size_t(b)]->lost(), quint64(extra(b)) - quint64(kept.size()));
    }
}

void TestBoardEvents::aNestedLoopHearsEachOnce()
{
    QList<BoardEvents::Event> heard;
    BoardEvents* self = nullptr;
    BoardEvents events([&](const BoardEvents::Event& event) {
        heard.append(event);
        // A question to the user runs the loop, which hears the rest.
        if (heard.size() == 1)
            self->handOut();
    });
    self = &events;
    for (quint32 n = 0; n < 5; ++n)
        QVERIFY(events.post(eventNumbered(n)));
    events.handOut();
    QCOMPARE(numbersOf(heard), range(0, 5));
}

// Four boards report more than their rings hold while the window runs no
// loop: each window hears the reports that fit, then the last report of
// every slot and kind in the order posted; the reports replaced before the
// window took them are counted as lost.
void TestBoardEvents::fullRingKeepsEachSlotsLastReport()
{
    constexpr int kBoards = 4;
    constexpr int kRounds = 3;
    std::array<QStringList, kBoards> heard;
    std::array<std::unique_ptr<BoardEvents>, kBoards> events;
    for (int b = 0; b < kBoards; ++b) {
        events[size_t(b)] = std::make_unique<BoardEvents>(
            [&heard, b](const BoardEvents::Event& event) { heard[size_t(b)] << describe(event); });
    }
    // What each board posts past the ring's room: every slot's report of
    // every kind, kRounds times, and on board b b more status reports of
    // slot 0.
    const auto overflowOf = [](int b) {
        QList<BoardEvents::Event> posted;
        for (int round = 0; round < kRounds; ++round) {
            for (const Kind kind : kReportKinds) {
                for (int slot = 0; slot < BoardEvents::kSlots; ++slot)
                    posted << report(kind, slot, 1000 * round + slot);
            }
        }
        for (int n = 0; n < b; ++n)
            posted << report(Kind::Status, 0, 9000 + n);
        return posted;
    };
    std::array<std::thread, kBoards> boards;
    for (int b = 0; b < kBoards; ++b) {
        boards[size_t(b)] = std::thread([&events, &overflowOf, b] {
            for (quint32 n = 0; n < BoardEvents::kCapacity; ++n)
                events[size_t(b)]->post(
                    report(Kind::PlayPosition, int(n % BoardEvents::kSlots), qint32(n)));
            for (const BoardEvents::Event& event : overflowOf(b))
                events[size_t(b)]->post(event);
        });
    }
    for (std::thread& board : boards)
        board.join();
    for (int b = 0; b < kBoards; ++b) {
        QStringList expected;
        for (quint32 n = 0; n < BoardEvents::kCapacity; ++n)
            expected << describe(
                report(Kind::PlayPosition, int(n % BoardEvents::kSlots), qint32(n)));
        // The last of each slot and kind, in the order they were posted.
        const QList<BoardEvents::Event> overflow = overflowOf(b);
        QList<BoardEvents::Event> kept;
        for (qsizetype i = 0; i < overflow.size(); ++i) {
            const auto later = std::find_if(
                overflow.cbegin() + i + 1, overflow.cend(), [&](const BoardEvents::Event& e) {
                    return e.kind == overflow[i].kind && e.slot == overflow[i].slot;
                });
            if (later == overflow.cend())
                kept << overflow[i];
        }
        for (const BoardEvents::Event& event : kept)
            expected << describe(event);
        QCOMPARE(kept.size(), qsizetype(kReportKinds.size()) * BoardEvents::kSlots);
        events[size_t(b)]->handOut();
        QCOMPARE(heard[size_t(b)], expected);
        QCOMPARE(events[size_t(b)]->lost(), quint64(overflow.size() - kept.size()));

        // Room again: every report is heard, nothing more lost.
        heard[size_t(b)].clear();
        QVERIFY(events[size_t(b)]->post(report(Kind::RdsGroup, 5, 1)));
        QVERIFY(events[size_t(b)]->post(report(Kind::RdsGroup, 5, 2)));
        events[size_t(b)]->handOut();
        QCOMPARE(heard[size_t(b)], QStringList({describe(report(Kind::RdsGroup, 5, 1)),
                                                describe(report(Kind::RdsGroup, 5, 2))}));
        QCOMPARE(events[size_t(b)]->lost(), quint64(overflow.size() - kept.size()));
    }
}

// A report alone does not wake the window: the board thread wakes it at a
// pace of its own, and then every report waiting is heard, in order.
void TestBoardEvents::reportsWaitForTheBoardsWake()
{
    QStringList heard;
    BoardEvents events([&](const BoardEvents::Event& event) { heard << describe(event); });
    std::thread board([&events] {
        events.post(report(Kind::Status, 1, 1));
        events.post(report(Kind::RdsGroup, 2, 2));
    });
    board.join();
    QCoreApplication::processEvents();
    QCOMPARE(heard, QStringList());
    board = std::thread([&events] { events.wakeForReports(); });
    board.join();
    QTRY_COMPARE_WITH_TIMEOUT(
        heard,
        QStringList({describe(report(Kind::Status, 1, 1)), describe(report(Kind::RdsGroup, 2, 2))}),
        20000);
}

QTEST_GUILESS_MAIN(TestBoardEvents)
#include "tst_boardevents.moc"
