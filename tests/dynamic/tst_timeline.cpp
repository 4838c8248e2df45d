// The timeline widget and the event list beside it, driven as the user does:
// rows opened by clicks, squares and rows selected in either view, keys,
// tool tips, the clear question and the list switch.
#include "dynamic/timeline/DynEdit.h"
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/Dynamic.h"

#include "KeyRecorder.h"
#include "LogCapture.h"
#include "gui/ModalQuestions.h"
#include "settings/FMSettings.h"
#include "settings/SetValue.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <climits>
#include <memory>

namespace {

// Width of the timeline's pane in the splitter; the list gets 300 beside it.
constexpr int kWidth = 600;
// The axis colour that pixels on the axis line are compared with.
const QColor kAxis(0x34, 0x76, 0xDD);

// Selections come as QSet, which has no order, so they are compared as sorted lists.
QList<int> sorted(const QSet<int>& set)
{
    QList<int> list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

class TestTimeline : public QObject
{
    Q_OBJECT

private slots:
    // Unattended questions do not block the tests; each answer comes from
    // ModalQuestions::setNextAnswer.
    void initTestCase();
    void init();
    void cleanup();

    void emptyRollShowsTwoHeaderLines();
    void rollPaintsEveryPixel_data();
    void rollPaintsEveryPixel();
    void rowsOpenByClicksInTheLabelColumn();
    void eventsAtZeroLeaveTheLabelsReadable();
    void otherKeysRowNeverOpens();
    void squareMarks_data();
    void squareMarks();
    void tickSteps_data();
    void tickSteps();
    void ticksArePaintedOnTheAxis();
    void longestRollsPaintTheirAxis_data();
    void longestRollsPaintTheirAxis();
    void labelColumnPressSelectsTheKey_data();
    void labelColumnPressSelectsTheKey();
    void squareClicksSelectTableRows();
    void tableClicksMarkSquares();
    void addOnAnEmptyTableOpensTheCommand();
    void listEditsCloseTheirOwnEditor_data();
    void listEditsCloseTheirOwnEditor();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void keysStepAndRunOneEventOnce();
    void dragMovesTheCursorOnlyWhileStanding();
    void wheelChangesNothing();
    void menuOnlyWithSelection();
    void toolTips_data();
    void toolTips();
    void listSwitchFollowsTheSplitter();
    void tickRepaintsOnlyTheCursorStrip();

private:
    void load(const QList<Event>& roll, const QSet<int>& expanded = {});
    // Height of one timeline row, the unit for every y below.
    int line() const { return timeline->rowHeight(); }
    // Two pixels into the label column, at the vertical middle of the given row.
    QPoint labelOf(int row) const { return QPoint(2, row * line() + line() / 2); }
    // Half a square plus two pixels right of the square's x, at the event's y: a point on the
    // square itself.
    QPoint squareOf(int row) const
    {
        const Event event = timeline->model()->eventAt(row);
        return QPoint(event.x + timeline->squareWidth() / 2 + 2, event.y);
    }
    // The editor's table is found by its object name.
    QTableView* list() const { return editor->findChild<QTableView*>(QStringLiteral("list")); }
    QList<int> tableRows() const;
    QImage paint() { return timeline->grab().toImage(); }

    std::unique_ptr<QTemporaryDir> dir;
    QSharedPointer<FMSettings> store;
    std::unique_ptr<QSplitter> splitter;
    Dynamic* timeline = nullptr;
    DynEdit* editor = nullptr;
};

void TestTimeline::initTestCase()
{
    ModalQuestions::setUnattended(true);
}

// The widgets wired as the program window wires them.
void TestTimeline::init()
{
    dir = std::make_unique<QTemporaryDir>();
    store = QSharedPointer<FMSettings>::create(dir->filePath(QStringLiteral("p.fm")));
    splitter = std::make_unique<QSplitter>(Qt::Horizontal);
    auto* scroll = new QScrollArea(splitter.get());
    // The timeline follows the scroll area's width; with no horizontal scroll bar, time is drawn
    // across the width the splitter gives it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    timeline = new Dynamic;
    scroll->setWidget(timeline);
    // The editor's table shows the same model as the timeline, so an edit in either view is seen
    // by the other.
    editor = new DynEdit(splitter.get());
    editor->setModel(timeline->model());
    splitter->addWidget(scroll);
    splitter->addWidget(editor);
    splitter->setCollapsible(1, true);
    // The timeline needs the splitter for its list switch.
    timeline->setSplitter(splitter.get());
    DynModel* model = timeline->model();
    // The model's selection signals update the table's selection and repaint the timeline, keeping
    // the two views in step.
    connect(model, &DynModel::onSelClear, editor, &DynEdit::onSelClear);
    connect(model, &DynModel::onSelInsert, editor, &DynEdit::onSelInsert);
    connect(model, &DynModel::onSelRemove, editor, &DynEdit::onSelRemove);
    connect(model, &DynModel::onSelClear, timeline, &Dynamic::update);
    connect(model, &DynModel::onSelInsert, timeline, &Dynamic::update);
    connect(model, &DynModel::onSelRemove, timeline, &Dynamic::update);
    // The time box's echo, as the player form gives it.
    connect(timeline, &Dynamic::msTime, timeline, &Dynamic::onTime);
    splitter->resize(kWidth + 300, 400);
    // Timeline pane kWidth wide, list 300.
    splitter->setSizes({kWidth, 300});
    splitter->show();
    // Waits until the window is shown, so clicks and grabs hit real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(splitter.get()));
    // The project is loaded only once the widgets have their sizes.
    timeline->setSettings(store);
    // Clears questions left from an earlier test, so asked() holds only this test's.
    ModalQuestions::clear();
}

void TestTimeline::cleanup()
{
    // The splitter owns the scroll area, timeline and editor, so this one reset deletes all three;
    // the raw pointers to them must not be used afterwards.
    splitter.reset();
    store.reset();
    dir.reset();
}

void TestTimeline::load(const QList<Event>& roll, const QSet<int>& expanded)
{
    QList<Event> classified;
    // classify() runs on a copy of every event before the roll is stored.
    for (Event event : roll) {
        event.classify();
        classified.append(event);
    }
    store->setRoll(QStringLiteral("events.1"), classified, expanded, false);
    timeline->loadRoll();
    // A paint right after the load, so the widget is drawn before tests read event positions or
    // pixels.
    paint();
}

QList<int> TestTimeline::tableRows() const
{
    QList<int> rows;
    // Rows selected in the table, read from column 0 and sorted for comparison.
    for (const QModelIndex& index : list()->selectionModel()->selectedRows(0))
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TestTimeline::emptyRollShowsTwoHeaderLines()
{
    const QImage image = paint();
    // Even an empty roll has two rows, its header lines.
    QCOMPARE(timeline->rowCount(), 2);
    QCOMPARE(timeline->rollLength(), 1000);
    QVERIFY(timeline->rowLabel(2).isEmpty());
    QCOMPARE(timeline->minimumHeight(), 2 * line() + 1);
    // A column near the right edge, clear of a square's width. Pixels in the second header line
    // and below the rows are compared by colour.
    const int x = timeline->width() - timeline->squareWidth() - 8;
    QCOMPARE(image.pixelColor(x, line() + line() / 2), QColor(0x10, 0x10, 0x10));
    QCOMPARE(image.pixelColor(x, 2 * line() + 3), QColor(Qt::black));
    // The axis ends at 1000 ms with a mark at its right end.
    QCOMPARE(image.pixelColor(timeline->xOf(1000), 1), kAxis);
}

void TestTimeline::rowsOpenByClicksInTheLabelColumn()
{
    load({Event(200, QStringLiteral("rds.1.ps HI"))});
    QCOMPARE(timeline->rowLabel(2), QStringLiteral("rds"));
    QCOMPARE(timeline->rowCount(), 3);
    QCOMPARE(int(timeline->model()->eventAt(0).line), 2);

    QTest::mouseClick(timeline, Qt::LeftButton, {}, labelOf(2));
    QCOMPARE(timeline->rowLabel(3), QStringLiteral("rds.1"));
    QCOMPARE(int(timeline->model()->eventAt(0).line), 3);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, labelOf(3));
    QCOMPARE(timeline->rowLabel(2), QStringLiteral("rds"));
    QCOMPARE(timeline->rowLabel(3), QStringLiteral("rds.1"));
    QCOMPARE(timeline->rowLabel(4), QStringLiteral(".ps"));
    QCOMPARE(timeline->rowCount(), 5);
    QCOMPARE(int(timeline->model()->eventAt(0).line), 4);
    QCOMPARE(timeline->info(), QStringLiteral("rds.1"));
    QStringList written =
        store->rawValue(QStringLiteral("events.1/expand")).toString().split(QLatin1Char(' '));
    written.sort();
    // The two opened rows are written to events.1/expand as numbers separated by spaces, in no
    // fixed order, hence the sort.
    QCOMPARE(written, (QStringList{QStringLiteral("400"), QStringLiteral("401")}));

    // A leaf's mark is its number: clicking it keeps the row open.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, labelOf(4));
    QCOMPARE(timeline->rowLabel(4), QStringLiteral(".ps"));
    QCOMPARE(timeline->info(), QStringLiteral("rds.1.ps"));
    // Closing the type row hides everything below it.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, labelOf(2));
    QCOMPARE(timeline->rowCount(), 3);
    // The rds.1 row stays in the opened set even though its parent now hides it.
    QCOMPARE(timeline->expandedRows(), QSet<int>{0x401});
}

// Time 0 starts right of the longest row label, so a square there covers no
// label, and every square lies on the widget.
void TestTimeline::eventsAtZeroLeaveTheLabelsReadable()
{
    load({Event(0, QStringLiteral("rds.1.ps HI")), Event(0, QStringLiteral("channel.1.freq 95.8")),
          Event(1000, QStringLiteral("rds.1.pi 1234"))},
         {0x400, 0x401, 0x100, 0x101});
    // The labels' right end is found with the same 9 pt Consolas font, plus a square's width and 7
    // pixels.
    const QFontMetrics metrics(QFont(QStringLiteral("Consolas"), 9));
    int labelsEnd = 0;
    for (int line = 0; line < timeline->rowCount(); ++line)
        labelsEnd = std::max(labelsEnd, timeline->squareWidth() + 7 +
                                            metrics.horizontalAdvance(timeline->rowLabel(line)));
    QVERIFY(!timeline->rowLabel(4).isEmpty());
    // Time 0 starts to the right of every label.
    QVERIFY(timeline->xOf(0) > labelsEnd);
    for (int row = 0; row < timeline->model()->rowCount(); ++row) {
        const Event event = timeline->model()->eventAt(row);
        // Every square at time 0 lies right of the labels, and every square ends at least 3 pixels
        // inside the widget.
        QVERIFY2(event.x > labelsEnd || event.time != 0, qPrintable(event.command));
        QVERIFY2(event.x + timeline->squareWidth() + 3 < timeline->width(),
                 qPrintable(event.command));
    }
}

void TestTimeline::otherKeysRowNeverOpens()
{
    load({Event(100, QStringLiteral("modul.remote 1")),
          Event(300, QStringLiteral("modul.remote 0"))});
    // A key the timeline does not sort into a type gets the row "?".
    QCOMPARE(timeline->rowLabel(2), QStringLiteral("?"));
    // Clicking it opens nothing: still three rows, nothing opened.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, labelOf(2));
    QCOMPARE(timeline->rowCount(), 3);
    QVERIFY(timeline->expandedRows().isEmpty());
    // Its label column still selects its events.
    QCOMPARE(sorted(timeline->model()->selection()), (QList<int>{0, 1}));
}

void TestTimeline::squareMarks_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("mark");
    // Traced marks: 0 gives "*", 1 to 99 the number itself, and 100 or more "++".
    QTest::newRow("no instance") << 0 << "*";
    QTest::newRow("one digit") << 7 << "7";
    QTest::newRow("two digits") << 99 << "99";
    QTest::newRow("hundred") << 100 << "++";
    QTest::newRow("above hundred") << 120 << "++";
}

void TestTimeline::squareMarks()
{
    QFETCH(int, number);
    QTEST(Dynamic::squareMark(number), "mark");
}

void TestTimeline::tickSteps_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("step");
    // Examples: 5000 ms with room for 12 labels gives steps of 1200; 1000 ms with 3 labels gives
    // one step of 1000.
    QTest::newRow("5 s, 12 labels") << 5000 << 12 << 1200;
    QTest::newRow("20 s, 12 labels") << 20000 << 12 << 5000;
    QTest::newRow("1 s, 12 labels") << 1000 << 12 << 200;
    QTest::newRow("1 s, 3 labels") << 1000 << 3 << 1000;
    QTest::newRow("step rounding to 0 takes the base") << 1000 << 30 << 200;
    QTest::newRow("long roll, step rounding to 0") << 12000 << 60 << 1000;
}

