/*
 * Builds each channel's three run-time key strings once, at construction, and hands out references
 * to them, so a lookup neither copies nor builds a string.
 */
#include "settings/ChannelKeyTable.h"

#include "settings/RunTimeKeys.h"

#include <QtGlobal>

// Slot 0 stays empty so that channel numbers index directly: 96 channels make 97 slots, and a
// negative count still makes one.
ChannelKeyTable::ChannelKeyTable(int channelCount) : keys(size_t(qMax(channelCount, 0) + 1))
{
    for (int channel = 1; channel <= channelCount; ++channel) {
        keys[size_t(channel)] = {RunTimeKeys::channelStatus(channel), RunTimeKeys::playing(channel),
                                 RunTimeKeys::playRate(channel)};
    }
}

const ChannelKeyTable::Keys& ChannelKeyTable::of(int channel) const
{
    Q_ASSERT(channel >= 1 && size_t(channel) < keys.size());
    return keys[size_t(channel)];
}

const QString& ChannelKeyTable::channelStatus(int channel) const
{
    return of(channel).channelStatus;
}

const QString& ChannelKeyTable::playing(int channel) const
{
    return of(channel).playing;
}

const QString& ChannelKeyTable::playRate(int channel) const
{
    return of(channel).playRate;
}
