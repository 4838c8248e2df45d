#pragma once

#include "dynamic/Event.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class Settings;

// The timeline's roll of timed commands as a group of the project file
// ("events.1"): one row per event, its expanded rows and its repeat flag.
// Holds no state; the rows are the store's keys.
class EventRoll
{
public:
    // markChanged marks the project as edited where rows go straight into
    // the file.
    EventRoll(Settings& store, std::function<void()> markChanged);

    void setRoll(const QString& group, const QList<Event>& events, const QSet<int>& expanded,
                 bool repeat);
    void setEvent(quint32 row, const QString& group, const Event& event);
    void delEvent(quint32 row, const QString& group);
    void eventOption(const QString& group, const QSet<int>& expanded, bool repeat);
    QList<Event> events(const QString& group, QSet<int>& expanded, bool& repeat) const;

private:
    Settings& store;
    const std::function<void()> markChanged;
};
