/*
 * Holds the configuration side of one programme engine. takeConfig() splits a change into its
 * project, channel, RDS and audio parts. Channel changes become single board commands or a full
 * record through sendCommand(). Changes that need the whole record again set resend, which
 * fillRDS() spends one full command per fill tick. The remaining methods manage the decode thread:
 * stop, wait or abandon it.
 */
#include "board/FMProgram.h"

#include "audio/PCMDecoder.h"
#include "board/BoardCommand.h"
#include "board/BoardLogging.h"
#include "board/FMBoard.h"
#include "board/RemoteRdsInput.h"
#include "settings/FMSettings.h"
#include "settings/LogRing.h"

#include <QDebug>

namespace {

constexpr int kSlots = 24;

} // namespace

// The slot is (number - 1) % 24, so programmes 1, 24 and 25 get slots 0, 23 and 0. remote is
// initialised from slotIndex, which works only because slotIndex is declared before remote in the
// class.
FMProgram::FMProgram(int number, FMBoard* owner)
    : programme(number), slotIndex((number - 1) % kSlots), board(owner),
      remote(owner->rdsDataPorts().input(slotIndex)), decoder(std::make_unique<PCMDecoder>(number)),
      encoder(std::make_unique<RdsEncoder>())
{
    channel.channel = number;
    channel.freq = ChannelConfig::defaultFrequency(number);
    encoder->init();
    // The buffer is sized once for the header plus the largest payload, and later fills write into
    // it in place.
    pcmDatagram = QByteArray(BoardDatagram::kStreamHeaderSize + kPcmPayloadBytes, '\0');
}

FMProgram::~FMProgram()
{
    // After abandonDecoder() the pointer is null and nothing is stopped or waited for.
    if (decoder) {
        decoder->requestStop(true);
        decoder->wait();
    }
}

void FMProgram::setBandTable(int band)
{
    bandTable = BandTable::forBand(band);
}

void FMProgram::takeConfig(const ProgramConfig& next, const BoardConfig::Change& change,
                           std::unique_ptr<QStringList>& playlist,
                           const QSharedPointer<FMSettings>& project, int band)
{
    using Change = BoardConfig::Change;
    if (change.has(Change::Project)) {
        takeProject(project, band);
        // Without a project the programme plays on what it has.
        if (!project)
            return;
    }
    // With a new project every part is taken. The channel is taken with Command::None because the
    // whole record follows through resend instead of a single command.
    const bool whole = change.has(Change::Project);
    if (whole || change.has(Change::Channel))
        takeChannel(next.channel, whole ? Change::Command::None : change.command);
    if (whole || (change.parts & (Change::Rds | Change::Eon | Change::Tmc)))
        takeRds(next, change);
    if (whole || (change.parts & (Change::Audio | Change::Files)))
        takeAudio(next, change, playlist);
    // A jump is passed on only when a playlist is configured (playlistId >= 0).
    if (change.has(Change::Jump) && playlistId >= 0) {
        if (lcBoard().isDebugEnabled())
            LogRing::debug(lcBoard(), "pr%02d jump to %d", programme, change.jumpTo);
        decoder->jumpTo(change.jumpTo);
    }
    // A new project sends every channel's whole record.
    if (whole)
        resend = kResendTicks;
}

void FMProgram::takeProject(const QSharedPointer<FMSettings>& project, int band)
{
    setBandTable(band);
    store = project;
    // Resets the test-tone clock, the end flag and any built but unsent PCM datagram.
    pcmSent = 0;
    endFlag = false;
    pcmPending = false;
}

// A key of the record goes out alone when the board takes it alone.
void FMProgram::takeChannel(const ChannelConfig& next, BoardConfig::Change::Command command)
{
    using Command = BoardConfig::Change::Command;
    // Read before channel is replaced, so that Carrier can tell whether both the old and the new
    // frequency lie in the band.
    const bool wasInBand = bandTable.contains(channel.freq);
    // Another RDS source is resent with the channel's record.
    if (next.idrds != channel.idrds)
        resend = kResendTicksRdsSource;
    channel = next;
    // A command to a board that is not connected would be dropped; a board
    // that connects is sent the whole record (setBoardInfo()).
    if (command == Command::None || !board->canSend())
        return;
    switch (command) {
    case Command::Volume:
        sendCommand(BoardCommand::volumeCommand(programme, channel));
        break;
    case Command::Gain:
        sendCommand(BoardCommand::gainCommand(programme, channel));
        break;
    case Command::Rate:
        sendCommand(BoardCommand::rateCommand(programme, channel));
        break;
    case Command::Carrier:
        // A carrier-only command goes out only when the carrier stays inside the band. A move into
        // or out of the band needs the full record, which also switches the carrier on or off.
        if (wasInBand && bandTable.contains(channel.freq)) {
            sendCommand(BoardCommand::carrierCommand(programme, channel, info.type(), bandTable));
            break;
        }
        sendFullCommand();
        break;
    default:
        sendFullCommand();
        break;
    }
}

