#pragma once

#include <QString>
#include <QtGlobal>

struct GroupRate;
struct ODARow;
struct RDSSource;

// Which part of a channel's encoder fills a group type itself: eRT and RT+
// the types their keys name while the rate table gives that type groups or
// 3A announces it, TMC 8A while the channel's TMC source is in use. An ODA
// row in such a type would share its slots, and a receiver told by 3A what
// the type carries would read the row as that part's data. The store refuses
// such a row and the encoder keeps one a file holds off the air.
class OdaGroupOwner
{
public:
    // The group code block B of a row carries: type x 2, plus 1 for B.
    static int groupCode(const ODARow& row);
    // "eRT", "RT+" or "TMC"; empty when the encoder leaves the type to ODA
    // rows.
    static QString of(int groupCode, const RDSSource& source, bool tmcOn);
    // Whether the encoder sends the row: it reads whole, an ODA may use its
    // group type and no part of the encoder fills it.
    static bool goesOnAir(const ODARow& row, const RDSSource& source, bool tmcOn);
    // Whether the rate table gives the entry groups on any stream.
    static bool hasRate(const GroupRate& entry);
};
