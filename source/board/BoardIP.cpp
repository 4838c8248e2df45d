/*
 * Turns a board's address into display, log and stored text, reads the stored text back, and
 * decides whether an IPv4 address can name one board. fromText parses each blank-separated piece
 * with unsignedDecimal, which accepts digits only, and narrows it with fieldOf, which gives 0 for
 * a value too wide for its field, so malformed text yields zero fields rather than an error.
 */
#include "board/BoardIP.h"

#include "board/LocalNetworks.h"

#include <QHostAddress>

#include <limits>

QString BoardIP::toString() const
{
    return QStringLiteral("%1 : %2").arg(QHostAddress(ipv4).toString()).arg(port);
}

QString BoardIP::macText() const
{
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                             mac[4], mac[5]);
}

namespace {

constexpr quint64 kMacMask = (quint64(1) << 48) - 1;
constexpr quint32 kNoAddress = 0x00000000;
constexpr quint32 kMulticastBlock = 0xE0000000; // 224.0.0.0/4
constexpr quint32 kReservedBlock = 0xF0000000;  // 240.0.0.0/4
constexpr quint32 kBlockMask = 0xF0000000;

// Empty pieces, signs, blanks and numbers beyond 64 bits all read as 0.
quint64 unsignedDecimal(QStringView piece)
{
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const quint64 number = piece.toULongLong(&ok, 10);
    return ok ? number : 0;
}

template <typename Field> Field fieldOf(quint64 number)
{
    // For a port, 70000 exceeds 65535 and reads as 0 rather than wrapping to 4464.
    return number > std::numeric_limits<Field>::max() ? 0 : Field(number);
}

} // namespace

bool BoardIP::namesOneBoard(quint32 ipv4)
{
    const quint32 block = ipv4 & kBlockMask;
    return ipv4 != kNoAddress && block != kMulticastBlock && block != kReservedBlock &&
           !LocalNetworks::isBroadcast(ipv4);
}

QString BoardIP::toText() const
{
    return QStringLiteral("%1 %2 %3").arg(boxNumber()).arg(ipv4).arg(port);
}

BoardIP BoardIP::fromText(const QString& text, BoardIP start)
{
    const QList<QStringView> pieces = QStringView(text).split(QLatin1Char(' '));
    if (pieces.size() > 0) {
        // toText stores only the box number, so reading it back fills just mac[4] and mac[5]: 4660
        // is 0x1234, giving 00:00:00:00:12:34.
        const quint64 mac = unsignedDecimal(pieces[0]) & kMacMask;
        for (int i = 0; i < 6; ++i)
            start.mac[i] = quint8(mac >> (8 * (5 - i)));
    }
    if (pieces.size() > 1)
        start.ipv4 = fieldOf<quint32>(unsignedDecimal(pieces[1]));
    if (pieces.size() > 2)
        start.port = fieldOf<quint16>(unsignedDecimal(pieces[2]));
    return start;
}

QDebug operator<<(QDebug debug, const BoardIP& address)
{
    // Restores the stream's quoting and spacing on return, so noquote and nospace hold for this
    // address only.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << address.macText() << ' ' << QHostAddress(address.ipv4).toString()
                              << ' ' << address.port;
    return debug;
}
