// The window's project files: the user's projects are copied onto the
// store's working copy and back; new, open, save as, revert, examples, the
// recent list, the unsaved-changes state and the window title.
#include "main/ProjectController.h"
#include "main/MainLogging.h"

#include "main/FMManager.h"
#include "main/ProgramFolder.h"
#include "main/ProjectFiles.h"
#include "main/RecentCheck.h"
#include "main/ShutdownSignals.h"

#include "gui/FramePacer.h"
#include "gui/ModalQuestions.h"
#include "gui/OpenEditors.h"
#include "remote/FMServer.h"
#include "settings/CheckedIni.h"
#include "settings/FMSettings.h"
#include "settings/SettingsDirectory.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <memory>

namespace {

const QString kRecentKey = QStringLiteral("Last/file%1");
const QString kOldWorkingCopy = QStringLiteral("default.fm");
const QString kExamples = QStringLiteral("examples/");

ProjectController::TestSeam::LookHook& lookHook()
{
    static ProjectController::TestSeam::LookHook hook;
    return hook;
}

ProjectController::TestSeam::RestHook& restHook()
{
    static ProjectController::TestSeam::RestHook hook;
    return hook;
}

QString projectFilter()
{
    return ProjectController::tr("FM-Einstellung (*.fm);;Alle Dateien (*)");
}

// Counts a window operation on the project while it runs.
class ProjectOperation
{
public:
    explicit ProjectOperation(int& running) : count(running) { ++count; }
    ~ProjectOperation() { --count; }
    ProjectOperation(const ProjectOperation&) = delete;
    ProjectOperation& operator=(const ProjectOperation&) = delete;

private:
    int& count;
};

} // namespace

// Why a file operation has no answer to give: the file did not answer in
// time, or the window is closing.
QString ProjectController::unanswered(FileWait::End end, const QString& abandoned) const
{
    if (end == FileWait::End::GivenUp && !closing)
        return tr("Der Datenträger antwortet nicht; der Vorgang wurde aufgegeben.");
    return abandoned;
}

ProjectController::ProjectController(QSettings* settings, QMainWindow* shownIn, QMenu* recent,
                                     FMServer* remote)
    : QObject(shownIn), ini(settings), window(shownIn), recentMenu(recent), server(remote),
      dirtyCheck(new QTimer(this)), recentCheck(new RecentCheck(this))
{
    connect(recentCheck, &RecentCheck::answered, this, [this](const QString& path) {
        if (recentPaths.contains(path))
            fillRecent();
    });
    dirtyCheck->setInterval(kDirtyTickMs);
    connect(dirtyCheck, &QTimer::timeout, this, &ProjectController::dirtyTimer);
}

void ProjectController::start()
{
    dirtyCheck->start();
    ProjectFiles::ownFilesInPlace(iniPath());
    takeOverDefaultProject();
    recentChanged = true;
    loadRecent();
    dirty = ini->value(QStringLiteral("Last/dirty"), false).toBool();
    loadFile(defaultProject());
}

void ProjectController::release()
{
    if (store)
        disconnect(store.get(), nullptr, this, nullptr);
    store.reset();
}

void ProjectController::restartDirtyTick()
{
    dirtyCheck->start();
}

QString ProjectController::iniPath() const
{
    return ini->fileName();
}

QString ProjectController::defaultProject() const
{
    return ProjectFiles::workingCopyPath(iniPath());
}

// A remote load or new project in the middle of a window operation would
// change the project the operator is being asked about; so would one while
// any dialog, question or file chooser of the window is open (a channel's
// dialog, the band dialog, a page's question), or an editor he is typing
// into: its answer would land in the project loaded meanwhile.
QString ProjectController::projectBusy() const
{
    if (projectOperations > 0 || ModalQuestions::openQuestions() > 0 || OpenEditors::count() > 0)
        return tr("Im Fenster ist eine Frage zum Projekt offen.");
    if (load.isRunning())
        return saving ? tr("Das Projekt wird gerade gespeichert.")
                      : tr("Ein anderes Projekt wird gerade geladen.");
    return QString();
}

