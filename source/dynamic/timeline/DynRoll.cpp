// How the timeline sorts its events into rows and draws them.
#include "dynamic/timeline/DynRoll.h"

#include "dynamic/DynamicLogging.h"
#include "dynamic/Event.h"
#include "dynamic/timeline/DynModel.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// Shown by rowInfo for a line that holds no row, such as a header line or a line below the last
// row.
const char* const kNoRowInfo = "click any line or square for info";

constexpr int kHeaderLines = 2;
// If a measure from the font comes out under this many pixels, measure replaces it with
// kFallbackSize.
constexpr int kMinFontSize = 5;
constexpr int kFallbackSize = 4;
constexpr int kLabelGap = 6; // between the longest row label and time 0

const QColor kStripeOdd(0x10, 0x10, 0x10);
const QColor kAxisPlaying(0x34, 0x76, 0xDD);
const QColor kAxisRecording(0xC9, 0x11, 0x11);
const QColor kSquareFill(31, 31, 31);

// Outline and mark colour of a type's squares, in both the row column and the roll; any type not
// listed here is drawn light grey.
QColor typeColour(int type)
{
    switch (type) {
    case Event::Channel:
        return QColor(0x00, 0xCC, 0x00);
    case Event::Audio:
        return QColor(0x40, 0x80, 0xFF);
    case Event::Playlist:
        return QColor(0x40, 0xB0, 0xFF);
    case Event::Rds:
        return QColor(0xCC, 0x00, 0xDD);
    case Event::Tmc:
        return QColor(0xCC, 0x00, 0x00);
    default:
        return QColor(Qt::lightGray);
    }
}

// Packs the type above bit 8 and the low byte of the instance number below it. For example, type 4
// with number 1 gives 0x401. Numbers above 255 share an id with their low byte, so 257 and 1 share
// one.
int rowId(const Event& event)
{
    return (event.type << 8) | (event.number & 0xFF);
}

// Reverses rowId for display: id 0x401 gives "rds.1", the type name from the list index plus the
// number. Number 0 shows the type name alone, and a type past the list shows "?".
QString rowName(int id)
{
    static const QStringList kNames{QStringLiteral("?"),     QStringLiteral("channel"),
                                    QStringLiteral("audio"), QStringLiteral("playlist"),
                                    QStringLiteral("rds"),   QStringLiteral("tmc")};
    const int type = id >> 8;
    const int number = id & 0xFF;
    QString name = type < kNames.size() ? kNames.at(type) : kNames.first();
    if (number != 0)
        name += QLatin1Char('.') + QString::number(number);
    return name;
}

// "4.01 ps" for rds.1.ps: type, instance and the key's leaf name.
QString sortLabel(const Event& event)
{
    // The number is zero-padded to two digits so instances sort numerically as strings ("4.02"
    // before "4.10"). The blank after it is where buildRows splits the key back off with section('
    // ', 1).
    return QStringLiteral("%1.%2 ").arg(event.type).arg(event.number, 2, 10, QLatin1Char('0')) +
           event.rest.section(QLatin1Char(' '), 0, 0).toLower();
}

// Gives "*" for instance 0, "++" for three digits or more, and otherwise the number itself.
QString numberMark(int number)
{
    if (number == 0)
        return QStringLiteral("*");
    if (number >= 100)
        return QStringLiteral("++");
    return QString::number(number);
}

} // namespace

// Pixels from time 0 to the roll's end: the widget width less the label area on the left and a
// square's width plus 5 on the right, so a square at the roll's end still fits.
int DynRoll::axisWidth() const
{
    return canvas->width() - areaLeft() - w - 5;
}

// Time 0 lies right of the row labels: an event there would hide its own
// row's label, and the label the event.
int DynRoll::areaLeft() const
{
    return w + 5 + labelColumn;
}

