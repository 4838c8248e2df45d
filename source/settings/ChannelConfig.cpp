#include "settings/ChannelConfig.h"

#include "settings/RunTimeValues.h"
#include "settings/Settings.h"
#include "settings/ValueRule.h"

#include <algorithm>
#include <array>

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
    {"used", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.used = flagOr(v, d.used); }},
    {"mute", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.mute = flagOr(v, d.mute); }},
    {"mono", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.mono = flagOr(v, d.mono); }},
    {"freq", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.freq = v.isValid() ? v.toDouble() : d.freq; }},
    {"gain", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.gain = qint8(integerOr(v, d.gain)); }},
    {"volm", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.volm = qint8(integerOr(v, d.volm)); }},
    {"devi", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.devi = integerOr(v, d.devi); }},
    {"emph", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.emph = integerOr(v, d.emph); }},
    {"rate", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.rate = integerOr(v, d.rate); }},
    {"auto", [](ChannelConfig& c, const QVariant& v,
                const ChannelConfig& d) { c.autoRate = flagOr(v, d.autoRate); }},
    {"idaudio", [](ChannelConfig& c, const QVariant& v,
                   const ChannelConfig& d) { c.idaudio = integerOr(v, d.idaudio); }},
    {"idrds", [](ChannelConfig& c, const QVariant& v,
                 const ChannelConfig& d) { c.idrds = integerOr(v, d.idrds); }},
};

ChannelConfig defaultChannel(int number)
{
    ChannelConfig config;
    config.channel = number;
    config.freq =
        ChannelConfig::defaultFrequency(std::clamp(number, 1, RunTimeValues::kChannelCount));
    return config;
}

QString channelPrefix(int number)
{
    return QStringLiteral("channel.%1.").arg(number);
}

} // namespace

ChannelConfig ChannelConfig::stored(const Settings& store, int number)
{
    const ChannelConfig defaults = defaultChannel(number);
    ChannelConfig config = defaults;
    const QString prefix = channelPrefix(number);
    for (const ChannelField& field : kChannelFields)
        field.take(config, store.value(prefix + QLatin1String(field.name)), defaults);
    return config;
}

bool ChannelConfig::takeField(int number, QStringView name, const QVariant& value,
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

double ChannelConfig::defaultFrequency(int channel)
{
    // Channels 49, 53, ... 69 of the third board get a plan of their own.
    constexpr std::array<int, 6> kThirdBoardFreqs{889, 910, 957, 978, 1025, 1046};
    if (channel >= 49 && channel <= 69 && (channel - 49) % 4 == 0)
        return kThirdBoardFreqs[(channel - 49) / 4] / 10.0;

    constexpr std::array<int, 8> kAdjust{0, -2, -1, 2, 3, 1, 0, 1};
    const int n = std::max(channel - 1, 0);
    const int board = n / 24;
    const int slot = n % 24;
    const int tenths = std::min(875 + 3 * board + (slot * 85) / 10 + kAdjust[n % 8], 1080);
    // Divided, not multiplied by 0.1: the nearest double to the tenths, so
    // the text of the frequency is the frequency ("91.8").
    return tenths / 10.0;
}
