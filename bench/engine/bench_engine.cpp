// bench_engine [-l] [-s] [RDSPORT] PROJECT SECONDS HOST:PORT [HOST:PORT...] (up to
// four boards)
// bench_engine [-l] [-s] -e BOARDS [-d PERCENT] [RDSPORT] PROJECT SECONDS
//
// Loads a project, connects one board thread per address, streams for the
// given time once every board is online, and prints per board the bytes and
// datagrams sent per second, the PCM underruns and overflows the board
// reported (slots flagged per status reply, counted from the first datagram:
// the start is where slots run dry, and the figure of the first seconds,
// before the measured run, is printed apart as well), the spacing of the
// 1 ms fill ticks over the measured run, then the CPU time of the whole process and its memory:
// resident size after the warm-up and at the end, and the peak; then the anonymous part of the
// resident size (heaps and stacks; the pages of the mapped libraries come and go with the machine's
// page cache) sampled through the run, and its growth after the first minute apart, because the
// decode threads' heaps grow to their working size while each opens its first files. RDSPORT is the
// first RDS data port ("Remote/portRDSData"); programme n listens on RDSPORT - 1 + n. Without it
// the RDS data servers stay closed. With -l a listener in the main thread takes the run-time keys
// the main window's pages listen to
// ("chinfo", "chstatus", "songinfo"), so every play report travels to another
// thread as it does in the program; the count it received is printed. With -s
// the main thread sets channel 1's gain once a second (-3 and -4 dB by turns)
// as a control client's SET does, so the store writes the project file once a
// second while the boards stream (the file is changed: use a copy).
//
// With -e the boards are emulated: BOARDS (1 to 4) boards of board_emulator,
// started here on 127.0.0.1 to 127.0.0.BOARDS with its trace on, and each
// slot it finds running dry is printed the moment it does ("dry slot ... ms
// after the lock"), as is each status request it answered late ("status
// request ... answered ... ms after it arrived"), and what it counted, every
// five seconds and at the end. With -d the emulated boards lose PERCENT %
// of their status replies at random (board_emulator -d).
//
// Beside the boards runs a reference (TickProbe): a thread scheduled as a
// board thread is, on the same 1 ms timer, doing nothing else. Its spacing
// is printed in the same table, and each board's tick maximum as a ratio
// of the reference's: what the machine does to any such thread, and what
// the boards add to it. One reference thread runs for each board: the
// longest tick of several threads is longer than one thread's alone when
// the machine stalls one thread at a time, so the longest of the boards is
// also held against the longest of as many references. Each new longest
// tick of a board or reference over 10 ms is printed when seen ("long
// tick: ..."), with the CLOCK_MONOTONIC second it was seen at, to be set
// beside cpu_stalls' lines of the same run.
#include "TickProbe.h"

#include "board/FMBoard.h"
#include "remote/RDSServer.h"
#include "settings/FMSettings.h"
#include "settings/Observer.h"
#include "settings/SetHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedPointer>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <ctime>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxBoards = 4;
constexpr int kOnlineWaitMs = 15000;
constexpr int kWarmUpMs = 2000;
// Growth after this much of the run is reported apart, for runs of at least
// twice as long.
constexpr int kSettleMs = 60000;
constexpr int kTraceSamples = 10;
// The goal for the longest fill tick; a longer one is printed when seen.
constexpr qint64 kLongTickMicros = 10000;

// Resident and peak resident size of the process in MB, and the anonymous
// part of the resident size (heaps and stacks).
struct Memory
{
    double resident = 0.0;
    double peak = 0.0;
    double anonymous = 0.0;
};

Memory memory()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const double mb = fields[1].toDouble() / 1024.0; // kB
        if (fields[0] == "VmRSS:")
            m.resident = mb;
        else if (fields[0] == "VmHWM:")
            m.peak = mb;
        else if (fields[0] == "RssAnon:")
            m.anonymous = mb;
    }
    return m;
}

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toUInt(&ok);
    return ok;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool parseAddress(const QString& text, BoardIP& address)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QHostAddress host(text.left(colon));
    bool ok = false;
    address.port = text.mid(colon + 1).toUShort(&ok);
    address.ipv4 = host.toIPv4Address();
    return ok && address.ipv4 != 0;
}

// Anonymous resident size sampled every intervalMs of a run; the sample at
// the settle time starts the settled growth.
struct MemoryTrace
{
    qint64 intervalMs = 0;
    std::vector<double> resident;
    double settled = -1.0;
};

// Each new longest tick of a board or reference thread over the goal,
// printed when seen with the CLOCK_MONOTONIC second it was seen at: the
// clock of cpu_stalls and of the emulator's trace, so a board's long tick
// can be set beside what the machine and the other threads did then. Seen
// within one turn of the run's loop, at most some 60 ms after it ended.
class LongTickWatch
{
public:
    void watch(const QByteArray& name, std::function<qint64()> longestMicros)
    {
        threads.push_back(Thread{name, std::move(longestMicros), kLongTickMicros});
    }