// The checks of a name for a new project look at a path somebody named,
// which may sit on a mount that never answers: they run in a thread of
// their own, as a load's reading does. An empty answer: the project may
// be made there.
QString ProjectController::checkNewProject(const QString& path, bool mustNotExist,
                                           bool& isWorkingCopy)
{
    if (load.isRunning())
        return projectBusy();
    if (closing)
        return tr("Der Vorgang wurde abgebrochen.");
    const QString workingCopy = defaultProject();
    ProjectLoad::Answer answer;
    // As during a load: the project about to be replaced takes no change.
    server->holdChanges(QStringLiteral("a new project is being made"));
    const auto release = qScopeGuard([this] { server->holdChanges(QString()); });
    const FileWait::End end = load.run(
        [path, workingCopy, mustNotExist] {
            ProjectLoad::Answer checked;
            if (mustNotExist && QFileInfo::exists(path))
                checked.refusal = tr("Datei existiert bereits");
            else
                checked.refusal = ProjectFiles::newProjectRefusal(path);
            checked.workingCopy = ProjectFiles::samePath(path, workingCopy);
            return checked;
        },
        answer);
    // A window that closed meanwhile has stored its project for good.
    if (end != FileWait::End::Answered || closing)
        return unanswered(end, tr("Der Vorgang wurde abgebrochen."));
    isWorkingCopy = answer.workingCopy;
    return answer.refusal;
}

// Older versions kept the working copy as default.fm in the settings
// directory; the default ini takes it over once.
void ProjectController::takeOverDefaultProject()
{
    if (QFileInfo(iniPath()).fileName() != QLatin1String("Quorvin.ini"))
        return;
    const QString workingCopy = defaultProject();
    const QString older = settingsDirectory() + kOldWorkingCopy;
    if (!QFile::exists(workingCopy) && QFile::exists(older))
        QFile::copy(older, workingCopy);
}

// --- loading

void ProjectController::loadFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString error = loadQuietly(path);
    if (!error.isEmpty() && !closing)
        ModalQuestions::ask(window, QMessageBox::Warning, tr("Projekt laden"),
                            error + QLatin1Char('\n') + path, QMessageBox::Ok);
}

QString ProjectController::openFile(const QString& path)
{
    const QString busy = projectBusy();
    if (!busy.isEmpty())
        return busy;
    return loadQuietly(path);
}

// The chosen file is looked at and read in a thread of its own: a file on a
// mount that hangs holds that thread, not the window's.
QString ProjectController::loadQuietly(const QString& path)
{
    if (load.isRunning())
        return tr("Ein anderes Projekt wird gerade geladen.");
    if (closing)
        return tr("Das Laden wurde abgebrochen.");
    const QString workingCopy = defaultProject();
    // Start-up opens the working copy by its own name: the program's file,
    // nothing to read first.
    if (path == workingCopy) {
        resetTitle();
        openStore(workingCopy, true);
        return QString();
    }
    const QWeakPointer<FMSettings> previous = store;
    ProjectLoad::Answer answer;
    // A change made meanwhile, remote or on a page, would go to the
    // project being replaced, confirmed and then lost with it.
    server->holdChanges(QStringLiteral("a project is being loaded"));
    window->centralWidget()->setEnabled(false);
    const QString loading = tr("Ein anderes Projekt wird gerade geladen.");
    window->statusBar()->showMessage(loading);
    const auto release = qScopeGuard([this, loading] {
        server->holdChanges(QString());
        window->centralWidget()->setEnabled(true);
        if (window->statusBar()->currentMessage() == loading)
            window->statusBar()->clearMessage();
    });
    const FileWait::End end = load.run(
        [path, workingCopy, previous] {
            ProjectLoad::Answer read;
            if (ProjectFiles::samePath(path, workingCopy)) {
                read.workingCopy = true;
                return read;
            }
            // Pending writes of the store go out now, not later over the
            // new copy.
            if (const QSharedPointer<FMSettings> current = previous.toStrongRef())
                current->writeNow();
            read.refusal = ProjectFiles::readChosen(path, read.content);
            return read;
        },
        answer);
    if (end != FileWait::End::Answered || closing)
        return unanswered(end, tr("Das Laden wurde abgebrochen."));
    if (answer.workingCopy) {
        resetTitle();
        openStore(workingCopy, true);
        return QString();
    }
    QString error = answer.refusal;
    if (error.isEmpty()) {
        // From here the file is the new project's: a late write of the old
        // store would lay its values over it.
        if (store)
            store->stopWriting();
        error = ProjectFiles::putOntoWorkingCopy(answer.content, workingCopy);
        if (!error.isEmpty() && store)
            store->keepWriting();
    }
    if (!error.isEmpty()) {
        qCDebug(lcMain, "man: not opened [%s]: %s", qPrintable(path), qPrintable(error));
        return error;
    }
    openStore(path, false);
    return QString();
}

