/*
 * A parentless top-level widget places itself once, centred over its anchor and kept inside the
 * anchor's screen. On every call it then shows itself, comes to the front and is activated. Escape
 * without modifiers closes it.
 */
#include "gui/SearchWindow.h"

#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

SearchWindow::SearchWindow(QWidget* anchor) : QWidget(nullptr), anchor(anchor) {}

void SearchWindow::showOverAnchor()
{
    if (!placed)
        placeOverAnchor();
    show();
    raise();
    activateWindow();
}

void SearchWindow::placeOverAnchor()
{
    if (!anchor)
        return;
    // Set only once an anchor exists, so later shows leave a window the user moved where it is.
    placed = true;
    // The size show() would give it, known before it is placed.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QRect over(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(over.center());
    const QScreen* screen = anchor->screen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        // The upper bound never drops below the screen's edge, so a frame wider than the room
        // starts at its left edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(),
                                  std::max(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), room.top(),
                                 std::max(room.top(), room.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

void SearchWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
