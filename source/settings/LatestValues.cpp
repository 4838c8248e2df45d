#include "settings/LatestValues.h"

#include "settings/MonotonicClock.h"
#include "settings/MutexLocker.h"
#include "settings/Observer.h"
#include "settings/RunTimeKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// A delivered buffer of values goes back to its queue, emptied, for the
// values that come next, so that filling it does not take storage from the
// allocator after every delivery. One that a burst made
// larger than this is let go of.
constexpr size_t kKeptEntries = 4096;

// "chinfo.3/playpos" is of the family "chinfo".
bool isOfFamily(const QString& storedKey, QLatin1String family)
{
    return storedKey.startsWith(family) && storedKey.size() > family.size() &&
           storedKey.at(family.size()) == QLatin1Char('.');
}

} // namespace

// Lives in the thread that made the store (the receivers' thread) and runs
// the deliveries there. Its event is an empty SetValue, so that whoever hands
// out the waiting notifications by their type hands out these too.
class LatestValues::Courier : public QObject
{
public:
    Courier(LatestValues& values, Batch& batch) : values(values), batch(batch) {}

    bool event(QEvent* event) override
    {
        if (event->type() != SetValue::kType)
            return QObject::event(event);
        values.arrived(batch);
        return true;
    }

private:
    LatestValues& values;
    Batch& batch;
};

// The values on their way to one receiver outside the batches. Shared with
// the event posted for them, which may outlive the store.
struct LatestValues::Mailbox
{
    explicit Mailbox(quint64 store) : store(store) {}
    const quint64 store; // handed on with each value
    Mutex mutex;         // the receiver's thread takes out what another thread put in
    std::vector<Entry> entries GUARDED_BY(mutex);
    std::vector<Entry> spare GUARDED_BY(mutex); // empty; the storage of a delivery before
    bool posted GUARDED_BY(mutex) = false;      // a MailboxDrop is on its way
};

// Posted to the receiver when its mailbox gets its first value; whatever
// joins the mailbox until the receiver's loop comes to it is delivered with
// it, in order.
class LatestValues::MailboxDrop : public SetValue
{
public:
    explicit MailboxDrop(std::shared_ptr<Mailbox> box)
        : SetValue(QString(), QVariant()), box(std::move(box))
    {
    }

    ~MailboxDrop() override
    {
        if (opened)
            return;
        // Taken back undelivered (the receiver went away or dropped what was
        // on its way): so is what it carried.
        MutexLocker locker(&box->mutex);
        box->entries.clear();
        box->posted = false;
    }

    void deliverTo(Observer& observer) override
    {
        std::vector<Entry> entries;
        {
            MutexLocker locker(&box->mutex);
            entries.swap(box->entries);
            box->entries.swap(box->spare);
            box->posted = false;
        }
        opened = true;
        for (Entry& entry : entries) {
            SetValue event(std::move(entry.key), std::move(entry.value));
            event.store = box->store;
            observer.notify(&event);
        }
        entries.clear();
        MutexLocker locker(&box->mutex);
        if (box->spare.capacity() == 0 && entries.capacity() <= kKeptEntries)
            box->spare.swap(entries);
    }

private:
    std::shared_ptr<Mailbox> box;
    bool opened = false;
};

// A receiver's share of a delivery in its own thread, handed over in one
// event: the event log hears a remote client's lines of a pass through one
// event, not one each.
class LatestValues::BatchDrop : public SetValue
{
public:
    BatchDrop(LatestValues& values, QObject* receiver, std::vector<Entry>& entries)
        : SetValue(QString(), QVariant()), values(values), receiver(receiver), entries(entries)
    {
    }

    void deliverTo(Observer& observer) override
    {
        quint64 forgets = values.forgets.load();
        for (Entry& entry : entries) {
            // The receiver may leave the batches while it is notified; as
            // long as no receiver left, it is still there.
            const quint64 now = values.forgets.load();
            if (now != forgets) {
                if (!values.takes(receiver))
                    return;
                forgets = now;
            }
            SetValue event(std::move(entry.key), std::move(entry.value));
            event.store = values.store;
            observer.notify(&event);
        }
    }

private:
    LatestValues& values;
    QObject* receiver;
    std::vector<Entry>& entries;
};

