// The timeline's recorder and player on a real store, with the player's
// clock in the test's hand: no test waits for time to pass.
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/Dynamic.h"

#include "KeyRecorder.h"
#include "settings/FMSettings.h"
#include "settings/SetValue.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Registers the edit callables with the meta-type system, so that
// editsWhilePlayingRunEachEventOnce_data can put them in a QTest column and QFETCH can read them
// back.
Q_DECLARE_METATYPE(std::function<void(Dynamic&)>)

class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: a new temporary project, a store on it, a timeline that reads the
    // test's clock, and a recorder that hears every key.
    void init();
    // Takes down, in a fixed order, everything init built.
    void cleanup();

    void recordsOnlyUserKeys_data();
    void recordsOnlyUserKeys();
    void recordsAtTheCursorInOrderAndRoundTrips();
    void recordingWhilePlayingTakesElapsedTime();
    void rowsRecordedInAPassAreNotPlayedInIt();
    void playsInOrderAndStopsAtTheEnd();
    void repeatRunsTimeZeroAgain();
    void emptyRollAtItsEndOnlyPauses();
    void equalTimesRunInOneTickInListOrder();
    void commandsWithoutValueNeverRun_data();
    void commandsWithoutValueNeverRun();
    void firstChangeAfterLoadStartsPlaying_data();
    void firstChangeAfterLoadStartsPlaying();
    void playPositionAfterEachLoadStartsPlaying();
    void ticksWithoutTimePassingRunNothingTwice();
    void commandEditIsStoredRowByRow();
    void editsWhilePlayingRunEachEventOnce_data();
    void editsWhilePlayingRunEachEventOnce();

private:
    // The project file inside this test's temporary directory; the second store in the round-trip
    // test opens the same path.
    QString project() const { return dir->filePath(QStringLiteral("p.fm")); }
    // Hands the posted notifications to the timeline and the recorder.
    void deliver() { QCoreApplication::sendPostedEvents(nullptr, SetValue::kType); }
    // Moves the fake clock forward, then runs one player tick by hand. advance(0) is a tick with
    // no time passing.
    void advance(qint64 ms)
    {
        now += ms;
        timeline->timeout();
    }
    // Writes the roll under events.1 with no opened rows and makes the timeline load it, as a
    // project load would.
    void setRoll(const QList<Event>& roll, bool repeat = false);
    // The first change after a load starts the roll; this one is spent here
    // so that a recording test records.
    void settle()
    {
        store->publish(QStringLiteral("board.status"), 1);
        deliver();
        timeline->onPause();
    }
    // Drains and returns the recorder's changes, so each call shows only what happened since the
    // previous one.
    QStringList played();

    // Each test gets its own directory, so no project file carries over from one test to the next.
    std::unique_ptr<QTemporaryDir> dir;
    QSharedPointer<FMSettings> store;
    std::unique_ptr<Dynamic> timeline;
    std::unique_ptr<KeyRecorder> keys;
    // The clock the timeline reads through setClock, in ms. It moves only through advance or a
    // direct addition, so time passes only when a test says so.
    qint64 now = 1'000'000;
};

void TestPlayer::init()
{
    dir = std::make_unique<QTemporaryDir>();
    store = QSharedPointer<FMSettings>::create(project());
    timeline = std::make_unique<Dynamic>();
    // The lambda reads the member on every call, so later changes to now are seen without setting
    // the clock again.
    timeline->setClock([this] { return now; });
    timeline->setSettings(store);
    keys = std::make_unique<KeyRecorder>();
    // "*" subscribes the recorder to every key, so played() sees each change the store announces,
    // whoever causes it.
    store->subscribe(QStringLiteral("*"), keys.get());
}

void TestPlayer::cleanup()
{
    // The timeline goes first. The recorder is unsubscribed before it is destroyed, so the store
    // keeps no pointer to a deleted object.
    timeline.reset();
    // Guards against an init that stopped before the store was made.
    if (store)
        store->unsubscribeAll(keys.get());
    keys.reset();
    store.reset();
    dir.reset();
}

void TestPlayer::setRoll(const QList<Event>& roll, bool repeat)
{
    store->setRoll(QStringLiteral("events.1"), roll, {}, repeat);
    timeline->loadRoll();
}

