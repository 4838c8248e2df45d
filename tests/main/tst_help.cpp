// The help menu: the update check and its notice, the release notes
// viewer, the About box and the manual, each on a window whose folder
// beside the program is a temporary one; no query leaves the machine and
// nothing is handed to a real browser or viewer.
#include "WindowKit.h"

#include "main/ReleaseNotes.h"
#include "main/Startup.h"
#include "remote/ProductInfo.h"

#include <QDialog>
#include <QHostInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>

// Each slot with a _data partner runs once per row that partner adds, reading the row's columns
// through QFETCH; the other slots run once.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void updateAnswer_data();
    void updateAnswer();
    void updateNotice_data();
    void updateNotice();
    void lookupSwitch_data();
    void lookupSwitch();
    void updatePageWithoutBrowser();
    void releaseNotesPaging();
    void releaseOrder_data();
    void releaseOrder();
    void releaseNotesLanguage_data();
    void releaseNotesLanguage();
    void shippedReleaseNotes_data();
    void shippedReleaseNotes();
    void releaseNotesNameTheMenus_data();
    void releaseNotesNameTheMenus();
    void aboutBox();
    void manual_data();
    void manual();
    void manualNotOpened_data();
    void manualNotOpened();
    void builtManuals_data();
    void builtManuals();
};

namespace {

// Every expected release text is this prefix, then the dotted version, a colon and an empty line,
// then the body. For example, group 466 with text middle gives the prefix plus "4.66:\n\nmiddle".
const QString kHeading = QStringLiteral("Änderungen in Version ");

// A snapshot of the release notes dialog: the shown text, and whether the Bnext and Blast paging
// buttons are enabled.
struct Notes
{
    QString text;
    bool next = false;
    bool last = false;
};

// Searches all of the dialog's descendants by object name and gives null when no button has that
// name, so a caller that clicks the result needs the button to exist.
QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Dereferences each lookup without a check, so the dialog must contain the text edit named text
// and both paging buttons.
Notes notesOf(QDialog* dialog)
{
    return {dialog->findChild<QPlainTextEdit*>(QStringLiteral("text"))->toPlainText(),
            button(dialog, "Bnext")->isEnabled(), button(dialog, "Blast")->isEnabled()};
}

// On failure QVERIFY returns from this helper, not from the calling test. The test is still marked
// failed, but the caller carries on. The file closes when it leaves scope.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Opens the release notes from the help menu; action runs on the dialog.
void openNotes(WindowKit& kit, const std::function<void(QDialog*)>& action)
{
    // Set by the dialog callback, so a trigger that never brings up a modal dialog fails the
    // QVERIFY below instead of passing unnoticed.
    bool ran = false;
    ModalQuestions::setNextDialogAction([&](QDialog* dialog) {
        action(dialog);
        ran = true;
        return int(QDialog::Accepted);
    });
    kit.trigger(QStringLiteral("actRelease"));
    QVERIFY(ran);
}

// An invalid language stands for none stored.
void setLanguage(WindowKit& kit, const QVariant& lang)
{
    // QVariant() is invalid, so the key is removed. The rows that store nothing expect the English
    // notes and manual.
    if (lang.isValid())
        kit.ini->setValue(QStringLiteral("Board/lang"), lang);
    else
        kit.ini->remove(QStringLiteral("Board/lang"));
}

// Builds a resolver answer by hand, carrying the updater's own lookup name, so showHost can be
// given each case without a network query. An error string is set just for failing lookups.
QHostInfo hostInfo(const QStringList& addresses, QHostInfo::HostInfoError error)
{
    QHostInfo info;
    info.setHostName(Updater::lookupName());
    QList<QHostAddress> list;
    for (const QString& address : addresses)
        list.append(QHostAddress(address));
    info.setAddresses(list);
    info.setError(error);
    if (error != QHostInfo::NoError)
        info.setErrorString(QStringLiteral("Host not found"));
    return info;
}

} // namespace

