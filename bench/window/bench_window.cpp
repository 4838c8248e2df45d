// What the operator window costs beside the engine it shows.
//
//   bench_window stream [-r ROUNDS] [-w SECONDS] PROJECT SECONDS
//       Runs bench_engine and then the real program (offscreen, on a home of
//       its own) on the same project against four emulated boards, one per
//       loopback address 127.0.0.1 to 127.0.0.4, ROUNDS times by turns (default
//       2). Each run is measured for SECONDS once all four boards were locked
//       and a warm-up (-w, default 3 s) passed. Both processes are measured
//       alike, from outside, through /proc/<pid>/task/*/stat: the whole process,
//       its main thread apart, and the other threads grouped by name; then the
//       ratio window / engine per round and over all rounds. The engine's
//       figures leave out its reference thread (tickprobe), which the
//       program does not have. Make the project with
//       bench/engine/make_project.sh.
//   bench_window set [-n ROUNDS] [-r N] [-p N] PROJECT
//       A changing SET ("SET channel.1.gain -5" and -6 by turns) against
//       bench_remote's bare server and against the program with no board,
//       both on the same project: N lines one at a time (-r, default 5,000)
//       and N lines pipelined (-p, default 20,000), ROUNDS times by turns
//       (default 1). Prints the lines per second, the process CPU per line
//       (its main thread apart) and the ratios, per round and over all
//       rounds. Make the project with bench/remote/make_project.sh.
//   bench_window idle [-w SECONDS] PROJECT SECONDS
//       The program with no board connected, measured per thread as above.
//   bench_window air [-s SET_INTERVAL_MS] [-w SECONDS] [-L COUNT] [-D COUNT] [-E] [-P] [-A]
//                    PROJECT SECONDS
//       The program on air: streaming to four emulated boards as in stream,
//       once all four were locked and a settling time (-w, default 10 s)
//       passed, a changing SET of channel 1's gain every SET_INTERVAL_MS
//       (default 1,000) for SECONDS, one line at a time; then SIGTERM.
//       Prints per board the underruns and overflows the emulator counted
//       (while settling, while measured and when the program stopped, with
//       the slots), the longest gap between two datagrams as the emulator
//       received them, the share of the frames sent as silence (a slot whose
//       decoder has nothing ready is sent zeros and never runs dry), how long
//       after the SIGTERM the board saw its carrier switched off and its
//       UNLOCK, the SET reply times, the CPU of the board threads and the
//       resident memory. Beside the program a reference thread here (the
//       TickProbe of bench_engine: real-time as the board threads, on the
//       same 1 ms timer) notes its longest tick while measured; max/ref puts
//       each board's longest gap against it.
//       -A opens the window's audio page on the playlist of audio source 1
//       once the project is shown (bench_window_audio_page, loaded into the
//       program with LD_PRELOAD), so that the page colours the songs from
//       the program's song table as they play; make a project whose table
//       grows large with bench/engine/make_project.sh DIR 2 4 songs 1 SONGS.
//       -L sends COUNT LOADs of the project in place of SETs spread over
//       the time, and prints their reply times.
//       -D feeds channels 1 to COUNT of the first board on their RDS data
//       ports while measured, as the remote client feeds an RDS file: a
//       radiotext group line per channel every 60 ms, none while the port
//       reports a fill above 64; prints per channel the lines, the accepted
//       and refused ones and the reply times.
//       -E starts the program with its standard error a named pipe that
//       nobody reads, filled to the brim once settled, so that every write
//       to it waits from then on (a paused terminal, a stalled log
//       collector); standard output stays as it is. It sends no SET and no
//       LOAD then (the control server runs in the window's thread, which may
//       wait in a write of its own) and looks once a second for the threads
//       that wait in a write to the pipe (one that waits for the C library's
//       lock of standard error, held by the writer, waits in a futex and is
//       not among them).
//       -P records for a few seconds in the middle where the board threads
//       went to sleep (perf, sched_switch with call stacks) and counts the
//       sleeps by what blocked. Make the project with
//       bench/engine/make_project.sh DIR 2 4 songs 10000.
//
// The program runs offscreen unless QT_QPA_PLATFORM names a platform (a
// window under Xvfb whose pages a script opens, bench/window/pages_offcpu.sh).
// It runs with QUORVIN_LOCAL_LOOKUP=1, so its update check sends no
// query to a name server, and its debug output goes to /dev/null, as
// bench_engine drops its own: the figures include making the lines but not a
// terminal showing them. A program or emulator left running by an interrupted
// run is ended when the benchmark ends.
#include "ProgramUnderTest.h"
#include "TickProbe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kBoards = 4;
constexpr int kSlotsPerBoard = 24;
constexpr int kChannels = kBoards * kSlotsPerBoard;
constexpr int kStartWaitMs = 30000;
constexpr int kStopWaitMs = 30000;
constexpr int kReplyTimeoutMs = 60000;
constexpr int kDefaultRounds = 2;
constexpr int kDefaultWarmUpSeconds = 3;
constexpr int kDefaultRoundTrips = 5000;
constexpr int kDefaultPipelined = 20000;
// bench_engine measures its own run after this many seconds online; it is
// given enough time that it is still streaming when measured from here.
constexpr int kEngineSlackSeconds = 10;

constexpr double kStreamGoal30s = 1.15;
constexpr double kStreamGoalShortSongs = 1.3;
constexpr double kSetCpuGoal = 2.0;
constexpr double kSetRateGoal = 0.8;
constexpr double kIdleGoalPercent = 1.0;

constexpr int kDefaultSettleSeconds = 10;
constexpr int kDefaultSetIntervalMs = 1000;
constexpr int kPerfSeconds = 4;
// Unwinding some 20,000 stacks takes perf script a while.
constexpr int kPerfScriptWaitMs = 600000;
constexpr int kReportWaitMs = 10000;
// The board threads name themselves "board 1" to "board 4".
const QByteArray kBoardThreadName = "board ";

bool isBoardThread(const QByteArray& name)
{
    return name.startsWith(kBoardThreadName);
}
// The emulated board's PCM buffer (16,384 frames) plays out in 0.4 s, so a
// slot the stopped program left runs dry within this time.
constexpr int kEmptyBufferMs = 1000;
constexpr size_t kShownCallers = 12;

// --- CPU of a process from /proc, per thread

struct ThreadTime
{
    QByteArray name;
    double seconds = 0.0;
    qint64 runs = 0; // times it was put on a CPU (schedstat), its wakes and more
};

struct ProcessTime
{
    double total = 0.0; // every thread, the exited ones included
    std::map<qint64, ThreadTime> threads;
};

const double kTicksPerSecond = double(sysconf(_SC_CLK_TCK));

// The name and the user and system time of a /proc stat line. The name
// stands in parentheses and may hold spaces, so the fields are counted from
// the last ')'.
std::optional<ThreadTime> parseStat(const QByteArray& line)
{
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the name: state, ppid, ... utime is field 14 and stime 15 of
    // the whole line, so 11 and 12 here.
    constexpr int kUserTime = 11;
    constexpr int kSystemTime = 12;
    if (fields.size() <= kSystemTime)
        return std::nullopt;
    ThreadTime time;
    time.name = line.mid(open + 1, close - open - 1);
    time.seconds =
        (fields[kUserTime].toDouble() + fields[kSystemTime].toDouble()) / kTicksPerSecond;
    return time;
}

QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProcessTime sampleProcess(qint64 pid)
{
    ProcessTime sample;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    // The process line counts the threads that ended too.
    if (const auto whole = parseStat(readProc(base + QStringLiteral("/stat"))))
        sample.total = whole->seconds;
    const QStringList tasks =
        QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const QString taskBase = base + QStringLiteral("/task/") + task;
        if (auto thread = parseStat(readProc(taskBase + QStringLiteral("/stat")))) {
            thread->runs =
                readProc(taskBase + QStringLiteral("/schedstat")).split(' ').value(2).toLongLong();
            sample.threads[task.toLongLong()] = *thread;
        }
    }
    return sample;
}

