// The documents a newcomer reads first, against the tree they describe: the
// README's quick start is two commands in its first screen, both scripts
// exist, CI runs the tests the way the README tells a user to, and every
// file a document links to is there. The benchmark page gives each benchmark
// one table of figures and commands that name programs of the tree, and a
// command that talks to boards has them: its own emulator or one started
// before it in the same block. The pages stay short enough to be read.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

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
    const QRegularExpression target(QStringLiteral("add_executable\\(%1\\s")
                                        .arg(QRegularExpression::escape(name)));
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

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