// "key value" of every change the store announced, in order.
QStringList TestPlayer::played()
{
    // Delivers the posted notifications first; without this the recorder would not yet hold the
    // latest changes.
    deliver();
    QStringList lines;
    // Keys and values are paired by index. Keys come in their stored form with slashes, for
    // example "channel.1/freq 95.8".
    for (int i = 0; i < keys->count(); ++i)
        lines.append(keys->keys().at(i) + QLatin1Char(' ') + keys->values().at(i).toString());
    // Clearing makes the next call start from an empty list.
    keys->clear();
    return lines;
}

void TestPlayer::recordsOnlyUserKeys_data()
{
    // key is a key as it reaches the timeline; command is the recorded row it should give. An
    // empty command means nothing may be recorded.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");
    QTest::newRow("channel key") << "channel.1/freq"
                                 << "channel.1.freq 95.8";
    // Traced: "rds.2/eon/1/pi" with value 95.8 is recorded as "rds.2.eon.1.pi 95.8".
    QTest::newRow("slashes become dots") << "rds.2/eon/1/pi"
                                         << "rds.2.eon.1.pi 95.8";
    QTest::newRow("upper case is lowered") << "RDS.1/PS"
                                           << "rds.1.ps 95.8";
    QTest::newRow("AF list") << "rds.1/af"
                             << "";
    QTest::newRow("song information") << "songinfo"
                                      << "";
    QTest::newRow("board status") << "board/band"
                                  << "";
    QTest::newRow("channel information") << "chinfo.3/rdslog"
                                         << "";
    QTest::newRow("channel status") << "chstatus.3"
                                    << "";
    QTest::newRow("incoming RDS client") << "rdsin.1"
                                         << "";
    QTest::newRow("module information") << "modul.info"
                                        << "";
    QTest::newRow("RDS text a programme sends") << "channel.4.rds"
                                                << "";
    QTest::newRow("RDS text in stored form") << "channel.12/rds"
                                             << "";
    // The channel's RDS text rows above are left out, but its RDS source key is still recorded.
    QTest::newRow("a channel's RDS source") << "channel.4/idrds"
                                            << "channel.4.idrds 95.8";
}

void TestPlayer::recordsOnlyUserKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, command);
    // Arms recording at the cursor without a store behind it; the change is passed straight to
    // notify, with no event loop in between.
    timeline->onRecNow();
    SetValue change(key, QStringLiteral("95.8"));
    timeline->notify(&change);
    const QList<Event>& roll = timeline->model()->roll();
    // Each key must give exactly one row or none.
    QCOMPARE(roll.size(), command.isEmpty() ? 0 : 1);
    if (!command.isEmpty())
        QCOMPARE(roll.first().command, command);
}