void TestTimeline::tickSteps()
{
    QFETCH(int, length);
    QFETCH(int, labels);
    QTEST(Dynamic::tickStep(length, labels), "step");
}

void TestTimeline::rollPaintsEveryPixel_data()
{
    QTest::addColumn<QList<Event>>("roll");
    QTest::addColumn<QSet<int>>("expanded");
    QTest::newRow("empty roll") << QList<Event>() << QSet<int>();
    const QList<Event> roll{Event(0, QStringLiteral("rds.1.ps HI")),
                            Event(400, QStringLiteral("channel.3.freq 95.8")),
                            Event(900, QStringLiteral("rds.2.pty 5"))};
    QTest::newRow("closed rows") << roll << QSet<int>();
    // The rows of RDS source 1 and of channel 3 opened.
    QTest::newRow("open rows") << roll << QSet<int>{0x401, 0x103};
}

// The image the roll is drawn into may hold anything when it is made: an
// image of a marker colour must come out without a pixel of it, the margins
// beside the rows and the edges between them included.
void TestTimeline::rollPaintsEveryPixel()
{
    QFETCH(QList<Event>, roll);
    QFETCH(QSet<int>, expanded);
    load(roll, expanded);
    // A colour the roll never uses; any pixel still of this colour was not painted.
    const QColor marker(0xFF, 0x00, 0xFF);
    QImage image(timeline->size(), QImage::Format_RGB32);
    image.fill(marker);
    // paintRoll draws into the given image with the roll's own font.
    timeline->paintRoll(image, Dynamic::rollFont());
    int left = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            left += image.pixelColor(x, y) == marker ? 1 : 0;
    }
    QCOMPARE(left, 0);
}

