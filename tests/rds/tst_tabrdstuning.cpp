// The basic form of the RDS page: what each edit writes, the PI and ECC
// tips, the country row from the search window, and the clock preview.
#include "EncodedGroups.h"
#include "RdsFormKit.h"
#include "country/CountryTable.h"
#include "country/ECC.h"
#include "gui/UiGerman.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTranslator>

namespace {

using Edit = void (*)(RdsFormKit&);

// Selects all first so the typed text replaces the value, and Return confirms it.
// typedDigitsWaitForConfirmation shows that confirming is what writes to the store.
void type(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The record every row starts from: nothing that a row sets is set yet.
RDSSource plainSource()
{
    RDSSource s;
    // Every field a row in editWritesKey sets starts at zero, except slow, which starts at 0xE0.
    // The linkage row then reads 0x8000 | 0xE0.
    s.dec = 0;
    s.eot1 = 0;
    s.err = 0;
    s.fix = 0;
    s.slow = 0xE0;
    return s;
}

constexpr int kEccGroup = 1; // 1A: block C carries the extended country code
constexpr int kEccMask = 0xFF;
// How many groups eccsOnAir encodes for each check.
constexpr int kOnAirGroups = 2000;

// The extended country codes a board would send for the kit's source now.
QSet<int> eccsOnAir(const RdsFormKit& kit)
{
    const RdsTestDecoder decoder = encodedGroups(*kit.store, kit.id, 95.8, kOnAirGroups);
    QSet<int> codes;
    for (const RdsTestDecoder::Blocks& group : decoder.all) {
        // Collects the low byte of block C from every 1A group, so the set holds each ECC sent,
        // one entry if the ECC is steady.
        if (group.index() == kEccGroup)
            codes.insert(group.data[2] & kEccMask);
    }
    return codes;
}

} // namespace

// Lets a plain function pointer be a column of test data.
Q_DECLARE_METATYPE(Edit)

class TestTabRDSTuning : public QObject
{
    Q_OBJECT
private slots:
    // Restores the German window after any row that switched to English, so later functions start
    // in German.
    void cleanup() { uiGerman = true; }

    void editWritesKey_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        // pss packs repeats − 1 in the high nibble, scrolling as 0x08 and rate − 1 in the low
        // three bits: 3 repeats, scroll, rate 1 give 0x20 | 0x08 | 0 = 40.
        QTest::newRow("scroll 3 x, 1 character") << Edit([](RdsFormKit& k) {
            click(k.find<QCheckBox>("psscroll"));
            type(k.find<QSpinBox>("psrepeat"), "3");
            type(k.find<QSpinBox>("psrate"), "1");
        }) << "pss"
                                                 << "40";
        // 16 repeats and 8 characters without scroll give 0xF0 | 0x07 = 247; the second click
        // turns scrolling off again.
        QTest::newRow("16 x, 8 characters, no scroll") << Edit([](RdsFormKit& k) {
            click(k.find<QCheckBox>("psscroll"));
            type(k.find<QSpinBox>("psrepeat"), "16");
            type(k.find<QSpinBox>("psrate"), "8");
            click(k.find<QCheckBox>("psscroll"));
        }) << "pss"
                                                       << "247";
        // Boxes d0 and d3 set bits 0 and 3 of dec: 1 + 8 = 9.
        QTest::newRow("stereo and dynamic PTY") << Edit([](RdsFormKit& k) {
            click(k.find<QCheckBox>("d0"));
            click(k.find<QCheckBox>("d3"));
        }) << "dec"
                                                << "9";
        // The burst time is stored in tenths of a second, so 1 s becomes 10.
        QTest::newRow("14B burst 1 s")
            << Edit([](RdsFormKit& k) { type(k.find<QDoubleSpinBox>("bursttime1"), "1"); })
            << "eot1"
            << "10";
        // Both gError rows store a value with 0x80 set. Here the combo's index 2 adds 2, giving
        // 130.
        QTest::newRow("errors set to 1") << Edit([](RdsFormKit& k) {
            k.find<QGroupBox>("gError")->setChecked(true);
            k.find<QComboBox>("Error")->setCurrentIndex(2);
        }) << "err"
                                         << "130";
        QTest::newRow("fix checkword per group") << Edit([](RdsFormKit& k) {
            k.find<QGroupBox>("gError")->setChecked(true);
            click(k.find<QCheckBox>("fixCRC"));
            click(k.find<QCheckBox>("perGrp"));
        }) << "fix"
                                                 << "129";
        // PI is stored as lowercase hex without the leading zero: "0A12" becomes "a12".
        QTest::newRow("PI with leading zero")
            << Edit([](RdsFormKit& k) { type(k.find<QLineEdit>("PI"), "0A12"); }) << "pi"
            << "a12";
        QTest::newRow("linkage actuator")
            << Edit([](RdsFormKit& k) { click(k.find<QCheckBox>("C_LA")); }) << "slow"
            << QString::number(0x80E0);
    }

