// The RDS2 form of the RDS page: the ODA table with its editors, the
// per-stream rates of one group, the group buttons' colours, and the group
// rates the basic and RadioText forms feed into the same table.
#include "RdsPageKit.h"
#include "rds/ODAModel.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace {

using Keys = RdsPageKit::Keys;
using Edit = void (*)(RdsPageKit&);

// A new row as the add button makes it, in its stored form.
const QString kNewRowText = QStringLiteral("0 601f cafe 1234 400 400 400 400 0 0 0 0 0");

Keys sourceWith(const Keys& extra)
{
    return RdsPageKit::sources({1}) + extra;
}

// What the store holds for a key of source 1, as the text of the file.
QString stored(const RdsPageKit& kit, const QString& key)
{
    // The store is read with dotted keys, while kits are built from slash keys. Reading key
    // "oda.0" asks for rds.1.oda.0, which a kit fills from rds.1/oda/0.
    const QVariant value = kit.store->value(QStringLiteral("rds.1.") + key);
    // An ODA row or a rate entry comes back as a string list. Joining it with single spaces lets
    // it be compared with texts such as kNewRowText; any other value is compared by its plain
    // text.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(' '))
                                                    : value.toString();
}

// Averages each channel, alpha included, with integer division, so red 255 against red 0 gives
// 127. Expected colours are built with it and compared exactly, so this rounding matters.
QColor halfway(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                  (a.alpha() + b.alpha()) / 2);
}

// Replaces a spin box's text as the user types it and confirms it: typed
// digits count once Return is pressed.
void typeInto(QSpinBox* box, const QString& text)
{
    // Delete on the selected text empties the box first, so typing 40 into a box that holds 0
    // gives 40 and not 040.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Indexes the model behind the view named ODA, the same model the delegate writes into in
// editOdaCell.
QModelIndex odaCell(RdsPageKit& kit, int row, int column)
{
    return kit.find<QTableView>("ODA")->model()->index(row, column);
}

// Opens the table's own editor on a cell, types into it, steps it down
// with the arrow key and commits it.
void editOdaCell(RdsPageKit& kit, int row, int column, const QString& text, int stepsDown)
{
    // Goes through the view's delegate as the view itself would when editing. This tests the
    // delegate's own reading and writing of the cell, not only the model.
    auto* view = kit.find<QTableView>("ODA");
    const QModelIndex index = odaCell(kit, row, column);
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    // The editor is made without the view opening it. The unique_ptr deletes it when the helper
    // returns, including the early return QVERIFY makes on failure.
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    auto* box = qobject_cast<QSpinBox*>(editor.get());
    QVERIFY(box);
    // setEditorData loads the cell's current value first, so the typed text replaces a real value
    // when an earlier edit has set one.
    delegate->setEditorData(box, index);
    typeInto(box, text);
    for (int step = 0; step < stepsDown; ++step)
        QTest::keyClick(box, Qt::Key_Down);
    // Stepped below 0, a check word's editor offers "auto".
    if (stepsDown > 0 && column >= ODAModel::CheckA && column < ODAModel::RateS0)
        QCOMPARE(box->text(), QStringLiteral("auto"));
    // Only the write happens here. The caller checks the store right after this, and calls
    // deliver() before checking what the cell shows.
    delegate->setModelData(box, view->model(), index);
}

void selectGroupButton(RdsPageKit& kit, const char* name)
{
    // In the rows of this file an A button stands with entry n and a B button with entry n + 16:
    // A5 with gmin/5, B14 with gmin/30 and B11 with gmin.27.
    kit.find<QToolButton>(name)->click();
}

QStringList gminKeys(const QStringList& keys)
{
    // Keeps only keys containing gmin, so a check sees the rate writes of an edit and not the
    // other keys the same edit writes. Both the gmin/14 and the gmin14 forms match.
    QStringList found;
    for (const QString& key : keys) {
        if (key.contains(QLatin1String("gmin")))
            found.append(key);
    }
    return found;
}

} // namespace

// Registers the function pointer so it can be a QTest data column; the captureless lambdas in the
// data functions convert to it.
Q_DECLARE_METATYPE(Edit)

