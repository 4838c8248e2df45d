// board_emulator [-d PERCENT] [ADDRESS:]PORT ...: one emulated generator
// board per argument, on UDP PORT of ADDRESS (default 127.0.0.1), each reporting every
// five seconds (and when it is stopped with SIGINT or SIGTERM, for the part
// since) what it received, how often a channel ran dry and how often PCM came
// that did not fit its buffer. Port 0 takes a free port. The program tells
// boards apart by their IPv4 address, so several boards on one machine need
// one loopback address each: 127.0.0.1:0 127.0.0.2:0 ... (on Linux every
// address of 127.0.0.0/8 is loopback). Each board prints its place ("port P"
// on 127.0.0.1, "ADDRESS port P" elsewhere) and at once every lock, unlock
// and on-air change it receives, so a run of the program against it can be
// followed (and tested) from its output. Each report also names the slots
// (1-24, the board's programmes) that ran dry or overflowed, and the longest
// time between two datagrams the board received. SIGUSR1 asks for a report
// at once, followed by the line "reported", so a benchmark can split its
// counts at a moment of its choosing. A report also names the slots that
// were sent PCM datagrams of nothing but zero samples, with their frames: a
// slot whose decoder has nothing ready is sent silence in place of its song,
// which keeps its buffer from running dry, so only this shows it. With
// QUORVIN_EMULATOR_TRACE set (to any
// value) each board also prints every slot running dry the moment it sees it,
// with the milliseconds since it was locked, since that slot's first and last
// PCM datagram, and what that slot had received, so a benchmark can tell which
// slots ran dry when and whether their datagrams or all of them stopped;
// and every status request that waited over kLateRequestMs in its socket
// before this process read and answered it: a board counts what it sent
// since a request as held until the reply comes, so a late reply of the
// emulator's (a process held off its CPU) holds the board's PCM back.
// With QUORVIN_EMULATOR_CLOCK set (to any value) each lock, unlock and on-air
// line ends in " (clock S s)", the moment the emulator read the datagram, on
// CLOCK_MONOTONIC, so a benchmark can tell how long after a signal of its own
// a board saw its carrier go off and its lock given back; the benchmark reads
// the lines later than they happen. Each board then also says when the first
// RDS datagram and the first PCM datagram that is not all silence reached it
// ("first RDS slot N", "first sound slot N"), so a benchmark can tell how
// soon after a start it went on air: a programme with nothing to play yet is
// sent silence.
// With -d each board loses PERCENT (0-100) % of its status replies, drawn
// at random, as a network that drops datagrams would, and its reports count
// them ("N status replies lost"): a board thread must neither overfill nor
// starve a board whose replies do not come.
// It runs with real-time scheduling one step below the board threads where
// the system allows it and QUORVIN_NO_REALTIME is not set (see
// runAsBoardsDo()).
#include "BoardEmulator.h"
#include "board/ThreadScheduling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

constexpr int kReportMs = 5000;
constexpr double kLateRequestMs = 10.0;
constexpr quint16 kOnAirTag = 0x0001;

// "port P" on 127.0.0.1, as before addresses could be chosen; else
// "ADDRESS port P".
QByteArray place(const BoardEmulator& board)
{
    QByteArray text = "port " + QByteArray::number(board.port());
    if (board.address() != QHostAddress(QHostAddress::LocalHost))
        text.prepend(board.address().toString().toLatin1() + ' ');
    return text;
}

void say(const BoardEmulator& board, const char* what)
{
    std::printf("%s: %s\n", place(board).constData(), what);
    std::fflush(stdout);
}

// CLOCK_MONOTONIC, the clock perf (-k CLOCK_MONOTONIC) and Qt's "%{time boot}"
// use, so a trace lines up with their records.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

const bool clocked = qEnvironmentVariableIsSet("QUORVIN_EMULATOR_CLOCK");

// An event line, with the moment it happened when asked for.
void sayEvent(const BoardEmulator& board, const QByteArray& what)
{
    if (!clocked) {
        say(board, what);
        return;
    }
    std::printf("%s: %s (clock %.6f s)\n", place(board).constData(), what.constData(),
                monotonicSeconds());
    std::fflush(stdout);
}

