#pragma once

#include "settings/GroupIndex.h"
#include "settings/IniWrite.h"
#include "settings/LatestValues.h"
#include "settings/ReadWriteLock.h"
#include "settings/StoreData.h"
#include "settings/StoreFile.h"
#include "settings/StoreKey.h"
#include "settings/StoreSubscribers.h"

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <vector>

// The ini-backed key store of one project with publish/subscribe of key
// changes. Every operation may be called from any thread; a read-write lock
// guards the values, a lock of its own the subscriber table (kept by
// StoreSubscribers), and no listener code ever runs under either:
// notifications are posted SetValue events. The locks are never held across
// file access: the file is read once when the store is made, and its writer
// (StoreFile) copies the values under the lock (one reference per group) and
// writes the copy outside it, so no thread that reads or publishes through
// the store waits for a disk.
class Settings : public QSettings
{
public:
    static constexpr int kMaxInstance = StoreKey::kMaxInstance;

    Settings(const QString& fileName, QObject* parent = nullptr);
    ~Settings() override;

    // The project file, as an absolute path. The QSettings part names no
    // file (see the constructor), so this one hides its fileName().
    QString fileName() const { return projectFile; }

    // "Channel/1/FREQ" -> "channel.1/freq"; "board.band" stays; "3.x" -> "3/x".
    static QString normalizeKey(QString key);
    // "channel.1/freq" -> "channel.1.freq": a stored key as a user writes it.
    static QString shownKey(QString storedKey);

    virtual QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    virtual bool setValue(const QString& key, const QVariant& value, bool notify = true,
                          QObject* sender = nullptr);
    virtual bool contains(const QString& key) const;

    void remove(const QString& key, bool notify = false);
    void publish(const QString& key, const QVariant& value) const;

    // Splits a stored key "channel.1,3-5/freq" into its prefix "channel.", its
    // rest "/freq" and its instances 1, 3, 4, 5 (ranges limited to 1..96).
    static QList<int> parseKey(const QString& storedKey, QString& prefix, QString& rest);
    // Notifies a command over several instances once per receiver: "*" hears
    // the key path as given, subscribers of a changed instance its stored key.
    void publishPattern(const QString& keyPath, const QVariant& value,
                        const QList<int>& changedInstances, QObject* sender) const;

    bool subscribe(const QString& key, QObject* receiver);
    // Several keys under one taking of the subscribers' lock. Returns how
    // many were new.
    int subscribe(const QStringList& keys, QObject* receiver);
    using Subscription = StoreSubscribers::Subscription;
    // Many receivers' keys under one taking of the lock.
    int subscribe(const QList<Subscription>& subscriptions);
    // The receiver shows what the keys hold and needs only the newest: at
    // most one delivery per key waits in its queue (see LatestValues); RDS
    // log records still reach it one by one.
    void takeLatestStateValues(QObject* receiver);
    // As takeLatestStateValues(), and the receiver hears none of the values
    // the boards publish many times a second (play positions, distances,
    // status, RDS log records; see LatestValues) until it calls
    // takeLatestStateValues(). Every other value it hears in the next pass,
    // unpaced: it stamps what it hears with the time.
    void skipRunTimeValues(QObject* receiver);
    // The values batched for the pages reach them at most once per
    // interval, all that came meanwhile in one go (0, the default: in every
    // pass of their event loop). Call it in the store's thread.
    void setRunTimeInterval(int ms, LatestValues::Clock clock = {});
    bool unsubscribe(const QString& key, QObject* receiver);
    bool unsubscribeAll(QObject* receiver);
    // As unsubscribeAll() for each, under one taking of the lock.
    void unsubscribeAll(const QList<QObject*>& receivers);
    QStringList subscriptions(QObject* receiver) const;

    // How many times a stored value changed since the store was made, read
    // without a lock: a reader that finds it unchanged after subscribing
    // knows it missed no change since it read.
    quint64 changes() const { return changeCount.load(std::memory_order_acquire); }

    // Tells this store apart from every other the process made: the values
    // it delivers carry it (SetValue::store). Never reused.
    quint64 storeSerial() const { return serial; }

    bool isDirty() const { return dirty.load(std::memory_order_acquire); }
    // The store sets the flag on every change but never clears it itself: the
    // main window does, once it has saved the project.
    void clearDirty() { dirty.store(false, std::memory_order_release); }
    // Writes the store to its file now, from a copy of its values taken at
    // once (the main window saves a project from the file). True when the
    // file on disk holds every change made before the call.
    bool writeNow();
    // Another store is about to take this store's file (a project opened
    // onto the working copy): pending changes are written now, and after
    // that this store never writes the file again, so nothing of the old
    // project lands over the new one. keepWriting() undoes it when the file
    // was not taken after all. True as writeNow().
    bool stopWriting();
    void keepWriting();
    // Why the last write of pending changes failed ("cannot be written",
    // "incomplete on disk"); empty when it succeeded. A failed write leaves
    // the previous file in place and keeps the changes for the next one.
    QString writeError() const;

    // The only way tests reach the store's inside.
    class TestSeam;

