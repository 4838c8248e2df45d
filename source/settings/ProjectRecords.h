#pragma once

#include "settings/AFEntry.h"
#include "settings/AudioSource.h"
#include "settings/EON.h"
#include "settings/Playlist.h"
#include "settings/RDSSource.h"
#include "settings/ReadWriteLock.h"
#include "settings/TMCSource.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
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

    // The names of the used sources by number, for the source choosers
    // (audio source 0 and RDS sources below 1 are none of them).
    QMap<int, QString> usedAudioNames() const;
    QMap<int, QString> usedRDSNames() const;
    QMap<int, QString> usedTMCNames() const;

    QMap<int, RDSSource> rdsSources() const;
    RDSSource rdsSource(int id) const;
    std::optional<RDSSource> findRDS(int id) const;
    QMap<int, TMCSource> tmcSources() const;
    TMCSource tmcSource(int id) const;
    std::optional<TMCSource> findTMC(int id) const;
    bool hasTMC(int id) const;
    // What of source id's encoder fills the group code (OdaGroupOwner);
    // empty when an ODA row may take it.
    QString odaGroupOwner(int id, int groupCode) const;

    // What follows a change of an RDS record under the same lock.
    enum class After
    {
        Nothing,
        // The EON rows that link to the source take its values (publishEON).
        PublishEON,
        // Every linked EON row takes the AF list its network sends now.
        FollowLinkedAFs,
    };
    // Runs change on the record of RDS source id, made when missing, under
    // the write lock: the board threads see the record together with the
    // keys change writes for it. known tells whether the record was there.
    void changeRDS(int id, const std::function<void(RDSSource& record, bool known)>& change,
                   After after = After::Nothing);
    // As changeRDS() for a source the records hold; false, and change not
    // run, when they hold none.
    bool changeKnownRDS(int id, const std::function<void(RDSSource& record)>& change);
    void changeTMC(int id, const std::function<void(TMCSource& record, bool known)>& change);
    bool changeKnownTMC(int id, const std::function<void(TMCSource& record)>& change);
    // The lowest-numbered unused source from 1; 0 when each is in use.
    int firstUnusedRDS() const;
    int firstUnusedTMC() const;
    // The number a new source takes.
    int nextRDSNumber() const;
    int nextTMCNumber() const;
    // The place of TMC source id among the sources in number order, from 0.
    int tmcRow(int id) const;

    // Key and text of values to publish once the records are let go of.
    using Publications = QList<std::pair<QString, QString>>;

    void publishEON(int id, const RDSSource& rec);
    // The rows as the encoder takes them: a linked row (channel != 0) with
    // PI, PS, PTY, TP, TA and AF lists of the source its channel sends.
    QList<EON> linkedEONs(QList<EON> rows) const;
    // The AF list of the network that an EON row's channel carries: that
    // channel's own frequency, the automatic list and the manual list of its
    // RDS source. False when the channel names no known source.
    bool linkedAF(const QMap<int, RDSSource>& sources, int channel, QList<AFEntry>& list) const;
    // As linkedAF() on the records, with loading in place of the record of
    // source n, which the reader is filling.
    bool linkedAF(int n, const RDSSource& loading, int channel, QList<AFEntry>& list) const;
    // As followLinkedAF, on sources, adding its publication to changed.
    void followLinkedAF(const QMap<int, RDSSource>& sources, int id, int row, EON& entry,
                        Publications& changed) const;
    // followLinkedAF for every linked row of every source.
    void followAllLinkedAFs(QMap<int, RDSSource>& sources, Publications& changed) const;
    // The automatic AF list of each source by number, as worked out beside
    // a copy of the records; a source it does not name has none.
    using AFLists = QMap<int, QList<AFEntry>>;
    // A linked EON row whose AF list changes: row of source id, naming
    // channel.
    struct RowAF
    {
        int id = 0;
        int row = 0;
        int channel = 0;

        // "rds.<id>.eon.<row>.af"
        QString key() const;
    };
    // The new AF list of the rows that name a channel and its published
    // form.
    struct ChannelList
    {
        QList<AFEntry> list;
        QString text;
    };
    // A large project has a linked row or three to a source, and few
    // channels: a row names its channel's list, not a copy of it, and its
    // key is made as it is published, not held all at once beside the rows.
    struct RowAFs
    {
        QList<RowAF> rows;
        QHash<int, ChannelList> lists;
    };
    // As followAllLinkedAFs(), leaving sources as they are (a copy of a
    // large project's records would be copied whole by a change): the rows
    // whose lists change, each to be published under its key. own, when
    // given, stands for the sources' automatic lists.
    RowAFs linkedAFChanges(const QMap<int, RDSSource>& sources, const AFLists* own) const;
    // What was worked out beside a copy of the records, in place of the
    // records' own: the automatic list of each source (when own is given)
    // and the list of each row whose channel is still the same. A change of
    // another field meanwhile stays.
    void takeAFLists(const AFLists* own, const RowAFs& rows);

    // --- the project reader's: each record as read from the file
    void clearAudioAndPlaylists();
    // Each puts record n in place, or takes it out when the file has none.
    void loadedPlaylist(int n, const std::optional<Playlist>& playlist);
    void loadedAudio(int n, const std::optional<AudioSource>& source);
    void loadedRDS(int n, const std::optional<RDSSource>& source, After after);
    void loadedTMC(int n, const std::optional<TMCSource>& source);
    // Once the channels' own sources of a file are read, before the rest:
    // each EON entry read so far that names a channel takes the values of
    // the source that channel sends. Logs nothing.
    void linkLoadedSources();
    // Once every group of a file is read: each EON entry that names a
    // channel takes the values of the source that channel sends, and what
    // the encoders will not send as the file has it is logged.
    void settleLoadedSources();

