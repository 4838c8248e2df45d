// Project files through the window: open, new, save as and revert from the
// menu with the unsaved question answered ahead, the recent list with its
// menu and shortcuts.
#include "KeptWindow.h"
#include "WindowKit.h"

#include "HungMount.h"
#include "LineClient.h"

#include "channels/FMAudio.h"
#include "channels/FMChannel.h"
#include "country/ECCSearch.h"
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/Dynamic.h"
#include "rds/TabRDS.h"
#include "remote/FMServer.h"
#include "tmc/page/TabTMC.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// Test-side line client for the window's control server; each command goes out as one line and the
// answer is picked out by the verb it starts with.
class Client : public LineClient
{
public:
    // QVERIFY in a constructor only records the failure and returns, so a client that could not
    // connect fails the test but still exists for the rest of the function.
    explicit Client(quint16 port) { QVERIFY(connectTo(port)); }
    // Each command is encoded as UTF-8 and ended with CR LF, the line end the server reads.
    void send(const QString& line) { LineClient::send(line.toUtf8() + "\r\n"); }
    QString waitFor(const QString& prefix) { return takeStartingWith(prefix); }

    // Makes folder the one the client's file names are relative to.
    void enter(const QString& folder)
    {
        // Waiting for the reply that starts with "path " makes sure the folder is set before any
        // later relative file name is sent.
        send(QStringLiteral("CD ") + folder);
        waitFor(QStringLiteral("path "));
    }

    // The answer to a command, the line that starts with its verb.
    QString ask(const QString& command)
    {
        send(command);
        // The prefix is the first word plus a space: for "NEW gone/new.fm" it is "NEW ", which
        // matches the reply "NEW error: ...".
        return waitFor(command.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' '));
    }
};

// Whether the window's control server listens, once it does.
bool listens(FMManager* window)
{
    // qWaitFor keeps processing events while it polls and gives false after kWaitMs, so
    // QVERIFY(listens(...)) fails instead of hanging.
    return QTest::qWaitFor([window] { return window->server()->isListening(); },
                           WindowKit::kWaitMs);
}

// The entries a menu shows, in order.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    // Texts follow actions() order, so a comparison also checks the order of the menu entries.
    for (const QAction* entry : menu->actions())
        texts.append(entry->text());
    return texts;
}

} // namespace

// Slots run in declaration order; each _data slot feeds the rows of the test after it, and init
// and cleanup run around every row.
class TestFMManagerFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void loadFromMenu();
    void missingFileIsReported();
    void saveAs_data();
    void saveAs();
    void newProjectInAMissingFolder();
    void remoteReplaceWhileADialogIsOpen_data();
    void remoteReplaceWhileADialogIsOpen();
    void countrySearchAnswersOnlyItsSource_data();
    void countrySearchAnswersOnlyItsSource();
    void saveThatCannotBeWrittenKeepsTheMark();
    void failedSaveStopsTheOperation_data();
    void failedSaveStopsTheOperation();
    void editJustMadeIsAskedAbout_data();
    void editJustMadeIsAskedAbout();
    void newProjectStartsEmpty();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void revertWithoutOriginal();
    void recentListKeepsNine();
    void recentMenu();
    void recentFileThatNeverAnswers();

private:
    // Window kept across rows: init drops it unless it belongs to the function now running,
    // cleanup drops it after a failed row, and cleanupTestCase drops it at the end.
    KeptWindow kept;
    static void makeDirty(WindowKit& kit);
    static QString loadProject(WindowKit& kit);
    static QString discardEditAndRun(WindowKit& kit, const QString& action);
};

void TestFMManagerFiles::makeDirty(WindowKit& kit)
{
    // The store takes dotted keys such as channel.2.freq, while the project files hold them as INI
    // group/key, channel.2/freq; set must give 0 here.
    QCOMPARE(kit.window->project()->set(QStringLiteral("channel.2.freq"), 88.8), 0);
    // The window's dirty mark follows the store only at its tick, so this waits for it rather than
    // checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(kit.window->isDirty(), WindowKit::kWaitMs);
}

void TestFMManagerFiles::init()
{
    // Empties the prepared answers and the record of questions asked, so nothing left by the
    // previous function answers or counts in this one.
    ModalQuestions::clear();
    kept.dropIfNotForThisFunction();
}

void TestFMManagerFiles::cleanup()
{
    // A failed row may leave the shared window half-way through an operation; dropping it gives
    // the next row a fresh one.
    kept.dropIfFailed();
}

void TestFMManagerFiles::cleanupTestCase()
{
    kept.drop();
}

// Loads p.fm, channel 1 at 97.0 MHz; its path.
QString TestFMManagerFiles::loadProject(WindowKit& kit)
{
    // loadFile opens the file directly, with no unsaved question and no file dialog.
    const QString project =
        kit.writeProject(QStringLiteral("p.fm"), {{QStringLiteral("channel.1/freq"), "97.0"}});
    kit.window->loadFile(project);
    return project;
}

