// Files that are no project, named in the window's open dialog or by a
// remote client: the open project, the working copy, the title and the
// recent list stay as they were and the reason is told; files that are a
// project (an empty one, one the program saved) still open. Saving never
// writes over the ini, the working copy or its backup, whatever name a
// client gives them.
#include "KeptWindow.h"
#include "WindowKit.h"

#include "HungFile.h"
#include "HungMount.h"
#include "LineClient.h"

#include "main/ProjectController.h"
#include "remote/FMServer.h"
#include "remote/FileWait.h"
#include "settings/CheckedIni.h"

#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class Client : public LineClient
{
public:
    explicit Client(quint16 port) { QVERIFY(connectTo(port)); }
    void send(const QString& line) { LineClient::send(line.toUtf8() + "\r\n"); }
    QString waitFor(const QString& prefix) { return takeStartingWith(prefix); }
};

const QString kNoProject = QStringLiteral("Keine FM-Einstellung (Projektdatei)");

// A text that is no project is refused with the line that decided it.
QString noProjectOnLine(int line)
{
    return kNoProject + QStringLiteral(", Zeile %1").arg(line);
}

} // namespace

class TestFMManagerOddFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void foreignFileIsRefused_data();
    void foreignFileIsRefused();
    void projectsStillOpen_data();
    void projectsStillOpen();
    void remoteLoadAndSaveOfOddFiles();
    void saveOntoWhatIsNoProjectFile_data();
    void saveOntoWhatIsNoProjectFile();
    void workingCopyThatCannotBeWritten();
    void fullDiskTwiceThenSave();
    void fullDiskReportsEveryKindOfChange();
    void changeDuringALoadIsRefused();
    void linkedWorkingCopyKeepsBothProjects();
    void workingCopyOfNoFileOfItsOwn_data();
    void workingCopyOfNoFileOfItsOwn();
    void heldSaveLeavesTheServerAnswering();
    void hungFileOperationIsGivenUp_data();
    void hungFileOperationIsGivenUp();
    void operatorActionsLeaveTheWindowAnswering_data();
    void operatorActionsLeaveTheWindowAnswering();
    void fileDialogsStartBesideTheLastProject_data();
    void fileDialogsStartBesideTheLastProject();

private:
    // Lays out the file a row names, under name in the kit's folder where
    // it is a file of its own, and returns its path.
    static QString oddFile(WindowKit& kit, const QString& kind,
                           const QString& name = QStringLiteral("odd.fm"));
    // The window with project (channel 1 at 101.7 MHz) opened and in its
    // recent menu; null when it does not come.
    static FMManager* openWithRecent(WindowKit& kit, QString& project);

    KeptWindow kept;
};

void TestFMManagerOddFiles::init()
{
    kept.dropIfNotForThisFunction();
}

void TestFMManagerOddFiles::cleanup()
{
    kept.dropIfFailed();
}

void TestFMManagerOddFiles::cleanupTestCase()
{
    kept.drop();
}

FMManager* TestFMManagerOddFiles::openWithRecent(WindowKit& kit, QString& project)
{
    QDir().mkpath(kit.path(QStringLiteral("share")));
    project = kit.writeProject(QStringLiteral("share/P.fm"),
                               {{QStringLiteral("channel.1/freq"), QStringLiteral("101.7")}});
    FMManager* window = kit.open();
    if (!window->openFile(project).isEmpty())
        return nullptr;
    auto* recent = kit.find<QMenu>(QStringLiteral("menuLast"));
    const bool ready = QTest::qWaitFor(
        [&] {
            return window->server()->isListening() && recent && !recent->actions().isEmpty() &&
                   recent->actions().constFirst()->text() == project;
        },
        WindowKit::kWaitMs);
    return ready ? window : nullptr;
}

QString TestFMManagerOddFiles::oddFile(WindowKit& kit, const QString& kind, const QString& name)
{
    const QString path = kit.path(name);
    QByteArray content;
    if (kind == QLatin1String("ini")) {
        kit.ini->sync();
        return kit.iniPath();
    }
    if (kind == QLatin1String("proc"))
        return QStringLiteral("/proc/self/status");
    if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
        return path;
    }
    if (kind == QLatin1String("fifo")) {
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        return path;
    }
    if (kind == QLatin1String("mp3"))
        content = QByteArray::fromHex("494433030000000000215449543200000006000000536f6e67fffb9064");
    else if (kind == QLatin1String("binary"))
        content = QByteArray::fromHex("7f454c4602010100000000000000000003003e00");
    else if (kind == QLatin1String("utf16"))
        content = QByteArray("\xff\xfe[\0r\0d\0s\0.\0001\0]\0\n\0", 18);
    else if (kind == QLatin1String("unknown group"))
        content = "; by hand\n[channel.1]\nfreq=99.9\n\n[radio.1]\nfreq=1\n";
    else if (kind == QLatin1String("variant"))
        content = "[rds.1]\nps=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6\\xff\\xff\\xff\\xff)\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