void DynRoll::measure(const QFontMetrics& metrics)
{
    // The square is as wide as two digits, the longest mark numberMark returns; the row height is
    // the font's line height.
    w = metrics.horizontalAdvance(QStringLiteral("88"));
    h = metrics.height();
    if (w < kMinFontSize)
        w = kFallbackSize;
    if (h < kMinFontSize)
        h = kFallbackSize;
    int widest = 0;
    for (const Row& row : std::as_const(rows))
        widest = std::max(widest, metrics.horizontalAdvance(row.label));
    // With no labels at all there is no label column, and time 0 starts right after the square
    // column.
    labelColumn = widest > 0 ? widest + kLabelGap : 0;
}

// Maps time linearly onto the axis, computed in 64 bits because axis width times a large quint32
// time would overflow int. For example, with an 800 px axis and a 4000 ms roll, time 1000 lands at
// areaLeft() + 200. A length of 0 is taken as 1 so it never divides by zero.
int DynRoll::xOf(quint32 time) const
{
    return areaLeft() + int(qint64(axisWidth()) * time / std::max(rollLength, 1));
}

QString DynRoll::rowInfo(int line) const
{
    if (!rows.contains(line))
        return QString::fromLatin1(kNoRowInfo);
    return rowName(rows.value(line).id);
}

// Advances line before inserting, so line always names the row just added. Leaf rows keep the
// given label; group rows show their id's name and are Open when the id is in expanded.
void DynRoll::addRow(int& line, int id, bool leaf, const QString& label, const QSet<int>& expanded)
{
    ++line;
    Row row;
    row.id = id;
    row.label = leaf ? label : rowName(id);
    row.state = leaf ? Leaf : (expanded.contains(id) ? Open : Closed);
    rows.insert(line, row);
}

void DynRoll::buildRows(const QSet<int>& expanded)
{
    // Sorting by "type.number key" puts each key under its instance and each
    // instance under its type, in a stable order.
    QMap<QString, int> labels;
    const QList<Event>& roll = events->roll();
    for (const Event& event : roll) {
        labels.insert(sortLabel(event), rowId(event));
        // Here the length only grows, clamped to INT_MAX: an event past the set length stretches
        // the roll, but buildRows never shortens it.
        rollLength = std::max(rollLength, int(std::min<quint32>(event.time, INT_MAX)));
    }
    rows.clear();
    QSet<int> added;
    QMap<QString, int> lineOf;
    // Starts one line above the first row line because addRow increments before inserting.
    int line = kHeaderLines - 1;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const int id = it.value();
        // The id with its instance byte cleared, which is the type's group row.
        const int typeId = id & 0xFF00;
        if (!added.contains(typeId)) {
            added.insert(typeId);
            addRow(line, typeId, false, QString(), expanded);
        }
        const bool typeOpen = expanded.contains(typeId);
        // An instance row is added only while its type is open, and only once per instance.
        if (typeOpen && !added.contains(id)) {
            added.insert(id);
            addRow(line, id, false, QString(), expanded);
        }
        // A key gets its own leaf row only when both its type and its instance are open; its label
        // is "." plus the key part of the sort label.
        if (typeOpen && expanded.contains(id))
            addRow(line, id, true, QLatin1Char('.') + it.key().section(QLatin1Char(' '), 1),
                   expanded);
        // Records the last row added for this label. In a closed group that is the group row
        // itself, so all that group's events are drawn on it.
        lineOf.insert(it.key(), line);
        qCDebug(lcDynamic, "dyn: %s %d %d to line %d", qPrintable(it.key()), id >> 8, id & 0xFF,
                line);
    }
    for (int row = 0; row < roll.size(); ++row) {
        // Every event finds its line, because lineOf was built from the labels of this same roll.
        events->setLine(row, lineOf.value(sortLabel(roll.at(row))));
    }
    // The count includes the header lines.
    lines = line + 1;
}

