/*
 * Gathers the project store's parts behind one Settings object and forwards almost every call to
 * one of them. records answers reads of the sources and sources writes them. reader loads the
 * file, and commands and queries handle key paths. plan handles the frequency plan, runTime the
 * channels' live values, and roll the event timeline. The constructor defines the key schema and
 * then loads, either whole or channels first with the rest left for readRest. Each key command
 * clears lastRefusal before it runs, so errorText speaks of the latest command.
 */
#include "settings/FMSettings.h"

#include "settings/ParameterSchema.h"

// Parts share state by reference: plan, reader, commands and queries take records, and commands
// also takes sources and reader. sources, commands and roll each get a callback that marks the
// project as changed.
FMSettings::FMSettings(const QString& fileName, QObject* parent, Opening opening)
    : Settings(fileName, parent), records(*this), runTime(*this), plan(*this, records),
      sources(*this, records, [this] { markChanged(); }), conform(*this),
      reader(*this, records, plan, conform),
      commands(*this, records, sources, reader, [this] { markChanged(); }), queries(*this, records),
      roll(*this, [this] { markChanged(); })
{
    // Runs before either load, so loading meets a schema that is already defined.
    defineKeys();
    // Opening::Whole reads the file at once; any other opening reads the channels only, and the
    // rest stays unread until readRest().
    if (opening == Opening::Whole)
        reader.load();
    else
        reader.loadChannelsFirst();
}

void FMSettings::readRest()
{
    reader.loadRest();
}

FMSettings::~FMSettings() = default;

void FMSettings::defineKeys()
{
    ParameterSchema::define();
}

ChannelConfig FMSettings::channel(int number) const
{
    // Built fresh from the store on every call: each channel.N key present is read by its field's
    // rule, and an absent key takes the channel's default, e.g. channel 1 gets 87.5 MHz.
    return ChannelConfig::stored(*this, number);
}

bool FMSettings::takeChannelField(int number, QStringView name, const QVariant& value,
                                  ChannelConfig& config)
{
    // Takes one field by its key name. A null value, as for a removed key, sets that field's
    // default, and a name outside the channel fields leaves config as it is and gives false.
    return ChannelConfig::takeField(number, name, value, config);
}

void FMSettings::setChannelConfig(int number, const ChannelConfig& config)
{
    const QString prefix = QStringLiteral("channel.%1.").arg(number);
    // Writes only mono, devi, emph, rate and auto, with the flags as 0 or 1; used, mute, freq,
    // gain, volm and the source ids keep their stored values.
    setValue(prefix + QLatin1String("mono"), int(config.mono));
    setValue(prefix + QLatin1String("devi"), config.devi);
    setValue(prefix + QLatin1String("emph"), config.emph);
    setValue(prefix + QLatin1String("rate"), config.rate);
    setValue(prefix + QLatin1String("auto"), int(config.autoRate));
}

QMap<int, QString> FMSettings::audioSourceNames() const
{
    QMap<int, QString> names = records.usedAudioNames();
    // Entry 0 is the translated "<kein>" for no source, and it takes the place of any record
    // numbered 0.
    names.insert(0, tr("<kein>"));
    return names;
}

QMap<int, QString> FMSettings::rdsSourceNames() const
{
    QMap<int, QString> names = records.usedRDSNames();
    names.insert(0, tr("<kein>"));
    return names;
}

QMap<int, QString> FMSettings::tmcSourceNames() const
{
    // Unlike the audio and RDS lists, no entry 0 is added here.
    return records.usedTMCNames();
}

QStringList FMSettings::audioTypeNames()
{
    return {tr("Sinus"), tr("Rampe"), tr("Datei")};
}

int FMSettings::band() const
{
    return records.band();
}

int FMSettings::attenuation() const
{
    return records.attenuation();
}

void FMSettings::setBandAttn(int& band, int& attn)
{
    // Both arguments are references, so records.setBandAttn can change the caller's values.
    records.setBandAttn(band, attn);
}

QMap<int, AudioSource> FMSettings::audioSources() const
{
    return records.audioSources();
}

AudioSource FMSettings::audioSource(int number) const
{
    return records.audioSource(number);
}

AudioSource FMSettings::setAudio(const QString& path)
{
    return records.setAudio(path);
}

bool FMSettings::removeAudio(int number)
{
    return records.removeAudio(number);
}

bool FMSettings::setAudioUsed(int number, bool used)
{
    return records.setAudioUsed(number, used);
}

bool FMSettings::setAudioType(int number, int type)
{
    return records.setAudioType(number, type);
}

bool FMSettings::setAudioName(int number, const QString& name)
{
    return records.setAudioName(number, name);
}

bool FMSettings::setAudioFile(int number, const QString& path)
{
    return records.setAudioFile(number, path);
}

bool FMSettings::setAudioSignal(int number, int frq1, int frq2, int vol1, int vol2, int time)
{
    return records.setAudioSignal(number, frq1, frq2, vol1, vol2, time);
}

QMap<int, Playlist> FMSettings::playlists() const
{
    return records.playlists();
}

QStringList FMSettings::playlist(int number) const
{
    return records.playlist(number);
}

