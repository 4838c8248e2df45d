/*
 * Exercises the event log against a real FMSettings store. Before each test, init creates a fresh
 * temporary folder, a shown EventLog and a store file inside that folder, and points the log at
 * the store. Tests change the store and then call deliver() so the posted changes reach the log.
 * They read back the text of the log's QPlainTextEdit named "text" and compare each line after its
 * 14-character time stamp. The last test instead opens the whole window through WindowKit and
 * checks that the window gives its project to the log.
 */
#include "WindowKit.h"
#include "main/EventLog.h"
#include "settings/FMSettings.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The event log on a real store in a temporary folder; the store's changes
// reach it as posted events, delivered here before each check. The log is
// shown, as a log one reads; a hidden one is tested apart.
class TestEventLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setKeyShowsOneStampedLine();
    void keysShownOrLeftOut_data();
    void keysShownOrLeftOut();
    void songChangesOfAllChannelsLeaveTheChangeInSight();
    void oldestLineGoesAfter600();
    void newStoreReplacesTheOld();
    void noStoreShowsNothing();
    void hiddenLogShowsItsLinesOnceShown_data();
    void hiddenLogShowsItsLinesOnceShown();
    void hiddenLinesReadAsShownOnes();
    void windowHandsItsProjectToTheLog();

private:
    // The file goes into this test's own temporary folder, so every test starts with a store that
    // has no earlier contents; it relies on init having created dir first.
    QSharedPointer<FMSettings> makeStore(const QString& name) const
    {
        return QSharedPointer<FMSettings>::create(dir->filePath(name));
    }
    // Splitting an empty string would give one empty line, so empty text is returned as an empty
    // list; this lets tests compare with QStringList() for "nothing shown".
    QStringList lines() const
    {
        const QString all = log->findChild<QPlainTextEdit*>(QStringLiteral("text"))->toPlainText();
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
    }
    // Dispatches every event posted to objects of this thread, so store changes queued by set or
    // publish reach the log before the next check.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<EventLog> log;
    QSharedPointer<FMSettings> store;
};

static const QRegularExpression kStamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: "));

void TestEventLog::init()
{
    dir = std::make_unique<QTemporaryDir>();
    log = std::make_unique<EventLog>();
    // Shown before it observes, so changes are laid out as they arrive; the hidden case is covered
    // by the tests further down.
    log->show();
    store = makeStore(QStringLiteral("default.fm"));
    log->observeAll(store);
}

void TestEventLog::cleanup()
{
    // Teardown runs in the reverse order of creation: the log drops before the store it observes,
    // and the folder holding the store's file goes last.
    log.reset();
    store.reset();
    dir.reset();
}

void TestEventLog::setKeyShowsOneStampedLine()
{
    // set returns 0 when it succeeds; the key is written in mixed case, yet the line below expects
    // it in lower case.
    QCOMPARE(store->set(QStringLiteral("Channel.1.Freq"), 95.8), 0);
    deliver();
    const QStringList shown = lines();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(kStamp.match(shown.first()).hasMatch(), qPrintable(shown.first()));
    QCOMPARE(shown.first().mid(14), QStringLiteral("channel.1.freq 95.8"));
}

void TestEventLog::keysShownOrLeftOut_data()
{
    // In each row, an empty "shown" means the log adds no line. A non-empty "debugLine" is the
    // qDebug text the log must print when it skips the key; integers are printed in hexadecimal,
    // so 31 is printed as 0x1f.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("debugLine");

    QTest::newRow("board.band: skipped with a debug line in hexadecimal")
        << "board.band" << QVariant(31) << ""
        << "log: skip board.band 0x1f";
    QTest::newRow("Board/Mods in capitals: skipped") << "Board/Mods" << QVariant(2) << ""
                                                     << "log: skip board.mods 0x2";
    QTest::newRow("rdsin: skipped, text as text") << "rdsin.3" << QVariant("full") << ""
                                                  << "log: skip rdsin.3 full";
    QTest::newRow("RDS log line") << "chinfo.1.rdslog.3" << QVariant("0123") << ""
                                  << "";
    QTest::newRow("RDS counter") << "chinfo.1.rdscount" << QVariant(7) << ""
                                 << "";
    QTest::newRow("RDS fill percentage") << "chinfo.5.rdspercent" << QVariant(50) << ""
                                         << "";
    QTest::newRow("distance") << "chinfo.2.dist" << QVariant(3) << ""
                              << "";
    QTest::newRow("play position") << "chinfo.1.playpos" << QVariant(1234) << ""
                                   << "";
    QTest::newRow("channel status") << "chstatus.4" << QVariant(1) << ""
                                    << "";
    QTest::newRow("song information") << "songinfo" << QVariant("x") << ""
                                      << "";
    QTest::newRow("song playing") << "chinfo.1.playing" << QVariant("track.flac") << ""
                                  << "";
    QTest::newRow("play rate") << "chinfo.1.playrate" << QVariant(44100) << ""
                               << "";
    QTest::newRow("run-time key in capitals with slashes")
        << "ChInfo/96/Playing" << QVariant("track.flac") << ""
        << "";
    QTest::newRow("capitals and slashes become the dotted form")
        << "RDS/1/PS" << QVariant("QUORVIN") << "rds.1.ps QUORVIN"
        << "";
    QTest::newRow("a double as the toolkit writes it")
        << "channel.2.gain" << QVariant(-1.5) << "channel.2.gain -1.5"
        << "";
}