void TestFMManagerOddFiles::foreignFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("an MP3") << "mp3" << kNoProject;
    QTest::newRow("a program binary") << "binary" << kNoProject;
    QTest::newRow("UTF-16 text") << "utf16" << kNoProject;
    QTest::newRow("the application ini") << "ini" << noProjectOnLine(2);
    QTest::newRow("a status file of /proc") << "proc" << noProjectOnLine(1);
    QTest::newRow("a stored object") << "variant" << noProjectOnLine(2);
    QTest::newRow("one unknown group") << "unknown group" << noProjectOnLine(5);
    QTest::newRow("a folder") << "folder"
                              << "Das ist ein Ordner, keine Datei";
    QTest::newRow("a FIFO") << "fifo"
                            << "Keine gewöhnliche Datei (FIFO oder Gerät)";
}

// A refused file changes nothing, so the rows share one window, each with
// an odd file of its own.
void TestFMManagerOddFiles::foreignFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    WindowKit& kit = kept.get();
    FMManager* window = kit.window;
    const QString opened =
        kit.writeProject(QStringLiteral("a.fm"), {{QStringLiteral("channel.1/freq"), "99.9"}});
    window->loadFile(opened);
    const auto project = window->project();
    const QString title = window->windowTitle();
    QVERIFY(title.endsWith(opened));
    project->writeNow();
    const QByteArray workingCopy = bytesOf(kit.workingCopy());
    const QByteArray backup = bytesOf(kit.path(QStringLiteral("q.fbk")));
    const QString path = oddFile(kit, kind, QStringLiteral("odd %1.fm").arg(kind));

    ModalQuestions::clear();
    ModalQuestions::setNextFileName(path);
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    kit.trigger(QStringLiteral("actLoad"));
    QCOMPARE(ModalQuestions::asked(), (QStringList{QStringLiteral("FM-Einstellung laden"),
                                                   QStringLiteral("Projekt laden")}));
    QCOMPARE(ModalQuestions::unanswered(), 0);
    // The remote control gets the same reason as its error line.
    QCOMPARE(window->openFile(path), reason);

    QCOMPARE(window->project(), project);
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 99.9);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), opened);
    QVERIFY(!kit.ini->contains(QStringLiteral("Last/file2")) ||
            kit.ini->value(QStringLiteral("Last/file2")).toString() != path);
    QCOMPARE(bytesOf(kit.workingCopy()), workingCopy);
    QCOMPARE(bytesOf(kit.path(QStringLiteral("q.fbk"))), backup);
}

void TestFMManagerOddFiles::projectsStillOpen_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<double>("frequency");

    QTest::newRow("empty file: every key at its default") << QByteArray() << 0.0;
    QTest::newRow("a project by hand")
        << QByteArray("; by hand\n[board]\nband=0\n\n[channel.1]\nfreq=101.7\n") << 101.7;
}

