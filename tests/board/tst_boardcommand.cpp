// Command items and command datagrams against bytes worked out by hand from
// the board's item table (tag, length in the tag's low byte, value).
#include "board/BandTable.h"
#include "board/BoardCommand.h"
#include "board/SynthWords.h"
#include "settings/ChannelConfig.h"

#include <QTest>

// QTest columns and QFETCH carry their values in QVariant, so the board type is registered as a
// metatype before any data function adds a BoardType column.
Q_DECLARE_METATYPE(BoardType)

namespace {

// Spaces are dropped before decoding, so the expected datagrams below can be written grouped by
// header and item: "8501 0a" is tag 0x85, length 1, value 0x0a.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Each synthesizer word goes out high byte first, the order the 840e item carries them in the band
// datagrams, so 0xb03f becomes b0 3f.
QByteArray wordsHex(const SynthWords::Words& words)
{
    QByteArray bytes;
    for (quint16 word : words) {
        bytes.append(char(word >> 8));
        bytes.append(char(word & 0xFF));
    }
    return bytes;
}

// Copies the bytes a command would send out of its view, so a data row can keep them as a
// QByteArray.
QByteArray bytesOf(const BoardCommand& command)
{
    return command.view().toByteArray();
}

// A used programme 5 at 95.0 MHz with -6 dB gain, 40 % volume, 75 kHz deviation, pre-emphasis 1
// and 44100 Hz; its gain, volume and deviation show up in the expected items as 804d, 6666 and
// 91a3.
ChannelConfig channelFive()
{
    ChannelConfig config;
    config.channel = 5;
    config.used = true;
    config.freq = 95.0;
    config.gain = -6;
    config.volm = 40;
    config.devi = 75;
    config.emph = 1;
    config.rate = 44100;
    return config;
}

} // namespace

class TestBoardCommand : public QObject
{
    Q_OBJECT

private slots:
    void attenuation_data();
    void attenuation();
    void gain_data();
    void gain();
    void volume_data();
    void volume();
    void rateCode_data();
    void rateCode();
    void deviation_data();
    void deviation();
    void carrier_data();
    void carrier();
    void synthWords_data();
    void synthWords();
    void bandConfig_data();
    void bandConfig();
    void programmeCommands_data();
    void programmeCommands();
};

// KXWB and kXWB code attenuation as its size in dB (-10 gives 10), QRV4 as four times that (-10
// gives 40, -31 gives 124); off air each takes its highest code, 31 or 127, whatever attn is.
void TestBoardCommand::attenuation_data()
{
    QTest::addColumn<BoardType>("type");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<int>("attn");
    QTest::addColumn<int>("code");
    QTest::newRow("KXWB -10 dB on air") << BoardType::KXWB << true << -10 << 10;
    QTest::newRow("kXWB -10 dB on air") << BoardType::KXWBLower << true << -10 << 10;
    QTest::newRow("QRV4 -10 dB on air") << BoardType::QRV4 << true << -10 << 40;
    QTest::newRow("KXWB 0 dB on air") << BoardType::KXWB << true << 0 << 0;
    QTest::newRow("KXWB -31 dB on air") << BoardType::KXWB << true << -31 << 31;
    QTest::newRow("QRV4 -31 dB on air") << BoardType::QRV4 << true << -31 << 124;
    QTest::newRow("KXWB off air") << BoardType::KXWB << false << -10 << 31;
    QTest::newRow("QRV4 off air") << BoardType::QRV4 << false << -10 << 127;
}

void TestBoardCommand::attenuation()
{
    QFETCH(BoardType, type);
    QFETCH(bool, onAir);
    QFETCH(int, attn);
    QFETCH(int, code);
    QCOMPARE(int(BoardCommand::attenuation(type, onAir, attn)), code);
}

