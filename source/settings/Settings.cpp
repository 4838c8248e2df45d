#include "settings/Settings.h"

#include "settings/IniWrite.h"
#include "settings/MutexLocker.h"
#include "settings/ReadLocker.h"
#include "settings/SettingsLogging.h"
#include "settings/ThreadName.h"
#include "settings/WriteLocker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// What a thread worked out from one state of a store's subscriptions, by
// key: kept until the subscriptions change (the generation tells), and
// bounded, so that a thread meeting unusual keys does not hoard them.
template <typename Value, typename Key = QString> class SubscriptionLookups
{
public:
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

size_t qHash(const PatternChange& change, size_t seed = 0)
{
    return qHashMulti(seed, change.storedKey, change.instances);
}

quint64 nextStoreSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

bool readNothing(QIODevice&, QSettings::SettingsMap&)
{
    return true;
}

// Fails, so that nothing is written even by mistake.
bool writeNothing(QIODevice&, const QSettings::SettingsMap&)
{
    return false;
}

// The format of the QSettings part, which holds nothing: see the
// constructor.
QSettings::Format holdingNothing()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("fm"), readNothing, writeNothing);
    return format;
}

} // namespace

// QSettings objects of one file in a process share what they read of it for
// as long as any of them lives: a QSettings part that named the project would
// keep a second parsed copy of it beside the store's own values. It names no
// file; the file is read by a QSettings object of its own that is gone once
// the values are taken.
Settings::Settings(const QString& fileName, QObject* parent)
    : QSettings(QString(), holdingNothing(), parent),
      projectFile(QFileInfo(fileName).absoluteFilePath()), serial(nextStoreSerial()),
      latestValues(serial)
{
    data = readFile();
    index.reset(data.childGroups(QString()));
    syncedStamp = stampOfFile();
    subscriptionsChanged();
    writer.setMaxThreadCount(1);
    writer.setObjectName(QStringLiteral("store writer"));
}

Settings::~Settings()
{
    finishWrites();
    writePending();
    WriteLocker locker(&lock);
    WriteLocker subscriptions(&subscriberLock);
    for (const auto& connection : std::as_const(watchedReceivers))
        QObject::disconnect(connection);
    watchedReceivers.clear();
    subscribers.clear();
}

bool Settings::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QSettings::event(event);
    if (!writeScheduled.exchange(true))
        scheduleWrite(writeError().isEmpty() ? kWriteDelayMs : kRetryDelayMs);
    return true;
}

void Settings::noteChange(const QString& key, bool removed)
{
    ++changeCount;
    if (!changesOverflowed) {
        changesSinceWrite.emplace_back(key, removed);
        if (changesSinceWrite.size() > kMaxChangesKept) {
            changesSinceWrite.clear();
            changesOverflowed = true;
        }
    }
    // One request until the write starts, whichever thread made the change.
    if (!writeScheduled.exchange(true))
        scheduleWrite(lastWriteError.isEmpty() ? kWriteDelayMs : kRetryDelayMs);
}

// From any thread; the writer thread waits out the delay itself.
void Settings::scheduleWrite(int delayMs)
{
    const int delay =
        int(std::min<qint64>(std::max<qint64>(delayMs, lastWriteMs.load()), kRetryDelayMs));
    writer.start([this, delay] {
        // This Qt names pooled threads "Thread (pooled)" whatever the pool's
        // name, and a pool may end an idle thread and start another.
        nameThisThread("store writer");
        waitUntilDue(delay);
        writeFile();
    });
}

void Settings::waitUntilDue(int delayMs)
{
    MutexLocker locker(&dueMutex);
    const QDeadlineTimer due(delayMs);
    while (!hurry && !due.hasExpired())
        dueChanged.wait(dueMutex.native(), due);
}

// The writes scheduled go at once and are waited for.
void Settings::finishWrites()
{
    {
        MutexLocker locker(&dueMutex);
        hurry = true;
        dueChanged.wakeAll();
    }
    writer.waitForDone();
    MutexLocker locker(&dueMutex);
    hurry = false;
}