void TestFMManagerOddFiles::projectsStillOpen()
{
    QFETCH(QByteArray, content);
    QFETCH(double, frequency);

    WindowKit kit;
    FMManager* window = kit.open();
    QCOMPARE(window->project()->set(QStringLiteral("channel.1.freq"), 90.1), 0);
    const auto before = window->project();
    const QString path = kit.path(QStringLiteral("p.fm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QCOMPARE(window->openFile(path), QString());
    QVERIFY(window->project() != before);
    QVERIFY(window->windowTitle().endsWith(path));
    QCOMPARE(kit.ini->value(QStringLiteral("Last/file1")).toString(), path);
    const double loaded = window->project()->get(QStringLiteral("channel.1.freq")).toDouble();
    if (frequency > 0)
        QCOMPARE(loaded, frequency);
    else
        QVERIFY(loaded != 90.1);

    // What the program saves opens again.
    const QString saved = kit.path(QStringLiteral("saved.fm"));
    QVERIFY(window->saveFile(saved));
    QCOMPARE(window->openFile(saved), QString());
}

void TestFMManagerOddFiles::remoteLoadAndSaveOfOddFiles()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("CD ") + kit.dir.path());
    client.waitFor(QStringLiteral("path "));
    const auto project = window->project();

    oddFile(kit, QStringLiteral("mp3"));
    client.send(QStringLiteral("LOAD odd.fm"));
    QCOMPARE(client.waitFor(QStringLiteral("LOAD ")), QStringLiteral("LOAD error: ") + kNoProject);
    client.send(QStringLiteral("LOAD q.ini"));
    QCOMPARE(client.waitFor(QStringLiteral("LOAD ")),
             QStringLiteral("LOAD error: ") + noProjectOnLine(2));
    QCOMPARE(window->project(), project);

    // The ini, the working copy and its backup by other names.
    QCOMPARE(window->project()->set(QStringLiteral("channel.2.freq"), 88.8), 0);
    QVERIFY(window->saveFile(kit.path(QStringLiteral("first.fm"))));
    QCOMPARE(window->openFile(kit.path(QStringLiteral("first.fm"))), QString());
    client.waitFor(QStringLiteral("LOAD ok"));
    QVERIFY(QFile::exists(kit.path(QStringLiteral("q.fbk"))));
    kit.ini->sync();
    QVERIFY(QFile::link(kit.iniPath(), kit.path(QStringLiteral("ini-link.fm"))));
    QVERIFY(
        QFile::link(kit.path(QStringLiteral("q.fbk")), kit.path(QStringLiteral("fbk-link.fm"))));
    const QStringList names{QStringLiteral("ini-link.fm"),
                            QStringLiteral("/proc/self/root") + kit.iniPath(),
                            QStringLiteral("q.fbk"), QStringLiteral("fbk-link.fm"),
                            QStringLiteral("/proc/self/root") + kit.workingCopy()};
    const QByteArray ini = bytesOf(kit.iniPath());
    const QByteArray backup = bytesOf(kit.path(QStringLiteral("q.fbk")));
    for (const QString& name : names) {
        client.send(QStringLiteral("SAVE ") + name);
        QCOMPARE(client.waitFor(QStringLiteral("SAVE ")),
                 QStringLiteral("SAVE error: ") + name +
                     QStringLiteral(": Die Datei gehört dem Programm selbst."));
    }
    QCOMPARE(bytesOf(kit.iniPath()), ini);
    QCOMPARE(bytesOf(kit.path(QStringLiteral("q.fbk"))), backup);
    QVERIFY(QFileInfo(kit.path(QStringLiteral("ini-link.fm"))).isSymLink());
}

// SAVE and "Speichern unter" write only a regular file or a free name: a
// FIFO and a device node made in the test's folder stay what they were,
// the link to a backup not made yet stays dangling, and the client and the
// window are told why.
void TestFMManagerOddFiles::saveOntoWhatIsNoProjectFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString notRegular = QStringLiteral("Keine gewöhnliche Datei (FIFO oder Gerät)");
    QTest::newRow("FIFO") << "fifo" << notRegular;
    QTest::newRow("device node") << "device" << notRegular;
    QTest::newRow("dangling link to the backup")
        << "backup link" << QStringLiteral("Die Datei gehört dem Programm selbst.");
}

void TestFMManagerOddFiles::saveOntoWhatIsNoProjectFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("CD ") + kit.dir.path());
    client.waitFor(QStringLiteral("path "));
    QCOMPARE(window->project()->set(QStringLiteral("channel.2.freq"), 88.8), 0);

    const QString name = QStringLiteral("node.fm");
    const QByteArray node = QFile::encodeName(kit.path(name));
    mode_t type = S_IFIFO;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(node.constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // The numbers of the machine's null device, in the test's folder.
        if (::mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP(qPrintable(QStringLiteral("mknod refused: %1").arg(qt_error_string(errno))));
        type = S_IFCHR;
    } else {
        QVERIFY(!QFileInfo::exists(kit.path(QStringLiteral("q.fbk"))));
        QVERIFY(QFile::link(kit.path(QStringLiteral("q.fbk")), kit.path(name)));
        type = S_IFLNK;
    }

    client.send(QStringLiteral("SAVE ") + name);
    QCOMPARE(client.waitFor(QStringLiteral("SAVE ")),
             QStringLiteral("SAVE error: ") + name + QStringLiteral(": ") + reason);
    ModalQuestions::setNextFileName(kit.path(name));
    ModalQuestions::setNextAnswer(QMessageBox::Ok);
    kit.trigger(QStringLiteral("actSave"));
    QCOMPARE(ModalQuestions::asked().constLast(), QStringLiteral("Nicht gespeichert!"));
    QVERIFY2(ModalQuestions::askedTexts().constLast().endsWith(reason),
             qPrintable(ModalQuestions::askedTexts().constLast()));

    struct stat after = {};
    QCOMPARE(::lstat(node.constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, type);
    QVERIFY(!QFileInfo::exists(kit.path(QStringLiteral("node.fbk"))));
    QVERIFY(!QFileInfo::exists(kit.path(QStringLiteral("q.fbk"))));
    QVERIFY(window->project()->isDirty());
}

// A full disk, stood in for by cutting the working copy short right after
// each write: the operator is told, and no project is saved from the stale
// working copy.
void TestFMManagerOddFiles::workingCopyThatCannotBeWritten()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QVERIFY(window->project()->writeNow());
    Settings::TestSeam::setAfterWrite(*window->project(),
                                      [](const QString& name) { QFile::resize(name, 0); });

    QCOMPARE(window->project()->set(QStringLiteral("channel.1.freq"), 99.9), 0);
    QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().contains(kit.workingCopy()),
                             WindowKit::kWaitMs);
    QVERIFY(window->statusBar()->currentMessage().startsWith(
        QStringLiteral("Änderungen konnten nicht gespeichert werden")));
    QVERIFY(QFileInfo(kit.workingCopy()).size() > 0);

    const QString target = kit.path(QStringLiteral("out.fm"));
    QVERIFY(!window->saveFile(target));
    QVERIFY(!QFile::exists(target));
    QVERIFY(window->project()->isDirty());

    // The disk has room again: the next write clears the warning.
    Settings::TestSeam::setAfterWrite(*window->project(), {});
    QVERIFY(window->saveFile(target));
    QVERIFY(bytesOf(target).contains("freq=99.9"));
    // Told by the thread that wrote the working copy, through the window's
    // event queue: the save may return before the window heard it.
    QTRY_VERIFY_WITH_TIMEOUT(window->statusBar()->currentMessage().isEmpty(), WindowKit::kWaitMs);
}

