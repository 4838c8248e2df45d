#include "settings/FMSettings.h"

#include "settings/ParameterSchema.h"
#include "settings/ReadLocker.h"
#include "settings/ValueRule.h"
#include "settings/WriteLocker.h"

#include <algorithm>

FMSettings::FMSettings(const QString& fileName, QObject* parent) : Settings(fileName, parent)
{
    defineKeys();
    load();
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

int FMSettings::band() const
{
    ReadLocker locker(&recordsLock);
    return bandValue;
}

int FMSettings::attenuation() const
{
    ReadLocker locker(&recordsLock);
    return attnValue;
}

void FMSettings::setBandAttn(int& band, int& attn)
{
    WriteLocker locker(&recordsLock);
    band = std::clamp(band, 0, 2);
    attn = std::clamp(attn, -31, 0);
    bandValue = band;
    attnValue = attn;
    if (rawValue(QStringLiteral("board/attn")).toInt() != attn) {
        rawStore(QStringLiteral("board/attn"), attn);
        publish(QStringLiteral("board.attn"), attn);
    }
    if (rawValue(QStringLiteral("board/band")).toInt() != band) {
        rawStore(QStringLiteral("board/band"), band);
        publish(QStringLiteral("board.band"), band);
    }
    ParameterSchema::setBandBounds(band);
}
