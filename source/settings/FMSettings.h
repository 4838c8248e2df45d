#pragma once

#include "settings/AudioSource.h"
#include "settings/ChannelConfig.h"
#include "settings/ChannelKeyTable.h"
#include "settings/ChannelStatus.h"
#include "settings/InheritingMutex.h"
#include "settings/KeyInfo.h"
#include "settings/Playlist.h"
#include "settings/RDSSource.h"
#include "settings/Settings.h"
#include "settings/SongInfo.h"
#include "settings/TMCSource.h"

#include "dynamic/Event.h"
#include "settings/ReadWriteLock.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTime>

#include <array>
#include <utility>
#include <vector>

// The store of one open project: the ini-backed key store plus the schema,
// the in-memory records of audio, playlist, RDS and TMC sources and the
// command layer. The records are guarded by recordsLock, which is always taken
// before the key store's own lock, never after it.
class FMSettings : public Settings
{
    Q_OBJECT
public:
    static constexpr int kChannelCount = 96;

    explicit FMSettings(const QString& fileName, QObject* parent = nullptr);
    ~FMSettings() override;

    static void defineKeys();

    // --- channels and board values
    ChannelConfig channel(int number) const;
    // Takes the one field a channel key names ("gain", "idrds") into config
    // as channel() reads it, from the value a notification of the key
    // carries (null: the key was removed), without asking the store: each
    // change of a key is notified with the value it stored. False when the
    // name is no field of the record.
    static bool takeChannelField(int number, QStringView name, const QVariant& value,
                                 ChannelConfig& config);
    void setChannelConfig(int number, const ChannelConfig& config);
    int band() const;
    int attenuation() const;
    // Clamps both in place to the values in force, stores them and sets the
    // bounds of "channel.freq" for the band.
    void setBandAttn(int& band, int& attn);

    // --- audio sources
    QMap<int, AudioSource> audioSources() const;
    AudioSource audioSource(int number) const;
    AudioSource setAudio(const QString& path);
    bool removeAudio(int number);
    bool setAudioUsed(int number, bool used);
    bool setAudioType(int number, int type);
    bool setAudioName(int number, const QString& name);
    bool setAudioFile(int number, const QString& path);
    bool setAudioSignal(int number, int frq1, int frq2, int vol1, int vol2, int time);

    // --- playlists
    QMap<int, Playlist> playlists() const;
    QStringList playlist(int number) const;
    QStringList addPlaylistFiles(int number, int row, const QStringList& paths);
    QStringList removePlaylistFiles(int number, const QStringList& paths);
    bool setPlaylistName(int number, const QString& name);
    int newPlaylist();
    bool deletePlaylist(int number);
    void writePlaylist(const QString& group, const QStringList& items);

    // --- RDS and TMC sources
    QMap<int, RDSSource> rdsSources() const;
    RDSSource rdsSource(int id) const;
    // Writes every scalar field, the log files and the RadioText+ tags of rec;
    // unchanged values cause nothing. The lists eon, oda, af, afs, afr, gmin
    // and the fields used and name have their own setters.
    bool setRDS(int id, const RDSSource& rec);
    // Re-enables the lowest-numbered unused source or creates a new one;
    // returns its number.
    int newRDS();
    bool removeRDS(int id);
    // True when the name changed.
    bool setRDSName(int id, const QString& name);
    // Linked entries (channel != 0) take PI, PS, PTY, TP, TA and AF lists of
    // the source their channel uses; list is refreshed in place. A list
    // with a row the encoder cannot carry as given (a field outside its
    // rule, a PS too long for its field or with characters its coding
    // lacks) is refused whole, as SET refuses it: nothing is written, false
    // is returned and refusal, when given, names the row (from 0) and why.
    bool setEON(int id, QList<EON>& list, QString* refusal = nullptr, int* refusedRow = nullptr);
    // Refreshes and publishes the EON entries of every source that point at
    // a channel using source id.
    void publishEON(int id, const RDSSource& rec);
    // Refuses a list with a row the encoder cannot carry as setEON does.
    bool setODA(int id, const QList<ODARow>& list, QString* refusal = nullptr,
                int* refusedRow = nullptr);
    // Sets the regional flags of list in place from the source's afr.
    bool setAFs(int id, QList<AFEntry>& list);
    // Toggles one frequency (x10) in the regional list.
    bool setAFr(int id, uint freq);
    bool setGroupRates(int id, const std::array<GroupRate, GroupRate::kGroupCount>& rates);

