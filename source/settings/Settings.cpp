/*
 * Keeps the project's values in memory in a StoreData under one read-write lock, along with an
 * index of its top groups, and hands each change to subscribers and to the file writer. Setters
 * normalise the key and change the data through storeLocked or removeLocked, which keep the index
 * in step. noteChange then records the change, so the writer knows there is work to do and a file
 * changed from outside can be merged without losing unwritten edits. The writer copies the groups
 * under the read lock, writes without holding it, and reports back through noteWritten. Comparing
 * the change count with the written count tells whether everything asked for reached the file.
 */
#include "settings/Settings.h"

#include "settings/ReadLocker.h"
#include "settings/SettingsLogging.h"
#include "settings/WriteLocker.h"

#include <QFileInfo>
#include <QIODevice>
#include <QThread>

#include <algorithm>

namespace {

quint64 nextStoreSerial()
{
    static std::atomic<quint64> last{0};
    // Serials start at 1, so no store ever has serial 0, the value a SetValue keeps when no store
    // said.
    return ++last;
}

bool readNothing(QIODevice&, QSettings::SettingsMap&)
{
    // Succeeds without adding anything, so the QSettings part always starts empty.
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
    // The format is registered once, on first use, and is then shared by every store in the
    // process.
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
    : QSettings(QString(), holdingNothing(), parent), file(*this),
      projectFile(QFileInfo(fileName).absoluteFilePath()), serial(nextStoreSerial()),
      subscribers(serial)
{
    // The file is read once, and the index is built from the top groups that were read.
    data = file.readFirst();
    index.reset(data.childGroups(QString()));
}

Settings::~Settings()
{
    // Teardown runs in this order: background writes finish, anything still unwritten is written
    // in this thread, and only then are the subscribers dropped under the write lock.
    finishWrites();
    file.writePending();
    WriteLocker locker(&lock);
    subscribers.clear();
}

bool Settings::event(QEvent* event)
{
    // Events other than UpdateRequest go to QSettings. An UpdateRequest schedules the store's own
    // write and tells it whether the last write failed.
    if (event->type() != QEvent::UpdateRequest)
        return QSettings::event(event);
    file.writeSoon(!writeError().isEmpty());
    return true;
}

void Settings::noteChange(const QString& key, bool removed)
{
    // Runs with the write lock held. changeCount counts every change, but the list of changed keys
    // is kept only up to kMaxChangesKept. Past that limit the list is dropped and
    // changesOverflowed is set, after which takeIn cannot merge.
    ++changeCount;
    if (!changesOverflowed) {
        changesSinceWrite.emplace_back(key, removed);
        if (changesSinceWrite.size() > kMaxChangesKept) {
            changesSinceWrite.clear();
            changesOverflowed = true;
        }
    }
    // lastWriteError is read directly here because the caller already holds the lock.
    file.writeSoon(!lastWriteError.isEmpty());
}

void Settings::finishWrites()
{
    file.finishWrites();
}

void Settings::sync()
{
    // Writes whatever is unwritten in the calling thread and reports the result.
    file.reportWrite(file.writePending());
}

void Settings::setRunTimeInterval(int ms, LatestValues::Clock clock)
{
    subscribers.setRunTimeInterval(ms, std::move(clock));
}

void Settings::TestSeam::setAfterWrite(Settings& store, IniWrite::AfterWrite hook)
{
    store.file.setAfterWrite(std::move(hook));
}

QString Settings::writeError() const
{
    ReadLocker locker(&lock);
    return lastWriteError;
}

bool Settings::copyForWrite(StoreData::Groups& groups, quint64& copied, bool& failedBefore) const
{
    ReadLocker locker(&lock);
    // Returns false when every change has already been written. Otherwise the copy is tagged with
    // changeCount, and noteWritten later receives that number back.
    if (changeCount == writtenCount)
        return false;
    groups = data.groups();
    copied = changeCount;
    failedBefore = !lastWriteError.isEmpty();
    return true;
}

void Settings::letGoOfCopy(StoreData::Groups& groups) const
{
    ReadLocker locker(&lock);
    groups = {};
}

void Settings::noteWritten(quint64 copied, const QString& error)
{
    WriteLocker locker(&lock);
    lastWriteError = error;
    // A failed write leaves writtenCount where it was, so the next copyForWrite copies again. The
    // change list is cleared only when the written copy holds every change. For example, if the
    // copy was taken at 5 and changes 6 and 7 arrive during the write, writtenCount becomes 5
    // while changeCount is 7, and the list is kept.
    if (error.isEmpty()) {
        writtenCount = copied;
        if (writtenCount == changeCount) {
            changesSinceWrite.clear();
            changesOverflowed = false;
        }
    }
}

void Settings::takeIn(StoreData fromFile)
{
    WriteLocker locker(&lock);
    // Once the list is lost, the file's values cannot be merged with the unwritten ones here, so
    // the file's values are dropped and this store's are kept.
    if (changesOverflowed) {
        qCWarning(lcSettings,
                  "%s changed outside while too many changes were unwritten; kept as here",
                  qPrintable(fileName()));
        return;
    }
    // Replays each unwritten change, in order, over the values from the file. A removed key is
    // removed there too, and a key that is still set takes this store's value, so local edits win
    // over the file's.
    for (const auto& [key, removed] : changesSinceWrite) {
        if (removed)
            fromFile.removeTree(key);
        else if (data.contains(key))
            fromFile.set(key, data.value(key));
    }
    data = std::move(fromFile);
    // The index is rebuilt from the merged values.
    index.reset(data.childGroups(QString()));
}

bool Settings::writeNow()
{
    quint64 asked = 0;
    {
        ReadLocker locker(&lock);
        // The count is taken before writing. True then means every change made up to this call is
        // in the file, even if later changes are not.
        asked = changeCount;
    }
    file.reportWrite(file.writePending());
    ReadLocker locker(&lock);
    return lastWriteError.isEmpty() && writtenCount >= asked;
}

bool Settings::stopWriting()
{
    finishWrites();
    const bool complete = writeNow();
    // The writer is marked as handed over only after every pending write has finished and the rest
    // has been written.
    file.setHandedOver(true);
    return complete;
}

void Settings::keepWriting()
{
    // Clears the handed-over mark, then writes whatever changed in the meantime.
    file.setHandedOver(false);
    sync();
}

QString Settings::normalizeKey(QString key)
{
    return StoreKey::normalize(std::move(key));
}

QString Settings::shownKey(QString storedKey)
{
    return StoreKey::shown(std::move(storedKey));
}

QList<int> Settings::parseKey(const QString& storedKey, QString& prefix, QString& rest)
{
    return StoreKey::parse(storedKey, prefix, rest);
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
    // An invalid value matches only another invalid value.
    if (a.isValid() != b.isValid())
        return false;
    if (a == b)
        return true;
    const auto isList = [](const QVariant& v) {
        return v.metaType().id() == QMetaType::QStringList ||
               v.metaType().id() == QMetaType::QVariantList;
    };
    // Lists compare by their string forms, so a QStringList {"1", "2"} equals a QVariantList {1,
    // 2}.
    if (isList(a) || isList(b))
        return a.toStringList() == b.toStringList();
    // Other values match by their text, so the int 5 and the string "5" count as the same value.
    if (a.canConvert<QString>() && b.canConvert<QString>())
        return a.toString() == b.toString();
    return false;
}

bool Settings::setValue(const QString& key, const QVariant& value, bool notify, QObject* sender)
{
    WriteLocker locker(&lock);
    const QString n = normalizeKey(key);
    // A key with no slash lies in no group and is refused.
    if (!n.contains(QLatin1Char('/')))
        return false;
    // An unchanged value returns false and causes neither a write nor a notification.
    if (sameValue(data.value(n), value))
        return false;
    storeLocked(n, value);
    noteChange(n, false);
    // The release store comes after the data change, so a reader that acquires the flag also sees
    // the change.
    dirty.store(true, std::memory_order_release);
    if (!notify)
        return true;

    // Notified under the store's lock: two changes of a key are heard in
    // the order they were made.
    subscribers.notifyStoredKey(n, value, sender);
    return true;
}

void Settings::remove(const QString& key, bool notify)
{
    WriteLocker locker(&lock);
    const QString n = normalizeKey(key);
    // A change is noted and notified even when the key did not exist.
    removeLocked(n);
    noteChange(n, true);
    if (!notify)
        return;
    subscribers.notifyStoredKey(n, QVariant());
}

void Settings::publish(const QString& key, const QVariant& value) const
{
    // Published values are neither stored nor written to the file; they go only to subscribers.
    subscribers.publish(key, value);
}

void Settings::publishPattern(const QString& keyPath, const QVariant& value,
                              const QList<int>& changedInstances, QObject* sender) const
{
    subscribers.publishPattern(keyPath, value, changedInstances, sender);
}

bool Settings::subscribe(const QString& key, QObject* receiver)
{
    return subscribers.subscribe(key, receiver);
}

int Settings::subscribe(const QStringList& keys, QObject* receiver)
{
    // Makes a single subscription that covers every key for the receiver.
    return subscribe({Subscription{receiver, keys}});
}

int Settings::subscribe(const QList<Subscription>& subscriptions)
{
    return subscribers.subscribe(subscriptions);
}

void Settings::takeLatestStateValues(QObject* receiver)
{
    subscribers.takeLatestStateValues(receiver);
}

void Settings::skipRunTimeValues(QObject* receiver)
{
    subscribers.skipRunTimeValues(receiver);
}

bool Settings::unsubscribe(const QString& key, QObject* receiver)
{
    return subscribers.unsubscribe(key, receiver);
}

bool Settings::unsubscribeAll(QObject* receiver)
{
    return subscribers.unsubscribeAll(receiver);
}

void Settings::unsubscribeAll(const QList<QObject*>& receivers)
{
    subscribers.unsubscribeAll(receivers);
}

QStringList Settings::subscriptions(QObject* receiver) const
{
    return subscribers.subscriptions(receiver);
}

QVariant Settings::rawValue(const QString& key, const QVariant& defaultValue) const
{
    ReadLocker locker(&lock);
    // The raw accessors take the key as stored and do not normalise it.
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
    // A top group goes into the index only when setting this key actually created it.
    const bool newGroup = !group.isEmpty() && !data.hasGroup(group);
    data.set(key, value);
    if (newGroup && data.hasGroup(group))
        index.insert(group);
}

void Settings::removeLocked(const QString& key)
{
    data.removeTree(key);
    const QString group = StoreData::topGroupOf(key);
    // When the key has no top group, the index is emptied. Otherwise the group leaves the index
    // only once nothing is left under it.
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

StoreData::Group Settings::rawGroup(const QString& top) const
{
    ReadLocker locker(&lock);
    return data.group(top);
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
    return index.groupsStartingWith(text, data.groups());
}

QList<int> Settings::rawNumberedKeys(const QString& group) const
{
    QList<int> numbers;
    for (const QString& key : rawChildKeys(group)) {
        bool isNumber = false;
        const int number = key.toInt(&isNumber, 10);
        // Only plain non-negative decimal child keys count: "7" is taken, but "07", "+7" and "-1"
        // are not. The numbers are returned in ascending order.
        if (isNumber && number >= 0 && QString::number(number) == key)
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
