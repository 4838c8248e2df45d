// The board thread against the board emulator on 127.0.0.1: connection and
// lock handshake, take-over, time-out and reconnect, the configuration sent
// after going online, band and on-air changes, and the shutdown sequence.
#include "BoardFixture.h"
#include "HeldLogOutput.h"
#include "HeldStoreLock.h"
#include "KeyRecorder.h"
#include "LogCapture.h"
#include "board/BoardCommand.h"
#include "board/BoardDatagram.h"
#include "board/FMProgram.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

// Moves the board's clock on a little at a time until done(), and no further
// than mostMs in all. A reply the board reads late counts as heard when it
// is read, so a single step would leave the board short of its pause; a
// bound below the board's time-out keeps a board thread that ran late from
// finding its partner silent.
bool advanceUntil(BoardFixture& f, qint64 mostMs, const std::function<bool()>& done)
{
    constexpr qint64 kStepMs = 50;
    qint64 moved = 0;
    return QTest::qWaitFor(
        [&] {
            if (done())
                return true;
            if (moved + kStepMs <= mostMs) {
                f.advance(kStepMs);
                moved += kStepMs;
            }
            return false;
        },
        kWaitMs);
}

// A silent board: its time passes until the board gives it up.
bool silenceEndsWith(BoardFixture& f, qsizetype offlineSignals)
{
    return advanceUntil(f, std::numeric_limits<qint64>::max() / 2,
                        [&] { return f.offlineSpy->size() >= offlineSignals; });
}

// The address of a second board, on the emulator given, beside the
// fixture's.
BoardIP secondBoard(const BoardFixture& f, const BoardEmulator& second)
{
    BoardIP address = f.address();
    address.port = second.port();
    address.mac[5] = 0x03;
    return address;
}

// The holder is asked again after the board's pause, before its time-out.
constexpr qint64 kLockRetryBoundMs = FMBoard::kLockRetryMs + FMBoard::kTimeoutMs / 2;

using Emu = BoardEmulator;

// Commands for the whole board (band configuration).
QList<Emu::Datagram> boardCommands(const BoardEmulator& emulator)
{
    QList<Emu::Datagram> list;
    for (const Emu::Datagram& d : emulator.receivedOfType(Emu::Command)) {
        if (d.target == BoardCommand::kBoardTarget)
            list.append(d);
    }
    return list;
}

// The gain item of the last command to channel 5 that carried one.
QByteArray lastGainToChannel5(const BoardEmulator& emulator)
{
    QByteArray last;
    for (const Emu::Datagram& d : emulator.commandsTo(5)) {
        if (d.tags().contains(BoardCommand::kGain))
            last = d.item(BoardCommand::kGain);
    }
    return last;
}

// The board thread's lines about errors its socket took, once for each
// spell of them: on reading, or on sending.
bool isRefusal(const QString& line)
{
    return line.startsWith(QLatin1String("mo0: socket error")) ||
           line.startsWith(QLatin1String("mo0: sendRaw failed"));
}

int refusals(const LogCapture& log)
{
    const QStringList lines = log.texts();
    return int(std::count_if(lines.cbegin(), lines.cend(), isRefusal));
}

// Those logged after the last connect, on its socket.
int refusalsAfterLastConnect(const LogCapture& log)
{
    const QStringList lines = log.texts();
    const auto isConnect = [](const QString& line) {
        return line.startsWith(QLatin1String("mo0: connect #"));
    };
    const auto lastConnect = std::find_if(lines.crbegin(), lines.crend(), isConnect);
    if (lastConnect == lines.crend())
        return 0;
    return int(std::count_if(lines.crbegin(), lastConnect, isRefusal));
}

QByteArray gainItem(int db)
{
    const quint16 gain = BoardCommand::gain(db);
    return QByteArray().append(char(gain >> 8)).append(char(gain & 0xFF));
}

const QByteArray kProject = "[channel.5]\nused=1\nfreq=95.0\nvolm=40\n";
// Channel 5 playing a test tone.
const QByteArray kToneProject = "[channel.5]\nused=1\nfreq=95.0\nidaudio=1\n"
                                "[audio.1]\nused=1\ntype=0\n";

// Channel 5 of a board playing a test tone to slot 4, with its status
// reports recorded.
struct StreamingChannel
{
    BoardFixture f;
    QSharedPointer<FMSettings> settings;
    KeyRecorder statusReports;

    ~StreamingChannel()
    {
        if (settings)
            settings->unsubscribeAll(&statusReports);
    }

    bool start()
    {
        settings = f.project(kToneProject);
        if (!f.bringOnline(settings) || !QTest::qWaitFor([this] { return pcm() > 0; }, kWaitMs))
            return false;
        settings->subscribe(QStringLiteral("chstatus.5"), &statusReports);
        return true;
    }

    int pcm() const
    {
        int count = 0;
        for (const Emu::Datagram& d : f.emulator->receivedOfType(Emu::PcmStream))
            count += d.slot == 4 ? 1 : 0;
        return count;
    }

    // The board thread streams, polls the board and publishes its reports
    // from now on: counted in datagrams and reports, not in time.
    bool goesOn()
    {
        const int pcmBefore = pcm();
        const int statusBefore = f.emulator->countOfType(Emu::StatusRequest);
        const qsizetype reportsBefore = statusReports.keys().size();
        return QTest::qWaitFor([&] { return pcm() >= pcmBefore + 20; }, kWaitMs) &&
               QTest::qWaitFor(
                   [&] { return f.emulator->countOfType(Emu::StatusRequest) >= statusBefore + 3; },
                   kWaitMs) &&
               QTest::qWaitFor([&] { return statusReports.keys().size() >= reportsBefore + 3; },
                               kWaitMs);
    }
};

} // namespace

class TestFMBoard : public QObject
{
    Q_OBJECT

private slots:
    void connectAndLock_data();
    void connectAndLock();
    void changeOfASnapshotNeverTakenReachesTheBoard();
    void boardHeldByAnotherHost_data();
    void boardHeldByAnotherHost();
    void silentBoardTimesOutAndReconnects();
    void boardGoneUnreachableComesBack();
    void configurationAfterOnline();
    void keyChangeSendsItsItems_data();
    void keyChangeSendsItsItems();
    void changeWhileNotConnectedReachesTheBoard();
    void bandAndOnAirChanges();
    void newProjectOfAnotherBandSetsTheBandFirst();
    void onAirKeptWhileNotOnline();
    void shutdownSwitchesCarrierOffAndUnlocks();
    void heldLogOutputHoldsNeitherStreamNorShutdown();
    void connectToWhileOnlineStartsAgain();
    void fillTickRunsOnlyWhileOnline();
    void heldStoreWriteDoesNotHoldTheBoard();
    void heldValueLockDoesNotHoldThePublications();
    void changeOfTheLeftProjectIsDropped();
    void projectIsTakenWhileItsStoreIsLocked_data();
    void projectIsTakenWhileItsStoreIsLocked();
    void changeRightAfterTakingAProjectIsHeard();
    void lastReferenceToALeftProjectGoesInItsThread();
    void connectRequestRacesAHandshakeReply();
    void lateReplyOfTheLeftBoardIsVoid_data();
    void lateReplyOfTheLeftBoardIsVoid();
    void repeatedInfoReplyKeepsTheBoardOnline();
    void lateLockRepliesKeepTheBoardOurs_data();
    void lateLockRepliesKeepTheBoardOurs();
    void takeOverAnswerAfterDisconnectIsDropped();
    void takeOverAnswerCountsForTheHolderItNames();
    void boardLostWhileAskedEndsTheQuestion();
    void addressOfNoSingleBoardIsNotConnected_data();
    void addressOfNoSingleBoardIsNotConnected();
    void requestsAndStopWakeAnIdleBoard();
};

