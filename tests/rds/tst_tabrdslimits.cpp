// The RDS page's fields against the store's rules: each field offers the
// range or length its key has in the store, and a list row the store
// refuses is shown as it is stored, with the reason at its table.
#include "RdsPageKit.h"
#include "gui/RefusalMark.h"
#include "rds/EONModel.h"
#include "rds/ODAModel.h"
#include "settings/ListCodecs.h"
#include "settings/ParameterSchema.h"
#include "settings/ValueRule.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

// A new ODA row as the add button makes it, in its stored form.
constexpr int kBlockB = ODAModel::DataA + 1;
const QString kNewOdaRow = QStringLiteral("0 601f cafe 1234 400 400 400 400 0 0 0 0 0");

KeyInfo ruleOf(const QString& key, int field)
{
    const KeyInfo info = ParameterSchema::info(key);
    return field < 0 ? info : info.fields.at(size_t(field));
}

// Types into a spin box as the operator does and confirms with Return.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Replaces the text of a line edit as the operator does and confirms it
// with Return.
void typeText(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QTest::keyClick(edit, Qt::Key_Return);
}

// Opens the table's own editor on a cell, types text into it and commits
// it; the editor is a spin box or a line edit.
void editCell(QTableView* view, int row, int column, const QString& text)
{
    const QModelIndex index = view->model()->index(row, column);
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    QVERIFY(editor);
    delegate->setEditorData(editor.get(), index);
    if (auto* box = qobject_cast<QSpinBox*>(editor.get())) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    } else {
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        // Typed as text events, so characters beyond Latin-1 arrive too.
        QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, text, Qt::NoModifier);
    }
    delegate->setModelData(editor.get(), view->model(), index);
}

// Sends the groups on stream 0, so that their boxes on the page, and the
// fields in them, are enabled.
void sendGroups(RdsPageKit& kit, std::initializer_list<int> groups)
{
    std::array<GroupRate, GroupRate::kGroupCount> rates = kit.store->rdsSource(1).gmin;
    for (int group : groups)
        rates[size_t(group)] = GroupRate{1, {60, 0, 0, 0}};
    kit.store->setGroupRates(1, rates);
    kit.deliver();
}

constexpr int kPsGroup = 0;
constexpr int kPtynGroup = 10;
constexpr int kLongPsGroup = 15;
constexpr int kEonGroup = 14;

} // namespace

class TestTabRDSLimits : public QObject
{
    Q_OBJECT

private slots:
    void spinBoxesTakeTheStoresRange_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("field"); // of a list item, -1 for the key itself
        QTest::addColumn<QString>("beyond");