private:
    QString odaGroupOwnerLocked(const RDSSource& source, int groupCode) const REQUIRES_SHARED(lock);
    void publishEONLocked(int id, const RDSSource& rec) REQUIRES(lock);
    // Every EON entry that names a channel, from the source that channel
    // sends, in one pass over the sources. Published to nobody: the store
    // is still being read, and whoever listens later reads the rows.
    void linkAllEONsLocked() REQUIRES(lock);
    EON linkedEON(EON entry) const REQUIRES_SHARED(lock);
    // The AF list that channel's network sends when sent is the source it
    // sends (none: the channel names no known source).
    bool linkedAFOf(const RDSSource* sent, int channel, QList<AFEntry>& list) const;
    // As linkedAFOf() with automatic in place of the source's own list.
    bool linkedAFOf(const RDSSource* sent, const QList<AFEntry>& automatic, int channel,
                    QList<AFEntry>& list) const;
    // Gives a linked EON row the AF list its network sends now and publishes
    // it as "rds.<id>.eon.<row>.af" when it changed.
    void followLinkedAF(int id, int row, EON& entry) REQUIRES(lock);
    // The AF list that the linked rows naming a channel take, worked out
    // once for all of them (a large project has many rows to a channel);
    // text is its published form, made for the first row it changes.
    struct ChannelAF
    {
        bool linked = false;
        QList<AFEntry> list;
        QString text;
    };
    using ChannelAFs = QHash<int, ChannelAF>;
    ChannelAF& channelAF(const QMap<int, RDSSource>& sources, int channel, ChannelAFs& known,
                         const AFLists* own = nullptr) const;
    // Gives entry the list of af, adding its publication to changed when
    // the list changed; true then.
    static bool takeLinkedAF(int id, int row, EON& entry, ChannelAF& af, Publications& changed);
    // As takeLinkedAF() with the publication left to the caller: af's text
    // is made when the list changed.
    static bool takeLinkedAF(EON& entry, ChannelAF& af);
    void followAllLinkedAFs() REQUIRES(lock);
    void logUnknownTmcSources() const REQUIRES_SHARED(lock);
    // The ODA rows a file holds in a group type eRT, RT+ or TMC fills: kept
    // as written, and off the air.
    void logOdaRowsInTakenTypes() const REQUIRES_SHARED(lock);
    // eRT or RT+ switched on or announced in a type the rate table gives no
    // groups (a file's type that took the default, say): nothing of it goes
    // out until the type has a rate.
    void logTextTypesWithoutRate() const REQUIRES_SHARED(lock);
    void follow(int id, After after) REQUIRES(lock);
    // The RDS source channel sends, as its key holds it.
    int sourceOfChannel(int channel) const;

    Settings& store;
    // Always taken before the key store's own lock, never after it; the
    // board threads copy the records under it.
    mutable ReadWriteLock lock;
    QMap<int, AudioSource> audioRecords GUARDED_BY(lock);
    QMap<int, Playlist> playlistRecords GUARDED_BY(lock);
    QMap<int, RDSSource> rdsRecords GUARDED_BY(lock);
    QMap<int, TMCSource> tmcRecords GUARDED_BY(lock);
    int bandValue GUARDED_BY(lock) = -1; // not known until a project has been read
    int attnValue GUARDED_BY(lock) = 0;
};
