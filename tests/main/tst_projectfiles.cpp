// The file side of opening, starting and saving a project: which files hold
// what afterwards, for every way the disk can be found. Each row starts in a
// fresh temporary folder holding the application ini "Quorvin.ini" and
// whatever the row lays out; tests run as root, so an unwritable target is
// a folder that does not exist.
#include "main/ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Names inside the temporary folder; at() makes them absolute.
const QString kIni = QStringLiteral("Quorvin.ini");
const QString kWorkingCopy = QStringLiteral("Quorvin.fm");
// What contentOf reports for a path that is no readable regular file, and the marker for "no such
// file" in row strings.
const QString kMissing = QStringLiteral("-");
// Owner read and write only, the mode each file of the program's own is expected to end with.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Read and write for all three classes, without execute bits; also used as a mask, since
// QFile::permissions reports the current user's flags as well, which would spoil a direct
// comparison.
constexpr QFileDevice::Permissions kEveryone = kPrivate | QFileDevice::ReadGroup |
                                               QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther;

// "a.fm=text;dir/b.fm=-": file name, '=', content, or "-" for no such file.
// A content that does not begin with '[' stands for a project whose one
// key holds that word (only projects can be opened); it is laid out and
// read back in that form. An empty content is an empty file.
using Files = QMap<QString, QString>;

// Head of a one-key project; fileText and contentOf wrap and unwrap a bare word with it.
const QString kProjectHead = QStringLiteral("[rds.1]\nps=");

// Example: "work" is written as "[rds.1]\nps=work\n"; "" and "[Board]\nlang=de\n" are written as
// they stand.
QByteArray fileText(const QString& content)
{
    if (content.isEmpty() || content.startsWith(QLatin1Char('[')))
        return content.toUtf8();
    return (kProjectHead + content + QLatin1Char('\n')).toUtf8();
}

Files filesOf(const QString& text)
{
    Files files;
    // Splits at ';' and then at the first '=', so a content may hold '=' and newlines but never
    // ';'. The empty item after a trailing ';' is dropped.
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // A name given twice keeps its last value; QMap also orders the names, so lay creates
        // files in name order.
        files.insert(item.left(equals), item.mid(equals + 1));
    }
    return files;
}

QString contentOf(const QString& path)
{
    QFile file(path);
    // A folder, a missing name or an unreadable file all read as "-"; a link to a regular file
    // reads as that file's text.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return kMissing;
    const QString text = QString::fromUtf8(file.readAll());
    // Text that starts with the head and ends in a newline loses both, so "[rds.1]\nps=work\n"
    // reads back as "work"; anything else is returned whole.
    if (text.startsWith(kProjectHead) && text.endsWith(QLatin1Char('\n')))
        return text.mid(kProjectHead.size()).chopped(1);
    return text;
}

// Unix mode bits (owner, group, others; read and write) as Qt permissions.
QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions permissions;
    // Execute and special bits are ignored; e.g. 0640 gives ReadOwner, WriteOwner and ReadGroup.
    if (mode & 0400)
        permissions |= QFileDevice::ReadOwner;
    if (mode & 0200)
        permissions |= QFileDevice::WriteOwner;
    if (mode & 0040)
        permissions |= QFileDevice::ReadGroup;
    if (mode & 0020)
        permissions |= QFileDevice::WriteGroup;
    if (mode & 0004)
        permissions |= QFileDevice::ReadOther;
    if (mode & 0002)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

class TestProjectFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void paths_data();
    void paths();
    void samePath_data();
    void samePath();
    void fileOperations_data();
    void fileOperations();
    void reservedByAnyName_data();
    void reservedByAnyName();
    void danglingLinkToTheBackupIsRefused();
    void linkInPlaceOfAnOwnFile_data();
    void linkInPlaceOfAnOwnFile();
    void otherEntryInPlaceOfAnOwnFile_data();
    void otherEntryInPlaceOfAnOwnFile();
    void loadOntoALinkedWorkingCopy_data();
    void loadOntoALinkedWorkingCopy();
    void reservedThroughABindMount();
    void newProjectOnlyWhereItCanBeSaved();
    void saveOntoWhatIsNoRegularFile_data();
    void saveOntoWhatIsNoRegularFile();
    void saveKeepsTheTargetsMode_data();
    void saveKeepsTheTargetsMode();
    void recentList_data();
    void recentList();
    void tenProjectsLeaveNine();

