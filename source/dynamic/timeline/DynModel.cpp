/*
 * Keeps the timeline's events in a list sorted by time and shows them as a two-column table of
 * time and command. Every edit keeps that order: insertEvent places a new event after others with
 * the same time, setTime moves an edited row to its new place, and setRoll sorts a whole new roll.
 * Beside the view's selection the model keeps its own set of selected rows, which removals and
 * moves renumber and which the onSel signals report. saveRoll follows insertEvent, removeRows and
 * setTime, and setExec follows a command edit; setLine and setPos change events without any
 * signal.
 */
#include "dynamic/timeline/DynModel.h"

#include "dynamic/DynamicLogging.h"

#include <QBrush>
#include <QColor>
#include <QDebug>

#include <algorithm>
#include <climits>

namespace {

// Keys outside channel, audio, playlist, rds and tmc are tinted so that a
// mistyped key stands out in the list.
const QColor kOtherTint(0xA0, 0x45, 0x67, 0x40);

// Times are right-aligned so their digits line up; commands read left to right.
QVariant alignment(int column)
{
    const Qt::Alignment align = (column == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    return QVariant::fromValue(align);
}

} // namespace

DynModel::DynModel(QObject* parent) : QAbstractTableModel(parent) {}

DynModel::~DynModel()
{
    qCDebug(lcDynamic, "~dyn table model");
}

void DynModel::setRoll(const QList<Event>& roll)
{
    beginResetModel();
    events = roll;
    // The player and the timeline's painting walk the roll in time order.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    endResetModel();
    emit layoutChanged();
    // Row numbers from the old roll mean nothing in the new one, so the shared selection is
    // emptied and the view is told.
    clearSelection();
}

int DynModel::insertEvent(const Event& event)
{
    // upper_bound finds the first event later than the new time, so equal times keep the order
    // they were added in: inserting 500 into 100, 500, 900 lands at row 2, after the existing 500.
    const auto after = std::upper_bound(events.cbegin(), events.cend(), event.time,
                                        [](quint32 time, const Event& e) { return time < e.time; });
    const int position = int(after - events.cbegin());
    qCDebug(lcDynamic, "dmo: ins at line %d %u", position, event.time);
    beginInsertRows(QModelIndex(), position, position);
    events.insert(position, event);
    endInsertRows();
    // Rows held in the set may have shifted by one with this insert, so the set is emptied.
    selected.clear();
    emit saveRoll();
    // The returned row lets DynEdit make the new event current.
    return position;
}

Event DynModel::eventAt(int row) const
{
    return inRange(row) ? events.at(row) : Event();
}

void DynModel::removeRows(const std::set<int>& rows)
{
    if (rows.empty())
        return;
    // Highest first, so the rows still to go keep their numbers.
    auto it = rows.rbegin();
    while (it != rows.rend()) {
        // Each pass takes one run of consecutive rows from the top: the rows {2,3,4,8} remove 8
        // alone, then 2 to 4.
        const int last = *it;
        int first = last;
        for (++it; it != rows.rend() && *it == first - 1; ++it)
            first = *it;
        // Negative rows and rows past the end are clipped, and a run lying wholly outside the list
        // is skipped.
        first = std::max(first, 0);
        const int top = std::min(last, int(events.size()) - 1);
        if (first <= top)
            removeRun(first, top);
    }
    emit saveRoll();
}

void DynModel::removeRun(int first, int last)
{
    qCDebug(lcDynamic, "dmo: remove rows %d to %d", first, last);
    beginRemoveRows(QModelIndex(), first, last);
    // Removing from the highest row keeps the lower indexes valid during the loop.
    for (int row = last; row >= first; --row) {
        events.removeAt(row);
        qCDebug(lcDynamic, "dmo: removed row %d", row);
    }
    endRemoveRows();
    // The selection is renumbered after endRemoveRows, when the view has already dropped the rows.
    dropFromSelection(first, last);
}

// The view's own selection follows removed rows by itself; the shared set
// must do the same, or it would name events that moved into the gap.
void DynModel::dropFromSelection(int first, int last)
{
    if (selected.isEmpty())
        return;
    // Example: removing rows 2 to 4 with {1,3,6} selected keeps 1, drops 3 and moves 6 down to 3,
    // giving {1,3}.
    const int gap = last - first + 1;
    QSet<int> kept;
    bool changed = false;
    for (int row : std::as_const(selected)) {
        if (row < first) {
            kept.insert(row);
            continue;
        }
        changed = true;
        if (row > last)
            kept.insert(row - gap);
    }
    // A selection lying wholly below the removed run needs no renumbering and no signals.
    if (!changed)
        return;
    selected = kept;
    // The view's selection is rebuilt from scratch: cleared, then each kept row is selected again
    // in ascending order.
    emit onSelClear();
    QList<int> rows(kept.cbegin(), kept.cend());
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        emit onSelInsert(row);
}

void DynModel::removeFromView(const QModelIndexList& indexes)
{
    qCDebug(lcDynamic, "dmo: remove from view %d", int(indexes.size()));
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        rows.insert(index.row());
    removeRows(rows);
}

void DynModel::removeSelected()
{
    qCDebug(lcDynamic, "dmo: remove from roll %d", int(selected.size()));
    // The rows are copied to an ordered set before the selection is emptied, so the renumbering in
    // dropFromSelection finds nothing left to do.
    const std::set<int> rows(selected.cbegin(), selected.cend());
    selected.clear();
    removeRows(rows);
}

void DynModel::removeAll()
{
    qCDebug(lcDynamic, "dmo: remove all %d", int(events.size()));
    if (events.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(events.size()) - 1);
    events.clear();
    endRemoveRows();
    // onSelClear is emitted only when something was selected.
    if (selected.isEmpty())
        return;
    selected.clear();
    emit onSelClear();
}

void DynModel::clearSelection()
{
    selected.clear();
    emit onSelClear();
}

void DynModel::select(int row)
{
    if (selected.contains(row))
        return;
    selected.insert(row);
    emit onSelInsert(row);
}

void DynModel::deselect(int row)
{
    // QSet::remove returns false for a row that is not held, so no signal is sent.
    if (!selected.remove(row))
        return;
    emit onSelRemove(row);
}

void DynModel::toggle(int row)
{
    if (selected.contains(row))
        deselect(row);
    else
        select(row);
}

void DynModel::setLine(int row, int line)
{
    if (inRange(row))
        events[row].line = quint16(line);
}

void DynModel::setPos(int row, int x, int y)
{
    if (!inRange(row))
        return;
    // Neither setter emits dataChanged, since line, x and y are not table columns.
    events[row].x = x;
    events[row].y = y;
}

int DynModel::rollLength() const
{
    // The list is sorted, so the length is the last event's time, never below kMinLength, and an
    // empty roll has kMinLength.
    if (events.isEmpty())
        return kMinLength;
    // Event times use the whole unsigned range; the length is a signed
    // count of milliseconds everywhere it is shown.
    return int(std::clamp<quint32>(events.last().time, kMinLength, INT_MAX));
}

int DynModel::firstAtOrAfter(quint32 time) const
{
    // Linear scan from the start; -1 when every event is earlier, e.g. times 100 and 500 asked for
    // 600.
    for (int row = 0; row < events.size(); ++row) {
        if (events.at(row).time >= time)
            return row;
    }
    return -1;
}

int DynModel::lastAtOrBefore(quint32 time) const
{
    // Scans from the end; -1 when every event is later or the roll is empty.
    for (int row = int(events.size()) - 1; row >= 0; --row) {
        if (events.at(row).time <= time)
            return row;
    }
    return -1;
}

int DynModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(events.size());
}

int DynModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant DynModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !inRange(index.row()) || index.column() > 1)
        return QVariant();
    const Event& event = events.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Time is shown as a plain number of milliseconds.
        return index.column() == 0 ? QVariant(event.time) : QVariant(event.command);
    case Qt::TextAlignmentRole:
        return alignment(index.column());
    case Qt::BackgroundRole:
        // Only events classified as Other get the tint; the class is worked out again on each
        // command edit.
        if (event.type == Event::Other)
            return QBrush(kOtherTint);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DynModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    if (role == Qt::TextAlignmentRole)
        return alignment(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Zeit [ms]");
    if (section == 1)
        return tr("Kommando");
    return QVariant();
}

Qt::ItemFlags DynModel::flags(const QModelIndex&) const
{
    // Every cell, time and command alike, can be edited in place.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool DynModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !inRange(index.row()))
        return false;
    if (index.column() == 0)
        return setTime(index.row(), value);
    if (index.column() == 1)
        return setCommand(index.row(), value);
    return false;
}

bool DynModel::setTime(int row, const QVariant& value)
{
    bool ok = false;
    // Only a whole base-10 number is accepted; "1.5" or "-3" fails and the edit is refused.
    const quint32 time = value.toString().trimmed().toUInt(&ok, 10);
    if (!ok)
        return false;
    // An unchanged time is accepted without signals or a save.
    if (time == events.at(row).time)
        return true;
    // The row moves to the end of its new time among the others. Moved, not
    // removed and inserted: the editor that changed the time, the view's
    // selection and every other index on the row go with it.
    const auto others = [row](int index) { return index < row ? index : index + 1; };
    // place counts the other events whose time is not above the new one, which is the row the
    // event ends on: with times 100, 300, 500, 700 and row 0 set to 600, the others are 300, 500,
    // 700 and place stops at 2.
    int place = 0;
    while (place < events.size() - 1 && events.at(others(place)).time <= time)
        ++place;
    if (place == row) {
        events[row].time = time;
        emit dataChanged(index(row, 0), index(row, 0));
        emit timeChanged(row);
    } else {
        // For a move down, Qt wants the row it goes before in the old numbering, hence place + 1:
        // moving row 0 to place 2 passes 3.
        beginMoveRows(QModelIndex(), row, row, QModelIndex(), place > row ? place + 1 : place);
        events.move(row, place);
        events[place].time = time;
        endMoveRows();
        // The view renumbers its own selection from the move signals; the model's set needs the
        // same step.
        moveInSelection(row, place);
    }
    emit saveRoll();
    return true;
}

// The shared selection follows a moved row as the view's own does.
void DynModel::moveInSelection(int from, int to)
{
    if (selected.isEmpty())
        return;
    QSet<int> moved;
    for (int row : std::as_const(selected)) {
        // Rows between the two positions shift by one into the gap: moving row 0 to 2 turns {0,2}
        // into {2,1}.
        if (row == from)
            moved.insert(to);
        else if (from < to && row > from && row <= to)
            moved.insert(row - 1);
        else if (to < from && row >= to && row < from)
            moved.insert(row + 1);
        else
            moved.insert(row);
    }
    selected = moved;
}

bool DynModel::setCommand(int row, const QVariant& value)
{
    const QString command = value.toString();
    if (command == events.at(row).command)
        return true;
    events[row].command = command;
    // classify works out the event's type again from the new command, which decides the Other
    // tint.
    events[row].classify();
    const QModelIndex first = index(row, 0);
    // Both columns are refreshed because the tint, set by the type, covers the whole row.
    emit dataChanged(first, index(row, 1));
    Event changed = events.at(row);
    // setExec carries the row and a copy of the changed event; a command edit does not emit
    // saveRoll.
    emit setExec(row, changed);
    return true;
}
