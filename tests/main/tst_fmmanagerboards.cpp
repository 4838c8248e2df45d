// Boards and remote control through the window: stored boards against the
// board emulator on 127.0.0.1, the on-air state published to the store, the
// connection choice, the remote status light, and a TCP client steering the
// window's control server.
#include "KeptWindow.h"
#include "WindowKit.h"

#include <QHostAddress>

#include "../board/BoardSettled.h"
#include "BoardEmulator.h"
#include "KeyRecorder.h"
#include "LineClient.h"
#include "LogCapture.h"

#include "board/BoardCommand.h"
#include "board/FMBoard.h"
#include "channels/ChannelView.h"
#include "channels/FMChannel.h"
#include "channels/FMInfo.h"
#include "channels/TabFlag.h"
#include "remote/FMServer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHostAddress>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

namespace {

// Collects the on-air item of every command datagram the emulator received, in the order they
// arrived. Datagrams without an on-air item give an empty value and are skipped, so the list holds
// only real on-air settings. The tests treat a single zero byte as off and compare the last entry,
// or the whole list, against it.
QList<QByteArray> onAirValues(const BoardEmulator& emulator)
{
    QList<QByteArray> values;
    for (const auto& datagram : emulator.receivedOfType(BoardEmulator::Command)) {
        const QByteArray value = datagram.item(BoardCommand::kOnAir);
        if (!value.isEmpty())
            values.append(value);
    }
    return values;
}

// A line client of the control server.
// A remote client of the window's control server; the server runs in this
// thread, so every wait keeps the loop turning.
class Client : public LineClient
{
public:
    // Connects to the given local port as soon as the client is built. A connect that fails is
    // recorded by QVERIFY as a failure of the test that is running.
    explicit Client(quint16 port) { QVERIFY(connectTo(port)); }

    // Encodes the line as UTF-8 and ends it with CRLF, the line end the control server's lines
    // use. This overload hides LineClient::send, so tests that pass raw bytes call
    // LineClient::send by its qualified name.
    void send(const QString& line) { LineClient::send(line.toUtf8() + "\r\n"); }

    // Waits for a line that starts with prefix; earlier lines are dropped.
    QString waitFor(const QString& prefix) { return takeStartingWith(prefix); }
};

// The window with the emulator stored as its first board, once that board is
// online and the control server listens; null when either does not come.
FMManager* openWithBoardOnline(WindowKit& kit, const BoardEmulator& emulator)
{
    // The board must be stored before open(), because the window takes its boards from the
    // settings when it opens.
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    FMManager* window = kit.open();
    // qWaitFor keeps processing events while it polls, so the board link and the server can both
    // start within the single wait of kWaitMs.
    const bool ready = QTest::qWaitFor(
        [window] { return window->board(0)->isOnline() && window->server()->isListening(); },
        WindowKit::kWaitMs);
    return ready ? window : nullptr;
}

} // namespace

// Each slot builds its own WindowKit, except remoteStatus, whose data rows share one window
// through kept. Dialogs are answered by actions queued with ModalQuestions::setNextDialogAction
// before the action or button that opens them.
class TestFMManagerBoards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void storedBoardGoesOnline();
    void oneAddressConnectsOnce();
    void connectToHidesTheRest();
    void onAirIsPublished();
    void onAirSwitchIsOneStateForAllBoards();
    void eachStripMeasuresAgainstItsOwnBoard();
    void remoteStatus_data();
    void remoteStatus();
    void remoteClientSteersTheWindow();
    void remoteOnAirReachesTheBoard();
    void remoteSetBurstReachesTheBoardInOrder();
    void remoteSetBeforeAnotherProjectStaysWithItsProject_data();
    void remoteSetBeforeAnotherProjectStaysWithItsProject();
    void portDialogMovesTheServer();
    void bandDialog_data();
    void bandDialog();
    void remoteAttenuationOutlivesTheBandDialog_data();
    void remoteAttenuationOutlivesTheBandDialog();
    void operatorsPickOutlivesRemoteValues_data();
    void operatorsPickOutlivesRemoteValues();
    void connectDialogStoresTheChoice_data();
    void connectDialogStoresTheChoice();
    void configDialogRunsThroughTheSeam();

private:
    // Holds a window across the rows of one data-driven function. init drops it when it belongs to
    // another function, cleanup drops it after a failed row, and cleanupTestCase drops whatever is
    // left.
    KeptWindow kept;
};

void TestFMManagerBoards::init()
{
    // Resets ModalQuestions first, so each test starts from the dialog actions it queues itself.
    ModalQuestions::clear();
    // Keeps the window only while the rows of one function run. The next function then starts with
    // a fresh window.
    kept.dropIfNotForThisFunction();
}

void TestFMManagerBoards::cleanup()
{
    // A row that failed may have left the window in any state, so it is not handed on to the next
    // row.
    kept.dropIfFailed();
}

void TestFMManagerBoards::cleanupTestCase()
{
    kept.drop();
}

