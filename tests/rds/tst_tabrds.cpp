/*
 * Drives the RDS page through RdsPageKit, which holds the page, its settings store and helpers to
 * find widgets by object name. Each test seeds sources as key/value pairs, changes the page's
 * widgets or the store, and calls deliver() before checking anything. It then inspects the source
 * table, the current source, the widgets and written(), the list of keys the page wrote back.
 * Seeded keys use the "rds.N/field" form, while later store changes use "rds.N.field". page is a
 * smart pointer, so a test can destroy the page while the store lives on.
 */
#include "RdsPageKit.h"

#include "gui/HexSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

class TestTabRDS : public QObject
{
    Q_OBJECT

private slots:
    void withoutSourcesOnlyTheCounterIsEnabled();
    void sourcesAreListedInIdOrder();
    void addedSourceBecomesCurrent();
    void deletingMakesTheLastRowCurrent();
    void renamingWritesOnlyTheName();
    void sourceChangesReloadOnlyTheCurrentSource();
    void channelEntryNamesWhereItsRdsComesFrom();
    void channelEntrySaysLogFileOnlyWhenFilesPlay();
    void unusedTmcSourceLeavesTheComboWithoutWrite();
    void showSourcePicksRowAndTab();
    void storedValuesLoad_data();
    void storedValuesLoad();
    void anotherProjectEndsTheOldSubscriptions();
    void closingWithAnOpenEditorIsQuiet();
};

void TestTabRDS::withoutSourcesOnlyTheCounterIsEnabled()
{
    // With no sources the table is empty and every source-dependent group is disabled. Only the
    // counter group gCount stays usable.
    RdsPageKit kit({});
    QCOMPARE(kit.table()->rowCount(), 0);
    for (const char* name : {"gBasic", "group00", "gError", "gRT", "eRT", "AFused", "gLog"})
        QVERIFY2(!kit.find<QWidget>(name)->isEnabled(), name);
    QVERIFY(kit.find<QGroupBox>("gCount")->isEnabled());
}

void TestTabRDS::sourcesAreListedInIdOrder()
{
    // Sources are given out of order as 4, 1, 3, and source 2 is stored as unused. The table lists
    // ids ascending as 1, 3, 4, and the highest id, 4, becomes current, so PS shows source 4's
    // text "VIER".
    RdsPageKit::Keys keys = RdsPageKit::sources({4, 1, 3});
    keys.append({QStringLiteral("rds.2/used"), 0});
    keys.append({QStringLiteral("rds.4/ps"), QStringLiteral("VIER")});
    RdsPageKit kit(keys);
    QCOMPARE(kit.rowIds(), QList<int>({1, 3, 4}));
    QCOMPARE(kit.currentId(), 4);
    QCOMPARE(kit.page->currentSource(), 4);
    QCOMPARE(kit.find<QLineEdit>("PS")->text(), QStringLiteral("VIER"));
    // Row 1 holds source 3, so the tooltip and the default name carry the source id, not the row
    // number.
    QCOMPARE(kit.table()->item(1, 0)->toolTip(), QStringLiteral("Name der 3. RDS Quelle"));
    QCOMPARE(kit.table()->item(1, 0)->text(), QStringLiteral("Quelle 3"));
    QVERIFY(kit.find<QGroupBox>("gBasic")->isEnabled());
}

void TestTabRDS::addedSourceBecomesCurrent()
{
    RdsPageKit kit(RdsPageKit::sources({1, 2}));
    // Row 0 is made current first, which shows that the added source becomes current whatever row
    // was selected. It takes the next id after the highest, so 2 gives 3.
    kit.table()->setCurrentCell(0, 0);
    QTest::mouseClick(kit.find<QPushButton>("Badd"), Qt::LeftButton);
    kit.deliver();
    QCOMPARE(kit.rowIds(), QList<int>({1, 2, 3}));
    QCOMPARE(kit.currentId(), 3);
}

void TestTabRDS::deletingMakesTheLastRowCurrent()
{
    RdsPageKit kit(RdsPageKit::sources({1, 2, 3}));
    // Deleting the middle row, source 2, leaves ids 1 and 3. The last row becomes current rather
    // than a neighbour of the deleted one. In the store, source 2 ends with its used flag at 0.
    kit.table()->setCurrentCell(1, 0);
    QTest::mouseClick(kit.find<QPushButton>("Bdel"), Qt::LeftButton);
    kit.deliver();
    QCOMPARE(kit.rowIds(), QList<int>({1, 3}));
    QCOMPARE(kit.currentId(), 3);
    QCOMPARE(kit.store->rdsSource(2).used, quint8(0));
}