// Runs in the writer thread. Changes made while it writes schedule the
// next write; a failed one is tried again from here, so a window thread
// that answers nothing does not stop the retries either. What it did is
// told in the store's thread.
void Settings::writeFile()
{
    writeScheduled.store(false);
    const Write result = writePending();
    if (result == Write::NothingPending)
        return;
    bool hurried = false;
    {
        MutexLocker locker(&dueMutex);
        hurried = hurry;
    }
    // Whoever hurries the writes writes what is left itself.
    if (result == Write::Failed && !hurried && !writeScheduled.exchange(true))
        scheduleWrite(kRetryDelayMs);
    QMetaObject::invokeMethod(
        this, [this, result] { reportWrite(result); }, Qt::QueuedConnection);
}

void Settings::sync()
{
    reportWrite(writePending());
}

void Settings::setRunTimeInterval(int ms, LatestValues::Clock clock)
{
    latestValues.setInterval(ms, std::move(clock));
}

void Settings::TestSeam::setAfterWrite(Settings& store, IniWrite::AfterWrite hook)
{
    // The store's writer thread may be writing meanwhile.
    MutexLocker locker(&store.fileLock);
    store.afterWrite = std::move(hook);
}

QString Settings::writeError() const
{
    ReadLocker locker(&lock);
    return lastWriteError;
}

void Settings::reportWrite(Write result)
{
    if (result == Write::NothingPending)
        return;
    if (result == Write::Failed && !writeScheduled.exchange(true)) {
        // Until the file holds every change, with no further change needed
        // to ask for it.
        scheduleWrite(kRetryDelayMs);
    }
    writeChecked(result == Write::Complete);
}

Settings::Write Settings::writePending()
{
    MutexLocker file(&fileLock);
    if (handedOver)
        return Write::NothingPending;
    takeInOutsideChanges();
    StoreData::Groups shared;
    quint64 copied = 0;
    bool failedBefore = false;
    {
        ReadLocker locker(&lock);
        if (changeCount == writtenCount)
            return Write::NothingPending;
        shared = data.groups();
        copied = changeCount;
        failedBefore = !lastWriteError.isEmpty();
    }
    QElapsedTimer took;
    took.start();
    StoreData::Groups values = referencesTo(shared);
    shared = {};
    const QString error = IniWrite::write(fileName(), values, afterWrite);
    values = {};
    lastWriteMs.store(took.elapsed());
    syncedStamp = stampOfFile();
    {
        WriteLocker locker(&lock);
        lastWriteError = error;
        if (error.isEmpty()) {
            writtenCount = copied;
            if (writtenCount == changeCount) {
                changesSinceWrite.clear();
                changesOverflowed = false;
            }
        }
    }
    if (error.isEmpty())
        return Write::Complete;
    if (!failedBefore)
        qCWarning(lcSettings, "write of %s failed: %s; the previous file is kept",
                  qPrintable(fileName()), qPrintable(error));
    return Write::Failed;
}

// A map of groups of its own, made outside the store's lock, holding a
// reference per group: the copy is made, not the project. While the writer
// shared the live map of groups, the first change until the write ended
// would copy the whole map (an entry per source) under the store's write
// lock, and the board threads would wait for it.
StoreData::Groups Settings::referencesTo(const StoreData::Groups& groups)
{
    StoreData::Groups copy;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        copy.insert(copy.cend(), it.key(), it.value());
    return copy;
}

// Another program changed the file since this store last
// wrote or read it: its keys are read (outside the store's lock) and the
// changes made here since the last complete write are laid over them.
void Settings::takeInOutsideChanges()
{
    const FileStamp stamp = stampOfFile();
    if (stamp == syncedStamp)
        return;
    syncedStamp = stamp;
    StoreData fromFile = readFile();
    WriteLocker locker(&lock);
    if (changesOverflowed) {
        qCWarning(lcSettings,
                  "%s changed outside while too many changes were unwritten; kept as here",
                  qPrintable(fileName()));
        return;
    }
    for (const auto& [key, removed] : changesSinceWrite) {
        if (removed)
            fromFile.removeTree(key);
        else if (data.contains(key))
            fromFile.set(key, data.value(key));
    }
    data = std::move(fromFile);
    index.reset(data.childGroups(QString()));
}

