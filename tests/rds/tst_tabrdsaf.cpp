// The AF form of the RDS page: typing frequencies into the manual list, the
// validator of the frequency editor, the method-B hint, the send table and
// the regional marks, on a real store and the real widgets.
#include "RdsFormKit.h"
#include "board/RdsEncoder.h"
#include "gui/StatusColours.h"
#include "rds/AFTableSend.h"
#include "rds/AFValid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

namespace {

using Afs = QList<qint32>; // manual list as stored: a list head negative

// Bits of the source's afu field: AF on, automatic list, manual list and method B. The tests OR
// them together, for example kAfOn | kAfManual | kAfMethodB.
constexpr quint8 kAfOn = 1, kAfAuto = 2, kAfManual = 4, kAfMethodB = 8;
// Index of the AF tab in the page's "tabs" widget. It is also passed to showSource to open that
// tab.
constexpr int kAfTab = 1;

// A source that sends AF from its manual list, loaded and shown on the AF tab.
class AfKit : public RdsFormKit
{
public:
    // The signed manual list is turned into AFEntry records. The magnitude is the frequency, and a
    // negative value sets kNegativeMarker, which starts a new list. For example, {876, -990} gives
    // 876 unmarked and 990 marked.
    explicit AfKit(quint8 afu, const Afs& manual = {}) : RdsFormKit(withAfu(afu))
    {
        QList<AFEntry> list;
        for (qint32 f : manual) {
            AFEntry entry;
            entry.freq = std::abs(f);
            entry.marker = f < 0 ? AFEntry::kNegativeMarker : 0;
            list.append(entry);
        }
        // An empty manual list leaves the store's AF list untouched.
        if (!manual.isEmpty())
            store->setAFs(id, list);
        find<QTabWidget>("tabs")->setCurrentIndex(kAfTab);
        settle();
    }

    // AFmtab is the manual list table. Column 0 holds the regional/Start text and column 1 the
    // formatted frequency.
    QTableWidget* manual() const { return find<QTableWidget>("AFmtab"); }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = manual()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    // The manual list as stored in the afs key, with values separated by spaces, for example "876
    // -990".
    QString afs() const { return key(QStringLiteral("afs")).toString(); }

    void click(const char* button) const
    {
        auto* b = find<QAbstractButton>(button);
        // The click lands 4 px from the left edge at mid-height, then settle() runs so the page's
        // reaction is visible to the next check.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        settle();
    }

    // The press that sets the pressed cell comes first, as the user makes it.
    void doubleClick(QAbstractItemView* view, int row, int column) const
    {
        const QRect rect = view->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }

    // The colour painted at the right end of a cell, clear of its text.
    static QColor cellColour(QAbstractItemView* view, int row, int column)
    {
        const QRect rect = view->visualRect(view->model()->index(row, column));
        // The viewport is rendered to an image, so the check sees what is actually painted, style
        // included, not only the model's BackgroundRole.
        return view->viewport()->grab().toImage().pixelColor(rect.right() - 4, rect.center().y());
    }

private:
    // Only afu is set. Every other field keeps the value a default-constructed RDSSource has.
    static RDSSource withAfu(quint8 afu)
    {
        RDSSource source;
        source.afu = afu;
        return source;
    }
};

// Types into the editor of the current cell and commits with Return; the
// delegate commits through the event loop.
void typeIntoEditor(const QTableWidget* table, const QString& text);

QLineEdit* openEditor(const QTableWidget* table)
{
    // The open editor is the index widget of the current cell. Without one the test aborts at
    // once, since every later step would act on a null editor.
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->currentIndex()));
    if (!editor)
        qFatal("no frequency editor open");
    return editor;
}

void typeIntoEditor(const QTableWidget* table, const QString& text)
{
    QLineEdit* editor = openEditor(table);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    RdsFormKit::settle();
}

// Returns count consecutive values from 876 upward, for example 3 gives 876 877 878. This builds
// lists of an exact length for the method-B hint.
Afs fmFrequencies(int count)
{
    Afs list;
    for (int i = 0; i < count; ++i)
        list.append(876 + i);
    return list;
}

} // namespace