// A disk that takes no larger file (a file size limit, as a full disk
// would: the write fails with an error of the system), asked twice: each
// change is reported to the client that made it, SAVE does not pass the
// stale working copy off as the project, and once the disk takes files
// again the working copy is written with every change, no further change
// needed.
void TestFMManagerOddFiles::fullDiskTwiceThenSave()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("CD ") + kit.dir.path());
    client.waitFor(QStringLiteral("path "));
    QVERIFY(window->project()->writeNow());

    struct rlimit before = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    });
    struct rlimit full = before;
    full.rlim_cur = rlim_t(QFileInfo(kit.workingCopy()).size());
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);

    client.send(QStringLiteral("SET channel.1.freq 101.1"));
    QCOMPARE(client.waitFor(QStringLiteral("SET ok")),
             QStringLiteral("SET ok: channel.1.freq = 101.1"));
    QVERIFY(client.waitFor(QStringLiteral("SET error"))
                .startsWith(QStringLiteral("SET error: channel.1.freq not stored: ")));
    client.send(QStringLiteral("SET channel.2.freq 102.2"));
    QCOMPARE(client.waitFor(QStringLiteral("SET ok")),
             QStringLiteral("SET ok: channel.2.freq = 102.2"));
    QVERIFY(client.waitFor(QStringLiteral("SET error"))
                .startsWith(QStringLiteral("SET error: channel.2.freq not stored: ")));
    client.send(QStringLiteral("SAVE other1.fm"));
    QVERIFY(client.waitFor(QStringLiteral("SAVE ")).startsWith(QStringLiteral("SAVE error")));
    QVERIFY(!QFile::exists(kit.path(QStringLiteral("other1.fm"))));

    restore.dismiss();
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);
    // Written again without a further change.
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(kit.workingCopy()).contains("freq=101.1") &&
                                 bytesOf(kit.workingCopy()).contains("freq=102.2"),
                             WindowKit::kWaitMs);
    client.send(QStringLiteral("SAVE other1.fm"));
    QVERIFY(client.waitFor(QStringLiteral("SAVE ")).startsWith(QStringLiteral("SAVE ok")));
    const QByteArray saved = bytesOf(kit.path(QStringLiteral("other1.fm")));
    QVERIFY(saved.contains("freq=101.1"));
    QVERIFY(saved.contains("freq=102.2"));
}

