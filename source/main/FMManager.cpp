// Construction of the program window: form, tool bar with the pages, docks,
// board tiles and channel strips, status lights and the controllers; page
// switching, channel keys, the hand-over of each new store and the orderly
// stop of the board threads.
#include "main/FMManager.h"
#include "main/MainLogging.h"

#include "main/EventLog.h"
#include "main/Updater.h"
#include "ui_EventPlayer.h"
#include "ui_FMManager.h"

#include "board/FMBoard.h"
#include "channels/ChannelView.h"
#include "channels/FMAudio.h"
#include "channels/FMChannel.h"
#include "channels/Spectrum.h"
#include "channels/TabFlag.h"
#include "dynamic/timeline/DynEdit.h"
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/Dynamic.h"
#include "gui/FramePacer.h"
#include "gui/StatusColours.h"
#include "gui/WheelGuard.h"
#include "rds/TabRDS.h"
#include "remote/FMServer.h"
#include "remote/FileWait.h"
#include "remote/ProductInfo.h"
#include "settings/FMSettings.h"
#include "settings/RunTimeKeys.h"
#include "settings/SettingsDirectory.h"
#include "tmc/page/TabTMC.h"

#include "BuildRelease.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr int kPages = 4;
constexpr int kTileColumns = 2;
constexpr int kStripRows = 8;
constexpr int kPlayerMinWidth = 360;
constexpr int kPlayerMinHeight = 150;
// Initial splitter sizes: the event list editor starts collapsed.
constexpr int kTimelinePane = 66;
constexpr int kStripsPerDigitRow = 10;
constexpr int kLayoutStateVersion = 0;

void setNoMargins(QLayout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
}

bool isDigitKey(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

// Items of a page tab's layout that are pages of type Page, in layout order.
template <typename Page> QList<Page*> pagesIn(QWidget* tab)
{
    QList<Page*> found;
    QLayout* layout = tab->layout();
    for (int i = 0; layout && i < layout->count(); ++i) {
        if (auto* page = qobject_cast<Page*>(layout->itemAt(i)->widget()))
            found.append(page);
    }
    return found;
}

} // namespace

FMManager::FMManager(QSettings* settings, QWidget* parent)
    : QMainWindow(parent), ini(settings), ui(new Ui::FMManager), player(new Ui::EventPlayer),
      flag(new TabFlag(this))
{
    ui->setupUi(this);
    paletteColour();
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setContextMenuPolicy(Qt::NoContextMenu);
    qApp->installEventFilter(this);
    new FramePacer(this);
    qCDebug(lcMain, "Qt#: build=%s run=%s color=%s", QT_VERSION_STR, qVersion(),
            qPrintable(colourSchemeName()));
    ui->menuLast->setWindowTitle(tr("Letzte Projekte"));
    ui->menuExamples->setWindowTitle(tr("Beispiel laden"));

    createToolBar();
    createMenus();
    connectPages();
    BoardController::View view;
    view.window = this;
    view.channelPage = ui->tabFM;
    view.flag = flag;
    view.onAir = ui->actOnAir;
    view.disconnect = ui->actDisconnect;
    view.tiles = tiles;
    view.strips = strips;
    boardControl = new BoardController(ini, view);
    connect(boardControl, &BoardController::boardsChanged, this, &FMManager::enableBoardActions);
    help = new HelpController(ini, this, ui->actDE, ui->actEN);
    addStatusLED();
    qRegisterMetaType<BoardInfo>("BoardInfo");
    qRegisterMetaType<BoardIP>("BoardIP");

    boardControl->startRemote();
    files = new ProjectController(ini, this, ui->menuLast, server());
    connect(files, &ProjectController::channelsRead, this, &FMManager::putOnAir);
    connect(files, &ProjectController::opened, this, &FMManager::handOver);
    connect(server(), &FMServer::newFile, files,
            qOverload<const QString&>(&ProjectController::newFile));
    connect(server(), &FMServer::loadFile, files, &ProjectController::openFile);
    connect(server(), &FMServer::saveFile, files, &ProjectController::saveProject);
    connectActions();
    boardControl->startBoard();
    help->initLang();

    help->askLangSoon();
    files->start();

    updater = new Updater(this);
    connect(updater, &Updater::hasUpdate, help, &HelpController::tryUpdate);
    updater->check();

    restoreLayout();
    server()->setCurrentDirectory(
        ini->value(QStringLiteral("Remote/path"), settingsDir()).toString());
}

