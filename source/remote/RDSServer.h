#pragma once

#include "board/RdsDataInput.h"
#include "remote/ClientLines.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

class FMSettings;
class QTcpServer;
class QTcpSocket;
class QTimer;
class RDSInput;

// The TCP server through which another program feeds RDS groups to one
// programme, one group per text line. Every line goes to the channel's input
// (RDSInput), which queues it for the programme engine, and is answered with
// the line counter and the channel's RDS fill level, so the sender can pace
// itself; while the sender pauses, a changed fill level is reported
// unprompted. One client at a time: a new one replaces the old. Lives in the
// thread that made the board (RdsDataPorts), never in the board thread: a
// connection, a reply or a leave must not hold up the board's 1 ms fill tick.
//
// That thread runs the window too, so a client is served a few lines per
// pass of the event loop, and one that sends faster than it reads is held
// back: while more than the pause limit of replies waits for it, its lines
// stay unread (TCP then stops the sender, as the socket keeps no more than
// kReadBufferBytes of them). A client that takes none of its replies for
// kStalledIdleTicks idle ticks in a row while held back is closed.
class RDSServer : public QObject, public RdsDataInput
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static constexpr quint32 kDefaultPortOffset = 4000;
    static constexpr int kMaxLineBytes = 1000;
    static constexpr int kIdleTickMs = 350;
    static constexpr qint64 kIdleReportAfterMs = 500;
    static constexpr int kLinesPerPass = 32;
    static constexpr qint64 kReadBufferBytes = 16 * 1024;
    static constexpr qint64 kPauseOutputBytes = 64 * 1024;
    // About a minute.
    static constexpr int kStalledIdleTicks = 170;

    // Makes every board made from now on serve its channels' RDS data ports
    // through RDSServers.
    static void serveProgrammes();

    // input: the channel's, which takes the lines.
    RDSServer(int programme, QObject* parent, RDSInput* input);
    // Does not call the input: it may be going as well. Its owner calls
    // stop() before it goes.
    ~RDSServer() override;

    // A new store clears active; listening goes on.
    void setProject(QSharedPointer<FMSettings> store) override;
    // The board has reported its information: listen.
    void setActive(quint32 boardWord = 0) override;
    // New offset (RDS start port - 1): closes listener and client, and
    // listens again on the new port when active.
    void setPort(quint32 portOffset) override;
    // Closes listener and client; a connected client's remote input ends
    // (the engine is handed an empty line).
    void stop() override;
    void listen();
    // Replaces the steady clock that spaces the unprompted fill reports, so
    // a test decides how much time has passed since the last reply.
    void setClock(Clock clock);

    int programme() const { return programmeNumber; }
    quint32 portOffset() const { return offset; }
    quint16 port() const;
    bool isActive() const { return active; }
    bool isListening() const;
    bool hasClient() const { return !client.isNull(); }
    // True while the client's lines wait for it to take its replies.
    bool isReadingPaused() const { return readingPaused; }

private slots:
    void onConnection();
    void readLine();
    void onBytesWritten();
    void onDisconnect();
    void sendLine(const QByteArray& bytes);
    void timeout();

private:
    bool logsListening() const;
    void closeListener();
    void dropClient();
    void endRemoteInput();
    void acceptClient(QTcpSocket* socket);
    void handleLine(const QByteArray& received);
    void forgetPendingLines();
    void checkStalled();
    void publishRemoteSource(const QString& address) const;

    QSharedPointer<FMSettings> store;
    const int programmeNumber;
    quint32 offset = kDefaultPortOffset;
    QTcpServer* server;
    QPointer<QTcpSocket> client;
    quint32 lineCounter = 0;
    QTimer* idleTimer;
    QTimer* nextPass;
    bool readingPaused = false;
    // Idle ticks in a row that found the client held back and its unsent
    // replies not shrinking.
    int stalledTicks = 0;
    qint64 unsentAtLastTick = 0;
    Clock now; // monotonic: a clock change must not stall or flood the idle reports
    qint64 lastWriteMs = 0;
    int lastFill = 0;
    bool active = false;
    quint32 boardWord = 0; // kept from the board's information, not interpreted here
    RDSInput* input;
    ClientLines lines{kMaxLineBytes};
};