LatestValues::LatestValues(quint64 store) : store(store), clock(monotonicMs)
{
    makeCourier(runTime);
    makeCourier(others);
    home = runTime.courier->thread();
}

void LatestValues::makeCourier(Batch& batch)
{
    batch.courier = std::make_unique<Courier>(*this, batch);
    batch.intervalEnd = new QTimer(batch.courier.get());
    batch.intervalEnd->setSingleShot(true);
    batch.intervalEnd->setTimerType(Qt::PreciseTimer);
    QObject::connect(batch.intervalEnd, &QTimer::timeout, batch.courier.get(),
                     [this, &batch] { arrived(batch); });
}

void LatestValues::setInterval(int ms, Clock clock)
{
    runTime.intervalMs = std::max(ms, 0);
    this->clock = clock ? std::move(clock) : Clock(monotonicMs);
}

LatestValues::~LatestValues()
{
    MutexLocker locker(&mutex);
}

bool LatestValues::isStateKey(const QString& storedKey)
{
    if (storedKey == RunTimeKeys::kSongInfo)
        return true;
    if (isOfFamily(storedKey, RunTimeKeys::kChannelStatus))
        return !storedKey.contains(QLatin1Char('/'));
    if (!isOfFamily(storedKey, RunTimeKeys::kChannelInfo))
        return false;
    static const QLatin1String kStateParts[] = {RunTimeKeys::kPlayPosition, RunTimeKeys::kDistance,
                                                RunTimeKeys::kPlaying, RunTimeKeys::kPlayRate};
    for (QLatin1String part : kStateParts) {
        if (storedKey.endsWith(part))
            return true;
    }
    return false;
}

bool LatestValues::isRecordKey(const QString& storedKey)
{
    static const QString kRecordPart = RunTimeKeys::kRdsLog + QLatin1Char('/');
    return isOfFamily(storedKey, RunTimeKeys::kChannelInfo) && storedKey.contains(kRecordPart);
}

bool LatestValues::isStreamKey(const QString& storedKey)
{
    if (isRecordKey(storedKey))
        return true;
    return isStateKey(storedKey) && !storedKey.endsWith(RunTimeKeys::kPlaying) &&
           !storedKey.endsWith(RunTimeKeys::kPlayRate);
}

void LatestValues::add(QObject* receiver)
{
    MutexLocker locker(&mutex);
    skipping.remove(receiver);
    receivers.insert(receiver);
}

void LatestValues::skip(QObject* receiver)
{
    MutexLocker locker(&mutex);
    receivers.insert(receiver);
    skipping.insert(receiver);
}

void LatestValues::forget(QObject* receiver)
{
    MutexLocker locker(&mutex);
    receivers.remove(receiver);
    ++forgets;
    skipping.remove(receiver);
    // What is on its way stays so: only new
    // values would need the mailbox.
    mailboxes.remove(receiver);
    for (Batch* batch : {&runTime, &others}) {
        batch->queues.remove(receiver);
        batch->queued.removeAll(receiver);
    }
}

void LatestValues::post(QObject* receiver, const QString& key, const QVariant& value)
{
    post({&receiver, 1}, key, value);
}

LatestValues::KeyKind LatestValues::kindOf(const QString& storedKey)
{
    return {isRecordKey(storedKey), isStreamKey(storedKey)};
}

void LatestValues::post(std::span<QObject* const> receivers, const QString& key,
                        const QVariant& value)
{
    post(receivers, key, value, kindOf(key));
}

void LatestValues::post(std::span<QObject* const> receivers, const QString& key,
                        const QVariant& value, KeyKind kind)
{
    MutexLocker locker(&mutex);
    for (QObject* receiver : receivers) {
        if (!this->receivers.contains(receiver)) {
            postToMailbox(receiver, key, value);
        } else if (!skipping.contains(receiver)) {
            // A page shows what the keys hold, at most once a frame: a key
            // the boards publish a thousand times a second, or a remote
            // client sets line after line, is drawn with its newest value.
            enqueue(runTime, receiver, key, value, !kind.record);
        } else if (kind.stream) {
            continue;
        } else if (receiver->thread() == home) {
            // The event log and the timeline's recorder keep each change,
            // with its time: one delivery for all of them in the next pass.
            enqueue(others, receiver, key, value, false);
        } else {
            postToMailbox(receiver, key, value);
        }
    }
}

