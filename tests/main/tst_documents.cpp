// The documents a newcomer reads first, against the tree they describe: the
// README's quick start is two commands in its first screen, both scripts
// exist, CI runs the tests the way the README tells a user to, and every
// file a document links to is there. The benchmark page gives each benchmark
// one table of figures and commands that name programs of the tree, and a
// command that talks to boards has them: its own emulator or one started
// before it in the same block. The pages stay short enough to be read. The
// README's steps to the emulated boards quote texts the window shows, its
// log section names the declared categories, and ./run.sh does what it says
// without a display.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// What a terminal or a repository page shows before the first scroll.
constexpr int kFirstScreenLines = 40;

QString sourceFile(const QString& path)
{
    return QStringLiteral(TEST_SOURCE_ROOT "/") + path;
}

QStringList linesOf(const QString& path)
{
    QFile file(sourceFile(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// A benchmark program's name as bench/FOLDER/CMakeLists.txt builds it.
bool isBenchTarget(const QString& folder, const QString& name)
{
    QFile file(sourceFile(QStringLiteral("bench/%1/CMakeLists.txt").arg(folder)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QRegularExpression target(
        QStringLiteral("add_executable\\(%1\\s").arg(QRegularExpression::escape(name)));
    return target.match(QString::fromUtf8(file.readAll())).hasMatch();
}

// What a command line names under bench/ that is not there: a built program
// (build-release/bench/FOLDER/NAME) that no add_executable of its folder makes,
// or a script that is not an executable file of the tree. Counts what it
// checked into named.
QStringList missingPrograms(const QString& command, int& named)
{
    static const QRegularExpression path(
        QStringLiteral("(?:^|[\\s(=])((?:build-release/)?bench/[\\w./-]+)"));
    QStringList missing;
    auto matches = path.globalMatch(command);
    while (matches.hasNext()) {
        const QString program = matches.next().captured(1);
        ++named;
        if (program.startsWith(QLatin1String("build-release/"))) {
            const QStringList parts = program.split(QLatin1Char('/'));
            if (parts.size() != 4 || !isBenchTarget(parts.at(2), parts.at(3)))
                missing.append(program);
        } else {
            const QFileInfo script(sourceFile(program));
            if (!script.isFile() || !script.isExecutable())
                missing.append(program);
        }
    }
    return missing;
}

// The boards a command line addresses (ADDRESS:PORT) and, for the board
// emulator, those it serves.
QStringList boardAddresses(const QString& command)
{
    static const QRegularExpression address(
        QStringLiteral("(?:^|\\s)(\\d{1,3}(?:\\.\\d{1,3}){3}:\\d+)(?=\\s|$)"));
    QStringList found;
    auto matches = address.globalMatch(command);
    while (matches.hasNext())
        found.append(matches.next().captured(1));
    return found;
}

bool startsEmulator(const QString& command)
{
    return command.contains(QLatin1String("bench/emulator/board_emulator"));
}

// A command that takes its boards by address needs an emulator serving each
// of them started earlier in its block; bench_engine also needs boards at
// all, by address or through -e, which starts its own.
QStringList commandsWithoutBoards(const QStringList& block)
{
    QStringList served;
    QStringList failing;
    for (const QString& line : block) {
        const QString command = line.section(QLatin1Char('#'), 0, 0).trimmed();
        const QStringList addresses = boardAddresses(command);
        if (startsEmulator(command)) {
            served += addresses;
            continue;
        }
        bool missing = false;
        for (const QString& board : addresses)
            missing = missing || !served.contains(board);
        static const QRegularExpression emulated(QStringLiteral("\\s-e\\s+\\d"));
        if (command.contains(QLatin1String("bench/engine/bench_engine")) && addresses.isEmpty() &&
            !emulated.match(command).hasMatch())
            missing = true;
        if (missing)
            failing.append(command);
    }
    return failing;
}

// The lines of a README section, from its heading to the next.
QStringList sectionOf(const QStringList& document, const QString& heading)
{
    const qsizetype start = document.indexOf(heading);
    if (start < 0)
        return {};
    qsizetype end = start + 1;
    while (end < document.size() && !document.at(end).startsWith(QLatin1String("## ")))
        ++end;
    return document.mid(start + 1, end - start - 1);
}

// The texts in double quotes of a piece of prose, a quote broken over lines
// joined with a blank.
QStringList quotedTexts(const QStringList& lines)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QStringList texts;
    auto matches = quoted.globalMatch(lines.join(QLatin1Char(' ')));
    while (matches.hasNext())
        texts.append(matches.next().captured(1).simplified());
    return texts;
}

// Every file below folder whose name ends in one of the suffixes.
QStringList filesBelow(const QString& folder, const QStringList& suffixes)
{
    QStringList files;
    QDirIterator it(sourceFile(folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        for (const QString& suffix : suffixes) {
            if (path.endsWith(suffix))
                files.append(path);
        }
    }
    return files;
}

QString textOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the window can show: the texts of the forms and of the English
// translation (both languages), and the literals the sources hand to tr()
// or show as they are; shortcut marks taken out.
QSet<QString> windowTexts()
{
    QSet<QString> texts;
    QStringList xmlFiles = filesBelow(QStringLiteral("source"), {QStringLiteral(".ui")});
    xmlFiles.append(sourceFile(QStringLiteral("resources/quorvin_en.ts")));
    for (const QString& path : std::as_const(xmlFiles)) {
        QXmlStreamReader xml(textOf(path));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == u"string" || name == u"source" || name == u"translation")
                texts.insert(xml.readElementText().remove(QLatin1Char('&')));
        }
    }
    static const QRegularExpression literal(
        QStringLiteral("(?:\\btr|QStringLiteral)\\(\"([^\"\\\\]*)\"\\)"));
    for (const QString& path : filesBelow(QStringLiteral("source"), {QStringLiteral(".cpp")})) {
        auto matches = literal.globalMatch(textOf(path));
        while (matches.hasNext())
            texts.insert(matches.next().captured(1).remove(QLatin1Char('&')));
    }
    return texts;
}

// The logging categories the program and the client declare.
QStringList declaredCategories()
{
    static const QRegularExpression declared(
        QStringLiteral("Q_LOGGING_CATEGORY\\(\\w+,\\s*\"([^\"]+)\"\\)"));
    QStringList categories;
    QStringList files = filesBelow(QStringLiteral("source"), {QStringLiteral(".cpp")});
    files += filesBelow(QStringLiteral("client"), {QStringLiteral(".cpp")});
    for (const QString& path : std::as_const(files)) {
        auto matches = declared.globalMatch(textOf(path));
        while (matches.hasNext())
            categories.append(matches.next().captured(1));
    }
    categories.sort();
    return categories;
}

} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void quickStart();
    void ciRunsTheTests();
    void links_data();
    void links();
    void benchmarkSections_data();
    void benchmarkSections();
    void benchmarkCommandsHaveTheirBoards();
    void documentSizes_data();
    void documentSizes();
    void boardStepsNameTextsOfTheWindow();
    void logCategoriesAreTheDeclaredOnes();
    void runScriptWantsADisplay_data();
    void runScriptWantsADisplay();
};

// The commands of the quick start are the indented lines of its section,
// each up to its comment.
void TestDocuments::quickStart()
{
    const QStringList readme = linesOf(QStringLiteral("README.md"));
    const qsizetype heading = readme.indexOf(QStringLiteral("## Quick start"));
    QVERIFY2(heading >= 0, "no quick start");
    QStringList commands;
    qsizetype end = heading + 1;
    for (; end < readme.size() && !readme.at(end).startsWith(QLatin1String("#")); ++end) {
        const QString& line = readme.at(end);
        if (line.startsWith(QLatin1String("    ")))
            commands.append(line.section(QLatin1Char('#'), 0, 0).trimmed());
    }
    QVERIFY2(end <= kFirstScreenLines, qPrintable(QStringLiteral("ends at line %1").arg(end)));
    QCOMPARE(commands, (QStringList{QStringLiteral("./run.sh"), QStringLiteral("./test.sh")}));
    for (const QString& command : std::as_const(commands)) {
        const QFileInfo script(sourceFile(command.mid(2)));
        QVERIFY2(script.isFile() && script.isExecutable(), qPrintable(command));
    }
}

void TestDocuments::ciRunsTheTests()
{
    const QStringList ci = linesOf(QStringLiteral(".ci/run"));
    QVERIFY(!ci.isEmpty());
    QVERIFY(ci.contains(QStringLiteral("./test.sh")));
}

void TestDocuments::links_data()
{
    QTest::addColumn<QString>("document");
    for (const char* document : {"README.md", "docs/architecture.md", "bench/README.md"})
        QTest::newRow(document) << QString::fromLatin1(document);
}

// Markdown links and pictures with a relative target name a file of the tree.
void TestDocuments::links()
{
    QFETCH(QString, document);
    const QStringList lines = linesOf(document);
    QVERIFY2(!lines.isEmpty(), qPrintable(document));
    const QDir folder = QFileInfo(sourceFile(document)).dir();
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s#]+)[^)]*\\)"));
    QStringList missing;
    int checked = 0;
    for (const QString& line : lines) {
        auto matches = link.globalMatch(line);
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            if (target.contains(QLatin1String("://")))
                continue;
            ++checked;
            if (!QFileInfo::exists(folder.filePath(target)))
                missing.append(target);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    if (document == QLatin1String("README.md"))
        QVERIFY(checked >= 3);
}

void TestDocuments::benchmarkSections_data()
{
    QTest::addColumn<QStringList>("section");
    QTest::addColumn<int>("tables");
    const QStringList lines = linesOf(QStringLiteral("bench/README.md"));
    QVERIFY(!lines.isEmpty());
    // The text above the first section introduces the page and its tools.
    QString heading = QStringLiteral("introduction");
    QStringList section;
    int sections = 0;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("## "))) {
            QTest::newRow(qPrintable(heading)) << section << (sections ? 1 : 0);
            heading = line.mid(3);
            section.clear();
            ++sections;
            continue;
        }
        section.append(line);
    }
    QTest::newRow(qPrintable(heading)) << section << (sections ? 1 : 0);
    QVERIFY(sections >= 10);
}

