/*
 * Table model of one TMC message's labels. Each label is a packed quint32 holding a label number
 * and a value, shown as a name column and a decoded value column. Every change to the list runs
 * check(), which records rule violations per row, works out which rows still fit the message's
 * groups and repacks the labels into group words. check() emits dataChanged for all rows when the
 * packing changes. Its results colour the rows and fill the tooltips. The event code passed to
 * setLabels decides which quantifier label is valid and is used to decode durations and
 * quantifiers.
 */
#include "tmc/page/TMCLblModel.h"

#include "gui/UiGerman.h"
#include "tmc/TMCEvents.h"
#include "tmc/TMCPlaces.h"
#include "tmc/TmcLogging.h"
#include "tmc/page/TMCLabelNames.h"

#include <QBrush>
#include <QDateTime>
#include <QDebug>
#include <QSet>

namespace {

// On the air, each label's number takes 4 bits ahead of its value bits.
constexpr int kLabelNumberBits = 4;
constexpr quint32 kGroupMask = (1u << TMCLblModel::kGroupBits) - 1;
// The most bits the labels of one message may use.
constexpr int kMaxBits = TMCLblModel::kMaxGroups * TMCLblModel::kGroupBits;

// Numbers 10 to 12 get no rule or decoded text of their own in this file.
enum Label
{
    Duration = 0,
    ControlCode = 1,
    RouteLength = 2,
    SpeedLimit = 3,
    Quantifier5 = 4,
    Quantifier8 = 5,
    SupplementaryInfo = 6,
    StartTime = 7,
    StopTime = 8,
    AdditionalEvent = 9,
    CrossLink = 13,
    Separator = 14
};

constexpr quint8 kLastQuantifier5 = 5;
// The value ranges of explicit times follow one another: 0..95, 96..200, 201..231 and 232..255.
// timeText decodes them in that order.
constexpr int kQuarterHours = 95;   // explicit times: quarter hours of today
constexpr int kLastHour = 200;      // hours from 72 hours before today
constexpr int kLastDay = 231;       // day of the month
constexpr int kLastHalfMonth = 255; // middle or end of a month
constexpr int kHoursBefore = 72;

// Replaceable source of today's date for timeText. setTodayFunction(nullptr) goes back to the
// system date.
TMCLblModel::TodayFunction todayFunction = &QDate::currentDate;

quint8 quantifierType(quint16 event)
{
    return TMCEvents::eventRecord(event).quantifier;
}

} // namespace

TMCLblModel::TMCLblModel(QObject* parent) : QAbstractTableModel(parent) {}

TMCLblModel::~TMCLblModel()
{
    qCDebug(lcTmc) << "~TMC label model";
}

void TMCLblModel::setTodayFunction(TodayFunction function)
{
    todayFunction = function ? function : &QDate::currentDate;
}

QDate TMCLblModel::today()
{
    return todayFunction();
}

int TMCLblModel::rowCount(const QModelIndex&) const
{
    return int(list.size());
}

int TMCLblModel::columnCount(const QModelIndex&) const
{
    return 2;
}

Qt::ItemFlags TMCLblModel::flags(const QModelIndex&) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QVariant TMCLblModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= list.size() || index.column() < 0 || index.column() > 1)
        return QVariant();
    const quint32 label = list.at(row);
    const int n = labelNumber(label);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return TMCLabelNames::label(n);
        return n == Separator ? QVariant() : QVariant(valueText(row));
    case Qt::EditRole:
        // For editing, column 0 gives the label number, which TMCLblEdit uses for the combo index
        // and the spin box range.
        return index.column() == 0 ? n : int(labelValue(label));
    case Qt::ToolTipRole:
        return toolTip(row);
    case Qt::BackgroundRole:
        return background(row);
    default:
        return QVariant();
    }
}

