#pragma once

#include "settings/LatestValues.h"
#include "settings/ReadWriteLock.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <map>
#include <span>
#include <unordered_map>
#include <vector>

class Settings;

// The subscribers of one store and the posting of its notifications to
// them: SetValue events through LatestValues, never listener code.
class StoreSubscribers
{
public:
    struct Subscription
    {
        QObject* receiver = nullptr;
        QStringList keys;
    };
    // storeSerial: the store's Settings::storeSerial(), carried by every
    // value posted.
    explicit StoreSubscribers(quint64 storeSerial);

    // A changed or removed key: "*", the key, its group and its word hear
    // it; the sender, when given, does not.
    void notifyStoredKey(const QString& storedKey, const QVariant& value,
                         QObject* sender = nullptr) const;
    void publish(const QString& key, const QVariant& value) const;
    void publishPattern(const QString& keyPath, const QVariant& value,
                        const QList<int>& changedInstances, QObject* sender) const;

    bool subscribe(const QString& key, QObject* receiver);
    int subscribe(const QList<Subscription>& subscriptions);
    void takeLatestStateValues(QObject* receiver);
    void skipRunTimeValues(QObject* receiver);
    void setRunTimeInterval(int ms, LatestValues::Clock clock);
    bool unsubscribe(const QString& key, QObject* receiver);
    bool unsubscribeAll(QObject* receiver);
    void unsubscribeAll(const QList<QObject*>& receivers);
    QStringList subscriptions(QObject* receiver) const;
    // Every subscription gone and no receiver watched any longer: the store
    // is going.
    void clear();

private:
    // Settings::TestSeam hands tests the lock.
    friend class Settings;

    // The receivers of one notification, each once, in the order found.
    // The sender, when given, counts as served but is never notified.
    struct ServedSet
    {
        ServedSet() = default;
        explicit ServedSet(QObject* sender) : notified(sender ? 1 : 0)
        {
            if (sender)
                all.append(sender);
        }
        // False when receiver is in already.
        bool add(QObject* receiver);

        QVarLengthArray<QObject*, 16> all;
        qsizetype notified = 0; // those before it were notified (or sent)
    };

    // Adds the subscribers of pattern to served; postToServed() notifies
    // those added since its last call, taking the store's batching lock once.
    void collectSubscribers(const QString& pattern, ServedSet& served) const REQUIRES_SHARED(lock);
    // Those of a changed or removed key: "*", the key, its group, its word.
    void collectStoredKeySubscribers(const QString& storedKey, ServedSet& served) const
        REQUIRES_SHARED(lock);
    void postToServed(ServedSet& served, const QString& key, const QVariant& value) const
        REQUIRES_SHARED(lock);

    static QString subscriptionPattern(const QString& key);
    void forgetReceiver(QObject* receiver);

    // Those of a publication: "*", the key and its wild form, each
    // ancestor and its wild form, the key's first word. Looked up once per
    // key and thread until the subscriptions change: the boards publish
    // thousands of values a second under a few hundred keys.
    struct Publication
    {
        QVarLengthArray<QObject*, 16> receivers; // each once
        LatestValues::KeyKind kind;
    };
    const Publication& publicationOf(const QString& storedKey) const REQUIRES_SHARED(lock);
    void collectPublicationSubscribersUncached(const QString& storedKey, ServedSet& served) const
        REQUIRES_SHARED(lock);
    // Whom a command over several instances notifies, under which key, in
    // order, each receiver once. Looked up once per key, changed instances
    // and thread until the subscriptions change: a remote client sets the
    // same key line after line.
    struct PatternGroup
    {
        QString key;
        QVarLengthArray<QObject*, 8> receivers;
    };
    using PatternPlan = std::vector<PatternGroup>;
    const PatternPlan& patternPlan(const QString& storedKey,
                                   const QList<int>& changedInstances) const REQUIRES_SHARED(lock);
    PatternPlan planPattern(const QString& storedKey, const QList<int>& changedInstances) const
        REQUIRES_SHARED(lock);
    void subscriptionsChanged() REQUIRES(lock);
    bool subscribeLocked(const QString& key, QObject* receiver) REQUIRES(lock);
    int subscribeLocked(const QList<Subscription>& subscriptions) REQUIRES(lock);
    bool unsubscribeAllLocked(std::span<QObject* const> receivers) REQUIRES(lock);
    // Removes the receiver's entries from subscribers; false when it had none.
    bool eraseAllOf(QObject* receiver) REQUIRES(lock);
    void postPublication(const QString& storedKey, const QVariant& value) const
        REQUIRES_SHARED(lock);

    // Guards the subscriber table, its generation and the watched receivers,
    // and is held (for reading) while their notifications are posted, so a
    // receiver that unsubscribed is never posted to again. Written only when
    // the subscriptions change. A publication takes only
    // this one, never the store's lock, which a change of a large project
    // holds while it copies the changed group. Taken alone or under the
    // store's lock, never the other way round; LatestValues' mutex is taken
    // under it.
    mutable ReadWriteLock lock;
    // pattern -> receivers; among equal patterns the newest comes first
    using Subscribers = std::multimap<QString, QObject*>;
    Subscribers subscribers GUARDED_BY(lock);
    // Each receiver's entries in subscribers: a receiver leaves without a
    // walk over a large project's table under the write lock.
    std::unordered_map<QObject*, std::vector<Subscribers::iterator>> byReceiver GUARDED_BY(lock);
    // Unique among all stores: a thread's lookups made for one state of one
    // store's subscriptions serve only that state.
    quint64 subscriptionGeneration GUARDED_BY(lock) = 0;
    std::unordered_map<QObject*, QMetaObject::Connection> watchedReceivers GUARDED_BY(lock);
    mutable LatestValues latestValues;
};