class TestTabRDSRates : public QObject
{
    Q_OBJECT
private slots:
    void odaCellsShowStoredWords_data();
    void odaCellsShowStoredWords();
    void odaEditorStoresAndShows_data();
    void odaEditorStoresAndShows();
    void odaEditThatIsNoNumberIsNotSaved();
    void deletingOdaRowsKeepsTheOthersInOrder();

    void groupButtonShowsItsStreams_data();
    void groupButtonShowsItsStreams();
    void streamFieldsWriteTheGroup_data();
    void streamFieldsWriteTheGroup();
    void uncheckingOnFollowsIntoTheBasicForm();
    void groupButtonColours_data();
    void groupButtonColours();

    void formRatesFillTheTable_data();
    void formRatesFillTheTable();
    void loadingWritesNoRates();
    void otherEditsLeaveTheGroup_data();
    void otherEditsLeaveTheGroup();

    // The shared page stays within its function, and goes with a failure.
    void init()
    {
        // init runs before every data row. Any test other than odaCellsShowStoredWords drops the
        // shared page here, so a page built by that test never stays alive under another one.
        if (qstrcmp(QTest::currentTestFunction(), "odaCellsShowStoredWords") != 0)
            odaShown.reset();
    }
    void cleanup()
    {
        // A failed row drops the page, so the next row of the same test builds a fresh one instead
        // of reading a page in an unknown state.
        if (QTest::currentTestFailed())
            odaShown.reset();
    }
    // Frees the page left by the last row once all test functions have run.
    void cleanupTestCase() { odaShown.reset(); }

private:
    // The page shared by the rows of odaCellsShowStoredWords, and the stored row text it was built
    // from. A row with another text builds a new page.
    std::unique_ptr<RdsPageKit> odaShown;
    QString odaShownRow;
};

// Column n shows field n of the stored row: 0-3 are data words, 4-7 check words and 8-11 stream
// rates. Data words show as four upper-case hex digits and check words as three. A check word of
// 400 hex (1024) or more shows as auto, as 400 and ffff do in columns 6 and 7.
void TestTabRDSRates::odaCellsShowStoredWords_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    // Block B names group 11A, one an ODA may use.
    const QString row = QStringLiteral("d3c1 b000 a 1234 3ff 5 400 ffff 60 -3 0 685 1");
    QTest::newRow("data word zero-padded, upper case") << row << 2 << "000A";
    QTest::newRow("data word with letters") << row << 0 << "D3C1";
    QTest::newRow("check word 1023") << row << 4 << "3FF";
    QTest::newRow("check word 5") << row << 5 << "005";
    QTest::newRow("check word 1024 is auto") << row << 6 << "auto";
    QTest::newRow("check word far above 1023 is auto") << row << 7 << "auto";
    QTest::newRow("rate of stream 0") << row << 8 << "60";
    QTest::newRow("rate of stream 3") << row << 11 << "685";
}

void TestTabRDSRates::odaCellsShowStoredWords()
{
    QFETCH(QString, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    // The rows only read the page, and show one stored row: they share a
    // page for as long as the row is the same.
    if (!odaShown || odaShownRow != row) {
        // The row is stored as slot 0 of source 1's ODA list.
        odaShown = std::make_unique<RdsPageKit>(sourceWith({{QStringLiteral("rds.1/oda/0"), row}}));
        odaShownRow = row;
    }
    RdsPageKit& kit = *odaShown;
    // The vertical header of the single row reads 0, the number of its slot.
    QCOMPARE(odaCell(kit, 0, column).data().toString(), shown);
    QCOMPARE(kit.find<QTableView>("ODA")->model()->headerData(0, Qt::Vertical).toString(),
             QStringLiteral("0"));
}

// Each row starts from a new row made by the add button. A non-empty before is typed first, so the
// cell holds 2A, which the auto cases then replace. Auto is stored as 400 in its field, whether
// typed as -1 or reached by stepping below 0. For example, -1 in column 6 leaves field 6 at 400.
void TestTabRDSRates::odaEditorStoresAndShows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stepsDown");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::newRow("auto typed as -1 in check word C")
        << 6 << "2a"
        << "-1" << 0 << "0 601f cafe 1234 400 400 400 400 0 0 0 0 0"
        << "auto";
    QTest::newRow("auto by stepping below 0 in check word B")
        << 5 << "2a"
        << "0" << 1 << "0 601f cafe 1234 400 400 400 400 0 0 0 0 0"
        << "auto";
    QTest::newRow("check word A 3ff") << 4 << ""
                                      << "3ff" << 0 << "0 601f cafe 1234 3ff 400 400 400 0 0 0 0 0"
                                      << "3FF";
    QTest::newRow("check word D 5") << 7 << ""
                                    << "5" << 0 << "0 601f cafe 1234 400 400 400 5 0 0 0 0 0"
                                    << "005";
    QTest::newRow("data word B") << 1 << ""
                                 << "abcd" << 0 << "0 abcd cafe 1234 400 400 400 400 0 0 0 0 0"
                                 << "ABCD";
    QTest::newRow("stream 2 rate") << 10 << ""
                                   << "40" << 0 << "0 601f cafe 1234 400 400 400 400 0 0 40 0 0"
                                   << "40";
}

