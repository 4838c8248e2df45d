#include "board/FMProgram.h"

#include "audio/PCMDecoder.h"
#include "board/BoardDatagram.h"
#include "board/BoardLogging.h"
#include "board/FMBoard.h"
#include "board/RemoteRdsInput.h"
#include "board/TestTone.h"
#include "settings/FMSettings.h"
#include "settings/LogRing.h"

#include <QDebug>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kStereoFrameBytes = 4;
constexpr int kMonoFrameBytes = 2;

} // namespace

// --- RDS

void FMProgram::fillRDS()
{
    if (resend > 0) {
        --resend;
        sendFullCommand();
        return;
    }
    sendRDSOut();
}

// The decode thread made each record; this thread only passes it on. The
// store's thread puts it into its table and frees it: however many songs
// the table holds, and whoever holds a copy of it, this thread neither
// copies nor frees a song nor waits for a lock.
void FMProgram::takeSongs()
{
    for (;;) {
        if (!songToReport) {
            songToReport.reset(decoder->takeSong());
            if (!songToReport)
                return;
            // The record takes the tags played until now along.
            encoder->exchangeTags(songToReport->tagsForAir);
        }
        if (!store || !store->reportSong(programme, songToReport.get()))
            return;
        static_cast<void>(songToReport.release());
    }
}

void FMProgram::sendRDSOut()
{
    takeSongs();
    // What the channel's RDS data port answers its client from.
    remote.noteChannel(channel.used, board->rdsFill(slotIndex));
    if (!channel.used)
        return;
    bool clientSends = false;
    int remoteGroups = remote.groupsForTick(clientSends);
    if (!clientSends && remoteGroups == 0 && remoteGroupsOut > 0) {
        // One line per remote group would flood the log: the first of a
        // client and, once it is gone, how many went out.
        LogRing::debug(lcBoard(), "pr%02d remote rds out: %d groups", programme, remoteGroupsOut);
        remoteGroupsOut = 0;
    }
    // Without groups of its own the engine sends remote ones in pairs only.
    const bool remoteOnly = clientSends || !hasRds;
    if (remoteOnly)
        remoteGroups &= ~1;
    if (remoteGroups == 0 && remoteOnly)
        return;

    const int limit = std::min<int>(2 * int(info.rdsCapacity), kRdsLimitBytes);
    const int boardFill = 2 * board->rdsFill(slotIndex);
    int produced = 0;
    int groups = 0;
    for (;;) {
        if (groups % 2 == 0) {
            if (groups >= kMaxGroupsPerTick || boardFill + produced + kGroupPairBytes > limit)
                break;
            if (remoteOnly && remoteGroups == 0)
                break;
        }
        const double secondsAhead = (boardFill + produced + kGroupBytes) / kRdsBytesPerSecond;
        if (remoteGroups == 0)
            scheduleClockTime(secondsAhead);
        quint8* out[RdsEncoder::kStreams];
        for (int s = 0; s < RdsEncoder::kStreams; ++s)
            out[s] = rdsStreams[s].data() + produced;
        RdsGroupLine line;
        if (remoteGroups > 0 && remote.take(line)) {
            --remoteGroups;
            // A remote group is one classic RDS group: stream 0 alone.
            encoder->packLine(out[0], line);
            if (remoteGroupsOut++ == 0)
                LogRing::debug(lcBoard(), "pr%02d remote rds out %d waiting", programme,
                               remote.queued());
            for (int s = 1; s < RdsEncoder::kStreams; ++s)
                std::memset(out[s], 0, kGroupBytes);
        } else if (encoder->generate(out[0], out[1], out[2], out[3]) != kGroupBytes) {
            return;
        }
        logGroup(out[0], secondsAhead);
        produced += kGroupBytes;
        ++groups;
    }
    if (groups % 2 != 0 || produced % 2 != 0)
        LogRing::debug(lcBoard(), "pr%02d boom %d %d", programme, groups, produced);
    if (groups == 0)
        return;
    const std::array<const uchar*, 4> streams{rdsStreams[0].data(), rdsStreams[1].data(),
                                              rdsStreams[2].data(), rdsStreams[3].data()};
    // The board reports its fill only every status tick; until then the
    // words just sent count as held, or every fill tick would send again.
    if (board->sendRDS(slotIndex, streams, produced, encoder->streamMask()) > 0)
        board->noteSent(slotIndex, 0, produced / 2);
}

bool FMProgram::clockTimeDue(qint64 onAirMs, qint64 nowMs, qint64 lastClockMs)
{
    const double secondOfMinute = (onAirMs % 60000) / 1000.0;
    const bool inWindow =
        secondOfMinute >= kClockWindowStart || secondOfMinute < kClockWindowEnd - 60.0;
    return inWindow && (lastClockMs == 0 || nowMs - lastClockMs >= kClockMinSpacingMs);
}

void FMProgram::scheduleClockTime(double secondsAhead)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (!clockTimeDue(nowMs + qint64(secondsAhead * 1000.0), nowMs, lastClockMs))
        return;
    lastClockMs = nowMs;
    encoder->setTime(now.addSecs(kClockLeadSeconds));
}