    void check()
    {
        for (Thread& thread : threads) {
            const qint64 longest = thread.longestMicros();
            if (longest <= thread.printed)
                continue;
            thread.printed = longest;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("long tick: %s %.3f ms, seen at %.3f s\n", thread.name.constData(),
                        longest / 1000.0, double(now.tv_sec) + now.tv_nsec / 1e9);
            std::fflush(stdout);
        }
    }

private:
    struct Thread
    {
        QByteArray name;
        std::function<qint64()> longestMicros;
        qint64 printed = 0;
    };
    std::vector<Thread> threads;
};

void runFor(int milliseconds, MemoryTrace& trace, LongTickWatch* longTicks = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    qint64 nextSample = trace.intervalMs;
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
        if (longTicks)
            longTicks->check();
        if (trace.intervalMs < 1)
            continue;
        if (clock.elapsed() >= nextSample) {
            trace.resident.push_back(memory().anonymous);
            nextSample += trace.intervalMs;
        }
        if (trace.settled < 0 && clock.elapsed() >= kSettleMs)
            trace.settled = memory().anonymous;
    }
}

void runFor(int milliseconds)
{
    MemoryTrace none;
    runFor(milliseconds, none);
}

// Stands for the pages: takes each delivered run-time value in the main
// thread and only counts it.
class RunTimeListener : public QObject, public Observer
{
public:
    RunTimeListener() { installEventFilter(new SetHandler(this)); }
    void notify(SetValue*) override { ++received; }
    qint64 received = 0;
};

// board_emulator run from here with its trace on: the places it listens
// on, and its lines relayed as they come (the dry slots and what it counted;
// the rest of its output, such as lock and on-air changes, is left out).
class Emulators
{
public:
    ~Emulators()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }

    bool start(int boards, int lossPercent)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { read(); });
        QStringList places;
        for (int b = 0; b < boards; ++b)
            places << QStringLiteral("127.0.0.%1:0").arg(b + 1);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVIN_EMULATOR_TRACE"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setStandardErrorFile(QProcess::nullDevice());
        if (lossPercent > 0)
            places = QStringList{QStringLiteral("-d"), QString::number(lossPercent)} + places;
        process.start(QStringLiteral(EMULATOR_PROGRAM), places);
        QElapsedTimer waited;
        waited.start();
        while (int(addresses.size()) < boards && waited.elapsed() < kOnlineWaitMs) {
            if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
                return false;
            read();
        }
        return int(addresses.size()) == boards;
    }

    const QStringList& places() const { return addresses; }

    // Asks for the counts of the run and relays them.
    void report()
    {
        ::kill(pid_t(process.processId()), SIGUSR1);
        QElapsedTimer waited;
        waited.start();
        while (!reported && waited.elapsed() < kOnlineWaitMs) {
            process.waitForReadyRead(100);
            read();
        }
    }

    void read()
    {
        output += process.readAllStandardOutput();
        for (qsizetype end = output.indexOf('\n'); end >= 0; end = output.indexOf('\n')) {
            const QByteArray line = output.left(end);
            output.remove(0, end + 1);
            if (line == "reported") {
                reported = true;
                continue;
            }
            const qsizetype colon = line.indexOf(": ");
            if (colon < 0)
                continue;
            const QByteArray place = line.left(colon);
            const QByteArray what = line.mid(colon + 2);
            if (what == "listening") {
                // "port P" on 127.0.0.1, "ADDRESS port P" elsewhere.
                const QList<QByteArray> words = place.split(' ');
                const QString address =
                    words.size() == 3 ? QString::fromLatin1(words[0]) : QStringLiteral("127.0.0.1");
                addresses << address + QLatin1Char(':') + QString::fromLatin1(words.last());
            } else if (what.startsWith("dry slot ") || what.startsWith("status request ") ||
                       what.startsWith("underruns by slot") ||
                       what.startsWith("overflows by slot") || what.contains(" PCM frames, ") ||
                       what.endsWith(" status replies lost")) {
                std::printf("emulator %s\n", line.constData());
                std::fflush(stdout);
            }
        }
    }