private:
    // Absolute path of a name in the row's temporary folder.
    QString at(const QString& name) const { return dir->filePath(name); }
    void lay(const Files& files);

    // Owns the row's folder; every path the tests use lies inside it.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestProjectFiles::init()
{
    // A fresh folder for each row, so no row sees another's files; the old QTemporaryDir removes
    // its folder when the pointer is replaced.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// Files are laid out open to everyone, so a copy that kept the source's
// mode would show.
void TestProjectFiles::lay(const Files& files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The parent folder is made even for a "-" entry, so "sub/x=-" yields an empty folder sub
        // that paths such as "sub/../Quorvin.fm" can pass through.
        QVERIFY(QDir().mkpath(QFileInfo(at(it.key())).absolutePath()));
        if (it.value() == kMissing)
            continue;
        QFile file(at(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileText(it.value()));
        file.close();
        // Permissions are set after writing, so they do not depend on the umask.
        QVERIFY(file.setPermissions(kEveryone));
    }
}

void TestProjectFiles::paths_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("workingCopy");
    QTest::addColumn<QString>("backup");

    QTest::newRow("default ini") << "/home/u/.quorvin/Quorvin.ini"
                                 << "/home/u/.quorvin/Quorvin.fm"
                                 << "/home/u/.quorvin/Quorvin.fbk";
    QTest::newRow("only the file name's suffix") << "/srv/y.ini/x.fm/q.ini"
                                                 << "/srv/y.ini/x.fm/q.fm"
                                                 << "/srv/y.ini/x.fm/q.fbk";
    QTest::newRow("no .ini suffix: .fm appended, never the ini itself") << "/srv/y.ini/q"
                                                                        << "/srv/y.ini/q.fm"
                                                                        << "/srv/y.ini/q.fbk";
    QTest::newRow(".ini inside the name stays") << "q.ini.old"
                                                << "q.ini.old.fm"
                                                << "q.ini.old.fbk";
    QTest::newRow("suffixes are case-sensitive") << "Q.INI"
                                                 << "Q.INI.fm"
                                                 << "Q.INI.fbk";
    QTest::newRow("relative name") << "q.ini"
                                   << "q.fm"
                                   << "q.fbk";
}

void TestProjectFiles::paths()
{
    QFETCH(QString, ini);
    QFETCH(QString, workingCopy);
    QFETCH(QString, backup);

    QCOMPARE(ProjectFiles::workingCopyPath(ini), workingCopy);
    QCOMPARE(ProjectFiles::backupPath(workingCopy), backup);
    // The backup of a backup path must differ from it, so a backup is never its own backup.
    QVERIFY(!ProjectFiles::samePath(ProjectFiles::backupPath(backup), backup));
}

void TestProjectFiles::samePath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    // Relative names resolve against the current folder, so the expected absolute form is built
    // from it when the data is made.
    const QString current = QDir::currentPath();
    QTest::newRow("equal") << "/a/q.fm"
                           << "/a/q.fm" << true;
    QTest::newRow("doubled separator") << "/a//q.fm"
                                       << "/a/q.fm" << true;
    QTest::newRow("dot and dot-dot") << "/a/./b/../q.fm"
                                     << "/a/q.fm" << true;
    QTest::newRow("relative against the current folder") << "q.fm" << current + "/q.fm" << true;
    QTest::newRow("other file") << "/a/q.fm"
                                << "/a/r.fm" << false;
    QTest::newRow("case counts") << "/a/Q.fm"
                                 << "/a/q.fm" << false;
    // An empty name resolves to no file, not to the current folder.
    QTest::newRow("empty names no file") << "" << current << false;
}

void TestProjectFiles::samePath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(ProjectFiles::samePath(a, b), same);
    // Both orders are checked, so samePath must be symmetric.
    QCOMPARE(ProjectFiles::samePath(b, a), same);
}