// Edits channel 1 of the open project to 90.1 MHz, then runs the menu
// action on the file chosen, whose channel 1 is at 99.9 MHz; the edit is
// discarded when asked. The chosen file's path.
QString TestFMManagerFiles::discardEditAndRun(WindowKit& kit, const QString& action)
{
    // The edit is not waited for, so the unsaved question can only come from the store knowing of
    // it, not from the window's mark.
    kit.window->project()->set(QStringLiteral("channel.1.freq"), 90.1);
    const QString chosen =
        kit.writeProject(QStringLiteral("a.fm"), {{QStringLiteral("channel.1/freq"), "99.9"}});
    // Both answers are prepared before the trigger: Discard for the unsaved question, then the
    // chosen path for the file dialog that follows.
    ModalQuestions::setNextAnswer(QMessageBox::Discard);
    ModalQuestions::setNextFileName(chosen);
    kit.trigger(action);
    return chosen;
}

void TestFMManagerFiles::loadFromMenu()
{
    WindowKit kit;
    FMManager* window = kit.open();
    // The edit just made is asked about; discarding it goes on.
    const QString project = discardEditAndRun(kit, QStringLiteral("actLoad"));
    // 99.9 comes from a.fm, so discarding the 90.1 edit let the load go on.
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 99.9);
    // Last/file1 is the top slot of the recent list.
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), project);
    QCOMPARE(window->windowTitle(), FMManager::versionText() + QStringLiteral(" - ") + project);
    // The previous working copy is its backup now.
    QSettings backup(kit.path(QStringLiteral("q.fbk")), QSettings::IniFormat);
    QCOMPARE(backup.value(QStringLiteral("channel.1/freq")).toDouble(), 90.1);
    // The unsaved question comes before the file dialog.
    QCOMPARE(ModalQuestions::asked(), (QStringList{QStringLiteral("Projekt laden"),
                                                   QStringLiteral("FM-Einstellung laden")}));
}

void TestFMManagerFiles::missingFileIsReported()
{
    WindowKit kit;
    FMManager* window = kit.open();
    const auto before = window->project();
    const QString title = window->windowTitle();
    // The file dialog gets a path with no file behind it; Ok then closes the box that reports it.
    ModalQuestions::setNextFileName(kit.path(QStringLiteral("gone.fm")));
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    kit.trigger(QStringLiteral("actLoad"));
    // project() gives a shared pointer, so equality means the very same store is still open.
    QCOMPARE(window->project(), before);
    QCOMPARE(window->windowTitle(), title);
    // No unsaved question here, since nothing was edited: the file dialog comes first, then the
    // box titled "Projekt laden" with the error.
    QCOMPARE(ModalQuestions::asked(), (QStringList{QStringLiteral("FM-Einstellung laden"),
                                                   QStringLiteral("Projekt laden")}));
    // A failed load neither removes the working copy nor turns it into a backup.
    QVERIFY(QFile::exists(kit.workingCopy()));
    QVERIFY(!QFile::exists(kit.path(QStringLiteral("q.fbk"))));
    // The remote control gets the reason as text instead of a box.
    QCOMPARE(window->openFile(kit.path(QStringLiteral("gone.fm"))),
             QStringLiteral("Datei nicht gefunden"));
}

// A typed name without an extension gets the one the dialog's filter
// offers, so the open and new dialogs list the file.
void TestFMManagerFiles::saveAs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // "saved_de" has no extension, so ".fm" is appended.
    QTest::newRow("no extension") << "saved_de"
                                  << "saved_de.fm";
    QTest::newRow("project extension") << "saved.fm"
                                       << "saved.fm";
    // An extension other than .fm is kept as typed, not replaced.
    QTest::newRow("other extension kept") << "saved.txt"
                                          << "saved.txt";
    // The dot belongs to the folder; only the file name counts, so "v1.2/saved" still becomes
    // "v1.2/saved.fm".
    QTest::newRow("dotted folder, plain name") << "v1.2/saved"
                                               << "v1.2/saved.fm";
}

void TestFMManagerFiles::saveAs()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // A new project file is the user's like any other he makes.
    const mode_t mask = ::umask(027);
    // The guard restores the old mask on every exit, including an early return from a failed
    // check.
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    WindowKit kit;
    FMManager* window = kit.open();
    // The folder for the dotted-folder row must exist before the save.
    QVERIFY(QDir().mkpath(kit.path(QStringLiteral("v1.2"))));
    makeDirty(kit);
    ModalQuestions::setNextFileName(kit.path(typed));
    // actSave opens the save dialog, which takes the prepared name.
    kit.trigger(QStringLiteral("actSave"));
    QVERIFY(!window->isDirty());
    QVERIFY(!window->windowTitle().endsWith(QLatin1String(" *")));
    const QString target = kit.path(written);
    QVERIFY(QFileInfo(target).isFile());
    // The typed name exists as a file only when it equals the written one, so no second file
    // without extension appears.
    QCOMPARE(QFileInfo::exists(kit.path(typed)), typed == written);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), target);
    QSettings saved(target, QSettings::IniFormat);
    // 88.8 is the edit makeDirty made, read back under the INI spelling channel.2/freq.
    QCOMPARE(saved.value(QStringLiteral("channel.2/freq")).toDouble(), 88.8);
    QVERIFY(!saved.contains(QStringLiteral("board/rand")));
    // Qt's permission flags are hexadecimal, user 0x0700, group 0x0070, other 0x0007; 0x0777 keeps
    // those and drops the owner bits. Mode 0640 gives ReadUser, WriteUser and ReadGroup.
    QCOMPARE(QFileInfo(target).permissions() & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    // The working copy stays the program's own.
    QCOMPARE(QFileInfo(kit.workingCopy()).permissions() & 0x0777,
             QFile::ReadUser | QFile::WriteUser);
}

