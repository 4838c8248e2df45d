// The window's side of the boards and the remote control: the server and
// the four board threads, their status lights, the on-air state, band and
// attenuation, and the board, port and band dialogs.
#include "main/BoardController.h"
#include "main/MainLogging.h"
#include "main/ShutdownSignals.h"

#include "board/FMBoard.h"
#include "channels/ChannelView.h"
#include "channels/FMChannel.h"
#include "channels/Spectrum.h"
#include "channels/TabFlag.h"
#include "connect/FMBand.h"
#include "connect/FMCalib.h"
#include "connect/FMConnect.h"
#include "gui/ModalQuestions.h"
#include "remote/FMServer.h"
#include "remote/RDSServer.h"
#include "remote/dialog/Remote.h"
#include "settings/CheckedIni.h"
#include "settings/FMSettings.h"

#include <QAction>
#include <QDebug>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

// The RDS start port taken when the ini has no Remote/portRDSData or one out of range.
constexpr unsigned kDefaultRdsDataPort = 4001;
// Board/osci when the ini has no such key; every board thread is given the same value.
constexpr unsigned kDefaultOsciMHz = 52;

// Pixmaps from the resources: red for a position without a board or a port error, green for
// online, and the third for a board another client took.
const QString kErrorLight = QStringLiteral(":/icons/error.png");
const QString kGreenLight = QStringLiteral(":/icons/ledgreen.png");
const QString kWarningLight = QStringLiteral(":/icons/errorwarning.png");

// Read through storedPort at start and by the port dialog, and written back by onRemote.
const QString kControlPortKey = QStringLiteral("Remote/portControl");
const QString kRdsPortKey = QStringLiteral("Remote/portRDSData");

// Positions count from zero in the ini ("Board/0" is the first), while tooltips and texts count
// from one.
QString boardKey(int position)
{
    return QStringLiteral("Board/%1").arg(position);
}

// A port from the ini within the range the port dialog offers, else the
// default: a hand-edited or damaged ini must not open some other port.
quint16 storedPort(const QSettings& ini, const QString& key, uint fallback, uint highest)
{
    // A missing key is no error: the default is taken without a warning.
    const QVariant stored = ini.value(key);
    if (!stored.isValid())
        return quint16(fallback);
    bool number = false;
    // toUInt fails on text such as "abc" or "-1", leaving number false; " 5000 " trims to 5000 and
    // passes if it lies in the range.
    const uint port = stored.toString().trimmed().toUInt(&number);
    if (number && port >= uint(Remote::kLowestPort) && port <= highest)
        return quint16(port);
    // The warning names the key, the stored text and the range, so a bad hand edit can be found in
    // the log.
    qCWarning(lcMain, "man: %s=%s is no port of %d-%u, using %u", qPrintable(key),
              qPrintable(stored.toString()), Remote::kLowestPort, highest, fallback);
    return quint16(fallback);
}

quint16 controlPort(const QSettings& ini)
{
    // Bounded above by Remote::kHighestControlPort, falling back to FMServer::kDefaultPort.
    return storedPort(ini, kControlPortKey, FMServer::kDefaultPort,
                      uint(Remote::kHighestControlPort));
}

quint16 rdsStartPort(const QSettings& ini)
{
    return storedPort(ini, kRdsPortKey, kDefaultRdsDataPort, uint(Remote::kHighestRdsStartPort));
}

} // namespace

// The controller is a child of the window and goes with it; the ini is only borrowed.
BoardController::BoardController(QSettings* settings, const View& shownOn)
    : QObject(shownOn.window), ini(settings), view(shownOn)
{
    // More than four boards cannot be driven, and no channel lies beyond 96.
    modCount = std::clamp(ini->value(QStringLiteral("Board/mods"), 1).toInt(), 1, kBoards);
    // Built here, so boardStatus and remoteStatus give widgets before startRemote or startBoard
    // runs.
    addStatusLights();
}

