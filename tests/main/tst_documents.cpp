// The documents a newcomer reads first, against the tree they describe: the
// README's quick start is two commands in its first screen, both scripts
// exist, CI runs the tests the way the README tells a user to, and every
// file a document links to is there.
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

} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void quickStart();
    void ciRunsTheTests();
    void links_data();
    void links();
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

QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