bool TMCLblModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = index.row();
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || row < 0 || row >= list.size())
        return false;
    bool ok = false;
    // Non-numeric input is rejected. Changing one column keeps the other half of the label, so a
    // new number keeps the old value.
    const quint32 number = value.toUInt(&ok);
    if (!ok)
        return false;
    if (index.column() == 0)
        list[row] = makeLabel(int(number), labelValue(list.at(row)));
    else if (index.column() == 1)
        list[row] = makeLabel(labelNumber(list.at(row)), number);
    else
        return false;
    // check runs before the signals, so the repaint and the listeners already see the new messages
    // and packing.
    check();
    // A value beyond its width packs as before, yet its text and colour
    // change.
    emit dataChanged(this->index(row, 0), this->index(row, 1));
    // labelChanged carries the row and its new packed label.
    emit labelChanged(row, list.at(row));
    return true;
}

void TMCLblModel::setLabels(const QList<quint32>& labels, quint16 event)
{
    // The message shown again after an edit of one of its labels: a reset
    // would take the editor from its view while the edit is being finished.
    if (labels == list && event == eventCode)
        return;
    beginResetModel();
    list = labels;
    eventCode = event;
    // check runs inside the reset, so views that refresh on endResetModel get fresh colours and
    // tooltips.
    check();
    endResetModel();
}

int TMCLblModel::addLabel(quint32 label)
{
    const int row = int(list.size());
    beginInsertRows(QModelIndex(), row, row);
    list.append(label);
    endInsertRows();
    check();
    // Returns the new row count, not the index of the added row.
    return int(list.size());
}

int TMCLblModel::removeLabel(const QList<int>& rows)
{
    int removed = 0;
    // Rows are removed from the back so that earlier removals do not shift the indexes still to
    // come. This needs rows in ascending order. Indexes outside the list are skipped.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it < 0 || *it >= list.size())
            continue;
        beginRemoveRows(QModelIndex(), *it, *it);
        list.removeAt(*it);
        endRemoveRows();
        ++removed;
    }
    check();
    if (removed > 0)
        emit labelChanged(0, 0);
    return removed;
}

QStringList TMCLblModel::messages(int row) const
{
    return rowMessages.values(row);
}

