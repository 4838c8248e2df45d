// The roll as a table: where events land, what an edit moves and stores,
// and the shared selection when rows go.
#include "dynamic/timeline/DynModel.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a roll with one RDS command per time, each classified, in the order given. Callers pass
// times that already ascend.
QList<Event> rollOf(const QList<quint32>& times)
{
    QList<Event> roll;
    for (quint32 time : times) {
        Event event(time, QStringLiteral("rds.1.ps at%1").arg(time));
        event.classify();
        roll.append(event);
    }
    return roll;
}

// The roll's times in row order.
QList<quint32> timesOf(const DynModel& model)
{
    QList<quint32> times;
    for (const Event& event : model.roll())
        times.append(event.time);
    return times;
}

// QSet has no order, so selections are compared as sorted lists.
QList<int> sorted(const QSet<int>& set)
{
    QList<int> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestDynModel : public QObject
{
    Q_OBJECT

private slots:
    void insertGoesAfterEqualTimes_data();
    void insertGoesAfterEqualTimes();
    void timeEditMovesAndStores();
    void equalValueEmitsNothing_data();
    void equalValueEmitsNothing();
    void commandEditRetints();
    void unreadableTimeIsRefused();
    void runsAreRemovedHighestFirst();
    void removalsKeepTheSelectionOnItsEvents_data();
    void removalsKeepTheSelectionOnItsEvents();
    void removeAllEmptiesTheSelection();
    void setRollResetsAndClearsSelection();
    void selectionEchoesStop();
    void lookups_data();
    void lookups();
};

void TestDynModel::insertGoesAfterEqualTimes_data()
{
    QTest::addColumn<quint32>("time");
    QTest::addColumn<int>("row");
    // In the roll 0, 500, 800 an insert goes after every event with the same time and before the
    // first later one: 500 lands at row 2, 800 at row 3 and 100 at row 1.
    QTest::newRow("equal to a middle time goes after it") << 500u << 2;
    QTest::newRow("equal to the first time") << 0u << 1;
    QTest::newRow("between two times") << 100u << 1;
    QTest::newRow("after the last") << 900u << 3;
    QTest::newRow("equal to the last") << 800u << 3;
}

void TestDynModel::insertGoesAfterEqualTimes()
{
    QFETCH(quint32, time);
    QFETCH(int, row);
    DynModel model;
    model.setRoll(rollOf({0, 500, 800}));
    // A selection made before the insert is cleared by it.
    model.select(0);
    QSignalSpy saved(&model, &DynModel::saveRoll);
    QSignalSpy inserted(&model, &DynModel::rowsInserted);
    // insertEvent returns the row it used.
    QCOMPARE(model.insertEvent(Event(time, QStringLiteral("tmc.1.rate 12"))), row);
    QCOMPARE(model.eventAt(row).command, QStringLiteral("tmc.1.rate 12"));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(inserted.count(), 1);
    // Each insert stores the roll once.
    QCOMPARE(saved.count(), 1);
    QVERIFY(model.selection().isEmpty());
}

void TestDynModel::timeEditMovesAndStores()
{
    DynModel model;
    model.setRoll(rollOf({0, 500, 800}));
    QSignalSpy saved(&model, &DynModel::saveRoll);
    // Time 900 on the event at row 0 moves it past 800 to the last row, with its command.
    QVERIFY(model.setData(model.index(0, 0), 900));
    QCOMPARE(timesOf(model), (QList<quint32>{500, 800, 900}));
    QCOMPARE(model.eventAt(2).command, QStringLiteral("rds.1.ps at0"));
    QCOMPARE(saved.count(), 1);
}

void TestDynModel::equalValueEmitsNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("same time") << 0 << QVariant(500);
    // A time given as text is compared as a number, so "500" equals the stored 500.
    QTest::newRow("same time as text") << 0 << QVariant(QStringLiteral("500"));
    QTest::newRow("same command") << 1 << QVariant(QStringLiteral("rds.1.ps at500"));
}

void TestDynModel::equalValueEmitsNothing()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    DynModel model;
    model.setRoll(rollOf({0, 500, 800}));
    QSignalSpy saved(&model, &DynModel::saveRoll);
    // setExec passes an Event reference, so a lambda counts the calls instead of a QSignalSpy.
    int exec = 0;
    connect(&model, &DynModel::setExec, this, [&exec](int, Event&) { ++exec; });
    QSignalSpy changed(&model, &DynModel::dataChanged);
    QSignalSpy removed(&model, &DynModel::rowsRemoved);
    // Writing an equal value still returns true, but emits no save, no exec, no dataChanged and no
    // removal.
    QVERIFY(model.setData(model.index(1, column), value));
    QCOMPARE(saved.count() + exec + changed.count() + removed.count(), 0);
}