// Not only SET: a list item added or deleted, a board key and the server's
// folder (kept in the ini) are each told to the client that changed them
// when the disk does not take them, and written once it does again.
void TestFMManagerOddFiles::fullDiskReportsEveryKindOfChange()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("CD ") + kit.dir.path());
    client.waitFor(QStringLiteral("path "));
    client.send(QStringLiteral("ADD rds.1.eon. 1 d3a1 2 0 0 0"));
    QCOMPARE(client.waitFor(QStringLiteral("ADD ")), QStringLiteral("ADD ok: rds.1.eon."));
    QVERIFY(window->project()->writeNow());
    QVERIFY(static_cast<CheckedIni*>(kit.ini.get())->writeNow());
    const QString folder = kit.path(QStringLiteral("a-folder-with-a-longer-name-than-before"));
    QVERIFY(QDir().mkpath(folder));

    struct rlimit before = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    });
    struct rlimit full = before;
    // Room for no file of the program's at all.
    full.rlim_cur = 16;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);

    client.lines.clear();
    client.send(QStringLiteral("ADD tmc.1 4 5 6 7"));
    client.send(QStringLiteral("DEL rds.1.eon.*"));
    client.send(QStringLiteral("SET board.attn -3"));
    client.send(QStringLiteral("CD ") + folder);
    const QStringList expected{QStringLiteral("ADD ok: tmc.1"),
                               QStringLiteral("DEL ok: rds.1.eon.*"),
                               QStringLiteral("SET ok: board.attn = -3"),
                               QStringLiteral("path ") + folder,
                               QStringLiteral("ADD error: tmc.1 not stored: "),
                               QStringLiteral("DEL error: rds.1.eon.* not stored: "),
                               QStringLiteral("SET error: board.attn not stored: "),
                               QStringLiteral("CD error: ") + folder +
                                   QStringLiteral(" not stored: ")};
    auto heard = [&client](const QString& prefix) {
        return std::any_of(client.lines.cbegin(), client.lines.cend(),
                           [&prefix](const QString& line) { return line.startsWith(prefix); });
    };
    const bool allHeard = waitUntil(
        [&] {
            client.pump();
            return std::all_of(expected.cbegin(), expected.cend(), heard);
        },
        kWaitMs);
    QVERIFY2(allHeard, qPrintable(client.lines.filter(QStringLiteral("error")).join(u'|')));
    client.send(QStringLiteral("SAVE other.fm"));
    QVERIFY(client.waitFor(QStringLiteral("SAVE ")).startsWith(QStringLiteral("SAVE error")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/other.fm")));

    restore.dismiss();
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);
    // Written again without a further change.
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(kit.iniPath()).contains(folder.toUtf8()) &&
                                 bytesOf(kit.workingCopy()).contains("attn=-3"),
                             WindowKit::kWaitMs);
    client.send(QStringLiteral("SAVE other.fm"));
    QVERIFY(client.waitFor(QStringLiteral("SAVE ")).startsWith(QStringLiteral("SAVE ok")));
    const QByteArray saved = bytesOf(folder + QStringLiteral("/other.fm"));
    QVERIFY(saved.contains("attn=-3"));
    QVERIFY(saved.contains("[tmc.1]"));
    QVERIFY(!saved.contains("d3a1"));
}

// The operator opens a project whose file does not answer at once (a hung
// mount); a remote change meanwhile would go to the project being
// replaced and be lost with it, so it is refused and the client told why.
void TestFMManagerOddFiles::changeDuringALoadIsRefused()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("SET channel.1.freq 95.5"));
    client.waitFor(QStringLiteral("SET ok"));
    const QString chosen = kit.writeProject(
        QStringLiteral("b.fm"), {{QStringLiteral("channel.1/freq"), QStringLiteral("101.7")}});
    HungFile hung(chosen);
    if (!hung.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file that hangs: ") + hung.refusal));

    QStringList replies;
    bool loaded = false;
    bool pagesTakeInput = true;
    QTimer::singleShot(0, window, [&] {
        // Runs in the load's wait.
        QTimer::singleShot(0, window, [&] {
            waitUntil([&] { return hung.openWaits(); }, kWaitMs);
            pagesTakeInput = window->centralWidget()->isEnabled();
            for (const QString& change :
                 {QStringLiteral("SET channel.1.freq 99.9"), QStringLiteral("ADD tmc.1 4 5 6 7"),
                  QStringLiteral("DEL tmc.1.*"), QStringLiteral("SET board.attn -3")}) {
                client.send(change);
                replies.append(client.waitFor(change.section(QLatin1Char(' '), 0, 0)));
            }
            hung.release();
        });
        window->loadFile(chosen);
        loaded = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(loaded, WindowKit::kWaitMs);

    const QString refused = QStringLiteral(" error: a project is being loaded");
    QCOMPARE(replies,
             (QStringList{QStringLiteral("SET") + refused, QStringLiteral("ADD") + refused,
                          QStringLiteral("DEL") + refused, QStringLiteral("SET") + refused}));
    // Nor do the pages take a change meanwhile.
    QVERIFY(!pagesTakeInput);
    QVERIFY(window->centralWidget()->isEnabled());
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 101.7);
    // Afterwards changes go to the project just opened.
    client.send(QStringLiteral("SET channel.2.freq 88.8"));
    QCOMPARE(client.waitFor(QStringLiteral("SET ")),
             QStringLiteral("SET ok: channel.2.freq = 88.8"));
}

// A working copy that is a link to a project of the operator's: opening
// another project replaces neither that project nor loses the one opened.
void TestFMManagerOddFiles::linkedWorkingCopyKeepsBothProjects()
{
    WindowKit kit;
    const QString theirs = kit.writeProject(
        QStringLiteral("P.fm"), {{QStringLiteral("rds.1/ps"), QStringLiteral("THEIRS")}});
    const QString chosen = kit.writeProject(
        QStringLiteral("B.fm"), {{QStringLiteral("rds.1/ps"), QStringLiteral("CHOSEN")}});
    const QByteArray theirBytes = bytesOf(theirs);
    QVERIFY(QFile::link(theirs, kit.workingCopy()));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was a link to")));
    FMManager* window = kit.open();
    QCOMPARE(window->project()->get(QStringLiteral("rds.1.ps")).toString(),
             QStringLiteral("THEIRS"));
    QCOMPARE(window->openFile(chosen), QString());
    QCOMPARE(window->project()->get(QStringLiteral("rds.1.ps")).toString(),
             QStringLiteral("CHOSEN"));
    QVERIFY(window->project()->set(QStringLiteral("channel.1.freq"), 99.9) == 0);
    QVERIFY(window->project()->writeNow());

    QCOMPARE(bytesOf(theirs), theirBytes);
    QVERIFY(!QFileInfo(kit.workingCopy()).isSymLink());
    QVERIFY(bytesOf(kit.workingCopy()).contains("ps=CHOSEN"));
    QVERIFY(bytesOf(kit.path(QStringLiteral("q.fbk"))).contains("ps=THEIRS"));
    QVERIFY(!QFileInfo(kit.path(QStringLiteral("q.fbk"))).isSymLink());
}

// A FIFO in place of the working copy would hold the start in its open
// until a writer came, the control server never listening; a second name
// of an operator's project (a hard link) would have that project made
// private. Either way the window opens on a working copy of its own.
void TestFMManagerOddFiles::workingCopyOfNoFileOfItsOwn_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("a FIFO") << true;
    QTest::newRow("a hard link to a project") << false;
}