void TestTabRDSRates::odaEditorStoresAndShows()
{
    QFETCH(int, column);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, stepsDown);
    QFETCH(QString, written);
    QFETCH(QString, shown);
    RdsPageKit kit(RdsPageKit::sources({1}));
    // The add button writes the new row to the store. The test calls deliver() before counting the
    // table's rows.
    kit.find<QPushButton>("BaddODA")->click();
    QCOMPARE(stored(kit, QStringLiteral("oda.0")), kNewRowText);
    kit.deliver();
    QCOMPARE(odaCell(kit, 0, column).model()->rowCount(), 1);

    if (!before.isEmpty()) {
        editOdaCell(kit, 0, column, before, 0);
        kit.deliver();
        // 2a shows as 02A: three upper-case hex digits for a check word.
        QCOMPARE(odaCell(kit, 0, column).data().toString(), QStringLiteral("02A"));
    }
    editOdaCell(kit, 0, column, typed, stepsDown);
    // The store is checked before deliver(), so the value comes from the edit itself and not from
    // a reload.
    QCOMPARE(stored(kit, QStringLiteral("oda.0")), written);
    kit.deliver();
    QCOMPARE(odaCell(kit, 0, column).data().toString(), shown);
}

// Text that is no hex number is refused by setData, which returns false. Nothing is written, and
// the stored row stays as it was.
void TestTabRDSRates::odaEditThatIsNoNumberIsNotSaved()
{
    RdsPageKit kit(sourceWith({{QStringLiteral("rds.1/oda/0"), kNewRowText}}));
    QAbstractItemModel* model = kit.find<QTableView>("ODA")->model();
    const QModelIndex cell = odaCell(kit, 0, 2);
    QVERIFY(!model->setData(cell, QStringLiteral("cafe?")));
    QCOMPARE(cell.data().toString(), QStringLiteral("0000"));
    QCOMPARE(kit.written(), QStringList());
    QCOMPARE(stored(kit, QStringLiteral("oda.0")), kNewRowText);
}

