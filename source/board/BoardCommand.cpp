/*
 * Builds the datagrams sent to a transmitter board: a header naming the target, then tagged items
 * written big-endian into a fixed buffer. Static helpers turn channel settings in dB, percent, kHz
 * and MHz into the board's integer words, which differ by board type. The per-programme commands
 * chain add calls onto programCommand, and fullCommand sends a channel's whole configuration.
 * bandConfig builds the band setup: one datagram for QRV4 and one per oscillator for the other
 * types.
 */
#include "board/BoardCommand.h"

#include "settings/AirLimits.h"
#include "settings/ChannelConfig.h"

#include <algorithm>
#include <cmath>

namespace {

// Programme numbers start at 1 and map to slot (n - 1) % 24 on their board, so programme 25 is
// slot 0.
constexpr int kSlotsPerBoard = 24;
constexpr double kFullScale = 65535.0;
constexpr int kKxwbAttnMask = 31;
constexpr int kQrv4AttnMask = 124;
constexpr quint8 kQrv4AttnOff = 127;

// Deviation words count in 2^24 steps of the modulator clock (kHz).
constexpr double kDeviationScale = 16777216.0;
constexpr double kQrv4ClockKHz = 75000.0;
constexpr double kKxwbClockKHz = 33750.0;

// KXWB carriers are offsets from the active oscillator in 2^24 steps of
// 33.75 MHz; QRV4 carriers offsets from a fixed section centre in steps of
// 18.75 MHz, four sections of 8 MHz.
constexpr double kKxwbStepsPerMHz = 497102.6962962963;
constexpr double kQrv4SpanMHz = 18.75;
constexpr double kQrv4SectionWidthMHz = 8.0;
constexpr double kQrv4FirstCentreMHz = 80.0;
constexpr double kQrv4FirstSplitMHz = 84.0;
constexpr int kQrv4Sections = 4;
constexpr double kTwoTo24 = 16777216.0;
constexpr quint32 kLow24Bits = 0xFFFFFF;

// Clamps into 0..65535, so negative or oversized values saturate instead of wrapping.
quint16 roundHalfUp(double value)
{
    return quint16(std::clamp(std::floor(value + 0.5), 0.0, kFullScale));
}

} // namespace

// The header is six bytes: type (2), sequence (1), a zero 16-bit field and the target (1).
BoardCommand::BoardCommand(quint8 target)
{
    put16(kType);
    put8(0); // sequence number, filled in when sent
    put16(0);
    put8(target);
}

// Big-endian, as every header field and item of the board link.
void BoardCommand::put8(quint8 value)
{
    // Past kMaxBytes the byte is dropped in release builds; debug builds stop at the assertion.
    Q_ASSERT(length < kMaxBytes);
    if (length < kMaxBytes)
        buffer[size_t(length++)] = char(value);
}

void BoardCommand::put16(quint16 value)
{
    put8(quint8(value >> 8));
    put8(quint8(value & 0xFF));
}

void BoardCommand::put32(quint32 value)
{
    put16(quint16(value >> 16));
    put16(quint16(value & 0xFFFF));
}

BoardCommand& BoardCommand::add8(quint16 tag, quint8 value)
{
    put16(tag);
    put8(value);
    return *this;
}

BoardCommand& BoardCommand::add16(quint16 tag, quint16 value)
{
    put16(tag);
    put16(value);
    return *this;
}

// For attnDb -6, KXWB sends 6 and QRV4 sends 24. Off air, KXWB sends 31 and QRV4 sends 127. The
// masks wrap values that do not fit.
quint8 BoardCommand::attenuation(BoardType type, bool onAir, int attnDb)
{
    if (type == BoardType::QRV4)
        return onAir ? quint8((-4 * attnDb) & kQrv4AttnMask) : kQrv4AttnOff;
    return quint8(onAir ? (-attnDb) & kKxwbAttnMask : kKxwbAttnMask);
}

quint16 BoardCommand::gain(int gainDb)
{
    // 0 dB gives 65535. -6 dB gives 0.501187 * 65535 = 32845.3, which rounds to 32845. Any gain
    // above 0 dB clamps to 65535.
    return roundHalfUp(std::pow(10.0, gainDb / 20.0) * kFullScale);
}

quint16 BoardCommand::volume(bool mute, int percent)
{
    if (mute)
        return 0;
    // 50 percent gives 32767.5, which rounds half up to 32768. A mute channel sends 0 whatever its
    // percentage.
    return roundHalfUp(std::clamp(percent, 0, 100) * (kFullScale / 100.0));
}

// The board's code of a rate is its place in the store's list; 44100 Hz
// for a rate the store would not have taken.
quint8 BoardCommand::rateCode(int sampleRate)
{
    const auto& rates = AirLimits::kSampleRates;
    const auto it = std::find(rates.cbegin(), rates.cend(), sampleRate);
    if (it == rates.cend())
        return 1;
    // The index found is sent as is, so the code depends on the order of AirLimits::kSampleRates.
    return quint8(it - rates.cbegin());
}

// 75 kHz gives 75 * 16777216 / 75000 = 16777.2, sent as 16777, on QRV4. On KXWB it gives 75 *
// 16777216 / 33750 = 37282.7, sent as 37283.
quint16 BoardCommand::deviation(BoardType type, int deviKHz)
{
    const double clock = type == BoardType::QRV4 ? kQrv4ClockKHz : kKxwbClockKHz;
    return roundHalfUp(std::round(deviKHz * kDeviationScale / clock));
}

