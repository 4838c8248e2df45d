// List rows the project file holds as written because a field of them does
// not read (an EON PI "zzzz", an ODA rate "30.5", an RT+ content type 64,
// an AF "95.8" where the list counts tenths): the RDS page shows the file's
// text, marked as not sent, and an edit of another row leaves them in the
// file as they were.
#include "RdsPageKit.h"
#include "RdsTestDecoder.h"
#include "board/RdsEncoder.h"
#include "gui/HeldRow.h"
#include "gui/StatusColours.h"
#include "rds/EONModel.h"
#include "rds/ODAModel.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace {

using Keys = RdsPageKit::Keys;

const QString kHeldEon = QStringLiteral("0 zzzz 5 1 0 0");
const QString kHeldOda = QStringLiteral("0 5000 cafe 1 400 400 400 400 30.5 0 0 0 1");
const QString kHeldTag = QStringLiteral("64 Title");
// Between two frequencies the encoder sends: a field that is no number, one
// in MHz where the list counts tenths, one outside every AF band.
const QString kAfs = QStringLiteral("958 abc 1012 95.8 1200");
constexpr int kAfOnManual = 1 | 4;

// Source 1 with a held row before a good one in each of its three tables,
// RT+ (in 7A) and EON sent, so that their tables are open for edits; the
// first EON row has the AF list of the manual one.
Keys projectWithHeldRows()
{
    Keys keys = RdsPageKit::sources({1});
    keys.append({QStringLiteral("rds.1/rtgrp"), 7});
    keys.append({QStringLiteral("rds.1/gmin/7"), QStringLiteral("1 10 0 0 0")});
    keys.append({QStringLiteral("rds.1/gmin/14"), QStringLiteral("1 10 0 0 0")});
    keys.append({QStringLiteral("rds.1/eon/0"), QStringLiteral("0 d3a0 3 1 0 0")});
    keys.append({QStringLiteral("rds.1/eon/0/af"), kAfs});
    keys.append({QStringLiteral("rds.1/eon/1"), kHeldEon});
    keys.append({QStringLiteral("rds.1/eon/2"), QStringLiteral("0 d3a2 3 1 0 0")});
    keys.append({QStringLiteral("rds.1/oda/0"), kHeldOda});
    keys.append({QStringLiteral("rds.1/oda/1"),
                 QStringLiteral("0 6000 cafe 2 400 400 400 400 30 0 0 0 1")});
    keys.append({QStringLiteral("rds.1/rttag/0"), kHeldTag});
    keys.append({QStringLiteral("rds.1/rttag/1"), QStringLiteral("4 The Artist")});
    keys.append({QStringLiteral("rds.1/afu"), kAfOnManual});
    keys.append({QStringLiteral("rds.1/afs"), kAfs});
    return keys;
}

// The frequencies source 1 sends from its manual AF list.
int offeredAfs(const RdsPageKit& kit)
{
    RDSSource source = kit.store->rdsSource(1);
    return RdsEncoder::buildAfTables(source, 0);
}

// The page shown, as the operator has it: its editing signals fire.
void show(RdsPageKit& kit)
{
    kit.page->show();
    QTRY_COMPARE_WITH_TIMEOUT(kit.page->currentSource(), 1, 120000);
    kit.deliver();
}

// The AF words of 14A for the other network PI, as a receiver reads them
// from what source 1 sends.
QSet<quint16> otherNetworkAfWords(const RdsPageKit& kit, quint16 pi)
{
    RDSSource source = kit.store->rdsSource(1);
    source.gmin.clear();
    source.gmin[14].on = 1;
    source.gmin[14].rate[0] = 60;
    RdsEncoder encoder;
    encoder.setSource(source, 95.0);
    RdsTestDecoder decoder;
    for (int i = 0; i < 400; ++i) {
        quint8 group[RdsEncoder::kGroupBytes];
        encoder.generate(group);
        decoder.add(group);
    }
    const QList<quint16> words = decoder.eon.value(pi).afWords;
    return QSet<quint16>(words.cbegin(), words.cend());
}

QString stored(const RdsPageKit& kit, const QString& key)
{
    return kit.store->value(QStringLiteral("rds.1/") + key).toString();
}

