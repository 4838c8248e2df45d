// Kandorel's connection dialog and the generator's board chooser linked into
// one program, as a test of both does: each builds its own form, so neither
// dialog silently gets the other's widgets.
#include "board/FMDiscover.h"
#include "client/ClientConnect.h"
#include "connect/FMConnect.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

class TestClientConnect : public QObject
{
    Q_OBJECT

private slots:
    void eachDialogHasItsOwnForm();
};

void TestClientConnect::eachDialogHasItsOwnForm()
{
    ClientConnect client(QStringLiteral("generator.local"), 4002);
    auto* host = client.findChild<QLineEdit*>(QStringLiteral("host"));
    auto* port = client.findChild<QSpinBox*>(QStringLiteral("port"));
    QVERIFY(host && port);
    QCOMPARE(client.host(), QStringLiteral("generator.local"));
    QCOMPARE(client.port(), quint16(4002));
    QVERIFY(!client.findChild<QTableView*>(QStringLiteral("m1")));

    // Discovers nothing: its broadcasts go to the discard port.
    FMConnect chooser(1, {}, nullptr, new FMDiscover(0, 9));
    QVERIFY(chooser.findChild<QTableView*>(QStringLiteral("m1")));
    QVERIFY(!chooser.findChild<QLineEdit*>(QStringLiteral("host")));
}

QTEST_MAIN(TestClientConnect)
#include "tst_clientconnect.moc"
