/*
 * Read-only table model of TMC event search results. setResult filters a map of event records by
 * code, text and per-field filters, then replaces all rows at once. data shows ten columns per
 * record and leaves unset values as empty cells. In the filter, a field that is 0, or a quantifier
 * of kNoQuantifier, matches anything. Only the code column can be selected and dragged, so a
 * result row hands over just its event code.
 */
#include "tmc/page/TMCEvtModel.h"

#include "tmc/TmcLogging.h"

#include <QDebug>

namespace {

// Clearing bit 0x20 maps ASCII lower case onto upper case, so 'd' and 'D' compare equal.
constexpr quint8 kCaseBit = 0x20; // letters compare in either case
constexpr int kMaxShownQuantifier = 99;

// A set letter filter matches when both sides agree apart from case; a
// filter ' ' matches an empty field and 'D' a bracketed 'd'.
bool letterMatches(quint8 filter, quint8 field)
{
    // A filter of 0 is switched off.
    if (filter == 0)
        return true;
    // An unset field (0) is compared as a space, so the filter ' ' finds records with that field
    // empty.
    const quint8 value = field == 0 ? quint8(' ') : field;
    return (filter & ~kCaseBit) == (value & ~kCaseBit);
}

QVariant letter(quint8 value)
{
    // A 0 letter becomes an empty cell, not a NUL character.
    return value == 0 ? QVariant() : QVariant(QString(QChar(value)));
}

QVariant nonZero(int value)
{
    // 0 means "not given" for directionality and update class, so it is shown as an empty cell.
    return value == 0 ? QVariant() : QVariant(value);
}

} // namespace

TMCEvtModel::TMCEvtModel(QObject* parent) : QAbstractTableModel(parent) {}

TMCEvtModel::~TMCEvtModel()
{
    qCDebug(lcTmc) << "~TMC event model";
}

int TMCEvtModel::rowCount(const QModelIndex&) const
{
    return int(rows.size());
}

int TMCEvtModel::columnCount(const QModelIndex&) const
{
    return kColumns;
}

Qt::ItemFlags TMCEvtModel::flags(const QModelIndex& index) const
{
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

QVariant TMCEvtModel::data(const QModelIndex& index, int role) const
{
    // Only display text is given. There are no tooltips, alignment or edit values.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rows.size())
        return QVariant();
    const TMCEventRecord& r = rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.code;
    case 1:
        return r.row;
    case 2:
        return letter(r.nature);
    case 3:
        // Quantifier values above 99 are shown as an empty cell.
        return r.quantifier > kMaxShownQuantifier ? QVariant() : QVariant(r.quantifier);
    case 4:
        return letter(r.durationType);
    case 5:
        return nonZero(r.directionality);
    case 6:
        return letter(r.urgency);
    case 7:
        return nonZero(r.updateClass);
    case 8:
        return r.references.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(r.references));
    case 9:
        // Both language texts share one column, joined by " / ".
        return QString::fromUtf8(r.german) + QStringLiteral(" / ") + QString::fromUtf8(r.english);
    default:
        return QVariant();
    }
}

QVariant TMCEvtModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QVariant();
    if (role == Qt::DisplayRole) {
        // Only "Zeile" is marked for translation extraction, but tr() is applied to every title
        // when it is shown.
        static const char* const titles[kColumns] = {
            "Code", QT_TR_NOOP("Zeile"), "N", "Q", "T", "D", "U", "C", "Refer", "German / English"};
        return tr(titles[section]);
    }
    if (role == Qt::ToolTipRole) {
        const QString tips[kColumns] = {tr("Ereignis Code"), tr("Zeile im Standard"),
                                        tr("Nature"),        tr("Quantifier"),
                                        tr("Duration Type"), tr("Directionality"),
                                        tr("Urgency"),       tr("Class"),
                                        tr("References"),    tr("Ereignistext Deutsch / English")};
        return tips[section];
    }
    return QVariant();
}

void TMCEvtModel::setResult(const TMCEventRecord& filter, const QString& text,
                            const QMap<int, TMCEventRecord>& events)
{
    // The old rows are removed and signalled first, so views drop them before any new rows arrive.
    // An empty result leaves the model empty.
    if (!rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(rows.size()) - 1);
        rows.clear();
        endRemoveRows();
    }
    QList<TMCEventRecord> found;
    // An empty filter lists every event. Results follow the map's ascending key order.
    const bool all = isEmptyFilter(filter, text);
    for (const TMCEventRecord& record : events) {
        if (all || matches(filter, text, record))
            found.append(record);
    }
    if (found.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(found.size()) - 1);
    rows = found;
    endInsertRows();
}

bool TMCEvtModel::isEmptyFilter(const TMCEventRecord& filter, const QString& text)
{
    return text.isEmpty() && filter.quantifier == TMCEventRecord::kNoQuantifier &&
           filter.nature == 0 && filter.durationType == 0 && filter.urgency == 0 &&
           filter.directionality == 0 && filter.updateClass == 0;
}

bool TMCEvtModel::matches(const TMCEventRecord& filter, const QString& text,
                          const TMCEventRecord& record)
{
    bool isNumber = false;
    // Text that parses as a number equal to the record's code accepts the record at once and skips
    // every other filter. A number that does not match is still searched as text. For example,
    // "42" finds event 42 and also any event whose text contains "42" and that passes the other
    // filters.
    const int code = text.toInt(&isNumber);
    if (isNumber && code == record.code)
        return true;
    // Text must occur in the English or the German event text, ignoring case.
    if (!text.isEmpty() && !QString::fromUtf8(record.english).contains(text, Qt::CaseInsensitive) &&
        !QString::fromUtf8(record.german).contains(text, Qt::CaseInsensitive))
        return false;
    if (filter.quantifier != TMCEventRecord::kNoQuantifier &&
        filter.quantifier != record.quantifier)
        return false;
    if (filter.directionality != 0 && filter.directionality != record.directionality)
        return false;
    if (filter.updateClass != 0 && filter.updateClass != record.updateClass)
        return false;
    // The letter filters come last and use letterMatches, so case is ignored and ' ' finds empty
    // fields.
    return letterMatches(filter.nature, record.nature) &&
           letterMatches(filter.urgency, record.urgency) &&
           letterMatches(filter.durationType, record.durationType);
}