// The whole path: store changes recorded at the cursor, stored in the
// project, read by a second store, played back through the store.
void TestPlayer::recordsAtTheCursorInOrderAndRoundTrips()
{
    // Cursor at 300; onRecNow records the following changes at that cursor.
    timeline->onTime(300);
    timeline->onRecNow();
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("95.8")), 0);
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("HELLO")), 0);
    // Published values (song information, AF list, board status) do not appear in the expected
    // rows; only the values written with set do. tmc.1.rate, set after them, is still recorded.
    store->publish(QStringLiteral("songinfo"), QStringLiteral("a song"));
    store->publish(QStringLiteral("rds.1.af"), QStringLiteral("876 901"));
    store->publish(QStringLiteral("board.status"), 1);
    QCOMPARE(store->set(QStringLiteral("tmc.1.rate"), QStringLiteral("12")), 0);
    deliver();
    now += 5000; // standing still: the clock does not matter
    // The cursor moves to 1700 and onRecord records while the roll plays. The 250 ms that pass
    // before the gain change place that row at 1700 + 250 = 1950.
    timeline->onTime(1700);
    timeline->onRecord();
    now += 250;
    QCOMPARE(store->set(QStringLiteral("channel.1.gain"), QStringLiteral("-3")), 0);
    deliver();
    // The repeat flag set here is checked in the store as events.1/repeat.
    timeline->onRepeat(true);

    QSignalSpy paused(timeline.get(), &Dynamic::setPause);
    // Pausing ends recording; the roll is then read back from the store below.
    timeline->onPause();
    QVERIFY(!timeline->recording());
    QSet<int> expanded;
    bool repeat = false;
    // events fills the opened-row set and the repeat flag through its reference arguments.
    const QList<Event> stored = store->events(QStringLiteral("events.1"), expanded, repeat);
    QStringList rows;
    for (const Event& event : stored)
        rows.append(QStringLiteral("%1 %2").arg(event.time).arg(event.command));
    const QStringList expected{
        QStringLiteral("300 channel.1.freq 95.8"), QStringLiteral("300 rds.1.ps HELLO"),
        QStringLiteral("300 tmc.1.rate 12"), QStringLiteral("1950 channel.1.gain -3")};
    QCOMPARE(rows, expected);
    // Each row is stored raw as "time command" under its index key.
    QCOMPARE(store->rawValue(QStringLiteral("events.1/0")).toString(), expected.first());
    QCOMPARE(store->rawValue(QStringLiteral("events.1/3")).toString(), expected.last());
    QCOMPARE(store->rawValue(QStringLiteral("events.1/repeat")).toBool(), true);

    // Open rows travel with the roll.
    timeline->grab();
    // A click at x = 2 in the label column, at the top of row 2, opens that row. 0x100 is the
    // number the timeline then reports for it.
    QTest::mouseClick(timeline.get(), Qt::LeftButton, {}, QPoint(2, 2 * timeline->rowHeight()));
    QCOMPARE(timeline->expandedRows(), QSet<int>{0x100});
    // Writes the project to the file, so the second store reads what the first one holds.
    QVERIFY(store->writeNow());

    auto second = QSharedPointer<FMSettings>::create(project());
    Dynamic reader;
    reader.setClock([this] { return now; });
    // The spy is made before setSettings, so the setRepeat emitted while the project loads is
    // caught.
    QSignalSpy repeats(&reader, &Dynamic::setRepeat);
    reader.setSettings(second);
    QCOMPARE(reader.model()->roll().size(), stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(reader.model()->eventAt(i).time, stored.at(i).time);
        QCOMPARE(reader.model()->eventAt(i).command, stored.at(i).command);
    }
    QCOMPARE(reader.expandedRows(), QSet<int>{0x100});
    QVERIFY(reader.repeats());
    QCOMPARE(repeats.last().at(0).toBool(), true);
    // The length is the time of the last row, 1950.
    QCOMPARE(reader.rollLength(), 1950);

    // Played back from 0 over other values, nothing of it is recorded again.
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("88.5")), 0);
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("OTHER")), 0);
    QCOMPARE(store->set(QStringLiteral("tmc.1.rate"), QStringLiteral("5")), 0);
    QCOMPARE(store->set(QStringLiteral("channel.1.gain"), QStringLiteral("0")), 0);
    timeline->onTime(0);
    // Drains the changes made above, so the checks below see playback alone.
    played();
    timeline->onPlay();
    advance(300);
    QCOMPARE(played(),
             (QStringList{QStringLiteral("channel.1/freq 95.8"), QStringLiteral("rds.1/ps HELLO"),
                          QStringLiteral("tmc.1/rate 12")}));
    // 300 + 1650 = 1950, the time of the gain row.
    advance(1650);
    QCOMPARE(played(), QStringList{QStringLiteral("channel.1/gain -3")});
    // Playback added no rows: the roll still holds the four it had.
    QCOMPARE(timeline->model()->rowCount(), 4);
}