QStringList FMSettings::addPlaylistFiles(int number, int row, const QStringList& paths)
{
    return records.addPlaylistFiles(number, row, paths);
}

QStringList FMSettings::removePlaylistFiles(int number, const QStringList& paths)
{
    return records.removePlaylistFiles(number, paths);
}

bool FMSettings::setPlaylistName(int number, const QString& name)
{
    return records.setPlaylistName(number, name);
}

int FMSettings::newPlaylist()
{
    return records.newPlaylist();
}

bool FMSettings::deletePlaylist(int number)
{
    return records.deletePlaylist(number);
}

void FMSettings::writePlaylist(const QString& group, const QStringList& items)
{
    records.writePlaylist(group, items);
}

QMap<int, RDSSource> FMSettings::rdsSources() const
{
    return records.rdsSources();
}

RDSSource FMSettings::rdsSource(int id) const
{
    return records.rdsSource(id);
}

bool FMSettings::setRDS(int id, const RDSSource& rec)
{
    return sources.setRDS(id, rec);
}

bool FMSettings::editRDS(int id, const RDSSource& rec, QString* refusal)
{
    // Each changed key is checked against the source as stored: an edit
    // changes one field, with the fields that follow it.
    const QList<std::pair<QString, QVariant>> changed = sources.changedRDSScalars(id, rec);
    // The first changed key that commands refuses ends the edit before anything is stored, with
    // its reason put in refusal when one is given.
    for (const auto& [key, value] : changed) {
        const QString reason = commands.editRefusal(key, value.toString());
        if (reason.isEmpty())
            continue;
        if (refusal)
            *refusal = reason;
        return false;
    }
    // Only when every changed key has passed does each one reach followGroupType, with its value
    // as an integer, and the record get stored; a refused edit therefore changes neither.
    for (const auto& [key, value] : changed)
        commands.followGroupType(key, value.toInt());
    return sources.setRDS(id, rec);
}

int FMSettings::newRDS()
{
    return sources.newRDS();
}

bool FMSettings::removeRDS(int id)
{
    return sources.removeRDS(id);
}

bool FMSettings::setRDSName(int id, const QString& name)
{
    return sources.setRDSName(id, name);
}

bool FMSettings::setEON(int id, QList<EON>& list, QString* refusal, int* refusedRow)
{
    // list is taken by non-const reference, as in setAFs, so the call may change the caller's
    // rows.
    return sources.setEON(id, list, refusal, refusedRow);
}

void FMSettings::publishEON(int id, const RDSSource& rec)
{
    records.publishEON(id, rec);
}

bool FMSettings::setODA(int id, const QList<ODARow>& list, QString* refusal, int* refusedRow)
{
    return sources.setODA(id, list, refusal, refusedRow);
}

bool FMSettings::setAFs(int id, QList<AFEntry>& list)
{
    return sources.setAFs(id, list);
}

bool FMSettings::setAFr(int id, uint freq)
{
    return sources.setAFr(id, freq);
}

bool FMSettings::setGroupRates(int id, const std::array<GroupRate, GroupRate::kGroupCount>& rates)
{
    return sources.setGroupRates(id, rates);
}

QMap<int, TMCSource> FMSettings::tmcSources() const
{
    return records.tmcSources();
}

TMCSource FMSettings::tmcSource(int id) const
{
    return records.tmcSource(id);
}

int FMSettings::newTMC()
{
    return sources.newTMC();
}

bool FMSettings::removeTMC(int id)
{
    return sources.removeTMC(id);
}

bool FMSettings::setTMCName(int id, const QString& name)
{
    return sources.setTMCName(id, name);
}

bool FMSettings::setTMCFile(int id, const TMCSource& src)
{
    return sources.setTMCFile(id, src);
}

bool FMSettings::setTMCWord(int id, quint8 index, quint16 value)
{
    return sources.setTMCWord(id, index, value);
}

bool FMSettings::setTMCMessage(int id, int index, const TMCMessage& message, QString* refusal)
{
    return sources.setTMCMessage(id, index, message, refusal);
}

void FMSettings::removeTMCMessage(int id, int index)
{
    sources.removeTMCMessage(id, index);
}

Playlist FMSettings::loadPlaylist(int n)
{
    // Goes through reader, whereas the getters above go through records.
    return reader.loadPlaylist(n);
}

AudioSource FMSettings::loadAudio(int n)
{
    return reader.loadAudio(n);
}

RDSSource FMSettings::loadRDS(int n)
{
    return reader.loadRDS(n);
}

TMCSource FMSettings::loadTMC(int n)
{
    return reader.loadTMC(n);
}

void FMSettings::reloadGroup(const QString& key, const QList<int>& ids)
{
    reader.reloadGroup(key, ids);
}

void FMSettings::setChannelStatus(int number, const ChannelStatus& status)
{
    // The channel status, song and RDS log calls from here to addRDSLog are all forwarded to
    // runTime.
    runTime.setChannelStatus(number, status);
}

ChannelStatus FMSettings::channelInfo(int number) const
{
    return runTime.channelInfo(number);
}