void TestTimeline::ticksArePaintedOnTheAxis()
{
    load({Event(5000, QStringLiteral("rds.1.ps HI"))});
    QCOMPARE(timeline->rollLength(), 5000);
    const QImage image = paint();
    // As many labels as fit across the width at the width of "5000" in the roll's font; tickStep
    // turns that count into the step.
    const int labels =
        timeline->width() / QFontMetrics(QFont(QStringLiteral("Consolas"), 9), timeline)
                                .horizontalAdvance(QStringLiteral("5000"));
    const int step = Dynamic::tickStep(5000, labels);
    QVERIFY(step > 0 && step < 5000);
    QCOMPARE(image.pixelColor(timeline->xOf(quint32(step)), 1), kAxis);
    QCOMPARE(image.pixelColor(timeline->xOf(quint32(2 * step)), 1), kAxis);
    // 100 ms past a tick the axis carries no mark.
    QVERIFY(image.pixelColor(timeline->xOf(quint32(step) + 100), 1) != kAxis);
}

void TestTimeline::longestRollsPaintTheirAxis_data()
{
    QTest::addColumn<quint32>("last");
    // Times at and on either side of INT_MAX, and the largest unsigned time.
    QTest::newRow("last event at the largest signed time") << quint32(INT_MAX);
    QTest::newRow("last event one tick short of it") << quint32(INT_MAX - 1000);
    QTest::newRow("last event at the largest unsigned time") << quint32(UINT_MAX);
    QTest::newRow("last event just past the signed range") << quint32(INT_MAX) + 1;
}

