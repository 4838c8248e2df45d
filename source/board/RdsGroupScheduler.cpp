/*
 * Picks the next group of each stream by comparing, for every enabled type and every ODA row on
 * air, the groups sent per minute with the rate asked; the lowest ratio wins. chooseGroup works on
 * the state that removeGroups last set: the live rates, the rows on air and, per stream, whether
 * types may exceed their rates. The counts start afresh with those. ODA rows are packed here,
 * while the other types are only returned for the caller to build.
 */
#include "board/RdsGroupScheduler.h"

#include "board/BoardLogging.h"
#include "board/RdsEonCycle.h"
#include "board/RdsGroupPacker.h"
#include "board/RdsTmcSchedule.h"
#include "settings/LogRing.h"
#include "settings/OdaGroupOwner.h"
#include "settings/RDSSource.h"

#include <cmath>

namespace {

constexpr int kVersionBOffset = 16;
constexpr double kBestRatioStart = 686.0;
constexpr quint8 kTmcAnnouncements = 0x01 | 0x08 | 0x10 | 0x20; // variants 0..3
constexpr quint8 kAnnounceErtOrRtPlus = 64;                     // rtxt from bit 6 up
constexpr int kTmcGapField = 12;                                // va1 bits 12-13
constexpr int kMinTmcGap = 3;

} // namespace

RdsGroupScheduler::RdsGroupScheduler(const RDSSource& source, const RdsTmcSchedule& tmc,
                                     RdsGroupPacker& packer)
    : source(source), tmc(tmc), packer(packer)
{
    reset();
}

void RdsGroupScheduler::reset()
{
    stats = {};
    odaStats.clear();
    fill = {1, 1, 1, 1};
    rates = {};
    airRows.clear();
    tmcGap = 0;
}

void RdsGroupScheduler::removeGroups(const std::array<GroupRate, GroupRate::kGroupCount>& next,
                                     bool reset)
{
    rates = next;
    const bool tmcAnnounced = tmc.enabled() && (tmc.heldSource().flag & kTmcAnnouncements);
    // 3A is dropped when TMC announces nothing and rtxt does not reach eRT or RT+; dropping it
    // forces fresh counts.
    if (!tmcAnnounced && source.rtxt < kAnnounceErtOrRtPlus && rates[kTypeOda].on) {
        rates[kTypeOda].on = 0;
        LogRing::debug(lcBoard(), "enc: remove ODA group 3 (%d)", int(reset));
        reset = true;
    }
    if (rates[kTypeEon].on && !RdsEonCycle::anySent(source.eon)) {
        rates[kTypeEon].on = 0;
        LogRing::debug(lcBoard(), "enc: remove EON 14A (%d)", int(reset));
        reset = true;
    }
    if (takeAirRows())
        reset = true;
    if (reset) {
        stats = {};
        odaStats = QList<Counts>(airRows.size(), Counts{});
    }
    // fill stays 1 on a stream that has no negative rate; chooseGroup then lets types with
    // positive rates exceed them, since no filler type is there to take the spare slots.
    fill = {1, 1, 1, 1};
    // Only the types the scheduler can choose count as fillers: a negative
    // rate on a type it never picks would leave the stream without groups.
    for (int t = 0; t < kVersionBOffset; ++t) {
        if (!rates[t].on || (t == kTypeTmc && source.tmgap))
            continue;
        for (int s = 0; s < kStreams; ++s) {
            if (rates[t].rate[s] < 0)
                fill[s] = 0;
        }
    }
}

bool RdsGroupScheduler::takeAirRows()
{
    QList<ODARow> next;
    QList<int> held;
    for (qsizetype i = 0; i < source.oda.size(); ++i) {
        const ODARow& row = source.oda[i];
        if (OdaGroupOwner::goesOnAir(row, source, tmc.enabled()))
            next.append(row);
        else
            held.append(int(i));
    }
    // Rows kept off the air are logged only when the rows on air change.
    if (next == airRows)
        return false;
    for (int i : held)
        LogRing::debug(lcBoard(), "enc: ODA row %d in group code %d kept off the air", i,
                       OdaGroupOwner::groupCode(source.oda[i]));
    airRows = next;
    return true;
}

