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

#include <QThread>

namespace {

bool songChanged(const SongInfo& old, const SongInfo& song)
{
    return old.path != song.path || old.kind != song.kind || old.sampleRate != song.sampleRate;
}

} // namespace

RunTimeValues::RunTimeValues(const Settings& store)
    : store(store), songWake("RunTimeValues", [this] { takeSongMail(); })
{
}

void RunTimeValues::setChannelStatus(int number, const ChannelStatus& status)
{
    if (number < 1 || number > kChannelCount)
        return;
    {
        ChannelRunTime& channel = channelRunTime[size_t(number)];
        MutexLocker locker(&channel.lock);
        channel.status = status;
    }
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
    ChannelRunTime& channel = channelRunTime[size_t(number)];
    {
        MutexLocker locker(&channel.lock);
        channel.playing = song.path.isEmpty() ? SongInfo() : song;
    }
    // From a board thread announced by the store's thread when woken.
    channel.playingChanged.store(true, std::memory_order_release);
    if (QThread::currentThread() == store.thread())
        announcePlaying(number);
    else
        songWake.wake();
}

void RunTimeValues::announcePlaying(int number)
{
    ChannelRunTime& channel = channelRunTime[size_t(number)];
    if (!channel.playingChanged.exchange(false, std::memory_order_acq_rel))
        return;
    const SongInfo song = songInfo(number);
    if (song.sampleRate != channel.announced.sampleRate)
        store.publish(runTimeKeys.playRate(number), song.sampleRate);
    if (song.path != channel.announced.path)
        store.publish(runTimeKeys.playing(number), song.path);
    channel.announced = song;
}

SongInfo RunTimeValues::songInfo(int number) const
{
    if (number < 1 || number > kChannelCount)
        return SongInfo();
    const ChannelRunTime& channel = channelRunTime[size_t(number)];
    MutexLocker locker(&channel.lock);
    return channel.playing;
}

bool RunTimeValues::setSongInfo(int number, const QList<SongInfo>& songs)
{
    if (QThread::currentThread() != store.thread() && number >= 1 && number <= kChannelCount) {
        SongMail& mail = songMail[size_t(number)];
        const quint32 at = mail.put.load(std::memory_order_relaxed);
        if (at - mail.taken.load(std::memory_order_acquire) >= kSongMail)
            return false;
        // Shares the caller's list: the store's thread lets go of it.
        mail.lists[at % kSongMail] = songs;
        mail.put.store(at + 1, std::memory_order_release);
        songWake.wake();
        return true;
    }
    if (addSongs(songs))
        store.publish(RunTimeKeys::kSongInfo, QVariant());
    return true;
}

bool RunTimeValues::addSongs(const QList<SongInfo>& songs)
{
    bool changed = false;
    MutexLocker locker(&songLock);
    for (const SongInfo& song : songs) {
        const auto found = songTable.constFind(song.path);
        if (found != songTable.constEnd() && !songChanged(*found, song))
            continue;
        songTable.insert(song.path, song);
        changed = true;
    }
    return changed;
}

void RunTimeValues::takeSongMail()
{
    bool changed = false;
    for (SongMail& mail : songMail) {
        for (quint32 at = mail.taken.load(std::memory_order_relaxed);
             at != mail.put.load(std::memory_order_acquire); ++at) {
            const QList<SongInfo> songs = std::move(mail.lists[at % kSongMail]);
            mail.taken.store(at + 1, std::memory_order_release);
            changed = addSongs(songs) || changed;
        }
    }
    if (changed)
        store.publish(RunTimeKeys::kSongInfo, QVariant());
    for (int number = 1; number <= kChannelCount; ++number)
        announcePlaying(number);
}

QHash<QString, SongInfo> RunTimeValues::songInfos() const
{
    MutexLocker locker(&songLock);
    return songTable;
}

void RunTimeValues::addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group)
{
    if (group != nullptr)
        store.publish(RunTimeKeys::rdsLog(number, rdsSource), RdsLogRecord::make(group, timeOfDay));
}
