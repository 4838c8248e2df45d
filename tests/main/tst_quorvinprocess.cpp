// The program as started from a shell: "Quorvin -i DIR/q.ini" drives the
// boards stored in that ini (the board emulator program here) and ends on
// SIGTERM, SIGINT or SIGHUP as when its window is closed: carrier off and
// unlock reach the board, the ini keeps the close keys, and the exit status
// is 0. An ini that is no file is refused before anything starts, and ports
// from the ini outside the port dialog's ranges are not used.
#include "HungFile.h"
#include "HungMount.h"
#include "LineClient.h"

#include "main/FMManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failure limit, not a speed: the program and the emulator start under the
// sanitizers, which on a machine with every core busy takes far longer than
// on a quiet one.
constexpr int kProgramWaitMs = 120000;
constexpr int kUnusableIni = 2;
// What a failure shows of the program's log: QtTest cuts longer messages.
constexpr int kLogTail = 800;
// Logged once the window has opened its project, after both servers were
// set up.
const QString kStartedLine = QStringLiteral("man: open [");

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

// The board emulator program on a free port, its output gathered; ended
// with the test.
class EmulatorProgram
{
public:
    EmulatorProgram()
    {
        process.start(QStringLiteral(EMULATOR_PROGRAM), {QStringLiteral("0")});
        if (!process.waitForStarted(kProgramWaitMs))
            return;
        QDeadlineTimer deadline(kProgramWaitMs);
        while (!output().contains(QLatin1String(": listening")) && !deadline.hasExpired())
            QTest::qWait(10);
        const QString firstLine = gathered.section(QLatin1Char('\n'), 0, 0);
        port = firstLine.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(':')).toUShort();
    }

    ~EmulatorProgram()
    {
        process.terminate();
        process.waitForFinished(kProgramWaitMs);
    }

    // All it printed so far.
    const QString& output()
    {
        gathered += QString::fromUtf8(process.readAllStandardOutput());
        return gathered;
    }

    // It printed "port N: what" for its board.
    bool said(const QString& what) { return output().contains(portTag() + what); }

    // The carrier went off before the last unlock: a board that lost its
    // lock with the carrier on would go on sending.
    bool carrierOffBeforeUnlock()
    {
        const qsizetype carrierOff = output().lastIndexOf(portTag() + QStringLiteral("on air 0"));
        return carrierOff >= 0 &&
               carrierOff < gathered.lastIndexOf(portTag() + QStringLiteral("unlock"));
    }

    void forget()
    {
        output();
        gathered.clear();
    }

    // The ini keys of one board, this one, and a control server on control.
    QList<std::pair<QString, QString>> iniKeys(quint16 control) const
    {
        return {{QStringLiteral("Board/mods"), QStringLiteral("1")},
                {QStringLiteral("Board/0"), QStringLiteral("0 2130706433 %1").arg(port)},
                {QStringLiteral("Remote/portControl"), QString::number(control)},
                {QStringLiteral("Remote/portRDSData"), QStringLiteral("0")}};
    }

    quint16 port = 0; // 0: it did not start

private:
    QString portTag() const { return QStringLiteral("port %1: ").arg(port); }

    QProcess process;
    QString gathered;
};

// The program on a temporary home, offscreen, its output kept apart.
void startProgram(QProcess& quorvin, const QString& home, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program's own log lines, whatever the machine's rules say.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("default.debug=true;quorvin.*.debug=true;qt.*.debug=false"));
    // The update check must not send its look-up to a name server.
    environment.insert(QStringLiteral("QUORVIN_LOCAL_LOOKUP"), QStringLiteral("1"));
    quorvin.setProcessEnvironment(environment);
    quorvin.setWorkingDirectory(home);
    quorvin.start(QStringLiteral(QUORVIN_PROGRAM), arguments);
}

// Sends lines, each ended as the server wants, and waits until they left.
void sendLines(LineClient& client, const QString& lines)
{
    client.send((lines + QStringLiteral("\r\n")).toUtf8());
    client.socket.waitForBytesWritten(kProgramWaitMs);
}

