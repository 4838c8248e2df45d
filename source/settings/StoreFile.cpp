#include "settings/StoreFile.h"

#include "settings/IniReader.h"
#include "settings/MutexLocker.h"
#include "settings/Settings.h"
#include "settings/SettingsLogging.h"
#include "settings/ThreadName.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <sys/mman.h>

#include <algorithm>

StoreFile::StoreFile(Settings& store) : store(store)
{
    writer.setMaxThreadCount(1);
    writer.setObjectName(QStringLiteral("store writer"));
}

StoreData StoreFile::readFirst()
{
    StoreData values = readFile();
    MutexLocker file(&fileLock);
    syncedStamp = stampOfFile();
    return values;
}

void StoreFile::writeSoon(bool failedBefore)
{
    if (!writeScheduled.exchange(true))
        scheduleWrite(failedBefore ? kRetryDelayMs : kWriteDelayMs);
}

// From any thread; the writer thread waits out the delay itself.
void StoreFile::scheduleWrite(int delayMs)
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

void StoreFile::waitUntilDue(int delayMs)
{
    MutexLocker locker(&dueMutex);
    const QDeadlineTimer due(delayMs);
    while (!hurry && !due.hasExpired())
        dueChanged.wait(dueMutex.native(), due);
}

void StoreFile::finishWrites()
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
void StoreFile::writeFile()
{
    writeScheduled.store(false);
    const Outcome outcome = writePending();
    if (outcome.result == Write::NothingPending)
        return;
    bool hurried = false;
    {
        MutexLocker locker(&dueMutex);
        hurried = hurry;
    }
    // Whoever hurries the writes writes what is left itself.
    if (outcome.result == Write::Failed && !hurried && !writeScheduled.exchange(true))
        scheduleWrite(kRetryDelayMs);
    QMetaObject::invokeMethod(
        &store, [this, outcome] { reportWrite(outcome); }, Qt::QueuedConnection);
}

void StoreFile::setAfterWrite(IniWrite::AfterWrite hook)
{
    // The store's writer thread may be writing meanwhile.
    MutexLocker locker(&fileLock);
    afterWrite = std::move(hook);
}

void StoreFile::setHandedOver(bool handed)
{
    MutexLocker file(&fileLock);
    handedOver = handed;
}

void StoreFile::reportWrite(Outcome outcome)
{
    // The writer thread's report waits in the store's queue, and a write of
    // the store's own thread (writeNow(), sync()) may be told before it:
    // the older outcome is no longer the file's. A failure told after the
    // success that mended it would report changes unstored that are on disk.
    if (outcome.result == Write::NothingPending)
        return;
    quint64 told = writeTold.load();
    do {
        if (outcome.number <= told)
            return;
    } while (!writeTold.compare_exchange_weak(told, outcome.number));
    if (outcome.result == Write::Failed && !writeScheduled.exchange(true)) {
        // Until the file holds every change, with no further change needed
        // to ask for it.
        scheduleWrite(kRetryDelayMs);
    }
    store.writeChecked(outcome.result == Write::Complete);
}

StoreFile::Outcome StoreFile::writePending()
{
    MutexLocker file(&fileLock);
    if (handedOver)
        return {};
    takeInOutsideChanges();
    StoreData::Groups shared;
    quint64 copied = 0;
    bool failedBefore = false;
    if (!store.copyForWrite(shared, copied, failedBefore))
        return {};
    QElapsedTimer took;
    took.start();
    StoreData::Groups values = referencesTo(shared);
    store.letGoOfCopy(shared);
    const QString error = IniWrite::write(store.fileName(), values, afterWrite);
    // Freed under the store's read lock: a change waits for it, no reader.
    store.letGoOfCopy(values);
    lastWriteMs.store(took.elapsed());
    syncedStamp = stampOfFile();
    store.noteWritten(copied, error);
    const quint64 number = ++writesMade;
    if (error.isEmpty())
        return {Write::Complete, number};
    if (!failedBefore)
        qCWarning(lcSettings, "write of %s failed: %s; the previous file is kept",
                  qPrintable(store.fileName()), qPrintable(error));
    return {Write::Failed, number};
}

// A map of groups of its own, made outside the store's lock, holding a
// reference per group: the copy is made, not the project. While the writer
// shared the live map of groups, the first change until the write ended
// would copy the whole map (an entry per source) under the store's write
// lock, and the board threads would wait for it.
StoreData::Groups StoreFile::referencesTo(const StoreData::Groups& groups)
{
    StoreData::Groups copy;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        copy.insert(copy.cend(), it.key(), it.value());
    return copy;
}

// Another program changed the file since this store last wrote or read it:
// its keys are read (outside the store's lock) and the store lays the
// changes made here since the last complete write over them.
void StoreFile::takeInOutsideChanges()
{
    const FileStamp stamp = stampOfFile();
    if (stamp == syncedStamp)
        return;
    syncedStamp = stamp;
    store.takeIn(readFile());
}

StoreData StoreFile::readFile() const
{
    if (std::optional<StoreData> values = readDirectly())
        return std::move(*values);
    StoreData values;
    QSet<QString> texts;
    QSettings file(store.fileName(), QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        values.set(key, file.value(key), texts);
    return values;
}

namespace {

// Room for the text of a file, taken from the system and given back to it
// when done, not from the allocator: the allocator keeps what a thread once
// had (AllocatorOptions), and the text of a large project, read once while
// it opens, would stay in the program's memory for as long as it runs.
class TextRoom
{
public:
    explicit TextRoom(qint64 size)
        : size(size), room(size > 0 ? ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE,
                                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                    : MAP_FAILED)
    {
    }
    ~TextRoom()
    {
        if (room != MAP_FAILED)
            ::munmap(room, size_t(size));
    }
    TextRoom(const TextRoom&) = delete;
    TextRoom& operator=(const TextRoom&) = delete;

    bool isValid() const { return room != MAP_FAILED; }
    char* data() const { return static_cast<char*>(room); }

private:
    qint64 size;
    void* room;
};

} // namespace

// A regular file is read whole and, where IniReader can, without QSettings;
// anything else (a file that is missing or cannot be read, a text only
// QSettings reads as it does) goes through QSettings as before.
std::optional<StoreData> StoreFile::readDirectly() const
{
    QFile file(store.fileName());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0)
        return IniReader::read(file.readAll());
    // One byte more than the file had: a file that grew meanwhile is read
    // whole through QSettings, not cut short here.
    TextRoom room(size + 1);
    if (!room.isValid())
        return std::nullopt;
    const qint64 got = file.read(room.data(), size + 1);
    if (got != size || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return IniReader::read(QByteArrayView(room.data(), got));
}

StoreFile::FileStamp StoreFile::stampOfFile() const
{
    const QFileInfo file(store.fileName());
    if (!file.exists())
        return {};
    return {file.size(), file.lastModified()};
}