void TestDynModel::commandEditRetints()
{
    DynModel model;
    model.setRoll(rollOf({0, 500}));
    const QModelIndex command = model.index(1, 1);
    // An RDS command gets no tint.
    QCOMPARE(model.data(command, Qt::BackgroundRole), QVariant());
    QList<int> exec;
    // Records the row if the event handed to setExec has already been reclassified as Other, or -1
    // if it has not.
    connect(&model, &DynModel::setExec, this,
            [&exec](int row, Event& event) { exec.append(event.type == Event::Other ? row : -1); });
    // The new command is classified at once and handed to setExec for row 1.
    QVERIFY(model.setData(command, QStringLiteral("modul.remote 1")));
    QCOMPARE(exec, QList<int>{1});
    QCOMPARE(int(model.eventAt(1).type), int(Event::Other));
    const QBrush tint = model.data(command, Qt::BackgroundRole).value<QBrush>();
    // An event of type Other is tinted with this colour in both columns.
    QCOMPARE(tint.color(), QColor(0xA0, 0x45, 0x67, 0x40));
    QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
             tint.color());

    // A channel command gets the Channel type and loses the tint.
    QVERIFY(model.setData(command, QStringLiteral("channel.2.gain 3")));
    QCOMPARE(int(model.eventAt(1).type), int(Event::Channel));
    QCOMPARE(model.data(command, Qt::BackgroundRole), QVariant());
}

void TestDynModel::unreadableTimeIsRefused()
{
    DynModel model;
    model.setRoll(rollOf({0, 500}));
    QSignalSpy saved(&model, &DynModel::saveRoll);
    // Text that is not an unsigned number is refused, negative numbers included.
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("soon")));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("-5")));
    // Row 5 lies outside the two-row roll, so the index is invalid.
    QVERIFY(!model.setData(model.index(5, 1), QStringLiteral("rds.1.ps x")));
    // Only the edit role writes.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("rds.1.ps x"), Qt::DisplayRole));
    QCOMPARE(timesOf(model), (QList<quint32>{0, 500}));
    QCOMPARE(saved.count(), 0);
}

