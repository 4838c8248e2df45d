#pragma once

#include <QLatin1String>
#include <QString>

// The keys the boards, their programmes and the servers publish while they
// run. The store never writes them to the project file, so ParameterSchema
// knows none of them; this is their table instead, and no other place
// spells them. The makers give a key in its stored form ("chinfo.3/playpos"),
// the form every subscriber hears, so publishing one normalises nothing; the
// parts below are matched against that form.
class RunTimeKeys
{
public:
    // First parts: chinfo.N/... (a channel's play values and RDS log),
    // chstatus.N (its status reply), rdsin.N (who feeds its RDS from afar)
    // and songinfo (the decoders' song list changed).
    static constexpr QLatin1String kChannelInfo{"chinfo"};
    static constexpr QLatin1String kChannelStatus{"chstatus"};
    static constexpr QLatin1String kRemoteRds{"rdsin"};
    static constexpr QLatin1String kSongInfo{"songinfo"};

    // Values of chinfo.N: the distance in MHz to the nearest other used
    // channel, the play position in thousandths of the song, the song's path
    // and its sample rate, and the RDS log records ("/rdslog/M", M the
    // channel's RDS source).
    static constexpr QLatin1String kDistance{"/dist"};
    static constexpr QLatin1String kPlayPosition{"/playpos"};
    static constexpr QLatin1String kPlaying{"/playing"};
    static constexpr QLatin1String kPlayRate{"/playrate"};
    static constexpr QLatin1String kRdsLog{"/rdslog"};
    // channel.N/rds: the text the channel's encoder sends now, published
    // beside the channel's stored keys.
    static constexpr QLatin1String kSentText{"/rds"};

    static QString channelStatus(int channel);
    static QString remoteRds(int channel);
    static QString distance(int channel);
    static QString playPosition(int channel);
    static QString playing(int channel);
    static QString playRate(int channel);
    static QString rdsLog(int channel, int rdsSource);
    static QString sentText(int channel);
    // "chinfo.*" followed by one of the values above: that value of every
    // channel, for a subscription.
    static QString ofEveryChannel(QLatin1String value);
};
