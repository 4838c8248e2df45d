#include "ProgramUnderTest.h"

#include "main/FMManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kStartWaitMs = 30000;
constexpr int kStopWaitMs = 30000;

} // namespace

ProgramUnderTest::~ProgramUnderTest()
{
    stop();
}

bool ProgramUnderTest::prepare(const QString& project, const QStringList& boards)
{
    if (!home.isValid() || !QDir().mkpath(folder()) || !copyProject(project))
        return false;
    controlServerPort = freePort();
    rdsDataStartPort = freePort();
    return writeIni(boards);
}

bool ProgramUnderTest::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Offscreen unless a platform was chosen: under Xvfb a run can open the
    // window's pages from outside (xdotool) while it is measured.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUORVIN_LOCAL_LOOKUP"), QStringLiteral("1"));
    environment.insert(extraEnvironment);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home.path());
    // QUORVIN_BENCH_LOG names a file for the program's debug output, for a
    // run that is to be followed in its log; its figures then include the
    // writes to that file.
    const QString log = qEnvironmentVariable("QUORVIN_BENCH_LOG");
    child.setStandardOutputFile(log.isEmpty() ? QProcess::nullDevice() : log);
    if (!errorPath.isEmpty())
        child.setStandardErrorFile(errorPath);
    else
        child.setStandardErrorFile(log.isEmpty() ? QProcess::nullDevice() : log);
    child.start(QStringLiteral(QUORVIN_PROGRAM), QStringList());
    if (!child.waitForStarted(kStartWaitMs)) {
        std::fprintf(stderr, "the program did not start\n");
        return false;
    }
    return true;
}

void ProgramUnderTest::stop()
{
    stopProcess(child);
}

QString ProgramUnderTest::workingCopy() const
{
    return folder() + QStringLiteral("/Quorvin.fm");
}

void ProgramUnderTest::stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStopWaitMs)) {
        process.kill();
        process.waitForFinished(kStopWaitMs);
    }
}

quint16 ProgramUnderTest::freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool ProgramUnderTest::connectControl(QTcpSocket& socket, quint16 port, int waitMs, int retryMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(1000))
            return true;
        socket.abort();
        QThread::msleep(retryMs);
    }
    return false;
}

QString ProgramUnderTest::folder() const
{
    return home.filePath(QStringLiteral(".quorvin"));
}

bool ProgramUnderTest::copyProject(const QString& project) const
{
    const QString copy = workingCopy();
    QFile::remove(copy);
    if (!project.isEmpty() && !QFile::copy(project, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(project));
        return false;
    }
    // The program saves into its working copy; a project that was read-only
    // would stay so in the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool ProgramUnderTest::writeIni(const QStringList& boards) const
{
    QSettings ini(folder() + QStringLiteral("/Quorvin.ini"), QSettings::IniFormat);
    // A chosen language and a known release: no question at start.
    ini.setValue(QStringLiteral("Board/lang"), QStringLiteral("de"));
    ini.setValue(QStringLiteral("Board/soft"), FMManager::versionText());
    ini.setValue(QStringLiteral("Board/mods"), std::max<qsizetype>(1, boards.size()));
    for (qsizetype b = 0; b < boards.size(); ++b)
        ini.setValue(QStringLiteral("Board/%1").arg(b), boards[b]);
    ini.setValue(QStringLiteral("Remote/portControl"), controlServerPort);
    ini.setValue(QStringLiteral("Remote/portRDSData"), rdsDataStartPort);
    ini.sync();
    return ini.status() == QSettings::NoError;
}
