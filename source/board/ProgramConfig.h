#pragma once

#include "board/RdsAirForms.h"
#include "settings/AudioSource.h"
#include "settings/ChannelConfig.h"
#include "settings/RDSSource.h"
#include "settings/TMCSource.h"

#include <QStringList>

class FMSettings;

// What one programme plays, as its project gives it: its channel's record,
// its audio source with the files its decoder plays, its RDS source and the
// TMC service that source names. Read from the store by an ordinary thread
// and never changed after: the board thread plays it without a lock.
struct ProgramConfig
{
    ChannelConfig channel;
    bool hasAudio = false;
    AudioSource audio; // empty unless hasAudio
    // The playlist the audio source names ("playlist.N": N), or -1.
    int playlistId = -1;
    // What the decoder plays: the playlist's files, the one file, or none.
    QStringList files;
    bool hasRds = false;
    RDSSource rds;      // empty unless hasRds
    RdsAirForms rdsAir; // what rds sends, made here for the encoder
    int tmcId = 0;      // the TMC service the RDS source carries, 0: none
    TMCSource tmc;

    // The configuration of programme (1..96) as store holds it now. What
    // equals before's shares its storage with it: the board thread keeps
    // copies of what it plays, and a copy must never be left holding the
    // last reference once before is freed.
    static ProgramConfig read(const FMSettings& store, int programme,
                              const ProgramConfig* before = nullptr);

private:
    // Returns whether the RDS source, with its air forms, is before's.
    bool shareUnchanged(const ProgramConfig& before);
    void readAudio(const FMSettings& store);
    void readRds(const FMSettings& store);
};