    // Direct access to the values under the store's lock, with the key taken as
    // written ("board/band", "rds.1/eon/2"): no normalisation, no dirty flag,
    // no notification. Used by the project reader and the record writers for
    // the keys the file layout names directly.
    QVariant rawValue(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool rawContains(const QString& key) const;
    void rawStore(const QString& key, const QVariant& value);
    void rawRemove(const QString& key);
    // Listings of an ini group (the empty group is the top level) in the
    // order QSettings gives them, from the store's own sorted values: they
    // cost what they return, not the size of the project.
    QStringList rawChildKeys(const QString& group) const;
    // The keys of a top-level group ("rds.3") as they are now, named within
    // it ("eon/2/af"): a reader of a whole group looks its keys up without
    // the store's lock or a search among every group of the project.
    StoreData::Group rawGroup(const QString& top) const;
    QStringList rawChildGroups(const QString& group) const;
    // Every key below a group, sub-groups included ("eon/2/af").
    QStringList rawAllKeys(const QString& group) const;
    // Child keys of a group that are decimal numbers, in numeric order.
    QList<int> rawNumberedKeys(const QString& group) const;
    // Top-level groups whose name begins with text, letter case ignored.
    QStringList rawGroupsStartingWith(const QString& text) const;

    // Takes in what another writer put into the file meanwhile (the
    // changes made here since the last write win) and writes pending
    // changes to the file.
    void sync();

    // Two stored values are the same when they compare equal or, because the
    // ini file hands every value back as text, when their texts are equal.
    static bool sameValue(const QVariant& a, const QVariant& b);

protected:
    bool event(QEvent* event) override;
    // Called after every write of pending changes, outside the lock, in the
    // store's own thread (a write of its writer thread is reported there a
    // moment later).
    virtual void writeChecked(bool complete) { Q_UNUSED(complete) }
    // Waits for a write the writer thread has begun; a subclass whose
    // destructor takes away what its writeChecked() uses calls it first.
    void finishWrites();

    mutable ReadWriteLock lock;
    std::atomic_bool dirty{false};

private:
    friend class StoreFile;

    // The change is written a moment later.
    void noteChange(const QString& key, bool removed) REQUIRES(lock);
    void storeLocked(const QString& key, const QVariant& value) REQUIRES(lock);
    void removeLocked(const QString& key) REQUIRES(lock);

    // For StoreFile. False when every change is on disk; else a copy of
    // the values (one reference per group), how many changes it holds and
    // whether the last write failed.
    bool copyForWrite(StoreData::Groups& groups, quint64& copied, bool& failedBefore) const
        EXCLUDES(lock);
    // Lets go of such a copy, or of one made from it, under the lock. A
    // group the store holds alone is changed in place, and the store tells
    // so by a reference count read without ordering: letting go under the
    // lock orders the writer's reads of the copy before that change.
    void letGoOfCopy(StoreData::Groups& groups) const EXCLUDES(lock);
    // A write of the copy that held copied changes ended; error empty when
    // it succeeded.
    void noteWritten(quint64 copied, const QString& error) EXCLUDES(lock);
    // What another writer left in the file, with the changes made here
    // since the last complete write laid over it, becomes the values.
    void takeIn(StoreData fromFile) EXCLUDES(lock);

    StoreFile file;
    const QString projectFile;
    StoreData data GUARDED_BY(lock);
    // Counts every change, so a write knows whether its copy is the newest.
    // Written under the lock; read without it by changes().
    std::atomic<quint64> changeCount{0};
    quint64 writtenCount GUARDED_BY(lock) = 0;
    // The changes since the last complete write, in order (key, removed):
    // what another writer put into the file is taken in under them. Past
    // kMaxChangesKept this store's values win whole.
    static constexpr size_t kMaxChangesKept = 100000;
    std::vector<std::pair<QString, bool>> changesSinceWrite GUARDED_BY(lock);
    bool changesOverflowed GUARDED_BY(lock) = false;
    // Why the last write failed.
    QString lastWriteError GUARDED_BY(lock);
    // The top-level groups the store holds.
    GroupIndex index GUARDED_BY(lock);

    // Tells this store apart from every other the process made; never
    // reused.
    const quint64 serial;
    StoreSubscribers subscribers;
};

class Settings::TestSeam
{
public:
    // A test holds one of the store's locks in a thread of its own, as a
    // thread of ordinary priority holds it while it is off its CPU.
    // Of the values: a change of a large project holds it while it copies
    // the changed group.
    static auto& valueLock(Settings& store) { return store.lock; }
    // Of the subscribers: held for writing while a subscription changes.
    static auto& subscriberLock(Settings& store) { return store.subscribers.lock; }
    // Runs right after each write of the store's new file, before it is
    // checked and put in place, with its name: tests stand in for a full
    // disk by cutting it short, or for a disk that does not answer by
    // waiting. Empty: nothing. Set between two writes: while a hook waits,
    // setting another waits for it.
    static void setAfterWrite(Settings& store, IniWrite::AfterWrite hook);
    // The write the writer thread has scheduled goes now; returns when it
    // is done and its report waits in the store's thread.
    static void finishWrites(Settings& store) { store.finishWrites(); }
};