void TestFMManagerOddFiles::workingCopyOfNoFileOfItsOwn()
{
    QFETCH(bool, fifo);
    WindowKit kit;
    const QByteArray workingCopy = QFile::encodeName(kit.workingCopy());
    const QString theirs = kit.writeProject(
        QStringLiteral("P.fm"), {{QStringLiteral("rds.1/ps"), QStringLiteral("THEIRS")}});
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(theirs, everyone));
    const QByteArray theirBytes = bytesOf(theirs);
    if (fifo) {
        QCOMPARE(::mkfifo(workingCopy.constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no regular file")));
    } else {
        QCOMPARE(::link(QFile::encodeName(theirs).constData(), workingCopy.constData()), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("shared its file")));
    }

    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    if (!fifo) {
        QCOMPARE(window->project()->get(QStringLiteral("rds.1.ps")).toString(),
                 QStringLiteral("THEIRS"));
    }
    QCOMPARE(window->project()->set(QStringLiteral("channel.1.freq"), 99.9), 0);
    QVERIFY(window->project()->writeNow());

    struct stat status = {};
    QCOMPARE(::lstat(workingCopy.constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    QCOMPARE(status.st_nlink, nlink_t(1));
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    QVERIFY(bytesOf(kit.workingCopy()).contains("freq=99.9"));
    QCOMPARE(bytesOf(theirs), theirBytes);
    QCOMPARE(QFile::permissions(theirs) & (everyone | QFileDevice::WriteOther), everyone);
}

// A client saves onto a file whose open does not answer (a hung mount):
// the save waits in a thread of its own, and a client that connects
// meanwhile is served. Everything here runs in the window's thread, inside
// the save's wait, so the steps are taken by a timer that never waits.
void TestFMManagerOddFiles::heldSaveLeavesTheServerAnswering()
{
    WindowKit kit;
    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    const quint16 port = window->server()->listeningPort();
    const QString target = kit.writeProject(QStringLiteral("held.fm"), {});
    HungFile hung(target);
    if (!hung.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file that hangs: ") + hung.refusal));
    Client first(port);
    first.send(QStringLiteral("SET channel.1.freq 99.9"));
    first.waitFor(QStringLiteral("SET ok"));
    // The server's end of the first client, whose line waits below Qt's
    // emission of its readyRead: it must outlive that wait, or Qt goes on
    // with freed memory once the file answers.
    const QList<QTcpSocket*> sockets = window->server()->findChildren<QTcpSocket*>();
    QCOMPARE(sockets.size(), 1);
    const QPointer<QTcpSocket> firstEnd = sockets.constFirst();
    bool released = false;
    bool firstEndGoneWhileHeld = false;
    QObject::connect(firstEnd, &QObject::destroyed, [&] { firstEndGoneWhileHeld = !released; });
    first.send(QStringLiteral("SAVE ") + target);

    std::unique_ptr<Client> second;
    QString answer;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!second) {
            if (hung.openWaits())
                second = std::make_unique<Client>(port);
            if (second)
                second->send(QStringLiteral("GET channel.1.freq"));
            return;
        }
        second->pump();
        const QStringList got = second->lines.filter(QStringLiteral("channel.1.freq "));
        if (got.isEmpty())
            return;
        answer = got.constFirst();
        steps.stop();
        released = true;
        hung.release();
    });
    steps.start(10);
    QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty(), WindowKit::kWaitMs);
    QCOMPARE(answer.section(QLatin1Char(' '), 1).toDouble(), 99.9);
    // The save went on once the file answered; nobody else heard its reply.
    QTRY_VERIFY_WITH_TIMEOUT(bytesOf(target).contains("freq=99.9"), WindowKit::kWaitMs);
    second->send(QStringLiteral("GET channel.2.freq"));
    QVERIFY(waitUntil(
        [&] {
            second->pump();
            return !second->lines.filter(QStringLiteral("channel.2.freq ")).isEmpty();
        },
        kWaitMs));
    QCOMPARE(second->lines.filter(QStringLiteral("SAVE")), QStringList());
    QVERIFY(!firstEndGoneWhileHeld);
    QTRY_VERIFY_WITH_TIMEOUT(firstEnd.isNull(), WindowKit::kWaitMs);
}

