#pragma once

#include <QStringView>
#include <QVariant>
#include <QtGlobal>

class Settings;

// Settings of one channel (1..96), assembled from the keys of "channel.N".
struct ChannelConfig
{
    qint32 channel = 0;
    bool used = false;
    bool mute = false;
    bool mono = false;
    double freq = 87.5; // MHz
    qint8 gain = 0;     // dB, 0 (full power) down to -60
    qint8 volm = 40;    // %, linear
    qint32 idaudio = 0;
    qint32 idrds = 0;
    qint32 devi = 75; // kHz
    qint32 emph = 1;  // 0 none, 1 50 µs, 2 75 µs
    qint32 rate = 44100;
    bool autoRate = false; // key "auto"

    bool operator==(const ChannelConfig&) const = default;

    // The frequency a channel has until its project sets one, in MHz.
    static double defaultFrequency(int channel);
    // The record of channel number as its keys in store give it, each
    // missing key with the default of its field.
    static ChannelConfig stored(const Settings& store, int number);
    // Takes the one field a channel key names into config, from the value a
    // notification of the key carries (null: the key was removed); false
    // when the name is no field of the record.
    static bool takeField(int number, QStringView name, const QVariant& value,
                          ChannelConfig& config);
};
