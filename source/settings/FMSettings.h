#pragma once

#include "settings/AudioSource.h"
#include "settings/ChannelConfig.h"
#include "settings/ChannelKeyTable.h"
#include "settings/ChannelStatus.h"
#include "settings/EventRoll.h"
#include "settings/FrequencyPlan.h"
#include "settings/KeyCommands.h"
#include "settings/KeyQueries.h"
#include "settings/KeyRefusal.h"
#include "settings/Playlist.h"
#include "settings/ProjectConform.h"
#include "settings/ProjectReader.h"
#include "settings/ProjectRecords.h"
#include "settings/RDSSource.h"
#include "settings/RunTimeValues.h"
#include "settings/Settings.h"
#include "settings/SongInfo.h"
#include "settings/SourceWriter.h"
#include "settings/TMCSource.h"

#include "dynamic/Event.h"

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
// command layer. Its parts are collaborators it owns, and its operations
// go to them: the records and their lock (ProjectRecords, with the writes
// of RDS and TMC sources in SourceWriter), the run-time values
// (RunTimeValues), the frequency plan (FrequencyPlan), the command layer
// (KeyCommands, KeyQueries), the project file reader (ProjectReader,
// ProjectConform) and the timeline's roll (EventRoll). The records' lock
// is always taken before the key store's own lock, never after it.
class FMSettings : public Settings
{
    Q_OBJECT
public:
    static constexpr int kChannelCount = RunTimeValues::kChannelCount;

    // How a new store reads its file.
    enum class Opening
    {
        // All of it before the constructor returns.
        Whole,
        // The channels and what they play (ProjectReader::loadChannelsFirst());
        // readRest() reads the rest. Until then the store holds what the
        // boards play and nothing else: only they may be given it.
        ChannelsFirst,
    };

    explicit FMSettings(const QString& fileName, QObject* parent = nullptr,
                        Opening opening = Opening::Whole);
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
    // The operator's edit of a source, which changes one field at a time:
    // as setRDS, but a changed key SET would refuse for what goes on air (a
    // text longer than its groups carry; a coding, scrolling or group under
    // which a stored text would go out cut or changed; eRT or RT+ in a type
    // already filled) is refused as SET refuses it. Nothing is written then,
    // false is returned and refusal, when given, says why. eRT or RT+ moved
    // takes its rate along as on SET.
    bool editRDS(int id, const RDSSource& rec, QString* refusal = nullptr);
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
    // Reads what a store opened ChannelsFirst left; once.
    void readRest();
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
    // change is announced by publishing its run-time key in the store's
    // thread.
    void setChannelStatus(int number, const ChannelStatus& status);
    ChannelStatus channelInfo(int number) const;
    void setPlayInfo(int number, const SongInfo& song);
    SongInfo songInfo(int number) const;
    // In the store's thread.
    void setSongInfo(const QList<SongInfo>& songs);
    QHash<QString, SongInfo> songInfos() const;
    // From a board thread: the record goes to the store's thread, which
    // frees it; false, and the record still the caller's, while that thread
    // has not taken the programme's earlier songs (see RunTimeValues).
    bool reportSong(int number, SongRecord* record);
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
    using Code = KeyRefusal::Code;
    using enum KeyRefusal::Code;
    static QString resolveKey(QString keyPath, int* instance = nullptr);
    QString errorText(int code) const;
    int setOne(const QString& key, const QVariant& value, bool notify, QObject* sender);
    // written, when given, receives the value in the form set() stored it,
    // or would have stored it when unchanged: a reply names that, not the
    // text as typed.
    int set(const QString& keyPath, const QVariant& value, bool notify = true,
            QObject* sender = nullptr, QVariant* written = nullptr);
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
    void enterWholePlan();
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

signals:
    // After every write of changes to the file: complete is false when the
    // changes are not on disk (writeError says why); they are kept and
    // written again with the next change.
    void written(bool complete);

protected:
    void writeChecked(bool complete) override { emit written(complete); }

private:
    void markChanged() { dirty.store(true, std::memory_order_release); }

    ProjectRecords records;
    RunTimeValues runTime;
    FrequencyPlan plan;
    SourceWriter sources;
    ProjectConform conform;
    ProjectReader reader;
    KeyCommands commands;
    KeyQueries queries;
    EventRoll roll;
    // What the last command of the command layer refused, for errorText():
    // a caller takes the text right after the command that failed.
    KeyRefusal lastRefusal;
};
