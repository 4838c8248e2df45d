// Where the program keeps its application ini, from the command line, the
// home directory and an older installation's APPDATA folder. Home and
// APPDATA are temporary folders, so no test touches the user's own ini.
#include "main/IniPath.h"
#include "remote/FMServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Contents of the older APPDATA ini; olderIni and serverSharesTheDirectory detect a copy by
// reading the new ini back and comparing it with this string, and onlyAFileCanBeTheIni reuses it
// as an accepted ini.
const QString kOlderContent = QStringLiteral("[Board]\nlang=de\n");

// Writes content as UTF-8 and reports success only when the file opens and the written byte count
// equals the string length; kOlderContent's 16 characters give 16 bytes, and an empty string
// writes 0 bytes and still succeeds.
bool writeFile(const QString& path, const QString& content)
{
    // Creates the parent folders first, so a path such as appData + "/Ostvalde/Quorvin.ini" can be
    // written when only appData exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content.toUtf8()) == content.size();
}

QString readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields a null string, which never equals kOlderContent, so
    // olderIni reads that as "not taken over".
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test hands iniPath temporary home and APPDATA folders.
class TestIniPath : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so each row starts from
    // empty folders.
    void init();
    void commandLine_data();
    void commandLine();
    void olderIni_data();
    void olderIni();
    void serverSharesTheDirectory();
    void onlyAFileCanBeTheIni_data();
    void onlyAFileCanBeTheIni();

private:
    // Assigning a new QTemporaryDir destroys the previous one, which removes its folder, so no row
    // sees another row's files.
    std::unique_ptr<QTemporaryDir> root;
    QString home;
    QString appData;
    // Ends in a slash, so file names are appended directly and "~/" in expected paths maps onto
    // it.
    QString settingsDir;
};

void TestIniPath::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    home = root->filePath(QStringLiteral("home"));
    appData = root->filePath(QStringLiteral("appdata"));
    // Only home is created; appData stays absent unless a test makes it, so commandLine runs with
    // no older ini to copy.
    QVERIFY(QDir().mkpath(home));
    settingsDir = home + QStringLiteral("/.quorvin/");
}

void TestIniPath::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // "~/" stands for the settings directory
    QTest::addColumn<bool>("directoryMade");

    QTest::newRow("no option") << QStringList{"Quorvin"} << "~/Quorvin.ini" << true;
    QTest::newRow("bare name into the settings directory")
        << QStringList{"Quorvin", "-i", "q.ini"} << "~/q.ini" << true;
    QTest::newRow("forward slash taken unchanged")
        << QStringList{"Quorvin", "-i", "some/where/q.ini"} << "some/where/q.ini" << false;
    QTest::newRow("backslash taken unchanged")
        << QStringList{"Quorvin", "-i", "C:\\fm\\q.ini"} << "C:\\fm\\q.ini" << false;
    QTest::newRow("absolute path taken unchanged")
        << QStringList{"Quorvin", "-i", "/srv/fm/q.ini"} << "/srv/fm/q.ini" << false;
    // "-i" with nothing after it names no file, so the default name is expected.
    QTest::newRow("-i last is ignored")
        << QStringList{"Quorvin", "-x", "-i"} << "~/Quorvin.ini" << true;
    QTest::newRow("the second -i wins")
        << QStringList{"Quorvin", "-i", "a.ini", "-i", "b.ini"} << "~/b.ini" << true;
    // The expected result is c.ini, not a file called "-i".
    QTest::newRow("-i naming -i, then a name")
        << QStringList{"Quorvin", "-i", "-i", "c.ini"} << "~/c.ini" << true;
    QTest::newRow("only exactly -i counts")
        << QStringList{"Quorvin", "-I", "a.ini", "--i", "b.ini"} << "~/Quorvin.ini" << true;
    // The first argument is skipped as the program name, so an "-i" there is not read as an
    // option.
    QTest::newRow("the program name is no option")
        << QStringList{"-i", "a.ini"} << "~/Quorvin.ini" << true;
}

void TestIniPath::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(bool, directoryMade);

    // "~/q.ini" becomes home + "/.quorvin/q.ini"; rows whose path has a separator contain no "~/"
    // and stay as written.
    expected.replace(QStringLiteral("~/"), settingsDir);
    QCOMPARE(iniPath(arguments, home, appData), expected);
    // The settings directory is expected to exist only for rows whose ini lands in it; paths given
    // with a separator leave it uncreated.
    QCOMPARE(QDir(settingsDir).exists(), directoryMade);
}