// The values follow 65535 times 10^(dB/20), rounded to nearest: -6 dB gives 32845.3, so 32845, and
// -60 dB gives 65.5, so 66.
void TestBoardCommand::gain_data()
{
    QTest::addColumn<int>("dB");
    QTest::addColumn<int>("value");
    QTest::newRow("0 dB is full scale") << 0 << 65535;
    QTest::newRow("-6 dB") << -6 << 32845;
    QTest::newRow("-20 dB") << -20 << 6554; // 6553.5 rounds up
    QTest::newRow("-60 dB") << -60 << 66;
    QTest::newRow("above 0 dB is clamped") << 3 << 65535;
}

void TestBoardCommand::gain()
{
    QFETCH(int, dB);
    QFETCH(int, value);
    QCOMPARE(int(BoardCommand::gain(dB)), value);
}

// The values follow 65535 times percent over 100: 40 % gives 26214 exactly, 1 % gives 655.35, so
// 655; mute gives 0 at any percent.
void TestBoardCommand::volume_data()
{
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("value");
    QTest::newRow("100 %") << false << 100 << 65535;
    QTest::newRow("40 %") << false << 40 << 26214;
    QTest::newRow("1 % rounds half up") << false << 1 << 655;
    QTest::newRow("muted at 100 %") << true << 100 << 0;
    QTest::newRow("muted at 40 %") << true << 40 << 0;
    QTest::newRow("above 100 % is clamped") << false << 120 << 65535;
}

void TestBoardCommand::volume()
{
    QFETCH(bool, mute);
    QFETCH(int, percent);
    QFETCH(int, value);
    QCOMPARE(int(BoardCommand::volume(mute, percent)), value);
}

// Only 32000 and 48000 get codes of their own, 0 and 2; every other rate, 0 included, takes code
// 1, the one 44100 gets.
void TestBoardCommand::rateCode_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("code");
    QTest::newRow("48000") << 48000 << 2;
    QTest::newRow("32000") << 32000 << 0;
    QTest::newRow("44100") << 44100 << 1;
    QTest::newRow("22050 counts as other") << 22050 << 1;
    QTest::newRow("0 counts as other") << 0 << 1;
}

void TestBoardCommand::rateCode()
{
    QFETCH(int, rate);
    QFETCH(int, code);
    QCOMPARE(int(BoardCommand::rateCode(rate)), code);
}

// KXWB and kXWB share one scale, about 497.1 per kHz (75 kHz gives 37283, 50 kHz 24855), while
// QRV4 maps 75 kHz to 16777.
void TestBoardCommand::deviation_data()
{
    QTest::addColumn<BoardType>("type");
    QTest::addColumn<int>("kHz");
    QTest::addColumn<int>("value");
    QTest::newRow("KXWB 75 kHz") << BoardType::KXWB << 75 << 37283;
    QTest::newRow("kXWB 75 kHz") << BoardType::KXWBLower << 75 << 37283;
    QTest::newRow("QRV4 75 kHz") << BoardType::QRV4 << 75 << 16777;
    QTest::newRow("KXWB 50 kHz") << BoardType::KXWB << 50 << 24855; // 24855.1
    QTest::newRow("QRV4 0 kHz") << BoardType::QRV4 << 0 << 0;
}

void TestBoardCommand::deviation()
{
    QFETCH(BoardType, type);
    QFETCH(int, kHz);
    QFETCH(int, value);
    QCOMPARE(int(BoardCommand::deviation(type, kHz)), value);
}