void TestFMBoard::connectAndLock_data()
{
    QTest::addColumn<quint32>("firmware");
    QTest::addColumn<QList<quint16>>("firstTypes");
    QTest::newRow("firmware 25 asks for the lock and takes it")
        << 25u << QList<quint16>{Emu::InfoRequest, Emu::LockQuery, Emu::SetLock};
    QTest::newRow("firmware 24 has no lock") << 24u << QList<quint16>{Emu::InfoRequest};
}

void TestFMBoard::connectAndLock()
{
    QFETCH(quint32, firmware);
    QFETCH(QList<quint16>, firstTypes);
    BoardFixture f;
    f.emulator->setFirmware(firmware);
    ThreadSpy info(f.startBoard(), &FMBoard::boardInfo);
    // The board thread tells; the window hears in its own thread, so the
    // board thread never waits for the window's locks of its receivers.
    QSet<QThread*> emittedIn;
    QObject context;
    const auto noteThread = [&emittedIn] { emittedIn.insert(QThread::currentThread()); };
    QObject::connect(f.board.get(), &FMBoard::online, &context, noteThread, Qt::DirectConnection);
    QObject::connect(f.board.get(), &FMBoard::boardInfo, &context, noteThread,
                     Qt::DirectConnection);
    QObject::connect(f.board.get(), &FMBoard::onair, &context, noteThread, Qt::DirectConnection);
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 1, kWaitMs);
    QCOMPARE(info.size(), 1);
    QCOMPARE(emittedIn, QSet<QThread*>{QThread::currentThread()});
    QCOMPARE(f.board->lastBoardInfo().firmware, firmware);
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->countOfType(Emu::StatusRequest) >= 2, kWaitMs);

    // Repeated info requests while connecting are fine; what matters is the
    // order of the first of each kind up to the first status request.
    QList<quint16> seen;
    for (quint16 type : f.types()) {
        if (type == Emu::StatusRequest || type == Emu::Command)
            break;
        if (!seen.contains(type))
            seen.append(type);
    }
    QCOMPARE(seen, firstTypes);
    if (firmware >= FMBoard::kLockFirmware) {
        // The window hears the lock with the board's other events.
        QTRY_COMPARE_WITH_TIMEOUT(f.board->lockRecord().holderIdentity, f.emulator->lockIdentity(),
                                  kWaitMs);
        const auto setLock = f.emulator->receivedOfType(Emu::SetLock);
        QCOMPARE(setLock.size(), 1);
        QCOMPARE(setLock.first().bytes.size(), BoardDatagram::kSetLockSize);
    }
}

// The board thread takes only the newest snapshot offered to it: what one
// it never took changed goes along in the next, so a change of one channel
// followed by a change of another reaches the board whole.
void TestFMBoard::changeOfASnapshotNeverTakenReachesTheBoard()
{
    BoardFixture f;
    auto settings = f.project(kProject + "[channel.6]\nused=1\nfreq=96.0\n");
    QVERIFY(f.bringOnline(settings));
    QVERIFY(f.settle());
    f.emulator->clearReceived();
    QSemaphore held;
    QSemaphore go;
    f.postToBoardThread([&] {
        held.release();
        go.acquire();
    });
    // A failed check lets the board thread go on all the same.
    const auto letGo = qScopeGuard([&go] { go.release(); });
    held.acquire();
    KeyRecorder heard;
    settings->subscribe(QStringLiteral("channel"), &heard);
    QCOMPARE(settings->set(QStringLiteral("channel.5.gain"), -6), int(FMSettings::NoError));
    QCOMPARE(settings->set(QStringLiteral("channel.6.volm"), 100), int(FMSettings::NoError));
    // The board's feed listened first: once a later listener heard both
    // changes, the feed made its snapshots of them.
    const bool bothHeard = QTest::qWaitFor([&] { return heard.keys().size() >= 2; }, kWaitMs);
    settings->unsubscribeAll(&heard);
    QVERIFY(bothHeard);
    // The one played and the newest: the first change waits inside it.
    QCOMPARE(f.board->configsOutstanding(), 2);
    go.release();
    QTRY_COMPARE_WITH_TIMEOUT(lastGainToChannel5(*f.emulator), gainItem(-6), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!f.emulator->commandsTo(6).isEmpty(), kWaitMs);
    QVERIFY(f.emulator->commandsTo(6).last().tags().contains(BoardCommand::kVolume));
}

void TestFMBoard::boardHeldByAnotherHost_data()
{
    QTest::addColumn<bool>("take");
    QTest::newRow("take over") << true;
    QTest::newRow("give up") << false;
}

void TestFMBoard::boardHeldByAnotherHost()
{
    QFETCH(bool, take);
    BoardFixture f;
    const QByteArray other = QByteArray("\x42", 1) + "someone@else";
    f.emulator->setLockHolder(0x0A000009, 21000, other);
    f.startBoard();
    f.board->connectTo(f.address());
    QTRY_COMPARE_WITH_TIMEOUT(f.unlockSpy->size(), 1, kWaitMs);
    QCOMPARE(f.unlockSpy->first().at(0).toInt(), 0);
    QCOMPARE(f.board->connectionState(), int(FMBoard::HeldByOther));
    QCOMPARE(f.board->lockRecord().holderIpv4, quint32(0x0A000009));
    QCOMPARE(f.onlineSpy->size(), 0);

    f.emulator->clearReceived();
    const qsizetype offlineBefore = f.offlineSpy->size();
    QMetaObject::invokeMethod(f.board.get(), "unlock", Q_ARG(bool, take));
    if (take) {
        QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::SetLock), 1, kWaitMs);
        const QList<quint16> types = f.types();
        const qsizetype unlock = types.indexOf(Emu::Unlock);
        QVERIFY(unlock >= 0);
        QCOMPARE(types.indexOf(Emu::SetLock), unlock + 1);
        // The window hears the lock with the board's other events.
        QTRY_COMPARE_WITH_TIMEOUT(f.board->lockRecord().holderIdentity, f.emulator->lockIdentity(),
                                  kWaitMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(f.offlineSpy->size(), offlineBefore + 1, kWaitMs);
        QCOMPARE(f.board->connectionState(), int(FMBoard::Idle));
        QVERIFY(!f.board->address().isSet());
        QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
        QCOMPARE(f.emulator->lockIdentity(), other.leftJustified(16, '\0'));
    }
    // Only one question per take-over, however often the lock is read.
    QCOMPARE(f.unlockSpy->size(), 1);
}