    void editWritesKey()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        RdsFormKit kit(plainSource());
        edit(kit);
        // The store is written asynchronously, so the check waits up to kWaitMs for the key.
        QTRY_COMPARE_WITH_TIMEOUT(kit.key(field).toString(), stored, RdsFormKit::kWaitMs);
    }

    // The whole record goes back on every edit: whatever the RadioText form
    // holds must come back as it was loaded.
    void radioTextSurvivesOtherEdit()
    {
        RDSSource s;
        // Every RadioText, eRT and RT+ field is set, including an empty tag, so a save that
        // rebuilt any of them from the form would show here.
        s.rta = "Hello $1";
        s.rtb = "B text";
        s.rtc = "eRT #03A9";
        s.rtd = "D";
        s.rpa = 3;
        s.rpb = 2;
        s.enda = 0x0A;
        s.endx = 0x05;
        s.rtxg = 2;
        s.rtxt = 0xC9;
        s.crt = "UTF-8";
        s.enc = "UTF-8";
        s.clps = "GB18030";
        s.ertg = 11;
        s.ertb = 0x0003;
        s.eaid = 0x1234;
        s.rtgrp = 12;
        s.rtbit = 0x2005;
        s.paid = 0xABCD;
        s.rtitm = 0x0D;
        s.rttag = {RTag{1, "Song"}, RTag{4, "Artist"}, RTag{0, QString()}};
        RdsFormKit kit(s);
        click(kit.find<QCheckBox>("TP"));
        QTRY_COMPARE_WITH_TIMEOUT(kit.key("tp").toInt(), 0, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        const RDSSource after = kit.store->rdsSource(kit.id);
        QCOMPARE(after.rta, s.rta);
        QCOMPARE(after.rtb, s.rtb);
        QCOMPARE(after.rtc, s.rtc);
        QCOMPARE(after.rtd, s.rtd);
        QCOMPARE(after.rpa, s.rpa);
        QCOMPARE(after.rpb, s.rpb);
        QCOMPARE(after.enda, s.enda);
        QCOMPARE(after.endx, s.endx);
        QCOMPARE(after.rtxg, s.rtxg);
        QCOMPARE(after.rtxt, s.rtxt);
        QCOMPARE(after.crt, s.crt);
        QCOMPARE(after.enc, s.enc);
        QCOMPARE(after.ertg, s.ertg);
        QCOMPARE(after.ertb, s.ertb);
        QCOMPARE(after.eaid, s.eaid);
        QCOMPARE(after.rtgrp, s.rtgrp);
        QCOMPARE(after.rtbit, s.rtbit);
        QCOMPARE(after.paid, s.paid);
        QCOMPARE(after.rtitm, s.rtitm);
        QCOMPARE(after.rttag, s.rttag);
        // The second tag is stored under rttag/1 as "number text".
        QCOMPARE(kit.store->value(QStringLiteral("rds.%1/rttag/1").arg(kit.id)).toString(),
                 QStringLiteral("4 Artist"));
        // Only the edited key is written; keys whose value did not change stay out.
        QCOMPARE(kit.writtenFields(), QStringList{"tp"});
    }

    void fixedDate_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<quint32>("days");
        QTest::addColumn<QString>("shown");
        // Day 0 shows "heute". Day 42003 is the same day in either window, written as each
        // language's short date.
        QTest::newRow("today") << true << quint32(0) << "heute";
        QTest::newRow("a day in the German window") << true << quint32(42003) << "01.03.15";
        QTest::newRow("a day in the English window") << false << quint32(42003) << "3/1/15";
    }

    void dateBoxShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("today");
        QTest::newRow("German") << "de"
                                << "heute";
        QTest::newRow("English") << "en"
                                 << "today";
    }

    // Today's word and the widest date both fit the box beside "Datum:".
    void dateBoxShowsItsWholeText()
    {
        QFETCH(QString, lang);
        QFETCH(QString, today);
        // Any language but "en" keeps the German window.
        uiGerman = lang != QLatin1String("en");
        QTranslator english;
        if (!uiGerman) {
            // The translator is loaded from resources and installed before the kit builds the
            // page, so the box is created with English texts.
            QVERIFY(english.load(QStringLiteral(":/lang/quorvin_en.qm")));
            QCoreApplication::installTranslator(&english);
        }
        RDSSource s;
        s.date = 1;
        s.days = 0;
        RdsFormKit kit(s);
        auto* date = kit.find<QDateEdit>("date");
        QVERIFY(date->isVisible());
        auto* edit = date->findChild<QLineEdit*>();
        QVERIFY(edit);
        // The rect for the text is taken from the style, as the line edit's own, with margins and
        // a two-pixel pad each side deducted: that is the room a text must fit.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = 0;
        const QMargins margins = edit->textMargins();
        // A line edit keeps two pixels on either side of its text.
        const int room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
            margins.left() - margins.right() - 2 * 2;
        QCOMPARE(date->text(), today);
        QVERIFY2(edit->fontMetrics().horizontalAdvance(today) <= room,
                 qPrintable(QStringLiteral("%1 needs %2 of %3 pixels")
                                .arg(today)
                                .arg(edit->fontMetrics().horizontalAdvance(today))
                                .arg(room)));
        // Also checks a full date: its text must fit the same room.
        date->setDate(QDate(2088, 12, 28));
        QVERIFY2(edit->fontMetrics().horizontalAdvance(date->text()) <= room,
                 qPrintable(date->text()));
        QCoreApplication::removeTranslator(&english);
    }

    // "heute" is day 0 and must stay 0, not freeze into the day it was saved.
    // A day is written in the window's language, as its short date.
    void fixedDate()
    {
        QFETCH(bool, german);
        QFETCH(quint32, days);
        QFETCH(QString, shown);
        uiGerman = german;
        RDSSource s;
        s.date = 1;
        s.days = days;
        // Loaded with a date set; an edit to TP then saves the record, and days must come back
        // unchanged and unwritten.
        RdsFormKit kit(s);
        QCOMPARE(kit.find<QDateEdit>("date")->text(), shown);
        click(kit.find<QCheckBox>("TP"));
        QTRY_COMPARE_WITH_TIMEOUT(kit.key("tp").toInt(), 0, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        QCOMPARE(kit.key("days").toUInt(), days);
        QVERIFY(!kit.writtenFields().contains("days"));
    }

    void piTip_data()
    {
        QTest::addColumn<QString>("pi");
        QTest::addColumn<QString>("tip");
        // The lines below the country name in these rows: "D300" gives "00: kurze Reichweite
        // (low-power)" and "D3C1" gives "3: Überregional". A single digit leaves the area part
        // empty.
        QTest::newRow("low power") << "D300"
                                   << "D: Country Identifier CI\n00: kurze Reichweite (low-power)";
        QTest::newRow("supra-regional") << "D3C1"
                                        << "D: Country Identifier CI\n3: Überregional";
        QTest::newRow("regional 2") << "D5C1"
                                    << "D: Country Identifier CI\n5: Regional 2";
        QTest::newRow("regional 12") << "DFC1"
                                     << "D: Country Identifier CI\nF: Regional 12";
        QTest::newRow("one digit") << "D"
                                   << "D: Country Identifier CI\n: Local";
    }

    void piTip()
    {
        QFETCH(QString, pi);
        QFETCH(QString, tip);
        RdsFormKit kit;
        QLineEdit* edit = kit.find<QLineEdit>("PI");
        type(edit, pi);
        // An incomplete PI never finishes editing; the tip must still cope.
        if (pi.size() < 4)
            kit.page->findCountry();
        QCOMPARE(edit->toolTip(), tip);
    }

    void eccTip_data()
    {
        QTest::addColumn<QString>("ecc");
        QTest::addColumn<QString>("tip");
        // Typed "E0" gives application code 0, the PI's CI digit D, and the country name for D
        // with E0. "10E0" gives code 1 and no country lines.
        QTest::newRow("Germany") << "E0"
                                 << "Anwendungscode 0\nLänder mit D E0\n" +
                                        countryByCode('D', 0xE0);
        QTest::newRow("variant 1") << "10E0"
                                   << "Anwendungscode 1";
    }

    void eccTip()
    {
        QFETCH(QString, ecc);
        QFETCH(QString, tip);
        // Guards the first row: without a table entry its expected tip would end in an empty name.
        QVERIFY(!countryByCode('D', 0xE0).isEmpty());
        RDSSource s;
        // PI D3C1 supplies the CI digit D that the tip names.
        s.pi = 0xD3C1;
        s.slow = 0x0001;
        RdsFormKit kit(s);
        QAbstractSpinBox* box = kit.find<QAbstractSpinBox>("C_ECC");
        type(box, ecc);
        QCOMPARE(box->toolTip(), tip);
    }

    void countryRow_data()
    {
        QTest::addColumn<quint16>("pi");
        QTest::addColumn<QByteArray>("ci");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("written");
        // In these rows the PI's first digit is replaced only when it is not among the row's ci
        // digits: C is not in "D1", so it becomes D; 1 is in the second list, so it stays.
        QTest::newRow("digit replaced")
            << quint16(0xCAFE) << QByteArray("D1") << "DAFE" << QStringList{"pi", "slow"};
        QTest::newRow("digit kept")
            << quint16(0x1234) << QByteArray("123456789ABDE") << "1234" << QStringList{"slow"};
    }

    void countryRow()
    {
        QFETCH(quint16, pi);
        QFETCH(QByteArray, ci);
        QFETCH(QString, shown);
        QFETCH(QStringList, written);
        RDSSource s;
        s.pi = pi;
        // A starting ECC other than the row's, so slow is always written.
        s.slow = 0x0012;
        // Codec names as the boxes show them, so a save writes none of them.
        s.crt = "E.1 (Standard)";
        s.enc = "UTF-8";
        s.clps = "UTF-8";
        RdsFormKit kit(s);
        ECC row;
        row.ci = ci;
        row.code = 0x01E0; // the area bits must not reach the field
        kit.page->saveECC(row);
        QCOMPARE(kit.find<QLineEdit>("PI")->text(), shown);
        // Only the low byte of 0x01E0 reaches slow, replacing 0x12 with 0xE0.
        QTRY_COMPARE_WITH_TIMEOUT(kit.key("slow").toInt(), 0xE0, RdsFormKit::kWaitMs);
        RdsFormKit::settle();
        QCOMPARE(kit.writtenFields(), written);
        // The stored PI is the shown one in lowercase.
        QCOMPARE(kit.key("pi").toString(), shown.toLower());
        QVERIFY(kit.find<QAbstractSpinBox>("C_ECC")->toolTip().startsWith("Anwendungscode 0\n"));
    }

    void typedDigitsWaitForConfirmation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        // Typed digits wait for Return, which writes them. Escape puts the stored value back. The
        // up arrow writes at once. On C/ECC a typed "e" becomes 0x0E, shown as "E".
        QTest::newRow("Zeit +-: Return writes 7") << "mins"
                                                  << "mins"
                                                  << "7" << int(Qt::Key_Return) << 7 << "7 min";
        QTest::newRow("Zeit +-: Escape keeps 0") << "mins"
                                                 << "mins"
                                                 << "7" << int(Qt::Key_Escape) << 0 << "0 min";
        QTest::newRow("Zeit +-: the arrow steps at once") << "mins"
                                                          << "mins"
                                                          << "" << int(Qt::Key_Up) << 1 << "1 min";
        QTest::newRow("C/ECC: Return sends 0E") << "C_ECC"
                                                << "slow"
                                                << "e" << int(Qt::Key_Return) << 0x0E << "E";
        QTest::newRow("C/ECC: Escape keeps E0") << "C_ECC"
                                                << "slow"
                                                << "e" << int(Qt::Key_Escape) << 0xE0 << "E0";
    }

    // Digits typed into a spin box reach the store, and so the air, only
    // when Return confirms them or the focus leaves; Escape shows the
    // stored value again and nothing was written.
    void typedDigitsWaitForConfirmation()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(int, end);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        RdsFormKit kit(plainSource());
        // The value the form loaded, which unconfirmed typing must not change.
        const int loaded = kit.key(key).toInt();
        const bool ecc = key == QLatin1String("slow");
        // For the ECC, the groups encoded from the store must also keep sending the loaded code
        // until it is confirmed.
        if (ecc)
            QCOMPARE(eccsOnAir(kit), QSet<int>{loaded & kEccMask});
        // Makes the page the active window, so the box's focus changes and the later clearFocus
        // take effect.
        QApplication::setActiveWindow(kit.page.get());
        auto* box = kit.find<QAbstractSpinBox>(qPrintable(field));
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, typed);
        RdsFormKit::settle();
        QCOMPARE(kit.key(key).toInt(), loaded);
        QCOMPARE(kit.writtenFields(), QStringList());
        if (ecc)
            QCOMPARE(eccsOnAir(kit), QSet<int>{loaded & kEccMask});

        // Confirms, cancels or steps with the row's key.
        QTest::keyClick(box, Qt::Key(end));
        RdsFormKit::settle();
        QCOMPARE(box->text(), shown);
        QCOMPARE(kit.key(key).toInt(), stored);
        // Leaving the field takes nothing more.
        box->clearFocus();
        RdsFormKit::settle();
        QCOMPARE(kit.key(key).toInt(), stored);
        QCOMPARE(box->text(), shown);
        // A row whose end leaves the stored value as loaded writes nothing; any other writes just
        // its key.
        QCOMPARE(kit.writtenFields(), stored == loaded ? QStringList() : QStringList{key});
        if (ecc)
            QCOMPARE(eccsOnAir(kit), QSet<int>{stored & kEccMask});
    }

    void clockPreview_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("setDate");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("suffix");
        // The suffix gives the zone in hours, signed even for 0. A fixed date in 1900 counts as
        // "heute", while a later one is shown as set.
        QTest::newRow("west, today") << "-3" << false << QDate() << " -3h/2";
        QTest::newRow("UTC, today") << "0" << false << QDate() << " +0h/2";
        QTest::newRow("heute is today") << "2" << true << QDate(1900, 3, 1) << " +2h/2";
        QTest::newRow("fixed date") << "2" << true << QDate(2017, 1, 31) << " +2h/2";
    }

    void clockPreview()
    {
        QFETCH(QString, zone);
        QFETCH(bool, setDate);
        QFETCH(QDate, date);
        QFETCH(QString, suffix);
        RdsFormKit kit;
        type(kit.find<QDoubleSpinBox>("zone"), zone);
        if (setDate) {
            click(kit.find<QCheckBox>("setdate"));
            kit.find<QDateEdit>("date")->setDate(date);
        }
        // Reading the UTC date before and after timeout lets a preview made across midnight match
        // either day.
        const QDate before = QDateTime::currentDateTimeUtc().date();
        kit.page->timeout();
        const QDate after = QDateTime::currentDateTimeUtc().date();
        const QString text = kit.find<QLabel>("utc")->text();
        // The preview reads as an ISO date, hours and minutes, two digits in brackets, then the
        // zone suffix.
        static const QRegularExpression form(R"(^(\d{4}-\d\d-\d\d) \d\d:\d\d \(\d\d\)( .*)$)");
        const auto match = form.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(2), suffix);
        const QDate shown = QDate::fromString(match.captured(1), Qt::ISODate);
        // Only a fixed date after 1900 is compared as set; every other row must show the current
        // UTC date.
        if (setDate && date.year() > 1900)
            QCOMPARE(shown, date);
        else
            QVERIFY(shown == before || shown == after);
    }
};

QTEST_MAIN(TestTabRDSTuning)
#include "tst_tabrdstuning.moc"