        QTest::newRow("PTYN 1 repeat") << "rpty1"
                                       << "rds.rp1" << -1 << "300";
        QTest::newRow("minute offset") << "mins"
                                       << "rds.mins" << -1 << "999";
        QTest::newRow("15B burst count") << "burstn3"
                                         << "rds.buc1" << -1 << "101";
        QTest::newRow("RadioText C repeat") << "rpC"
                                            << "rds.rpc" << -1 << "256";
        QTest::newRow("bit error rate") << "BER"
                                        << "rds.ber" << -1 << "101";
        QTest::newRow("paging code") << "B_PAG"
                                     << "rds.page" << -1 << "20";
    }

    void spinBoxesTakeTheStoresRange()
    {
        QFETCH(QString, widget);
        QFETCH(QString, key);
        QFETCH(int, field);
        QFETCH(QString, beyond);

        RdsPageKit kit(RdsPageKit::sources({1}));
        kit.page->show();
        auto* box = kit.find<QSpinBox>(qPrintable(widget));
        const KeyInfo rule = ruleOf(key, field);
        QCOMPARE(box->minimum(), int(rule.min));
        QCOMPARE(box->maximum(), int(rule.max));

        box->setFocus();
        typeInto(box, beyond);
        kit.deliver();
        QVERIFY(box->value() <= rule.max);
        const QVariant stored = kit.store->get(QStringLiteral("rds.1.") + key.mid(4));
        QVERIFY2(ValueRule::check(rule, stored.toString()).verdict == ValueRule::Verdict::Valid,
                 qPrintable(stored.toString()));
    }

    // A group's rate is stored with its sign as the filler flag: the rate
    // fields offer the magnitude the store takes.
    void rateFieldsTakeTheStoresMagnitude_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("0A on the basic form") << "rate0";
        QTest::newRow("8A on the basic form") << "rate8";
        QTest::newRow("RadioText") << "rateRT";
        QTest::newRow("RT+") << "rateRTp";
        QTest::newRow("RDS2 stream 3") << "g3";
    }

    void rateFieldsTakeTheStoresMagnitude()
    {
        QFETCH(QString, widget);
        RdsPageKit kit(RdsPageKit::sources({1}));
        auto* box = kit.find<QSpinBox>(qPrintable(widget));
        const KeyInfo rate = ruleOf(QStringLiteral("rds.gmin."), 1);
        QCOMPARE(box->maximum(), int(rate.max));
        QCOMPARE(-box->maximum(), int(rate.min));
        box->setValue(int(rate.max) + 1);
        QCOMPARE(box->value(), int(rate.max));
    }

    void burstTimesTakeTheStoresRangeInSeconds()
    {
        RdsPageKit kit(RdsPageKit::sources({1}));
        for (const auto& [widget, key] :
             {std::pair{"bursttime1", "rds.eot1"}, std::pair{"bursttime4", "rds.but2"}}) {
            auto* box = kit.find<QDoubleSpinBox>(widget);
            const KeyInfo rule = ruleOf(QString::fromLatin1(key), -1);
            QCOMPARE(box->minimum(), rule.min / 10);
            QCOMPARE(box->maximum(), rule.max / 10);
        }
    }

    void programmeTypeNamesTakeTheStoresLength()
    {
        RdsPageKit kit(RdsPageKit::sources({1}));
        sendGroups(kit, {kPtynGroup});
        kit.page->show();
        auto* name = kit.find<QLineEdit>("PTYN1");
        QVERIFY(name->isEnabled());
        const int most = int(ParameterSchema::info(QStringLiteral("rds.pn1")).max);
        QCOMPARE(name->maxLength(), most);
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("ROCKMUSIC-NIGHT"));
        QTest::keyClick(name, Qt::Key_Return);
        kit.deliver();
        QCOMPARE(name->text(), QStringLiteral("ROCKMUSIC-NIGHT").left(most));
        QCOMPARE(kit.store->rdsSource(1).pn1, QStringLiteral("ROCKMUSIC-NIGHT").left(most));
    }

    // eRT and RT+ are offered exactly the group types the store takes.
    void groupCombosListTheTypesTheStoreTakes_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("key");
        QTest::newRow("eRT") << "eRTgroup"
                             << "rds.ertg";
        QTest::newRow("RT+") << "pRTgroup"
                             << "rds.rtgrp";
    }

    void groupCombosListTheTypesTheStoreTakes()
    {
        QFETCH(QString, combo);
        QFETCH(QString, key);
        RdsPageKit kit(RdsPageKit::sources({1}));
        auto* groups = kit.find<QComboBox>(qPrintable(combo));
        const KeyInfo rule = ParameterSchema::info(key);
        QStringList taken;
        for (int type = 0; type < 32; ++type) {
            if (ValueRule::check(rule, QString::number(type)).verdict == ValueRule::Verdict::Valid)
                taken.append(QString::number(type) + QLatin1Char('A'));
        }
        QStringList listed;
        for (int item = 0; item < groups->count(); ++item)
            listed.append(groups->itemText(item));
        QCOMPARE(listed, taken);
        QCOMPARE(listed, QStringList({"5A", "6A", "7A", "9A", "11A", "12A", "13A"}));
    }

    // A row the store refuses is not kept on the page: the table shows the
    // stored row again and says why; the next edit the store takes clears
    // the mark.
    void refusedOdaRowIsShownAsStored()
    {
        RdsPageKit kit(RdsPageKit::sources({1}));
        kit.page->show();
        kit.find<QPushButton>("BaddODA")->click();
        kit.deliver();
        auto* view = kit.find<QTableView>("ODA");
        QCOMPARE(kit.store->get(QStringLiteral("rds.1.oda.0")).toString(), kNewOdaRow);
        kit.recorder.clear();

        // Block B 0000 names group 0A, which no ODA may use.
        editCell(view, 0, kBlockB, QStringLiteral("0"));
        kit.deliver();
        QCOMPARE(kit.store->get(QStringLiteral("rds.1.oda.0")).toString(), kNewOdaRow);
        QCOMPARE(kit.written(), QStringList());
        QCOMPARE(view->model()->index(0, kBlockB).data().toString(), QStringLiteral("601F"));
        QVERIFY(RefusalMark::marked(view));
        QVERIFY2(RefusalMark::reason(view).startsWith(QStringLiteral("Zeile 1 ")),
                 qPrintable(RefusalMark::reason(view)));
        QVERIFY2(RefusalMark::reason(view).contains(QStringLiteral("block B")),
                 qPrintable(RefusalMark::reason(view)));

        editCell(view, 0, kBlockB, QStringLiteral("6020"));
        kit.deliver();
        QCOMPARE(kit.store->rdsSource(1).oda.at(0).data[1], quint16(0x6020));
        QVERIFY(!RefusalMark::marked(view));
    }

    // A row the file holds in a type it cannot send (2A) stays as it is
    // while another row is edited; an edit into the type eRT fills is
    // refused with that reason.
    void heldOdaRowLetsTheOthersBeEdited()
    {
        RdsPageKit::Keys keys = RdsPageKit::sources({1});
        const QString held = QStringLiteral("d311 2000 5758 595a 400 400 400 400 20 0 0 0 1");
        keys.append({QStringLiteral("rds.1/rtxt"), 66}); // eRT on, in 9A
        keys.append({QStringLiteral("rds.1/oda/0"), held});
        keys.append({QStringLiteral("rds.1/oda/1"),
                     QStringLiteral("d311 5000 cafe 1234 400 400 400 400 30 0 0 0 1")});
        RdsPageKit kit(keys);
        kit.page->show();
        kit.deliver();
        auto* view = kit.find<QTableView>("ODA");
        QCOMPARE(view->model()->rowCount(), 2);

        editCell(view, 1, kBlockB + 2, QStringLiteral("4321"));
        kit.deliver();
        QCOMPARE(kit.store->get(QStringLiteral("rds.1.oda.1")).toString(),
                 QStringLiteral("d311 5000 cafe 4321 400 400 400 400 30 0 0 0 1"));
        QCOMPARE(kit.store->get(QStringLiteral("rds.1.oda.0")).toString(), held);
        QVERIFY(!RefusalMark::marked(view));

        editCell(view, 1, kBlockB, QStringLiteral("9000"));
        kit.deliver();
        QCOMPARE(kit.store->rdsSource(1).oda.at(1).data[1], quint16(0x5000));
        QVERIFY(RefusalMark::marked(view));
        QVERIFY2(RefusalMark::reason(view).contains(QStringLiteral("already carries eRT")),
                 qPrintable(RefusalMark::reason(view)));
    }

    // A text longer than its groups carry is not stored: the field shows
    // the stored text again and says why; the store and so the encoder keep
    // the old one. A text that fits is then taken and clears the mark.
    void refusedTextIsShownAsStored_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tooLong");
        QTest::addColumn<QString>("room");
        QTest::newRow("PS without scrolling") << "PS"
                                              << "ps"
                                              << "ABCDEFGHI"
                                              << "[0..8]";
        QTest::newRow("PS of E.1 escapes") << "PS"
                                           << "ps"
                                           << "#41#42#43#44#45#46#47#48#49"
                                           << "[0..8]";
        QTest::newRow("long PS") << "LPS"
                                 << "lps" << QString(33, QLatin1Char('L')) << "[0..32]";
        QTest::newRow("long PS of two-byte letters")
            << "LPS"
            << "lps" << QString(17, QChar(0xe9)) << "[0..32]";
        QTest::newRow("RadioText in 2A") << "RTA"
                                         << "rta" << QString(65, QLatin1Char('a')) << "[0..64]";
        QTest::newRow("eRT") << "RTC"
                             << "rtc" << QString(129, QLatin1Char('c')) << "[0..128]";
    }

    void refusedTextIsShownAsStored()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, tooLong);
        QFETCH(QString, room);
        RdsPageKit::Keys keys = RdsPageKit::sources({1});
        keys.append({QStringLiteral("rds.1/") + key, QStringLiteral("STORED")});
        RdsPageKit kit(keys);
        sendGroups(kit, {kPsGroup, kLongPsGroup});
        kit.page->show();
        QApplication::setActiveWindow(kit.page.get());
        auto* edit = kit.find<QLineEdit>(qPrintable(field));
        QVERIFY(edit->isEnabled());
        kit.written();
        kit.recorder.clear();
        const QString stored = QStringLiteral("rds.1.") + key;
        QCOMPARE(edit->text(), QStringLiteral("STORED"));

        typeText(edit, tooLong);
        kit.deliver();
        QCOMPARE(kit.written(), QStringList());
        QCOMPARE(kit.store->get(stored).toString(), QStringLiteral("STORED"));
        QCOMPARE(edit->text(), QStringLiteral("STORED"));
        QVERIFY(RefusalMark::marked(edit));
        QVERIFY2(RefusalMark::reason(edit).contains(room), qPrintable(RefusalMark::reason(edit)));

        typeText(edit, QStringLiteral("TAKEN"));
        kit.deliver();
        QCOMPARE(kit.store->get(stored).toString(), QStringLiteral("TAKEN"));
        QCOMPARE(edit->text(), QStringLiteral("TAKEN"));
        QVERIFY(!RefusalMark::marked(edit));
    }

    // A character the source's coding has no code for is refused as SET
    // refuses it: the field shows the stored text again and names the
    // coding; the store and so the encoder keep the old text.
    void characterTheCodingCannotCarryIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<RdsPageKit::Keys>("coding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        const QString han = QString::fromUtf8("AB\xe6\x97\xa5");
        const RdsPageKit::Keys e1;
        const RdsPageKit::Keys cyrillic{{QStringLiteral("rds.1/crt"), QStringLiteral("KOI8-R")}};
        QTest::newRow("PS in E.1") << "PS"
                                   << "ps" << e1 << han << "E.1";
        QTest::newRow("PS in KOI8-R") << "PS"
                                      << "ps" << cyrillic
                                      << QString::fromUtf8("\xc3\x84"
                                                           "BC")
                                      << "KOI8-R";
        QTest::newRow("PTYN in E.1") << "PTYN1"
                                     << "pn1" << e1 << han << "E.1";
        QTest::newRow("RadioText in E.1") << "RTA"
                                          << "rta" << e1 << han << "E.1";
        QTest::newRow("RadioText B in KOI8-R") << "RTB"
                                               << "rtb" << cyrillic
                                               << QString::fromUtf8("\xc3\x84"
                                                                    "BC")
                                               << "KOI8-R";
        QTest::newRow("long PS in Latin-1")
            << "LPS"
            << "lps"
            << RdsPageKit::Keys{{QStringLiteral("rds.1/clps"), QStringLiteral("ISO-8859-1")}} << han
            << "ISO-8859-1";
        QTest::newRow("eRT in Latin-1")
            << "RTC"
            << "rtc"
            << RdsPageKit::Keys{{QStringLiteral("rds.1/enc"), QStringLiteral("ISO-8859-1")}} << han
            << "ISO-8859-1";
    }

    void characterTheCodingCannotCarryIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(RdsPageKit::Keys, coding);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        RdsPageKit::Keys keys = RdsPageKit::sources({1}) + coding;
        keys.append({QStringLiteral("rds.1/") + key, QStringLiteral("STORED")});
        RdsPageKit kit(keys);
        sendGroups(kit, {kPsGroup, kPtynGroup, kLongPsGroup});
        kit.page->show();
        QApplication::setActiveWindow(kit.page.get());
        auto* edit = kit.find<QLineEdit>(qPrintable(field));
        QVERIFY(edit->isEnabled());
        kit.written();
        kit.recorder.clear();
        const QString stored = QStringLiteral("rds.1.") + key;
        // SET refuses the same text.
        QCOMPARE(kit.store->set(stored, typed, false), int(FMSettings::OutOfRange));

        typeText(edit, typed);
        kit.deliver();
        QCOMPARE(kit.written(), QStringList());
        QCOMPARE(kit.store->get(stored).toString(), QStringLiteral("STORED"));
        QCOMPARE(edit->text(), QStringLiteral("STORED"));
        QVERIFY(RefusalMark::marked(edit));
        QVERIFY2(RefusalMark::reason(edit).contains(
                     QStringLiteral("characters the coding %1 cannot carry").arg(named)),
                 qPrintable(RefusalMark::reason(edit)));

        typeText(edit, QStringLiteral("TAKEN"));
        kit.deliver();
        QCOMPARE(kit.store->get(stored).toString(), QStringLiteral("TAKEN"));
        QVERIFY(!RefusalMark::marked(edit));
    }

    // A coding or group under which a stored text would go out cut or
    // changed is not stored either: the choice shows the stored one again.
    void refusedTextSettingIsShownAsStored_data()
    {
        QTest::addColumn<RdsPageKit::Keys>("keys");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reason");
        const QString rta = QStringLiteral("rds.1/rta");
        QTest::newRow("RadioText into 2B")
            << RdsPageKit::Keys{{rta, QString(40, QLatin1Char('a'))}} << "RTgroup" << 1 << "rtxg"
            << "rds.1.rta would be cut: data out of range [0..32]";
        QTest::newRow("RadioText coding E.1")
            << RdsPageKit::Keys{{QStringLiteral("rds.1/crt"), QStringLiteral("UTF-8")},
                                {rta, QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")}}
            << "RTcode" << 0 << "crt"
            << "rds.1.rta has characters the coding";
        // eRT and RT+ take no group type another part of the source fills,
        // as SET refuses it (the combos list 5A 6A 7A 9A 11A 12A 13A).
        QTest::newRow("eRT into the group type of RT+")
            << RdsPageKit::Keys{{QStringLiteral("rds.1/rtgrp"), 11}} << "eRTgroup" << 4 << "ertg"
            << "group type already carries RT+";
        QTest::newRow("RT+ into the group type of eRT")
            << RdsPageKit::Keys{{QStringLiteral("rds.1/ertg"), 12}} << "pRTgroup" << 5 << "rtgrp"
            << "group type already carries eRT";
        QTest::newRow("eRT into the group type of an ODA row")
            << RdsPageKit::Keys{{QStringLiteral("rds.1/oda/0"),
                                 QStringLiteral("d311 5000 cafe 1234 400 400 400 400 30 0 0 0 1")}}
            << "eRTgroup" << 0 << "ertg"
            << "group type already carries an ODA row";
    }

    void refusedTextSettingIsShownAsStored()
    {
        QFETCH(RdsPageKit::Keys, keys);
        QFETCH(QString, combo);
        QFETCH(int, choice);
        QFETCH(QString, key);
        QFETCH(QString, reason);
        RdsPageKit kit(RdsPageKit::sources({1}) + keys);
        kit.page->show();
        auto* box = kit.find<QComboBox>(qPrintable(combo));
        const int shown = box->currentIndex();
        QVERIFY(shown != choice);
        const QVariant before = kit.store->get(QStringLiteral("rds.1.") + key);

        box->setCurrentIndex(choice);
        kit.deliver();
        QCOMPARE(kit.written().join(QLatin1Char('|')), QString());
        QCOMPARE(kit.store->get(QStringLiteral("rds.1.") + key), before);
        QCOMPARE(box->currentIndex(), shown);
        QVERIFY(RefusalMark::marked(box));
        QVERIFY2(RefusalMark::reason(box).contains(reason), qPrintable(RefusalMark::reason(box)));
    }

    void refusedEonPsIsShownAsStored_data()
    {
        QTest::addColumn<RdsPageKit::Keys>("keys");
        QTest::addColumn<QString>("ps");
        QTest::addColumn<QString>("reason");
        // The table E.1 the source sends its PS in has no code for these.
        QTest::newRow("no codes in E.1")
            << RdsPageKit::Keys{} << QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac") << "E.1";
        // Five characters, nine bytes: the PS carries eight.
        QTest::newRow("nine bytes in UTF-8")
            << RdsPageKit::Keys{{QStringLiteral("rds.1/crt"), QStringLiteral("UTF-8")}}
            << QStringLiteral("A") + QString(4, QChar(0xE9)) << "[0..8]";
    }

    void refusedEonPsIsShownAsStored()
    {
        QFETCH(RdsPageKit::Keys, keys);
        QFETCH(QString, ps);
        QFETCH(QString, reason);
        RdsPageKit kit(RdsPageKit::sources({1}) + keys);
        sendGroups(kit, {kEonGroup});
        kit.page->show();
        kit.find<QPushButton>("BaddEON")->click();
        kit.deliver();
        auto* view = kit.find<QTableView>("EON");
        const QList<EON> before = kit.store->rdsSource(1).eon;
        QCOMPARE(before.size(), 1);
        const QString row = kit.store->get(QStringLiteral("rds.1.eon.0")).toString();
        QCOMPARE(row, eonToText(before.at(0)));
        constexpr int kPsColumn = EONModel::PsColumn;

        editCell(view, 0, kPsColumn, ps);
        kit.deliver();
        QCOMPARE(kit.store->rdsSource(1).eon, before);
        QCOMPARE(kit.store->get(QStringLiteral("rds.1.eon.0")).toString(), row);
        QCOMPARE(view->model()->index(0, kPsColumn).data().toString(), before.at(0).ps);
        QVERIFY(RefusalMark::marked(view));
        QVERIFY2(RefusalMark::reason(view).contains(reason), qPrintable(RefusalMark::reason(view)));

        editCell(view, 0, kPsColumn, QStringLiteral("NACHBAR"));
        kit.deliver();
        QCOMPARE(kit.store->rdsSource(1).eon.at(0).ps, QStringLiteral("NACHBAR"));
        QVERIFY(!RefusalMark::marked(view));
    }
};

QTEST_MAIN(TestTabRDSLimits)
#include "tst_tabrdslimits.moc"