FMManager::~FMManager()
{
    qApp->removeEventFilter(this);
    boardControl->stop();
    qCDebug(lcMain, "~END");
    files->release();
    delete player;
    delete ui;
}

// The servers' greetings and the update lookup keep the plain release; only
// the window names the exact build.
QString FMManager::versionText()
{
    return QString::fromLatin1(ProductInfo::kProduct) + QString::fromLatin1(kBuildRelease);
}

QString FMManager::settingsDir()
{
    return settingsDirectory();
}

FMChannel* FMManager::channel(int index) const
{
    return index >= 0 && index < kChannels ? strips[index] : nullptr;
}

// --- construction

void FMManager::createToolBar()
{
    pageActions = new QActionGroup(this);
    pageActions->setExclusive(true);
    struct Page
    {
        const char* icon;
        QString text;
        void (FMManager::*slot)();
    };
    const Page list[kPages] = {
        {":/icons/32antenna.png", QStringLiteral(" ") + tr("Kanäle"), &FMManager::onChannels},
        {":/icons/32audio.png", QStringLiteral(" ") + tr("Audio"), &FMManager::onAudio},
        {":/icons/32rds.png", QStringLiteral(" RDS"), &FMManager::onRDS},
        {":/icons/32tmc.png", QStringLiteral(" TMC"), &FMManager::onTMC},
    };
    for (int i = 0; i < kPages; ++i) {
        auto* action = new QAction(QIcon(QString::fromLatin1(list[i].icon)), list[i].text, this);
        action->setObjectName(QStringLiteral("page%1").arg(i));
        action->setCheckable(true);
        action->setChecked(i == 0);
        pageActions->addAction(action);
        connect(action, &QAction::triggered, this, list[i].slot);
        if (i > 0)
            ui->toolBar->addSeparator();
        ui->toolBar->addAction(action);
        pages.append(action);
    }
    ui->toolBar->addWidget(flag);
}

void FMManager::createMenus()
{
    auto* logDock = new QDockWidget(tr("Event Log"), this);
    logDock->setObjectName(QStringLiteral("eventlog"));
    logDock->toggleViewAction()->setShortcut(QKeySequence(tr("CTRL+E")));
    ui->menuEvents->addAction(logDock->toggleViewAction());
    logDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    eventLog = new EventLog(logDock);
    logDock->setWidget(eventLog);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);
    logDock->hide();

    auto* playerDock = new QDockWidget(tr("Event Player"), this);
    playerDock->setObjectName(QStringLiteral("eventplayer"));
    playerDock->toggleViewAction()->setShortcut(QKeySequence(tr("CTRL+P")));
    ui->menuEvents->addAction(playerDock->toggleViewAction());
    playerDock->setMinimumSize(kPlayerMinWidth, kPlayerMinHeight);
    playerDock->setFeatures(playerDock->features() | QDockWidget::DockWidgetVerticalTitleBar);
    playerDock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    createPlayer(playerDock);
    addDockWidget(Qt::BottomDockWidgetArea, playerDock);
    playerDock->hide();
}