// A project whose folder is missing could never be saved.
QString ProjectController::newFile(const QString& path)
{
    const QString busy = projectBusy();
    if (!busy.isEmpty())
        return busy;
    bool isWorkingCopy = false;
    const QString refusal = checkNewProject(path, true, isWorkingCopy);
    if (!refusal.isEmpty())
        return refusal;
    startNewProject(path, isWorkingCopy);
    return QString();
}

// A new project starts from an empty working copy; a file of that name is
// replaced only when the project is saved, and then keeps its backup.
void ProjectController::startNewProject(const QString& path, bool isWorkingCopy)
{
    if (store)
        store->stopWriting();
    ProjectFiles::startEmptyWorkingCopy(defaultProject());
    openStore(path, isWorkingCopy);
}

// isWorkingCopy: path names the working copy itself, as the caller found
// out off this thread (path may be anywhere).
void ProjectController::openStore(const QString& path, bool isWorkingCopy)
{
    const QString workingCopy = defaultProject();
    if (store)
        store->stopWriting();
    // The store creates a missing working copy with the process's default
    // mode; the project is nobody else's business.
    ProjectFiles::makePrivate(workingCopy);
    // A restart after an update or a crash must bring the air back soon:
    // the boards take the channels and what they play as soon as these
    // are read, and the rest of a large project (thousands of sources no
    // channel sends) follows. The file was read whole and checked before
    // (the working copy, or a chosen file checked by readChosen()), so
    // nothing read later can undo what went on air.
    store = QSharedPointer<FMSettings>::create(workingCopy, nullptr,
                                               FMSettings::Opening::ChannelsFirst);
    ShutdownSignals::writeAtSignal(store);
    connect(store.get(), &FMSettings::written, this, &ProjectController::onWorkingCopyWritten);
    // The pages show the boards' run-time values (play position marks,
    // status lights, the RDS monitor) and the keys a remote client may set
    // line after line: every other frame is often enough for an eye that
    // watches them, and each delivery repaints and lays out dozens of strips.
    store->setRunTimeInterval(2 * FramePacer::kFrameMs);
    emit channelsRead();
    if (const TestSeam::RestHook hook = restHook())
        hook(*store);
    store->readRest();
    qCInfo(lcMain, "man: open [%s]", qPrintable(workingCopy));
    emit opened(path);
    if (!isWorkingCopy) {
        dirty = false;
        addRecent(path);
    }
}

// What path is, asked in a thread of its own as a load's reading is: a
// path on a share that stopped answering holds that thread, and the window
// goes on meanwhile. Empty when the answer did not come within the answer
// limit, when a shutdown ended the wait, or when another look or load is
// under way.
std::optional<ProjectController::Found> ProjectController::lookAt(const QString& path)
{
    if (load.isRunning())
        return std::nullopt;
    // Written by the look's thread before it answers; a look given up
    // writes into its own copy only.
    const auto found = std::make_shared<Found>(Found::Nothing);
    const TestSeam::LookHook hook = lookHook();
    ProjectLoad::Answer answer;
    const FileWait::End end = load.run(
        [path, found, hook] {
            if (hook)
                hook(path);
            const QFileInfo info(path);
            *found = info.isDir()    ? Found::Folder
                     : info.isFile() ? Found::File
                     : info.exists() ? Found::Other
                                     : Found::Nothing;
            return ProjectLoad::Answer();
        },
        answer);
    if (end != FileWait::End::Answered)
        return std::nullopt;
    return *found;
}