void TestTabRDSRates::deletingOdaRowsKeepsTheOthersInOrder()
{
    // Five rows whose first word is their slot number, 0 to 4, so the order after deleting can be
    // read from the store.
    Keys keys;
    for (int row = 0; row < 5; ++row)
        keys.append({QStringLiteral("rds.1/oda/%1").arg(row),
                     QStringLiteral("%1 601f cafe 1234 400 400 400 400 0 0 0 0 0").arg(row)});
    RdsPageKit kit(sourceWith(keys));
    auto* view = kit.find<QTableView>("ODA");
    QCOMPARE(view->model()->rowCount(), 5);
    // Cells of rows 1 and 3 are selected, two of them in row 3. After the delete button, three
    // rows remain: the old rows 0, 2 and 4.
    view->selectionModel()->select(odaCell(kit, 1, 3), QItemSelectionModel::Select);
    view->selectionModel()->select(odaCell(kit, 3, 0), QItemSelectionModel::Select);
    view->selectionModel()->select(odaCell(kit, 3, 9), QItemSelectionModel::Select);
    kit.find<QPushButton>("BdelODA")->click();

    // The remaining rows move up to slots 0-2 in their old order. Slot 1 now holds the row whose
    // first word is 2, and slot 2 the one with 4.
    for (const auto& [row, first] : {std::pair{0, 0}, {1, 2}, {2, 4}})
        QCOMPARE(stored(kit, QStringLiteral("oda.%1").arg(row)),
                 QStringLiteral("%1 601f cafe 1234 400 400 400 400 0 0 0 0 0").arg(first));
    // Slots at or above the new count are removed from the store, not left holding old rows.
    QVERIFY(!kit.store->contains(QStringLiteral("rds.1.oda.3")));
    QVERIFY(!kit.store->contains(QStringLiteral("rds.1.oda.4")));
    kit.deliver();
    QCOMPARE(view->model()->rowCount(), 3);
    // After the reload, the last row shows its first word 4 as 0004.
    QCOMPARE(odaCell(kit, 2, 0).data().toString(), QStringLiteral("0004"));
}

void TestTabRDSRates::groupButtonShowsItsStreams_data()
{
    // A value is the switch followed by the four stream rates. A negative rate is a filled stream:
    // it shows as its absolute value with that stream's fill box checked. For example, -40 on
    // stream 2 shows 40 with f2 checked.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<bool>>("filled");
    QTest::newRow("5A, stream 2 at -40")
        << "gmin/5"
        << "1 0 0 -40 0"
        << "A5" << true << QList<int>{0, 0, 40, 0} << QList<bool>{false, false, true, false};
    QTest::newRow("14B off, streams 0 and 3")
        << "gmin/30"
        << "0 25 0 0 -7"
        << "B14" << false << QList<int>{25, 0, 0, 7} << QList<bool>{false, false, false, true};
}

void TestTabRDSRates::groupButtonShowsItsStreams()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(bool, on);
    QFETCH(QList<int>, shown);
    QFETCH(QList<bool>, filled);
    RdsPageKit kit(sourceWith({{QStringLiteral("rds.1/") + key, value}}));
    auto* onBox = kit.find<QCheckBox>("on");
    // The switch stays disabled until a group button picks an entry.
    QVERIFY(!onBox->isEnabled());

    kit.find<QToolButton>(qPrintable(button))->click();
    QVERIFY(onBox->isEnabled());
    QCOMPARE(onBox->isChecked(), on);
    // Labels of streams 1-3 that have a rate take the tint: halfway from the plain colour to blue,
    // lightened by a factor of 120. Labels without a rate keep label 0's colour.
    const QColor plain = kit.find<QLabel>("l0")->palette().color(QPalette::Window);
    const QColor tint = halfway(plain, Qt::blue).lighter(120);
    for (int stream = 0; stream < 4; ++stream) {
        const QByteArray number = QByteArray::number(stream);
        auto* box = kit.find<QSpinBox>(("g" + number).constData());
        QVERIFY(box->isEnabled());
        QCOMPARE(box->value(), shown.at(stream));
        QCOMPARE(kit.find<QCheckBox>(("f" + number).constData())->isChecked(), filled.at(stream));
        if (stream > 0) {
            auto* label = kit.find<QLabel>(("l" + number).constData());
            QCOMPARE(label->palette().color(QPalette::Window),
                     shown.at(stream) != 0 ? tint : plain);
        }
    }
    // Showing an entry writes nothing.
    QCOMPARE(kit.written(), QStringList());
}