void TestHelp::updateAnswer_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("notice");
    QTest::newRow("2.0.0.0 alone") << QStringList{"2.0.0.0"} << int(QHostInfo::NoError) << true;
    QTest::newRow("2.0.0.0 first, then another")
        << QStringList{"2.0.0.0", "10.1.2.3"} << int(QHostInfo::NoError) << true;
    QTest::newRow("2.0.0.0 second")
        << QStringList{"10.1.2.3", "2.0.0.0"} << int(QHostInfo::NoError) << false;
    QTest::newRow("another address") << QStringList{"2.0.0.1"} << int(QHostInfo::NoError) << false;
    QTest::newRow("2.0.0.0 as IPv6 mapped")
        << QStringList{"::ffff:2.0.0.0"} << int(QHostInfo::NoError) << false;
    QTest::newRow("no address") << QStringList{} << int(QHostInfo::NoError) << false;
    QTest::newRow("lookup error") << QStringList{} << int(QHostInfo::HostNotFound) << false;
}

// The window asks at start; the answer arrives later, as from the resolver.
void TestHelp::updateAnswer()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, error);
    QFETCH(bool, notice);
    WindowKit kit;
    QStringList names;
    // A QPointer turns null if the updater is destroyed, so the QVERIFY below also catches an
    // updater that is gone before its answer arrives.
    QPointer<Updater> checker;
    // Replaces the resolver call. It records each name asked and the asking updater but answers
    // nothing, so the reply is delivered by hand below.
    Updater::TestSeam::setLookup([&](const QString& name, Updater* asking) {
        names.append(name);
        checker = asking;
    });
    kit.open();
    // A one-element list proves that opening the window starts exactly one lookup.
    QCOMPARE(names, QStringList{QStringLiteral("v4-66.update.quorvin.invalid")});
    QVERIFY(names.constFirst().startsWith(QStringLiteral("v4-66.")));
    QVERIFY(checker);
    // No question has been asked before the answer arrives, so the notice waits for the resolver.
    QCOMPARE(ModalQuestions::asked(), QStringList());
    checker->showHost(hostInfo(addresses, QHostInfo::HostInfoError(error)));
    QCOMPARE(ModalQuestions::asked(),
             notice ? QStringList{FMManager::versionText()} : QStringList());
    // Handling the answer must not start a second lookup.
    QCOMPARE(names.size(), 1);
    QCOMPARE(kit.opened, QList<QUrl>());
}

void TestHelp::updateNotice_data()
{
    // Clicking okButton opens the product page once; rejecting the notice opens no URL.
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::newRow("button opens the product page")
        << true << QList<QUrl>{QUrl(QStringLiteral("https://quorvin.example/"))};
    QTest::newRow("closed opens nothing") << false << QList<QUrl>{};
}

// From the menu the notice shows without any newer release.
void TestHelp::updateNotice()
{
    QFETCH(bool, accept);
    QFETCH(QList<QUrl>, opened);
    WindowKit kit;
    kit.open();
    QString title;
    // Acts on the modal dialog in place of the user. It records the title, then clicks OK or
    // rejects, and hands back the dialog's own result.
    ModalQuestions::setNextDialogAction([&](QDialog* dialog) {
        title = dialog->windowTitle();
        if (accept)
            QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
        else
            dialog->reject();
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actUpdate"));
    QCOMPARE(title, FMManager::versionText());
    QCOMPARE(kit.opened, opened);
}

void TestHelp::lookupSwitch_data()
{
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("logged");
    // localhost comes from the hosts file: the system's resolver answers it
    // without asking a name server.
    QTest::newRow("system resolver") << false << QStringLiteral("upd: 127.0.0.1 localhost");
    QTest::newRow("switched off")
        << true << QStringLiteral("upd: look-up of localhost not sent (QUORVIN_LOCAL_LOOKUP)");
}

// The tests that start the program set QUORVIN_LOCAL_LOOKUP so that no
// query leaves the machine; without it the program asks the real resolver.
void TestHelp::lookupSwitch()
{
    QFETCH(bool, switched);
    QFETCH(QString, logged);
    // A capture-less lambda is needed to convert to the QtMessageHandler function pointer, so the
    // collected lines live in a static, not a captured local. It is cleared because both data rows
    // share it.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Keeps just the messages that begin with upd:, so other logging cannot disturb the
            // line counts checked below.
            if (text.startsWith(QLatin1String("upd:")))
                lines.append(text);
        });
    if (switched)
        qputenv("QUORVIN_LOCAL_LOOKUP", "1");
    // Clears any lookup seam, so lookUp follows the program's own path and the environment switch
    // is what gets tested.
    Updater::TestSeam::setLookup({});
    Updater checker;
    QSignalSpy newer(&checker, &Updater::hasUpdate);
    checker.lookUp(QStringLiteral("localhost"));
    // Waits up to 30 seconds for a line naming localhost. When the switch is on, it also waits for
    // the second, not-found line checked below.
    QTRY_VERIFY_WITH_TIMEOUT(!lines.filter(QStringLiteral("localhost")).isEmpty() &&
                                 (!switched || lines.size() == 2),
                             30000);
    // The variable and the handler are restored before any check, because a failing QVERIFY
    // returns at once and would leave them in place for later tests.
    qunsetenv("QUORVIN_LOCAL_LOOKUP");
    qInstallMessageHandler(previous);
    QVERIFY2(lines.constFirst().startsWith(logged), qPrintable(lines.join(QLatin1Char('\n'))));
    if (switched)
        QCOMPARE(lines.at(1), QStringLiteral("upd:  localhost Host not found"));
    // Neither the local answer for localhost nor the lookup that was never sent emits hasUpdate.
    QCOMPARE(newer.size(), 0);
}