void TestFMBoard::silentBoardTimesOutAndReconnects()
{
    BoardFixture f;
    // The board's silence passes on the test's clock.
    f.startBoard();
    f.driveClock();
    QVERIFY(f.bringOnline());
    const qsizetype offlineBefore = f.offlineSpy->size();
    f.emulator->setSilent(true);
    QVERIFY(silenceEndsWith(f, offlineBefore + 1));
    QCOMPARE(f.offlineSpy->size(), offlineBefore + 1);
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
    QVERIFY(f.board->address().isSet());

    f.emulator->clearReceived();
    f.emulator->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::SetLock), 1, kWaitMs);
    // A new connect starts from the info request (the last status request
    // may still have been on its way).
    const QList<quint16> types = f.types();
    QVERIFY(types.contains(Emu::InfoRequest));
    QVERIFY(types.indexOf(Emu::InfoRequest) < types.indexOf(Emu::SetLock));
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
}

// A board switched off answers with ICMP "port unreachable", which leaves
// an error on the board thread's socket; once it is back on the same port,
// it is locked and streams again.
void TestFMBoard::boardGoneUnreachableComesBack()
{
    LogCapture log(QStringLiteral("mo0: "));
    BoardFixture f;
    f.startBoard(f.project(kProject + "idaudio=1\n[audio.1]\nused=1\ntype=0\n"));
    f.driveClock();
    QVERIFY(f.bringOnline());
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->slot(4).pcmFrames > 0, kWaitMs);
    const QHostAddress address = f.emulator->address();
    const quint16 port = f.emulator->port();
    const qsizetype offlineBefore = f.offlineSpy->size();

    f.emulator->stop();
    f.emulator->clearLock();
    // The status requests of the next ticks meet the closed port: the
    // board thread logs the error its socket took.
    QVERIFY(QTest::qWaitFor([&] { return refusals(log) > 0; }, kWaitMs));
    f.advance(FMBoard::kTimeoutMs + FMBoard::kStatusTickMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.offlineSpy->size(), offlineBefore + 1, kWaitMs);
    // Info requests of the reconnect meet the closed port too, on the
    // fresh socket of the new connection.
    QVERIFY(QTest::qWaitFor([&] { return refusalsAfterLastConnect(log) > 0; }, kWaitMs));

    f.emulator->clearReceived();
    QVERIFY(f.emulator->start(address, port));
    QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::Online), kWaitMs);
    // The spy hears the board thread's signal when the test's events run.
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::SetLock), 1, kWaitMs);
    f.advance(FMBoard::kStatusTickMs);
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->slot(4).pcmFrames > 0, kWaitMs);
}

void TestFMBoard::configurationAfterOnline()
{
    BoardFixture f;
    f.emulator->setFirmware(30);
    auto settings = f.project("[board]\nband=0\nattn=-10\n" + kProject);
    ThreadSpy onair(f.startBoard(settings), &FMBoard::onair);
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(onair.size(), 1, kWaitMs);
    QCOMPARE(onair.first().at(0).toBool(), true);
    // Every programme is configured in full (item 0x2104 first after the slot).
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (int programme = 1; programme <= FMBoard::kSlots; ++programme) {
                const auto list = f.emulator->commandsTo(programme);
                const bool full = std::any_of(list.cbegin(), list.cend(), [](const auto& d) {
                    return d.tags().value(1) == BoardCommand::kProgramConfig;
                });
                if (!full)
                    return false;
            }
            return true;
        }(),
        kWaitMs);
    QVERIFY(f.settle());
    // The band goes out once: two datagrams for the two synthesizers of a KXWB.
    const auto band = boardCommands(*f.emulator);
    QCOMPARE(band.size(), 2);
    QCOMPARE(band[0].item(BoardCommand::kOnAir), QByteArray(1, '\x01'));
    QCOMPARE(band[0].item(BoardCommand::kAttnKxwb), QByteArray(1, '\x0A'));
    const auto five = f.emulator->commandsTo(5).last();
    QCOMPARE(five.item(BoardCommand::kProgramConfig).left(1), QByteArray(1, '\x01'));
    QCOMPARE(five.item(BoardCommand::kVolume), QByteArray::fromHex("6666")); // 40 %
}

void TestFMBoard::keyChangeSendsItsItems_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<quint16>>("tags");
    // Published for the channel just before the change.
    QTest::addColumn<QString>("heardBefore");
    using C = BoardCommand;
    const QList<quint16> full{C::kSlot,      C::kProgramConfig, C::kCarrier, C::kGain,
                              C::kDeviation, C::kVolume,        C::kRate};
    QTest::newRow("volume") << "channel.5.volm" << QVariant(100)
                            << QList<quint16>{C::kSlot, C::kVolume} << QString();
    QTest::newRow("mute") << "channel.5.mute" << QVariant(1) << QList<quint16>{C::kSlot, C::kVolume}
                          << QString();
    QTest::newRow("gain") << "channel.5.gain" << QVariant(-6) << QList<quint16>{C::kSlot, C::kGain}
                          << QString();
    QTest::newRow("rate") << "channel.5.rate" << QVariant(48000)
                          << QList<quint16>{C::kSlot, C::kRate} << QString();
    QTest::newRow("frequency") << "channel.5.freq" << QVariant(100.0)
                               << QList<quint16>{C::kSlot, C::kCarrier, C::kGain} << QString();
    QTest::newRow("deviation") << "channel.5.devi" << QVariant(50) << full << QString();
    QTest::newRow("pre-emphasis") << "channel.5.emph" << QVariant(2) << full << QString();
    // A programme publishes the RDS text it sends under its channel, for the
    // strip; hearing it back changes none of the channel's settings.
    QTest::newRow("own RDS text, then gain")
        << "channel.5.gain" << QVariant(-6) << QList<quint16>{C::kSlot, C::kGain}
        << "channel.5.rds";
}

void TestFMBoard::keyChangeSendsItsItems()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QList<quint16>, tags);
    QFETCH(QString, heardBefore);
    BoardFixture f;
    auto settings = f.project(kProject);
    QVERIFY(f.bringOnline(settings));
    // Let the full commands and the band configuration of going online pass.
    QVERIFY(f.settle());
    f.emulator->clearReceived();

    // The programme hears its values in order: once the change's command
    // is out, what came before it has been heard too.
    if (!heardBefore.isEmpty())
        settings->publish(heardBefore, QStringLiteral("NEWS    "));
    QCOMPARE(settings->set(key, value), int(FMSettings::NoError));
    QTRY_COMPARE_WITH_TIMEOUT(f.emulator->commandsTo(5).size(), 1, kWaitMs);
    // Whatever else the change made the board thread send is in by now.
    QVERIFY(f.settle());
    const auto sent = f.emulator->commandsTo(5);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().tags(), tags);
    QVERIFY(sent.first().itemsComplete);
    QCOMPARE(sent.first().item(BoardCommand::kSlot), QByteArray(1, '\x04'));
    QCOMPARE(f.emulator->receivedOfType(Emu::Command).size(), 1);
}