    QMap<int, TMCSource> tmcSources() const;
    TMCSource tmcSource(int id) const;
    // Re-enables the lowest-numbered unused source or creates a new one;
    // returns its row, its position in number order from 0.
    int newTMC();
    bool removeTMC(int id);
    bool setTMCName(int id, const QString& name);
    // Writes the scalar fields of src and the stored messages; src's
    // messages and service key table are not taken.
    bool setTMCFile(int id, const TMCSource& src);
    bool setTMCWord(int id, quint8 index, quint16 value);
    // An index at or beyond the count appends the message. A message the
    // encoder cannot carry as given (a field or label outside its rule) is
    // refused as SET refuses it: nothing is written, false is returned and
    // refusal, when given, says why.
    bool setTMCMessage(int id, int index, const TMCMessage& message, QString* refusal = nullptr);
    // Drops the messages from index to the end.
    void removeTMCMessage(int id, int index);

    // --- project reader
    // Each reads group kind.N of the file into record n (removing the record
    // when the group has no keys) and returns a copy; n < 1 touches nothing.
    Playlist loadPlaylist(int n);
    AudioSource loadAudio(int n);
    RDSSource loadRDS(int n);
    TMCSource loadTMC(int n);
    // Re-reads the records of the family the key starts with
    // ("playlist.", "audio.", "rds.", "tmc.") for every number in ids.
    void reloadGroup(const QString& key, const QList<int>& ids);

    // --- run-time values
    // Reported by the board threads, never written to the project file; each
    // change is announced by publishing its run-time key, without waiting
    // (publishWithoutWaiting()).
    void setChannelStatus(int number, const ChannelStatus& status);
    ChannelStatus channelInfo(int number) const;
    void setPlayInfo(int number, const SongInfo& song);
    SongInfo songInfo(int number) const;
    void setSongInfo(int number, const QList<SongInfo>& songs);
    QHash<QString, SongInfo> songInfos() const;
    // group points at the 13 packed bytes of the group as sent.
    void addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group);

    // --- name lists for the source choosers
    QMap<int, QString> audioSourceNames() const;
    QMap<int, QString> rdsSourceNames() const;
    QMap<int, QString> tmcSourceNames() const;
    static QStringList audioTypeNames();
    // The keys of a TMC source's system information with the values src
    // gives them, the fields carried in its variant words included; "ltcc"
    // only while va0 sends the country code.
    static std::vector<std::pair<const char*, QVariant>> tmcSystemInfo(const TMCSource& src);

    // --- command layer (text commands of the remote server and the timeline)
    enum Code
    {
        NoError = 0,
        UnknownKey = 1,
        OutOfRange = 2,
        Unchanged = 3,
        WrongCount = 4,
        NotAList = 5,
        NotSet = 6,
        UseAdd = 7,
        NoSource = 8,
    };
    static QString resolveKey(QString keyPath, int* instance = nullptr);
    QString errorText(int code) const;
    int setOne(const QString& key, const QVariant& value, bool notify, QObject* sender);
    int set(const QString& keyPath, const QVariant& value, bool notify = true,
            QObject* sender = nullptr);
    QVariant get(const QString& keyPath) const;
    QStringList knownKeys(const QString& path) const;
    QString help(const QString& path) const;
    int add(const QString& keyPath, const QVariant& item);
    int del(const QString& keyPath);
    // Families numbered by channel ("channel.", "chstatus."):
    // false when the instance list names a channel that cannot exist.
    // The integer a key without instances ("board.band") is given as text:
    // NoError, or OutOfRange when the text is no integer or lies outside
    // the key's bounds (the error text then names them).
    int readInteger(const QString& schemaKey, const QString& text, int& number);
    static bool channelInstancesExist(const QString& prefix, const QList<int>& instances);
    // Why the encoder could not carry an item of a list key ("rds.oda.")
    // as given, in the words of a refused SET; empty when it can.
    static QString itemRefusal(const QString& schemaKey, const QString& text);

    // --- frequency plan, distances and automatic AF lists
    void setModulatorCount(int count);
    void updateAllDistances();
    void setChannelFreq(int channel, double mhz, bool used);
    void updateDistance();
    void publishDistances() const;
    void updateAutoAF(bool request);

    // --- event roll of the timeline
    void setRoll(const QString& group, const QList<Event>& events, const QSet<int>& expanded,
                 bool repeat);
    void setEvent(quint32 row, const QString& group, const Event& event);
    void delEvent(quint32 row, const QString& group);
    void eventOption(const QString& group, const QSet<int>& expanded, bool repeat);
    QList<Event> events(const QString& group, QSet<int>& expanded, bool& repeat) const;

    // Schema entry of the key the command layer resolved last; after a
    // refused list item, the rule of the field that broke it.
    KeyInfo keyInfo;
    // The field of a list item that a refusal names (from 0), or -1.
    int errorField = -1;
    // The value in the form the last set() stored it, or would have stored
    // it when unchanged; a reply names that, not the text as typed.
    QVariant lastWritten;

