#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QTcpSocket;

// The real program offscreen on a home and ini of its own, so that a
// benchmark measures it as an operator would run it without touching the
// user's own settings: the project as its working copy, free ports for its
// servers, QUORVIN_LOCAL_LOOKUP=1 so that its update check sends no query to
// a name server, and its debug output to /dev/null, as bench_engine drops its
// own. It is ended when the object goes.
class ProgramUnderTest
{
public:
    ProgramUnderTest() = default;
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;
    ~ProgramUnderTest();

    // An empty project leaves the working copy to be written by the caller
    // or, if nobody does, the program starts on an empty one. Each board is
    // "BOX IPV4 PORT", as the ini keeps them.
    bool prepare(const QString& project, const QStringList& boards);
    bool start();
    void stop();

    QString workingCopy() const;
    quint16 controlPort() const { return controlServerPort; }
    // Channel N of the first board takes its RDS data on this port + N - 1.
    quint16 rdsDataPort() const { return rdsDataStartPort; }
    // Standard error into this file (a named pipe, say) in place of the
    // debug output's; before start().
    void setStandardErrorPath(const QString& path) { errorPath = path; }
    // A variable of the program's environment; before start().
    void setEnvironmentValue(const QString& name, const QString& value)
    {
        extraEnvironment.insert(name, value);
    }
    QProcess& process() { return child; }

    // Terminates, and kills what does not end in time.
    static void stopProcess(QProcess& process);
    // A port the system just gave out and took back.
    static quint16 freePort();
    // Connects socket to the local port, trying every retryMs until waitMs
    // have passed: the control server listens only once the window has
    // opened its project.
    static bool connectControl(QTcpSocket& socket, quint16 port, int waitMs, int retryMs);

private:
    QString folder() const;
    bool copyProject(const QString& project) const;
    bool writeIni(const QStringList& boards) const;

    QTemporaryDir home;
    QProcess child;
    quint16 controlServerPort = 0;
    quint16 rdsDataStartPort = 0;
    QString errorPath;
    QProcessEnvironment extraEnvironment;
};