void TestTabRDS::renamingWritesOnlyTheName()
{
    RdsPageKit kit(RdsPageKit::sources({1, 3}));
    // The page must be shown and active so the inline editor can take keyboard focus for the key
    // clicks below.
    kit.page->show();
    QApplication::setActiveWindow(kit.page.get());
    QVERIFY(QTest::qWaitForWindowActive(kit.page.get()));
    QTableWidgetItem* item = kit.table()->item(1, 0);
    kit.table()->editItem(item);
    auto* editor = kit.table()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Welle"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a finished edit through its event loop.
    QTRY_COMPARE_WITH_TIMEOUT(item->text(), QStringLiteral("Welle"), 30000);
    // Exactly one key is written: the renamed source's name. Source 1 keeps its default name.
    QCOMPARE(kit.written(), QStringList({QStringLiteral("rds.3/name")}));
    QCOMPARE(kit.store->rdsSource(3).name, QStringLiteral("Welle"));
    QCOMPARE(kit.store->rdsSource(1).name, QStringLiteral("Quelle 1"));
}

void TestTabRDS::sourceChangesReloadOnlyTheCurrentSource()
{
    // Source 5 is current because it has the highest id.
    RdsPageKit kit(RdsPageKit::sources({2, 5}));
    auto* ps = kit.find<QLineEdit>("PS");
    QCOMPARE(kit.currentId(), 5);
    // Typed but not yet finished: only a reload puts the stored text back.
    ps->setText(QStringLiteral("GETIPPT"));
    kit.store->set(QStringLiteral("rds.2.ps"), QStringLiteral("ZWEI"));
    kit.deliver();
    QCOMPARE(ps->text(), QStringLiteral("GETIPPT"));

    // After showSource(2, -1), source 2 is current. The same kind of store change now replaces the
    // half-typed PS text with the stored one.
    kit.page->showSource(2, -1);
    ps->setText(QStringLiteral("GETIPPT"));
    kit.store->set(QStringLiteral("rds.2.ps"), QStringLiteral("ZWEI NEU"));
    kit.deliver();
    QCOMPARE(ps->text(), QStringLiteral("ZWEI NEU"));
}

void TestTabRDS::channelEntryNamesWhereItsRdsComesFrom()
{
    RdsPageKit kit(RdsPageKit::sources({1, 2}));
    auto* stat = kit.find<QComboBox>("stat");
    // The combo holds a placeholder at index 0 followed by channels 1 to 96, so channel n sits at
    // index n.
    QCOMPARE(stat->count(), 97);
    QCOMPARE(stat->itemText(0), QStringLiteral("<Kanal wählen>"));

    // The source suffix appears after the channel's idrds is set. A non-empty published rdsin
    // address replaces it with the remote-access suffix, and publishing an empty string brings the
    // source suffix back. Channel 8 has no source and shows no suffix.
    kit.store->set(QStringLiteral("channel.7.idrds"), QStringLiteral("2"));
    kit.deliver();
    QCOMPARE(stat->itemText(7), QStringLiteral("Kanal 7 (RDS-Quelle 2)"));
    kit.store->publish(QStringLiteral("rdsin.7"), QStringLiteral("127.0.0.1"));
    kit.deliver();
    QCOMPARE(stat->itemText(7), QStringLiteral("Kanal 7 (Fernzugriff)"));
    kit.store->publish(QStringLiteral("rdsin.7"), QString());
    kit.deliver();
    QCOMPARE(stat->itemText(7), QStringLiteral("Kanal 7 (RDS-Quelle 2)"));
    QCOMPARE(stat->itemText(8), QStringLiteral("Kanal 8"));
}

