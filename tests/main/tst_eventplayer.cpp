// The event player in the program window: its form, the one pressed player
// button, and the timeline on the window's working copy.
#include "KeptWindow.h"
#include "WindowKit.h"

#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/Dynamic.h"

#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>

class TestEventPlayer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void formHasIconsAndTips_data();
    void formHasIconsAndTips();
    void onePlayerButtonIsPressed();
    void recordedEventsReachTheWorkingCopy();

private:
    KeptWindow kept;
};

// Runs before each test function; together with cleanup and cleanupTestCase it governs the window
// that kept holds and shares across data rows.
void TestEventPlayer::init()
{
    kept.dropIfNotForThisFunction();
}

void TestEventPlayer::cleanup()
{
    kept.dropIfFailed();
}

void TestEventPlayer::cleanupTestCase()
{
    kept.drop();
}

void TestEventPlayer::formHasIconsAndTips_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");
    // Each row pairs a button's object name with its exact tooltip; a "\n" inside a tip is part of
    // the expected text.
    QTest::newRow("play") << "Bplay"
                          << "Abspielen";
    QTest::newRow("pause") << "Bpause"
                           << "Pause";
    QTest::newRow("record now") << "Brecnow"
                                << "Aufzeichnen ohne abspielen\nalle Events mit identischem "
                                   "Zeitstempel";
    QTest::newRow("record") << "Brecord"
                            << "Abspielen und neue Events aufzeichnen";
    QTest::newRow("repeat") << "Brepeat"
                            << "Zyklisch abspielen";
    QTest::newRow("revert") << "Brevert"
                            << "Rücksetzen\nProjekt neu laden";
    QTest::newRow("clear") << "Bclear"
                           << "alle Events löschen";
    QTest::newRow("list") << "Blist"
                          << "Kommando Liste anzeigen";
}

// The rows only look at the form: they share one window.
void TestEventPlayer::formHasIconsAndTips()
{
    QFETCH(QString, button);
    WindowKit& kit = kept.get();
    auto* found = kit.find<QPushButton>(button);
    QVERIFY(found);
    QTEST(found->toolTip(), "tip");
    QVERIFY(!found->icon().isNull());
    // A null pixmap at 24×24 would mean the icon has nothing it can draw, even though the QIcon
    // itself is not null.
    QVERIFY(!found->icon().pixmap(24, 24).isNull());
    // The form must have no Bconfig button at all.
    QVERIFY(!kit.find<QPushButton>(QStringLiteral("Bconfig")));
}

void TestEventPlayer::onePlayerButtonIsPressed()
{
    WindowKit kit;
    kit.open();
    auto* timeline = kit.find<Dynamic>(QStringLiteral("timeline"));
    QVERIFY(timeline);
    const QStringList names{QStringLiteral("Bplay"), QStringLiteral("Bpause"),
                            QStringLiteral("Brecnow"), QStringLiteral("Brecord")};
    // Collects every checked button among the four player buttons, so each comparison proves
    // exactly one is pressed.
    auto pressed = [&] {
        QStringList down;
        for (const QString& name : names) {
            if (kit.find<QPushButton>(name)->isChecked())
                down.append(name);
        }
        return down;
    };
    // A freshly opened window starts out paused.
    QCOMPARE(pressed(), QStringList{QStringLiteral("Bpause")});
    QTest::mouseClick(kit.find<QPushButton>(QStringLiteral("Brecnow")), Qt::LeftButton);
    QCOMPARE(pressed(), QStringList{QStringLiteral("Brecnow")});
    QVERIFY(timeline->recording());
    QTest::mouseClick(kit.find<QPushButton>(QStringLiteral("Bpause")), Qt::LeftButton);
    QCOMPARE(pressed(), QStringList{QStringLiteral("Bpause")});
    QVERIFY(!timeline->recording());
    // An empty roll at its end: play gives way to pause at once.
    kit.find<QSpinBox>(QStringLiteral("pos"))->setValue(1000);
    // The spin box drives the timeline cursor directly; the cursor is unsigned, hence 1000u.
    QCOMPARE(timeline->cursor(), 1000u);
    QTest::mouseClick(kit.find<QPushButton>(QStringLiteral("Bplay")), Qt::LeftButton);
    QCOMPARE(pressed(), QStringList{QStringLiteral("Bpause")});
    QVERIFY(!timeline->playing());
}

void TestEventPlayer::recordedEventsReachTheWorkingCopy()
{
    WindowKit kit;
    kit.open();
    auto* timeline = kit.find<Dynamic>(QStringLiteral("timeline"));
    QSharedPointer<FMSettings> store = timeline->settings();
    QVERIFY(store);
    // Record-now starts recording without playing, so the next store change becomes one event row.
    QTest::mouseClick(kit.find<QPushButton>(QStringLiteral("Brecnow")), Qt::LeftButton);
    QCOMPARE(store->set(QStringLiteral("rds.1.ps"), QStringLiteral("WINDOW")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(timeline->model()->rowCount(), 1, WindowKit::kWaitMs);
    // The recorded event is written into the working copy under the raw key events.1/0.
    QCOMPARE(store->rawValue(QStringLiteral("events.1/0")).toString(),
             QStringLiteral("0 rds.1.ps WINDOW"));
    // The list switch opens the event list beside the timeline.
    auto* list = kit.find<QPushButton>(QStringLiteral("Blist"));
    QTest::mouseClick(list, Qt::LeftButton);
    // The splitter holding the event list is three parents above the timeline; qobject_cast
    // confirms that layout.
    auto* splitter = timeline->parentWidget()->parentWidget()->parentWidget();
    auto* split = qobject_cast<QSplitter*>(splitter);
    QVERIFY(split);
    // A second pane at least 11 pixels wide shows the list opened rather than collapsed.
    QVERIFY(split->sizes().at(1) >= 11);
}

QTEST_MAIN(TestEventPlayer)
#include "tst_eventplayer.moc"
