#pragma once

#include <QString>

class QHostAddress;

// How the servers name a client in their log and to the window.
class PeerAddress
{
public:
    // A client on a dual-stack listener arrives as ::ffff:a.b.c.d; the
    // operator knows it as a.b.c.d. Other addresses read as they are.
    static QString text(const QHostAddress& address);
};