// A channel set while its board is not connected builds no command for
// nobody; the board gets the setting with the channel's whole record once it
// connects.
void TestFMBoard::changeWhileNotConnectedReachesTheBoard()
{
    constexpr int kGainDb = -6;
    BoardFixture f;
    auto settings = f.project(kProject);
    f.startBoard(settings);
    f.inBoardThread(); // the channels listen to the store
    KeyRecorder heard;
    settings->subscribe(QStringLiteral("channel"), &heard);
    QCOMPARE(settings->set(QStringLiteral("channel.5.gain"), kGainDb), int(FMSettings::NoError));
    // The board's feed listened first: once a later listener heard the
    // change, the feed has offered it, and the board thread takes it while
    // the board is not connected.
    const bool changeHeard = QTest::qWaitFor([&] { return !heard.keys().isEmpty(); }, kWaitMs);
    settings->unsubscribeAll(&heard);
    QVERIFY(changeHeard);
    f.inBoardThread();
    QVERIFY(f.bringOnline());
    QVERIFY(gainItem(kGainDb) != gainItem(0)); // the record's default
    // The last gain the board was sent for the channel is the one set.
    QTRY_COMPARE_WITH_TIMEOUT(lastGainToChannel5(*f.emulator), gainItem(kGainDb), kWaitMs);
}

void TestFMBoard::bandAndOnAirChanges()
{
    BoardFixture f;
    ThreadSpy onair(f.startBoard(f.project(kProject)), &FMBoard::onair);
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(onair.size(), 1, kWaitMs);
    QVERIFY(f.settle());

    f.emulator->clearReceived();
    int band = 0;
    f.board->setFMBand(band, -10);
    QTRY_COMPARE_WITH_TIMEOUT(onair.size(), 2, kWaitMs);
    QVERIFY(f.settle());
    auto sent = boardCommands(*f.emulator);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1].item(BoardCommand::kAttnKxwb), QByteArray(1, '\x0A'));

    f.emulator->clearReceived();
    QMetaObject::invokeMethod(f.board.get(), "setOnAir", Q_ARG(bool, false));
    QTRY_COMPARE_WITH_TIMEOUT(onair.size(), 3, kWaitMs);
    QCOMPARE(onair.last().at(0).toBool(), false);
    QVERIFY(f.settle());
    sent = boardCommands(*f.emulator);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].item(BoardCommand::kOnAir), QByteArray(1, '\0'));
    QCOMPARE(sent[0].item(BoardCommand::kAttnKxwb), QByteArray(1, '\x1F'));

    int impossible = 7;
    f.board->setFMBand(impossible, -10);
    QCOMPARE(impossible, 0);
}

// A project of another band, loaded while on air: the synthesizers take
// the new band before any carrier of the new project goes out.
void TestFMBoard::newProjectOfAnotherBandSetsTheBandFirst()
{
    BoardFixture f;
    ThreadSpy onair(f.startBoard(f.project("[board]\nband=0\n" + kProject)), &FMBoard::onair);
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(onair.size(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(boardCommands(*f.emulator).size(), 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!f.emulator->commandsTo(5).isEmpty(), kWaitMs);

    // On a loaded machine a carrier command of the first project may still
    // be resent, unacknowledged, after the received list was cleared: it
    // carries the old band's words. What must not come before the band is
    // a carrier word of the new project.
    const auto isCarrier = [](const Emu::Datagram& d) {
        return d.type == Emu::Command && d.target != BoardCommand::kBoardTarget &&
               d.tags().contains(BoardCommand::kCarrier);
    };
    QSet<QByteArray> oldCarriers;
    for (const Emu::Datagram& d : f.emulator->received()) {
        if (isCarrier(d))
            oldCarriers.insert(d.item(BoardCommand::kCarrier));
    }
    QVERIFY(!oldCarriers.isEmpty());
    const auto newCarrierOf = [&](const QList<Emu::Datagram>& datagrams) {
        QByteArray word;
        for (const Emu::Datagram& d : datagrams) {
            if (isCarrier(d) && !oldCarriers.contains(d.item(BoardCommand::kCarrier)))
                word = d.item(BoardCommand::kCarrier);
        }
        return word;
    };

    f.emulator->clearReceived();
    f.board->setConfig(f.project("[board]\nband=2\n" + kProject));
    QTRY_COMPARE_WITH_TIMEOUT(boardCommands(*f.emulator).size(), 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!newCarrierOf(f.emulator->received()).isEmpty(), kWaitMs);

    const QList<Emu::Datagram> all = f.emulator->received();
    const QByteArray newCarrier = newCarrierOf(all);
    qsizetype firstBand = -1;
    qsizetype firstCarrier = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Emu::Datagram& d = all[i];
        if (d.type == Emu::Command && d.target == BoardCommand::kBoardTarget && firstBand < 0)
            firstBand = i;
        if (isCarrier(d) && d.item(BoardCommand::kCarrier) == newCarrier && firstCarrier < 0)
            firstCarrier = i;
    }
    QVERIFY(firstBand >= 0);
    QVERIFY(firstCarrier >= 0);
    QVERIFY2(
        firstBand < firstCarrier,
        qPrintable(QStringLiteral("band at %1, carrier at %2").arg(firstBand).arg(firstCarrier)));
    QCOMPARE(boardCommands(*f.emulator).size(), 2);
}

// The carrier state asked for while the board is away is the one it takes
// when it comes: the installation has one state, whichever board was away.
void TestFMBoard::onAirKeptWhileNotOnline()
{
    BoardFixture f;
    ThreadSpy onair(f.startBoard(f.project(kProject)), &FMBoard::onair);
    QMetaObject::invokeMethod(f.board.get(), "setOnAir", Q_ARG(bool, false));
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(onair.size(), 1, kWaitMs);
    QCOMPARE(onair.first().at(0).toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!boardCommands(*f.emulator).isEmpty(), kWaitMs);
    for (const Emu::Datagram& d : boardCommands(*f.emulator))
        QCOMPARE(d.item(BoardCommand::kOnAir), QByteArray(1, '\0'));
}

void TestFMBoard::shutdownSwitchesCarrierOffAndUnlocks()
{
    BoardFixture f;
    QVERIFY(f.bringOnline(f.project(kProject)));
    QTRY_VERIFY_WITH_TIMEOUT(boardCommands(*f.emulator).size() >= 2, kWaitMs);
    f.emulator->clearReceived();
    f.stopBoard();
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->countOfType(Emu::Unlock) == 1, kWaitMs);
    // The board thread has ended: all it sent has been read after this.
    QVERIFY(f.emulator->readAllSent(kWaitMs));
    const QList<Emu::Datagram> all = f.emulator->received();
    QCOMPARE(all.last().type, quint16(Emu::Unlock));
    const auto carrier = boardCommands(*f.emulator);
    QVERIFY(!carrier.isEmpty());
    QCOMPARE(carrier.first().item(BoardCommand::kOnAir), QByteArray(1, '\0'));
    QCOMPARE(f.emulator->lockHolderAddress(), 0u);
}

