#pragma once

// Waits until the widgets' layout has settled. A new text or size asks for a
// new layout, which Qt makes in later rounds of the event loop, one level of
// the widget tree at a time; a check of sizes made before then sees a layout
// half done.

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class SettledLayout : public QObject
{
public:
    // Runs the event loop until a whole round of it lays out, resizes and
    // moves no widget; false when timeoutMs passed first.
    static bool wait(int timeoutMs)
    {
        SettledLayout watch;
        QCoreApplication::instance()->installEventFilter(&watch);
        return waitUntil(
            [&watch] {
                watch.changes = 0;
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                return watch.changes == 0;
            },
            timeoutMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::Move:
            if (watched->isWidgetType())
                ++changes;
            break;
        default:
            break;
        }
        return false;
    }

private:
    int changes = 0;
};
