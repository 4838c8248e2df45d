// The board thread's tick timer: its descriptor turns readable while it is
// started, never after stop(), it can be started again, and a late read
// covers every interval missed.
#include "board/TickTimer.h"

#include <QTest>
#include <QThread>

#include <poll.h>

namespace {

constexpr int kWaitMs = 30000;

// Waits for the timer's descriptor as the board's loop does.
bool turnsReadable(const TickTimer& timer, int ms)
{
    pollfd watched{timer.descriptor(), POLLIN, 0};
    return ::poll(&watched, 1, ms) == 1;
}

} // namespace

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
    QVERIFY(timer.descriptor() >= 0);
    QVERIFY(!timer.isActive());
    QThread::msleep(3);
    QVERIFY(!turnsReadable(timer, 0));
    QCOMPARE(timer.expired(), 0u);

    timer.start();
    QVERIFY(timer.isActive());
    for (int tick = 0; tick < 3; ++tick) {
        QVERIFY(turnsReadable(timer, kWaitMs));
        QVERIFY(timer.expired() >= 1);
    }

    // Stopped between two expirations and after one not read yet: nothing
    // is left to read.
    QThread::msleep(3);
    timer.stop();
    QVERIFY(!timer.isActive());
    QThread::msleep(5);
    QVERIFY(!turnsReadable(timer, 0));
    QCOMPARE(timer.expired(), 0u);

    timer.start();
    QVERIFY(turnsReadable(timer, kWaitMs));
    QVERIFY(timer.expired() >= 1);
}

// A thread held up for many intervals reads them all at once and ticks
// once, instead of a burst that would spend many budgets at once.
void TestTickTimer::lateWakeIsOneTimeout()
{
    TickTimer timer(1);
    timer.start();
    QThread::msleep(20);
    QVERIFY(timer.expired() >= 20);
}

QTEST_GUILESS_MAIN(TestTickTimer)
#include "tst_ticktimer.moc"