StoreData Settings::readFile() const
{
    StoreData values;
    QSet<QString> texts;
    QSettings file(projectFile, QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        values.set(key, file.value(key), texts);
    return values;
}

Settings::FileStamp Settings::stampOfFile() const
{
    const QFileInfo file(fileName());
    if (!file.exists())
        return {};
    return {file.size(), file.lastModified()};
}

bool Settings::writeNow()
{
    quint64 asked = 0;
    {
        ReadLocker locker(&lock);
        asked = changeCount;
    }
    reportWrite(writePending());
    ReadLocker locker(&lock);
    return lastWriteError.isEmpty() && writtenCount >= asked;
}

bool Settings::stopWriting()
{
    finishWrites();
    const bool complete = writeNow();
    MutexLocker file(&fileLock);
    handedOver = true;
    return complete;
}

void Settings::keepWriting()
{
    {
        MutexLocker file(&fileLock);
        handedOver = false;
    }
    sync();
}

// Whether normalizeKey() would hand the key back as it is: the keys the
// boards publish thousands of times a second come in their stored form
// and need no copy. Lower case, the first separator a '.', the others '/';
// a single separator after a number would become a '/', so a key with one
// separator counts only when it starts with a letter.
bool Settings::isStoredForm(QStringView key)
{
    qsizetype separators = 0;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'A' && u <= u'Z'))
            return false;
        if (u != u'.' && u != u'/')
            continue;
        if ((separators == 0) != (u == u'.'))
            return false;
        ++separators;
    }
    return separators != 1 || (key.front() >= u'a' && key.front() <= u'z');
}

QString Settings::normalizeKey(QString key)
{
    if (isStoredForm(key))
        return key;
    key.replace(QLatin1Char('.'), QLatin1Char('/'));
    const qsizetype first = key.indexOf(QLatin1Char('/'));
    if (first >= 0) {
        key[first] = QLatin1Char('.');
        if (key.indexOf(QLatin1Char('/'), first + 1) < 0) {
            bool isNumber = false;
            const int number = key.left(first).toInt(&isNumber, 10);
            if (isNumber && number != 0)
                key[first] = QLatin1Char('/');
        }
    }
    return key.toLower();
}

QString Settings::shownKey(QString storedKey)
{
    return storedKey.replace(QLatin1Char('/'), QLatin1Char('.'));
}

QVariant Settings::value(const QString& key, const QVariant& defaultValue) const
{
    ReadLocker locker(&lock);
    return data.value(normalizeKey(key), defaultValue);
}

bool Settings::contains(const QString& key) const
{
    ReadLocker locker(&lock);
    return data.contains(normalizeKey(key));
}

bool Settings::sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (a == b)
        return true;
    const auto isList = [](const QVariant& v) {
        return v.metaType().id() == QMetaType::QStringList ||
               v.metaType().id() == QMetaType::QVariantList;
    };
    if (isList(a) || isList(b))
        return a.toStringList() == b.toStringList();
    if (a.canConvert<QString>() && b.canConvert<QString>())
        return a.toString() == b.toString();
    return false;
}

bool Settings::setValue(const QString& key, const QVariant& value, bool notify, QObject* sender)
{
    WriteLocker locker(&lock);
    const QString n = normalizeKey(key);
    if (!n.contains(QLatin1Char('/')))
        return false;
    if (sameValue(data.value(n), value))
        return false;
    storeLocked(n, value);
    noteChange(n, false);
    dirty.store(true, std::memory_order_release);
    if (!notify)
        return true;

    // Notified under the store's lock: two changes of a key are heard in
    // the order they were made.
    ReadLocker subscriptions(&subscriberLock);
    ServedSet served(sender);
    collectStoredKeySubscribers(n, served);
    postToServed(served, n, value);
    return true;
}