void reportEvents(const BoardEmulator& board, const BoardEmulator::Datagram& datagram)
{
    if (datagram.type == BoardEmulator::SetLock)
        sayEvent(board, "lock");
    else if (datagram.type == BoardEmulator::Unlock)
        sayEvent(board, "unlock");
    else if (datagram.type == BoardEmulator::Command && !datagram.item(kOnAirTag).isEmpty())
        sayEvent(board,
                 "on air " + QByteArray::number(int(quint8(datagram.item(kOnAirTag).at(0)))));
}

// "[ADDRESS:]PORT"; false when it is neither.
bool parsePlace(const QString& text, QHostAddress& address, quint16& port)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    address = QHostAddress(QHostAddress::LocalHost);
    if (colon >= 0 && !address.setAddress(text.left(colon)))
        return false;
    bool number = false;
    const uint value = text.mid(colon + 1).toUInt(&number);
    port = quint16(value);
    return number && value <= 65535;
}

constexpr int kSignalCheckMs = 100;

// A board answers in hardware, at once, whatever the host is busy with. One
// ordinary thread standing in for four boards is not: while the decode
// threads fill their first buffers, or builds run beside it, it waits for a
// core for 100-400 ms, although it is runnable. Its status replies are then
// that late, the engine counts what it sent since the last reply as held and
// holds the next PCM back, and the slots run dry by the datagrams' arrival
// stamps: dry slots of the emulator, not of the engine. Real-time one step
// below the board threads, it never holds them up and waits for no ordinary
// thread. Before any thread is made, so all of them run so.
void runAsBoardsDo()
{
    const QByteArray off = qgetenv(ThreadScheduling::kSwitch);
    if (!off.isEmpty() && off != "0")
        return;
    sched_param param{};
    param.sched_priority = ThreadScheduling::kRealtimePriority - 1;
    if (const int error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param))
        std::fprintf(stderr,
                     "board_emulator: no real-time scheduling (%s); while it waits for a "
                     "core, slots may run dry that the engine fed\n",
                     std::strerror(error));
}

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t reportRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

void requestReport(int)
{
    reportRequested = 1;
}

const bool traced = qEnvironmentVariableIsSet("QUORVIN_EMULATOR_TRACE");

// Milliseconds of one steady clock for the whole process.
double nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed() / 1e6;
}

// What a traced board remembers of one slot's PCM.
struct SlotTrace
{
    double firstMs = -1.0;
    double lastMs = -1.0;
    int datagrams = 0;
    qint64 frames = 0;
    int underruns = 0; // as last seen in the board's counts
};

// A board and the spacing of what reaches it, as seen from this process: a
// late wake-up of the emulator lengthens it too.
struct EmulatedBoard
{
    std::unique_ptr<BoardEmulator> board;
    QElapsedTimer lastDatagram;
    qint64 longestGapNs = -1; // none since the last report
    double lockedMs = -1.0;
    double lastAnyMs = -1.0;
    std::array<SlotTrace, BoardEmulator::kSlots> slotTraces{};
    int underrunsSeen = 0;
    std::array<qint64, BoardEmulator::kSlots> silentFrames{}; // since the last report
    bool rdsSeen = false;
    bool soundSeen = false;

    void noteDatagram()
    {
        if (lastDatagram.isValid())
            longestGapNs = std::max(longestGapNs, lastDatagram.nsecsElapsed());
        lastDatagram.start();
    }

    void noteSilence(const BoardEmulator::Datagram& datagram)
    {
        if (datagram.type != BoardEmulator::PcmStream || datagram.slot < 0 ||
            datagram.slot >= BoardEmulator::kSlots)
            return;
        if (std::all_of(datagram.payload.begin(), datagram.payload.end(),
                        [](char byte) { return byte == 0; }))
            silentFrames[size_t(datagram.slot)] += datagram.count;
    }

    void trace(const BoardEmulator::Datagram& datagram);
};