// Every line the board thread writes from its start, through the handshake,
// streaming and its end, comes while the log output is held. It goes on
// streaming, polling and publishing (counted in datagrams and reports, not
// in time), and its end still switches the carrier off and unlocks.
void TestFMBoard::heldLogOutputHoldsNeitherStreamNorShutdown()
{
    StreamingChannel channel;
    channel.settings = channel.f.project(kToneProject);
    const QThread* board = channel.f.startBoard(channel.settings);
    HeldLogOutput output([board] {
        return QThread::currentThread() == board ||
               HeldLogOutput::currentThreadName() == "LogWriter";
    });
    QVERIFY(channel.f.bringOnline());
    QTRY_VERIFY_WITH_TIMEOUT(channel.pcm() > 0, kWaitMs);
    channel.settings->subscribe(QStringLiteral("chstatus.5"), &channel.statusReports);
    // The writer is stuck on the board's first lines.
    QTRY_VERIFY_WITH_TIMEOUT(output.waiting() > 0, kWaitMs);
    QVERIFY(channel.goesOn());

    channel.f.emulator->clearReceived();
    // The board thread itself, not the fixture's stop: that one waits for
    // the log writer to write the board's last lines out, which the held
    // output never lets it do.
    channel.f.board->stop();
    QVERIFY(channel.f.board->wait(QDeadlineTimer(kWaitMs)));
    QTRY_VERIFY_WITH_TIMEOUT(channel.f.emulator->countOfType(Emu::Unlock) == 1, kWaitMs);
    const auto carrier = boardCommands(*channel.f.emulator);
    QVERIFY(!carrier.isEmpty());
    QCOMPARE(carrier.first().item(BoardCommand::kOnAir), QByteArray(1, '\0'));
    QVERIFY(!output.heldFrom(board));
    output.release();
    channel.f.stopBoard();
}

void TestFMBoard::connectToWhileOnlineStartsAgain()
{
    BoardFixture f;
    QVERIFY(f.bringOnline());
    f.emulator->clearReceived();
    const qsizetype offlineBefore = f.offlineSpy->size();
    f.board->connectTo(f.address());
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::SetLock), 1, kWaitMs);
    QCOMPARE(f.offlineSpy->size(), offlineBefore + 1);
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
    // Streams and status requests of the old link may still be on their
    // way; the handshake of the new one begins with the info request.
    QList<quint16> handshake = f.types();
    handshake.removeIf([](quint16 type) {
        return type != Emu::InfoRequest && type != Emu::LockQuery && type != Emu::SetLock;
    });
    QCOMPARE(handshake.value(0), quint16(Emu::InfoRequest));
}

// An idle board thread must sleep between its status ticks: the 1 ms fill
// tick runs only while the board is online. Progress is counted in the
// board's info requests (one per status tick), never in time.
void TestFMBoard::fillTickRunsOnlyWhileOnline()
{
    BoardFixture f;
    f.emulator->setSilent(true);
    f.startBoard();
    // The board's silence passes on the test's clock.
    f.driveClock();
    f.board->connectTo(f.address());
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->countOfType(Emu::InfoRequest) >= 3, kWaitMs);
    QCOMPARE(f.board->fillTicksOffline(), 0);

    f.emulator->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), FMBoard::Online, kWaitMs);
    const qsizetype offlineBefore = f.offlineSpy->size();
    f.emulator->setSilent(true);
    QVERIFY(silenceEndsWith(f, offlineBefore + 1));
    QCOMPARE(f.offlineSpy->size(), offlineBefore + 1);
    f.emulator->clearReceived();
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->countOfType(Emu::InfoRequest) >= 3, kWaitMs);
    // The one tick that found the board gone stopped the timer.
    QVERIFY2(f.board->fillTicksOffline() <= 1,
             qPrintable(QString::number(f.board->fillTicksOffline())));
}

// A write of the project file that hangs (a disk that does not answer,
// stood in for by a hook that waits inside the write) must not hold the
// board thread: it goes on reading the store, publishing what the board
// reports and streaming. Counted in datagrams and reports, not in time.
void TestFMBoard::heldStoreWriteDoesNotHoldTheBoard()
{
    StreamingChannel channel;
    QVERIFY(channel.start());
    QSemaphore entered;
    QSemaphore release;
    Settings::TestSeam::setAfterWrite(*channel.settings, [&](const QString&) {
        entered.release();
        release.acquire();
    });
    QVERIFY(channel.settings->setValue(QStringLiteral("channel.5.gain"), -3));
    std::thread writer([&channel] { channel.settings->writeNow(); });
    const bool held = entered.tryAcquire(1, kWaitMs);
    bool read = false;
    bool wentOn = false;
    if (held) {
        std::atomic_bool readInBoard{false};
        channel.f.postToBoardThread([&] {
            readInBoard = channel.settings->value(QStringLiteral("channel.5.gain")).toInt() == -3;
        });
        read = QTest::qWaitFor([&] { return readInBoard.load(); }, kWaitMs);
        wentOn = channel.goesOn();
    }
    release.release();
    writer.join();
    Settings::TestSeam::setAfterWrite(*channel.settings, {});
    QVERIFY(held);
    QVERIFY(read);
    QVERIFY(wentOn);
}

// A change of the project on air that is still on its way to a programme
// when the board takes the next project (the window's pass held it back)
// reaches the programme after it read the new one: it is dropped, and the
// board keeps what the new project says.
void TestFMBoard::changeOfTheLeftProjectIsDropped()
{
    BoardFixture f;
    auto settings = f.project(kProject);
    QVERIFY(f.bringOnline(settings));
    QVERIFY(f.settle());
    f.emulator->clearReceived();

    // Both in this thread's pass: the change waits here for the pass to end
    // while the board thread takes the next project.
    QCOMPARE(settings->set(QStringLiteral("channel.5.gain"), -6), int(FMSettings::NoError));
    auto next = f.project(kProject);
    f.board->setConfig(next);
    // The first return finds the new project read; whatever the old one
    // sent on meanwhile has been handled by the second.
    f.inBoardThread();
    f.inBoardThread();
    QTRY_VERIFY_WITH_TIMEOUT(!lastGainToChannel5(*f.emulator).isEmpty(), kWaitMs);
    QVERIFY(f.settle());
    f.inBoardThread();
    QCOMPARE(next->get(QStringLiteral("channel.5.gain")).toInt(), 0);
    QCOMPARE(lastGainToChannel5(*f.emulator), gainItem(0));
}