// Where the open and new dialogs start: at the newest recent project (its
// folder when folder is set), once that answered; else in the home folder.
QString ProjectController::dialogStart(bool folder)
{
    const QString last = lastDirectory();
    const std::optional<Found> found = lookAt(last);
    if (!found)
        return QDir::homePath();
    if (!folder)
        return last;
    const QFileInfo start(last);
    return *found == Found::Folder ? start.absoluteFilePath() : start.absolutePath();
}

void ProjectController::loadFile()
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Projekt laden")) == QMessageBox::Cancel)
        return;
    const QString start = dialogStart(false);
    if (closing)
        return;
    loadFile(
        ModalQuestions::openFileName(window, tr("FM-Einstellung laden"), start, projectFilter()));
}

void ProjectController::newFile()
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Neues Projekt")) == QMessageBox::Cancel)
        return;
    const QString folder = dialogStart(true);
    if (closing)
        return;
    const QString path =
        ModalQuestions::saveFileName(window, tr("Neues Projekt..."), folder, projectFilter());
    if (path.isEmpty())
        return;
    bool isWorkingCopy = false;
    const QString refusal = checkNewProject(path, false, isWorkingCopy);
    if (!refusal.isEmpty()) {
        if (!closing)
            ModalQuestions::ask(window, QMessageBox::Warning, tr("Neues Projekt"),
                                refusal + QLatin1Char('\n') + path, QMessageBox::Ok);
        return;
    }
    startNewProject(path, isWorkingCopy);
}

void ProjectController::revertFile()
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Projekt zurück setzen?")) == QMessageBox::Cancel)
        return;
    const QString last = lastFile();
    const std::optional<Found> found = lookAt(last);
    if (closing)
        return;
    // With another load under way, the load says why it cannot start.
    if (!found || *found == Found::File) {
        loadFile(last);
        return;
    }
    ModalQuestions::ask(window, QMessageBox::Warning, tr("Datei existiert nicht!"),
                        tr("Original Datei nicht gefunden, diese\nwurde evtl. umbenannt oder "
                           "gelöscht.\nDas Projekt kann nicht zurückgesetzt werden."),
                        QMessageBox::Ok);
}

void ProjectController::openRecent(QAction* entry)
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Projekt laden")) == QMessageBox::Cancel)
        return;
    if (entry)
        loadFile(entry->text());
}

// act1 .. act6 load examples/11-1.fm .. 11-6.fm, relative to the current
// directory (and so kept relative in the recent list), else from the copy
// the build puts beside the program; a missing example is passed over
// without a word.
void ProjectController::openExample(const QAction* action)
{
    if (!action || !action->objectName().startsWith(QLatin1String("act")))
        return;
    QString path = kExamples + QStringLiteral("11-%1.fm").arg(action->objectName().mid(3));
    if (!QFileInfo::exists(path))
        path = ProgramFolder::filePath(path);
    if (!QFileInfo::exists(path))
        return;
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Projekt laden")) == QMessageBox::Cancel)
        return;
    loadFile(path);
}

// --- saving

bool ProjectController::saveFile(const QString& target)
{
    return saveProject(target).isEmpty();
}

