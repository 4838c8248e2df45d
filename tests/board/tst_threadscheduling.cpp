// Scheduling of the board threads: switched off by the test programs'
// environment, and what it reports is what the system gave the thread.
#include "board/RdsFileReader.h"
#include "board/ThreadScheduling.h"

#include <QDir>
#include <QFile>

#include <QTest>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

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

// The thread of this process that carries name, or 0.
pid_t threadNamed(const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(entry) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid_t(entry.toInt());
    }
    return 0;
}

} // namespace

class TestThreadScheduling : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void switchValues_data();
    void switchValues();
    void switchedOffLeavesTheThreadAlone();
    void reportIsWhatTheThreadGot();
    void fileReaderOfARaisedThreadRunsOrdinary();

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

// The RDS file reader is started by the first encoder, in a board thread:
// it must not keep the board thread's real-time policy or raised nice value.
// As root the raised thread runs first-in-first-out, without the right it
// may only have a better nice value; the plain thread beside the reader
// shows what a thread would inherit.
void TestThreadScheduling::fileReaderOfARaisedThreadRunsOrdinary()
{
    qunsetenv(ThreadScheduling::kSwitch);
    QVERIFY(threadNamed("RdsFiles") == 0);
    const Scheduling process = schedulingOf(getpid());
    std::unique_ptr<RdsFileReader> reader;
    ThreadScheduling::Result raised = ThreadScheduling::Result::Unchanged;
    Scheduling inherited;
    std::thread board([&] {
        raised = ThreadScheduling::raiseCurrentThread("test: ");
        std::thread plain([&inherited] { inherited = ownScheduling(); });
        plain.join();
        reader = std::make_unique<RdsFileReader>();
    });
    board.join();
    switch (raised) {
    case ThreadScheduling::Result::Realtime:
        QCOMPARE(inherited.policy, SCHED_FIFO);
        break;
    case ThreadScheduling::Result::Raised:
        QVERIFY(inherited.nice < process.nice);
        break;
    case ThreadScheduling::Result::Unchanged:
        qInfo("no raised scheduling here: the reader's is checked alone");
        break;
    }
    // The reader names its thread after it has set its scheduling.
    QTRY_VERIFY_WITH_TIMEOUT(threadNamed("RdsFiles") != 0, 60000);
    const Scheduling own = schedulingOf(threadNamed("RdsFiles"));
    QCOMPARE(own.policy, SCHED_OTHER);
    QCOMPARE(own.nice, process.nice);
    reader.reset();
}

QTEST_GUILESS_MAIN(TestThreadScheduling)
#include "tst_threadscheduling.moc"