void FMManager::createPlayer(QWidget* dock)
{
    auto* holder = new QWidget(dock);
    auto* column = new QVBoxLayout(holder);
    setNoMargins(column, 0);
    auto* form = new QWidget(holder);
    player->setupUi(form);
    column->addWidget(form);

    auto* splitter = new QSplitter(Qt::Horizontal, holder);
    auto* scroll = new QScrollArea(splitter);
    scroll->setWidgetResizable(true);
    scroll->setContentsMargins(0, 0, 0, 0);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    timeline = new Dynamic(this);
    scroll->setWidget(timeline);
    auto* editor = new DynEdit(splitter);
    editor->setModel(timeline->model());
    splitter->addWidget(scroll);
    splitter->addWidget(editor);
    splitter->setCollapsible(1, true);
    splitter->setSizes({kTimelinePane, 0});
    timeline->setSplitter(splitter);
    column->addWidget(splitter);
    WheelGuard::guard(holder);
    static_cast<QDockWidget*>(dock)->setWidget(holder);

    connect(player->Bplay, &QPushButton::clicked, timeline, &Dynamic::onPlay);
    connect(player->Bpause, &QPushButton::clicked, timeline, &Dynamic::onPause);
    connect(player->Brecnow, &QPushButton::clicked, timeline, &Dynamic::onRecNow);
    connect(player->Brecord, &QPushButton::clicked, timeline, &Dynamic::onRecord);
    connect(player->Bclear, &QPushButton::clicked, timeline, &Dynamic::onClear);
    connect(player->Brevert, &QPushButton::clicked, this, &FMManager::revertFile);
    connect(player->Brepeat, &QPushButton::clicked, timeline, &Dynamic::onRepeat);
    connect(player->Blist, &QPushButton::clicked, timeline, &Dynamic::onList);
    connect(player->pos, &QSpinBox::valueChanged, timeline, &Dynamic::onTime);
    connect(timeline, &Dynamic::msTime, player->pos, &QSpinBox::setValue);
    connect(timeline, &Dynamic::setPlay, player->Bplay, &QPushButton::setChecked);
    connect(timeline, &Dynamic::setPause, player->Bpause, &QPushButton::setChecked);
    connect(timeline, &Dynamic::setRepeat, player->Brepeat, &QPushButton::setChecked);
    connect(timeline, &Dynamic::showList, player->Blist, &QPushButton::setChecked);
    DynModel* model = timeline->model();
    connect(model, &DynModel::onSelClear, editor, &DynEdit::onSelClear);
    connect(model, &DynModel::onSelInsert, editor, &DynEdit::onSelInsert);
    connect(model, &DynModel::onSelRemove, editor, &DynEdit::onSelRemove);
    connect(model, &DynModel::onSelClear, timeline, &Dynamic::update);
    connect(model, &DynModel::onSelInsert, timeline, &Dynamic::update);
    connect(model, &DynModel::onSelRemove, timeline, &Dynamic::update);
}

void FMManager::connectActions()
{
    connect(ui->actNew, &QAction::triggered, files, qOverload<>(&ProjectController::newFile));
    connect(ui->actLoad, &QAction::triggered, files, qOverload<>(&ProjectController::loadFile));
    connect(ui->actSave, &QAction::triggered, files, &ProjectController::saveFileAs);
    connect(ui->actRevert, &QAction::triggered, files, &ProjectController::revertFile);
    connect(ui->actQuit, &QAction::triggered, this, &FMManager::close);
    connect(ui->actConnect, &QAction::triggered, boardControl, &BoardController::onConnect);
    connect(ui->actConfig, &QAction::triggered, boardControl, &BoardController::onConfig);
    connect(ui->actFMBand, &QAction::triggered, boardControl, &BoardController::getFMBand);
    connect(ui->actRemote, &QAction::triggered, boardControl,
            qOverload<>(&BoardController::onRemote));
    connect(ui->actRelease, &QAction::triggered, help, &HelpController::showReleaseNotes);
    connect(ui->actDocu, &QAction::triggered, help, &HelpController::showDocu);
    for (QAction* example : {ui->act1, ui->act2, ui->act3, ui->act4, ui->act5, ui->act6})
        connect(example, &QAction::triggered, this, &FMManager::getExample);
    connect(ui->actDE, &QAction::triggered, help, &HelpController::langDE);
    connect(ui->actEN, &QAction::triggered, help, &HelpController::langEN);
    connect(ui->actUpdate, &QAction::triggered, help, &HelpController::tryUpdate);
    connect(ui->actAbout, &QAction::triggered, help, &HelpController::about);
    connect(ui->menuLast, &QMenu::triggered, files, &ProjectController::openRecent);
}

void FMManager::connectPages()
{
    auto* container = new QWidget(ui->tabFM);
    auto* grid = new QGridLayout(container);
    setNoMargins(grid, 0);
    ui->tabFM->setWidget(container);
    for (int b = 0; b < kBoards; ++b) {
        auto* tile = new ChannelView(b, container);
        auto* tileGrid = new QGridLayout(tile);
        tileGrid->setSpacing(3);
        tileGrid->setContentsMargins(4, 4, 4, 4);
        grid->addWidget(tile, b / kTileColumns, b % kTileColumns);
        tiles[b] = tile;
        for (int i = 0; i < kChannelsPerBoard; ++i) {
            auto* strip = new FMChannel(kChannelsPerBoard * b + i + 1, tile);
            tileGrid->addWidget(strip, i % kStripRows, i / kStripRows);
            connect(strip, &FMChannel::showAudio, this, &FMManager::showAudio);
            connect(strip, &FMChannel::showRDS, this, &FMManager::showRDS);
            connect(strip, &FMChannel::showTMC, this, &FMManager::showTMC);
            strips[kChannelsPerBoard * b + i] = strip;
        }
    }
    const std::array<std::pair<QWidget*, QWidget*>, 3> pagesOfTabs{{
        {ui->tabAudio, new FMAudio(this)},
        {ui->tabRDS, new TabRDS(this)},
        {ui->tabTMC, new TabTMC(this)},
    }};
    for (const auto& [tab, page] : pagesOfTabs) {
        auto* layout = new QGridLayout(tab);
        layout->setSpacing(3);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(page);
    }
}