// The target is a path somebody named: it is looked at and written in a
// thread of its own, as a load's reading is, so a mount that never answers
// holds that thread and the window and the servers go on. The working copy
// is written there first, from the values of the moment the save began.
QString ProjectController::saveProject(const QString& target)
{
    if (load.isRunning())
        return projectBusy();
    if (closing)
        return tr("Der Vorgang wurde abgebrochen.");
    // The recent list and the server's folder are changes too: while the
    // ini does not hold them, a save does not pass for complete.
    if (auto* checked = dynamic_cast<CheckedIni*>(ini);
        checked && !checked->writeError().isEmpty() && !checked->writeNow()) {
        qCWarning(lcMain, "man: save [%s] failed: ini %s", qPrintable(target),
                  qPrintable(checked->writeError()));
        return tr("Die Programmeinstellungen sind nicht gespeichert: %1")
            .arg(checked->writeError());
    }
    const QString workingCopy = defaultProject();
    const QString iniFile = iniPath();
    // A saved project carries no random key; the store makes a new one when
    // the file is loaded again.
    if (store)
        store->rawRemove(QStringLiteral("board/rand"));
    // A change made while the copy is written is not in it: the project
    // stays unsaved then.
    const quint64 changesBefore = store ? store->changes() : 0;
    const QWeakPointer<FMSettings> current = store;
    ProjectLoad::Answer answer;
    saving = true;
    const FileWait::End end = load.run(
        [target, workingCopy, iniFile, current] {
            ProjectLoad::Answer saved;
            const QString refusal = ProjectFiles::saveRefusal(target, workingCopy, iniFile);
            if (!refusal.isEmpty()) {
                qCDebug(lcMain, "man: not saved onto [%s]: %s", qPrintable(target),
                        qPrintable(refusal));
                saved.refusal = refusal;
                return saved;
            }
            if (const QSharedPointer<FMSettings> project = current.toStrongRef()) {
                // A working copy that could not be written holds older
                // values than the store: copying it would save a stale
                // project as current.
                if (!project->writeNow()) {
                    qCWarning(lcMain, "man: save [%s] failed: working copy %s", qPrintable(target),
                              qPrintable(project->writeError()));
                    saved.refusal = tr("Die Arbeitskopie ist nicht auf dem neuesten Stand: %1")
                                        .arg(project->writeError());
                    return saved;
                }
            }
            const bool written =
                ProjectFiles::saveCopy(workingCopy, target, iniFile, &saved.refusal);
            qCDebug(lcMain, "man: save [%s] %s", qPrintable(target), written ? "ok" : "failed");
            return saved;
        },
        answer);
    saving = false;
    if (end != FileWait::End::Answered)
        return unanswered(end, tr("Der Vorgang wurde abgebrochen."));
    if (!answer.refusal.isEmpty())
        return answer.refusal;
    if (store && store->changes() == changesBefore) {
        store->clearDirty();
        dirty = false;
    }
    // A file that was not written is no project to offer again.
    addRecent(target);
    return QString();
}

// A typed name without an extension gets ".fm", as the filter offers, so
// the open and new dialogs list the file.
bool ProjectController::saveFileAs()
{
    const ProjectOperation operation(projectOperations);
    QString target =
        ModalQuestions::saveFileName(window, tr("Speichern unter..."), lastFile(), projectFilter());
    if (target.isEmpty())
        return false;
    if (!QFileInfo(target).fileName().contains(QLatin1Char('.')))
        target += QStringLiteral(".fm");
    const QString reason = saveProject(target);
    if (reason.isEmpty())
        return true;
    ModalQuestions::ask(window, QMessageBox::Warning, tr("Nicht gespeichert!"),
                        tr("Das Projekt konnte nicht gespeichert werden:\n%1\n%2")
                            .arg(QDir::toNativeSeparators(target), reason),
                        QMessageBox::Ok);
    return false;
}

// The store knows of every change at once; the window's own flag follows
// only at its tick, and a change made just before must be asked about too.
QMessageBox::StandardButton ProjectController::notifySave(const QString& title)
{
    dirtyTimer();
    if (!dirty)
        return QMessageBox::Abort;
    const QMessageBox::StandardButton answer =
        ModalQuestions::ask(window, QMessageBox::Warning, title,
                            tr("Sollen die Änderungen gespeichert oder verworfen werden?"),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer != QMessageBox::Save)
        return answer;
    // Going on after a save that did not happen would lose the changes.
    return saveFileAs() ? QMessageBox::Save : QMessageBox::Cancel;
}

// Every change goes to the working copy a moment after it is made; when the
// disk refuses it the operator must know, since closing would lose it.
void ProjectController::onWorkingCopyWritten(bool complete)
{
    if (complete) {
        if (workingCopyFailed)
            window->statusBar()->clearMessage();
        workingCopyFailed = false;
        return;
    }
    // A full disk is tried again and again; it is told once.
    if (workingCopyFailed)
        return;
    workingCopyFailed = true;
    const QString reason = store ? store->writeError() : QString();
    qCWarning(lcMain, "man: working copy [%s] not written: %s", qPrintable(defaultProject()),
              qPrintable(reason));
    showUnwritten(defaultProject());
}

void ProjectController::showUnwritten(const QString& file)
{
    window->statusBar()->showMessage(
        tr("Änderungen konnten nicht gespeichert werden (Datenträger voll?): %1").arg(file));
}

