#pragma once

// Whether a server of this process has read what a client sent it: a test
// that sends a line in parts lets the server read each part on its own,
// however slowly the machine serves it.

#include <QObject>
#include <QTcpSocket>

#include <linux/sockios.h>
#include <sys/ioctl.h>

// The server's end of client's connection, among server's children; null
// when it has none (yet, or any more).
inline QTcpSocket* servedEnd(const QObject& server, const QTcpSocket& client)
{
    const QList<QTcpSocket*> ends = server.findChildren<QTcpSocket*>();
    for (QTcpSocket* end : ends) {
        if (end->localPort() == client.peerPort() && end->peerPort() == client.localPort())
            return end;
    }
    return nullptr;
}

// Whether all client wrote has left it, reached the server's end (the
// kernel acknowledged every byte) and been read off that end: nothing waits
// in the kernel's receive buffer nor in the socket object there.
inline bool readByServer(const QObject& server, const QTcpSocket& client)
{
    const QTcpSocket* served = servedEnd(server, client);
    if (!served || client.bytesToWrite() > 0)
        return false;
    int unacknowledged = 0;
    int unread = 0;
    if (::ioctl(int(client.socketDescriptor()), SIOCOUTQ, &unacknowledged) != 0 ||
        ::ioctl(int(served->socketDescriptor()), SIOCINQ, &unread) != 0)
        return false;
    return unacknowledged == 0 && unread == 0 && served->bytesAvailable() == 0;
}