// Aims for about labels/3 ticks, rounded down to a multiple of 200 ms below kFineAxisMs and of
// 1000 ms above. For example, 60000 ms with 30 labels gives 60000/10 = 6000. For 5000 ms it gives
// 500, rounded down to 400. A step that rounds down to 0 becomes the base.
int DynRoll::tickStep(int rollLength, int labels)
{
    const int base = rollLength < kFineAxisMs ? 200 : 1000;
    const int groups = std::max(labels / 3, 1);
    const int step = rollLength / groups / base * base;
    return step > 0 ? step : base;
}

QColor DynRoll::axisColour(bool recording)
{
    return recording ? kAxisRecording : kAxisPlaying;
}

DynRoll::DynRoll(DynModel* model, const QWidget* widget) : events(model), canvas(widget) {}

QString DynRoll::squareMark(int number)
{
    return numberMark(number);
}

void DynRoll::draw(QPainter& painter, const QRect& area, const QFont& font, bool recording)
{
    const qreal ratio = canvas->devicePixelRatioF();
    // The image is repainted only when it was invalidated or the widget's size in device pixels
    // changed; otherwise a paint is just a copy of the cached image.
    if (imageStale || image.size() != canvas->size() * ratio) {
        image = QPixmap(canvas->size() * ratio);
        image.setDevicePixelRatio(ratio);
        paint(image, font, recording);
        imageStale = false;
    }
    // The image is in device pixels while area is in widget coordinates, so the source rectangle
    // is scaled by the ratio.
    painter.drawPixmap(area, image,
                       QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void DynRoll::paint(QPaintDevice& target, const QFont& font, bool recording)
{
    QPainter painter(&target);
    painter.setFont(font);
    // A new image holds whatever its memory held before, earlier rolls too:
    // the margins and the rows' edges are painted black, not left to it.
    painter.fillRect(canvas->rect(), Qt::black);
    paintStripes(painter);
    const QColor axis = axisColour(recording);
    // Counts how many copies of the length's text fit across the width; with fewer than three, no
    // axis is drawn.
    const int labels =
        canvas->width() /
        std::max(painter.fontMetrics().horizontalAdvance(QString::number(rollLength)), 1);
    if (labels >= 3)
        paintAxis(painter, axis, labels);
    paintRows(painter);
    paintEvents(painter);
}

// Even lines stay as black as the ground, odd ones are a shade lighter.
void DynRoll::paintStripes(QPainter& painter)
{
    const int left = w + 5;
    const int right = canvas->width() - w - 6;
    for (int line = 1; line < lines; line += 2)
        painter.fillRect(QRect(QPoint(left, line * h), QPoint(right, line * h + h - 1)),
                         kStripeOdd);
}

QFont DynRoll::font()
{
    return QFont(QStringLiteral("Consolas"), 9);
}

void DynRoll::paintAxis(QPainter& painter, const QColor& pen, int labels)
{
    painter.setPen(pen);
    // Marks the roll's end with a line, its length written just left of it.
    const int end = xOf(quint32(rollLength));
    const QString lengthText = QString::number(rollLength);
    const int textWidth = painter.fontMetrics().horizontalAdvance(lengthText);
    painter.drawText(end - textWidth - 2, h - 2, lengthText);
    painter.drawLine(end, 0, end, h - 1);
    const qint64 step = tickStep(rollLength, labels);
    // Counted in 64 bits: on a roll that ends near the largest time the last
    // step would wrap round. More ticks than pixels show nothing more.
    const qsizetype maxTicks = std::max(axisWidth(), 1);
    QList<qint64> ticks;
    for (qint64 time = 0; time < rollLength && ticks.size() < maxTicks; time += step)
        ticks.append(time);
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const int x = xOf(quint32(ticks.at(i)));
        painter.drawLine(x, 0, x, h - 1);
        // The last tick gets no label because it lies nearest the end, where the length text is
        // drawn.
        if (i + 1 < ticks.size())
            painter.drawText(x + 2, h - 2, QString::number(ticks.at(i)));
    }
}

void DynRoll::paintMark(QPainter& painter, const QRect& box, const QColor& colour,
                        const QString& mark)
{
    painter.setPen(colour);
    painter.setBrush(kSquareFill);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, mark);
}

