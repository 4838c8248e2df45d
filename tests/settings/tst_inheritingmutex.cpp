// The mutex the board threads share with ordinary threads: it excludes, and
// a low-priority holder runs at the priority of a real-time thread waiting
// for it, ahead of a thread between the two that would otherwise keep the
// CPU (priority inversion).
#include "settings/InheritingMutex.h"

#include <QMutexLocker>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace {

using Clock = std::chrono::steady_clock;

// Bounds for the threads that keep a CPU busy, so that a mutex without
// inheritance ends the test instead of holding the CPU.
constexpr auto kMediumSpin = std::chrono::milliseconds(200);
constexpr auto kHolderSpin = std::chrono::seconds(2);
constexpr int kReleaseAfterMs = 50;

// A real-time thread on one CPU at a given priority.
class PinnedThread
{
public:
    PinnedThread(int cpu, int priority, std::function<void()> body) : body(std::move(body))
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attributes, SCHED_FIFO);
        sched_param param{};
        param.sched_priority = priority;
        pthread_attr_setschedparam(&attributes, &param);
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(cpu, &cpus);
        pthread_attr_setaffinity_np(&attributes, sizeof cpus, &cpus);
        started = pthread_create(&thread, &attributes, &PinnedThread::run, this) == 0;
        pthread_attr_destroy(&attributes);
    }
    ~PinnedThread()
    {
        if (started)
            pthread_join(thread, nullptr);
    }
    bool started = false;

private:
    static void* run(void* self)
    {
        static_cast<PinnedThread*>(self)->body();
        return nullptr;
    }
    std::function<void()> body;
    pthread_t thread{};
};

// The CPUs this process may use, the first apart.
bool splitCpus(int& alone, cpu_set_t& others)
{
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2)
        return false;
    others = all;
    for (alone = 0; !CPU_ISSET(alone, &all); ++alone) {
    }
    CPU_CLR(alone, &others);
    return true;
}

} // namespace

class TestInheritingMutex : public QObject
{
    Q_OBJECT

private slots:
    // Try-locks whose outcome the test asserts: the analysis cannot follow a
    // lock held according to a QVERIFY or a flag.
    void excludesOtherThreads() NO_THREAD_SAFETY_ANALYSIS
    {
        InheritingMutex mutex;
        QVERIFY(mutex.tryLock());
        bool otherGotIt = true;
        std::thread other([&] { otherGotIt = mutex.tryLock(); });
        other.join();
        QVERIFY(!otherGotIt);
        mutex.unlock();
        std::thread again([&]() NO_THREAD_SAFETY_ANALYSIS {
            otherGotIt = mutex.tryLock();
            if (otherGotIt)
                mutex.unlock();
        });
        again.join();
        QVERIFY(otherGotIt);
        QMutexLocker locker(&mutex);
        QVERIFY(!std::async(std::launch::async, [&] { return mutex.tryLock(); }).get());
    }

    void holderRunsAheadOfAMediumThreadWhileAHighOneWaits()
    {
        int cpu = 0;
        cpu_set_t others;
        if (!splitCpus(cpu, others))
            QSKIP("needs two CPUs");
        // The test's own thread stays off the CPU the three share, or the
        // busy ones would starve it.
        cpu_set_t before;
        sched_getaffinity(0, sizeof before, &before);
        sched_setaffinity(0, sizeof others, &others);

        InheritingMutex mutex;
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        std::atomic<bool> highWaits{false};
        std::atomic<bool> highGotIt{false};
        std::atomic<bool> mediumRuns{false};
        std::atomic<bool> highBeforeMediumEnded{false};
        {
            PinnedThread low(cpu, 1, [&] {
                mutex.lock();
                holding.store(true);
                const auto end = Clock::now() + kHolderSpin;
                while (!release.load() && Clock::now() < end) {
                }
                mutex.unlock();
            });
            if (!low.started) {
                sched_setaffinity(0, sizeof before, &before);
                QSKIP("no real-time scheduling allowed here");
            }
            while (!holding.load())
                QThread::yieldCurrentThread();
            // Highest on the CPU, it runs straight into the held mutex.
            PinnedThread high(cpu, 3, [&] {
                highWaits.store(true);
                QMutexLocker locker(&mutex);
                highGotIt.store(true);
            });
            while (high.started && !highWaits.load())
                QThread::yieldCurrentThread();
            // Without inheritance this one keeps the CPU from the holder
            // until its spin ends; with it, the holder (now at the high
            // thread's priority) is ahead of it.
            PinnedThread medium(cpu, 2, [&] {
                mediumRuns.store(true);
                release.store(true);
                const auto end = Clock::now() + kMediumSpin;
                while (!highGotIt.load() && Clock::now() < end) {
                }
                highBeforeMediumEnded.store(highGotIt.load());
            });
            // Let the holder go whatever happens below, so every thread ends.
            const auto letGo = qScopeGuard([&] { release.store(true); });
            QVERIFY(high.started && medium.started);
            // With inheritance the medium thread cannot run to let the
            // holder go, so this does. It comes a moment later, so that
            // without inheritance the medium thread is running by then.
            QThread::msleep(kReleaseAfterMs);
            release.store(true);
        }
        sched_setaffinity(0, sizeof before, &before);
        QVERIFY(mediumRuns.load());
        QVERIFY(highGotIt.load());
        QVERIFY(highBeforeMediumEnded.load());
    }
};

QTEST_GUILESS_MAIN(TestInheritingMutex)
#include "tst_inheritingmutex.moc"
