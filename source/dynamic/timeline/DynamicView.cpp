// How the timeline draws its cursor over the roll and answers mouse and keys.
#include "dynamic/timeline/Dynamic.h"

#include "dynamic/DynamicLogging.h"
#include "dynamic/timeline/DynModel.h"
#include "dynamic/timeline/DynRoll.h"

#include "settings/FMSettings.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Tip text for a point that is over neither the axis, an event nor a labelled row.
const char* const kHelp = "hover any event or line for info\n"
                          "click + or - on left side to expand\n"
                          "click an event to select\n"
                          "ctrl + click to select multiple events\n"
                          "key left/right navigates to next event";

// A list pane narrower than this counts as hidden, both in onList and in the showList state that
// onSplit reports.
constexpr int kMinListWidth = 11;
// The timeline's size passed to the splitter when the list is hidden and given 0.
constexpr int kCollapsedTimeline = 66;
// The event list's width before it was hidden, shared by every timeline.
int rememberedListWidth = 240;

// Translucent fill for the event picked with the arrow keys and waiting for space.
const QColor kNavigated(0xE0, 0xE0, 0x00, 0x70);

} // namespace

// The roll is measured with the painter's font metrics before drawing, so the square width and row
// height used below match this font.
void Dynamic::paintEvent(QPaintEvent* paint)
{
    QPainter painter(this);
    const QFont font = rollFont();
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    roll->measure(metrics);
    roll->draw(painter, paint->rect(), font, record);

    const int w = roll->squareWidth();
    const int h = roll->rowHeight();
    const int length = roll->length();
    // The number of times the axis's widest label fits across the widget: a width of 600 and a
    // label 40 wide give 15. The info text is drawn only when at least 3 fit; max(..., 1) guards a
    // zero advance.
    const int labels = width() / std::max(metrics.horizontalAdvance(QString::number(length)), 1);
    if (labels >= 3) {
        painter.setPen(Qt::white);
        painter.drawText(w + 7, h + h - 2, infoText);
    }
    painter.setPen(DynRoll::axisColour(record));
    const int cursorX = xOf(cursor());
    painter.drawLine(cursorX, 0, cursorX, height());
    // The pending index is checked against the model again, as rows may have gone since it was
    // set.
    if (pendingIndex >= 0 && pendingIndex < events->rowCount()) {
        const Event event = events->eventAt(pendingIndex);
        painter.fillRect(
            QRect(QPoint(event.x, event.line * h), QPoint(event.x + w + 3, event.line * h + h - 2)),
            kNavigated);
    }
}

void Dynamic::announceTime(quint32 time)
{
    // announcing is true only while msTime is being emitted, which marks times that come from the
    // timeline itself.
    announcing = true;
    // The signal carries an int, so larger times are clamped: 3000000000 is sent as INT_MAX.
    emit msTime(int(std::min<quint32>(time, INT_MAX)));
    announcing = false;
}

void Dynamic::press(const QPoint& point, bool add)
{
    // Without Ctrl the selection is cleared first, so a click replaces it.
    if (!add)
        events->clearSelection();
    const DynRoll::Hit hit = roll->hitTest(point, true);
    const int line = point.y() / roll->rowHeight();
    if (hit.row >= 0) {
        infoText = hit.command;
        // An event at time 0 does not move the announced time.
        if (hit.time != 0)
            announceTime(hit.time);
    } else {
        const DynRoll::Row row = roll->row(line);
        infoText = row.label;
        // Rows with a nonzero id whose label does not start with '.' count as groups and keep
        // their plain label. Other rows get rowInfo in front, and a click in the square column
        // selects the whole line.
        const bool group = row.id != 0 && !row.label.startsWith(QLatin1Char('.'));
        if (!group) {
            infoText = rowInfo(line) + row.label;
            if (point.x() <= roll->squareWidth() + 4)
                roll->selectLine(line);
        }
    }
    // When neither the event nor the row gave any text, the idle text is shown.
    if (infoText.isEmpty())
        infoText = idleInfo();
    update();
}

void Dynamic::mousePressEvent(QMouseEvent* event)
{
    press(event->position().toPoint(), event->modifiers() & Qt::ControlModifier);
}

// Only the + and - marks open and close rows: a leaf's mark is its number,
// and a press there selects the key's events, which closing would undo.
void Dynamic::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int line = point.y() / roll->rowHeight();
    const DynRoll::Row row = roll->row(line);
    // Toggles a row's expansion, but only for non-leaf rows clicked in the square column. The new
    // set is stored with the repeat flag, the rows are rebuilt, and press runs again so the text
    // and selection match the new layout.
    if (point.x() < roll->squareWidth() + 4 && row.id != 0 && row.state != DynRoll::Leaf) {
        qCDebug(lcDynamic, "dyn: click line %d type %d num %d", line, row.id >> 8, row.id & 0xFF);
        if (!expanded.remove(row.id))
            expanded.insert(row.id);
        if (store)
            store->eventOption(rollKey, expanded, repeat);
        buildRows();
        press(point, event->modifiers() & Qt::ControlModifier);
    }
    update();
}

