/*
 * Stores a timeline's events as numbered rows of one store group, with "group/N" holding "time
 * command", beside "group/expand" with the expanded rows in hexadecimal and "group/repeat". Writes
 * go through raw store calls, and only setRoll calls markChanged. events() reads the rows back in
 * row-number order, skips rows whose time does not parse, and sorts the rest by time, keeping
 * equal times in row order.
 */
#include "settings/EventRoll.h"

#include "settings/Settings.h"
#include "settings/SettingsLogging.h"

#include <QDebug>

#include <algorithm>
#include <utility>

namespace {

QString rowText(const Event& event)
{
    // An event with no command is stored as its time alone, such as "120", and is read back with
    // an empty command.
    if (event.command.isEmpty())
        return QString::number(event.time);
    return QString::number(event.time) + QLatin1Char(' ') + event.command;
}

QString rowKey(const QString& group, quint32 row)
{
    return group + QLatin1Char('/') + QString::number(row);
}

} // namespace

EventRoll::EventRoll(Settings& store, std::function<void()> markChanged)
    : store(store), markChanged(std::move(markChanged))
{
}

void EventRoll::setRoll(const QString& group, const QList<Event>& events, const QSet<int>& expanded,
                        bool repeat)
{
    qCInfo(lcSettings, "Evt: set roll %s %d", qPrintable(group), int(events.size()));
    // The group is cleared first so that no row of a longer previous roll remains past the new
    // count.
    store.rawRemove(group);
    for (int i = 0; i < events.size(); ++i)
        store.rawStore(rowKey(group, quint32(i)), rowText(events[i]));
    eventOption(group, expanded, repeat);
    markChanged();
}

void EventRoll::setEvent(quint32 row, const QString& group, const Event& event)
{
    qCInfo(lcSettings, "Evt: set event %u %u %s", row, event.time, qPrintable(event.command));
    store.rawStore(rowKey(group, row), rowText(event));
}

void EventRoll::delEvent(quint32 row, const QString& group)
{
    qCInfo(lcSettings, "Evt: del event in row %u", row);
    store.rawRemove(rowKey(group, row));
}

void EventRoll::eventOption(const QString& group, const QSet<int>& expanded, bool repeat)
{
    QStringList rows;
    // Rows go in hexadecimal with spaces between them: rows 10 and 3 give "a 3" or "3 a", in the
    // set's order.
    for (int row : expanded)
        rows.append(QString::number(row, 16));
    store.rawStore(group + QLatin1String("/expand"), rows.join(QLatin1Char(' ')));
    store.rawStore(group + QLatin1String("/repeat"), repeat);
}

QList<Event> EventRoll::events(const QString& group, QSet<int>& expanded, bool& repeat) const
{
    repeat = store.rawValue(group + QLatin1String("/repeat"), false).toBool();
    expanded.clear();
    const QString expandText = store.rawValue(group + QLatin1String("/expand")).toString();
    for (const QString& part : expandText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint row = part.toUInt(&ok, 16);
        // A part that does not read as hexadecimal counts as row 0 rather than being dropped.
        expanded.insert(ok ? int(row) : 0);
    }

    QList<Event> roll;
    // Rows in numeric key order, so events of equal time keep their order
    // past row 9 too.
    for (int row : store.rawNumberedKeys(group)) {
        const QString text = store.rawValue(rowKey(group, quint32(row))).toString().trimmed();
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        bool ok = false;
        // The time is the decimal text before the first blank: "90 PS Hi" gives time 90 and
        // command "PS Hi", and a row reading "abc" is skipped.
        const quint32 time = (blank < 0 ? text : text.left(blank)).toUInt(&ok, 10);
        if (!ok)
            continue;
        Event event(time, blank < 0 ? QString() : text.mid(blank + 1));
        event.classify();
        roll.append(event);
    }
    std::stable_sort(roll.begin(), roll.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return roll;
}