// --- recent list and title

QStringList ProjectController::storedRecent() const
{
    QStringList stored;
    for (int slot = 1; slot <= ProjectFiles::kRecentSlots; ++slot)
        stored.append(ini->value(kRecentKey.arg(slot)).toString());
    return stored;
}

void ProjectController::addRecent(const QString& path)
{
    const QString entry = ProjectFiles::recentNormalForm(path);
    if (entry == ProjectFiles::recentNormalForm(ini->value(kRecentKey.arg(1)).toString())) {
        resetTitle();
        return;
    }
    const QStringList list = ProjectFiles::updatedRecent(storedRecent(), path);
    for (int slot = 1; slot <= ProjectFiles::kRecentSlots; ++slot) {
        if (list.size() >= slot)
            ini->setValue(kRecentKey.arg(slot), list[slot - 1]);
        else
            ini->remove(kRecentKey.arg(slot));
    }
    resetTitle();
    recentChanged = true;
    QTimer::singleShot(kRecentMenuDelayMs, this, &ProjectController::loadRecent);
}

// An entry whose file is missing is left out together with its shortcut, so
// every entry keeps the Ctrl+Shift number of its slot. Whether the files
// exist is asked off the window's thread (see RecentCheck); the menu shows
// each entry once its file is known to be there, so a file that never
// answers keeps only its own entry out.
void ProjectController::loadRecent()
{
    if (!recentChanged)
        return;
    recentChanged = false;
    recentPaths.clear();
    for (int slot = 1; slot <= ProjectFiles::kRecentSlots; ++slot)
        recentPaths.append(ini->value(kRecentKey.arg(slot)).toString().trimmed());
    recentCheck->ask(recentPaths);
    fillRecent();
}

void ProjectController::fillRecent()
{
    QMenu* menu = recentMenu;
    const QSignalBlocker blocker(menu);
    menu->setUpdatesEnabled(false);
    menu->clear();
    for (qsizetype i = 0; i < recentPaths.size(); ++i) {
        if (recentPaths[i].isEmpty() || !recentCheck->found(recentPaths[i]))
            continue;
        QAction* entry = menu->addAction(recentPaths[i]);
        entry->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i + 1)));
    }
    menu->setEnabled(!menu->actions().isEmpty());
    menu->setUpdatesEnabled(true);
}

QString ProjectController::lastFile() const
{
    const QString last = ini->value(kRecentKey.arg(1)).toString().trimmed();
    return last.isEmpty() ? QDir::homePath() : last;
}

// The newest recent project whose file was there when the recent menu was
// last made: the file system is not asked again in the window's thread.
QString ProjectController::lastDirectory() const
{
    const QList<QAction*> entries = recentMenu->actions();
    for (const QAction* entry : entries) {
        const QString path = ProjectFiles::recentNormalForm(entry->text());
        if (!path.isEmpty())
            return path;
    }
    return QDir::homePath();
}

// Before the first project is opened or saved there is no project file:
// the title says so rather than naming the folder a file dialog starts in.
void ProjectController::resetTitle()
{
    const bool named = !ini->value(kRecentKey.arg(1)).toString().trimmed().isEmpty();
    window->setWindowTitle(FMManager::versionText() + QStringLiteral(" - ") +
                           (named ? lastFile() : tr("neues Projekt")) +
                           (dirty ? QStringLiteral(" *") : QString()));
}

void ProjectController::dirtyTimer()
{
    if (!store || dirty || !store->isDirty())
        return;
    dirty = true;
    resetTitle();
}

void ProjectController::TestSeam::setLookHook(const LookHook& hook)
{
    lookHook() = hook;
}

void ProjectController::TestSeam::setRestHook(const RestHook& hook)
{
    restHook() = hook;
}

// No question at close: the working copy holds every change, and the dirty
// flag carries over to the next start.
void ProjectController::close()
{
    // A project still being read is not waited for: its file may never
    // answer. Nor is a folder a client asked for.
    closing = true;
    FileWait::abandonAll();
    dirtyTimer();
    if (store)
        store->writeNow();
    ini->setValue(QStringLiteral("Last/dirty"), dirty ? 1 : 0);
}