void FMSettings::setPlayInfo(int number, const SongInfo& song)
{
    runTime.setPlayInfo(number, song);
}

SongInfo FMSettings::songInfo(int number) const
{
    return runTime.songInfo(number);
}

void FMSettings::setSongInfo(const QList<SongInfo>& songs)
{
    runTime.setSongInfo(songs);
}

bool FMSettings::reportSong(int number, SongRecord* record)
{
    return runTime.reportSong(number, record);
}

QHash<QString, SongInfo> FMSettings::songInfos() const
{
    return runTime.songInfos();
}

void FMSettings::addRDSLog(int number, int rdsSource, const QTime& timeOfDay, const uchar* group)
{
    runTime.addRDSLog(number, rdsSource, timeOfDay, group);
}

std::vector<std::pair<const char*, QVariant>> FMSettings::tmcSystemInfo(const TMCSource& src)
{
    // Uses nothing of this object; it is a direct call of SourceWriter's static function.
    return SourceWriter::tmcSystemInfo(src);
}

QString FMSettings::resolveKey(QString keyPath, int* instance)
{
    // Also uses nothing of this object: KeyCommands resolves the path alone, and instance is
    // passed on as given.
    return KeyCommands::resolveKey(std::move(keyPath), instance);
}

QString FMSettings::errorText(int code) const
{
    // The text comes from the refusal of the latest setOne, set, add, del or readInteger call;
    // itemRefusal leaves it untouched.
    return lastRefusal.text(code);
}

int FMSettings::setOne(const QString& key, const QVariant& value, bool notify, QObject* sender)
{
    // Cleared first so that a refusal from an earlier command cannot show through errorText after
    // this one.
    lastRefusal = KeyRefusal();
    return commands.setOne(key, value, notify, sender, lastRefusal);
}

int FMSettings::set(const QString& keyPath, const QVariant& value, bool notify, QObject* sender,
                    QVariant* written)
{
    lastRefusal = KeyRefusal();
    const KeyCommands::SetResult result = commands.set(keyPath, value, notify, sender, lastRefusal);
    // written is optional; when it is not null, it gets the value the command reports as written.
    if (written)
        *written = result.written;
    return result.code;
}

QVariant FMSettings::get(const QString& keyPath) const
{
    // Reads go to queries and change no refusal.
    return queries.get(keyPath);
}

QStringList FMSettings::knownKeys(const QString& path) const
{
    return queries.knownKeys(path);
}

QString FMSettings::help(const QString& path) const
{
    return queries.help(path);
}

int FMSettings::add(const QString& keyPath, const QVariant& item)
{
    lastRefusal = KeyRefusal();
    return commands.add(keyPath, item, lastRefusal);
}

int FMSettings::del(const QString& keyPath)
{
    lastRefusal = KeyRefusal();
    return commands.del(keyPath, lastRefusal);
}

int FMSettings::readInteger(const QString& schemaKey, const QString& text, int& number)
{
    lastRefusal = KeyRefusal();
    return commands.readInteger(schemaKey, text, number, lastRefusal);
}

bool FMSettings::channelInstancesExist(const QString& prefix, const QList<int>& instances)
{
    // Neither this nor itemRefusal below touches lastRefusal, since both call static functions.
    return KeyCommands::channelInstancesExist(prefix, instances);
}

QString FMSettings::itemRefusal(const QString& schemaKey, const QString& text)
{
    return KeyRefusal::itemRefusal(schemaKey, text);
}

void FMSettings::setModulatorCount(int count)
{
    // The frequency plan calls from here to updateAutoAF are forwarded to plan.
    plan.setModulatorCount(count);
}

void FMSettings::updateAllDistances()
{
    plan.updateAllDistances();
}

void FMSettings::enterWholePlan()
{
    plan.enterWholePlan();
}

void FMSettings::setChannelFreq(int channel, double mhz, bool used)
{
    plan.setChannelFreq(channel, mhz, used);
}

void FMSettings::updateDistance()
{
    plan.updateDistance();
}

void FMSettings::publishDistances() const
{
    plan.publishDistances();
}

void FMSettings::updateAutoAF(bool request)
{
    plan.updateAutoAF(request);
}

void FMSettings::setRoll(const QString& group, const QList<Event>& events,
                         const QSet<int>& expanded, bool repeat)
{
    // Only this roll call marks the project as changed, through roll's callback; setEvent,
    // delEvent and eventOption store rows without marking it.
    roll.setRoll(group, events, expanded, repeat);
}

void FMSettings::setEvent(quint32 row, const QString& group, const Event& event)
{
    roll.setEvent(row, group, event);
}

void FMSettings::delEvent(quint32 row, const QString& group)
{
    roll.delEvent(row, group);
}

void FMSettings::eventOption(const QString& group, const QSet<int>& expanded, bool repeat)
{
    roll.eventOption(group, expanded, repeat);
}

QList<Event> FMSettings::events(const QString& group, QSet<int>& expanded, bool& repeat) const
{
    // Rows whose time does not parse are left out, and expanded and repeat are filled as outputs.
    return roll.events(group, expanded, repeat);
}
