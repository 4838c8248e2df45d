// The recorder and player of the timeline.
#include "dynamic/timeline/Dynamic.h"

#include "dynamic/DynamicLogging.h"
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/DynRoll.h"

#include "gui/ModalQuestions.h"
#include "settings/FMSettings.h"
#include "settings/RunTimeKeys.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

// Status and run-time values the boards and programmes publish all the time,
// and the AF lists the store derives itself: replaying them makes no sense.
bool isRecordable(const QString& key)
{
    static const QLatin1String kRunTimePrefixes[] = {
        QLatin1String("board"), RunTimeKeys::kChannelInfo, RunTimeKeys::kChannelStatus,
        RunTimeKeys::kRemoteRds, QLatin1String("modul")};
    for (QLatin1String prefix : kRunTimePrefixes) {
        if (key.startsWith(prefix))
            return false;
    }
    // The RDS text a programme sends is published under its channel; it is
    // no setting, and played back it would be an unknown key.
    const QString shown = Settings::shownKey(key);
    if (shown.startsWith(QLatin1String("channel.")) &&
        shown.endsWith(Settings::shownKey(RunTimeKeys::kSentText)))
        return false;
    return key != RunTimeKeys::kSongInfo && !key.endsWith(QLatin1String(".af"));
}

} // namespace

Dynamic::Dynamic(QWidget* parent)
    : QWidget(parent), events(new DynModel(this)), roll(std::make_unique<DynRoll>(events, this)),
      timer(new QTimer(this)), menu(new QMenu(this)),
      clock([] { return QDeadlineTimer::current().deadline(); }), infoText(idleInfo())
{
    setObjectName(QStringLiteral("timeline"));
    setFocusPolicy(Qt::WheelFocus);
    setMinimumSize(240, roll->rowHeight() * roll->lineCount() + 1);
    start = now();
    connect(events, &DynModel::saveRoll, this, &Dynamic::onSave);
    connect(events, &DynModel::setExec, this, &Dynamic::execChanged);
    // Every edit of the roll moves the rows behind it; the player's next
    // row moves with them.
    connect(events, &DynModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { followInsertedRows(first, last); });
    connect(events, &DynModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { followRemovedRows(first, last); });
    connect(events, &DynModel::rowsMoved, this,
            [this](const QModelIndex&, int from, int, const QModelIndex&, int before) {
                followMovedRow(from, before > from ? before - 1 : before);
            });
    connect(events, &DynModel::timeChanged, this, &Dynamic::followRetimedRow);
    menu->setObjectName(QStringLiteral("timelineMenu"));
    connect(menu->addAction(QIcon(QStringLiteral(":/icons/delete.png")), tr("Events löschen")),
            &QAction::triggered, this, &Dynamic::onDelete);
    // Events run on their tick: a coarse timer may stretch each 20 ms by a
    // millisecond, and a roll then falls behind its clock's ticks.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kTickMs);
    connect(timer, &QTimer::timeout, this, &Dynamic::timeout);
    installEventFilter(new SetHandler(this));
}

QString Dynamic::idleInfo()
{
    return QStringLiteral("click + on left to expand rows, click event to select");
}

Dynamic::~Dynamic()
{
    qCDebug(lcDynamic, "~dynamic");
    if (store)
        store->unsubscribeAll(this);
    store.reset();
}

void Dynamic::setSettings(QSharedPointer<FMSettings> settings)
{
    if (store)
        store->unsubscribeAll(this);
    store = std::move(settings);
    if (!store)
        return;
    loadRoll();
    store->subscribe(QStringLiteral("*"), this);
    store->takeLatestStateValues(this);
}

void Dynamic::setClock(Clock source)
{
    clock = std::move(source);
}

bool Dynamic::playing() const
{
    return timer->isActive();
}

void Dynamic::notify(SetValue* event)
{
    if (autoplay) {
        autoplay = false;
        // The streamed run-time values are never recorded; only the first
        // notification of any kind mattered.
        if (store)
            store->skipRunTimeValues(this);
        if (events->rowCount() > 0)
            onPlay();
    }
    // Most notifications are run-time values while nothing records: no text
    // work for them.
    if (!record)
        return;
    const QString key = event->key.toLower().replace(QLatin1Char('/'), QLatin1Char('.'));
    if (!isRecordable(key))
        return;
    const quint32 time = playing() ? quint32(now() - start) : position;
    Event recorded(time, key + QLatin1Char(' ') + event->value.toString());
    recorded.line = quint16(roll->lineCount());
    recorded.classify();
    qCInfo(lcDynamic, "dyn: rec %6u %s", time, qPrintable(recorded.command));
    roll->setLength(std::max(roll->length(), int(std::min<quint32>(time, INT_MAX))));
    recordingRow = true;
    events->insertEvent(recorded);
    recordingRow = false;
    update();
}