// A roll read from a project may end anywhere in the 32-bit range; the
// axis must still be drawn, with its first tick and its end line.
void TestTimeline::longestRollsPaintTheirAxis()
{
    QFETCH(quint32, last);
    load(
        {Event(0, QStringLiteral("rds.1.ps EARLY")), Event(last, QStringLiteral("rds.1.ps LATE"))});
    // The length is capped at INT_MAX: UINT_MAX and INT_MAX + 1 both give INT_MAX, while INT_MAX -
    // 1000 stays as it is.
    const int length = int(std::min<quint32>(last, INT_MAX));
    QCOMPARE(timeline->rollLength(), length);
    const QImage image = paint();
    QCOMPARE(image.pixelColor(timeline->xOf(0), 1), kAxis);
    // The tick at 0 and the end line are both drawn on the axis.
    QCOMPARE(image.pixelColor(timeline->xOf(quint32(length)), 1), kAxis);
}

void TestTimeline::labelColumnPressSelectsTheKey_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QList<int>>("selected");
    // A plain click on ".pi" replaces the selection; with Ctrl it adds to the two ".ps" rows.
    QTest::newRow("alone") << false << QList<int>{1};
    QTest::newRow("with ctrl added") << true << QList<int>{0, 1, 2};
}

void TestTimeline::labelColumnPressSelectsTheKey()
{
    QFETCH(bool, ctrl);
    // Lines: rds 2, rds.1 3, .pi 4, .ps 5.
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(200, QStringLiteral("rds.1.pi 1234")),
          Event(300, QStringLiteral("rds.1.ps B"))},
         {0x400, 0x401});
    QCOMPARE(timeline->rowLabel(5), QStringLiteral(".ps"));
    // A click in a key row's label column selects every event of that key: rows 0 and 2.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, labelOf(5));
    QCOMPARE(sorted(timeline->model()->selection()), (QList<int>{0, 2}));
    QCOMPARE(timeline->info(), QStringLiteral("rds.1.ps"));
    QTest::mouseClick(timeline, Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier,
                      labelOf(4));
    QFETCH(QList<int>, selected);
    QCOMPARE(sorted(timeline->model()->selection()), selected);
    // The table's selection follows the timeline's.
    QCOMPARE(tableRows(), selected);
    // A type row selects nothing.
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 3 * line() + 2));
    QCOMPARE(sorted(timeline->model()->selection()), selected);
}

