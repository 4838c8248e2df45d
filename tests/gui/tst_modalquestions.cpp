// The one seam for modal questions: answers queued ahead are taken in
// order by their kind of question; unattended, the rest are dismissed.
#include "gui/ModalQuestions.h"
#include "gui/UiGerman.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The polling interval in milliseconds.
constexpr int kPollMs = 10;

// Once a question is on screen: closes it as a shutdown does, or only
// rejects its dialog as any other close would.
void whenAsked(QObject* context, bool shutdown)
{
    // ask and exec run the question's own event loop and return only once it ends, so this timer,
    // parented to the test, fires inside that loop and looks for the question. It stops and
    // deletes itself at the first hit, so it acts once.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, shutdown] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown)
            return;
        poll->stop();
        poll->deleteLater();
        // A modal widget that is not a QDialog is left open; message boxes and file dialogs are
        // QDialogs and get rejected.
        if (shutdown)
            ModalQuestions::dismissAll();
        else if (auto* dialog = qobject_cast<QDialog*>(shown))
            dialog->reject();
    });
    poll->start(kPollMs);
}

} // namespace

class TestModalQuestions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersInOrderByKind();
    void dialogActionClicksInside();
    void answersGivenInsideCountAsOpen();
    void answerGivenLaterWhileTheQuestionIsOpen();
    void unattendedDismisses();
    void severalFileNames();
    void openQuestionClosedAsDismissed_data();
    void openQuestionClosedAsDismissed();
    void fileDialogShowsItsColumns_data();
    void fileDialogShowsItsColumns();
    void fileDetailsInWindowLanguage_data();
    void fileDetailsInWindowLanguage();
};

// English, as the program sets it for its numbers, whatever this machine's.
void TestModalQuestions::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyScript, QLocale::AnyTerritory));
}

void TestModalQuestions::init()
{
    // Every test starts unattended with empty queues and counts, so an unqueued question returns
    // its dismissed answer at once instead of waiting for a user.
    ModalQuestions::setUnattended(true);
    ModalQuestions::clear();
}

void TestModalQuestions::cleanup()
{
    // Restores the language that fileDetailsInWindowLanguage changes, so later tests see the
    // default.
    uiGerman = true;
}

// The answer comes from a function that runs where the box would wait: the
// question is open meanwhile, and a shutdown during it dismisses it.
void TestModalQuestions::answerGivenLaterWhileTheQuestionIsOpen()
{
    // Starts at -1, so the compare below also proves that the queued function ran.
    int openWhileAnswering = -1;
    ModalQuestions::setNextAnswerLater([&] {
        openWhileAnswering = ModalQuestions::openQuestions();
        return QMessageBox::Save;
    });
    // This function dismisses everything while the second question is open; its own Save is then
    // overridden, and the second ask returns Cancel.
    ModalQuestions::setNextAnswerLater([] {
        ModalQuestions::dismissAll();
        return QMessageBox::Save;
    });
    const auto buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Warning, QStringLiteral("first"), QString(),
                                 buttons),
             QMessageBox::Save);
    QCOMPARE(openWhileAnswering, 1);
    QCOMPARE(ModalQuestions::openQuestions(), 0);
    QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Warning, QStringLiteral("second"), QString(),
                                 buttons),
             QMessageBox::Cancel);
    // Both questions are recorded, the dismissed one too.
    QCOMPARE(ModalQuestions::asked(),
             (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TestModalQuestions::answersInOrderByKind()
{
    // A file name is queued ahead of both message answers, yet "one" still gets Discard: each kind
    // of question takes from its own queue, in order.
    ModalQuestions::setNextFileName(QStringLiteral("/tmp/a.fm"));
    ModalQuestions::setNextAnswer(QMessageBox::Discard);
    ModalQuestions::setNextAnswer(QMessageBox::Save);
    QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Warning, QStringLiteral("one"), QString(),
                                 QMessageBox::Save | QMessageBox::Discard),
             QMessageBox::Discard);
    QCOMPARE(ModalQuestions::openFileName(nullptr, QStringLiteral("two"), QString(), QString()),
             QStringLiteral("/tmp/a.fm"));
    QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Warning, QStringLiteral("three"), QString(),
                                 QMessageBox::Save | QMessageBox::Discard),
             QMessageBox::Save);
    QCOMPARE(ModalQuestions::asked(),
             (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    QCOMPARE(ModalQuestions::unanswered(), 0);
}

void TestModalQuestions::dialogActionClicksInside()
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("choose"));
    auto* button = new QPushButton(&dialog);
    button->setObjectName(QStringLiteral("Bok"));
    connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The action receives the shown dialog, clicks its "Bok" button, which accepts it, and returns
    // the resulting code; the result queued afterwards serves the second exec.
    ModalQuestions::setNextDialogAction([](QDialog* shown) {
        shown->findChild<QPushButton*>(QStringLiteral("Bok"))->click();
        return shown->result();
    });
    QCOMPARE(ModalQuestions::exec(&dialog), int(QDialog::Accepted));
    ModalQuestions::setNextDialogResult(QDialog::Rejected);
    QCOMPARE(ModalQuestions::exec(&dialog), int(QDialog::Rejected));
    // For a dialog, the window title is what asked() records.
    QCOMPARE(ModalQuestions::asked(),
             (QStringList{QStringLiteral("choose"), QStringLiteral("choose")}));
}

