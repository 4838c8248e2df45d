/*
 * Presents a list of AF entries as a three-column table model: the entry's marker as its channel,
 * whether it is regional, and its frequency. refresh swaps the whole list in under a layout change
 * and drops persistent indexes beyond the new end. data and headerData then render each row on
 * demand from the stored copy. Regional frequencies get a blue background, and only the channel
 * column can be selected.
 */
#include "rds/AFTableAuto.h"

#include "gui/StatusColours.h"
#include "rds/RdsLogging.h"

#include <QBrush>
#include <QDebug>

namespace {

// Column numbers in view order; kColumnCount follows the last one, so it counts them.
enum Column
{
    kChannel,
    kRegional,
    kFrequency,
    kColumnCount
};

} // namespace

AFTableAuto::AFTableAuto(QObject* parent) : QAbstractTableModel(parent) {}

AFTableAuto::~AFTableAuto()
{
    qCDebug(lcRds) << "~AFa model";
}

void AFTableAuto::refresh(const QList<AFEntry>& list)
{
    // A layout change, not a reset: the view keeps its current row, which
    // names the tuned frequency of the send table.
    emit layoutAboutToBeChanged();
    entries = list;
    // Persistent indexes on rows the new list lacks are invalidated; the others keep their row
    // number, whatever entry now sits there.
    const QModelIndexList kept = persistentIndexList();
    for (const QModelIndex& index : kept) {
        if (index.row() >= entries.size())
            changePersistentIndex(index, QModelIndex());
    }
    emit layoutChanged();
}

AFEntry AFTableAuto::entryAt(int row) const
{
    // Any row outside the list yields a default entry.
    return row >= 0 && row < entries.size() ? entries.at(row) : AFEntry();
}

int AFTableAuto::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries.size());
}

int AFTableAuto::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant AFTableAuto::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size())
        return {};
    const AFEntry& entry = entries.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case kChannel:
            return entry.marker;
        case kRegional:
            return entry.regional ? tr("ja") : tr("nein");
        case kFrequency:
            // The entry holds tenths: 958 shows as 95.8.
            return QString::number(entry.freq / 10.0, 'f', 1);
        default:
            return {};
        }
    }
    if (role == Qt::BackgroundRole && index.column() == kFrequency && entry.regional)
        return QBrush(statusBlue);
    return {};
}

QVariant AFTableAuto::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case kChannel:
        return tr("Kanal");
    case kRegional:
        return tr("Regional");
    case kFrequency:
        return tr("Frequenz");
    default:
        return {};
    }
}

Qt::ItemFlags AFTableAuto::flags(const QModelIndex& index) const
{
    if (index.column() == kChannel)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}
