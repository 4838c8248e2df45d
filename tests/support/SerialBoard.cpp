/*
 * Emulates a register board behind a pseudo-terminal. open() makes the master and slave pair and
 * watches the master with a socket notifier. readMaster() cuts the bytes that arrive into lines,
 * records and signals each one, and hands it to answer(). answer() uses the mode, the answer limit
 * and the stop register to decide whether to reply and what to send. Replies go out through
 * send(). Register contents live in one map, which setRegister, loadExample and received writes
 * change and reply() formats.
 */
#include "SerialBoard.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A write line is "W", two hex digits of register and four of value; a shorter W line is not
// treated as a write.
constexpr int kRegisterWriteSize = 7; // "W05C0A8"

} // namespace

SerialBoard::SerialBoard(QObject* parent) : QObject(parent) {}

SerialBoard::~SerialBoard()
{
    // Deleted before the master is closed, because the notifier watches that descriptor.
    delete notifier;
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
}

bool SerialBoard::open()
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return false;
    const char* name = ::ptsname(master);
    if (!name)
        return false;
    slavePath = QString::fromLocal8Bit(name);
    slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0)
        return false;
    // Raw both ways: no echo of the program's lines, no CR LF rewriting.
    termios mode{};
    ::tcgetattr(slave, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SerialBoard::readMaster);
    return true;
}

void SerialBoard::loadExample()
{
    // Register n of the board gets entry n; loadExample leaves register FF as it was.
    const quint16 example[kRegisters] = {0x5152, 0x0019, 0x0012, 0x3456, 0x789A,
                                         0xC0A8, 0x010A, 0x04D2, 0x0032, 0xFFCE};
    for (int reg = 0; reg < kRegisters; ++reg)
        registers[reg] = example[reg];
}

QList<QByteArray> SerialBoard::linesOf(char command) const
{
    QList<QByteArray> found;
    // Matching is on the first character only, so "R00" and "Rxx" both count as reads.
    for (const QByteArray& line : lines) {
        if (line.startsWith(command))
            found.append(line);
    }
    return found;
}

void SerialBoard::readMaster()
{
    char buffer[256];
    ssize_t size = 0;
    // The master is non-blocking, so this loop drains what is there and ends when read returns -1
    // (nothing left) or 0.
    while ((size = ::read(master, buffer, sizeof buffer)) > 0)
        pending.append(buffer, size);
    int end = 0;
    // Only complete lines are handled; a partial line waits in pending for the next notification,
    // and trimmed() drops the CR of a CR LF.
    while ((end = int(pending.indexOf('\n'))) >= 0) {
        const QByteArray line = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        lines.append(line);
        emit lineReceived(line);
        answer(line);
    }
}

void SerialBoard::answer(const QByteArray& line)
{
    // answersLeft of -1 never reaches 0, so it answers without limit. The count drops before the
    // register is parsed, so a line with bad digits still uses up an answer.
    if (replies == Mode::Silent || line.size() < 3 || answersLeft == 0 || stopped)
        return;
    if (answersLeft > 0)
        --answersLeft;
    bool ok = false;
    // "R07" gives 7, and "W05C0A8" gives 5.
    const int reg = line.mid(1, 2).toInt(&ok, 16);
    if (!ok)
        return;
    if (line.startsWith('W') && line.size() >= kRegisterWriteSize) {
        // "W05C0A8" sets register 5 to 0xC0A8 and replies "C0A8" CR LF.
        registers[reg] = quint16(line.mid(3).toUInt(nullptr, 16));
        send(reply(reg));
        return;
    }
    if (!line.startsWith('R'))
        return;
    if (replies == Mode::Answering) {
        send(reply(reg));
        // With stopAfter(7), the reply to R07 is still sent, and every later line is then ignored.
        stopped = reg == lastAnswered;
        return;
    }
    // Burst mode: the first read of any register sends all ten replies in one write. Later reads
    // get nothing, but writes are still answered above.
    if (burstSent)
        return;
    burstSent = true;
    QByteArray all;
    for (int r = 0; r < kRegisters; ++r)
        all += reply(r);
    send(all);
}

QByteArray SerialBoard::reply(int reg) const
{
    // A value of 0x0019 gives "0019" CR LF; a register never set reads 0 and gives "0000".
    return QByteArray::number(registers.value(reg), 16).toUpper().rightJustified(4, '0') + "\r\n";
}

void SerialBoard::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Loops over partial writes; an error or a zero-byte write ends the loop, and the rest is
        // dropped.
        const ssize_t written = ::write(master, bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return;
        done += written;
    }
}
