/*
 * Lists the address entries of the host's interfaces, or those of a lister that tests install. An
 * IPv4 address counts as broadcast when an entry names it, or when it equals the entry's own
 * address with every host bit set.
 */
#include "board/LocalNetworks.h"

#include <QNetworkInterface>

#include <algorithm>

namespace {

// Networks of /31 and /32 have no broadcast address (RFC 3021).
constexpr int kWidestWithoutBroadcast = 31;

LocalNetworks::Lister& lister()
{
    // Empty until a test sets it; one for the whole process, with no lock.
    static LocalNetworks::Lister replaced;
    return replaced;
}

QList<QNetworkAddressEntry> systemEntries()
{
    QList<QNetworkAddressEntry> entries;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces)
        entries.append(interface.addressEntries());
    return entries;
}

bool namesBroadcast(const QNetworkAddressEntry& entry, quint32 ipv4)
{
    bool isIpv4 = false;
    const quint32 own = entry.ip().toIPv4Address(&isIpv4);
    if (!isIpv4)
        return false;
    bool named = false;
    if (entry.broadcast().toIPv4Address(&named) == ipv4 && named)
        return true;
    const int prefix = entry.prefixLength();
    // A prefix of 0 or below, and /31 or /32, give no computed broadcast.
    if (prefix < 1 || prefix >= kWidestWithoutBroadcast)
        return false;
    const quint32 hostBits = ~quint32(0) >> prefix;
    return (own | hostBits) == ipv4;
}

} // namespace

QList<QNetworkAddressEntry> LocalNetworks::entries()
{
    return lister() ? lister()() : systemEntries();
}

bool LocalNetworks::isBroadcast(quint32 ipv4)
{
    const QList<QNetworkAddressEntry> all = entries();
    return std::any_of(all.cbegin(), all.cend(), [ipv4](const QNetworkAddressEntry& entry) {
        return namesBroadcast(entry, ipv4);
    });
}

void LocalNetworks::TestSeam::setLister(const Lister& replacement)
{
    lister() = replacement;
}
