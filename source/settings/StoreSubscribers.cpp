/*
 * Keeps a store's subscriptions as (pattern, receiver) pairs in a table sorted by pattern, with
 * byReceiver holding each receiver's iterators into it and one destroyed connection per receiver,
 * all under a reader-writer lock. Publishing takes the read lock, works out the receivers for a
 * key from the patterns that match it and hands them to latestValues.post(). Those receiver lists
 * are cached per thread and keyed by a generation number, so each change to the table calls
 * subscriptionsChanged() to make the caches start afresh. Repeated receivers are dropped before
 * posting, keeping the order in which patterns were looked up.
 */
#include "settings/StoreSubscribers.h"

#include "settings/ReadLocker.h"
#include "settings/StoreKey.h"
#include "settings/WriteLocker.h"

#include <QHash>

#include <algorithm>

namespace {

// What a thread worked out from one state of a store's subscriptions, by
// key: kept until the subscriptions change (the generation tells), and
// bounded, so that a thread meeting unusual keys does not hoard them.
template <typename Value, typename Key = QString> class SubscriptionLookups
{
public:
    // Clears the cache when the subscriptions changed since it was filled, or when it holds
    // kMaxKeys keys, then makes any missing value. The reference returned stays valid only until
    // the next get() on this cache, which may insert or clear.
    template <typename Make>
    const Value& get(quint64 subscriptions, const Key& key, const Make& make)
    {
        if (generation != subscriptions || values.size() >= kMaxKeys) {
            values.clear();
            generation = subscriptions;
        }
        auto found = values.constFind(key);
        if (found == values.cend())
            found = values.insert(key, make());
        return *found;
    }

private:
    static constexpr qsizetype kMaxKeys = 8192;
    // Starts at 0, a number no store has (the constructor gives each store 1 or more), so the
    // first get() starts afresh.
    quint64 generation = 0;
    QHash<Key, Value> values;
};

// A key set with the instances it changed: "channel.1-3/gain" with 1, 2, 3.
struct PatternChange
{
    QString storedKey;
    QList<int> instances;

    bool operator==(const PatternChange& other) const = default;
};

// Hashes the key and the instance list together, so the same key with other changed instances is
// planned apart.
size_t qHash(const PatternChange& change, size_t seed = 0)
{
    return qHashMulti(seed, change.storedKey, change.instances);
}

} // namespace

// Gives the store a generation from a counter all stores share: a thread's caches serve every
// store, and a number no other store has makes a cache filled for another store start afresh.
StoreSubscribers::StoreSubscribers(quint64 storeSerial) : latestValues(storeSerial)
{
    subscriptionsChanged();
}

void StoreSubscribers::publish(const QString& key, const QVariant& value) const
{
    ReadLocker locker(&lock);
    // A store nobody listens to yet (a project being opened works out its
    // lists, one for every source) looks no key up.
    if (subscribers.empty())
        return;
    postPublication(StoreKey::normalize(key), value);
}

void StoreSubscribers::postPublication(const QString& storedKey, const QVariant& value) const
{
    const Publication& to = publicationOf(storedKey);
    // A key nobody matches costs only the cached lookup.
    if (to.receivers.isEmpty())
        return;
    latestValues.post(
        std::span<QObject* const>(to.receivers.constData(), size_t(to.receivers.size())), storedKey,
        value, to.kind);
}

const StoreSubscribers::Publication& StoreSubscribers::publicationOf(const QString& storedKey) const
{
    // thread_local because readers run together under the shared read lock, so each thread fills a
    // cache of its own instead of writing to a shared one.
    thread_local SubscriptionLookups<Publication> publications;
    // The lookup runs inside get(), still under the caller's hold of the
    // subscribers' lock, which the analysis cannot see into a lambda.
    return publications.get(subscriptionGeneration, storedKey,
                            [this, &storedKey]() NO_THREAD_SAFETY_ANALYSIS {
                                ServedSet fresh;
                                collectPublicationSubscribersUncached(storedKey, fresh);
                                return Publication{fresh.all, LatestValues::kindOf(storedKey)};
                            });
}

