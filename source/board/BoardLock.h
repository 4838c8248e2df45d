#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

#include <array>

// The lock of a board as its lock-state reply tells it: who holds it and
// which clients the board has seen lately.
struct BoardLock
{
    struct Client
    {
        quint32 ipv4 = 0;
        quint16 port = 0;
        quint16 lastSeen = 0; // tenths of a second ago
    };

    static constexpr int kIdentitySize = 16; // random byte + 15 name bytes
    static constexpr int kNameSize = kIdentitySize - 1;
    static constexpr int kClients = 4;
    using Identity = std::array<char, kIdentitySize>;

    // The reply as the board thread reads it, polled every few seconds while
    // it streams: of fixed size, so reading it takes no storage.
    struct Reply
    {
        quint32 holderIpv4 = 0;
        quint16 holderPort = 0;
        Identity holderIdentity{};
        std::array<Client, kClients> clients{};
        int clientCount = 0; // only when the reply carries them

        // The same identity at the same host and port. Who else the board
        // saw lately does not matter.
        bool sameHolder(const Reply& other) const
        {
            return holderIpv4 == other.holderIpv4 && holderPort == other.holderPort &&
                   holderIdentity == other.holderIdentity;
        }
    };

    BoardLock() = default;
    explicit BoardLock(const Reply& reply);
    Reply reply() const;

    quint32 holderIpv4 = 0;
    quint16 holderPort = 0;
    QByteArray holderIdentity; // kIdentitySize bytes
    QList<Client> clients;     // only when the reply carries them

    bool sameHolder(const BoardLock& other) const { return reply().sameHolder(other.reply()); }

    // "user@computer" as the lock carries it. The computer name is
    // COMPUTERNAME where it is set, else the host name.
    static QString ownerName();
};

Q_DECLARE_METATYPE(BoardLock)