void BoardController::addStatusLights()
{
    // Each container is a window child holding one tight horizontal row with a 3-pixel gap on its
    // right.
    auto makeContainer = [this] {
        auto* container = new QWidget(view.window);
        auto* row = new QHBoxLayout(container);
        row->setSpacing(3);
        row->setContentsMargins(0, 0, 3, 0);
        return container;
    };
    lights = makeContainer();
    // All four positions get a label and a light; only the first modCount are visible, so
    // connectTo can show more later without building anything.
    for (int b = 0; b < kBoards; ++b) {
        // Stays until boardInfo writes the board's serial text.
        auto* label = new QLabel(QStringLiteral("#???"), lights);
        label->setObjectName(QStringLiteral("boardLabel%1").arg(b));
        // For b = 1 the tooltip names the 2. modulator with channels 25 - 48 (24 * 1 + 1 to 24 * 1
        // + 24).
        label->setToolTip(tr("%1. Modulator, Channels %2 - %3")
                              .arg(b + 1)
                              .arg(kChannelsPerBoard * b + 1)
                              .arg(kChannelsPerBoard * b + kChannelsPerBoard));
        auto* light = new QLabel(lights);
        light->setObjectName(QStringLiteral("boardLight%1").arg(b));
        // Every position starts red; only online turns it green.
        light->setPixmap(QPixmap(kErrorLight));
        lights->layout()->addWidget(label);
        lights->layout()->addWidget(light);
        label->setVisible(b < modCount);
        light->setVisible(b < modCount);
        boardLabels[b] = label;
        boardLights[b] = light;
    }

    remoteBox = makeContainer();
    remoteBox->setObjectName(QStringLiteral("remoteStatus"));
    remoteLabel = new QLabel(tr("Fernsteuerung:"), remoteBox);
    remoteLabel->setObjectName(QStringLiteral("remoteLabel"));
    remoteLight = new QLabel(remoteBox);
    remoteLight->setObjectName(QStringLiteral("remoteLight"));
    remoteLight->setPixmap(QPixmap(kGreenLight));
    remoteBox->layout()->addWidget(remoteLabel);
    remoteBox->layout()->addWidget(remoteLight);
    // Port 0 and no error put the remote part in its inactive state: light disabled, no label
    // text, until the server reports.
    onRemote(0, QString());
}

FMBoard* BoardController::board(int position) const
{
    // Null for a position out of range, and for every position before startBoard or after stop.
    return position >= 0 && position < kBoards ? boards[position] : nullptr;
}

// A board thread reports its board offline as it ends; the controller stops
// listening first, so no report is queued to a window half torn down.
void BoardController::stop()
{
    qCDebug(lcMain, "~MAN quit mod threads");
    for (FMBoard* b : boards) {
        if (b)
            disconnect(b, nullptr, this, nullptr);
    }
    // Every thread is told to stop before any is waited for, so they wind down side by side rather
    // than one after another.
    for (FMBoard* b : boards) {
        if (b) {
            // Undoes endAtSignal from startBoard before the board is deleted below.
            ShutdownSignals::forget(b);
            b->stop();
        }
    }
    for (FMBoard* b : boards) {
        if (b)
            b->wait();
    }
    qCDebug(lcMain, "~MAN kill mods");
    // By reference, so each slot is nulled and board() gives null afterwards.
    for (FMBoard*& b : boards) {
        delete b;
        b = nullptr;
    }
    // Without a store, updateBand, applyModulators and checkFlag's publishing do nothing.
    store.reset();
}

void BoardController::setProject(const QSharedPointer<FMSettings>& project)
{
    // Slots still null, as before startBoard, are skipped; a board created later does not get this
    // store from here.
    store = project;
    for (FMBoard* b : boards) {
        if (b)
            b->setConfig(store);
    }
}

void BoardController::startRemote()
{
    // A child of the window; startBoard connects its setOnAir, so this must run first.
    remoteServer = new FMServer(view.window);
    remoteServer->setPort(controlPort(*ini));
    // qOverload picks the three-argument onRemote, since the port dialog's slot without arguments
    // shares the name.
    connect(remoteServer, &FMServer::onRemote, this,
            qOverload<uint, const QString&, uint>(&BoardController::onRemote));
    connect(remoteServer, &FMServer::onCD, this, &BoardController::onRemoteCD);
    connect(remoteServer, &FMServer::onBand, this, &BoardController::updateBand);
}

