#include "remote/PeerAddress.h"

#include <QHostAddress>

QString PeerAddress::text(const QHostAddress& address)
{
    bool isIPv4 = false;
    // toIPv4Address also succeeds for IPv4-mapped IPv6, so both forms print dotted.
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}