// The answer line that starts with prefix to a command sent.
QString ask(LineClient& client, const QString& command, const QString& prefix)
{
    sendLines(client, command);
    return client.takeStartingWith(prefix, kProgramWaitMs);
}

// A chosen language and a known release: no question at start.
void writeQuietIni(const QString& path, const QList<std::pair<QString, QString>>& ports)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Board/lang"), QStringLiteral("de"));
    ini.setValue(QStringLiteral("Board/soft"), FMManager::versionText());
    for (const auto& [key, value] : ports)
        ini.setValue(key, value);
}

} // namespace

class TestQuorvinProcess : public QObject
{
    Q_OBJECT

private slots:
    void signalStopsTheBoardsAndExitsCleanly_data();
    void signalStopsTheBoardsAndExitsCleanly();
    void signalEndsTheProgramStuckInAFile_data();
    void signalEndsTheProgramStuckInAFile();
    void signalStopsTheBoardsWhileStandardErrorIsFull();
    void signalEndsTheProgramWhileFilesWait_data();
    void signalEndsTheProgramWhileFilesWait();
    void clientsHearOnlyTheirOwnAnswers();
    void loadIsAnsweredToTheClientThatLoaded();
    void iniThatIsNoFileIsRefused_data();
    void iniThatIsNoFileIsRefused();
    // Each start of the program takes seconds under the sanitizers: the
    // ports are two functions, so that CTest can run them side by side.
    void controlPortOutsideItsRangeFallsBack_data();
    void controlPortOutsideItsRangeFallsBack();
    void rdsStartPortOutsideItsRangeFallsBack_data();
    void rdsStartPortOutsideItsRangeFallsBack();

private:
    // The program started with the value of the row for key, the other
    // port a good one: a value outside the range is logged with the port
    // used instead (fallback), a good one is taken silently.
    static void checkPortFallback(const QString& key);
};

void TestQuorvinProcess::signalStopsTheBoardsAndExitsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("fifoInPlaylist");
    QTest::newRow("SIGTERM") << SIGTERM << false;
    QTest::newRow("SIGINT") << SIGINT << false;
    QTest::newRow("SIGHUP") << SIGHUP << false;
    // Opening a FIFO blocks until a writer comes: the decoder must never
    // try, or the program could not end.
    QTest::newRow("SIGTERM, a FIFO in channel 1's playlist") << SIGTERM << true;
}