void BoardController::startBoard()
{
    const unsigned rdsPort = rdsStartPort(*ini);
    const unsigned osci = ini->value(QStringLiteral("Board/osci"), kDefaultOsciMHz).toUInt();
    RDSServer::serveProgrammes();
    // All four threads are made whatever modCount is; connectBoards gives the unused ones an empty
    // address.
    for (int b = 0; b < kBoards; ++b) {
        auto* board = new FMBoard(b, rdsPort, osci);
        boards[b] = board;
        // A signal switches its carrier off even while this thread is stuck.
        ShutdownSignals::endAtSignal(board);
        connect(board, &FMBoard::onair, this, &BoardController::showOnAir);
        connect(board, &FMBoard::online, this, &BoardController::online);
        connect(board, &FMBoard::offline, this, &BoardController::offline);
        connect(board, &FMBoard::boardInfo, this, &BoardController::boardInfo);
        connect(board, &FMBoard::userUnlock, this, &BoardController::userUnlock);
        connect(view.disconnect, &QAction::triggered, board, &FMBoard::disconnectRequest);
    }
    // The remote server, the flag's click and the window's action all end in the same setAllOnAir.
    connect(remoteServer, &FMServer::setOnAir, this, &BoardController::setAllOnAir);
    connect(view.flag, &TabFlag::clickOnAir, this, &BoardController::toggleOnAir);
    connect(view.onAir, &QAction::triggered, this, &BoardController::toggleOnAir);
    connect(view.flag, &TabFlag::clickBand, this, &BoardController::getFMBand);
    // Boards are named only by the Board/<n> keys; the single host and port keys are dropped from
    // the ini.
    ini->remove(QStringLiteral("Board/host"));
    ini->remove(QStringLiteral("Board/port"));

    // Only the first modCount stored positions are read; the rest get an empty address in
    // connectBoards.
    QList<BoardIP> stored;
    for (int b = 0; b < modCount; ++b)
        stored.append(storedBoard(b));
    connectBoards(modCount, stored);
}

// Every used position starts red. One board can be driven from one position
// only, so a position whose address repeats an earlier one stays without a
// board (an empty address counts as address 0 and repeats too).
void BoardController::connectBoards(int count, const QList<BoardIP>& list)
{
    // With addresses A, B, A, positions 0 and 1 connect, while position 2 stays red and its thread
    // gets an empty address.
    QList<quint32> seen;
    int b = 0;
    // A list shorter than count leaves its missing positions hidden like unused ones, by the loop
    // below.
    for (; b < count && b < kBoards && b < list.size(); ++b) {
        const BoardIP& address = list[b];
        showPosition(b, true);
        // Red with its tooltip until the board reports online; the tip is built from the ini, not
        // from list.
        offline(address, b);
        if (seen.contains(address.ipv4)) {
            boards[b]->connectTo(BoardIP());
            continue;
        }
        seen.append(address.ipv4);
        boards[b]->connectTo(address);
    }
    for (; b < kBoards; ++b) {
        showPosition(b, false);
        boards[b]->connectTo(BoardIP());
    }
}

void BoardController::showPosition(int position, bool shown)
{
    // No range check: every caller keeps position below kBoards.
    view.tiles[position]->setVisible(shown);
    boardLights[position]->setVisible(shown);
    boardLabels[position]->setVisible(shown);
}

BoardIP BoardController::storedBoard(int position) const
{
    // Parsed anew on each call, so an address storeBoard just wrote is seen at once.
    return BoardIP::fromText(ini->value(boardKey(position)).toString());
}

void BoardController::storeBoard(int position, const BoardIP& address)
{
    ini->setValue(boardKey(position), address.toText());
}

void BoardController::offline(const BoardIP&, int position)
{
    if (position < 0 || position >= kBoards)
        return;
    // Clears this board's bit: position 2 turns 0b0111 into 0b0011.
    onlineMask &= quint8(~(1u << position));
    view.tiles[position]->setState(1);
    boardLights[position]->setPixmap(QPixmap(kErrorLight));
    boardLights[position]->setToolTip(offlineTip(position));
    checkFlag();
}

// Boards are told apart by their IPv4 address: a position that repeats an
// earlier one's address gets no board, and its light says which one has it.
QString BoardController::offlineTip(int position) const
{
    const BoardIP address = storedBoard(position);
    // An empty address ends the loop at once, so an empty position gets the plain tip rather than
    // a repeat notice.
    for (int earlier = 0; earlier < position && address.ipv4 != 0; ++earlier) {
        if (storedBoard(earlier).ipv4 == address.ipv4)
            return tr("Nicht verbunden: %1 ist schon die IP-Adresse des %2. Modulators")
                .arg(QHostAddress(address.ipv4).toString())
                .arg(earlier + 1);
    }
    return tr("Modulator nicht verbunden");
}

void BoardController::online(const BoardIP&, int position)
{
    if (position < 0 || position >= kBoards)
        return;
    onlineMask |= quint8(1u << position);
    view.tiles[position]->setState(3);
    QLabel* light = boardLights[position];
    light->setPixmap(QPixmap(kGreenLight));
    // Cleared first, so a position without a thread keeps no old firmware text; otherwise the tip
    // reads as v and the firmware number.
    light->setToolTip(QString());
    if (boards[position])
        light->setToolTip(QStringLiteral("v%1").arg(boards[position]->lastBoardInfo().firmware));
    checkFlag();
}