void Dynamic::execute(Event event)
{
    const qsizetype blank = event.command.indexOf(QLatin1Char(' '));
    infoText = event.command;
    qCInfo(lcDynamic, "dyn: exec %5u %s", event.time, qPrintable(event.command));
    // A command edited down to one word has no value to set: running it
    // would write its own text into the key it names.
    if (!store || blank < 0)
        return;
    store->set(event.command.left(blank), event.command.mid(blank + 1), true, this);
}

void Dynamic::timeout()
{
    const quint32 before = position;
    const QString infoBefore = infoText;
    position = quint32(now() - start);
    if (!record)
        position = std::min(position, quint32(roll->length()));
    while (next >= 0 && next < events->rowCount() && events->event(next).time <= position) {
        const int row = next++;
        if (recordedAhead.erase(row) == 0)
            execute(events->event(row));
    }
    if (position >= quint32(roll->length()) && !record) {
        if (repeat) {
            start = now();
            next = 0;
            position = 0;
            recordedAhead.clear();
        } else {
            timer->stop();
            emit setPause(true);
        }
    }
    emit msTime(int(std::min<quint32>(position, INT_MAX)));
    // A tick moves the cursor; the rest of the roll stays as drawn.
    QWidget::update(roll->cursorStrip(before));
    QWidget::update(roll->cursorStrip(position));
    // The text of the event run sits on the second line; its descenders
    // reach into the third.
    if (infoText != infoBefore)
        QWidget::update(QRect(0, 0, width(), 3 * roll->rowHeight()));
}

// Rows inserted before the next row to play, or at it with a time the
// cursor has passed, lie behind the player: they are not played now, and
// the row that was next stays next. A row ahead of the cursor is played in
// its turn, unless the recorder put it there while the roll plays: its
// time lies ahead of the last tick, but its value is already set.
void Dynamic::followInsertedRows(int first, int last)
{
    shiftRecordedAhead(first, last - first + 1);
    if (next < 0)
        return;
    if (first < next || (first == next && events->event(first).time < position))
        next += last - first + 1;
    else if (recordingRow && playing())
        recordedAhead.insert(first);
}

// The row that was next stays next; if it went, the row after the gap is.
void Dynamic::followRemovedRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        recordedAhead.erase(row);
    shiftRecordedAhead(last + 1, first - last - 1);
    if (next < 0)
        return;
    if (next > last)
        next -= last - first + 1;
    else if (next > first)
        next = first;
}

// The recorded rows from row `from` on move by `by` rows.
void Dynamic::shiftRecordedAhead(int from, int by)
{
    std::set<int> shifted;
    for (int row : recordedAhead)
        shifted.insert(row >= from ? row + by : row);
    recordedAhead = std::move(shifted);
}

// A row moved to a new time leaves its old place and arrives at its new
// one as an inserted row does.
void Dynamic::followMovedRow(int from, int to)
{
    followRemovedRows(from, from);
    followInsertedRows(to, to);
}

// A row retimed in its place: the next row to play is the first one the
// cursor has not passed. A recorded row the operator retimes is his edit,
// played in its turn like any other.
void Dynamic::followRetimedRow(int row)
{
    recordedAhead.erase(row);
    if (next < 0)
        return;
    const bool ahead = events->event(row).time >= position;
    if (row == next - 1 && ahead)
        --next;
    else if (row == next && !ahead)
        ++next;
}

void Dynamic::startPlaying()
{
    next = events->firstAtOrAfter(position);
    // Past the last row the player waits at the roll's end for rows that
    // an edit puts ahead of the cursor.
    if (next < 0)
        next = events->rowCount();
    start = now() - position;
    timer->start(kTickMs);
}

void Dynamic::endRecording()
{
    if (!record)
        return;
    record = false;
    storeRoll();
}

void Dynamic::onPlay()
{
    qCInfo(lcDynamic, "dyn: play %5u", position);
    endRecording();
    if (position < quint32(roll->length()) || repeat) {
        emit setPlay(true);
        startPlaying();
    } else {
        emit setPause(true);
    }
}