void Settings::remove(const QString& key, bool notify)
{
    WriteLocker locker(&lock);
    const QString n = normalizeKey(key);
    removeLocked(n);
    noteChange(n, true);
    if (!notify)
        return;
    ReadLocker subscriptions(&subscriberLock);
    ServedSet served;
    collectStoredKeySubscribers(n, served);
    postToServed(served, n, QVariant());
}

void Settings::publish(const QString& key, const QVariant& value) const
{
    ReadLocker locker(&subscriberLock);
    postPublication(normalizeKey(key), value, true);
}

bool Settings::postPublication(const QString& storedKey, const QVariant& value, bool mayWait) const
{
    const Publication& to = publicationOf(storedKey);
    if (to.receivers.isEmpty())
        return true;
    const std::span<QObject* const> receivers(to.receivers.constData(),
                                              size_t(to.receivers.size()));
    if (!mayWait)
        return latestValues.tryPost(receivers, storedKey, value, to.kind);
    latestValues.post(receivers, storedKey, value, to.kind);
    return true;
}

// A queue in a vector that keeps its storage: a board thread's publication
// passes through it on every play position, status reply and RDS group, and
// a std::deque takes a block from the allocator and gives it back every few
// values. The values before head were sent; once all are, the vector is
// emptied, its capacity kept.
struct Settings::WaitingPublications
{
    quint64 store = 0; // the serial of the store they wait for
    std::vector<std::pair<QString, QVariant>> values;
    size_t head = 0;

    bool empty() const { return head == values.size(); }
    size_t size() const { return values.size() - head; }
    void clear()
    {
        values.clear();
        head = 0;
    }
    void popFront()
    {
        values[head] = {};
        if (++head == values.size())
            clear();
    }
    void pushBack(QString storedKey, const QVariant& value)
    {
        // Under a lasting backlog the sent values are let go of once they
        // are as many as those that wait, so the vector stays at most twice
        // as long as the queue.
        if (head > 0 && head >= size()) {
            values.erase(values.begin(), values.begin() + qsizetype(head));
            head = 0;
        }
        values.emplace_back(std::move(storedKey), value);
    }
};

Settings::WaitingPublications& Settings::waitingInThisThread()
{
    thread_local WaitingPublications waiting;
    return waiting;
}

void Settings::publishWithoutWaiting(const QString& key, const QVariant& value) const
{
    // The store's own thread (the window's) has no tick to send a kept
    // value on later, and nothing of it must wait for a tick.
    if (QThread::currentThread() == thread()) {
        publish(key, value);
        return;
    }
    WaitingPublications& waiting = waitingInThisThread();
    if (waiting.store != serial) {
        waiting.clear();
        waiting.store = serial;
    }
    if (waiting.size() >= kMaxWaitingPublications)
        waiting.popFront();
    waiting.pushBack(normalizeKey(key), value);
    sendWaiting(waiting);
}

void Settings::sendWaitingPublications() const
{
    WaitingPublications& waiting = waitingInThisThread();
    if (waiting.store == serial && !waiting.empty())
        sendWaiting(waiting);
}

void Settings::sendWaiting(WaitingPublications& waiting) const
{
    if (!subscriberLock.tryLockForRead())
        return;
    while (!waiting.empty()) {
        const auto& [storedKey, value] = waiting.values[waiting.head];
        if (!postPublication(storedKey, value, false))
            break;
        waiting.popFront();
    }
    subscriberLock.unlock();
}

