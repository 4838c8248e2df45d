// The log ring of a board thread: its lines wait in the ring until an
// ordinary thread writes them out, in order, with their kind and category;
// a line its category does not let through takes no slot; a full ring
// drops lines and the count is reported; a thread without a ring logs as
// before. The writer sleeps until a ring has lines, and writes out a
// closed ring's last lines once, in order, before it lets go of it.
#include "LogCapture.h"
#include "settings/LogRing.h"
#include "settings/LogWriter.h"

#include <QLoggingCategory>
#include <QTest>

#include <memory>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcRingTest, "quorvin.ringtest")

// Runs fn in a thread of its own with ring attached, and joins it.
template<typename Fn>
void inRingThread(LogRing& ring, Fn fn)
{
    std::thread thread([&] {
        LogRing::attachCurrentThread(&ring);
        fn();
        LogRing::attachCurrentThread(nullptr);
    });
    thread.join();
}

} // namespace

class TestLogRing : public QObject
{
    Q_OBJECT

private slots:
    void linesWaitUntilDrainedInOrder();
    void fullRingDropsAndReportsTheCount();
    void kindAndLengthOfALine();
    void threadWithoutRingLogsAtOnce();
    void lineOfACategorySwitchedOffTakesNoSlot();
    void lastLinesOfAThreadThatEndedAreWrittenOut();
    void linesComeAfterTheWriterSlept();
    void cleanup();
};

void TestLogRing::cleanup()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestLogRing::linesWaitUntilDrainedInOrder()
{
    LogCapture log(QStringLiteral("mo3: "));
    LogRing ring("mo3", lcRingTest());
    inRingThread(ring, [] {
        for (int i = 0; i < 5; ++i)
            LogRing::debug(lcRingTest(), "mo3: line %d of %s", i, "five");
    });
    QCOMPARE(log.texts(), QStringList());
    QCOMPARE(ring.drain(), 5);
    QCOMPARE(log.texts(), QStringList({"mo3: line 0 of five", "mo3: line 1 of five",
                                       "mo3: line 2 of five", "mo3: line 3 of five",
                                       "mo3: line 4 of five"}));
    QCOMPARE(ring.drain(), 0);
    QCOMPARE(log.texts().size(), 5);
}

// Lines that found the ring full are gone; the next drain says how many,
// once, and a ring drained in between takes lines again.
void TestLogRing::fullRingDropsAndReportsTheCount()
{
    LogCapture log(QStringLiteral("mo1"));
    LogRing ring("mo1", lcRingTest());
    inRingThread(ring, [] {
        for (int i = 0; i < LogRing::kLines + 7; ++i)
            LogRing::debug(lcRingTest(), "mo1: %d", i);
    });
    QCOMPARE(ring.dropped(), quint64(7));
    QCOMPARE(ring.drain(), LogRing::kLines);
    const QStringList first = log.texts();
    QCOMPARE(first.size(), LogRing::kLines + 1);
    QCOMPARE(first.first(), QStringLiteral("mo1: 0"));
    QCOMPARE(first.at(LogRing::kLines - 1), QStringLiteral("mo1: %1").arg(LogRing::kLines - 1));
    QCOMPARE(first.last(), QStringLiteral("mo1: 7 log lines dropped"));

    log.clear();
    inRingThread(ring, [] { LogRing::debug(lcRingTest(), "mo1: after"); });
    QCOMPARE(ring.drain(), 1);
    QCOMPARE(log.texts(), QStringList({"mo1: after"}));
}

void TestLogRing::kindAndLengthOfALine()
{
    LogRing ring("mo0", lcRingTest());
    inRingThread(ring, [] {
        LogRing::warning(lcRingTest(), "mo0: warned %d", 1);
        LogRing::info(lcRingTest(), "mo0: told %d", 2);
        LogRing::debug(lcRingTest(), "mo0: %s",
                       QByteArray(3 * LogRing::kLineBytes, 'x').constData());
    });
    QTest::ignoreMessage(QtWarningMsg, "mo0: warned 1");
    QTest::ignoreMessage(QtInfoMsg, "mo0: told 2");
    // Cut to the slot, never past it.
    const QByteArray cut = "mo0: " + QByteArray(LogRing::kLineBytes - 1 - 5, 'x');
    QTest::ignoreMessage(QtDebugMsg, cut.constData());
    QCOMPARE(ring.drain(), 3);
}

