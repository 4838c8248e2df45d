// bench_roll [-s SECONDS] [-q SECONDS] [-b PROJECT] [EVENTS ...]: how long the control
// server takes to answer while the timeline plays a roll, in the real program
// offscreen (a home and ini of its own, the project as its working copy, no
// board, QUORVIN_LOCAL_LOOKUP=1, debug output to /dev/null).
//
// For each roll size (default 2,000 and 100,000 events), the project (PROJECT
// or an empty one) gets a roll of that many events spread over 60 s, each
// setting one of 24 channels' gain; the program starts on it and plays it.
// A client on 127.0.0.1 sends VER, GET channel.1.gain and a changing SET
// channel.1.volm by turns, one line at a time, waiting for each reply, for
// SECONDS (default 10), and records each reply's time: p50, p90, p99 and
// maximum per command, how many took longer than a few milliseconds, and
// their ratio to the first roll size. The GET's replies show whether the roll
// played meanwhile. Before the client starts, the window's thread is measured
// with the roll playing alone (-q, default 3 s): what the roll itself costs.
#include "ProgramUnderTest.h"
#include "dynamic/Event.h"
#include "settings/FMSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRollSpanMs = 60000;
constexpr int kChannels = 24;
constexpr int kDefaultSeconds = 10;
constexpr int kStartWaitMs = 60000;
constexpr int kConnectRetryMs = 100;
constexpr int kReplyTimeoutMs = 30000;
// The roll starts with the first change the window hears; the client's
// first SET is one. This much later it runs at its full rate.
constexpr int kRollStartMs = 1000;
constexpr int kDefaultQuietSeconds = 3;
constexpr double kSlowReplyMs = 5.0;
const std::vector<int> kDefaultRolls{2000, 100000};

// --- the project and the program

// The roll as bench_views plays it: events spread evenly over the span.
QList<Event> makeRoll(int count)
{
    QList<Event> roll;
    roll.reserve(count);
    for (int n = 0; n < count; ++n) {
        Event event(quint32(qint64(n) * kRollSpanMs / count),
                    QStringLiteral("channel.%1.gain %2").arg(n % kChannels + 1).arg(-(n % 20)));
        event.classify();
        roll.append(event);
    }
    return roll;
}

bool writeRoll(const QString& project, int events)
{
    FMSettings store(project);
    store.setRoll(QStringLiteral("events.1"), makeRoll(events), {}, false);
    return store.writeNow();
}

// Time on the CPU of the window's thread, in nanoseconds.
qint64 mainThreadNs(const QProcess& process)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(process.processId()));
    return stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(0).toLongLong() : 0;
}

// --- the client

enum Command
{
    Ver,
    Get,
    Set,
    kCommands
};

const std::array<const char*, kCommands> kCommandNames{"VER", "GET", "SET"};

class Client
{
public:
    // The server listens once the window has opened its project.
    bool connectTo(quint16 port)
    {
        if (!ProgramUnderTest::connectControl(socket, port, kStartWaitMs, kConnectRetryMs))
            return false;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Every event of the roll would be pushed, and a push of channel.1.gain
        // taken for the GET's reply.
        return ask("UNR channel\r\n", "UNR ").has_value();
    }

    // The reply line to line, the first one that starts with prefix; other
    // lines (pushes of the keys still registered) are skipped.
    std::optional<QByteArray> ask(const QByteArray& line, const QByteArray& prefix)
    {
        socket.write(line);
        socket.flush();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n");
            if (end >= 0) {
                const QByteArray reply = buffer.left(end);
                buffer.remove(0, end + 2);
                if (reply.startsWith(prefix))
                    return reply;
                continue;
            }
            if (!socket.waitForReadyRead(kReplyTimeoutMs))
                return std::nullopt;
            buffer += socket.readAll();
        }
    }

private:
    QTcpSocket socket;
    QByteArray buffer;
};

// --- figures

struct Figures
{
    std::array<std::vector<double>, kCommands> ms;
    int rollChanges = 0;
    double seconds = 0;
    double mainThreadCores = 0;
    double quietCores = 0; // the window's thread with the roll alone
};

double percentile(const std::vector<double>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    const auto rank = size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

struct Spread
{
    double p50 = 0, p90 = 0, p99 = 0, max = 0;
    size_t slow = 0;
};

Spread spreadOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto slow = size_t(ms.end() - std::upper_bound(ms.begin(), ms.end(), kSlowReplyMs));
    return {percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99),
            ms.empty() ? 0 : ms.back(), slow};
}

struct Options
{
    QString base;
    int seconds = kDefaultSeconds;
    int quietSeconds = kDefaultQuietSeconds;
};