void TestProjectFiles::fileOperations_data()
{
    QTest::addColumn<QString>("operation"); // load, new or save
    QTest::addColumn<QString>("argument");  // relative to the folder; "" stays empty
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("result"); // error text of load, "true"/"false" otherwise
    QTest::addColumn<QString>("after");  // files expected, unnamed ones as before
    QTest::addColumn<QString>("privateFile");

    // Error texts loadOntoWorkingCopy returns; an empty result means success.
    const QString notFound = QStringLiteral("Datei nicht gefunden");
    const QString notProject = QStringLiteral("Keine FM-Einstellung (Projektdatei)");
    // The line that made a text no project is named.
    const auto onLine = [&notProject](int line) {
        return notProject + QStringLiteral(", Zeile %1").arg(line);
    };
    // The usual start, a working copy and an older backup; rows append to it, so it ends in ';'.
    const QString work = QStringLiteral("Quorvin.fm=work;Quorvin.fbk=older;");

    QTest::newRow("load rotates the working copy to .fbk")
        << "load"
        << "p.fm" << work + "p.fm=project"
        << ""
        << "Quorvin.fm=project;Quorvin.fbk=work;p.fm=project"
        << "Quorvin.fm";
    QTest::newRow("load without a working copy") << "load"
                                                 << "p.fm"
                                                 << "p.fm=project"
                                                 << ""
                                                 << "Quorvin.fm=project;Quorvin.fbk=-"
                                                 << "Quorvin.fm";
    QTest::newRow("load the working copy itself copies nothing")
        << "load"
        << "Quorvin.fm" << work << "" << work << "";
    // "sub/x=-" only makes the folder sub, so the path spelled otherwise exists on disk and
    // resolves to the working copy.
    QTest::newRow("load the working copy spelled otherwise copies nothing")
        << "load"
        << "sub/..//Quorvin.fm" << work + "sub/x=-"
        << "" << work << "";
    QTest::newRow("load a missing file changes nothing")
        << "load"
        << "gone.fm" << work << notFound << work + "gone.fm=-"
        << "";
    QTest::newRow("load a folder changes nothing")
        << "load"
        << "x.fm" << work + "x.fm/p.fm=inside"
        << "Das ist ein Ordner, keine Datei" << work << "";
    // The ini is text in ini form but no project; the error names the offending line.
    QTest::newRow("load the application ini changes nothing")
        << "load"
        << "Quorvin.ini" << work << onLine(2) << work << "";
    // Bytes that are no ini text: the error carries no line.
    QTest::newRow("load a song changes nothing")
        << "load"
        << "s.mp3" << work + "s.mp3=ID3\x03\x01\xff\xfb" << notProject << work << "";
    QTest::newRow("load text that is no ini changes nothing")
        << "load"
        << "notes.txt" << work + "notes.txt=[rds.1\nps=x\n"
        << onLine(1) << work << "";
    QTest::newRow("load a project with one unknown group names its line")
        << "load"
        << "u.fm" << work + "u.fm=[channel.1]\nfreq=99.9\n\n[radio.1]\nfreq=1\n"
        << onLine(4) << work << "";
    QTest::newRow("load an empty file: every key at its default")
        << "load"
        << "e.fm" << work + "e.fm="
        << ""
        << "Quorvin.fm=;Quorvin.fbk=work;e.fm="
        << "Quorvin.fm";
    QTest::newRow("load the backup swaps it with the working copy")
        << "load"
        << "Quorvin.fbk" << work << ""
        << "Quorvin.fm=older;Quorvin.fbk=work"
        << "Quorvin.fm";
    QTest::newRow("load from a folder named x.fm")
        << "load"
        << "x.fm/p.fm" << work + "x.fm/p.fm=inside"
        << ""
        << "Quorvin.fm=inside;Quorvin.fbk=work;x.fm/p.fm=inside;x.fbk/p.fm=-"
        << "Quorvin.fm";

    QTest::newRow("new leaves no working copy") << "new"
                                                << "" << work << "true"
                                                << "Quorvin.fm=-;Quorvin.fbk=work"
                                                << "";
    QTest::newRow("new without a working copy") << "new"
                                                << ""
                                                << ""
                                                << "true"
                                                << "Quorvin.fm=-;Quorvin.fbk=-"
                                                << "";

    QTest::newRow("save to a new file") << "save"
                                        << "out.fm" << work << "true"
                                        << "out.fm=work;out.fbk=-"
                                        << "";
    QTest::newRow("save keeps the old target as backup") << "save"
                                                         << "out.fm" << work + "out.fm=old"
                                                         << "true"
                                                         << "out.fm=work;out.fbk=old"
                                                         << "";
    QTest::newRow("save leaves an existing backup as it was")
        << "save"
        << "out.fm" << work + "out.fm=old;out.fbk=oldest"
        << "true"
        << "out.fm=work;out.fbk=oldest"
        << "";
    QTest::newRow("save without .fm suffix appends .fbk") << "save"
                                                          << "out.txt" << work + "out.txt=old"
                                                          << "true"
                                                          << "out.txt=work;out.txt.fbk=old"
                                                          << "";
    QTest::newRow("save into a folder named x.fm") << "save"
                                                   << "x.fm/p.fm" << work + "x.fm/p.fm=old"
                                                   << "true"
                                                   << "x.fm/p.fm=work;x.fm/p.fbk=old;x.fbk/p.fm=-"
                                                   << "";
    QTest::newRow("save into a missing folder fails") << "save"
                                                      << "gone/out.fm" << work << "false"
                                                      << "gone/out.fm=-;gone/out.fbk=-"
                                                      << "";
    QTest::newRow("save onto a folder fails") << "save"
                                              << "x.fm" << work + "x.fm/p.fm=inside"
                                              << "false"
                                              << "x.fbk=-"
                                              << "";
    QTest::newRow("save without a working copy fails, target kept") << "save"
                                                                    << "out.fm"
                                                                    << "out.fm=old"
                                                                    << "false"
                                                                    << "out.fbk=-"
                                                                    << "";
    QTest::newRow("save to an empty name is refused") << "save"
                                                      << "" << work << "false" << work << "";
    QTest::newRow("save onto the working copy is refused")
        << "save"
        << "Quorvin.fm" << work << "false" << work << "";
    QTest::newRow("save onto the working copy spelled otherwise is refused")
        << "save"
        << "sub/../Quorvin.fm" << work + "sub/x=-"
        << "false" << work << "";
    QTest::newRow("save onto the working copy's backup is refused")
        << "save"
        << "Quorvin.fbk" << work << "false" << work << "";
    QTest::newRow("save onto the ini is refused")
        << "save"
        << "Quorvin.ini" << work << "false"
        << work + "Quorvin.ini=[Board]\nlang=de\n;Quorvin.ini.fbk=-"
        << "";
}

