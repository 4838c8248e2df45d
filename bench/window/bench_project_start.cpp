// bench_project_start [-n STARTS] ONE PROJECT...: how long the real program
// takes to open a large project, offscreen with no board (a home and ini of
// its own, the project as its working copy, QUORVIN_LOCAL_LOOKUP=1, debug
// output to /dev/null), beside the store alone opening the same file.
//
// ONE is a project of one RDS source, the others larger ones
// (bench/engine/make_project.sh makes both). For each project, in one run:
// bench_project_load opens a copy of it (the store alone, a process of its
// own); then the program starts STARTS times (default 3) on it, each start
// timed from the program's launch until its control port answers (the
// server greets a client with a line once the project is open), its
// resident memory taken then, and one LOAD of a copy of the same project
// sent over the control port and timed to its "LOAD ok". The memory a
// source is the program's resident memory above that on ONE, divided by the
// sources above ONE's.
#include "ProgramUnderTest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kDefaultStarts = 3;
constexpr int kStartWaitMs = 180000;
constexpr int kReplyTimeoutMs = 180000;
constexpr int kConnectRetryMs = 20;
constexpr int kLoadAttempts = 100;
constexpr int kLoadRetryMs = 100;
constexpr double kKiB = 1024.0;
constexpr double kMiB = 1024.0 * 1024.0;

// The number of RDS sources a project file holds: its [rds.N] groups.
int sourcesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    while (!file.atEnd())
        if (file.readLine().startsWith("[rds."))
            ++count;
    return count;
}

double residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * kKiB;
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The store alone on a copy of project (opening writes the file back):
// bench_project_load's wall time in milliseconds, nothing when it failed.
std::optional<double> storeOpenMs(const QString& project, const QString& folder)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("store.fm"));
    QFile::remove(copy);
    if (!QFile::copy(project, copy))
        return std::nullopt;
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    reader.setProcessEnvironment(environment);
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(QStringLiteral(PROJECT_LOAD_PROGRAM), {copy});
    if (!reader.waitForFinished(kStartWaitMs) || reader.exitCode() != 0)
        return std::nullopt;
    // A header line, then: sources, file size, open wall time, ...
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> fields = lines.last().simplified().split(' ');
    constexpr int kOpenField = 2;
    bool ok = false;
    const double ms = fields.value(kOpenField).toDouble(&ok);
    QFile::remove(copy);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

class ControlClient
{
public:
    // Tries until the server takes the connection and greets it.
    bool waitForGreeting(quint16 port)
    {
        if (!ProgramUnderTest::connectControl(socket, port, kStartWaitMs, kConnectRetryMs))
            return false;
        return nextLine(QByteArray()).has_value();
    }

    // LOAD of file: the time to its reply in milliseconds, nothing when it
    // did not come or was not a success. The window refuses a LOAD while it
    // is busy with something of its own just after its start (a question or
    // an editor open): that LOAD is sent again a moment later, and the one
    // taken is timed.
    std::optional<double> timedLoad(const QString& file)
    {
        std::optional<QByteArray> reply;
        for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
            QElapsedTimer clock;
            clock.start();
            socket.write("LOAD " + file.toUtf8() + "\r\n");
            reply = nextLine("LOAD ");
            if (reply && reply->startsWith("LOAD ok"))
                return clock.nsecsElapsed() / 1e6;
            QThread::msleep(kLoadRetryMs);
        }
        std::fprintf(stderr, "LOAD failed: %s\n", reply ? reply->constData() : "no reply");
        return std::nullopt;
    }

private:
    // The next line that starts with prefix; other lines are skipped.
    std::optional<QByteArray> nextLine(const QByteArray& prefix)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n");
            if (end >= 0) {
                const QByteArray line = buffer.left(end);
                buffer.remove(0, end + 2);
                if (line.startsWith(prefix))
                    return line;
                continue;
            }
            if (!socket.waitForReadyRead(kReplyTimeoutMs))
                return std::nullopt;
            buffer += socket.readAll();
        }
    }

    QTcpSocket socket;
    QByteArray buffer;
};

struct Figures
{
    int sources = 0;
    double storeMs = 0;
    std::vector<double> startMs;
    std::vector<double> loadMs;
    std::vector<double> resident;
};

// One start of the program on project and one LOAD of a copy of it.
bool startAndLoad(const QString& project, Figures& figures)
{
    ProgramUnderTest program;
    if (!program.prepare(project, QStringList()))
        return false;
    QElapsedTimer clock;
    clock.start();
    if (!program.start())
        return false;
    ControlClient client;
    if (!client.waitForGreeting(program.controlPort())) {
        std::fprintf(stderr, "the control server did not answer\n");
        return false;
    }
    figures.startMs.push_back(clock.nsecsElapsed() / 1e6);
    figures.resident.push_back(residentBytes(program.process().processId()));
    const QString copy = QFileInfo(program.workingCopy()).dir().filePath(QStringLiteral("load.fm"));
    if (!QFile::copy(project, copy))
        return false;
    const std::optional<double> load = client.timedLoad(copy);
    if (!load)
        return false;
    figures.loadMs.push_back(*load);
    return true;
}

std::optional<Figures> measure(const QString& project, int starts, const QString& folder)
{
    Figures figures;
    figures.sources = sourcesIn(project);
    const std::optional<double> store = storeOpenMs(project, folder);
    if (!store) {
        std::fprintf(stderr, "bench_project_load failed on %s\n", qPrintable(project));
        return std::nullopt;
    }
    figures.storeMs = *store;
    for (int i = 0; i < starts; ++i)
        if (!startAndLoad(project, figures))
            return std::nullopt;
    return figures;
}

void print(const Figures& figures, const Figures& one)
{
    const double resident = median(figures.resident);
    const int extra = figures.sources - one.sources;
    const double perSource = extra > 0 ? (resident - median(one.resident)) / extra / kKiB : 0.0;
    std::printf("%8d  %10.0f  %8.0f / %8.0f  %8.0f / %8.0f  %7.2f  %8.1f  %8.2f\n",
                figures.sources, figures.storeMs, median(figures.startMs), maximum(figures.startMs),
                median(figures.loadMs), maximum(figures.loadMs),
                median(figures.startMs) / std::max(figures.storeMs, 1.0), resident / kMiB,
                perSource);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption starts(QStringLiteral("n"), QStringLiteral("starts per project"),
                                    QStringLiteral("STARTS"), QString::number(kDefaultStarts));
    parser.addOption(starts);
    parser.addPositionalArgument(QStringLiteral("ONE"), QStringLiteral("a project of one source"));
    parser.addPositionalArgument(QStringLiteral("PROJECT"), QStringLiteral("larger projects"));
    parser.process(app);
    const QStringList projects = parser.positionalArguments();
    if (projects.size() < 2) {
        parser.showHelp(2);
    }
    const int count = std::max(1, parser.value(starts).toInt());
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    std::printf("%d starts a project; times in ms (median / max), memory of the program once it "
                "answers\n",
                count);
    std::printf("%8s  %10s  %19s  %19s  %7s  %8s  %8s\n", "sources", "store open",
                "start to answer", "LOAD", "start/store", "resident MB", "KB/source");
    std::optional<Figures> one;
    for (const QString& project : projects) {
        const std::optional<Figures> figures = measure(project, count, folder.path());
        if (!figures)
            return 1;
        if (!one)
            one = figures;
        print(*figures, *one);
        std::fflush(stdout);
    }
    return 0;
}
