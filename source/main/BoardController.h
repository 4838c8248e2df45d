#pragma once

#include "board/BoardIP.h"
#include "board/BoardInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <array>

class ChannelView;
class FMBand;
class FMBoard;
class FMChannel;
class FMServer;
class FMSettings;
class QAction;
class QLabel;
class QSettings;
class QWidget;
class TabFlag;

// The window's boards and remote control: it owns the remote-control
// server and the four board threads, the status lights of both, the boards'
// joint on-air state, band and attenuation, the boards stored in the ini,
// and the connection, configuration, band and port dialogs.
class BoardController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBoards = 4;
    static constexpr int kChannelsPerBoard = 24;
    static constexpr int kChannels = kBoards * kChannelsPerBoard;

    // What of the window the boards show on and answer to, made by the
    // window before the controller.
    struct View
    {
        // Parent of the dialogs and the status lights.
        QWidget* window = nullptr;
        // The channel page, parent of the connection dialog.
        QWidget* channelPage = nullptr;
        TabFlag* flag = nullptr;
        QAction* onAir = nullptr;
        QAction* disconnect = nullptr;
        std::array<ChannelView*, kBoards> tiles{};
        std::array<FMChannel*, kChannels> strips{};
    };

    // ini is not owned and must outlive the controller.
    BoardController(QSettings* ini, const View& view);

    // The status bar's two parts: the boards' numbers and lights, and the
    // remote control's light and text.
    QWidget* boardStatus() const { return lights; }
    QWidget* remoteStatus() const { return remoteBox; }

    // Construction steps: the server first, then the board threads, which
    // connect the boards stored in the ini.
    void startRemote();
    void startBoard();
    // Quits and waits for every board thread, then deletes them; their
    // reports are not taken any more.
    void stop();

    // Hands the project's store to every board thread; the controller keeps
    // its own share for band and on-air state.
    void setProject(const QSharedPointer<FMSettings>& store);

    FMServer* server() const { return remoteServer; }
    FMBoard* board(int position) const;
    int modulators() const { return modCount; }

signals:
    // A board reported itself, or the number of boards changed: the pages
    // that need a board may be used.
    void boardsChanged();

public slots:
    void onRemote(uint port, const QString& text, uint error = 0);
    void onRemoteCD(const QString& path);
    void onRemote();
    void onConfig();
    void onConnect();
    void connectTo(int count, const QList<BoardIP>& boards);
    void checkFlag();
    void showOnAir(bool on, int position);
    void toggleOnAir();
    void setAllOnAir(bool on);
    void online(const BoardIP& address, int position);
    void offline(const BoardIP& address, int position);
    void boardInfo(const BoardInfo& info, int position);
    void userUnlock(int position);
    void getFMBand();
    void updateBand();

private:
    void addStatusLights();
    void connectBoards(int count, const QList<BoardIP>& boards);
    void showPosition(int position, bool shown);
    void applyModulators();
    BoardIP storedBoard(int position) const;
    QString offlineTip(int position) const;
    void storeBoard(int position, const BoardIP& address);

    QSettings* ini;
    View view;
    QSharedPointer<FMSettings> store;
    std::array<FMBoard*, kBoards> boards{};
    std::array<QLabel*, kBoards> boardLabels{};
    std::array<QLabel*, kBoards> boardLights{};
    QWidget* lights = nullptr;
    FMServer* remoteServer = nullptr;
    QWidget* remoteBox = nullptr;
    QLabel* remoteLabel = nullptr;
    QLabel* remoteLight = nullptr;
    quint8 onlineMask = 0;
    quint8 onAirMask = 0;
    // True at first, so the first evaluation shows off air on the flag.
    bool airShown = true;
    // The band dialog while it is open: a band or attenuation set elsewhere
    // shows in the fields the operator has not changed.
    QPointer<FMBand> bandDialog;
    int modCount = 1;
};
