/*
 * Builds and reads the text lines of a board's register protocol: "R0" plus a register number
 * reads, and "W" plus a two-digit register and four uppercase hex digits writes. writeSequence
 * puts the address in registers 5 and 6, a nonzero port in 7 and the two PLL words in 8 and 9,
 * then ends with "WFF0000" when it wrote anything. PLL words hold 16-bit two's-complement counts
 * of about 2.0117 Hz each.
 */
#include "connect/BoardConfigLines.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The synthesizer's step: its 33.75 MHz reference over a 24-bit accumulator.
constexpr double kPllReferenceHz = 33750000.0;
constexpr double kPllSteps = 16777216.0;
constexpr quint32 kSignBit = 0x8000;
constexpr int kWordRange = 0x10000;
constexpr unsigned kHighestOctet = 255;
constexpr qsizetype kOctetDigits = 3;

QByteArray registerWrite(int reg, quint32 word)
{
    // Register 5 with word 0xC0A8 gives "W05C0A8".
    return QStringLiteral("W%1%2")
        .arg(reg, 2, 10, QLatin1Char('0'))
        .arg(word, 4, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

// The four octets of a dotted address, or an empty list when the text is
// not one: an octet above 255 would spill into its neighbour's byte.
QList<unsigned> octets(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return {};
    QList<unsigned> numbers;
    for (const QString& part : parts) {
        // Plain digits only: the number reader would also take blanks and signs.
        if (part.isEmpty() || part.size() > kOctetDigits ||
            !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); }))
            return {};
        bool ok = false;
        const unsigned number = part.toUInt(&ok);
        if (!ok || number > kHighestOctet)
            return {};
        numbers.append(number);
    }
    return numbers;
}

} // namespace

QByteArray BoardConfigLines::read(int reg)
{
    // Register 5 gives "R05", register 12 gives "R012".
    return "R0" + QByteArray::number(reg);
}

bool BoardConfigLines::knownIdentity(const QByteArray& reply)
{
    return reply == "5152" || reply == "7152" || reply == "5634";
}

quint32 BoardConfigLines::word(const QByteArray& reply)
{
    bool ok = false;
    const quint32 value = reply.toUInt(&ok, 16);
    // An unreadable reply yields 0, the same as a real zero word.
    return ok ? value : 0;
}

QString BoardConfigLines::pllWord(int hz)
{
    const auto steps = qint64(std::round(double(hz) * kPllSteps / kPllReferenceHz));
    // Only the low 16 bits are kept, so negative offsets wrap: 1000 Hz gives 497 steps, "01F1",
    // and -1000 Hz gives "FE0F".
    const auto bits = quint32(steps) & (kWordRange - 1);
    return QStringLiteral("%1").arg(bits, 4, 16, QLatin1Char('0')).toUpper();
}

int BoardConfigLines::pllOffset(quint32 word)
{
    qint64 steps = word;
    if (word >= kSignBit)
        steps -= kWordRange;
    // Words from 0x8000 up are negative, and the result is truncated toward zero: "FE0F" is -497
    // steps and reads back as -999 Hz.
    return int(double(steps) * kPllReferenceHz / kPllSteps);
}

QString BoardConfigLines::hostText(const QByteArray& hexDigits)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(hexDigits.mid(2 * i, 2).toUInt(nullptr, 16)));
    return parts.join(QLatin1Char('.'));
}

std::optional<quint32> BoardConfigLines::ipv4(const QString& host)
{
    const QList<unsigned> address = octets(host);
    if (address.isEmpty())
        return std::nullopt;
    return quint32(address[0] << 24 | address[1] << 16 | address[2] << 8 | address[3]);
}

QString BoardConfigLines::macText(const QByteArray& hexDigits)
{
    QString text = QString::fromLatin1(hexDigits);
    // Colons go in from the back so earlier positions stay put, so "0011223344AA" becomes
    // "00:11:22:33:44:AA"; positions past a shorter text are skipped.
    for (int position : {10, 8, 6, 4, 2}) {
        if (position < text.size())
            text.insert(position, QLatin1Char(':'));
    }
    return text;
}

QList<QByteArray> BoardConfigLines::writeSequence(const QString& host, std::optional<int> port,
                                                  std::optional<int> pll1, std::optional<int> pll2)
{
    QList<QByteArray> lines;
    const QList<unsigned> address = octets(host);
    if (!address.isEmpty()) {
        lines.append(registerWrite(5, address[0] * 256 + address[1]));
        lines.append(registerWrite(6, address[2] * 256 + address[3]));
    }
    if (port && *port != 0)
        lines.append(registerWrite(7, quint32(*port)));
    if (pll1)
        lines.append("W08" + pllWord(*pll1).toLatin1());
    if (pll2)
        lines.append("W09" + pllWord(*pll2).toLatin1());
    if (!lines.isEmpty())
        lines.append("WFF0000");
    return lines;
}
