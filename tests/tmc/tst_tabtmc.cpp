// The TMC page on a real store: sources, the group 3A form and the words it
// stores, the synchronisation of field keys and variant words, service keys,
// the country window and the message table, driven through the widgets.
#include "KeyRecorder.h"
#include "LogCapture.h"
#include "country/ECCSearch.h"
#include "gui/HeldRow.h"
#include "gui/ModalQuestions.h"
#include "gui/RefusalMark.h"
#include "gui/StatusColours.h"
#include "settings/FMSettings.h"
#include "settings/ParameterSchema.h"
#include "settings/ValueRule.h"
#include "tmc/page/TMCEventSearch.h"
#include "tmc/page/TMCEvtModel.h"
#include "tmc/page/TMCLabel.h"
#include "tmc/page/TMCLblModel.h"
#include "tmc/page/TMCMsgModel.h"
#include "tmc/page/TMCTable.h"
#include "tmc/page/TabTMC.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The lists are copied from here into the work folder in initTestCase, so every message table
// finds them.
const QString kSampleLists = QStringLiteral(TEST_DATA_DIR "/lists");

// The group 3A words of a source, as the store's setter takes them.
struct Words
{
    // Starting words for most tests: LTN reads 1 from va0 (0x0047 >> 6 & 0x3F), and LTCC reads D
    // from the low nibble of va1.
    quint16 va0 = 0x0047;
    quint16 va1 = 0x400D;
    quint16 va2 = 0x80E0;
    // 9 has bits 0 and 3 set; the rows below that change the flag add or clear single bits of it.
    quint8 flag = 9;
};

TMCMessage message(quint16 event)
{
    TMCMessage m;
    m.event = event;
    // The location is always event + 1000, so message(101) is stored as "0 0 101 1101 0".
    m.location = quint16(event + 1000);
    return m;
}

// Replaces the text of a line edit (or a spin box's) as the user does and
// finishes the edit with Return.
void typeInto(QWidget* widget, const QString& text)
{
    // Ctrl+A then Delete clears the old text, so the typed text replaces it rather than being
    // added to it.
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setCursorPosition(0);
    QTest::keyClicks(widget, text);
    QTest::keyClick(widget, Qt::Key_Return);
}

