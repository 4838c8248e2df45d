// A signal that ends the program while the user is being asked something:
// the open question counts as cancelled, the operation that asked stops,
// and only then does the window close as from its menu. The unsaved edit
// stays in the working copy and "Last/dirty" keeps it marked for the next
// start. A signal that comes before the window has started its boards
// keeps them off the air.
#include "WindowKit.h"
#include "main/ShutdownSignals.h"

#include "BoardEmulator.h"

#include "board/FMBoard.h"

#include <QThread>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kPollMs = 10;

} // namespace

class TestShutdownSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalCancelsTheOpenQuestion_data();
    void signalCancelsTheOpenQuestion();
    void signalBeforeTheBoardsStartKeepsThemOff();

private:
    // Raises the signal once a question is on screen, as a service manager
    // or a closing terminal does while the user thinks.
    void raiseWhenAsked(int number);
};

void TestShutdownSignals::raiseWhenAsked(int number)
{
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [poll, number] {
        if (!QApplication::activeModalWidget())
            return;
        poll->stop();
        poll->deleteLater();
        // To the process, as a service manager or a terminal sends it.
        ::kill(::getpid(), number);
    });
    poll->start(kPollMs);
}

void TestShutdownSignals::signalCancelsTheOpenQuestion_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("saveChosen");

    const QList<std::pair<const char*, int>> signalNames = {
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    const QStringList operations = {QStringLiteral("actLoad"), QStringLiteral("actNew"),
                                    QStringLiteral("actRevert"), QStringLiteral("recent"),
                                    QStringLiteral("example")};
    for (const auto& [name, number] : signalNames) {
        for (const QString& operation : operations) {
            QTest::addRow("%s during the question of %s", name, qPrintable(operation))
                << number << operation << false;
        }
    }
    // "Speichern" chosen; the signal comes while the save dialog is open.
    for (const QString& operation : operations) {
        QTest::addRow("SIGTERM during the save dialog of %s", qPrintable(operation))
            << int(SIGTERM) << operation << true;
    }
}

void TestShutdownSignals::signalCancelsTheOpenQuestion()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, operation);
    QFETCH(bool, saveChosen);
    WindowKit kit;
    FMManager* window = kit.open();
    const QString project =
        kit.writeProject(QStringLiteral("p.fm"), {{QStringLiteral("channel.1/freq"), "97.0"}});
    window->loadFile(project);
    QCOMPARE(window->project()->set(QStringLiteral("channel.2.freq"), 88.8), 0);
    QTRY_VERIFY_WITH_TIMEOUT(window->isDirty(), WindowKit::kWaitMs);

    ShutdownSignals shutdown;
    shutdown.setWindow(window);
    ModalQuestions::setUnattended(false);
    if (saveChosen)
        ModalQuestions::setNextAnswer(QMessageBox::Save);
    raiseWhenAsked(signalNumber);
    kit.runLoading(operation, project);
    QTRY_VERIFY_WITH_TIMEOUT(kit.window.isNull(), WindowKit::kWaitMs);

    QSettings workingCopy(kit.workingCopy(), QSettings::IniFormat);
    QCOMPARE(workingCopy.value(QStringLiteral("channel.2/freq")).toDouble(), 88.8);
    QCOMPARE(workingCopy.value(QStringLiteral("channel.1/freq")).toDouble(), 97.0);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/dirty")).toInt(), 1);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), project);
}

// The signal comes while the window is still being built (a large project,
// a loaded machine), before its boards start: the watch thread has ended
// the threads it knew of, and the window's thread comes to the signal only
// once it runs its event loop, which may be too late for the watch thread.
// A board started in between must end at once, never locking the board or
// putting it on air.
void TestShutdownSignals::signalBeforeTheBoardsStartKeepsThemOff()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));

    ShutdownSignals shutdown;
    // This thread builds the window, unanswering meanwhile; however slowly
    // it does so, the watch thread must not end the test's process.
    shutdown.leftEventLoop();
    // A board handed over before the signal, with no board to talk to:
    // once it has ended, the watch thread has run its shut-down.
    FMBoard handedBefore(0, 0u, 52u);
    ShutdownSignals::endAtSignal(&handedBefore);
    QCOMPARE(::kill(::getpid(), SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(handedBefore.isFinished(), WindowKit::kWaitMs);
    ShutdownSignals::forget(&handedBefore);

    // No window was set, so the signal closes none: the boards are all
    // the watch thread's to end.
    FMManager* window = kit.open();
    for (int position = 0; position < BoardController::kBoards; ++position)
        QTRY_VERIFY_WITH_TIMEOUT(window->board(position)->isFinished(), WindowKit::kWaitMs);
    QCOMPARE(emulator.countOfType(BoardEmulator::SetLock), 0);
    QCOMPARE(emulator.countOfType(BoardEmulator::Command), 0);
}

QTEST_MAIN(TestShutdownSignals)
#include "tst_shutdownsignals.moc"