void Dynamic::mouseMoveEvent(QMouseEvent* event)
{
    // The cursor follows a drag only while a button is held and playback is stopped.
    if (event->buttons() == Qt::NoButton || playing())
        return;
    // Pixel to time in 64 bits to avoid overflow: with x 150, length 60000 and an axis 600 wide,
    // the result is 15000 ms. It is clamped to [0, length] for drags past either end.
    const qint64 x = qint64(event->position().toPoint().x()) - roll->areaLeft();
    const int length = roll->length();
    const qint64 time = x * length / std::max(roll->axisWidth(), 1);
    player->placeCursor(quint32(std::clamp<qint64>(time, 0, length)));
    // Dropping the arrow-key index makes the next arrow start from the cursor again.
    navIndex = -1;
    emit msTime(int(cursor()));
    update();
}

void Dynamic::wheelEvent(QWheelEvent* event)
{
    qCDebug(lcDynamic, "dyn: wheel %d", event->angleDelta().y());
    // Accepting the event keeps Qt from passing the wheel on to the parent widgets.
    event->accept();
}

void Dynamic::navigate(int row)
{
    // An index outside the rows changes nothing.
    if (row < 0 || row >= events->rowCount())
        return;
    navIndex = row;
    pendingIndex = row;
    const Event event = events->eventAt(row);
    infoText = event.command;
    player->placeCursor(event.time);
    announceTime(event.time);
    update();
}

void Dynamic::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // The first arrow press starts from the event nearest the cursor on that side; later
        // presses step from the last index.
        navigate(navIndex < 0 ? events->lastAtOrBefore(cursor()) : navIndex - 1);
        break;
    case Qt::Key_Right:
        navigate(navIndex < 0 ? events->firstAtOrAfter(cursor()) : navIndex + 1);
        break;
    case Qt::Key_Space:
        // Space runs the pending event once and then clears it, whether or not one was set.
        if (pendingIndex >= 0 && pendingIndex < events->rowCount())
            execute(events->eventAt(pendingIndex));
        pendingIndex = -1;
        update();
        break;
    default:
        // Other keys go to the base class without being accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Dynamic::contextMenuEvent(QContextMenuEvent* event)
{
    // No menu is shown while nothing is selected.
    if (events->selection().isEmpty())
        return;
    menu->popup(QCursor::pos());
    event->accept();
}

QString Dynamic::tipAt(const QPoint& point)
{
    const int line = point.y() / roll->rowHeight();
    if (line == 0)
        return QStringLiteral("Timeline (ms)");
    const DynRoll::Hit hit = roll->hitTest(point, false);
    if (hit.row >= 0)
        return hit.command;
    const DynRoll::Row row = roll->row(line);
    if (!row.label.isEmpty())
        return row.state == DynRoll::Leaf ? rowInfo(line) + row.label : row.label;
    return QString::fromLatin1(kHelp);
}

bool Dynamic::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tipAt(help->pos()).trimmed();
        // The pre white-space style keeps the line breaks and spacing of kHelp and of command text
        // inside the rich-text tip.
        QToolTip::showText(help->globalPos(), QStringLiteral("<p style='white-space:pre'>") + text,
                           this);
    }
    // The base class still gets every event, tooltips included.
    return QWidget::event(event);
}

void Dynamic::setSplitter(QSplitter* splitter)
{
    split = splitter;
    connect(splitter, &QSplitter::splitterMoved, this, &Dynamic::onSplit);
}

void Dynamic::onList(bool on)
{
    // The list is taken to be the splitter's second widget.
    if (!split || split->count() < 2)
        return;
    const QList<int> sizes = split->sizes();
    const int total = sizes.at(0) + sizes.at(1);
    // When showing, the list gets its remembered width back and the timeline keeps the rest: a
    // total of 900 and 240 remembered give {660, 240}.
    if (on && sizes.at(1) < kMinListWidth)
        split->setSizes({total - rememberedListWidth, rememberedListWidth});
    if (!on && sizes.at(1) >= kMinListWidth) {
        // The width is remembered before hiding, so that showing the list again restores it.
        rememberedListWidth = sizes.at(1);
        split->setSizes({kCollapsedTimeline, 0});
    }
}

void Dynamic::onSplit()
{
    if (!split || split->count() < 2)
        return;
    // Reports after a user drag whether the list is now wide enough to count as shown.
    emit showList(split->sizes().at(1) >= kMinListWidth);
}
