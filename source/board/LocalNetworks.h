#pragma once

#include <QList>
#include <QNetworkAddressEntry>

#include <functional>

// The networks of the host's own interfaces, as the system lists them.
class LocalNetworks
{
public:
    using Lister = std::function<QList<QNetworkAddressEntry>()>;

    // Every address entry of every interface, in interface order.
    static QList<QNetworkAddressEntry> entries();
    // Whether ipv4 is the broadcast address of a local IPv4 network: the
    // one its interface names, or the highest address of a network wider
    // than /31, which the system takes as broadcast whether named or not
    // (a /31 has none, RFC 3021).
    static bool isBroadcast(quint32 ipv4);

    // The only way tests reach the list's inside.
    class TestSeam;
};

class LocalNetworks::TestSeam
{
public:
    // Tests cannot add interfaces to the host: a lister stands for them.
    // Empty returns to the system's list. For the whole process, set while
    // no board connects.
    static void setLister(const Lister& lister);
};