// A project in a folder that does not exist could never be saved: refused
// with the reason, and the open project stays.
void TestFMManagerFiles::newProjectInAMissingFolder()
{
    WindowKit kit;
    FMManager* window = kit.open();
    // The server has to listen before the client can connect to its port.
    QVERIFY(listens(window));
    makeDirty(kit);
    const auto before = window->project();
    // writeNow puts the edit in the working copy at once, instead of at the store's later write.
    QVERIFY(before->writeNow());
    const QString title = window->windowTitle();

    Client client(window->server()->listeningPort());
    client.enter(kit.dir.path());
    // The name is relative to the entered folder, and gone/ does not exist there.
    QCOMPARE(client.ask(QStringLiteral("NEW gone/new.fm")),
             QStringLiteral("NEW error: Der Ordner existiert nicht."));

    // The window is dirty, so Discard answers the unsaved question; then the file dialog gets a
    // path in the missing folder, and Ok closes the box with the reason.
    ModalQuestions::setNextAnswer(QMessageBox::Discard);
    ModalQuestions::setNextFileName(kit.path(QStringLiteral("gone/menu.fm")));
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    kit.trigger(QStringLiteral("actNew"));
    // The box's text begins with the same reason the remote client got.
    QVERIFY(ModalQuestions::askedTexts().constLast().startsWith(
        QStringLiteral("Der Ordner existiert nicht.")));

    QCOMPARE(window->project(), before);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->project()->get(QStringLiteral("channel.2.freq")).toDouble(), 88.8);
    // No backup appears, so the refused new project did not set the working copy aside.
    QVERIFY(!QFileInfo::exists(kit.path(QStringLiteral("q.fbk"))));
}

void TestFMManagerFiles::remoteReplaceWhileADialogIsOpen_data()
{
    // dialog picks what waits for the operator; command is what the client sends meanwhile. The
    // two "unsaved" rows differ only in the command.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("command");
    const QString load = QStringLiteral("LOAD B.fm");
    QTest::newRow("channel dialog") << "channel" << load;
    QTest::newRow("band dialog") << "band" << load;
    QTest::newRow("question before the roll is cleared") << "roll" << load;
    QTest::newRow("file chooser of the audio page") << "files" << load;
    QTest::newRow("unsaved question, LOAD") << "unsaved" << load;
    QTest::newRow("unsaved question, NEW") << "unsaved" << QStringLiteral("NEW C.fm");
}