void TestDynModel::runsAreRemovedHighestFirst()
{
    DynModel model;
    model.setRoll(rollOf({0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    QSignalSpy removed(&model, &DynModel::rowsRemoved);
    QSignalSpy saved(&model, &DynModel::saveRoll);
    // Rows 1, 2, 3 and 7 form two runs. The run 7 to 7 goes first, so the later removal of 1 to 3
    // finds its rows unmoved.
    model.removeRows(std::set<int>{1, 2, 3, 7});
    QCOMPARE(removed.count(), 2);
    // The signal's arguments are parent, first row and last row.
    QCOMPARE(removed.at(0).at(1).toInt(), 7);
    QCOMPARE(removed.at(0).at(2).toInt(), 7);
    QCOMPARE(removed.at(1).at(1).toInt(), 1);
    QCOMPARE(removed.at(1).at(2).toInt(), 3);
    // The whole removal stores the roll once.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(timesOf(model), (QList<quint32>{0, 400, 500, 600, 800, 900}));

    // An empty set removes nothing and stores nothing.
    model.removeRows(std::set<int>{});
    QCOMPARE(saved.count(), 1);
}

void TestDynModel::removalsKeepTheSelectionOnItsEvents_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QList<quint32>>("stillSelected");
    // Selected 0, 5 and 8 with rows 1 to 3 removed: 5 and 8 move to rows 2 and 5 and still hold
    // times 500 and 800.
    QTest::newRow("rows after a run move down")
        << QList<int>{0, 5, 8} << QList<int>{1, 2, 3} << QList<quint32>{0, 500, 800};
    // A selected row that is removed drops out. Row 6 moves to row 4 once rows 2 and 4 go.
    QTest::newRow("a removed selected row leaves")
        << QList<int>{2, 6} << QList<int>{2, 4} << QList<quint32>{600};
    // Two runs of two rows below it shift row 9 down by four, to row 5.
    QTest::newRow("two runs below a selected row")
        << QList<int>{9} << QList<int>{1, 2, 6, 7} << QList<quint32>{900};
    // Removing a row after every selected one leaves them where they were.
    QTest::newRow("rows before the removal stay")
        << QList<int>{0, 1} << QList<int>{9} << QList<quint32>{0, 100};
}

// Without a table view nothing repairs the shared set, so the model itself
// must keep it on the events that were selected.
void TestDynModel::removalsKeepTheSelectionOnItsEvents()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, removed);
    QFETCH(QList<quint32>, stillSelected);
    DynModel model;
    model.setRoll(rollOf({0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    for (int row : selected)
        model.select(row);
    // What a view learns from the signals alone.
    QSet<int> heard = model.selection();
    connect(&model, &DynModel::onSelClear, this, [&heard] { heard.clear(); });
    connect(&model, &DynModel::onSelInsert, this, [&heard](int row) { heard.insert(row); });
    connect(&model, &DynModel::onSelRemove, this, [&heard](int row) { heard.remove(row); });
    model.removeRows(std::set<int>(removed.cbegin(), removed.cend()));
    QList<quint32> times;
    for (int row : sorted(model.selection()))
        times.append(model.eventAt(row).time);
    QCOMPARE(times, stillSelected);
    // The signals alone must be enough for a listener to end with the model's own set.
    QCOMPARE(sorted(heard), sorted(model.selection()));
}

void TestDynModel::removeAllEmptiesTheSelection()
{
    DynModel model;
    model.setRoll(rollOf({0, 100, 200}));
    model.select(1);
    QSignalSpy cleared(&model, &DynModel::onSelClear);
    QSignalSpy saved(&model, &DynModel::saveRoll);
    // removeAll empties the rows and the selection with one onSelClear.
    model.removeAll();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.selection().isEmpty());
    QCOMPARE(cleared.count(), 1);
    // The caller stores the roll.
    QCOMPARE(saved.count(), 0);
}

void TestDynModel::setRollResetsAndClearsSelection()
{
    DynModel model;
    model.setRoll(rollOf({0, 100, 200}));
    model.select(2);
    QSignalSpy reset(&model, &DynModel::modelReset);
    QSignalSpy cleared(&model, &DynModel::onSelClear);
    // Replacing the roll resets the model once and clears the selection once.
    model.setRoll(rollOf({5}));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(cleared.count(), 1);
    QVERIFY(model.selection().isEmpty());
    QCOMPARE(model.rowCount(), 1);
}

void TestDynModel::selectionEchoesStop()
{
    DynModel model;
    model.setRoll(rollOf({0, 100, 200}));
    QSignalSpy inserted(&model, &DynModel::onSelInsert);
    QSignalSpy removed(&model, &DynModel::onSelRemove);
    // Selecting a selected row, or deselecting an unselected one, emits nothing. The toggles
    // remove 1 and add 0, giving two inserts and one removal in all.
    model.select(1);
    model.select(1);
    model.deselect(2);
    model.toggle(1);
    model.toggle(0);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(sorted(model.selection()), QList<int>{0});
}

void TestDynModel::lookups_data()
{
    QTest::addColumn<QList<quint32>>("times");
    QTest::addColumn<quint32>("at");
    QTest::addColumn<int>("firstAtOrAfter");
    QTest::addColumn<int>("lastAtOrBefore");
    QTest::addColumn<int>("length");
    // Lookups return -1 where no event fits: on an empty roll, or when asking for the first event
    // at or after a time past the last one.
    QTest::newRow("empty roll") << QList<quint32>{} << 0u << -1 << -1 << 1000;
    // The roll length is the last time, but never less than 1000.
    QTest::newRow("short roll is 1000 long") << QList<quint32>{0, 300} << 300u << 1 << 1 << 1000;
    // At 301 the first event at or after is 2500 at row 2, and the last at or before is 300 at row
    // 1.
    QTest::newRow("between events") << QList<quint32>{0, 300, 2500} << 301u << 2 << 1 << 2500;
    // With equal times the first lookup gives the first of them, row 0, and the last lookup gives
    // the last, row 1.
    QTest::newRow("equal times") << QList<quint32>{100, 100, 200} << 100u << 0 << 1 << 1000;
    QTest::newRow("past the end") << QList<quint32>{100, 1200} << 1300u << -1 << 1 << 1200;
    // A last time above the signed 32-bit range gives a length of 2147483647.
    QTest::newRow("last event past the signed range")
        << QList<quint32>{100, 4294967295u} << 200u << 1 << 0 << 2147483647;
}

void TestDynModel::lookups()
{
    QFETCH(QList<quint32>, times);
    QFETCH(quint32, at);
    DynModel model;
    model.setRoll(rollOf(times));
    // QTEST compares against the data column of the given name.
    QTEST(model.firstAtOrAfter(at), "firstAtOrAfter");
    QTEST(model.lastAtOrBefore(at), "lastAtOrBefore");
    QTEST(model.rollLength(), "length");
    // A row just past the end returns an Event of type Unclassified.
    QCOMPARE(model.eventAt(int(times.size())).type, quint8(Event::Unclassified));
}

QTEST_GUILESS_MAIN(TestDynModel)
#include "tst_dynmodel.moc"
