// What the byte views of the RDS page count and show, and how the monitor
// turns received text bytes back into HTML.
#include "RdsFormKit.h"

#include "gui/RefusalMark.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

namespace {

// Averages each channel, alpha included, with integer division: the page's Base (say white
// 255,255,255,255) blended with red gives 255,127,127,255. The tests use it to predict the red and
// yellow tints of a counter and the yellow of a decode mark.
QColor blend(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                  (a.alpha() + b.alpha()) / 2);
}

// Swaps every plain space for a thin space (U+2009), so hex rows can be written with ordinary
// spaces and still match the byte views and tips. The parameter is taken by value, so the replace
// changes only the local copy.
QString thin(QString hex)
{
    return hex.replace(QLatin1Char(' '), QChar(0x2009));
}

} // namespace

class TestTabRDSText : public QObject
{
    Q_OBJECT
private slots:
    // Each row types text into the line edit named by field, then reads the spin box named by
    // counter. The setup words are read by byteView to prepare the source. Colour is normal, red
    // or yellow.
    void byteView_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("view"); // hex view or RadioText view; empty: not checked

        // With an end character, 31 letters count 32 (31 plus the end). 32 letters without one
        // also count 32. A 33rd letter turns the counter red, so long PS holds 32 bytes.
        const QString a31(31, QLatin1Char('a'));
        QTest::newRow("PS of 8") << QStringList() << "PS"
                                 << "ABCDEFGH"
                                 << "CPS" << 8 << "normal"
                                 << "";
        // Nine PS characters are too many for one PS and tint the counter red. The next row shows
        // that scrolling accepts the same text with a yellow tint instead.
        QTest::newRow("PS of 9") << QStringList() << "PS"
                                 << "ABCDEFGHI"
                                 << "CPS" << 9 << "red"
                                 << "";
        QTest::newRow("PS of 9 scrolling") << QStringList{"psscroll"} << "PS"
                                           << "ABCDEFGHI"
                                           << "CPS" << 9 << "yellow"
                                           << "";
        // "#" with two hex digits stands for one byte, so "#21" counts 1 and shows 21. The hex tip
        // pads PS with 20 up to eight bytes.
        QTest::newRow("PS escape") << QStringList() << "PS"
                                   << "#21"
                                   << "CPS" << 1 << "normal"
                                   << "21 20 20 20 20 20 20 20";
        // A "#" not followed by two hex digits stays a literal "#": "#4 now" counts 6 bytes, 23 34
        // 20 6e 6f 77, padded with two 20.
        QTest::newRow("PS # before a blank") << QStringList() << "PS"
                                             << "#4 now"
                                             << "CPS" << 6 << "normal"
                                             << "23 34 20 6e 6f 77 20 20";
        QTest::newRow("PS ü and $ as on air") << QStringList() << "PS"
                                              << "ü$"
                                              << "CPS" << 2 << "normal"
                                              << "99 ab 20 20 20 20 20 20";
        QTest::newRow("long PS 31 + end")
            << QStringList{"forceL"} << "LPS" << a31 << "CLPS" << 32 << "normal"
            << "";
        QTest::newRow("long PS 32, no end") << QStringList{"forceL"} << "LPS" << a31 + "b"
                                            << "CLPS" << 32 << "normal"
                                            << "";
        QTest::newRow("long PS 33") << QStringList{"forceL"} << "LPS" << a31 + "bc"
                                    << "CLPS" << 33 << "red"
                                    << "";
        // With the mark switched on, its three bytes ef bb bf come before "abc", so the counter
        // shows 6. The long PS tip pads with 00, not 20.
        QTest::newRow("long PS with mark") << QStringList{"LPSBOM"} << "LPS"
                                           << "abc"
                                           << "CLPS" << 6 << "normal"
                                           << "ef bb bf 61 62 63 00 00";
        // In the hex view RadioText is padded with 0d to a multiple of four bytes: "AA" shows as
        // 41 41 0d 0d while the counter stays 2.
        QTest::newRow("RadioText AA padded") << QStringList{"hexrt"} << "RTA"
                                             << "AA"
                                             << "CtextA" << 2 << "normal"
                                             << "41 41 0d 0d";
        // The same 33 characters are red when sent in 2B (rtxg 1) and normal in 2A (rtxg 0), so
        // the limit depends on the group version.
        QTest::newRow("RadioText 33 in 2B")
            << QStringList{"2B"} << "RTA" << QString(33, 'x') << "CtextA" << 33 << "red"
            << "";
        QTest::newRow("RadioText 33 in 2A")
            << QStringList() << "RTA" << QString(33, 'x') << "CtextA" << 33 << "normal"
            << "";
        // Enhanced RadioText takes 128 bytes; the 129th tints its counter red.
        QTest::newRow("eRT 129") << QStringList() << "RTC" << QString(129, 'x') << "CtextC" << 129
                                 << "red"
                                 << "";
        QTest::newRow("eRT 128") << QStringList() << "RTC" << QString(128, 'x') << "CtextC" << 128
                                 << "normal"
                                 << "";
        // "$1" is replaced by the text of the tag list's entry at position 1 ("Song"), not by the
        // entry whose number is 1 ("Nothing"). So "$1!" previews as "Song!" and counts 5.
        QTest::newRow("tag marker") << QStringList{"tag"} << "RTA"
                                    << "$1!"
                                    << "CtextA" << 5 << "normal"
                                    << "Song!";
    }

    void byteView()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, counter);
        QFETCH(int, count);
        QFETCH(QString, colour);
        QFETCH(QString, view);
        RDSSource s;
        s.endx = 0; // no end character unless a row asks for one
        s.endl = 0x0D;
        // Only the "2B" row sends RadioText in version B; all others use A.
        s.rtxg = setup.contains("2B") ? 1 : 0;
        // The two values differ only in bit 0x08, which the "psscroll" row sets to let a long PS
        // scroll.
        s.pss = setup.contains("psscroll") ? 0x39 : 0x31;
        s.boml = setup.contains("LPSBOM") ? 1 : 0;
        if (setup.contains("forceL"))
            s.endx = 0x10;
        if (setup.contains("tag"))
            s.rttag = {RTag{1, "Nothing"}, RTag{4, "Song"}};
        RdsFormKit kit(s);
        // Read before typing, as the untinted reference that blend() tints.
        const QColor normal = kit.page->palette().color(QPalette::Base);
        // Switches the RadioText view from preview to hex before the text is typed, so the view
        // column is read as bytes.
        if (setup.contains("hexrt"))
            kit.find<QToolButton>("hexrt")->click();
        // Counted while typed: a text too long for its groups is not stored
        // when confirmed.
        retype(kit.find<QLineEdit>(qPrintable(field)), text);
        QSpinBox* box = kit.find<QSpinBox>(qPrintable(counter));
        QCOMPARE(box->value(), count);
        const QColor expected = colour == "normal" ? normal
                                : colour == "red"  ? blend(normal, Qt::red)
                                                   : blend(normal, Qt::yellow);
        // Only the Active group is checked, so the result does not depend on whether the test
        // window has focus.
        QCOMPARE(box->palette().color(QPalette::Active, QPalette::Base), expected);
        // Rows with an empty view check the counter and its colour only.
        if (view.isEmpty())
            return;
        // PS and long PS show their bytes in the line edit's tip. RadioText A shows them in
        // plainA, in hex after "hexrt" or else as a plain preview, which is compared as written.
        if (field == "PS" || field == "LPS")
            QCOMPARE(kit.find<QLineEdit>(qPrintable(field))->toolTip(), thin(view));
        else if (setup.contains("hexrt"))
            QCOMPARE(kit.find<QPlainTextEdit>("plainA")->toPlainText(), thin(view));
        else
            QCOMPARE(kit.find<QPlainTextEdit>("plainA")->toPlainText(), view);
    }

    // The RDS table as the byte views show it: each text in hex and preview.
    void characterSet_data()
    {
        // Each row types into RadioText A, reads the preview, then the hex view of the same
        // widget.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("preview");
        QTest::newRow("umlauts and dollar")
            << QString::fromUtf8("Grüße $5") << "47 72 99 8d 65 20 ab 35"
            << QString::fromUtf8("Grüße $5");
        // A character the coding has no code for (the yen) is refused as
        // SET refuses it, so it never reaches the view.
        QTest::newRow("euro") << QString::fromUtf8("€") << "a9 0d 0d 0d" << QString::fromUtf8("€");
        // The byte 7e is shown in the preview as an overline (U+203E), not as "~".
        QTest::newRow("tilde") << "~"
                               << "7e 0d 0d 0d" << QString(QChar(0x203E));
        // An escape takes the byte as written, here e4, while the typed "ä" becomes 91. The
        // preview then shows both bytes through the table.
        QTest::newRow("escape against character")
            << QString::fromUtf8("#E4ä") << "e4 91 0d 0d" << QString::fromUtf8("ŷä");
    }

    void characterSet()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QFETCH(QString, preview);
        RDSSource s;
        s.endx = 0;
        RdsFormKit kit(s);
        // The end character is off (endx 0), so the only bytes after the text are the 0d padding.
        type(kit.find<QLineEdit>("RTA"), text);
        QPlainTextEdit* view = kit.find<QPlainTextEdit>("plainA");
        QCOMPARE(view->toPlainText(), preview);
        // The same plainA widget switches to hex, so both checks read one view.
        kit.find<QToolButton>("hexrt")->click();
        QCOMPARE(view->toPlainText(), thin(hex));
    }

    void byteOrderMark_data()
    {
        // Each row sets the eRT codec and the mark switch, types "A" into eRT, and reads the hex
        // view.
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("hex");
        QTest::newRow("UTF-16, mark") << QByteArray("UTF-16LE") << true << "ff fe 41 00";
        QTest::newRow("UTF-16, none") << QByteArray("UTF-16LE") << false << "41 00 00 00";
        // Plain "UTF-16" writes its own mark. With the switch on it appears once, ff fe, not
        // twice. With the switch off it is dropped, so the bytes match UTF-16LE without a mark.
        QTest::newRow("UTF-16 own mark kept once") << QByteArray("UTF-16") << true << "ff fe 41 00";
        QTest::newRow("UTF-16 own mark removed") << QByteArray("UTF-16") << false << "41 00 00 00";
    }

    void byteOrderMark()
    {
        QFETCH(QByteArray, codec);
        QFETCH(bool, mark);
        QFETCH(QString, hex);
        RDSSource s;
        s.endx = 0;
        s.enc = codec;
        // Bit 0x04 of rtxt is the mark switch in these rows; nothing else in rtxt is set.
        s.rtxt = mark ? 0x04 : 0x00;
        RdsFormKit kit(s);
        // "hexer" switches the eRT view plainC to hex before the letter is typed.
        kit.find<QToolButton>("hexer")->click();
        type(kit.find<QLineEdit>("RTC"), "A");
        QCOMPARE(kit.find<QPlainTextEdit>("plainC")->toPlainText(), thin(hex));
    }

    void decode_data()
    {
        // from and to are byte offsets of a half-open marked range, with -1 for no mark. Mode
        // picks the decoding: 3 uses the RDS table, 1 UTF-8, and 0 the two-byte coding of the last
        // row.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("html");
        // Under the RDS table the control byte 0d shows as "_".
        QTest::newRow("control byte") << QByteArray("\x0d"
                                                    "A")
                                      << -1 << -1 << 3 << "_A";
        QTest::newRow("RDS table")
            << QByteArray("\x91\x24") << -1 << -1 << 3 << QString::fromUtf8("ä¤");
        // Offsets count bytes, not characters: after the two bytes of "ü", range 2 to 3 marks only
        // "A".
        QTest::newRow("UTF-8 marks in characters")
            << QByteArray("\xc3\xbc"
                          "AB")
            << 2 << 3 << 1 << QString::fromUtf8("ü<span style=\"%1\">A</span>B");
        // "<" is escaped so received text can never open a tag. ">" is left as it is, since alone
        // it opens nothing.
        QTest::newRow("no tag from the air") << QByteArray("a<b>") << -1 << -1 << 3 << "a&lt;b>";
        QTest::newRow("marked angle")
            << QByteArray("a<b") << 1 << 2 << 3 << "a<span style=\"%1\">&lt;</span>b";
        // A line break becomes <br>, and of two blanks the first becomes &nbsp;, so HTML does not
        // fold them into one.
        QTest::newRow("line and blanks")
            << QByteArray("a\n  b") << -1 << -1 << 1 << "a<br>&nbsp; b";
        // Five bytes in a two-byte coding give two characters; the odd trailing "C" is dropped.
        QTest::newRow("UCS-2 without mark") << QByteArray("A\0B\0C", 5) << -1 << -1 << 0 << "AB";
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, mode);
        QFETCH(QString, html);
        // The rows hand the page no mark, so none changes what it decodes
        // with: they share one page.
        if (!decoding)
            decoding = std::make_unique<RdsFormKit>();
        RdsFormKit& kit = *decoding;
        const QColor window = kit.page->palette().color(QPalette::Window);
        const QColor mark = blend(window, Qt::yellow);
        // The mark colour is Window blended with yellow, written as the CSS the page puts in a
        // span. It is filled into rows whose html holds %1.
        const QString style = QStringLiteral("background-color: rgb(%1,%2,%3);")
                                  .arg(mark.red())
                                  .arg(mark.green())
                                  .arg(mark.blue());
        if (html.contains("%1"))
            html = html.arg(style);
        // The length argument is the whole array here; lengthCutsBytes covers a shorter or
        // negative one.
        QCOMPARE(kit.page->decodeText(bytes, from, to, int(bytes.size()), quint8(mode)), html);
    }

    // A mark names the codec of the eRT texts that follow without one.
    void detectedCodec_data()
    {
        // A marked eRT text is decoded in mode 0, which should report its codec in tRT's tip and
        // reuse it for the unmarked text after it.
        QTest::addColumn<QByteArray>("marked");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QByteArray>("unmarked");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-16LE") << QByteArray("\xff\xfe"
                                                "A\0",
                                                4)
                                  << "UTF-16LE" << QByteArray("B\0", 2) << "B";
        QTest::newRow("UTF-8") << QByteArray("\xef\xbb\xbf"
                                             "A")
                               << "UTF-8" << QByteArray("CD") << "CD";
    }

    void detectedCodec()
    {
        QFETCH(QByteArray, marked);
        QFETCH(QString, codec);
        QFETCH(QByteArray, unmarked);
        QFETCH(QString, text);
        // A fresh page per row, since the first decode sets the codec the second one uses; the
        // shared page in decode would carry it over.
        RdsFormKit kit;
        QCOMPARE(kit.page->decodeText(marked, -1, -1, int(marked.size()), 0), QStringLiteral("A"));
        QCOMPARE(kit.find<QTextEdit>("tRT")->toolTip(), codec);
        QCOMPARE(kit.page->decodeText(unmarked, -1, -1, int(unmarked.size()), 0), text);
    }

    void lengthCutsBytes()
    {
        RdsFormKit kit;
        // The length argument cuts the bytes: 3 of "ABCDEF" decode to "ABC". A negative length
        // yields an empty string, not an error.
        QCOMPARE(kit.page->decodeText("ABCDEF", -1, -1, 3, 3), QStringLiteral("ABC"));
        QCOMPARE(kit.page->decodeText("ABCDEF", -1, -1, -5, 3), QString());
    }

    // Of 20 stored tags the table shows 16, one per hex header $0 to $F, and addTag adds no 17th
    // row. Deleting rows 1 and 3 leaves 14 and renumbers the headers, so row 2 reads $2.
    void tagTable()
    {
        RDSSource s;
        for (int i = 0; i < 20; ++i)
            s.rttag.append(RTag{i % 64, QStringLiteral("t%1").arg(i)});
        RdsFormKit kit(s);
        QTableWidget* tags = kit.find<QTableWidget>("tags");
        QCOMPARE(tags->rowCount(), 16);
        QCOMPARE(tags->verticalHeaderItem(15)->text(), QStringLiteral("$F"));
        kit.page->addTag();
        QCOMPARE(tags->rowCount(), 16);
        tags->clearSelection();
        tags->item(1, 1)->setSelected(true);
        tags->item(3, 1)->setSelected(true);
        kit.page->delTag();
        QCOMPARE(tags->rowCount(), 14);
        QCOMPARE(tags->verticalHeaderItem(2)->text(), QStringLiteral("$2"));
        // The store is written asynchronously, so the test waits for it; entry 1 is then "t2",
        // since "t1" went with row 1.
        QTRY_COMPARE_WITH_TIMEOUT(kit.store->rdsSource(kit.id).rttag.size(), 14,
                                  RdsFormKit::kWaitMs);
        QCOMPARE(kit.store->rdsSource(kit.id).rttag[1].text, QStringLiteral("t2"));
        QCOMPARE(TabRDS::rtplusClassNames().size(), 64);
        QCOMPARE(TabRDS::rtplusClassNames().at(63), QStringLiteral("Get_Data"));
        QCOMPARE(TabRDS::rtplusClassNames().at(33), QStringLiteral("Program.Now"));
    }

    // Deletes two of five tags with the button, as the operator would. It checks the table, the
    // stored list, and that the surplus store key rttag/3 is removed rather than left behind.
    void deleteTwoOfFive()
    {
        RDSSource s;
        for (int i = 0; i < 5; ++i)
            s.rttag.append(RTag{i + 1, QStringLiteral("t%1").arg(i)});
        RdsFormKit kit(s);
        QTableWidget* tags = kit.find<QTableWidget>("tags");
        tags->clearSelection();
        tags->item(1, 1)->setSelected(true);
        tags->item(3, 1)->setSelected(true);
        click(kit.find<QPushButton>("delTag"));
        QCOMPARE(tags->rowCount(), 3);
        const QStringList heads{"$0", "$1", "$2"};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(tags->verticalHeaderItem(row)->text(), heads[row]);
        const QList<RTag> kept{RTag{1, "t0"}, RTag{3, "t2"}, RTag{5, "t4"}};
        QCOMPARE(kit.store->rdsSource(kit.id).rttag, kept);
        // Each tag is stored under rttag/n as "number text", so the third kept tag {5, "t4"} reads
        // "5 t4".
        QCOMPARE(kit.store->value(QStringLiteral("rds.%1/rttag/2").arg(kit.id)).toString(),
                 QStringLiteral("5 t4"));
        QVERIFY(!kit.store->value(QStringLiteral("rds.%1/rttag/3").arg(kit.id)).isValid());
        // After the store's change comes back, the table still has three rows, so the reload does
        // not bring the deleted tags back.
        RdsFormKit::settle();
        QCOMPARE(tags->rowCount(), 3);
        QCOMPARE(tags->item(2, 1)->text(), QStringLiteral("t4"));
    }

    void ertBits_data()
    {
        // The eRT bits in these rows: bit 0 is set only when UTF-8 is chosen, and bit 1 by the
        // right-to-left box. The line edit shows them as four hex digits.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("ertb");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8 sets bit 0")
            << QByteArray("UTF-16LE") << "UTF-8" << false << 0x0001 << "0001";
        QTest::newRow("UTF-8 and right to left")
            << QByteArray("UTF-16LE") << "UTF-8" << true << 0x0003 << "0003";
        QTest::newRow("other codec clears bit 0")
            << QByteArray("UTF-8") << "UTF-16LE" << false << 0x0000 << "0000";
        QTest::newRow("other codec, right to left")
            << QByteArray("UTF-8") << "UTF-16LE" << true << 0x0002 << "0002";
    }

    void ertBits()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, codec);
        QFETCH(bool, rightToLeft);
        QFETCH(int, ertb);
        QFETCH(QString, shown);
        RDSSource s;
        s.rtxt = 0x48; // the eRT identification in 3A is sent, so its box is open
        s.enc = stored;
        // The starting bits agree with the stored codec, so only the row's own choice changes bit
        // 0.
        s.ertb = stored == "UTF-8" ? 0x0001 : 0x0000;
        RdsFormKit kit(s);
        auto* rtl = kit.find<QCheckBox>("eRTL");
        if (rightToLeft)
            click(rtl);
        QCOMPARE(rtl->isChecked(), rightToLeft);
        auto* codecs = kit.find<QComboBox>("eRTcode");
        // The codec is chosen by its text, as the operator picks it from the list.
        codecs->setCurrentIndex(codecs->findText(codec));
        QCOMPARE(kit.key("ertb").toInt(), ertb);
        QCOMPARE(kit.find<QLineEdit>("eRTbits")->text(), shown);
        // After the store reports back, the field still shows the new bits and enc holds the
        // chosen codec name.
        RdsFormKit::settle();
        QCOMPARE(kit.find<QLineEdit>("eRTbits")->text(), shown);
        QCOMPARE(kit.store->rdsSource(kit.id).enc, codec.toLatin1());
    }

    void groupClash()
    {
        RDSSource s;
        // RT+ uses group type 11 and eRT type 9, so they start apart and untinted.
        s.rtgrp = 11;
        s.ertg = 9;
        RdsFormKit kit(s);
        auto* plus = kit.find<QComboBox>("pRTgroup");
        auto* enhanced = kit.find<QComboBox>("eRTgroup");
        const QColor normal = kit.page->palette().color(QPalette::Base);
        QCOMPARE(plus->palette().color(QPalette::Base), normal);

        // The store refuses eRT in RT+'s type, as SET does: the choice shows
        // the stored one again, untinted, and says why.
        enhanced->setCurrentIndex(enhanced->findText(QStringLiteral("11A")));
        RdsFormKit::settle();
        QCOMPARE(kit.key("ertg").toInt(), 9);
        QCOMPARE(enhanced->currentText(), QStringLiteral("9A"));
        QVERIFY(RefusalMark::marked(enhanced));
        QCOMPARE(plus->palette().color(QPalette::Base), normal);

        // Moving RT+ to 5A is accepted and stored, and neither choice is tinted afterwards.
        plus->setCurrentIndex(plus->findText(QStringLiteral("5A")));
        RdsFormKit::settle();
        QCOMPARE(kit.key("rtgrp").toInt(), 5);
        QCOMPARE(plus->palette().color(QPalette::Base), normal);
        QCOMPARE(enhanced->palette().color(QPalette::Base), normal);
    }

    void itemBitTips_data()
    {
        // In these rows bit 0x01 of rtitm is the running bit. The toggle cycles automatic (0x02),
        // on (0x04) and off (neither), and 0x08 stays set: 0x0B goes to 0x0D, then 0x09, then back
        // to 0x0B.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("rtitm");
        QTest::addColumn<QString>("tip");
        QTest::newRow("toggle automatic to on")
            << 0x0B << "itemTog" << 0x0D << "Item toggle bit: ein";
        QTest::newRow("toggle on to off") << 0x0D << "itemTog" << 0x09 << "Item toggle bit: aus";
        QTest::newRow("toggle off to automatic")
            << 0x09 << "itemTog" << 0x0B << "Item toggle bit: automatisch mit Audio ID3 Tag";
        QTest::newRow("running off") << 0x0B << "itemRun" << 0x0A << "Item running bit: aus";
        QTest::newRow("running on") << 0x0A << "itemRun" << 0x0B << "Item running bit: ein";
    }

    // A click on an item box stores its bits and shows its new tip at once.
    void itemBitTips()
    {
        QFETCH(int, stored);
        QFETCH(QString, box);
        QFETCH(int, rtitm);
        QFETCH(QString, tip);
        RDSSource s;
        s.rtitm = quint8(stored);
        RdsFormKit kit(s);
        auto* check = kit.find<QCheckBox>(box.toLatin1().constData());
        click(check);
        QCOMPARE(kit.key("rtitm").toInt(), rtitm);
        QCOMPARE(check->toolTip(), tip);
        // QToolTip::text() shows the tip is on screen now, not only set for the next hover.
        QCOMPARE(QToolTip::text(), tip);
    }

    void oneGroupWarning()
    {
        RDSSource s;
        // gRTplus opens checked with this value, so the warning applies.
        s.rtxt = 0x0B; // RadioText and eRT sent
        RdsFormKit kit(s);
        const QString warning =
            QStringLiteral("Die RadioText+ Tags gelten nur für eine RadioText-Gruppe!");
        QVERIFY(kit.find<QGroupBox>("gRTplus")->isChecked());
        // Taken before rtxtChanged to show the warning alone stores nothing.
        const RDSSource before = kit.store->rdsSource(kit.id);
        kit.page->rtxtChanged();
        QCOMPARE(QToolTip::text(), warning);
        RdsFormKit::settle();
        QCOMPARE(kit.writtenFields(), QStringList());
        QCOMPARE(kit.store->rdsSource(kit.id).rtxt, before.rtxt);

        // Another tip up: only all three switches on replace it.
        const QString other = QStringLiteral("andere");
        QToolTip::showText(kit.page->mapToGlobal(QPoint(0, 0)), other);
        auto* sendRT = kit.find<QCheckBox>("sendRT");
        // Turning RadioText off leaves the other tip; turning it back on restores all three
        // switches, shows the warning, and stores rtxt 0x0B again.
        click(sendRT);
        QCOMPARE(QToolTip::text(), other);
        click(sendRT);
        QCOMPARE(QToolTip::text(), warning);
        QCOMPARE(kit.key("rtxt").toInt(), 0x0B);
    }

    // The byte tips of PS and long PS pop while the operator types or clicks
    // in the form, never when another source is chosen.
    void byteTipsOnlyForTheOperator()
    {
        RDSSource first;
        first.ps = "ONE";
        first.lps = "first long";
        RdsFormKit kit(first);
        RDSSource second;
        second.ps = "TWO";
        second.lps = "second long";
        // A second source with its own PS and long PS, so switching rows reloads the form with
        // different text.
        const int other = kit.store->newRDS();
        kit.store->setRDS(other, second);
        // Gives the new source the kit source's group rates.
        kit.store->setGroupRates(other, kit.store->rdsSource(kit.id).gmin);
        RdsFormKit::settle();
        auto* sources = kit.find<QTableWidget>("sources");
        QTRY_COMPARE_WITH_TIMEOUT(sources->rowCount(), 2, RdsFormKit::kWaitMs);

        const QString sentinel = QStringLiteral("andere");
        QToolTip::showText(kit.page->mapToGlobal(QPoint(0, 0)), sentinel);
        // Each switch of source reloads PS and long PS without showing their byte tips, so the
        // sentinel tip stays up.
        for (int row : {1, 0, 1}) {
            sources->setCurrentCell(row, 0);
            RdsFormKit::settle();
            QCOMPARE(QToolTip::text(), sentinel);
        }
        QCOMPARE(kit.find<QLineEdit>("PS")->text(), second.ps);

        // Typing pops the PS tip at once: "TWOX" as bytes, padded with 20 to eight.
        type(kit.find<QLineEdit>("PS"), "TWOX");
        QCOMPARE(QToolTip::text(), thin("54 57 4f 58 20 20 20 20"));
        QToolTip::showText(kit.page->mapToGlobal(QPoint(0, 0)), sentinel);
        // A click on forceL also counts as the operator's act and shows the long PS byte tip.
        click(kit.find<QCheckBox>("forceL"));
        QCOMPARE(QToolTip::text(), kit.find<QLineEdit>("LPS")->toolTip());
    }

    // The shared page stays within its function, and goes with a failure.
    void init()
    {
        // Any function but decode starts without the page decode left behind.
        if (qstrcmp(QTest::currentTestFunction(), "decode") != 0)
            decoding.reset();
    }
    void cleanup()
    {
        // A failed row drops the page, so the next decode row builds a fresh one.
        if (QTest::currentTestFailed())
            decoding.reset();
    }
    void cleanupTestCase() { decoding.reset(); }

private:
    // The page shared by the rows of decode, created by its first row; it is null everywhere else.
    std::unique_ptr<RdsFormKit> decoding;
};

QTEST_MAIN(TestTabRDSText)
#include "tst_tabrdstext.moc"