void TestIniPath::olderIni_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("olderIniExists");
    QTest::addColumn<bool>("iniExists");
    QTest::addColumn<QString>("appDataSetting"); // "@" for the temporary APPDATA
    QTest::addColumn<bool>("takenOver");

    const QStringList plain{"Quorvin"};
    QTest::newRow("first start takes the older ini over") << plain << true << false << "@" << true;
    // The check below reads Quorvin.ini, so this row expects the older ini to fill Quorvin.ini
    // even though the option names other.ini.
    QTest::newRow("a bare -i name still fills Quorvin.ini")
        << QStringList{"Quorvin", "-i", "other.ini"} << true << false << "@" << true;
    QTest::newRow("an existing ini is kept") << plain << true << true << "@" << false;
    // An empty value has no "@" to replace, so iniPath receives an empty APPDATA.
    QTest::newRow("no APPDATA") << plain << true << false << "" << false;
    // appData is created in every row, so only the "/gone" subfolder is missing here.
    QTest::newRow("APPDATA folder missing") << plain << false << false << "@/gone" << false;
    QTest::newRow("no older ini") << plain << false << false << "@" << false;
    QTest::newRow("a path with a separator copies nothing")
        << QStringList{"Quorvin", "-i", "./q.ini"} << true << false << "@" << false;
}

void TestIniPath::olderIni()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, olderIniExists);
    QFETCH(bool, iniExists);
    QFETCH(QString, appDataSetting);
    QFETCH(bool, takenOver);

    // Created in every row, whether or not an older ini is written into it.
    QVERIFY(QDir().mkpath(appData));
    if (olderIniExists)
        QVERIFY(writeFile(appData + QStringLiteral("/Ostvalde/Quorvin.ini"), kOlderContent));
    const QString ini = settingsDir + QStringLiteral("Quorvin.ini");
    if (iniExists)
        QVERIFY(writeFile(ini, QStringLiteral("[Board]\nlang=en\n")));
    // Makes the copy notice an expected message; if iniPath does not emit it, Qt Test fails the
    // row.
    if (takenOver)
        QTest::ignoreMessage(QtInfoMsg, qPrintable("Quorvin.ini copied to " + settingsDir));

    // replace changes appDataSetting in place and passes the result; the returned path is not
    // needed because only the file content is checked.
    iniPath(arguments, home, appDataSetting.replace(QLatin1Char('@'), appData));

    // In "an existing ini is kept" the ini holds lang=en, so the comparison is false, matching
    // takenOver.
    QCOMPARE(readFile(ini) == kOlderContent, takenOver);
}

// The remote-control server starts in the folder the program window keeps
// its ini in, and a first start takes the older ini over for either.
void TestIniPath::serverSharesTheDirectory()
{
    QVERIFY(writeFile(appData + QStringLiteral("/Ostvalde/Quorvin.ini"), kOlderContent));
    // FMServer::settingsDirectory takes no arguments, so the temporary folders reach it only
    // through HOME and APPDATA, which are put back right after the call.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldAppData = qgetenv("APPDATA");
    qputenv("HOME", home.toUtf8());
    qputenv("APPDATA", appData.toUtf8());
    QTest::ignoreMessage(QtInfoMsg, qPrintable("Quorvin.ini copied to " + settingsDir));
    const QString serverDirectory = FMServer::settingsDirectory();
    qputenv("HOME", oldHome);
    qputenv("APPDATA", oldAppData);

    QCOMPARE(serverDirectory, settingsDir);
    QCOMPARE(readFile(settingsDir + QStringLiteral("Quorvin.ini")), kOlderContent);
    // With the copy already made and no APPDATA, iniPath still resolves to the same Quorvin.ini
    // the server's directory holds.
    QCOMPARE(iniPath({"Quorvin"}, home, QString()), settingsDir + QStringLiteral("Quorvin.ini"));
}