void TestProjectFiles::fileOperations()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(QString, before);
    QFETCH(QString, result);
    QFETCH(QString, after);
    QFETCH(QString, privateFile);

    // The ini is laid in every row; before's entries follow it, and an ini entry in before would
    // override it.
    Files expected = filesOf(QStringLiteral("Quorvin.ini=[Board]\nlang=de\n;") + before);
    lay(expected);
    const Files changes = filesOf(after);
    // after's entries replace or add to the expected state; any file it does not name must keep
    // its before content.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        expected.insert(it.key(), it.value());
    // An empty argument passes an empty path rather than the folder itself.
    const QString path = argument.isEmpty() ? QString() : at(argument);
    const QString workingCopy = at(kWorkingCopy);

    if (operation == QLatin1String("load"))
        QCOMPARE(ProjectFiles::loadOntoWorkingCopy(path, workingCopy), result);
    else if (operation == QLatin1String("new"))
        QCOMPARE(ProjectFiles::startEmptyWorkingCopy(workingCopy) ? "true" : "false", result);
    else
        QCOMPARE(ProjectFiles::saveCopy(workingCopy, path, at(kIni)) ? "true" : "false", result);

    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(contentOf(at(it.key())) == it.value(), qPrintable(it.key()));
    if (!privateFile.isEmpty())
        QCOMPARE(QFile::permissions(at(privateFile)) & kEveryone, kPrivate);
    // Nothing half-written is left behind.
    const QStringList entries = QDir(dir->path()).entryList(QDir::Files);
    // Only top-level files are listed, so a stray temporary file beside the targets fails the row,
    // while files in subfolders are covered only by name.
    for (const QString& name : entries)
        QVERIFY2(expected.contains(name), qPrintable(name));
}

// Another name of the ini, the working copy or its backup: a link to it, a
// link to its folder, or the way through /proc/self/root.
void TestProjectFiles::reservedByAnyName_data()
{
    QTest::addColumn<QString>("reserved");
    QTest::addColumn<QString>("via"); // "file link", "folder link" or "proc"

    // Three reserved files times three ways give nine rows.
    for (const QString& reserved : {kIni, kWorkingCopy, QStringLiteral("Quorvin.fbk")}) {
        for (const QString via : {"file link", "folder link", "proc"})
            QTest::addRow("%s through a %s", qPrintable(reserved), qPrintable(via))
                << reserved << via;
    }
}

