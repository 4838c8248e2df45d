#pragma once

#include "settings/IniWrite.h"
#include "settings/Mutex.h"
#include "settings/StoreData.h"

#include <QDateTime>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <optional>

class Settings;

// The project file of one store: read once when the store is made, then
// written whole, one write at a time, by a thread of its own ("store
// writer") from a copy of the store's values.
class StoreFile
{
public:
    // The file is written whole; a burst of changes (a remote client setting
    // keys in a loop) is written once, shortly after it, by a thread of the
    // store's own: a large project takes a while to write and check, which
    // the window's thread must not spend ten times a second. After a write
    // the next one waits at least as long as that write took, so the writer
    // of a large project is busy half the time at most; a change is on disk
    // within kWriteDelayMs plus two writes of the file.
    static constexpr int kWriteDelayMs = 100;
    // After a write the disk did not take, the next one waits longer, so a
    // full disk is not written to in a loop; it is tried again until the
    // file holds every change.
    static constexpr int kRetryDelayMs = 2000;

    enum class Write
    {
        NothingPending,
        Complete,
        Failed
    };
    // What one call of writePending() did, and which write of the file it
    // was (counted from 1; 0 when nothing was written).
    struct Outcome
    {
        Write result = Write::NothingPending;
        quint64 number = 0;
    };

    explicit StoreFile(Settings& store);

    // Every key and value of the file as it is now; a later write takes in
    // what another writer changed after this.
    StoreData readFirst() EXCLUDES(fileLock);
    // The values changed: one request until the write starts, whichever
    // thread made the change. A write after a failed one waits longer.
    void writeSoon(bool failedBefore);
    // Waits for a write the writer thread has begun; the writes scheduled go
    // at once.
    void finishWrites();
    // Writes the values as they are now, if any change is not on disk yet.
    // Takes fileLock, and the store's lock only to copy the values.
    Outcome writePending() EXCLUDES(fileLock);
    // What a write of pending changes did, told in the store's own thread;
    // a write told after a later one was is passed over.
    void reportWrite(Outcome outcome);
    // While handed over, nothing is written (see Settings::stopWriting()).
    void setHandedOver(bool handed) EXCLUDES(fileLock);
    // See Settings::TestSeam::setAfterWrite().
    void setAfterWrite(IniWrite::AfterWrite hook) EXCLUDES(fileLock);

private:
    void scheduleWrite(int delayMs);
    // Waits until a write is due, or until finishWrites() wants it now.
    void waitUntilDue(int delayMs);
    void writeFile();
    static StoreData::Groups referencesTo(const StoreData::Groups& groups);
    void takeInOutsideChanges() REQUIRES(fileLock);
    // Every key and value of the file, read outside the store's lock.
    StoreData readFile() const;
    std::optional<StoreData> readDirectly() const;
    // Size and time of the file as the last write or read left it: when
    // another writer changed them, the file is taken in again.
    struct FileStamp
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp stampOfFile() const;

    Settings& store;
    std::atomic_bool writeScheduled{false};
    // At most one thread: the delayed writes, one after another. A write
    // waits out its delay in that thread, not on a timer of the store's
    // thread, so a window thread stuck in a file does not hold back the
    // changes a client was told are stored.
    QThreadPool writer;
    Mutex dueMutex;
    QWaitCondition dueChanged;
    // finishWrites() waits for the writes, which go at once.
    bool hurry GUARDED_BY(dueMutex) = false;
    // One write of the file at a time (the writer thread, writeNow(),
    // sync(), the end); taken before the store's lock, never under it, and
    // never by a board thread.
    Mutex fileLock;
    // Set by stopWriting().
    bool handedOver GUARDED_BY(fileLock) = false;
    // See Settings::TestSeam::setAfterWrite().
    IniWrite::AfterWrite afterWrite GUARDED_BY(fileLock);
    FileStamp syncedStamp GUARDED_BY(fileLock);
    quint64 writesMade GUARDED_BY(fileLock) = 0;
    // The newest write told to the store. Mostly the store's thread tells,
    // but a project's reading and the last write at a signal tell from
    // threads of their own.
    std::atomic<quint64> writeTold{0};
    std::atomic<qint64> lastWriteMs{0};
};