// The board's light starts at the error icon and turns green once the emulator answers. Its
// tooltip and label then show what the board reported, and the stored address gains the board's
// number.
void TestFMManagerBoards::storedBoardGoesOnline()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    kit.open();
    auto* light = kit.find<QLabel>(QStringLiteral("boardLight0"));
    // This is checked right after open(), before any event has run, so the board cannot be online
    // yet.
    QVERIFY(WindowKit::shows(light, QStringLiteral(":/icons/error.png")));
    QTRY_VERIFY_WITH_TIMEOUT(WindowKit::shows(light, QStringLiteral(":/icons/ledgreen.png")),
                             WindowKit::kWaitMs);
    // The tooltip text comes from the emulator's answer, not from the settings.
    QCOMPARE(light->toolTip(), QStringLiteral("v30"));
    QTRY_COMPARE_WITH_TIMEOUT(kit.find<QLabel>(QStringLiteral("boardLabel0"))->text(),
                              QStringLiteral("#258"), WindowKit::kWaitMs);
    // The stored address carries the number the board reported.
    QCOMPARE(kit.ini->value(QStringLiteral("Board/0")).toString(),
             WindowKit::storedBoard(emulator, 258));
    QCOMPARE(kit.find<ChannelView>(QStringLiteral("board0"))->state(), 3);
}

void TestFMManagerBoards::oneAddressConnectsOnce()
{
    BoardEmulator first;
    BoardEmulator second;
    QVERIFY(first.start());
    QVERIFY(second.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/mods"), 2);
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(first));
    kit.ini->setValue(QStringLiteral("Board/1"), WindowKit::storedBoard(second));
    FMManager* window = kit.open();
    // This is checked right after open(): the duplicate is refused as the boards are set up, so
    // its address stays a default BoardIP.
    QCOMPARE(window->board(1)->address(), BoardIP());
    QTRY_VERIFY_WITH_TIMEOUT(window->board(0)->isOnline(), WindowKit::kWaitMs);
    auto* light = kit.find<QLabel>(QStringLiteral("boardLight1"));
    QVERIFY(WindowKit::shows(light, QStringLiteral(":/icons/error.png")));
    // The tooltip names the first position (1.) that already holds this IP address.
    QCOMPARE(light->toolTip(),
             QStringLiteral("Nicht verbunden: %1 ist schon die IP-Adresse des 1. Modulators")
                 .arg(QHostAddress(second.ipv4()).toString()));
    // Only the refused position carries the duplicate-address message; the first board's tooltip
    // says nothing about it.
    QCOMPARE(kit.find<QLabel>(QStringLiteral("boardLight0"))
                 ->toolTip()
                 .contains(QLatin1String("IP-Adresse")),
             false);
    // Not one datagram reached the second emulator, so the refusal happens before anything is
    // sent.
    QCOMPARE(second.received().size(), 0);
}

void TestFMManagerBoards::connectToHidesTheRest()
{
    // No emulator is needed here: connectTo is only checked for what it stores and shows, not for
    // a live link.
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/mods"), 3);
    FMManager* window = kit.open();
    BoardIP a;
    // 0x7F000001 is the loopback address 127.0.0.1. The two entries differ only in port, and
    // nothing listens on either port.
    a.ipv4 = 0x7F000001;
    a.port = 21000;
    BoardIP b = a;
    b.port = 21001;
    // Asks for one modulator out of two candidate addresses. The stored count drops from 3 to 1,
    // and only the first address is kept, as Board/0 in its text form.
    window->connectTo(1, {a, b});
    QCOMPARE(kit.ini->value(QStringLiteral("Board/mods")).toInt(), 1);
    QCOMPARE(kit.ini->value(QStringLiteral("Board/0")).toString(), a.toText());
    QCOMPARE(window->board(0)->address(), a);
    // The loop runs to kBoards, not to the three positions stored before, so every spare position
    // must be hidden and have no address.
    for (int position = 1; position < FMManager::kBoards; ++position) {
        QVERIFY(
            !kit.find<ChannelView>(QStringLiteral("board%1").arg(position))->isVisibleTo(window));
        QVERIFY(
            !kit.find<QLabel>(QStringLiteral("boardLight%1").arg(position))->isVisibleTo(window));
        QCOMPARE(window->board(position)->address(), BoardIP());
    }
    QCOMPARE(window->modulators(), 1);
}

void TestFMManagerBoards::onAirIsPublished()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(emulator));
    FMManager* window = kit.open();
    // The tab flag must follow the on-air state published to the project store, starting off
    // before any board is online.
    auto* flag = kit.find<TabFlag>(QStringLiteral("tabFlag"));
    QVERIFY(!flag->onAir());
    KeyRecorder recorder;
    // Subscribes the recorder to every key under "modul", so it sees each on-air change the window
    // publishes.
    window->project()->subscribe(QStringLiteral("modul"), &recorder);

    // A board goes on air as it comes online.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.keys().contains(QStringLiteral("modul.onair")),
                             WindowKit::kWaitMs);
    QVERIFY(flag->onAir());
    // Calls the board's setOnAir slot through the meta-object system. If the board object lives in
    // another thread, the call is queued there, which is why the key is then awaited with QTRY.
    QMetaObject::invokeMethod(window->board(0), "setOnAir", Q_ARG(bool, false));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.keys().contains(QStringLiteral("modul.offline")),
                             WindowKit::kWaitMs);
    QVERIFY(!flag->onAir());
    // Exactly these two keys, in this order: each state change is published once, with no repeats.
    QCOMPARE(recorder.keys(),
             (QStringList{QStringLiteral("modul.onair"), QStringLiteral("modul.offline")}));
    // The recorder is a local that is destroyed before the kit's window, so it is taken out of the
    // project's subscribers first.
    window->project()->unsubscribeAll(&recorder);
}

