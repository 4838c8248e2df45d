/*
 * Finds boards over UDP and sends them network settings. The socket is bound once at construction
 * and feeds every reply to readPending(), which reads a two-byte type and either signals a config
 * acknowledgement or hands the payload to onAnswer(), which emits found(). discover() sends one
 * round at once and then lets the timer repeat sendDiscover() until halt(). Every send goes to
 * targets(): the addresses set with setBroadcastAddresses() if any were set, otherwise the
 * broadcast addresses of the local interfaces, read again on each call.
 */
#include "board/FMDiscover.h"

#include "board/BoardLogging.h"
#include "board/LocalNetworks.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

FMDiscover::FMDiscover(QObject* parent)
    : FMDiscover(DiscoverDatagram::kPort, DiscoverDatagram::kPort, parent)
{
}

FMDiscover::FMDiscover(quint16 bindPort, quint16 targetPort, QObject* parent)
    : QObject(parent), socket(new QUdpSocket(this)), timer(new QTimer(this)), port(targetPort)
{
    // A failed bind is only logged and construction goes on. ShareAddress with ReuseAddressHint
    // lets other sockets bind the same port.
    if (!socket->bind(QHostAddress::AnyIPv4, bindPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        qCWarning(lcBoard) << "Dis: bind failed:" << socket->errorString();
    timer->setInterval(kDiscoverIntervalMs);
    connect(socket, &QUdpSocket::readyRead, this, &FMDiscover::readPending);
    // Only discover() starts the timer, so nothing is sent until it is called.
    connect(timer, &QTimer::timeout, this, &FMDiscover::sendDiscover);
}

FMDiscover::~FMDiscover()
{
    qCDebug(lcBoard, "~Discover");
    socket->close();
}

QList<QHostAddress> FMDiscover::broadcastAddresses()
{
    return broadcastAddresses(LocalNetworks::entries());
}

QList<QHostAddress> FMDiscover::broadcastAddresses(const QList<QNetworkAddressEntry>& entries)
{
    QList<QHostAddress> addresses;
    for (const QNetworkAddressEntry& entry : entries) {
        const QHostAddress broadcast = entry.broadcast();
        if (broadcast.isNull() || broadcast.isLoopback() || addresses.contains(broadcast))
            continue;
        addresses.append(broadcast);
    }
    return addresses;
}

// Link-local broadcasts are dropped for discovery only; sendConfig() uses targets() unfiltered.
QList<QHostAddress> FMDiscover::discoverTargets(const QList<QHostAddress>& broadcasts)
{
    QList<QHostAddress> targets;
    for (const QHostAddress& address : broadcasts) {
        if (!address.isLinkLocal())
            targets.append(address);
    }
    return targets;
}

void FMDiscover::setBroadcastAddresses(const QList<QHostAddress>& addresses)
{
    // Once set, this list replaces the interface scan, even when it is empty, in which case
    // nothing is sent.
    injected = addresses;
}

QList<QHostAddress> FMDiscover::targets() const
{
    return injected ? *injected : broadcastAddresses();
}

bool FMDiscover::isDiscovering() const
{
    return timer->isActive();
}

void FMDiscover::discover()
{
    // A second call while discovering neither sends an extra round nor restarts the interval.
    if (timer->isActive())
        return;
    // The first round goes out now because the timer's first timeout comes only after a whole
    // interval.
    sendDiscover();
    timer->start();
}

void FMDiscover::halt()
{
    timer->stop();
}

void FMDiscover::sendDiscover()
{
    const QList<QHostAddress> addresses = discoverTargets(targets());
    for (const QHostAddress& address : addresses) {
        const QByteArray datagram = DiscoverDatagram::discover(address.toIPv4Address());
        // A short or failed write is logged, and the loop still tries the remaining addresses.
        if (socket->writeDatagram(datagram, address, port) != datagram.size())
            qCWarning(lcBoard) << "Dis: cant broadcast to" << address << socket->errorString();
    }
}

void FMDiscover::sendConfig(const std::array<quint8, 6>& mac, quint32 ipv4, quint16 newPort)
{
    // A board given such an address would be out of reach for good.
    if (!BoardIP::namesOneBoard(ipv4)) {
        qCWarning(lcBoard) << "Dis: no board's address, config not sent" << QHostAddress(ipv4);
        return;
    }
    // The datagram is built once and the same bytes go to every target.
    const QByteArray datagram = DiscoverDatagram::config(mac, ipv4, newPort);
    const QList<QHostAddress> addresses = targets();
    for (const QHostAddress& address : addresses) {
        if (socket->writeDatagram(datagram, address, port) != datagram.size())
            qCWarning(lcBoard) << "Dis: cant config" << address << socket->errorString();
    }
}

void FMDiscover::readPending()
{
    constexpr int kTypeSize = 2;
    // All pending datagrams are drained in one call, not just one per readyRead.
    while (socket->hasPendingDatagrams()) {
        const QByteArray datagram = socket->receiveDatagram().data();
        // Datagrams too short to hold the type are dropped without a log.
        if (datagram.size() < kTypeSize)
            continue;
        // The type is big-endian. Types other than the two handled below are ignored.
        const quint16 type = qFromBigEndian<quint16>(datagram.constData());
        const QByteArray payload = datagram.mid(kTypeSize);
        if (type == DiscoverDatagram::kConfigAck) {
            qCInfo(lcBoard, "Dis: got network config ack size %i", int(payload.size()));
            emit configAcknowledged();
        } else if (type == DiscoverDatagram::kAnswer) {
            onAnswer(payload);
        }
    }
}

void FMDiscover::onAnswer(const QByteArray& payload)
{
    // An empty optional means the payload could not be read. It is logged with its size and
    // nothing is emitted.
    const std::optional<BoardIP> address = DiscoverDatagram::readAnswer(payload);
    if (!address) {
        qCInfo(lcBoard, "Dis: recv discover response with invalid size %i", int(payload.size()));
        return;
    }
    emit found(*address);
    qCInfo(lcBoard) << "Dis: found" << *address;
}