void TestPlayer::recordingWhilePlayingTakesElapsedTime()
{
    setRoll({Event(500, QStringLiteral("rds.1.pty 3"))});
    // Spends the first change after the load, so that change does not start the roll.
    settle();
    timeline->onRecord();
    // onRecord starts from cursor 0; 400 ms later the ps change is recorded at 400.
    advance(400);
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("FIRST")), 0);
    deliver();
    // Recording keeps the roll running past its end.
    advance(2000);
    QVERIFY(timeline->playing());
    // 400 + 2000 = 2400, past the roll's end at 500.
    QCOMPARE(timeline->cursor(), 2400u);
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("LATE")), 0);
    deliver();
    // The row recorded at the cursor stretches the roll to 2400.
    QCOMPARE(timeline->rollLength(), 2400);
    QStringList rows;
    for (const Event& event : timeline->model()->roll())
        rows.append(QStringLiteral("%1 %2").arg(event.time).arg(event.command));
    // Rows stay sorted by time: FIRST at 400 comes before the loaded row at 500.
    QCOMPARE(rows,
             (QStringList{QStringLiteral("400 rds.1.ps FIRST"), QStringLiteral("500 rds.1.pty 3"),
                          QStringLiteral("2400 rds.1.ps LATE")}));
    // Play ends recording and keeps playing.
    timeline->onPlay();
    QVERIFY(!timeline->recording());
    QVERIFY(timeline->playing());
}

// A control moved while the roll records sends its values between two
// ticks; played again at the next tick, the older ones would step the
// value back behind the operator's hand.
void TestPlayer::rowsRecordedInAPassAreNotPlayedInIt()
{
    // Traced: after 1000 ms the cursor is at 1000. The two frequencies, each 5 ms later, land at
    // 1005 and 1010; the tick 10 ms after them brings the cursor to 1020.
    setRoll({Event(1010, QStringLiteral("rds.1.pty 5"))});
    settle();
    timeline->onRecord();
    advance(1000);
    played();
    for (const QString& frequency : {QStringLiteral("88.2"), QStringLiteral("88.3")}) {
        now += 5;
        QCOMPARE(store->set(QStringLiteral("channel.1.freq"), frequency), 0);
        deliver();
    }
    // One loaded row plus two recorded ones.
    QCOMPARE(timeline->model()->rowCount(), 3);
    played();
    advance(10);
    // The row that was there before runs in its turn; the recorded ones
    // stay behind it.
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/pty 5")});
    now += 5;
    // Recorded at 1025, after the tick at 1020.
    QCOMPARE(store->set(QStringLiteral("channel.1.freq"), QStringLiteral("88.4")), 0);
    deliver();
    played();
    // Play ends the recording; the pass goes on.
    timeline->onPlay();
    // Ten more ticks after recording ends: the recorded rows still do not run in this pass, so the
    // frequency stays at the operator's 88.4.
    for (int tick = 0; tick < 10; ++tick)
        advance(Dynamic::kTickMs);
    QCOMPARE(played(), QStringList());
    QCOMPARE(store->get(QStringLiteral("channel.1.freq")).toString(), QStringLiteral("88.4"));

    // A new pass from the start plays everything once, in order.
    timeline->onPause();
    // A value other than 5, so the replayed pty row shows as a change.
    QCOMPARE(store->set(QStringLiteral("rds.1.pty"), QStringLiteral("0")), 0);
    played();
    timeline->onTime(0);
    timeline->onPlay();
    advance(1100);
    // At the shared time 1010 the loaded pty row runs before the 88.3 recorded there, so a
    // recorded row follows the rows already at its time.
    QCOMPARE(played(), (QStringList{QStringLiteral("channel.1/freq 88.2"),
                                    QStringLiteral("rds.1/pty 5"),
                                    QStringLiteral("channel.1/freq 88.3"),
                                    QStringLiteral("channel.1/freq 88.4")}));
}

void TestPlayer::playsInOrderAndStopsAtTheEnd()
{
    setRoll({Event(0, QStringLiteral("rds.1.ps ZERO")), Event(1000, QStringLiteral("rds.1.pty 5")),
             Event(2500, QStringLiteral("rds.1.ps END"))});
    // Drains the changes made by loading the roll.
    played();
    QCOMPARE(timeline->rollLength(), 2500);
    QSignalSpy paused(timeline.get(), &Dynamic::setPause);
    QSignalSpy times(timeline.get(), &Dynamic::msTime);
    timeline->onPlay();
    // A tick at the start runs the row at time 0.
    advance(0);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/ps ZERO")});
    // 999 ms runs nothing; one more ms reaches the row at 1000.
    advance(999);
    QCOMPARE(played(), QStringList());
    advance(1);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/pty 5")});
    QVERIFY(paused.isEmpty());
    // The 3000 ms reach past the end: the cursor stops at 2500, the last time shown is 2500, and
    // setPause(true) is emitted once.
    advance(3000);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/ps END")});
    QCOMPARE(timeline->cursor(), 2500u);
    QCOMPARE(times.last().at(0).toInt(), 2500);
    QVERIFY(!timeline->playing());
    QCOMPARE(paused.count(), 1);
    QCOMPARE(paused.at(0).at(0).toBool(), true);
}