// The switch (Ctrl+T) sets every board to one state, off while any board
// is on air; a board that was away when it was pressed comes back in that
// state, and the next press turns both on.
void TestFMManagerBoards::onAirSwitchIsOneStateForAllBoards()
{
    BoardEmulator first;
    BoardEmulator second;
    // Boards are told apart by their address.
    const QHostAddress secondHost(QStringLiteral("127.0.0.2"));
    QVERIFY(first.start());
    QVERIFY(second.start(secondHost));
    // The port is saved so the restart below listens on the same address and port the window has
    // stored.
    const quint16 secondPort = second.port();
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/mods"), 2);
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(first));
    kit.ini->setValue(QStringLiteral("Board/1"), WindowKit::storedBoard(second));
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->board(0)->isOnline() && window->board(1)->isOnline(),
                             WindowKit::kWaitMs);
    const QByteArray off(1, '\0');
    // Returns the last on-air value the emulator received, or an empty array when it got none.
    const auto lastOnAir = [](const BoardEmulator& emulator) {
        const QList<QByteArray> values = onAirValues(emulator);
        return values.isEmpty() ? QByteArray() : values.last();
    };

    // The second board is made to be away while the switch is pressed. The first board is still on
    // air, since boards go on air as they come online.
    second.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!window->board(1)->isOnline(), WindowKit::kWaitMs);
    // Clears the first board's list, so only what the key press sends is counted.
    first.clearReceived();
    QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
    // The first board is on air, so the press turns every board off, and the first board's last
    // value becomes the off byte.
    QTRY_COMPARE_WITH_TIMEOUT(lastOnAir(first), off, WindowKit::kWaitMs);

    // Clears the second board's list before its restart, so only what the window sends as the
    // board returns is counted.
    second.clearReceived();
    QVERIFY(second.start(secondHost, secondPort));
    QTRY_VERIFY_WITH_TIMEOUT(window->board(1)->isOnline(), WindowKit::kWaitMs);
    // Every on-air value sent to the returning board must be off. It takes the state set while it
    // was away, not an on state of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!onAirValues(second).isEmpty(), WindowKit::kWaitMs);
    for (const QByteArray& value : onAirValues(second))
        QCOMPARE(value, off);

    first.clearReceived();
    second.clearReceived();
    // No board is on air now, so the second press turns both boards on.
    QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!lastOnAir(first).isEmpty() && !lastOnAir(second).isEmpty(),
                             WindowKit::kWaitMs);
    QVERIFY(lastOnAir(first) != off);
    QVERIFY(lastOnAir(second) != off);
}

// The first strip of each board, both 40 % full of a buffer of their own
// board's size; board 1 reports after board 0.
void TestFMManagerBoards::eachStripMeasuresAgainstItsOwnBoard()
{
    // No emulator is used. Board data and channel status are fed straight into the window, so the
    // test depends only on how fill levels are measured.
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/mods"), 2);
    FMManager* window = kit.open();
    // The two boards get different sizes: 1000 for board 0 and 4000 for board 1. A strip measured
    // against the wrong board would show a level other than 40 %.
    const QList<std::pair<int, quint32>> boards{{0, 1000}, {1, 4000}};
    for (const auto& [position, capacity] : boards) {
        BoardInfo info;
        info.tag = BoardInfo::kTagQRV4;
        info.pcmCapacity = capacity;
        // The RDS buffer is half the PCM one: 500 for board 0 and 2000 for board 1.
        info.rdsCapacity = capacity / 2;
        window->boardInfo(info, position);
    }
    for (const auto& [position, capacity] : boards) {
        // Gives the 1-based number of each board's first channel: 1 for board 0 and
        // kChannelsPerBoard + 1 for board 1. channel() below takes the 0-based index, number - 1.
        const int number = position * FMManager::kChannelsPerBoard + 1;
        ChannelStatus status;
        // PCM fill 1000*2/5 = 400 of 1000, and 4000*2/5 = 1600 of 4000, both 40 %. If board 1's
        // strip were measured against board 0's 1000, it would read 160 %.
        status.pcmFill = capacity * 2 / 5;
        // RDS fill 1000/5 = 200 of 500, and 4000/5 = 800 of 2000, both 40 % of that board's RDS
        // buffer.
        status.rdsFill = capacity / 5;
        window->project()->setChannelStatus(number, status);
        auto* light = window->channel(number - 1)->findChild<FMInfo*>(QStringLiteral("info"));
        QVERIFY(light);
        // The window takes the boards' run-time values once a frame.
        QTRY_VERIFY(light->toolTipText(light->area(FMInfo::RdsBar).center())
                        .contains(QStringLiteral("RDS FIFO @ 40%")));
        // QVERIFY2 prints the full tooltip on failure, so a wrong percentage can be read straight
        // from the test log.
        QVERIFY2(light->toolTipText(light->area(FMInfo::PcmBar).center())
                     .contains(QStringLiteral("PCM FIFO @ 40%")),
                 qPrintable(light->toolTipText(light->area(FMInfo::PcmBar).center())));
        QVERIFY2(light->toolTipText(light->area(FMInfo::RdsBar).center())
                     .contains(QStringLiteral("RDS FIFO @ 40%")),
                 qPrintable(light->toolTipText(light->area(FMInfo::RdsBar).center())));
    }
}