// A client's SAVE, NEW or LOAD on a mount that never answers is given up
// after the answer limit (shortened here): the client hears why, the project
// stays as it was, and the next command is taken.
void TestFMManagerOddFiles::hungFileOperationIsGivenUp_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("next");
    QTest::newRow("SAVE") << QStringLiteral("SAVE") << QStringLiteral("SAVE");
    QTest::newRow("NEW") << QStringLiteral("NEW") << QStringLiteral("SET channel.2.freq 88.8");
    QTest::newRow("LOAD") << QStringLiteral("LOAD") << QStringLiteral("LOAD");
}

void TestFMManagerOddFiles::hungFileOperationIsGivenUp()
{
    QFETCH(QString, command);
    QFETCH(QString, next);
    WindowKit kit;
    const QString good = kit.writeProject(
        QStringLiteral("good.fm"), {{QStringLiteral("channel.3/freq"), QStringLiteral("101.1")}});
    HungMount mount(kit.path(QStringLiteral("hung")));
    if (!mount.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no mount that hangs: ") + mount.refusal));
    const std::chrono::milliseconds limit = FileWait::answerLimit();
    FileWait::setAnswerLimit(std::chrono::milliseconds(100));
    const auto restore = qScopeGuard([limit] { FileWait::setAnswerLimit(limit); });
    // Should the operation never be given up, the mount fails it in the end:
    // with another reason.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&mount] { mount.abort(); });
    failsafe.start(WindowKit::kWaitMs);

    FMManager* window = kit.open();
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("SET channel.1.freq 99.9"));
    client.waitFor(QStringLiteral("SET ok"));
    const QSharedPointer<FMSettings> project = window->project();

    client.send(command + QLatin1Char(' ') + kit.path(QStringLiteral("hung/x.fm")));
    const QString answer = client.waitFor(command + QLatin1Char(' '));
    QVERIFY2(answer.startsWith(command + QStringLiteral(" error: ")), qPrintable(answer));
    QVERIFY2(answer.endsWith(
                 QStringLiteral("Der Datenträger antwortet nicht; der Vorgang wurde aufgegeben.")),
             qPrintable(answer));
    QTRY_VERIFY_WITH_TIMEOUT(mount.waitingRequests() > 0, WindowKit::kWaitMs);
    QCOMPARE(window->project(), project);
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), 99.9);

    // What follows works on files that answer: it keeps the whole limit, as
    // a busy machine may take its time.
    FileWait::setAnswerLimit(limit);
    if (next == QLatin1String("SAVE")) {
        client.send(QStringLiteral("SAVE ") + kit.path(QStringLiteral("saved.fm")));
        QCOMPARE(client.waitFor(QStringLiteral("SAVE ")),
                 QStringLiteral("SAVE ok: ") + kit.path(QStringLiteral("saved.fm")));
        QVERIFY(bytesOf(kit.path(QStringLiteral("saved.fm"))).contains("freq=99.9"));
    } else if (next == QLatin1String("LOAD")) {
        client.send(QStringLiteral("LOAD ") + good);
        QCOMPARE(client.waitFor(QStringLiteral("LOAD ")), QStringLiteral("LOAD ok: ") + good);
        QCOMPARE(window->project()->get(QStringLiteral("channel.3.freq")).toDouble(), 101.1);
    } else {
        client.send(next);
        QCOMPARE(client.waitFor(QStringLiteral("SET ")),
                 QStringLiteral("SET ok: channel.2.freq = 88.8"));
        QCOMPARE(window->project(), project);
    }
}

