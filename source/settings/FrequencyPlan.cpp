#include "settings/FrequencyPlan.h"

#include "settings/ChannelConfig.h"
#include "settings/ListCodecs.h"
#include "settings/RunTimeKeys.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kChannelsPerBoard = 24;
constexpr double kAloneDistance = 100.0;

QString threeDecimals(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

FrequencyPlan::FrequencyPlan(Settings& store, ProjectRecords& records)
    : store(store), records(records)
{
}

void FrequencyPlan::setModulatorCount(int count)
{
    if (count == modulatorCount)
        return;
    modulatorCount = count;
    frequencyTable.clear();
    distanceTable.clear();
    updateAllDistances();
}

void FrequencyPlan::updateAllDistances()
{
    if (enterUsedChannels())
        updateDistance();
}

void FrequencyPlan::enterWholePlan()
{
    if (enterUsedChannels())
        publishNearest();
}

bool FrequencyPlan::enterUsedChannels()
{
    if (modulatorCount < 1)
        return false;
    bool entered = false;
    for (int c = 1; c <= kChannelsPerBoard * modulatorCount; ++c) {
        const ChannelConfig config = ChannelConfig::stored(store, c);
        if (config.used && !frequencyTable.contains(c)) {
            frequencyTable.insert(c, config.freq);
            entered = true;
        }
    }
    return entered;
}

void FrequencyPlan::setChannelFreq(int number, double mhz, bool used)
{
    if (number < 1 || number > kChannelsPerBoard * modulatorCount)
        return;
    // Only a new frequency is written: the same one in another spelling
    // (95.8 for 95.800), or the default of a channel without the key, would
    // mark a project that was only opened as edited.
    if (mhz != 0 &&
        std::lround(ChannelConfig::stored(store, number).freq * 1000) != std::lround(mhz * 1000))
        store.setValue(QStringLiteral("channel.%1.freq").arg(number), threeDecimals(mhz));
    if (used) {
        const auto it = frequencyTable.constFind(number);
        if (it != frequencyTable.cend() && *it == mhz)
            return;
        frequencyTable.insert(number, mhz);
    } else {
        if (!frequencyTable.remove(number))
            return;
    }
    updateDistance();
}

void FrequencyPlan::updateDistance()
{
    publishNearest();
    // A linked row carries its network's own frequency: its list follows
    // the plan, automatic lists or not.
    refreshAFLists();
}

void FrequencyPlan::publishNearest()
{
    for (auto it = frequencyTable.cbegin(); it != frequencyTable.cend(); ++it) {
        double nearest = kAloneDistance;
        for (auto other = frequencyTable.cbegin(); other != frequencyTable.cend(); ++other)
            if (other.key() != it.key())
                nearest = std::min(nearest, std::fabs(*other - *it));
        nearest = std::round(nearest * 1000) * 0.001;
        const auto known = distanceTable.constFind(it.key());
        if (known != distanceTable.cend() && *known == nearest)
            continue;
        distanceTable.insert(it.key(), nearest);
        store.publish(RunTimeKeys::distance(it.key()), threeDecimals(nearest));
    }
}

void FrequencyPlan::publishDistances() const
{
    for (auto it = distanceTable.cbegin(); it != distanceTable.cend(); ++it)
        store.publish(RunTimeKeys::distance(it.key()), threeDecimals(*it));
}

void FrequencyPlan::updateAutoAF(bool request)
{
    if (request)
        autoAF = true;
    else if (!autoAF)
        return;
    refreshAFLists();
}

// The board threads read the records while they play (a programme takes its
// RDS source when it changes or a project comes), and must not wait for the
// lists of a large project to be worked out and published: they are worked
// out on a copy, put in place under the write lock, and published after it.
// Only this thread changes the AF lists; a change of another field meanwhile
// stays.
void FrequencyPlan::refreshAFLists()
{
    Publications changed;
    ProjectRecords::AFLists lists;
    ProjectRecords::RowAFs rows;
    {
        const QMap<int, RDSSource> sources = records.rdsSources();
        if (autoAF)
            computeAutoAF(sources, lists, changed);
        // The lists of linked EON rows follow the automatic lists.
        rows = records.linkedAFChanges(sources, autoAF ? &lists : nullptr);
    }
    // The copy is let go of first, so the records change in place.
    records.takeAFLists(autoAF ? &lists : nullptr, rows);
    for (const auto& [key, text] : std::as_const(changed))
        store.publish(key, text);
    for (const ProjectRecords::RowAF& row : std::as_const(rows.rows))
        store.publish(row.key(), rows.lists.value(row.channel).text);
}

bool FrequencyPlan::addAFEntry(const QMap<int, RDSSource>& sources, QList<AFEntry>& list,
                               int number, int source) const
{
    AFEntry entry;
    entry.freq = qint32(std::abs(std::lround(frequencyTable.value(number) * 10)));
    entry.marker = quint16(number);
    const auto sent = sources.constFind(source);
    entry.regional = sent != sources.cend() && sent->afr.contains(entry.freq) ? 1 : 0;
    for (const AFEntry& known : list)
        if (known.freq == entry.freq)
            return false;
    list.append(entry);
    return true;
}

void FrequencyPlan::computeAutoAF(const QMap<int, RDSSource>& sources,
                                  ProjectRecords::AFLists& lists, Publications& changed)
{
    lists.clear();
    QList<QPair<int, int>> pairs; // channel, RDS source
    for (auto it = frequencyTable.cbegin(); it != frequencyTable.cend(); ++it) {
        const int source = store.value(QStringLiteral("channel.%1.idrds").arg(it.key())).toInt();
        // A channel that names no existing source adds nothing; naming it
        // must not create the source.
        if (source >= 1 && sources.contains(source))
            pairs.append({it.key(), source});
    }

    // Each pair names an existing source.
    const auto piOf = [&sources](int source) { return sources.constFind(source)->pi; };
    for (const auto& [c, s] : pairs) {
        QList<AFEntry>& own = lists[s];
        addAFEntry(sources, own, c, s);
        for (const auto& [c2, s2] : pairs) {
            if (c2 == c || piOf(s2) != piOf(s))
                continue;
            addAFEntry(sources, lists[s2], c, s);
            addAFEntry(sources, lists[s], c2, s2);
        }
        QList<AFEntry>& list = lists[s];
        std::stable_sort(list.begin(), list.end(),
                         [](const AFEntry& a, const AFEntry& b) { return a.marker < b.marker; });

        const QList<AFEntry>& published = publishedAF[s];
        const bool same =
            published.size() == list.size() &&
            std::equal(list.cbegin(), list.cend(), published.cbegin(),
                       [](const AFEntry& a, const AFEntry& b) { return a.freq == b.freq; });
        if (same)
            continue;
        publishedAF[s] = list;
        QList<AFEntry> offered = list + sources.constFind(s)->afs;
        offered.removeIf([](const AFEntry& entry) { return entry.held(); });
        changed.append({QStringLiteral("rds.%1.af").arg(s), pairsToText(offered)});
    }
}