const Settings::Publication& Settings::publicationOf(const QString& storedKey) const
{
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

void Settings::collectPublicationSubscribersUncached(const QString& n, ServedSet& served) const
{
    collectSubscribers(QStringLiteral("*"), served);
    const QString wild = wildFormOf(n);
    if (!wild.isEmpty())
        collectSubscribers(wild, served);
    collectSubscribers(n, served);

    for (qsizetype cut = n.lastIndexOf(QLatin1Char('/')); cut > 0;
         cut = n.lastIndexOf(QLatin1Char('/'), cut - 1)) {
        const QString ancestor = n.left(cut);
        const QString ancestorWild = wildFormOf(ancestor);
        if (!ancestorWild.isEmpty())
            collectSubscribers(ancestorWild, served);
        collectSubscribers(ancestor, served);
    }
    if (n.contains(QLatin1Char('.')))
        collectSubscribers(firstWordOf(n), served);
}

void Settings::subscriptionsChanged()
{
    static std::atomic<quint64> lastGeneration{0};
    subscriptionGeneration = ++lastGeneration;
}

QList<int> Settings::parseKey(const QString& storedKey, QString& prefix, QString& rest)
{
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'));
    prefix = dot < 0 ? QString() : storedKey.left(dot + 1).toLower();
    rest = (slash < 0 || slash < dot + 2) ? QString() : storedKey.mid(slash).toLower();

    QList<int> instances;
    if (dot < 0)
        return instances;
    const QString instanceText =
        slash < 0 || slash < dot ? storedKey.mid(dot + 1) : storedKey.mid(dot + 1, slash - dot - 1);
    const auto readNumber = [](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        return ok ? value : 0;
    };
    for (const QString& item : instanceText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.contains(QLatin1Char('-'))) {
            instances.append(readNumber(item));
            continue;
        }
        const QStringList bounds = item.split(QLatin1Char('-'));
        const int a = readNumber(bounds.value(0));
        const int b = readNumber(bounds.value(1));
        if (a > b || a > kMaxInstance)
            continue;
        // Clamped before walking, so a huge range costs no more than 1-96.
        for (int v = std::max(a, 1); v <= std::min(b, kMaxInstance); ++v)
            instances.append(v);
    }
    return instances;
}

void Settings::publishPattern(const QString& keyPath, const QVariant& value,
                              const QList<int>& changedInstances, QObject* sender) const
{
    ReadLocker locker(&subscriberLock);
    ServedSet served(sender);
    const QString n = normalizeKey(keyPath);
    for (const PatternGroup& group : patternPlan(n, changedInstances)) {
        for (QObject* receiver : group.receivers)
            served.add(receiver);
        postToServed(served, group.key, value);
    }
}

const Settings::PatternPlan& Settings::patternPlan(const QString& storedKey,
                                                   const QList<int>& changedInstances) const
{
    thread_local SubscriptionLookups<PatternPlan, PatternChange> plans;
    return plans.get(
        subscriptionGeneration, PatternChange{storedKey, changedInstances},
        // Under the caller's hold, as in publicationOf().
        [&]() NO_THREAD_SAFETY_ANALYSIS { return planPattern(storedKey, changedInstances); });
}

Settings::PatternPlan Settings::planPattern(const QString& storedKey,
                                            const QList<int>& changedInstances) const
{
    PatternPlan plan;
    ServedSet seen;
    const auto add = [&plan, &seen](const QString& key, auto first, auto last) {
        if (plan.empty() || plan.back().key != key)
            plan.push_back({key, {}});
        for (auto it = first; it != last; ++it) {
            if (seen.add(it->second))
                plan.back().receivers.append(it->second);
        }
    };
    auto [everyKey, everyKeyEnd] = subscribers.equal_range(QStringLiteral("*"));
    add(storedKey, everyKey, everyKeyEnd);
    QString prefix;
    QString rest;
    parseKey(storedKey, prefix, rest);
    const QString family = prefix.endsWith(QLatin1Char('.')) ? prefix.chopped(1) : prefix;
    if (family.isEmpty())
        return plan;
    // The table is sorted by pattern, so the family's own subscribers and,
    // per changed instance, "family.N" and "family.N/..." are looked up
    // directly instead of walking the family. Instances taken in the order
    // of their decimal text keep the table's order ("channel.1",
    // "channel.1/freq", "channel.10", "channel.2").
    auto [first, last] = subscribers.equal_range(family);
    add(storedKey, first, last);
    QStringList instances;
    for (int number : changedInstances)
        instances.append(QString::number(number));
    instances.sort();
    instances.removeDuplicates();
    for (const QString& number : std::as_const(instances)) {
        const QString instance = family + QLatin1Char('.') + number;
        const QString key = instance + rest;
        auto [own, ownEnd] = subscribers.equal_range(instance);
        add(key, own, ownEnd);
        const QString below = instance + QLatin1Char('/');
        const auto begin = subscribers.lower_bound(below);
        auto end = begin;
        while (end != subscribers.end() && end->first.startsWith(below))
            ++end;
        add(key, begin, end);
    }
    return plan;
}