void FMProgram::logGroup(const quint8* group, double secondsAhead)
{
    if (!store)
        return;
    // The window makes the texts and keys: this thread hands over plain
    // records only.
    static_assert(kGroupBytes == BoardEvents::kGroupBytes);
    BoardEvents::Event report;
    report.slot = slotIndex;
    report.number = channel.idrds;
    const QStringView ps = encoder->currentPs();
    report.text.fill(u' ');
    std::copy_n(ps.utf16(), std::min<qsizetype>(ps.size(), BoardEvents::kTextSize),
                report.text.begin());
    const bool textChanged = report.text != publishedRdsText;
    if (textChanged)
        publishedRdsText = report.text;
    if (encoder->takeLogHeader()) {
        report.kind = BoardEvents::Kind::RdsLogHeader;
        board->report(report);
    }
    if (textChanged) {
        report.kind = BoardEvents::Kind::SentText;
        board->report(report);
    }
    report.kind = BoardEvents::Kind::RdsGroup;
    report.onAir = QDateTime::currentDateTimeUtc().time().addMSecs(int(secondsAhead * 1000.0));
    std::copy_n(group, kGroupBytes, report.group.begin());
    board->report(report);
}

// --- PCM

void FMProgram::fillAudio()
{
    if (endFlag && (!channel.used || !hasAudio))
        return;
    // The fill as it stands at send time: the board played on since its
    // last status reply, and a refill sized from that reply comes short.
    for (int n = 0; n < kMaxPcmDatagramsPerTick && roomFor(kFramesPerDatagram); ++n) {
        if (!pcmPending && !buildPCMPacket())
            break;
        pcmPending = true;
        // A mono datagram holds twice the frames of a stereo one; it waits
        // until it fits with the same margin.
        if (!roomFor(pcmFrames))
            break;
        if (board->sendRaw(pcmDatagram.constData(), pcmLength + BoardDatagram::kStreamHeaderSize) <=
            0)
            break;
        pcmPending = false;
        board->noteSent(slotIndex, pcmFrames, 0);
        ++pcmSent;
        if (endFlag)
            break;
    }
}

// Room in the board for a datagram of that many frames, with a datagram of
// 256 frames to spare: the fill the engine counts is worked out in whole
// milliseconds, and it may come short by what the board plays in one.
bool FMProgram::roomFor(int frames) const
{
    return board->pcmFill(slotIndex) + frames + kFramesPerDatagram < int(info.pcmCapacity);
}

void FMProgram::testPCM()
{
    info.pcmCapacity = kTestPcmCapacity;
    board->forgetPcm(slotIndex, kTestPcmDrainFrames);
    fillAudio();
}

void FMProgram::writePcmHeader(int frames, bool stereo)
{
    char* header = pcmDatagram.data();
    qToBigEndian<quint16>(BoardDatagram::kPcmStream, header);
    header[2] = 0;
    header[3] = char(slotIndex);
    header[4] = 0;
    header[5] = char(stereo ? BoardDatagram::kPcmStereo : BoardDatagram::kPcmMono);
    qToBigEndian<quint16>(quint16(frames), header + 6);
    pcmFrames = frames;
    pcmLength = frames * (stereo ? kStereoFrameBytes : kMonoFrameBytes);
}

bool FMProgram::buildPCMPacket()
{
    if (!channel.used || !hasAudio) {
        buildSilence();
        return true;
    }
    switch (audio.type) {
    case AudioSource::Sine:
    case AudioSource::Ramp:
        buildTone();
        return true;
    case AudioSource::File:
        return buildFromDecoder();
    default:
        buildSilence();
        return true;
    }
}

void FMProgram::buildSilence()
{
    writePcmHeader(kSilenceFrames, true);
    std::memset(pcmDatagram.data() + BoardDatagram::kStreamHeaderSize, 0, pcmLength);
    endFlag = true;
}

void FMProgram::buildTone()
{
    writePcmHeader(kFramesPerDatagram, true);
    qint16 samples[2 * kFramesPerDatagram];
    const qint64 first = pcmSent * kFramesPerDatagram;
    if (audio.type == AudioSource::Sine)
        TestTone::sine(samples, first, kFramesPerDatagram, nominalRate(), audio.frq1, audio.vol1,
                       audio.frq2, audio.vol2);
    else
        TestTone::sweep(samples, first, kFramesPerDatagram, nominalRate(), audio.time, audio.frq1,
                        audio.frq2, audio.vol1, audio.vol2);
    char* out = pcmDatagram.data() + BoardDatagram::kStreamHeaderSize;
    for (int i = 0; i < 2 * kFramesPerDatagram; ++i)
        qToLittleEndian<qint16>(samples[i], out + 2 * i);
    endFlag = false;
}

bool FMProgram::buildFromDecoder()
{
    char* out = pcmDatagram.data() + BoardDatagram::kStreamHeaderSize;
    bool underrun = false;
    // The kind of the bytes read, not of the song playing: the next song
    // opens while the last one still plays out of the decoder's buffers.
    int channels = 0;
    int bytes = decoder->readPCM(out, kPcmPayloadBytes, underrun, channels);
    if (bytes <= 0)
        return false;
    if (bytes < kTopUpBelowBytes) {
        const int more =
            decoder->readPCM(out + bytes, kPcmPayloadBytes - bytes, underrun, channels);
        bytes += std::max(0, more);
    }
    reportPlayPosition();
    const bool stereo = channels != 1;
    const int frames = bytes / (stereo ? kStereoFrameBytes : kMonoFrameBytes);
    if (frames == 0)
        return false;
    writePcmHeader(frames, stereo);
    endFlag = false;
    return true;
}

void FMProgram::reportPlayPosition()
{
    const qint32 position = decoder->playPosition();
    if (position != playPosition && store) {
        playPosition = position;
        BoardEvents::Event report;
        report.kind = BoardEvents::Kind::PlayPosition;
        report.slot = slotIndex;
        report.number = playPosition;
        board->report(report);
    }
}