void TestPlayer::repeatRunsTimeZeroAgain()
{
    setRoll(
        {Event(0, QStringLiteral("rds.1.ps ZERO")), Event(1200, QStringLiteral("rds.1.ps LAST"))},
        true);
    QVERIFY(timeline->repeats());
    played();
    QSignalSpy paused(timeline.get(), &Dynamic::setPause);
    timeline->onPlay();
    advance(0);
    // Both rows run; at the end the cursor wraps to 0 instead of stopping.
    advance(1200);
    QCOMPARE(played(),
             (QStringList{QStringLiteral("rds.1/ps ZERO"), QStringLiteral("rds.1/ps LAST")}));
    QCOMPARE(timeline->cursor(), 0u);
    // The next tick runs the row at 0 again, and the roll keeps playing with no pause signal.
    advance(20);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/ps ZERO")});
    QVERIFY(timeline->playing());
    QVERIFY(paused.isEmpty());
}

void TestPlayer::emptyRollAtItsEndOnlyPauses()
{
    // With no rows the roll is still 1000 ms long.
    QCOMPARE(timeline->rollLength(), 1000);
    timeline->onTime(1000);
    QSignalSpy playing(timeline.get(), &Dynamic::setPlay);
    QSignalSpy paused(timeline.get(), &Dynamic::setPause);
    // With the cursor at the end, Play emits no setPlay and only pauses.
    timeline->onPlay();
    QVERIFY(playing.isEmpty());
    QCOMPARE(paused.count(), 1);
    QVERIFY(!timeline->playing());

    timeline->onTime(400);
    timeline->onPlay();
    QCOMPARE(playing.count(), 1);
    // From 400, 600 ms reach the end at 1000 and the roll stops there.
    advance(600);
    QVERIFY(!timeline->playing());
    QCOMPARE(timeline->cursor(), 1000u);
}

void TestPlayer::equalTimesRunInOneTickInListOrder()
{
    QList<Event> roll;
    // Twelve rows, all at 700.
    for (int i = 1; i <= 12; ++i)
        roll.append(Event(700, QStringLiteral("channel.%1.gain -%1").arg(i)));
    setRoll(roll);
    played();
    timeline->onPlay();
    advance(699);
    QCOMPARE(played(), QStringList());
    // The single ms that reaches 700 runs all twelve in one tick, in list order.
    advance(1);
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected.append(QStringLiteral("channel.%1/gain -%1").arg(i));
    QCOMPARE(played(), expected);
}

void TestPlayer::commandsWithoutValueNeverRun_data()
{
    // Each row is raw stored text: a time alone, a time and a key, or a time and one word.
    QTest::addColumn<QString>("row");
    QTest::newRow("empty command") << "100";
    QTest::newRow("key alone") << "100 rds.1.ps";
    QTest::newRow("a word from a file") << "100 foo";
}

// A one-word command has no value: run as it stands it would write its own
// text into the key it names. Such rows stay in the roll, unplayed.
void TestPlayer::commandsWithoutValueNeverRun()
{
    QFETCH(QString, row);
    // rawStore bypasses the timeline, as a project file read from disk would.
    store->rawStore(QStringLiteral("events.1/0"), row);
    store->rawStore(QStringLiteral("events.1/1"), QStringLiteral("200 rds.1.pty 7"));
    timeline->loadRoll();
    // The row without a value is still loaded beside the valid one.
    QCOMPARE(timeline->model()->rowCount(), 2);
    const QString psBefore = store->get(QStringLiteral("rds.1.ps")).toString();
    played();
    timeline->onPlay();
    advance(100);
    QCOMPARE(played(), QStringList());
    // The key it names is unchanged after its time has passed.
    QCOMPARE(store->get(QStringLiteral("rds.1.ps")).toString(), psBefore);
    advance(100);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/pty 7")});
    // Still kept and stored.
    timeline->onSave();
    QCOMPARE(store->rawValue(QStringLiteral("events.1/0")).toString(), row);
}