void TestTabRDSRates::streamFieldsWriteTheGroup_data()
{
    // present holds dotted key=value pairs as stored; removed holds keys that must be gone. In the
    // first row, typing 40 and then checking the fill box stores -40, and the switch, never
    // clicked, stays 0.
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("removed");
    QTest::newRow("stream 2 filled at 40") << Keys{} << Edit([](RdsPageKit& kit) {
        selectGroupButton(kit, "A5");
        typeInto(kit.find<QSpinBox>("g2"), QStringLiteral("40"));
        kit.find<QCheckBox>("f2")->click();
    }) << QStringList{QStringLiteral("gmin.5=0 0 0 -40 0")}
                                           << QStringList{};
    // B11 is entry 27. Clicking on sets the switch to 1 before stream 1 gets 12.
    QTest::newRow("11B switched on with stream 1") << Keys{} << Edit([](RdsPageKit& kit) {
        selectGroupButton(kit, "B11");
        kit.find<QCheckBox>("on")->click();
        typeInto(kit.find<QSpinBox>("g1"), QStringLiteral("12"));
    }) << QStringList{QStringLiteral("gmin.27=1 0 12 0 0")}
                                                   << QStringList{};
    // Both key forms, gmin/9 and gmin9, are stored. With the switch off and the only rate set to
    // 0, the entry holds nothing, and the write removes both.
    QTest::newRow("all rates 0 removes both keys")
        << Keys{{QStringLiteral("rds.1/gmin/9"), QStringLiteral("0 10 0 0 0")},
                {QStringLiteral("rds.1/gmin9"), QStringLiteral("0 10 0 0 0")}}
        << Edit([](RdsPageKit& kit) {
               selectGroupButton(kit, "A9");
               typeInto(kit.find<QSpinBox>("g0"), QStringLiteral("0"));
           })
        << QStringList{} << QStringList{QStringLiteral("gmin.9"), QStringLiteral("gmin9")};
}

void TestTabRDSRates::streamFieldsWriteTheGroup()
{
    QFETCH(Keys, keys);
    QFETCH(Edit, edit);
    QFETCH(QStringList, present);
    QFETCH(QStringList, removed);
    RdsPageKit kit(sourceWith(keys));
    edit(kit);
    for (const QString& expected : present) {
        // Each present pair is split at = into the key and the stored text.
        const QStringList parts = expected.split(QLatin1Char('='));
        QCOMPARE(stored(kit, parts.at(0)), parts.at(1));
    }
    for (const QString& key : removed)
        QVERIFY2(!kit.store->contains(QStringLiteral("rds.1.") + key), qPrintable(key));
    // The reload after the write shows the entry as it was written.
    kit.deliver();
    for (const QString& expected : present) {
        // Takes the entry number out of the key. For gmin.27=1 0 12 0 0, the part after the first
        // dot is 27=1 0 12 0 0, and the part of that before = is 27.
        const int entry =
            expected.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0).toInt();
        // Field 0 is the switch, so field 3 is the rate of stream 2 and is compared with
        // rate.rate.at(2).
        const QStringList fields = expected.section(QLatin1Char('='), 1).split(QLatin1Char(' '));
        // The entry is read back as the store parses it, not as text.
        const GroupRate rate = kit.store->rdsSource(1).gmin.rows().at(entry);
        QCOMPARE(int(rate.on), fields.at(0).toInt());
        QCOMPARE(rate.rate.at(2), fields.at(3).toInt());
    }
}

void TestTabRDSRates::uncheckingOnFollowsIntoTheBasicForm()
{
    // Entry 14 is on with stream 0 at 40, so the basic form shows group14 checked and rate14 at
    // 40.
    RdsPageKit kit(sourceWith({{QStringLiteral("rds.1/gmin/14"), QStringLiteral("1 40 0 0 0")}}));
    kit.page->show();
    auto* group14 = kit.find<QGroupBox>("group14");
    QVERIFY(group14->isChecked());
    QCOMPARE(kit.find<QSpinBox>("rate14")->value(), 40);

    selectGroupButton(kit, "A14");
    kit.find<QCheckBox>("on")->click();
    // Unchecking on in the RDS2 form also unchecks the basic form's group box for the same entry.
    QVERIFY(!group14->isChecked());
    // Only the RDS2 form's values: the basic form's rate slot, which would
    // zero the rate of a group switched off, kept still.
    QCOMPARE(stored(kit, QStringLiteral("gmin.14")), QStringLiteral("0 40 0 0 0"));
    // Of all gmin keys, only the slash form of entry 14 is written, and only once.
    QCOMPARE(gminKeys(kit.written()), QStringList({QStringLiteral("rds.1/gmin/14")}));
    QVERIFY(!group14->isChecked());

    // With the switch off, a 0 in stream 0 leaves the entry empty, and both key forms are removed.
    typeInto(kit.find<QSpinBox>("g0"), QStringLiteral("0"));
    QVERIFY(!kit.store->contains(QStringLiteral("rds.1.gmin.14")));
    QVERIFY(!kit.store->contains(QStringLiteral("rds.1.gmin14")));
}