// The notice's button names the address when no browser takes it.
void TestHelp::updatePageWithoutBrowser()
{
    WindowKit kit;
    // The handler records the URL, then returns false to report that nothing took it.
    UrlOpener::TestSeam::setHandler([&](const QUrl& url) {
        kit.opened.append(url);
        return false;
    });
    kit.open();
    ModalQuestions::setNextDialogAction([](QDialog* dialog) {
        QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actUpdate"));
    QCOMPARE(kit.opened, QList<QUrl>{QUrl(QStringLiteral("https://quorvin.example/"))});
    // Two questions follow: the notice titled with the version text, then one titled Updates whose
    // text holds the address.
    QCOMPARE(ModalQuestions::asked(),
             (QStringList{FMManager::versionText(), QStringLiteral("Updates")}));
    QVERIFY2(ModalQuestions::askedTexts().constLast().contains(
                 QLatin1String("https://quorvin.example/")),
             qPrintable(ModalQuestions::askedTexts().join(QLatin1Char('|'))));
}

void TestHelp::releaseNotesPaging()
{
    WindowKit kit;
    // The groups are written out of order, and 466 has surrounding spaces and an escaped newline.
    // The expectations show the dialog starts on the highest number, shows 466 as 4.66, turns \n
    // into a line break and trims the text.
    writeFile(kit.path(QStringLiteral("Quorvin_de.txt")),
              "[465]\ntext=\"middle\"\n[466]\ntext=\"  newest\\nsecond line  \"\n"
              "[464]\ntext=oldest, with a comma\n");
    kit.open();
    QList<Notes> seen;
    openNotes(kit, [&](QDialog* dialog) {
        seen.append(notesOf(dialog));
        // Each Blast click moves one release older. The third click, made at the oldest release,
        // changes nothing, and Bnext moves back one.
        QTest::mouseClick(button(dialog, "Blast"), Qt::LeftButton);
        seen.append(notesOf(dialog));
        QTest::mouseClick(button(dialog, "Blast"), Qt::LeftButton);
        seen.append(notesOf(dialog));
        QTest::mouseClick(button(dialog, "Blast"), Qt::LeftButton);
        seen.append(notesOf(dialog));
        QTest::mouseClick(button(dialog, "Bnext"), Qt::LeftButton);
        seen.append(notesOf(dialog));
    });
    QCOMPARE(seen.size(), 5);
    QCOMPARE(seen[0].text, kHeading + QStringLiteral("4.66:\n\nnewest\nsecond line"));
    // Newest release: Bnext off and Blast on. Middle release: both on. Oldest release: Blast off.
    QVERIFY(!seen[0].next && seen[0].last);
    QCOMPARE(seen[1].text, kHeading + QStringLiteral("4.65:\n\nmiddle"));
    QVERIFY(seen[1].next && seen[1].last);
    QCOMPARE(seen[2].text, kHeading + QStringLiteral("4.64:\n\noldest, with a comma"));
    QVERIFY(seen[2].next && !seen[2].last);
    QCOMPARE(seen[3].text, seen[2].text);
    QCOMPARE(seen[4].text, seen[1].text);
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Neuigkeiten")});
}

void TestHelp::releaseOrder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("releases");
    // Group names are compared as numbers, not text, so 1000 (shown as 10.00) sorts above 999 and
    // 466. Names that are not plain digits, such as 4.70 or 500b, are not releases. releases()
    // lists the rest in ascending order.
    QTest::newRow("10.00 is newer than 4.66")
        << QByteArray("[1000]\ntext=ten\n[466]\ntext=four\n") << QStringLiteral("10.00:\n\nten")
        << QStringList{"466", "1000"};
    QTest::newRow("9.99 is older than 10.00")
        << QByteArray("[1000]\ntext=ten\n[999]\ntext=nine\n") << QStringLiteral("10.00:\n\nten")
        << QStringList{"999", "1000"};
    QTest::newRow("groups that are no number are no releases")
        << QByteArray("[466]\ntext=four\n[notes]\ntext=x\n[4.70]\ntext=y\n[500b]\ntext=z\n")
        << QStringLiteral("4.66:\n\nfour") << QStringList{"466"};
    QTest::newRow("a release without text shows its heading")
        << QByteArray("[466]\nby=nobody\n[465]\ntext=old\n") << QStringLiteral("4.66:\n\n")
        << QStringList{"465", "466"};
    // With no numeric group the dialog shows an empty text.
    QTest::newRow("no release at all")
        << QByteArray("[notes]\ntext=x\n") << QString() << QStringList{};
}

void TestHelp::releaseOrder()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QFETCH(QStringList, releases);
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("Quorvin_en.txt")), file);
    // The program folder points at the temporary directory just while ReleaseNotes is built,
    // because the file is read then. It is reset at once so later tests see the default.
    ProgramFolder::TestSeam::setPath(dir.path());
    ReleaseNotes notes(nullptr, QStringLiteral("en"));
    ProgramFolder::TestSeam::setPath(QString());
    const QString text = notesOf(&notes).text;
    QCOMPARE(text, shown.isEmpty() ? QString() : kHeading + shown);
    QSettings read(dir.filePath(QStringLiteral("Quorvin_en.txt")), QSettings::IniFormat);
    // releases() is checked on its own with the same file's groups, apart from the dialog.
    QCOMPARE(ReleaseNotes::releases(read.childGroups()), releases);
}