void TestQuorvinProcess::signalStopsTheBoardsAndExitsCleanly()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, fifoInPlaylist);
    QTemporaryDir dir;
    EmulatorProgram emulator;
    QVERIFY(emulator.port != 0);

    const QString iniPath = dir.filePath(QStringLiteral("q.ini"));
    writeQuietIni(iniPath, emulator.iniKeys(freePort()));
    if (fifoInPlaylist) {
        const QString fifo = dir.filePath(QStringLiteral("song.wav"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The working copy beside the ini is what the program opens.
        QSettings project(dir.filePath(QStringLiteral("q.fm")), QSettings::IniFormat);
        project.setValue(QStringLiteral("channel.1/used"), 1);
        project.setValue(QStringLiteral("channel.1/idaudio"), 1);
        project.setValue(QStringLiteral("audio.1/used"), 1);
        project.setValue(QStringLiteral("audio.1/type"), 2);
        project.setValue(QStringLiteral("audio.1/file"), QStringLiteral("playlist.1"));
        project.setValue(QStringLiteral("playlist.1/0"), fifo);
    }

    QProcess quorvin;
    startProgram(quorvin, dir.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));

    QTRY_VERIFY_WITH_TIMEOUT(emulator.said(QStringLiteral("lock")), kProgramWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(emulator.said(QStringLiteral("on air 1")), kProgramWaitMs);
    QString log;
    auto readLog = [&] {
        log += QString::fromUtf8(quorvin.readAllStandardError());
        return log;
    };
    if (fifoInPlaylist) {
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains(QStringLiteral("decoder: not a regular file")),
                                 kProgramWaitMs);
    }

    QCOMPARE(::kill(pid_t(quorvin.processId()), signalNumber), 0);
    QVERIFY(quorvin.waitForFinished(kProgramWaitMs));
    QCOMPARE(quorvin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quorvin.exitCode(), 0);
    QVERIFY2(
        readLog().contains(QStringLiteral("upd: look-up of v4-66.update.quorvin.invalid not sent")),
        qPrintable(log));

    QTRY_VERIFY_WITH_TIMEOUT(emulator.said(QStringLiteral("unlock")), kProgramWaitMs);
    QVERIFY2(emulator.carrierOffBeforeUnlock(), qPrintable(emulator.output()));

    QSettings ini(iniPath, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Last/dirty")).toInt(), 0);
    QVERIFY(!ini.value(QStringLiteral("Main/geometry")).toByteArray().isEmpty());
    QCOMPARE(ini.value(QStringLiteral("Board/0")).toString(),
             QStringLiteral("258 2130706433 %1").arg(emulator.port));
}

// A client asks for a file whose open never returns; SIGTERM then still
// switches the carrier off and unlocks the board, and the program ends. A
// LOAD reads the file beside the window's thread, so the window closes as
// usual; a SAVE over the file holds the window's thread, and the program
// ends without it once the board is off.
void TestQuorvinProcess::signalEndsTheProgramStuckInAFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("windowCloses");
    QTest::newRow("LOAD") << QStringLiteral("LOAD hung.fm") << true;
    // The save waits for the file in a thread of its own, as a load does.
    QTest::newRow("SAVE over it") << QStringLiteral("SAVE hung.fm") << true;
    // The change is confirmed just before the save: it reaches the working
    // copy.
    QTest::newRow("SET, then SAVE over it")
        << QStringLiteral("SET channel.7.freq 91.1\r\nSAVE hung.fm") << true;
}

