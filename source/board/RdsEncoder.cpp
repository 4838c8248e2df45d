// Setters and the four streams.
#include "board/RdsEncoder.h"

#include "board/AfCodeList.h"
#include "board/BoardLogging.h"
#include "board/RdsAirText.h"
#include "board/RdsFileFeed.h"
#include "board/RdsFileReader.h"
#include "board/RdsGroupBytes.h"
#include "board/RdsText.h"
#include "settings/LogRing.h"

#include <QDebug>
#include <QTextCodec>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int kTypeClock = RdsGroupScheduler::kTypeClock;
constexpr int kTypeEon = RdsGroupScheduler::kTypeEon;
constexpr int kTypeOda = RdsGroupScheduler::kTypeOda;
// Copies of stream 0 carry block A 0x0000 with its checkword: byte 2 = 0x3F,
// the top two bits of byte 3 cleared (offset A over zero data is 0x0FC).
constexpr quint8 kZeroBlockACheckHigh = 0x3F;
// Bit k of source.mode switches stream k on, and bit 3 + k makes it a copy of stream 0; mode 0x12
// (bits 1 and 4) turns stream 1 on as a copy.
constexpr quint8 kStreamOnBase = 0;
constexpr quint8 kStreamCopyBase = 3;

} // namespace

// Without a reader the feed is a bare RdsFileFeed, and only readTextFiles() moves it forward.
RdsEncoder::RdsEncoder(RdsFileReader* reader)
    : textFiles(reader ? reader->makeFeed() : std::make_shared<RdsFileFeed>())
{
    init();
}

RdsFileReader& RdsEncoder::sharedFileReader()
{
    return RdsFileReader::shared();
}

RdsEncoder::~RdsEncoder() = default;

// Returns every cursor, burst and part to the state of an empty RDSSource, and the feed restarts
// with no files.
void RdsEncoder::init()
{
    cursors = {};
    odaCounter = 0;
    eon.reset();
    burst14 = {};
    burst15 = {};
    radioText.reset();
    tmcSchedule.reset();
    source = RDSSource();
    air = RdsAirForms::of(source);
    scheduler.reset();
    textFiles->restart({});
    fileModeStarted = false;
    clockTime = QDateTime();
    logHeader = false;
}

void RdsEncoder::setSource(const RDSSource& next, double frequencyMHz)
{
    setSource(next, RdsAirForms::of(next), frequencyMHz);
}

void RdsEncoder::setSource(const RDSSource& next, const RdsAirForms& nextAir, double frequencyMHz)
{
    // A new PS text or new scroll settings send every stream back to PS segment 0 with no scroll,
    // so a new name never starts from the middle.
    if (next.ps != source.ps || next.pss != source.pss) {
        for (StreamCursor& cursor : cursors) {
            cursor.psSegment = 0;
            cursor.psScroll = 0;
        }
    }
    if (next.lps != source.lps) {
        for (StreamCursor& cursor : cursors)
            cursor.lpsSegment = 0;
    }
    // A restart wakes the files' reader, or the watch that starts one: a
    // source that reads no files, and read none, leaves them alone.
    if ((next.fused && !next.files.isEmpty()) || (source.fused && !source.files.isEmpty()))
        textFiles->restart(next.fused ? next.files : QStringList());

    // Called while source still holds the old list, so the EON cycle can compare it with the new
    // one.
    eon.sourceChanging(next.eon);

    // AF and PTYN positions restart on every setSource, even when those fields are unchanged.
    for (StreamCursor& cursor : cursors) {
        cursor.ptynSegment = 0;
        cursor.ptynIndex = 0;
        cursor.afIndex = 0;
    }
    // A pending 14B burst is dropped and any 15B burst is cleared, counter and ticks; 15B is armed
    // again below only if TA flipped.
    burst14.count = 0;
    burst15 = {};

    // Rates are compared with the scheduler's live table, not with the old source, so a type the
    // table had dropped, such as 3A or 14A, also counts as a change.
    bool ratesChanged = next.tmgap != source.tmgap;
    for (int t = 0; t < GroupRate::kGroupCount; ++t)
        ratesChanged = ratesChanged || !(next.gmin[t] == scheduler.live(t));
    const bool taChanged = next.ta != source.ta;
    // A count of 1 arms the burst; nextGroup() runs it on stream 0 only.
    if (taChanged)
        burst15.count = 1;

    // The source is replaced before the text forms, the scheduler and the AF tables read it.
    source = next;
    air = nextAir;
    radioText.sourceChanged(air);
    scheduler.removeGroups(source.gmin, ratesChanged);
    // The tuned frequency goes in tenths of a MHz, rounded: 101.7 MHz becomes 1017.
    buildAfTables(source, int(std::lround(frequencyMHz * 10.0)));
    logHeader = true;
}

