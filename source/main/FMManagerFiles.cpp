// Project files of the window: the user's projects are copied onto the
// store's working copy and back; new, open, save as, revert, examples, the
// recent list, the unsaved-changes state and the hand-over of every new
// store to all that hold it.
#include "main/FMManager.h"

#include "main/EventLog.h"
#include "main/ProgramFolder.h"
#include "main/ProjectFiles.h"
#include "main/ShutdownSignals.h"
#include "ui_FMManager.h"

#include "board/FMBoard.h"
#include "channels/FMAudio.h"
#include "channels/FMChannel.h"
#include "channels/Spectrum.h"
#include "channels/TabFlag.h"
#include "dynamic/timeline/Dynamic.h"
#include "gui/FramePacer.h"
#include "gui/ModalQuestions.h"
#include "rds/TabRDS.h"
#include "remote/FMServer.h"
#include "settings/CheckedIni.h"
#include "settings/FMSettings.h"
#include "settings/RunTimeKeys.h"
#include "settings/ThreadName.h"
#include "tmc/page/TabTMC.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <thread>

namespace {

const QString kRecentKey = QStringLiteral("Last/file%1");
const QString kOldWorkingCopy = QStringLiteral("default.fm");
const QString kExamples = QStringLiteral("examples/");
constexpr int kLayoutStateVersion = 0;

QString projectFilter()
{
    return FMManager::tr("FM-Einstellung (*.fm);;Alle Dateien (*)");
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

QString FMManager::iniPath() const
{
    return ini->fileName();
}

QString FMManager::defaultProject() const
{
    return ProjectFiles::workingCopyPath(iniPath());
}

// A remote load or new project in the middle of a window operation would
// change the project the operator is being asked about; so would one while
// any dialog, question or file chooser of the window is open (a channel's
// dialog, the band dialog, a page's question): its answer would land in
// the project loaded meanwhile.
QString FMManager::projectBusy() const
{
    if (projectOperations > 0 || ModalQuestions::openQuestions() > 0)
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
QString FMManager::checkNewProject(const QString& path, bool mustNotExist, bool& isWorkingCopy)
{
    if (load.isRunning())
        return projectBusy();
    const QString workingCopy = defaultProject();
    ProjectLoad::Answer answer;
    // As during a load: the project about to be replaced takes no change.
    remoteServer->holdChanges(QStringLiteral("a new project is being made"));
    const auto release = qScopeGuard([this] { remoteServer->holdChanges(QString()); });
    const bool done = load.run(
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
    if (!done)
        return tr("Der Vorgang wurde abgebrochen.");
    isWorkingCopy = answer.workingCopy;
    return answer.refusal;
}

// Older versions kept the working copy as default.fm in the settings
// directory; the default ini takes it over once.
void FMManager::takeOverDefaultProject()
{
    if (QFileInfo(iniPath()).fileName() != QLatin1String("Quorvin.ini"))
        return;
    const QString workingCopy = defaultProject();
    const QString older = settingsDir() + kOldWorkingCopy;
    if (!QFile::exists(workingCopy) && QFile::exists(older))
        QFile::copy(older, workingCopy);
}

// --- loading

void FMManager::loadFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString error = loadQuietly(path);
    if (!error.isEmpty() && !closing)
        ModalQuestions::ask(this, QMessageBox::Warning, tr("Projekt laden"),
                            error + QLatin1Char('\n') + path, QMessageBox::Ok);
}

QString FMManager::openFile(const QString& path)
{
    const QString busy = projectBusy();
    if (!busy.isEmpty())
        return busy;
    return loadQuietly(path);
}

// The chosen file is looked at and read in a thread of its own: a file on a
// mount that hangs holds that thread, not the window's.
QString FMManager::loadQuietly(const QString& path)
{
    if (load.isRunning())
        return tr("Ein anderes Projekt wird gerade geladen.");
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
    remoteServer->holdChanges(QStringLiteral("a project is being loaded"));
    ui->centralWidget->setEnabled(false);
    const QString loading = tr("Ein anderes Projekt wird gerade geladen.");
    statusBar()->showMessage(loading);
    const auto release = qScopeGuard([this, loading] {
        remoteServer->holdChanges(QString());
        ui->centralWidget->setEnabled(true);
        if (statusBar()->currentMessage() == loading)
            statusBar()->clearMessage();
    });
    const bool done = load.run(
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
    if (!done)
        return tr("Das Laden wurde abgebrochen.");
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
        qDebug("man: not opened [%s]: %s", qPrintable(path), qPrintable(error));
        return error;
    }
    openStore(path, false);
    return QString();
}

// A project whose folder is missing could never be saved.
QString FMManager::newFile(const QString& path)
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
void FMManager::startNewProject(const QString& path, bool isWorkingCopy)
{
    if (store)
        store->stopWriting();
    ProjectFiles::startEmptyWorkingCopy(defaultProject());
    openStore(path, isWorkingCopy);
}

// isWorkingCopy: path names the working copy itself, as the caller found
// out off this thread (path may be anywhere).
void FMManager::openStore(const QString& path, bool isWorkingCopy)
{
    const QString workingCopy = defaultProject();
    if (store) {
        store->stopWriting();
        store->unsubscribeAll(flag->spectrum());
    }
    // The store creates a missing working copy with the process's default
    // mode; the project is nobody else's business.
    ProjectFiles::makePrivate(workingCopy);
    store = QSharedPointer<FMSettings>::create(workingCopy);
    ShutdownSignals::writeAtSignal(store);
    connect(store.get(), &FMSettings::written, this, &FMManager::onWorkingCopyWritten);
    // The pages show the boards' run-time values (play position marks,
    // status lights, the RDS monitor) and the keys a remote client may set
    // line after line: every other frame is often enough for an eye that
    // watches them, and each delivery repaints and lays out dozens of strips.
    store->setRunTimeInterval(2 * FramePacer::kFrameMs);
    qDebug("man: open [%s]", qPrintable(workingCopy));
    handOver(path);
    if (!isWorkingCopy) {
        dirty = false;
        addRecent(path);
    }
    enableBoardActions();
    updateBand();
}

// Every holder takes its own share of the new store; the old one lives on
// until the last holder has let go of it.
void FMManager::handOver(const QString& path)
{
    store->setModulatorCount(modCount);
    flag->setBand(store->band(), store->attenuation());
    Spectrum* spectrum = flag->spectrum();
    spectrum->setChannelCount(modCount * kChannelsPerBoard);
    store->subscribe(QStringLiteral("channel"), spectrum);
    // Of the run-time values the spectrum shows only the distances.
    store->subscribe(RunTimeKeys::ofEveryChannel(RunTimeKeys::kDistance), spectrum);
    store->takeLatestStateValues(spectrum);
    for (int n = 1; n <= kChannels; ++n)
        spectrum->setChannel(store->channel(n));

    timeline->setSettings(store);
    eventLog->observeAll(store);
    for (FMBoard* b : boards) {
        if (b)
            b->setConfig(store);
    }
    for (FMChannel* strip : strips) {
        if (strip)
            strip->refresh(store);
    }
    remoteServer->setProject(store, path);

    store->updateAutoAF(true);
    store->publishDistances();

    for (FMAudio* page : pagesIn<FMAudio>(ui->tabAudio))
        page->attach(store);
    for (TabRDS* page : pagesIn<TabRDS>(ui->tabRDS))
        page->setProgram(store);
    for (TabTMC* page : pagesIn<TabTMC>(ui->tabTMC))
        page->setProgram(store);
}

void FMManager::loadFile()
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Projekt laden")) == QMessageBox::Cancel)
        return;
    loadFile(ModalQuestions::openFileName(this, tr("FM-Einstellung laden"), lastDirectory(),
                                          projectFilter()));
}

void FMManager::newFile()
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Neues Projekt")) == QMessageBox::Cancel)
        return;
    const QFileInfo last(lastDirectory());
    const QString folder = last.isDir() ? last.absoluteFilePath() : last.absolutePath();
    const QString path =
        ModalQuestions::saveFileName(this, tr("Neues Projekt..."), folder, projectFilter());
    if (path.isEmpty())
        return;
    bool isWorkingCopy = false;
    const QString refusal = checkNewProject(path, false, isWorkingCopy);
    if (!refusal.isEmpty()) {
        if (!closing)
            ModalQuestions::ask(this, QMessageBox::Warning, tr("Neues Projekt"),
                                refusal + QLatin1Char('\n') + path, QMessageBox::Ok);
        return;
    }
    startNewProject(path, isWorkingCopy);
}

void FMManager::revertFile()
{
    const ProjectOperation operation(projectOperations);
    if (notifySave(tr("Projekt zurück setzen?")) == QMessageBox::Cancel)
        return;
    const QFileInfo file(lastFile());
    if (file.exists() && file.isFile()) {
        loadFile(file.filePath());
        return;
    }
    ModalQuestions::ask(this, QMessageBox::Warning, tr("Datei existiert nicht!"),
                        tr("Original Datei nicht gefunden, diese\nwurde evtl. umbenannt oder "
                           "gelöscht.\nDas Projekt kann nicht zurückgesetzt werden."),
                        QMessageBox::Ok);
}

void FMManager::openRecent(QAction* entry)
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
void FMManager::getExample()
{
    const auto* action = qobject_cast<QAction*>(sender());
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

bool FMManager::saveFile(const QString& target)
{
    return saveProject(target).isEmpty();
}

// The target is a path somebody named: it is looked at and written in a
// thread of its own, as a load's reading is, so a mount that never answers
// holds that thread and the window and the servers go on. The working copy
// is written there first, from the values of the moment the save began.
QString FMManager::saveProject(const QString& target)
{
    if (load.isRunning())
        return projectBusy();
    // The recent list and the server's folder are changes too: while the
    // ini does not hold them, a save does not pass for complete.
    if (auto* checked = dynamic_cast<CheckedIni*>(ini);
        checked && !checked->writeError().isEmpty() && !checked->writeNow()) {
        qWarning("man: save [%s] failed: ini %s", qPrintable(target),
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
    const bool done = load.run(
        [target, workingCopy, iniFile, current] {
            ProjectLoad::Answer saved;
            const QString refusal = ProjectFiles::saveRefusal(target, workingCopy, iniFile);
            if (!refusal.isEmpty()) {
                qDebug("man: not saved onto [%s]: %s", qPrintable(target), qPrintable(refusal));
                saved.refusal = refusal;
                return saved;
            }
            if (const QSharedPointer<FMSettings> project = current.toStrongRef()) {
                // A working copy that could not be written holds older
                // values than the store: copying it would save a stale
                // project as current.
                if (!project->writeNow()) {
                    qWarning("man: save [%s] failed: working copy %s", qPrintable(target),
                             qPrintable(project->writeError()));
                    saved.refusal = tr("Die Arbeitskopie ist nicht auf dem neuesten Stand: %1")
                                        .arg(project->writeError());
                    return saved;
                }
            }
            const bool written =
                ProjectFiles::saveCopy(workingCopy, target, iniFile, &saved.refusal);
            qDebug("man: save [%s] %s", qPrintable(target), written ? "ok" : "failed");
            return saved;
        },
        answer);
    saving = false;
    if (!done)
        return tr("Der Vorgang wurde abgebrochen.");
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
bool FMManager::saveFileAs()
{
    const ProjectOperation operation(projectOperations);
    QString target =
        ModalQuestions::saveFileName(this, tr("Speichern unter..."), lastFile(), projectFilter());
    if (target.isEmpty())
        return false;
    if (!QFileInfo(target).fileName().contains(QLatin1Char('.')))
        target += QStringLiteral(".fm");
    const QString reason = saveProject(target);
    if (reason.isEmpty())
        return true;
    ModalQuestions::ask(this, QMessageBox::Warning, tr("Nicht gespeichert!"),
                        tr("Das Projekt konnte nicht gespeichert werden:\n%1\n%2")
                            .arg(QDir::toNativeSeparators(target), reason),
                        QMessageBox::Ok);
    return false;
}

// The store knows of every change at once; the window's own flag follows
// only at its tick, and a change made just before must be asked about too.
QMessageBox::StandardButton FMManager::notifySave(const QString& title)
{
    dirtyTimer();
    if (!dirty)
        return QMessageBox::Abort;
    const QMessageBox::StandardButton answer = ModalQuestions::ask(
        this, QMessageBox::Warning, title.isEmpty() ? tr("Nicht gespeichert!") : title,
        tr("Sollen die Änderungen gespeichert oder verworfen werden?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer != QMessageBox::Save)
        return answer;
    // Going on after a save that did not happen would lose the changes.
    return saveFileAs() ? QMessageBox::Save : QMessageBox::Cancel;
}

// Every change goes to the working copy a moment after it is made; when the
// disk refuses it the operator must know, since closing would lose it.
void FMManager::onWorkingCopyWritten(bool complete)
{
    if (complete) {
        if (workingCopyFailed)
            statusBar()->clearMessage();
        workingCopyFailed = false;
        return;
    }
    // A full disk is tried again and again; it is told once.
    if (workingCopyFailed)
        return;
    workingCopyFailed = true;
    const QString reason = store ? store->writeError() : QString();
    qWarning("man: working copy [%s] not written: %s", qPrintable(defaultProject()),
             qPrintable(reason));
    showUnwritten(defaultProject());
}

void FMManager::showUnwritten(const QString& file)
{
    statusBar()->showMessage(
        tr("Änderungen konnten nicht gespeichert werden (Datenträger voll?): %1").arg(file));
}

// --- recent list and title

QStringList FMManager::storedRecent() const
{
    QStringList stored;
    for (int slot = 1; slot <= ProjectFiles::kRecentSlots; ++slot)
        stored.append(ini->value(kRecentKey.arg(slot)).toString());
    return stored;
}

void FMManager::addRecent(const QString& path)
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
    QTimer::singleShot(kRecentMenuDelayMs, this, &FMManager::loadRecent);
}

// An entry whose file is missing is left out together with its shortcut, so
// every entry keeps the Ctrl+Shift number of its slot. Whether the files
// exist is asked in a thread of its own: a recent project on a mount that
// never answers must not hold the window, the boards' start or the control
// server. The menu follows once the answers are in.
void FMManager::loadRecent()
{
    if (!recentChanged)
        return;
    recentChanged = false;
    QStringList paths;
    for (int slot = 1; slot <= ProjectFiles::kRecentSlots; ++slot)
        paths.append(ini->value(kRecentKey.arg(slot)).toString().trimmed());
    const quint64 request = ++recentRequests;
    const QPointer<FMManager> window(this);
    std::thread([window, paths, request] {
        nameThisThread("file wait");
        QList<bool> found;
        for (const QString& path : paths)
            found.append(!path.isEmpty() && QFileInfo::exists(path));
        QMetaObject::invokeMethod(
            qApp,
            [window, paths, found, request] {
                if (window)
                    window->fillRecent(paths, found, request);
            },
            Qt::QueuedConnection);
    }).detach();
}

// Only the answer to the newest request counts.
void FMManager::fillRecent(const QStringList& paths, const QList<bool>& found, quint64 request)
{
    if (request != recentRequests)
        return;
    QMenu* menu = ui->menuLast;
    const QSignalBlocker blocker(menu);
    menu->setUpdatesEnabled(false);
    menu->clear();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!found.value(i))
            continue;
        QAction* entry = menu->addAction(paths[i]);
        entry->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+%1").arg(i + 1)));
    }
    menu->setEnabled(!menu->actions().isEmpty());
    menu->setUpdatesEnabled(true);
}

QString FMManager::lastFile() const
{
    const QString last = ini->value(kRecentKey.arg(1)).toString().trimmed();
    return last.isEmpty() ? QDir::homePath() : last;
}

// The newest recent project whose file was there when the recent menu was
// last made: the file system is not asked again in the window's thread.
QString FMManager::lastDirectory() const
{
    const QList<QAction*> entries = ui->menuLast->actions();
    for (const QAction* entry : entries) {
        const QString path = ProjectFiles::recentNormalForm(entry->text());
        if (!path.isEmpty())
            return path;
    }
    return QDir::homePath();
}

// Before the first project is opened or saved there is no project file:
// the title says so rather than naming the folder a file dialog starts in.
void FMManager::resetTitle()
{
    const bool named = !ini->value(kRecentKey.arg(1)).toString().trimmed().isEmpty();
    setWindowTitle(versionText() + QStringLiteral(" - ") +
                   (named ? lastFile() : tr("neues Projekt")) +
                   (dirty ? QStringLiteral(" *") : QString()));
}

void FMManager::dirtyTimer()
{
    if (!store || dirty || !store->isDirty())
        return;
    dirty = true;
    resetTitle();
}

// No question at close: the working copy holds every change, and the dirty
// flag carries over to the next start.
void FMManager::closeEvent(QCloseEvent* event)
{
    qDebug("man: close");
    // A project still being read is not waited for: its file may never
    // answer.
    closing = true;
    load.abandon();
    dirtyTimer();
    if (store)
        store->writeNow();
    ini->setValue(QStringLiteral("Last/dirty"), dirty ? 1 : 0);
    ini->setValue(QStringLiteral("Main/geometry"), saveGeometry());
    ini->setValue(QStringLiteral("Main/winstate"), saveState(kLayoutStateVersion));
    deleteLater();
    event->accept();
}