void TestIniPath::onlyAFileCanBeTheIni_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal"); // empty: the path is fine

    const QString folder = QStringLiteral("it is a folder");
    QTest::newRow("no option") << QStringList{"Quorvin"} << QString();
    QTest::newRow("a file not yet written") << QStringList{"Quorvin", "-i", "new.ini"} << QString();
    QTest::newRow("an existing file") << QStringList{"Quorvin", "-i", "@/file.ini"} << QString();
    QTest::newRow("a link to a file") << QStringList{"Quorvin", "-i", "@/link.ini"} << QString();
    // An empty name, "." and ".." name folders, so they get the folder refusal like a real
    // directory or a trailing separator.
    QTest::newRow("empty name") << QStringList{"Quorvin", "-i", ""} << folder;
    QTest::newRow("dot") << QStringList{"Quorvin", "-i", "."} << folder;
    QTest::newRow("dot dot") << QStringList{"Quorvin", "-i", ".."} << folder;
    QTest::newRow("a folder") << QStringList{"Quorvin", "-i", "@/folder"} << folder;
    QTest::newRow("a link to a folder") << QStringList{"Quorvin", "-i", "@/folderlink"} << folder;
    QTest::newRow("ending in a separator") << QStringList{"Quorvin", "-i", "@/new/"} << folder;
    QTest::newRow("a FIFO") << QStringList{"Quorvin", "-i", "@/fifo"}
                            << QStringLiteral("it is no regular file");
    const QString foreign = QStringLiteral("it is no application ini of this program");
    // An empty file is accepted, while text without this program's groups is refused as foreign.
    QTest::newRow("an empty file") << QStringList{"Quorvin", "-i", "@/empty.ini"} << QString();
    QTest::newRow("an ini with a group of an older version")
        << QStringList{"Quorvin", "-i", "@/older.ini"} << QString();
    QTest::newRow("the operator's notes") << QStringList{"Quorvin", "-i", "@/notes.txt"} << foreign;
    QTest::newRow("an ini of another program")
        << QStringList{"Quorvin", "-i", "@/other.ini"} << foreign;
    QTest::newRow("comments alone") << QStringList{"Quorvin", "-i", "@/comments.txt"} << foreign;
    QTest::newRow("another program's ini with General and Main groups")
        << QStringList{"Quorvin", "-i", "@/general.ini"} << foreign;
    QTest::newRow("an ini of this program's keys, a comment and a recent entry")
        << QStringList{"Quorvin", "-i", "@/recent.ini"} << QString();
    QTest::newRow("a song") << QStringList{"Quorvin", "-i", "@/song.mp3"} << foreign;
    QTest::newRow("a project") << QStringList{"Quorvin", "-i", "@/show.fm"}
                               << QStringLiteral("it is a project file, no application ini");
    // An absolute path with no "@", so it stays unchanged and names the device itself.
    QTest::newRow("a device") << QStringList{"Quorvin", "-i", "/dev/null"}
                              << QStringLiteral("it is no regular file");
}

void TestIniPath::onlyAFileCanBeTheIni()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    // Fixtures live in the temporary root, next to but outside home.
    const QString base = root->path();
    QVERIFY(writeFile(base + QStringLiteral("/file.ini"), kOlderContent));
    // On Unix QFile::link makes symbolic links, so the link rows test that a link is judged by
    // what it points to.
    QVERIFY(QFile::link(base + QStringLiteral("/file.ini"), base + QStringLiteral("/link.ini")));
    QVERIFY(QDir(base).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(base + QStringLiteral("/folder"), base + QStringLiteral("/folderlink")));
    // mkfifo returns 0 on success; the FIFO is owner read/write only.
    QCOMPARE(::mkfifo(qPrintable(base + QStringLiteral("/fifo")), 0600), 0);
    const QList<std::pair<QString, QString>> files{
        {QStringLiteral("empty.ini"), QString()},
        {QStringLiteral("older.ini"), QStringLiteral("[Board]\nlang=de\n\n[Window]\nx=1\n")},
        {QStringLiteral("notes.txt"), QStringLiteral("Sendeplan\nMontag: 95.8 MHz\n")},
        {QStringLiteral("other.ini"), QStringLiteral("[Editor]\nfont=Mono\n")},
        {QStringLiteral("comments.txt"),
         QStringLiteral("# shopping list\n# milk, bread\n; and coffee\n")},
        {QStringLiteral("general.ini"),
         QStringLiteral("[General]\nlang=en\n\n[Main]\nwidth=800\nplaylist=/music\n")},
        {QStringLiteral("recent.ini"),
         QStringLiteral("; hand-edited\n[Last]\nfile12=/p/show.fm\n")},
        {QStringLiteral("song.mp3"), QStringLiteral("ID3\x03\x00\x00\x00")},
        {QStringLiteral("show.fm"), QStringLiteral("[board]\nband=0\n[channel.1]\nfreq=95.8\n")}};
    for (const auto& [name, content] : files)
        QVERIFY(writeFile(base + QLatin1Char('/') + name, content));
    // "@/file.ini" becomes the root path + "/file.ini"; "new.ini" and "/dev/null" contain no "@"
    // and pass through unchanged.
    arguments.replaceInStrings(QStringLiteral("@"), base);

    // iniPathRefusal is expected to return an empty string for an acceptable path and otherwise
    // the reason text given in the data row.
    QCOMPARE(iniPathRefusal(iniPath(arguments, home, appData)), refusal);
    // Looked at, never written.
    for (const auto& [name, content] : files)
        QCOMPARE(readFile(base + QLatin1Char('/') + name), content);
}

// Builds main around a QCoreApplication, so the test needs no GUI.
QTEST_GUILESS_MAIN(TestIniPath)
#include "tst_inipath.moc"
