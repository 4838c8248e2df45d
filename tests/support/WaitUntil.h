#pragma once

// A wait for a condition that returns as soon as it holds. QTRY_* and
// QTest::qWait poll in fixed steps of 50 ms and wait each step out; a test
// that waits for the event loop thousands of times spends minutes in them.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

// Runs the event loop until done() holds, waking on every event rather than
// polling; false when timeoutMs passed first. A timer wakes it now and then
// for conditions that no event of this thread changes.
template <typename Done> bool waitUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
