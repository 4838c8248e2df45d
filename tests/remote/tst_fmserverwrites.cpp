// A SET is answered at once, while the store writes its file a moment
// later: when that write fails (a full disk, stood in for by cutting the
// file short right after the write), the client that set the keys is told
// which of its changes are not stored.
#include "ServerKit.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>

#include <memory>

class TestFMServerWrites : public QObject
{
    Q_OBJECT

private slots:
    void changesThatWereNotStoredAreReported();
    void manyChangesAreNamedUpToABound();
    void everyKindOfChangeIsReported();
    void nextClientHearsNothingOfTheLast();
};

void TestFMServerWrites::changesThatWereNotStoredAreReported()
{
    ServerRig rig;
    auto client = rig.client();
    QVERIFY(client);
    rig.quieten(*client);
    QVERIFY(rig.store->writeNow());

    Settings::TestSeam::setAfterWrite(*rig.store,
                                      [](const QString& name) { QFile::resize(name, 0); });
    QCOMPARE(client->exchange("SET channel.1.freq 99.9\r\nSET channel.2.gain -5\r\n"
                              "SET channel.1.freq 99.8\r\n"),
             (QStringList{"SET ok: channel.1.freq = 99.9", "SET ok: channel.2.gain = -5",
                          "SET ok: channel.1.freq = 99.8"}));
    QCOMPARE(client->takeStartingWith(QStringLiteral("SET error")),
             QStringLiteral("SET error: channel.1.freq not stored: incomplete on disk"));
    QCOMPARE(client->takeStartingWith(QStringLiteral("SET error")),
             QStringLiteral("SET error: channel.2.gain not stored: incomplete on disk"));
    QVERIFY(QFileInfo(rig.projectPath).size() > 0);

    // Once written, nothing is reported.
    Settings::TestSeam::setAfterWrite(*rig.store, {});
    QCOMPARE(client->exchange("SET channel.3.gain -6\r\n"),
             QStringList{"SET ok: channel.3.gain = -6"});
    QVERIFY(rig.store->writeNow());
    QCOMPARE(client->exchange(QByteArray()), QStringList{});
}

void TestFMServerWrites::manyChangesAreNamedUpToABound()
{
    ServerRig rig;
    auto client = rig.client();
    QVERIFY(client);
    rig.quieten(*client);
    QVERIFY(rig.store->writeNow());

    // The server answers in passes and the store may write between them:
    // the failed write is held until every change is answered, so that one
    // report is about all of them.
    const auto answered = std::make_shared<QSemaphore>();
    const auto releaseWrites = qScopeGuard([answered] { answered->release(); });
    Settings::TestSeam::setAfterWrite(*rig.store, [answered](const QString& name) {
        answered->acquire();
        answered->release();
        QFile::resize(name, 0);
    });
    QByteArray commands;
    for (int n = 1; n <= 70; ++n)
        commands += "SET channel." + QByteArray::number(n) + ".gain -7\r\n";
    QCOMPARE(client->exchange(commands).size(), 70);
    answered->release();
    QStringList errors;
    while (errors.size() < 65)
        errors.append(client->takeStartingWith(QStringLiteral("SET error")));
    QCOMPARE(errors.first(),
             QStringLiteral("SET error: channel.1.gain not stored: incomplete on disk"));
    QCOMPARE(errors.at(63),
             QStringLiteral("SET error: channel.64.gain not stored: incomplete on disk"));
    QCOMPARE(errors.at(64),
             QStringLiteral("SET error: 6 more changes not stored: incomplete on disk"));
}

// Not only SET: list items added and deleted and the board keys are
// changes of the project too.
void TestFMServerWrites::everyKindOfChangeIsReported()
{
    ServerRig rig;
    auto client = rig.client();
    QVERIFY(client);
    rig.quieten(*client);
    QVERIFY(rig.store->writeNow());

    Settings::TestSeam::setAfterWrite(*rig.store,
                                      [](const QString& name) { QFile::resize(name, 0); });
    QCOMPARE(client->exchange("ADD tmc.1 4 5 6 7\r\nDEL tmc.1.*\r\nSET board.attn -3\r\n"),
             (QStringList{"ADD ok: tmc.1", "DEL ok: tmc.1.*", "SET ok: board.attn = -3"}));
    QCOMPARE(client->takeStartingWith(QStringLiteral("ADD error")),
             QStringLiteral("ADD error: tmc.1 not stored: incomplete on disk"));
    QCOMPARE(client->takeStartingWith(QStringLiteral("DEL error")),
             QStringLiteral("DEL error: tmc.1.* not stored: incomplete on disk"));
    QCOMPARE(client->takeStartingWith(QStringLiteral("SET error")),
             QStringLiteral("SET error: board.attn not stored: incomplete on disk"));
}

// A client that set a key and was replaced before the write failed: the
// next client is not told of changes it did not make.
void TestFMServerWrites::nextClientHearsNothingOfTheLast()
{
    ServerRig rig;
    auto first = rig.client();
    QVERIFY(first);
    rig.quieten(*first);
    QVERIFY(rig.store->writeNow());

    // The write is held until the next client is in.
    QSemaphore nextIn;
    Settings::TestSeam::setAfterWrite(*rig.store, [&nextIn](const QString& name) {
        nextIn.acquire();
        nextIn.release();
        QFile::resize(name, 0);
    });
    QCOMPARE(first->exchange("SET channel.1.freq 99.9\r\n"),
             QStringList{"SET ok: channel.1.freq = 99.9"});
    auto next = rig.client();
    QVERIFY(next);
    rig.quieten(*next);
    nextIn.release();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.store->writeError().isEmpty(), 30000);
    // The report of the failed write has come in behind these.
    QVERIFY(!next->exchange("GET channel.2.gain\r\n").join(u'|').contains(u"not stored"));
    QVERIFY(!next->exchange(QByteArray()).join(u'|').contains(u"not stored"));
    Settings::TestSeam::setAfterWrite(*rig.store, {});
}

QTEST_GUILESS_MAIN(TestFMServerWrites)
#include "tst_fmserverwrites.moc"