void RdsEncoder::setTMCSource(const TMCSource& next)
{
    tmcSchedule.setSource(next);
    // The live table may lack 3A because the previous TMC source announced
    // nothing; only the source's own rates can bring it back. A returning 3A
    // starts the counts afresh, as a change of rates does.
    const bool odaReturns =
        std::as_const(source).gmin[kTypeOda].on && !scheduler.live(kTypeOda).on;
    // The second argument is true only when the source asks for 3A and the live table lacks it.
    scheduler.removeGroups(source.gmin, odaReturns);
}

void RdsEncoder::setEONList(const QList<EON>& list, int changedIndex)
{
    // Only an index present in both the old and the new list, whose TA flag changed, arms the 14B
    // burst.
    if (changedIndex >= 0 && changedIndex < list.size() && changedIndex < source.eon.size() &&
        list[changedIndex].ta != source.eon[changedIndex].ta)
        burst14.count = 1;
    const bool sent = RdsEonCycle::anySent(list);
    const bool emptinessChanged = sent != RdsEonCycle::anySent(source.eon);
    source.eon = list;
    eon.restartAt(changedIndex);
    // 14A is dropped while there is no other network to send; the first row
    // that goes out brings it back, as the source's own rates ask.
    if (emptinessChanged)
        scheduler.removeGroups(source.gmin, sent && std::as_const(source).gmin[kTypeEon].on);
}

void RdsEncoder::setTime(const QDateTime& time)
{
    // The time is kept only while 4A is live and no files feed the groups; generate() sends it
    // once.
    if (scheduler.live(kTypeClock).on && !source.fused)
        clockTime = time;
}

int RdsEncoder::generate(quint8* stream0, quint8* stream1, quint8* stream2, quint8* stream3)
{
    // A list of files the reader had no room for yet, or none: this reaches
    // it even while no file is read.
    textFiles->passOnRestart();
    // A pending time is taken and cleared first, so its 4A replaces exactly one scheduled group on
    // stream 0.
    if (clockTime.isValid()) {
        const QDateTime time = clockTime;
        clockTime = QDateTime();
        buildGroup4A(stream0, time);
    } else {
        nextGroup(stream0, 0);
    }
    quint8* others[] = {stream1, stream2, stream3};
    for (int k = 1; k < kStreams; ++k) {
        quint8* out = others[k - 1];
        // A stream with no buffer is skipped, and its cursors do not move.
        if (!out)
            continue;
        const bool on = source.mode & (1 << (kStreamOnBase + k));
        const bool copy = source.mode & (1 << (kStreamCopyBase + k));
        if (on && !copy) {
            nextGroup(out, k);
        } else if (on) {
            memcpy(out, stream0, kGroupBytes);
            out[0] = 0;
            out[1] = 0;
            out[2] = kZeroBlockACheckHigh;
            out[3] &= 0x3F;
        } else {
            memset(out, 0, kGroupBytes);
        }
    }
    return kGroupBytes;
}

// Spreads count groups over tenths tenths of a second: with count 4 and tenths 20 the spacing is
// 0.5 s, so burst group n is due after (n - 1) * 0.5 s of ticks. Until it is due the scheduled
// group goes out instead.
bool RdsEncoder::runBurst(Burst& burst, int count, int tenths, const char* name, quint8* out,
                          const std::function<void(quint8*)>& build)
{
    // Once count groups have gone out the counter is past count, and the burst ends and disarms.
    if (burst.count > count) {
        burst.count = 0;
        return false;
    }
    // Ticks grow on every call, whether a group goes out or not.
    const quint32 ticks = burst.ticks++;
    const double due = (burst.count - 1) * (tenths * 0.1 / count);
    if (ticks * kGroupSeconds < due)
        return false;
    LogRing::debug(lcBoard(), "RDS%d %2u %s burst %d of %d send %.3fs > %.3fs", 0, burst.ticks,
                   name, burst.count, count, burst.ticks * kGroupSeconds, due);
    build(out);
    ++burst.count;
    return true;
}

