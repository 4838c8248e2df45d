// bench_project_start [-n STARTS] [-b] ONE PROJECT...: how long the real
// program takes to open a large project, offscreen with no board (a home and
// ini of its own, the project as its working copy, QUORVIN_LOCAL_LOOKUP=1,
// debug output to /dev/null), beside the store alone opening the same file.
// With -b the program drives one emulated board (board_emulator on
// 127.0.0.1, a new one each start), and each start is also timed from the
// launch until the first RDS datagram and the first PCM datagram that is not
// all silence reach that board: how soon a restarted program is back on air
// (a programme with nothing to play yet is sent silence).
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
#include <ctime>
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

// CLOCK_MONOTONIC, the clock of the emulator's event lines.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// One emulated board on 127.0.0.1 whose event lines carry the moment they
// happened (QUORVIN_EMULATOR_CLOCK).
class EmulatedBoard
{
public:
    ~EmulatedBoard() { ProgramUnderTest::stopProcess(emulator); }

    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVIN_EMULATOR_CLOCK"), QStringLiteral("1"));
        emulator.setProcessEnvironment(environment);
        emulator.setStandardErrorFile(QProcess::nullDevice());
        emulator.start(QStringLiteral(EMULATOR_PROGRAM), {QStringLiteral("127.0.0.1:0")});
        const std::optional<QByteArray> listening = waitFor("listening");
        if (!listening)
            return false;
        port =
            quint16(QString::fromLatin1(*listening).section(' ', 1, 1).section(':', 0, 0).toUInt());
        return port != 0;
    }

    // The board as the program's ini keeps it: "BOX IPV4 PORT".
    QString stored() const
    {
        return QStringLiteral("0 %1 %2")
            .arg(QHostAddress(QHostAddress::LocalHost).toIPv4Address())
            .arg(port);
    }

    // The clock (CLOCK_MONOTONIC seconds) of the first event line that
    // starts with what; nothing when none came.
    std::optional<double> clockOf(const QByteArray& what)
    {
        const std::optional<QByteArray> line = waitFor(what);
        if (!line)
            return std::nullopt;
        const qsizetype at = line->lastIndexOf(" (clock ");
        if (at < 0)
            return std::nullopt;
        bool ok = false;
        const double clock = line->mid(at + 8).chopped(3).toDouble(&ok);
        return ok ? std::optional<double>(clock) : std::nullopt;
    }

private:
    // The first line "port P: what..." whose event starts with what, read
    // now or kept from before: the events come in any order.
    std::optional<QByteArray> waitFor(const QByteArray& what)
    {
        const QDeadlineTimer deadline(kStartWaitMs);
        for (;;) {
            for (const QByteArray& line : std::as_const(lines)) {
                const qsizetype colon = line.indexOf(": ");
                if (colon >= 0 && line.mid(colon + 2).startsWith(what))
                    return line;
            }
            if (deadline.hasExpired() ||
                !emulator.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                return std::nullopt;
            output += emulator.readAllStandardOutput();
            for (qsizetype end = output.indexOf('\n'); end >= 0; end = output.indexOf('\n')) {
                lines.append(output.left(end));
                output.remove(0, end + 1);
            }
        }
    }

    QProcess emulator;
    QByteArray output;
    QList<QByteArray> lines;
    quint16 port = 0;
};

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
    std::vector<double> rdsMs;
    std::vector<double> soundMs;
    std::vector<double> loadMs;
    std::vector<double> resident;
};

// One start of the program on project and one LOAD of a copy of it; with
// withBoard, the start drives an emulated board.
bool startAndLoad(const QString& project, bool withBoard, Figures& figures)
{
    ProgramUnderTest program;
    EmulatedBoard board;
    if (withBoard && !board.start()) {
        std::fprintf(stderr, "the board emulator did not come up\n");
        return false;
    }
    if (!program.prepare(project, withBoard ? QStringList{board.stored()} : QStringList()))
        return false;
    QElapsedTimer clock;
    clock.start();
    const double launched = monotonicSeconds();
    if (!program.start())
        return false;
    ControlClient client;
    if (!client.waitForGreeting(program.controlPort())) {
        std::fprintf(stderr, "the control server did not answer\n");
        return false;
    }
    figures.startMs.push_back(clock.nsecsElapsed() / 1e6);
    if (withBoard) {
        const std::optional<double> rds = board.clockOf("first RDS");
        const std::optional<double> sound = board.clockOf("first sound");
        if (!rds || !sound) {
            std::fprintf(stderr, "the board was sent no RDS or no sound\n");
            return false;
        }
        figures.rdsMs.push_back((*rds - launched) * 1e3);
        figures.soundMs.push_back((*sound - launched) * 1e3);
    }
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

std::optional<Figures> measure(const QString& project, int starts, bool withBoard,
                               const QString& folder)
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
        if (!startAndLoad(project, withBoard, figures))
            return std::nullopt;
    return figures;
}

void print(const Figures& figures, const Figures& one)
{
    const double resident = median(figures.resident);
    const int extra = figures.sources - one.sources;
    const double perSource = extra > 0 ? (resident - median(one.resident)) / extra / kKiB : 0.0;
    std::printf("%8d  %10.0f  %8.0f / %8.0f  %8.0f / %8.0f  %7.2f  %8.1f  %8.2f\n", figures.sources,
                figures.storeMs, median(figures.startMs), maximum(figures.startMs),
                median(figures.loadMs), maximum(figures.loadMs),
                median(figures.startMs) / std::max(figures.storeMs, 1.0), resident / kMiB,
                perSource);
    if (!figures.rdsMs.empty())
        std::printf("%8s  first RDS %8.0f / %8.0f  first sound %8.0f / %8.0f  (from the launch)\n",
                    "", median(figures.rdsMs), maximum(figures.rdsMs), median(figures.soundMs),
                    maximum(figures.soundMs));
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
    const QCommandLineOption board(QStringLiteral("b"),
                                   QStringLiteral("drive an emulated board; time the first RDS"));
    parser.addOption(board);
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
        const std::optional<Figures> figures =
            measure(project, count, parser.isSet(board), folder.path());
        if (!figures)
            return 1;
        if (!one)
            one = figures;
        print(*figures, *one);
        std::fflush(stdout);
    }
    return 0;
}
