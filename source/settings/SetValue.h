#pragma once

#include <QEvent>
#include <QString>
#include <QVariant>

class Observer;

// The notification of one key change or publication, posted to each
// subscriber and delivered in the subscriber's own thread.
class SetValue : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1234);

    SetValue(QString key, QVariant value);
    ~SetValue() override;

    // Hands the notification to observer. One event may carry several
    // values for the same receiver: each is handed over, in order.
    virtual void deliverTo(Observer& observer);

    QString key;    // stored form, e.g. "channel.1/freq"
    QVariant value; // null for a removed key
    // The store that sent it (Settings::storeSerial()); 0 when no store
    // said. A receiver that moves to another project may still find values
    // of the one it left on their way to it: it tells them by this.
    quint64 store = 0;
};