// Time on the CPU of one thread in nanoseconds, for short measurements; the
// stat ticks are too coarse there.
qint64 threadRunNs(qint64 pid, qint64 tid)
{
    const QByteArray line =
        readProc(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
    return line.split(' ').value(0).toLongLong();
}

// CPU per thread group over an interval: the main thread, the other threads
// grouped by name, and what threads that ended in the interval took.
struct CpuShare
{
    double wall = 0.0;
    double total = 0.0;
    double mainThread = 0.0;
    struct Group
    {
        QByteArray name;
        int threads = 0;
        double seconds = 0.0;
    };
    std::vector<Group> groups;
    double ended = 0.0;

    double cores() const { return total / wall; }
};

// A thread's name without the number that tells threads of one kind apart.
QByteArray groupName(QByteArray name)
{
    while (!name.isEmpty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.chop(1);
    return name.trimmed();
}

CpuShare shareBetween(qint64 pid, const ProcessTime& before, const ProcessTime& after, double wall)
{
    CpuShare share;
    share.wall = wall;
    share.total = after.total - before.total;
    std::map<QByteArray, CpuShare::Group> groups;
    double listed = 0.0;
    for (const auto& [tid, thread] : after.threads) {
        const auto earlier = before.threads.find(tid);
        const double seconds =
            thread.seconds - (earlier == before.threads.end() ? 0.0 : earlier->second.seconds);
        listed += seconds;
        if (tid == pid) {
            share.mainThread = seconds;
            continue;
        }
        // "decode 17" counts with the other decode threads.
        const QByteArray name = groupName(thread.name);
        CpuShare::Group& group = groups[name];
        group.name = name;
        ++group.threads;
        group.seconds += seconds;
    }
    share.ended = std::max(0.0, share.total - listed);
    for (const auto& entry : groups)
        share.groups.push_back(entry.second);
    std::sort(share.groups.begin(), share.groups.end(),
              [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    return share;
}

void printShare(const char* what, const CpuShare& share)
{
    std::printf("  %-8s %6.3f core (%5.1f s CPU in %.1f s)\n", what, share.cores(), share.total,
                share.wall);
    std::printf("      main thread           %6.3f core\n", share.mainThread / share.wall);
    for (const CpuShare::Group& group : share.groups) {
        if (group.seconds <= 0.0)
            continue;
        std::printf("      %-16s x%-3d %6.3f core\n", group.name.constData(), group.threads,
                    group.seconds / share.wall);
    }
    if (share.ended > 0.0)
        std::printf("      (threads that ended) %6.3f core\n", share.ended / share.wall);
    std::fflush(stdout);
}

// --- waiting while the event loop runs

template <typename Condition> bool waitUntil(Condition done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

void runFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1000);
}

// Measures a running process for the given time.
CpuShare measure(qint64 pid, int seconds)
{
    const ProcessTime before = sampleProcess(pid);
    QElapsedTimer clock;
    clock.start();
    runFor(seconds * 1000);
    const ProcessTime after = sampleProcess(pid);
    return shareBetween(pid, before, after, clock.elapsed() / 1000.0);
}

// --- four emulated boards

// What the emulator reported of one board over a period.
struct BoardTally
{
    qint64 pcmFrames = 0;
    int underruns = 0;
    int overflows = 0;
    // Slots numbered from 1, as the board's programmes.
    std::map<int, int> underrunsBySlot;
    std::map<int, int> overflowsBySlot;
    std::map<int, int> rdsOverflowsBySlot;
    // Frames sent in datagrams of nothing but zero samples: a slot whose
    // decoder had nothing ready is sent silence, and does not run dry.
    std::map<int, int> silentFramesBySlot;
    qint64 longestGapUs = -1; // -1: fewer than two datagrams

    qint64 silentFrames() const
    {
        qint64 frames = 0;
        for (const auto& entry : silentFramesBySlot)
            frames += entry.second;
        return frames;
    }
};

// By IPv4 address.
using Tallies = std::map<quint32, BoardTally>;

// " 3=2 17=1" into per-slot counts.
void addBySlot(const QByteArray& pairs, std::map<int, int>& counts)
{
    for (const QByteArray& pair : pairs.split(' ')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            counts[pair.left(equals).toInt()] += pair.mid(equals + 1).toInt();
    }
}

// "N PCM frames, N RDS datagrams, N underruns, N overflows".
void addTotals(const QByteArray& line, BoardTally& tally)
{
    const QList<QByteArray> parts = line.split(',');
    const auto number = [&](int part) { return parts[part].trimmed().split(' ')[0].toLongLong(); };
    tally.pcmFrames += number(0);
    tally.underruns += int(number(2));
    tally.overflows += int(number(3));
}

void addReport(const QByteArray& what, BoardTally& tally)
{
    static const QByteArray underruns = "underruns by slot";
    static const QByteArray overflows = "overflows by slot";
    static const QByteArray rdsOverflows = "RDS overflows by slot";
    static const QByteArray gap = "longest gap ";
    static const QByteArray silent = "silent frames by slot";
    if (what.startsWith(silent))
        addBySlot(what.mid(silent.size()), tally.silentFramesBySlot);
    else if (what.startsWith(underruns))
        addBySlot(what.mid(underruns.size()), tally.underrunsBySlot);
    else if (what.startsWith(overflows))
        addBySlot(what.mid(overflows.size()), tally.overflowsBySlot);
    else if (what.startsWith(rdsOverflows))
        addBySlot(what.mid(rdsOverflows.size()), tally.rdsOverflowsBySlot);
    else if (what.startsWith(gap))
        tally.longestGapUs =
            std::max(tally.longestGapUs, what.mid(gap.size()).split(' ')[0].toLongLong());
    else if (what.contains(" PCM frames, ") && what.count(',') == 3)
        addTotals(what, tally);
}

// A lock, unlock or on-air line of the emulator: "lock", "unlock", "on air 0".
struct BoardEvent
{
    quint32 address = 0;
    QByteArray what;
    double clock = 0.0; // CLOCK_MONOTONIC seconds, when the emulator read it
};

// CLOCK_MONOTONIC, the clock of the emulator's event lines.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

class Boards
{
public:
    ~Boards() { ProgramUnderTest::stopProcess(emulator); }

    bool start()
    {
        QStringList places;
        for (int b = 0; b < kBoards; ++b)
            places << QStringLiteral("127.0.0.%1:0").arg(b + 1);
        emulator.setProcessChannelMode(QProcess::SeparateChannels);
        emulator.setStandardErrorFile(QProcess::nullDevice());
        // Lock, unlock and on-air lines with the moment they happened: they
        // are read here later than that, after a stop only once it is over.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVIN_EMULATOR_CLOCK"), QStringLiteral("1"));
        emulator.setProcessEnvironment(environment);
        emulator.start(QStringLiteral(EMULATOR_PROGRAM), places);
        const bool listening = waitUntil(
            [&] {
                read();
                return int(addresses.size()) == kBoards;
            },
            kStartWaitMs);
        if (!listening) {
            std::fprintf(stderr, "the board emulator did not come up\n");
            return false;
        }
        return true;
    }

    // "HOST:PORT" of each board, for bench_engine.
    QStringList places() const
    {
        QStringList list;
        for (const auto& [address, port] : addresses)
            list << QStringLiteral("%1:%2").arg(address.toString()).arg(port);
        return list;
    }

    // "BOX IPV4 PORT" of each board, as the program's ini keeps them.
    QStringList stored() const
    {
        QStringList list;
        for (const auto& [address, port] : addresses)
            list << QStringLiteral("0 %1 %2").arg(address.toIPv4Address()).arg(port);
        return list;
    }

    // True once every board was locked by a program since the last call of
    // forgetLocks(); the program locks a board right before streaming to it.
    bool allLocked()
    {
        read();
        return int(locked.size()) == kBoards;
    }

    void forgetLocks() { locked.clear(); }

    // The lock, unlock and on-air lines read so far that happened at or
    // after the given moment (CLOCK_MONOTONIC seconds).
    std::vector<BoardEvent> eventsSince(double clock)
    {
        read();
        std::vector<BoardEvent> since;
        std::copy_if(events.begin(), events.end(), std::back_inserter(since),
                     [clock](const BoardEvent& event) { return event.clock >= clock; });
        return since;
    }

    // What the emulator counted since the last call (or its start): it is
    // asked for a report at once, which ends the period.
    std::optional<Tallies> endPeriod()
    {
        const size_t ended = periods.size();
        ::kill(pid_t(emulator.processId()), SIGUSR1);
        if (!waitUntil(
                [&] {
                    read();
                    return periods.size() > ended;
                },
                kReportWaitMs)) {
            std::fprintf(stderr, "the board emulator did not report\n");
            return std::nullopt;
        }
        return periods.back();
    }

private:
    // Lines "port P: what" on 127.0.0.1, "ADDRESS port P: what" elsewhere,
    // and "reported" after a report asked for.
    void read()
    {
        output += emulator.readAllStandardOutput();
        for (;;) {
            const qsizetype end = output.indexOf('\n');
            if (end < 0)
                return;
            const QByteArray line = output.left(end);
            output.remove(0, end + 1);
            if (line == "reported") {
                periods.push_back(std::exchange(current, {}));
                continue;
            }
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            QList<QByteArray> place = line.left(colon).split(' ');
            QByteArray what = line.mid(colon + 2);
            const double clock = takeClock(what);
            const QHostAddress address(place.size() == 3 ? QString::fromLatin1(place[0])
                                                         : QStringLiteral("127.0.0.1"));
            if (clock >= 0.0)
                events.push_back({address.toIPv4Address(), what, clock});
            if (what == "listening")
                addresses.emplace_back(address, place.last().toUShort());
            else if (what == "lock")
                locked.insert(address.toIPv4Address());
            else if (what.startsWith("dry slot ") || what.startsWith("status request "))
                // The emulator's trace (QUORVIN_EMULATOR_TRACE) goes on as it was.
                std::fprintf(stderr, "%s\n", line.constData());
            else
                addReport(what, current[address.toIPv4Address()]);
        }
    }

    // " (clock S s)" at the end of an event line: S, and the line without
    // it; -1 when the line has none.
    static double takeClock(QByteArray& what)
    {
        static const QByteArray stamp = " (clock ";
        const qsizetype at = what.lastIndexOf(stamp);
        if (at < 0 || !what.endsWith(" s)"))
            return -1.0;
        bool number = false;
        const double clock = what.mid(at + stamp.size()).chopped(3).toDouble(&number);
        if (!number)
            return -1.0;
        what.truncate(at);
        return clock;
    }

    QProcess emulator;
    QByteArray output;
    std::vector<std::pair<QHostAddress, quint16>> addresses;
    std::set<quint32> locked;
    std::vector<BoardEvent> events;
    Tallies current;
    std::vector<Tallies> periods;
};

// --- the program on a home of its own

// The control server answers once the window has opened its project.
bool waitForControlPort(quint16 port)
{
    return waitUntil(
        [&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(1000);
        },
        kStartWaitMs);
}

// --- streaming

struct StreamOptions
{
    QString project;
    int seconds = 20;
    int rounds = kDefaultRounds;
    int warmUpSeconds = kDefaultWarmUpSeconds;
};

std::optional<CpuShare> measureWhenLocked(Boards& boards, QProcess& process,
                                          const StreamOptions& options)
{
    if (!waitUntil([&] { return boards.allLocked(); }, kStartWaitMs)) {
        std::fprintf(stderr, "not every board was locked\n");
        return std::nullopt;
    }
    runFor(options.warmUpSeconds * 1000);
    if (process.state() != QProcess::Running) {
        std::fprintf(stderr, "the process ended early\n");
        return std::nullopt;
    }
    CpuShare share = measure(process.processId(), options.seconds);
    if (process.state() != QProcess::Running) {
        std::fprintf(stderr, "the process ended while measured\n");
        return std::nullopt;
    }
    return share;
}

// bench_engine's reference thread (TickProbe), which the program does not
// have: left out of the engine's share, so the ratio compares the same work.
const QByteArray kReferenceThreadName = "tickprobe";

void leaveOut(CpuShare& share, const QByteArray& name)
{
    const auto group = std::find_if(share.groups.begin(), share.groups.end(),
                                    [&name](const auto& g) { return g.name == name; });
    if (group == share.groups.end())
        return;
    share.total -= group->seconds;
    share.groups.erase(group);
}

std::optional<CpuShare> runEngine(const StreamOptions& options)
{
    Boards boards;
    if (!boards.start())
        return std::nullopt;
    QProcess engine;
    engine.setStandardOutputFile(QProcess::nullDevice());
    engine.setStandardErrorFile(QProcess::nullDevice());
    const int engineSeconds = options.warmUpSeconds + options.seconds + kEngineSlackSeconds;
    engine.start(QStringLiteral(ENGINE_PROGRAM),
                 QStringList{options.project, QString::number(engineSeconds)} + boards.places());
    std::optional<CpuShare> share = measureWhenLocked(boards, engine, options);
    ProgramUnderTest::stopProcess(engine);
    if (share)
        leaveOut(*share, kReferenceThreadName);
    return share;
}

std::optional<CpuShare> runWindow(const StreamOptions& options)
{
    Boards boards;
    if (!boards.start())
        return std::nullopt;
    ProgramUnderTest program;
    if (!program.prepare(options.project, boards.stored()) || !program.start())
        return std::nullopt;
    std::optional<CpuShare> share = measureWhenLocked(boards, program.process(), options);
    program.stop();
    return share;
}

int runStream(const StreamOptions& options)
{
    std::printf("%s, %d s per run after %d s warm-up, four boards on 127.0.0.1-4, %d rounds\n",
                qPrintable(options.project), options.seconds, options.warmUpSeconds,
                options.rounds);
    double engineCores = 0.0;
    double windowCores = 0.0;
    for (int round = 1; round <= options.rounds; ++round) {
        std::printf("round %d\n", round);
        const std::optional<CpuShare> engine = runEngine(options);
        if (!engine)
            return 1;
        printShare("engine", *engine);
        const std::optional<CpuShare> window = runWindow(options);
        if (!window)
            return 1;
        printShare("window", *window);
        std::printf("  window / engine %.2f x\n", window->cores() / engine->cores());
        engineCores += engine->cores();
        windowCores += window->cores();
    }
    const double ratio = windowCores / engineCores;
    std::printf("all rounds: engine %.3f core, window %.3f core, window / engine %.2f x "
                "(goal %.2f x with 30-s songs, %.2f x with 2-s songs)\n",
                engineCores / options.rounds, windowCores / options.rounds, ratio, kStreamGoal30s,
                kStreamGoalShortSongs);
    return 0;
}

// --- idle

int runIdle(const StreamOptions& options)
{
    ProgramUnderTest program;
    if (!program.prepare(options.project, QStringList()) || !program.start() ||
        !waitForControlPort(program.controlPort())) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    runFor(options.warmUpSeconds * 1000);
    const CpuShare share = measure(program.process().processId(), options.seconds);
    std::printf("%s, no board, %d s after %d s warm-up\n", qPrintable(options.project),
                options.seconds, options.warmUpSeconds);
    printShare("window", share);
    std::printf("idle window %.2f %% of a core (goal under %.0f %%%s)\n", 100.0 * share.cores(),
                kIdleGoalPercent, 100.0 * share.cores() < kIdleGoalPercent ? "" : ", MISSED");
    program.stop();
    return 0;
}

// --- SET through the control port

// What one or more timed runs of lines took; rounds add up.
struct SetFigures
{
    int lines = 0;
    double wallSeconds = 0.0;
    double processCpuSeconds = 0.0;
    double mainThreadCpuSeconds = 0.0;

    double linesPerSecond() const { return lines / wallSeconds; }
    double processUsPerLine() const { return processCpuSeconds * 1e6 / lines; }
    double mainThreadUsPerLine() const { return mainThreadCpuSeconds * 1e6 / lines; }
    void add(const SetFigures& other)
    {
        lines += other.lines;
        wallSeconds += other.wallSeconds;
        processCpuSeconds += other.processCpuSeconds;
        mainThreadCpuSeconds += other.mainThreadCpuSeconds;
    }
};

class SetClient
{
public:
    explicit SetClient(qint64 pid) : pid(pid) {}

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(kReplyTimeoutMs))
            return false;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Pushes of the key would be taken for replies.
        socket.write("UNR channel\r\n");
        return waitFor("UNR ");
    }

    std::optional<SetFigures> roundTrips(int count)
    {
        return timed(count, [&] {
            for (int i = 0; i < count; ++i) {
                socket.write(line(i));
                if (!waitFor("SET "))
                    return false;
            }
            return true;
        });
    }

    std::optional<SetFigures> pipelined(int count)
    {
        QByteArray lines;
        for (int i = 0; i < count; ++i)
            lines += line(i);
        return timed(count, [&] {
            socket.write(lines);
            for (int i = 0; i < count; ++i) {
                if (!waitFor("SET "))
                    return false;
            }
            return true;
        });
    }

    // The reply time of one changing SET in milliseconds; nothing when the
    // reply did not come or was not a success.
    std::optional<double> timedSet(int i)
    {
        QElapsedTimer clock;
        clock.start();
        socket.write(line(i));
        const std::optional<QByteArray> reply = nextLine("SET ");
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!reply || !reply->startsWith("SET ok")) {
            std::fprintf(stderr, "SET failed: %s\n", reply ? reply->constData() : "no reply");
            return std::nullopt;
        }
        return ms;
    }

    // A burst of lines changing SETs in one write, lines spread over the 96
    // channels' gains in turn, each channel's alternating: the time to the
    // last reply, nothing when one did not come or was not a success.
    std::optional<double> timedBurst(int i, int lines)
    {
        QByteArray burst;
        for (int k = 0; k < lines; ++k)
            burst += "SET channel." + QByteArray::number(k % kChannels + 1) + ".gain " +
                     ((i + k / kChannels) % 2 ? "-5" : "-6") + "\r\n";
        QElapsedTimer clock;
        clock.start();
        socket.write(burst);
        for (int k = 0; k < lines; ++k) {
            const std::optional<QByteArray> reply = nextLine("SET ");
            if (!reply || !reply->startsWith("SET ok")) {
                std::fprintf(stderr, "SET failed: %s\n", reply ? reply->constData() : "no reply");
                return std::nullopt;
            }
        }
        return clock.nsecsElapsed() / 1e6;
    }

    // LOAD of file, as a control client sends it; the time to its "LOAD ok".
    std::optional<double> timedLoad(const QString& file)
    {
        QElapsedTimer clock;
        clock.start();
        socket.write("LOAD " + file.toUtf8() + "\r\n");
        const std::optional<QByteArray> reply = nextLine("LOAD ");
        const double ms = clock.nsecsElapsed() / 1e6;
        if (!reply || !reply->startsWith("LOAD ok")) {
            std::fprintf(stderr, "LOAD failed: %s\n", reply ? reply->constData() : "no reply");
            return std::nullopt;
        }
        return ms;
    }

private:
    // Every line changes the value.
    static QByteArray line(int i)
    {
        return i % 2 ? QByteArray("SET channel.1.gain -5\r\n")
                     : QByteArray("SET channel.1.gain -6\r\n");
    }

    bool waitFor(const QByteArray& prefix) { return nextLine(prefix).has_value(); }

    // The next line that starts with prefix; other lines are skipped.
    std::optional<QByteArray> nextLine(const QByteArray& prefix)
    {
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n", start);
            if (end >= 0) {
                const QByteArrayView line = QByteArrayView(buffer).sliced(start, end - start);
                start = end + 2;
                if (line.startsWith(prefix))
                    return line.toByteArray();
                continue;
            }
            buffer.remove(0, start);
            start = 0;
            if (!socket.waitForReadyRead(kReplyTimeoutMs))
                return std::nullopt;
            buffer += socket.readAll();
        }
    }

    template <typename Work> std::optional<SetFigures> timed(int count, Work work)
    {
        const ProcessTime before = sampleProcess(pid);
        const qint64 mainBefore = threadRunNs(pid, pid);
        QElapsedTimer clock;
        clock.start();
        if (!work()) {
            std::fprintf(stderr, "a reply did not come\n");
            return std::nullopt;
        }
        const double wall = clock.nsecsElapsed() / 1e9;
        const qint64 mainNs = threadRunNs(pid, pid) - mainBefore;
        const ProcessTime after = sampleProcess(pid);
        SetFigures figures;
        figures.lines = count;
        figures.wallSeconds = wall;
        figures.processCpuSeconds = after.total - before.total;
        figures.mainThreadCpuSeconds = mainNs / 1e9;
        return figures;
    }

    qint64 pid;
    QTcpSocket socket;
    QByteArray buffer;
    qsizetype start = 0;
};