void TestFMBoard::projectIsTakenWhileItsStoreIsLocked_data()
{
    QTest::addColumn<bool>("valuesLocked");
    QTest::newRow("values") << true;
    QTest::newRow("subscribers") << false;
}

// What a board plays is read for it in the thread that hands it the
// project: the board thread takes the new project and a change of it while
// another thread holds the store's locks, as a thread of ordinary priority
// holds them while it is off its CPU.
void TestFMBoard::projectIsTakenWhileItsStoreIsLocked()
{
    QFETCH(bool, valuesLocked);
    StreamingChannel channel;
    QVERIFY(channel.start());
    auto next = channel.f.project("[channel.5]\nused=1\nfreq=95.0\nidaudio=1\ngain=-6\n"
                                  "[audio.1]\nused=1\ntype=0\n");
    // The board thread takes the project only once the locks are held: it
    // is held inside a call before the project is offered, or it could take
    // the project as the offer rings it.
    QSemaphore inside;
    QSemaphore go;
    channel.f.postToBoardThread([&inside, &go] {
        inside.release();
        go.acquire();
    });
    // A failed check lets the board thread go on all the same.
    const auto letGo = qScopeGuard([&go] { go.release(); });
    inside.acquire();
    channel.f.board->setConfig(next);
    KeyRecorder heard;
    next->subscribe(QStringLiteral("channel"), &heard);
    QCOMPARE(next->set(QStringLiteral("channel.5.volm"), 100), int(FMSettings::NoError));
    // The board's feed listened first: once a later listener heard the
    // change, the feed has read it, and reads nothing while the locks are
    // held.
    const bool changeHeard = QTest::qWaitFor([&] { return !heard.keys().isEmpty(); }, kWaitMs);
    next->unsubscribeAll(&heard);
    QVERIFY(changeHeard);
    // The one played, and the newest with both changes.
    QCOMPARE(channel.f.board->configsOutstanding(), 2);
    std::vector<std::unique_ptr<HeldWriteLock>> held;
    for (Settings* store :
         {static_cast<Settings*>(channel.settings.data()), static_cast<Settings*>(next.data())}) {
        held.push_back(std::make_unique<HeldWriteLock>(
            valuesLocked ? Settings::TestSeam::valueLock(*store)
                         : Settings::TestSeam::subscriberLock(*store)));
    }
    go.release();
    // No events of this thread while the locks are held: the board's
    // reports are published here, into the store whose lock is held, and
    // would wait for it. The board thread takes the project on its own.
    const QDeadlineTimer limit(kWaitMs);
    while (channel.f.board->configWaiting() && !limit.hasExpired())
        QThread::msleep(1);
    const bool took = !channel.f.board->configWaiting();
    held.clear();
    QVERIFY(took);
    QTRY_COMPARE_WITH_TIMEOUT(lastGainToChannel5(*channel.f.emulator), gainItem(-6), kWaitMs);
}

// A change made as the board is handed a project, before the board thread
// took it, is played once it has.
void TestFMBoard::changeRightAfterTakingAProjectIsHeard()
{
    BoardFixture f;
    auto settings = f.project(kProject);
    f.startBoard();
    f.board->setConfig(settings);
    QCOMPARE(settings->set(QStringLiteral("channel.5.gain"), -6), int(FMSettings::NoError));
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(lastGainToChannel5(*f.emulator), gainItem(-6), kWaitMs);
}

// The window lets go of a project while the board still plays it: the last
// reference is the board thread's, and the store goes in the thread that
// made it, not in the board thread.
void TestFMBoard::lastReferenceToALeftProjectGoesInItsThread()
{
    BoardFixture f;
    auto first = f.project(kToneProject);
    f.startBoard(first);
    f.inBoardThread();
    std::atomic<QThread*> destroyedIn{nullptr};
    QObject::connect(first.data(), &QObject::destroyed,
                     [&destroyedIn] { destroyedIn = QThread::currentThread(); });
    // The board thread takes the next project only once the test has let
    // go of the first: it is held inside a call before the project is
    // offered, or it could take the project as the offer rings it.
    QSemaphore inside;
    QSemaphore go;
    f.postToBoardThread([&inside, &go] {
        inside.release();
        go.acquire();
    });
    // A failed check lets the board thread go on all the same.
    const auto letGo = qScopeGuard([&go] { go.release(); });
    inside.acquire();
    f.board->setConfig(f.project(kToneProject));
    first.reset();
    go.release();
    f.inBoardThread();
    QCOMPARE(destroyedIn.load(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(destroyedIn.load() != nullptr, kWaitMs);
    QCOMPARE(destroyedIn.load(), QThread::currentThread());
}

void TestFMBoard::heldValueLockDoesNotHoldThePublications()
{
    StreamingChannel channel;
    QVERIFY(channel.start());
    HeldWriteLock held(Settings::TestSeam::valueLock(*channel.settings));
    const bool wentOn = channel.goesOn();
    held.release();
    QVERIFY(wentOn);
}

// The window asks for another board while the board thread is in the
// middle of a handshake with the first: whatever reply of the first board
// the thread handles meanwhile, the request is carried out, and the
// position ends on the board asked for, not locked on the first.
void TestFMBoard::connectRequestRacesAHandshakeReply()
{
    BoardFixture f;
    BoardEmulator second;
    QVERIFY(second.start());
    const BoardIP secondAddress = secondBoard(f, second);
    f.startBoard();
    for (int round = 0; round < 6; ++round) {
        f.emulator->clearReceived();
        f.emulator->clearLock();
        second.clearReceived();
        second.clearLock();
        f.board->connectTo(f.address());
        // The first board has been asked; its reply is on its way.
        QTRY_VERIFY_WITH_TIMEOUT(f.emulator->countOfType(Emu::InfoRequest) > 0, kWaitMs);
        f.board->connectTo(secondAddress);
        QTRY_VERIFY_WITH_TIMEOUT(second.countOfType(Emu::SetLock) > 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::Online), kWaitMs);
        QCOMPARE(f.board->address(), secondAddress);
        QTRY_COMPARE_WITH_TIMEOUT(f.board->lockRecord().holderIdentity, second.lockIdentity(),
                                  kWaitMs);
        // Whatever the first board took, it was let go again.
        QCOMPARE(f.emulator->lockHolderAddress(), 0u);
        f.board->disconnectRequest();
        QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::Idle), kWaitMs);
    }
}