void TestTimeline::squareClicksSelectTableRows()
{
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(500, QStringLiteral("rds.2.ps B")),
          Event(900, QStringLiteral("rds.3.ps C"))});
    // A plain click on a square selects only its event, and info shows its whole command.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, squareOf(0));
    QCOMPARE(tableRows(), QList<int>{0});
    QCOMPARE(timeline->info(), QStringLiteral("rds.1.ps A"));
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, squareOf(2));
    QCOMPARE(tableRows(), (QList<int>{0, 2}));
    // Ctrl on an already selected square removes it from the selection.
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, squareOf(0));
    QCOMPARE(tableRows(), QList<int>{2});
    QCOMPARE(sorted(timeline->model()->selection()), QList<int>{2});
    // A press on a square shows its time but leaves the cursor.
    QCOMPARE(timeline->cursor(), 0u);
    // A plain click elsewhere on the axis clears.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(timeline->xOf(700), 2 * line() + 2));
    QVERIFY(tableRows().isEmpty());
}

void TestTimeline::tableClicksMarkSquares()
{
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(500, QStringLiteral("rds.2.ps B")),
          Event(900, QStringLiteral("rds.3.ps C"))});
    QTableView* view = list();
    const Event second = timeline->model()->eventAt(1);
    // A point one pixel left of the second square, inside its row; it turns yellow only while that
    // event is selected.
    const QPoint corner(second.x - 1, second.line * line() + 4);
    QVERIFY(paint().pixelColor(corner) != QColor(Qt::yellow));
    // A plain click in the table selects that row and marks its square.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(timeline->model()->index(1, 0)).center());
    QCOMPARE(sorted(timeline->model()->selection()), QList<int>{1});
    QCOMPARE(paint().pixelColor(corner), QColor(Qt::yellow));
    // Ctrl in the table adds a row; the plain click after it replaces the selection with row 0.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(timeline->model()->index(2, 1)).center());
    QCOMPARE(sorted(timeline->model()->selection()), (QList<int>{1, 2}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(timeline->model()->index(0, 1)).center());
    QCOMPARE(sorted(timeline->model()->selection()), QList<int>{0});
    QVERIFY(paint().pixelColor(corner) != QColor(Qt::yellow));
}

void TestTimeline::addOnAnEmptyTableOpensTheCommand()
{
    // Adding to an empty table creates a row at time 0 with no command, stored as "0", and opens
    // the command cell for editing.
    editor->onAdd();
    DynModel* model = timeline->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->eventAt(0).time, 0u);
    QVERIFY(model->eventAt(0).command.isEmpty());
    QCOMPARE(list()->currentIndex(), model->index(0, 1));
    QCOMPARE(store->rawValue(QStringLiteral("events.1/0")).toString(), QStringLiteral("0"));
    auto* line = list()->findChild<QLineEdit*>();
    // The cell editor is a QLineEdit inside the table, already shown.
    QVERIFY(line && line->isVisible());

    // A copy of the current row lands after the last of its time.
    QTest::keyClicks(line, QStringLiteral("rds.1.ps X"));
    QTest::keyClick(line, Qt::Key_Return);
    // The delegate commits on its next turn of the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(model->eventAt(0).command, QStringLiteral("rds.1.ps X"), 30000);
    QCOMPARE(store->rawValue(QStringLiteral("events.1/0")).toString(),
             QStringLiteral("0 rds.1.ps X"));
    // The second add copies the current row behind it, makes the copy the current and only
    // selected row, and sets the cursor in its command cell.
    editor->onAdd();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->eventAt(1).command, QStringLiteral("rds.1.ps X"));
    QCOMPARE(list()->currentIndex(), model->index(1, 1));
    QCOMPARE(sorted(model->selection()), QList<int>{1});
}

void TestTimeline::listEditsCloseTheirOwnEditor_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    // Row 0 at 100 gets a new time or command. 700 moves it between 500 and 900; 200 keeps it
    // first.
    QTest::newRow("a time that moves the row")
        << 0 << "700" << QStringList{"500 rds.2.ps B", "700 rds.1.ps A", "900 rds.3.ps C"};
    QTest::newRow("a time that keeps its place")
        << 0 << "200" << QStringList{"200 rds.1.ps A", "500 rds.2.ps B", "900 rds.3.ps C"};
    QTest::newRow("a command") << 1 << "rds.1.ps Z"
                               << QStringList{"100 rds.1.ps Z", "500 rds.2.ps B", "900 rds.3.ps C"};
}

