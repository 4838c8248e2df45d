// Run-time values the board threads report: channel status, the song each
// channel plays, the songs the decoders have listed, and the RDS groups sent.
// They are published, never stored in the project file. The lock is let go
// before publishing: a channel's values come from its one board thread, so
// they are announced in the order they were set, and the status and song
// list announcements carry no value (a listener reads the table).
#include "settings/FMSettings.h"
#include "settings/RdsLogRecord.h"
#include "settings/RunTimeKeys.h"

#include <QMutexLocker>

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
        QMutexLocker locker(&runtimeLock);
        statusTable.insert(number, status);
    }
    publish(RunTimeKeys::channelStatus(number), QVariant());
}

ChannelStatus FMSettings::channelInfo(int number) const
{
    QMutexLocker locker(&runtimeLock);
    return statusTable.value(number);
}

void FMSettings::setPlayInfo(int number, const SongInfo& song)
{
    SongInfo previous;
    {
        QMutexLocker locker(&runtimeLock);
        previous = playTable.value(number);
        if (song.path.isEmpty())
            playTable.remove(number);
        else
            playTable.insert(number, song);
    }
    if (song.sampleRate != previous.sampleRate)
        publish(RunTimeKeys::playRate(number), song.sampleRate);
    if (song.path != previous.path)
        publish(RunTimeKeys::playing(number), song.path);
}

SongInfo FMSettings::songInfo(int number) const
{
    QMutexLocker locker(&runtimeLock);
    return playTable.value(number);
}

void FMSettings::setSongInfo(int /*number*/, const QList<SongInfo>& songs)
{
    bool changed = false;
    {
        QMutexLocker locker(&runtimeLock);
        for (const SongInfo& song : songs) {
            const auto found = songTable.constFind(song.path);
            if (found != songTable.constEnd() && !songChanged(*found, song))
                continue;
            songTable.insert(song.path, song);
            changed = true;
        }
    }
    if (changed)
        publish(RunTimeKeys::kSongInfo, QVariant());
}

QHash<QString, SongInfo> FMSettings::songInfos() const
{
    QMutexLocker locker(&runtimeLock);
    return songTable;
}

void FMSettings::addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group)
{
    const QByteArray record = RdsLogRecord::make(group, timeOfDay);
    if (record.isEmpty())
        return;
    publish(RunTimeKeys::rdsLog(number, rdsSource), record);
}