signals:
    // After every write of changes to the file: complete is false when the
    // changes are not on disk (writeError says why); they are kept and
    // written again with the next change.
    void written(bool complete);

private:
    int writeOne(const QString& key, const QVariant& value, bool notify, QObject* sender,
                 QVariant& written);
    bool frequencyInBand(const QString& usedKey);
    int checkListValue(const KeyInfo& info, const QString& text, QVariant& written);
    bool namesTmcSource(qint64 number) const;
    int checkText(const QString& storedKey, const KeyInfo& info, const QString& text);
    QByteArray codingOf(const QString& storedKey, int domain) const;
    bool sharesOdaGroup(const QString& storedKey, const QString& schemaKey, qint64 type);
    static QVariant normalValue(const QString& keyPath, const QVariant& stored);
    QString limitText() const;
    static QString limitTextOf(const KeyInfo& rule);
    static QString codingWord(int domain, const QByteArray& coding);
    QString eonRefusal(int id, const EON& row) const;
    // Takes the rule that a refusal of the next check names, as a whole key.
    void takeRule(const KeyInfo& rule);
    QVariant boardValue(const QString& keyPath) const;

protected:
    void writeChecked(bool complete) override { emit written(complete); }
    void load();
    // Brings the numbers of the file into the schema's ranges before they
    // are read: what SET refuses is never sent because a file held it.
    void conformToSchema();
    void conformValue(const QString& storedKey, const KeyInfo& info);
    bool conformListValue(const QString& storedKey, const KeyInfo& info);
    void conformText(const QString& storedKey, const KeyInfo& info);
    void conformOdaGroups(const QString& group);
    void conformCoding(const QString& storedKey, const KeyInfo& info);
    void leaveOutRows(const QString& family, const QList<int>& rows);
    void loadBoard();
    void loadGroups();
    void logUnknownTmcSources() const REQUIRES_SHARED(recordsLock);
    void readGroupRates(int n, RDSSource& source);
    void readRadioTextTags(int n, RDSSource& source);
    void readEONs(int n, RDSSource& source) REQUIRES(recordsLock);
    void readODAs(int n, RDSSource& source);
    void publishEONLocked(int id, const RDSSource& rec) REQUIRES(recordsLock);
    // Every EON entry that names a channel, from the source that channel
    // sends, in one pass over the sources.
    void publishAllEONsLocked() REQUIRES(recordsLock);
    EON linkedEON(EON entry) const REQUIRES_SHARED(recordsLock);
    // The AF list of the network that an EON row's channel carries: that
    // channel's own frequency, the automatic list and the manual list of its
    // RDS source. False when the channel names no known source.
    bool linkedAF(int channel, QList<AFEntry>& list) const REQUIRES_SHARED(recordsLock);
    bool linkedAF(const QMap<int, RDSSource>& sources, int channel, QList<AFEntry>& list) const;
    // Key and text of values to publish once the records are let go of.
    using Publications = QList<std::pair<QString, QString>>;
    // Gives a linked EON row the AF list its network sends now and publishes
    // it as "rds.<id>.eon.<row>.af" when it changed.
    void followLinkedAF(int id, int row, EON& entry) REQUIRES(recordsLock);
    // As followLinkedAF(), on sources, adding its publication to changed.
    void followLinkedAF(const QMap<int, RDSSource>& sources, int id, int row, EON& entry,
                        Publications& changed) const;
    // followLinkedAF for every linked row of every source.
    void followAllLinkedAFs() REQUIRES(recordsLock);
    void followAllLinkedAFs(QMap<int, RDSSource>& sources, Publications& changed) const;
    // The automatic AF lists, or without them the linked rows' lists, worked
    // out anew and published where they changed.
    void refreshAFLists() EXCLUDES(recordsLock);
    // Removes the numbered keys (and what lies below them) of a group from
    // count upward, so that no deleted row comes back on the next load.
    void removeNumberedFrom(const QString& group, int count);
    void writeTMCMessagesFrom(int id, int first) REQUIRES(recordsLock);
    // With held, only the fields whose values differ from it.
    void writeRDSScalars(int id, const RDSSource& rec, const RDSSource* held = nullptr);
    // With held, only the fields whose values differ from it.
    void writeTMCSystemInfo(int id, const TMCSource& src, const TMCSource* held = nullptr);
    // After a write of tmc.N/ltn, sid, ltcc or ltecc, writes the variant
    // word that carries the field (without notice) and returns its key; an
    // empty key when the key is no such field or the word did not change.
    QString syncTMCWord(const QString& key);

    int gminFlag = 0; // 1: the stream-0 group rates in the file are groups per minute

    mutable ReadWriteLock recordsLock;
    QMap<int, AudioSource> audioMap GUARDED_BY(recordsLock);
    QMap<int, Playlist> playlistMap GUARDED_BY(recordsLock);
    QMap<int, RDSSource> rdsMap GUARDED_BY(recordsLock);
    // True while the load reads the groups of the file.
    bool loadingGroups = false;
    QMap<int, TMCSource> tmcMap GUARDED_BY(recordsLock);

    // The automatic AF lists of sources, a copy of the records; what is to
    // be published is added to changed.
    void computeAutoAF(QMap<int, RDSSource>& sources, Publications& changed);
    bool addAFEntry(const QMap<int, RDSSource>& sources, QList<AFEntry>& list, int channel,
                    int source) const;
    void moveListItem(const QString& from, const QString& to);

    QMap<int, double> frequencyTable; // used channels -> MHz
    QMap<int, double> distanceTable;  // channel -> MHz to the nearest other
    QMap<int, QList<AFEntry>> publishedAF;
    bool autoAF = false;

    int modulatorCount = 1;
    int bandValue = -1; // not known until a project has been read
    int attnValue = 0;

    // Run-time values, under locks of their own: the board threads set
    // them many times a second and must not wait for a writer of the
    // records, which may hold recordsLock for a while, nor for each other.
    // Each channel has its own lock (one board thread sets it, the window
    // reads it); the songs the decoders listed share one. Held only for a
    // lookup or a copy, never while publishing; taken alone.
    struct ChannelRunTime
    {
        mutable InheritingMutex lock;
        ChannelStatus status GUARDED_BY(lock);
        SongInfo playing GUARDED_BY(lock);
    };
    std::array<ChannelRunTime, kChannelCount + 1> channelRunTime; // by channel number
    const ChannelKeyTable runTimeKeys{kChannelCount};
    mutable InheritingMutex songLock;
    QHash<QString, SongInfo> songTable GUARDED_BY(songLock);
};
