/*
 * Builds the run-time keys in their stored form by joining a first part, a dot, the channel number
 * and an optional value. For example, distance(3) gives "chinfo.3/dist" and rdsLog(3, 2) gives
 * "chinfo.3/rdslog/2".
 */
#include "settings/RunTimeKeys.h"

namespace {

QString ofChannel(QLatin1String family, int channel, QLatin1String value = {})
{
    return QString(family) + QLatin1Char('.') + QString::number(channel) + value;
}

} // namespace

QString RunTimeKeys::channelStatus(int channel)
{
    return ofChannel(kChannelStatus, channel);
}

QString RunTimeKeys::remoteRds(int channel)
{
    return ofChannel(kRemoteRds, channel);
}

QString RunTimeKeys::distance(int channel)
{
    return ofChannel(kChannelInfo, channel, kDistance);
}

QString RunTimeKeys::playPosition(int channel)
{
    return ofChannel(kChannelInfo, channel, kPlayPosition);
}

QString RunTimeKeys::playing(int channel)
{
    return ofChannel(kChannelInfo, channel, kPlaying);
}

QString RunTimeKeys::playRate(int channel)
{
    return ofChannel(kChannelInfo, channel, kPlayRate);
}

QString RunTimeKeys::rdsLog(int channel, int rdsSource)
{
    return ofChannel(kChannelInfo, channel, kRdsLog) + QLatin1Char('/') +
           QString::number(rdsSource);
}

QString RunTimeKeys::sentText(int channel)
{
    // The first part is spelled out here rather than taken from a constant. Channel 5 gives
    // "channel.5/rds", which sits beside the channel's stored keys.
    return ofChannel(QLatin1String("channel"), channel, kSentText);
}

QString RunTimeKeys::ofEveryChannel(QLatin1String value)
{
    return QString(kChannelInfo) + QLatin1String(".*") + value;
}
