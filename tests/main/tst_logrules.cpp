// The program's log rules: its debug lines are off unless QT_LOGGING_RULES
// switches a category on, its info lines and warnings always come, and a
// board thread's lines through its log ring follow the same rules. The test
// runs itself a second time as the child that logs as the program does, so
// the rules of the environment are read as the program reads them.
#include "board/BoardLogging.h"
#include "main/Startup.h"
#include "remote/RemoteLogging.h"
#include "settings/LogRing.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <thread>

namespace {

constexpr char kChildVariable[] = "QUORVIN_LOG_RULES_CHILD";
// A safety net for a child that hangs; no assertion depends on it.
constexpr int kWaitMs = 60000;

// What the child logs, in the order it logs it.
int logAsTheProgramDoes(int argc, char* argv[])
{
    Startup::installLogRules();
    QCoreApplication app(argc, argv);
    qCDebug(lcBoard, "mo1: chatter");
    qCInfo(lcBoard, "mo1: exit thread");
    LogRing ring("mo1", lcBoard());
    std::thread board([&ring] {
        LogRing::attachCurrentThread(&ring);
        LogRing::debug(lcBoard(), "mo1: ring chatter");
        LogRing::warning(lcBoard(), "mo1: sendRaw failed %d", -1);
        LogRing::attachCurrentThread(nullptr);
    });
    board.join();
    ring.drain();
    qCDebug(lcRemote, "net: chatter");
    return 0;
}

} // namespace

class TestLogRules : public QObject
{
    Q_OBJECT

private slots:
    void debugLinesOnlyWhereTheRulesAskForThem_data();
    void debugLinesOnlyWhereTheRulesAskForThem();
};

void TestLogRules::debugLinesOnlyWhereTheRulesAskForThem_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    const QStringList always = {"quorvin.board info mo1: exit thread",
                                "quorvin.board warning mo1: sendRaw failed -1"};
    QTest::newRow("no rules: debug off")
        << QString() << always
        << QStringList({"mo1: chatter", "mo1: ring chatter", "net: chatter"});
    QTest::newRow("one category on")
        << QStringLiteral("quorvin.board.debug=true")
        << always + QStringList({"quorvin.board debug mo1: chatter",
                                 "quorvin.board debug mo1: ring chatter"})
        << QStringList({"net: chatter"});
    QTest::newRow("every category on")
        << QStringLiteral("quorvin.*.debug=true")
        << always + QStringList({"quorvin.board debug mo1: chatter",
                                 "quorvin.board debug mo1: ring chatter",
                                 "quorvin.remote debug net: chatter"})
        << QStringList();
    QTest::newRow("another category on")
        << QStringLiteral("quorvin.remote.debug=true")
        << always + QStringList({"quorvin.remote debug net: chatter"})
        << QStringList({"mo1: chatter", "mo1: ring chatter"});
}

void TestLogRules::debugLinesOnlyWhereTheRulesAskForThem()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{category} %{type} %{message}"));
    environment.remove(QStringLiteral("QT_LOGGING_CONF"));
    if (rules.isNull())
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    else
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(kWaitMs));
    QCOMPARE(child.exitCode(), 0);
    const QString log = QString::fromUtf8(child.readAllStandardError());
    for (const QString& line : shown)
        QVERIFY2(log.contains(line + QLatin1Char('\n')), qPrintable(line + " in:\n" + log));
    for (const QString& line : hidden)
        QVERIFY2(!log.contains(line), qPrintable(line + " in:\n" + log));
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return logAsTheProgramDoes(argc, argv);
    QCoreApplication app(argc, argv);
    TestLogRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logrules.moc"
