#include "settings/OdaGroupOwner.h"

#include "settings/AirLimits.h"
#include "settings/RDSSource.h"

#include <algorithm>

namespace {

// RDS2 group codes: block B bits 11-15 (IEC 62106, group type code).
constexpr int kGroupCodeShift = 11;
constexpr int kTmcGroupType = 8;
// rtxt bits: 3A announces eRT (bit 6) and RT+ (bit 7).
constexpr quint8 kAnnounceErt = 64;
constexpr quint8 kAnnounceRtPlus = 128;

bool sends(const RDSSource& source, int type, quint8 announceBit)
{
    return OdaGroupOwner::hasRate(source.gmin[size_t(type)]) || (source.rtxt & announceBit);
}

} // namespace

int OdaGroupOwner::groupCode(const ODARow& row)
{
    return row.data[1] >> kGroupCodeShift;
}

QString OdaGroupOwner::of(int groupCode, const RDSSource& source, bool tmcOn)
{
    // eRT, RT+ and TMC go out in version A only.
    if (groupCode % 2 != 0)
        return QString();
    const int type = groupCode / 2;
    if (type == source.ertg && sends(source, type, kAnnounceErt))
        return QStringLiteral("eRT");
    if (type == source.rtgrp && sends(source, type, kAnnounceRtPlus))
        return QStringLiteral("RT+");
    if (type == kTmcGroupType && tmcOn)
        return QStringLiteral("TMC");
    return QString();
}

bool OdaGroupOwner::goesOnAir(const ODARow& row, const RDSSource& source, bool tmcOn)
{
    if (row.held())
        return false;
    const int code = groupCode(row);
    return AirLimits::odaMayUse(code) && of(code, source, tmcOn).isEmpty();
}

bool OdaGroupOwner::hasRate(const GroupRate& entry)
{
    return entry.on &&
           std::any_of(entry.rate.cbegin(), entry.rate.cend(), [](qint32 r) { return r != 0; });
}