QString Settings::subscriptionPattern(const QString& key)
{
    QString n = normalizeKey(key);
    while (n.endsWith(QLatin1String("/*")))
        n.chop(2);
    return n;
}

bool Settings::subscribe(const QString& key, QObject* receiver)
{
    if (!receiver || key.isEmpty())
        return false;
    WriteLocker locker(&subscriberLock);
    return subscribeLocked(key, receiver);
}

int Settings::subscribe(const QStringList& keys, QObject* receiver)
{
    return subscribe({Subscription{receiver, keys}});
}

int Settings::subscribe(const QList<Subscription>& subscriptions)
{
    WriteLocker locker(&subscriberLock);
    return subscribeLocked(subscriptions);
}

bool Settings::trySubscribe(const QList<Subscription>& subscriptions)
{
    if (!subscriberLock.tryLockForWrite())
        return false;
    subscribeLocked(subscriptions);
    subscriberLock.unlock();
    return true;
}

int Settings::subscribeLocked(const QList<Subscription>& subscriptions)
{
    int added = 0;
    for (const Subscription& subscription : subscriptions) {
        if (!subscription.receiver)
            continue;
        for (const QString& key : subscription.keys)
            added += !key.isEmpty() && subscribeLocked(key, subscription.receiver);
    }
    return added;
}

bool Settings::subscribeLocked(const QString& key, QObject* receiver)
{
    const QString n = subscriptionPattern(key);
    auto [first, last] = subscribers.equal_range(n);
    if (std::any_of(first, last,
                    [receiver](const auto& entry) { return entry.second == receiver; }))
        return false;
    subscribers.emplace_hint(first, n, receiver);
    subscriptionsChanged();
    if (!watchedReceivers.contains(receiver)) {
        // A receiver that is destroyed without unsubscribing must never be
        // posted to again.
        watchedReceivers.insert(receiver, QObject::connect(
                                              receiver, &QObject::destroyed, receiver,
                                              [this, receiver] { forgetReceiver(receiver); },
                                              Qt::DirectConnection));
    }
    return true;
}

void Settings::takeLatestStateValues(QObject* receiver)
{
    if (receiver)
        latestValues.add(receiver);
}

void Settings::skipRunTimeValues(QObject* receiver)
{
    if (receiver)
        latestValues.skip(receiver);
}

