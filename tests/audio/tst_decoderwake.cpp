// The lock-free wake of a pausing decode thread: a wake is never lost,
// whether it comes before the pause or during it, it ends one pause only,
// and a stop ends every pause.
#include "audio/DecoderWake.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Long enough that a pause ended by it instead of a wake fails the test
// rather than passing it; no test waits for it when the wake works. The
// threads are std::threads, whose join the thread checker sees.
constexpr int kNeverMs = 600000;

// Runs meanwhile while another thread pauses (for "forever"), and tells how
// that pause ended.
DecoderWake::End endOfPauseWhile(DecoderWake& wake, const std::atomic<bool>& stop,
                                 const std::function<void()>& meanwhile)
{
    std::atomic<bool> pausing{false};
    DecoderWake::End end = DecoderWake::End::TimedOut;
    std::thread decoder([&] {
        pausing.store(true);
        end = wake.pause(kNeverMs, stop);
    });
    while (!pausing.load())
        QThread::yieldCurrentThread();
    meanwhile();
    decoder.join();
    return end;
}

} // namespace

class TestDecoderWake : public QObject
{
    Q_OBJECT

private slots:
    void wakesBeforeAPauseEndItAtOnceAndOnlyIt_data()
    {
        QTest::addColumn<int>("wakes");
        QTest::newRow("one wake") << 1;
        QTest::newRow("three wakes") << 3;
    }

    void wakesBeforeAPauseEndItAtOnceAndOnlyIt()
    {
        QFETCH(int, wakes);
        DecoderWake wake;
        const std::atomic<bool> stop{false};
        for (int i = 0; i < wakes; ++i)
            wake.wake();
        QCOMPARE(wake.pause(kNeverMs, stop), DecoderWake::End::Woken);
        // Taken by that pause: the next one runs its time.
        QCOMPARE(wake.pause(1, stop), DecoderWake::End::TimedOut);
    }

    void wakeFromAnotherThreadEndsARunningPause()
    {
        DecoderWake wake;
        const std::atomic<bool> stop{false};
        QCOMPARE(endOfPauseWhile(wake, stop, [&] { wake.wake(); }), DecoderWake::End::Woken);
    }

    void manyWakesAcrossManyPausesAreNeverLost()
    {
        // Every pause of the decode thread waits for "forever" unless a wake
        // ends it, and the waker waits for each pause to end before the
        // next wake: a wake lost anywhere leaves the test hanging.
        constexpr int kRounds = 2000;
        DecoderWake wake;
        const std::atomic<bool> stop{false};
        std::atomic<int> ended{0};
        std::atomic<bool> failed{false};
        std::thread decoder([&] {
            for (int i = 0; i < kRounds; ++i) {
                if (wake.pause(kNeverMs, stop) != DecoderWake::End::Woken) {
                    failed.store(true);
                    return;
                }
                ended.fetch_add(1);
            }
        });
        for (int i = 0; i < kRounds && !failed.load(); ++i) {
            wake.wake();
            while (ended.load() == i && !failed.load())
                QThread::yieldCurrentThread();
        }
        decoder.join();
        QCOMPARE(ended.load(), kRounds);
    }

    void stopEndsAPauseAndEveryLaterOne()
    {
        DecoderWake wake;
        std::atomic<bool> stop{false};
        const DecoderWake::End end = endOfPauseWhile(wake, stop, [&] {
            stop.store(true);
            wake.wake();
        });
        QCOMPARE(end, DecoderWake::End::Stopped);
        QCOMPARE(wake.pause(kNeverMs, stop), DecoderWake::End::Stopped);
    }
};

QTEST_GUILESS_MAIN(TestDecoderWake)
#include "tst_decoderwake.moc"