class TestTabRDSAF : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The editor formats with the default locale; the rows below are
        // written with a decimal point.
        QLocale::setDefault(QLocale::c());
    }

    void typedFrequencyIsStored_data()
    {
        QTest::addColumn<Afs>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("regional");
        QTest::addColumn<QString>("shown");
        // Each row gives the afs text after typing. The typed number is kept at ten times its
        // value: 95 MHz becomes 950, 1602 kHz becomes 16020, and 153 kHz becomes 1530. row,
        // regional and shown give the cell that must hold the new value and its two texts after
        // the reload.
        QTest::newRow("95 into an empty list") << Afs{} << "95"
                                               << "950" << 0 << "nein"
                                               << "95.0 MHz";
        QTest::newRow("1602 is kHz") << Afs{} << "1602"
                                     << "16020" << 0 << "nein"
                                     << "1602 kHz";
        QTest::newRow("153 is the first LF point") << Afs{} << "153"
                                                   << "1530" << 0 << "nein"
                                                   << "153 kHz";
        // A leading minus keeps the value negative in the store (-955) and makes column 0 read
        // "Start". The frequency column shows the value without the sign.
        QTest::newRow("minus makes a list head") << Afs{} << "-95.5"
                                                 << "-955" << 0 << "Start"
                                                 << "95.5 MHz";
        QTest::newRow("appended after the list") << Afs{876, -990} << "107.9"
                                                 << "876 -990 1079" << 2 << "nein"
                                                 << "107.9 MHz";
        // 990 already sits in the list headed by -950. -1000 opens a new list, so a second 990 is
        // accepted there and appended as row 3.
        QTest::newRow("the same frequency in another list") << Afs{-950, 990, -1000} << "99"
                                                            << "-950 990 -1000 990" << 3 << "nein"
                                                            << "99.0 MHz";
    }

    void typedFrequencyIsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, regional);
        QFETCH(QString, shown);
        QFETCH(Afs, before);
        QFETCH(QString, typed);
        AfKit kit(kAfOn | kAfManual, before);
        // BaddAF leaves an editor open on the current cell, which typeIntoEditor then fills.
        kit.click("BaddAF");
        typeIntoEditor(kit.manual(), typed);
        QCOMPARE(kit.afs(), stored);

        // The store's notification reloads the table from what it holds.
        RdsFormKit::settle();
        // The reload adds exactly one row for the typed value.
        QCOMPARE(kit.manual()->rowCount(), before.size() + 1);
        QFETCH(int, row);
        QCOMPARE(kit.cell(row, 0), regional);
        QCOMPARE(kit.cell(row, 1), shown);
    }

    void newListHeadIsStoredOnceTyped()
    {
        // Under method B, BaddList adds a row marked Start.
        AfKit kit(kAfOn | kAfManual | kAfMethodB, {950});
        kit.click("BaddList");
        QCOMPARE(kit.cell(1, 0), QStringLiteral("Start"));
        QCOMPARE(kit.afs(), QStringLiteral("950")); // a head without frequency is not stored
        typeIntoEditor(kit.manual(), QStringLiteral("99"));
        QCOMPARE(kit.afs(), QStringLiteral("950 -990"));
    }

    void validator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("validated");
        QTest::addColumn<QString>("fixedUp");
        const int invalid = QValidator::Invalid;
        const int intermediate = QValidator::Intermediate;
        const int acceptable = QValidator::Acceptable;
        // Each row gives the state validate returns, the text after validate has rewritten it, and
        // what fixup makes of the original input. Small numbers read as MHz with one decimal;
        // larger ones read as kHz and are pulled onto a band raster, for example 1400 kHz
        // validates to 1404.
        QTest::newRow("FM") << "95.8" << acceptable << "95.8"
                            << "95.8";
        QTest::newRow("FM with a point still to come") << "95." << acceptable << "95."
                                                       << "95";
        QTest::newRow("second decimal cut") << "87.65" << acceptable << "87.6"
                                            << "87.6";
        QTest::newRow("unit dropped") << "1602 kHz" << acceptable << "1602"
                                      << "1602 kHz";
        // Out-of-band input stays as typed in validate, with state Intermediate. fixup then moves
        // it to the nearest band edge: 50 becomes 87.6, and 151 becomes 153.
        QTest::newRow("below FM") << "50" << intermediate << "50"
                                  << "87.6";
        QTest::newRow("108 between the bands") << "108" << intermediate << "108"
                                               << "107.9";
        QTest::newRow("120 between the bands") << "120" << intermediate << "120"
                                               << "107.9";
        QTest::newRow("151 below LF") << "151" << intermediate << "151"
                                      << "153";
        QTest::newRow("LF start") << "153" << acceptable << "153"
                                  << "153";
        QTest::newRow("LF off the raster") << "170" << acceptable << "171"
                                           << "171";
        QTest::newRow("LF fraction") << "162.5" << acceptable << "162"
                                     << "162";
        // 300 kHz lies between the bands. validate takes the LF top, 279, while fixup takes the MF
        // bottom, 531, so the two can differ.
        QTest::newRow("300 above LF") << "300" << acceptable << "279"
                                      << "531";
        QTest::newRow("450 below MF") << "450" << acceptable << "531"
                                      << "531";
        QTest::newRow("MF on the raster") << "999" << acceptable << "999"
                                          << "999";
        QTest::newRow("MF off the raster") << "1400" << acceptable << "1404"
                                           << "1404";
        QTest::newRow("1605 beyond MF") << "1605" << acceptable << "1602"
                                        << "1602";
        // validate drops the last digit of 1650, leaving 165, and returns Intermediate. fixup
        // clamps the full number to the MF end, 1602.
        QTest::newRow("1650 loses its last digit") << "1650" << intermediate << "165"
                                                   << "1602";
        QTest::newRow("list head") << "-95.5" << acceptable << "-95.5"
                                   << "-95.5";
        QTest::newRow("list head below FM") << "-50" << intermediate << "-50"
                                            << "-87.6";
        QTest::newRow("minus alone") << "-" << intermediate << "-"
                                     << "";
        QTest::newRow("empty") << "" << intermediate << ""
                               << "";
        QTest::newRow("not a number") << "9x" << invalid << "9x"
                                      << "";
        QTest::newRow("infinity") << "inf" << invalid << "inf"
                                  << "";
        // 1e300 is cut to "1e30" by validate and fixed up to the MF end, 1602. "inf" is Invalid,
        // like other non-numbers.
        QTest::newRow("huge") << "1e300" << intermediate << "1e30"
                              << "1602";
    }

    void validator()
    {
        QFETCH(int, state);
        QFETCH(QString, validated);
        QFETCH(QString, fixedUp);
        QFETCH(QString, typed);
        AFValid valid;
        QString text = typed;
        // The cursor starts at the end of the text. validate may shorten the text, so pos must
        // still lie within it afterwards.
        int pos = int(text.size());
        QCOMPARE(int(valid.validate(text, pos)), state);
        QCOMPARE(text, validated);
        QVERIFY(pos <= text.size());
        text = typed;
        // fixup runs on a fresh copy of the typed text, so its result does not depend on
        // validate's rewrite.
        valid.fixup(text);
        QCOMPARE(text, fixedUp);
    }

    void methodBHint_data()
    {
        QTest::addColumn<quint8>("method");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hint");
        // The hint fires for more than 25 frequencies under method A, so 26 and 30 show it and 25
        // does not. Method B never shows it.
        QTest::newRow("26 under A") << quint8(0) << 26 << true;
        QTest::newRow("30 under A") << quint8(0) << 30 << true;
        QTest::newRow("25 under A") << quint8(0) << 25 << false;
        QTest::newRow("26 under B") << kAfMethodB << 26 << false;
    }

    void methodBHint()
    {
        QFETCH(quint8, method);
        QFETCH(int, count);
        QFETCH(bool, hint);
        AfKit kit(kAfOn | kAfManual | method, fmFrequencies(count));
        QToolTip::hideText();
        // variantHint is the page's timer that delays the tooltip.
        auto* timer = kit.page->findChild<QTimer*>(QStringLiteral("variantHint"));
        QVERIFY(timer);
        QVERIFY(!timer->isActive()); // loading a source asks for no hint

        // The button for the method already stored is clicked, so the click alone, not a change of
        // method, decides whether the hint starts.
        kit.click(method ? "AFB" : "AFA");
        if (!hint) {
            QVERIFY(!timer->isActive());
            QVERIFY(!QToolTip::isVisible());
            return;
        }
        // A single-shot 150 ms delay is expected before the tooltip appears.
        QCOMPARE(timer->interval(), 150);
        QVERIFY(timer->isSingleShot());
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), RdsFormKit::kWaitMs);
        QCOMPARE(QToolTip::text(),
                 QStringLiteral("bei >25 Frequenzen sollte Verfahren B eingesetzt werden"));
        QToolTip::hideText();
    }

    void sendTableOfTheSource_data()
    {
        QTest::addColumn<Afs>("manual");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("f2");
        QTest::addColumn<QColor>("colour1");
        QTest::addColumn<QColor>("colour2");
        QTest::addColumn<QString>("bytes");
        // An LF or MF frequency follows a code-250 pair shown as "LW/MW", with both cells painted
        // green. In the bytes view, each code shows as decimal = hex, for example "250 = fa".
        QTest::newRow("MF after 250") << Afs{5310} << 1 << "LW/MW"
                                      << "531 kHz" << statusGreen << statusGreen << "250 = fa";
        QTest::newRow("LF after 250") << Afs{1530} << 1 << "LW/MW"
                                      << "153 kHz" << statusGreen << statusGreen << "250 = fa";
        // Even an empty manual list yields a count word, "1 AF", painted yellow, beside a filler.
        QTest::newRow("count of an empty list")
            << Afs{} << 0 << "1 AF"
            << "<fill>" << statusYellow << QColor() << "225 = e1";
        QTest::newRow("count and filler") << Afs{958} << 0 << "2 AFs"
                                          << "<fill>" << statusYellow << QColor() << "226 = e2";
    }

    void sendTableOfTheSource()
    {
        QFETCH(QString, f1);
        QFETCH(QString, f2);
        QFETCH(QString, bytes);
        QFETCH(Afs, manual);
        QFETCH(int, row);
        AfKit kit(kAfOn | kAfManual, manual);
        auto* view = kit.find<QTableView>("AFsend");
        QAbstractItemModel* model = view->model();
        QCOMPARE(model->index(row, 0).data().toString(), f1);
        QCOMPARE(model->index(row, 1).data().toString(), f2);
        QFETCH(QColor, colour1);
        QFETCH(QColor, colour2);
        QCOMPARE(AfKit::cellColour(view, row, 0), colour1);
        // A row whose second cell has no expected colour must merely differ from the first cell.
        if (colour2.isValid())
            QCOMPARE(AfKit::cellColour(view, row, 1), colour2);
        else
            QVERIFY(AfKit::cellColour(view, row, 1) != colour1);

        // AFbytes switches the view between frequency text and raw codes. A second click restores
        // the frequency text.
        kit.click("AFbytes");
        QCOMPARE(model->index(row, 0).data().toString(), bytes);
        kit.click("AFbytes");
        QCOMPARE(model->index(row, 0).data().toString(), f1);
    }

    void sendTableTexts_data()
    {
        QTest::addColumn<quint16>("pair");
        QTest::addColumn<bool>("methodB");
        QTest::addColumn<QString>("f1");
        QTest::addColumn<QString>("f2");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QColor>("colour1");
        QTest::addColumn<QColor>("colour2");
        QTest::newRow("first and last FM") << quint16(0x01CC) << false << "87.6"
                                           << "107.9"
                                           << "" << QColor() << QColor();
        QTest::newRow("no AF, code 0") << quint16(0xE000) << false << "keine AF"
                                       << "Fehler"
                                       << "" << QColor(statusYellow) << QColor();
        // Codes with no meaning in the table print as "?" followed by the decimal code.
        QTest::newRow("unassigned codes") << quint16(0xCEFB) << false << "? 206"
                                          << "? 251"
                                          << "" << QColor() << QColor();
        QTest::newRow("24 AFs") << quint16(0xF8CD) << false << "24 AFs"
                                << "<fill>"
                                << "" << QColor(statusYellow) << QColor();
        QTest::newRow("code beyond MF after 250")
            << quint16(0xFA88) << false << "LW/MW"
            << "? 136"
            << "" << QColor(statusGreen) << QColor(statusGreen);
        // Under method B, an ascending pair reads "F1 < F2". A descending pair, 0x140A, reads as a
        // regional variant, with its tip and blue cells.
        QTest::newRow("B same programme") << quint16(0x0A14) << true << "88.5"
                                          << "89.5"
                                          << "F1 < F2" << QColor() << QColor();
        // The same descending pair under method A, in the next row, gets no tip and no colour:
        // only method B gives the order a meaning.
        QTest::newRow("B regional variant")
            << quint16(0x140A) << true << "89.5"
            << "88.5"
            << "F1 > F2 regional" << QColor(statusBlue) << QColor(statusBlue);
        QTest::newRow("A never regional") << quint16(0x140A) << false << "89.5"
                                          << "88.5"
                                          << "" << QColor() << QColor();
        QTest::newRow("B count word") << quint16(0xE30A) << true << "3 AFs"
                                      << "88.5"
                                      << "" << QColor(statusYellow) << QColor();
    }

    void sendTableTexts()
    {
        QFETCH(bool, methodB);
        QFETCH(QString, f1);
        QFETCH(QString, f2);
        QFETCH(QString, tip);
        QFETCH(QColor, colour1);
        QFETCH(QColor, colour2);
        QFETCH(quint16, pair);
        AFTableSend model;
        // refresh takes the list of pairs and the method flag. One pair yields one row.
        model.refresh({pair}, methodB);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), f1);
        QCOMPARE(model.index(0, 1).data().toString(), f2);
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), tip);
        // A cell without BackgroundRole compares as an invalid QColor, which matches the rows that
        // expect QColor().
        const auto colour = [&](int column) {
            const QVariant brush = model.index(0, column).data(Qt::BackgroundRole);
            return brush.isValid() ? brush.value<QBrush>().color() : QColor();
        };
        QCOMPARE(colour(0), colour1);
        QCOMPARE(colour(1), colour2);
    }

    void regionalToggle_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("afr");
        QTest::addColumn<QString>("shown");
        // The list is -990 as head, then 950. A double click on column 0 of a plain frequency
        // marks it regional and stores 950 under afr. On the head, or on the frequency column, afr
        // stays empty. afs never changes.
        QTest::newRow("frequency becomes regional") << 1 << 0 << "950"
                                                    << "ja";
        QTest::newRow("list head stays a head") << 0 << 0 << ""
                                                << "Start";
        QTest::newRow("frequency column opens the editor") << 1 << 1 << ""
                                                           << "nein";
    }

    void regionalToggle()
    {
        QFETCH(QString, shown);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, afr);
        AfKit kit(kAfOn | kAfManual | kAfMethodB, {-990, 950});
        kit.doubleClick(kit.manual(), row, column);
        QCOMPARE(kit.key(QStringLiteral("afr")).toString(), afr);
        QCOMPARE(kit.afs(), QStringLiteral("-990 950"));
        QCOMPARE(kit.cell(row, 0), shown);
        if (afr.isEmpty())
            return;
        QCOMPARE(AfKit::cellColour(kit.manual(), row, 1), statusBlue);
        // A second double click on the same cell clears afr, and the cell reads "nein" again.
        kit.doubleClick(kit.manual(), row, column);
        QCOMPARE(kit.key(QStringLiteral("afr")).toString(), QString());
        QCOMPARE(kit.cell(row, 0), QStringLiteral("nein"));
    }

    // Without a selected row of the automatic list the send table shows the
    // lists as the first channel on the source sends them.
    void sendTablePreviewsFirstChannel_data()
    {
        QTest::addColumn<quint8>("afu");
        QTest::addColumn<Afs>("manual");
        QTest::addColumn<int>("firstUsed"); // the channels before it are unused
        QTest::addColumn<double>("mhz");
        QTest::addColumn<QString>("firstPair");
        // firstUsed is the first channel marked used. The channels before it are assigned to the
        // source but unused.
        QTest::newRow("method A, manual list")
            << quint8(kAfOn | kAfManual) << Afs{876, 1000, 1042} << 3 << 95.8 << "4 AFs | 95.8";
        QTest::newRow("method A, first channels unused")
            << quint8(kAfOn | kAfManual) << Afs{876, 1000} << 5 << 100.0 << "2 AFs | 100.0";
        QTest::newRow("method B, automatic list off")
            << quint8(kAfOn | kAfManual | kAfMethodB) << Afs{-958, 876, 1000} << 2 << 95.8
            << "5 AFs | 95.8";
    }

    void sendTablePreviewsFirstChannel()
    {
        QFETCH(quint8, afu);
        QFETCH(Afs, manual);
        QFETCH(int, firstUsed);
        QFETCH(double, mhz);
        QFETCH(QString, firstPair);
        AfKit kit(afu, manual);
        kit.store->setModulatorCount(1);
        // The loop runs through one channel past firstUsed. Each channel's frequency is mhz +
        // channel - firstUsed, so the first used channel lands on mhz. For firstUsed 3 and mhz
        // 95.8, channels 1 to 4 get 93.8, 94.8, 95.8 and 96.8.
        for (int channel = 1; channel <= firstUsed + 1; ++channel) {
            kit.store->setValue(QStringLiteral("channel.%1.idrds").arg(channel), kit.id);
            kit.store->setValue(QStringLiteral("channel.%1.used").arg(channel),
                                int(channel >= firstUsed));
            kit.store->setChannelFreq(channel, mhz + channel - firstUsed, channel >= firstUsed);
        }
        RdsFormKit::settle();
        kit.page->showSource(kit.id, kAfTab);
        RdsFormKit::settle();

        RDSSource sent = kit.store->rdsSource(kit.id);
        // The codes the encoder would send are built for the first used channel's frequency in
        // tenths of MHz: lround(95.8 * 10) gives 958.
        RdsEncoder::buildAfTables(sent, int(std::lround(mhz * 10)));
        QAbstractItemModel* pairs = kit.find<QTableView>("AFsend")->model();
        QCOMPARE(pairs->index(0, 0).data().toString() + QStringLiteral(" | ") +
                     pairs->index(0, 1).data().toString(),
                 firstPair);
        kit.click("AFbytes");
        QStringList shown;
        QStringList onAir;
        for (int row = 0; row < pairs->rowCount(); ++row)
            shown << pairs->index(row, 0).data().toString()
                  << pairs->index(row, 1).data().toString();
        // Each sent pair expands to its high byte, then its low byte, in the same "decimal = hex"
        // form the bytes view uses. The whole view must equal the encoder's output in order.
        for (quint16 pair : std::as_const(sent.codes)) {
            for (int code : {pair >> 8, pair & 0xFF})
                onAir << QStringLiteral("%1 = %2").arg(code).arg(code, 0, 16);
        }
        QCOMPARE(shown, onAir);
    }

    void automaticListAndTunedFrequency()
    {
        // Channels 1 and 2 carry the source: each is the other's AF.
        AfKit kit(kAfOn | kAfAuto | kAfMethodB);
        // One modulator is set up. Channel 1 is tuned to 95.8 and channel 2 to 99.1, both carrying
        // the source.
        kit.store->setModulatorCount(1);
        for (const auto& [channel, mhz] : {std::pair{1, 95.8}, std::pair{2, 99.1}}) {
            kit.store->setValue(QStringLiteral("channel.%1.idrds").arg(channel), kit.id);
            kit.store->setChannelFreq(channel, mhz, true);
        }
        // The automatic list is rebuilt from those channels. Row 1 must then be channel 2: not
        // regional, at 99.1.
        kit.store->updateAutoAF(true);
        RdsFormKit::settle();

        auto* automatic = kit.find<QTableView>("AFatab");
        QAbstractItemModel* list = automatic->model();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->index(1, 0).data().toInt(), 2);
        QCOMPARE(list->index(1, 1).data().toString(), QStringLiteral("nein"));
        QCOMPARE(list->index(1, 2).data().toString(), QStringLiteral("99.1"));

        // The current row names the frequency the lists are sent on.
        QTest::mouseClick(automatic->viewport(), Qt::LeftButton, {},
                          automatic->visualRect(list->index(0, 0)).center());
        RdsFormKit::settle();
        auto* send = kit.find<QTableView>("AFsend");
        QAbstractItemModel* pairs = send->model();
        QCOMPARE(pairs->rowCount(), 2);
        QCOMPARE(pairs->index(0, 1).data().toString(), QStringLiteral("95.8"));
        // The second pair runs from 95.8 to 99.1, in ascending order, so it reads as the same
        // programme.
        QCOMPARE(pairs->index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("F1 < F2"));

        // A double click on "Kanal" marks nothing; on "Regional" it does.
        kit.doubleClick(automatic, 1, 0);
        QCOMPARE(kit.key(QStringLiteral("afr")).toString(), QString());
        kit.doubleClick(automatic, 1, 1);
        // afr holds the regional frequency in tenths of MHz, so 99.1 is stored as 991.
        QCOMPARE(kit.key(QStringLiteral("afr")).toString(), QStringLiteral("991"));
        QCOMPARE(list->index(1, 1).data().toString(), QStringLiteral("ja"));
        QCOMPARE(AfKit::cellColour(automatic, 1, 2), statusBlue);

        // Selecting row 0 again rebuilds the send table. The pair now puts 99.1 first and carries
        // the regional tip.
        QTest::mouseClick(automatic->viewport(), Qt::LeftButton, {},
                          automatic->visualRect(list->index(0, 0)).center());
        RdsFormKit::settle();
        QCOMPARE(pairs->index(1, 0).data().toString(), QStringLiteral("99.1"));
        QCOMPARE(pairs->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("F1 > F2 regional"));
    }

    // A frequency an AF list cannot carry, or one its list holds already, is
    // not changed into another: the editor stays open, framed red, with the
    // reason as its tip, until a frequency that can go in is typed.
    void refusedFrequencySaysWhy_data()
    {
        QTest::addColumn<Afs>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("stored");
        // Every out-of-band or off-raster value gets the same range text. good is a nearby value
        // that is accepted, for example 107.9 after 108.5, or 198 after 200 kHz.
        const QString range = AFValid::rangeText();
        QTest::newRow("108.5 above FM") << Afs{} << "108.5" << range << "107.9"
                                        << "1079";
        QTest::newRow("87.55 off the FM grid") << Afs{} << "87.55" << range << "87.6"
                                               << "876";
        QTest::newRow("87.5 below FM") << Afs{} << "87.5" << range << "87.6"
                                       << "876";
        QTest::newRow("200 kHz off the LF raster") << Afs{} << "200" << range << "198"
                                                   << "1980";
        QTest::newRow("1605 kHz beyond MF") << Afs{} << "1605" << range << "1602"
                                            << "16020";
        // A duplicate names the frequency in the list's own format. Typing a different value then
        // appends it after the existing entries.
        QTest::newRow("107.9 twice") << Afs{1079} << "107.9"
                                     << "107.9 MHz steht schon in dieser Liste"
                                     << "107.8"
                                     << "1079 1078";
        QTest::newRow("153 kHz twice") << Afs{1530, 950} << "153"
                                       << "153 kHz steht schon in dieser Liste"
                                       << "162"
                                       << "1530 950 1620";
        // A list head's own frequency counts as a member of its list, so 95 is refused after -950.
        QTest::newRow("a head's own frequency in its list")
            << Afs{-950, 990} << "95"
            << "95.0 MHz steht schon in dieser Liste"
            << "96"
            << "-950 990 960";
    }

    void refusedFrequencySaysWhy()
    {
        QFETCH(Afs, before);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(QString, good);
        QFETCH(QString, stored);
        AfKit kit(kAfOn | kAfManual, before);
        const QString storedBefore = kit.afs();
        kit.click("BaddAF");
        QLineEdit* editor = openEditor(kit.manual());
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        RdsFormKit::settle();
        // A refused Return stores nothing.
        QCOMPARE(kit.afs(), storedBefore);
        // The same editor object stays open and still holds the refused text.
        QCOMPARE(openEditor(kit.manual()), editor);
        QCOMPARE(editor->text(), typed);
        QCOMPARE(editor->toolTip(), reason);
        QVERIFY(editor->styleSheet().contains(QLatin1String("border: 2px solid #c03030")));

        editor->selectAll();
        QTest::keyClicks(editor, good);
        // Typing an acceptable value clears the tip and the red frame before Return is pressed.
        QCOMPARE(editor->toolTip(), QString());
        QCOMPARE(editor->styleSheet(), QString());
        QTest::keyClick(editor, Qt::Key_Return);
        RdsFormKit::settle();
        QCOMPARE(kit.afs(), stored);
    }

    // Leaving the editor does not commit a refused frequency either: the
    // cell keeps what it had.
    void leavingKeepsTheCellOfARefusedFrequency_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("above FM") << "108.5";
        QTest::newRow("the other row's frequency") << "99";
    }

    void leavingKeepsTheCellOfARefusedFrequency()
    {
        QFETCH(QString, typed);
        AfKit kit(kAfOn | kAfManual, {950, 990});
        QTableWidget* table = kit.manual();
        QApplication::setActiveWindow(kit.page.get());
        table->setFocus();
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
        QLineEdit* editor = openEditor(table);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        // Moving focus to AFman closes the editor without a commit. This holds both for an
        // out-of-band value and for 99, which the other row already holds.
        kit.find<QAbstractButton>("AFman")->setFocus();
        RdsFormKit::settle();
        // No index widget remains on the cell, and the store and cell keep 950 and "95.0 MHz".
        QVERIFY(!table->indexWidget(table->model()->index(0, 1)));
        QCOMPARE(kit.afs(), QStringLiteral("950 990"));
        QCOMPARE(kit.cell(0, 1), QStringLiteral("95.0 MHz"));
    }

    void strictValidator_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("state");
        const int invalid = QValidator::Invalid;
        const int intermediate = QValidator::Intermediate;
        const int acceptable = QValidator::Acceptable;
        // Unlike the default validator, each row here leaves the text as typed. Only the state
        // tells whether the value can be sent.
        QTest::newRow("FM") << "95.8" << acceptable;
        QTest::newRow("FM bounds") << "87.6" << acceptable;
        QTest::newRow("FM upper bound") << "107.9" << acceptable;
        // Values outside a band or off its raster are Intermediate, not rewritten. This leaves the
        // manual-list editor to refuse them with a reason.
        QTest::newRow("108.5 stays as typed") << "108.5" << intermediate;
        QTest::newRow("a second decimal") << "87.65" << intermediate;
        QTest::newRow("on the way to kHz") << "15" << intermediate;
        QTest::newRow("LF start") << "153" << acceptable;
        QTest::newRow("LF off the raster") << "200" << intermediate;
        QTest::newRow("LF fraction") << "162.5" << intermediate;
        QTest::newRow("between LF and MF") << "300" << intermediate;
        QTest::newRow("MF on the raster") << "999" << acceptable;
        QTest::newRow("MF end") << "1602" << acceptable;
        QTest::newRow("beyond MF") << "1650" << intermediate;
        QTest::newRow("list head") << "-95.5" << acceptable;
        QTest::newRow("not a number") << "9x" << invalid;
    }

    // The manual list's validator never rewrites a number: what cannot be
    // sent is left for the editor to refuse.
    void strictValidator()
    {
        QFETCH(QString, typed);
        QFETCH(int, state);
        // In Refused mode, neither validate nor fixup changes the text, whatever state validate
        // reports.
        AFValid valid(nullptr, AFValid::OffBand::Refused);
        QString text = typed;
        int pos = int(text.size());
        QCOMPARE(int(valid.validate(text, pos)), state);
        QCOMPARE(text, typed);
        valid.fixup(text);
        QCOMPARE(text, typed);
    }

    void deleteSelectedRows()
    {
        // Row 1 is current and row 2 is also selected, so 950 and 16020 go and "876 1000" remains.
        // The second row then shows "100.0 MHz".
        AfKit kit(kAfOn | kAfManual, {876, 950, 16020, 1000});
        QTableWidget* table = kit.manual();
        table->setCurrentCell(1, 1);
        table->item(2, 1)->setSelected(true);
        kit.click("BdelAF");
        QCOMPARE(kit.afs(), QStringLiteral("876 1000"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(kit.cell(1, 1), QStringLiteral("100.0 MHz"));
    }

    void deleteWithoutSelectionKeepsTheList()
    {
        AfKit kit(kAfOn | kAfManual, {876, 950});
        kit.manual()->clearSelection();
        // The recorder is cleared first, so writtenFields covers only the click.
        kit.recorder.clear();
        kit.click("BdelAF");
        QCOMPARE(kit.afs(), QStringLiteral("876 950"));
        // With no row selected, afs must not be written at all, not even with its unchanged value.
        QVERIFY(!kit.writtenFields().contains(QStringLiteral("afs")));
    }
};

QTEST_MAIN(TestTabRDSAF)
#include "tst_tabrdsaf.moc"