// Marks the rules each row breaks and packs the rows the way the encoder
// does; rows whose bits end past the groups of one message are not sent.
void TMCLblModel::check()
{
    // The quantifier type starts as that of the message's event. An additional-event label
    // switches it for the rows below it.
    quint8 quantifier = quantifierType(eventCode);
    rowMessages.clear();
    QList<quint32> packed;
    QSet<int> seen;
    QSet<int> codes;
    quint64 accumulator = 0;
    int bits = 0;
    int totalBits = 0;
    lastFitting = -1;
    for (int row = 0; row < list.size(); ++row) {
        const int n = labelNumber(list.at(row));
        const quint16 v = labelValue(list.at(row));
        auto add = [&](const QString& text) { rowMessages.insert(row, text); };
        // Duration, start time, stop time and cross link may appear only once. Route length and
        // speed limit may repeat only after a separator, because a separator removes them from
        // seen.
        if (seen.contains(n)) {
            if (n == Duration || n == StartTime || n == StopTime || n == CrossLink)
                add(tr("Label nur einmal erlaubt"));
            else if (n == RouteLength || n == SpeedLimit)
                add(tr("Separator erforderlich"));
        }
        seen.insert(n);
        if (n == Separator) {
            seen.remove(RouteLength);
            seen.remove(SpeedLimit);
        }
        if (n == Duration && v == 0)
            add(tr("Dauer 0 unzulässig"));
        if (n == ControlCode) {
            // Control codes are compared modulo their count, so v and v + kControlCodes count as
            // the same code.
            const int code = v % TMCLabelNames::kControlCodes;
            if (codes.contains(code))
                add(tr("Jeder Code nur einmal erlaubt"));
            codes.insert(code);
        }
        const bool noQuantifier = quantifier == TMCEventRecord::kNoQuantifier;
        // A 5-bit quantifier fits event types up to 5, and an 8-bit quantifier fits higher types.
        // For example, a Quantifier8 label on an event of type 3 is flagged.
        if ((n == Quantifier5 && quantifier > kLastQuantifier5 && !noQuantifier) ||
            (n == Quantifier8 && quantifier <= kLastQuantifier5))
            add(tr("Quantifier hat falsche Bitbreite"));
        if ((n == Quantifier5 || n == Quantifier8) && noQuantifier)
            add(tr("Ereignis hat keinen Quantifier"));
        if (n == AdditionalEvent) {
            const TMCEventRecord record = TMCEvents::eventRecord(v);
            // An additional event of nature 'S' is refused.
            if (record.nature == 'S')
                add(tr("Stille Meldung unzulässig"));
            quantifier = record.quantifier;
        }
        const int width = TMCLabelNames::width(n);
        // The 4-bit number and then the masked value are shifted in below the pending bits. bits
        // counts the bits that are not yet in a group. For example, with 28-bit groups, 20 pending
        // bits plus a 4 + 5-bit label make 29, so one group is cut from the top and 1 bit stays.
        accumulator = (((accumulator << kLabelNumberBits) | quint64(n)) << width) |
                      (v & TMCLabelNames::maximum(n));
        bits += kLabelNumberBits + width;
        totalBits += kLabelNumberBits + width;
        if (bits >= kGroupBits) {
            bits -= kGroupBits;
            packed.append(quint32(accumulator >> bits) & kGroupMask);
            accumulator &= (quint64(1) << bits) - 1;
        }
        // lastFitting ends on the last row whose bits still end within kMaxBits.
        if (totalBits <= kMaxBits)
            lastFitting = row;
    }
    if (bits > 0)
        packed.append(quint32(accumulator << (kGroupBits - bits)) & kGroupMask);
    // When every row fits, the marker kAllFit replaces the row index.
    if (totalBits <= kMaxBits)
        lastFitting = kAllFit;
    // A changed packing repaints every row.
    if (packed != groupWords) {
        groupWords = packed;
        if (!list.isEmpty())
            emit dataChanged(index(0, 0), index(int(list.size()) - 1, 1));
    }
}

bool TMCLblModel::outOfRange(quint32 label) const
{
    const int n = labelNumber(label);
    // A separator is never out of range. Other labels are out of range when their value exceeds
    // their label's maximum.
    return n != Separator && labelValue(label) > TMCLabelNames::maximum(n);
}

quint16 TMCLblModel::eventFor(int row) const
{
    // A row is decoded against the nearest additional-event label above it, or against the
    // message's event if there is none.
    for (int above = row - 1; above >= 0; --above) {
        if (labelNumber(list.at(above)) == AdditionalEvent)
            return labelValue(list.at(above));
    }
    return eventCode;
}

QString TMCLblModel::valueText(int row) const
{
    const int n = labelNumber(list.at(row));
    const int v = labelValue(list.at(row));
    const QString alone = QString::number(v);
    const QString p = alone + QStringLiteral(": ");
    switch (n) {
    case Duration: {
        const quint16 event = eventFor(row);
        return event == 0 ? alone : p + TMCEvents::durationText(event, v);
    }
    case ControlCode:
        return v < TMCLabelNames::kControlCodes ? p + TMCLabelNames::controlCode(v) : alone;
    // For example, v = 12 gives 2*12 - 10 = 14 km and v = 20 gives 5*20 - 55 = 45 km.
    case RouteLength:
        // ALERT-C length of route: 1 km steps, then 2 km, then 5 km.
        if (v == 0)
            return p + tr("über 100 km");
        if (v <= 10)
            return p + tr("%1 km").arg(v);
        if (v <= 15)
            return p + tr("%1 km").arg(2 * v - 10);
        if (v <= 31)
            return p + tr("%1 km").arg(5 * v - 55);
        return alone;
    case SpeedLimit:
        // Steps of 5 km/h, so v = 31 gives 155 km/h.
        return v <= 31 ? p + tr("%1 km/h").arg(5 * v) : alone;
    case Quantifier5:
    case Quantifier8: {
        const quint16 event = eventFor(row);
        return event == 0 ? alone : p + TMCEvents::quantifierText(event, v);
    }
    case SupplementaryInfo:
        return p + TMCEvents::suppInfoText(quint16(v), uiGerman);
    case StartTime:
    case StopTime:
        return v <= kLastHalfMonth ? p + timeText(v) : alone;
    default:
        return alone;
    }
}

