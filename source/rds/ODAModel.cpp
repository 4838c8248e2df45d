/*
 * Holds the ODA group rows as a twelve-column table: four data words, four check words and four
 * group rates per minute. The display role shows data as four hex digits and check words as three,
 * or "auto" above 1023. The edit role gives plain integers, with -1 for auto, which is the form
 * the spin-box editors use. setData checks data and rate values against the field ranges of the
 * "rds.oda." schema and emits saveODA once a number is stored. Held rows show the file's fields as
 * written. reload, addRow and removeRow change the list and send the matching model signals.
 */
#include "rds/ODAModel.h"

#include "gui/HeldRow.h"
#include "rds/RdsLogging.h"
#include "settings/ParameterSchema.h"

#include <QDebug>

#include <algorithm>
#include <array>

namespace {

constexpr int kBlocks = 4;
constexpr int kDataDigits = 4;
constexpr int kCheckDigits = 3;
constexpr int kHexBase = 16;
// Any stored check value above this reads as auto.
constexpr quint16 kCheckMax = 1023; // a check word has 10 bits

// A new row: an empty PI, group 3A with version and traffic bits set
// (0x601F), and recognisable filler in blocks C and D.
constexpr std::array<quint16, kBlocks> kNewRowData = {0x0000, 0x601F, 0xCAFE, 0x1234};

// For example, upperHex(0x2A, 3) gives "02A".
QString upperHex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, kHexBase, QLatin1Char('0')).toUpper();
}

} // namespace

ODAModel::ODAModel(QObject* parent) : QAbstractTableModel(parent) {}

ODAModel::~ODAModel()
{
    qCDebug(lcRds) << "~RDS ODA model";
}

ODARow ODAModel::newRow()
{
    ODARow row;
    row.data = kNewRowData;
    // Every check word starts as auto; the rates keep ODARow's defaults.
    row.check.fill(kCheckAuto);
    return row;
}

int ODAModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(odaRows.size());
}

int ODAModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ODAModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= odaRows.size() || index.column() >= ColumnCount)
        return {};
    const ODARow& row = odaRows.at(index.row());
    const int column = index.column();
    // The columns are the row's first twelve fields, in the file's order.
    if (row.held() && role == Qt::DisplayRole)
        return HeldRow::field(row.heldText, column);
    if (row.held() && role == Qt::ToolTipRole)
        return HeldRow::toolTip(row.heldText);
    if (row.held() && role == Qt::BackgroundRole)
        return HeldRow::colour();
    // The edit role reaches the stored values for held rows too, so an editor opens on the numbers
    // the row keeps.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const bool edit = role == Qt::EditRole;
    if (column < CheckA) {
        const quint16 word = row.data.at(column);
        // Word 0x601F shows as "601F" and edits as 24607.
        return edit ? QVariant(int(word)) : QVariant(upperHex(word, kDataDigits));
    }
    if (column < RateS0) {
        const quint16 check = row.check.at(column - CheckA);
        if (check > kCheckMax)
            return edit ? QVariant(-1) : QVariant(tr("auto"));
        return edit ? QVariant(int(check)) : QVariant(upperHex(check, kCheckDigits));
    }
    // Rates are returned as stored for both roles.
    return row.rate.at(column - RateS0);
}

QVariant ODAModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    if (section < 0 || section >= ColumnCount)
        return {};
    static const char* const headers[ColumnCount] = {
        QT_TR_NOOP("Data A"),   QT_TR_NOOP("Data B"),   QT_TR_NOOP("Data C"),
        QT_TR_NOOP("Data D"),   QT_TR_NOOP("Check A"),  QT_TR_NOOP("Check B"),
        QT_TR_NOOP("Check C"),  QT_TR_NOOP("Check D"),  QT_TR_NOOP("G0 / min"),
        QT_TR_NOOP("G1 / min"), QT_TR_NOOP("G2 / min"), QT_TR_NOOP("G3 / min")};
    static const char* const tips[ColumnCount] = {QT_TR_NOOP("Block A Daten"),
                                                  QT_TR_NOOP("Block B Daten"),
                                                  QT_TR_NOOP("Block C Daten"),
                                                  QT_TR_NOOP("Block D Daten"),
                                                  QT_TR_NOOP("Checkword A"),
                                                  QT_TR_NOOP("Checkword B"),
                                                  QT_TR_NOOP("Checkword C"),
                                                  QT_TR_NOOP("Checkword D"),
                                                  QT_TR_NOOP("Gruppen pro Minute für Stream 0"),
                                                  QT_TR_NOOP("Gruppen pro Minute für Stream 1"),
                                                  QT_TR_NOOP("Gruppen pro Minute für Stream 2"),
                                                  QT_TR_NOOP("Gruppen pro Minute für Stream 3")};
    // The tables hold untranslated text marked with QT_TR_NOOP; tr translates it when called.
    if (role == Qt::DisplayRole)
        return tr(headers[section]);
    if (role == Qt::ToolTipRole)
        return tr(tips[section]);
    return {};
}

bool ODAModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= odaRows.size() ||
        index.column() >= ColumnCount)
        return false;
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    ODARow& row = odaRows[index.row()];
    const int column = index.column();
    // A number that does not fit its field would be stored as another;
    // one that fits but that the encoder cannot carry (a block B naming a
    // group type no ODA may use) is the store's to refuse, with its reason.
    if (isNumber && (column < CheckA || column >= RateS0)) {
        const KeyInfo rule =
            ParameterSchema::info(QStringLiteral("rds.oda.")).fields.at(size_t(column));
        // A data or rate value outside the schema's min..max is refused before anything is
        // written. Check words skip this test and are clamped below.
        if (number < rule.min || number > rule.max)
            return false;
    }
    if (column < CheckA) {
        row.data[column] = quint16(number);
    } else if (column < RateS0) {
        // Read as unsigned, so the editor's -1 ("auto") lands above the limit.
        const auto check = quint64(number);
        // 1023 is kept as is. The editor's -1 becomes the largest quint64 and is clamped to
        // kCheckAuto.
        row.check[column - CheckA] = quint16(std::min<quint64>(check, kCheckAuto));
    } else {
        row.rate[column - RateS0] = qint32(number);
    }
    emit dataChanged(index, index);
    if (!isNumber)
        return false;
    emit saveODA();
    return true;
}

Qt::ItemFlags ODAModel::flags(const QModelIndex& /*index*/) const
{
    // Every cell is editable, held rows included.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

void ODAModel::reload(const QList<ODARow>& rows)
{
    if (rows.size() != odaRows.size()) {
        // A reset, so no selection or editor outlives its row.
        beginResetModel();
        odaRows = rows;
        endResetModel();
        return;
    }
    // Same rows reloaded after a save: an open editor stays where it is.
    emit layoutAboutToBeChanged();
    odaRows = rows;
    emit layoutChanged();
}

void ODAModel::addRow(const ODARow& row)
{
    const int last = int(odaRows.size());
    beginInsertRows(QModelIndex(), last, last);
    odaRows.append(row);
    endInsertRows();
}

void ODAModel::removeRow(const QList<int>& rows)
{
    // Going from the end removes higher rows first, so the lower numbers still name the intended
    // rows.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= odaRows.size())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        odaRows.removeAt(row);
        endRemoveRows();
    }
}
