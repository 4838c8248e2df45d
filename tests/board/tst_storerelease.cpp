// A board thread hands the last reference to a store it lets go of back to
// the store's own thread. When the program ends before that thread ran the
// hand-over, the store must still be destroyed, with its pending write, and
// the program must end: each case runs in a child process of its own,
// because only the end of an application shows it.
#include "board/FMBoard.h"
#include "settings/FMSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

class TestStoreRelease : public QObject
{
    Q_OBJECT

private slots:
    void storeHandedBackAtTheEndIsWrittenAndTheProgramEnds_data();
    void storeHandedBackAtTheEndIsWrittenAndTheProgramEnds();
};

namespace {

constexpr char kChildVariable[] = "QUORVIN_STORE_RELEASE_CHILD";
constexpr char kReleasesVariable[] = "QUORVIN_STORE_RELEASES";
// Only a bound for a process that hangs; an ending one takes far less.
constexpr int kHangMs = 60000;

// The child: its store gets a change it has not written yet, and the
// hand-overs of other threads hold the last references when the
// application ends with none of them run.
int endWithStoreHandedBack(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString path = arguments.value(1);
    const int releases = qEnvironmentVariableIntValue(kReleasesVariable);
    auto store = QSharedPointer<FMSettings>::create(path);
    for (int release = 0; release < releases; ++release) {
        std::thread([copy = store]() mutable {
            FMBoard::TestSeam::releaseInItsThread(std::move(copy));
        }).join();
    }
    if (store->set(QStringLiteral("channel.1.freq"), QStringLiteral("95.8")) != 0)
        return 2;
    store.reset();
    return 0;
}

} // namespace

void TestStoreRelease::storeHandedBackAtTheEndIsWrittenAndTheProgramEnds_data()
{
    QTest::addColumn<int>("releases");
    QTest::newRow("one board") << 1;
    QTest::newRow("two boards") << 2;
}

void TestStoreRelease::storeHandedBackAtTheEndIsWrittenAndTheProgramEnds()
{
    QFETCH(int, releases);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.fm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[board]\ngmin=1\n");
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(kReleasesVariable), QString::number(releases));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {path});
    const bool ended = child.waitForFinished(kHangMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program hangs on its way out");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll().contains("95.8"), "the pending write was lost");
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return endWithStoreHandedBack(argc, argv);
    QCoreApplication app(argc, argv);
    TestStoreRelease test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storerelease.moc"