// Called after the board counted the datagram, so a slot that ran dry
// before it arrived shows in the board's counts now.
void EmulatedBoard::trace(const BoardEmulator::Datagram& datagram)
{
    const double now = nowMs();
    if (datagram.type == BoardEmulator::SetLock && lockedMs < 0)
        lockedMs = now;
    if (datagram.type == BoardEmulator::StatusRequest && lockedMs >= 0 &&
        datagram.waitedNs > kLateRequestMs * 1e6) {
        std::printf("%s: status request at %.1f ms after the lock answered %.1f ms after it "
                    "arrived (clock %.3f s)\n",
                    place(*board).constData(), now - lockedMs, datagram.waitedNs / 1e6,
                    monotonicSeconds());
    }
    if (board->totalUnderruns() != underrunsSeen) {
        underrunsSeen = board->totalUnderruns();
        for (int slot = 0; slot < BoardEmulator::kSlots; ++slot) {
            SlotTrace& seen = slotTraces[size_t(slot)];
            const int count = board->slot(slot).underruns;
            if (count == seen.underruns)
                continue;
            seen.underruns = count;
            std::printf("%s: dry slot %d at %.1f ms after the lock: fed from %.1f ms, last "
                        "PCM %.1f ms ago, %d datagrams, %lld frames, last datagram of any "
                        "slot %.1f ms before this one (clock %.3f s)\n",
                        place(*board).constData(), slot + 1, now - lockedMs,
                        seen.firstMs - lockedMs, now - seen.lastMs, seen.datagrams,
                        static_cast<long long>(seen.frames), now - lastAnyMs, monotonicSeconds());
        }
        std::fflush(stdout);
    }
    if (datagram.type == BoardEmulator::PcmStream && datagram.slot >= 0 &&
        datagram.slot < BoardEmulator::kSlots) {
        SlotTrace& seen = slotTraces[size_t(datagram.slot)];
        if (seen.firstMs < 0)
            seen.firstMs = now;
        seen.lastMs = now;
        ++seen.datagrams;
        seen.frames += datagram.count;
    }
    lastAnyMs = now;
}

// " 3=2 17=1": the slots (numbered from 1) whose count is not zero.
QByteArray bySlot(BoardEmulator& board, int BoardEmulator::SlotState::*count)
{
    QByteArray text;
    for (int slot = 0; slot < BoardEmulator::kSlots; ++slot) {
        if (const int n = board.slot(slot).*count)
            text += ' ' + QByteArray::number(slot + 1) + '=' + QByteArray::number(n);
    }
    return text;
}

void reportSlots(BoardEmulator& board)
{
    const QByteArray underruns = bySlot(board, &BoardEmulator::SlotState::underruns);
    if (!underruns.isEmpty())
        say(board, "underruns by slot" + underruns);
    const QByteArray overflows = bySlot(board, &BoardEmulator::SlotState::pcmOverflows);
    if (!overflows.isEmpty())
        say(board, "overflows by slot" + overflows);
    const QByteArray rdsOverflows = bySlot(board, &BoardEmulator::SlotState::rdsOverflows);
    if (!rdsOverflows.isEmpty())
        say(board, "RDS overflows by slot" + rdsOverflows);
}

void reportGap(EmulatedBoard& emulated)
{
    if (emulated.longestGapNs < 0)
        return;
    say(*emulated.board, "longest gap " + QByteArray::number(emulated.longestGapNs / 1000) + " us");
    emulated.longestGapNs = -1;
}

// " 3=1280 17=128": the frames of silence per slot (numbered from 1).
void reportSilence(EmulatedBoard& emulated)
{
    QByteArray text;
    for (int slot = 0; slot < BoardEmulator::kSlots; ++slot) {
        if (const qint64 frames = emulated.silentFrames[size_t(slot)])
            text += ' ' + QByteArray::number(slot + 1) + '=' + QByteArray::number(frames);
    }
    if (!text.isEmpty())
        say(*emulated.board, "silent frames by slot" + text);
    emulated.silentFrames.fill(0);
}