void StoreSubscribers::collectPublicationSubscribersUncached(const QString& n,
                                                             ServedSet& served) const
{
    collectSubscribers(QStringLiteral("*"), served);
    const QString wild = StoreKey::wildFormOf(n);
    if (!wild.isEmpty())
        collectSubscribers(wild, served);
    collectSubscribers(n, served);

    for (qsizetype cut = n.lastIndexOf(QLatin1Char('/')); cut > 0;
         cut = n.lastIndexOf(QLatin1Char('/'), cut - 1)) {
        const QString ancestor = n.left(cut);
        const QString ancestorWild = StoreKey::wildFormOf(ancestor);
        if (!ancestorWild.isEmpty())
            collectSubscribers(ancestorWild, served);
        collectSubscribers(ancestor, served);
    }
    if (n.contains(QLatin1Char('.')))
        collectSubscribers(StoreKey::firstWordOf(n), served);
}

void StoreSubscribers::subscriptionsChanged()
{
    // One counter for all stores, so no two stores share a generation; callers here hold the write
    // lock or are constructing the object.
    static std::atomic<quint64> lastGeneration{0};
    subscriptionGeneration = ++lastGeneration;
}

void StoreSubscribers::publishPattern(const QString& keyPath, const QVariant& value,
                                      const QList<int>& changedInstances, QObject* sender) const
{
    ReadLocker locker(&lock);
    ServedSet served(sender);
    const QString n = StoreKey::normalize(keyPath);
    // The plan lists groups of receivers, each with the key that group is told. served carries
    // over between groups, so a receiver matched by an earlier group is posted to once, under that
    // group's key.
    for (const PatternGroup& group : patternPlan(n, changedInstances)) {
        for (QObject* receiver : group.receivers)
            served.add(receiver);
        postToServed(served, group.key, value);
    }
}

const StoreSubscribers::PatternPlan&
StoreSubscribers::patternPlan(const QString& storedKey, const QList<int>& changedInstances) const
{
    // Keyed by the key and its changed instances together, since the plan depends on both.
    thread_local SubscriptionLookups<PatternPlan, PatternChange> plans;
    return plans.get(
        subscriptionGeneration, PatternChange{storedKey, changedInstances},
        // Under the caller's hold, as in publicationOf().
        [&]() NO_THREAD_SAFETY_ANALYSIS { return planPattern(storedKey, changedInstances); });
}

StoreSubscribers::PatternPlan
StoreSubscribers::planPattern(const QString& storedKey, const QList<int>& changedInstances) const
{
    PatternPlan plan;
    ServedSet seen;
    // add opens a new group when the key differs from the last group's, and appends only receivers
    // not already in any group of this plan.
    const auto add = [&plan, &seen](const QString& key, auto first, auto last) {
        if (plan.empty() || plan.back().key != key)
            plan.push_back({key, {}});
        for (auto it = first; it != last; ++it) {
            if (seen.add(it->second))
                plan.back().receivers.append(it->second);
        }
    };
    auto [everyKey, everyKeyEnd] = subscribers.equal_range(QStringLiteral("*"));
    // Subscribers of every key come first and are told the key as written, ranges included.
    add(storedKey, everyKey, everyKeyEnd);
    QString prefix;
    QString rest;
    // Example: "channel.1-3/gain" gives the prefix "channel." and the rest "/gain", so the family
    // is "channel". A key with no '.' has an empty family and gets only the "*" group.
    StoreKey::parse(storedKey, prefix, rest);
    const QString family = prefix.endsWith(QLatin1Char('.')) ? prefix.chopped(1) : prefix;
    if (family.isEmpty())
        return plan;
    // The table is sorted by pattern, so the family's own subscribers and,
    // per changed instance, "family.N" and "family.N/..." are looked up
    // directly instead of walking the family. Instances taken in the order
    // of their decimal text keep the table's order ("channel.1",
    // "channel.1/freq", "channel.10", "channel.2").
    auto [first, last] = subscribers.equal_range(family);
    // Subscribers of the whole family join the first group, since add merges entries with the same
    // key.
    add(storedKey, first, last);
    QStringList instances;
    // Example: instances 2, 10, 1, 2 become "1", "10", "2" after sorting as text and dropping the
    // repeat.
    for (int number : changedInstances)
        instances.append(QString::number(number));
    instances.sort();
    instances.removeDuplicates();
    for (const QString& number : std::as_const(instances)) {
        const QString instance = family + QLatin1Char('.') + number;
        // Each instance is told its own key: for "channel.1-3/gain" and instance 2, that is
        // "channel.2/gain".
        const QString key = instance + rest;
        auto [own, ownEnd] = subscribers.equal_range(instance);
        add(key, own, ownEnd);
        const QString below = instance + QLatin1Char('/');
        // Patterns that begin with "family.N/" lie together in the sorted table, from lower_bound
        // up to the first one without the prefix; they share the instance's group.
        const auto begin = subscribers.lower_bound(below);
        auto end = begin;
        while (end != subscribers.end() && end->first.startsWith(below))
            ++end;
        add(key, begin, end);
    }
    return plan;
}