// A cell of the event list edited as the operator does: a double click,
// the new text, Return. The row may move to its new time; the editor closes
// without the view finding an editor it does not know.
void TestTimeline::listEditsCloseTheirOwnEditor()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(500, QStringLiteral("rds.2.ps B")),
          Event(900, QStringLiteral("rds.3.ps C"))});
    // Collects messages starting with "QAbstractItemView::"; none may come while the editor
    // closes.
    LogCapture warnings(QStringLiteral("QAbstractItemView::"));
    QTableView* view = list();
    const QPoint cell = view->visualRect(timeline->model()->index(0, column)).center();
    // The first click makes the cell current; the double click opens its editor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    auto* line = view->findChild<QLineEdit*>();
    QVERIFY(line && line->isVisible());
    // Selecting everything first makes the typed text replace the old contents.
    line->selectAll();
    QTest::keyClicks(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
    QStringList shown;
    // The lambda runs again on each try, so shown holds the newest rows when the wait ends.
    QTRY_COMPARE_WITH_TIMEOUT(
        (shown =
             [this] {
                 QStringList texts;
                 for (const Event& event : timeline->model()->roll())
                     texts.append(QStringLiteral("%1 %2").arg(event.time).arg(event.command));
                 return texts;
             }()),
        rows, 30000);
    // Lets deferred work from the closing editor run before the messages are checked.
    QCoreApplication::processEvents();
    QCOMPARE(warnings.texts(), QStringList());
    // Afterwards there is no editor in the table, or it is hidden.
    QVERIFY(!view->findChild<QLineEdit*>() || !view->findChild<QLineEdit*>()->isVisible());
}

void TestTimeline::clearAsksFirst_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<quint32>>("left");
    // The question titles as the timeline shows them: one for a selection, one for the whole roll.
    const QString some = QStringLiteral("Selektierte Events löschen?");
    const QString all = QStringLiteral("Alle Events löschen?");
    QTest::newRow("selection, yes")
        << QList<int>{1, 2} << int(QMessageBox::Yes) << some << QList<quint32>{100, 400};
    QTest::newRow("selection, abort") << QList<int>{1, 2} << int(QMessageBox::Abort) << some
                                      << QList<quint32>{100, 200, 300, 400};
    QTest::newRow("all, yes") << QList<int>{} << int(QMessageBox::Yes) << all << QList<quint32>{};
    QTest::newRow("all, abort") << QList<int>{} << int(QMessageBox::Abort) << all
                                << QList<quint32>{100, 200, 300, 400};
}

void TestTimeline::clearAsksFirst()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, answer);
    QFETCH(QList<quint32>, left);
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(200, QStringLiteral("rds.1.ps B")),
          Event(300, QStringLiteral("rds.1.ps C")), Event(400, QStringLiteral("rds.1.ps D"))});
    for (int row : selected)
        timeline->model()->select(row);
    // The answer is set before onClear, which asks exactly once.
    ModalQuestions::setNextAnswer(QMessageBox::StandardButton(answer));
    timeline->onClear();
    QCOMPARE(ModalQuestions::asked().size(), 1);
    QTEST(ModalQuestions::asked().first(), "title");
    QList<quint32> times;
    for (const Event& event : timeline->model()->roll())
        times.append(event.time);
    QCOMPARE(times, left);
    QSet<int> expanded;
    bool repeat = false;
    // The store holds the same number of rows as the model.
    QCOMPARE(store->events(QStringLiteral("events.1"), expanded, repeat).size(), left.size());
    // The table selection is gone only when the rows were removed.
    QCOMPARE(tableRows().size(), answer == QMessageBox::Yes ? 0 : selected.size());
}

