#pragma once

#include "settings/ChannelKeyTable.h"
#include "settings/ChannelStatus.h"
#include "settings/Mutex.h"
#include "settings/SongInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <array>

class Settings;

// Owns the run-time values the board threads report (channel status, the
// song each channel plays, the songs the decoders listed) and publishes them
// with the RDS groups sent; they are never stored in the project file.
class RunTimeValues
{
public:
    // Channels 1 to 96 of the four boards.
    static constexpr int kChannelCount = 96;

    explicit RunTimeValues(const Settings& store);

    void setChannelStatus(int number, const ChannelStatus& status);
    ChannelStatus channelInfo(int number) const;
    void setPlayInfo(int number, const SongInfo& song);
    SongInfo songInfo(int number) const;
    void setSongInfo(int number, const QList<SongInfo>& songs);
    QHash<QString, SongInfo> songInfos() const;
    void addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group);

private:
    const Settings& store;
    // Under locks of their own, not the records' lock: the board threads set
    // them many times a second and must not wait for a writer of the
    // records, which may hold that lock for a while, nor for each other.
    // Each channel has its own lock (one board thread sets it, the window
    // reads it); the songs the decoders listed share one. Held only for a
    // lookup or a copy, never while publishing; taken alone.
    struct ChannelRunTime
    {
        mutable Mutex lock;
        ChannelStatus status GUARDED_BY(lock);
        SongInfo playing GUARDED_BY(lock);
    };
    std::array<ChannelRunTime, kChannelCount + 1> channelRunTime; // by channel number
    const ChannelKeyTable runTimeKeys{kChannelCount};
    mutable Mutex songLock;
    QHash<QString, SongInfo> songTable GUARDED_BY(songLock);
};
