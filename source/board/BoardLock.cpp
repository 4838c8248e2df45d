/*
 * Converts a board lock between the fixed-size Reply that the board thread reads and the Qt-backed
 * BoardLock that the window keeps. It also builds the local owner name as user@computer.
 */
#include "board/BoardLock.h"

#include <QSysInfo>

#include <algorithm>

BoardLock::BoardLock(const Reply& reply)
    : holderIpv4(reply.holderIpv4), holderPort(reply.holderPort),
      holderIdentity(reply.holderIdentity.data(), kIdentitySize),
      clients(reply.clients.cbegin(), reply.clients.cbegin() + reply.clientCount)
{
}

BoardLock::Reply BoardLock::reply() const
{
    Reply reply;
    reply.holderIpv4 = holderIpv4;
    reply.holderPort = holderPort;
    // An identity shorter than kIdentitySize leaves the tail zero, since Reply zero-fills it; a
    // longer one is cut.
    std::copy_n(holderIdentity.cbegin(), std::min<qsizetype>(holderIdentity.size(), kIdentitySize),
                reply.holderIdentity.begin());
    // Capped at kClients: a list of 6 clients keeps its first 4.
    reply.clientCount = int(std::min<qsizetype>(clients.size(), kClients));
    std::copy_n(clients.cbegin(), reply.clientCount, reply.clients.begin());
    return reply;
}

QString BoardLock::ownerName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    QString computer = qEnvironmentVariable("COMPUTERNAME");
    if (computer.isEmpty())
        computer = QSysInfo::machineHostName();
    return user + QLatin1Char('@') + computer;
}
