// RDS and TMC source records.
#include "settings/FMSettings.h"
#include "settings/ReadLocker.h"
#include "settings/WriteLocker.h"

// Each getter returns by value under the read side of recordsLock.
QMap<int, RDSSource> FMSettings::rdsSources() const
{
    ReadLocker locker(&recordsLock);
    return rdsMap;
}

RDSSource FMSettings::rdsSource(int id) const
{
    ReadLocker locker(&recordsLock);
    // An unknown id gives a default record without inserting one.
    return rdsMap.value(id);
}

QMap<int, TMCSource> FMSettings::tmcSources() const
{
    ReadLocker locker(&recordsLock);
    return tmcMap;
}

TMCSource FMSettings::tmcSource(int id) const
{
    ReadLocker locker(&recordsLock);
    return tmcMap.value(id);
}