void TestTabRDSRates::groupButtonColours_data()
{
    // With the switch on, stream 0 alone or no rate gives green, and a rate on streams 1-3 gives
    // blue. With the switch off, a rate gives yellow. Off and empty keeps the plain button colour,
    // given here as an invalid QColor.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("signal");
    QTest::newRow("on, stream 0 only: green") << "1 30 0 0 0" << QColor(Qt::green);
    QTest::newRow("on without rates: green") << "1 0 0 0 0" << QColor(Qt::green);
    QTest::newRow("on with stream 2: blue") << "1 30 0 -5 0" << QColor(Qt::blue);
    QTest::newRow("off with rates: yellow") << "0 0 8 0 0" << QColor(Qt::yellow);
    QTest::newRow("off, no rates: plain") << "0 0 0 0 0" << QColor();
}

void TestTabRDSRates::groupButtonColours()
{
    QFETCH(QString, value);
    QFETCH(QColor, signal);
    RdsPageKit kit(sourceWith({{QStringLiteral("rds.1/gmin/6"), value}}));
    const QColor base = QApplication::palette().color(QPalette::Button);
    // The button's colour is halfway between the application's button colour and the signal
    // colour; an invalid signal leaves the base colour.
    const QColor expected = signal.isValid() ? halfway(base, signal) : base;
    auto* button = kit.find<QToolButton>("A6");
    QCOMPARE(button->palette().color(QPalette::Button), expected);
    // The button is filled with it: a pixel inside its frame, away from the text.
    button->resize(button->sizeHint());
    const QImage image = button->grab().toImage();
    // x = 2 at half height lies inside the frame on the left, clear of the text. rgb() leaves
    // alpha out of the comparison.
    QCOMPARE(image.pixelColor(2, image.height() / 2).rgb(), expected.rgb());
    // A neighbour without rates keeps the plain palette.
    QCOMPARE(kit.find<QToolButton>("A7")->palette().color(QPalette::Button), base);
}