int RdsGroupScheduler::chooseGroup(quint8* out, int stream)
{
    int gap = 0;
    if (source.tmgap) {
        const int field = (tmc.heldSource().va1 >> kTmcGapField) & 3;
        // Bits 12-13 of va1 set the gap: 0 gives 3 groups, 1 gives 5, 2 gives 8 and 3 gives 11.
        gap = field == 0 ? kMinTmcGap : 3 * field + 2;
    }
    // Seconds on air for this stream; the added second keeps the ratio finite at the start.
    const double elapsed = stats[0][stream] * kGroupSeconds + 1.0;
    const bool filling = fill[stream];
    double best = kBestRatioStart;
    int choice = kChoiceNone;
    auto better = [&](quint32 count, qint32 rate) {
        // Groups sent per minute over the rate asked. A type asked at 10 per minute and sent once
        // after 100 groups: elapsed 9.76 s, 60 / 9.76 / 10 ≈ 0.61, so it is due. A negative rate
        // marks a filler that may go above its rate; other types need a ratio below 1 unless the
        // stream fills.
        const double ratio = count * 60.0 / elapsed / std::abs(double(rate));
        return ratio < best && (rate < 0 || ratio < 1.0 || filling) ? ratio : -1.0;
    };
    for (int t = 0; t < kVersionBOffset; ++t) {
        // The clock type is never chosen here, and TMC waits until tmcGap reaches the gap.
        if (t == kTypeClock || (t == kTypeTmc && gap > tmcGap))
            continue;
        const qint32 rate = rates[t].rate[stream];
        if (!rates[t].on || rate == 0)
            continue;
        quint32 count = stats[1 + t][stream];
        // Types 0 and 2 count their version-B groups against the same rate.
        if (t == 0 || t == 2)
            count += stats[1 + t + kVersionBOffset][stream];
        const double ratio = better(count, rate);
        if (ratio >= 0.0) {
            best = ratio;
            choice = t;
            if (stream != 0 && t != 0)
                LogRing::debug(lcBoard(), "enc%d group %2d %d/min", stream, t, rate);
        }
    }
    if (odaStats.size() != airRows.size()) {
        LogRing::debug(lcBoard(), "enc%d resize stat %d != %d", stream, int(airRows.size()),
                       int(odaStats.size()));
        odaStats.resize(airRows.size());
    }
    int odaRow = -1;
    // Rows are compared after the types against the best ratio so far, so a row wins only with a
    // strictly lower ratio.
    for (int i = 0; i < airRows.size(); ++i) {
        const qint32 rate = airRows[i].rate[stream];
        if (rate == 0)
            continue;
        const double ratio = better(odaStats[i][stream], rate);
        if (ratio >= 0.0) {
            best = ratio;
            odaRow = i;
        }
    }
    if (odaRow >= 0) {
        const ODARow& row = airRows[odaRow];
        RdsGroup group;
        group.blocks = row.data;
        group.checks = row.check;
        // The row's own checkwords are kept; only those marked for computing are filled.
        group.fillCheckwords();
        packer.pack(out, group);
        ++odaStats[odaRow][stream];
        ++stats[0][stream];
        return kChoiceOda;
    }
    if (choice == kChoiceNone)
        return kChoiceNone;
    ++stats[1 + choice][stream];
    ++stats[0][stream];
    // An 8A on stream 0 restarts the gap, any other type chosen on any stream raises it up to 255,
    // and ODA rows leave it as it is.
    if (stream == 0 && choice == kTypeTmc) {
        tmcGap = 0;
        return choice;
    }
    if (tmcGap < 255)
        ++tmcGap;
    return choice;
}
