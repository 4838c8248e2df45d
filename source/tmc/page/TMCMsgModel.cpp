/*
 * Table model of the TMC message list, with three columns: send state, event code and location
 * code. A held message shows fields taken from its held text through HeldRow, with HeldRow's
 * colour and tooltip, in place of its own values. Edits from the editor and drops from the search
 * windows go through setData and setField, which mask the codes to their bit widths and emit
 * messageChanged. setMessages replaces the whole list but signals only the rows that were added,
 * removed or changed. setLabels and setFlags store their values without any signal.
 */
#include "tmc/page/TMCMsgModel.h"

#include "gui/HeldRow.h"
#include "tmc/TMCEvents.h"
#include "tmc/TMCPlaces.h"
#include "tmc/TmcLogging.h"

#include <QDebug>

namespace {

constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr quint32 kEventMask = 0x7FF;     // 11-bit event code of ALERT-C
constexpr quint32 kLocationMask = 0xFFFF; // 16-bit location code
// toggleSend cycles the send state through three values.
constexpr int kSendStates = 3;

} // namespace

TMCMsgModel::TMCMsgModel(QObject* parent) : QAbstractTableModel(parent) {}

TMCMsgModel::~TMCMsgModel()
{
    qCDebug(lcTmc) << "~TMC message model";
}

int TMCMsgModel::rowCount(const QModelIndex&) const
{
    return int(list.size());
}

int TMCMsgModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant TMCMsgModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and rows outside the list give no data in any role.
    if (index.row() < 0 || index.column() < 0 || !hasRow(index.row()))
        return QVariant();
    const TMCMessage& m = list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m.held() ? heldText(m, index.column()) : displayText(m, index.column());
    case Qt::ToolTipRole:
        return m.held() ? HeldRow::toolTip(m.heldText) : toolTip(m, index.column());
    case Qt::BackgroundRole:
        return m.held() ? QVariant(HeldRow::colour()) : QVariant();
    case Qt::TextAlignmentRole:
        // Every cell is centred in every column.
        return kCentred;
    default:
        return QVariant();
    }
}

QVariant TMCMsgModel::displayText(const TMCMessage& m, int column) const
{
    switch (column) {
    case SendColumn:
        switch (m.send) {
        case TMCMessage::No:
            return tr("nein");
        case TMCMessage::Yes:
            return tr("ja");
        case TMCMessage::Cancel:
            return tr("aufheben");
        default:
            return QStringLiteral("???");
        }
    case EventColumn:
        return m.event;
    case LocationColumn:
        return m.location;
    default:
        return QStringLiteral("???");
    }
}

QVariant TMCMsgModel::heldText(const TMCMessage& m, int column)
{
    // The line's fields: duration, extent, event, location, send, labels.
    static constexpr int kFieldOfColumn[ColumnCount] = {4, 2, 3};
    if (column < 0 || column >= ColumnCount)
        return QVariant();
    return HeldRow::field(m.heldText, kFieldOfColumn[column]);
}

QVariant TMCMsgModel::toolTip(const TMCMessage& m, int column) const
{
    switch (column) {
    case SendColumn:
        return tr("nein / ja / aufheben");
    case EventColumn:
        return TMCEvents::eventText(m.event);
    case LocationColumn:
        return TMCPlaces::placeText(m.location);
    default:
        return QVariant();
    }
}

bool TMCMsgModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!hasRow(index.row()))
        return false;
    bool ok = false;
    quint32 number = 0;
    if (role == Qt::EditRole) {
        // Editor commits arrive as EditRole unsigned numbers.
        number = value.toUInt(&ok);
    } else if (role == Qt::DisplayRole && index.column() != SendColumn) {
        // Drops from the search windows carry the code as display data.
        number = quint32(value.toInt(&ok));
    } else {
        return false;
    }
    if (!ok || !setField(index.row(), index.column(), number))
        return false;
    emit messageChanged(index.row(), list.at(index.row()));
    return true;
}

bool TMCMsgModel::setField(int row, int column, quint32 value)
{
    TMCMessage& m = list[row];
    switch (column) {
    case SendColumn:
        m.send = quint8(value);
        return true;
    case EventColumn:
        // Codes are masked to 11 bits, so 0x0FFF becomes 0x7FF.
        m.event = quint16(value & kEventMask);
        return true;
    case LocationColumn:
        m.location = quint16(value & kLocationMask);
        return true;
    default:
        return false;
    }
}

QVariant TMCMsgModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole) {
        const QString titles[] = {tr("Senden"), tr("Ereignis"), tr("Ortscode")};
        return titles[section];
    }
    if (role == Qt::ToolTipRole) {
        const QString tips[] = {tr("nein / ja / aufheben"), tr("Ereignis Code"),
                                tr("Location Code aus LTN")};
        return tips[section];
    }
    return QVariant();
}

Qt::ItemFlags TMCMsgModel::flags(const QModelIndex& index) const
{
    // The send state changes by double click, never by the editor.
    if (index.column() == SendColumn)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

TMCMessage TMCMsgModel::message(int row) const
{
    // A row outside the list gives a default TMCMessage.
    return hasRow(row) ? list.at(row) : TMCMessage();
}

void TMCMsgModel::setCurrent(int row)
{
    currentRow = row;
    // Only the given row is repainted, and the row is not range-checked.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int TMCMsgModel::removeMessage(const QList<int>& rows)
{
    int removed = 0;
    // Removal runs from the back, so the indexes should be ascending. Rows outside the list are
    // skipped.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (!hasRow(*it))
            continue;
        beginRemoveRows(QModelIndex(), *it, *it);
        list.removeAt(*it);
        endRemoveRows();
        ++removed;
    }
    return removed;
}

int TMCMsgModel::addMessage(const TMCMessage& message)
{
    const int row = int(list.size());
    beginInsertRows(QModelIndex(), row, row);
    list.append(message);
    endInsertRows();
    // Returns the new row count, not the index of the added row.
    return int(list.size());
}

void TMCMsgModel::setLabels(int row, const QList<quint32>& labels)
{
    // Labels and flags change silently, without dataChanged or messageChanged.
    if (hasRow(row))
        list[row].labels = labels;
}

void TMCMsgModel::setFlags(int row, quint8 duration, quint8 extentFlags)
{
    if (!hasRow(row))
        return;
    list[row].duration = duration;
    list[row].extentFlags = extentFlags;
}

void TMCMsgModel::setMessages(const QList<TMCMessage>& messages)
{
    // An equal list emits nothing.
    if (equalMessages(list, messages))
        return;
    const int oldCount = int(list.size());
    const int newCount = int(messages.size());
    // When the list shrinks or grows, only the rows at the end are signalled as removed or
    // inserted.
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        list = messages;
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        list = messages;
        endInsertRows();
    } else {
        // With the same size, the rows are compared one by one and only the differing rows are
        // repainted.
        const QList<TMCMessage> old = list;
        list = messages;
        for (int row = 0; row < newCount; ++row) {
            if (!(old.at(row) == messages.at(row)))
                emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }
}

void TMCMsgModel::toggleSend(int row)
{
    if (!hasRow(row))
        return;
    // The state steps 0, 1, 2, 0. An out-of-range value such as 4 becomes 2.
    list[row].send = quint8((list[row].send + 1) % kSendStates);
    emit dataChanged(index(row, SendColumn), index(row, SendColumn));
    emit messageChanged(row, list.at(row));
}

bool TMCMsgModel::equalMessages(const QList<TMCMessage>& a, const QList<TMCMessage>& b)
{
    // Two lists are equal when they have the same length and TMCMessage's operator== holds for
    // each pair of rows.
    return a == b;
}