// A table is a run of lines that begin with "|"; a command is an indented
// line. Each benchmark has one table of its latest figures, says on what
// machine and at what load they were measured, and has at least one command
// that names a program of the tree.
void TestDocuments::benchmarkSections()
{
    QFETCH(QStringList, section);
    QFETCH(int, tables);
    int found = 0;
    bool inTable = false;
    int named = 0;
    QStringList missing;
    for (const QString& line : std::as_const(section)) {
        const bool row = line.startsWith(QLatin1Char('|'));
        if (row && !inTable)
            ++found;
        inTable = row;
        if (line.startsWith(QLatin1String("    ")))
            missing += missingPrograms(line.trimmed(), named);
    }
    QCOMPARE(found, tables);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    if (tables) {
        QVERIFY2(named > 0, "no command names a benchmark program");
        const QString text = section.join(QLatin1Char(' '));
        QVERIFY2(text.contains(QLatin1String(" cores")) &&
                     text.contains(QLatin1String("load average")),
                 "the conditions of the run are not named");
    }
}

// Command blocks are runs of indented lines; a blank line ends one.
void TestDocuments::benchmarkCommandsHaveTheirBoards()
{
    const QStringList lines = linesOf(QStringLiteral("bench/README.md"));
    QVERIFY(!lines.isEmpty());
    QStringList block;
    QStringList failing;
    int blocks = 0;
    for (const QString& line : lines + QStringList{QString()}) {
        if (line.startsWith(QLatin1String("    "))) {
            block.append(line);
            continue;
        }
        if (!block.isEmpty()) {
            ++blocks;
            failing += commandsWithoutBoards(block);
            block.clear();
        }
    }
    QVERIFY(blocks >= 10);
    QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
}