namespace {

// Whatever reached the board thread's socket or was asked of it before
// this call has been taken once it returns: the first call may run in the
// pass that took the ring, the second in the pass that read a datagram
// before it was run, the third only after both.
void takeAllHandedOver(FMBoard& board)
{
    for (int pass = 0; pass < 3; ++pass)
        board.callInBoardThread([] {});
}

// The board's status ticks stopped and its emulator silent: the connect
// request taken, one status tick sends the info request.
bool askForInfoByHand(BoardFixture& f)
{
    takeAllHandedOver(*f.board);
    FMBoard::TestSeam::statusTick(*f.board);
    return QTest::qWaitFor([&] { return f.emulator->countOfType(Emu::InfoRequest) == 1; }, kWaitMs);
}

// Then the info reply handed over: the board asks for its lock next.
bool answerInfoByHand(BoardFixture& f)
{
    f.emulator->sendToPeer(f.emulator->infoReply());
    takeAllHandedOver(*f.board);
    return f.board->connectionState() == FMBoard::AskLock;
}

// Holds the board thread between two passes of its loop until released, so
// a test can hand it a reply and a request that it then finds together.
class HeldBoardThread
{
public:
    explicit HeldBoardThread(FMBoard& board)
        : holder([this, &board] {
              board.callInBoardThread([this] {
                  entered.release();
                  resume.acquire();
              });
          })
    {
        entered.acquire();
    }
    ~HeldBoardThread() { release(); }
    HeldBoardThread(const HeldBoardThread&) = delete;
    HeldBoardThread& operator=(const HeldBoardThread&) = delete;
    void release()
    {
        if (!holder.joinable())
            return;
        resume.release();
        holder.join();
    }

private:
    QSemaphore entered;
    QSemaphore resume;
    std::thread holder;
};

} // namespace

void TestFMBoard::lateReplyOfTheLeftBoardIsVoid_data()
{
    QTest::addColumn<bool>("lockReply");
    QTest::newRow("info reply") << false;
    QTest::newRow("lock reply") << true;
}

// The window asks for another board while the first one's reply to the
// handshake waits in the socket: the reply belongs to the board left, and
// must neither carry its handshake on nor take its lock.
void TestFMBoard::lateReplyOfTheLeftBoardIsVoid()
{
    QFETCH(bool, lockReply);
    BoardFixture f;
    BoardEmulator second;
    QVERIFY(second.start());
    const BoardIP secondAddress = secondBoard(f, second);
    // The first board answers only when the test hands its answer over, and
    // the status ticks run when the test says.
    f.emulator->setSilent(true);
    f.startBoard();
    FMBoard::TestSeam::stopStatusTick(*f.board);
    f.board->connectTo(f.address());
    QVERIFY(askForInfoByHand(f));
    if (lockReply) {
        QVERIFY(answerInfoByHand(f));
        FMBoard::TestSeam::statusTick(*f.board);
        QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::LockQuery), 1, kWaitMs);
    }

    {
        HeldBoardThread held(*f.board);
        f.emulator->sendToPeer(lockReply ? f.emulator->lockReply() : f.emulator->infoReply());
        f.board->connectTo(secondAddress);
    }
    takeAllHandedOver(*f.board);
    QCOMPARE(f.board->connectionState(), int(FMBoard::Reconnect));

    QVERIFY(QTest::qWaitFor(
        [&] {
            FMBoard::TestSeam::statusTick(*f.board);
            return f.board->connectionState() == FMBoard::Online;
        },
        kWaitMs));
    QCOMPARE(f.board->address(), secondAddress);
    QTRY_COMPARE_WITH_TIMEOUT(second.countOfType(Emu::SetLock), 1, kWaitMs);
    QCOMPARE(f.emulator->countOfType(Emu::SetLock), 0);
    QCOMPARE(f.emulator->lockHolderAddress(), 0u);
}

// A board that was slow to answer may answer the info request of the
// handshake twice: the second answer, read while online, starts nothing.
void TestFMBoard::repeatedInfoReplyKeepsTheBoardOnline()
{
    BoardFixture f;
    QVERIFY(f.bringOnline());
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 1, kWaitMs);
    f.emulator->sendToPeer(f.emulator->infoReply());
    takeAllHandedOver(*f.board);
    QCOMPARE(f.board->connectionState(), int(FMBoard::Online));
    QCOMPARE(f.emulator->countOfType(Emu::SetLock), 1);
}

void TestFMBoard::lateLockRepliesKeepTheBoardOurs_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<int>("setLocks");
    // Each answer "not locked" is answered with a SET LOCK.
    QTest::newRow("first connect, the board free") << false << 3;
    QTest::newRow("reconnect, the board held by this host") << true << 1;
}

// A board slow to answer is asked for its lock on every status tick; the
// answers to the repeated questions arrive together, each naming the holder
// the board knew before this host's SET LOCK reached it. A board that
// missed the SET LOCK of a reconnect names the same. None of them is
// another host: the board stays online, the operator is asked nothing, and
// every SET LOCK carries one identity, on a reconnect the one the board
// already holds.
void TestFMBoard::lateLockRepliesKeepTheBoardOurs()
{
    QFETCH(bool, reconnect);
    QFETCH(int, setLocks);
    BoardFixture f;
    QByteArray heldBefore;
    if (reconnect) {
        QVERIFY(f.bringOnline());
        QVERIFY(f.settle());
        heldBefore = f.emulator->lockIdentity();
        QCOMPARE(f.emulator->countOfType(Emu::SetLock), 1);
    } else {
        f.startBoard();
    }
    // The board answers only when the test hands its answers over, and the
    // status ticks run when the test says.
    f.emulator->setSilent(true);
    f.emulator->clearReceived();
    FMBoard::TestSeam::stopStatusTick(*f.board);
    if (reconnect)
        f.board->reconnect();
    else
        f.board->connectTo(f.address());
    QVERIFY(askForInfoByHand(f));
    QVERIFY(answerInfoByHand(f));
    for (int tick = 0; tick < 3; ++tick)
        FMBoard::TestSeam::statusTick(*f.board);
    QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::LockQuery), 3, kWaitMs);

    for (int reply = 0; reply < 3; ++reply)
        f.emulator->sendToPeer(f.emulator->lockReply());
    takeAllHandedOver(*f.board);
    QCOMPARE(f.board->connectionState(), int(FMBoard::Online));
    QTRY_COMPARE_WITH_TIMEOUT(f.emulator->countOfType(Emu::SetLock), setLocks, kWaitMs);
    QSet<QByteArray> identities;
    for (const Emu::Datagram& d : f.emulator->receivedOfType(Emu::SetLock))
        identities.insert(d.bytes.mid(2, BoardLock::kIdentitySize));
    QCOMPARE(identities.size(), 1);
    if (reconnect)
        QCOMPARE(*identities.cbegin(), heldBefore);
    QCOMPARE(f.unlockSpy->size(), 0);
}