private:
    QProcess process;
    QByteArray output;
    QStringList addresses;
    bool reported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool listen = false;
    bool setEverySecond = false;
    int emulated = 0;
    int lossPercent = 0;
    while (!args.isEmpty() &&
           (args.first() == QLatin1String("-l") || args.first() == QLatin1String("-s") ||
            args.first() == QLatin1String("-e") || args.first() == QLatin1String("-d"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("-e"))
            emulated = args.isEmpty() ? 0 : args.takeFirst().toInt();
        else if (option == QLatin1String("-d"))
            lossPercent = args.isEmpty() ? -1 : args.takeFirst().toInt();
        else
            (option == QLatin1String("-l") ? listen : setEverySecond) = true;
    }
    if (emulated < 0 || emulated > kMaxBoards) {
        std::fprintf(stderr, "-e takes 1 to %d boards\n", kMaxBoards);
        return 2;
    }
    if (lossPercent < 0 || lossPercent > 100 || (lossPercent > 0 && emulated == 0)) {
        std::fprintf(stderr, "-d takes 0 to 100 (percent of status replies lost), with -e\n");
        return 2;
    }
    quint16 rdsPort = 0;
    if (!args.isEmpty() && isNumber(args.first()))
        rdsPort = quint16(args.takeFirst().toUInt());
    Emulators emulators;
    if (emulated > 0) {
        if (args.size() != 2) {
            std::fprintf(stderr, "usage: bench_engine [-l] [-s] -e BOARDS [-d PERCENT] [RDSPORT] "
                                 "PROJECT SECONDS\n");
            return 2;
        }
        if (!emulators.start(emulated, lossPercent)) {
            std::fprintf(stderr, "the board emulator did not come up\n");
            return 1;
        }
        args += emulators.places();
    }
    if (args.size() < 3 || args.size() > 2 + kMaxBoards) {
        std::fprintf(stderr, "usage: bench_engine [-l] [-s] [RDSPORT] PROJECT SECONDS HOST:PORT "
                             "[HOST:PORT...]\n"
                             "       bench_engine [-l] [-s] -e BOARDS [-d PERCENT] [RDSPORT] "
                             "PROJECT SECONDS\n");
        return 2;
    }
    qSetMessagePattern(QStringLiteral("%{message}"));
    if (qEnvironmentVariableIsEmpty("BENCH_VERBOSE"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto store = QSharedPointer<FMSettings>::create(args[0]);
    const int seconds = args[1].toInt();
    RunTimeListener listener;
    if (listen) {
        for (const char* key : {"chinfo", "chstatus", "songinfo"})
            store->subscribe(QString::fromLatin1(key), &listener);
    }

    QTimer setter;
    qint64 sets = 0;
    if (setEverySecond) {
        QObject::connect(&setter, &QTimer::timeout, [&] {
            const QString gain = sets % 2 ? QStringLiteral("-3") : QStringLiteral("-4");
            if (store->set(QStringLiteral("channel.1.gain"), gain, true, nullptr) ==
                FMSettings::NoError)
                ++sets;
        });
        setter.start(1000);
    }

    RDSServer::serveProgrammes();
    std::vector<std::unique_ptr<FMBoard>> boards;
    for (int i = 2; i < args.size(); ++i) {
        BoardIP address;
        if (!parseAddress(args[i], address)) {
            std::fprintf(stderr, "bad address %s\n", qPrintable(args[i]));
            return 2;
        }
        auto board = std::make_unique<FMBoard>(int(boards.size()), rdsPort, 52u);
        board->setConfig(store);
        board->connectTo(address);
        boards.push_back(std::move(board));
    }
    QElapsedTimer wait;
    wait.start();
    auto allOnline = [&] {
        for (const auto& board : boards) {
            if (board->connectionState() != FMBoard::Online)
                return false;
        }
        return true;
    };
    while (!allOnline() && wait.elapsed() < kOnlineWaitMs)
        runFor(100);
    if (!allOnline()) {
        std::fprintf(stderr, "not every board came online\n");
        return 1;
    }
    std::vector<std::unique_ptr<TickProbe>> probes;
    for (size_t b = 0; b < boards.size(); ++b) {
        probes.push_back(std::make_unique<TickProbe>());
        probes.back()->start();
    }
    // The fill ticks are timed after the boards' buffers filled, beside the
    // reference; what the boards reported from their first datagram on is
    // kept, as the start is where slots run dry.
    runFor(kWarmUpMs);
    std::vector<FillTickStats::Snapshot> start;
    for (const auto& board : boards) {
        start.push_back(board->fillStats());
        board->resetFillStats();
    }
    for (const auto& probe : probes)
        probe->resetStats();
    listener.received = 0;
    const Memory before = memory();
    const double cpuBefore = cpuSeconds();
    MemoryTrace trace;
    trace.intervalMs =
        seconds * 1000 >= 2 * kSettleMs ? kSettleMs : std::max(1, seconds * 1000 / kTraceSamples);
    LongTickWatch longTicks;
    for (const auto& board : boards) {
        const FMBoard* watched = board.get();
        longTicks.watch("board " + QByteArray::number(watched->boardIndex()),
                        [watched] { return watched->fillCounts().longestMicros; });
    }
    for (size_t r = 0; r < probes.size(); ++r) {
        const TickProbe* watched = probes[r].get();
        longTicks.watch(r == 0 ? QByteArray("ref") : "ref " + QByteArray::number(r + 1),
                        [watched] { return watched->counts().longestMicros; });
    }
    QElapsedTimer run;
    run.start();
    runFor(seconds * 1000, trace, &longTicks);
    const double wall = run.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    const Memory after = memory();
    std::vector<FillTickStats::Snapshot> references;
    for (const auto& probe : probes)
        references.push_back(probe->snapshot());
    const FillTickStats::Snapshot& reference = references.front();

    std::printf("from the first datagram to the end of the warm-up (%.1f s):\n",
                kWarmUpMs / 1000.0);
    for (size_t b = 0; b < boards.size(); ++b) {
        std::printf("board %d: %lld underruns, %lld overflows\n", boards[b]->boardIndex(),
                    static_cast<long long>(start[b].pcmUnderruns),
                    static_cast<long long>(start[b].pcmOverflows));
    }
    std::printf("underruns and overflows from the first datagram, the rest over the run:\n");
    std::printf("%-6s %12s %12s %10s %10s %9s %9s %9s %9s %9s\n", "board", "bytes/s", "datagr./s",
                "underruns", "overflows", "tick p50", "tick p99", "tick max", "ticks/s", "max/ref");
    double boardsMax = 0.0;
    for (size_t b = 0; b < boards.size(); ++b) {
        const auto& board = boards[b];
        FillTickStats::Snapshot s = board->fillStats();
        boardsMax = std::max(boardsMax, s.maxMicros);
        s.pcmUnderruns += start[b].pcmUnderruns;
        s.pcmOverflows += start[b].pcmOverflows;
        std::printf("%-6d %12.0f %12.0f %10lld %10lld %7.3fms %7.3fms %7.3fms %9.0f %8.2fx\n",
                    board->boardIndex(), s.bytes / wall, s.datagrams / wall,
                    static_cast<long long>(s.pcmUnderruns), static_cast<long long>(s.pcmOverflows),
                    s.p50Micros / 1000.0, s.p99Micros / 1000.0, s.maxMicros / 1000.0,
                    s.ticks / wall, s.maxMicros / std::max(1.0, reference.maxMicros));
    }
    double referencesMax = 0.0;
    for (size_t r = 0; r < references.size(); ++r) {
        const FillTickStats::Snapshot& ref = references[r];
        const QByteArray name = r == 0 ? QByteArray("ref") : "ref " + QByteArray::number(r + 1);
        std::printf("%-6s %12s %12s %10s %10s %7.3fms %7.3fms %7.3fms %9.0f\n", name.constData(),
                    "-", "-", "-", "-", ref.p50Micros / 1000.0, ref.p99Micros / 1000.0,
                    ref.maxMicros / 1000.0, ref.ticks / wall);
        referencesMax = std::max(referencesMax, ref.maxMicros);
    }
    std::printf("longest tick of the %zu boards %.3f ms, of the %zu references %.3f ms: %.2fx\n",
                boards.size(), boardsMax / 1000.0, references.size(), referencesMax / 1000.0,
                boardsMax / std::max(1.0, referencesMax));
    std::printf("run %.1f s, process CPU %.2f s = %.1f %% of one core\n", wall, cpu,
                100.0 * cpu / wall);
    std::printf("memory: resident %.1f MB after warm-up, %.1f MB at the end (%+.2f MB, "
                "%+.2f MB/min), peak %.1f MB\n",
                before.resident, after.resident, after.resident - before.resident,
                (after.resident - before.resident) * 60.0 / wall, after.peak);
    if (listen)
        std::printf("run-time values received by the listener: %lld (%.0f/s)\n",
                    static_cast<long long>(listener.received), listener.received / wall);
    if (setEverySecond)
        std::printf("SETs of channel.1.gain taken by the store: %lld\n",
                    static_cast<long long>(sets));
    std::printf("anonymous memory every %.0f s (MB):", trace.intervalMs / 1000.0);
    for (const double mb : trace.resident)
        std::printf(" %.1f", mb);
    std::printf("\n");
    if (seconds * 1000 >= 2 * kSettleMs && trace.settled >= 0) {
        const double settledMinutes = (wall - kSettleMs / 1000.0) / 60.0;
        std::printf("anonymous memory after the first %d s: %+.2f MB, %+.3f MB/min\n",
                    kSettleMs / 1000, after.anonymous - trace.settled,
                    (after.anonymous - trace.settled) / settledMinutes);
    }
    // Each probe stops as it goes.
    probes.clear();
    for (auto& board : boards) {
        board->stop();
        board->wait();
    }
    if (emulated > 0)
        emulators.report();
    return 0;
}
