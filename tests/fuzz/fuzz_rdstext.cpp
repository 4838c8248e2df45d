// The RDS texts a user or a remote client sets (PS, long PS, RadioText with
// its templates and RadioText+ tags, programme type names, eRT) in every
// character set the source can name, through the escapes, the E.1 table and
// the text codecs, and out through the groups that carry them.
#include "FuzzKit.h"

#include "settings/RdsCharset.h"
#include "board/RdsEncoder.h"
#include "board/RdsText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>

namespace {

// Takes at most maxLength bytes from the fuzz input and reads them as UTF-8, so malformed byte
// sequences still give a QString for the converters to handle.
QString text(FuzzedDataProvider& input, size_t maxLength = 80)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QByteArray codecName(FuzzedDataProvider& input)
{
    static const char* const kNames[] = {"E.1",   "UTF-8",      "UTF-16BE",   "UTF-16LE",
                                         "UCS-2", "ISO-8859-1", "ISO-8859-7", "windows-1252"};
    // The range is inclusive: with eight names, a pick of 0 to 7 selects a known name and a pick
    // of 8 builds a random name of up to 16 bytes, so unknown character sets reach the code as
    // well.
    const size_t pick = input.ConsumeIntegralInRange<size_t>(0, std::size(kNames));
    if (pick < std::size(kNames))
        return kNames[pick];
    const std::string name = input.ConsumeRandomLengthString(16);
    return QByteArray(name.data(), qsizetype(name.size()));
}

// Runs one line through the conversions outside the encoder. The escape positions found by
// decodeEscapes are passed to both later steps, and every resulting character then goes through
// toRds and back through fromRds; results are discarded, so only crashes and sanitizer reports
// count.
void convertAlone(FuzzedDataProvider& input)
{
    QString line = text(input);
    const int digits =
        input.ConsumeBool() ? RdsText::kShortEscapeDigits : RdsText::kLongEscapeDigits;
    const QList<int> escapes = RdsText::decodeEscapes(line, digits);
    RdsText::toE1(line, escapes);
    RdsText::toRdsCharset(line, escapes, codecName(input), input.ConsumeBool());
    for (const QChar c : std::as_const(line))
        RdsCharset::fromRds(RdsCharset::toRds(c.unicode()));
}

// Fills every text, character set name and byte-wide setting from the input, plus 0 to 3
// RadioText+ tags with a number in 0..63.
RDSSource sourceOf(FuzzedDataProvider& input)
{
    RDSSource source;
    source.ps = text(input, 16);
    source.lps = text(input, 40);
    source.rta = text(input);
    source.rtb = text(input);
    source.pn1 = text(input, 16);
    source.pn2 = text(input, 16);
    source.crt = codecName(input);
    source.enc = codecName(input);
    source.clps = codecName(input);
    source.boml = input.ConsumeIntegral<quint8>();
    source.pss = input.ConsumeIntegral<quint8>();
    source.rtitm = input.ConsumeIntegral<quint8>();
    source.rtxt = input.ConsumeIntegral<quint8>();
    source.mode = input.ConsumeIntegral<quint8>();
    source.dec = input.ConsumeIntegral<quint8>();
    for (int i = input.ConsumeIntegralInRange(0, 3); i > 0; --i)
        source.rttag.append(RTag{input.ConsumeIntegralInRange(0, 63), text(input, 40)});
    // Every group type on every stream, so each text goes out.
    for (int type = 0; type < GroupRate::kGroupCount; ++type) {
        GroupRate& rate = source.gmin[type];
        rate.on = 1;
        rate.rate = {60, 60, 60, 60};
    }
    return source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    convertAlone(input);

    RdsEncoder encoder;
    // A fixed seed and a clock that always returns 0 make a run depend on the input bytes alone,
    // so a failing input replays the same way.
    encoder.seedRandom(1);
    encoder.setClock([] { return qint64(0); });
    encoder.setSource(sourceOf(input), 95.8);
    RdsEncoder::TagMap tags;
    tags.insert(QStringLiteral("Title"), text(input));
    tags.insert(QStringLiteral("Artist"), text(input));
    encoder.setTags(tags);
    // Four buffers, one per stream; each generate call writes into all four, and the 200 rounds
    // keep the encoder sending groups while its texts are converted. Nothing written is checked.
    std::array<std::array<quint8, RdsEncoder::kGroupBytes>, RdsEncoder::kStreams> groups{};
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round)
        encoder.generate(groups[0].data(), groups[1].data(), groups[2].data(), groups[3].data());
    encoder.currentText();
    return 0;
}