struct SetResult
{
    SetFigures single;
    SetFigures batch;

    void add(const SetResult& other)
    {
        single.add(other.single);
        batch.add(other.batch);
    }
};

void printSet(const char* who, const char* mode, const SetFigures& figures)
{
    std::printf("  %-12s %-12s %9.0f lines/s   process %8.2f us/line   main thread %8.2f "
                "us/line\n",
                who, mode, figures.linesPerSecond(), figures.processUsPerLine(),
                figures.mainThreadUsPerLine());
    std::fflush(stdout);
}

std::optional<SetResult> timeSet(qint64 pid, quint16 port, int roundTrips, int pipelined)
{
    SetClient client(pid);
    if (!client.connectTo(port)) {
        std::fprintf(stderr, "cannot talk to port %u\n", uint(port));
        return std::nullopt;
    }
    // The first lines wake what the program opens lazily; not measured.
    if (!client.pipelined(std::min(1000, pipelined)))
        return std::nullopt;
    SetResult result;
    const std::optional<SetFigures> single = client.roundTrips(roundTrips);
    const std::optional<SetFigures> batch = single ? client.pipelined(pipelined) : std::nullopt;
    if (!batch)
        return std::nullopt;
    result.single = *single;
    result.batch = *batch;
    return result;
}

std::optional<SetResult> setOnBareServer(const QString& project, int roundTrips, int pipelined)
{
    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    const quint16 port = ProgramUnderTest::freePort();
    server.start(QStringLiteral(REMOTE_PROGRAM),
                 {QStringLiteral("server"), project, QString::number(port)});
    QByteArray greeting;
    if (!waitUntil(
            [&] {
                greeting += server.readAllStandardOutput();
                return greeting.contains("serving");
            },
            kStartWaitMs)) {
        std::fprintf(stderr, "the bare server did not come up\n");
        ProgramUnderTest::stopProcess(server);
        return std::nullopt;
    }
    std::optional<SetResult> result = timeSet(server.processId(), port, roundTrips, pipelined);
    ProgramUnderTest::stopProcess(server);
    return result;
}

