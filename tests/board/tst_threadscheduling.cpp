// Scheduling of the board threads: switched off by the test programs'
// environment, and what it reports is what the system gave the thread.
#include "audio/PCMDecoder.h"
#include "board/RdsFileReader.h"
#include "board/ThreadScheduling.h"

#include <QDir>
#include <QSet>

#include <QTest>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

struct Outcome
{
    ThreadScheduling::Result result = ThreadScheduling::Result::Unchanged;
    int policy = -1;
    int priority = -1;
    int nice = 0;
};

// Runs the raise in a thread of its own, so the test thread keeps its
// scheduling, and reads back what the thread then has.
Outcome raiseInThread()
{
    Outcome outcome;
    // Joined: the outcome is read after a join the race checker sees.
    std::thread thread([&outcome] {
        outcome.result = ThreadScheduling::raiseCurrentThread("test: ");
        sched_param param{};
        pthread_getschedparam(pthread_self(), &outcome.policy, &param);
        outcome.priority = param.sched_priority;
        outcome.nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    });
    thread.join();
    return outcome;
}

struct Scheduling
{
    int policy = -1;
    int nice = 0;
};

Scheduling schedulingOf(pid_t tid)
{
    return {sched_getscheduler(tid), getpriority(PRIO_PROCESS, id_t(tid))};
}

Scheduling ownScheduling()
{
    return schedulingOf(gettid());
}

QSet<pid_t> threadsOfProcess()
{
    QSet<pid_t> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        threads.insert(pid_t(entry.toInt()));
    return threads;
}

// Starts threads in the calling thread; they run while the result is held.
using Starter = std::function<std::shared_ptr<void>()>;

} // namespace

Q_DECLARE_METATYPE(Starter)

class TestThreadScheduling : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void switchValues_data();
    void switchValues();
    void switchedOffLeavesTheThreadAlone();
    void reportIsWhatTheThreadGot();
    void threadsStartedByABoardThreadRunOrdinary_data();
    void threadsStartedByABoardThreadRunOrdinary();

private:
    const QByteArray saved = qgetenv(ThreadScheduling::kSwitch);
};

void TestThreadScheduling::cleanup()
{
    qputenv(ThreadScheduling::kSwitch, saved);
}

void TestThreadScheduling::switchValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("off");
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("0 leaves it on") << QByteArray("0") << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("any other word") << QByteArray("yes") << true;
}

void TestThreadScheduling::switchValues()
{
    QFETCH(QByteArray, value);
    if (value.isEmpty())
        qunsetenv(ThreadScheduling::kSwitch);
    else
        qputenv(ThreadScheduling::kSwitch, value);
    QTEST(ThreadScheduling::switchedOff(), "off");
}

void TestThreadScheduling::switchedOffLeavesTheThreadAlone()
{
    qputenv(ThreadScheduling::kSwitch, "1");
    QTest::ignoreMessage(QtInfoMsg, "test: real-time scheduling off (QUORVIN_NO_REALTIME)");
    const Outcome outcome = raiseInThread();
    QCOMPARE(outcome.result, ThreadScheduling::Result::Unchanged);
    QCOMPARE(outcome.policy, SCHED_OTHER);
    QCOMPARE(outcome.nice, getpriority(PRIO_PROCESS, id_t(gettid())));
}

// As root the thread runs first-in-first-out at the low real-time priority;
// without the right only its nice value may improve.
void TestThreadScheduling::reportIsWhatTheThreadGot()
{
    qunsetenv(ThreadScheduling::kSwitch);
    const int niceBefore = getpriority(PRIO_PROCESS, id_t(gettid()));
    const Outcome outcome = raiseInThread();
    switch (outcome.result) {
    case ThreadScheduling::Result::Realtime:
        QCOMPARE(outcome.policy, SCHED_FIFO);
        QVERIFY(outcome.priority >= 1);
        QVERIFY(outcome.priority <= ThreadScheduling::kRealtimePriority);
        break;
    case ThreadScheduling::Result::Raised:
        QCOMPARE(outcome.policy, SCHED_OTHER);
        QVERIFY(outcome.nice < niceBefore);
        break;
    case ThreadScheduling::Result::Unchanged:
        QCOMPARE(outcome.policy, SCHED_OTHER);
        QCOMPARE(outcome.nice, niceBefore);
        break;
    }
}

void TestThreadScheduling::threadsStartedByABoardThreadRunOrdinary_data()
{
    QTest::addColumn<Starter>("start");
    QTest::newRow("RDS file reader") << Starter([] {
        auto reader = std::make_shared<RdsFileReader>();
        auto feed = reader->makeFeed();
        // The feed goes before its reader.
        return std::shared_ptr<void>(nullptr, [reader, feed](void*) mutable { feed.reset(); });
    });
    QTest::newRow("decode thread") << Starter([] { return std::make_shared<PCMDecoder>(7); });
}

// A board thread makes its programmes, whose encoders and decoders start
// threads of their own: these must not keep the board thread's real-time
// policy or its better nice value. As root the board thread runs
// first-in-first-out and is given a better nice value besides (as a system
// without the real-time right would give it); the plain thread beside shows
// what a thread would inherit.
void TestThreadScheduling::threadsStartedByABoardThreadRunOrdinary()
{
    QFETCH(Starter, start);
    qunsetenv(ThreadScheduling::kSwitch);
    const Scheduling process = schedulingOf(getpid());
    const QSet<pid_t> before = threadsOfProcess();
    std::shared_ptr<void> started;
    ThreadScheduling::Result raised = ThreadScheduling::Result::Unchanged;
    Scheduling inherited;
    std::thread board([&] {
        raised = ThreadScheduling::raiseCurrentThread("test: ");
        setpriority(PRIO_PROCESS, id_t(gettid()), process.nice - 5);
        std::thread plain([&inherited] { inherited = ownScheduling(); });
        plain.join();
        started = start();
    });
    board.join();
    if (raised == ThreadScheduling::Result::Realtime)
        QCOMPARE(inherited.policy, SCHED_FIFO);
    if (inherited.policy == SCHED_OTHER && inherited.nice == process.nice)
        qInfo("no raised scheduling here: the started threads are checked alone");

    const QSet<pid_t> startedThreads = threadsOfProcess() - before;
    QVERIFY(!startedThreads.isEmpty());
    // Each thread puts itself back as the first thing it does.
    const auto ordinary = [&] {
        for (const pid_t tid : startedThreads) {
            const Scheduling own = schedulingOf(tid);
            if (own.policy >= 0 && (own.policy != SCHED_OTHER || own.nice != process.nice))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ordinary(), 60000);
    started.reset();
}

QTEST_GUILESS_MAIN(TestThreadScheduling)
#include "tst_threadscheduling.moc"
