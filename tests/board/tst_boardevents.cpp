// What a board thread tells the window reaches the window's thread in
// order, once each, without the board thread waiting for it; what finds no
// room is dropped and counted.
#include "board/BoardEvents.h"

#include <QSet>
#include <QTest>
#include <QThread>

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

QList<quint32> range(quint32 from, quint32 to)
{
    QList<quint32> numbers;
    for (quint32 n = from; n < to; ++n)
        numbers.append(n);
    return numbers;
}

} // namespace

class TestBoardEvents : public QObject
{
    Q_OBJECT

private slots:
    void heardInOrderInTheMakingThread();
    void fullRingDropsAndCounts();
    void aNestedLoopHearsEachOnce();
};

void TestBoardEvents::heardInOrderInTheMakingThread()
{
    QList<BoardEvents::Event> heard;
    QSet<QThread*> threads;
    BoardEvents events([&](const BoardEvents::Event& event) {
        heard.append(event);
        threads.insert(QThread::currentThread());
    });
    // More than the ring holds, so the board thread goes on while the
    // window takes them: it waits for room only by trying again.
    const quint32 count = 3 * BoardEvents::kCapacity;
    std::thread board([&events] {
        for (quint32 n = 0; n < count;) {
            if (events.post(eventNumbered(n)))
                ++n;
            else
                std::this_thread::yield();
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), qsizetype(count), 20000);
    board.join();
    QCOMPARE(numbersOf(heard), range(0, count));
    QCOMPARE(threads, QSet<QThread*>{QThread::currentThread()});
}

void TestBoardEvents::fullRingDropsAndCounts()
{
    QList<BoardEvents::Event> heard;
    BoardEvents events([&](const BoardEvents::Event& event) { heard.append(event); });
    // The window thread is held: it runs no loop meanwhile.
    std::thread board([&events] {
        for (quint32 n = 0; n < BoardEvents::kCapacity + 3; ++n)
            events.post(eventNumbered(n));
    });
    board.join();
    QCOMPARE(events.dropped(), quint64(3));
    events.handOut();
    QCOMPARE(numbersOf(heard), range(0, BoardEvents::kCapacity));
    // Room again.
    QVERIFY(events.post(eventNumbered(7)));
    events.handOut();
    QCOMPARE(heard.size(), qsizetype(BoardEvents::kCapacity + 1));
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

QTEST_GUILESS_MAIN(TestBoardEvents)
#include "tst_boardevents.moc"
