#include "board/BoardConfig.h"

namespace {

// The RDS source without its other networks, which change alone (Eon).
RDSSource withoutEon(RDSSource source)
{
    source.eon.clear();
    return source;
}

// The first entry of the other networks that differs; one past the shorter
// list when only their lengths differ.
int firstChangedEntry(const QList<EON>& before, const QList<EON>& after)
{
    const qsizetype common = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (!(before[i] == after[i]))
            return int(i);
    }
    return int(common);
}

} // namespace

BoardConfig::Change BoardConfig::difference(const ProgramConfig& before, const ProgramConfig& after)
{
    Change change;
    if (!(before.channel == after.channel)) {
        change.parts |= Change::Channel;
        change.command = channelCommand(before.channel, after.channel);
    }
    if (before.hasRds != after.hasRds || !(withoutEon(before.rds) == withoutEon(after.rds))) {
        change.parts |= Change::Rds;
    } else if (!(before.rds.eon == after.rds.eon)) {
        change.parts |= Change::Eon;
        change.eonEntry = firstChangedEntry(before.rds.eon, after.rds.eon);
    }
    if (before.tmcId != after.tmcId || !(before.tmc == after.tmc))
        change.parts |= Change::Tmc;
    if (before.hasAudio != after.hasAudio || !(before.audio == after.audio))
        change.parts |= Change::Audio;
    if (before.playlistId != after.playlistId || before.files != after.files)
        change.parts |= Change::Files;
    return change;
}

// A setting the board takes alone goes out as its own item; several at
// once, or one the items do not carry alone, as the channel's whole record.
// The sources a channel names and its automatic rate are no board setting.
BoardConfig::Change::Command BoardConfig::channelCommand(const ChannelConfig& before,
                                                         const ChannelConfig& after)
{
    using Command = Change::Command;
    ChannelConfig settled = after;
    settled.idaudio = before.idaudio;
    settled.idrds = before.idrds;
    settled.autoRate = before.autoRate;
    if (settled == before)
        return Command::None;
    const auto onlyDiffers = [&](auto field) {
        ChannelConfig other = settled;
        other.*field = before.*field;
        return other == before;
    };
    ChannelConfig volumeOnly = settled;
    volumeOnly.volm = before.volm;
    volumeOnly.mute = before.mute;
    if (volumeOnly == before)
        return Command::Volume;
    if (onlyDiffers(&ChannelConfig::gain))
        return Command::Gain;
    if (onlyDiffers(&ChannelConfig::rate))
        return Command::Rate;
    if (onlyDiffers(&ChannelConfig::freq))
        return Command::Carrier;
    return Command::Full;
}

BoardConfig::Change BoardConfig::Change::merged(const Change& older, const Change& newer)
{
    Change change = newer;
    change.parts |= older.parts;
    if (newer.command == Command::None)
        change.command = older.command;
    else if (older.command != Command::None && older.command != newer.command)
        change.command = Command::Full;
    if (older.has(Eon))
        change.eonEntry =
            newer.has(Eon) ? std::min(older.eonEntry, newer.eonEntry) : older.eonEntry;
    if (older.has(Jump) && !newer.has(Jump)) {
        // A jump within the files a newer change replaced is void.
        if (newer.has(Files) || newer.has(Project))
            change.parts &= quint8(~Jump);
        else
            change.jumpTo = older.jumpTo;
    }
    return change;
}

void BoardConfig::takeChangesOf(BoardConfig& older)
{
    for (size_t slot = 0; slot < size_t(kSlots); ++slot) {
        changes[slot] = Change::merged(older.changes[slot], changes[slot]);
        if (!playlists[slot])
            playlists[slot] = std::move(older.playlists[slot]);
    }
}
