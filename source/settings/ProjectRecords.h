#pragma once

#include "settings/AFEntry.h"
#include "settings/AudioSource.h"
#include "settings/EON.h"
#include "settings/Playlist.h"
#include "settings/RDSSource.h"
#include "settings/ReadWriteLock.h"
#include "settings/TMCSource.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

class Settings;

// Owns the in-memory records of the open project (audio sources, playlists,
// RDS and TMC sources, the board's band and attenuation) and the lock that
// guards them, with the audio and playlist operations and the links of EON
// rows to the sources their channels send. Each record changes together
// with its keys in the store.
class ProjectRecords
{
public:
    explicit ProjectRecords(Settings& store);

    // Always taken before the key store's own lock, never after it; the
    // board threads copy the records under it.
    mutable ReadWriteLock lock;

    // The maps themselves, for the store's collaborators that read or
    // write them under the lock.
    QMap<int, AudioSource>& audioMap() REQUIRES(lock) { return audioRecords; }
    const QMap<int, AudioSource>& audioMap() const REQUIRES_SHARED(lock) { return audioRecords; }
    QMap<int, Playlist>& playlistMap() REQUIRES(lock) { return playlistRecords; }
    const QMap<int, Playlist>& playlistMap() const REQUIRES_SHARED(lock) { return playlistRecords; }
    QMap<int, RDSSource>& rdsMap() REQUIRES(lock) { return rdsRecords; }
    const QMap<int, RDSSource>& rdsMap() const REQUIRES_SHARED(lock) { return rdsRecords; }
    QMap<int, TMCSource>& tmcMap() REQUIRES(lock) { return tmcRecords; }
    const QMap<int, TMCSource>& tmcMap() const REQUIRES_SHARED(lock) { return tmcRecords; }

    int band() const;
    int attenuation() const;
    void setBandAttn(int& band, int& attn);

    QMap<int, AudioSource> audioSources() const;
    AudioSource audioSource(int number) const;
    AudioSource setAudio(const QString& path);
    bool removeAudio(int number);
    bool setAudioUsed(int number, bool used);
    bool setAudioType(int number, int type);
    bool setAudioName(int number, const QString& name);
    bool setAudioFile(int number, const QString& path);
    bool setAudioSignal(int number, int frq1, int frq2, int vol1, int vol2, int time);

    QMap<int, Playlist> playlists() const;
    QStringList playlist(int number) const;
    QStringList addPlaylistFiles(int number, int row, const QStringList& paths);
    QStringList removePlaylistFiles(int number, const QStringList& paths);
    bool setPlaylistName(int number, const QString& name);
    int newPlaylist();
    bool deletePlaylist(int number);
    void writePlaylist(const QString& group, const QStringList& items);

    QMap<int, RDSSource> rdsSources() const;
    RDSSource rdsSource(int id) const;
    QMap<int, TMCSource> tmcSources() const;
    TMCSource tmcSource(int id) const;
    // What of source id's encoder fills the group code (OdaGroupOwner);
    // empty when an ODA row may take it.
    QString odaGroupOwner(int id, int groupCode) const;
    QString odaGroupOwnerLocked(const RDSSource& source, int groupCode) const REQUIRES_SHARED(lock);

    // Key and text of values to publish once the records are let go of.
    using Publications = QList<std::pair<QString, QString>>;

    void publishEON(int id, const RDSSource& rec);
    void publishEONLocked(int id, const RDSSource& rec) REQUIRES(lock);
    // Every EON entry that names a channel, from the source that channel
    // sends, in one pass over the sources.
    void publishAllEONsLocked() REQUIRES(lock);
    EON linkedEON(EON entry) const REQUIRES_SHARED(lock);
    // The AF list of the network that an EON row's channel carries: that
    // channel's own frequency, the automatic list and the manual list of its
    // RDS source. False when the channel names no known source.
    bool linkedAF(int channel, QList<AFEntry>& list) const REQUIRES_SHARED(lock);
    bool linkedAF(const QMap<int, RDSSource>& sources, int channel, QList<AFEntry>& list) const;
    // Gives a linked EON row the AF list its network sends now and publishes
    // it as "rds.<id>.eon.<row>.af" when it changed.
    void followLinkedAF(int id, int row, EON& entry) REQUIRES(lock);
    // As followLinkedAF(), on sources, adding its publication to changed.
    void followLinkedAF(const QMap<int, RDSSource>& sources, int id, int row, EON& entry,
                        Publications& changed) const;
    // followLinkedAF for every linked row of every source.
    void followAllLinkedAFs() REQUIRES(lock);
    void followAllLinkedAFs(QMap<int, RDSSource>& sources, Publications& changed) const;
    void logUnknownTmcSources() const REQUIRES_SHARED(lock);
    // The ODA rows a file holds in a group type eRT, RT+ or TMC fills: kept
    // as written, and off the air.
    void logOdaRowsInTakenTypes() const REQUIRES_SHARED(lock);
    // eRT or RT+ switched on or announced in a type the rate table gives no
    // groups (a file's type that took the default, say): nothing of it goes
    // out until the type has a rate.
    void logTextTypesWithoutRate() const REQUIRES_SHARED(lock);

private:
    Settings& store;
    QMap<int, AudioSource> audioRecords GUARDED_BY(lock);
    QMap<int, Playlist> playlistRecords GUARDED_BY(lock);
    QMap<int, RDSSource> rdsRecords GUARDED_BY(lock);
    QMap<int, TMCSource> tmcRecords GUARDED_BY(lock);
    int bandValue GUARDED_BY(lock) = -1; // not known until a project has been read
    int attnValue GUARDED_BY(lock) = 0;
};
