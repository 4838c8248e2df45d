// board_emulator [ADDRESS:]PORT ...: one emulated generator board per
// argument, on UDP PORT of ADDRESS (default 127.0.0.1), each reporting every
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
// counts at a moment of its choosing.
#include "BoardEmulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kReportMs = 5000;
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

void reportEvents(const BoardEmulator& board, const BoardEmulator::Datagram& datagram)
{
    if (datagram.type == BoardEmulator::SetLock)
        say(board, "lock");
    else if (datagram.type == BoardEmulator::Unlock)
        say(board, "unlock");
    else if (datagram.type == BoardEmulator::Command && !datagram.item(kOnAirTag).isEmpty())
        say(board, "on air " + QByteArray::number(int(quint8(datagram.item(kOnAirTag).at(0)))));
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

// A board and the spacing of what reaches it, as seen from this process: a
// late wake-up of the emulator lengthens it too.
struct EmulatedBoard
{
    std::unique_ptr<BoardEmulator> board;
    QElapsedTimer lastDatagram;
    qint64 longestGapNs = -1; // none since the last report

    void noteDatagram()
    {
        if (lastDatagram.isValid())
            longestGapNs = std::max(longestGapNs, lastDatagram.nsecsElapsed());
        lastDatagram.start();
    }
};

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

void report(std::vector<EmulatedBoard>& boards)
{
    for (EmulatedBoard& emulated : boards) {
        BoardEmulator* board = emulated.board.get();
        reportSlots(*board);
        reportGap(emulated);
        qint64 frames = 0;
        int rds = 0;
        for (int slot = 0; slot < BoardEmulator::kSlots; ++slot) {
            frames += board->slot(slot).pcmFrames;
            rds += board->slot(slot).rdsDatagrams;
        }
        std::printf("%s: %lld PCM frames, %d RDS datagrams, %d underruns, %d overflows\n",
                    place(*board).constData(), static_cast<long long>(frames), rds,
                    board->totalUnderruns(), board->totalOverflows());
        std::fflush(stdout);
        board->clearReceived();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList ports = app.arguments().mid(1);
    if (ports.isEmpty()) {
        std::fprintf(stderr, "usage: board_emulator [ADDRESS:]PORT [[ADDRESS:]PORT...]\n");
        return 2;
    }
    qSetMessagePattern(QStringLiteral("%{message}"));
    std::vector<EmulatedBoard> boards;
    for (const QString& text : ports) {
        auto board = std::make_unique<BoardEmulator>();
        board->setLogPcm(false);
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
        boards.push_back({std::move(board), {}, -1});
    }
    // Connected once the vector holds every board, so the references stay put.
    for (EmulatedBoard& emulated : boards) {
        EmulatedBoard* place = &emulated;
        QObject::connect(place->board.get(), &BoardEmulator::datagramReceived,
                         [place](const BoardEmulator::Datagram& datagram) {
                             place->noteDatagram();
                             reportEvents(*place->board, datagram);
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