std::optional<SetResult> setInWindow(const QString& project, int roundTrips, int pipelined)
{
    ProgramUnderTest program;
    if (!program.prepare(project, QStringList()) || !program.start() ||
        !waitForControlPort(program.controlPort())) {
        std::fprintf(stderr, "the program did not come up\n");
        return std::nullopt;
    }
    // Let the window settle after opening the project.
    runFor(kDefaultWarmUpSeconds * 1000);
    std::optional<SetResult> result =
        timeSet(program.process().processId(), program.controlPort(), roundTrips, pipelined);
    program.stop();
    return result;
}

void printSetRatios(const SetResult& bare, const SetResult& window)
{
    const double cpuRatio = window.batch.processUsPerLine() / bare.batch.processUsPerLine();
    const double rateRatio = window.single.linesPerSecond() / bare.single.linesPerSecond();
    std::printf("  window / bare server: CPU per line pipelined %.2f x (goal at most %.1f x%s), "
                "rate one line at a time %.2f x (goal at least %.1f x%s)\n",
                cpuRatio, kSetCpuGoal, cpuRatio <= kSetCpuGoal ? "" : ", MISSED", rateRatio,
                kSetRateGoal, rateRatio >= kSetRateGoal ? "" : ", MISSED");
}

int runSet(const QString& project, int rounds, int roundTrips, int pipelined)
{
    std::printf("%s: changing SET, %d lines one at a time, %d lines pipelined, %d round%s\n",
                qPrintable(project), roundTrips, pipelined, rounds, rounds == 1 ? "" : "s");
    SetResult bareTotal;
    SetResult windowTotal;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        const std::optional<SetResult> bare = setOnBareServer(project, roundTrips, pipelined);
        if (!bare)
            return 1;
        printSet("bare server", "round trips", bare->single);
        printSet("bare server", "pipelined", bare->batch);
        const std::optional<SetResult> window = setInWindow(project, roundTrips, pipelined);
        if (!window)
            return 1;
        printSet("window", "round trips", window->single);
        printSet("window", "pipelined", window->batch);
        printSetRatios(*bare, *window);
        bareTotal.add(*bare);
        windowTotal.add(*window);
    }
    std::printf("all rounds:\n");
    printSet("bare server", "round trips", bareTotal.single);
    printSet("bare server", "pipelined", bareTotal.batch);
    printSet("window", "round trips", windowTotal.single);
    printSet("window", "pipelined", windowTotal.batch);
    printSetRatios(bareTotal, windowTotal);
    return 0;
}

// --- on air: the program streaming while SETs come

struct AirOptions
{
    QString project;
    int seconds = 60;
    int settleSeconds = kDefaultSettleSeconds;
    int setIntervalMs = kDefaultSetIntervalMs;
    int loads = 0; // LOADs of the project on air, spread over the time
    bool profile = false;
    int fedChannels = 0;       // channels 1.. of the first board fed on their data ports
    int burstLines = 0;        // SET lines in one write, over every channel; 0: one line
    bool unreadErrors = false; // standard error a pipe nobody reads
    bool audioPage = false;    // the window shows the audio page
};

// The thread ids of the board threads.
QStringList boardThreads(qint64 pid)
{
    QStringList tids;
    const QString base = QStringLiteral("/proc/%1/task/").arg(pid);
    const QStringList tasks = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        if (isBoardThread(readProc(base + task + QStringLiteral("/comm")).trimmed()))
            tids << task;
    }
    return tids;
}

// A line "Key:   N kB" of /proc/PID/status, in MB.
double statusMb(qint64 pid, const QByteArray& key)
{
    const QList<QByteArray> lines =
        readProc(QStringLiteral("/proc/%1/status").arg(pid)).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ')[0].toDouble() / 1024.0;
    }
    return 0.0;
}

// Where the board threads go to sleep: every switch away from one of them,
// with its call stack, for a few seconds.
class SleepProfile
{
public:
    bool start(qint64 pid)
    {
        const QStringList tids = boardThreads(pid);
        if (tids.isEmpty() || !folder.isValid()) {
            std::fprintf(stderr, "no board thread to profile\n");
            return false;
        }
        recorder.setProcessChannelMode(QProcess::MergedChannels);
        recorder.setStandardOutputFile(log());
        recorder.start(QStringLiteral("perf"),
                       {QStringLiteral("record"), QStringLiteral("-e"),
                        QStringLiteral("sched:sched_switch"), QStringLiteral("--call-graph"),
                        QStringLiteral("dwarf"), QStringLiteral("-t"), tids.join(QLatin1Char(',')),
                        QStringLiteral("-o"), data(), QStringLiteral("--"), QStringLiteral("sleep"),
                        QString::number(kPerfSeconds)});
        if (!recorder.waitForStarted(kStartWaitMs)) {
            std::fprintf(stderr, "perf did not start (apt-get install linux-perf)\n");
            return false;
        }
        return true;
    }

    // The perf script text of the recording, once perf record has ended;
    // nothing when it failed.
    std::optional<QByteArray> script()
    {
        if (recorder.state() != QProcess::NotRunning)
            recorder.waitForFinished(kStopWaitMs);
        if (recorder.exitStatus() != QProcess::NormalExit || recorder.exitCode() != 0) {
            std::fprintf(stderr, "perf record failed:\n%s\n", readProc(log()).constData());
            return std::nullopt;
        }
        QProcess reader;
        reader.setStandardErrorFile(QProcess::nullDevice());
        reader.start(QStringLiteral("perf"),
                     {QStringLiteral("script"), QStringLiteral("-i"), data(), QStringLiteral("-F"),
                      QStringLiteral("tid,trace,ip,sym,dso")});
        // QProcess keeps reading the output into its buffer while it waits.
        if (!reader.waitForFinished(kPerfScriptWaitMs)) {
            std::fprintf(stderr, "perf script did not finish\n");
            return std::nullopt;
        }
        return reader.readAllStandardOutput();
    }

private:
    QString data() const { return folder.filePath(QStringLiteral("perf.data")); }
    QString log() const { return folder.filePath(QStringLiteral("record.log")); }

    QTemporaryDir folder;
    QProcess recorder;
};

// --- reading perf script: one sample is a header line and its frames, leaf
// first, "\tIP SYMBOL (DSO)", up to a blank line.

struct Frame
{
    QByteArray symbol;
    QByteArray dso; // "inlined" for a function inlined into the next frame
};

struct Sample
{
    bool runnable = false; // switched away while still runnable: preempted
    std::vector<Frame> frames;
};

Frame parseFrame(const QByteArray& line)
{
    Frame frame;
    const QByteArray text = line.trimmed();
    const qsizetype symbolStart = text.indexOf(' ') + 1;
    const qsizetype dsoStart = text.lastIndexOf(" (");
    if (symbolStart <= 0 || dsoStart < symbolStart)
        return frame;
    frame.symbol = text.mid(symbolStart, dsoStart - symbolStart);
    frame.dso = text.mid(dsoStart + 2).chopped(1);
    return frame;
}

