// Run-time values the board threads report: channel status, the song each
// channel plays, the songs the decoders have listed, and the RDS groups sent.
// They are published, never stored in the project file, and without
// waiting: a board thread that finds the subscribers' queues held sends them
// on a later tick. The locks are let go before publishing: a channel's
// values come from its one board thread, so they are announced in the order
// they were set, and the status and song list announcements carry no value
// (a listener reads the table).
#include "settings/FMSettings.h"
#include "settings/MutexLocker.h"
#include "settings/RdsLogRecord.h"
#include "settings/RunTimeKeys.h"

#include <array>
#include <utility>

namespace {

bool songChanged(const SongInfo& old, const SongInfo& song)
{
    return old.path != song.path || old.kind != song.kind || old.sampleRate != song.sampleRate;
}

} // namespace

void FMSettings::setChannelStatus(int number, const ChannelStatus& status)
{
    if (number < 1 || number > kChannelCount)
        return;
    {
        ChannelRunTime& channel = channelRunTime[size_t(number)];
        MutexLocker locker(&channel.lock);
        channel.status = status;
    }
    publishWithoutWaiting(runTimeKeys.channelStatus(number), QVariant());
}

ChannelStatus FMSettings::channelInfo(int number) const
{
    if (number < 1 || number > kChannelCount)
        return ChannelStatus();
    const ChannelRunTime& channel = channelRunTime[size_t(number)];
    MutexLocker locker(&channel.lock);
    return channel.status;
}

void FMSettings::setPlayInfo(int number, const SongInfo& song)
{
    if (number < 1 || number > kChannelCount)
        return;
    SongInfo previous;
    {
        ChannelRunTime& channel = channelRunTime[size_t(number)];
        MutexLocker locker(&channel.lock);
        previous = std::exchange(channel.playing, song.path.isEmpty() ? SongInfo() : song);
    }
    if (song.sampleRate != previous.sampleRate)
        publishWithoutWaiting(runTimeKeys.playRate(number), song.sampleRate);
    if (song.path != previous.path)
        publishWithoutWaiting(runTimeKeys.playing(number), song.path);
}

SongInfo FMSettings::songInfo(int number) const
{
    if (number < 1 || number > kChannelCount)
        return SongInfo();
    const ChannelRunTime& channel = channelRunTime[size_t(number)];
    MutexLocker locker(&channel.lock);
    return channel.playing;
}

void FMSettings::setSongInfo(int /*number*/, const QList<SongInfo>& songs)
{
    bool changed = false;
    {
        MutexLocker locker(&songLock);
        for (const SongInfo& song : songs) {
            const auto found = songTable.constFind(song.path);
            if (found != songTable.constEnd() && !songChanged(*found, song))
                continue;
            songTable.insert(song.path, song);
            changed = true;
        }
    }
    if (changed)
        publishWithoutWaiting(RunTimeKeys::kSongInfo, QVariant());
}

QHash<QString, SongInfo> FMSettings::songInfos() const
{
    MutexLocker locker(&songLock);
    return songTable;
}

void FMSettings::addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group)
{
    const QByteArray record = RdsLogRecord::make(group, timeOfDay);
    if (record.isEmpty())
        return;
    // A channel logs the groups of one RDS source, eleven a second: its key
    // is built when the source changes, once per thread, as no other thread
    // touches that thread's keys.
    struct LogKey
    {
        int rdsSource = 0;
        QString key;
    };
    thread_local std::array<LogKey, kChannelCount + 1> logKeys;
    if (number < 1 || number > kChannelCount) {
        publishWithoutWaiting(RunTimeKeys::rdsLog(number, rdsSource), record);
        return;
    }
    LogKey& logKey = logKeys[size_t(number)];
    if (logKey.key.isEmpty() || logKey.rdsSource != rdsSource)
        logKey = {rdsSource, RunTimeKeys::rdsLog(number, rdsSource)};
    publishWithoutWaiting(logKey.key, record);
}
