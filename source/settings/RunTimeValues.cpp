// The values are published in the store's thread: the board threads hand
// their reports to it (FMBoard), and the song a channel plays and the songs
// its decoder listed come through the channel's mail. The locks are let go
// before publishing; the status and song list announcements carry no value
// (a listener reads the table).
#include "settings/RunTimeValues.h"

#include "settings/MutexLocker.h"
#include "settings/RdsLogRecord.h"
#include "settings/RunTimeKeys.h"
#include "settings/Settings.h"

#include <memory>
#include <utility>

namespace {

bool songChanged(const SongInfo& old, const SongInfo& song)
{
    // Only the path, kind and sample rate are compared. When all three match the kept record,
    // addSong neither inserts nor triggers the song-list announcement.
    return old.path != song.path || old.kind != song.kind || old.sampleRate != song.sampleRate;
}

} // namespace

RunTimeValues::RunTimeValues(const Settings& store)
    : store(store), songWake("RunTimeValues", [this] { takeSongMail(); })
{
}

void RunTimeValues::setChannelStatus(int number, const ChannelStatus& status)
{
    // Numbers outside 1 to 96 are ignored. Index 0 of each array is never used, so a channel
    // number indexes the array directly.
    if (number < 1 || number > kChannelCount)
        return;
    {
        ChannelRunTime& channel = channelRunTime[size_t(number)];
        MutexLocker locker(&channel.lock);
        channel.status = status;
    }
    // A null value is published once the lock is released. Listeners then read the status itself
    // through channelInfo.
    store.publish(runTimeKeys.channelStatus(number), QVariant());
}

ChannelStatus RunTimeValues::channelInfo(int number) const
{
    if (number < 1 || number > kChannelCount)
        return ChannelStatus();
    const ChannelRunTime& channel = channelRunTime[size_t(number)];
    MutexLocker locker(&channel.lock);
    return channel.status;
}

void RunTimeValues::setPlayInfo(int number, const SongInfo& song)
{
    if (number < 1 || number > kChannelCount)
        return;
    SongInfo previous;
    {
        ChannelRunTime& channel = channelRunTime[size_t(number)];
        MutexLocker locker(&channel.lock);
        // A song with an empty path clears the channel to a default SongInfo. The old value is
        // swapped out under the lock and compared only after the lock is released.
        previous = std::exchange(channel.playing, song.path.isEmpty() ? SongInfo() : song);
    }
    // The rate and the path are each published only when they differ. A new song at the same rate
    // publishes only its path.
    if (song.sampleRate != previous.sampleRate)
        store.publish(runTimeKeys.playRate(number), song.sampleRate);
    if (song.path != previous.path)
        store.publish(runTimeKeys.playing(number), song.path);
}

SongInfo RunTimeValues::songInfo(int number) const
{
    if (number < 1 || number > kChannelCount)
        return SongInfo();
    const ChannelRunTime& channel = channelRunTime[size_t(number)];
    MutexLocker locker(&channel.lock);
    return channel.playing;
}

void RunTimeValues::setSongInfo(const QList<SongInfo>& songs)
{
    bool changed = false;
    {
        MutexLocker locker(&songLock);
        for (const SongInfo& song : songs)
            changed = addSong(song) || changed;
    }
    if (changed)
        store.publish(RunTimeKeys::kSongInfo, QVariant());
}

bool RunTimeValues::reportSong(int number, SongRecord* record)
{
    // When the mail is full, false is returned before any wake, and the record stays with the
    // caller.
    if (number < 1 || number > kChannelCount || !songMail[size_t(number)].put(record))
        return false;
    songWake.wake();
    return true;
}

bool RunTimeValues::addSong(const SongInfo& song)
{
    if (song.path.isEmpty())
        return false;
    const auto found = songTable.constFind(song.path);
    if (found != songTable.constEnd() && !songChanged(*found, song))
        return false;
    // Inserts a path that is not yet in the table, or replaces a kept record whose kind or rate
    // differ.
    songTable.insert(song.path, song);
    return true;
}

void RunTimeValues::takeSongMail()
{
    bool changed = false;
    for (int number = 1; number <= kChannelCount; ++number) {
        while (SongRecord* taken = songMail[size_t(number)].take()) {
            // Each record taken from the ring is owned here and freed after it has been copied
            // into the table and into the channel's playing song.
            const std::unique_ptr<SongRecord> record(taken);
            {
                MutexLocker locker(&songLock);
                // The song lock is released before setPlayInfo takes the channel's lock and
                // publishes, so the two locks are never held together.
                changed = addSong(record->song) || changed;
            }
            setPlayInfo(number, record->song);
        }
    }
    // One song-list announcement covers every channel drained during this wake.
    if (changed)
        store.publish(RunTimeKeys::kSongInfo, QVariant());
}

QHash<QString, SongInfo> RunTimeValues::songInfos() const
{
    MutexLocker locker(&songLock);
    return songTable;
}

void RunTimeValues::addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group)
{
    if (group == nullptr || number < 1 || number > kChannelCount)
        return;
    RdsLog& log = rdsLogs[size_t(number)];
    // The key is rebuilt only when the channel's RDS source changes. The first call for a channel
    // finds the key empty and builds it.
    if (log.key.isEmpty() || log.rdsSource != rdsSource) {
        log.rdsSource = rdsSource;
        log.key = RunTimeKeys::rdsLog(number, rdsSource);
    }
    RdsLogRecord::write(log.record, group, timeOfDay);
    // The same QByteArray is written again on every call. The QVariant shares it with subscribers,
    // so a subscriber that still holds the previous record makes the next write copy it.
    store.publish(log.key, QVariant(log.record));
}