// An answer to the take-over question given after the operator
// disconnected belongs to nothing: the next board at that position is
// taken over only when he is asked about it.
void TestFMBoard::takeOverAnswerAfterDisconnectIsDropped()
{
    BoardFixture f;
    const QByteArray other = QByteArray("\x42", 1) + "someone@else";
    f.emulator->setLockHolder(0x0A000009, 21000, other);
    f.startBoard();
    // The pause between two questions to the holder passes on the test's
    // clock.
    f.driveClock();
    f.board->connectTo(f.address());
    QTRY_COMPARE_WITH_TIMEOUT(f.unlockSpy->size(), 1, kWaitMs);
    f.board->disconnectRequest();
    QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::Idle), kWaitMs);
    f.board->unlock(true);

    BoardEmulator second;
    second.setLockHolder(0x0A00000A, 21001, other);
    QVERIFY(second.start());
    BoardIP secondAddress = f.address();
    secondAddress.port = second.port();
    f.board->connectTo(secondAddress);
    QTRY_COMPARE_WITH_TIMEOUT(f.unlockSpy->size(), 2, kWaitMs);
    // Asked about the second board; nothing was taken from its holder.
    QVERIFY(advanceUntil(f, kLockRetryBoundMs,
                         [&] { return second.countOfType(Emu::LockQuery) >= 2; }));
    QCOMPARE(second.countOfType(Emu::Unlock), 0);
    QCOMPARE(second.countOfType(Emu::SetLock), 0);
    QCOMPARE(f.board->connectionState(), int(FMBoard::HeldByOther));
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
}

// A third host takes the lock while the operator reads who holds it: he
// is asked about the new holder, and his answer about the first one takes
// nothing from the third.
void TestFMBoard::takeOverAnswerCountsForTheHolderItNames()
{
    BoardFixture f;
    f.emulator->setLockHolder(0x0A000009, 21000, QByteArray("\x42", 1) + "first@host");
    f.startBoard();
    // The pause between two questions to the holder passes on the test's
    // clock.
    f.driveClock();
    f.board->connectTo(f.address());
    QTRY_COMPARE_WITH_TIMEOUT(f.unlockSpy->size(), 1, kWaitMs);
    const BoardLock asked = f.board->lockRecord();
    QCOMPARE(asked.holderIpv4, quint32(0x0A000009));

    const QByteArray third = QByteArray("\x17", 1) + "third@host";
    f.emulator->setLockHolder(0x0A00000B, 21002, third);
    QVERIFY(advanceUntil(f, kLockRetryBoundMs, [&] { return f.unlockSpy->size() >= 2; }));
    QCOMPARE(f.unlockSpy->size(), 2);
    QCOMPARE(f.board->lockRecord().holderIpv4, quint32(0x0A00000B));

    f.board->unlock(true, asked);
    const int queries = f.emulator->countOfType(Emu::LockQuery);
    for (int more = 1; more <= 2; ++more) {
        QVERIFY(advanceUntil(f, kLockRetryBoundMs, [&] {
            return f.emulator->countOfType(Emu::LockQuery) >= queries + more;
        }));
    }
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
    QCOMPARE(f.emulator->lockIdentity(), third.leftJustified(16, '\0'));
    QCOMPARE(f.board->connectionState(), int(FMBoard::HeldByOther));
    QCOMPARE(f.onlineSpy->size(), 0);

    // The answer about the holder now named takes the board.
    f.board->unlock(true, f.board->lockRecord());
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineSpy->size(), 1, kWaitMs);
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 1);
    QCOMPARE(f.unlockSpy->size(), 2);
}

// A board that falls silent while the question is open is offline, which
// closes the question; an answer given then is void, and the board back
// again is asked about anew.
void TestFMBoard::boardLostWhileAskedEndsTheQuestion()
{
    BoardFixture f;
    f.emulator->setLockHolder(0x0A000009, 21000, QByteArray("\x42", 1) + "someone@else");
    f.startBoard();
    // The board's silence passes on the test's clock.
    f.driveClock();
    f.board->connectTo(f.address());
    QTRY_COMPARE_WITH_TIMEOUT(f.unlockSpy->size(), 1, kWaitMs);
    const qsizetype offlineBefore = f.offlineSpy->size();
    f.emulator->setSilent(true);
    QVERIFY(silenceEndsWith(f, offlineBefore + 1));
    QCOMPARE(f.offlineSpy->size(), offlineBefore + 1);
    QVERIFY(f.board->connectionState() != FMBoard::HeldByOther);
    QVERIFY(f.board->address().isSet());

    f.board->unlock(true);
    // A status tick or two later the answer is taken, and void.
    const int infos = f.emulator->countOfType(Emu::InfoRequest);
    QTRY_VERIFY_WITH_TIMEOUT(f.emulator->countOfType(Emu::InfoRequest) >= infos + 2, kWaitMs);
    f.emulator->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(f.unlockSpy->size(), 2, kWaitMs);
    const int queries = f.emulator->countOfType(Emu::LockQuery);
    QVERIFY(advanceUntil(f, kLockRetryBoundMs,
                         [&] { return f.emulator->countOfType(Emu::LockQuery) >= queries + 1; }));
    QCOMPARE(f.emulator->countOfType(Emu::Unlock), 0);
    QCOMPARE(f.board->connectionState(), int(FMBoard::HeldByOther));
}

void TestFMBoard::addressOfNoSingleBoardIsNotConnected_data()
{
    QTest::addColumn<quint32>("ipv4");
    QTest::newRow("everybody") << 0xFFFFFFFFu;
    QTest::newRow("all hosts of the link") << 0xE0000001u;
    QTest::newRow("the reserved block") << 0xF0000001u;
}

// Such an address, from the ini or a discovery answer, would be asked for
// its state on every tick; the board thread takes it as no board.
void TestFMBoard::addressOfNoSingleBoardIsNotConnected()
{
    QFETCH(quint32, ipv4);
    BoardFixture f;
    f.startBoard();
    BoardIP address = f.address();
    address.ipv4 = ipv4;
    f.board->connectTo(address);
    QVERIFY(!f.board->address().isSet());
    f.board->connectTo(f.address());
    QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::Online), kWaitMs);
}

// An idle board thread sleeps until its next status tick; what another
// thread hands it wakes it. With the status tick stopped nothing else wakes
// it: each request is carried out, and the stop ends the thread, only
// because they rang.
void TestFMBoard::requestsAndStopWakeAnIdleBoard()
{
    BoardFixture f;
    f.startBoard();
    FMBoard::TestSeam::stopStatusTick(*f.board);
    f.board->connectTo(f.address());
    // Only a status tick would go on from there and connect.
    QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::Reconnect), kWaitMs);
    QCOMPARE(f.board->address(), f.address());
    f.board->disconnectRequest();
    QTRY_COMPARE_WITH_TIMEOUT(f.board->connectionState(), int(FMBoard::DisconnectWanted), kWaitMs);
    QCOMPARE(f.emulator->received().size(), 0);

    f.board->stop();
    QTRY_VERIFY_WITH_TIMEOUT(f.board->isFinished(), kWaitMs);
    // A call after the end returns without running.
    bool called = false;
    f.board->callInBoardThread([&called] { called = true; });
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestFMBoard)
#include "tst_fmboard.moc"