void BoardController::userUnlock(int position)
{
    if (position < 0 || position >= kBoards)
        return;
    // The third light, which the next online or offline report replaces; the tile then asks about
    // taking the board back.
    boardLights[position]->setPixmap(QPixmap(kWarningLight));
    boardLights[position]->setToolTip(tr("Modulator extern verbunden"));
    view.tiles[position]->askUnlock(boards[position]);
}

// One carrier state for the whole installation: the switch turns every
// board off when any board is on air, else every board on. A board that is
// away keeps the request and takes that state when it comes back.
void BoardController::toggleOnAir()
{
    // Only online boards count: online 0b0011 and on air 0b0100 give 0, so every board is switched
    // on.
    setAllOnAir((onlineMask & onAirMask) == 0);
}

void BoardController::setAllOnAir(bool on)
{
    // Offline boards are told too, so they take the state when they come back.
    for (FMBoard* board : boards) {
        if (board)
            board->setOnAir(on);
    }
}

void BoardController::showOnAir(bool on, int position)
{
    if (position < 0 || position >= kBoards)
        return;
    if (on)
        onAirMask |= quint8(1u << position);
    else
        onAirMask &= quint8(~(1u << position));
    checkFlag();
}

void BoardController::checkFlag()
{
    view.onAir->setEnabled(onlineMask != 0);
    const bool air = onlineMask != 0 && onAirMask != 0;
    // Only a change reaches the flag and the store; since airShown starts true, the first call
    // with nothing on air publishes modul.offline.
    if (air == airShown)
        return;
    airShown = air;
    view.flag->setOnAir(air);
    if (store)
        store->publish(air ? QStringLiteral("modul.onair") : QStringLiteral("modul.offline"),
                       QString());
}

void BoardController::boardInfo(const BoardInfo& info, int position)
{
    if (position < 0 || position >= kBoards)
        return;
    // The number is padded to three digits, e.g. "MOD: #007 v3".
    qCInfo(lcMain, "MOD: #%03d v%d", int(info.number), int(info.firmware));
    boardLabels[position]->show();
    boardLabels[position]->setText(info.serialText());
    BoardIP stored = storedBoard(position);
    // The box number lives in the stored MAC's last two bytes, the first four zeroed: number
    // 0x0123 stores 0x01 and 0x23. Written only on a difference, so a repeated report leaves the
    // ini alone.
    if (stored.boxNumber() != info.number) {
        std::fill(stored.mac.begin(), stored.mac.begin() + 4, quint8(0));
        stored.mac[4] = quint8(info.number >> 8);
        stored.mac[5] = quint8(info.number & 0xFF);
        storeBoard(position, stored);
    }
    // Boards differ in their buffer sizes: each strip measures its fill
    // against its own board's.
    for (int i = 0; i < kChannelsPerBoard; ++i)
        view.strips[position * kChannelsPerBoard + i]->updateInfo(info);
    emit boardsChanged();
    // The board that reported gets the store's band and attenuation, as do all others.
    updateBand();
}

void BoardController::updateBand()
{
    if (!store)
        return;
    // Called after board reports and by the server's band signal: the store's values go to every
    // board, back to the store, to the flag and to an open band dialog.
    int band = store->band();
    int attenuation = store->attenuation();
    for (FMBoard* b : boards) {
        if (b)
            b->setFMBand(band, attenuation);
    }
    store->setBandAttn(band, attenuation);
    view.flag->setBand(band, attenuation);
    // Null when no dialog is open, and cleared by QPointer if one is deleted.
    if (bandDialog)
        bandDialog->follow(band, attenuation);
}

// Only what the operator changed is written: an attenuation or band a
// remote client set while the dialog was open stays as it was set.
void BoardController::getFMBand()
{
    // Without a store the dialog opens on 0 and 0, and nothing it returns is written.
    FMBand dialog(view.window, store ? store->band() : 0, store ? store->attenuation() : 0);
    // Set only while the modal loop runs, so updateBand can show remote changes in it.
    bandDialog = &dialog;
    const int result = ModalQuestions::exec(&dialog);
    bandDialog = nullptr;
    if (result != QDialog::Accepted || !store ||
        (!dialog.bandChanged() && !dialog.attenuationChanged()))
        return;
    // If only the attenuation changed, the band comes from the store now, which may hold a band a
    // remote client set meanwhile.
    int band = dialog.bandChanged() ? dialog.band() : store->band();
    int attenuation = dialog.attenuationChanged() ? dialog.attenuation() : store->attenuation();
    store->setBandAttn(band, attenuation);
    updateBand();
}