void TestEventLog::keysShownOrLeftOut()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(QString, debugLine);

    // Once the debug line is expected, it is kept out of the test output, and the test fails if
    // the log never prints it.
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
    store->publish(key, value);
    deliver();
    // An empty expectation becomes an empty list, not a list holding one empty string, so it
    // matches lines() on an empty log.
    const QStringList expected = shown.isEmpty() ? QStringList() : QStringList{shown};
    QStringList unstamped;
    for (const QString& line : lines())
        unstamped.append(line.mid(14));
    QCOMPARE(unstamped, expected);
}

// Every channel of four boards starts its next song, each with the pause
// between two songs, around one change made by hand: the log shows that
// change alone.
void TestEventLog::songChangesOfAllChannelsLeaveTheChangeInSight()
{
    // For each channel, this sets play information with a path and a sample rate (odd channels
    // 44100, even 48000), then clears it with an empty SongInfo. That is the pause between two
    // songs, repeated over every channel.
    const auto changeSongs = [this](const QString& name) {
        for (int channel = 1; channel <= FMSettings::kChannelCount; ++channel) {
            SongInfo song;
            song.path = dir->filePath(name.arg(channel));
            song.sampleRate = channel % 2 ? 44100 : 48000;
            store->setPlayInfo(channel, song);
            store->setPlayInfo(channel, SongInfo());
        }
    };
    changeSongs(QStringLiteral("first%1.flac"));
    // The one change made by hand falls between two full rounds of song changes.
    QCOMPARE(store->set(QStringLiteral("channel.7.freq"), 99.1), 0);
    changeSongs(QStringLiteral("second%1.flac"));
    deliver();
    const QStringList shown = lines();
    // None of the play-information changes may add a line, so only the frequency change is left.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().mid(14), QStringLiteral("channel.7.freq 99.1"));
}

void TestEventLog::oldestLineGoesAfter600()
{
    // Fills the log to exactly its limit; the hard-coded 600 below also pins the value of
    // kMaxLines.
    for (int n = 1; n <= EventLog::kMaxLines; ++n)
        log->append(QStringLiteral("line %1").arg(n));
    QCOMPARE(lines().size(), 600);
    QVERIFY(lines().first().endsWith(QLatin1String(": line 1")));

    log->append(QStringLiteral("line 601"));
    const QStringList shown = lines();
    QCOMPARE(shown.size(), 600);
    QVERIFY(shown.first().endsWith(QLatin1String(": line 2")));
    QVERIFY(shown.last().endsWith(QLatin1String(": line 601")));
}

void TestEventLog::newStoreReplacesTheOld()
{
    const QSharedPointer<FMSettings> next = makeStore(QStringLiteral("next.fm"));
    log->observeAll(next);
    QCOMPARE(log->settings(), next);
    // Observing a new store must also remove the log's subscriptions on the old one.
    QVERIFY(store->subscriptions(log.get()).isEmpty());

    // Neither a published value nor a set value on the old store may reach the log any longer.
    store->publish(QStringLiteral("channel.1.freq"), 88.0);
    QCOMPARE(store->set(QStringLiteral("channel.3.freq"), 99.0), 0);
    deliver();
    QCOMPARE(lines(), QStringList());

    QCOMPARE(next->set(QStringLiteral("channel.4.freq"), 101.1), 0);
    deliver();
    QCOMPARE(lines().size(), 1);
    QCOMPARE(lines().first().mid(14), QStringLiteral("channel.4.freq 101.1"));
}