void TestFMManagerOddFiles::operatorActionsLeaveTheWindowAnswering_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("frequency");
    QTest::newRow("Neues Projekt") << "actNew" << 95.5;
    QTest::newRow("Laden") << "actLoad" << 95.5;
    QTest::newRow("Rücksetzen") << "actRevert" << 101.7;
}

// The last project sits on a share that stopped answering: the operator's
// new, open and revert look at it in a thread of their own, and the window
// answers a client meanwhile. Everything here runs in the window's thread,
// inside the look's wait, so the steps are taken by a timer that never
// waits.
void TestFMManagerOddFiles::operatorActionsLeaveTheWindowAnswering()
{
    QFETCH(QString, action);
    QFETCH(double, frequency);
    WindowKit kit;
    QString project;
    FMManager* window = openWithRecent(kit, project);
    QVERIFY(window);
    const QString share = kit.writeProject(QStringLiteral("share/held"), {});
    HungFile hung(share);
    if (!hung.refusal.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file that hangs: ") + hung.refusal));
    Client client(window->server()->listeningPort());
    client.send(QStringLiteral("SET channel.1.freq 95.5"));
    client.waitFor(QStringLiteral("SET ok"));

    // The look waits as a stat on the share would: HungFile holds opens.
    QStringList looked;
    ProjectController::TestSeam::setLookHook([share, &looked](const QString& path) {
        looked.append(path);
        QFile held(share);
        held.open(QIODevice::ReadOnly);
    });
    const auto unhook = qScopeGuard([] { ProjectController::TestSeam::setLookHook({}); });
    QString answer;
    bool sent = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!hung.openWaits())
            return;
        if (!sent) {
            client.send(QStringLiteral("GET channel.1.freq"));
            sent = true;
            return;
        }
        client.pump();
        const QStringList got = client.lines.filter(QStringLiteral("channel.1.freq "));
        if (got.isEmpty())
            return;
        answer = got.constFirst();
        steps.stop();
        hung.release();
    });
    steps.start(10);
    ModalQuestions::setNextAnswer(QMessageBox::Discard);
    ModalQuestions::setNextFileName(QString());
    kit.trigger(action);
    // A dialog that stopped waiting for the share has left the look held.
    QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty(), WindowKit::kWaitMs);
    hung.release();

    QCOMPARE(answer.section(QLatin1Char(' '), 1).toDouble(), 95.5);
    QCOMPARE(looked, QStringList{project});
    QCOMPARE(window->project()->get(QStringLiteral("channel.1.freq")).toDouble(), frequency);
}

void TestFMManagerOddFiles::fileDialogsStartBesideTheLastProject_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("start");
    QTest::newRow("Neues Projekt") << "actNew" << false << "share";
    QTest::newRow("Laden") << "actLoad" << false << "share/P.fm";
    QTest::newRow("Neues Projekt, share held") << "actNew" << true << "";
    QTest::newRow("Laden, share held") << "actLoad" << true << "";
}

// The new and open dialogs start beside the last project; when its share
// does not answer, in the home folder, so the operator can still choose
// another project.
void TestFMManagerOddFiles::fileDialogsStartBesideTheLastProject()
{
    QFETCH(QString, action);
    QFETCH(bool, held);
    QFETCH(QString, start);
    WindowKit kit;
    QString project;
    QVERIFY(openWithRecent(kit, project));
    const QString share = kit.writeProject(QStringLiteral("share/held"), {});
    std::unique_ptr<HungFile> hung;
    if (held) {
        hung = std::make_unique<HungFile>(share);
        if (!hung->refusal.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no file that hangs: ") + hung->refusal));
        ProjectController::TestSeam::setLookHook([share](const QString&) {
            QFile file(share);
            file.open(QIODevice::ReadOnly);
        });
    }
    const auto unhook = qScopeGuard([] { ProjectController::TestSeam::setLookHook({}); });
    // A look the share holds is given up after the answer limit (shortened
    // here), and the dialog starts in the home folder. A share that answers
    // keeps the whole limit: a busy machine may take its time to look.
    const std::chrono::milliseconds limit = FileWait::answerLimit();
    if (held)
        FileWait::setAnswerLimit(std::chrono::milliseconds(100));
    const auto restore = qScopeGuard([limit] { FileWait::setAnswerLimit(limit); });
    // The share answers again only once the dialog is open.
    QString startedAt;
    ModalQuestions::setNextFileNamesLater([&] {
        startedAt = ModalQuestions::lastStart();
        if (hung)
            hung->release();
        return QStringList();
    });
    kit.trigger(action);
    QCOMPARE(startedAt, start.isEmpty() ? QDir::homePath() : kit.path(start));
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

QTEST_MAIN(TestFMManagerOddFiles)
#include "tst_fmmanageroddfiles.moc"