void TestHelp::releaseNotesLanguage_data()
{
    QTest::addColumn<QVariant>("lang");
    QTest::addColumn<QString>("shown");
    // DE in upper case still finds the lower-case German file. fr has no file, so the text is
    // empty and both buttons are off.
    QTest::newRow("DE reads the German file") << QVariant("DE") << QStringLiteral("deutsch");
    QTest::newRow("en reads the English file") << QVariant("en") << QStringLiteral("english");
    QTest::newRow("none stored reads English") << QVariant() << QStringLiteral("english");
    QTest::newRow("a language without a file") << QVariant("fr") << QString();
}

void TestHelp::releaseNotesLanguage()
{
    QFETCH(QVariant, lang);
    QFETCH(QString, shown);
    WindowKit kit;
    writeFile(kit.path(QStringLiteral("Quorvin_de.txt")), "[466]\ntext=deutsch\n");
    writeFile(kit.path(QStringLiteral("Quorvin_en.txt")), "[466]\ntext=english\n");
    setLanguage(kit, lang);
    kit.open();
    Notes seen;
    openNotes(kit, [&](QDialog* dialog) { seen = notesOf(dialog); });
    QCOMPARE(seen.text, shown.isEmpty() ? QString() : kHeading + "4.66:\n\n" + shown);
    // With a single release, neither paging button is enabled.
    QVERIFY(!seen.next && !seen.last);
}

void TestHelp::shippedReleaseNotes_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("German") << QStringLiteral("de");
}