void report(std::vector<EmulatedBoard>& boards)
{
    for (EmulatedBoard& emulated : boards) {
        BoardEmulator* board = emulated.board.get();
        reportSlots(*board);
        reportGap(emulated);
        reportSilence(emulated);
        qint64 frames = 0;
        int rds = 0;
        for (int slot = 0; slot < BoardEmulator::kSlots; ++slot) {
            frames += board->slot(slot).pcmFrames;
            rds += board->slot(slot).rdsDatagrams;
        }
        std::printf("%s: %lld PCM frames, %d RDS datagrams, %d underruns, %d overflows\n",
                    place(*board).constData(), static_cast<long long>(frames), rds,
                    board->totalUnderruns(), board->totalOverflows());
        if (board->lostStatusReplies() > 0)
            say(*board, QByteArray::number(board->lostStatusReplies()) + " status replies lost");
        std::fflush(stdout);
        board->clearReceived();
        emulated.underrunsSeen = 0;
        for (SlotTrace& seen : emulated.slotTraces)
            seen.underruns = 0;
    }
}

// The first RDS datagram and the first PCM datagram with sound of the
// board's life, clocked only.
void reportFirstStreams(EmulatedBoard& emulated, const BoardEmulator::Datagram& datagram)
{
    if (!clocked)
        return;
    const QByteArray slot = QByteArray::number(datagram.slot + 1);
    if (datagram.type == BoardEmulator::RdsStream && !std::exchange(emulated.rdsSeen, true)) {
        sayEvent(*emulated.board, "first RDS slot " + slot);
        return;
    }
    const bool sound = datagram.type == BoardEmulator::PcmStream &&
                       std::any_of(datagram.payload.begin(), datagram.payload.end(),
                                   [](char byte) { return byte != 0; });
    if (sound && !std::exchange(emulated.soundSeen, true))
        sayEvent(*emulated.board, "first sound slot " + slot);
}

} // namespace

int main(int argc, char* argv[])
{
    runAsBoardsDo();
    QCoreApplication app(argc, argv);
    QStringList ports = app.arguments().mid(1);
    int lossPercent = 0;
    if (ports.size() >= 2 && ports.first() == QLatin1String("-d")) {
        bool number = false;
        lossPercent = ports.at(1).toInt(&number);
        if (!number || lossPercent < 0 || lossPercent > 100)
            lossPercent = -1;
        ports = ports.mid(2);
    }
    if (ports.isEmpty() || lossPercent < 0) {
        std::fprintf(stderr,
                     "usage: board_emulator [-d PERCENT] [ADDRESS:]PORT [[ADDRESS:]PORT...]\n"
                     "  -d PERCENT  lose PERCENT (0-100) %% of the status replies, at random\n");
        return 2;
    }
    qSetMessagePattern(QStringLiteral("%{message}"));
    std::vector<EmulatedBoard> boards;
    for (const QString& text : ports) {
        auto board = std::make_unique<BoardEmulator>();
        board->setLogPcm(false);
        board->setStatusReplyLoss(lossPercent);
        QHostAddress address;
        quint16 port = 0;
        if (!parsePlace(text, address, port)) {
            std::fprintf(stderr, "not an [ADDRESS:]PORT: %s\n", qPrintable(text));
            return 2;
        }
        if (!board->start(address, port)) {
            std::fprintf(stderr, "cannot bind %s\n", qPrintable(text));
            return 1;
        }
        say(*board, "listening");
        boards.push_back({std::move(board), {}, -1, -1.0, -1.0, {}, 0, {}});
    }
    // Connected once the vector holds every board, so the references stay put.
    for (EmulatedBoard& emulated : boards) {
        EmulatedBoard* place = &emulated;
        QObject::connect(place->board.get(), &BoardEmulator::datagramReceived,
                         [place](const BoardEmulator::Datagram& datagram) {
                             place->noteDatagram();
                             place->noteSilence(datagram);
                             if (traced)
                                 place->trace(datagram);
                             reportEvents(*place->board, datagram);
                             reportFirstStreams(*place, datagram);
                         });
    }
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, [&] { report(boards); });
    reports.start(kReportMs);
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGUSR1, requestReport);
    QTimer signalCheck;
    QObject::connect(&signalCheck, &QTimer::timeout, [&] {
        if (reportRequested) {
            reportRequested = 0;
            report(boards);
            std::printf("reported\n");
            std::fflush(stdout);
        }
        if (!stopRequested)
            return;
        report(boards);
        QCoreApplication::quit();
    });
    signalCheck.start(kSignalCheckMs);
    return app.exec();
}
