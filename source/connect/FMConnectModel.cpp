/*
 * Presents one screen position's table of boards for the connection dialog. The model reads and
 * edits a board list held elsewhere through a pointer, and checks a second, found list to see
 * which boards answered. data answers each role with display text, a tooltip, a colour or the bold
 * font of the chosen row. setData sends column edits to setAddress or setPort, which refuse bad
 * input and emit rowChanged only when a value really changes. The chosen row lives only in this
 * model, and setSelectedRow and refreshRow tell views what to repaint after the shared list
 * changes.
 */
#include "connect/FMConnectModel.h"

#include "connect/ConnectLogging.h"
#include "gui/StatusColours.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QPalette>
#include <QHostAddress>

#include <algorithm>

namespace {

// Cells and headers share this alignment, so column text lines up under its heading.
constexpr Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignVCenter;
// The top of the 16-bit port range; setPort refuses anything above it, so the later quint16 cast
// cannot wrap.
constexpr uint kHighestPort = 65535;

} // namespace

FMConnectModel::FMConnectModel(QObject* parent, QList<BoardIP>* boardList,
                               QList<BoardIP>* foundList, int position)
    : QAbstractTableModel(parent), boards(boardList), found(foundList)
{
    // The label names the screen position in the selection tip, indexed 0 to 3 as top left, top
    // right, bottom left, bottom right; a position outside that range leaves the label empty, so
    // the tip ends after "für ".
    const QString labels[] = {tr("links oben"), tr("rechts oben"), tr("links unten"),
                              tr("rechts unten")};
    if (position >= 0 && position < int(std::size(labels)))
        label = labels[position];
}

FMConnectModel::~FMConnectModel()
{
    qCDebug(lcConnect, "~Con model");
}

int FMConnectModel::rowCount(const QModelIndex& parent) const
{
    // Rows mirror the shared list directly; a table model has no children, so any valid parent
    // gives zero.
    return parent.isValid() ? 0 : int(boards->size());
}

int FMConnectModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// The board chosen for this position stands out of the list at a glance,
// in the colours a selection has and in bold, not by a tint beside the
// list's own alternating rows.
QFont FMConnectModel::chosenFont()
{
    // Only the weight is set: the view's own font gives the rest.
    QFont font;
    font.setBold(true);
    return font;
}

QString FMConnectModel::boxText(const BoardIP& board)
{
    // Box number 0 stands for unknown; any other number is padded to at least three digits, so box
    // 7 gives "#007" and box 1234 gives "#1234".
    if (board.boxNumber() == 0)
        return QStringLiteral("#???");
    return QStringLiteral("#%1").arg(board.boxNumber(), 3, 10, QLatin1Char('0'));
}

QVariant FMConnectModel::data(const QModelIndex& index, int role) const
{
    // The shared list can shrink before the view asks again, so a row past its end yields an empty
    // value instead of an out-of-range at().
    if (!index.isValid() || index.row() >= boards->size())
        return {};
    const BoardIP& board = boards->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return display(board, index.column());
    case Qt::ToolTipRole:
        // Only the address column explains a red cell; the other columns of the same row get no
        // tip.
        if (index.column() == 1 && duplicateAddress(board))
            return tr("Doppelte IP-Adresse! Bitte die Modulatoren\nauf unterschiedliche "
                      "Adressen konfigurieren!");
        return {};
    case Qt::TextAlignmentRole:
        return int(kCellAlignment);
    case Qt::BackgroundRole:
        return background(board, index.row(), index.column());
    case Qt::ForegroundRole:
        // Column 0 of the chosen row is painted in selection colours (see background), so its text
        // takes the matching highlighted-text colour to stay readable.
        if (index.column() == 0 && index.row() == selected)
            return QApplication::palette().color(QPalette::HighlightedText);
        return {};
    case Qt::FontRole:
        // The whole chosen row is bold, not only the #Box cell.
        return index.row() == selected ? chosenFont() : QVariant();
    case kSelectionTipRole:
        // Only column 0 of the chosen row answers, so the tip belongs to the "#Box" cell that was
        // double-clicked.
        if (index.column() == 0 && index.row() == selected)
            return tr("%1 ausgewählt für ").arg(boxText(board)) + label;
        return {};
    default:
        return {};
    }
}

QVariant FMConnectModel::display(const BoardIP& board, int column) const
{
    switch (column) {
    case 0:
        return boxText(board);
    case 1:
        return QHostAddress(board.ipv4).toString();
    case 2:
        return board.port;
    default:
        return {};
    }
}

