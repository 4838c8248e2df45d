// The threads of a running board carry names of their own, so ps, perf and
// a debugger tell the boards, the programmes' decoders and the writers
// apart: read back from /proc/self/task/*/comm.
#include "BoardFixture.h"
#include "settings/ThreadName.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <thread>

class TestThreadNames : public QObject
{
    Q_OBJECT

private slots:
    void boardsDecodersAndWriters();
    void longNameIsCut();
};

namespace {

constexpr int kWaitMs = 30000;

// The names of the process's threads as the system shows them.
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread may end between the listing and the read.
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

bool allShown(const QStringList& wanted)
{
    const QStringList names = threadNames();
    const QSet<QString> shown(names.begin(), names.end());
    for (const QString& name : wanted) {
        if (!shown.contains(name))
            return false;
    }
    return true;
}

} // namespace

void TestThreadNames::boardsDecodersAndWriters()
{
    BoardFixture fixture;
    QSharedPointer<FMSettings> store = fixture.project(QByteArray());
    QVERIFY(fixture.bringOnline(store));
    // The fourth board, with programmes 73 to 96; it needs no board to talk to.
    FMBoard fourth(3, 0u, 52u);
    fixture.inBoardThread();
    fourth.callInBoardThread([] {});
    // A change the writer thread writes out.
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("95.8")), 0);

    QStringList wanted = {QStringLiteral("board 1"), QStringLiteral("board 4"),
                          QStringLiteral("LogWriter"), QStringLiteral("store writer")};
    for (int programme : {1, 2, 24, 73, 96})
        wanted.append(QStringLiteral("decode %1").arg(programme));
    // Each board starts its decoders one after another: wait for all of them, so
    // a thread that has not named itself yet is not taken for a wrong name.
    const bool shown = QTest::qWaitFor(
        [&wanted] {
            return allShown(wanted) && threadNames().filter(QStringLiteral("decode ")).size() == 48;
        },
        kWaitMs);
    const QStringList names = threadNames();
    QVERIFY2(shown, qPrintable(names.join(QStringLiteral(", "))));
    // The names the threads get from their class or from the thread pool.
    for (const QString& unnamed : {QStringLiteral("FMBoard"), QStringLiteral("PCMDecoder"),
                                   QStringLiteral("Thread (pooled)")})
        QVERIFY2(!names.contains(unnamed), qPrintable(names.join(QStringLiteral(", "))));
    QCOMPARE(names.filter(QStringLiteral("decode ")).size(), 48);
}

void TestThreadNames::longNameIsCut()
{
    QString shown;
    std::thread([&shown] {
        nameThisThread("a name of twenty-two");
        QFile comm(QStringLiteral("/proc/thread-self/comm"));
        if (comm.open(QIODevice::ReadOnly))
            shown = QString::fromUtf8(comm.readAll()).trimmed();
    }).join();
    QCOMPARE(shown, QStringLiteral("a name of twent"));
}

QTEST_MAIN(TestThreadNames)
#include "tst_threadnames.moc"