void TestFMManagerBoards::remoteStatus_data()
{
    // Each row feeds onRemote a port, a text and an error code, then gives the expected label,
    // tooltip, light state and icon.
    QTest::addColumn<uint>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("error");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("lit");
    QTest::addColumn<QString>("icon");
    // Port 0 gives no label and a dark light, showing the inactive text.
    QTest::newRow("inactive") << 0u << "" << 0u << ""
                              << "Fernsteuerung inaktiv" << false << ":/icons/ledgreen.png";
    // An empty text with no error means the server is listening, and the label shows "Port" and
    // the port number.
    QTest::newRow("listening") << 1248u << "" << 0u << "Port 1248"
                               << "keine Fernsteuerung verbunden" << false
                               << ":/icons/ledgreen.png";
    // A text with no error is the client's address. It becomes the label, appears in the tooltip,
    // and lights the light.
    QTest::newRow("client") << 1248u << "127.0.0.1" << 0u << "127.0.0.1"
                            << "Ferngesteuert von: 127.0.0.1" << true << ":/icons/ledgreen.png";
    // Ports below 1024 are shown just like any other port.
    QTest::newRow("listening below 1024")
        << 80u << "" << 0u << "Port 80"
        << "keine Fernsteuerung verbunden" << false << ":/icons/ledgreen.png";
    QTest::newRow("client on a port below 1024")
        << 1023u << "127.0.0.1" << 0u << "127.0.0.1"
        << "Ferngesteuert von: 127.0.0.1" << true << ":/icons/ledgreen.png";
    // Any nonzero error replaces the label with "Port Fehler", shows the text as the tooltip, and
    // switches the icon to the error image.
    QTest::newRow("error") << 1248u << "address in use" << 10u << "Port Fehler"
                           << "address in use" << true << ":/icons/error.png";
    QTest::newRow("error on a port below 1024")
        << 80u << "permission denied" << 3u << "Port Fehler"
        << "permission denied" << true << ":/icons/error.png";
}

void TestFMManagerBoards::remoteStatus()
{
    QFETCH(uint, port);
    QFETCH(QString, text);
    QFETCH(uint, error);
    QFETCH(QString, label);
    QFETCH(QString, tip);
    QFETCH(bool, lit);
    QFETCH(QString, icon);
    // Each row sets every part of the status: the rows share a window.
    WindowKit& kit = kept.get();
    FMManager* window = kit.window;
    // Calls onRemote directly, so no server or client is needed for this check.
    window->onRemote(port, text, error);
    QCOMPARE(kit.find<QLabel>(QStringLiteral("remoteLabel"))->text(), label);
    QCOMPARE(kit.find<QWidget>(QStringLiteral("remoteStatus"))->toolTip(), tip);
    auto* light = kit.find<QLabel>(QStringLiteral("remoteLight"));
    QCOMPARE(light->isEnabled(), lit);
    QVERIFY(WindowKit::shows(light, icon));
}

void TestFMManagerBoards::remoteClientSteersTheWindow()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    // The window sends modul.info lines to a new client first. Waiting for them means the
    // connection has been taken before any command is sent.
    client.waitFor(QStringLiteral("modul.info"));
    QTRY_COMPARE_WITH_TIMEOUT(kit.find<QLabel>(QStringLiteral("remoteLabel"))->text(),
                              QStringLiteral("127.0.0.1"), WindowKit::kWaitMs);

    // CD sets the directory that later LOAD, NEW and SAVE names are resolved in, and the window
    // stores it as Remote/path.
    client.send(QStringLiteral("CD ") + kit.dir.path());
    client.waitFor(QStringLiteral("path "));
    QCOMPARE(kit.ini->value(QStringLiteral("Remote/path")).toString(), kit.dir.path());

    // The file stores the key as "channel.1/freq", while the project reads it as "channel.1.freq".
    // writeProject returns the file's full path.
    const QString loaded =
        kit.writeProject(QStringLiteral("r.fm"), {{QStringLiteral("channel.1/freq"), "94.4"}});
    // The short name is resolved against the CD directory. A successful load is remembered as
    // Last/file1 and shown at the end of the window title.
    client.send(QStringLiteral("LOAD r.fm"));
    client.waitFor(QStringLiteral("LOAD ok: "));
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), loaded);
    QVERIFY(window->windowTitle().endsWith(loaded));
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 94.4);

    // NEW starts an empty project under the given name, so the frequency loaded from r.fm is gone.
    client.send(QStringLiteral("NEW fresh.fm"));
    QCOMPARE(client.waitFor(QStringLiteral("NEW ")), QStringLiteral("NEW ok: fresh.fm"));
    QVERIFY(window->windowTitle().endsWith(kit.path(QStringLiteral("fresh.fm"))));
    QVERIFY(window->project()->get(QStringLiteral("channel.1.freq")).toDouble() != 94.4);
    // NEW is refused for a name that already exists in the directory, and the error text is sent
    // back to the client.
    client.send(QStringLiteral("NEW r.fm"));
    QCOMPARE(client.waitFor(QStringLiteral("NEW ")),
             QStringLiteral("NEW error: Datei existiert bereits"));

    // SAVE writes the current project under the new name and makes it Last/file1.
    client.send(QStringLiteral("SAVE copy.fm"));
    QCOMPARE(client.waitFor(QStringLiteral("SAVE ")), QStringLiteral("SAVE ok: copy.fm"));
    QVERIFY(QFile::exists(kit.path(QStringLiteral("copy.fm"))));
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(),
             kit.path(QStringLiteral("copy.fm")));

    // Syncs so the bytes on disk match the settings before they are read for the comparison.
    kit.ini->sync();
    QFile ini(kit.iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    // A save to q.ini is refused with an error reply. The settings file's bytes must be the same
    // afterwards.
    client.send(QStringLiteral("SAVE q.ini"));
    QCOMPARE(client.waitFor(QStringLiteral("SAVE ")),
             QStringLiteral("SAVE error: q.ini: Die Datei gehört dem Programm selbst."));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void TestFMManagerBoards::remoteOnAirReachesTheBoard()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    FMManager* window = openWithBoardOnline(kit, emulator);
    QVERIFY(window);
    Client client(window->server()->listeningPort());
    // The on-air switch can be set remotely through the same modul keys the window publishes.
    // endsWith checks the last value the board received.
    client.send(QStringLiteral("SET modul.offline"));
    QTRY_VERIFY_WITH_TIMEOUT(onAirValues(emulator).endsWith(QByteArray(1, '\0')),
                             WindowKit::kWaitMs);
    client.send(QStringLiteral("SET modul.onair"));
    QTRY_VERIFY_WITH_TIMEOUT(onAirValues(emulator).endsWith(QByteArray(1, '\x01')),
                             WindowKit::kWaitMs);
}

