#pragma once

#include "settings/AudioSource.h"
#include "settings/Playlist.h"
#include "settings/ProjectConform.h"
#include "settings/ProjectRecords.h"
#include "settings/RDSSource.h"
#include "settings/TMCSource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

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

    // The whole file: loadChannelsFirst(), then loadRest().
    void load();
    // Conforms and reads the board values, every channel and the sources,
    // playlists and TMC services the channels name, each exactly as the
    // whole load does: what the boards play is read. The rest of the
    // records stays unread until loadRest().
    void loadChannelsFirst();
    // Conforms and reads every group loadChannelsFirst() left, settles the
    // sources together and writes the file.
    void loadRest();
    Playlist loadPlaylist(int n);
    AudioSource loadAudio(int n);
    RDSSource loadRDS(int n);
    TMCSource loadTMC(int n);
    void reloadGroup(const QString& key, const QList<int>& ids);

private:
    enum class Family
    {
        None,
        Playlist,
        Audio,
        Rds,
        Tmc
    };
    // Numbers of one family's groups.
    using Named = std::pair<Family, QSet<int>>;

    // The family of a group ("RDS.3": Rds), by its name's start.
    static Family familyOf(const QString& group);
    // The playlist an audio source's file names ("playlist.3": 3), else 0.
    static int playlistNamed(const QString& file);
    void loadBoard();
    void loadNamed(const QStringList& groups, const QList<Named>& named);
    void loadGroup(const QString& group);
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
    // The top-level groups loadChannelsFirst() conformed and read, until
    // loadRest().
    QSet<QString> readFirst;
};