// The files the build copies beside the program open on this release.
void TestHelp::shippedReleaseNotes()
{
    QFETCH(QString, lang);
    // Reads the notes placed in PROGRAM_DIR, not a written test file.
    ProgramFolder::TestSeam::setPath(QStringLiteral(PROGRAM_DIR));
    ReleaseNotes notes(nullptr, lang);
    ProgramFolder::TestSeam::setPath(QString());
    // The heading uses the product version with its first character dropped.
    const QString heading =
        kHeading + QString::fromLatin1(ProductInfo::kVersion).mid(1) + QStringLiteral(":\n\n");
    const QString text = notesOf(&notes).text;
    QVERIFY2(text.startsWith(heading), qPrintable(text));
    // Requires more than 100 characters past the heading, so an empty or stub release text fails.
    QVERIFY(text.size() > heading.size() + 100);
    // The current release is the newest one, so Bnext is off.
    QVERIFY(!notesOf(&notes).next);
    QSettings shipped(
        QStringLiteral(TEST_SOURCE_ROOT "/resources/release/Quorvin_%1.txt").arg(lang),
        QSettings::IniFormat);
    QCOMPARE(shipped.status(), QSettings::NoError);
    // The copy in the source tree must also contain group 466, the group the menu check below
    // reads.
    QVERIFY(ReleaseNotes::releases(shipped.childGroups()).contains(QStringLiteral("466")));
}

void TestHelp::releaseNotesNameTheMenus_data()
{
    shippedReleaseNotes_data();
}

// Every entry of the menu bar's menus is named in the shipped notes as the
// window of that language says it, without its "...".
void TestHelp::releaseNotesNameTheMenus()
{
    QFETCH(QString, lang);
    WindowKit kit;
    kit.ini->setValue(QStringLiteral("Board/lang"), lang);
    // Installs the translator for the stored language on the running QApplication, so the menu
    // texts appear in that language. The guard removes and deletes it even when a check returns
    // early.
    QTranslator* translator = Startup::installLanguage(
        *kit.ini, *qobject_cast<QApplication*>(QCoreApplication::instance()));
    const auto removeTranslator = qScopeGuard([translator] {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    });
    FMManager* window = kit.open();
    QSettings shipped(
        QStringLiteral(TEST_SOURCE_ROOT "/resources/release/Quorvin_%1.txt").arg(lang),
        QSettings::IniFormat);
    const QString notes = shipped.value(QStringLiteral("466/text")).toString();

    QStringList missing;
    int named = 0;
    for (QAction* menu : window->menuBar()->actions()) {
        // Each action of the menu bar must own a menu, because menu() is dereferenced without a
        // check.
        for (QAction* entry : menu->menu()->actions()) {
            if (entry->isSeparator())
                continue;
            // Strips shortcut markers and then a trailing "...", so "&Open..." becomes "Open"
            // before it is searched for in the text of group 466.
            QString text = entry->text().remove(QLatin1Char('&'));
            text.remove(QRegularExpression(QStringLiteral("\\.\\.\\.$")));
            if (!notes.contains(text))
                missing.append(text);
            // Counts every non-separator entry, whether or not it was found.
            ++named;
        }
    }
    // A floor of 15 entries makes sure a menu bar that built nothing cannot pass with an empty
    // missing list.
    QVERIFY(named >= 15);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
}

void TestHelp::aboutBox()
{
    WindowKit kit;
    kit.open();
    QString title;
    QString address;
    ModalQuestions::setNextDialogAction([&](QDialog* dialog) {
        title = dialog->windowTitle();
        // The label named address must exist. Its rich text is checked for the project link and a
        // telephone line.
        address = dialog->findChild<QLabel*>(QStringLiteral("address"))->text();
        QTest::mouseClick(button(dialog, "okButton"), Qt::LeftButton);
        return dialog->result();
    });
    kit.trigger(QStringLiteral("actAbout"));
    QCOMPARE(title, FMManager::versionText());
    QVERIFY(address.contains(QStringLiteral("href=\"https://quorvin.example/\">Projektseite<")));
    QVERIFY(address.contains(QStringLiteral("Tel: ")));
    // Showing and closing the About box hands no URL to the opener.
    QCOMPARE(kit.opened, QList<QUrl>());
}