// Explicit start and stop times of ALERT-C, counted from today.
QString TMCLblModel::timeText(int v) const
{
    const QDate now = today();
    // Quarter hours from midnight: v = 34 gives 08:30.
    if (v <= kQuarterHours)
        return QTime(0, 0).addSecs(v * 15 * 60).toString(QStringLiteral("hh:mm"));
    if (v <= kLastHour) {
        const QDateTime midnight(now, QTime(0, 0));
        // Hours counted from midnight minus 72 hours. For example, v = 100 gives midnight + 28 h,
        // which is tomorrow 04:00 shown with its weekday.
        return midnight.addSecs(qint64(v - kHoursBefore) * 3600)
            .toString(QStringLiteral("dddd hh:mm"));
    }
    if (v <= kLastDay) {
        // Values 201..231 are days 1..31. If today is already on or past that day, the date falls
        // in next month.
        const int day = v - 200;
        QDate month(now.year(), now.month(), 1);
        if (now.day() >= day)
            month = month.addMonths(1);
        // A day that the chosen month lacks, such as 31 in a 30-day month, makes an invalid QDate,
        // which formats as an empty string.
        return QDate(month.year(), month.month(), day).toString(QStringLiteral("dd. MMMM"));
    }
    // Values 232..255 map to months 1..12 in pairs: an even value means mid-month and an odd value
    // means month end. For example, v = 237 is the end of March, and it falls in next year when
    // the current month is March or later.
    const int monthNumber = (v - 230) / 2;
    const int year = now.month() >= monthNumber ? now.year() + 1 : now.year();
    const QString format =
        (v % 2) ? QStringLiteral("'Ende' MMMM yyyy") : QStringLiteral("'Mitte' MMMM yyyy");
    return QDate(year, monthNumber, 15).toString(format);
}

QString TMCLblModel::toolTip(int row) const
{
    // A row over the group limit shows only the limit text.
    if (!withinLimit(row))
        return tr("Limit für 4 Gruppen überschritten (max. 4*28 Bits)");
    const int n = labelNumber(list.at(row));
    const quint16 v = labelValue(list.at(row));
    // The separator and any higher number have no tooltip.
    if (n >= Separator)
        return QString();
    QString tip;
    for (const QString& message : rowMessages.values(row))
        tip += message + QLatin1Char('\n');
    // Labels 0..8 show the rule texts, the allowed range and the decoded value.
    if (n <= StopTime) {
        const QString range = outOfRange(list.at(row)) ? QStringLiteral("Out of range [0..%1]\n%2")
                                                       : QStringLiteral("[0..%1]\n%2");
        return tip + range.arg(QString::number(TMCLabelNames::maximum(n)), valueText(row));
    }
    if (n == AdditionalEvent)
        return tip + TMCEvents::eventText(v);
    // The remaining numbers 10..13 show the text of the place whose code is the value.
    return tip + TMCPlaces::placeText(v);
}

QVariant TMCLblModel::background(int row) const
{
    // Red, for a value out of range or a row over the limit, takes precedence over yellow, for a
    // row with rule messages.
    if (outOfRange(list.at(row)) || !withinLimit(row))
        return QBrush(Qt::red);
    if (rowMessages.contains(row))
        return QBrush(Qt::yellow);
    return QVariant();
}