void TestTimeline::keysStepAndRunOneEventOnce()
{
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(200, QStringLiteral("rds.1.ps B")),
          Event(300, QStringLiteral("rds.1.ps C"))});
    KeyRecorder keys;
    store->subscribe(QStringLiteral("*"), &keys);
    // Unlike played() in the player test, this drain gets the changes through KeyRecorder::collect
    // and keeps only their values.
    auto deliver = [&keys] {
        keys.collect();
        const QStringList values = [&keys] {
            QStringList out;
            for (const QVariant& value : keys.values())
                out.append(value.toString());
            return out;
        }();
        keys.clear();
        return values;
    };
    timeline->onTime(150);
    timeline->setFocus();
    QSignalSpy times(timeline, &Dynamic::msTime);
    // From 150, Right goes to the next event at 200. Navigating shows the event but runs nothing.
    QTest::keyClick(timeline, Qt::Key_Right);
    QCOMPARE(timeline->cursor(), 200u);
    QCOMPARE(times.last().at(0).toInt(), 200);
    QCOMPARE(timeline->info(), QStringLiteral("rds.1.ps B"));
    QCOMPARE(deliver(), QStringList());
    QTest::keyClick(timeline, Qt::Key_Space);
    // Two Space presses on the same event run it once.
    QTest::keyClick(timeline, Qt::Key_Space);
    QCOMPARE(deliver(), QStringList{QStringLiteral("B")});
    // From 200 the two Left presses end at 100, the first event.
    QTest::keyClick(timeline, Qt::Key_Left);
    QTest::keyClick(timeline, Qt::Key_Left);
    QCOMPARE(timeline->cursor(), 100u);
    QTest::keyClick(timeline, Qt::Key_Space);
    QCOMPARE(deliver(), QStringList{QStringLiteral("A")});
    QTest::keyClick(timeline, Qt::Key_Right);
    QTest::keyClick(timeline, Qt::Key_Right);
    // From 100 three Right presses end at 300, the last event.
    QTest::keyClick(timeline, Qt::Key_Right);
    QCOMPARE(timeline->cursor(), 300u);
    QTest::keyClick(timeline, Qt::Key_Space);
    QCOMPARE(deliver(), QStringList{QStringLiteral("C")});
    // A cursor moved by hand starts navigation afresh from there.
    timeline->onTime(250);
    QTest::keyClick(timeline, Qt::Key_Left);
    QCOMPARE(timeline->cursor(), 200u);
    // Unsubscribed before the local recorder is destroyed.
    store->unsubscribeAll(&keys);
}