void BoardController::onConnect()
{
    // Positions without address or port are left out and repeated addresses shown once, so the
    // dialog lists each board once.
    QList<BoardIP> list;
    for (int b = 0; b < kBoards; ++b) {
        const BoardIP address = storedBoard(b);
        if (address.ipv4 == 0 || address.port == 0)
            continue;
        const bool known = std::any_of(list.cbegin(), list.cend(), [&](const BoardIP& other) {
            return other.ipv4 == address.ipv4;
        });
        if (!known)
            list.append(address);
    }
    FMConnect dialog(modCount, list, view.channelPage);
    connect(&dialog, &FMConnect::connectTo, this, &BoardController::connectTo);
    ModalQuestions::exec(&dialog);
}

void BoardController::connectTo(int count, const QList<BoardIP>& list)
{
    qCInfo(lcMain, "MOD: connectTo %d %d", count, int(list.size()));
    // A count of 0 becomes 1, a count of 7 becomes 4.
    modCount = std::clamp(count, 1, kBoards);
    ini->setValue(QStringLiteral("Board/mods"), modCount);
    // Written before connectBoards, whose offline calls build the tooltips from the stored
    // addresses.
    for (int b = 0; b < modCount && b < list.size(); ++b)
        storeBoard(b, list[b]);
    connectBoards(modCount, list);
    applyModulators();
}

void BoardController::applyModulators()
{
    // Without a store the count reaches only the ini and the boards; the spectrum keeps its
    // channel count.
    if (!store)
        return;
    store->setModulatorCount(modCount);
    // Three modulators give 72 channels.
    view.flag->spectrum()->setChannelCount(modCount * kChannelsPerBoard);
    emit boardsChanged();
}

void BoardController::onRemote()
{
    // The dialog opens on the ports as storedPort reads them, so an out-of-range stored value
    // shows as its default.
    Remote dialog(controlPort(*ini), rdsStartPort(*ini), view.window);
    if (ModalQuestions::exec(&dialog) != QDialog::Accepted)
        return;
    // Stored as the dialog returns them; the next start checks them through storedPort again.
    ini->setValue(kControlPortKey, dialog.portApp());
    ini->setValue(kRdsPortKey, dialog.portRDS());
    // The server takes the new control port at once; each board gets the RDS port below.
    remoteServer->setPort(dialog.portApp());
    for (FMBoard* b : boards) {
        if (b)
            b->setPendingCommand(dialog.portRDS());
    }
}

// The folder is kept for the next start; a client whose CD the disk did
// not take is told, as for its changes of the project, and the ini keeps
// trying.
void BoardController::onRemoteCD(const QString& path)
{
    // Written to the settings before writeNow, so the path is there even when the disk write
    // fails.
    ini->setValue(QStringLiteral("Remote/path"), path);
    // Only a CheckedIni can tell a failed write; a plain QSettings writes on its own and nothing
    // is reported.
    auto* checked = dynamic_cast<CheckedIni*>(ini);
    if (checked && !checked->writeNow())
        remoteServer->reportUnstored(QStringLiteral("CD"), path, checked->writeError());
}

void BoardController::onRemote(uint port, const QString& text, uint error)
{
    // Green first; the error branch alone swaps it for red, and each branch sets the enabled
    // state, tip and label.
    remoteLight->setPixmap(QPixmap(kGreenLight));
    if (error != 0) {
        remoteLight->setPixmap(QPixmap(kErrorLight));
        remoteLight->setEnabled(true);
        remoteBox->setToolTip(text);
        remoteLabel->setText(tr("Port Fehler"));
    } else if (port == 0) {
        remoteLight->setEnabled(false);
        remoteBox->setToolTip(tr("Fernsteuerung inaktiv"));
        remoteLabel->setText(QString());
    } else if (!text.isEmpty()) {
        remoteLight->setEnabled(true);
        remoteBox->setToolTip(tr("Ferngesteuert von: ") + text);
        remoteLabel->setText(text);
    } else {
        remoteLight->setEnabled(false);
        remoteBox->setToolTip(tr("keine Fernsteuerung verbunden"));
        remoteLabel->setText(tr("Port %1").arg(port));
    }
}

void BoardController::onConfig()
{
    // Runs FMCalib modally with the window as parent; its result is not used here.
    FMCalib dialog(view.window);
    ModalQuestions::exec(&dialog);
}