void TestTabRDSRates::formRatesFillTheTable_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // With rtxt 2, choosing 11A for eRT switches entry 11 on and sets stream 0 to 150. The 7 on
    // stream 1 is kept.
    QTest::newRow("eRT group 11A fills entry 11, streams 1-3 kept")
        << Keys{{QStringLiteral("rds.1/gmin/11"), QStringLiteral("0 0 7 0 0")},
                {QStringLiteral("rds.1/rtxt"), 2}}
        << Edit([](RdsPageKit& kit) {
               auto* combo = kit.find<QComboBox>("eRTgroup");
               combo->setCurrentIndex(combo->findText(QStringLiteral("11A")));
           })
        << "gmin.11"
        << "1 150 7 0 0";
    // eRT and RT+ moved to a type without a rate take the rate of the type
    // they leave along, as SET moves it: the type left sends nothing.
    const Keys ertIn9{{QStringLiteral("rds.1/gmin/9"), QStringLiteral("1 30 2 0 0")},
                      {QStringLiteral("rds.1/rtxt"), 2 | 64}};
    // Both eRT rows start from the same keys and the same edit. One checks the entry the rate
    // moves to, the other the entry it leaves.
    const Edit ertTo12 = [](RdsPageKit& kit) {
        auto* combo = kit.find<QComboBox>("eRTgroup");
        combo->setCurrentIndex(combo->findText(QStringLiteral("12A")));
    };
    QTest::newRow("eRT moved to 12A takes its rate along") << ertIn9 << ertTo12 << "gmin.12"
                                                           << "1 30 2 0 0";
    // A missing key reads as empty text, so an empty value means entry 9 is gone from the store.
    QTest::newRow("eRT moved to 12A leaves 9A without a rate") << ertIn9 << ertTo12 << "gmin.9"
                                                               << "";
    const Keys plusIn7{{QStringLiteral("rds.1/gmin/7"), QStringLiteral("1 20 0 0 0")},
                       {QStringLiteral("rds.1/rtxt"), 128}};
    // The RT+ rows do the same through pRTgroup, moving entry 7's 1 20 0 0 0 to entry 11.
    const Edit plusTo11 = [](RdsPageKit& kit) {
        auto* combo = kit.find<QComboBox>("pRTgroup");
        combo->setCurrentIndex(combo->findText(QStringLiteral("11A")));
    };
    QTest::newRow("RT+ moved to 11A takes its rate along") << plusIn7 << plusTo11 << "gmin.11"
                                                           << "1 20 0 0 0";
    QTest::newRow("RT+ moved to 11A leaves 7A without a rate") << plusIn7 << plusTo11 << "gmin.7"
                                                               << "";
    // Checking fill8 turns stream 0's 90 into -90, the filled form.
    QTest::newRow("8A filled with free groups")
        << Keys{{QStringLiteral("rds.1/gmin/8"), QStringLiteral("1 90 0 0 0")}}
        << Edit([](RdsPageKit& kit) { kit.find<QCheckBox>("fill8")->click(); }) << "gmin.8"
        << "1 -90 0 0 0";
    // Switching 4A on with no stored entry gives stream 0 a rate of 1, which the row name reads as
    // once a minute.
    QTest::newRow("4A switched on goes once a minute")
        << Keys{} << Edit([](RdsPageKit& kit) { kit.find<QGroupBox>("group04")->setChecked(true); })
        << "gmin.4"
        << "1 1 0 0 0";
    // Switching 0A off clears the switch and the stream 0 rate but keeps the 3 on stream 1.
    QTest::newRow("0A switched off drops its stream-0 rate")
        << Keys{{QStringLiteral("rds.1/gmin/0"), QStringLiteral("1 200 3 0 0")}}
        << Edit([](RdsPageKit& kit) { kit.find<QGroupBox>("group00")->setChecked(false); })
        << "gmin.0"
        << "0 0 3 0 0";
}

void TestTabRDSRates::formRatesFillTheTable()
{
    QFETCH(Keys, keys);
    QFETCH(Edit, edit);
    QFETCH(QString, key);
    QFETCH(QString, value);
    RdsPageKit kit(sourceWith(keys));
    kit.page->show();
    edit(kit);
    // The value is compared straight after the edit, without deliver(), so it is what the edit
    // itself wrote.
    QCOMPARE(stored(kit, key), value);
}

void TestTabRDSRates::loadingWritesNoRates()
{
    RdsPageKit kit(sourceWith({{QStringLiteral("rds.1/gmin/0"), QStringLiteral("1 40 0 0 0")}}));
    // Another writer changes the rates: the page loads them into switches
    // and rate fields whose rate slot must keep still meanwhile.
    std::array<GroupRate, GroupRate::kGroupCount> rates = kit.store->rdsSource(1).gmin;
    rates[0] = GroupRate{1, {55, 0, 0, 0}};
    // Entry 8's negative rate is a filled stream, so its group box and fill8 are expected checked
    // after the reload.
    rates[8] = GroupRate{1, {-20, 0, 0, 0}};
    rates[14] = GroupRate{1, {33, 0, 0, 0}};
    kit.store->setGroupRates(1, rates);
    // setGroupRates plays the other writer. Collecting and then clearing the recorder drops its
    // notifications, so written() below holds only what the page writes while loading.
    kit.recorder.collect();
    kit.recorder.clear();
    kit.deliver();

    QCOMPARE(kit.find<QSpinBox>("rate0")->value(), 55);
    QVERIFY(kit.find<QGroupBox>("group08")->isChecked());
    QVERIFY(kit.find<QCheckBox>("fill8")->isChecked());
    QCOMPARE(kit.find<QSpinBox>("rate14")->value(), 33);
    // Loading the new rates into the switches and rate fields writes no gmin key and creates no
    // entry 3. The store stays equal to what was set.
    QCOMPARE(gminKeys(kit.written()), QStringList());
    QVERIFY(!kit.store->contains(QStringLiteral("rds.1.gmin.3")));
    QCOMPARE(kit.store->rdsSource(1).gmin, rates);
}