void DynRoll::paintRows(QPainter& painter)
{
    // Each label sits right of its mark. The mark is "?" for rows of type Other, "+" for a closed
    // group, "-" for an open one, and the instance number or "*" for a leaf.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const int line = it.key();
        const Row& row = it.value();
        painter.setPen(Qt::darkGray);
        painter.drawText(w + 7, line * h + h - 2, row.label);
        QString mark;
        if ((row.id >> 8) == Event::Other)
            mark = QStringLiteral("?");
        else if (row.state == Closed)
            mark = QStringLiteral("+");
        else if (row.state == Open)
            mark = QStringLiteral("-");
        else
            mark = (row.id & 0xFF) ? QString::number(row.id & 0xFF) : QStringLiteral("*");
        paintMark(painter, QRect(QPoint(0, line * h), QPoint(w + 3, line * h + h - 2)),
                  typeColour(row.id >> 8), mark);
    }
}

QRect DynRoll::cursorStrip(quint32 time) const
{
    // Three pixels around the cursor's x over the full height; Dynamic repaints this strip at the
    // old and new positions on each tick.
    return QRect(xOf(time) - 1, 0, 3, canvas->height());
}

void DynRoll::paintEvents(QPainter& painter)
{
    const QList<Event>& roll = events->roll();
    for (int row = 0; row < roll.size(); ++row) {
        const Event event = roll.at(row);
        const int x = xOf(event.time);
        const QRect square(QPoint(x, event.line * h), QPoint(x + w + 3, event.line * h + h - 2));
        painter.setPen(typeColour(event.type));
        painter.setBrush(kSquareFill);
        painter.drawRect(square);
        // One-digit marks are shifted 4 px so they sit centred in the two-digit square.
        const int indent = event.number >= 0 && event.number < 10 ? 4 : 0;
        painter.drawText(x + 1 + indent, event.line * h + h - 3, numberMark(event.number));
        // Stores the square's x and mid-line y in the model. hitTest and the selection outline
        // read them back, so they hold only after a paint.
        events->setPos(row, x, h / 2 + event.line * h);
    }
    QPen outline(Qt::yellow, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // Selection outlines are drawn after all squares so that no square covers them.
    for (int row : events->selection()) {
        const Event event = events->eventAt(row);
        if (row >= roll.size())
            continue;
        painter.drawRect(QRect(QPoint(event.x - 1, event.line * h - 1),
                               QPoint(event.x + w + 4, event.line * h + h - 1)));
    }
}

// A click in the mark column hits nothing. Otherwise the square on the clicked line whose centre
// is nearest wins, measured as twice the distance and within w + 4, with ties going to the earlier
// row. For example, with w = 8 and a centre at x + 6, a click at x + 9 gives 6, which is at most
// 12, so it hits.
DynRoll::Hit DynRoll::hitTest(const QPoint& point, bool select)
{
    Hit hit;
    if (point.x() <= w + 4)
        return hit;
    const int line = point.y() / h;
    int best = w + 4;
    const QList<Event>& roll = events->roll();
    for (int row = 0; row < roll.size(); ++row) {
        const Event& event = roll.at(row);
        if (event.line != line)
            continue;
        const int distance = 2 * std::abs(point.x() - (event.x + w / 2 + 2));
        if (distance > best || (hit.row >= 0 && distance == best))
            continue;
        best = distance;
        hit.row = row;
    }
    if (hit.row < 0)
        return hit;
    const Event event = events->eventAt(hit.row);
    hit.command = event.command;
    hit.time = event.time;
    // Toggles the model's selection, which both views follow.
    if (select)
        events->toggle(hit.row);
    return hit;
}

// Selects every event drawn on the line, so on a closed group row that means all events of the
// group.
void DynRoll::selectLine(int line)
{
    const QList<Event>& roll = events->roll();
    for (int row = 0; row < roll.size(); ++row) {
        if (roll.at(row).line == line)
            events->select(row);
    }
}
