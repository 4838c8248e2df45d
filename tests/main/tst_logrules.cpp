// The program's log rules: its debug lines are off unless QT_LOGGING_RULES
// switches a category on, its info lines and warnings always come, and a
// board thread's lines through its log ring follow the same rules. Every
// line begins a line of its own, also after a board's connecting dots. The test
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

// A board that connects writes dots without a line end, from its ring and,
// without one, straight; lines of other threads and of the ring come between.
int logBetweenDots(int argc, char* argv[])
{
    Startup::installLogRules();
    QCoreApplication app(argc, argv);
    LogRing ring("mo1", lcBoard());
    std::thread board([&ring] {
        LogRing::attachCurrentThread(&ring);
        LogRing::raw(".");
        LogRing::raw(".");
        LogRing::info(lcBoard(), "mo1: online");
        LogRing::raw(".");
        LogRing::attachCurrentThread(nullptr);
    });
    board.join();
    ring.drain();
    qCInfo(lcBoard, "mo1: exit thread");
    LogRing::raw(".");
    qCWarning(lcRemote, "net: port in use");
    LogRing::raw(".\n");
    qCInfo(lcRemote, "net: listening");
    return 0;
}

QString childLog(const QString& mode, const QString& rules, const QString& pattern)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), mode);
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    if (!pattern.isNull())
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), pattern);
    environment.remove(QStringLiteral("QT_LOGGING_CONF"));
    if (rules.isNull())
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    else
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(kWaitMs) || child.exitCode() != 0)
        return QStringLiteral("child failed: ") + child.errorString();
    return QString::fromUtf8(child.readAllStandardError());
}

} // namespace

class TestLogRules : public QObject
{
    Q_OBJECT

private slots:
    void debugLinesOnlyWhereTheRulesAskForThem_data();
    void debugLinesOnlyWhereTheRulesAskForThem();
    void everyLineBeginsWithItsCategory();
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

    const QString log =
        childLog(QStringLiteral("rules"), rules, QStringLiteral("%{category} %{type} %{message}"));
    for (const QString& line : shown)
        QVERIFY2(log.contains(line + QLatin1Char('\n')), qPrintable(line + " in:\n" + log));
    for (const QString& line : hidden)
        QVERIFY2(!log.contains(line), qPrintable(line + " in:\n" + log));
}

// With Qt's own pattern, as the program runs: the dots stay, each run of
// them on a line of its own, and every other line begins with its category.
void TestLogRules::everyLineBeginsWithItsCategory()
{
    const QString log = childLog(QStringLiteral("dots"), QString(), QString());
    QCOMPARE(log.split(QLatin1Char('\n')), (QStringList{"..", "quorvin.board: mo1: online", ".",
                                                        "quorvin.board: mo1: exit thread", ".",
                                                        "quorvin.remote: net: port in use", ".",
                                                        "quorvin.remote: net: listening", ""}));
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariable(kChildVariable) == QLatin1String("dots"))
        return logBetweenDots(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable))
        return logAsTheProgramDoes(argc, argv);
    QCoreApplication app(argc, argv);
    TestLogRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logrules.moc"