void TestBoardCommand::carrier_data()
{
    QTest::addColumn<BoardType>("type");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("mhz");
    QTest::addColumn<int>("section");
    QTest::addColumn<quint32>("word");
    // KXWB: (f - LO) * 2^24 / 33.75, half away from zero, low 24 bits.
    QTest::newRow("KXWB band 0, 95.0 below split")
        << BoardType::KXWB << 0 << 95.0 << 0 << 0x0f2b9du;
    QTest::newRow("KXWB band 0, 97.99 just below split")
        << BoardType::KXWB << 0 << 97.99 << 0 << 0x25d99eu;
    // Read as signed 24 bits, 0xda12f7 is -2485513, and -2485513 times 33.75 over 2^24 is -5.0
    // MHz: from 98.0 MHz on, the offset is taken from 103 MHz, where 95.0 MHz above gave 0x0f2b9d,
    // +2.0 MHz from 93 MHz.
    QTest::newRow("KXWB band 0, 98.0 at split uses LO1")
        << BoardType::KXWB << 0 << 98.0 << 1 << 0xda12f7u;
    // 0xe93e94 is -1491308 as signed 24 bits, -3.0 MHz from 103 MHz; only the low 24 bits are
    // kept, so negative offsets read as large unsigned words.
    QTest::newRow("KXWB band 0, 100.0 negative word")
        << BoardType::KXWB << 0 << 100.0 << 1 << 0xe93e94u;
    QTest::newRow("kXWB band 0, 95.0 like KXWB")
        << BoardType::KXWBLower << 0 << 95.0 << 0 << 0x0f2b9du;
    // The expected word is built as the signed offset masked to 24 bits, the same -5.0 MHz step
    // from the second oscillator as 98.0 MHz in band 0.
    QTest::newRow("KXWB band 1, 85.0 at split is LO1 - 5")
        << BoardType::KXWB << 1 << 85.0 << 1 << (quint32(-2485513) & 0xFFFFFF);
    // QRV4: (f - centre) / 18.75 * 2^24, truncated, sections of 8 MHz.
    QTest::newRow("QRV4 83.99 section 0") << BoardType::QRV4 << 0 << 83.99 << 0 << 0x367a0fu;
    // Section 0 is centred on 80 MHz (83.99 is +3.99 MHz), the next ones on 88, 96 and 104; 84.0
    // MHz is -4.0 MHz from 88 (0xc962fd, signed -3579139), the same word as 92.0 and 100.0 at the
    // start of their sections.
    QTest::newRow("QRV4 84.0 section 1") << BoardType::QRV4 << 0 << 84.0 << 1 << 0xc962fdu;
    QTest::newRow("QRV4 91.0 section 1") << BoardType::QRV4 << 0 << 91.0 << 1 << 0x28f5c2u;
    QTest::newRow("QRV4 92.0 section 2") << BoardType::QRV4 << 0 << 92.0 << 2 << 0xc962fdu;
    QTest::newRow("QRV4 99.9 section 2") << BoardType::QRV4 << 0 << 99.9 << 2 << 0x353f7cu;
    QTest::newRow("QRV4 100.0 section 3") << BoardType::QRV4 << 0 << 100.0 << 3 << 0xc962fdu;
    QTest::newRow("QRV4 108.0 section 3") << BoardType::QRV4 << 0 << 108.0 << 3 << 0x369d03u;
}

// sec starts at 0xFF, a section no row expects, so the check fails if carrierWord leaves it
// unwritten.
void TestBoardCommand::carrier()
{
    QFETCH(BoardType, type);
    QFETCH(int, band);
    QFETCH(double, mhz);
    QFETCH(int, section);
    QFETCH(quint32, word);
    quint8 sec = 0xFF;
    QCOMPARE(BoardCommand::carrierWord(type, mhz, BandTable::forBand(band), &sec), word);
    QCOMPARE(int(sec), section);
}

void TestBoardCommand::synthWords_data()
{
    QTest::addColumn<bool>("lower");
    QTest::addColumn<double>("lo");
    QTest::addColumn<QByteArray>("words");
    // The three KXWB sets differ only in their second to fourth words; b03f and the three zero
    // words are the same for every frequency.
    QTest::newRow("KXWB 93 MHz") << false << 93.0 << hex("b03f 7627 627e 1902 0000 0000 0000");
    QTest::newRow("KXWB 103 MHz") << false << 103.0 << hex("b03f d89d 897e 1902 0000 0000 0000");
    QTest::newRow("KXWB 80 MHz") << false << 80.0 << hex("b03f f627 627e 1882 0000 0000 0000");
    QTest::newRow("kXWB 93 MHz") << true << 93.0 << hex("befb 0ca8 3627 6200 1924 6c4e c400");
    QTest::newRow("kXWB 103 MHz") << true << 103.0 << hex("befb 0ca8 6762 7600 1924 cec4 ec00");
    QTest::newRow("kXWB 80 MHz") << true << 80.0 << hex("befb 0c28 f627 6200 18a4 ec4e c400");
}