// A view takes a double click only on the cell that the press before it
// went to, as with a real mouse.
void doubleClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    // The single click first makes the cell current; otherwise the view would not take the double
    // click (see above).
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void clickCheck(QAbstractButton* box)
{
    // On the indicator, which is inside the clickable part for every style.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// A project in a temporary folder with the given number of TMC sources made
// by the store, the page attached and shown, and a recorder on "tmc".
class TmcPageKit
{
public:
    // newTMC makes the sources, whose ids run 1 to sources (sourcesFillTheTableAndLoadTheLast
    // checks this), and their group 3A words are then overwritten with words.
    explicit TmcPageKit(int sources = 1, const Words& words = Words())
    {
        ModalQuestions::setUnattended(true);
        ModalQuestions::clear();
        store = QSharedPointer<FMSettings>::create(dir.filePath(QStringLiteral("default.fm")));
        for (int n = 0; n < sources; ++n)
            store->newTMC();
        for (int id = 1; id <= sources; ++id) {
            TMCSource src = store->tmcSource(id);
            src.va0 = words.va0;
            src.va1 = words.va1;
            src.va2 = words.va2;
            src.flag = words.flag;
            // setTMCFile stores the whole source at once; the recorder is not yet subscribed, so
            // nothing of this is recorded.
            store->setTMCFile(id, src);
        }
        attachPage();
    }

    // A project file of the given keys, as the store reads it on opening.
    explicit TmcPageKit(const QList<std::pair<QString, QString>>& fileKeys)
    {
        ModalQuestions::setUnattended(true);
        ModalQuestions::clear();
        const QString file = dir.filePath(QStringLiteral("project.fm"));
        {
            // The QSettings object is in its own scope, so it writes the file before the store
            // opens it.
            QSettings project(file, QSettings::IniFormat);
            for (const auto& [key, value] : fileKeys)
                project.setValue(key, value);
        }
        store = QSharedPointer<FMSettings>::create(file);
        attachPage();
    }

    // Unsubscribes in the body, which runs before the members are destroyed, so the store keeps no
    // subscription to a recorder that is gone.
    ~TmcPageKit() { store->unsubscribeAll(&recorder); }

    void attachPage()
    {
        page = std::make_unique<TabTMC>();
        page->setProgram(store);
        page->show();
        // Subscribing only after settling keeps the page's writes during its first load out of the
        // recorder.
        settle();
        store->subscribe(QStringLiteral("tmc"), &recorder);
    }

    // Lets the store's notifications reach the page and what the page wrote
    // in answer reach the recorder.
    void settle()
    {
        // Six fixed rounds: each round first delivers the posted SetValue events and then runs the
        // event loop, so an answer that itself posts events gets later rounds.
        for (int round = 0; round < 6; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, SetValue::kType);
            QCoreApplication::processEvents();
        }
        recorder.collect();
    }

    template <typename T> T* find(const char* name) const
    {
        T* widget = page->findChild<T*>(QLatin1String(name));
        // qFatal ends the whole run, so a renamed widget stops the tests at once instead of
        // crashing on a null pointer.
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    QTableWidget* sources() const { return find<QTableWidget>("sources"); }
    TMCTable* messages() const { return find<TMCTable>("messages"); }
    TMCMsgModel* messageModel() const { return messages()->messageModel(); }

    QList<int> rowIds() const
    {
        QList<int> ids;
        // Each row's id is in the UserRole data of column 0, not in its text, so a renamed source
        // keeps its id.
        for (int row = 0; row < sources()->rowCount(); ++row)
            ids.append(sources()->item(row, 0)->data(Qt::UserRole).toInt());
        return ids;
    }

    int currentId() const
    {
        QTableWidgetItem* item = sources()->currentItem();
        // 0 when no row is current; source ids start at 1.
        return item ? item->data(Qt::UserRole).toInt() : 0;
    }

    QString key(int id, const QString& name) const
    {
        // The store keys use a slash ("tmc.1/name"); set() in the tests takes the dotted form
        // "tmc.1.name".
        return store->value(QStringLiteral("tmc.%1/").arg(id) + name).toString();
    }

    // "va0=0x0147 ltn=5": each key of source id holds the value; a value
    // with "0x" is a number given in hexadecimal.
    void expectKeys(int id, const QString& expected) const
    {
        // For "va0=0x0147 ltcc=d", 0x0147 is compared as "327", while "d" is compared as the text
        // d.
        for (const QString& pair : expected.split(u' ', Qt::SkipEmptyParts)) {
            const QString name = pair.section(u'=', 0, 0);
            QString want = pair.section(u'=', 1);
            if (want.startsWith(QLatin1String("0x")))
                want = QString::number(want.mid(2).toUInt(nullptr, 16));
            QVERIFY2(
                key(id, name) == want,
                qPrintable(QStringLiteral("%1 is %2, expected %3").arg(name, key(id, name), want)));
        }
    }

    void clickCell(QAbstractItemView* view, int row, int column,
                   Qt::KeyboardModifiers modifiers = {}) const
    {
        const QRect cell = view->visualRect(view->model()->index(row, column));
        // Pass Qt::ControlModifier to add a row to the selection, as the delete tests do.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    void addMessages(int id, int count)
    {
        // Message rows 0..count-1 carry events 101, 102 and so on, located at 1101, 1102 and so
        // on.
        for (int row = 0; row < count; ++row)
            store->setTMCMessage(id, row, message(quint16(101 + row)));
        settle();
        // Clearing the recorder leaves only what the test itself causes afterwards.
        recorder.clear();
    }

    // Declared first, so the folder exists before the store opens its file and is removed only
    // after every other member is gone.
    QTemporaryDir dir;
    QSharedPointer<FMSettings> store;
    KeyRecorder recorder;
    std::unique_ptr<TabTMC> page;
};

// Every key of a source, as the store holds them after a save.
QMap<QString, QString> storedGroup(TmcPageKit& kit, int id)
{
    // The keys are read back only after writeNow() succeeds, so they show what the store holds
    // after a save.
    if (!kit.store->writeNow())
        qWarning("project not written");
    QMap<QString, QString> keys;
    // "0" and "1" are the first two message lines of the source.
    for (const char* name : {"used", "name", "flag", "rate", "spn", "aid", "va0", "va1", "va2",
                             "va3", "ltn", "sid", "ltcc", "ltecc", "rpt", "enc", "skt", "0", "1"})
        keys.insert(QLatin1String(name), kit.key(id, QLatin1String(name)));
    return keys;
}

void copyLists(const QString& to)
{
    QVERIFY(QDir().mkpath(to));
    for (const QString& name : QDir(kSampleLists).entryList(QDir::Files))
        QVERIFY(QFile::copy(kSampleLists + u'/' + name, to + u'/' + name));
}

} // namespace

class TestTabTmc : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    QString startDir;

private slots:
    void initTestCase()
    {
        // The lists are copied before the folder change; the first message table looks for them
        // relative to the current folder.
        QVERIFY(work.isValid());
        copyLists(work.filePath(QStringLiteral("lists")));
        startDir = QDir::currentPath();
        // The first message table reads the lists below the working folder.
        QDir::setCurrent(work.path());
    }
    // Restores the folder, because the temporary folder is removed with the test object.
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    void sourcesFillTheTableAndLoadTheLast()
    {
        TmcPageKit kit(3);
        QCOMPARE(kit.rowIds(), QList<int>({1, 2, 3}));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(kit.sources()->item(row, 0)->toolTip(),
                     QStringLiteral("Name der %1. TMC Quelle").arg(row + 1));
        // After loading, the last source (id 3) is current and its provider name is shown.
        QCOMPARE(kit.currentId(), 3);
        QCOMPARE(kit.find<QLineEdit>("SPN")->text(), QStringLiteral("SPN-3"));
        QVERIFY(kit.find<QGroupBox>("gMessages")->isEnabled());
        // Messages can be used at once, but the edit box stays disabled until a message row is
        // chosen.
        QVERIFY(!kit.find<QGroupBox>("gEdit")->isEnabled());

        kit.page->showSource(1);
        QCOMPARE(kit.currentId(), 1);
        QCOMPARE(kit.page->shownSource(), 1);
        QCOMPARE(kit.find<QLineEdit>("SPN")->text(), QStringLiteral("SPN-1"));
        // An id with no source leaves the current row as it was.
        kit.page->showSource(9);
        QCOMPARE(kit.currentId(), 1);
    }

    // With every list in place the page has nothing to warn about.
    void noListsHintWithTheLists()
    {
        TmcPageKit kit(1);
        auto* hint = kit.find<QLabel>("listsHint");
        QVERIFY(hint);
        QVERIFY(!hint->isVisibleTo(kit.page.get()));
    }

    void pageDeletesItsCountryWindow()
    {
        const auto countryWindows = [] {
            int count = 0;
            for (QWidget* top : QApplication::topLevelWidgets())
                count += qobject_cast<ECCSearch*>(top) ? 1 : 0;
            return count;
        };
        const int before = countryWindows();
        {
            TmcPageKit kit(1);
            // The page owns a top-level country window; counting those windows before and after
            // the kit shows it goes away with the page.
            QCOMPARE(countryWindows(), before + 1);
        }
        QCOMPARE(countryWindows(), before);
    }

    void addedSourceBecomesCurrent()
    {
        TmcPageKit kit(3);
        // The new source gets the next id, 4, and becomes current.
        QTest::mouseClick(kit.find<QPushButton>("Badd"), Qt::LeftButton);
        kit.settle();
        QCOMPARE(kit.rowIds(), QList<int>({1, 2, 3, 4}));
        QCOMPARE(kit.currentId(), 4);
        QCOMPARE(kit.find<QLineEdit>("SPN")->text(), QStringLiteral("SPN-4"));
    }

    void deletedSourceLeavesTheOthers()
    {
        TmcPageKit kit(3);
        kit.clickCell(kit.sources(), 1, 0);
        QCOMPARE(kit.currentId(), 2);
        // Deleting id 2 makes the next row (id 3) current and only marks id 2 as unused; no
        // question is asked for one source.
        QTest::mouseClick(kit.find<QPushButton>("Bdel"), Qt::LeftButton);
        kit.settle();
        QCOMPARE(kit.rowIds(), QList<int>({1, 3}));
        QCOMPARE(kit.currentId(), 3);
        QCOMPARE(kit.key(2, "used"), QStringLiteral("0"));
        QCOMPARE(ModalQuestions::asked(), QStringList());
    }

    void renamingWritesOnlyTheName()
    {
        TmcPageKit kit(2);
        QTableWidget* table = kit.sources();
        doubleClickCell(table, table->model()->index(0, 0));
        kit.settle();
        // Opening the editor may write too, so the recorder is cleared after it opens and only the
        // rename is counted.
        kit.recorder.clear();
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Verkehr Nord"));
        QTest::keyClick(editor, Qt::Key_Return);
        kit.settle();
        // Exactly one key is written: the name, and none of the source's other keys.
        QCOMPARE(kit.recorder.keys(), QStringList({QStringLiteral("tmc.1/name")}));
        QCOMPARE(kit.key(1, "name"), QStringLiteral("Verkehr Nord"));
        QCOMPARE(kit.store->tmcSource(1).name, QStringLiteral("Verkehr Nord"));
    }

    void remoteRenameShowsInTheTable()
    {
        TmcPageKit kit(2);
        // 0 is the success code of set(); the shown row changes, but the current source stays id
        // 2.
        QCOMPARE(kit.store->set(QStringLiteral("tmc.1.name"), QStringLiteral("Ferne")), 0);
        kit.settle();
        QCOMPARE(kit.sources()->item(0, 0)->text(), QStringLiteral("Ferne"));
        QCOMPARE(kit.currentId(), 2);
    }

    void formEditsStoreTheWords_data()
    {
        QTest::addColumn<quint16>("va0");
        QTest::addColumn<quint16>("va1");
        QTest::addColumn<quint8>("flag");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        // 0x0047 with 0x0010 added: M is bit 4 of va0.
        const quint16 mode = 0x0057; // va0 0x0047 with M set
        // va1 0x4035 keeps bits 5-4 and the low nibble 5 unchanged, and the ltcc key still reads
        // 5.
        QTest::newRow("M set keeps the word of Ta, Tw, Td, writes no ltcc")
            << quint16(0x0047) << quint16(0x4035) << quint8(9) << "M"
            << ""
            << "va0=0x0057 va1=0x4035 ltcc=5";
        QTest::newRow("M cleared: LTCC into bits 3-0, Ta bits kept")
            << mode << quint16(0x4035) << quint8(9) << "M"
            << ""
            << "va0=0x0047 va1=0x4035 ltcc=5";
        // "1s" clears bits 5-4 of va1 (0x4035 to 0x4005). With M set the ltcc key keeps the
        // loader's d.
        QTest::newRow("Ta chosen with M set") << mode << quint16(0x4035) << quint8(9) << "ta"
                                              << "1s"
                                              << "va1=0x4005 ltcc=d";
        // "0s" clears bit 0 of va1: 0x4035 becomes 0x4034.
        QTest::newRow("Td chosen with M set, ltcc left")
            << mode << quint16(0x4035) << quint8(9) << "td"
            << "0s"
            << "va1=0x4034 ltcc=d";
        // Only the low nibble changes (5 to A): 0x4035 becomes 0x403A.
        QTest::newRow("LTCC typed keeps bits 5-4")
            << quint16(0x0047) << quint16(0x4035) << quint8(9) << "LTCC"
            << "a"
            << "va1=0x403A ltcc=a";
        // The variant bits 15-14 are forced to 00. LTN is bits 11-6: 0x3FFF >> 6 & 0x3F = 63.
        QTest::newRow("FFFF in var0") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "var0"
                                      << "FFFF"
                                      << "va0=0x3FFF ltn=63";
        // var1 keeps variant 01 in bits 15-14, so 0000 becomes 0x4000; SID (bits 11-6) becomes 0.
        QTest::newRow("0000 in var1") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "var1"
                                      << "0000"
                                      << "va1=0x4000 sid=0";
        // var2 becomes 0x8000 (variant 2), and LTECC, its low byte, becomes 00.
        QTest::newRow("0000 in var2") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "var2"
                                      << "0000"
                                      << "va2=0x8000 ltecc=00";
        // var3 becomes 0xC000 (variant 3); no field key follows from it.
        QTest::newRow("0000 in var3") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "var3"
                                      << "0000"
                                      << "va3=0xC000";
        // Encryption is bit 1 of the flag: 9 + 2 = 11.
        QTest::newRow("encryption on") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "gEnc"
                                       << ""
                                       << "flag=11";
        QTest::newRow("encryption off")
            << quint16(0x0047) << quint16(0x400D) << quint8(11) << "gEnc"
            << ""
            << "flag=9";
        // The service key is bit 2: 11 + 4 = 15. The row starts from 11 because the test checks
        // that the box is enabled before clicking.
        QTest::newRow("service key on") << quint16(0x0047) << quint16(0x400D) << quint8(11) << "key"
                                        << ""
                                        << "flag=15";
        // Variant 0 is bit 0: 9 - 1 = 8.
        QTest::newRow("variant 0 off")
            << quint16(0x0047) << quint16(0x400D) << quint8(9) << "variant0"
            << ""
            << "flag=8";
        // Variant 2 is bit 4 (9 + 16 = 25), and variant 3 is bit 5 (9 + 32 = 41).
        QTest::newRow("variant 2 on")
            << quint16(0x0047) << quint16(0x400D) << quint8(9) << "variant2"
            << ""
            << "flag=25";
        QTest::newRow("variant 3 on")
            << quint16(0x0047) << quint16(0x400D) << quint8(9) << "variant3"
            << ""
            << "flag=41";
        // 0xCD47 = 52551; the lower-case text is read as hex.
        QTest::newRow("AID typed in lower case")
            << quint16(0x0047) << quint16(0x400D) << quint8(9) << "AID"
            << "cd47"
            << "aid=52551";
        // An AID missing from the combo's list is still stored as typed.
        QTest::newRow("AID not in the list")
            << quint16(0x0047) << quint16(0x400D) << quint8(9) << "AID"
            << "1a2b"
            << "aid=0x1A2B";
        // LTN 12 gives bits 11-6 of 0x300; 0x0047 with its old LTN 1 removed is 0x0007, so the
        // result is 0x0307.
        QTest::newRow("LTN") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "LTN"
                             << "12"
                             << "va0=0x0307 ltn=12";
        // SID 5 gives 5 << 6 = 0x140, and 0x400D | 0x140 = 0x414D.
        QTest::newRow("SID") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "SID"
                             << "5"
                             << "va1=0x414D sid=5";
        // Sets bits 13-12 of va1 to 10: 0x400D becomes 0x600D.
        QTest::newRow("GAP") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "GAP"
                             << "8: max 76 G/min"
                             << "va1=0x600D";
        // Sets bit 5 of va0 (0x0047 to 0x0067); "Urban off" clears bit 0 (0x0047 to 0x0046).
        QTest::newRow("AFI") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "AFI"
                             << ""
                             << "va0=0x0067";
        QTest::newRow("Urban off") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "U"
                                   << ""
                                   << "va0=0x0046";
        // LTECC is the low byte of va2: 0x80E0 becomes 0x80E3.
        QTest::newRow("LTECC") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "LTECC"
                               << "e3"
                               << "va2=0x80E3 ltecc=e3";
        QTest::newRow("repeat") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "repeat"
                                << "7"
                                << "rpt=7";
        QTest::newRow("SPN") << quint16(0x0047) << quint16(0x400D) << quint8(9) << "SPN"
                             << "Nordfunk"
                             << "spn=Nordfunk";
        // The fields take what the store takes: the provider name has the
        // eight characters group 8A carries, no more.
        const QString longName =
            QStringLiteral("Verkehrsfunk-Nord-und-Ost-alle-Strecken-fuenfzig-Z");
        QTest::newRow("SPN of 50 characters typed")
            << quint16(0x0047) << quint16(0x400D) << quint8(9) << "SPN" << longName
            << QStringLiteral("spn=") + longName.left(8);
        // Starts from flag 11 because the test checks that the field is enabled before typing.
        QTest::newRow("rate 255") << quint16(0x0047) << quint16(0x400D) << quint8(11) << "rate"
                                  << "255"
                                  << "rate=255";
        QTest::newRow("rate 0") << quint16(0x0047) << quint16(0x400D) << quint8(11) << "rate"
                                << "0"
                                << "rate=0";
    }

    void formEditsStoreTheWords()
    {
        QFETCH(quint16, va0);
        QFETCH(quint16, va1);
        QFETCH(quint8, flag);
        QFETCH(QString, widget);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        // va2 is always 0x80E0 here, so LTECC starts at e0 in every row.
        TmcPageKit kit(1, Words{va0, va1, 0x80E0, flag});
        QWidget* target = kit.find<QWidget>(qPrintable(widget));
        // Each row's starting words must leave its widget enabled; otherwise the test fails here,
        // before any edit.
        QVERIFY(target->isEnabled());
        if (auto* group = qobject_cast<QGroupBox*>(target)) {
            group->setFocus();
            QTest::keyClick(group, Qt::Key_Space);
        } else if (auto* box = qobject_cast<QAbstractButton*>(target)) {
            clickCheck(box);
        } else if (auto* combo = qobject_cast<QComboBox*>(target); combo && !combo->isEditable()) {
            const int wanted = combo->findText(input);
            QVERIFY(wanted >= 0);
            combo->setFocus();
            const Qt::Key step = wanted < combo->currentIndex() ? Qt::Key_Up : Qt::Key_Down;
            while (combo->currentIndex() != wanted)
                QTest::keyClick(combo, step);
        } else if (auto* editable = qobject_cast<QComboBox*>(target)) {
            typeInto(editable->lineEdit(), input);
        } else {
            typeInto(target, input);
        }
        kit.settle();
        kit.expectKeys(1, expected);
    }

    // A source with values the form cannot show or would force: an edit of
    // something else, undone, leaves every key of the source as it was.
    void unrelatedClicksKeepTheStoredSource_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("variant 1 twice") << "variant1";
        QTest::newRow("encryption twice") << "gEnc";
        QTest::newRow("urban twice") << "U";
        QTest::newRow("mode twice") << "M";
        QTest::newRow("service key twice") << "key";
    }

    void unrelatedClicksKeepTheStoredSource()
    {
        QFETCH(QString, widget);
        TmcPageKit kit(1);
        TMCSource rich = kit.store->tmcSource(1);
        // 201 has bits 0, 3, 6 and 7 set.
        rich.flag = 201; // bits 6 and 7 have no box
        rich.rate = 200;
        rich.spn = QStringLiteral("Verkehrsfunk Nord und Ost alle Strecken fuenfzig Z");
        rich.aid = 0x1234;
        rich.rpt = 50;
        rich.enc = 7;
        // 49223 is 0xC047: bits 15-14 say variant 3, while va0 sits in variant 0's place.
        rich.va0 = 49223;  // variant bits of another word
        rich.va1 = 0x0035; // without its variant bits
        rich.va2 = 0x12E0;
        rich.va3 = 291;
        rich.skt[7] = 0x35A7;
        rich.messages = {message(101), message(102)};
        QVERIFY(kit.store->setTMCFile(1, rich));
        kit.settle();
        const QMap<QString, QString> before = storedGroup(kit, 1);
        QCOMPARE(before.value("flag"), QStringLiteral("201"));
        QCOMPARE(before.value("va3"), QStringLiteral("291"));

        auto* target = kit.find<QWidget>(qPrintable(widget));
        // Two clicks return the box to its first state; any write they cause must then match the
        // stored source key for key.
        for (int click = 0; click < 2; ++click) {
            if (auto* group = qobject_cast<QGroupBox*>(target)) {
                group->setFocus();
                QTest::keyClick(group, Qt::Key_Space);
            } else {
                clickCheck(qobject_cast<QAbstractButton*>(target));
            }
            kit.settle();
        }
        // Shows that the clicks did write, so the equality below is not merely a sign that nothing
        // happened.
        QVERIFY(kit.recorder.count() > 0);
        QCOMPARE(storedGroup(kit, 1), before);
        // The in-memory source must equal what the loader reads back from the keys, so nothing was
        // changed outside the keys either.
        QCOMPARE(kit.store->tmcSource(1), kit.store->loadTMC(1));
        QCOMPARE(kit.store->tmcSource(1).va0, quint16(49223));
    }

    // A project file holds only the keys that were ever written; the rest
    // read as the loader's defaults. The first edit on the page hands the
    // store the whole source, and only the key the edit changed is written
    // and heard of.
    void firstEditOfASparseSourceWritesOnlyItsKey_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("key");
        QTest::newRow("service name typed") << "SPN"
                                            << "spn";
        QTest::newRow("urban clicked") << "U"
                                       << "va0";
    }

    void firstEditOfASparseSourceWritesOnlyItsKey()
    {
        QFETCH(QString, widget);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("sparse.fm"));
        {
            QSettings project(file, QSettings::IniFormat);
            project.setValue(QStringLiteral("tmc.1/used"), 1);
            project.setValue(QStringLiteral("tmc.1/name"), QStringLiteral("TMC-1"));
            // Only used, name and spn are written; every other key of the source reads as the
            // loader's default.
            project.setValue(QStringLiteral("tmc.1/spn"), QStringLiteral("SPARSE"));
        }
        auto store = QSharedPointer<FMSettings>::create(file);
        TabTMC page;
        page.setProgram(store);
        page.show();
        for (int round = 0; round < 6; ++round)
            QCoreApplication::processEvents();
        KeyRecorder recorder;
        // "*" hears every key of the store, so a write outside tmc.1 would show up too.
        store->subscribe(QStringLiteral("*"), &recorder);

        auto* target = page.findChild<QWidget*>(widget);
        QVERIFY(target);
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            typeInto(edit, QStringLiteral("NEU"));
        else
            clickCheck(qobject_cast<QAbstractButton*>(target));
        for (int round = 0; round < 6; ++round)
            QCoreApplication::processEvents();
        recorder.collect();
        store->unsubscribeAll(&recorder);
        QCOMPARE(recorder.keys(), QStringList{QStringLiteral("tmc.1/") + key});
        // Keys with defaults stay absent from the file after the first edit.
        for (const char* absent : {"rate", "aid", "va3", "rpt", "enc", "ltecc"})
            QVERIFY2(!store->contains(QStringLiteral("tmc.1/") + QLatin1String(absent)), absent);
    }

    // A provider name with a character the coding of its sources has no
    // code for is refused as SET refuses it: the field shows the stored
    // name again and says why; a name that goes out is then taken.
    void providerNameTheCodingCannotCarryIsRefused()
    {
        TmcPageKit kit(1);
        // An active window lets the key events and focus changes reach the field.
        QApplication::setActiveWindow(kit.page.get());
        auto* spn = kit.find<QLineEdit>("SPN");
        typeInto(spn, QStringLiteral("STORED"));
        kit.settle();
        QCOMPARE(kit.key(1, "spn"), QStringLiteral("STORED"));
        const QString typed = QString::fromUtf8("AB\xe6\x97\xa5");
        // SET refuses the same name.
        QCOMPARE(kit.store->set(QStringLiteral("tmc.1.spn"), typed, false),
                 int(FMSettings::OutOfRange));
        // Cleared after the accepted name, so only the refused attempt is recorded from here on.
        kit.recorder.clear();

        spn->setFocus();
        QTest::keyClick(spn, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spn, Qt::Key_Delete);
        // Typed as a text event, so the character beyond Latin-1 arrives.
        QTest::sendKeyEvent(QTest::Click, spn, Qt::Key_unknown, typed, Qt::NoModifier);
        QTest::keyClick(spn, Qt::Key_Return);
        kit.settle();
        // The stored key, the in-memory source and the field all still read STORED, and nothing
        // was recorded as written.
        QCOMPARE(kit.key(1, "spn"), QStringLiteral("STORED"));
        QCOMPARE(kit.store->tmcSource(1).spn, QStringLiteral("STORED"));
        QCOMPARE(kit.recorder.keys(), QStringList());
        QCOMPARE(spn->text(), QStringLiteral("STORED"));
        QVERIFY(RefusalMark::marked(spn));
        QVERIFY2(RefusalMark::reason(spn).contains(
                     QStringLiteral("characters the coding E.1 cannot carry")),
                 qPrintable(RefusalMark::reason(spn)));

        typeInto(spn, QStringLiteral("TAKEN"));
        kit.settle();
        QCOMPARE(kit.key(1, "spn"), QStringLiteral("TAKEN"));
        // The mark goes with the next accepted name.
        QVERIFY(!RefusalMark::marked(spn));
    }

    // The operator types AB into the service name when a remote client
    // sets it; his next letter goes on after his own text, and Return
    // writes what he typed. Escape shows the remote text.
    void remoteChangeWhileTyping_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Return writes what was typed") << "Return"
                                                      << "ABC";
        QTest::newRow("Escape shows the remote text") << "Escape"
                                                      << "REMOTE";
    }

    void remoteChangeWhileTyping()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        TmcPageKit kit(1);
        QApplication::setActiveWindow(kit.page.get());
        auto* spn = kit.find<QLineEdit>("SPN");
        spn->setFocus(Qt::MouseFocusReason);
        // Ctrl+A selects the old text, so the typed "AB" replaces it.
        QTest::keyClick(spn, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spn, QStringLiteral("AB"));

        QCOMPARE(kit.store->set(QStringLiteral("tmc.1.spn"), QStringLiteral("REMOTE")), 0);
        kit.settle();
        // The remote value has reached the store, but the field keeps the operator's unfinished
        // text.
        QCOMPARE(spn->text(), QStringLiteral("AB"));
        if (key == QLatin1String("Return")) {
            QTest::keyClicks(spn, QStringLiteral("C"));
            QTest::keyClick(spn, Qt::Key_Return);
        } else {
            QTest::keyClick(spn, Qt::Key_Escape);
        }
        kit.settle();
        // Leaving the field lets the page show the stored value, which is checked below.
        spn->clearFocus();
        kit.settle();
        QCOMPARE(kit.store->tmcSource(1).spn, stored);
        QCOMPARE(spn->text(), stored);
    }

    void modeSwitchesTheFieldsOnceStored()
    {
        TmcPageKit kit(1);
        auto* mode = kit.find<QCheckBox>("M");
        const QList<QWidget*> times = {kit.find<QWidget>("ta"), kit.find<QWidget>("tw"),
                                       kit.find<QWidget>("td")};
        auto* ltcc = kit.find<QSpinBox>("LTCC");
        // The first click sets M (bit 4 of 0x0047 is clear), enabling the three time fields and
        // disabling LTCC; the second click reverses both.
        for (const bool set : {true, false}) {
            clickCheck(mode);
            kit.settle();
            QCOMPARE(mode->isChecked(), set);
            for (QWidget* time : times)
                QCOMPARE(time->isEnabled(), set);
            QCOMPARE(ltcc->isEnabled(), !set);
        }
    }

    void remoteWritesKeepFieldsAndWordsInStep_data()
    {
        QTest::addColumn<quint16>("va0");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("code");

        // ltn 5 gives 5 << 6 = 0x140 in bits 11-6, and the low bits 0x0007 stay, so va0 = 0x0147.
        QTest::newRow("ltn into va0") << quint16(0x0047) << "ltn"
                                      << "5"
                                      << "va0=0x0147"
                                      << "LTN"
                                      << "5" << 0;
        // sid 7 gives 7 << 6 = 0x1C0, and 0x400D | 0x1C0 = 0x41CD, shown in var1 as hex.
        QTest::newRow("sid into va1") << quint16(0x0047) << "sid"
                                      << "7"
                                      << "va1=0x41CD"
                                      << "var1"
                                      << "41CD" << 0;
        // LTCC 3 replaces the low nibble D: 0x400D becomes 0x4003.
        QTest::newRow("ltcc into va1") << quint16(0x0047) << "ltcc"
                                       << "3"
                                       << "va1=0x4003"
                                       << "LTCC"
                                       << "3" << 0;
        QTest::newRow("ltecc into va2") << quint16(0x0047) << "ltecc"
                                        << "e1"
                                        << "va2=0x80E1"
                                        << "LTECC"
                                        << "E1" << 0;
        // 1863 = 0x0747; 0x0747 >> 6 & 0x3F = 29.
        QTest::newRow("va0 into ltn") << quint16(0x0047) << "va0"
                                      << "1863"
                                      << "ltn=29"
                                      << "LTN"
                                      << "29" << 0;
        // 16593 = 0x40D1: bits 11-6 give SID 3, and the low nibble gives LTCC 1.
        QTest::newRow("va1 into sid and ltcc") << quint16(0x0047) << "va1"
                                               << "16593"
                                               << "sid=3 ltcc=1"
                                               << "SID"
                                               << "3" << 0;
        // With M set (va0 0x0057), the low nibble is not LTCC, so ltcc keeps the loader's d.
        QTest::newRow("va1 with M set: sid, no ltcc") << quint16(0x0057) << "va1"
                                                      << "16593"
                                                      << "sid=3 ltcc=d"
                                                      << "SID"
                                                      << "3" << 0;
        // 33000 = 0x80E8, so ltecc is e8 and var2 shows 80E8.
        QTest::newRow("va2 into ltecc") << quint16(0x0047) << "va2"
                                        << "33000"
                                        << "ltecc=e8"
                                        << "var2"
                                        << "80E8" << 0;
        // Code 2 is what set() returns here; the keys show their starting values (ltecc e0, ltn
        // 1), and no widget is checked.
        QTest::newRow("va2 of 12.5 is refused and writes nothing") << quint16(0x0047) << "va2"
                                                                   << "12.5"
                                                                   << "ltecc=e0"
                                                                   << ""
                                                                   << "" << 2;
        QTest::newRow("va0 of 1e3 is refused and writes nothing") << quint16(0x0047) << "va0"
                                                                  << "1e3"
                                                                  << "ltn=1"
                                                                  << ""
                                                                  << "" << 2;
    }

    void remoteWritesKeepFieldsAndWordsInStep()
    {
        QFETCH(quint16, va0);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QFETCH(QString, widget);
        QFETCH(QString, shown);
        QFETCH(int, code);

        // va1 0x400D and va2 0x80E0 give every row a starting SID 0, LTCC D and LTECC E0.
        TmcPageKit kit(1, Words{va0, 0x400D, 0x80E0, 9});
        QCOMPARE(kit.store->set(QStringLiteral("tmc.1.") + key, value), code);
        kit.settle();
        kit.expectKeys(1, expected);
        if (widget.isEmpty())
            return;
        QWidget* field = kit.find<QWidget>(qPrintable(widget));
        // A spin box shows its text rather than its value, so the hex display of var1 and var2 is
        // compared as written.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(field))
            QCOMPARE(box->text(), shown);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(field)->text(), shown);
    }

    void anotherSourcesModeLeavesTheShownLtcc()
    {
        TmcPageKit kit(2);
        QCOMPARE(kit.currentId(), 2);
        // 87 = 0x57 sets M on source 1 while source 2 is shown; LTN still reads 1 (0x57 >> 6).
        QCOMPARE(kit.store->set(QStringLiteral("tmc.1.va0"), QStringLiteral("87")), 0);
        kit.settle();
        // The shown LTCC belongs to source 2 and must stay enabled.
        QVERIFY(kit.find<QSpinBox>("LTCC")->isEnabled());
        kit.expectKeys(1, "ltn=1");
    }

    void serviceKeysAreTypedPerEncid()
    {
        // Flag 11: encryption on, service key off, so the key fields start disabled.
        TmcPageKit kit(1, Words{0x0047, 0x400D, 0x80E0, 11});
        auto* key = kit.find<QCheckBox>("key");
        const QList<QSpinBox*> fields = {kit.find<QSpinBox>("rotate"), kit.find<QSpinBox>("shift"),
                                         kit.find<QSpinBox>("axor")};
        for (QSpinBox* field : fields)
            QVERIFY(!field->isEnabled());
        clickCheck(key);
        kit.settle();
        kit.expectKeys(1, "flag=15");
        for (QSpinBox* field : fields)
            QVERIFY(field->isEnabled());

        typeInto(kit.find<QSpinBox>("encid"), QStringLiteral("5"));
        typeInto(fields[0], QStringLiteral("3"));
        typeInto(fields[1], QStringLiteral("2"));
        typeInto(fields[2], QStringLiteral("69"));
        kit.settle();
        // The skt key holds 32 words joined by spaces. ENCID 5 with rotate 3, shift 2 and axor
        // 0x45 (69) gives word 5 = 0x3245, and every other word stays 0.
        QStringList words(32, QStringLiteral("0"));
        words[5] = QStringLiteral("3245");
        kit.expectKeys(1, "enc=5");
        QCOMPARE(kit.key(1, "skt"), words.join(u' '));
        QCOMPARE(kit.store->tmcSource(1).skt[5], quint16(0x3245));
    }

    void encidShowsItsKey()
    {
        TmcPageKit kit(2, Words{0x0047, 0x400D, 0x80E0, 15});
        // Word 7 = 0x1234 splits into rotate 1, shift 2 and axor 0x34, the inverse of the packing
        // checked above.
        kit.store->setTMCWord(2, 7, 0x1234);
        kit.settle();
        typeInto(kit.find<QSpinBox>("encid"), QStringLiteral("7"));
        kit.settle();
        QCOMPARE(kit.find<QSpinBox>("rotate")->value(), 1);
        QCOMPARE(kit.find<QSpinBox>("shift")->value(), 2);
        QCOMPARE(kit.find<QSpinBox>("axor")->value(), 0x34);
        QCOMPARE(kit.key(2, "enc"), QStringLiteral("7"));

        // ENCID 32 comes only from a file or a raw write; the fields stay.
        kit.store->setValue(QStringLiteral("tmc.1/enc"), 32, false);
        kit.store->loadTMC(1);
        kit.page->showSource(1);
        kit.settle();
        QCOMPARE(kit.currentId(), 1);
        QCOMPARE(kit.find<QSpinBox>("rotate")->value(), 1);
        QCOMPARE(kit.find<QSpinBox>("shift")->value(), 2);
        // The fields keep the values of ENCID 7 from source 2.
        QCOMPARE(kit.find<QSpinBox>("axor")->value(), 0x34);
    }

    void countryWindowSetsTheCountryCodes_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("ltccWrites");

        // va1 0x400D already holds D, so ltcc is not written; va2 0x8000 starts ltecc at 00, so it
        // is written once.
        QTest::newRow("Germany holds the LTCC digit D") << "Deutschland"
                                                        << "ltcc=d ltecc=e0" << 0;
        QTest::newRow("France: F replaces D") << "Frankreich"
                                              << "ltcc=f ltecc=e1" << 1;
    }

    void countryWindowSetsTheCountryCodes()
    {
        QFETCH(QString, country);
        QFETCH(QString, expected);
        QFETCH(int, ltccWrites);

        TmcPageKit kit(1, Words{0x0047, 0x400D, 0x8000, 9});
        // The country window is a separate top-level window; the visible ECCSearch among them is
        // the one the button opened.
        QTest::mouseClick(kit.find<QToolButton>("BECC"), Qt::LeftButton);
        ECCSearch* search = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<ECCSearch*>(top); window && window->isVisible())
                search = window;
        }
        QVERIFY(search);
        typeInto(search->findChild<QLineEdit*>(QStringLiteral("text")), country);
        auto* list = search->findChild<QTableView*>(QStringLiteral("list"));
        // The country's name must narrow the list to a single row, which is then taken by double
        // click.
        QCOMPARE(list->model()->rowCount(), 1);
        doubleClickCell(list, list->model()->index(0, 0));
        kit.settle();
        kit.expectKeys(1, expected);
        QCOMPARE(kit.recorder.count(QStringLiteral("tmc.1/ltecc")), 1);
        QCOMPARE(kit.recorder.count(QStringLiteral("tmc.1/ltcc")), ltccWrites);
        search->hide();
    }

    void addingAMessageWritesTheNextLine()
    {
        TmcPageKit kit(1);
        // Rows 0 and 1 exist, so the new message goes to tmc.1/2 with every field 0.
        kit.addMessages(1, 2);
        QCOMPARE(kit.messageModel()->rowCount(), 2);
        QTest::mouseClick(kit.find<QPushButton>("BaddMsg"), Qt::LeftButton);
        kit.settle();
        QCOMPARE(kit.recorder.keys(), QStringList({QStringLiteral("tmc.1/2")}));
        QCOMPARE(kit.key(1, "2"), QStringLiteral("0 0 0 0 0"));
        QCOMPARE(kit.store->tmcSource(1).messages.size(), 3);
    }

    void deletingMessagesAsksAndRenumbers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("events");

        // Rows 1 and 3 (events 102 and 104) are selected; Yes leaves 101, 103 and 105, while No
        // keeps all five.
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QList<int>({101, 103, 105});
        QTest::newRow("No") << int(QMessageBox::No) << QList<int>({101, 102, 103, 104, 105});
    }

    void deletingMessagesAsksAndRenumbers()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, events);

        TmcPageKit kit(1);
        kit.addMessages(1, 5);
        TMCTable* table = kit.messages();
        kit.clickCell(table, 1, 1);
        kit.clickCell(table, 3, 1, Qt::ControlModifier);
        // The answer is set before the click, so the unattended question takes it.
        ModalQuestions::setNextAnswer(QMessageBox::StandardButton(answer));
        QTest::mouseClick(kit.find<QPushButton>("BdelMsg"), Qt::LeftButton);
        kit.settle();
        QCOMPARE(ModalQuestions::askedTexts(),
                 QStringList({QStringLiteral("2 Meldungen löschen?")}));
        QCOMPARE(ModalQuestions::unanswered(), 0);

        QList<int> stored;
        // Reads tmc.1/0, tmc.1/1 and so on until a key is missing; field 2 of each line is the
        // event.
        for (int row = 0; kit.store->contains(QStringLiteral("tmc.1/%1").arg(row)); ++row)
            stored.append(kit.key(1, QString::number(row)).section(u' ', 2, 2).toInt());
        QCOMPARE(stored, events);
        QCOMPARE(kit.messageModel()->rowCount(), events.size());
        QCOMPARE(kit.store->tmcSource(1).messages.size(), events.size());
        if (answer == QMessageBox::No) {
            QCOMPARE(kit.recorder.keys(), QStringList());
            return;
        }
        // Rows 1 and 2 changed; row 0 was rewritten unchanged, so unannounced.
        // The removal of the last lines is announced on the source last.
        QCOMPARE(kit.recorder.keys(),
                 QStringList({QStringLiteral("tmc.1/1"), QStringLiteral("tmc.1/2"),
                              QStringLiteral("tmc.1")}));
        // The last message is shown and current, so edits go where they show.
        QCOMPARE(kit.messageModel()->current(), 2);
        QCOMPARE(table->currentIndex().row(), 2);
        // Field 0 of the message line is the duration, so row 2 becomes "4 0 105".
        typeInto(kit.find<QSpinBox>("duration"), QStringLiteral("4"));
        kit.settle();
        QCOMPARE(kit.key(1, "2").section(u' ', 0, 2), QStringLiteral("4 0 105"));
    }

    void oneMessageIsDeletedWithoutAQuestion()
    {
        TmcPageKit kit(1);
        kit.addMessages(1, 3);
        // Only one row is selected, so the question is skipped and the last key is removed.
        kit.clickCell(kit.messages(), 2, 1);
        QTest::mouseClick(kit.find<QPushButton>("BdelMsg"), Qt::LeftButton);
        kit.settle();
        QCOMPARE(ModalQuestions::asked(), QStringList());
        QCOMPARE(kit.store->tmcSource(1).messages.size(), 2);
        QVERIFY(!kit.store->contains(QStringLiteral("tmc.1/2")));
    }

    void messageEditsWriteTheLine_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("line");

        // Row 1 holds event 102 at 1102. Field 1 packs the extent (5) with direction (8) and
        // diversion (16).
        QTest::newRow("duration") << "duration"
                                  << "3"
                                  << "3 0 102 1102 0";
        QTest::newRow("extent") << "extent"
                                << "5"
                                << "0 5 102 1102 0";
        QTest::newRow("direction") << "direction"
                                   << ""
                                   << "0 8 102 1102 0";
        QTest::newRow("diversion") << "diversion"
                                   << ""
                                   << "0 16 102 1102 0";
    }

    void messageEditsWriteTheLine()
    {
        QFETCH(QString, widget);
        QFETCH(QString, input);
        QFETCH(QString, line);

        TmcPageKit kit(1);
        kit.addMessages(1, 3);
        kit.clickCell(kit.messages(), 1, 1);
        QVERIFY(kit.find<QGroupBox>("gEdit")->isEnabled());
        QWidget* target = kit.find<QWidget>(qPrintable(widget));
        if (auto* box = qobject_cast<QAbstractButton*>(target))
            clickCheck(box);
        else
            typeInto(target, input);
        kit.settle();
        QCOMPARE(kit.key(1, "1"), line);
        // Row 0 is never touched, so it keeps its line.
        QCOMPARE(kit.key(1, "0"), QStringLiteral("0 0 101 1101 0"));
    }

    // A message the file holds as written (event 70000 has no 11-bit code)
    // shows the file's fields, marked as not sent; an edit of another
    // message leaves its line as the file has it.
    void heldMessageShowsTheFilesText()
    {
        // Field 2, 70000, is beyond any 16-bit event.
        const QString held = QStringLiteral("1 0 70000 12007 1");
        TmcPageKit kit({{"tmc.1/used", "1"},
                        {"tmc.1/name", "Verkehr"},
                        {"tmc.1/0", held},
                        {"tmc.1/1", "1 0 101 12007 1"}});
        TMCMsgModel* model = kit.messageModel();
        QCOMPARE(model->rowCount(), 2);
        const std::pair<int, QString> fields[] = {{TMCMsgModel::SendColumn, "1"},
                                                  {TMCMsgModel::EventColumn, "70000"},
                                                  {TMCMsgModel::LocationColumn, "12007"}};
        for (const auto& [column, text] : fields) {
            const QModelIndex cell = model->index(0, column);
            QCOMPARE(cell.data().toString(), text);
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), HeldRow::toolTip(held));
            // statusRed marks a held row, and the normal row below has no background role at all.
            QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), statusRed);
        }
        QCOMPARE(model->index(1, TMCMsgModel::EventColumn).data().toString(),
                 QStringLiteral("101"));
        QVERIFY(!model->index(1, TMCMsgModel::EventColumn).data(Qt::BackgroundRole).isValid());

        kit.clickCell(kit.messages(), 1, TMCMsgModel::EventColumn);
        typeInto(kit.find<QWidget>("duration"), QStringLiteral("3"));
        kit.settle();
        QCOMPARE(kit.key(1, "1"), QStringLiteral("3 0 101 12007 1"));
        // Row 0 still reads exactly as the file's text after the store wrote row 1.
        QCOMPARE(kit.key(1, "0"), held);
        QVERIFY(kit.store->tmcSource(1).messages.at(0).held());
        QCOMPARE(model->index(0, TMCMsgModel::EventColumn).data().toString(),
                 QStringLiteral("70000"));
    }

    // A key table that did not read is kept as the file has it and not
    // used: its box says so; a key typed for an ENCID ends it.
    void heldKeyTableIsMarked()
    {
        // "zz" is not a number, so the table does not read and is held.
        const QString held = QStringLiteral("1 2 zz");
        TmcPageKit kit(
            {{"tmc.1/used", "1"}, {"tmc.1/flag", "15"}, {"tmc.1/enc", "1"}, {"tmc.1/skt", held}});
        auto* key = kit.find<QCheckBox>("key");
        QCOMPARE(key->toolTip(), HeldRow::toolTip(held));
        // The held table is not used, so axor shows 0.
        QCOMPARE(kit.find<QSpinBox>("axor")->value(), 0);
        QCOMPARE(kit.key(1, "skt"), held);

        typeInto(kit.find<QSpinBox>("axor"), QStringLiteral("5"));
        kit.settle();
        // The ENCID from the file is 1: axor 5 makes word 1 read 5, while words 0 and 2 stay 0.
        QVERIFY(kit.key(1, "skt").startsWith(QLatin1String("0 5 0 ")));
        QVERIFY(kit.store->tmcSource(1).sktHeldText.isEmpty());
        QCOMPARE(key->toolTip(), QStringLiteral("Service Key für ENCID festlegen"));
    }

    void labelsDisableDurationAndDiversion()
    {
        TmcPageKit kit(1);
        kit.addMessages(1, 1);
        kit.clickCell(kit.messages(), 0, 1);
        auto* duration = kit.find<QSpinBox>("duration");
        auto* diversion = kit.find<QCheckBox>("diversion");
        QVERIFY(duration->isEnabled() && diversion->isEnabled());

        // The label is added without settling, so the fields are disabled as soon as a label
        // exists.
        QTest::mouseClick(kit.find<QPushButton>("BaddInfo"), Qt::LeftButton);
        QVERIFY(!duration->isEnabled() && !diversion->isEnabled());
        auto* labels = kit.find<TMCLabel>("labels");
        // Column 1 of the label row is its value.
        labels->labelModel()->setData(labels->model()->index(0, 1), 2, Qt::EditRole);
        kit.settle();
        QCOMPARE(kit.store->tmcSource(1).messages.at(0).labels.size(), 1);

        kit.clickCell(labels, 0, 0);
        QTest::mouseClick(kit.find<QPushButton>("BdelInfo"), Qt::LeftButton);
        kit.settle();
        QVERIFY(duration->isEnabled() && diversion->isEnabled());
        // With the label gone, the line ends after the send state again.
        QCOMPARE(kit.key(1, "0"), QStringLiteral("0 0 101 1101 0"));
    }

    void cellEditsCloseTheirOwnEditor_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");

        // The label 65537 is (1 << 16) | 1: label number 1 with value 1, as makeLabel(1, 1) stores
        // it.
        QTest::newRow("message event") << "messages" << int(TMCMsgModel::EventColumn) << "120"
                                       << "0 0 120 1101 0 65537";
        QTest::newRow("message location")
            << "messages" << int(TMCMsgModel::LocationColumn) << "4321"
            << "0 0 101 4321 0 65537";
        // Label 1 with value 7 gives (1 << 16) | 7 = 65543.
        QTest::newRow("label value") << "labels" << 1 << "7"
                                     << "0 0 101 1101 0 65543";
    }

    // A cell of the message table or of the current message's labels,
    // edited as the operator does: the page shows the changed message again,
    // and the editor closes in its own view without a warning from any view.
    void cellEditsCloseTheirOwnEditor()
    {
        QFETCH(QString, table);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, line);

        TmcPageKit kit(1);
        TMCMessage withLabel = message(101);
        withLabel.labels = {TMCLblModel::makeLabel(1, 1)};
        kit.store->setTMCMessage(1, 0, withLabel);
        kit.settle();
        kit.clickCell(kit.messages(), 0, TMCMsgModel::EventColumn);
        // Started after the setup, so it records only the item views' warnings from the edit
        // itself.
        LogCapture warnings(QStringLiteral("QAbstractItemView::"));
        auto* view = kit.find<QAbstractItemView>(qPrintable(table));
        const QRect cell = view->visualRect(view->model()->index(0, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // The cell editor is a child of the viewport it belongs to; it is found there only while
        // it is open.
        auto* box = view->viewport()->findChild<QSpinBox*>();
        QVERIFY(box && box->isVisible());
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        // Polled with a timeout, because the write may need several rounds of the event loop after
        // Return.
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(1, "0"), line, 30000);
        kit.settle();
        QCOMPARE(warnings.texts(), QStringList());
    }

    void doubleClicksCycleTheSendState()
    {
        TmcPageKit kit(1);
        kit.addMessages(1, 2);
        const QModelIndex send = kit.messageModel()->index(1, TMCMsgModel::SendColumn);
        // Each double click moves field 4 one step: 0, 1, 2 and back to 0.
        for (const char* state : {"1", "2", "0"}) {
            doubleClickCell(kit.messages(), send);
            kit.settle();
            QCOMPARE(kit.key(1, "1").section(u' ', 4, 4), QLatin1String(state));
        }
        QCOMPARE(kit.key(1, "0"), QStringLiteral("0 0 101 1101 0"));
    }

    void deletingSeveralLabelsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("line");

        QTest::newRow("Yes") << int(QMessageBox::Yes) << "0 0 101 1101 0";
        // 65537 and 65538 are label 1 with values 1 and 2; No keeps both.
        QTest::newRow("No") << int(QMessageBox::No) << "0 0 101 1101 0 65537 65538";
    }

    void deletingSeveralLabelsAsks()
    {
        QFETCH(int, answer);
        QFETCH(QString, line);

        TmcPageKit kit(1);
        TMCMessage withLabels = message(101);
        withLabels.labels = {TMCLblModel::makeLabel(1, 1), TMCLblModel::makeLabel(1, 2)};
        kit.store->setTMCMessage(1, 0, withLabels);
        kit.settle();
        kit.clickCell(kit.messages(), 0, 1);
        auto* labels = kit.find<TMCLabel>("labels");
        QCOMPARE(labels->model()->rowCount(), 2);
        kit.clickCell(labels, 0, 0);
        kit.clickCell(labels, 1, 0, Qt::ControlModifier);
        ModalQuestions::setNextAnswer(QMessageBox::StandardButton(answer));
        QTest::mouseClick(kit.find<QPushButton>("BdelInfo"), Qt::LeftButton);
        kit.settle();
        QCOMPARE(ModalQuestions::askedTexts(), QStringList({QStringLiteral("2 Labels löschen?")}));
        QCOMPARE(kit.key(1, "0"), line);
        // The fields come back only once every label is gone.
        QCOMPARE(kit.find<QSpinBox>("duration")->isEnabled(), answer == QMessageBox::Yes);
    }

    void droppedCodeMakesItsRowCurrent()
    {
        TmcPageKit kit(1);
        kit.addMessages(1, 3);
        kit.clickCell(kit.messages(), 0, 1);
        TMCEventSearch* search = kit.messages()->eventSearch();
        search->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Schlange"));
        QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("search")),
                          Qt::LeftButton);
        TMCEvtModel* results = search->resultModel();
        QVERIFY(results->rowCount() > 0);
        // The first result's event code, read from column 0 of the search model.
        const quint16 code = quint16(results->data(results->index(0, 0)).toUInt());
        std::unique_ptr<QMimeData> drag(results->mimeData({results->index(0, 0)}));
        TMCMsgModel* model = kit.messageModel();
        // The drop lands on row 2, not on the current row 0, and that row becomes current.
        QVERIFY(model->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, model->index(2, 1)));
        kit.settle();
        QCOMPARE(kit.key(1, "2").section(u' ', 2, 2).toInt(), int(code));
        QCOMPARE(model->current(), 2);

        clickCheck(kit.find<QCheckBox>("direction"));
        kit.settle();
        // Direction adds 8 to field 1 of row 2, the row that is now current, while row 0 stays as
        // it was.
        QCOMPARE(kit.key(1, "2").section(u' ', 1, 1), QStringLiteral("8"));
        QCOMPARE(kit.key(1, "0"), QStringLiteral("0 0 101 1101 0"));
    }

    // The fields offer the range their keys have in the store; what lies
    // beyond cannot be typed.
    void fieldsTakeTheStoresRange_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("key");
        // Duration is field 0 of the message line key "tmc."; the other rows check the source key
        // itself.
        QTest::addColumn<int>("field"); // of a message line, -1 for the key itself
        QTest::addColumn<QString>("beyond");

        QTest::newRow("LTN") << "LTN"
                             << "tmc.ltn" << -1 << "64";
        QTest::newRow("repeat") << "repeat"
                                << "tmc.rpt" << -1 << "51";
        QTest::newRow("ENCID") << "encid"
                               << "tmc.enc" << -1 << "32";
        QTest::newRow("rate") << "rate"
                              << "tmc.rate" << -1 << "256";
        QTest::newRow("duration") << "duration"
                                  << "tmc." << 0 << "8";
    }

    void fieldsTakeTheStoresRange()
    {
        QFETCH(QString, widget);
        QFETCH(QString, key);
        QFETCH(int, field);
        QFETCH(QString, beyond);

        TmcPageKit kit(1);
        kit.addMessages(1, 1);
        kit.clickCell(kit.messages(), 0, TMCMsgModel::EventColumn);
        auto* box = kit.find<QSpinBox>(qPrintable(widget));
        const KeyInfo info = ParameterSchema::info(key);
        // fields.at(field) is the rule of one field of the message line.
        const KeyInfo rule = field < 0 ? info : info.fields.at(size_t(field));
        QCOMPARE(box->minimum(), int(rule.min));
        QCOMPARE(box->maximum(), int(rule.max));
        typeInto(box, beyond);
        kit.settle();
        // A typed value beyond the maximum never stores more than the maximum, whatever the box
        // does with it.
        QVERIFY(box->value() <= int(rule.max));
    }

    void serviceNameTakesTheStoresLength()
    {
        TmcPageKit kit(1);
        // The line edit's length is the store's maximum for tmc.spn, so a longer name is cut while
        // it is typed.
        QCOMPARE(kit.find<QLineEdit>("SPN")->maxLength(),
                 int(ParameterSchema::info(QStringLiteral("tmc.spn")).max));
    }

    // A label's value editor offers the bits its number carries in group 8A.
    void labelValueEditorTakesTheLabelsWidth_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("maximum");
        // The maximum is 2^bits - 1: 3 bits give 7, and 16 bits give 65535.
        QTest::newRow("label 0, 3 bits") << 0 << 7;
        QTest::newRow("label 4, 5 bits") << 4 << 31;
        QTest::newRow("label 5, 8 bits") << 5 << 255;
        QTest::newRow("label 10, 16 bits") << 10 << 65535;
    }

    void labelValueEditorTakesTheLabelsWidth()
    {
        QFETCH(int, number);
        QFETCH(int, maximum);
        TmcPageKit kit(1);
        TMCMessage withLabel = message(101);
        withLabel.labels = {TMCLblModel::makeLabel(number, 1)};
        QVERIFY(kit.store->setTMCMessage(1, 0, withLabel));
        kit.settle();
        kit.clickCell(kit.messages(), 0, TMCMsgModel::EventColumn);
        auto* labels = kit.find<TMCLabel>("labels");
        const QModelIndex value = labels->model()->index(0, 1);
        // The editor is made straight from the delegate and owned by the test, not opened in the
        // view.
        std::unique_ptr<QWidget> editor(labels->itemDelegateForIndex(value)->createEditor(
            labels->viewport(), QStyleOptionViewItem(), value));
        auto* box = qobject_cast<QSpinBox*>(editor.get());
        QVERIFY(box);
        QCOMPARE(box->maximum(), maximum);
        // The store's rule of a label, as the line holds it: number << 16 | value.
        const KeyInfo label = ParameterSchema::info(QStringLiteral("tmc.")).fields.back();
        // Label 4 at its maximum 31 is (4 << 16) | 31 = 262175 and must be in the domain; one more
        // must not be, except for 16 bits, which has no value above 65535.
        QVERIFY(ValueRule::inDomain(label, (qint64(number) << 16) | maximum));
        if (maximum < 0xFFFF)
            QVERIFY(!ValueRule::inDomain(label, (qint64(number) << 16) | (maximum + 1)));
    }

    // A label number whose width the value does not fit: the store refuses
    // the message, the labels show it as stored and say why.
    void refusedLabelIsShownAsStored()
    {
        TmcPageKit kit(1);
        TMCMessage withLabel = message(101);
        constexpr int kWideLabel = 10;
        // Label 10 carries 16 bits, so 60000 fits; label 1 carries three.
        withLabel.labels = {TMCLblModel::makeLabel(kWideLabel, 60000)};
        QVERIFY(kit.store->setTMCMessage(1, 0, withLabel));
        kit.settle();
        const QString line = kit.key(1, "0");
        kit.clickCell(kit.messages(), 0, TMCMsgModel::EventColumn);
        auto* labels = kit.find<TMCLabel>("labels");
        const QModelIndex number = labels->model()->index(0, 0);
        QAbstractItemDelegate* delegate = labels->itemDelegateForIndex(number);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(labels->viewport(), QStyleOptionViewItem(), number));
        auto* names = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(names);
        // Loads the stored number into the combo, whose row index is the label number.
        delegate->setEditorData(names, number);
        QCOMPARE(names->currentIndex(), kWideLabel);
        // Label 1, whose value has three bits.
        QTest::keyClick(names, Qt::Key_Home);
        QTest::keyClick(names, Qt::Key_Down);
        QCOMPARE(names->currentIndex(), 1);
        kit.recorder.clear();
        // Writing label 1 with the value 60000 gives a message the store refuses.
        delegate->setModelData(names, labels->model(), number);
        kit.settle();

        QCOMPARE(kit.key(1, "0"), line);
        QCOMPARE(kit.store->tmcSource(1).messages.at(0).labels, withLabel.labels);
        QCOMPARE(kit.recorder.keys(), QStringList());
        // The number cell still reads 10, as stored.
        QCOMPARE(labels->model()->index(0, 0).data(Qt::EditRole).toInt(), kWideLabel);
        QCOMPARE(kit.messageModel()->message(0).labels, withLabel.labels);
        QVERIFY(RefusalMark::marked(labels));
        QVERIFY2(RefusalMark::reason(labels).startsWith(QStringLiteral("Meldung 1 ")),
                 qPrintable(RefusalMark::reason(labels)));
        QVERIFY2(RefusalMark::reason(labels).contains(QStringLiteral("label")),
                 qPrintable(RefusalMark::reason(labels)));

        // A value that fits is taken, and the mark goes.
        const QModelIndex value = labels->model()->index(0, 1);
        // Setting value 5 while the number still reads 10 gives a label that fits, so the message
        // is taken.
        QVERIFY(labels->model()->setData(value, 5, Qt::EditRole));
        kit.settle();
        QCOMPARE(kit.store->tmcSource(1).messages.at(0).labels.at(0),
                 TMCLblModel::makeLabel(kWideLabel, 5));
        QVERIFY(!RefusalMark::marked(labels));
    }
};

// The page and the country window are widgets, so the test class runs under a QApplication.
QTEST_MAIN(TestTabTmc)
#include "tst_tabtmc.moc"