// A client loads another project, or starts a new one, while a dialog, a
// question or a file chooser about the open one waits for the operator: the
// command is refused, and the operator's answer lands in the project he was
// asked about ("Speichern" of the unsaved question saves the edits it was
// about). Once he has answered, the client is served again.
void TestFMManagerFiles::remoteReplaceWhileADialogIsOpen()
{
    QFETCH(QString, dialog);
    QFETCH(QString, command);
    WindowKit kit;
    FMManager* window = kit.open();
    QVERIFY(listens(window));
    using Keys = QList<std::pair<QString, QString>>;
    // Three events fill the timeline with three rows; the roll row has them cleared.
    const Keys roll{{"events.1/0", "100 rds.1.ps A"},
                    {"events.1/1", "200 rds.1.ps B"},
                    {"events.1/2", "300 rds.1.ps C"}};
    // A and B differ in attenuation and channel 1, so it shows which project is open.
    const QString a = kit.writeProject(
        QStringLiteral("A.fm"), roll + Keys{{"board/attn", "-7"}, {"channel.1/freq", "95.0"}});
    kit.writeProject(QStringLiteral("B.fm"),
                     roll + Keys{{"board/attn", "-5"}, {"channel.1/freq", "90.0"}});
    const QString song = kit.path(QStringLiteral("song.wav"));
    {
        // The empty song.wav gives the file chooser row a real file to return.
        QFile file(song);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    window->loadFile(a);
    const QSharedPointer<FMSettings> opened = window->project();
    QCOMPARE(opened->attenuation(), -7);
    auto* timeline = kit.find<Dynamic>(QStringLiteral("timeline"));
    // The timeline's model fills after the load, so the wait is needed before anything relies on
    // its three rows.
    QTRY_COMPARE_WITH_TIMEOUT(timeline->model()->rowCount(), 3, WindowKit::kWaitMs);

    Client client(window->server()->listeningPort());
    client.enter(kit.dir.path());
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    QString reply;
    // Each dialog hook below calls this first, so the command reaches the window while that
    // dialog, question or chooser is still up.
    const auto replaceMeanwhile = [&] { reply = client.ask(command); };
    // The button box has a different name in each dialog; clicking its Ok accepts the dialog, and
    // its result is what the hook returns.
    const auto ok = [](QDialog* shown, const char* box) {
        shown->findChild<QDialogButtonBox*>(QLatin1String(box))
            ->button(QDialogButtonBox::Ok)
            ->click();
        return shown->result();
    };
    const QString saved = kit.path(QStringLiteral("Asaved.fm"));
    if (dialog == QLatin1String("channel")) {
        ModalQuestions::setNextDialogAction([&](QDialog* shown) {
            replaceMeanwhile();
            // pre75 is checked after the refused command; the check below expects it as emph 2 of
            // channel 1.
            shown->findChild<QRadioButton*>(QStringLiteral("pre75"))->setChecked(true);
            return ok(shown, "buttonBox");
        });
        window->channel(0)->findChild<QToolButton*>(QStringLiteral("Bconfig"))->click();
    } else if (dialog == QLatin1String("band")) {
        ModalQuestions::setNextDialogAction([&](QDialog* shown) {
            replaceMeanwhile();
            // -12 differs from both -7 and -5, so the check shows the answer landed in A's store.
            shown->findChild<QSpinBox*>(QStringLiteral("att"))->setValue(-12);
            return ok(shown, "dialogButtonBox");
        });
        kit.trigger(QStringLiteral("actFMBand"));
    } else if (dialog == QLatin1String("roll")) {
        ModalQuestions::setNextAnswerLater([&] {
            replaceMeanwhile();
            // Yes answers the question before the roll is cleared, after the command was tried.
            return QMessageBox::Yes;
        });
        timeline->onClear();
    } else if (dialog == QLatin1String("files")) {
        ModalQuestions::setNextFileNamesLater([&] {
            replaceMeanwhile();
            return QStringList{song};
        });
        auto* audio = window->findChild<FMAudio*>();
        QVERIFY(audio);
        audio->findChild<QPushButton*>(QStringLiteral("Baddfile"))->click();
    } else {
        // Only this row needs a dirty project, so the load asks the unsaved question.
        QCOMPARE(opened->set(QStringLiteral("channel.1.freq"), 101.5), 0);
        QTRY_VERIFY_WITH_TIMEOUT(window->isDirty(), WindowKit::kWaitMs);
        ModalQuestions::setNextAnswerLater([&] {
            replaceMeanwhile();
            // Save makes the window save first, to the name prepared next, before the load it was
            // asked for.
            return QMessageBox::Save;
        });
        ModalQuestions::setNextFileName(saved);
        kit.trigger(QStringLiteral("actLoad"));
    }

    // The same refusal comes whatever the dialog, prefixed by the command's verb.
    QCOMPARE(reply, verb + QStringLiteral(" error: Im Fenster ist eine Frage zum Projekt offen."));
    QCOMPARE(window->project(), opened);
    // For the NEW row, C.fm must not have been created.
    QVERIFY(!QFileInfo::exists(kit.path(QStringLiteral("C.fm"))));
    // Written out so the working copy read next already holds the operator's answer.
    QVERIFY(opened->writeNow());
    QSettings file(kit.workingCopy(), QSettings::IniFormat);
    if (dialog == QLatin1String("channel")) {
        QCOMPARE(opened->channel(1).emph, 2);
        QCOMPARE(file.value(QStringLiteral("channel.1/emph")).toInt(), 2);
    } else if (dialog == QLatin1String("band")) {
        QCOMPARE(opened->attenuation(), -12);
        QCOMPARE(file.value(QStringLiteral("board/attn")).toInt(), -12);
    } else if (dialog == QLatin1String("roll")) {
        QCOMPARE(timeline->model()->rowCount(), 0);
        QVERIFY(!file.contains(QStringLiteral("events.1/0")));
    } else if (dialog == QLatin1String("files")) {
        // The chosen file is on playlist 1 of the project that was open when the chooser was
        // shown.
        QCOMPARE(opened->playlist(1), QStringList{song});
    } else {
        QSettings savedFile(saved, QSettings::IniFormat);
        QCOMPARE(savedFile.value(QStringLiteral("channel.1/freq")).toDouble(), 101.5);
        QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), saved);
    }
    // Once the dialog is gone, the same command is served.
    QVERIFY(client.ask(command).startsWith(verb + QStringLiteral(" ok")));
    QVERIFY(window->project() != opened);
}

void TestFMManagerFiles::countrySearchAnswersOnlyItsSource_data()
{
    // page is where the search is opened; change is what happens while it is open.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("change");
    QTest::newRow("RDS page, remote LOAD") << "rdsPage"
                                           << "LOAD";
    QTest::newRow("RDS page, another source shown") << "rdsPage"
                                                    << "source";
    QTest::newRow("TMC page, remote LOAD") << "tmcPage"
                                           << "LOAD";
}