// The boards' lights and the remote control's light are the board
// controller's; the window gives them their place.
void FMManager::addStatusLED()
{
    statusBar()->addPermanentWidget(boardControl->boardStatus());
    statusBar()->addPermanentWidget(boardControl->remoteStatus());
}

// A first start has no stored layout; the form's own size would show about
// one board tile of four behind scroll bars, so the window takes the room
// the screen offers.
void FMManager::fillScreen()
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    qCDebug(lcMain, "man: first layout %dx%d", room.width(), room.height());
    setGeometry(room);
}

void FMManager::restoreLayout()
{
    qCDebug(lcMain, "man: layout restore");
    if (!restoreGeometry(ini->value(QStringLiteral("Main/geometry")).toByteArray()))
        fillScreen();
    restoreState(ini->value(QStringLiteral("Main/winstate")).toByteArray(), kLayoutStateVersion);
    ui->toolBar->adjustSize();
    qCDebug(lcMain, "man: layout restored");
}

// --- pages

void FMManager::onChannels()
{
    ui->stackedWidget->setCurrentIndex(0);
}

void FMManager::onAudio()
{
    ui->stackedWidget->setCurrentIndex(1);
}

void FMManager::onRDS()
{
    ui->stackedWidget->setCurrentIndex(2);
}

void FMManager::onTMC()
{
    ui->stackedWidget->setCurrentIndex(3);
}

void FMManager::showPage(int index)
{
    pages[index]->setChecked(true);
    ui->stackedWidget->setCurrentIndex(index);
}

void FMManager::showAudio(int source)
{
    showPage(1);
    for (FMAudio* page : ui->tabAudio->findChildren<FMAudio*>())
        page->selectPlaylist(source);
}

void FMManager::showRDS(int source, int tab)
{
    showPage(2);
    for (TabRDS* page : ui->tabRDS->findChildren<TabRDS*>())
        page->showSource(source, tab);
}

void FMManager::showTMC(int source)
{
    showPage(3);
    for (TabTMC* page : ui->tabTMC->findChildren<TabTMC*>())
        page->showSource(source);
}

// The page keys reach the window before the widget with the focus: a
// table or text field would take Control with Page Down, Page Up or Home
// for its own cursor.
bool FMManager::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int page = pageOfKey(key->keyCombination());
    if (page < 0)
        return QMainWindow::eventFilter(watched, event);
    // Claimed at the override, so that the key comes as a press and no
    // shortcut takes it; the page switches at the press.
    event->accept();
    if (type == QEvent::KeyPress && page != ui->stackedWidget->currentIndex())
        showPage(page);
    return true;
}

// The page a page key leads to from the current one, -1 for another key.
// Page Down stops at the last page and Page Up at the first.
int FMManager::pageOfKey(QKeyCombination keys) const
{
    if (keys.keyboardModifiers() != Qt::ControlModifier)
        return -1;
    const int current = ui->stackedWidget->currentIndex();
    switch (keys.key()) {
    case Qt::Key_Home:
        return 0;
    case Qt::Key_PageDown:
        return std::min(current + 1, kPages - 1);
    case Qt::Key_PageUp:
        return std::max(current - 1, 0);
    default:
        return -1;
    }
}

void FMManager::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const int key = event->key();
    // A held digit would switch its carrier on and off with every repeat.
    if (isDigitKey(key) && !digitRepeat.isRepeat(*event))
        channelKey(key, event->modifiers());
}

void FMManager::keyReleaseEvent(QKeyEvent* event)
{
    if (isDigitKey(event->key()))
        digitRepeat.released(*event);
    QMainWindow::keyReleaseEvent(event);
}