void TestPlayer::firstChangeAfterLoadStartsPlaying_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("a board value") << "board.status";
    // The timeline takes only the newest of these: the first still starts it.
    QTest::newRow("a burst of play positions") << "chinfo.1.playpos";
}

void TestPlayer::firstChangeAfterLoadStartsPlaying()
{
    QFETCH(QString, key);
    setRoll({Event(800, QStringLiteral("rds.1.pty 9"))});
    // Recording is armed; the first change after the load nonetheless starts playback and ends
    // recording.
    timeline->onRecNow();
    QSignalSpy playing(timeline.get(), &Dynamic::setPlay);
    // One hundred changes on the same key give a single setPlay.
    for (int position = 1; position <= 100; ++position)
        store->publish(key, position);
    deliver();
    QCOMPARE(playing.count(), 1);
    QVERIFY(timeline->playing());
    QVERIFY(!timeline->recording());
    // Only once per load.
    timeline->onPause();
    // After a pause, a further change starts nothing until the next load.
    store->publish(key, 3);
    deliver();
    QCOMPARE(playing.count(), 1);
}

// The first notification may be a value the boards stream; after it the
// timeline no longer takes those, until the next load.
void TestPlayer::playPositionAfterEachLoadStartsPlaying()
{
    for (int load = 1; load <= 2; ++load) {
        // The roll's own keys are notified too: spent before the load.
        store->setRoll(QStringLiteral("events.1"), {Event(800, QStringLiteral("rds.1.pty 9"))}, {},
                       false);
        // These deliveries and the pause spend the notifications the roll's own keys caused, so
        // the first change after loadRoll is the playpos.
        deliver();
        timeline->onPause();
        timeline->loadRoll();
        QSignalSpy playing(timeline.get(), &Dynamic::setPlay);
        // A different position on each load, so the store announces a change both times.
        store->publish(QStringLiteral("chinfo.1.playpos"), 100 * load);
        deliver();
        QCOMPARE(playing.count(), 1);
        QVERIFY(timeline->playing());
        timeline->onPause();
    }
}

void TestPlayer::ticksWithoutTimePassingRunNothingTwice()
{
    setRoll(
        {Event(100, QStringLiteral("rds.1.ps ONE")), Event(200, QStringLiteral("rds.1.ps TWO"))});
    played();
    timeline->onPlay();
    // 150 ms runs ONE at 100; the two ticks with no time passing do not run it again.
    advance(150);
    advance(0);
    advance(0);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/ps ONE")});
    // Reaches 200 and runs TWO; the 10 ms after the end run nothing more.
    advance(50);
    advance(10);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/ps TWO")});
}

void TestPlayer::commandEditIsStoredRowByRow()
{
    setRoll(
        {Event(100, QStringLiteral("rds.1.ps ONE")), Event(200, QStringLiteral("rds.1.ps TWO"))});
    DynModel* model = timeline->model();
    // Column 1 is the command. The row keeps its time 200 and is rewritten in place under
    // events.1/1.
    QVERIFY(model->setData(model->index(1, 1), QStringLiteral("channel.4.gain 2")));
    QCOMPARE(store->rawValue(QStringLiteral("events.1/1")).toString(),
             QStringLiteral("200 channel.4.gain 2"));
    // Column 0 is the time. Moving row 0 to 900 puts it after the row at 200, and both index keys
    // are rewritten in the new order.
    QVERIFY(model->setData(model->index(0, 0), 900));
    QCOMPARE(store->rawValue(QStringLiteral("events.1/0")).toString(),
             QStringLiteral("200 channel.4.gain 2"));
    QCOMPARE(store->rawValue(QStringLiteral("events.1/1")).toString(),
             QStringLiteral("900 rds.1.ps ONE"));
    // The last row is at 900, yet the length is 1000, as with an empty roll.
    QCOMPARE(timeline->rollLength(), 1000);
}