// Opens the table's own editor on a cell, types text into it and commits
// it, as the operator does.
void editCell(QAbstractItemView* view, int row, int column, const QString& text)
{
    const QModelIndex index = view->model()->index(row, column);
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(line);
    delegate->setEditorData(line, index);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
    delegate->setModelData(line, view->model(), index);
}

} // namespace

class TestTabRDSHeldRows : public QObject
{
    Q_OBJECT
private slots:
    void tableRowsShowTheFilesText_data();
    void tableRowsShowTheFilesText();
    void tagShowsTheFilesText();
    void editingAnotherTagKeepsTheHeldOne();
    void editedHeldTagGoesAsItReads();
    void afRowsShowTheFilesText_data();
    void afRowsShowTheFilesText();
    void editingAnotherAfKeepsTheHeldOnes();
    void editedHeldAfGoesAsItReads();
    void editingAnotherEonKeepsItsHeldAfs();
};

void TestTabRDSHeldRows::tableRowsShowTheFilesText_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("held"); // empty for a row read whole

    QTest::newRow("EON PI as the file has it")
        << "EON" << 1 << int(EONModel::PiColumn) << "zzzz" << kHeldEon;
    QTest::newRow("EON PTY of the held row")
        << "EON" << 1 << int(EONModel::PtyColumn) << "5" << kHeldEon;
    QTest::newRow("EON TP field of the held row")
        << "EON" << 1 << int(EONModel::TpColumn) << "1" << kHeldEon;
    QTest::newRow("EON row read whole") << "EON" << 0 << int(EONModel::PiColumn) << "D3A0"
                                        << "";
    QTest::newRow("EON AF list with fields as the file has them")
        << "EON" << 0 << int(EONModel::AfColumn) << "95.8 abc 101.2 95.8 1200 "
        << "abc 95.8 1200";
    QTest::newRow("EON AF list read whole") << "EON" << 2 << int(EONModel::AfColumn) << ""
                                            << "";
    QTest::newRow("ODA rate as the file has it")
        << "ODA" << 0 << int(ODAModel::RateS0) << "30.5" << kHeldOda;
    QTest::newRow("ODA block C as the file has it")
        << "ODA" << 0 << int(ODAModel::DataA + 2) << "cafe" << kHeldOda;
    QTest::newRow("ODA check word as the file has it")
        << "ODA" << 0 << int(ODAModel::CheckA) << "400" << kHeldOda;
    QTest::newRow("ODA row read whole") << "ODA" << 1 << int(ODAModel::RateS0) << "30"
                                        << "";
}

void TestTabRDSHeldRows::tableRowsShowTheFilesText()
{
    QFETCH(QString, view);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    QFETCH(QString, held);

    RdsPageKit kit(projectWithHeldRows());
    const QModelIndex cell =
        kit.find<QTableView>(view.toLatin1().constData())->model()->index(row, column);
    QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
    if (held.isEmpty()) {
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
        QVERIFY(!cell.data(Qt::ToolTipRole).toString().contains(HeldRow::toolTip(QString())));
        return;
    }
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), statusRed);
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), HeldRow::toolTip(held));
    QVERIFY(cell.data(Qt::ToolTipRole).toString().endsWith(held));
    QCOMPARE(kit.written(), QStringList());
}

void TestTabRDSHeldRows::tagShowsTheFilesText()
{
    RdsPageKit kit(projectWithHeldRows());
    QTableWidget* tags = kit.find<QTableWidget>("tags");
    QCOMPARE(tags->rowCount(), 2);
    auto* heldType = qobject_cast<QComboBox*>(tags->cellWidget(0, 0));
    QVERIFY(heldType);
    // No content type 64 exists: the combo names none and shows the field.
    QCOMPARE(heldType->currentIndex(), -1);
    QCOMPARE(heldType->placeholderText(), QStringLiteral("64"));
    QCOMPARE(heldType->toolTip(), HeldRow::toolTip(kHeldTag));
    QCOMPARE(tags->item(0, 1)->text(), QStringLiteral("Title"));
    QCOMPARE(tags->item(0, 1)->background().color(), statusRed);
    QCOMPARE(tags->item(0, 1)->toolTip(), HeldRow::toolTip(kHeldTag));

    auto* goodType = qobject_cast<QComboBox*>(tags->cellWidget(1, 0));
    QCOMPARE(goodType->currentIndex(), 4);
    QCOMPARE(tags->item(1, 1)->text(), QStringLiteral("The Artist"));
    QVERIFY(tags->item(1, 1)->toolTip().isEmpty());
    QCOMPARE(kit.written(), QStringList());
}