// The country search window is not modal: the operator opens it over a
// page's source, and meanwhile a remote client loads another project or
// the page shows another source. The window closes with it, so a country
// double-clicked there can never land in a source it was not opened for.
void TestFMManagerFiles::countrySearchAnswersOnlyItsSource()
{
    QFETCH(QString, page);
    QFETCH(QString, change);
    WindowKit kit;
    FMManager* window = kit.open();
    QVERIFY(listens(window));
    using Keys = QList<std::pair<QString, QString>>;
    // A TMC source needs only used and name; the RDS one below adds pi, slow and gmin on top of
    // it.
    const auto tmcSource = [](const QString& group) {
        return Keys{{group + "/used", "1"}, {group + "/name", group}};
    };
    // Germany: its PI begins with D, its ECC is E0, sent in group 1A.
    const auto rdsSource = [&](const QString& group) {
        return tmcSource(group) + Keys{{group + "/pi", "d31e"},
                                       {group + "/slow", "224"},
                                       {group + "/gmin/1", "1 60 0 0 0"}};
    };
    // A has RDS sources 1 and 2 and TMC source 1; B has RDS source 30 and TMC source 2, so none of
    // B's keys match A's.
    const QString a = kit.writeProject(
        QStringLiteral("A.fm"), rdsSource("rds.1") + rdsSource("rds.2") + tmcSource("tmc.1"));
    kit.writeProject(QStringLiteral("B.fm"), rdsSource("rds.30") + tmcSource("tmc.2"));
    window->loadFile(a);
    const auto opened = window->project();
    auto* rds = kit.find<TabRDS>(QStringLiteral("rdsPage"));
    auto* tmc = kit.find<TabTMC>(QStringLiteral("tmcPage"));
    QVERIFY(rds && tmc);
    // Shows RDS source 1 and TMC source 1, the sources the search is opened over.
    rds->showSource(1, 0);
    tmc->showSource(1);
    kit.settlePages();

    QWidget* shownPage = page == QLatin1String("rdsPage") ? static_cast<QWidget*>(rds) : tmc;
    // The BECC button opens the search window as a separate top-level window.
    shownPage->findChild<QToolButton*>(QStringLiteral("BECC"))->click();
    ECCSearch* search = nullptr;
    // The window is not a child of the page, so it is found among the top-level widgets; a visible
    // one is required.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ECCSearch*>(top); found && found->isVisible())
            search = found;
    }
    QVERIFY(search);

    Client client(window->server()->listeningPort());
    // The LOAD rows replace the project from the client; the other row has the RDS page show
    // source 2 instead.
    if (change == QLatin1String("LOAD")) {
        client.enter(kit.dir.path());
        QVERIFY(client.ask(QStringLiteral("LOAD B.fm")).startsWith(QStringLiteral("LOAD ok")));
        QTRY_VERIFY_WITH_TIMEOUT(window->project() != opened, WindowKit::kWaitMs);
    } else {
        rds->showSource(2, 0);
    }
    kit.settlePages();

    // The PI and slow of every RDS source and the ltcc and ltecc of every TMC source in both
    // projects: a double-click landing anywhere would change one of them.
    const QStringList keys{"rds.1.pi",    "rds.1.slow", "rds.2.pi",    "rds.2.slow", "rds.30.pi",
                           "rds.30.slow", "tmc.1.ltcc", "tmc.1.ltecc", "tmc.2.ltcc", "tmc.2.ltecc"};
    // After a LOAD this is B's store, the one a stray country would reach.
    const auto store = window->project();
    QVariantList before;
    for (const QString& key : keys)
        before.append(store->get(key));
    // Whatever the window still shows, the operator may double-click.
    const bool stillOpen = search->isVisible();
    // If the window is still visible, the first country is double-clicked anyway, so the value
    // check shows what would have happened.
    if (stillOpen) {
        auto* list = search->findChild<QTableView*>(QStringLiteral("list"));
        const QModelIndex first = list->model()->index(0, 0);
        const QPoint at = list->visualRect(first).center();
        // The single click selects the row before the double-click on the same point.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        kit.settlePages();
    }
    QVariantList after;
    for (const QString& key : keys)
        after.append(store->get(key));
    // Values are compared before the visibility check, so a failure shows whether a country landed
    // anywhere.
    QCOMPARE(after, before);
    QVERIFY(!stillOpen);
}

void TestFMManagerFiles::saveThatCannotBeWrittenKeepsTheMark()
{
    WindowKit kit;
    FMManager* window = kit.open();
    makeDirty(kit);
    // The folder missing does not exist, so saveFile gives false and the project keeps its mark.
    QVERIFY(!window->saveFile(kit.path(QStringLiteral("missing/x.fm"))));
    QVERIFY(window->isDirty());
    QVERIFY(window->windowTitle().endsWith(QLatin1String(" *")));
    // Neither the working copy nor the ini can be a save target.
    QVERIFY(!window->saveFile(kit.workingCopy()));
    QVERIFY(!window->saveFile(kit.iniPath()));
    QSettings ini(kit.iniPath(), QSettings::IniFormat);
    // The ini still holds its own keys, so the refused save did not overwrite it.
    QVERIFY(ini.contains(QStringLiteral("Remote/portControl")));
}

