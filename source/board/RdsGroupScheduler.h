#pragma once

#include "settings/GroupRate.h"
#include "settings/ODARow.h"

#include <QList>

#include <array>

struct RDSSource;
class RdsGroupPacker;
class RdsTmcSchedule;

// Chooses the next group type of each RDS stream by the per-minute rates of
// the live table (the source's rates without the types that have nothing to
// send), sends the ODA rows that are due, and counts every group sent.
// The counts run from the last change of the rates or of the rows on air: a
// type or row that came later would otherwise start far behind the others
// and take every slot until it caught up.
class RdsGroupScheduler
{
public:
    using Counts = std::array<quint32, 4>; // one per stream

    static constexpr int kStreams = 4;
    static constexpr int kStatEntries = 33; // total + 32 group types
    static constexpr int kChoiceNone = -1;
    static constexpr int kChoiceOda = 32;
    static constexpr double kGroupSeconds = 0.08757894736842105; // 104 bits at 1187.5 bit/s

    static constexpr int kTypeClock = 4;
    static constexpr int kTypeTmc = 8;
    static constexpr int kTypeEon = 14;
    static constexpr int kTypeOda = 3;

    // source is the encoder's copy; ODA rows go out through packer.
    RdsGroupScheduler(const RDSSource& source, const RdsTmcSchedule& tmc, RdsGroupPacker& packer);
    RdsGroupScheduler(const RdsGroupScheduler&) = delete;
    RdsGroupScheduler& operator=(const RdsGroupScheduler&) = delete;

    void reset();
    // Takes rates as the live table less 3A when nothing is announced and
    // 14A without other networks, and the source's ODA rows that go on air;
    // reset starts the counts afresh, as does any change of those rows.
    void removeGroups(const std::array<GroupRate, GroupRate::kGroupCount>& rates, bool reset);
    // The group type to send next on stream (its count raised), kChoiceOda
    // when an ODA row was packed into out, kChoiceNone when nothing is due.
    int chooseGroup(quint8* out, int stream);

    const GroupRate& live(int type) const { return rates[type]; }
    Counts totals() const { return stats[0]; }
    Counts typeCount(int type) const { return stats[1 + type]; }
    // One entry per ODA row on air, in the source's order.
    QList<Counts> odaCounts() const { return odaStats; }
    std::array<quint8, kStreams> fillFlags() const { return fill; }

private:
    // True when the rows on air changed.
    bool takeAirRows();

    const RDSSource& source;
    const RdsTmcSchedule& tmc;
    RdsGroupPacker& packer;

    std::array<Counts, kStatEntries> stats{};
    QList<Counts> odaStats;
    std::array<quint8, kStreams> fill{};
    std::array<GroupRate, GroupRate::kGroupCount> rates{};
    // The source's rows that go out: a row in a type no ODA may use, or in
    // one that eRT, RT+ or TMC fills, stays off the air.
    QList<ODARow> airRows;
    // Groups sent on stream 0 since its last 8A, for the TMC gap.
    quint8 tmcGap = 0;
};
