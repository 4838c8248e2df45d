/*
 * Serves the other-network entries of one RDS source as an eight-column table. Each EON row shows
 * its channel, PI and linkage in hex, its PTY and PS, TP and TA as checkboxes, and its AF list as
 * blank-separated frequencies that are stored in tenths. Before the usual roles are answered,
 * data() lets a row with held text show the file's fields as written, and lets held AF entries
 * mark their cell. Edits run from setData to setEdited, which parses the value column by column;
 * every accepted change repaints the whole row and emits saveEON. reload, addRow and removeRow
 * change the entries list and send the matching model signals.
 */
#include "rds/EONModel.h"

#include "gui/HeldRow.h"
#include "rds/AFValid.h"
#include "rds/RdsLogging.h"

#include <QDebug>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

constexpr quint8 kNewRowPty = 10;
constexpr int kHexDigits = 4;
// AF frequencies are kept in tenths of the typed value: 98.5 is stored as 985.
constexpr double kTenths = 10.0;

// Gives four upper-case hex digits, zero-padded: 0x12 gives "0012".
QString hexWord(quint16 word)
{
    return QStringLiteral("%1").arg(word, kHexDigits, 16, QLatin1Char('0')).toUpper();
}

// The typed list in tenths; a field in the place of one the file holds as
// written, still as written, stays held. Other fields that are no number
// are dropped.
QList<AFEntry> afListOf(const QString& text, const QList<AFEntry>& before)
{
    QList<AFEntry> list;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype at = 0; at < parts.size(); ++at) {
        const QString& part = parts.at(at);
        // Held entries are matched by position only. If a field is inserted before a held one, the
        // held text moves to a new index and is parsed like any other field.
        if (at < before.size() && before.at(at).held() && before.at(at).heldText == part) {
            list.append(before.at(at));
            continue;
        }
        bool ok = false;
        const double value = AFValid::toNumber(part, &ok);
        // A zero or a field that toNumber rejects adds no entry, so "98.5 abc 0" yields one entry.
        if (!ok || value == 0.0)
            continue;
        const long tenths = std::lround(value * kTenths); // half away from zero
        AFEntry entry;
        // The sign goes to the marker, not the frequency: "-87.6" gives tenths -876, stored as
        // freq 876 with kNegativeMarker.
        entry.freq = qint32(std::labs(tenths));
        entry.marker = tenths < 0 ? AFEntry::kNegativeMarker : 0;
        list.append(entry);
    }
    return list;
}

// A list head keeps its minus, so the list reads back as it was typed; a
// held field shows as the file has it.
QString afText(const QList<AFEntry>& list)
{
    QString text;
    // Each field is followed by a blank, so any non-empty result ends in one.
    for (const AFEntry& entry : list) {
        if (entry.held()) {
            text += entry.heldText + QLatin1Char(' ');
            continue;
        }
        // Reverses afListOf: freq 876 with kNegativeMarker shows as -87.6.
        const double shown = entry.freq / kTenths;
        text +=
            QStringLiteral("%1 ").arg(entry.marker == AFEntry::kNegativeMarker ? -shown : shown);
    }
    return text;
}

// The fields of the list the file holds as written, none sent.
QString heldAfText(const QList<AFEntry>& list)
{
    QStringList fields;
    for (const AFEntry& entry : list) {
        if (entry.held())
            fields.append(entry.heldText);
    }
    // Empty when no entry is held, which heldAfData reads as nothing to mark.
    return fields.join(QLatin1Char(' '));
}

} // namespace

EONModel::EONModel(QObject* parent) : QAbstractTableModel(parent) {}

EONModel::~EONModel()
{
    qCDebug(lcRds) << "~EON model";
}

EON EONModel::newRow()
{
    EON row;
    row.pty = kNewRowPty;
    row.tp = 1;
    return row;
}

int EONModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(entries.size());
}

int EONModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EONModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end and columns past AfColumn give an invalid QVariant.
    if (!index.isValid() || index.row() >= entries.size() || index.column() >= ColumnCount)
        return {};
    const EON& row = entries.at(index.row());
    const int column = index.column();
    // The held overlays come first. They return an invalid QVariant for the roles and columns they
    // leave to the normal path below, such as the PS text or the TP checkbox.
    if (row.held()) {
        if (const QVariant shown = heldData(row, column, role); shown.isValid())
            return shown;
    }
    if (column == AfColumn) {
        if (const QVariant shown = heldAfData(row, role); shown.isValid())
            return shown;
    }
    switch (role) {
    case Qt::DisplayRole:
        // An unlinked row (channel 0) shows "kein" here, while the edit role below still gives the
        // number 0.
        if (column == ChannelColumn && row.channel == 0)
            return tr("kein");
        return displayed(row, column);
    case Qt::EditRole:
        return displayed(row, column);
    case Qt::CheckStateRole:
        if (column == TpColumn)
            return row.tp ? Qt::Checked : Qt::Unchecked;
        if (column == TaColumn)
            return row.ta ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        if (column == AfColumn)
            return tr("Frequenzen zwischen 87.6 - 107.9 MHz oder 153 - 1610 kHz");
        // The tooltip tells whether the row's own values are sent or those of the linked channel.
        if (row.channel == 0)
            return tr("manuelle Einträge werden gesendet");
        return tr("RDS-Daten von Kanal %1 werden gesendet").arg(row.channel);
    default:
        return {};
    }
}