void TestPlayer::editsWhilePlayingRunEachEventOnce_data()
{
    // Each row gives an edit applied at cursor 1300, after ONE at 1000 has run and before pty at
    // 2000, and the rows it should play afterwards.
    QTest::addColumn<std::function<void(Dynamic&)>>("edit");
    QTest::addColumn<QStringList>("expected");
    const QString later = QStringLiteral("rds.1/pty 5");
    QTest::newRow("the played row deleted") << std::function<void(Dynamic&)>([](Dynamic& t) {
        t.model()->select(0);
        t.onDelete();
    }) << QStringList{later};
    // 500 lies behind the cursor, so the inserted row never runs in this pass.
    QTest::newRow("a row inserted behind the cursor")
        << std::function<void(Dynamic&)>([](Dynamic& t) {
               t.model()->insertEvent(Event(500, QStringLiteral("channel.1.gain -3")));
           })
        << QStringList{later};
    QTest::newRow("a row inserted ahead of the cursor")
        << std::function<void(Dynamic&)>([](Dynamic& t) {
               t.model()->insertEvent(Event(1600, QStringLiteral("channel.1.gain -3")));
           })
        << QStringList{QStringLiteral("channel.1/gain -3"), later};
    // Moved from 2000 to 1100, behind the cursor at 1300, so pty no longer runs.
    QTest::newRow("the next row retimed behind the cursor")
        << std::function<void(Dynamic&)>([](Dynamic& t) {
               DynModel* model = t.model();
               QVERIFY(model->setData(model->index(1, 0), 1100));
           })
        << QStringList();
    // ONE moved to 1800, ahead of the cursor, runs once more in its new turn, before pty at 2000.
    QTest::newRow("the played row retimed ahead of the cursor")
        << std::function<void(Dynamic&)>([](Dynamic& t) {
               DynModel* model = t.model();
               QVERIFY(model->setData(model->index(0, 0), 1800));
           })
        << QStringList{QStringLiteral("rds.1/ps ONE"), later};
    QTest::newRow("the next row moved before the played one")
        << std::function<void(Dynamic&)>([](Dynamic& t) {
               DynModel* model = t.model();
               QVERIFY(model->setData(model->index(1, 0), 500));
           })
        << QStringList();
    // ONE moved to 2500: pty at 2000 runs first, then ONE.
    QTest::newRow("the played row moved past the next one")
        << std::function<void(Dynamic&)>([](Dynamic& t) {
               DynModel* model = t.model();
               QVERIFY(model->setData(model->index(0, 0), 2500));
           })
        << QStringList{later, QStringLiteral("rds.1/ps ONE")};
    QTest::newRow("every row deleted")
        << std::function<void(Dynamic&)>([](Dynamic& t) { t.model()->removeAll(); })
        << QStringList();
}

// The roll edited while it plays, 300 ms after its first row ran: every row
// ahead of the cursor runs once in its turn, none behind it runs again.
void TestPlayer::editsWhilePlayingRunEachEventOnce()
{
    // The edit goes through the same model calls the widgets use.
    QFETCH(std::function<void(Dynamic&)>, edit);
    QFETCH(QStringList, expected);
    setRoll(
        {Event(1000, QStringLiteral("rds.1.ps ONE")), Event(2000, QStringLiteral("rds.1.pty 5"))});
    played();
    timeline->onPlay();
    // 1300 ms after the start: ONE at 1000 has run and pty at 2000 is still ahead.
    advance(1300);
    QCOMPARE(played(), QStringList{QStringLiteral("rds.1/ps ONE")});
    // The operator's own value, which a second run of the row would undo.
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("OWN")), 0);
    played();
    edit(*timeline);
    QStringList after;
    // Sixty ticks of Dynamic::kTickMs each. Every change in that time is collected and compared as
    // one list.
    for (int tick = 0; tick < 60; ++tick) {
        advance(Dynamic::kTickMs);
        after += played();
    }
    QCOMPARE(after, expected);
}

// QTEST_MAIN builds the QApplication the test needs and runs every private slot.
QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