void TestLogRing::threadWithoutRingLogsAtOnce()
{
    LogCapture log(QStringLiteral("pr07"));
    std::thread plain([] { LogRing::debug(lcRingTest(), "pr%02d remote rds out %d", 7, 12); });
    plain.join();
    QCOMPARE(log.texts(), QStringList({"pr07 remote rds out 12"}));
}

// The program switches its debug lines off: a board thread's debug line
// then never fills the ring, while its info lines and warnings still come.
void TestLogRing::lineOfACategorySwitchedOffTakesNoSlot()
{
    QLoggingCategory::setFilterRules(QStringLiteral("quorvin.ringtest.debug=false"));
    LogCapture log(QStringLiteral("mo2: "));
    LogRing ring("mo2", lcRingTest());
    inRingThread(ring, [] {
        for (int i = 0; i < LogRing::kLines + 7; ++i)
            LogRing::debug(lcRingTest(), "mo2: chatter %d", i);
        LogRing::info(lcRingTest(), "mo2: exit thread");
        LogRing::warning(lcRingTest(), "mo2: sendRaw failed %d", -1);
    });
    QCOMPARE(ring.dropped(), quint64(0));
    QTest::ignoreMessage(QtWarningMsg, "mo2: sendRaw failed -1");
    QCOMPARE(ring.drain(), 2);
    QCOMPARE(log.texts(), QStringList({"mo2: exit thread", "mo2: sendRaw failed -1"}));

    // Off on a thread without a ring too.
    log.clear();
    std::thread plain([] { LogRing::debug(lcRingTest(), "mo2: chatter"); });
    plain.join();
    QCOMPARE(log.texts(), QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("quorvin.ringtest.debug=true"));
    inRingThread(ring, [] { LogRing::debug(lcRingTest(), "mo2: chatter on"); });
    QCOMPARE(ring.drain(), 1);
    QCOMPARE(log.texts(), QStringList({"mo2: chatter on"}));
}

// A decode thread's ring is closed by the thread as its last use of it and
// let go of by its owner: the writer writes its lines out once, in order,
// drops what did not fit, and lets go of the ring too.
void TestLogRing::lastLinesOfAThreadThatEndedAreWrittenOut()
{
    LogCapture log(QStringLiteral("de 7: "));
    auto ring = std::make_shared<LogRing>("de 7", lcRingTest(), 4);
    inRingThread(*ring, [&ring] {
        for (int i = 0; i < 6; ++i)
            LogRing::info(lcRingTest(), "de 7: line %d", i);
        ring->close();
    });
    LogWriter::shared().watch(ring);
    const std::weak_ptr<LogRing> watched = ring;
    ring.reset();
    QTRY_VERIFY_WITH_TIMEOUT(watched.expired(), 30000);
    QCOMPARE(log.texts(), QStringList({"de 7: line 0", "de 7: line 1", "de 7: line 2",
                                       "de 7: line 3", "de 7: 2 log lines dropped"}));
}

// The writer looks at its rings only now and then when nothing wakes it:
// lines that come while it sleeps wake it, however long it meant to sleep.
void TestLogRing::linesComeAfterTheWriterSlept()
{
    LogWriter& writer = LogWriter::shared();
    constexpr int kHourMs = 3600 * 1000;
    LogWriter::TestSeam::setIdleMs(writer, kHourMs);
    const auto restore =
        qScopeGuard([&writer] { LogWriter::TestSeam::setIdleMs(writer, LogWriter::kIdleMs); });
    LogCapture log(QStringLiteral("mo4: "));
    auto ring = std::make_shared<LogRing>("mo4", lcRingTest());
    writer.watch(ring);
    for (int round = 0; round < 3; ++round) {
        QTRY_VERIFY_WITH_TIMEOUT(LogWriter::TestSeam::asleep(writer), 30000);
        inRingThread(*ring, [round] { LogRing::info(lcRingTest(), "mo4: round %d", round); });
        QTRY_COMPARE_WITH_TIMEOUT(log.texts().size(), round + 1, 30000);
    }
    QCOMPARE(log.texts(), QStringList({"mo4: round 0", "mo4: round 1", "mo4: round 2"}));
    ring->close();
}

QTEST_GUILESS_MAIN(TestLogRing)
#include "tst_logring.moc"