int RdsEncoder::nextGroup(quint8* out, int stream)
{
    // While fused, file groups come before bursts and the scheduler; an empty read falls through
    // to them.
    if (source.fused && readFileGroup(out) > 0)
        return kGroupBytes;

    if (stream == 0 && burst15.count > 0) {
        // Both the length and the spacing of the burst follow the current TA: buc1 and but1 while
        // TA is on, buc2 and but2 otherwise.
        const int count = source.ta ? source.buc1 : source.buc2;
        const int tenths = source.ta ? source.but1 : source.but2;
        if (runBurst(burst15, count, tenths, "15B", out,
                     [this](quint8* o) { buildGroup15B(o, 0); }))
            return kGroupBytes;
    }
    const GroupRate& eonRate = scheduler.live(kTypeEon);
    const EON* entry = eon.current();
    // A 14B burst runs only while 14A is live with a nonzero first rate and the EON cycle stands
    // at an entry; that entry's TA picks eoc1/eot1 or eoc2/eot2.
    if (stream == 0 && burst14.count > 0 && eonRate.on && eonRate.rate[0] != 0 && entry) {
        const bool ta = entry->ta;
        const int count = ta ? source.eoc1 : source.eoc2;
        const int tenths = ta ? source.eot1 : source.eot2;
        if (runBurst(burst14, count, tenths, "14B", out, [this](quint8* o) { buildGroup14B(o); }))
            return kGroupBytes;
    }

    // out goes to chooseGroup(); for kChoiceOda nothing below writes it, so whatever the scheduler
    // left there is sent.
    const int t = scheduler.chooseGroup(out, stream);
    switch (t) {
    case kChoiceNone:
        memset(out, 0, kGroupBytes);
        break;
    case 0:
        // With bit 0 of afu clear, 0B goes out (PI in block C); with it set, 0A carries the AF
        // codes.
        buildGroup0(out, stream, !(source.afu & 1));
        break;
    case 1:
        buildGroup1A(out, stream);
        break;
    case 2:
        radioText.buildGroup2A(out, stream);
        break;
    case 3:
        buildGroup3A(out, stream);
        break;
    case 8:
        // Without TMC, type 8 is filled with 15B.
        if (tmcSchedule.enabled())
            tmcSchedule.buildGroup(out, stream);
        else
            buildGroup15B(out, stream);
        break;
    case 10:
        buildGroup10A(out, stream);
        break;
    case 14:
        // With no network to send, 15B goes out instead.
        if (!eon.buildGroup14A(out, stream))
            buildGroup15B(out, stream);
        break;
    case 15:
        buildGroup15A(out, stream);
        break;
    case kChoiceOda:
        break;
    default:
        // Any other type is matched against the configured RT+ and eRT group types; an unmatched
        // type becomes 15B.
        if (t == source.rtgrp)
            radioText.buildRtPlusGroup(out, stream);
        else if (t == source.ertg)
            radioText.buildErtGroup(out, stream);
        else
            buildGroup15B(out, stream);
        break;
    }
    return kGroupBytes;
}

QStringView RdsEncoder::currentPs() const
{
    // An eight-character window at stream 0's scroll offset; mid() shortens it at the end of the
    // text.
    return QStringView(air.shownPs).mid(cursors[0].psScroll, 8);
}

bool RdsEncoder::takeLogHeader()
{
    // Reads and clears, so each setSource asks for one header.
    const bool raised = logHeader;
    logHeader = false;
    return raised;
}

int RdsEncoder::buildAfTables(RDSSource& source, int tunedFrequency)
{
    return AfCodeList::build(source, tunedFrequency);
}

int RdsEncoder::readFileGroup(quint8* out)
{
    // With no files it returns 0 and nextGroup() goes on. File mode counts as started at the first
    // attempt, even when the feed has no line ready.
    if (source.files.isEmpty())
        return 0;
    fileModeStarted = true;
    RdsGroupLine line;
    return textFiles->take(&line) ? packLine(out, line) : 0;
}

void RdsEncoder::readTextFiles(qint64 nowMs)
{
    textFiles->readAhead(nowMs);
}

// Gives 13 when the line packs into a group, 0 otherwise.
int RdsEncoder::parseGroupLine(quint8* out, const QByteArray& line)
{
    return packLine(out, RdsGroupLine::parse(line));
}