// The engine publishes the text it sends under the channel's "rds" key; the
// entry names log files only when the channel's source plays them.
void TestTabRDS::channelEntrySaysLogFileOnlyWhenFilesPlay()
{
    // Channels 5 and 6 both use source 1, while channel 7 has none. Neither the published rds text
    // nor a files list alone changes the entry. Only fused set to 1 switches every channel of that
    // source to the log-file suffix, and fused 0 switches them back.
    RdsPageKit kit(RdsPageKit::sources({1}) +
                   RdsPageKit::Keys{{"channel.5/idrds", 1}, {"channel.6/idrds", 1}});
    auto* stat = kit.find<QComboBox>("stat");
    kit.store->publish(QStringLiteral("channel.5.rds"), QStringLiteral("CH05 TST"));
    kit.deliver();
    QCOMPARE(stat->itemText(5), QStringLiteral("Kanal 5 (RDS-Quelle 1)"));

    kit.store->set(QStringLiteral("rds.1.files"), QStringLiteral("/logs/morning.txt"));
    kit.deliver();
    QCOMPARE(stat->itemText(5), QStringLiteral("Kanal 5 (RDS-Quelle 1)"));
    kit.store->set(QStringLiteral("rds.1.fused"), 1);
    kit.deliver();
    QCOMPARE(stat->itemText(5), QStringLiteral("Kanal 5 (aus Log Datei)"));
    QCOMPARE(stat->itemText(6), QStringLiteral("Kanal 6 (aus Log Datei)"));
    QCOMPARE(stat->itemText(7), QStringLiteral("Kanal 7"));

    kit.store->set(QStringLiteral("rds.1.fused"), 0);
    kit.deliver();
    QCOMPARE(stat->itemText(5), QStringLiteral("Kanal 5 (RDS-Quelle 1)"));
    QCOMPARE(stat->itemText(6), QStringLiteral("Kanal 6 (RDS-Quelle 1)"));
}

void TestTabRDS::unusedTmcSourceLeavesTheComboWithoutWrite()
{
    // Source 1 points at TMC source 2, and TMC sources 1 and 2 both exist, which gives three combo
    // entries.
    RdsPageKit::Keys keys = RdsPageKit::sources({1});
    keys.append({QStringLiteral("rds.1/tmcsi"), 2});
    for (int tmc : {1, 2}) {
        keys.append({QStringLiteral("tmc.%1/used").arg(tmc), 1});
        keys.append({QStringLiteral("tmc.%1/name").arg(tmc), QStringLiteral("TMC %1").arg(tmc)});
    }
    RdsPageKit kit(keys);
    auto* combo = kit.find<QComboBox>("tmcSI");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("TMC 2"));

    // Marking TMC source 2 unused removes its entry from the combo. The page must not write a
    // replacement, so written() stays empty and the store still holds tmcsi 2.
    kit.store->set(QStringLiteral("tmc.2.used"), QStringLiteral("0"));
    kit.deliver();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->findData(2), -1);
    QCOMPARE(kit.written(), QStringList());
    QCOMPARE(kit.store->rdsSource(1).tmcsi, 2u);
}

void TestTabRDS::showSourcePicksRowAndTab()
{
    RdsPageKit kit(RdsPageKit::sources({1, 2}));
    // No tab may carry the "RDS2 & ODA" title, where "&&" is how a literal ampersand is written in
    // a tab text. The page shows five tabs.
    auto* tabs = kit.find<QTabWidget>("tabs");
    for (int tab = 0; tab < tabs->count(); ++tab)
        QVERIFY(tabs->tabText(tab) != QStringLiteral("RDS2 && ODA"));
    QCOMPARE(tabs->count(), 5);

    // Unknown id 9 leaves source 2 and tab 0 in place even though tab 3 is asked for. A known id
    // selects both row and tab. Tab -1 selects only the row and keeps the tab already shown.
    kit.page->showSource(9, 3);
    QCOMPARE(kit.currentId(), 2);
    QCOMPARE(tabs->currentIndex(), 0);

    kit.page->showSource(1, 3);
    QCOMPARE(kit.currentId(), 1);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Log Dateien"));

    kit.page->showSource(2, -1);
    QCOMPARE(kit.currentId(), 2);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Log Dateien"));
}

