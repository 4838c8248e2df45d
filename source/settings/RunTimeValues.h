#pragma once

#include "settings/ChannelKeyTable.h"
#include "settings/ChannelStatus.h"
#include "settings/HandOverRing.h"
#include "settings/Mutex.h"
#include "settings/SongInfo.h"
#include "settings/SongRecord.h"
#include "settings/WakeFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <atomic>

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
    // In the store's thread: the songs go into the table at once.
    void setSongInfo(const QList<SongInfo>& songs);
    QHash<QString, SongInfo> songInfos() const;
    // From the channel's board thread: the song its decoder made current
    // goes, without a copy or a lock, into the channel's mail to the
    // store's thread, which puts it into the table, makes it the channel's
    // playing song and frees it when it wakes. A copy of the table that
    // the window holds while it walks it makes the table's next change copy
    // every song, and only the store's thread may pay for that. False, and
    // the record still the caller's, while the mail is full.
    bool reportSong(int number, SongRecord* record);
    // Song records a channel's mail holds.
    static constexpr quint32 kSongMail = 4;
    // In the store's thread, for every group a board sends: about a thousand
    // a second for 96 channels. A channel's key is made once for its RDS
    // source, and its record is written again in place while no subscriber
    // holds the last one, so a group nobody takes costs no allocation.
    void addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group);

private:
    const Settings& store;
    // Under locks of their own, not the records' lock: the thread that
    // drains the boards' reports sets them many times a second and must not
    // wait for a writer of the records, which may hold that lock for a while.
    // Each channel has its own lock (set from its board's reports, read by
    // the window and the servers); the songs the decoders listed share one.
    // Held only for a lookup or a copy, never while publishing; taken alone.
    // No board thread takes them: its reports and songs come through rings.
    struct ChannelRunTime
    {
        mutable Mutex lock;
        ChannelStatus status GUARDED_BY(lock);
        SongInfo playing GUARDED_BY(lock);
    };
    std::array<ChannelRunTime, kChannelCount + 1> channelRunTime; // by channel number
    const ChannelKeyTable runTimeKeys{kChannelCount};
    // Written by the store's thread only; the lock keeps readers in other
    // threads (songInfos()) off a change under way.
    mutable Mutex songLock;
    QHash<QString, SongInfo> songTable GUARDED_BY(songLock);

    // A channel's songs on their way from its one board thread to the
    // store's thread.
    std::array<HandOverRing<SongRecord, kSongMail>, kChannelCount + 1> songMail; // by number
    // A channel's last RDS log key and record (the store's thread only).
    struct RdsLog
    {
        int rdsSource = -1;
        QString key;
        QByteArray record;
    };
    std::array<RdsLog, kChannelCount + 1> rdsLogs; // by channel number
    bool addSong(const SongInfo& song) REQUIRES(songLock);
    // In the store's thread, when woken.
    void takeSongMail();
    WakeFile songWake;
};
