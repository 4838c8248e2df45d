// The hexadecimal spin box of the RDS and TMC pages: shown in upper case,
// typed in either case.
#include "gui/HexSpinBox.h"

#include <QLineEdit>
#include <QTest>

class TestHexSpinBox : public QObject
{
    Q_OBJECT

private slots:
    void hexShown_data();
    void hexShown();
    void hexTyped_data();
    void hexTyped();
};

void TestHexSpinBox::hexShown_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");

    // Upper case and no leading zeros: 0xAB shows as "AB", 0x0F as "F".
    QTest::newRow("AB in upper case") << 255 << 0xAB << "AB";
    QTest::newRow("F without leading zero") << 255 << 0x0F << "F";
    QTest::newRow("zero") << 255 << 0 << "0";
    // The maximum does not widen the text: with a maximum of 0x7FFF, the value 0xE0 still shows as
    // two digits.
    QTest::newRow("ECC") << 0x7FFF << 0xE0 << "E0";
    QTest::newRow("four digits") << 0xFFFF << 0xFFFF << "FFFF";
}

void TestHexSpinBox::hexShown()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, shown);

    HexSpinBox box;
    box.setRange(0, maximum);
    box.setValue(value);
    QCOMPARE(box.text(), shown);
}

void TestHexSpinBox::hexTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");

    QTest::newRow("lower case") << "ab" << 171;
    QTest::newRow("upper case") << "AB" << 171;
    QTest::newRow("mixed") << "fF" << 255;
    // Letters that are not hexadecimal are refused, so the value set before typing, 0x12, stays.
    QTest::newRow("not hexadecimal keeps the value") << "xyz" << 0x12;
}

void TestHexSpinBox::hexTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, value);

    HexSpinBox box;
    box.setRange(0, 255);
    box.setValue(0x12);
    auto* edit = box.findChild<QLineEdit*>();
    // Selecting all makes the typed text replace the "12" already shown rather than add to it.
    edit->selectAll();
    QTest::keyClicks(&box, typed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.value(), value);
}

QTEST_MAIN(TestHexSpinBox)
#include "tst_hexspinbox.moc"