std::vector<Sample> parseSamples(const QByteArray& script)
{
    std::vector<Sample> samples;
    const QList<QByteArray> lines = script.split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith('\t')) {
            if (!samples.empty())
                samples.back().frames.push_back(parseFrame(line));
            continue;
        }
        const qsizetype state = line.indexOf("prev_state=");
        if (state < 0)
            continue;
        Sample sample;
        sample.runnable = line.mid(state + 11).startsWith('R');
        samples.push_back(sample);
    }
    return samples;
}

// The name without its parameters: "LatestValues::post".
QByteArray shortName(QByteArray symbol)
{
    symbol.replace("(anonymous namespace)::", "");
    const qsizetype parameters = symbol.indexOf('(');
    return parameters > 0 ? symbol.left(parameters) : symbol;
}

bool inKernel(const Frame& frame)
{
    return frame.dso.startsWith('[');
}

// The system call a sleeping thread was in, from its kernel frames.
QByteArray systemCall(const Sample& sample)
{
    static const QByteArray prefix = "__x64_sys_";
    for (const Frame& frame : sample.frames) {
        if (frame.symbol.startsWith(prefix))
            return frame.symbol.mid(prefix.size());
    }
    return "no system call";
}

// "QBasicMutex::lockInternal <- LatestValues::post": the outermost library
// function below the program's first frame, and that frame.
QByteArray blockedFrom(const Sample& sample, const QByteArray& program)
{
    QByteArray library;
    for (size_t i = 0; i < sample.frames.size(); ++i) {
        const Frame& frame = sample.frames[i];
        if (inKernel(frame))
            continue;
        // An inlined function belongs to the object of the frame after it.
        size_t owner = i;
        while (owner + 1 < sample.frames.size() && sample.frames[owner].dso == "inlined")
            ++owner;
        if (sample.frames[owner].dso.endsWith(program))
            return (library.isEmpty() ? QByteArray() : library + " <- ") + shortName(frame.symbol);
        library = shortName(frame.symbol);
    }
    return library + " <- (no frame of the program)";
}

void printSleeps(const QByteArray& script, int threads)
{
    const QByteArray program = '/' + QFileInfo(QStringLiteral(QUORVIN_PROGRAM)).fileName().toUtf8();
    std::map<QByteArray, int> byCall;
    std::map<QByteArray, int> futexFrom;
    int preempted = 0;
    const std::vector<Sample> samples = parseSamples(script);
    for (const Sample& sample : samples) {
        if (sample.runnable) {
            ++preempted;
            continue;
        }
        const QByteArray call = systemCall(sample);
        ++byCall[call];
        if (call == "futex")
            ++futexFrom[blockedFrom(sample, program)];
    }
    std::printf("where the board threads went off the CPU (perf, sched_switch with call stacks, "
                "%d s in the middle of the measured time, %d threads): %zu switches\n",
                kPerfSeconds, threads, samples.size());
    std::printf("  %6d  preempted while runnable\n", preempted);
    for (const auto& [call, count] : byCall)
        std::printf("  %6d  asleep in %s\n", count, call.constData());
    std::vector<std::pair<int, QByteArray>> callers;
    for (const auto& [caller, count] : futexFrom)
        callers.emplace_back(count, caller);
    std::sort(callers.rbegin(), callers.rend());
    callers.resize(std::min(callers.size(), kShownCallers));
    for (const auto& [count, caller] : callers)
        std::printf("          %6d  futex: %s\n", count, caller.constData());
}

// --- RDS groups on the data ports, as a client feeding an RDS encoder
// sends them

// The remote client's pace: a line per channel every tick, none while the
// fill the server reported is above kFeedPauseAbove, and one as a probe
// after a second without a word from the server.
constexpr int kFeedTickMs = 60;
constexpr int kFeedPauseAbove = 64;
constexpr int kFeedProbeAfterTicks = 1000 / kFeedTickMs + 1;
constexpr int kFeedConnectMs = 10000;
// Group 2A, radiotext: 16 segments of four characters.
constexpr quint16 kRadiotextGroup = 0x2000;
constexpr int kRadiotextSegments = 16;
constexpr int kCharsPerSegment = 4;
constexpr quint16 kFeedPi = 0xD000;

// What one channel's data port did with the lines fed to it.
struct FedChannel
{
    int channel = 0;
    quint16 port = 0;
    bool connected = false;
    bool greeted = false;
    int sent = 0;
    int accepted = 0;
    std::map<QByteArray, int> refused; // by state word ("full", "offline", ...)
    int fill = 0;
    int highestFill = 0;
    std::vector<double> replyMs; // from a line's write to its answer
};

// "D001 2003 6E6E 656C": segment of channel's radiotext, four blocks in
// hexadecimal, one of the forms the data port takes.
QByteArray radiotextLine(int channel, int line)
{
    const QByteArray text =
        QByteArray("Quorvin channel " + QByteArray::number(channel) + " fed on its data port")
            .leftJustified(kRadiotextSegments * kCharsPerSegment, ' ', true);
    const int segment = line % kRadiotextSegments;
    const auto pair = [&](int at) {
        return (uint(quint8(text[at])) << 8) | uint(quint8(text[at + 1]));
    };
    const int at = segment * kCharsPerSegment;
    return QString::asprintf("%04X %04X %04X %04X\n", uint(kFeedPi + channel),
                             uint(kRadiotextGroup + segment), pair(at), pair(at + 2))
        .toLatin1();
}

// The data ports of channels 1 to N fed from a thread of their own, so that
// a control line waiting for its reply holds up no group.
class RdsDataFeed : public QThread
{
public:
    RdsDataFeed(quint16 firstPort, int count)
    {
        for (int c = 1; c <= count; ++c) {
            FedChannel channel;
            channel.channel = c;
            channel.port = quint16(firstPort + c - 1);
            channels.push_back(channel);
        }
    }
    ~RdsDataFeed() override
    {
        quit();
        wait();
    }

    // Connects every channel; false when one would not take the
    // connection.
    bool begin()
    {
        start();
        connectedOrFailed.acquire();
        return allConnected.load();
    }

    // No more lines; the connections stay, as a client's would while the
    // program stops.
    void pause() { feeding.store(false); }

    // Closes the connections; what each channel did.
    std::vector<FedChannel> finish()
    {
        quit();
        wait();
        return channels;
    }

protected:
    void run() override
    {
        struct Live
        {
            std::unique_ptr<QTcpSocket> socket;
            QByteArray input;
            std::vector<qint64> sentNs; // line n (from 1) at n - 1
            int answered = 0;
            int quietTicks = 0;
        };
        std::vector<Live> live(channels.size());
        QElapsedTimer clock;
        clock.start();
        bool connected = true;
        for (size_t i = 0; i < channels.size(); ++i) {
            live[i].socket = std::make_unique<QTcpSocket>();
            channels[i].connected = connectChannel(*live[i].socket, channels[i].port);
            connected = connected && channels[i].connected;
        }
        allConnected.store(connected);
        connectedOrFailed.release();
        if (!connected)
            return;
        for (size_t i = 0; i < channels.size(); ++i) {
            QTcpSocket* socket = live[i].socket.get();
            QObject::connect(socket, &QTcpSocket::readyRead, [&, i, socket] {
                live[i].input += socket->readAll();
                readReplies(channels[i], live[i].input, live[i].sentNs, live[i].answered,
                            live[i].quietTicks, clock.nsecsElapsed());
            });
        }
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!feeding.load())
                return;
            for (size_t i = 0; i < channels.size(); ++i) {
                FedChannel& channel = channels[i];
                Live& state = live[i];
                if (channel.fill > kFeedPauseAbove && ++state.quietTicks < kFeedProbeAfterTicks)
                    continue;
                state.quietTicks = 0;
                state.sentNs.push_back(clock.nsecsElapsed());
                state.socket->write(radiotextLine(channel.channel, channel.sent));
                ++channel.sent;
            }
        });
        tick.start(kFeedTickMs);
        exec();
        for (Live& state : live)
            state.socket->abort();
    }

private:
    // The data servers listen once their board has reported itself; a
    // refused connection is tried again for a while.
    static bool connectChannel(QTcpSocket& socket, quint16 port)
    {
        const QDeadlineTimer deadline(kFeedConnectMs);
        while (!deadline.hasExpired()) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
                return true;
            socket.abort();
            QThread::msleep(100);
        }
        std::fprintf(stderr, "RDS data port %u does not take a connection\n", uint(port));
        return false;
    }

    // "N FILL", "N -1 FILL STATE" or, while the client pauses, "N FILL" again
    // with the count of the last line; the greeting "--", "modul.info ...".
    static void readReplies(FedChannel& channel, QByteArray& input,
                            const std::vector<qint64>& sentNs, int& answered, int& quietTicks,
                            qint64 nowNs)
    {
        for (;;) {
            const qsizetype end = input.indexOf('\n');
            if (end < 0)
                return;
            const QByteArray line = input.left(end).trimmed();
            input.remove(0, end + 1);
            quietTicks = 0;
            if (line.startsWith("modul.info")) {
                channel.greeted = true;
                continue;
            }
            const QList<QByteArray> words = line.split(' ');
            bool isCount = false;
            const int count = words[0].toInt(&isCount);
            if (!isCount || words.size() < 2)
                continue;
            const bool refused = words[1] == "-1";
            channel.fill = words.value(refused ? 2 : 1).toInt();
            channel.highestFill = std::max(channel.highestFill, channel.fill);
            if (count <= answered || count > int(sentNs.size()))
                continue; // a fill report of a pausing client
            answered = count;
            channel.replyMs.push_back((nowNs - sentNs[size_t(count - 1)]) / 1e6);
            if (refused)
                ++channel.refused[words.value(3)];
            else
                ++channel.accepted;
        }
    }

    std::vector<FedChannel> channels; // the thread's until it ended
    QSemaphore connectedOrFailed;
    std::atomic<bool> allConnected{false};
    std::atomic<bool> feeding{true};
};