void TestBoardCommand::synthWords()
{
    QFETCH(bool, lower);
    QFETCH(double, lo);
    QFETCH(QByteArray, words);
    const SynthWords::Words computed = lower ? SynthWords::kxwbLower(lo, 52) : SynthWords::kxwb(lo);
    // Compared as spaced hex so a failing row prints both word sets byte by byte.
    QCOMPARE(wordsHex(computed).toHex(' '), words.toHex(' '));
    if (lower)
        QCOMPARE(SynthWords::kxwbLower(lo, 0), computed); // no oscillator: the default
}

void TestBoardCommand::bandConfig_data()
{
    QTest::addColumn<BoardType>("type");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<int>("band");
    QTest::addColumn<QList<QByteArray>>("datagrams");
    // Board-wide datagrams carry ff where programme datagrams carry the programme number, and item
    // 0001 holds 01 on air, 00 off air; QRV4 needs one datagram, with its attenuation in item 87
    // (0x28 is 40).
    QTest::newRow("QRV4 on air -10 dB")
        << BoardType::QRV4 << true << 0 << QList<QByteArray>{hex("0010 000000 ff 0001 01 8701 28")};
    QTest::newRow("QRV4 off air") << BoardType::QRV4 << false << 0
                                  << QList<QByteArray>{hex("0010 000000 ff 0001 00 8701 7f")};
    // KXWB sends two datagrams, told apart by item 8001 (00, then 01), each with attenuation item
    // 85 and fourteen bytes of synth words in 840e: for band 0 the 93 MHz set, then the 103 MHz
    // set from synthWords.
    QTest::newRow("KXWB band 0 on air -10 dB")
        << BoardType::KXWB << true << 0
        << QList<QByteArray>{
               hex("0010 000000 ff 0001 01 8501 0a 8001 00 840e b03f7627627e1902000000000000"),
               hex("0010 000000 ff 0001 01 8501 0a 8001 01 840e b03fd89d897e1902000000000000")};
    // Band 1 starts with the 80 MHz words of synthWords; off air, item 85 holds 1f, the highest
    // KXWB attenuation code.
    QTest::newRow("KXWB band 1 off air")
        << BoardType::KXWB << false << 1
        << QList<QByteArray>{
               hex("0010 000000 ff 0001 00 8501 1f 8001 00 840e b03ff627627e1882000000000000"),
               hex("0010 000000 ff 0001 00 8501 1f 8001 01 840e b03f589d897e1902000000000000")};
    QTest::newRow("kXWB band 2 on air -10 dB")
        << BoardType::KXWBLower << true << 2
        << QList<QByteArray>{
               hex("0010 000000 ff 0001 01 8501 0a 8001 00 840e befb0ca80ec4ec0019241d89d800"),
               hex("0010 000000 ff 0001 01 8501 0a 8001 01 840e befb0ca85d89d8001924bb13b100")};
}

void TestBoardCommand::bandConfig()
{
    QFETCH(BoardType, type);
    QFETCH(bool, onAir);
    QFETCH(int, band);
    QFETCH(QList<QByteArray>, datagrams);
    // Attenuation -10 dB and 52 are the same for every row, so the on-air rows carry 0a or 28, the
    // codes attenuation() gives for -10 dB.
    const BoardCommand::BandConfig built = BoardCommand::bandConfig(type, onAir, -10, band, 52);
    QCOMPARE(built.count, datagrams.size());
    for (int i = 0; i < built.count; ++i)
        QCOMPARE(bytesOf(built.datagrams[size_t(i)]).toHex(' '), datagrams[i].toHex(' '));
}