QVariant FMConnectModel::background(const BoardIP& board, int row, int column) const
{
    // Checks run in order of priority: the chosen cell's highlight beats the duplicate warning,
    // which beats the green of an answering board, so a duplicate board that answers is red only
    // in column 1 and green elsewhere.
    if (column == 0 && row == selected)
        return QApplication::palette().color(QPalette::Highlight);
    if (column == 1 && duplicateAddress(board))
        return statusRed;
    if (answered(board))
        return statusGreen;
    return {};
}

bool FMConnectModel::duplicateAddress(const BoardIP& board) const
{
    // A board matches itself, so two or more matches mean at least one other row shares its
    // address, and every row involved turns red.
    return std::count_if(boards->cbegin(), boards->cend(),
                         [&](const BoardIP& other) { return other.ipv4 == board.ipv4; }) >= 2;
}

bool FMConnectModel::answered(const BoardIP& board) const
{
    // Matching is by box number, not by address, so a board whose address was edited still shows
    // green when its box answered; an unknown box (0) never counts as answered.
    const int box = board.boxNumber();
    return box != 0 && std::any_of(found->cbegin(), found->cend(), [box](const BoardIP& other) {
               return other.boxNumber() == box;
           });
}

bool FMConnectModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    qCDebug(lcConnect) << "Con: setData" << index.row() << index.column() << value << role;
    // Only edit-role writes to columns 1 and 2 are taken; anything else returns false, which the
    // view treats as a refused edit.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= boards->size())
        return false;
    switch (index.column()) {
    case 1:
        return setAddress(index.row(), value);
    case 2:
        return setPort(index.row(), value);
    default:
        return false;
    }
}

// Only the dotted form of four numbers: the short forms the resolver also
// takes ("10.0.0" is 10.0.0.0) are more often a typing slip than meant. An
// address that reaches no single board (everybody, a multicast group) would
// have the program ask all of them for their state on every tick.
bool FMConnectModel::setAddress(int row, const QVariant& value)
{
    const QString text = value.toString().trimmed();
    bool valid = false;
    // valid is set only for text that QHostAddress parsed as an IPv4 address; IPv6 text or garbage
    // fails here.
    const quint32 ipv4 = QHostAddress(text).toIPv4Address(&valid);
    if (!valid || text.count(QLatin1Char('.')) != 3 || !BoardIP::namesOneBoard(ipv4))
        return false;
    BoardIP& board = (*boards)[row];
    // Writing the same address again succeeds without a signal, so confirming an unchanged cell is
    // not a change.
    if (board.ipv4 != ipv4) {
        board.ipv4 = ipv4;
        emit rowChanged(row);
    }
    return true;
}

// A port the board cannot listen on is refused: cutting 70000 to its low
// bits or reading "x" as 0 would connect to a port nobody asked for.
bool FMConnectModel::setPort(int row, const QVariant& value)
{
    bool valid = false;
    // toUInt fails on empty or non-digit text, so "x" leaves valid false; "70000" parses but fails
    // the range check below.
    const uint port = value.toString().trimmed().toUInt(&valid);
    // Port 0 is refused as well, so the accepted range is 1 to 65535.
    if (!valid || port == 0 || port > kHighestPort)
        return false;
    BoardIP& board = (*boards)[row];
    if (board.port != port) {
        // The cast loses nothing here because the check above capped port at 65535.
        board.port = quint16(port);
        emit rowChanged(row);
    }
    return true;
}

QVariant FMConnectModel::headerData(int section, Qt::Orientation, int role) const
{
    // Alignment is answered for both orientations, but titles only for the display role.
    if (role == Qt::TextAlignmentRole)
        return int(kCellAlignment);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("#Box");
    case 1:
        return tr("IP-Adresse");
    case 2:
        return QStringLiteral("Port");
    default:
        return {};
    }
}

Qt::ItemFlags FMConnectModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Only address and port can be edited in place; the box number cannot be typed into the table.
    if (index.column() == 1 || index.column() == 2)
        return base | Qt::ItemIsEditable;
    return base;
}

void FMConnectModel::setSelectedRow(int row)
{
    // Both the old and the new row are repainted so the previous highlight and bold disappear; a
    // -1 or out-of-range row is stored but skipped when signalling.
    const int old = selected;
    selected = row;
    for (int changed : {old, row}) {
        if (changed >= 0 && changed < boards->size())
            emit dataChanged(index(changed, 0), index(changed, 0));
    }
}

void FMConnectModel::refreshRow(int row)
{
    // A whole-table refresh goes through a layout change so the view asks the shared list for its
    // row count again, which dataChanged alone does not make it do.
    if (row < 0) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
        return;
    }
    // Repaints every column of one row, e.g. row 2 covers cells (2,0) to (2,2).
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}