void Dynamic::onPause()
{
    qCInfo(lcDynamic, "dyn: pause %4u", position);
    endRecording();
    timer->stop();
    update();
}

void Dynamic::onRecNow()
{
    qCInfo(lcDynamic, "dyn: stay %5u", position);
    record = true;
    timer->stop();
    next = events->firstAtOrAfter(position);
    start = now() - position;
    update();
}

void Dynamic::onRecord()
{
    qCInfo(lcDynamic, "dyn: reco %5u", position);
    record = true;
    startPlaying();
}

void Dynamic::onRepeat(bool on)
{
    repeat = on;
    if (store)
        store->eventOption(rollKey, expanded, repeat);
}

void Dynamic::onClear()
{
    const int count = int(events->selection().size());
    if (count > 0) {
        const auto answer =
            ModalQuestions::ask(this, QMessageBox::Warning, tr("Selektierte Events löschen?"),
                                tr("Sollen die %1 ausgewählten Events gelöscht werden?").arg(count),
                                QMessageBox::Yes | QMessageBox::Abort);
        if (answer == QMessageBox::Yes)
            events->removeSelected();
        return;
    }
    const auto answer = ModalQuestions::ask(this, QMessageBox::Warning, tr("Alle Events löschen?"),
                                            tr("Sollen alle Events gelöscht werden? "),
                                            QMessageBox::Yes | QMessageBox::Abort);
    if (answer != QMessageBox::Yes)
        return;
    events->removeAll();
    storeRoll();
}

void Dynamic::onDelete()
{
    events->removeSelected();
}

void Dynamic::onSave()
{
    storeRoll();
}

void Dynamic::onTime(int ms)
{
    if (announcing)
        return;
    const quint32 time = quint32(std::max(0, ms));
    navIndex = -1;
    // The time box echoes every tick: the cursor is already drawn there.
    if (time == position)
        return;
    placeCursor(time);
    update();
}

// A cursor placed by hand starts a new pass: what was recorded in the last
// one is played when the player reaches it.
void Dynamic::placeCursor(quint32 time)
{
    position = time;
    recordedAhead.clear();
}

void Dynamic::execChanged(int row, Event& event)
{
    qCInfo(lcDynamic, "dyn: exec change %d %u %s", row, event.time, qPrintable(event.command));
    if (store)
        store->setEvent(quint32(row), rollKey, event);
    buildRows();
    update();
}

void Dynamic::loadRoll()
{
    expanded.clear();
    autoplay = true;
    // Until the first notification, whatever it is, starts the player.
    if (store)
        store->takeLatestStateValues(this);
    record = false;
    repeat = false;
    if (store)
        events->setRoll(store->events(rollKey, expanded, repeat));
    timer->stop();
    next = -1;
    recordedAhead.clear();
    emit setPause(true);
    emit setRepeat(repeat);
    position = 0;
    roll->setLength(events->rollLength());
    buildRows();
    update();
}

void Dynamic::storeRoll()
{
    if (!store)
        return;
    qCInfo(lcDynamic, "dyn: save roll");
    store->setRoll(rollKey, events->roll(), expanded, repeat);
    roll->setLength(events->rollLength());
    buildRows();
    update();
}

int Dynamic::rollLength() const
{
    return roll->length();
}

int Dynamic::rowCount() const
{
    return roll->lineCount();
}

QString Dynamic::rowLabel(int line) const
{
    return roll->row(line).label;
}

int Dynamic::rowHeight() const
{
    return roll->rowHeight();
}

int Dynamic::squareWidth() const
{
    return roll->squareWidth();
}

int Dynamic::xOf(quint32 time) const
{
    return roll->xOf(time);
}

QString Dynamic::rowInfo(int line) const
{
    return roll->rowInfo(line);
}

void Dynamic::buildRows()
{
    roll->buildRows(expanded);
    setMinimumHeight(roll->lineCount() * roll->rowHeight() + 1);
}

int Dynamic::tickStep(int rollLength, int labels)
{
    return DynRoll::tickStep(rollLength, labels);
}

QString Dynamic::squareMark(int number)
{
    return DynRoll::squareMark(number);
}

QFont Dynamic::rollFont()
{
    return DynRoll::font();
}

void Dynamic::paintRoll(QPaintDevice& target, const QFont& font)
{
    roll->paint(target, font, record);
}

void Dynamic::update()
{
    roll->invalidate();
    QWidget::update();
}