QVariant EONModel::heldData(const EON& row, int column, int role)
{
    // The line's fields: channel, PI, PTY, TP, TA, linkage; PS and AF list
    // are keys of their own.
    static constexpr int kFieldOfColumn[ColumnCount] = {0, 1, 2, -1, 3, 4, 5, -1};
    // TpColumn maps to field 3 of the held line and LinkColumn to field 5. PsColumn and AfColumn
    // map to -1, so their display falls back to displayed().
    switch (role) {
    case Qt::DisplayRole:
        if (kFieldOfColumn[column] < 0)
            return {};
        return HeldRow::field(row.heldText, kFieldOfColumn[column]);
    case Qt::ToolTipRole:
        // The tooltip and background cover every column of a held row, PS and AF included.
        return HeldRow::toolTip(row.heldText);
    case Qt::BackgroundRole:
        return HeldRow::colour();
    default:
        return {};
    }
}

QVariant EONModel::heldAfData(const EON& row, int role)
{
    const QString held = heldAfText(row.af);
    if (held.isEmpty())
        return {};
    switch (role) {
    case Qt::ToolTipRole:
        return HeldRow::toolTip(held);
    case Qt::BackgroundRole:
        return HeldRow::colour();
    default:
        return {};
    }
}

QVariant EONModel::displayed(const EON& row, int column) const
{
    switch (column) {
    case ChannelColumn:
        // As a number for the editor, whose spin box names 0 itself.
        return row.channel;
    case PiColumn:
        return hexWord(row.pi);
    case PtyColumn:
        return row.pty;
    case PsColumn:
        return row.ps;
    case LinkColumn:
        return hexWord(row.link);
    case AfColumn:
        return afText(row.af);
    default:
        return {};
    }
}

QVariant EONModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 0.
    if (orientation == Qt::Vertical)
        return section;
    switch (section) {
    case ChannelColumn:
        return tr("Kanal");
    case PiColumn:
        return QStringLiteral("PI");
    case PtyColumn:
        return QStringLiteral("PTY");
    case PsColumn:
        return tr("PS Name");
    case TpColumn:
        return QStringLiteral("TP");
    case TaColumn:
        return QStringLiteral("TA");
    case LinkColumn:
        return tr("Link");
    case AfColumn:
        return tr("AF Liste");
    default:
        return {};
    }
}

Qt::ItemFlags EONModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= entries.size() || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    const int column = index.column();
    // A channel other than 0 means the row is linked. Its programme fields are then selectable but
    // not enabled, so they can be neither edited nor toggled.
    const bool linked = entries.at(index.row()).channel != 0;
    if (linked && column != ChannelColumn && column != LinkColumn)
        return Qt::ItemIsSelectable;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // Only unlinked rows reach here for TP and TA, so only they get checkboxes.
    if (column == TpColumn || column == TaColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool EONModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= entries.size())
        return false;
    EON& row = entries[index.row()];
    const int column = index.column();
    bool accepted = false;
    if (role == Qt::CheckStateRole && (column == TpColumn || column == TaColumn)) {
        bool number = false;
        // The check state arrives as an int: Qt::Checked sets the field to 1, any other value sets
        // it to 0.
        const bool on = value.toInt(&number) == Qt::Checked;
        (column == TpColumn ? row.tp : row.ta) = on ? 1 : 0;
        accepted = number;
    } else if (role == Qt::EditRole) {
        // EditRole on TP or TA is refused by setEdited's default branch.
        accepted = setEdited(row, column, value);
    }
    if (!accepted)
        return false;
    // A changed link enables or disables the whole row.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    emit saveEON();
    return true;
}

bool EONModel::setEdited(EON& row, int column, const QVariant& value)
{
    bool ok = false;
    switch (column) {
    case ChannelColumn:
        // Channel and PTY are read as unsigned numbers. A value that is no number leaves ok false,
        // and setData then returns false without signals.
        row.channel = quint8(value.toUInt(&ok));
        break;
    case PtyColumn:
        row.pty = quint8(value.toUInt(&ok));
        break;
    case PiColumn:
        // PI and linkage arrive as the hex text the editor shows: "D3A1" becomes 0xD3A1.
        row.pi = quint16(value.toString().toUInt(&ok, 16));
        break;
    case LinkColumn:
        row.link = quint16(value.toString().toUInt(&ok, 16));
        break;
    case PsColumn:
        // PS and AF edits are always accepted. The AF text passes through afListOf with the
        // current list, so unchanged held fields survive.
        row.ps = value.toString();
        return true;
    case AfColumn:
        row.af = afListOf(value.toString(), row.af);
        return true;
    default:
        return false;
    }
    return ok;
}

void EONModel::reload(const QList<EON>& list)
{
    emit layoutAboutToBeChanged();
    entries = list;
    // Indexes the view keeps (selection, current cell) must not point past
    // the new end.
    const QModelIndexList kept = persistentIndexList();
    // If a view has row 5 selected and three rows are reloaded, that persistent index is set
    // invalid and the selection drops it.
    for (const QModelIndex& index : kept) {
        if (index.row() >= entries.size())
            changePersistentIndex(index, QModelIndex());
    }
    emit layoutChanged();
}

void EONModel::addRow(const EON& row)
{
    const int at = int(entries.size());
    // New rows always go to the end.
    beginInsertRows(QModelIndex(), at, at);
    entries.append(row);
    endInsertRows();
}

void EONModel::removeRow(const QList<int>& numbers)
{
    // Walking the ascending numbers from the end removes higher rows first, so the lower numbers
    // still point at the intended rows: {1, 3} removes row 3, then row 1.
    for (auto it = numbers.crbegin(); it != numbers.crend(); ++it) {
        const int number = *it;
        if (number < 0 || number >= entries.size())
            continue;
        beginRemoveRows(QModelIndex(), number, number);
        entries.removeAt(number);
        endRemoveRows();
    }
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
