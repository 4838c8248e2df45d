// The fill tick's timer: it fires through the event loop of its thread while
// started, never after stop(), and can be started again.
#include "board/TickTimer.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

class TestTickTimer : public QObject
{
    Q_OBJECT

private slots:
    void firesWhileStartedOnly();
    void lateWakeIsOneTimeout();
};

void TestTickTimer::firesWhileStartedOnly()
{
    TickTimer timer(1);
    QSignalSpy fired(&timer, &TickTimer::timeout);
    QVERIFY(!timer.isActive());
    QThread::msleep(3);
    QCoreApplication::processEvents();
    QCOMPARE(fired.count(), 0);

    timer.start();
    QVERIFY(timer.isActive());
    QTRY_VERIFY(fired.count() >= 3);

    timer.stop();
    QVERIFY(!timer.isActive());
    QCoreApplication::processEvents();
    fired.clear();
    QThread::msleep(5);
    QCoreApplication::processEvents();
    QCOMPARE(fired.count(), 0);

    timer.start();
    QTRY_VERIFY(fired.count() >= 1);
}

// A thread held up for many intervals gets one tick for them, not a burst
// that would spend many budgets at once.
void TestTickTimer::lateWakeIsOneTimeout()
{
    TickTimer timer(1);
    QSignalSpy fired(&timer, &TickTimer::timeout);
    timer.start();
    QThread::msleep(20);
    QCoreApplication::processEvents();
    QCOMPARE(fired.count(), 1);
}

QTEST_GUILESS_MAIN(TestTickTimer)
#include "tst_ticktimer.moc"
