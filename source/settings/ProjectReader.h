#pragma once

#include "settings/AudioSource.h"
#include "settings/Playlist.h"
#include "settings/ProjectConform.h"
#include "settings/ProjectRecords.h"
#include "settings/RDSSource.h"
#include "settings/TMCSource.h"

#include <QList>
#include <QString>

class FrequencyPlan;
class Settings;

// The project file reader: conforms the file to the schema, then reads the
// board values and one record per group of the families audio, playlist,
// rds and tmc into the records. Owns what the reading of one file needs to
// know (whether its group rates are already per minute).
class ProjectReader
{
public:
    ProjectReader(Settings& store, ProjectRecords& records, const FrequencyPlan& plan,
                  ProjectConform& conform);

    void load();
    Playlist loadPlaylist(int n);
    AudioSource loadAudio(int n);
    RDSSource loadRDS(int n);
    TMCSource loadTMC(int n);
    void reloadGroup(const QString& key, const QList<int>& ids);

private:
    void loadBoard();
    void loadGroups();
    void readGroupRates(int n, RDSSource& source);
    void readRadioTextTags(int n, RDSSource& source);
    void readEONs(int n, RDSSource& source);
    void readODAs(int n, RDSSource& source);

    Settings& store;
    ProjectRecords& records;
    const FrequencyPlan& plan;
    ProjectConform& conform;
    int gminFlag = 0; // 1: the stream-0 group rates in the file are groups per minute
    // True while the load reads the groups of the file.
    bool loadingGroups = false;
    // While the load reads the groups: the EON rows the check on load found
    // sent as written.
    CheckedEonRows eonRowsSent;
};