void TestProjectFiles::reservedByAnyName()
{
    QFETCH(QString, reserved);
    QFETCH(QString, via);

    lay(filesOf(
        QStringLiteral("Quorvin.ini=[Board]\nlang=de\n;Quorvin.fm=work;Quorvin.fbk=older")));
    QString target;
    if (via == QLatin1String("file link")) {
        target = at(QStringLiteral("elsewhere/link.fm"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        // The link lives under elsewhere/, away from the reserved file's folder, so comparing
        // names alone cannot match it.
        QVERIFY(QFile::link(at(reserved), target));
    } else if (via == QLatin1String("folder link")) {
        // "same" points at the folder itself, so same/<name> is the reserved file under a second
        // path.
        QVERIFY(QFile::link(dir->path(), at(QStringLiteral("same"))));
        target = at(QStringLiteral("same/") + reserved);
    } else {
        // /proc/self/root leads to the process's root, so prefixing an absolute path names the
        // same file.
        target = QStringLiteral("/proc/self/root") + at(reserved);
    }
    // Content is recorded first, so the refused save can be shown to leave it unchanged.
    const QString before = contentOf(at(reserved));

    QVERIFY(ProjectFiles::isReserved(target, at(kWorkingCopy), at(kIni)));
    QVERIFY(!ProjectFiles::saveCopy(at(kWorkingCopy), target, at(kIni)));
    QCOMPARE(contentOf(at(reserved)), before);
    // Loading the working copy by another name copies nothing either.
    if (reserved == kWorkingCopy) {
        // An empty error means success; the backup still holding "older" shows no rotation took
        // place.
        QCOMPARE(ProjectFiles::loadOntoWorkingCopy(target, at(kWorkingCopy)), QString());
        QCOMPARE(contentOf(at(QStringLiteral("Quorvin.fbk"))), QStringLiteral("older"));
    }
}

// The backup does not exist yet: a link to it leads to a name the next load
// would write, and must not become a project.
void TestProjectFiles::danglingLinkToTheBackupIsRefused()
{
    lay(filesOf(QStringLiteral("Quorvin.ini=[Board]\nlang=de\n;Quorvin.fm=work")));
    const QString target = at(QStringLiteral("elsewhere/link.fm"));
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    // Quorvin.fbk was not laid, so this link is dangling.
    QVERIFY(QFile::link(at(QStringLiteral("Quorvin.fbk")), target));
    // A link to that link, too.
    const QString twice = at(QStringLiteral("twice.fm"));
    QVERIFY(QFile::link(target, twice));

    for (const QString& name : {target, twice}) {
        QVERIFY2(ProjectFiles::isReserved(name, at(kWorkingCopy), at(kIni)), qPrintable(name));
        QString reason;
        QVERIFY(!ProjectFiles::saveCopy(at(kWorkingCopy), name, at(kIni), &reason));
        QCOMPARE(reason, QStringLiteral("Die Datei gehört dem Programm selbst."));
    }
    // The refused save neither created the backup through the link nor replaced the link with a
    // file.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("Quorvin.fbk"))));
    QVERIFY(QFileInfo(target).isSymLink());
}

// The operator's own files, reached through a link that sits where the
// program keeps its ini, working copy or backup: at start-up the link gives
// way to a private copy of what it led to, and the file it led to keeps its
// content and mode. A link to anything but a regular file is only removed.
void TestProjectFiles::linkInPlaceOfAnOwnFile_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("leadsTo");  // "fifo", "dangling" or a file's content
    QTest::addColumn<QString>("expected"); // the own file's content afterwards

    QTest::newRow("working copy linked to a project") << kWorkingCopy << "theirs"
                                                      << "theirs";
    QTest::newRow("backup linked to a project") << QStringLiteral("Quorvin.fbk") << "theirs"
                                                << "theirs";
    QTest::newRow("ini linked to a text file") << kIni << "[Board]\nlang=en\n"
                                               << "[Board]\nlang=en\n";
    QTest::newRow("working copy linked to a FIFO") << kWorkingCopy << "fifo" << kMissing;
    QTest::newRow("dangling working copy") << kWorkingCopy << "dangling" << kMissing;
}

void TestProjectFiles::linkInPlaceOfAnOwnFile()
{
    QFETCH(QString, own);
    QFETCH(QString, leadsTo);
    QFETCH(QString, expected);
    lay(filesOf(QStringLiteral("Quorvin.ini=[Board]\nlang=de\n")));
    const QString theirs = at(QStringLiteral("elsewhere/theirs.fm"));
    QVERIFY(QDir().mkpath(QFileInfo(theirs).absolutePath()));
    if (leadsTo == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until a writer comes; the row expects only the link
        // removed and the FIFO left in place.
        QCOMPARE(::mkfifo(QFile::encodeName(theirs).constData(), 0644), 0);
    } else if (leadsTo != QLatin1String("dangling")) {
        QFile file(theirs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(fileText(leadsTo)) > 0);
        file.close();
        // Opened to everyone, so a copy that kept this mode, or a chmod through the link, would
        // show.
        QVERIFY(file.setPermissions(kEveryone));
    }
    // Only the laid ini exists at this point; for the other names nothing is there and remove
    // simply fails.
    QFile::remove(at(own));
    QVERIFY(QFile::link(theirs, at(own)));

    // Registered before the call: the warning must come, and is kept out of the test log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was a link to")));
    ProjectFiles::ownFilesInPlace(at(kIni));

    // Afterwards the own name is no link in any row, whether it became a copy or was removed.
    QVERIFY(!QFileInfo(at(own)).isSymLink());
    QCOMPARE(contentOf(at(own)), expected);
    if (expected != kMissing)
        QCOMPARE(QFile::permissions(at(own)) & kEveryone, kPrivate);
    struct stat status = {};
    if (leadsTo == QLatin1String("fifo")) {
        QCOMPARE(::lstat(QFile::encodeName(theirs).constData(), &status), 0);
        // The FIFO itself is still there and still a FIFO.
        QVERIFY(S_ISFIFO(status.st_mode));
    } else if (leadsTo != QLatin1String("dangling")) {
        QCOMPARE(contentOf(theirs), leadsTo);
        // The source keeps the mode it was laid with.
        QCOMPARE(QFile::permissions(theirs) & kEveryone, kEveryone);
    } else {
        QVERIFY(!QFileInfo::exists(theirs));
    }
    // Nothing else was touched or made.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(),
             own == kIni || expected == kMissing ? 1 : 2);
}

// A second name of an operator's project (a hard link), a FIFO or a device
// node where the program keeps a file of its own: the hard link becomes a
// private copy and the project keeps its content and mode; a FIFO or a
// device is removed, as a link to one is, so that nothing waits on it.
void TestProjectFiles::otherEntryInPlaceOfAnOwnFile_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("kind");     // "hard link", "fifo" or "device"
    QTest::addColumn<QString>("expected"); // the own file's content afterwards

    QTest::newRow("working copy hard-linked to a project") << kWorkingCopy << "hard link"
                                                           << "theirs";
    QTest::newRow("backup hard-linked to a project") << QStringLiteral("Quorvin.fbk") << "hard link"
                                                     << "theirs";
    QTest::newRow("working copy as a FIFO") << kWorkingCopy << "fifo" << kMissing;
    QTest::newRow("backup as a device node")
        << QStringLiteral("Quorvin.fbk") << "device" << kMissing;
}

