#pragma once

// Header only: turns the mouse wheel over a widget as the window system
// does: the event goes to the deepest visible widget under the pointer,
// marked as coming from the window system, so a widget that does not take
// it hands it on to its parents (the toolkit hands on only such events).

#include <QApplication>
#include <QPoint>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

// One notch is 120 eighths of a degree; negative notches turn towards the
// operator. The point is in over's coordinates, its centre by default.
inline void turnWheel(QWidget* over, int notches, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = over->rect().center();
    QWidget* target = over;
    if (QWidget* child = over->childAt(at))
        target = child;
    const QPoint local = target->mapFrom(over, at);
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}