// Hands the channel's RDS source (and the TMC service it names) to the
// encoder: the whole source restarts its texts, a change of one other
// network only that entry.
void FMProgram::takeRds(const ProgramConfig& next, const BoardConfig::Change& change)
{
    using Change = BoardConfig::Change;
    const bool whole = change.has(Change::Project);
    hasRds = next.hasRds;
    // The TMC source is handed over again when its id differs, even without a Tmc change.
    if (whole || change.has(Change::Tmc) || next.tmcId != tmcId) {
        tmcId = next.tmcId;
        encoder->setTMCSource(next.tmc);
    }
    // Without an Rds change (and no new project), only the one EON entry is updated and the texts
    // are left running.
    if (!whole && !change.has(Change::Rds)) {
        if (change.has(Change::Eon))
            encoder->setEONList(next.rds.eon, change.eonEntry);
        return;
    }
    if (!whole && programme == 1 && lcBoard().isInfoEnabled())
        LogRing::info(lcBoard(), "pr%02d setRDS", programme);
    const quint8 maskBefore = encoder->streamMask();
    encoder->setSource(next.rds, next.rdsAir, channel.freq);
    // A changed stream mask alters the full record (rdsMask()), so the board is sent it again.
    if (encoder->streamMask() != maskBefore)
        resend = kResendTicks;
}

void FMProgram::takeAudio(const ProgramConfig& next, const BoardConfig::Change& change,
                          std::unique_ptr<QStringList>& playlist)
{
    hasAudio = next.hasAudio;
    audio = next.audio;
    playlistId = next.playlistId;
    const bool files =
        change.has(BoardConfig::Change::Project) || change.has(BoardConfig::Change::Files);
    if (files && playlist)
        playlist.reset(decoder->offerPlaylist(playlist.release()));
}

void FMProgram::setBand(int band)
{
    setBandTable(band);
    // The full record goes out at once, without the canSend() check that takeChannel() makes.
    sendFullCommand();
}

void FMProgram::setBoardInfo(const BoardInfo& boardInfo)
{
    info = boardInfo;
    resend = kResendTicks;
}

quint8 FMProgram::rdsMask() const
{
    return hasRds ? encoder->streamMask() : 0;
}

void FMProgram::sendFullCommand()
{
    // Off-band counts only for a channel that is switched on. heldOffBand limits the log to one
    // line per entry into that state and resets once the carrier is back in band.
    const bool offBand = channel.used && !bandTable.contains(channel.freq);
    if (offBand && !heldOffBand)
        LogRing::info(lcBoard(), "pr%02d %.3f MHz outside the band %.1f-%.1f MHz, off on air",
                      programme, channel.freq, bandTable.lower, bandTable.upper);
    heldOffBand = offBand;
    sendCommand(BoardCommand::fullCommand(programme, channel, info.type(), bandTable, rdsMask()));
}

void FMProgram::sendCommand(BoardCommand command)
{
    board->sendPacket(command.datagram());
}

int FMProgram::nominalRate() const
{
    // Any other rate falls back to 44100; for example, 44056 gives 44100.
    if (channel.rate == 32000 || channel.rate == 48000)
        return channel.rate;
    return 44100;
}

bool FMProgram::stopDecoder(bool clear)
{
    decoder->requestStop(clear);
    // Returns at once. When it returns false, the caller can block in waitDecoder().
    return decoder->isStopped();
}

bool FMProgram::isDecoderStopped() const
{
    // A released decoder counts as stopped.
    return !decoder || decoder->isStopped();
}

void FMProgram::waitDecoder()
{
    if (decoder)
        decoder->wait();
}

void FMProgram::abandonDecoder()
{
    // Deliberately never deleted: its thread may still use it.
    static_cast<void>(decoder.release());
}
