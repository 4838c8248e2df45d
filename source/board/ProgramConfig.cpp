/*
 * Reads a programme's channel, then its audio source and files, then its RDS source and TMC
 * service, and makes the RDS air forms last. Given an earlier config, each part equal to it is
 * assigned from it so that both share storage. The air forms are made anew only when the RDS
 * source, leaving its other networks aside, has changed.
 */
#include "board/ProgramConfig.h"

#include "settings/FMSettings.h"

namespace {

// The playlist number a file reference names ("playlist.3": 3), or -1.
int playlistNumber(const QString& reference)
{
    // For example, "Playlist.7" gives 7, while "playlist.x" and "song.mp3" give -1.
    const qsizetype dot = reference.indexOf(QLatin1Char('.'));
    if (dot < 0 || reference.left(dot).compare(QLatin1String("playlist"), Qt::CaseInsensitive) != 0)
        return -1;
    bool ok = false;
    const int number = reference.mid(dot + 1).toInt(&ok);
    return ok ? number : -1;
}

} // namespace

ProgramConfig ProgramConfig::read(const FMSettings& store, int programme,
                                  const ProgramConfig* before)
{
    ProgramConfig config;
    config.channel = store.channel(programme);
    config.readAudio(store);
    config.readRds(store);
    // Without before, or with a changed RDS source, the forms are made here; otherwise
    // shareUnchanged() has taken before's.
    if (!before || !config.shareUnchanged(*before))
        config.rdsAir = RdsAirForms::of(config.rds);
    return config;
}

bool ProgramConfig::shareUnchanged(const ProgramConfig& before)
{
    // Assigning an equal value does look idle, but it makes this copy hold before's storage.
    if (channel == before.channel)
        channel = before.channel;
    if (audio == before.audio)
        audio = before.audio;
    if (files == before.files)
        files = before.files;
    if (tmc == before.tmc)
        tmc = before.tmc;
    // The other networks change alone; the rest of the source, with the
    // texts made from it, stays shared.
    RDSSource rest = rds;
    rest.eon = before.rds.eon;
    // Because rest carries before's other networks, a change to those alone still counts as
    // unchanged.
    if (hasRds != before.hasRds || !(rest == before.rds))
        return false;
    const QList<EON> eon = rds.eon;
    // The whole source is taken from before, and its other networks are put back only when they
    // differ.
    rds = before.rds;
    if (!(eon == before.rds.eon))
        rds.eon = eon;
    rdsAir = before.rdsAir;
    return true;
}

void ProgramConfig::readAudio(const FMSettings& store)
{
    const QMap<int, AudioSource> sources = store.audioSources();
    const auto found = sources.constFind(channel.idaudio);
    // An id of 0 or less, a missing source or an unused one leaves no audio, and audio is reset to
    // its default.
    hasAudio = channel.idaudio > 0 && found != sources.cend() && found->used;
    audio = hasAudio ? *found : AudioSource();
    if (!hasAudio || audio.type != AudioSource::File || audio.file.isEmpty())
        return;
    const int number = playlistNumber(audio.file);
    // A reference to a playlist that the store lacks, such as "playlist.9" with no playlist 9,
    // becomes a list of one file.
    if (number >= 0 && store.playlists().contains(number)) {
        playlistId = number;
        files = store.playlist(number);
        return;
    }
    files = QStringList{audio.file};
}

void ProgramConfig::readRds(const FMSettings& store)
{
    const QMap<int, RDSSource> sources = store.rdsSources();
    const auto found = sources.constFind(channel.idrds);
    hasRds = channel.idrds > 0 && found != sources.cend() && found->used;
    if (!hasRds)
        return;
    rds = *found;
    tmcId = int(rds.tmcsi);
    // A tmcsi of 0 leaves tmc at its default.
    if (tmcId != 0)
        tmc = store.tmcSource(tmcId);
}