void LatestValues::postToMailbox(QObject* receiver, const QString& key, const QVariant& value)
{
    std::shared_ptr<Mailbox>& box = mailboxes[receiver];
    if (!box)
        box = std::make_shared<Mailbox>(store);
    {
        MutexLocker locker(&box->mutex);
        box->entries.push_back({key, value});
        if (box->posted)
            return;
        box->posted = true;
    }
    // Outside the mailbox's lock: a drop that cannot be posted is deleted at
    // once, and its destructor takes the lock.
    postDrop(receiver, box);
}

void LatestValues::postDrop(QObject* receiver, std::shared_ptr<Mailbox> box)
{
    QCoreApplication::postEvent(receiver, new MailboxDrop(std::move(box)), Qt::NormalEventPriority);
}

void LatestValues::enqueue(Batch& batch, QObject* receiver, const QString& key,
                           const QVariant& value, bool latestOnly)
{
    Queue& queue = batch.queues[receiver];
    if (latestOnly) {
        Queue::Slot& slot = queue.latestEntry[key];
        if (slot.delivery == queue.delivery) {
            queue.entries[slot.index].value = value;
            return;
        }
        slot = {queue.delivery, queue.entries.size()};
    }
    if (queue.entries.empty())
        batch.queued.append(receiver);
    queue.entries.push_back({key, value});
    postCourier(batch);
}

void LatestValues::postCourier(Batch& batch)
{
    if (batch.posted)
        return;
    batch.posted = true;
    QCoreApplication::postEvent(batch.courier.get(), new SetValue(QString(), QVariant()),
                                Qt::NormalEventPriority);
}

bool LatestValues::takes(QObject* receiver)
{
    MutexLocker locker(&mutex);
    return receivers.contains(receiver);
}

void LatestValues::arrived(Batch& batch)
{
    if (batch.intervalMs > 0 && batch.delivered) {
        const qint64 since = clock() - batch.lastDelivery;
        if (since < batch.intervalMs) {
            // Until then no one posts again: everything published meanwhile
            // joins this delivery. The clock decides when the interval ends;
            // the timer only wakes us to look.
            if (!batch.intervalEnd->isActive())
                batch.intervalEnd->start(int(batch.intervalMs - since));
            return;
        }
    }
    deliver(batch);
}

void LatestValues::deliver(Batch& from)
{
    if (from.intervalMs > 0) {
        from.lastDelivery = clock();
        from.delivered = true;
    }
    std::vector<std::pair<QObject*, std::vector<Entry>>> batch;
    {
        MutexLocker locker(&mutex);
        batch.reserve(size_t(from.queued.size()));
        for (QObject* receiver : std::as_const(from.queued)) {
            Queue& queue = from.queues[receiver];
            batch.emplace_back(receiver, std::move(queue.entries));
            queue.entries.clear();
            queue.entries.swap(queue.spare);
            ++queue.delivery;
        }
        from.queued.clear();
        from.posted = false;
    }
    for (auto& [receiver, entries] : batch) {
        // A receiver may go away while an earlier one is notified.
        if (!takes(receiver))
            continue;
        if (receiver->thread() == QThread::currentThread()) {
            BatchDrop drop(*this, receiver, entries);
            // Handed straight to the listener: a delivery reaches a hundred
            // strips, and the event's way through the application's and the
            // widget's filters would cost more than most of them do with it.
            if (auto* observer = dynamic_cast<Observer*>(receiver))
                drop.deliverTo(*observer);
            else
                QCoreApplication::sendEvent(receiver, &drop);
            continue;
        }
        for (Entry& entry : entries) {
            auto* event = new SetValue(std::move(entry.key), std::move(entry.value));
            event->store = store;
            QCoreApplication::postEvent(receiver, event, Qt::NormalEventPriority);
        }
    }
    // Emptied here, in the receivers' thread, and handed back for the next
    // values: what the keys and values held is let go of outside the lock.
    for (auto& delivered : batch)
        delivered.second.clear();
    MutexLocker locker(&mutex);
    for (auto& [receiver, entries] : batch) {
        const auto queue = from.queues.find(receiver);
        if (queue != from.queues.end() && queue->spare.capacity() == 0 &&
            entries.capacity() <= kKeptEntries)
            queue->spare.swap(entries);
    }
}