void TestFMManagerFiles::failedSaveStopsTheOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");

    const QString missing = QStringLiteral("missing/x.fm");
    const QString noFolder = QStringLiteral("Der Ordner existiert nicht.");
    QTest::newRow("Speichern unter into a missing folder")
        << QStringLiteral("actSave") << missing << noFolder;
    // folder.fm is created as a folder in the test, so the save target is a folder.
    QTest::newRow("Speichern unter onto a folder")
        << QStringLiteral("actSave") << QStringLiteral("folder.fm")
        << QStringLiteral("Das Ziel ist ein Ordner.");
    // q.fm and q.ini are the working copy and the ini in the kit's folder.
    QTest::newRow("Speichern unter onto the working copy")
        << QStringLiteral("actSave") << QStringLiteral("q.fm")
        << QStringLiteral("Die Datei gehört dem Programm selbst.");
    QTest::newRow("Speichern unter onto the ini")
        << QStringLiteral("actSave") << QStringLiteral("q.ini")
        << QStringLiteral("Die Datei gehört dem Programm selbst.");
    // Each loading operation gets two rows, a save into a missing folder and a cancelled save
    // dialog, fourteen rows in all.
    for (const QString& operation :
         {QStringLiteral("actLoad"), QStringLiteral("actNew"), QStringLiteral("actRevert"),
          QStringLiteral("recent"), QStringLiteral("example")}) {
        QTest::addRow("%s after a save into a missing folder", qPrintable(operation))
            << operation << missing << noFolder;
        // An empty target stands for a cancelled save dialog; no warning comes then.
        QTest::addRow("%s after a cancelled save dialog", qPrintable(operation))
            << operation << QString() << QString();
    }
}

// A save that did not happen names the file and why, leaves the recent list
// and the title as they were, and the load that asked for it does not run.
void TestFMManagerFiles::failedSaveStopsTheOperation()
{
    QFETCH(QString, operation);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // The rows share a window: each loads its project afresh, and the
    // operation it tries leaves the window as it was.
    WindowKit& kit = kept.get();
    FMManager* window = kit.window;
    // mkpath also succeeds when the folder already exists, so every row can run it.
    QVERIFY(QDir().mkpath(kit.path(QStringLiteral("folder.fm"))));
    // o.fm at 107.0 is what the load would open if it went on.
    const QString other =
        kit.writeProject(QStringLiteral("o.fm"), {{QStringLiteral("channel.1/freq"), "107.0"}});
    // The store writes its file shortly after a change, not at once.
    auto inWorkingCopy = [&] {
        return QSettings(kit.workingCopy(), QSettings::IniFormat)
            .value(QStringLiteral("channel.2/freq"))
            .toDouble();
    };
    const QString project = loadProject(kit);
    // What the row before wrote is gone with the load.
    QTRY_VERIFY_WITH_TIMEOUT(inWorkingCopy() != 88.8, WindowKit::kWaitMs);
    makeDirty(kit);
    const QString title = window->windowTitle();
    const auto store = window->project();
    // An empty name makes the save dialog act as cancelled.
    const QString chosen = target.isEmpty() ? QString() : kit.path(target);

    // Only the loading operations ask the unsaved question first, answered with Save; actSave goes
    // straight to its dialog.
    if (operation != QLatin1String("actSave"))
        ModalQuestions::setNextAnswer(QMessageBox::Save);
    // Next come the save dialog's name and the Ok for the warning box.
    ModalQuestions::setNextFileName(chosen);
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    // What a load that went on would open.
    ModalQuestions::setNextFileName(other);
    kit.runLoading(operation, other);

    QCOMPARE(window->project(), store);
    // 97.0 comes from loadProject and 88.8 from makeDirty, so the store is the one loaded and
    // edited.
    QCOMPARE(store->get(QStringLiteral("channel.1.freq")).toDouble(), 97.0);
    QCOMPARE(store->get(QStringLiteral("channel.2.freq")).toDouble(), 88.8);
    QTRY_COMPARE_WITH_TIMEOUT(inWorkingCopy(), 88.8, WindowKit::kWaitMs);
    QVERIFY(window->isDirty());
    QCOMPARE(window->windowTitle(), title);
    // The recent list still has only the loaded project; a completed save would have put the
    // target at the top.
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), project);
    QVERIFY(!kit.ini->contains(QStringLiteral("Last/file2")));
    // Neither the load dialog nor the new project dialog was opened.
    QVERIFY(!ModalQuestions::asked().contains(QStringLiteral("FM-Einstellung laden")));
    QVERIFY(!ModalQuestions::asked().contains(QStringLiteral("Neues Projekt...")));
    if (reason.isEmpty()) {
        QCOMPARE(ModalQuestions::asked().count(QStringLiteral("Nicht gespeichert!")), 0);
        return;
    }
    QCOMPARE(ModalQuestions::asked().last(), QStringLiteral("Nicht gespeichert!"));
    const QString warning = ModalQuestions::askedTexts().last();
    // The warning names the target in native separators.
    QVERIFY2(warning.contains(QDir::toNativeSeparators(chosen)), qPrintable(warning));
    QVERIFY2(warning.contains(reason), qPrintable(warning));
}

void TestFMManagerFiles::editJustMadeIsAskedAbout_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("title");
    QTest::newRow("Laden") << QStringLiteral("actLoad") << QStringLiteral("Projekt laden");
    // Each loading operation asks its own question, identified by the title.
    QTest::newRow("Neu") << QStringLiteral("actNew") << QStringLiteral("Neues Projekt");
    QTest::newRow("Rücksetzen") << QStringLiteral("actRevert")
                                << QStringLiteral("Projekt zurück setzen?");
    QTest::newRow("recent entry") << QStringLiteral("recent") << QStringLiteral("Projekt laden");
    QTest::newRow("example") << QStringLiteral("example") << QStringLiteral("Projekt laden");
}