void TestQuorvinProcess::signalEndsTheProgramStuckInAFile()
{
    QFETCH(QString, command);
    QFETCH(bool, windowCloses);
    QTemporaryDir dir;
    const QString hungPath = dir.filePath(QStringLiteral("hung.fm"));
    {
        QSettings project(hungPath, QSettings::IniFormat);
        project.setValue(QStringLiteral("channel.1/freq"), QStringLiteral("95.5"));
    }
    HungFile hung(hungPath);
    if (!hung.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file that hangs: ") + hung.refusal));

    EmulatorProgram emulator;
    QVERIFY(emulator.port != 0);

    const QString iniPath = dir.filePath(QStringLiteral("q.ini"));
    const quint16 control = freePort();
    writeQuietIni(iniPath, emulator.iniKeys(control));
    QProcess quorvin;
    startProgram(quorvin, dir.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(emulator.said(QStringLiteral("on air 1")), kProgramWaitMs);

    LineClient client;
    QVERIFY(client.connectWhenGreeted(control, kProgramWaitMs));
    sendLines(client, QStringLiteral("CD ") + dir.path());
    sendLines(client, command);
    QString log;
    auto readLog = [&] {
        log += QString::fromUtf8(quorvin.readAllStandardError());
        return log;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(hung.openWaits(), qPrintable(readLog().right(kLogTail)),
                              kProgramWaitMs);

    QCOMPARE(::kill(pid_t(quorvin.processId()), SIGTERM), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(emulator.said(QStringLiteral("unlock")),
                              qPrintable(readLog().right(kLogTail)), kProgramWaitMs);
    QVERIFY2(emulator.carrierOffBeforeUnlock(), qPrintable(emulator.output()));
    // Still unanswered: the program ends on its own.
    QVERIFY(quorvin.waitForFinished(2 * kProgramWaitMs));
    readLog();
    if (windowCloses) {
        QCOMPARE(quorvin.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quorvin.exitCode(), 0);
        QVERIFY2(log.contains(QStringLiteral("man: close")), qPrintable(log));
    } else {
        QCOMPARE(quorvin.exitCode(), 128 + SIGTERM);
        QVERIFY2(log.contains(QStringLiteral("man: window thread stuck")), qPrintable(log));
    }
    if (command.startsWith(QLatin1String("SET "))) {
        QSettings workingCopy(dir.filePath(QStringLiteral("q.fm")), QSettings::IniFormat);
        QCOMPARE(workingCopy.value(QStringLiteral("channel.7/freq")).toDouble(), 91.1);
    }
    hung.release();
}

// Standard error a pipe that nobody reads any more (a paused terminal, a
// stalled log collector): every write to it waits. The boards must still
// stream, and a SIGTERM must still switch the carrier off and unlock them,
// and end the program.
void TestQuorvinProcess::signalStopsTheBoardsWhileStandardErrorIsFull()
{
    QTemporaryDir dir;
    EmulatorProgram emulator;
    QVERIFY(emulator.port != 0);
    const QString iniPath = dir.filePath(QStringLiteral("q.ini"));
    writeQuietIni(iniPath, emulator.iniKeys(freePort()));

    // The test holds both ends of the pipe: it reads until the board is on
    // air, then fills the pipe and reads no more.
    const QString pipePath = dir.filePath(QStringLiteral("stderr"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    const int readEnd = ::open(QFile::encodeName(pipePath).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(readEnd >= 0);
    const int fillEnd = ::open(QFile::encodeName(pipePath).constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(fillEnd >= 0);
    const auto closeEnds = qScopeGuard([&] {
        ::close(fillEnd);
        ::close(readEnd);
    });
    auto drainPipe = [&] {
        char bytes[4096];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
    };

    QProcess quorvin;
    quorvin.setStandardErrorFile(pipePath);
    startProgram(quorvin, dir.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT((drainPipe(), emulator.said(QStringLiteral("on air 1"))),
                             kProgramWaitMs);
    drainPipe();
    const QByteArray filler(4096, '.');
    while (::write(fillEnd, filler.constData(), size_t(filler.size())) > 0) {
    }
    QCOMPARE(errno, EAGAIN);

    emulator.forget();
    QCOMPARE(::kill(pid_t(quorvin.processId()), SIGTERM), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(emulator.said(QStringLiteral("unlock")),
                              qPrintable(emulator.output()), kProgramWaitMs);
    QVERIFY2(emulator.carrierOffBeforeUnlock(), qPrintable(emulator.output()));
    // The window's thread may wait in a write of its own: the program then
    // ends without it.
    QVERIFY(quorvin.waitForFinished(2 * kProgramWaitMs));
    QVERIFY(quorvin.exitCode() == 0 || quorvin.exitCode() == 128 + SIGTERM);
}

// Clients wait for folders and files on mounts that do not answer, one
// client's command inside the wait of the one before (each new client
// replaces the one before it); then SIGTERM. The waits are abandoned where
// they are, the window closes, changes answered before are in the working
// copy, the board is switched off, and the program ends cleanly.
void TestQuorvinProcess::signalEndsTheProgramWhileFilesWait_data()
{
    QTest::addColumn<QStringList>("clients");
    QTest::newRow("CD") << QStringList{QStringLiteral("CD hung1/sub")};
    QTest::newRow("LIST") << QStringList{QStringLiteral("LIST hung1")};
    QTest::newRow("LOAD") << QStringList{QStringLiteral("LOAD hung1/a.fm")};
    QTest::newRow("NEW") << QStringList{QStringLiteral("NEW hung1/b.fm")};
    QTest::newRow("CD, LIST and LOAD nested, LOAD and NEW queued, SET before")
        << QStringList{QStringLiteral("CD hung1/sub"), QStringLiteral("LIST hung2"),
                       QStringLiteral("SET channel.7.freq 91.1\r\nLOAD hung3/a.fm\r\n"
                                      "NEW hung3/b.fm\r\nLOAD hung3/c.fm\r\nNEW hung3/d.fm")};
}

void TestQuorvinProcess::signalEndsTheProgramWhileFilesWait()
{
    QFETCH(QStringList, clients);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<HungMount>> mounts;
    for (qsizetype i = 1; i <= clients.size(); ++i) {
        mounts.push_back(
            std::make_unique<HungMount>(dir.filePath(QStringLiteral("hung%1").arg(i))));
        if (!mounts.back()->refusal.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no mount that hangs: ") + mounts.back()->refusal));
    }
    EmulatorProgram emulator;
    QVERIFY(emulator.port != 0);
    const QString iniPath = dir.filePath(QStringLiteral("q.ini"));
    const quint16 control = freePort();
    writeQuietIni(iniPath, emulator.iniKeys(control) +
                               QList{std::pair{QStringLiteral("Remote/path"), dir.path()}});
    QProcess quorvin;
    startProgram(quorvin, dir.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));
    QString log;
    auto readLog = [&] {
        log += QString::fromUtf8(quorvin.readAllStandardError());
        return log;
    };
    QTRY_VERIFY_WITH_TIMEOUT(emulator.said(QStringLiteral("on air 1")), kProgramWaitMs);

    std::vector<std::unique_ptr<LineClient>> connected;
    for (qsizetype i = 0; i < clients.size(); ++i) {
        connected.push_back(std::make_unique<LineClient>());
        LineClient& client = *connected.back();
        QVERIFY(client.connectWhenGreeted(control, kProgramWaitMs));
        sendLines(client, clients[i]);
        if (clients[i].startsWith(QLatin1String("SET ")))
            QVERIFY(client.takeStartingWith(QStringLiteral("SET "), kProgramWaitMs)
                        .startsWith(QLatin1String("SET ok")));
        HungMount& mount = *mounts[size_t(i)];
        QTRY_VERIFY2_WITH_TIMEOUT(mount.waitingRequests() > 0,
                                  qPrintable(readLog().right(kLogTail)), kProgramWaitMs);
    }

    QCOMPARE(::kill(pid_t(quorvin.processId()), SIGTERM), 0);
    connected.back()->socket.abort();
    QTRY_VERIFY2_WITH_TIMEOUT(readLog().contains(QStringLiteral("man: close")),
                              qPrintable(readLog().right(kLogTail)), kProgramWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(emulator.said(QStringLiteral("unlock")),
                              qPrintable(readLog().right(kLogTail)), kProgramWaitMs);
    QVERIFY2(emulator.carrierOffBeforeUnlock(), qPrintable(emulator.output()));
    // The jobs left in the mounts hold the process until the mounts go, as a
    // hard network mount does.
    for (const std::unique_ptr<HungMount>& mount : mounts)
        mount->abort();
    QVERIFY(quorvin.waitForFinished(2 * kProgramWaitMs));
    readLog();
    QVERIFY2(!log.contains(QStringLiteral("Sanitizer")), qPrintable(log.right(4 * kLogTail)));
    QCOMPARE(quorvin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quorvin.exitCode(), 0);
    if (clients.join(QString()).contains(QLatin1String("SET "))) {
        QSettings workingCopy(dir.filePath(QStringLiteral("q.fm")), QSettings::IniFormat);
        QCOMPARE(workingCopy.value(QStringLiteral("channel.7/freq")).toDouble(), 91.1);
    }
}

// Two clients whose folder commands wait on a mount that does not answer are
// replaced by a third that changes the folder, saves and lists. It hears its
// own answers only, also once the mount answers, and its files land in the
// folder it was told of.
void TestQuorvinProcess::clientsHearOnlyTheirOwnAnswers()
{
    QTemporaryDir dir;
    HungMount mount(dir.filePath(QStringLiteral("hung")));
    if (!mount.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no mount that hangs: ") + mount.refusal));
    const QString ownFolder = dir.filePath(QStringLiteral("bdir"));
    QVERIFY(QDir().mkpath(ownFolder));
    const QString iniPath = dir.filePath(QStringLiteral("q.ini"));
    const quint16 control = freePort();
    writeQuietIni(iniPath, {{QStringLiteral("Remote/portControl"), QString::number(control)},
                            {QStringLiteral("Remote/portRDSData"), QStringLiteral("40001")},
                            {QStringLiteral("Remote/path"), dir.path()}});
    QProcess quorvin;
    startProgram(quorvin, dir.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));
    QString log;
    auto readLog = [&] {
        log += QString::fromUtf8(quorvin.readAllStandardError());
        return log;
    };

    LineClient changing;
    QVERIFY(changing.connectWhenGreeted(control, kProgramWaitMs));
    sendLines(changing, QStringLiteral("CD hung/sub"));
    QTRY_VERIFY_WITH_TIMEOUT(mount.waitingRequests() >= 1, kProgramWaitMs);
    LineClient listing;
    QVERIFY(listing.connectWhenGreeted(control, kProgramWaitMs));
    sendLines(listing, QStringLiteral("LIST hung"));
    QTRY_VERIFY_WITH_TIMEOUT(mount.waitingRequests() >= 2, kProgramWaitMs);

    LineClient last;
    QVERIFY(last.connectWhenGreeted(control, kProgramWaitMs));
    QCOMPARE(ask(last, QStringLiteral("CD bdir"), QStringLiteral("path")),
             QStringLiteral("path ") + ownFolder);
    QCOMPARE(ask(last, QStringLiteral("SAVE rel.fm"), QStringLiteral("SAVE")),
             QStringLiteral("SAVE ok: rel.fm"));
    QCOMPARE(ask(last, QStringLiteral("LIST"), QStringLiteral("path")),
             QStringLiteral("path ") + ownFolder);
    QCOMPARE(last.takeStartingWith(QStringLiteral("file"), kProgramWaitMs),
             QStringLiteral("file rel.fm"));

    // The mount answers: the first two commands end after the later CD.
    mount.answerAsFolders();
    QTRY_VERIFY2_WITH_TIMEOUT(
        (last.pump(), readLog().contains(QStringLiteral("net: LIST [hung] of a client")) &&
                          log.contains(QStringLiteral("net: CD [hung/sub] of a client"))) ||
            last.heard.join(u'\n').contains(QStringLiteral("/hung")),
        qPrintable(log.right(kLogTail)), kProgramWaitMs);
    QCOMPARE(ask(last, QStringLiteral("SAVE rel2.fm"), QStringLiteral("SAVE")),
             QStringLiteral("SAVE ok: rel2.fm"));
    QCOMPARE(ask(last, QStringLiteral("CD"), QStringLiteral("path")),
             QStringLiteral("path ") + ownFolder);
    QVERIFY(QFile::exists(ownFolder + QStringLiteral("/rel.fm")));
    QVERIFY(QFile::exists(ownFolder + QStringLiteral("/rel2.fm")));

    last.pump();
    changing.pump();
    listing.pump();
    QCOMPARE(last.heard.filter(QStringLiteral("path")),
             QStringList(3, QStringLiteral("path ") + ownFolder));
    QCOMPARE(changing.heard.filter(QStringLiteral("path")), QStringList());
    QCOMPARE(listing.heard.filter(QStringLiteral("path")), QStringList());

    QCOMPARE(::kill(pid_t(quorvin.processId()), SIGTERM), 0);
    QVERIFY(quorvin.waitForFinished(kProgramWaitMs));
    QCOMPARE(quorvin.exitCode(), 0);
}

// A client's project load waits for its file; a client that connects
// meanwhile and asks for a load of its own is told that a project is being
// loaded, and the load's "LOAD ok" is not its answer.
void TestQuorvinProcess::loadIsAnsweredToTheClientThatLoaded()
{
    QTemporaryDir dir;
    const QString heldPath = dir.filePath(QStringLiteral("held.fm"));
    {
        QSettings project(heldPath, QSettings::IniFormat);
        project.setValue(QStringLiteral("channel.1/freq"), QStringLiteral("95.5"));
    }
    HungFile hung(heldPath);
    if (!hung.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file that hangs: ") + hung.refusal));
    const QString iniPath = dir.filePath(QStringLiteral("q.ini"));
    const quint16 control = freePort();
    writeQuietIni(iniPath, {{QStringLiteral("Remote/portControl"), QString::number(control)},
                            {QStringLiteral("Remote/portRDSData"), QStringLiteral("40001")},
                            {QStringLiteral("Remote/path"), dir.path()}});
    QProcess quorvin;
    startProgram(quorvin, dir.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));

    LineClient loading;
    QVERIFY(loading.connectWhenGreeted(control, kProgramWaitMs));
    sendLines(loading, QStringLiteral("LOAD held.fm"));
    QTRY_VERIFY_WITH_TIMEOUT(hung.openWaits(), kProgramWaitMs);
    LineClient other;
    QVERIFY(other.connectWhenGreeted(control, kProgramWaitMs));
    QCOMPARE(ask(other, QStringLiteral("LOAD other.fm"), QStringLiteral("LOAD")),
             QStringLiteral("LOAD error: Ein anderes Projekt wird gerade geladen."));
    hung.release();
    // Loaded once the project's value is there.
    QTRY_VERIFY_WITH_TIMEOUT(
        (sendLines(other, QStringLiteral("GET channel.1.freq")),
         other.takeStartingWith(QStringLiteral("channel.1.freq"), kProgramWaitMs) ==
             QStringLiteral("channel.1.freq 95.5")),
        kProgramWaitMs);
    other.pump();
    QCOMPARE(other.heard.filter(QStringLiteral("LOAD")),
             QStringList{QStringLiteral("LOAD error: Ein anderes Projekt wird gerade geladen.")});

    QCOMPARE(::kill(pid_t(quorvin.processId()), SIGTERM), 0);
    QVERIFY(quorvin.waitForFinished(kProgramWaitMs));
    QCOMPARE(quorvin.exitCode(), 0);
}

void TestQuorvinProcess::iniThatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    // Bare names go into HOME/.quorvin/; "folder", "fifo" and the texts are
    // made in HOME.
    QTest::newRow("empty name") << QString() << QStringLiteral("it is a folder");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("it is a folder");
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("it is a folder");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("it is a folder");
    QTest::newRow("name ending in a separator")
        << QStringLiteral("later/") << QStringLiteral("it is a folder");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("it is no regular file");
    QTest::newRow("the operator's notes")
        << QStringLiteral("notes.txt")
        << QStringLiteral("it is no application ini of this program");
    QTest::newRow("comments alone") << QStringLiteral("comments.txt")
                                    << QStringLiteral("it is no application ini of this program");
    QTest::newRow("another program's ini")
        << QStringLiteral("other.ini")
        << QStringLiteral("it is no application ini of this program");
    QTest::newRow("a project") << QStringLiteral("show.fm")
                               << QStringLiteral("it is a project file, no application ini");
}

void TestQuorvinProcess::iniThatIsNoFileIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("folder")));
    const QByteArray fifo = home.filePath(QStringLiteral("fifo")).toLocal8Bit();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray notes = "Sendeplan\nMontag: 95.8 MHz\n";
    const QByteArray show = "[board]\nband=0\n\n[channel.1]\nfreq=95.8\n";
    const QByteArray comments = "# shopping list\n# milk, bread, coffee\n";
    const QByteArray other = "[General]\nlang=en\n\n[Main]\nwidth=800\n";
    const QList<std::pair<QString, QByteArray>> texts{{QStringLiteral("notes.txt"), notes},
                                                      {QStringLiteral("show.fm"), show},
                                                      {QStringLiteral("comments.txt"), comments},
                                                      {QStringLiteral("other.ini"), other}};
    for (const auto& [file, content] : texts) {
        QFile made(home.filePath(file));
        QVERIFY(made.open(QIODevice::WriteOnly));
        QCOMPARE(made.write(content), content.size());
    }
    QStringList madeInHome{QStringLiteral("folder"), QStringLiteral("fifo")};
    for (const auto& text : texts)
        madeInHome.append(text.first);
    const QString argument = madeInHome.contains(name) ? home.filePath(name) : name;
    QProcess quorvin;
    startProgram(quorvin, home.path(), {QStringLiteral("-i"), argument});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));
    // A program that took the folder for its ini would run on; the kill at
    // the end of the test ends it.
    QVERIFY(quorvin.waitForFinished(kProgramWaitMs));
    QCOMPARE(quorvin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quorvin.exitCode(), kUnusableIni);
    const QString errors = QString::fromUtf8(quorvin.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("as the application ini: ") + refusal),
             qPrintable(errors));
    // No working copy was made anywhere, and the files named stay as they were.
    QDirIterator files(home.path(), {QStringLiteral("*.fm")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    QStringList made;
    while (files.hasNext())
        made.append(files.next());
    made.removeAll(home.filePath(QStringLiteral("show.fm")));
    QCOMPARE(made, QStringList());
    for (const auto& [file, content] : texts) {
        QFile kept(home.filePath(file));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
    }
}

void TestQuorvinProcess::controlPortOutsideItsRangeFallsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fallback");

    const QString used; // the value is taken, nothing is logged
    const QString fallback = QStringLiteral("is no port of 80-65535, using 1248");
    QTest::newRow("control port text") << QStringLiteral("abc") << fallback;
    QTest::newRow("control port above 65535") << QStringLiteral("70000") << fallback;
    QTest::newRow("control port 0") << QStringLiteral("0") << fallback;
    QTest::newRow("control port 79") << QStringLiteral("79") << fallback;
    // A free port, chosen as the row runs.
    QTest::newRow("control port free") << QString() << used;
}

void TestQuorvinProcess::controlPortOutsideItsRangeFallsBack()
{
    checkPortFallback(QStringLiteral("Remote/portControl"));
}

void TestQuorvinProcess::rdsStartPortOutsideItsRangeFallsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("fallback");

    const QString used; // the value is taken, nothing is logged
    const QString fallback = QStringLiteral("is no port of 80-65440, using 4001");
    QTest::newRow("RDS start port 0") << QStringLiteral("0") << fallback;
    QTest::newRow("RDS start port 65441") << QStringLiteral("65441") << fallback;
    QTest::newRow("RDS start port text") << QStringLiteral("4x") << fallback;
    QTest::newRow("RDS start port 80") << QStringLiteral("80") << used;
    QTest::newRow("RDS start port 65440") << QStringLiteral("65440") << used;
}

void TestQuorvinProcess::rdsStartPortOutsideItsRangeFallsBack()
{
    checkPortFallback(QStringLiteral("Remote/portRDSData"));
}

void TestQuorvinProcess::checkPortFallback(const QString& key)
{
    QFETCH(QString, value);
    QFETCH(QString, fallback);
    QTemporaryDir home;
    const QString iniPath = home.filePath(QStringLiteral("q.ini"));
    const quint16 free = freePort();
    const QString controlKey = QStringLiteral("Remote/portControl");
    if (value.isEmpty())
        value = QString::number(free);
    // The port not under test is a good one.
    const auto other =
        key == controlKey ? std::pair{QStringLiteral("Remote/portRDSData"), QStringLiteral("40001")}
                          : std::pair{controlKey, QString::number(free)};
    writeQuietIni(iniPath, {{key, value}, other});

    QProcess quorvin;
    startProgram(quorvin, home.path(), {QStringLiteral("-i"), iniPath});
    QVERIFY(quorvin.waitForStarted(kProgramWaitMs));
    QString errors;
    auto readErrors = [&] {
        errors += QString::fromUtf8(quorvin.readAllStandardError());
        return errors;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readErrors().contains(kStartedLine), kProgramWaitMs);
    const QString line = QStringLiteral("man: %1=%2 ").arg(key, value);
    if (fallback.isEmpty()) {
        QVERIFY2(!errors.contains(line), qPrintable(errors));
    } else {
        QVERIFY2(errors.contains(line + fallback), qPrintable(errors));
    }
    // A good control port is the one the server listens on.
    if (key == controlKey && fallback.isEmpty()) {
        // The server starts listening once the project is handed to it.
        auto accepted = [free] {
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, free);
            return client.waitForConnected(kProgramWaitMs);
        };
        QTRY_VERIFY_WITH_TIMEOUT(accepted(), kProgramWaitMs);
    }
    QCOMPARE(::kill(pid_t(quorvin.processId()), SIGTERM), 0);
    QVERIFY(quorvin.waitForFinished(kProgramWaitMs));
    QCOMPARE(quorvin.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestQuorvinProcess)
#include "tst_quorvinprocess.moc"