// A remote client's lines sent in one go run in one pass of the window; the
// channel's board plays the project's state as it stands after them: the
// last value sent reaches the board, and no older one follows it.
void TestFMManagerBoards::remoteSetBurstReachesTheBoardInOrder()
{
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    FMManager* window = openWithBoardOnline(kit, emulator);
    QVERIFY(window);
    Client client(window->server()->listeningPort());
    client.waitFor(QStringLiteral("modul.info"));
    // Collects gain values from commands that carry exactly a slot and a gain, and whose slot item
    // is a single zero byte. Other commands the board receives are left out.
    const auto gains = [&emulator] {
        QList<QByteArray> values;
        const QList<quint16> gainOnly{BoardCommand::kSlot, BoardCommand::kGain};
        for (const auto& datagram : emulator.receivedOfType(BoardEmulator::Command)) {
            if (datagram.item(BoardCommand::kSlot) == QByteArray(1, '\0') &&
                datagram.tags() == gainOnly)
                values.append(datagram.item(BoardCommand::kGain));
        }
        return values;
    };
    // The board's form of each value, from a command of its own.
    const auto commandFor = [&](int gain) {
        emulator.clearReceived();
        // LineClient::send is called directly because Client::send takes only a QString.
        client.LineClient::send(QByteArray("SET channel.1.gain ") + QByteArray::number(gain) +
                                "\r\n");
        if (!QTest::qWaitFor([&] { return !gains().isEmpty(); }, WindowKit::kWaitMs))
            return QByteArray();
        return gains().constLast();
    };
    const QByteArray five = commandFor(-5);
    const QByteArray seven = commandFor(-7);
    // The two values learned must be distinct and present, or the checks below could not tell them
    // apart.
    QVERIFY(!five.isEmpty() && !seven.isEmpty() && five != seven);

    emulator.clearReceived();
    // Even lines (n = 0, 2, …) send -5 and odd lines send -6. The last line, n = 199, is odd, so
    // the burst ends on -6.
    constexpr int kLines = 200;
    QByteArray burst;
    for (int n = 0; n < kLines; ++n)
        burst += n % 2 ? "SET channel.1.gain -6\r\n" : "SET channel.1.gain -5\r\n";
    client.LineClient::send(burst);
    // Waits until the last gain sent is no longer -5's form. That value must then be -6's, which
    // is also checked to differ from -7's.
    QTRY_VERIFY_WITH_TIMEOUT(!gains().isEmpty() && gains().constLast() != five, WindowKit::kWaitMs);
    const QByteArray six = gains().constLast();
    QVERIFY(six != seven);
    // A marker sent after the burst: the command before it is the burst's
    // last value.
    client.LineClient::send("SET channel.1.gain -7\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(gains().contains(seven), WindowKit::kWaitMs);
    const QList<QByteArray> sent = gains();
    QCOMPARE(sent.constLast(), seven);
    // The command just before the marker is the burst's -6. No older -5 from the burst reached the
    // board after it.
    QCOMPARE(sent[sent.size() - 2], six);
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.gain")).toInt(), -7);
}

void TestFMManagerBoards::remoteSetBeforeAnotherProjectStaysWithItsProject_data()
{
    // Each row gives the line that changes the project, and the start of the answer the client
    // expects for it.
    QTest::addColumn<QByteArray>("projectLine");
    QTest::addColumn<QString>("answer");
    QTest::newRow("new project") << QByteArray("NEW x.fm") << "NEW ok: x.fm";
    QTest::newRow("project loaded") << QByteArray("LOAD off.fm") << "LOAD ok: ";
}

// A client's change of a channel and the next project in one write: the
// change belongs to the project it was made in. The board ends with what
// the new project says of the channel, as the client is told.
void TestFMManagerBoards::remoteSetBeforeAnotherProjectStaysWithItsProject()
{
    QFETCH(QByteArray, projectLine);
    QFETCH(QString, answer);
    BoardEmulator emulator;
    QVERIFY(emulator.start());
    WindowKit kit;
    FMManager* window = openWithBoardOnline(kit, emulator);
    QVERIFY(window);
    // Both files leave channel 5 unused, so only the client's SET could turn it on.
    const QList<std::pair<QString, QString>> channelOff = {
        {QStringLiteral("channel.5/used"), QStringLiteral("0")},
        {QStringLiteral("channel.5/freq"), QStringLiteral("91.2")}};
    kit.writeProject(QStringLiteral("first.fm"), channelOff);
    kit.writeProject(QStringLiteral("off.fm"), channelOff);
    Client client(window->server()->listeningPort());
    client.waitFor(QStringLiteral("modul.info"));
    client.send(QStringLiteral("CD ") + kit.dir.path());
    client.waitFor(QStringLiteral("path "));
    client.send(QStringLiteral("LOAD first.fm"));
    // The client loads first.fm from the kit directory, so the SET below is made in this project.
    client.waitFor(QStringLiteral("LOAD ok: "));

    // The used switch of the last whole record channel 5 was sent; empty
    // when none was.
    const auto lastUsed = [&emulator] {
        // Keeps only the first byte of the program-config item from the last command to channel 5
        // that carries one.
        QByteArray used;
        for (const auto& datagram : emulator.commandsTo(5)) {
            if (datagram.tags().contains(BoardCommand::kProgramConfig))
                used = datagram.item(BoardCommand::kProgramConfig).left(1);
        }
        return used;
    };
    // Waits until the board has received first.fm's setting for channel 5, a single zero byte.
    QTRY_COMPARE_WITH_TIMEOUT(lastUsed(), QByteArray(1, '\0'), WindowKit::kWaitMs);
    FMBoard* board = window->board(0);
    // The board must have settled before the list is cleared. Otherwise setup commands still in
    // flight would count as coming from the write below.
    QVERIFY(boardSettled(*board, emulator, WindowKit::kWaitMs));
    emulator.clearReceived();

    // Both lines go out in one write, so the window reads the SET and the project change in the
    // same pass.
    client.LineClient::send("SET channel.5.used 1\r\n" + projectLine + "\r\n");
    // The answer up to its first space ("NEW " or "LOAD ") picks the reply line to wait for. The
    // reply must then start with the whole answer, and LOAD follows its answer with the file's
    // path.
    QVERIFY(client.waitFor(answer.left(answer.indexOf(u' ')) + u' ').startsWith(answer));
    // The project now open still has channel 5 unused: the SET stayed with the project it was made
    // in.
    QCOMPARE(window->project()->get(QStringLiteral("channel.5.used")).toInt(), 0);

    // Whatever the old project sent on is handled by the board thread once
    // it has taken the new one, and has reached the board once it settled.
    QTRY_VERIFY_WITH_TIMEOUT(!lastUsed().isEmpty(), WindowKit::kWaitMs);
    // After the board settles, the last record for channel 5 is the new project's zero byte, not
    // the SET's value.
    QVERIFY(boardSettled(*board, emulator, WindowKit::kWaitMs));
    QCOMPARE(lastUsed(), QByteArray(1, '\0'));
}

void TestFMManagerBoards::portDialogMovesTheServer()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    // Listening on port 0 lets the system pick a free port. The probe is closed again so the
    // control server can take that port.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::Any));
    const quint16 port = probe.serverPort();
    probe.close();
    ModalQuestions::setNextDialogAction([port](QDialog* dialog) {
        // Selects all and types the port, the way an operator edits the field, rather than calling
        // setValue.
        auto* app = dialog->findChild<QSpinBox*>(QStringLiteral("portApp"));
        app->selectAll();
        QTest::keyClicks(app, QString::number(port));
        dialog->findChild<QSpinBox*>(QStringLiteral("portRDS"))->setValue(40001);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Bsave")), Qt::LeftButton);
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actRemote"));
    // Save stores both ports and moves the running server to the new control port.
    QCOMPARE(kit.ini->value(QStringLiteral("Remote/portControl")).toUInt(), uint(port));
    QCOMPARE(kit.ini->value(QStringLiteral("Remote/portRDSData")).toUInt(), 40001u);
    QVERIFY(window->server()->isListening());
    QCOMPARE(window->server()->listeningPort(), port);
    Client client(port);
    // A new client on the moved port receives a line starting with "--", which shows the server
    // answers there.
    QCOMPARE(client.waitFor(QStringLiteral("--")), QStringLiteral("--"));

    // Cancel applies nothing, whatever the fields show.
    ModalQuestions::setNextDialogAction([](QDialog* dialog) {
        // The field is changed before Cancel, so the checks below show a cancelled value is
        // neither applied nor stored.
        dialog->findChild<QSpinBox*>(QStringLiteral("portApp"))->setValue(2000);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Bcancel")),
                          Qt::LeftButton);
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actRemote"));
    QCOMPARE(window->server()->listeningPort(), port);
    QCOMPARE(kit.ini->value(QStringLiteral("Remote/portControl")).toUInt(), uint(port));
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMManagerBoards::bandDialog_data()
{
    // Each row gives the band button to click, whether OK is pressed, and the band and attenuation
    // expected afterwards.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("attenuation");
    QTest::newRow("OK stores Japan, -12 dB") << "bandJP" << true << 1 << -12;
    // Brazil's row types -12 and then asks for -40, yet -31 is expected. QSpinBox::setValue clamps
    // to the field's range, so -31 must be its lower limit here.
    QTest::newRow("OK stores Brazil, -31 dB") << "bandBR" << true << 2 << -31;
    // Cancel after choosing Brazil and typing -7 leaves the project at band 0 and attenuation 0.
    QTest::newRow("Cancel stores nothing") << "bandBR" << false << 0 << 0;
}

void TestFMManagerBoards::bandDialog()
{
    QFETCH(QString, button);
    QFETCH(bool, accepted);
    QFETCH(int, band);
    QFETCH(int, attenuation);
    WindowKit kit;
    FMManager* window = kit.open();
    ModalQuestions::setNextDialogAction([button, accepted](QDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QRadioButton*>(button), Qt::LeftButton);
        auto* att = dialog->findChild<QSpinBox*>(QStringLiteral("att"));
        att->selectAll();
        // OK rows type -12. The Cancel row types -7, a value that must never be stored.
        QTest::keyClicks(att, accepted ? QStringLiteral("-12") : QStringLiteral("-7"));
        if (button == QStringLiteral("bandBR"))
            att->setValue(-40);
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("dialogButtonBox"));
        box->button(accepted ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actFMBand"));
    // Band and attenuation must agree across the project's accessors, its raw file keys and the
    // tab flag.
    QCOMPARE(window->project()->band(), band);
    QCOMPARE(window->project()->attenuation(), attenuation);
    // The project keys "board.band" and "board.attn", as the file holds them.
    QCOMPARE(window->project()->rawValue(QStringLiteral("board/band"), 0).toInt(), band);
    QCOMPARE(window->project()->rawValue(QStringLiteral("board/attn"), 0).toInt(), attenuation);
    auto* flag = kit.find<TabFlag>(QStringLiteral("tabFlag"));
    QCOMPARE(flag->band(), band);
    QCOMPARE(flag->attenuation(), attenuation);
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMManagerBoards::remoteAttenuationOutlivesTheBandDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("band");
    // With no button clicked, OK must keep band 0. With Japan clicked, OK stores band 1 alongside
    // the client's attenuation.
    QTest::newRow("OK with nothing changed") << "" << 0;
    QTest::newRow("OK with Japan chosen") << "bandJP" << 1;
}

// A client sets the attenuation while the band dialog is open: the dialog
// shows it, and OK writes only what the operator changed.
void TestFMManagerBoards::remoteAttenuationOutlivesTheBandDialog()
{
    QFETCH(QString, button);
    QFETCH(int, band);
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    int shown = 0;
    // Runs while the band dialog is modal. waitFor keeps the event loop turning, so the server
    // handles the SET during the dialog.
    ModalQuestions::setNextDialogAction([&](QDialog* dialog) {
        client.send(QStringLiteral("SET board.attn -10"));
        const QString reply = client.waitFor(QStringLiteral("SET "));
        if (!reply.startsWith(QLatin1String("SET ok")))
            qWarning("%s", qPrintable(reply));
        shown = dialog->findChild<QSpinBox*>(QStringLiteral("att"))->value();
        if (!button.isEmpty())
            QTest::mouseClick(dialog->findChild<QRadioButton*>(button), Qt::LeftButton);
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("dialogButtonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actFMBand"));
    // The spin box showed -10 after the client's SET, so the open dialog follows the remote
    // change.
    QCOMPARE(shown, -10);
    // OK did not write the dialog's earlier attenuation over the client's -10.
    QCOMPARE(window->project()->attenuation(), -10);
    QCOMPARE(window->project()->band(), band);
    QCOMPARE(window->project()->rawValue(QStringLiteral("board/attn"), 0).toInt(), -10);
    QCOMPARE(kit.find<TabFlag>(QStringLiteral("tabFlag"))->attenuation(), -10);
}

void TestFMManagerBoards::operatorsPickOutlivesRemoteValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("other");
    // Emphasis 2 matches the pre75 button, band 1 matches the bandJP button, and attenuation is
    // typed as -12 and then overwritten remotely with -3.
    QTest::newRow("channel dialog, 75 us") << "channel.1.emph" << 2 << 0;
    QTest::newRow("band dialog, Japan") << "board.band" << 1 << 0;
    QTest::newRow("band dialog, attenuation") << "board.attn" << -12 << -3;
}

// The operator picks a value; a client sets the same value, then another.
// The field still shows his pick at OK, and OK writes it.
void TestFMManagerBoards::operatorsPickOutlivesRemoteValues()
{
    QFETCH(QString, key);
    QFETCH(int, picked);
    QFETCH(int, other);
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    const bool channel = key.startsWith(QLatin1String("channel."));
    QList<int> shown;
    ModalQuestions::setNextDialogAction([&](QDialog* dialog) {
        // Returns the value the field shows: 2 or 1 when the chosen radio button is checked,
        // otherwise -1, or the spin box value for attenuation.
        const auto read = [&] {
            if (channel)
                return dialog->findChild<QRadioButton*>(QStringLiteral("pre75"))->isChecked() ? 2
                                                                                              : -1;
            if (key == QLatin1String("board.band"))
                return dialog->findChild<QRadioButton*>(QStringLiteral("bandJP"))->isChecked() ? 1
                                                                                               : -1;
            return dialog->findChild<QSpinBox*>(QStringLiteral("att"))->value();
        };
        if (channel) {
            QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("pre75")),
                              Qt::LeftButton);
        } else if (key == QLatin1String("board.band")) {
            QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("bandJP")),
                              Qt::LeftButton);
        } else {
            auto* att = dialog->findChild<QSpinBox*>(QStringLiteral("att"));
            // The spin box gets focus and its text is replaced by typing, as when the operator
            // edits it by hand.
            att->setFocus();
            att->selectAll();
            QTest::keyClicks(att, QString::number(picked));
        }
        // The client first sends the operator's own value and then another one. After each, the
        // pages are settled and the field is read back.
        for (const int value : {picked, other}) {
            client.send(QStringLiteral("SET %1 %2").arg(key).arg(value));
            const QString reply = client.waitFor(QStringLiteral("SET "));
            if (!reply.startsWith(QLatin1String("SET ok")))
                qWarning("%s", qPrintable(reply));
            kit.settlePages();
            shown.append(read());
        }
        // The channel dialog's button box is "buttonBox", while the band dialog uses
        // "dialogButtonBox".
        const QString box =
            channel ? QStringLiteral("buttonBox") : QStringLiteral("dialogButtonBox");
        dialog->findChild<QDialogButtonBox*>(box)->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    });
    // The channel dialog is opened from the first channel's Bconfig button, and the band dialog
    // from its action.
    if (channel)
        window->channel(0)->findChild<QToolButton*>(QStringLiteral("Bconfig"))->click();
    else
        kit.trigger(QStringLiteral("actFMBand"));
    // Both reads show the operator's pick, so neither the matching nor the other remote value
    // replaced it in the field.
    QCOMPARE(shown, QList<int>({picked, picked}));
    // OK writes the pick over the client's last value.
    QCOMPARE(window->project()->get(key).toInt(), picked);
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

// Positions are swapped by double-clicks in the dialog; the window stores
// the boards in their new order.
void TestFMManagerBoards::connectDialogStoresTheChoice_data()
{
    // "Verbinden" presses Bset and "Schliessen" presses Bcancel.
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Verbinden") << true;
    QTest::newRow("Schliessen") << false;
}

void TestFMManagerBoards::connectDialogStoresTheChoice()
{
    QFETCH(bool, accepted);
    BoardEmulator first;
    BoardEmulator second;
    // Distinct addresses keep both stored boards from being refused as duplicates. Their numbers
    // are 1 and 2.
    QVERIFY(first.start(QHostAddress(QStringLiteral("127.0.0.1"))));
    QVERIFY(second.start(QHostAddress(QStringLiteral("127.0.0.2"))));
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/mods"), 2);
    kit.ini->setValue(QStringLiteral("Board/0"), WindowKit::storedBoard(first, 1));
    kit.ini->setValue(QStringLiteral("Board/1"), WindowKit::storedBoard(second, 2));
    FMManager* window = kit.open();
    ModalQuestions::setNextDialogAction([accepted](QDialog* dialog) {
        // Clicks the cell first and then double-clicks it at the cell's center in the view's
        // viewport, where the table takes mouse input.
        const auto doubleClick = [dialog](const QString& view, int row) {
            auto* table = dialog->findChild<QTableView*>(view);
            const QRect cell = table->visualRect(table->model()->index(row, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Double-clicking row 1 in m1 and row 0 in m2 swaps the two positions.
        doubleClick(QStringLiteral("m1"), 1);
        doubleClick(QStringLiteral("m2"), 0);
        const QString button = accepted ? QStringLiteral("Bset") : QStringLiteral("Bcancel");
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actConnect"));
    // With Bset, position 0 holds the second board and position 1 the first. With Bcancel, the
    // stored order is unchanged.
    const QString zero =
        accepted ? WindowKit::storedBoard(second, 2) : WindowKit::storedBoard(first, 1);
    const QString one =
        accepted ? WindowKit::storedBoard(first, 1) : WindowKit::storedBoard(second, 2);
    QCOMPARE(kit.ini->value(QStringLiteral("Board/0")).toString(), zero);
    QCOMPARE(kit.ini->value(QStringLiteral("Board/1")).toString(), one);
    // The swap keeps the modulator count at 2.
    QCOMPARE(kit.ini->value(QStringLiteral("Board/mods")).toInt(), 2);
    // The live board at position 0 follows the stored order too, not only the settings.
    QCOMPARE(window->board(0)->address().ipv4, (accepted ? second : first).ipv4());
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestFMManagerBoards::configDialogRunsThroughTheSeam()
{
    WindowKit kit;
    kit.open();
    // Captures log texts under the "~Calib" filter while the dialog opens.
    LogCapture log(QStringLiteral("~Calib"));
    QString title;
    ModalQuestions::setNextDialogAction([&title](QDialog* dialog) {
        title = dialog->windowTitle();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Bcancel")),
                          Qt::LeftButton);
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actConfig"));
    // The dialog opens through the ModalQuestions seam, which the title read in the queued action
    // shows.
    QCOMPARE(title, QStringLiteral("Modulator konfigurieren"));
    // Opening the configuration dialog gives exactly one captured log text.
    QCOMPARE(log.texts().size(), 1);
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

// QTEST_MAIN builds the application object and runs each private slot as a test. The moc include
// is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFMManagerBoards)
#include "tst_fmmanagerboards.moc"