// The page saves the whole tag list on any edit: the held tag goes back as
// the file has it and stays off the air.
void TestTabRDSHeldRows::editingAnotherTagKeepsTheHeldOne()
{
    RdsPageKit kit(projectWithHeldRows());
    show(kit);
    QTableWidget* tags = kit.find<QTableWidget>("tags");
    editCell(tags, 1, 1, QStringLiteral("Someone"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("rttag/1")), QStringLiteral("4 Someone"),
                              10000);
    QCOMPARE(stored(kit, QStringLiteral("rttag/0")), kHeldTag);
    QVERIFY(kit.store->rdsSource(1).rttag.at(0).held());

    auto* type = qobject_cast<QComboBox*>(tags->cellWidget(1, 0));
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("rttag/1")), QStringLiteral("5 Someone"),
                              10000);
    QCOMPARE(stored(kit, QStringLiteral("rttag/0")), kHeldTag);
    QCOMPARE(kit.store->rdsSource(1).rttag.at(0).heldText, kHeldTag);
    kit.deliver();
    QCOMPARE(tags->item(0, 1)->text(), QStringLiteral("Title"));

    QVERIFY(kit.store->writeNow());
    QSettings onDisk(kit.store->fileName(), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("rds.1/rttag/0")).toString(), kHeldTag);
}

// An edit of the held tag itself: it goes out as the row then reads.
void TestTabRDSHeldRows::editedHeldTagGoesAsItReads()
{
    RdsPageKit kit(projectWithHeldRows());
    show(kit);
    QTableWidget* tags = kit.find<QTableWidget>("tags");
    auto* type = qobject_cast<QComboBox*>(tags->cellWidget(0, 0));
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("rttag/0")), QStringLiteral("0 Title"),
                              10000);
    QVERIFY(!kit.store->rdsSource(1).rttag.at(0).held());
    QCOMPARE(stored(kit, QStringLiteral("rttag/1")), QStringLiteral("4 The Artist"));
}

void TestTabRDSHeldRows::afRowsShowTheFilesText_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("held"); // empty for a frequency sent

    QTest::newRow("frequency before the held ones") << 0 << "95.8 MHz"
                                                    << "";
    QTest::newRow("no number") << 1 << "abc"
                               << "abc";
    QTest::newRow("frequency between the held ones") << 2 << "101.2 MHz"
                                                     << "";
    QTest::newRow("MHz where the list counts tenths") << 3 << "95.8"
                                                      << "95.8";
    QTest::newRow("outside every AF band") << 4 << "1200"
                                           << "1200";
}

void TestTabRDSHeldRows::afRowsShowTheFilesText()
{
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(QString, held);

    RdsPageKit kit(projectWithHeldRows());
    QTableWidget* afs = kit.find<QTableWidget>("AFmtab");
    QCOMPARE(afs->rowCount(), 5);
    const QTableWidgetItem* cell = afs->item(row, 1);
    QCOMPARE(cell->text(), shown);
    QCOMPARE(kit.store->rdsSource(1).afs.at(row).held(), !held.isEmpty());
    if (held.isEmpty()) {
        QVERIFY(cell->toolTip().isEmpty());
        QVERIFY(cell->background().color() != statusRed);
    } else {
        QCOMPARE(cell->background().color(), statusRed);
        QCOMPARE(cell->toolTip(), HeldRow::toolTip(held));
    }
    QCOMPARE(offeredAfs(kit), 2);
    QCOMPARE(kit.written(), QStringList());
}