std::optional<Figures> measure(const QProcess& program, Client& client, const Options& options)
{
    const std::array<QByteArray, kCommands> lines{"VER\r\n", "GET channel.1.gain\r\n",
                                                  "SET channel.1.volm %1\r\n"};
    const std::array<QByteArray, kCommands> replies{"modul.info", "channel.1.gain", "SET "};
    if (!client.ask("SET channel.1.volm 50\r\n", "SET "))
        return std::nullopt;
    QThread::msleep(kRollStartMs);
    Figures figures;
    const qint64 quietBefore = mainThreadNs(program);
    QThread::sleep(options.quietSeconds);
    figures.quietCores =
        double(mainThreadNs(program) - quietBefore) / 1e9 / std::max(1, options.quietSeconds);
    QByteArray lastGain;
    const qint64 cpuBefore = mainThreadNs(program);
    QElapsedTimer total;
    total.start();
    for (int turn = 0; total.elapsed() < options.seconds * 1000; ++turn) {
        const int command = turn % kCommands;
        QByteArray line = lines[command];
        line.replace("%1", QByteArray::number(60 + turn % 2));
        QElapsedTimer clock;
        clock.start();
        const std::optional<QByteArray> reply = client.ask(line, replies[command]);
        if (!reply) {
            std::fprintf(stderr, "no reply to %s", line.constData());
            return std::nullopt;
        }
        figures.ms[command].push_back(double(clock.nsecsElapsed()) / 1e6);
        if (command == Get && *reply != lastGain) {
            figures.rollChanges += lastGain.isEmpty() ? 0 : 1;
            lastGain = *reply;
        }
        if (command == Set && !reply->startsWith("SET ok"))
            std::fprintf(stderr, "%s\n", reply->constData());
    }
    figures.seconds = double(total.nsecsElapsed()) / 1e9;
    figures.mainThreadCores = double(mainThreadNs(program) - cpuBefore) / 1e9 / figures.seconds;
    return figures;
}

std::optional<Figures> runRoll(const Options& options, int events)
{
    ProgramUnderTest program;
    if (!program.prepare(options.base, QStringList()) ||
        !writeRoll(program.workingCopy(), events)) {
        std::fprintf(stderr, "the program did not start\n");
        return std::nullopt;
    }
    // start() has said why it failed.
    if (!program.start())
        return std::nullopt;
    Client client;
    if (!client.connectTo(program.controlPort())) {
        std::fprintf(stderr, "the control server did not answer\n");
        return std::nullopt;
    }
    return measure(program.process(), client, options);
}

void print(int events, const Figures& figures, const Figures* reference)
{
    std::printf("roll of %d events: main thread %.3f core with the roll alone; with the client "
                "%.1f s, main thread %.2f core, channel.1.gain changed %d times in the GET "
                "replies\n",
                events, figures.quietCores, figures.seconds, figures.mainThreadCores,
                figures.rollChanges);
    for (int command = 0; command < kCommands; ++command) {
        const Spread s = spreadOf(figures.ms[command]);
        std::printf("  %s %6zu replies  p50 %7.3f ms  p90 %7.3f ms  p99 %7.3f ms  max %7.3f ms  "
                    "over %.0f ms %4zu",
                    kCommandNames[command], figures.ms[command].size(), s.p50, s.p90, s.p99, s.max,
                    kSlowReplyMs, s.slow);
        if (reference) {
            const Spread r = spreadOf(reference->ms[command]);
            std::printf("   x %.2f / %.2f / %.2f / %.2f", s.p50 / r.p50, s.p90 / r.p90,
                        s.p99 / r.p99, s.max / r.max);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("s"), QStringLiteral("seconds per roll"),
                                           QStringLiteral("SECONDS"));
    const QCommandLineOption quietOption(QStringLiteral("q"),
                                         QStringLiteral("seconds of the roll alone"),
                                         QStringLiteral("SECONDS"));
    const QCommandLineOption baseOption(QStringLiteral("b"), QStringLiteral("project"),
                                        QStringLiteral("PROJECT"));
    parser.addOptions({secondsOption, quietOption, baseOption});
    parser.process(app);
    Options options;
    if (parser.isSet(secondsOption))
        options.seconds = std::max(1, parser.value(secondsOption).toInt());
    if (parser.isSet(quietOption))
        options.quietSeconds = std::max(0, parser.value(quietOption).toInt());
    if (parser.isSet(baseOption))
        options.base = QFileInfo(parser.value(baseOption)).absoluteFilePath();
    std::vector<int> rolls;
    for (const QString& count : parser.positionalArguments())
        rolls.push_back(std::max(1, count.toInt()));
    if (rolls.empty())
        rolls = kDefaultRolls;
    std::printf("VER, GET and SET one at a time, %d s per roll of 60 s, %s\n", options.seconds,
                options.base.isEmpty() ? "empty project" : qPrintable(options.base));
    std::optional<Figures> reference;
    for (int events : rolls) {
        const std::optional<Figures> figures = runRoll(options, events);
        if (!figures)
            return 1;
        print(events, *figures, reference ? &*reference : nullptr);
        if (!reference)
            reference = figures;
    }
    return 0;
}