// A page that grows past this becomes a diary nobody reads to the end; the
// history of figures and findings is the git log.
void TestDocuments::documentSizes_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("benchmarks") << QStringLiteral("bench/README.md") << qint64(20000);
    QTest::newRow("architecture") << QStringLiteral("docs/architecture.md") << qint64(12000);
}

void TestDocuments::documentSizes()
{
    QFETCH(QString, document);
    QFETCH(qint64, limit);
    const QFileInfo file(sourceFile(document));
    QVERIFY(file.isFile());
    QVERIFY2(file.size() <= limit, qPrintable(QStringLiteral("%1 bytes").arg(file.size())));
}

// The steps that connect the window to emulated boards quote the window's
// texts, in English and in German: each is one the window shows.
void TestDocuments::boardStepsNameTextsOfTheWindow()
{
    const QStringList steps =
        sectionOf(linesOf(QStringLiteral("README.md")), QStringLiteral("## Boards to play with"));
    const QStringList quoted = quotedTexts(steps);
    QVERIFY2(quoted.size() >= 10, qPrintable(quoted.join(QStringLiteral(" | "))));
    const QSet<QString> shown = windowTexts();
    QStringList unknown;
    for (const QString& text : quoted) {
        if (!shown.contains(text))
            unknown.append(text);
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(" | "))));
}

