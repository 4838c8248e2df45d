#include "settings/FMSettings.h"

#include "settings/ParameterSchema.h"
#include "settings/ReadLocker.h"
#include "settings/ValueRule.h"

#include <algorithm>

FMSettings::FMSettings(const QString& fileName, QObject* parent)
    : Settings(fileName, parent), records(*this), runTime(*this), plan(*this, records),
      sources(*this, records, [this] { markChanged(); }),
      commands(*this, records, sources, [this] { markChanged(); }), queries(*this, records),
      conform(*this, commands), reader(*this, records, plan, conform),
      roll(*this, [this] { markChanged(); })
{
    defineKeys();
    reader.load();
}

FMSettings::~FMSettings() = default;

void FMSettings::defineKeys()
{
    ParameterSchema::define();
}

namespace {

// A stored value read by the rule the store writes it by; anything else
// (a key written around the store) takes the default rather than a guess.
bool flagOr(const QVariant& stored, bool missing)
{
    return stored.isValid() ? ValueRule::flag(stored.toString()).value_or(missing) : missing;
}

int integerOr(const QVariant& stored, int missing)
{
    return stored.isValid() ? int(ValueRule::integer(stored.toString()).value_or(missing))
                            : missing;
}

// One field of the channel record: its key name and how a stored value (or
// the default record's value, when the key is absent) is taken.
struct ChannelField
{
    const char* name;
    void (*take)(ChannelConfig& config, const QVariant& stored, const ChannelConfig& defaults);
};

const ChannelField kChannelFields[] = {
    {"used", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.used = flagOr(v, d.used);
     }},
    {"mute", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.mute = flagOr(v, d.mute);
     }},
    {"mono", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.mono = flagOr(v, d.mono);
     }},
    {"freq", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.freq = v.isValid() ? v.toDouble() : d.freq;
     }},
    {"gain", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.gain = qint8(integerOr(v, d.gain));
     }},
    {"volm", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.volm = qint8(integerOr(v, d.volm));
     }},
    {"devi", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.devi = integerOr(v, d.devi);
     }},
    {"emph", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.emph = integerOr(v, d.emph);
     }},
    {"rate", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.rate = integerOr(v, d.rate);
     }},
    {"auto", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.autoRate = flagOr(v, d.autoRate);
     }},
    {"idaudio", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.idaudio = integerOr(v, d.idaudio);
     }},
    {"idrds", [](ChannelConfig& c, const QVariant& v, const ChannelConfig& d) {
         c.idrds = integerOr(v, d.idrds);
     }},
};

ChannelConfig defaultChannel(int number)
{
    ChannelConfig config;
    config.channel = number;
    config.freq = ChannelConfig::defaultFrequency(std::clamp(number, 1, FMSettings::kChannelCount));
    return config;
}

QString channelPrefix(int number)
{
    return QStringLiteral("channel.%1.").arg(number);
}

} // namespace

ChannelConfig FMSettings::channel(int number) const
{
    const ChannelConfig defaults = defaultChannel(number);
    ChannelConfig config = defaults;
    const QString prefix = channelPrefix(number);
    for (const ChannelField& field : kChannelFields)
        field.take(config, value(prefix + QLatin1String(field.name)), defaults);
    return config;
}

bool FMSettings::takeChannelField(int number, QStringView name, const QVariant& value,
                                  ChannelConfig& config)
{
    for (const ChannelField& field : kChannelFields) {
        if (name != QLatin1String(field.name))
            continue;
        field.take(config, value, defaultChannel(number));
        return true;
    }
    return false;
}

void FMSettings::setChannelConfig(int number, const ChannelConfig& config)
{
    const QString prefix = QStringLiteral("channel.%1.").arg(number);
    setValue(prefix + QLatin1String("mono"), int(config.mono));
    setValue(prefix + QLatin1String("devi"), config.devi);
    setValue(prefix + QLatin1String("emph"), config.emph);
    setValue(prefix + QLatin1String("rate"), config.rate);
    setValue(prefix + QLatin1String("auto"), int(config.autoRate));
}

QMap<int, QString> FMSettings::audioSourceNames() const
{
    ReadLocker locker(&records.lock);
    QMap<int, QString> names{{0, tr("<kein>")}};
    for (auto it = records.audioMap().cbegin(); it != records.audioMap().cend(); ++it)
        if (it->used && it.key() != 0)
            names.insert(it.key(), it->name);
    return names;
}

QMap<int, QString> FMSettings::rdsSourceNames() const
{
    ReadLocker locker(&records.lock);
    QMap<int, QString> names{{0, tr("<kein>")}};
    for (auto it = records.rdsMap().cbegin(); it != records.rdsMap().cend(); ++it)
        if (it->used && it.key() >= 1)
            names.insert(it.key(), it->name);
    return names;
}

QMap<int, QString> FMSettings::tmcSourceNames() const
{
    ReadLocker locker(&records.lock);
    QMap<int, QString> names;
    for (auto it = records.tmcMap().cbegin(); it != records.tmcMap().cend(); ++it)
        if (it->used)
            names.insert(it.key(), it->name);
    return names;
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
    for (const auto& [key, value] : changed) {
        const QString reason = commands.editRefusal(key, value.toString());
        if (reason.isEmpty())
            continue;
        if (refusal)
            *refusal = reason;
        return false;
    }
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

bool FMSettings::setSongInfo(int number, const QList<SongInfo>& songs)
{
    return runTime.setSongInfo(number, songs);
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
    return SourceWriter::tmcSystemInfo(src);
}

QString FMSettings::resolveKey(QString keyPath, int* instance)
{
    return KeyCommands::resolveKey(std::move(keyPath), instance);
}

QString FMSettings::errorText(int code) const
{
    return commands.errorText(code);
}

int FMSettings::setOne(const QString& key, const QVariant& value, bool notify, QObject* sender)
{
    return commands.setOne(key, value, notify, sender);
}

int FMSettings::set(const QString& keyPath, const QVariant& value, bool notify, QObject* sender)
{
    return commands.set(keyPath, value, notify, sender, lastWritten);
}

QVariant FMSettings::get(const QString& keyPath) const
{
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
    return commands.add(keyPath, item);
}

int FMSettings::del(const QString& keyPath)
{
    return commands.del(keyPath);
}

int FMSettings::readInteger(const QString& schemaKey, const QString& text, int& number)
{
    return commands.readInteger(schemaKey, text, number);
}

bool FMSettings::channelInstancesExist(const QString& prefix, const QList<int>& instances)
{
    return KeyCommands::channelInstancesExist(prefix, instances);
}

QString FMSettings::itemRefusal(const QString& schemaKey, const QString& text)
{
    return KeyCommands::itemRefusal(schemaKey, text);
}

void FMSettings::setModulatorCount(int count)
{
    plan.setModulatorCount(count);
}

void FMSettings::updateAllDistances()
{
    plan.updateAllDistances();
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
    return roll.events(group, expanded, repeat);
}