void TestTimeline::dragMovesTheCursorOnlyWhileStanding()
{
    const QPoint at(timeline->xOf(500), 2 * line());
    // A move with the left button held is a drag; the hover below holds no button.
    QMouseEvent drag(QEvent::MouseMove, at, timeline->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(timeline, &drag);
    // The cursor comes within 2 ms of 500, allowing for pixel rounding.
    QVERIFY(qAbs(int(timeline->cursor()) - 500) <= 2);
    QMouseEvent hover(QEvent::MouseMove, QPoint(timeline->xOf(900), 20), QPointF(), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &hover);
    QVERIFY(qAbs(int(timeline->cursor()) - 500) <= 2);
    timeline->onTime(100);
    // While the roll plays, a drag leaves the cursor where it is.
    timeline->onPlay();
    QApplication::sendEvent(timeline, &drag);
    QCOMPARE(timeline->cursor(), 100u);
    timeline->onPause();
}

void TestTimeline::wheelChangesNothing()
{
    load({Event(100, QStringLiteral("rds.1.ps A"))});
    timeline->model()->select(0);
    timeline->onTime(40);
    // A wheel step of 120 changes neither cursor, selection nor opened rows.
    QWheelEvent wheel(QPointF(50, 20), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(timeline, &wheel);
    QCOMPARE(timeline->cursor(), 40u);
    QCOMPARE(sorted(timeline->model()->selection()), QList<int>{0});
    QVERIFY(timeline->expandedRows().isEmpty());
}

void TestTimeline::menuOnlyWithSelection()
{
    load({Event(100, QStringLiteral("rds.1.ps A")), Event(200, QStringLiteral("rds.1.ps B"))});
    auto* menu = timeline->findChild<QMenu*>(QStringLiteral("timelineMenu"));
    QVERIFY(menu);
    QContextMenuEvent right(QContextMenuEvent::Mouse, squareOf(0),
                            timeline->mapToGlobal(squareOf(0)));
    // With nothing selected the context menu stays hidden.
    QApplication::sendEvent(timeline, &right);
    QVERIFY(!menu->isVisible());
    QTest::mouseClick(timeline, Qt::LeftButton, {}, squareOf(1));
    QApplication::sendEvent(timeline, &right);
    QVERIFY(menu->isVisible());
    // With a selection the menu holds one action, which removes the selected event and leaves
    // "rds.1.ps A".
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(timeline->model()->rowCount(), 1);
    QCOMPARE(timeline->model()->eventAt(0).command, QStringLiteral("rds.1.ps A"));
}

void TestTimeline::toolTips_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("tip");
    // Each row names a point on the widget and the text its tool tip must show.
    QTest::newRow("axis") << "axis"
                          << "Timeline (ms)";
    QTest::newRow("square") << "square"
                            << "rds.1.ps HELLO";
    QTest::newRow("leaf row spells the key") << "leaf"
                                             << "rds.1.ps";
    QTest::newRow("type row") << "type"
                              << "rds";
    QTest::newRow("below the rows")
        << "empty"
        << "hover any event or line for info\nclick + or - on left side to expand\n"
           "click an event to select\nctrl + click to select multiple events\n"
           "key left/right navigates to next event";
}

void TestTimeline::toolTips()
{
    QFETCH(QString, where);
    // With both rows opened the lines are: axis, the second header line, rds at 2, rds.1 at 3, .ps
    // at 4.
    load({Event(100, QStringLiteral("rds.1.ps HELLO"))}, {0x400, 0x401});
    const QMap<QString, QPoint> points{
        {QStringLiteral("axis"), QPoint(80, 2)},
        {QStringLiteral("square"), squareOf(0)},
        {QStringLiteral("leaf"), QPoint(timeline->xOf(700), 4 * line() + 2)},
        {QStringLiteral("type"), QPoint(80, 2 * line() + 2)},
        {QStringLiteral("empty"), QPoint(80, 7 * line() + 2)}};
    const QPoint at = points.value(where);
    QHelpEvent help(QEvent::ToolTip, at, timeline->mapToGlobal(at));
    QApplication::sendEvent(timeline, &help);
    QFETCH(QString, tip);
    // The timeline wraps each tip in a paragraph that keeps its line breaks.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("<p style='white-space:pre'>") + tip);
    QToolTip::hideText();
}

void TestTimeline::listSwitchFollowsTheSplitter()
{
    QSignalSpy shown(timeline, &Dynamic::showList);
    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    // Gives the whole width to the timeline; onSplit then reports the list as hidden.
    splitter->setSizes({total, 0});
    timeline->onSplit();
    QCOMPARE(shown.last().at(0).toBool(), false);
    // A list shown from zero width gets 240.
    timeline->onList(true);
    QCOMPARE(splitter->sizes().at(1), 240);
    timeline->onSplit();
    QCOMPARE(shown.last().at(0).toBool(), true);
    // The width the user gave the list comes back after hiding it.
    splitter->setSizes({total - 300, 300});
    // Hiding sets the list's width to 0; showing it again brings back the 300 it had.
    timeline->onList(false);
    QCOMPARE(splitter->sizes().at(1), 0);
    timeline->onList(true);
    QCOMPARE(splitter->sizes().at(1), 300);
}

// A roll of thousands of events is drawn once; each tick of the player
// repaints the columns the cursor leaves and enters, and what the window
// shows afterwards is what a whole paint draws.
void TestTimeline::tickRepaintsOnlyTheCursorStrip()
{
    QList<Event> roll;
    // 3000 events, 7 ms apart over four channels, and a last one at 30000 that sets the length.
    for (int n = 0; n < 3000; ++n)
        roll.append(Event(quint32(n * 7),
                          QStringLiteral("channel.%1.gain %2").arg(n % 4 + 1).arg(-(n % 20))));
    roll.append(Event(30000, QStringLiteral("channel.1.gain 0")));
    load(roll, {});
    qint64 now = 1000;
    timeline->setClock([&now] { return now; });
    timeline->onPlay();
    // The first full paint after Play is done here, before the filter starts counting.
    QCoreApplication::processEvents();

    // Collects every region the timeline is asked to paint, and lets the paint go on.
    struct PaintAreas : QObject
    {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } areas;
    timeline->installEventFilter(&areas);
    const QRect before(timeline->cursorX(), 0, 1, timeline->height());
    // 1500 ms later, one tick moves the cursor. Sending the posted update requests turns the
    // tick's repaint into paint events the filter sees.
    now += 1500;
    timeline->timeout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    timeline->removeEventFilter(&areas);
    const QRect after(timeline->cursorX(), 0, 1, timeline->height());
    QVERIFY(before != after);
    // Both the old and the new cursor column are repainted.
    QVERIFY(areas.painted.contains(before) && areas.painted.contains(after));
    // Below the header lines (axis and the text of the event run, whose
    // descenders reach the third line) only the cursor's columns.
    const QRegion rows = areas.painted - QRect(0, 0, timeline->width(), 3 * line());
    // The repainted columns below the header must span less than a quarter of the width.
    QVERIFY2(rows.boundingRect().width() < timeline->width() / 4,
             qPrintable(QStringLiteral("%1 of %2 columns repainted")
                            .arg(rows.boundingRect().width())
                            .arg(timeline->width())));

    // What the screen shows for the timeline must match a full paint of it, so the partial
    // repaints left nothing out.
    QImage shown = splitter->screen()->grabWindow(splitter->winId()).toImage();
    const QPoint origin = timeline->mapTo(splitter.get(), QPoint(0, 0));
    shown = shown.copy(QRect(origin, timeline->size())).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, paint().convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestTimeline)
#include "tst_timeline.moc"
