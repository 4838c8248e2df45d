#pragma once

#include "settings/AFEntry.h"
#include "settings/ProjectRecords.h"
#include "settings/RDSSource.h"

#include <QList>
#include <QMap>

class Settings;

// Owns the frequency plan of the used channels, their distances to one
// another and the automatic AF lists of the RDS sources that share a PI.
// Used in the window's thread only.
class FrequencyPlan
{
public:
    FrequencyPlan(Settings& store, ProjectRecords& records);

    void setModulatorCount(int count);
    void updateAllDistances();
    // As updateAllDistances() for a store about to take its automatic AF
    // lists (updateAutoAF(true)): the lists are worked out there, once.
    void enterWholePlan();
    void setChannelFreq(int channel, double mhz, bool used);
    void updateDistance();
    void publishDistances() const;
    void updateAutoAF(bool request);
    // Whether the automatic AF lists are built: then a linked EON row's
    // list is derived in memory.
    bool autoAFOn() const { return autoAF; }

private:
    using Publications = ProjectRecords::Publications;
    // Enters the frequency of every used channel not in the plan yet; true
    // when it entered one.
    bool enterUsedChannels();
    // The distance of each channel to its nearest, published where it changed.
    void publishNearest();
    // The automatic AF lists, or without them the linked rows' lists, worked
    // out anew and published where they changed.
    void refreshAFLists();
    // The automatic AF lists of sources, a copy of the records, into lists;
    // what is to be published is added to changed.
    void computeAutoAF(const QMap<int, RDSSource>& sources, ProjectRecords::AFLists& lists,
                       Publications& changed);
    bool addAFEntry(const QMap<int, RDSSource>& sources, QList<AFEntry>& list, int channel,
                    int source) const;

    Settings& store;
    ProjectRecords& records;
    QMap<int, double> frequencyTable; // used channels -> MHz
    QMap<int, double> distanceTable;  // channel -> MHz to the nearest other
    QMap<int, QList<AFEntry>> publishedAF;
    bool autoAF = false;
    int modulatorCount = 1;
};