// A dialog answered by an action and a file question answered later are
// open while they are answered, as their dialogs would be; a shutdown
// meanwhile leaves the file question without a file.
void TestModalQuestions::answersGivenInsideCountAsOpen()
{
    QDialog dialog;
    int openInDialog = -1;
    ModalQuestions::setNextDialogAction([&](QDialog*) {
        openInDialog = ModalQuestions::openQuestions();
        return int(QDialog::Accepted);
    });
    QCOMPARE(ModalQuestions::exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(openInDialog, 1);

    int openInChooser = -1;
    // As with ask, the first function sees its chooser counted as open, and the second dismisses
    // everything, so openFileName returns no file even though the function returned one.
    ModalQuestions::setNextFileNamesLater([&] {
        openInChooser = ModalQuestions::openQuestions();
        return QStringList{QStringLiteral("/tmp/a.wav")};
    });
    ModalQuestions::setNextFileNamesLater([] {
        ModalQuestions::dismissAll();
        return QStringList{QStringLiteral("/tmp/b.wav")};
    });
    QCOMPARE(ModalQuestions::openFileNames(nullptr, QStringLiteral("files"), QString(), QString()),
             QStringList{QStringLiteral("/tmp/a.wav")});
    QCOMPARE(openInChooser, 1);
    QCOMPARE(ModalQuestions::openFileName(nullptr, QStringLiteral("file"), QString(), QString()),
             QString());
    QCOMPARE(ModalQuestions::openQuestions(), 0);
}

void TestModalQuestions::unattendedDismisses()
{
    // Unattended, the question with Save, Discard and Cancel returns Cancel, the one with only Ok
    // returns Ok, the file question returns an empty name and the dialog is rejected; all four
    // count as unanswered.
    QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Warning, QStringLiteral("q"), QString(),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel),
             QMessageBox::Cancel);
    QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Information, QStringLiteral("q"), QString(),
                                 QMessageBox::Ok),
             QMessageBox::Ok);
    QCOMPARE(ModalQuestions::saveFileName(nullptr, QStringLiteral("f"), QString(), QString()),
             QString());
    QDialog dialog;
    QCOMPARE(ModalQuestions::exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(ModalQuestions::unanswered(), 4);
}