// Digits 1 to 9 select strips 0 to 8 and 0 strip 9; Control adds 10 and Alt
// 20, so every strip of the first 40 has a key.
void FMManager::channelKey(int key, Qt::KeyboardModifiers modifiers)
{
    int index = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
    if (modifiers & Qt::ControlModifier)
        index += kStripsPerDigitRow;
    if (modifiers & Qt::AltModifier)
        index += 2 * kStripsPerDigitRow;
    FMChannel* strip = strips[index];
    if (!strip->isVisibleTo(this))
        return;
    strip->setUsed(!strip->isUsed());
}

// --- the project's store

void FMManager::getExample()
{
    files->openExample(qobject_cast<QAction*>(sender()));
}

// The default title is the window's: every question of the project files
// names its own.
QMessageBox::StandardButton FMManager::notifySave(const QString& title)
{
    return files->notifySave(title.isEmpty() ? tr("Nicht gespeichert!") : title);
}

// The store holds the channels and what they play, not yet the rest: the
// boards take it alone. The automatic AF lists of the channels' sources
// depend on the channels and those sources only, so they are those of the
// whole project.
void FMManager::putOnAir()
{
    const QSharedPointer<FMSettings> store = files->project();
    store->setModulatorCount(modulators());
    store->enterWholePlan();
    store->updateAutoAF(true);
    boardControl->setProject(store);
}

// Every holder takes its own share of the new store; the old one lives on
// until the last holder has let go of it. The boards have it already.
void FMManager::handOver(const QString& path)
{
    const QSharedPointer<FMSettings> store = files->project();
    Spectrum* spectrum = flag->spectrum();
    if (const QSharedPointer<FMSettings> previous = spectrumStore.toStrongRef())
        previous->unsubscribeAll(spectrum);
    spectrumStore = store;
    const int modCount = modulators();
    store->setModulatorCount(modCount);
    // The whole plan at once: each strip below that finds its frequency
    // already in it works out no distances and AF lists over every source.
    // The automatic AF lists are worked out once more for the sources read
    // after the boards took the store, before anybody else listens: every
    // holder reads them with the project, and a large project's lists (one
    // for every source and every linked EON row) are no flood of changes to
    // the event log and the pages.
    store->enterWholePlan();
    store->updateAutoAF(true);
    flag->setBand(store->band(), store->attenuation());
    spectrum->setChannelCount(modCount * kChannelsPerBoard);
    store->subscribe(QStringLiteral("channel"), spectrum);
    // Of the run-time values the spectrum shows only the distances.
    store->subscribe(RunTimeKeys::ofEveryChannel(RunTimeKeys::kDistance), spectrum);
    store->takeLatestStateValues(spectrum);
    for (int n = 1; n <= kChannels; ++n)
        spectrum->setChannel(store->channel(n));

    timeline->setSettings(store);
    eventLog->observeAll(store);
    // The boards play the store since putOnAir(): they read it again, and
    // what the rest of the project changed reaches them as a change.
    boardControl->setProject(store);
    for (FMChannel* strip : strips) {
        if (strip)
            strip->refresh(store);
    }
    server()->setProject(store, path);

    store->publishDistances();

    for (FMAudio* page : pagesIn<FMAudio>(ui->tabAudio))
        page->attach(store);
    for (TabRDS* page : pagesIn<TabRDS>(ui->tabRDS))
        page->setProgram(store);
    for (TabTMC* page : pagesIn<TabTMC>(ui->tabTMC))
        page->setProgram(store);

    enableBoardActions();
    boardControl->updateBand();
}

void FMManager::enableBoardActions()
{
    pages[2]->setEnabled(true);
    pages[3]->setEnabled(true);
    ui->tabRDS->setEnabled(true);
    ui->tabTMC->setEnabled(true);
    files->restartDirtyTick();
}

// No question at close: the working copy holds every change, and the dirty
// flag carries over to the next start.
void FMManager::closeEvent(QCloseEvent* event)
{
    qCInfo(lcMain, "man: close");
    files->close();
    ini->setValue(QStringLiteral("Main/geometry"), saveGeometry());
    ini->setValue(QStringLiteral("Main/winstate"), saveState(kLayoutStateVersion));
    // A close may come from an event served inside a file wait (a signal, a
    // client's command): the functions below that wait still run on the
    // window's project and server once it ends, so the window goes only
    // after the last of them.
    FileWait::whenNoneWaits(this, [this] { deleteLater(); });
    event->accept();
}
