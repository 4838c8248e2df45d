#pragma once

#include <QString>

#include <vector>

// The run-time keys a board thread publishes for a channel again and again
// (its status five times a second, its song and rate with every song),
// built once per channel. Built anew each time, a key's string takes
// storage from the allocator, whose lock an ordinary thread may hold while
// the real-time board thread waits. Each key is the one RunTimeKeys builds.
class ChannelKeyTable
{
public:
    // Channels 1 to channelCount.
    explicit ChannelKeyTable(int channelCount);

    const QString& channelStatus(int channel) const;
    const QString& playing(int channel) const;
    const QString& playRate(int channel) const;

private:
    struct Keys
    {
        QString channelStatus;
        QString playing;
        QString playRate;
    };
    const Keys& of(int channel) const;

    std::vector<Keys> keys; // by channel number; the first stands for none
};
