#include "rds/AFTable.h"

#include "gui/HeldRow.h"
#include "gui/StatusColours.h"
#include "rds/AFEdit.h"
#include "rds/AFValid.h"
#include "rds/RdsLogging.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kRegionalColumn = 0;
constexpr int kFrequencyColumn = 1;
constexpr qint32 kKilohertzFrom = 1500; // tenths below: MHz, from here: kHz
constexpr double kLargest = 1e6;
// The file's field a held row shows, on its frequency item.
constexpr int kHeldRole = Qt::UserRole + 1;

// The item at (row, column), made when the cell has none yet; a new item
// goes into the table once it is complete.
QTableWidgetItem* itemOf(const QTableWidget* table, int row, int column, bool& made)
{
    QTableWidgetItem* item = table->item(row, column);
    made = item == nullptr;
    return made ? new QTableWidgetItem : item;
}

} // namespace

AFTable::AFTable(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegateForColumn(kFrequencyColumn, new AFEdit(this));
}

AFTable::~AFTable()
{
    qCDebug(lcRds) << "~AF table";
}

QString AFTable::frequencyText(qint32 frequency)
{
    if (frequency == 0)
        return {};
    if (frequency < kKilohertzFrom)
        return tr("%1 MHz").arg(frequency / 10.0, 0, 'f', 1);
    return tr("%1 kHz").arg(frequency / 10.0);
}

void AFTable::fill(int row, const AFEntry& entry)
{
    bool newRegional = false;
    bool newFrequency = false;
    QTableWidgetItem* regional = itemOf(this, row, kRegionalColumn, newRegional);
    QTableWidgetItem* frequency = itemOf(this, row, kFrequencyColumn, newFrequency);
    regional->setFlags(Qt::ItemIsEnabled);
    frequency->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    frequency->setData(kHeldRole, entry.heldText.text());
    const QString tip = entry.held() ? HeldRow::toolTip(entry.heldText) : QString();
    regional->setToolTip(tip);
    frequency->setToolTip(tip);

    if (entry.held()) {
        // The field as the file has it; an edit of it reads as typed.
        regional->setText(QString());
        regional->setBackground(HeldRow::colour());
        frequency->setBackground(HeldRow::colour());
        frequency->setText(entry.heldText);
    } else if (entry.marker == AFEntry::kNegativeMarker) {
        regional->setText(tr("Start"));
        regional->setBackground(statusYellow);
        frequency->setBackground(QBrush());
    } else {
        regional->setText(entry.regional ? tr("ja") : tr("nein"));
        // A row that headed a list before keeps no yellow behind.
        regional->setBackground(QBrush());
        if (entry.regional)
            frequency->setBackground(statusBlue);
        else if (entry.freq >= kKilohertzFrom)
            frequency->setBackground(statusGreen);
        else
            frequency->setBackground(regional->background());
    }
    if (!entry.held())
        frequency->setText(frequencyText(entry.freq));

    if (newRegional)
        setItem(row, kRegionalColumn, regional);
    if (newFrequency)
        setItem(row, kFrequencyColumn, frequency);
}

void AFTable::append(const AFEntry& entry)
{
    const int row = rowCount();
    insertRow(row);
    fill(row, entry);
    if (isListed(entry))
        return;
    setCurrentCell(row, kFrequencyColumn);
    scrollToItem(item(row, kFrequencyColumn));
    editItem(item(row, kFrequencyColumn));
}

AFEntry AFTable::entry(int row) const
{
    const QTableWidgetItem* regional = item(row, kRegionalColumn);
    const QTableWidgetItem* frequency = item(row, kFrequencyColumn);
    const QString held = frequency ? frequency->data(kHeldRole).toString() : QString();
    if (!held.isEmpty() && frequency->text() == held) {
        AFEntry kept;
        kept.heldText = held;
        return kept;
    }
    const double value =
        frequency ? AFValid::toNumber(frequency->text().section(QLatin1Char(' '), 0, 0)) : 0.0;
    // Half away from zero; the editor's five characters keep the value far
    // below the bound, which only guards against text set otherwise.
    const long tenths = std::lround(std::clamp(value, -kLargest, kLargest) * 10.0);
    AFEntry result;
    result.freq = qint32(std::labs(tenths));
    const bool head = (regional && regional->text().startsWith(tr("Start"))) || tenths < 0;
    result.marker = head ? AFEntry::kNegativeMarker : 0;
    return result;
}

bool AFTable::listHolds(int row, qint32 frequency, bool head) const
{
    const auto startsList = [this](int r) { return entry(r).marker == AFEntry::kNegativeMarker; };
    int first = row;
    if (!head && !startsList(row)) {
        while (first > 0 && !startsList(first))
            --first;
    }
    int last = row;
    while (last + 1 < rowCount() && !startsList(last + 1))
        ++last;
    for (int r = first; r <= last; ++r) {
        if (r != row && entry(r).freq == frequency)
            return true;
    }
    return false;
}