// For QRV4, 90 MHz passes 84 but not 92, so it is section 1 with centre 88; trunc(2 / 18.75 *
// 2^24) gives 1789569. For KXWB with the default table, 90 MHz is below the split and uses 93,
// giving -1491308. Masked to 24 bits, that becomes 15285908. QRV4 truncates toward zero, while
// KXWB rounds to nearest.
quint32 BoardCommand::carrierWord(BoardType type, double freqMHz, const BandTable& band,
                                  quint8* section)
{
    qint64 word = 0;
    quint8 sec = 0;
    if (type == BoardType::QRV4) {
        while (sec + 1 < kQrv4Sections &&
               freqMHz >= kQrv4FirstSplitMHz + sec * kQrv4SectionWidthMHz)
            ++sec;
        const double centre = kQrv4FirstCentreMHz + sec * kQrv4SectionWidthMHz;
        word = qint64(std::trunc((freqMHz - centre) / kQrv4SpanMHz * kTwoTo24));
    } else {
        sec = freqMHz < band.split ? 0 : 1;
        const double lo = sec == 0 ? band.lo0 : band.lo1;
        word = std::llround((freqMHz - lo) * kKxwbStepsPerMHz);
    }
    if (section != nullptr)
        *section = sec;
    return quint32(word) & kLow24Bits;
}

// For the types other than QRV4, each datagram selects synthesizer 0 or 1 and loads the words for
// lo0 or lo1; KXWBLower also takes osciMHz.
BoardCommand::BandConfig BoardCommand::bandConfig(BoardType type, bool onAir, int attnDb, int band,
                                                  unsigned osciMHz)
{
    const quint8 attn = attenuation(type, onAir, attnDb);
    BandConfig config;
    if (type == BoardType::QRV4) {
        config.datagrams[0].add8(kOnAir, onAir).add8(kAttnQrv4, attn);
        config.count = 1;
        return config;
    }
    const BandTable table = BandTable::forBand(band);
    for (double lo : {table.lo0, table.lo1}) {
        const SynthWords::Words words = type == BoardType::KXWBLower
                                            ? SynthWords::kxwbLower(lo, osciMHz)
                                            : SynthWords::kxwb(lo);
        config.datagrams[size_t(config.count)]
            .add8(kOnAir, onAir)
            .add8(kAttnKxwb, attn)
            .add8(kSynthSelect, quint8(config.count))
            .addSynthWords(words);
        ++config.count;
    }
    return config;
}

BoardCommand BoardCommand::programCommand(int programme)
{
    // The target byte is the programme number cut to 8 bits.
    BoardCommand command{quint8(programme)};
    command.add8(kSlot, quint8((programme - 1) % kSlotsPerBoard));
    return command;
}

BoardCommand& BoardCommand::addCarrier(const ChannelConfig& config, BoardType type,
                                       const BandTable& band)
{
    quint8 section = 0;
    const quint32 word = carrierWord(type, config.freq, band, &section);
    put16(kCarrier);
    // The 24-bit word goes into a 32-bit field, followed by the section byte.
    put32(word);
    put8(section);
    return *this;
}

BoardCommand& BoardCommand::addSynthWords(const SynthWords::Words& words)
{
    put16(kSynthWords);
    for (quint16 word : words)
        put16(word);
    return *this;
}

BoardCommand& BoardCommand::addRate(int sampleRate)
{
    put16(kRate);
    put8(rateCode(sampleRate));
    // Four zero bytes follow the rate code.
    put32(0);
    return *this;
}

BoardCommand BoardCommand::volumeCommand(int programme, const ChannelConfig& config)
{
    return programCommand(programme).add16(kVolume, volume(config.mute, config.volm));
}

BoardCommand BoardCommand::gainCommand(int programme, const ChannelConfig& config)
{
    return programCommand(programme).add16(kGain, gain(config.gain));
}

BoardCommand BoardCommand::rateCommand(int programme, const ChannelConfig& config)
{
    return programCommand(programme).addRate(config.rate);
}

BoardCommand BoardCommand::carrierCommand(int programme, const ChannelConfig& config,
                                          BoardType type, const BandTable& band)
{
    return programCommand(programme).addCarrier(config, type, band).add16(kGain, gain(config.gain));
}

BoardCommand BoardCommand::fullCommand(int programme, const ChannelConfig& config, BoardType type,
                                       const BandTable& band, quint8 rdsMask)
{
    // A channel outside the band is off for the board, whatever its stored
    // switch says, and its carrier is left as the board has it.
    const bool inBand = band.contains(config.freq);
    BoardCommand command = programCommand(programme);
    command.put16(kProgramConfig);
    // A channel outside the band is sent as unused even when config.used is set.
    command.put8(config.used && inBand ? 1 : 0);
    // 0 means mono and 1 means stereo.
    command.put8(config.mono ? 0 : 1);
    // Only the low four bits of rdsMask are sent.
    command.put8(rdsMask & 0x0F);
    command.put8(quint8(config.emph));
    if (inBand)
        command.addCarrier(config, type, band);
    return command.add16(kGain, gain(config.gain))
        .add16(kDeviation, deviation(type, config.devi))
        .add16(kVolume, volume(config.mute, config.volm))
        .addRate(config.rate);
}
