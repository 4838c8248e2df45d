#pragma once

#include "main/ProjectLoad.h"

#include <QMessageBox>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

#include <functional>
#include <optional>

class FMServer;
class FMSettings;
class QAction;
class QMainWindow;
class QMenu;
class QSettings;
class RecentCheck;
class QTimer;

// The window's open project: it owns the store of the project and maps the
// user's project files onto the store's working copy (new, open, save as,
// revert, the examples), keeps the recent list with its menu, the unsaved
// state with its question and the window title, and writes what the
// project leaves in the ini at close. Every new store is announced with
// opened(); the window hands it to all that hold it.
class ProjectController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDirtyTickMs = 1296;
    static constexpr int kRecentMenuDelayMs = 666;

    // ini is not owned and must outlive the controller. window is the
    // parent of every question and shows the title, the status messages
    // and, while a project is read, a disabled central widget; recentMenu
    // is its menu of recent projects. A load or a new project holds the
    // changes server would take meanwhile.
    ProjectController(QSettings* ini, QMainWindow* window, QMenu* recentMenu, FMServer* server);

    // Opens the working copy as start-up does: the recent menu, the unsaved
    // state of the last run, and the dirty tick.
    void start();
    // The window is closing: a load under way is abandoned, the working copy
    // written and the unsaved state kept for the next start.
    void close();
    // The window is gone: the controller lets go of its share of the store
    // and takes no more of its reports.
    void release();

    QSharedPointer<FMSettings> project() const { return store; }
    bool isDirty() const { return dirty; }
    QString defaultProject() const;
    QString lastFile() const;
    QString lastDirectory() const;
    void addRecent(const QString& path);
    // The board state changed: the next dirty tick is a full interval away.
    void restartDirtyTick();

    // The only way tests reach the controller's inside.
    class TestSeam;

signals:
    // A new store holds the channels and what they play, the rest of the
    // project not yet read (see FMSettings::Opening): the boards may take
    // it, nobody else. opened() follows once the rest is read.
    void channelsRead();
    // A new store is the project's; path is what was opened (the working
    // copy itself at start-up).
    void opened(const QString& path);

public slots:
    void loadFile(const QString& path);
    void loadFile();
    // For the control server: refused with the reason while the window
    // asks about the project or loads one.
    QString openFile(const QString& path);
    QString newFile(const QString& path);
    bool saveFile(const QString& target);
    // Empty when the project was saved onto target, else why not.
    QString saveProject(const QString& target);
    void newFile();
    // True when the project was saved; a failure is shown to the user.
    bool saveFileAs();
    void revertFile();
    void openRecent(QAction* entry);
    // action is one of act1 .. act6 of the examples menu.
    void openExample(const QAction* action);
    void loadRecent();
    void dirtyTimer();
    void onWorkingCopyWritten(bool complete);
    // Tells the operator that changes to file are not on disk.
    void showUnwritten(const QString& file);
    // title: the question's own; only asked with unsaved changes.
    QMessageBox::StandardButton notifySave(const QString& title);
    void resetTitle();

private:
    QString unanswered(FileWait::End end, const QString& abandoned) const;
    // What a path is, as the file system told.
    enum class Found
    {
        Nothing,
        Folder,
        File,
        Other
    };

    std::optional<Found> lookAt(const QString& path);
    QString dialogStart(bool folder);
    QString loadQuietly(const QString& path);
    QString checkNewProject(const QString& path, bool mustNotExist, bool& isWorkingCopy);
    void startNewProject(const QString& path, bool isWorkingCopy);
    void openStore(const QString& path, bool isWorkingCopy);
    void takeOverDefaultProject();
    QString iniPath() const;
    QString projectBusy() const;
    QStringList storedRecent() const;
    void fillRecent();

    QSettings* ini;
    QMainWindow* window;
    QMenu* recentMenu;
    FMServer* server;
    QSharedPointer<FMSettings> store;
    QTimer* dirtyCheck;
    bool dirty = false;
    // The last write of the working copy failed; its warning is shown.
    bool workingCopyFailed = false;
    bool recentChanged = false;
    // The recent list as the menu shows it, slot 1 first, and whether its
    // files exist.
    QStringList recentPaths;
    RecentCheck* recentCheck;
    // Window operations on the project under way (each may ask the
    // operator); a remote load or new project waits for none of them.
    int projectOperations = 0;
    // The project being read, or written by a save, or a new project's
    // name being checked; a shutdown abandons the wait for it.
    ProjectLoad load;
    bool saving = false;
    bool closing = false;
};

class ProjectController::TestSeam
{
public:
    using LookHook = std::function<void(const QString& path)>;
    // Runs in the thread that looks at a path for an operator's action,
    // before it looks: a test holds that thread there, as a share that
    // stopped answering would. Empty: nothing. For the whole process; an
    // action takes the hook set when it starts.
    static void setLookHook(const LookHook& hook);
    using RestHook = std::function<void(FMSettings& store)>;
    // Runs in the window's thread after channelsRead() and before the rest
    // of the project is read, with the new store: a test holds the rest
    // there for as long as it looks at the boards. Empty: nothing. For the
    // whole process.
    static void setRestHook(const RestHook& hook);
};
