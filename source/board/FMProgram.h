#pragma once

#include "board/BandTable.h"
#include "board/BoardConfig.h"
#include "board/BoardEvents.h"
#include "board/BoardInfo.h"
#include "board/RdsEncoder.h"
#include "settings/AudioSource.h"
#include "settings/ChannelConfig.h"
#include "settings/Settings.h"
#include "settings/SongRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class BoardCommand;
class FMBoard;
class FMSettings;
class PCMDecoder;
class RemoteRdsInput;

// The engine of one FM programme. It lives in its board's thread, plays the
// configuration its board hands it (ProgramConfig) and turns its changes
// into board commands; on every fill tick it sends RDS groups (its encoder's, or those
// a client of its channel's RDS data port queued, RemoteRdsInput) and PCM
// (test tones or its decode thread's), and reports play positions, songs and
// RDS back to the store.
class FMProgram : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFramesPerDatagram = 256;
    static constexpr int kPcmPayloadBytes = 1024;
    static constexpr int kSilenceFrames = 128;
    static constexpr int kMaxPcmDatagramsPerTick = 4;
    // Below this many bytes the first read of a datagram is topped up.
    static constexpr int kTopUpBelowBytes = 513;
    static constexpr int kMaxGroupsPerTick = 6;
    static constexpr int kGroupBytes = RdsEncoder::kGroupBytes;
    static constexpr int kGroupPairBytes = 2 * kGroupBytes;
    // At most this much RDS may wait in the board's buffer of a channel.
    static constexpr int kRdsLimitBytes = 260;
    // RDS carries 1187.5 bit/s.
    static constexpr double kRdsBytesPerSecond = 148.4375;
    static constexpr quint8 kResendTicks = 3;
    static constexpr quint8 kResendTicksRdsSource = 2;
    static constexpr int kTestPcmCapacity = 65535;
    static constexpr int kTestPcmDrainFrames = 5512;
    // The clock-time group is sent once a minute, when its on-air time falls
    // in this window around the full minute.
    static constexpr double kClockWindowStart = 59.9;
    static constexpr double kClockWindowEnd = 60.08;
    static constexpr qint64 kClockMinSpacingMs = 43000;
    static constexpr int kClockLeadSeconds = 6;
    // Whether a group going on air at onAirMs (UTC, ms since the epoch) is
    // the moment to hand the encoder the next clock time; lastClockMs is when
    // that was done last (0: never).
    static bool clockTimeDue(qint64 onAirMs, qint64 nowMs, qint64 lastClockMs);

    FMProgram(int number, FMBoard* board);
    ~FMProgram() override;

    int number() const { return programme; }
    int slot() const { return slotIndex; }

    // Board thread: plays config from now on, taking anew what change
    // names; with a new project (Change::Project) everything, publishing to
    // project and with the board's band. config stays the caller's, unchanged,
    // for as long as the programme plays it. The decoder takes playlist
    // (with Files or Project); what it leaves there is the caller's to free.
    void takeConfig(const ProgramConfig& config, const BoardConfig::Change& change,
                    std::unique_ptr<QStringList>& playlist,
                    const QSharedPointer<FMSettings>& project, int band);
    void setBand(int band);
    void setBoardInfo(const BoardInfo& info);

    // --- fill tick
    void fillRDS();
    void fillAudio();

    // --- board thread life cycle
    // Asks the decode thread to end; true when it already has.
    bool stopDecoder(bool clear);
    bool isDecoderStopped() const;
    // Blocks until the decode thread has ended.
    void waitDecoder();
    // Lets go of a decode thread that does not end, without deleting it
    // under the running thread. Only when the engine is about to go.
    void abandonDecoder();

    // 32000 or 48000 when the channel runs at exactly that, else 44100.
    int nominalRate() const;
    // Whole-record commands still to go out, one per fill tick.
    int wholeRecordsOwed() const { return resend; }

    Q_INVOKABLE void testPCM();

private:
    void setBandTable(int band);
    void takeProject(const QSharedPointer<FMSettings>& project, int band);
    void takeChannel(const ChannelConfig& next, BoardConfig::Change::Command command);
    void takeRds(const ProgramConfig& next, const BoardConfig::Change& change);
    void takeAudio(const ProgramConfig& next, const BoardConfig::Change& change,
                   std::unique_ptr<QStringList>& playlist);
    void sendFullCommand();
    void sendCommand(BoardCommand command);
    quint8 rdsMask() const;

    void takeSongs();
    void sendRDSOut();
    void scheduleClockTime(double secondsAhead);
    void logGroup(const quint8* group, double secondsAhead);

    bool roomFor(int frames) const;
    bool buildPCMPacket();
    void writePcmHeader(int frames, bool stereo);
    void buildSilence();
    void buildTone();
    bool buildFromDecoder();
    void reportPlayPosition();

    const int programme;
    const int slotIndex;
    FMBoard* board;
    // Where what the programme plays is published; its configuration comes
    // from the board, never from here.
    QSharedPointer<FMSettings> store;

    ChannelConfig channel;
    AudioSource audio;
    bool hasAudio = false;
    bool hasRds = false;
    int tmcId = 0;
    BandTable bandTable;
    // The channel is switched on but its carrier lies outside the band, so
    // the board has it off; logged once each time it comes to that.
    bool heldOffBand = false;
    BoardInfo info;
    quint8 resend = 0;

    QByteArray pcmDatagram;
    int pcmFrames = 0;
    int pcmLength = 0;
    bool pcmPending = false; // built and not yet sent
    qint64 pcmSent = 0;      // the test-tone clock
    bool endFlag = false;

    // Its channel's RDS data port: the groups a client sent, in order.
    RemoteRdsInput& remote;
    // Remote groups sent since the client's first.
    int remoteGroupsOut = 0;
    std::array<std::array<quint8, kMaxGroupsPerTick * kGroupBytes>, RdsEncoder::kStreams>
        rdsStreams{};
    qint64 lastClockMs = 0;
    // Zeros, no text: the first text is reported.
    std::array<char16_t, BoardEvents::kTextSize> publishedRdsText{};

    int playlistId = -1;
    // A song taken from the decoder that the store's mail had no room for:
    // sent first on a later tick.
    std::unique_ptr<SongRecord> songToReport;
    int playPosition = -1;

    std::unique_ptr<PCMDecoder> decoder;
    std::unique_ptr<RdsEncoder> encoder;
};