// The store knows of an edit at once; the window's own mark follows only at
// its tick, which has not come yet here.
void TestFMManagerFiles::editJustMadeIsAskedAbout()
{
    QFETCH(QString, operation);
    QFETCH(QString, title);
    WindowKit kit;
    FMManager* window = kit.open();
    const QString project = loadProject(kit);
    const auto store = window->project();
    // The question is prepared right after the edit, before the window's tick can mark it dirty.
    QCOMPARE(store->set(QStringLiteral("channel.2.freq"), 88.8), 0);
    ModalQuestions::setNextAnswer(QMessageBox::Cancel);
    kit.runLoading(operation, project);
    // Cancel stops at the unsaved question, so it is the only one asked.
    QCOMPARE(ModalQuestions::asked(), QStringList{title});
    QCOMPARE(window->project(), store);
    QCOMPARE(store->get(QStringLiteral("channel.2.freq")).toDouble(), 88.8);
    // Once the operation stopped, the window's own mark has caught up with the edit.
    QVERIFY(window->isDirty());
    QVERIFY(window->windowTitle().endsWith(QLatin1String(" *")));
}

void TestFMManagerFiles::newProjectStartsEmpty()
{
    WindowKit kit;
    FMManager* window = kit.open();
    // Discard drops the 90.1 edit; the new project gets the name of a.fm, which exists with 99.9.
    const QString existing = discardEditAndRun(kit, QStringLiteral("actNew"));
    // The new project holds neither the discarded edit nor the existing file's value.
    QVERIFY(window->project()->get(QStringLiteral("channel.1.freq")).toDouble() != 90.1);
    QVERIFY(window->project()->get(QStringLiteral("channel.1.freq")).toDouble() != 99.9);
    QVERIFY(window->windowTitle().endsWith(existing));
    // The working copy the store starts afresh is the owner's alone.
    const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(kit.workingCopy()) & everyone,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file of that name is replaced by a save only, and then keeps a backup.
    QSettings untouched(existing, QSettings::IniFormat);
    QCOMPARE(untouched.value(QStringLiteral("channel.1/freq")).toDouble(), 99.9);
    // Saving replaces a.fm, and the old content goes to a.fbk beside it.
    QVERIFY(window->saveFile(existing));
    QSettings backup(kit.path(QStringLiteral("a.fbk")), QSettings::IniFormat);
    QCOMPARE(backup.value(QStringLiteral("channel.1/freq")).toDouble(), 99.9);
}

void TestFMManagerFiles::unsavedQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("saved");
    // loaded means the load ran; saved means the edit was first written to before.fm.
    QTest::newRow("Cancel stops") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Discard goes on") << int(QMessageBox::Discard) << true << false;
    QTest::newRow("Save saves first") << int(QMessageBox::Save) << true << true;
}

void TestFMManagerFiles::unsavedQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, loaded);
    QFETCH(bool, saved);
    WindowKit kit;
    FMManager* window = kit.open();
    makeDirty(kit);
    const QString project =
        kit.writeProject(QStringLiteral("b.fm"), {{QStringLiteral("channel.1/freq"), "97.0"}});
    const QString target = kit.path(QStringLiteral("before.fm"));
    ModalQuestions::setNextAnswer(QMessageBox::StandardButton(answer));
    // Only the Save row opens a save dialog, so its name has to come before the load dialog's
    // name.
    if (saved)
        ModalQuestions::setNextFileName(target);
    ModalQuestions::setNextFileName(project);
    kit.trigger(QStringLiteral("actLoad"));
    // Only b.fm has 97.0 on channel 1, so this shows whether it was loaded.
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble() == 97.0, loaded);
    // A completed load leaves a clean project; after Cancel the edit is still there.
    QCOMPARE(window->isDirty(), !loaded);
    QCOMPARE(QFile::exists(target), saved);
    QCOMPARE(ModalQuestions::asked().constFirst(), QStringLiteral("Projekt laden"));
    QCOMPARE(ModalQuestions::unanswered(), 0);
    if (saved) {
        QSettings before(target, QSettings::IniFormat);
        // before.fm holds makeDirty's edit, so the save came before the load.
        QCOMPARE(before.value(QStringLiteral("channel.2/freq")).toDouble(), 88.8);
    }
}

void TestFMManagerFiles::revertWithoutOriginal()
{
    WindowKit kit;
    FMManager* window = kit.open();
    const QString project =
        kit.writeProject(QStringLiteral("c.fm"), {{QStringLiteral("channel.1/freq"), "96.0"}});
    window->loadFile(project);
    window->project()->set(QStringLiteral("channel.1.freq"), 91.0);
    // The edit is asked about at once, not only after the window's tick.
    ModalQuestions::setNextAnswer(QMessageBox::Discard);
    kit.trigger(QStringLiteral("actRevert"));
    // After Discard the project is reloaded from c.fm, back to 96.0.
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 96.0);
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Projekt zurück setzen?")});

    // Forgets the questions asked so far, so the check below counts only the second revert.
    ModalQuestions::clear();
    QVERIFY(QFile::remove(project));
    const auto before = window->project();
    // Ok closes the box reporting that the original file is gone.
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    kit.trigger(QStringLiteral("actRevert"));
    QCOMPARE(window->project(), before);
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Datei existiert nicht!")});
}

