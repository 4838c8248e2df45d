#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <type_traits>

// Records the emissions of a signal as QSignalSpy does, for a sender that
// emits in another thread (a board thread). QSignalSpy connects directly, so
// the emitting thread would append to the list while the test reads it; here
// each emission is queued to the thread that made the spy and recorded there,
// when the test lets events run (QTRY_..., qWaitFor).
class ThreadSpy : public QList<QList<QVariant>>
{
public:
    template<typename Sender, typename... Args>
    ThreadSpy(const Sender* sender, void (Sender::*signal)(Args...))
    {
        QObject::connect(
            sender, signal, &receiver,
            [this](Args... args) {
                append(QList<QVariant>{QVariant::fromValue(std::decay_t<Args>(args))...});
            },
            Qt::QueuedConnection);
    }

private:
    QObject receiver;
};
