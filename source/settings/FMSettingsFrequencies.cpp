// Frequency plan of the used channels, their distances and the automatic AF
// lists of the RDS sources that share a PI.
#include "settings/FMSettings.h"

#include "settings/ListCodecs.h"
#include "settings/RunTimeKeys.h"

#include <QWriteLocker>

#include <cmath>

namespace {

// Each modulator adds this many channels, so valid channel numbers run from 1 to 24 times
// modulatorCount: two modulators give 1 to 48.
constexpr int kChannelsPerBoard = 24;
// A channel gets this distance when no other used channel is closer, which includes the only used
// channel of a plan.
constexpr double kAloneDistance = 100.0;

QString threeDecimals(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

// An unchanged count does nothing. Otherwise both tables are emptied, so updateAllDistances
// refills them from the channel records and publishes every distance again.
void FMSettings::setModulatorCount(int count)
{
    if (count == modulatorCount)
        return;
    modulatorCount = count;
    frequencyTable.clear();
    distanceTable.clear();
    updateAllDistances();
}

// Adds each used channel in range that the table lacks, with its stored frequency. Entries already
// there keep their value, and distances are recomputed only when something was added.
void FMSettings::updateAllDistances()
{
    if (modulatorCount < 1)
        return;
    bool entered = false;
    for (int c = 1; c <= kChannelsPerBoard * modulatorCount; ++c) {
        const ChannelConfig config = channel(c);
        if (config.used && !frequencyTable.contains(c)) {
            frequencyTable.insert(c, config.freq);
            entered = true;
        }
    }
    if (entered)
        updateDistance();
}

// Numbers outside 1 to 24 times modulatorCount are ignored. A zero mhz skips the write, but the
// used flag still applies.
void FMSettings::setChannelFreq(int number, double mhz, bool used)
{
    if (number < 1 || number > kChannelsPerBoard * modulatorCount)
        return;
    // Only a new frequency is written: the same one in another spelling
    // (95.8 for 95.800), or the default of a channel without the key, would
    // mark a project that was only opened as edited.
    if (mhz != 0 && std::lround(channel(number).freq * 1000) != std::lround(mhz * 1000))
        setValue(QStringLiteral("channel.%1.freq").arg(number), threeDecimals(mhz));
    // Distances are left alone for a used channel whose frequency is unchanged, or for an unused
    // channel that was not in the table.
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

void FMSettings::updateDistance()
{
    // A channel's distance is the gap to its nearest other used frequency: 95.8, 96.0 and 98.5 MHz
    // give 0.2, 0.2 and 2.5. After rounding to whole kHz, only values that differ from
    // distanceTable are published.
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
        publish(RunTimeKeys::distance(it.key()), threeDecimals(nearest));
    }
    // The AF work below reads and writes rdsMap, which recordsLock guards.
    QWriteLocker locker(&recordsLock);
    if (autoAF)
        computeAutoAF();
    else
        followAllLinkedAFs(); // a linked row carries its network's own frequency
}

void FMSettings::publishDistances() const
{
    for (auto it = distanceTable.cbegin(); it != distanceTable.cend(); ++it)
        publish(RunTimeKeys::distance(it.key()), threeDecimals(*it));
}

// A true request switches automatic AF on and recomputes. False recomputes only when automatic AF
// is already on, and it never switches it off.
void FMSettings::updateAutoAF(bool request)
{
    if (request)
        autoAF = true;
    else if (!autoAF)
        return;
    QWriteLocker locker(&recordsLock);
    computeAutoAF();
}

bool FMSettings::addAFEntry(QList<AFEntry>& list, int number, int source) const
{
    AFEntry entry;
    // The frequency is kept in tenths of a MHz, so 95.8 becomes 958, and a channel missing from
    // the table gives 0. The marker is the channel number and sets the later sort order. A
    // duplicate frequency is rejected with false.
    entry.freq = qint32(std::abs(std::lround(frequencyTable.value(number) * 10)));
    entry.marker = quint16(number);
    entry.regional = rdsMap.value(source).afr.contains(entry.freq) ? 1 : 0;
    for (const AFEntry& known : list)
        if (known.freq == entry.freq)
            return false;
    list.append(entry);
    return true;
}

void FMSettings::computeAutoAF()
{
    // Every automatic list is rebuilt from scratch, and only channels in frequencyTable whose
    // idrds names an existing source take part.
    for (RDSSource& source : rdsMap)
        source.af.clear();

    QList<QPair<int, int>> pairs; // channel, RDS source
    for (auto it = frequencyTable.cbegin(); it != frequencyTable.cend(); ++it) {
        const int source = value(QStringLiteral("channel.%1.idrds").arg(it.key())).toInt();
        // A channel that names no existing source adds nothing; naming it
        // must not create the source.
        if (source >= 1 && rdsMap.contains(source))
            pairs.append({it.key(), source});
    }

    // Each channel goes into its own source's list, and channels whose sources share a PI go into
    // each other's lists. For example, channel 1 at 95.8 on source 1 and channel 5 at 98.5 on
    // source 2, both with one PI, give both sources 958 and 985.
    for (const auto& [c, s] : pairs) {
        QList<AFEntry>& own = rdsMap[s].af;
        addAFEntry(own, c, s);
        for (const auto& [c2, s2] : pairs) {
            if (c2 == c || rdsMap.value(s2).pi != rdsMap.value(s).pi)
                continue;
            addAFEntry(rdsMap[s2].af, c, s);
            addAFEntry(rdsMap[s].af, c2, s2);
        }
        QList<AFEntry>& list = rdsMap[s].af;
        std::stable_sort(list.begin(), list.end(),
                         [](const AFEntry& a, const AFEntry& b) { return a.marker < b.marker; });

        // Lists are compared by frequency and order only, so a change of regional marks alone is
        // not republished. The published text is the automatic list followed by the manual afs
        // list.
        const QList<AFEntry>& published = publishedAF[s];
        const bool same =
            published.size() == list.size() &&
            std::equal(list.cbegin(), list.cend(), published.cbegin(),
                       [](const AFEntry& a, const AFEntry& b) { return a.freq == b.freq; });
        if (same)
            continue;
        publishedAF[s] = list;
        publish(QStringLiteral("rds.%1.af").arg(s), pairsToText(list + rdsMap[s].afs));
    }

    // The lists of linked EON rows follow the automatic lists.
    followAllLinkedAFs();
}