// --- standard error a pipe that nobody reads (a paused terminal, a stalled
// log collector)

// A named pipe whose read end is held open here and never read, so the
// program's writes neither fail nor go anywhere: once it is full, every
// write to it waits.
class UnreadPipe
{
public:
    UnreadPipe() = default;
    UnreadPipe(const UnreadPipe&) = delete;
    UnreadPipe& operator=(const UnreadPipe&) = delete;
    ~UnreadPipe()
    {
        if (fillEnd >= 0)
            ::close(fillEnd);
        if (readEnd >= 0)
            ::close(readEnd);
    }

    bool open()
    {
        const QByteArray name = QFile::encodeName(path());
        if (!folder.isValid() || ::mkfifo(name.constData(), 0600) != 0) {
            std::fprintf(stderr, "cannot make a named pipe\n");
            return false;
        }
        // The read end first: opening the write end waits for a reader.
        readEnd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        fillEnd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        return readEnd >= 0 && fillEnd >= 0;
    }

    QString path() const { return folder.filePath(QStringLiteral("stderr")); }

    // The bytes written and not read.
    int held() const
    {
        int bytes = 0;
        return ::ioctl(readEnd, FIONREAD, &bytes) == 0 ? bytes : -1;
    }

    // Fills what room is left, in blocks and then byte by byte, since a
    // write of up to a page goes in whole or not at all.
    void fill()
    {
        const QByteArray block(4096, '.');
        while (::write(fillEnd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fillEnd, ".", 1) > 0) {
        }
    }

private:
    QTemporaryDir folder;
    int readEnd = -1;
    int fillEnd = -1;
};

// --- the run

// " 3 (x2), 7": slots with their counts above one. When every slot is
// named, only those above one follow: " all 24; 3 (x2)".
QByteArray slotList(const std::map<int, int>& counts)
{
    const bool every = int(counts.size()) == kSlotsPerBoard;
    QByteArray text = every ? " all " + QByteArray::number(kSlotsPerBoard) + ';' : QByteArray();
    QByteArray separator = " ";
    for (const auto& [slot, count] : counts) {
        if (every && count == 1)
            continue;
        text += separator + QByteArray::number(slot);
        if (count > 1)
            text += " (x" + QByteArray::number(count) + ')';
        separator = ", ";
    }
    return every && text.endsWith(';') ? text.chopped(1) : text;
}

// " 3, 7", or " all 24".
QByteArray slotNumbers(const std::map<int, int>& counts)
{
    if (int(counts.size()) == kSlotsPerBoard)
        return " all " + QByteArray::number(kSlotsPerBoard);
    QByteArray text;
    QByteArray separator = " ";
    for (const auto& entry : counts) {
        text += separator + QByteArray::number(entry.first);
        separator = ", ";
    }
    return text;
}

struct AirPeriods
{
    Tallies settling;
    Tallies measured;
    Tallies stopping;
};

void printBoard(quint32 address, const AirPeriods& periods, double seconds, double referenceMaxMs)
{
    const BoardTally settling =
        periods.settling.count(address) ? periods.settling.at(address) : BoardTally();
    const BoardTally measured =
        periods.measured.count(address) ? periods.measured.at(address) : BoardTally();
    const BoardTally stopping =
        periods.stopping.count(address) ? periods.stopping.at(address) : BoardTally();
    const double silentShare =
        measured.pcmFrames > 0 ? 100.0 * measured.silentFrames() / measured.pcmFrames : 0.0;
    const double gapMs = measured.longestGapUs / 1000.0;
    std::printf("  %-10s %8d %8d %8d %9d %10.0f %12.1f ms %8.1f %% %8.2f\n",
                qPrintable(QHostAddress(address).toString()), settling.underruns,
                measured.underruns, stopping.underruns, measured.overflows,
                measured.pcmFrames / seconds, gapMs, silentShare,
                referenceMaxMs > 0.0 ? gapMs / referenceMaxMs : 0.0);
    const std::pair<const char*, const std::map<int, int>*> lists[] = {
        {"ran dry while settling", &settling.underrunsBySlot},
        {"ran dry while measured", &measured.underrunsBySlot},
        {"ran dry at the stop", &stopping.underrunsBySlot},
        {"overflowed while measured", &measured.overflowsBySlot},
        {"RDS overflowed while measured", &measured.rdsOverflowsBySlot}};
    for (const auto& [what, counts] : lists) {
        if (!counts->empty())
            std::printf("      slots %s:%s\n", what, slotList(*counts).constData());
    }
    if (!measured.silentFramesBySlot.empty())
        std::printf("      slots sent silence while measured:%s\n",
                    slotNumbers(measured.silentFramesBySlot).constData());
}

void printBoards(const AirPeriods& periods, const QStringList& stored, double seconds,
                 const FillTickStats::Snapshot& reference)
{
    std::printf("per board (underruns: PCM slots running dry after having been fed; the "
                "gap: the longest time between two datagrams as the emulator received them, a "
                "stand-in for the board tick maximum seen from outside that includes the "
                "emulator's own delays; silent: the share of the frames while measured sent in "
                "datagrams of nothing but zero samples, what a slot whose decoder has nothing "
                "ready is sent in place of its song; max/ref: the longest gap over the "
                "reference thread's longest tick)\n");
    std::printf("  %-10s %8s %8s %8s %9s %10s %15s %10s %8s\n", "board", "settling", "measured",
                "at stop", "overflows", "frames/s", "longest gap", "silent", "max/ref");
    const double referenceMaxMs = reference.maxMicros / 1000.0;
    for (const QString& board : stored)
        printBoard(board.split(QLatin1Char(' ')).value(1).toUInt(), periods, seconds,
                   referenceMaxMs);
    std::printf("reference thread (real-time, 1 ms timer) while measured: %lld ticks, %.0f a "
                "second, p50 %.3f ms, p99 %.3f ms, max %.1f ms\n",
                reference.ticks, reference.ticks / seconds, reference.p50Micros / 1000.0,
                reference.p99Micros / 1000.0, referenceMaxMs);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

void printReplies(const std::vector<double>& replies, const AirOptions& options)
{
    if (options.burstLines > 0)
        std::printf("%d SET lines over every channel's gain in one write every %d ms: %zu "
                    "writes, last reply p50 %.1f ms, p90 %.1f ms, max %.1f ms\n",
                    options.burstLines, options.setIntervalMs, replies.size(),
                    percentile(replies, 0.5), percentile(replies, 0.9), percentile(replies, 1.0));
    else
        std::printf("SET channel.1.gain every %d ms, one at a time: %zu replies, p50 %.1f ms, "
                    "p90 %.1f ms, max %.1f ms\n",
                    options.setIntervalMs, replies.size(), percentile(replies, 0.5),
                    percentile(replies, 0.9), percentile(replies, 1.0));
}

void printBoardThreads(qint64 pid, const ProcessTime& before, const ProcessTime& after, double wall)
{
    QByteArray each;
    QByteArray runsEach;
    double total = 0.0;
    int threads = 0;
    for (const auto& [tid, thread] : after.threads) {
        if (!isBoardThread(thread.name))
            continue;
        const auto earlier = before.threads.find(tid);
        const bool seen = earlier != before.threads.end();
        const double seconds = thread.seconds - (seen ? earlier->second.seconds : 0.0);
        const qint64 runs = thread.runs - (seen ? earlier->second.runs : 0);
        each += (each.isEmpty() ? "" : ", ") + QByteArray::number(seconds / wall, 'f', 3);
        runsEach += (runsEach.isEmpty() ? "" : ", ") + QByteArray::number(qRound64(runs / wall));
        total += seconds;
        ++threads;
    }
    std::printf("board threads (\"%s1\" to \"%s4\", %d): %.3f core together (%s)\n",
                kBoardThreadName.constData(), kBoardThreadName.constData(), threads, total / wall,
                each.constData());
    // Beside the thousand wakes of the fill tick: each wake for a value or a
    // command, and each time the thread was put back on a CPU after another
    // ran in its place.
    std::printf("board threads put on a CPU, a second: %s\n", runsEach.constData());
    printShare("program", shareBetween(pid, before, after, wall));
}

// Sends a changing SET every intervalMs on a fixed schedule, each once the
// reply to the one before came, for the given time; atSecond is called as
// each second of it begins.
std::optional<std::vector<double>> sendSets(SetClient& client, const AirOptions& options,
                                            const std::function<void(int)>& atSecond,
                                            std::vector<double>& loads)
{
    std::vector<double> replies;
    QElapsedTimer clock;
    clock.start();
    const qint64 endMs = qint64(options.seconds) * 1000;
    const int lines = int((endMs + options.setIntervalMs - 1) / options.setIntervalMs);
    // The LOADs take the place of SETs spread over the time, the first in
    // the middle of its share.
    const int loadEvery = options.loads > 0 ? std::max(1, lines / options.loads) : 0;
    int second = -1;
    for (int i = 0; qint64(i) * options.setIntervalMs < endMs; ++i) {
        runFor(int(std::max<qint64>(0, qint64(i) * options.setIntervalMs - clock.elapsed())));
        while (second < clock.elapsed() / 1000)
            atSecond(++second);
        if (loadEvery > 0 && int(loads.size()) < options.loads && i % loadEvery == loadEvery / 2) {
            const std::optional<double> load = client.timedLoad(options.project);
            if (!load)
                return std::nullopt;
            loads.push_back(*load);
            continue;
        }
        const std::optional<double> reply =
            options.burstLines > 0 ? client.timedBurst(i, options.burstLines) : client.timedSet(i);
        if (!reply)
            return std::nullopt;
        replies.push_back(*reply);
    }
    runFor(int(std::max<qint64>(0, endMs - clock.elapsed())));
    return replies;
}

// Until every board is locked and the settling time passed; the
// emulator's counts of that time are one period.
std::optional<Tallies> settle(Boards& boards, ProgramUnderTest& program, const AirOptions& options)
{
    QElapsedTimer clock;
    clock.start();
    if (!waitUntil([&] { return boards.allLocked(); }, kStartWaitMs)) {
        std::fprintf(stderr, "not every board was locked\n");
        return std::nullopt;
    }
    std::printf("all four boards locked %.1f s after the start; settling %d s\n",
                clock.elapsed() / 1000.0, options.settleSeconds);
    runFor(options.settleSeconds * 1000);
    if (program.process().state() != QProcess::Running ||
        !waitForControlPort(program.controlPort())) {
        std::fprintf(stderr, "the program ended early or does not answer\n");
        return std::nullopt;
    }
    return boards.endPeriod();
}

// What the program did while the SETs came.
struct OnAir
{
    std::vector<double> replies;
    std::vector<double> loads;
    ProcessTime before;
    ProcessTime after;
    double wall = 0.0;
    double peakMb = 0.0;
    double endMb = 0.0;
    int boardThreads = 0;
    int profiledAt = -1; // the second perf started recording, if it did
    // With standard error a full pipe: the threads found in a write to it,
    // by name, with the number of looks (one a second) that found them so.
    std::map<QByteArray, int> writing;
    int looks = 0;
};

// The threads of the process the kernel has wait in a function whose name
// ends so: "pipe_write" (or "anon_pipe_write", by the kernel) for a write to
// a full pipe. A running thread's is "0".
std::vector<std::pair<qint64, QByteArray>> threadsWaitingIn(qint64 pid, const QByteArray& where)
{
    std::vector<std::pair<qint64, QByteArray>> found;
    const QString base = QStringLiteral("/proc/%1/task/").arg(pid);
    const QStringList tasks = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        if (readProc(base + task + QStringLiteral("/wchan")).trimmed().endsWith(where))
            found.emplace_back(task.toLongLong(),
                               readProc(base + task + QStringLiteral("/comm")).trimmed());
    }
    return found;
}

