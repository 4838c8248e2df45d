// The manual, German and English, against the program it describes: the
// menu entries it names in italics are the window's, every Ctrl shortcut it
// names does what it says, it names the page keys, its command list is the
// control server's, and its example exchanges are the server's replies.
#include "WindowKit.h"

#include "LineClient.h"
#include "main/Startup.h"
#include "remote/FMServer.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTranslator>

namespace {

// Index of the audio page in the window's "stackedWidget"; every page key is pressed from there
// and must move the window elsewhere.
constexpr int kAudioPage = 1;

// Reads the manual for a language code from the source tree; a missing file ends the whole run
// through qFatal rather than failing one row.
QString manualText(const QString& lang)
{
    QFile file(QStringLiteral(TEST_SOURCE_ROOT "/resources/manual/Quorvin_%1.md").arg(lang));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no manual %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Collects the chosen capture group of every non-overlapping match, in text order; group 0 gives
// the whole match.
QStringList captures(const QString& text, const QString& pattern, int group = 1)
{
    QStringList found;
    auto matches = QRegularExpression(pattern).globalMatch(text);
    while (matches.hasNext())
        found.append(matches.next().captured(group));
    return found;
}

// "Strg+Bild ab" and "Ctrl+Page Down" as the key sequence they stand for.
QKeySequence keysOf(QString written)
{
    // Local and English key names are mapped to the names PortableText parsing knows, e.g.
    // "Strg+Bild ab" becomes "Ctrl+PgDown"; "Bild ab" and "Bild auf" differ before either ends, so
    // neither replacement touches the other.
    const std::pair<const char*, const char*> names[] = {
        {"Strg", "Ctrl"},       {"Bild ab", "PgDown"},   {"Bild auf", "PgUp"}, {"Pos1", "Home"},
        {"Page Down", "PgDown"}, {"Page Up", "PgUp"}};
    for (const auto& [local, portable] : names)
        written.replace(QLatin1String(local), QLatin1String(portable));
    // PortableText reads the English names whatever the system locale is.
    return QKeySequence::fromString(written, QKeySequence::PortableText);
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuEntries_data();
    void menuEntries();
    void shortcuts_data();
    void shortcuts();
    void serverCommands_data();
    void serverCommands();

private:
    void languages();
    FMManager* openWindow(WindowKit& kit);

    // Translator installed for the current row, held here until cleanup removes and deletes it.
    QTranslator* translator = nullptr;
};

void TestManual::init()
{
    // Reset for each row, so cleanup never deletes the previous row's translator again when a row
    // fails before openWindow sets it.
    translator = nullptr;
}

void TestManual::cleanup()
{
    if (translator) {
        // Removed before deletion, so the application keeps no pointer to the freed translator and
        // the next row's language is not mixed with this one.
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestManual::languages()
{
    // Shared data: one row per manual language, named by the code the ini's Board/lang takes.
    QTest::addColumn<QString>("lang");
    QTest::newRow("German") << "de";
    QTest::newRow("English") << "en";
}

FMManager* TestManual::openWindow(WindowKit& kit)
{
    // Reads the "lang" column of the running row, so only data-driven tests with that column may
    // call this.
    QFETCH(QString, lang);
    // The language goes into the kit's ini before the translator is installed from it and before
    // the window opens, so menu texts come up translated.
    kit.ini->setValue(QStringLiteral("Board/lang"), lang);
    translator =
        Startup::installLanguage(*kit.ini, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    return kit.open();
}

void TestManual::menuEntries_data()
{
    languages();
}

void TestManual::menuEntries()
{
    QFETCH(QString, lang);
    WindowKit kit;
    FMManager* window = openWindow(kit);
    QStringList entries;
    // Every action of the window, with '&' mnemonic markers removed so they compare with the
    // manual's plain words.
    for (QAction* action : window->findChildren<QAction*>())
        entries.append(action->text().remove(QLatin1Char('&')));

    const QStringList named =
        captures(manualText(lang), QStringLiteral("(?<![*\\w])\\*([^*\\n]+)\\*(?![*\\w])"));
    // A floor on the count keeps the test from passing when a markup change leaves the pattern
    // matching nothing.
    QVERIFY(named.size() >= 10);
    // Unknown entries are gathered so that one failure lists all of them, joined by " | ".
    QStringList unknown;
    for (const QString& entry : named) {
        if (!entries.contains(entry))
            unknown.append(entry);
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(" | "))));
}

void TestManual::shortcuts_data()
{
    languages();
}

// A shortcut is a menu entry's, or one of the window's page keys, which
// leave the second page.
void TestManual::shortcuts()
{
    QFETCH(QString, lang);
    WindowKit kit;
    FMManager* window = openWindow(kit);
    QList<QKeySequence> menuKeys;
    for (QAction* action : window->findChildren<QAction*>())
        menuKeys.append(action->shortcuts());
    auto* pages = kit.find<QStackedWidget>(QStringLiteral("stackedWidget"));

    const QString manual = manualText(lang);
    const QStringList written = captures(
        manual, QStringLiteral("\\b(?:Ctrl|Strg)\\+(?:Page Down|Page Up|Bild ab|Bild auf|Pos1|Home|"
                               "[A-Z0-9])(?![\\w])"),
        0);
    QVERIFY(written.size() >= 10);
    QList<QKeySequence> pageKeys;
    for (const QString& text : written) {
        const QKeySequence keys = keysOf(text);
        // Each written shortcut must parse into exactly one key combination.
        QVERIFY2(keys.count() == 1, qPrintable(text));
        if (menuKeys.contains(keys))
            continue;
        // Each page key is tried from the audio page, reached through the window's own slot, so an
        // earlier key's page change does not decide the next check.
        QMetaObject::invokeMethod(window, "onAudio");
        QCOMPARE(pages->currentIndex(), kAudioPage);
        const QKeyCombination combination = keys[0];
        // The combination is split back into key and modifiers, since keyClick takes them
        // separately.
        QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
        QVERIFY2(pages->currentIndex() != kAudioPage, qPrintable(text + " does nothing"));
        pageKeys.append(keys);
    }
    // The manual must name all three page keys, in either language's spelling.
    for (const char* key : {"Ctrl+PgDown", "Ctrl+PgUp", "Ctrl+Home"})
        QVERIFY2(pageKeys.contains(QKeySequence::fromString(QLatin1String(key))),
                 qPrintable(QStringLiteral("the manual does not name ") + QLatin1String(key)));
}

void TestManual::serverCommands_data()
{
    languages();
}

// The exchanges run in the order the manual gives them, on the window's
// working copy.
void TestManual::serverCommands()
{
    QFETCH(QString, lang);
    WindowKit kit;
    FMManager* window = openWindow(kit);
    // The server starts listening asynchronously, so the test polls for up to the kit's wait time.
    QTRY_VERIFY_WITH_TIMEOUT(window->server()->isListening(), WindowKit::kWaitMs);
    LineClient client;
    QVERIFY(client.connectTo(window->server()->listeningPort()));
    // Drops everything up to the server's info line, so later reads see only replies.
    client.takeUntil(FMServer::infoLine());

    const QString manual = manualText(lang);
    // The answer to an unknown command, as the manual quotes it.
    const QStringList lists =
        captures(manual, QStringLiteral("`(commands: (?:[A-Z]{2,} )+[A-Z]{2,})`"));
    QCOMPARE(lists.size(), 1);
    client.send("NOSUCHCOMMAND\r\n");
    QCOMPARE(client.takeStartingWith(QStringLiteral("commands: ")), lists.constFirst());

    auto exchanges = QRegularExpression(QStringLiteral("`([^`]+)` → `([^`]+)`")).globalMatch(manual);
    int checked = 0;
    while (exchanges.hasNext()) {
        const auto exchange = exchanges.next();
        // VER follows each command so that the info line it answers with marks the end of that
        // command's replies; takeUntil then returns them all, however many there are.
        client.send(exchange.captured(1).toUtf8() + "\r\nVER\r\n");
        const QStringList replies = client.takeUntil(FMServer::infoLine());
        // The quoted reply must be one of the returned lines, not necessarily the first.
        QVERIFY2(replies.contains(exchange.captured(2)),
                 qPrintable(exchange.captured(1) + QStringLiteral(" answers ") +
                            replies.join(QStringLiteral(" | "))));
        ++checked;
    }
    // At least two exchanges must be found, so an altered arrow or quoting in the manual cannot
    // leave the loop empty.
    QVERIFY(checked >= 2);
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