QString StoreSubscribers::subscriptionPattern(const QString& key)
{
    QString n = StoreKey::normalize(key);
    while (n.endsWith(QLatin1String("/*")))
        n.chop(2);
    return n;
}

bool StoreSubscribers::subscribe(const QString& key, QObject* receiver)
{
    // A null receiver or an empty key adds nothing.
    if (!receiver || key.isEmpty())
        return false;
    WriteLocker locker(&lock);
    return subscribeLocked(key, receiver);
}

int StoreSubscribers::subscribe(const QList<Subscription>& subscriptions)
{
    WriteLocker locker(&lock);
    return subscribeLocked(subscriptions);
}

int StoreSubscribers::subscribeLocked(const QList<Subscription>& subscriptions)
{
    // Counts the pairs newly added; null receivers and empty keys are skipped, and a pattern a
    // receiver already has adds nothing.
    int added = 0;
    for (const Subscription& subscription : subscriptions) {
        if (!subscription.receiver)
            continue;
        for (const QString& key : subscription.keys)
            added += !key.isEmpty() && subscribeLocked(key, subscription.receiver);
    }
    return added;
}

bool StoreSubscribers::subscribeLocked(const QString& key, QObject* receiver)
{
    const QString n = subscriptionPattern(key);
    auto [first, last] = subscribers.equal_range(n);
    // A receiver already under the same pattern is not added twice, and the call returns false.
    if (std::any_of(first, last,
                    [receiver](const auto& entry) { return entry.second == receiver; }))
        return false;
    // byReceiver keeps the new entry's iterator, which stays valid while other entries come and
    // go, so unsubscribing a receiver erases its entries without searching the table.
    byReceiver[receiver].push_back(subscribers.emplace_hint(first, n, receiver));
    subscriptionsChanged();
    // One destroyed connection per receiver, however many patterns it has. The direct connection
    // runs forgetReceiver in the thread destroying the receiver, and forgetReceiver takes the
    // write lock itself.
    if (!watchedReceivers.contains(receiver)) {
        // A receiver that is destroyed without unsubscribing must never be
        // posted to again.
        watchedReceivers.emplace(receiver, QObject::connect(
                                               receiver, &QObject::destroyed, receiver,
                                               [this, receiver] { forgetReceiver(receiver); },
                                               Qt::DirectConnection));
    }
    return true;
}

void StoreSubscribers::takeLatestStateValues(QObject* receiver)
{
    if (receiver)
        latestValues.add(receiver);
}

void StoreSubscribers::skipRunTimeValues(QObject* receiver)
{
    if (receiver)
        latestValues.skip(receiver);
}

void StoreSubscribers::setRunTimeInterval(int ms, LatestValues::Clock clock)
{
    latestValues.setInterval(ms, std::move(clock));
}

bool StoreSubscribers::unsubscribe(const QString& key, QObject* receiver)
{
    WriteLocker locker(&lock);
    const QString n = subscriptionPattern(key);
    bool removed = false;
    auto [it, last] = subscribers.equal_range(n);
    while (it != last) {
        if (it->second != receiver) {
            ++it;
            continue;
        }
        // The entry's iterator leaves byReceiver before the table erases it, while it can still be
        // compared; a receiver with no entries left loses its byReceiver slot.
        std::vector<Subscribers::iterator>& own = byReceiver[receiver];
        std::erase(own, it);
        if (own.empty())
            byReceiver.erase(receiver);
        it = subscribers.erase(it);
        removed = true;
    }
    // The generation moves only when something was removed, so the caches survive a call that
    // changed nothing.
    if (removed)
        subscriptionsChanged();
    return removed;
}