void TestHelp::manual_data()
{
    QTest::addColumn<QVariant>("lang");
    QTest::addColumn<QString>("file");
    // Letter case of the stored language is ignored, so De picks the German file, and nothing
    // stored picks English.
    QTest::newRow("en") << QVariant("en") << QStringLiteral("Quorvin_en.pdf");
    QTest::newRow("De") << QVariant("De") << QStringLiteral("Quorvin_de.pdf");
    QTest::newRow("none stored") << QVariant() << QStringLiteral("Quorvin_en.pdf");
}

// Started from another folder that holds a manual of its own: the one
// beside the program opens.
void TestHelp::manual()
{
    QFETCH(QVariant, lang);
    QFETCH(QString, file);
    WindowKit kit;
    QTemporaryDir elsewhere;
    for (const QString name : {"Quorvin_en.pdf", "Quorvin_de.pdf"}) {
        writeFile(kit.path(name), "%PDF-1.4\n");
        writeFile(elsewhere.filePath(name), "%PDF-1.4\n");
    }
    setLanguage(kit, lang);
    const QString previous = QDir::currentPath();
    // The working directory moves to a folder holding files of the same names. A lookup relative
    // to it would pass the wrong copy, while the expected URL is the one in the window's folder.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    kit.open();
    kit.trigger(QStringLiteral("actDocu"));
    // Restored before the comparisons, so a failed check does not leave later tests in the other
    // folder.
    QDir::setCurrent(previous);
    QCOMPARE(kit.opened, QList<QUrl>{QUrl::fromLocalFile(kit.path(file))});
    // Opening the manual asks no question.
    QCOMPARE(ModalQuestions::asked(), QStringList());
}

void TestHelp::manualNotOpened_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("viewer");
    // Both rows end in the same single question titled Dokumentation, with the manual's path in
    // native separators. The opener is called only when the file exists.
    QTest::newRow("no manual beside the program") << false << true;
    QTest::newRow("no viewer opens it") << true << false;
}

void TestHelp::manualNotOpened()
{
    QFETCH(bool, present);
    QFETCH(bool, viewer);
    WindowKit kit;
    const QString manual = kit.path(QStringLiteral("Quorvin_de.pdf"));
    if (present)
        writeFile(manual, "%PDF-1.4\n");
    // The handler records each URL and reports success according to the viewer column.
    UrlOpener::TestSeam::setHandler([&](const QUrl& url) {
        kit.opened.append(url);
        return viewer;
    });
    kit.open();
    kit.trigger(QStringLiteral("actDocu"));
    QCOMPARE(ModalQuestions::asked(), QStringList{QStringLiteral("Dokumentation")});
    QCOMPARE(ModalQuestions::askedTexts().size(), 1);
    QVERIFY2(ModalQuestions::askedTexts().constFirst().contains(QDir::toNativeSeparators(manual)),
             qPrintable(ModalQuestions::askedTexts().constFirst()));
    QCOMPARE(kit.opened.size(), present ? 1 : 0);
}

void TestHelp::builtManuals_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("English") << QStringLiteral("Quorvin_en.pdf");
    QTest::newRow("German") << QStringLiteral("Quorvin_de.pdf");
}

void TestHelp::builtManuals()
{
    QFETCH(QString, name);
    // Checks the manuals in PROGRAM_DIR for a PDF header, a trailing %%EOF marker and at least one
    // page.
    QFile pdf(QDir(QStringLiteral(PROGRAM_DIR)).filePath(name));
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
    const QByteArray content = pdf.readAll();
    QVERIFY(content.startsWith("%PDF-"));
    // Trimmed, because a line break may follow the %%EOF marker.
    QVERIFY(content.trimmed().endsWith("%%EOF"));
    // "/Type /Page" also matches inside "/Type /Pages", so those matches are subtracted. For
    // example, one Pages node and three pages count 4 − 1 = 3, and at least 1 must remain.
    QVERIFY(content.count("/Type /Page") - content.count("/Type /Pages") >= 1);
}

// QTEST_MAIN creates a QApplication when QtWidgets is used, which the qobject_cast in
// releaseNotesNameTheMenus depends on.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