void TestFMManagerFiles::recentListKeepsNine()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QStringList opened;
    // Ten loads; prepend keeps the newest first, so opened[0] is p9 and opened[9] is p0.
    for (int n = 0; n < 10; ++n) {
        opened.prepend(kit.writeProject(QStringLiteral("p%1.fm").arg(n), {}));
        window->loadFile(opened.constFirst());
    }
    // Slots 1 to 9 hold p9 to p1; p0, the oldest, fell off.
    for (int slot = 1; slot <= 9; ++slot)
        QCOMPARE(kit.ini->value(QStringLiteral("Last/file%1").arg(slot)).toString(),
                 opened[slot - 1]);
    QVERIFY(!kit.ini->contains(QStringLiteral("Last/file10")));

    // Slot 3 moves to the top, 1 and 2 move down, 4 to 9 stay.
    window->loadFile(opened[2]);
    const QStringList expected = {opened[2], opened[0], opened[1], opened[3], opened[4],
                                  opened[5], opened[6], opened[7], opened[8]};
    for (int slot = 1; slot <= 9; ++slot)
        QCOMPARE(kit.ini->value(QStringLiteral("Last/file%1").arg(slot)).toString(),
                 expected[slot - 1]);

    // Backslashes and doubled separators name the same entry.
    QString spelled = opened[5];
    spelled.replace(QLatin1Char('/'), QLatin1Char('\\'));
    spelled.insert(spelled.lastIndexOf(QLatin1Char('\\')), QLatin1Char('\\'));
    window->addRecent(spelled);
    // The entry is matched to opened[5], moved to the top and stored in its usual spelling, not as
    // typed.
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), opened[5]);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file2")).toString(), expected[0]);
    // Slots above the old place move down one: the old slot 5 goes to slot 6. Slot 7 and below
    // stay, since opened[5] was at slot 6.
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file6")).toString(), expected[4]);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file7")).toString(), expected[6]);
}

void TestFMManagerFiles::recentMenu()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QStringList files;
    // After the loop files is m2, m1, m0, in the order they fill slots.
    for (int n = 0; n < 3; ++n) {
        files.prepend(kit.writeProject(QStringLiteral("m%1.fm").arg(n), {}));
        window->loadFile(files.constFirst());
    }
    QVERIFY(QFile::remove(files[1]));
    // A recent entry with no file behind it, now slot 1.
    window->addRecent(kit.path(QStringLiteral("unsaved-new.fm")));
    auto* menu = kit.find<QMenu>(QStringLiteral("menuLast"));
    // Slots: 1 unsaved-new (no file), 2 m2, 3 m1 (removed), 4 m0. The menu
    // follows the list a little later and may still show an earlier one.
    QTRY_COMPARE_WITH_TIMEOUT(menuTexts(menu), (QStringList{files[0], files[2]}),
                              WindowKit::kWaitMs);
    QCOMPARE(menu->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+2")));
    QCOMPARE(menu->actions()[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+4")));
    QVERIFY(menu->isEnabled());

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, WindowKit::kWaitMs));
    // Ctrl+Shift+4 is m0's slot, so loading it moves it to the top.
    QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), files[2]);
}

// The first recent project lies on a mount that never answers: the menu
// still shows the files that are there, each with its own shortcut, and
// the shortcut opens its project.
void TestFMManagerFiles::recentFileThatNeverAnswers()
{
    WindowKit kit;
    const QString mountPoint = kit.path(QStringLiteral("mount"));
    QVERIFY(QDir().mkpath(mountPoint));
    // The mount's files never answer; refusal says why one could not be set up, and the test is
    // skipped then.
    HungMount hung(mountPoint);
    if (!hung.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no mount that hangs: ") + hung.refusal));
    const QString second = kit.writeProject(QStringLiteral("second.fm"), {});
    const QString third = kit.writeProject(QStringLiteral("third.fm"), {});
    // The recent list is written before the window opens, so the window reads it, hanging entry
    // included, at start.
    kit.ini->setValue(QStringLiteral("Last/file1"), mountPoint + QStringLiteral("/dead.fm"));
    kit.ini->setValue(QStringLiteral("Last/file2"), second);
    kit.ini->setValue(QStringLiteral("Last/file3"), third);
    FMManager* window = kit.open();
    auto* menu = kit.find<QMenu>(QStringLiteral("menuLast"));
    // The hanging entry is left out, and the files behind it are still listed.
    QTRY_COMPARE_WITH_TIMEOUT(menuTexts(menu), (QStringList{second, third}), WindowKit::kWaitMs);
    QCOMPARE(menu->actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+2")));
    QCOMPARE(menu->actions()[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+3")));
    QVERIFY(menu->isEnabled());

    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Ctrl+Shift+3 is third's slot, so third is loaded.
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), third);
    // The list moved on; the entry still unanswered is not asked again, and
    // the others stay in the menu.
    QTRY_COMPARE_WITH_TIMEOUT(menuTexts(menu), (QStringList{third, second}), WindowKit::kWaitMs);
    // Releases the mount so nothing stays blocked on it after the test.
    hung.abort();
}

// QTEST_MAIN creates the application and runs the slots; the moc file is included because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFMManagerFiles)
#include "tst_fmmanagerfiles.moc"