void TestEventLog::noStoreShowsNothing()
{
    // An empty pointer detaches the log; afterwards the former store's changes show nothing.
    log->observeAll({});
    QVERIFY(log->settings().isNull());
    store->publish(QStringLiteral("channel.1.freq"), 88.0);
    deliver();
    QCOMPARE(lines(), QStringList());
}

void TestEventLog::hiddenLogShowsItsLinesOnceShown_data()
{
    QTest::addColumn<int>("changes");
    QTest::newRow("a few changes") << 3;
    // 25 more than the limit, so the first 25 changes must be dropped from the kept lines.
    QTest::newRow("more changes than the log keeps") << EventLog::kMaxLines + 25;
}

// Out of sight the log lays nothing out; what changed meanwhile shows, in
// order and as many lines as the log keeps, once it is shown.
void TestEventLog::hiddenLogShowsItsLinesOnceShown()
{
    QFETCH(int, changes);
    log->hide();
    for (int n = 1; n <= changes; ++n)
        store->publish(QStringLiteral("rds.1.ps"), QStringLiteral("PS%1").arg(n));
    deliver();
    QCOMPARE(lines(), QStringList());

    log->show();
    const QStringList shown = lines();
    // For example, with 625 changes, kept is 600 and the first shown line is PS26 (625 − 600 + 1);
    // with 3 changes, the lines are PS1 to PS3.
    const int kept = std::min(changes, int(EventLog::kMaxLines));
    QCOMPARE(shown.size(), kept);
    for (int i = 0; i < kept; ++i) {
        QVERIFY2(kStamp.match(shown[i]).hasMatch(), qPrintable(shown[i]));
        QCOMPARE(shown[i].mid(14), QStringLiteral("rds.1.ps PS%1").arg(changes - kept + 1 + i));
    }

    // Shown, the next change comes at once.
    store->publish(QStringLiteral("rds.1.ps"), QStringLiteral("NEXT"));
    deliver();
    // With 3 kept lines, one more gives 4; with 600 kept, the log stays at its 600-line limit.
    QCOMPARE(lines().size(), std::min(kept + 1, int(EventLog::kMaxLines)));
    QCOMPARE(lines().constLast().mid(14), QStringLiteral("rds.1.ps NEXT"));
}

// A change seen while hidden reads as it would have read at once, among
// the log's own lines in the order they came.
void TestEventLog::hiddenLinesReadAsShownOnes()
{
    log->hide();
    store->publish(QStringLiteral("RDS/1/PS"), QStringLiteral("QUORVIN"));
    deliver();
    log->append(QStringLiteral("a line of the window"));
    store->publish(QStringLiteral("channel.2.gain"), -1.5);
    store->publish(QStringLiteral("Board/Mods"), 2);
    // The skip message comes when the posted change is delivered, so expecting it after publish
    // but before deliver still catches it.
    QTest::ignoreMessage(QtDebugMsg, "log: skip board.mods 0x2");
    deliver();
    log->show();
    QStringList unstamped;
    for (const QString& line : lines())
        unstamped.append(line.mid(14));
    // Board/Mods is skipped. The others keep the order they came in, with the window's own line
    // between the two store changes.
    QCOMPARE(unstamped, (QStringList{QStringLiteral("rds.1.ps QUORVIN"),
                                     QStringLiteral("a line of the window"),
                                     QStringLiteral("channel.2.gain -1.5")}));
}

void TestEventLog::windowHandsItsProjectToTheLog()
{
    WindowKit kit;
    FMManager* window = kit.open();
    // An empty name finds the EventLog by its type, whatever its object name.
    auto* shownLog = kit.find<EventLog>(QString());
    QVERIFY(shownLog);
    QCOMPARE(shownLog->settings(), window->project());

    QVERIFY(window->project()->set(QStringLiteral("channel.7.freq"), 90.3) == 0);
    // The log's dock starts hidden: its lines show once it is opened.
    kit.find<QDockWidget>(QStringLiteral("eventlog"))->show();
    auto* text = shownLog->findChild<QPlainTextEdit*>(QStringLiteral("text"));
    // Polls with the event loop running until the line arrives or kWaitMs runs out; endsWith
    // allows for lines the window logs before it.
    QTRY_VERIFY_WITH_TIMEOUT(text->toPlainText().endsWith(QLatin1String("channel.7.freq 90.3")),
                             WindowKit::kWaitMs);
    kit.close();
}

QTEST_MAIN(TestEventLog)
#include "tst_eventlog.moc"
