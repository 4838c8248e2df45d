/*
 * Checks the programme-type list that TabRDS::fillPTYList returns and the "PTY" combo a TabRDS
 * page fills from it. The list has 32 entries, each starting with its own code and a space. Some
 * entries change text when an English translator is installed, and the code prefix survives the
 * change.
 */
#include "rds/TabRDS.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTranslator>

class TestRdsWidgets : public QObject
{
    Q_OBJECT

private slots:
    void programmeTypes();
    void programmeTypesInEnglish_data();
    void programmeTypesInEnglish();
};

void TestRdsWidgets::programmeTypes()
{
    const QStringList types = TabRDS::fillPTYList();
    QCOMPARE(types.size(), 32);
    // Entry n must begin with "n " (for example, index 31 with "31 "), so a reordered or shifted
    // list fails. The failure message is the entry itself.
    for (int code = 0; code < types.size(); ++code)
        QVERIFY2(types.at(code).startsWith(QString::number(code) + QLatin1Char(' ')),
                 qPrintable(types.at(code)));
    QCOMPARE(types.first(), QStringLiteral("0 No Program TYpe"));
    QCOMPARE(types.at(6), QStringLiteral("6 Hörspiel und Literatur"));

    TabRDS page;
    auto* combo = page.findChild<QComboBox*>(QStringLiteral("PTY"));
    QCOMPARE(combo->count(), 32);
    combo->setCurrentIndex(31);
    QCOMPARE(combo->currentText(), QStringLiteral("31 Alarm"));
}

void TestRdsWidgets::programmeTypesInEnglish_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("translated");

    // Each row pairs a code with whether the English translation must change its text. The first
    // group must read the same in both languages.
    for (int code : {0, 3, 4, 10, 11, 20, 24, 25, 26, 27, 28, 29, 30, 31})
        QTest::addRow("code %d stays", code) << code << false;
    for (int code : {1, 2, 5, 6, 9, 16, 23})
        QTest::addRow("code %d is translated", code) << code << true;
}

void TestRdsWidgets::programmeTypesInEnglish()
{
    QFETCH(int, code);
    QFETCH(bool, translated);

    // The untranslated text is read first. The translator is installed for one call only and
    // removed right after, so later data rows see the plain list again.
    const QString german = TabRDS::fillPTYList().at(code);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/lang/quorvin_en.qm")));
    QCoreApplication::installTranslator(&english);
    const QString shown = TabRDS::fillPTYList().at(code);
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(shown != german, translated);
    QVERIFY(shown.startsWith(QString::number(code) + QLatin1Char(' ')));
}

QTEST_MAIN(TestRdsWidgets)
#include "tst_rdswidgets.moc"