bool Settings::unsubscribe(const QString& key, QObject* receiver)
{
    WriteLocker locker(&subscriberLock);
    const QString n = subscriptionPattern(key);
    bool removed = false;
    auto [it, last] = subscribers.equal_range(n);
    while (it != last) {
        if (it->second == receiver) {
            it = subscribers.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        subscriptionsChanged();
    return removed;
}

bool Settings::unsubscribeAll(QObject* receiver)
{
    WriteLocker locker(&subscriberLock);
    return unsubscribeAllLocked(receiver);
}

void Settings::unsubscribeAll(const QList<QObject*>& receivers)
{
    WriteLocker locker(&subscriberLock);
    for (QObject* receiver : receivers)
        unsubscribeAllLocked(receiver);
}

bool Settings::unsubscribeAllLocked(QObject* receiver)
{
    const auto before = subscribers.size();
    std::erase_if(subscribers, [receiver](const auto& entry) { return entry.second == receiver; });
    if (subscribers.size() != before)
        subscriptionsChanged();
    if (auto connection = watchedReceivers.take(receiver))
        QObject::disconnect(connection);
    latestValues.forget(receiver);
    return subscribers.size() != before;
}

void Settings::forgetReceiver(QObject* receiver)
{
    WriteLocker locker(&subscriberLock);
    std::erase_if(subscribers, [receiver](const auto& entry) { return entry.second == receiver; });
    subscriptionsChanged();
    watchedReceivers.remove(receiver);
    latestValues.forget(receiver);
}

QStringList Settings::subscriptions(QObject* receiver) const
{
    ReadLocker locker(&subscriberLock);
    QStringList patterns;
    for (const auto& [pattern, subscriber] : subscribers)
        if (subscriber == receiver)
            patterns.append(pattern);
    return patterns;
}

bool Settings::ServedSet::add(QObject* receiver)
{
    if (std::find(all.cbegin(), all.cend(), receiver) != all.cend())
        return false;
    all.append(receiver);
    return true;
}

void Settings::collectSubscribers(const QString& pattern, ServedSet& served) const
{
    auto [first, last] = subscribers.equal_range(pattern);
    for (auto it = first; it != last; ++it)
        served.add(it->second);
}

void Settings::collectStoredKeySubscribers(const QString& storedKey, ServedSet& served) const
{
    collectSubscribers(QStringLiteral("*"), served);
    collectSubscribers(storedKey, served);
    collectSubscribers(groupOf(storedKey), served);
    collectSubscribers(firstWordOf(storedKey), served);
}

void Settings::postToServed(ServedSet& served, const QString& key, const QVariant& value) const
{
    const qsizetype count = served.all.size() - served.notified;
    if (count <= 0)
        return;
    latestValues.post({served.all.constData() + served.notified, size_t(count)}, key, value);
    served.notified = served.all.size();
}

QString Settings::groupOf(const QString& storedKey)
{
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'));
    return slash < 0 ? storedKey : storedKey.left(slash);
}

QString Settings::firstWordOf(const QString& storedKey)
{
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    return dot < 0 ? storedKey : storedKey.left(dot);
}

QString Settings::wildFormOf(const QString& storedKey)
{
    // The instance part runs from the first '.' to the first '/', or to the
    // end of a group key, so "rds.*" hears every key of every RDS source.
    const qsizetype dot = storedKey.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const qsizetype slash = storedKey.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash < dot)
        return {};
    const QString rest = slash < 0 ? QString() : storedKey.mid(slash);
    return storedKey.left(dot + 1) + QLatin1Char('*') + rest;
}

QVariant Settings::rawValue(const QString& key, const QVariant& defaultValue) const
{
    ReadLocker locker(&lock);
    return data.value(key, defaultValue);
}

bool Settings::rawContains(const QString& key) const
{
    ReadLocker locker(&lock);
    return data.contains(key);
}

// The raw writers leave the dirty flag to their callers.
void Settings::rawStore(const QString& key, const QVariant& value)
{
    WriteLocker locker(&lock);
    storeLocked(key, value);
    noteChange(key, false);
}

void Settings::rawRemove(const QString& key)
{
    WriteLocker locker(&lock);
    removeLocked(key);
    noteChange(key, true);
}

void Settings::storeLocked(const QString& key, const QVariant& value)
{
    const QString group = StoreData::topGroupOf(key);
    const bool newGroup = !group.isEmpty() && !data.hasGroup(group);
    data.set(key, value);
    if (newGroup && data.hasGroup(group))
        index.insert(group);
}

void Settings::removeLocked(const QString& key)
{
    data.removeTree(key);
    const QString group = StoreData::topGroupOf(key);
    if (group.isEmpty())
        index.reset({});
    else if (!data.hasGroup(group))
        index.remove(group);
}

QStringList Settings::rawChildKeys(const QString& group) const
{
    ReadLocker locker(&lock);
    return data.childKeys(group);
}

QStringList Settings::rawChildGroups(const QString& group) const
{
    ReadLocker locker(&lock);
    return data.childGroups(group);
}

QStringList Settings::rawAllKeys(const QString& group) const
{
    ReadLocker locker(&lock);
    return data.allKeys(group);
}

QStringList Settings::rawGroupsStartingWith(const QString& text) const
{
    ReadLocker locker(&lock);
    return index.groupsStartingWith(text);
}

QList<int> Settings::rawNumberedKeys(const QString& group) const
{
    QList<int> numbers;
    for (const QString& key : rawChildKeys(group)) {
        bool isNumber = false;
        const int number = key.toInt(&isNumber, 10);
        if (isNumber && number >= 0 && QString::number(number) == key)
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