void lookForWriters(qint64 pid, OnAir& air)
{
    ++air.looks;
    for (const auto& [tid, name] : threadsWaitingIn(pid, "pipe_write"))
        ++air.writing[tid == pid ? name + " (main thread)" : name];
}

// The measured time without control lines; atSecond is called as each
// second of it begins.
void runMeasured(const AirOptions& options, const std::function<void(int)>& atSecond)
{
    QElapsedTimer clock;
    clock.start();
    for (int second = 0; second < options.seconds; ++second) {
        atSecond(second);
        runFor(int(std::max<qint64>(0, qint64(second + 1) * 1000 - clock.elapsed())));
    }
}

std::optional<OnAir> measureOnAir(qint64 pid, quint16 controlPort, const AirOptions& options,
                                  SleepProfile& profile)
{
    // The control server runs in the window's thread, which may wait in a
    // write to standard error of its own: with that pipe full, no line is
    // sent, and the threads caught writing are counted instead.
    SetClient client(pid);
    if (!options.unreadErrors && !client.connectTo(controlPort)) {
        std::fprintf(stderr, "cannot talk to port %u\n", uint(controlPort));
        return std::nullopt;
    }
    OnAir air;
    const int profileAt = std::max(0, (options.seconds - kPerfSeconds) / 2);
    air.before = sampleProcess(pid);
    QElapsedTimer clock;
    clock.start();
    const auto atSecond = [&](int second) {
        if (options.profile && second == profileAt && profile.start(pid))
            air.profiledAt = second;
        if (options.unreadErrors)
            lookForWriters(pid, air);
    };
    std::optional<std::vector<double>> replies;
    if (options.unreadErrors) {
        runMeasured(options, atSecond);
        replies.emplace();
    } else {
        replies = sendSets(client, options, atSecond, air.loads);
    }
    air.after = sampleProcess(pid);
    air.wall = clock.elapsed() / 1000.0;
    if (!replies)
        return std::nullopt;
    air.replies = *replies;
    air.peakMb = statusMb(pid, "VmHWM");
    air.endMb = statusMb(pid, "VmRSS");
    air.boardThreads = int(boardThreads(pid).size());
    return air;
}

void printWriters(const OnAir& air)
{
    std::printf("threads found waiting in a write to the full standard error (%d looks, one a "
                "second):",
                air.looks);
    if (air.writing.empty())
        std::printf(" none");
    QByteArray separator = " ";
    for (const auto& [name, looks] : air.writing) {
        std::printf("%s%s %d", separator.constData(), name.constData(), looks);
        separator = ", ";
    }
    std::printf("\n");
}

void printAir(qint64 pid, const OnAir& air, const AirOptions& options, SleepProfile& profile)
{
    if (options.unreadErrors)
        printWriters(air);
    else
        printReplies(air.replies, options);
    if (!air.loads.empty())
        std::printf("LOAD of the project on air: %zu replies, p50 %.1f ms, max %.1f ms\n",
                    air.loads.size(), percentile(air.loads, 0.5), percentile(air.loads, 1.0));
    printBoardThreads(pid, air.before, air.after, air.wall);
    std::printf("resident memory of the program: peak %.0f MB (since its start), %.0f MB at the "
                "end of the measured time\n",
                air.peakMb, air.endMb);
    if (air.profiledAt < 0)
        return;
    std::printf("(perf recorded from second %d to %d of the measured time; its copying of "
                "stacks slows the board threads then)\n",
                air.profiledAt, air.profiledAt + kPerfSeconds);
    if (const std::optional<QByteArray> script = profile.script())
        printSleeps(*script, air.boardThreads);
}

void printFed(const std::vector<FedChannel>& fed)
{
    if (fed.empty())
        return;
    std::printf("RDS data ports (a group line per channel every %d ms, none while the fill the "
                "port reported is above %d; the reply: from the line's write to its answer)\n",
                kFeedTickMs, kFeedPauseAbove);
    std::printf("  %-7s %6s %6s %8s %8s %9s %10s %10s\n", "channel", "port", "lines", "accepted",
                "refused", "fill max", "reply p50", "reply max");
    for (const FedChannel& channel : fed) {
        int refused = 0;
        QByteArray words;
        for (const auto& [word, count] : channel.refused) {
            refused += count;
            words += ' ' + (word.isEmpty() ? QByteArray("(no word)") : word) + ' ' +
                     QByteArray::number(count);
        }
        std::printf("  %-7d %6u %6d %8d %8d %9d %7.1f ms %7.1f ms%s\n", channel.channel,
                    uint(channel.port), channel.sent, channel.accepted, refused,
                    channel.highestFill, percentile(channel.replyMs, 0.5),
                    percentile(channel.replyMs, 1.0), words.constData());
        if (!channel.greeted)
            std::printf("      no greeting from the port\n");
    }
}

// How the program went after the SIGTERM at the end of the measured time.
struct ProgramStop
{
    double signalClock = 0.0; // CLOCK_MONOTONIC seconds
    double endedMs = 0.0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
};

ProgramStop stopProgram(ProgramUnderTest& program)
{
    ProgramStop stop;
    QElapsedTimer clock;
    stop.signalClock = monotonicSeconds();
    clock.start();
    // SIGTERM, and SIGKILL when the program has not ended in kStopWaitMs.
    program.stop();
    stop.endedMs = clock.nsecsElapsed() / 1e6;
    stop.status = program.process().exitStatus();
    stop.exitCode = program.process().exitCode();
    return stop;
}

// The first line of the kind after the signal, in ms after it; -1 for none.
double firstAfter(const std::vector<BoardEvent>& events, quint32 address, const QByteArray& what,
                  double signalClock)
{
    for (const BoardEvent& event : events) {
        if (event.address == address && event.what == what)
            return (event.clock - signalClock) * 1000.0;
    }
    return -1.0;
}

QByteArray msOrNone(double ms)
{
    return ms < 0.0 ? QByteArray("none") : QByteArray::number(ms, 'f', 1) + " ms";
}

