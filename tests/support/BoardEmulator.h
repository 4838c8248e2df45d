#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>

class QUdpSocket;

// A generator board on 127.0.0.1 for tests, written from the datagram
// descriptions alone. It answers info, lock, status, discovery and network
// configuration requests, acknowledges commands (switchable), lets its
// buffer fills drain at the rates its channels were set to, counts what ran
// dry or did not fit, and records every datagram it receives, decoded, for
// the tests to assert on.
class BoardEmulator : public QObject
{
    Q_OBJECT
public:
    // Datagram types as the board knows them.
    enum Type : quint16
    {
        InfoRequest = 0x0000,
        InfoReply = 0x0001,
        Command = 0x0010,
        Ack = 0x0011,
        StatusRequest = 0x0020,
        StatusReply = 0x0021,
        PcmStream = 0x0030,
        RdsStream = 0x0031,
        Discover = 0x0050,
        DiscoverAnswer = 0x0051,
        NetConfig = 0x0052,
        NetConfigAck = 0x0053,
        LockQuery = 0x0060,
        LockState = 0x0061,
        SetLock = 0x0062,
        Unlock = 0x0063,
    };

    // No board type: a test's marker. Whoever sends it after other
    // datagrams on the same socket learns, once it has arrived, that the
    // emulator has read those. Neither kept with the received datagrams nor
    // answered.
    static constexpr quint16 kMarker = 0x7E7E;

    static constexpr int kSlots = 24;
    static constexpr double kPcmRate = 44100.0;
    static constexpr double kRdsRate = 1187.5 / 16.0; // words per second

    struct Item
    {
        quint16 tag = 0;
        QByteArray value;
    };

    // One received datagram; the fields of its type are filled in.
    struct Datagram
    {
        quint16 type = 0xFFFF; // 0xFFFF: under two bytes
        QByteArray bytes;
        QHostAddress from;
        quint16 fromPort = 0;
        // command
        quint32 sequence = 0; // 24 bits
        quint8 target = 0;
        QList<Item> items;
        bool itemsComplete = true; // false when the last item ran past the end
        // PCM and RDS streams
        int slot = -1;
        int kind = -1; // PCM: 2 stereo, 0 mono; RDS: 1 or 15 streams
        int count = 0; // PCM frames or RDS payload words
        QByteArray payload;
        QList<qint16> samples; // PCM, decoded little-endian
        // SET LOCK
        quint8 lockRandom = 0;
        QByteArray lockName; // up to the first zero byte
        // discovery
        quint32 broadcast = 0;
        std::array<quint8, 6> configMac{};
        quint32 configIpv4 = 0;
        quint16 configPort = 0;
        // How long it waited in the socket before the emulator read it (the
        // kernel's arrival stamp); -1 when unknown (a test clock).
        qint64 waitedNs = -1;

        QList<quint16> tags() const;
        QByteArray item(quint16 tag) const; // empty when absent
    };

    struct SlotState
    {
        double pcmFill = 0.0;
        double rdsFill = 0.0;
        quint16 flags = 0;
        qint32 power = 0;
        double pcmRate = kPcmRate;
        double rdsRate = kRdsRate;
        // Counted since start (or clearReceived).
        int pcmDatagrams = 0;
        qint64 pcmFrames = 0;
        int rdsDatagrams = 0;
        // Times the PCM buffer ran dry after it had been fed; each adds the
        // underflow flag (bit 0) to the next status reply.
        int underruns = 0;
        bool fed = false;
        bool underflowSinceReply = false;
        // Stream datagrams that did not fit the buffer; what did not fit is
        // dropped, as a board does. PCM overflow adds the overflow flag
        // (bit 1) to the next status reply.
        int pcmOverflows = 0;
        qint64 pcmFramesDropped = 0;
        int rdsOverflows = 0;
        bool overflowSinceReply = false;
    };

    static constexpr quint16 kPcmUnderflowFlag = 0x0001;
    static constexpr quint16 kPcmOverflowFlag = 0x0002;
    // Nanoseconds of a steady clock; the fills drain by its readings.
    using Clock = std::function<qint64()>;

    explicit BoardEmulator(QObject* parent = nullptr);
    ~BoardEmulator() override;

