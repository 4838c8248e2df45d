// Which text of a source a stored key is decides the room and coding it is
// held to when a project opens and when SET changes it: a key in any letter
// case names the same text, and a key that only looks like one (a PS two
// levels down, a provider name outside TMC) names none.
#include "settings/RdsTextRoom.h"

#include <QTest>

class TestRdsTextRoom : public QObject
{
    Q_OBJECT

private slots:
    void fieldOfStoredKey_data();
    void fieldOfStoredKey();
};

void TestRdsTextRoom::fieldOfStoredKey_data()
{
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("field");
    QTest::newRow("PS") << "rds.1/ps" << "ps";
    QTest::newRow("PS in capitals") << "RDS.1/PS" << "ps";
    QTest::newRow("eRT") << "rds.12/rtd" << "rtd";
    QTest::newRow("long PS") << "rds.3/lps" << "lps";
    QTest::newRow("PTY name") << "rds.3/pn2" << "pn2";
    QTest::newRow("no text") << "rds.1/name" << "";
    QTest::newRow("EON PS") << "rds.1/eon/2/ps" << "eonps";
    QTest::newRow("EON PS in capitals") << "rds.1/EON/2/PS" << "eonps";
    QTest::newRow("EON AF list") << "rds.1/eon/2/af" << "";
    QTest::newRow("PS one level down") << "rds.1/eon/ps" << "";
    QTest::newRow("PS three levels down") << "rds.1/x/eon/2/ps" << "";
    QTest::newRow("trailing slash") << "rds.1/ps/" << "";
    QTest::newRow("provider name") << "tmc.2/spn" << "spn";
    QTest::newRow("provider name in capitals") << "TMC.2/SPN" << "spn";
    QTest::newRow("PS of TMC") << "tmc.2/ps" << "";
    QTest::newRow("provider name of RDS") << "rds.2/spn" << "";
    QTest::newRow("group alone") << "rds.1" << "";
}

void TestRdsTextRoom::fieldOfStoredKey()
{
    QFETCH(QString, storedKey);
    QFETCH(QString, field);
    QCOMPARE(RdsTextRoom::fieldOf(storedKey), field);
}

QTEST_GUILESS_MAIN(TestRdsTextRoom)
#include "tst_rdstextroom.moc"