// The log section names each category the sources declare, and no other.
void TestDocuments::logCategoriesAreTheDeclaredOnes()
{
    const QString section =
        sectionOf(linesOf(QStringLiteral("README.md")), QStringLiteral("## Log lines"))
            .join(QLatin1Char(' '));
    static const QRegularExpression named(QStringLiteral("`((?:quorvin\\.)?[a-z]+)`"));
    QStringList categories;
    auto matches = named.globalMatch(section);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1);
        if (name.startsWith(QLatin1String("quorvin.")) || name == QLatin1String("kandorel"))
            categories.append(name);
    }
    categories.sort();
    categories.removeDuplicates();
    QCOMPARE(categories, declaredCategories());
}

void TestDocuments::runScriptWantsADisplay_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("no display") << QString() << false;
    QTest::newRow("X") << QStringLiteral("DISPLAY=:0") << true;
    QTest::newRow("Wayland") << QStringLiteral("WAYLAND_DISPLAY=wayland-0") << true;
    QTest::newRow("offscreen") << QStringLiteral("QT_QPA_PLATFORM=offscreen") << true;
}

// As the quick start says: without a display ./run.sh stops before it
// installs or builds anything, and tells how to run without a window. It
// runs from a copy beside a package step that only reports it was reached.
void TestDocuments::runScriptWantsADisplay()
{
    QFETCH(QString, variable);
    QFETCH(bool, goesOn);
    constexpr int kReachedPackages = 3;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(
        QFile::copy(sourceFile(QStringLiteral("run.sh")), dir.filePath(QStringLiteral("run.sh"))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tools")));
    QFile packages(dir.filePath(QStringLiteral("tools/ensure-packages.sh")));
    QVERIFY(packages.open(QIODevice::WriteOnly));
    packages.write(
        QStringLiteral("ensure_packages() { exit %1; }\n").arg(kReachedPackages).toUtf8());
    packages.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!variable.isEmpty())
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"), {dir.filePath(QStringLiteral("run.sh"))});
    QVERIFY(script.waitForFinished(60000));
    const QString told = QString::fromUtf8(script.readAllStandardError());
    if (goesOn) {
        QCOMPARE(script.exitCode(), kReachedPackages);
        return;
    }
    QCOMPARE(script.exitCode(), 1);
    QVERIFY2(told.contains(QLatin1String("QT_QPA_PLATFORM=offscreen ./run.sh")), qPrintable(told));
}

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