// The page saves the whole manual list on any edit: the held fields go back
// in their places as the file has them and stay off the air.
void TestTabRDSHeldRows::editingAnotherAfKeepsTheHeldOnes()
{
    RdsPageKit kit(projectWithHeldRows());
    show(kit);
    QTableWidget* afs = kit.find<QTableWidget>("AFmtab");
    editCell(afs, 2, 1, QStringLiteral("100"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("afs")),
                              QStringLiteral("958 abc 1000 95.8 1200"), 10000);
    kit.deliver();
    QCOMPARE(afs->item(1, 1)->text(), QStringLiteral("abc"));
    QCOMPARE(afs->item(3, 1)->background().color(), statusRed);
    QCOMPARE(afs->item(2, 1)->text(), QStringLiteral("100.0 MHz"));
    QCOMPARE(offeredAfs(kit), 2);

    // A deletion of another row keeps them too.
    afs->setCurrentCell(0, 1);
    afs->item(0, 1)->setSelected(true);
    QTest::mouseClick(kit.find<QAbstractButton>("BdelAF"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("afs")),
                              QStringLiteral("abc 1000 95.8 1200"), 10000);
    kit.deliver();
    QCOMPARE(afs->item(0, 1)->text(), QStringLiteral("abc"));
    QCOMPARE(afs->item(0, 1)->toolTip(), HeldRow::toolTip(QStringLiteral("abc")));

    QVERIFY(kit.store->writeNow());
    QSettings onDisk(kit.store->fileName(), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("rds.1/afs")).toString(),
             QStringLiteral("abc 1000 95.8 1200"));
}

// An edit of a held field itself: it goes out as the row then reads.
void TestTabRDSHeldRows::editedHeldAfGoesAsItReads()
{
    RdsPageKit kit(projectWithHeldRows());
    show(kit);
    QTableWidget* afs = kit.find<QTableWidget>("AFmtab");
    editCell(afs, 3, 1, QStringLiteral("99"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("afs")),
                              QStringLiteral("958 abc 1012 990 1200"), 10000);
    const RDSSource source = kit.store->rdsSource(1);
    QVERIFY(!source.afs.at(3).held());
    QCOMPARE(source.afs.at(3).freq, 990);
    QCOMPARE(offeredAfs(kit), 3);
    kit.deliver();
    QCOMPARE(afs->item(3, 1)->text(), QStringLiteral("99.0 MHz"));
    QVERIFY(afs->item(3, 1)->toolTip().isEmpty());
}

// The page saves the whole EON table on any edit: the fields of a row's AF
// list the file holds as written go back in their places, and 14A sends
// only the frequencies that read.
void TestTabRDSHeldRows::editingAnotherEonKeepsItsHeldAfs()
{
    RdsPageKit kit(projectWithHeldRows());
    show(kit);
    // 95.8 and 101.2 MHz in one word; nothing for the three held fields.
    const QSet<quint16> sent{83 << 8 | 137};
    QCOMPARE(otherNetworkAfWords(kit, 0xD3A0), sent);

    auto* eon = kit.find<QTableView>("EON");
    editCell(eon, 2, EONModel::PsColumn, QStringLiteral("OTHER"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("eon/2/ps")), QStringLiteral("OTHER"),
                              10000);
    QCOMPARE(stored(kit, QStringLiteral("eon/0/af")), kAfs);
    const QList<AFEntry> af = kit.store->rdsSource(1).eon.at(0).af;
    QCOMPARE(af.size(), 5);
    for (int held : {1, 3, 4})
        QVERIFY(af.at(held).held());
    QCOMPARE(otherNetworkAfWords(kit, 0xD3A0), sent);
    kit.deliver();
    const QModelIndex list = eon->model()->index(0, EONModel::AfColumn);
    QCOMPARE(list.data().toString(), QStringLiteral("95.8 abc 101.2 95.8 1200 "));
    QCOMPARE(list.data(Qt::BackgroundRole).value<QColor>(), statusRed);

    // An edit of the row's own list that leaves the held fields in their
    // places keeps them as written.
    eon->model()->setData(list, QStringLiteral("95.8 abc 101.2 95.8 1200 99"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(kit, QStringLiteral("eon/0/af")),
                              QStringLiteral("958 abc 1012 95.8 1200 990"), 10000);

    QVERIFY(kit.store->writeNow());
    QSettings onDisk(kit.store->fileName(), QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("rds.1/eon/0/af")).toString(),
             QStringLiteral("958 abc 1012 95.8 1200 990"));
    QCOMPARE(onDisk.value(QStringLiteral("rds.1/eon/2/ps")).toString(), QStringLiteral("OTHER"));
}

QTEST_MAIN(TestTabRDSHeldRows)
#include "tst_tabrdsheldrows.moc"