void printStop(const ProgramStop& stop, const std::vector<BoardEvent>& events,
               const QStringList& stored)
{
    if (stop.status == QProcess::NormalExit)
        std::printf("SIGTERM at the end of the measured time: the program ended %.0f ms after "
                    "it, exit code %d\n",
                    stop.endedMs, stop.exitCode);
    else
        std::printf("SIGTERM at the end of the measured time: the program ended %.0f ms after "
                    "it by a signal (killed if not ended within %d ms)\n",
                    stop.endedMs, kStopWaitMs);
    std::printf("  %-10s %12s %12s   (as the emulator read them, after the SIGTERM)\n", "board",
                "carrier off", "UNLOCK");
    int good = 0;
    for (const QString& board : stored) {
        const quint32 address = board.split(QLatin1Char(' ')).value(1).toUInt();
        const double off = firstAfter(events, address, "on air 0", stop.signalClock);
        const double unlock = firstAfter(events, address, "unlock", stop.signalClock);
        std::printf("  %-10s %12s %12s\n", qPrintable(QHostAddress(address).toString()),
                    msOrNone(off).constData(), msOrNone(unlock).constData());
        if (off >= 0.0 && unlock >= off)
            ++good;
    }
    if (good == int(stored.size()))
        std::printf("  every board: carrier off, then UNLOCK\n");
    else
        std::printf("  MISSED: %d of %d boards saw the carrier go off and then the UNLOCK\n", good,
                    int(stored.size()));
}

// What the audio page shows, as bench_window_audio_page wrote it once the
// window had it shown; on a busy machine that may be after the settling.
bool reportAudioPage(const QString& path)
{
    int files = 0;
    waitUntil(
        [&] {
            QFile file(path);
            files = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
            return files > 0;
        },
        kStartWaitMs);
    if (files <= 0) {
        std::fprintf(stderr, "the window did not show its audio page\n");
        return false;
    }
    std::printf("the window shows its audio page: the playlist of audio source 1, %d files\n",
                files);
    return true;
}

int runAir(const AirOptions& options)
{
    std::printf("%s on four emulated boards (127.0.0.1-4), %d s measured\n",
                qPrintable(options.project), options.seconds);
    if (options.fedChannels > 0)
        std::printf("RDS groups fed on the data ports of channels 1-%d of 127.0.0.1 while "
                    "measured\n",
                    options.fedChannels);
    Boards boards;
    ProgramUnderTest program;
    UnreadPipe errors;
    if (options.unreadErrors) {
        if (!errors.open())
            return 1;
        program.setStandardErrorPath(errors.path());
    }
    QTemporaryDir pageReport;
    if (options.audioPage) {
        const QString preload = qEnvironmentVariable("LD_PRELOAD");
        program.setEnvironmentValue(
            QStringLiteral("LD_PRELOAD"),
            QStringLiteral(AUDIO_PAGE_LIBRARY) +
                (preload.isEmpty() ? QString() : QLatin1Char(' ') + preload));
        program.setEnvironmentValue(QStringLiteral("QUORVIN_BENCH_AUDIO_PAGE"),
                                    pageReport.filePath(QStringLiteral("files")));
    }
    TickProbe reference;
    reference.start();
    if (!boards.start() || !program.prepare(options.project, boards.stored()) || !program.start())
        return 1;
    AirPeriods periods;
    const std::optional<Tallies> settling = settle(boards, program, options);
    if (!settling)
        return 1;
    periods.settling = *settling;
    if (options.audioPage && !reportAudioPage(pageReport.filePath(QStringLiteral("files"))))
        return 1;
    reference.resetStats();
    if (options.unreadErrors) {
        const int written = errors.held();
        errors.fill();
        std::printf("standard error a pipe nobody reads: the program wrote %d bytes to it by the "
                    "end of settling; filled to %d bytes, so every write to it waits from now "
                    "on\n",
                    written, errors.held());
    }
    std::unique_ptr<RdsDataFeed> feed;
    if (options.fedChannels > 0) {
        feed = std::make_unique<RdsDataFeed>(program.rdsDataPort(), options.fedChannels);
        if (!feed->begin())
            return 1;
    }
    QElapsedTimer sinceSettled;
    sinceSettled.start();
    const qint64 pid = program.process().processId();
    SleepProfile profile;
    const std::optional<OnAir> air = measureOnAir(pid, program.controlPort(), options, profile);
    if (feed)
        feed->pause();
    const std::optional<Tallies> measured = boards.endPeriod();
    const FillTickStats::Snapshot referenceTicks = reference.snapshot();
    const double measuredSeconds = sinceSettled.elapsed() / 1000.0;
    const ProgramStop stop = stopProgram(program);
    runFor(kEmptyBufferMs);
    const std::optional<Tallies> stopping = boards.endPeriod();
    const std::vector<FedChannel> fed = feed ? feed->finish() : std::vector<FedChannel>();
    if (!air || !measured || !stopping)
        return 1;
    periods.measured = *measured;
    periods.stopping = *stopping;
    printBoards(periods, boards.stored(), measuredSeconds, referenceTicks);
    printFed(fed);
    printStop(stop, boards.eventsSince(stop.signalClock), boards.stored());
    printAir(pid, *air, options, profile);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_window stream [-r ROUNDS] [-w SECONDS] PROJECT SECONDS\n"
                         "       bench_window set [-n ROUNDS] [-r N] [-p N] PROJECT\n"
                         "       bench_window idle [-w SECONDS] PROJECT SECONDS\n"
                         "       bench_window air [-s SET_INTERVAL_MS] [-B LINES] [-w SECONDS] "
                         "[-L COUNT] [-D COUNT] [-E] [-P] [-A] PROJECT SECONDS\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rounds(QStringLiteral("r"), QStringLiteral("rounds or round trips"),
                                    QStringLiteral("N"));
    const QCommandLineOption pipelined(QStringLiteral("p"), QStringLiteral("pipelined lines"),
                                       QStringLiteral("N"));
    const QCommandLineOption warmUp(QStringLiteral("w"), QStringLiteral("warm-up seconds"),
                                    QStringLiteral("SECONDS"));
    const QCommandLineOption setRounds(QStringLiteral("n"), QStringLiteral("rounds of set"),
                                       QStringLiteral("ROUNDS"));
    const QCommandLineOption setInterval(QStringLiteral("s"), QStringLiteral("ms between SETs"),
                                         QStringLiteral("MS"));
    const QCommandLineOption loads(QStringLiteral("L"), QStringLiteral("LOADs on air"),
                                   QStringLiteral("COUNT"));
    // -p is taken: a count in set mode.
    const QCommandLineOption profile(QStringList{QStringLiteral("P"), QStringLiteral("perf")},
                                     QStringLiteral("where the board threads sleep"));
    const QCommandLineOption dataPorts(QStringLiteral("D"),
                                       QStringLiteral("channels fed on their RDS data ports"),
                                       QStringLiteral("COUNT"));
    const QCommandLineOption unreadErrors(QStringLiteral("E"),
                                          QStringLiteral("standard error a pipe nobody reads"));
    const QCommandLineOption burst(QStringLiteral("B"),
                                   QStringLiteral("SET lines in one write, over every channel"),
                                   QStringLiteral("LINES"));
    const QCommandLineOption audioPage(QStringLiteral("A"),
                                       QStringLiteral("the window shows its audio page"));
    parser.addOptions({rounds, pipelined, warmUp, setRounds, setInterval, loads, profile, dataPorts,
                       unreadErrors, burst, audioPage});
    if (!parser.parse(app.arguments()))
        return usage();
    const QStringList args = parser.positionalArguments();
    const QString mode = args.value(0);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    if (mode == QLatin1String("set") && args.size() == 2) {
        const int roundTrips =
            parser.isSet(rounds) ? std::max(1, parser.value(rounds).toInt()) : kDefaultRoundTrips;
        const int lines = parser.isSet(pipelined) ? std::max(1, parser.value(pipelined).toInt())
                                                  : kDefaultPipelined;
        const int setRoundCount =
            parser.isSet(setRounds) ? std::max(1, parser.value(setRounds).toInt()) : 1;
        return runSet(QFileInfo(args[1]).absoluteFilePath(), setRoundCount, roundTrips, lines);
    }
    if (mode == QLatin1String("air") && args.size() == 3) {
        AirOptions options;
        options.project = QFileInfo(args[1]).absoluteFilePath();
        options.seconds = std::max(1, args[2].toInt());
        if (parser.isSet(warmUp))
            options.settleSeconds = std::max(0, parser.value(warmUp).toInt());
        if (parser.isSet(setInterval))
            options.setIntervalMs = std::max(1, parser.value(setInterval).toInt());
        if (parser.isSet(loads))
            options.loads = std::max(0, parser.value(loads).toInt());
        options.profile = parser.isSet(profile);
        if (parser.isSet(dataPorts))
            options.fedChannels = std::clamp(parser.value(dataPorts).toInt(), 0, kSlotsPerBoard);
        options.unreadErrors = parser.isSet(unreadErrors);
        options.audioPage = parser.isSet(audioPage);
        if (parser.isSet(burst))
            options.burstLines = std::max(1, parser.value(burst).toInt());
        return runAir(options);
    }
    if ((mode != QLatin1String("stream") && mode != QLatin1String("idle")) || args.size() != 3)
        return usage();
    StreamOptions options;
    options.project = QFileInfo(args[1]).absoluteFilePath();
    options.seconds = std::max(1, args[2].toInt());
    if (parser.isSet(rounds))
        options.rounds = std::max(1, parser.value(rounds).toInt());
    if (parser.isSet(warmUp))
        options.warmUpSeconds = std::max(0, parser.value(warmUp).toInt());
    return mode == QLatin1String("stream") ? runStream(options) : runIdle(options);
}
