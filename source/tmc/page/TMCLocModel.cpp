/*
 * Read-only table model of location search results. find clears the rows, then walks the location
 * map in key order and takes records whose line contains every search word, or whose code equals a
 * numeric word. It parses each hit before copying it and stops at kMaxRows rows. The columns show
 * the code, the parsed fields up to column 8 and the record's other text in column 9. The header
 * names come from the location file's header row.
 */
#include "tmc/page/TMCLocModel.h"

#include "tmc/TMCPlaces.h"
#include "tmc/TmcLogging.h"

#include <QDebug>

namespace {

constexpr int kOtherColumn = 9;

// Only ASCII letters are folded. Other bytes, including UTF-8 sequences, still compare
// case-sensitively.
QByteArray asciiLower(const QByteArray& text)
{
    QByteArray lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

TMCLocModel::TMCLocModel(QObject* parent) : QAbstractTableModel(parent) {}

TMCLocModel::~TMCLocModel()
{
    qCDebug(lcTmc) << "~TMC place model";
}

int TMCLocModel::rowCount(const QModelIndex&) const
{
    return int(rows.size());
}

int TMCLocModel::columnCount(const QModelIndex&) const
{
    return kColumns;
}

Qt::ItemFlags TMCLocModel::flags(const QModelIndex& index) const
{
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

QVariant TMCLocModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rows.size())
        return QVariant();
    const TMCLocationRecord& r = rows.at(index.row());
    const int column = index.column();
    if (column == 0)
        return r.code;
    if (column == kOtherColumn)
        return QString::fromUtf8(r.other);
    // A field the record lacks leaves its cell empty.
    if (column > 0 && column < r.fields.size() && column < kOtherColumn)
        return QString::fromUtf8(r.fields.at(column));
    return QVariant();
}

QVariant TMCLocModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return QVariant();
    if (section < headerList.size())
        return QString::fromUtf8(headerList.at(section));
    // Without a header name, the column number is shown.
    return section;
}

void TMCLocModel::setHeader(const QByteArrayList& header)
{
    headerList = header;
    // The name of column 9 is replaced with "other". Header rows shorter than kColumns are kept as
    // they are.
    if (headerList.size() >= kColumns)
        headerList[kOtherColumn] = "other";
}

void TMCLocModel::find(const QByteArray& text, QMap<int, TMCLocationRecord>& locations)
{
    if (!rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, int(rows.size()) - 1);
        rows.clear();
        endRemoveRows();
    }
    const QByteArrayList words = asciiLower(text).simplified().split(' ');
    // Empty or blank text lists every record, up to kMaxRows.
    const bool all = text.simplified().isEmpty();
    QList<TMCLocationRecord> found;
    // The search stops once kMaxRows hits are found. parse is given the map's own record, and the
    // parsed copy is what ends up in rows.
    for (auto it = locations.begin(); it != locations.end() && found.size() < kMaxRows; ++it) {
        if (!all && !matches(words, it.value()))
            continue;
        TMCPlaces::parse(it.value());
        found.append(it.value());
    }
    if (found.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(found.size()) - 1);
    rows = found;
    endInsertRows();
}

bool TMCLocModel::matches(const QByteArrayList& words, const TMCLocationRecord& record)
{
    const QByteArray line = asciiLower(record.line);
    for (const QByteArray& word : words) {
        bool isNumber = false;
        const int code = word.toInt(&isNumber);
        // A numeric word equal to the code satisfies that word without appearing in the text, and
        // code 0 never matches by number. For example, "12345 bahnhof" finds location 12345 when
        // its line contains "bahnhof".
        if (isNumber && code != 0 && code == record.code)
            continue;
        if (!line.contains(word))
            return false;
    }
    return true;
}
