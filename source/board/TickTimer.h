#pragma once

#include <QObject>

class QSocketNotifier;

// A periodic timer on a fixed schedule, for the fill tick. QTimer rounds each
// wait up to whole milliseconds and starts again from the moment of waking
// when it is late, so a 1 ms QTimer runs about 900 times a second; this one
// keeps the kernel's schedule (a timerfd), so it fires every interval, and a
// wake that comes late covers the missed expirations with one timeout. It
// lives in the thread that created it and fires through that thread's event
// loop, like a QTimer.
class TickTimer : public QObject
{
    Q_OBJECT
public:
    explicit TickTimer(int intervalMs, QObject* parent = nullptr);
    ~TickTimer() override;

    void start();
    void stop();
    bool isActive() const { return active; }

signals:
    void timeout();

private:
    void expired();
    bool arm(long intervalNs);

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    long intervalNs = 0;
    bool active = false;
};