bool StoreSubscribers::unsubscribeAll(QObject* receiver)
{
    WriteLocker locker(&lock);
    return unsubscribeAllLocked({&receiver, 1});
}

void StoreSubscribers::unsubscribeAll(const QList<QObject*>& receivers)
{
    WriteLocker locker(&lock);
    unsubscribeAllLocked({receivers.constData(), size_t(receivers.size())});
}

bool StoreSubscribers::unsubscribeAllLocked(std::span<QObject* const> receivers)
{
    bool removed = false;
    for (QObject* receiver : receivers)
        removed = eraseAllOf(receiver) || removed;
    if (removed)
        subscriptionsChanged();
    // Each receiver listed loses its destroyed connection and its latest-value state, even one
    // that had no subscriptions.
    for (QObject* receiver : receivers) {
        const auto watched = watchedReceivers.find(receiver);
        if (watched != watchedReceivers.end()) {
            QObject::disconnect(watched->second);
            watchedReceivers.erase(watched);
        }
        latestValues.forget(receiver);
    }
    return removed;
}

bool StoreSubscribers::eraseAllOf(QObject* receiver)
{
    const auto own = byReceiver.find(receiver);
    if (own == byReceiver.end())
        return false;
    // Erasing by stored iterators leaves the other receivers' iterators valid.
    for (const Subscribers::iterator& entry : own->second)
        subscribers.erase(entry);
    byReceiver.erase(own);
    return true;
}

void StoreSubscribers::forgetReceiver(QObject* receiver)
{
    WriteLocker locker(&lock);
    eraseAllOf(receiver);
    // Moves the generation whether or not anything was erased, so every cached receiver list is
    // dropped.
    subscriptionsChanged();
    watchedReceivers.erase(receiver);
    latestValues.forget(receiver);
}

QStringList StoreSubscribers::subscriptions(QObject* receiver) const
{
    ReadLocker locker(&lock);
    QStringList patterns;
    // Patterns come out in the table's sorted order.
    for (const auto& [pattern, subscriber] : subscribers)
        if (subscriber == receiver)
            patterns.append(pattern);
    return patterns;
}

void StoreSubscribers::clear()
{
    WriteLocker locker(&lock);
    // The connections go first, so a receiver destroyed later does not call back into this object.
    for (const auto& [receiver, connection] : watchedReceivers)
        QObject::disconnect(connection);
    watchedReceivers.clear();
    subscribers.clear();
    byReceiver.clear();
}

void StoreSubscribers::notifyStoredKey(const QString& storedKey, const QVariant& value,
                                       QObject* sender) const
{
    ReadLocker locker(&lock);
    ServedSet served(sender);
    // Looks up fewer patterns than a publication does: "*", the key, its group and its first word.
    // Example: "channel.1/freq" reaches "*", "channel.1/freq", "channel.1" and "channel".
    collectStoredKeySubscribers(storedKey, served);
    postToServed(served, storedKey, value);
}

bool StoreSubscribers::ServedSet::add(QObject* receiver)
{
    // A linear search keeps receivers in the order they were first added; it returns false for one
    // already present.
    if (std::find(all.cbegin(), all.cend(), receiver) != all.cend())
        return false;
    all.append(receiver);
    return true;
}

void StoreSubscribers::collectSubscribers(const QString& pattern, ServedSet& served) const
{
    auto [first, last] = subscribers.equal_range(pattern);
    for (auto it = first; it != last; ++it)
        served.add(it->second);
}

void StoreSubscribers::collectStoredKeySubscribers(const QString& storedKey,
                                                   ServedSet& served) const
{
    collectSubscribers(QStringLiteral("*"), served);
    collectSubscribers(storedKey, served);
    collectSubscribers(StoreKey::groupOf(storedKey), served);
    collectSubscribers(StoreKey::firstWordOf(storedKey), served);
}

void StoreSubscribers::postToServed(ServedSet& served, const QString& key,
                                    const QVariant& value) const
{
    // Only receivers added since the last post are sent. notified then moves to the end, so the
    // next call sends only newcomers.
    const qsizetype count = served.all.size() - served.notified;
    if (count <= 0)
        return;
    latestValues.post({served.all.constData() + served.notified, size_t(count)}, key, value);
    served.notified = served.all.size();
}