void TestTabRDSRates::otherEditsLeaveTheGroup_data()
{
    QTest::addColumn<QString>("groupKey");
    QTest::addColumn<Edit>("edit");
    // Seven edits away from the group tables. Each runs once with rtgrp and once with ertg at 13,
    // giving 14 rows, such as "rtgrp 13, PS edited".
    const auto rows = {
        std::pair{"rate 1 typed", Edit([](RdsPageKit& kit) {
                      typeInto(kit.find<QSpinBox>("rate1"), QStringLiteral("5"));
                  })},
        std::pair{"15A switched on",
                  Edit([](RdsPageKit& kit) { kit.find<QGroupBox>("group15")->setChecked(true); })},
        std::pair{"RT+ switch toggled", Edit([](RdsPageKit& kit) {
                      auto* box = kit.find<QGroupBox>("gRTplus");
                      box->setChecked(!box->isChecked());
                  })},
        std::pair{"RT+ rate typed", Edit([](RdsPageKit& kit) {
                      typeInto(kit.find<QSpinBox>("rateRTp"), QStringLiteral("60"));
                  })},
        std::pair{"eRT switch toggled", Edit([](RdsPageKit& kit) {
                      auto* box = kit.find<QCheckBox>("sendRTe");
                      box->setChecked(!box->isChecked());
                  })},
        std::pair{"eRT rate typed", Edit([](RdsPageKit& kit) {
                      typeInto(kit.find<QSpinBox>("rateRTe"), QStringLiteral("70"));
                  })},
        std::pair{"PS edited", Edit([](RdsPageKit& kit) {
                      // Types NEU over the whole PS text and confirms it with Return.
                      auto* ps = kit.find<QLineEdit>("PS");
                      ps->setFocus();
                      ps->selectAll();
                      QTest::keyClicks(ps, QStringLiteral("NEU"));
                      QTest::keyClick(ps, Qt::Key_Return);
                  })},
    };
    for (const char* groupKey : {"rtgrp", "ertg"}) {
        for (const auto& [name, edit] : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 13, %2").arg(groupKey, name)))
                << QString::fromLatin1(groupKey) << edit;
    }
}

void TestTabRDSRates::otherEditsLeaveTheGroup()
{
    QFETCH(QString, groupKey);
    QFETCH(Edit, edit);
    // A group other than the default, and rates of groups the edits do
    // not touch: an edit elsewhere on the page writes none of them.
    RdsPageKit kit(sourceWith({{QStringLiteral("rds.1/") + groupKey, 13},
                               {QStringLiteral("rds.1/gmin/0"), QStringLiteral("1 30 0 0 0")},
                               {QStringLiteral("rds.1/gmin/8"), QStringLiteral("1 25 0 0 0")}}));
    kit.page->show();
    // rtgrp belongs to the RT+ combo and ertg to the eRT combo; group 13 shows as 13A.
    const char* combo = groupKey == QLatin1String("rtgrp") ? "pRTgroup" : "eRTgroup";
    QCOMPARE(kit.find<QComboBox>(combo)->currentText(), QStringLiteral("13A"));

    edit(kit);
    // deliver() runs the reload after the edit, so a rewrite of the rates or the group during that
    // reload would show in the checks below.
    kit.deliver();
    QCOMPARE(stored(kit, QStringLiteral("gmin.0")), QStringLiteral("1 30 0 0 0"));
    QCOMPARE(stored(kit, QStringLiteral("gmin.8")), QStringLiteral("1 25 0 0 0"));
    QCOMPARE(stored(kit, groupKey), QStringLiteral("13"));
    const RDSSource source = kit.store->rdsSource(1);
    // The group number is checked both as stored text and as a field of the parsed source.
    QCOMPARE(groupKey == QLatin1String("rtgrp") ? source.rtgrp : source.ertg, quint8(13));
}

QTEST_MAIN(TestTabRDSRates)
#include "tst_tabrdsrates.moc"