    bool start(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // A board switched off: the socket closes, so what arrives at its port
    // is answered by ICMP "port unreachable". start() on the same port
    // brings it back.
    void stop();
    QHostAddress address() const;
    quint16 port() const;
    quint32 ipv4() const { return address().toIPv4Address(); }

    // --- what the board says about itself
    void setTag(const QByteArray& tag) { boardTag = tag.leftJustified(4, '\0', true); }
    void setFirmware(quint32 version) { firmware = version; }
    void setCapacities(quint32 pcmFrames, quint32 rdsWords);
    void setBoardNumber(quint16 number) { boxNumber = number; }
    void setInfoExtra(const QByteArray& fourBytes)
    {
        infoExtra = fourBytes.leftJustified(4, '\0', true);
    }
    // Cuts the info reply to this many bytes (26 in full); 0 sends it whole.
    void setInfoReplySize(int size) { infoReplySize = size; }
    void setMac(const std::array<quint8, 6>& mac) { macAddress = mac; }
    // Address and port the discovery answer names; defaults to its own.
    void setAnnouncedAddress(quint32 ipv4, quint16 port);
    void setAnswerDiscovery(bool on) { answerDiscovery = on; }

    // --- behaviour
    void setAckEnabled(bool on) { ackEnabled = on; }
    void setStatusSlots(int count) { statusSlots = count; }
    void setDraining(bool on);
    // Replaces the steady clock the fills drain by, so a test decides how
    // much the board plays between two looks at it. Until then the fills
    // drain by the moment each datagram reached the socket, as the kernel
    // stamped it, not by when this thread came to read it.
    void setClock(Clock clock);
    // Off: PCM stream datagrams are counted per slot but neither decoded nor
    // kept in the record of received datagrams (long runs of many channels).
    void setLogPcm(bool on) { logPcm = on; }
    // A dead board: it still records what arrives but answers nothing.
    void setSilent(bool on) { silent = on; }
    // A board whose answers lag behind: while on, each status reply states
    // the fills as the request found them but is kept back until
    // releaseStatusReplies() sends what was kept, in the order the requests
    // came or the opposite one.
    void setHoldStatusReplies(bool on) { holdStatus = on; }
    int heldStatusReplies() const { return int(heldReplies.size()); }
    void releaseStatusReplies(bool reversed = false);
    // A network that loses datagrams: this share (0-100) of the status
    // replies, drawn at random from a fixed seed, is made and never sent;
    // the lost ones are counted since start (or clearReceived).
    void setStatusReplyLoss(int percent) { statusLossPercent = std::clamp(percent, 0, 100); }
    int lostStatusReplies() const { return statusRepliesLost; }
    SlotState& slot(int index)
    {
        drain();
        return slotStates[index];
    }
    void setLockHolder(quint32 ipv4, quint16 port, const QByteArray& identity);
    void clearLock() { setLockHolder(0, 0, QByteArray(16, '\0')); }
    QByteArray lockIdentity() const { return holderIdentity; }
    quint32 lockHolderAddress() const { return holderIpv4; }

    // --- what it received
    QList<Datagram> received() const { return log; }
    QList<Datagram> receivedOfType(quint16 type) const;
    // The commands received for one programme (1-24), in order.
    QList<Datagram> commandsTo(int programme) const;
    int countOfType(quint16 type) const { return int(receivedOfType(type).size()); }
    // The packed groups (13 bytes each) of one stream of an RDS stream
    // datagram.
    static QList<QByteArray> rdsGroups(const Datagram& d, int stream);
    void clearReceived();
    int totalUnderruns() const;
    int totalOverflows() const;

    // A serial no marker of this process had before, its marker datagram,
    // and whether the marker of that serial has arrived.
    static quint32 nextMarkerSerial();
    static QByteArray marker(quint32 serial);
    bool markerArrived(quint32 serial) const { return markers.contains(serial); }
    // Waits until it has read what was sent to it before the call by a
    // sender that is done sending (a board thread that has ended, a socket
    // of this thread): a marker it sends itself arrives after those
    // datagrams. False after timeoutMs.
    bool readAllSent(int timeoutMs);

    // Sends raw bytes to whoever sent the last datagram, or to a given peer.
    void sendToPeer(const QByteArray& datagram);
    // What it answers an info request and a lock query with, for a test that
    // delivers a reply when it chooses.
    QByteArray infoReply() const;
    QByteArray lockReply() const;
    void sendTo(const QByteArray& datagram, const QHostAddress& to, quint16 port);

signals:
    void datagramReceived(const BoardEmulator::Datagram& datagram);

private slots:
    void readPending();

private:
    // samples: also decode the PCM samples (only kept when PCM is logged).
    Datagram decode(const QByteArray& bytes, bool samples) const;
    void answer(const Datagram& datagram);
    void drain();
    // How long ago the datagram to be read next reached the socket (-1 when
    // the kernel kept no stamp).
    qint64 nextDatagramAgeNs() const;
    void count(const Datagram& datagram);
    void followRate(const Datagram& command);
    QByteArray statusReply();
    void noteClient(const QHostAddress& from, quint16 port);

    QUdpSocket* socket;
    QByteArray boardTag = "KXWB";
    quint32 firmware = 30;
    quint32 pcmCapacity = 16384;
    quint32 rdsCapacity = 1024;
    quint16 boxNumber = 0x0102;
    QByteArray infoExtra = QByteArray(4, '\0');
    int infoReplySize = 0;
    std::array<quint8, 6> macAddress{0x00, 0x50, 0xC2, 0x11, 0x01, 0x02};
    quint32 announcedIpv4 = 0;
    quint16 announcedPort = 0;
    bool answerDiscovery = true;
    bool ackEnabled = true;
    int statusSlots = kSlots;
    bool draining = true;
    bool logPcm = true;
    bool silent = false;
    bool holdStatus = false;
    QList<QByteArray> heldReplies;
    int statusLossPercent = 0;
    int statusRepliesLost = 0;
    QRandomGenerator lossRandom{0x5EED};
    QHostAddress heldPeer;
    quint16 heldPeerPort = 0;
    Clock drainClock;
    bool ownClock = true; // no test clock: the kernel's arrival stamps count
    // The arrival of the datagram being handled; -1: drain to drainClock().
    qint64 arrivalNs = -1;
    qint64 lastDrainNs = 0;
    std::array<SlotState, kSlots> slotStates{};
    quint32 holderIpv4 = 0;
    quint16 holderPort = 0;
    QByteArray holderIdentity = QByteArray(16, '\0');
    struct Client
    {
        quint32 ipv4 = 0;
        quint16 port = 0;
        QElapsedTimer seen;
    };
    QList<Client> clients;
    QHostAddress lastPeer;
    quint16 lastPeerPort = 0;
    QList<Datagram> log;
    QSet<quint32> markers;
};

Q_DECLARE_METATYPE(BoardEmulator::Datagram)
