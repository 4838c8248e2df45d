#pragma once

#include "main/BoardController.h"
#include "main/HelpController.h"
#include "main/KeyRepeat.h"
#include "main/ProjectController.h"

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QSharedPointer>
#include <QWeakPointer>

#include <array>

class ChannelView;
class Dynamic;
class EventLog;
class FMBoard;
class FMChannel;
class FMServer;
class FMSettings;
class QAction;
class QActionGroup;
class TabFlag;
class Updater;

namespace Ui {
class FMManager;
class EventPlayer;
} // namespace Ui

// The program window: it holds the form, the pages, the docks and the
// channel keys, and hands every new store of the project to all that hold
// it. Its three controllers own the rest: the project files
// (ProjectController), the boards and the remote control (BoardController),
// and the help menu with the language (HelpController); the window's
// operations of each are passed on to it.
class FMManager : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kBoards = BoardController::kBoards;
    static constexpr int kChannelsPerBoard = BoardController::kChannelsPerBoard;
    static constexpr int kChannels = BoardController::kChannels;

    // ini is not owned; it must outlive the window.
    explicit FMManager(QSettings* ini, QWidget* parent = nullptr);
    ~FMManager() override;

    static QString versionText();
    static QString settingsDir();
    QString defaultProject() const { return files->defaultProject(); }
    QString lastFile() const { return files->lastFile(); }
    QString lastDirectory() const { return files->lastDirectory(); }
    void addRecent(const QString& path) { files->addRecent(path); }

    QSharedPointer<FMSettings> project() const { return files->project(); }
    FMServer* server() const { return boardControl->server(); }
    FMBoard* board(int position) const { return boardControl->board(position); }
    FMChannel* channel(int index) const;
    int modulators() const { return boardControl->modulators(); }
    bool isDirty() const { return files->isDirty(); }

public slots:
    // --- pages
    void onChannels();
    void onAudio();
    void onRDS();
    void onTMC();
    void showAudio(int source);
    void showRDS(int source, int tab);
    void showTMC(int source);

    // --- boards and remote control
    void onRemote(uint port, const QString& text, uint error = 0)
    {
        boardControl->onRemote(port, text, error);
    }
    void onRemoteCD(const QString& path) { boardControl->onRemoteCD(path); }
    void onRemote() { boardControl->onRemote(); }
    void onConfig() { boardControl->onConfig(); }
    void onConnect() { boardControl->onConnect(); }
    void connectTo(int count, const QList<BoardIP>& list) { boardControl->connectTo(count, list); }
    void checkFlag() { boardControl->checkFlag(); }
    void showOnAir(bool on, int position) { boardControl->showOnAir(on, position); }
    void toggleOnAir() { boardControl->toggleOnAir(); }
    void setAllOnAir(bool on) { boardControl->setAllOnAir(on); }
    void online(const BoardIP& address, int position) { boardControl->online(address, position); }
    void offline(const BoardIP& address, int position) { boardControl->offline(address, position); }
    void boardInfo(const BoardInfo& info, int position) { boardControl->boardInfo(info, position); }
    void userUnlock(int position) { boardControl->userUnlock(position); }
    void getFMBand() { boardControl->getFMBand(); }
    void updateBand() { boardControl->updateBand(); }

    // --- language
    void initLang() { help->initLang(); }
    void askLang() { help->askLang(); }
    void setLang(const QString& lang) { help->setLang(lang); }
    void langDE() { help->langDE(); }
    void langEN() { help->langEN(); }

    // --- project files
    void loadFile(const QString& path) { files->loadFile(path); }
    void loadFile() { files->loadFile(); }
    QString openFile(const QString& path) { return files->openFile(path); }
    QString newFile(const QString& path) { return files->newFile(path); }
    bool saveFile(const QString& target) { return files->saveFile(target); }
    QString saveProject(const QString& target) { return files->saveProject(target); }
    void newFile() { files->newFile(); }
    bool saveFileAs() { return files->saveFileAs(); }
    void revertFile() { files->revertFile(); }
    void openRecent(QAction* entry) { files->openRecent(entry); }
    // The sender is one of the actions act1 .. act6.
    void getExample();
    void loadRecent() { files->loadRecent(); }
    void dirtyTimer() { files->dirtyTimer(); }
    void onWorkingCopyWritten(bool complete) { files->onWorkingCopyWritten(complete); }
    void showUnwritten(const QString& file) { files->showUnwritten(file); }
    // An empty title asks under "Nicht gespeichert!".
    QMessageBox::StandardButton notifySave(const QString& title);
    void resetTitle() { files->resetTitle(); }

    // --- help menu
    void tryUpdate() { help->tryUpdate(); }
    void showReleaseNotes() { help->showReleaseNotes(); }
    void about() { help->about(); }
    void showDocu() { help->showDocu(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // --- construction
    void createToolBar();
    void createMenus();
    void createPlayer(QWidget* dock);
    void connectActions();
    void connectPages();
    void addStatusLED();
    void restoreLayout();
    void fillScreen();
    void showPage(int index);
    int pageOfKey(QKeyCombination keys) const;
    void channelKey(int key, Qt::KeyboardModifiers modifiers);

    // --- the project's store
    // The channels of a new store are read: the boards play them.
    void putOnAir();
    void handOver(const QString& path);
    void enableBoardActions();

    QSettings* ini;
    Ui::FMManager* ui;
    Ui::EventPlayer* player;
    TabFlag* flag;
    std::array<FMChannel*, kChannels> strips{};
    std::array<ChannelView*, kBoards> tiles{};
    BoardController* boardControl = nullptr;
    ProjectController* files = nullptr;
    HelpController* help = nullptr;
    EventLog* eventLog = nullptr;
    Dynamic* timeline = nullptr;
    Updater* updater = nullptr;
    QActionGroup* pageActions = nullptr;
    QList<QAction*> pages;
    // The store the band display was last subscribed to.
    QWeakPointer<FMSettings> spectrumStore;
    // The digit keys switch carriers: a held one switches once.
    KeyRepeat digitRepeat;
};
