#include "dynamic/timeline/DynPlayer.h"

#include "dynamic/timeline/DynModel.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

DynPlayer::DynPlayer(DynModel* events, QObject* parent)
    : QObject(parent), events(events), timer(new QTimer(this)),
      clock([] { return QDeadlineTimer::current().deadline(); })
{
    start = now();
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
    connect(events, &DynModel::timeChanged, this, &DynPlayer::followRetimedRow);
    // Events run on their tick: a coarse timer may stretch each 20 ms by a
    // millisecond, and a roll then falls behind its clock's ticks.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kTickMs);
    connect(timer, &QTimer::timeout, this, &DynPlayer::ticked);
}

void DynPlayer::setClock(Clock source)
{
    clock = std::move(source);
}

bool DynPlayer::playing() const
{
    return timer->isActive();
}

void DynPlayer::play()
{
    next = events->firstAtOrAfter(position);
    // Past the last row the player waits at the roll's end for rows that
    // an edit puts ahead of the cursor.
    if (next < 0)
        next = events->rowCount();
    start = now() - position;
    timer->start(kTickMs);
}

void DynPlayer::stop()
{
    timer->stop();
}

void DynPlayer::holdAtCursor()
{
    timer->stop();
    next = events->firstAtOrAfter(position);
    start = now() - position;
}

void DynPlayer::unload()
{
    timer->stop();
    next = -1;
    recordedAhead.clear();
}

void DynPlayer::placeCursor(quint32 time)
{
    position = time;
    recordedAhead.clear();
}

void DynPlayer::advance(bool recording, int end)
{
    position = quint32(now() - start);
    if (!recording)
        position = std::min(position, quint32(end));
    while (next >= 0 && next < events->rowCount() && events->eventAt(next).time <= position) {
        const int row = next++;
        if (recordedAhead.erase(row) == 0)
            emit due(events->eventAt(row));
    }
}

void DynPlayer::restartPass()
{
    start = now();
    next = 0;
    position = 0;
    recordedAhead.clear();
}

void DynPlayer::insertRecorded(const Event& event)
{
    recordingRow = true;
    events->insertEvent(event);
    recordingRow = false;
}

// Rows inserted before the next row to play, or at it with a time the
// cursor has passed, lie behind the player: they are not played now, and
// the row that was next stays next. A row ahead of the cursor is played in
// its turn, unless the recorder put it there while the roll plays: its
// time lies ahead of the last tick, but its value is already set.
void DynPlayer::followInsertedRows(int first, int last)
{
    shiftRecordedAhead(first, last - first + 1);
    if (next < 0)
        return;
    if (first < next || (first == next && events->eventAt(first).time < position))
        next += last - first + 1;
    else if (recordingRow && playing())
        recordedAhead.insert(first);
}

// The row that was next stays next; if it went, the row after the gap is.
void DynPlayer::followRemovedRows(int first, int last)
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
void DynPlayer::shiftRecordedAhead(int from, int by)
{
    std::set<int> shifted;
    for (int row : recordedAhead)
        shifted.insert(row >= from ? row + by : row);
    recordedAhead = std::move(shifted);
}

// A row moved to a new time leaves its old place and arrives at its new
// one as an inserted row does.
void DynPlayer::followMovedRow(int from, int to)
{
    followRemovedRows(from, from);
    followInsertedRows(to, to);
}

// A row retimed in its place: the next row to play is the first one the
// cursor has not passed. A recorded row the operator retimes is his edit,
// played in its turn like any other.
void DynPlayer::followRetimedRow(int row)
{
    recordedAhead.erase(row);
    if (next < 0)
        return;
    const bool ahead = events->eventAt(row).time >= position;
    if (row == next - 1 && ahead)
        --next;
    else if (row == next && !ahead)
        ++next;
}