void TestTabRDS::storedValuesLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("shown");

    // Each row stores one value under "rds.1/<key>" and names the widget and the text it must show
    // after loading. For example, PI "ab" shows zero-padded to four upper-case digits.
    QTest::newRow("PI keeps its leading zeros") << "pi" << QVariant("ab") << "PI"
                                                << "00AB";
    // Only the low byte shows: 0x80E0 appears as "E0".
    QTest::newRow("ECC without the linkage bit") << "slow" << QVariant(0x80E0) << "C_ECC"
                                                 << "E0";
    // Day 0 is the date edit's minimum date, which shows the spin box's special text "heute"
    // instead of a date. Day 1 is the day after it.
    QTest::newRow("day 0 is today") << "days" << QVariant(0) << "date"
                                    << "heute";
    QTest::newRow("day 1 is 2 March 1900") << "days" << QVariant(1) << "date"
                                           << "1900-03-02";
    QTest::newRow("programme type by code") << "pty" << QVariant(31) << "PTY"
                                            << "31 Alarm";
    // A TMC source id the combo does not list leaves the combo with empty current text.
    QTest::newRow("TMC source unknown to the combo") << "tmcsi" << QVariant(7) << "tmcSI"
                                                     << "";
    // A coding that matches no entry falls back to the "E.1 (Standard)" entry. A codec name
    // without an entry is shown as given, and names differing only in case select the existing
    // entry.
    QTest::newRow("unknown RadioText coding shows the RDS table")
        << "crt" << QVariant("no-such-coding") << "RTcode"
        << "E.1 (Standard)";
    QTest::newRow("RadioText codec without an entry shows its name")
        << "crt" << QVariant("KOI8-R") << "RTcode"
        << "KOI8-R";
    QTest::newRow("RadioText codec in lower case shows its entry")
        << "crt" << QVariant("utf-8") << "RTcode"
        << "UTF-8";
    QTest::newRow("eRT codec in lower case shows its entry")
        << "enc" << QVariant("utf-16le") << "eRTcode"
        << "UTF-16LE";
    QTest::newRow("eRT bits with leading zeros") << "ertb" << QVariant(3) << "eRTbits"
                                                 << "0003";
    QTest::newRow("RT+ group") << "rtgrp" << QVariant(11) << "pRTgroup"
                               << "11A";
    // A group type RT+ cannot be sent in is not taken from a file: the
    // default shows.
    QTest::newRow("RT+ group of version B takes the default")
        << "rtgrp" << QVariant(16) << "pRTgroup"
        << "7A";
}

void TestTabRDS::storedValuesLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, widget);
    QFETCH(QString, shown);

    RdsPageKit::Keys keys = RdsPageKit::sources({1});
    keys.append({QStringLiteral("rds.1/") + key, stored});
    RdsPageKit kit(keys);
    QWidget* found = kit.find<QWidget>(widget.toLatin1().constData());
    QString text;
    // The shown text is read by widget type. QDateEdit is also a QAbstractSpinBox, so its check
    // must come first. A date at its minimum falls through to the spin-box branch, which compares
    // the special-value text instead of the date.
    if (auto* edit = qobject_cast<QLineEdit*>(found))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(found))
        text = combo->currentText();
    else if (auto* date = qobject_cast<QDateEdit*>(found);
             date && date->date() != date->minimumDate())
        text = date->date().toString(Qt::ISODate);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(found))
        text = spin->text();
    QCOMPARE(text, shown);
}

void TestTabRDS::anotherProjectEndsTheOldSubscriptions()
{
    RdsPageKit kit(RdsPageKit::sources({1}));
    // openProject gives a second store with sources 5 and 6.
    QSharedPointer<FMSettings> second =
        kit.openProject(QStringLiteral("second.fm"), RdsPageKit::sources({5, 6}));
    const QSharedPointer<FMSettings> first = kit.store;
    kit.page->setProgram(second);
    kit.deliver();
    // After the switch, unsubscribeAll on the old store must report false for the page, so the
    // page holds no subscription there any more. Switching back then reloads source 1 alone.
    QVERIFY(!first->unsubscribeAll(kit.page.get()));
    QCOMPARE(kit.rowIds(), QList<int>({5, 6}));
    kit.page->setProgram(first);
    kit.deliver();
    QCOMPARE(kit.rowIds(), QList<int>({1}));
}

void TestTabRDS::closingWithAnOpenEditorIsQuiet()
{
    // The name in row 0 is being edited but not committed when the page is destroyed.
    RdsPageKit kit(RdsPageKit::sources({1, 2}));
    kit.page->show();
    QApplication::setActiveWindow(kit.page.get());
    QVERIFY(QTest::qWaitForWindowActive(kit.page.get()));
    kit.table()->editItem(kit.table()->item(0, 0));
    auto* editor = kit.table()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("halb"));
    // The dying editor and fields signal while the page is half gone.
    kit.page.reset();
    // The store keeps the old name: nothing the dying editor or fields emit may be written.
    QCOMPARE(kit.store->rdsSource(1).name, QStringLiteral("Quelle 1"));
}

QTEST_MAIN(TestTabRDS)
#include "tst_tabrds.moc"