void TestModalQuestions::severalFileNames()
{
    const QStringList two{QStringLiteral("/tmp/a.flac"), QStringLiteral("/tmp/b.ogg")};
    // Both entries go into the same file-name queue: the first openFileNames gets the list of two,
    // the second gets the single name as a list of one, and the third finds the queue empty,
    // returns an empty list and is the one unanswered question.
    ModalQuestions::setNextFileNames(two);
    ModalQuestions::setNextFileName(QStringLiteral("/tmp/c.wav"));
    QCOMPARE(ModalQuestions::openFileNames(nullptr, QStringLiteral("one"), QString(), QString()),
             two);
    QCOMPARE(ModalQuestions::openFileNames(nullptr, QStringLiteral("two"), QString(), QString()),
             QStringList{QStringLiteral("/tmp/c.wav")});
    QCOMPARE(ModalQuestions::openFileNames(nullptr, QStringLiteral("three"), QString(), QString()),
             QStringList());
    QCOMPARE(ModalQuestions::unanswered(), 1);
    QCOMPARE(ModalQuestions::asked(),
             (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

void TestModalQuestions::openQuestionClosedAsDismissed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<QString>("answer");
    // Each of the four kinds of question is closed once by a shutdown and once by a plain reject,
    // eight rows in all.
    for (const bool shutdown : {true, false}) {
        const char* how = shutdown ? "shut down" : "rejected";
        QTest::addRow("save question %s", how) << "save" << shutdown << "Cancel";
        QTest::addRow("OK box %s", how) << "ok" << shutdown << "Ok";
        QTest::addRow("file dialog %s", how) << "file" << shutdown << "";
        QTest::addRow("dialog %s", how) << "dialog" << shutdown << "Rejected";
    }
}

// However the open question ends without the user's choice, the caller gets
// the answer of a dismissed question, never one that lets it go on.
void TestModalQuestions::openQuestionClosedAsDismissed()
{
    QFETCH(QString, kind);
    QFETCH(bool, shutdown);
    QFETCH(QString, answer);
    // Attended, the question is really shown, so only the timer started next can end it.
    ModalQuestions::setUnattended(false);
    whenAsked(this, shutdown);
    QString got;
    if (kind == QLatin1String("save") || kind == QLatin1String("ok")) {
        const auto buttons = kind == QLatin1String("ok")
                                 ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                 : QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
        const auto button = ModalQuestions::ask(nullptr, QMessageBox::Warning,
                                                QStringLiteral("question"), QString(), buttons);
        // Any other button is written out in hexadecimal so that a failure shows which one came
        // back.
        got = button == QMessageBox::Cancel ? QStringLiteral("Cancel")
              : button == QMessageBox::Ok   ? QStringLiteral("Ok")
                                            : QString::number(int(button), 16);
    } else if (kind == QLatin1String("file")) {
        got = ModalQuestions::saveFileName(nullptr, QStringLiteral("file"), QString(), QString());
    } else {
        QDialog dialog;
        got = ModalQuestions::exec(&dialog) == QDialog::Rejected ? QStringLiteral("Rejected")
                                                                 : QStringLiteral("Accepted");
    }
    QCOMPARE(got, answer);
    QCOMPARE(ModalQuestions::openQuestions(), 0);
    // After a shutdown no question is shown any more.
    if (shutdown) {
        // No timer runs for this question, so it returns Cancel without being shown; otherwise the
        // test would wait here.
        QCOMPARE(ModalQuestions::ask(nullptr, QMessageBox::Warning, QStringLiteral("later"),
                                     QString(), QMessageBox::Save | QMessageBox::Cancel),
                 QMessageBox::Cancel);
        QCOMPARE(ModalQuestions::unanswered(), 1);
    }
}

void TestModalQuestions::fileDialogShowsItsColumns_data()
{
    QTest::addColumn<QString>("translation");
    QTest::newRow("German") << "qtbase_de";
    QTest::newRow("English") << QString();
}

// A file dialog as the program shows it: every column of its detail view is
// as wide as its heading, all of them side by side, and a project's name
// fits its column.
void TestModalQuestions::fileDialogShowsItsColumns()
{
    QFETCH(QString, translation);
    QTranslator translator;
    // The English row installs no translator; the German row is skipped where Qt's German
    // catalogue is not installed.
    if (!translation.isEmpty()) {
        if (!translator.load(translation, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QSKIP("no Qt translation here");
        QCoreApplication::installTranslator(&translator);
    }
    QTemporaryDir dir;
    // A long name with a non-ASCII letter, written as an empty file only so that the directory
    // shows one row.
    const QString name = QStringLiteral("Sendeplan Frühjahr 2027 mit Verkehrsfunk.fm");
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("Projekt laden"), dir.path(),
                       QStringLiteral("FM (*.fm)"));
    ModalQuestions::shapeFileDialog(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view && view->isVisible());
    // The file system model fills the view asynchronously; wait up to 30 seconds for the single
    // row before measuring.
    QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) == 1, 30000);
    // Lets the view handle what arrived with the row before the column widths are read.
    QCoreApplication::processEvents();
    QHeaderView* header = view->header();
    QStringList cut;
    // Hidden columns are skipped; every visible column narrower than its size hint is collected,
    // so one failure lists every cut column at once.
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString heading = view->model()->headerData(column, Qt::Horizontal).toString();
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            cut.append(QStringLiteral("column \"%1\" is %2 of %3 pixels")
                           .arg(heading)
                           .arg(header->sectionSize(column))
                           .arg(header->sectionSizeHint(column)));
    }
    // A header longer than the viewport means the columns do not all fit side by side.
    if (header->length() > view->viewport()->width())
        cut.append(QStringLiteral("the columns take %1 of %2 pixels")
                       .arg(header->length())
                       .arg(view->viewport()->width()));
    // The name column needs room for the name's text, its icon and the tree's indentation.
    const int nameWidth = view->fontMetrics().horizontalAdvance(name) +
                          view->iconSize().width() + view->indentation();
    if (header->sectionSize(0) < nameWidth)
        cut.append(QStringLiteral("the name column is %1 of %2 pixels")
                       .arg(header->sectionSize(0))
                       .arg(nameWidth));
    // Removed before the check below, which leaves the function when it fails.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestModalQuestions::fileDetailsInWindowLanguage_data()
{
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("type");
    // The same 1023 bytes and the same day are expected as "1.023" and day.month.year in German,
    // and as "1,023" and month/day/year in English.
    QTest::newRow("German window") << true << "1.023 Bytes"
                                   << "14.12.26"
                                   << "Adobe-FrameMaker-Dokument";
    QTest::newRow("English window") << false << "1,023 bytes"
                                    << "12/14/26"
                                    << "Adobe FrameMaker document";
}

// A project's size, date and type in the save dialog are written in the
// window's language, whatever the machine's locale.
void TestModalQuestions::fileDetailsInWindowLanguage()
{
    QFETCH(bool, german);
    QFETCH(QString, size);
    QFETCH(QString, day);
    QFETCH(QString, type);
    uiGerman = german;
    QTemporaryDir dir;
    const QString name = QStringLiteral("Sendeplan.fm");
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1023, '\0'));
    // Written out first: bytes still buffered at close() would stamp the
    // file with the time of closing.
    QVERIFY(file.flush());
    // A fixed modification time makes the expected date known; the flush above keeps close() from
    // changing it again.
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(9, 30)),
                             QFileDevice::FileModificationTime));
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("Projekt speichern"), dir.path(),
                       QStringLiteral("FM (*.fm)"));
    ModalQuestions::shapeFileDialog(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) == 1, 30000);
    // Row 0 of the view's root is the project; column 1 holds its size, column 2 its type and
    // column 3 its date.
    const QModelIndex project = view->model()->index(0, 0, view->rootIndex());
    QCOMPARE(project.data().toString(), name);
    const auto column = [&project](int at) {
        return project.siblingAtColumn(at).data().toString();
    };
    // The details come once Qt has read the file.
    QTRY_VERIFY_WITH_TIMEOUT(!column(3).isEmpty(), 30000);
    QCOMPARE(column(1), size);
    // Only the start is compared, since the date column also carries the time.
    QVERIFY2(column(3).startsWith(day), qPrintable(column(3)));
    // The types and their translations come from the machine's MIME database.
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                QStringLiteral("mime/application/vnd.framemaker.xml"))
             .isEmpty())
        QCOMPARE(column(2), type);
}

QTEST_MAIN(TestModalQuestions)
#include "tst_modalquestions.moc"