// Items in the programme datagrams: 25 volume, 22 gain, 26 the rate code and four zero bytes, 23
// the carrier word in four bytes and its section, 27 deviation, 21 four flag bytes.
void TestBoardCommand::programmeCommands_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    const ChannelConfig config = channelFive();
    const BandTable band0 = BandTable::forBand(0);
    ChannelConfig muted = config;
    muted.mute = true;
    QTest::newRow("volume") << bytesOf(BoardCommand::volumeCommand(5, config))
                            << hex("0010 000000 05 2001 04 2502 6666");
    QTest::newRow("volume muted") << bytesOf(BoardCommand::volumeCommand(5, muted))
                                  << hex("0010 000000 05 2001 04 2502 0000");
    QTest::newRow("gain") << bytesOf(BoardCommand::gainCommand(5, config))
                          << hex("0010 000000 05 2001 04 2202 804d");
    QTest::newRow("rate") << bytesOf(BoardCommand::rateCommand(5, config))
                          << hex("0010 000000 05 2001 04 2605 01 00000000");
    // carrierCommand sends the gain item right after the carrier item; the section byte 00 follows
    // 0x0f2b9d because 95.0 MHz lies below the band 0 split.
    QTest::newRow("carrier and gain")
        << bytesOf(BoardCommand::carrierCommand(5, config, BoardType::KXWB, band0))
        << hex("0010 000000 05 2001 04 2305 000f2b9d 00 2202 804d");
    QTest::newRow("full KXWB with RDS stream 0")
        << bytesOf(BoardCommand::fullCommand(5, config, BoardType::KXWB, band0, 0x01))
        << hex("0010 000000 05 2001 04 2104 01010101 2305 000f2b9d00 2202 804d 2702 91a3"
               " 2502 6666 2605 0100000000");
    ChannelConfig mono = config;
    mono.mono = true;
    mono.used = false;
    mono.rate = 48000;
    mono.emph = 2;
    mono.freq = 100.0;
    // Against the KXWB row the 2104 bytes go from 01 01 01 01 to 00 00 05 02 (not used, mono, mask
    // 0xF5 cut to 05, pre-emphasis 2); 100.0 MHz is -4.0 MHz in section 3, deviation 4189 is the
    // QRV4 16777, and rate code 02 is 48000.
    QTest::newRow("full QRV4 unused mono, mask keeps four bits, last programme")
        << bytesOf(BoardCommand::fullCommand(96, mono, BoardType::QRV4, band0, 0xF5))
        << hex("0010 000000 60 2001 17 2104 00000502 2305 00c962fd03 2202 804d 2702 4189"
               " 2502 6666 2605 0200000000");
    // Outside the band: off for the board, and no carrier word, which would
    // wrap to another frequency (76 MHz under band 0 would be 109.75 MHz).
    for (double mhz : {76.0, 87.45, 108.05}) {
        ChannelConfig outside = config;
        outside.freq = mhz;
        QTest::addRow("full KXWB at %g MHz, outside band 0", mhz)
            << bytesOf(BoardCommand::fullCommand(5, outside, BoardType::KXWB, band0, 0x01))
            << hex("0010 000000 05 2001 04 2104 00010101 2202 804d 2702 91a3"
                   " 2502 6666 2605 0100000000");
    }
    // 98.0 MHz lies in band 0 but outside band 1, so here too the carrier item is left out and the
    // first 2104 byte is 00.
    ChannelConfig japan = config;
    japan.freq = 98.0;
    QTest::newRow("full QRV4 at 98 MHz, outside band 1")
        << bytesOf(
               BoardCommand::fullCommand(5, japan, BoardType::QRV4, BandTable::forBand(1), 0x01))
        << hex("0010 000000 05 2001 04 2104 00010101 2202 804d 2702 4189"
               " 2502 6666 2605 0100000000");
}

void TestBoardCommand::programmeCommands()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Both sides were built in the data function, so each row's name tells which builder made the
    // bytes; spaced hex shows differing items side by side.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

QTEST_GUILESS_MAIN(TestBoardCommand)
#include "tst_boardcommand.moc"