void TestProjectFiles::otherEntryInPlaceOfAnOwnFile()
{
    QFETCH(QString, own);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    lay(filesOf(QStringLiteral("Quorvin.ini=[Board]\nlang=de\n;elsewhere/theirs.fm=theirs")));
    const QString theirs = at(QStringLiteral("elsewhere/theirs.fm"));
    const QByteArray ownName = QFile::encodeName(at(own));
    if (kind == QLatin1String("hard link")) {
        // A hard link gives one inode two names, so writing through the own name would change the
        // project.
        QCOMPARE(::link(QFile::encodeName(theirs).constData(), ownName.constData()), 0);
        // Warnings are registered before the call that emits them.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("shared its file with another")));
    } else {
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(ownName.constData(), 0600), 0);
        } else if (::mknod(ownName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            QSKIP(qPrintable(QStringLiteral("mknod refused: %1").arg(qt_error_string(errno))));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no regular file")));
    }

    ProjectFiles::ownFilesInPlace(at(kIni));

    struct stat status = {};
    if (expected == kMissing) {
        // A failing lstat means the name itself is gone, not merely what it led to.
        QVERIFY(::lstat(ownName.constData(), &status) != 0);
    } else {
        QCOMPARE(::lstat(ownName.constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        // A link count of one shows the own file no longer shares its inode with the project.
        QCOMPARE(status.st_nlink, nlink_t(1));
        QCOMPARE(contentOf(at(own)), expected);
        QCOMPARE(QFile::permissions(at(own)) & kEveryone, kPrivate);
    }
    QCOMPARE(contentOf(theirs), QStringLiteral("theirs"));
    QCOMPARE(QFile::permissions(theirs) & kEveryone, kEveryone);
    QCOMPARE(::stat(QFile::encodeName(theirs).constData(), &status), 0);
    // The project's count is back to one as well, so the shared inode was split, not just given
    // another name.
    QCOMPARE(status.st_nlink, nlink_t(1));
    // The working copy the store is about to use is made private without
    // reaching the project either.
    QVERIFY(ProjectFiles::makePrivate(at(kWorkingCopy)));
    QCOMPARE(QFile::permissions(theirs) & kEveryone, kEveryone);
}

// A project opened while the working copy is a link: the new content and
// the backup are files of the program's own, and the file the link led to
// keeps the operator's project.
void TestProjectFiles::loadOntoALinkedWorkingCopy_data()
{
    // true loads a project over the link, false starts a new one.
    QTest::addColumn<bool>("throughPut");
    QTest::newRow("opening a project") << true;
    QTest::newRow("starting a new project") << false;
}

void TestProjectFiles::loadOntoALinkedWorkingCopy()
{
    QFETCH(bool, throughPut);
    lay(filesOf(QStringLiteral(
        "Quorvin.ini=[Board]\nlang=de\n;elsewhere/P.fm=older;elsewhere/B.fm=chosen")));
    // The working copy is a link to the operator's P.fm.
    QVERIFY(QFile::link(at(QStringLiteral("elsewhere/P.fm")), at(kWorkingCopy)));

    // Both ways must warn that the working copy was a link.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was a link to")));
    if (throughPut) {
        QCOMPARE(ProjectFiles::loadOntoWorkingCopy(at(QStringLiteral("elsewhere/B.fm")),
                                                   at(kWorkingCopy)),
                 QString());
        QCOMPARE(contentOf(at(kWorkingCopy)), QStringLiteral("chosen"));
    } else {
        QVERIFY(ProjectFiles::startEmptyWorkingCopy(at(kWorkingCopy)));
    }
    // P.fm and B.fm both keep their content: neither the load nor the rotation wrote through the
    // link.
    QCOMPARE(contentOf(at(QStringLiteral("elsewhere/P.fm"))), QStringLiteral("older"));
    QCOMPARE(contentOf(at(QStringLiteral("elsewhere/B.fm"))), QStringLiteral("chosen"));
    QVERIFY(!QFileInfo(at(QStringLiteral("Quorvin.fbk"))).isSymLink());
    // The backup holds what the link led to, as a regular file of the program's own rather than a
    // moved link.
    QCOMPARE(contentOf(at(QStringLiteral("Quorvin.fbk"))), QStringLiteral("older"));
    QVERIFY(!QFileInfo(at(kWorkingCopy)).isSymLink());
}

// The ini's folder mounted a second time elsewhere: the same files by
// other paths that no link explains.
void TestProjectFiles::reservedThroughABindMount()
{
    // The ini and the working copy sit in home/, the folder that gets mounted a second time.
    lay(filesOf(QStringLiteral("home/Quorvin.ini=[Board]\nlang=de\n;home/Quorvin.fm=work")));
    const QString mountPoint = at(QStringLiteral("mounted"));
    QVERIFY(QDir().mkpath(mountPoint));
    // Bind mounting needs privileges; where it is refused the test is skipped.
    if (::mount(QFile::encodeName(at(QStringLiteral("home"))).constData(),
                QFile::encodeName(mountPoint).constData(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP(qPrintable(QStringLiteral("bind mount refused: %1").arg(qt_error_string(errno))));
    // Detaches the mount when the test returns, a failed check included, so mounted/ is a plain
    // folder again before QTemporaryDir removes the tree.
    struct Unmount
    {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mountPoint)};
    const QString ini = at(QStringLiteral("home/Quorvin.ini"));
    const QString workingCopy = at(QStringLiteral("home/Quorvin.fm"));
    // The ini's content starts with '[', so fileText leaves it as laid; comparing with it shows
    // the refused saves did not write to the ini.
    const QByteArray before = fileText(QStringLiteral("[Board]\nlang=de\n"));

    for (const QString& name :
         {QStringLiteral("mounted/Quorvin.ini"), QStringLiteral("mounted/Quorvin.fm"),
          QStringLiteral("mounted/Quorvin.fbk")}) {
        QVERIFY2(ProjectFiles::isReserved(at(name), workingCopy, ini), qPrintable(name));
        QVERIFY(!ProjectFiles::saveCopy(workingCopy, at(name), ini));
    }
    QCOMPARE(contentOf(ini), QString::fromUtf8(before));
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("home/Quorvin.fbk"))));
    // Another name in the mounted folder is no program file.
    QVERIFY(ProjectFiles::saveCopy(workingCopy, at(QStringLiteral("mounted/p.fm")), ini));
    // A save through the mount lands in home/, the same folder.
    QCOMPARE(contentOf(at(QStringLiteral("home/p.fm"))), QStringLiteral("work"));
}

// A new project is first written when it is saved: a folder that takes no
// file (a read-only mount, which root cannot write either) is refused at
// once, with the reason.
void TestProjectFiles::newProjectOnlyWhereItCanBeSaved()
{
    // A free name in an existing writable folder is accepted with an empty refusal.
    QCOMPARE(ProjectFiles::newProjectRefusal(at(QStringLiteral("p.fm"))), QString());
    QCOMPARE(ProjectFiles::newProjectRefusal(at(QStringLiteral("missing/p.fm"))),
             QStringLiteral("Der Ordner existiert nicht."));

    const QString readOnly = at(QStringLiteral("read-only"));
    QVERIFY(QDir().mkpath(readOnly));
    const QByteArray point = QFile::encodeName(readOnly);
    // Binding the folder onto itself makes it a mount point of its own, which the remount below
    // can make read-only without touching the rest of the tree.
    if (::mount(point.constData(), point.constData(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP(qPrintable(QStringLiteral("bind mount refused: %1").arg(qt_error_string(errno))));
    struct Unmount
    {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{point};
    QCOMPARE(
        ::mount(nullptr, point.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    QCOMPARE(ProjectFiles::newProjectRefusal(readOnly + QStringLiteral("/p.fm")),
             QStringLiteral("Keine Schreibberechtigung."));
    // What the refusal stands for: the first save would fail.
    QVERIFY(!QFile(readOnly + QStringLiteral("/p.fm")).open(QIODevice::WriteOnly));
}

// Only a regular file or a free name takes a project: a FIFO, a device node
// or a folder stays what it was, with the reason told.
void TestProjectFiles::saveOntoWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    const QString notRegular = QStringLiteral("Keine gewöhnliche Datei (FIFO oder Gerät)");
    QTest::newRow("FIFO") << "fifo" << notRegular;
    QTest::newRow("character device") << "device" << notRegular;
    QTest::newRow("link to a FIFO") << "fifo link" << notRegular;
    QTest::newRow("folder") << "folder" << QStringLiteral("Das Ziel ist ein Ordner.");
    QTest::newRow("name in a missing folder")
        << "missing folder" << QStringLiteral("Der Ordner existiert nicht.");
}

void TestProjectFiles::saveOntoWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    lay(filesOf(QStringLiteral("Quorvin.ini=[Board]\nlang=de\n;Quorvin.fm=work")));
    const QString node = at(QStringLiteral("node.fm"));
    const QByteArray nodeName = QFile::encodeName(node);
    QString target = node;
    // type is what the entry at node.fm must still be afterwards; 0 means nothing lies there to
    // check.
    mode_t type = S_IFIFO;
    if (kind == QLatin1String("fifo") || kind == QLatin1String("fifo link")) {
        QCOMPARE(::mkfifo(nodeName.constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // The numbers of the machine's null device, made in the test's own
        // folder.
        if (::mknod(nodeName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP(qPrintable(QStringLiteral("mknod refused: %1").arg(qt_error_string(errno))));
        type = S_IFCHR;
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(node));
        type = S_IFDIR;
    } else {
        // No node is made; the target lies in a folder that does not exist.
        target = at(QStringLiteral("gone/p.fm"));
        type = 0;
    }
    if (kind == QLatin1String("fifo link")) {
        target = at(QStringLiteral("link.fm"));
        // For the link row the link is the target and node.fm the FIFO it leads to.
        QVERIFY(QFile::link(node, target));
    }

    // saveRefusal tells the reason in advance, and saveCopy must report the same one when it
    // fails.
    QCOMPARE(ProjectFiles::saveRefusal(target, at(kWorkingCopy), at(kIni)), reason);
    QString told;
    QVERIFY(!ProjectFiles::saveCopy(at(kWorkingCopy), target, at(kIni), &told));
    QCOMPARE(told, reason);
    if (type != 0) {
        struct stat after = {};
        // lstat checks node.fm, so in the link row it sees the FIFO behind the link, not the link.
        QCOMPARE(::lstat(nodeName.constData(), &after), 0);
        // Masking with S_IFMT compares the file type alone, e.g. S_IFIFO, leaving the permission
        // bits out.
        QCOMPARE(after.st_mode & S_IFMT, type);
    }
    // No backup is made beside the refused entry.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("node.fbk"))));
    // In the missing-folder row the target must still not exist; the other rows' targets exist
    // from the start.
    QVERIFY(!QFileInfo::exists(target) || kind != QLatin1String("missing folder"));
}

// A project saved over an existing file keeps the mode its owner gave it;
// a new one gets the mode of the user's other new files.
void TestProjectFiles::saveKeepsTheTargetsMode_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("expected");

    // A new file gets 0666 less the umask: 0666 & ~022 is 0644, & ~027 is 0640, & ~002 is 0664.
    QTest::newRow("new file, umask 022") << false << 0 << 022 << 0644;
    QTest::newRow("new file, umask 027") << false << 0 << 027 << 0640;
    QTest::newRow("new file, umask 002") << false << 0 << 002 << 0664;
    QTest::newRow("shared with the group") << true << 0660 << 022 << 0660;
    // An existing mode outlives even a strict umask: 0644 under 077 stays 0644.
    QTest::newRow("readable by everyone") << true << 0644 << 077 << 0644;
    QTest::newRow("private") << true << 0600 << 022 << 0600;
    QTest::newRow("open to everyone") << true << 0666 << 022 << 0666;
}

void TestProjectFiles::saveKeepsTheTargetsMode()
{
    QFETCH(bool, exists);
    QFETCH(int, mode);
    QFETCH(int, umask);
    QFETCH(int, expected);

    // The process umask is swapped for the row's and restored on return, a failed check included.
    const mode_t before = ::umask(mode_t(umask));
    struct RestoreMask
    {
        mode_t mask;
        ~RestoreMask() { ::umask(mask); }
    } restore{before};
    // The working copy is laid open to everyone, so a save that copied its mode would give 0666
    // and fail every row but the last.
    lay(filesOf(QStringLiteral("Quorvin.fm=work")));
    const QString target = at(QStringLiteral("out.fm"));
    if (exists) {
        lay(filesOf(QStringLiteral("out.fm=old")));
        // lay opens out.fm to everyone; the row's mode is set afterwards, and chmod ignores the
        // umask.
        QVERIFY(QFile::setPermissions(target, permissionsOf(mode)));
    }
    QVERIFY(ProjectFiles::saveCopy(at(kWorkingCopy), target, at(kIni)));
    QCOMPARE(contentOf(target), QStringLiteral("work"));
    // Masked with kEveryone so only read and write per class are compared, user flags and execute
    // bits left out.
    QCOMPARE(QFile::permissions(target) & kEveryone, permissionsOf(expected));
}

void TestProjectFiles::recentList_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    // Nine stored paths, newest first, the most the list holds.
    const QStringList nine{"/p/9.fm", "/p/8.fm", "/p/7.fm", "/p/6.fm", "/p/5.fm",
                           "/p/4.fm", "/p/3.fm", "/p/2.fm", "/p/1.fm"};
    QTest::newRow("first project") << QStringList() << "/p/a.fm" << QStringList{"/p/a.fm"};
    QTest::newRow("a tenth drops the oldest")
        << nine << "/p/10.fm" << QStringList{"/p/10.fm"} + nine.mid(0, 8);
    QTest::newRow("slot 3 moves to slot 1, slots 4 on stay")
        << QStringList{"/a", "/b", "/c", "/d", "/e"} << "/c"
        << QStringList{"/c", "/a", "/b", "/d", "/e"};
    QTest::newRow("the current project stays where it is")
        << QStringList{"/a", "/b"} << "/a" << QStringList{"/a", "/b"};
    QTest::newRow("backslashes and doubled separators are one entry")
        << QStringList{"/home/u/p.fm", "/q.fm"} << " \\home\\u//p.fm "
        << QStringList{"/home/u/p.fm", "/q.fm"};
    QTest::newRow("stored spellings are written back in normal form")
        << QStringList{"C:\\fm\\a.fm", "C:/fm//a.fm"} << "/b.fm"
        << QStringList{"/b.fm", "C:/fm/a.fm"};
    QTest::newRow("three separators shrink by one pass only")
        << QStringList{"/x///a.fm"} << "/x//a.fm" << QStringList{"/x/a.fm", "/x//a.fm"};
    QTest::newRow("empty slots are skipped")
        << QStringList{"", "/a", "  ", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
    QTest::newRow("case counts") << QStringList{"/P.fm"} << "/p.fm"
                                 << QStringList{"/p.fm", "/P.fm"};
}

void TestProjectFiles::recentList()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QCOMPARE(ProjectFiles::updatedRecent(stored, path), expected);
}

void TestProjectFiles::tenProjectsLeaveNine()
{
    QStringList recent;
    // Each path is added as the newest, so after ten adds 1.fm has fallen off.
    for (int i = 1; i <= 10; ++i)
        recent = ProjectFiles::updatedRecent(recent, QStringLiteral("/p/%1.fm").arg(i));
    // kRecentSlots is the cap; 10.fm down to 2.fm are its nine entries.
    QCOMPARE(recent.size(), ProjectFiles::kRecentSlots);
    QCOMPARE(recent.first(), QStringLiteral("/p/10.fm"));
    QCOMPARE(recent.last(), QStringLiteral("/p/2.fm"));
}

QTEST_GUILESS_MAIN(TestProjectFiles)
#include "tst_projectfiles.moc"
